// 600 ticks of the player car's control over the context: a car configured
// by the vehicle control from the drive pack, placed on the course
// builder's flat course, the race time set and the pedals scripted.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "install/pc_vehicle_control.h"
#include "race/race_core.h"
#include "race_core/race_accessors.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "tests/support/course_builder.h"
#include "tests/vehicle/pc_drive_pack.h"

namespace velora::test_race_core {
namespace {

using namespace platform;

std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

struct Drive {
    std::vector<std::uint64_t> trace;  // the car and physical work every 60 ticks
    std::map<std::uint32_t, std::uint32_t> misses;
    std::uint32_t failed = 0;
    std::string fault;
    bool finite = true;
    int first_nonfinite = -1;
};

bool finite_floats(const std::uint8_t* p, std::size_t offset, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        float f;
        std::memcpy(&f, p + offset + 4 * k, 4);
        if (!std::isfinite(f)) return false;
    }
    return true;
}

Drive drive() {
    Drive out;
    const DrivingDataPack pack = test_vehicle::pc_drive_pack();
    auto vehicle = std::make_unique<PcVehicleControlState>();
    if (!configure_pc_vehicle_control(*vehicle, pack, 5, 0)) {
        out.failed = 1;
        return out;
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRuntimeContext& c = *context;
    test_support::CourseWorldFixture course;
    course.admit(0, test_support::flat_and_sloped_lane());
    c.game_mode.world = std::move(course.world);
    c.game_mode.driving_data = &pack;
    c.frontend.g_7804b0 = vehicle->car;
    c.frontend.g_82e7f0 = vehicle->physical;
    c.car_events.vehicle_data = vehicle->parameters;
    driving::Bytes car(c.frontend.g_7804b0.data(), 4336);
    car.putf(0x14, 0.0f);
    car.putf(0x18, 0.5f);
    car.putf(0x1C, -4.0f);
    c.mode.current = 16;
    c.frontend.event.race_variant = 1;
    c.events.slots[8].argument = 0x7804B0;  // the player car's work, which the race manager reads
    race_set_time_44fe30(c.race.manager.state, 60 * 60 * 3);

    std::array<std::uint8_t, 64 * 16> arena{};
    const float one = 1.0f;
    for (int i = 0; i < 4; ++i) std::memcpy(arena.data() + 4 * (5 * i), &one, 4);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};

    RaceCarWorld& world = c.race.car_world;
    for (int i = 0; i < 600; ++i) {
        PcInputAnalog& analog = world.input.analog;
        analog.previous = analog.current;
        analog.current.accel = i < 250 ? 120 : (i < 400 ? 40 : 0);
        analog.current.brake = i >= 450 ? 180 : 0;
        analog.current.steer = (i / 100) % 2 == 0 ? (i % 100) - 50 : 0;
        if (!race_player_car_control_4a8330(c, stack) && out.failed++ == 0)
            out.fault = std::to_string(world.fault_address) + " " + world.fault_message;
        // Position, velocity, speed; the body matrix and the body velocity.
        const bool finite = finite_floats(c.frontend.g_7804b0.data(), 0x14, 6) &&
                            finite_floats(c.frontend.g_7804b0.data(), 452, 1) &&
                            finite_floats(c.frontend.g_82e7f0.data(), 16, 16) &&
                            finite_floats(c.frontend.g_82e7f0.data(), 92, 3);
        if (!finite && out.finite) out.first_nonfinite = i;
        out.finite = out.finite && finite;
        if (i % 60 == 59) {
            std::uint64_t h = fnv(0xCBF29CE484222325ull, c.frontend.g_7804b0.data(), 4336);
            out.trace.push_back(fnv(h, c.frontend.g_82e7f0.data(), 2304));
        }
    }
    out.misses = world.misses;
    return out;
}

TEST(PlayerCarDrive, SixHundredTicksWithoutALatch) {
    test_support::ImageStateScope scope;
    test_support::SyntheticImage image;
    // The eight material command blocks the wall controller reads.
    for (std::uint32_t k = 0; k < 8; ++k) image.put32(0x5E0EE0 + 4 * k, 0x603000 + 64 * k);
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes),
                                                      &error))
        << error;
    const Drive a = drive();
    EXPECT_EQ(a.failed, 0u) << a.fault;
    EXPECT_TRUE(a.finite) << a.first_nonfinite;
    // Only children whose neighbours decline miss, once a tick: the road
    // offset (its map has no car) and the night-and-tunnel child (no
    // lighting work in slot 387).
    const std::map<std::uint32_t, std::uint32_t> want = {{0x4A4010, 600}, {0x4AFB60, 600}};
    EXPECT_EQ(a.misses, want);
    const Drive b = drive();
    EXPECT_EQ(a.trace, b.trace);
    ASSERT_EQ(a.trace.size(), 10u);
    // Locked over the race manager's route (0x451350) and the traffic's
    // turning radius (0x479670).
    EXPECT_EQ(a.trace.back(), 0xaf7c35849cf42663ull);
}

}  // namespace
}  // namespace velora::test_race_core
