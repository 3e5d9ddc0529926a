// The course environment runtime over a crafted input: three u32 lengths,
// the three environment files (each with its own size prefix), a 112-byte
// vehicle record, a 272-byte camera record, four transition bytes (tag,
// whose bits 4 and 5 also give the starting phase, then trigger and
// duration), and the rest a COLI0200 block that becomes
// lane 0 of the course world. The lanes are admitted, the environment
// initialised with the identity course matrix, and one frame updated.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "install/course_environment_runtime.h"
#include "install/course_world.h"

namespace {

constexpr std::size_t kVehicle = 112;
constexpr std::size_t kCamera = 272;
constexpr std::size_t kMaximumInput = 3u << 20;

std::uint32_t u32_at(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    if (size < 12 || size > kMaximumInput) return 0;
    std::size_t at = 12;
    CourseEnvironmentRuntime rt;
    std::string error;
    for (std::uint32_t lane = 0; lane < 3; ++lane) {
        const std::uint64_t length = u32_at(data + 4 * lane);
        if (length > size - at) return 0;
        if (length == 0)
            rt.admit_absent_lane(lane, &error);
        else
            rt.admit_lane(lane, data + at, length, {}, &error);
        at += length;
    }
    const std::array<float, 16> identity = course_world_identity_transform();
    std::array<std::uint8_t, 64> matrix{};
    std::memcpy(matrix.data(), identity.data(), matrix.size());
    if (!rt.initialize(matrix, &error)) return 0;
    if (size - at < kVehicle + kCamera + 4) return 0;
    std::array<std::uint8_t, kVehicle> vehicle{};
    std::array<std::uint8_t, kCamera> camera{};
    std::array<std::uint8_t, 3> transition_bytes{};
    std::memcpy(vehicle.data(), data + at, kVehicle);
    std::memcpy(camera.data(), data + at + kVehicle, kCamera);
    at += kVehicle + kCamera;
    const std::uint32_t tag = data[at];
    std::memcpy(transition_bytes.data(), data + at + 1, 3);
    at += 4;

    CourseWorldRuntime world;
    if (!world.admit_lane(0, data + at, size - at, {}, &error) ||
        !world.set_transform(0, course_world_identity_transform(), &error))
        return 0;
    const velora::driving::PcEnvironmentTransition transition{
        tag, velora::driving::Bytes(transition_bytes.data(), transition_bytes.size())};
    std::array<std::uint32_t, 6> flags{1, 1, 1, 1, 1, 1};
    std::uint32_t count = 3;
    CourseEnvironmentLiveState live;
    live.phase = (tag >> 4) & 3;  // phase 3 follows the course at once
    live.total = 60.2f;
    rt.update_frame(velora::driving::Bytes(vehicle.data(), vehicle.size()),
                    velora::driving::Bytes(camera.data(), camera.size()), world, transition, flags, count, live, &error);
    return 0;
}
