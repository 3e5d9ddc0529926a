// Ground queries on a crafted course: the input's first 64 bytes are four
// probe points (x, reference height, z, yaw as f32), the rest a COLI0200
// block or a collision pack. An admitted block becomes lane 0 of a course
// world; the world and the pack alone are asked for the ground and for a
// vehicle's road contacts at each point. A quads-only pack is searched by
// brute force.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "install/course_collision.h"
#include "install/course_world.h"
#include "install/course_world_runtime.h"

namespace {

constexpr std::size_t kPoints = 4;
constexpr std::size_t kPointBytes = 16;
constexpr std::size_t kHeader = kPoints * kPointBytes;
// A block of a few hundred kilobytes reaches every table; larger inputs
// only slow the run.
constexpr std::size_t kMaximumInput = kHeader + (1u << 20);

float f32_at(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    if (size < kHeader || size > kMaximumInput) return 0;
    CourseWorldRuntime world;
    std::string error;
    const bool admitted = world.admit_lane(0, data + kHeader, size - kHeader, {}, &error) &&
                          world.set_transform(0, course_world_identity_transform(), &error);
    CourseCollisionPack quads;
    if (!admitted && !parse_course_collision_pack(data + kHeader, size - kHeader, quads, &error)) return 0;
    const CourseCollisionPack& pack = admitted ? world.lane(0) : quads;
    for (std::size_t i = 0; i < kPoints; ++i) {
        const std::uint8_t* p = data + kPointBytes * i;
        const float x = f32_at(p), y = f32_at(p + 4), z = f32_at(p + 8), yaw = f32_at(p + 12);
        CourseGroundSample alone;
        course_collision_ground_at(pack, x, z, y, alone);
        VehicleRoadContactFrame frame;
        sample_vehicle_road_contacts(pack, {x, y, z}, yaw, frame);
        if (!admitted) continue;
        CourseWorldGroundSample sample;
        world.ground_at(x, z, y, sample);
        sample_vehicle_road_contacts(world, {x, y, z}, yaw, frame);
    }
    return 0;
}
