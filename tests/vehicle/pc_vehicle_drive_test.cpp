// A 600-frame drive of the PC vehicle control on the course builder's flat
// then sloped course: configured from the driving data, placed by its road
// contacts, its pose filtered, and each frame the contacts sampled again at
// the pose the step reports.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "install/driving_data.h"
#include "install/pc_vehicle_control.h"
#include "tests/support/course_builder.h"
#include "tests/support/pack_writers_exe.h"
#include "tests/vehicle/pc_drive_pack.h"

namespace velora::test_vehicle {
namespace {

using namespace platform;

// Folds n bytes into h, xor before multiply. The running hash goes in and comes out, so calls can
// be chained over several buffers, and their order changes the result. With n = 0, h comes back
// unchanged.
std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// Gathers the float outputs into one list so that a single NaN or infinity anywhere fails the
// frame. The gear is not among them; drive() bounds it separately.
bool finite_output(const PcVehicleControlOutput& o) {
    std::vector<float> v = {o.speed, o.engine_speed, o.torque, o.brake_pressure, o.yaw};
    v.insert(v.end(), o.position.begin(), o.position.end());
    v.insert(v.end(), o.velocity.begin(), o.velocity.end());
    v.insert(v.end(), o.tyre_forces.begin(), o.tyre_forces.end());
    v.insert(v.end(), o.tyre_loads.begin(), o.tyre_loads.end());
    v.insert(v.end(), o.road_friction.begin(), o.road_friction.end());
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

struct DriveResult {
    std::vector<std::uint64_t> trace;  // a hash of the state every 60 frames
    // Copied only once the loop has finished, so a drive stopped by a failed assertion leaves
    // these at their initial values.
    PcVehicleControlCounters counters;
    std::uint32_t live_frames = 0;
    std::uint32_t placed = 0;
};

// Depends on the frame number alone, so both drives get identical input. Steering climbs from -50
// to 49 over frames 0 to 99, then stays 0 for the next hundred. Frames 400 to 449 coast with
// neither accelerator nor brake. Frames 120 and 570 ask for both shifts at once: 120 % 90 is 30
// and 120 % 150 is 120.
PcVehicleControlInput scripted_input(int frame) {
    PcVehicleControlInput in;
    in.steering = (frame / 100) % 2 == 0 ? (frame % 100) - 50 : 0;
    in.accelerator = frame < 250 ? 120 : (frame < 400 ? 40 : 0);
    in.brake = frame >= 450 ? 180 : 0;
    in.shift_up = frame % 90 == 30;
    in.shift_down = frame % 150 == 120;
    return in;
}

// Returns void and fills a reference because the ASSERT macros leave the function with a plain
// return.
void drive(DriveResult& result) {
    test_support::CourseWorldFixture f;
    f.admit(0, test_support::flat_and_sloped_lane());
    const DrivingDataPack pack = pc_drive_pack();
    auto state = std::make_unique<PcVehicleControlState>();
    ASSERT_TRUE(configure_pc_vehicle_control(*state, pack, 5, 0));
    // The limits are read from the configured parameters, so this must follow the configure call.
    const float top_engine = driving::Bytes(state->parameters.data(), state->parameters.size()).f32(76 * 76);
    const std::uint32_t top_gear = driving::Bytes(state->parameters.data(), state->parameters.size()).u32(76 * 56);

    VehicleRoadContactFrame frame;
    ASSERT_TRUE(sample_vehicle_road_contacts(f.world, {0.0f, 0.5f, -4.0f}, 0.0f, frame));
    ASSERT_EQ(frame.hit_count, 4u);
    VehiclePoseFilterState filter;
    ASSERT_TRUE(initialize_vehicle_pose_filter(filter, frame.plane_height,
                                               {frame.normal_x, frame.normal_y, frame.normal_z}));
    set_pc_vehicle_road_contacts(*state, frame);
    set_pc_vehicle_world_pose(*state, {0.0f, frame.plane_height, -4.0f}, 0.0f, true);

    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE(i);
        const PcVehicleControlInput in = scripted_input(i);
        // Counted before the step, which runs on the contacts set at the end of the previous pass;
        // by the end of this pass they have been replaced.
        if (state->contacts_valid) ++result.live_frames;
        const PcVehicleControlOutput out = step_pc_vehicle_control(*state, in);
        ASSERT_TRUE(finite_output(out));
        ASSERT_EQ(state->counters.frames, static_cast<std::uint32_t>(i + 1));
        ASSERT_EQ(state->counters.inputs, static_cast<std::uint32_t>(i + 1));
        ASSERT_LE(out.gear, top_gear);
        ASSERT_GE(out.engine_speed, 0.0f);
        ASSERT_LE(out.engine_speed, top_engine);

        sample_vehicle_road_contacts(f.world, out.position, out.yaw, frame);
        // The filtered height holds the body on the road.
        if (frame.valid && update_vehicle_pose_filter(filter, frame.plane_height,
                                                      {frame.normal_x, frame.normal_y, frame.normal_z})) {
            // Only the height comes from the filter; x and z stay as the step reported them. When
            // the sample is invalid the filter is not advanced either, and the step's own position
            // stands.
            set_pc_vehicle_world_position(*state, {out.position[0], filter.height, out.position[2]});
            ++result.placed;
        }
        set_pc_vehicle_road_contacts(*state, frame);
        ASSERT_LE(filter.peak_angle_step, 0.018f);
        ASSERT_LE(filter.peak_height_step, 0.025f);
        // True at frames 59, 119 and so on to 599, which gives ten hashes.
        if (i % 60 == 59) {
            std::uint64_t h = fnv(0xCBF29CE484222325ull, state->car.data(), state->car.size());
            h = fnv(h, state->physical.data(), state->physical.size());
            h = fnv(h, &out.speed, sizeof out.speed);
            h = fnv(h, &filter.height, sizeof filter.height);
            result.trace.push_back(h);
        }
    }
    result.counters = state->counters;
}

TEST(PcVehicleDrive, SixHundredFramesOnTheFlatThenSlopedCourse) {
    DriveResult first, second;
    drive(first);
    // A fatal failure inside drive() ends only drive(), so the test has to stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    drive(second);
    ASSERT_FALSE(HasFatalFailure());
    // Checks that the drive repeats within one run, apart from whether it still matches the locked
    // values below.
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(std::memcmp(&first.counters, &second.counters, sizeof first.counters), 0);
    EXPECT_GT(first.live_frames, 0u);
    EXPECT_EQ(first.counters.live_contact_frames, first.live_frames);
    EXPECT_EQ(first.counters.chassis_steps, first.live_frames);
    // The one is the starting placement before the loop; each filtered height adds another.
    EXPECT_EQ(first.counters.pose_sets, 1u + first.placed);
    // The car drives off the end of the course after 191 live frames; the
    // rest of the run is the simple path.
    EXPECT_EQ(first.live_frames, 191u);
    // The locked trace: any change to the arithmetic of the drive shows here.
    const std::vector<std::uint64_t> locked = {
        0x6AE1782F84DB3251ull, 0xB5FA6DF3AF717873ull, 0x68C387D4DE2E50A6ull, 0x38873C2542EB32A3ull,
        0xBCCBF0C76425A247ull, 0x3FF6A254F4C5E61Aull, 0x50F0280DD4FC8511ull, 0x3040242C5EF4C8B6ull,
        0x69889EC0581158BBull, 0x69889EC0581158BBull};
    // The last two locked hashes are equal: the hashed state at frame 599 matches that at frame
    // 539.
    EXPECT_EQ(first.trace, locked);
}

}  // namespace
}  // namespace velora::test_vehicle
