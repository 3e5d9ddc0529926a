// The PC vehicle control: initialisation and configuration from the driving
// data, the attachment that proves the data usable, the clamped inputs and
// rounded words, the simple and live paths with their counters and the
// error texts of the live stages.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "install/exe_packs.h"
#include "install/pc_vehicle_control.h"
#include "race/player_car_input.h"
#include "runtime/event_metadata.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/course_builder.h"
#include "tests/support/pack_writers_exe.h"
#include "tests/support/synthetic_image.h"
#include "tests/support/thrown.h"
#include "vehicle/driving_steps.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace platform;
using driving::Bytes;
using driving::param_row;
namespace car = driving::car;
namespace wheel = driving::wheel;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The synthetic image's driving data, as game-data loading parses it.
DrivingDataPack image_pack() {
    // The installed image is shared by the whole process, so it is installed only when no earlier
    // test has done so.
    std::string error;
    if (!exe_image_loaded()) {
        EXPECT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    }
    // The parse reads the embedded globals, which is why an image has to be in place before this
    // point.
    DrivingDataPack pack;
    EXPECT_TRUE(parse_driving_data_pack(EmbeddedDrivingData, EmbeddedDrivingDataSize, pack, &error)) << error;
    return pack;
}

// The default plan's pack with drivable drivetrain tables and the
// well-formed column's row `row` replaced.
DrivingDataPack pack_with_row(std::uint32_t row, float value) {
    const test_support::DrivingPlan plan = test_support::default_driving_plan();
    DrivingDataPack pack;
    pack.arena = plan.arena;
    pack.selectors = plan.selectors;
    // Drivetrain tables a car can drive with: 0.1 samples per unit, a
    // multiplier of 1 and a torque falling from 320; a brake table rising
    // to 1.
    for (std::vector<std::uint8_t>* t : {&pack.drivetrain_a, &pack.drivetrain_b}) {
        // The table takes its full size before the view is made, since the view holds a raw
        // pointer that a later resize would leave dangling.
        t->assign(648, 0);
        Bytes v(t->data(), t->size());
        v.putf(0, 0.1f);
        v.putf(4, 1.0f);
        // Here i is a byte offset, so the torque falls by 0.4 per entry, from 319.2 at byte 8 to
        // 255.6 at byte 644.
        for (std::size_t i = 8; i + 4 <= v.size; i += 4) v.putf(i, 320.0f - static_cast<float>(i) * 0.1f);
    }
    pack.drivetrain_c.assign(1024, 0);
    Bytes brake(pack.drivetrain_c.data(), pack.drivetrain_c.size());
    // The divisor is 255 and not 256 so that the last entry is exactly 1.
    for (std::size_t i = 0; i < 256; ++i) brake.putf(4 * i, static_cast<float>(i) / 255.0f);
    // The arena holds rows of 19 floats, so a cell sits at byte 4 * (19 * row + column). The value
    // goes in after the plan's arena has been copied and replaces what the plan had there. Copying
    // the bytes keeps a NaN as it is and needs no alignment.
    std::memcpy(pack.arena.data() + 4 * (19 * row + test_support::kWellFormedCarColumn), &value, 4);
    return pack;
}

// make_unique with empty parentheses value-initialises the state. It lives on the heap because its
// work areas and tables come to well over 16 KB.
std::unique_ptr<PcVehicleControlState> fresh_state() { return std::make_unique<PcVehicleControlState>(); }

// These views alias the arrays inside the state. A write through one changes the car that the next
// step sees, and a view must not outlive its state.
Bytes car_of(PcVehicleControlState& s) { return Bytes(s.car.data(), s.car.size()); }
Bytes physical_of(PcVehicleControlState& s) { return Bytes(s.physical.data(), s.physical.size()); }
Bytes parameters_of(PcVehicleControlState& s) { return Bytes(s.parameters.data(), s.parameters.size()); }

// A contact frame with `hits` of the four wheels on flat ground.
VehicleRoadContactFrame flat_contacts(int hits, std::uint8_t valid = 1) {
    // The hits fill the wheels from 0 upwards, and each wheel gets its own kind mask from 0x10 to
    // 0x13, so a test can tell from a surface value which wheel it came from. Two hits give hit
    // flags of 3, four give 15. The valid flag is stored as passed and does not depend on the
    // number of hits.
    VehicleRoadContactFrame f;
    for (int i = 0; i < hits; ++i) {
        f.wheels[static_cast<std::size_t>(i)].hit = 1;
        f.wheels[static_cast<std::size_t>(i)].kind_mask = 0x10u + static_cast<std::uint32_t>(i);
        f.hit_flags |= 1u << i;
    }
    f.hit_count = static_cast<std::uint32_t>(hits);
    f.valid = valid;
    return f;
}

// The state's rows 83 and 84 as the game's initialisation writes them
// (the integer 1) make the full lock divide by zero; as 1.0 the full lock
// of the initialised state is 11456.
TEST(PcVehicleControl, SteeringResponseRowsOfTheInitialisedState) {
    auto s = fresh_state();
    initialize_pc_vehicle_control(*s);
    EXPECT_EQ(s->full_lock, 11456);
    EXPECT_EQ(pc_vehicle_control_output(*s).full_lock, 11456);

    // The steering runs on copies, so the spoiled rows and the angle it writes do not reach the
    // initialised state.
    std::array<std::uint8_t, 4336> car_copy = s->car;
    std::array<std::uint8_t, 2304> physical_copy = s->physical;
    std::array<std::uint8_t, 9808> rows = s->parameters;
    const Bytes cw(car_copy.data(), car_copy.size());
    const Bytes pv(rows.data(), rows.size());
    // put32 stores the bit pattern 1. Read as a single that is 2^-149 and not 1.0, which is how an
    // integer row can upset a float formula.
    pv.put32(param_row(83), 1);
    pv.put32(param_row(84), 1);
    driving::operation_input_49fad0(cw, {16, 127, 0, 0});
    EXPECT_EQ(test_support::thrown<std::domain_error>(
                  [&] { driving::steering_operation(cw, Bytes(physical_copy.data(), physical_copy.size()), pv); }),
              "invalid steering response denominator");
    // A response that is not finite is refused the same way.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        pv.putf(param_row(83), bad);
        // Row 84 gets a usable value again, so the refusal can only come from the bad value in row
        // 83.
        pv.putf(param_row(84), 1.0f);
        EXPECT_EQ(test_support::thrown<std::domain_error>(
                      [&] { driving::steering_operation(cw, Bytes(physical_copy.data(), physical_copy.size()), pv); }),
                  "invalid steering response denominator")
            << bad;
    }
}

TEST(PcVehicleControl, InitialisedDefaults) {
    auto s = fresh_state();
    // Filling the state with 0xA5 first means that a field the initialisation forgets to write
    // shows up as garbage instead of passing as a lucky zero.
    std::memset(static_cast<void*>(s.get()), 0xA5, sizeof(PcVehicleControlState));
    initialize_pc_vehicle_control(*s);
    const Bytes cw = car_of(*s), pw = physical_of(*s), pv = parameters_of(*s);
    EXPECT_EQ(pv.u32(param_row(56)), 6u);
    // The integer rows the game's initialisation writes, and the row after
    // the last of them left clear.
    for (const auto& [row, value] : {std::pair<std::size_t, std::uint32_t>{4, 1}, {5, 1}, {57, 1}, {85, 4}, {86, 0}})
        EXPECT_EQ(pv.u32(param_row(row)), value) << row;
    EXPECT_EQ(pv.f32(param_row(75)), 1000.0f);
    EXPECT_EQ(pv.f32(param_row(58 + 6)), 0.4285714f);
    EXPECT_EQ(cw.u32(car::gear), 1u);
    EXPECT_EQ(cw.u32(692), 0xDEAD0001u);
    EXPECT_EQ(pw.u32(596), 0xBAD00004u);
    EXPECT_EQ(pw.f32(152), 1.0f);   // mass
    EXPECT_EQ(pw.f32(180), 1.0f);   // the third inverse inertia
    EXPECT_EQ(pw.f32(16), 1.0f);    // identity body matrix
    EXPECT_EQ(pw.f32(480 + 60), 1.0f);
    // Offset 600 + 3 * 244 is the record of wheel 3, so this check also shows that the wheel setup
    // reaches the last wheel.
    EXPECT_EQ(pw.f32(600 + 3 * 244 + 4), 0.715f);
    EXPECT_EQ(pw.f32(600 + 8), 0.0f);
    EXPECT_EQ(s->counters.frames, 0u);
    EXPECT_EQ(s->configured, 0);
    EXPECT_EQ(s->initialised, 1);
    EXPECT_EQ(s->contacts.normal_y, 1.0f);
}

TEST(PcVehicleControl, ConfiguresFromTheSyntheticImagesDrivingData) {
    const DrivingDataPack pack = image_pack();
    auto s = fresh_state();
    // Car 5 with table 0 is the selection that leads to the well-formed column. Only that column
    // is written by pack_with_row, so the other tests configure with the same pair.
    ASSERT_TRUE(configure_pc_vehicle_control(*s, pack, 5, 0));
    EXPECT_EQ(s->configured, 1);
    EXPECT_EQ(s->column, test_support::kWellFormedCarColumn);
    EXPECT_EQ(s->car_index, 5u);
    EXPECT_EQ(s->engine_speed, 90.0f);  // the column's idle
    EXPECT_EQ(car_of(*s).f32(car::engine_speed), 90.0f);
    EXPECT_EQ(car_of(*s).f32(car::throttle_limit), 1.0f);
    // The 1024 bytes of the brake table are held in the state itself, byte for byte as the pack
    // has them.
    EXPECT_EQ(std::memcmp(s->brake_table.data(), pack.drivetrain_c.data(), 1024), 0);
    // The well-formed column's steering geometry locks at angle 5461.
    EXPECT_GT(s->full_lock, 1);

    // A ride height that is not finite is replaced for its axle only.
    auto t = fresh_state();
    // Row 14 is the front axle's ride height. Its NaN becomes 0.15 on wheels 0 and 1, while wheel
    // 2 keeps the 0 that the pack gives the rear axle, because 0 is finite and is not replaced.
    ASSERT_TRUE(configure_pc_vehicle_control(*t, pack_with_row(14, kNaN), 5, 0));
    EXPECT_EQ(physical_of(*t).f32(600 + wheel::reference_length), 0.15f);
    EXPECT_EQ(physical_of(*t).f32(600 + 244 + wheel::reference_length), 0.15f);
    EXPECT_EQ(physical_of(*t).f32(600 + 2 * 244 + wheel::reference_length), 0.0f);
}

struct ConfigureCase {
    const char* what;
    std::uint32_t row;
    float value;
    std::uint32_t car, table;
    // A pointer to member lets each row of the table name the vector to shorten, so one loop
    // covers the three tables.
    std::vector<std::uint8_t> DrivingDataPack::*short_table;  // the table a byte short, or none
    // A null pointer means that the attachment succeeds, an empty text that it returns false
    // without a message, and any other text that the configuration threw it.
    const char* error;  // empty: a plain refusal
};

// The attachment takes a ready course world and a pack that configures;
// a configuration that throws fails the attachment with its text.
TEST(PcVehicleControl, AttachmentOfTheGameplayAssets) {
    // The first case rewrites row 4 with a usable 1, so it proves that the unspoiled pack attaches
    // and that the later failures come from their one changed value.
    const ConfigureCase cases[] = {
        {"well formed", 4, 1.0f, 5, 0, nullptr, nullptr},
        {"zero mass", 0, 0.0f, 5, 0, nullptr, "invalid retail rigid-body mass/inertia"},
        {"NaN mass", 0, kNaN, 5, 0, nullptr, "invalid retail rigid-body mass/inertia"},
        {"zero first inertia factor", 1, 0.0f, 5, 0, nullptr, "invalid retail rigid-body mass/inertia"},
        {"negative inertia factor", 2, -1.0f, 5, 0, nullptr, "invalid retail rigid-body mass/inertia"},
        {"infinite inertia", 3, kInf, 5, 0, nullptr, "invalid retail rigid-body mass/inertia"},
        {"short brake table", 4, 1.0f, 5, 0, &DrivingDataPack::drivetrain_c, ""},
        {"short first torque table", 4, 1.0f, 5, 0, &DrivingDataPack::drivetrain_a, ""},
        {"short second torque table", 4, 1.0f, 5, 0, &DrivingDataPack::drivetrain_b, ""},
    };
    test_support::CourseWorldFixture f;
    // An admitted lane makes the course world ready. Without it every case would be refused for
    // the world and not for its pack.
    f.admit(0, test_support::flat_and_sloped_lane());
    for (const ConfigureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // On success the context keeps a pointer to this very pack, not a copy. The pack is
        // declared before the context so that it is destroyed after it.
        DrivingDataPack pack = pack_with_row(c.row, c.value);
        if (c.short_table != nullptr) (pack.*c.short_table).pop_back();
        auto context = std::make_unique<NativeRuntimeContext>();
        // The stale text shows that the call clears the caller's string both on success and on a
        // plain refusal.
        std::string error = "stale";
        const bool ok = native_runtime_attach_gameplay_assets(*context, f.world, pack, &error);
        EXPECT_EQ(ok, c.error == nullptr);
        EXPECT_EQ(error, c.error == nullptr ? "" : c.error);
        // A failed attachment has to leave nothing half done: no flag, no data pointer and no lane
        // in the context's world.
        EXPECT_EQ(context->game_mode.gameplay_attached, ok ? 1 : 0);
        EXPECT_EQ(context->game_mode.driving_data, ok ? &pack : nullptr);
        EXPECT_EQ(context->game_mode.world.lane_loaded(0), ok);
        EXPECT_EQ(context->game_mode.vehicle.initialised, 0) << "the check runs on a scratch state";
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    CourseWorldRuntime not_ready;
    // A good pack is not enough when the world is not ready. The call also leaves out the error
    // pointer, which is optional.
    EXPECT_FALSE(native_runtime_attach_gameplay_assets(*context, not_ready, pack_with_row(4, 1.0f)));
}

struct InputCase {
    const char* what;
    std::int32_t steering;
    std::uint32_t accelerator, brake;
    // The steering is checked as the raw high byte of a 16-bit word, so -128 is listed as 0x80 and
    // -1 as 0xFF.
    std::uint8_t steering_byte;
    std::uint32_t car_accelerator, car_brake;
};

TEST(PcVehicleControl, InputsAreClampedBeforeTheOperationInput) {
    // The first three cases go past the limits. Without the clamp, 300 cut to a byte would be 44,
    // a mild turn instead of full steering, and a pedal of 1000 would become 232.
    const InputCase cases[] = {
        {"steering -300 acts as -128", -300, 10, 20, 0x80, 10, 20},
        {"steering 300 acts as 127", 300, 0, 0, 0x7F, 0, 0},
        {"pedals of 1000 act as 255", 5, 1000, 1000, 5, 255, 255},
        {"pedals at the limit", -1, 255, 0, 0xFF, 255, 0},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = fresh_state();
        step_pc_vehicle_control(*s, {c.steering, c.accelerator, c.brake, 0, 0});
        const Bytes cw = car_of(*s);
        // The word is little-endian, so its high byte is at offset 1. A clamped input of 127
        // therefore stands for 127 * 256 = 32512 in the steering word.
        EXPECT_EQ(driving::get_u8(cw, car::steering_input + 1), c.steering_byte);
        EXPECT_EQ(cw.u32(car::accelerator), c.car_accelerator);
        EXPECT_EQ(cw.u32(car::brake), c.car_brake);
        EXPECT_EQ(s->counters.inputs, 1u);
    }
}

TEST(PcVehicleControl, SpeedCapOfTheSimplePathFollowsTheGear) {
    const struct {
        std::uint32_t gear;
        float cap;
    } cases[] = {{0, 0.15f}, {1, 0.15f}, {3, 0.25f}, {9, 0.4f}};
    // The caps fit 0.15 plus 0.05 for each gear above the first: gear 3 gives 0.25, and gear 9
    // would give 0.55 but is held at 0.4. Gear 0 shares the cap of gear 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gear);
        auto s = fresh_state();
        initialize_pc_vehicle_control(*s);
        float speed = 0.0f;
        for (int i = 0; i < 400; ++i) {
            // The gear is written again before each step, because the step runs the transmission,
            // which can change it, and the cap would then follow another gear.
            car_of(*s).put32(car::gear, c.gear);
            speed = step_pc_vehicle_control(*s, {0, 255, 0, 0, 0}).speed;
        }
        // 400 steps at full accelerator are enough to reach the cap. The comparison is exact, so
        // the speed has to be set to the cap and not merely come close to it.
        EXPECT_EQ(speed, c.cap);
    }
}

// Runs one step; a game routine that gives up on the values a case feeds
// it does so after the words under test were written.
void step_through(PcVehicleControlState& s, const PcVehicleControlInput& in) {
    // Only the step is guarded. The caller still reads the words afterwards, so a step that throws
    // before writing them fails the caller's check.
    try {
        step_pc_vehicle_control(s, in);
    } catch (const std::exception&) {
    }
}

// The two rounded words of the car work clamp before they convert.
TEST(PcVehicleControl, RoundedWordsClampBeforeConverting) {
    const struct {
        const char* what;
        float speed;
        std::uint32_t word;
    } speeds[] = {{"NaN", kNaN, 0}, {"+inf", kInf, 100000}, {"-inf", -kInf, 100000},
                  {"half rounds away", 0.0025f, 3}, {"just below the cap", 99.9f, 99900}, {"large", 1e30f, 100000}};
    // The word is the size of the speed times 1000, limited to 100000: 0.0025 gives 2.5 and rounds
    // to 3, and 99.9 gives 99900. Minus infinity gives the upper limit because the sign is dropped
    // first. NaN has to be caught by itself, since converting it or an infinity to an integer is
    // undefined.
    for (const auto& c : speeds) {
        SCOPED_TRACE(c.what);
        auto s = fresh_state();
        initialize_pc_vehicle_control(*s);
        // The speed goes in after the initialisation, which would otherwise overwrite it.
        s->speed = c.speed;
        step_through(*s, {});
        EXPECT_EQ(car_of(*s).u32(car::speed), c.word);
    }
    // The live form from the body's velocity: 216.72 units per unit of speed.
    const struct {
        const char* what;
        float velocity;
        std::uint32_t word;
    } live[] = {{"NaN", kNaN, 0}, {"+inf", kInf, 100000}, {"60.2 per second", 60.2f, 217}};
    // A body velocity of 60.2 is a speed of 60.2 * 0.016611295, about 1, and 1 * 216.72 rounds to
    // 217. The simple form would have given 1000, so the result also shows which path wrote the
    // word.
    for (const auto& c : live) {
        SCOPED_TRACE(c.what);
        auto s = fresh_state();
        ASSERT_TRUE(configure_pc_vehicle_control(*s, pack_with_row(4, 1.0f), 5, 0));
        // Both the configuration and at least three valid contacts are needed for the live path.
        // Without them the velocity written below would not be used.
        set_pc_vehicle_road_contacts(*s, flat_contacts(4));
        // Offset 92 is the x component of the body's velocity. The other components stay as the
        // configuration left them.
        physical_of(*s).putf(92, c.velocity);
        step_through(*s, {});
        EXPECT_EQ(car_of(*s).u32(car::speed), c.word);
    }
    const struct {
        const char* what;
        float engine_speed;
    } engines[] = {{"NaN", kNaN}, {"idle", 90.0f}, {"+inf", kInf}};
    for (const auto& c : engines) {
        SCOPED_TRACE(c.what);
        auto s = fresh_state();
        ASSERT_TRUE(configure_pc_vehicle_control(*s, pack_with_row(4, 1.0f), 5, 0));
        // Configuring sets the engine to the idle speed of 90, so the value under test has to be
        // written after it.
        s->engine_speed = c.engine_speed;
        step_through(*s, {});
        const std::uint16_t rpm = car_of(*s).u16(car::revolutions);
        // 9.549296 is 60 / (2 pi), which turns radians per second into revolutions per minute, so
        // an idle of 90 is about 859. The finite case uses the engine speed that the step leaves
        // behind, not the one put in, as the step may move it. NaN gives 0 and infinity stops at
        // 20000.
        const long want = std::isnan(c.engine_speed)   ? 0
                          : std::isinf(c.engine_speed) ? 20000
                                                       : std::lround(s->engine_speed * 9.549296f);
        EXPECT_EQ(rpm, want);
        // The limit of 20000 fits in 16 bits, so the upper half stays 0 and a 32-bit read of the
        // same place gives the same number.
        EXPECT_EQ(car_of(*s).u16(car::revolutions + 2), 0u);
    }
}

TEST(PcVehicleControl, SteeringOfTheOutput) {
    PcVehicleControlOutput out;
    out.steering_angle = -2000;
    out.speed = 0.35f;
    const struct {
        std::uint16_t full_lock;
        std::int16_t angle;
        float normalized;
    } cases[] = {{0, -2000, 0.0f}, {4000, -2000, 0.5f}, {4000, 2000, -0.5f}, {1000, -2000, 1.0f}, {1000, 3000, -1.0f}};
    for (const auto& c : cases) {
        out.full_lock = c.full_lock;
        out.steering_angle = c.angle;
        EXPECT_EQ(normalized_pc_vehicle_steering(out), c.normalized);
        // The result is compared exactly, so the product has to be formed in this order. For a
        // steering of 0.5 it is 0.5 * 0.014 * 0.5 = 0.0035.
        EXPECT_EQ(pc_vehicle_yaw_step(out), c.normalized * 0.014f * (0.35f + 0.15f));
    }
}

// Which stages a step ran, by path.
TEST(PcVehicleControl, CountersOfTheSimpleAndLivePaths) {
    const DrivingDataPack pack = pack_with_row(4, 1.0f);
    struct Case {
        const char* what;
        bool configure;
        int hits;
        std::uint8_t valid;
        PcVehicleControlCounters want;
        bool live;
    };
    // The expected counters build on one another: the configured car adds the torque and brake
    // calls, and the live path adds the contact, suspension, load, control and surface passes. A
    // counter not named here is expected to be 0.
    PcVehicleControlCounters simple{};
    simple.frames = 1;
    simple.inputs = 1;
    simple.steering_passes = 1;
    simple.transmission_passes = 1;
    simple.wheel_angle_advances = 4;
    // The fourth input of the step asks for an upshift, and the one request leads to one gear
    // change on both paths.
    simple.shift_up_requests = 1;
    simple.gear_changes = 1;
    PcVehicleControlCounters simple_configured = simple;
    simple_configured.torque_calls = 1;
    simple_configured.brake_calls = 1;
    PcVehicleControlCounters live = simple_configured;
    live.live_contact_frames = 1;
    live.contact_hits = 4;
    live.suspension_passes = 1;
    live.tyre_load_passes = 1;
    live.driving_control_passes = 1;
    live.road_surface_passes = 1;
    const Case cases[] = {
        {"unconfigured", false, 4, 1, simple, false},
        {"configured without contacts", true, 0, 0, simple_configured, false},
        {"two hits flagged valid", true, 2, 1, simple_configured, false},
        {"four hits not valid", true, 4, 0, simple_configured, false},
        {"four hits", true, 4, 1, live, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = fresh_state();
        initialize_pc_vehicle_control(*s);
        if (c.configure) {
            ASSERT_TRUE(configure_pc_vehicle_control(*s, pack, 5, 0));
        }
        // The contacts are set after the initialisation, because that writes the contact frame
        // afresh and would undo them.
        set_pc_vehicle_road_contacts(*s, flat_contacts(c.hits, c.valid));
        // The frame's own flag is not enough. Two hits marked valid are still refused, and four
        // hits without the flag are refused as well.
        EXPECT_EQ(s->contacts_valid, c.hits >= 3 && c.valid ? 1 : 0);
        const PcVehicleControlOutput out = step_pc_vehicle_control(*s, {0, 100, 0, 1, 0});
        const PcVehicleControlCounters& n = s->counters;
        // Comparing the whole block catches a stage that ran when it should not have, including
        // the chassis step, which stays at 0 here because no pose was set.
        EXPECT_EQ(std::memcmp(&n, &c.want, sizeof n), 0)
            << "frames " << n.frames << " steer " << n.steering_passes << " torque " << n.torque_calls
            << " live " << n.live_contact_frames << " advances " << n.wheel_angle_advances;
        EXPECT_EQ(out.driving_control_ran, c.live ? 1 : 0);
        // 0x13 is the kind mask that flat_contacts gives wheel 3. It reaches the output only
        // through the live road surface pass.
        EXPECT_EQ(out.road_surfaces[3], c.live ? 0x13u : 0u);
        // The hit flags are reported even when the step takes the simple path: the unconfigured
        // car with four hits still shows 15.
        EXPECT_EQ(out.contact_hit_flags, c.hits == 0 ? 0u : (1u << c.hits) - 1u);
    }
}

// With a pose the live step moves the body and takes its speed from the
// body's velocity.
TEST(PcVehicleControl, LiveStepWithAPoseRunsTheChassis) {
    auto s = fresh_state();
    ASSERT_TRUE(configure_pc_vehicle_control(*s, pack_with_row(4, 1.0f), 5, 0));
    set_pc_vehicle_road_contacts(*s, flat_contacts(4));
    // The pose is what sets this step apart from the live case above. With contacts alone the
    // chassis is not moved.
    set_pc_vehicle_world_pose(*s, {0.0f, 0.5f, 0.0f}, 0.0f, true);
    // Offset 92 + 8 is the z component of the velocity, and 6.02 corresponds to a speed of about
    // 0.1.
    physical_of(*s).putf(92 + 8, 6.02f);
    const PcVehicleControlOutput out = step_pc_vehicle_control(*s, {0, 200, 0, 0, 0});
    EXPECT_EQ(s->counters.chassis_steps, 1u);
    EXPECT_EQ(s->counters.frames, 1u);
    EXPECT_EQ(out.chassis_stepped, 1);
    // Only the horizontal components count, so a car that bounces does not gain speed. The factor
    // is 1 / 60.2, and the velocity is the one after the step, which is why the two sides match
    // exactly.
    EXPECT_EQ(out.speed, std::hypot(out.velocity[0], out.velocity[2]) * 0.016611295f);
    EXPECT_EQ(car_of(*s).f32(car::ground_speed), std::fabs(out.speed));
    EXPECT_NE(out.position[2], 0.0f) << "the body moved";
    for (float v : out.velocity) EXPECT_TRUE(std::isfinite(v));
}

TEST(PcVehicleControl, PoseRejectionAndTheirCounters) {
    auto s = fresh_state();
    initialize_pc_vehicle_control(*s);
    set_pc_vehicle_world_pose(*s, {1.5f, 2.0f, -3.0f}, 0.5f, true);
    PcVehicleControlOutput out = pc_vehicle_control_output(*s);
    // The position is kept as given and compares exactly. The yaw is allowed a small rounding
    // error.
    EXPECT_EQ(out.position, (std::array<float, 3>{1.5f, 2.0f, -3.0f}));
    EXPECT_NEAR(out.yaw, 0.5f, 1e-6f);
    set_pc_vehicle_world_position(*s, {4.0f, 0.0f, 1.0f});
    out = pc_vehicle_control_output(*s);
    EXPECT_EQ(out.position, (std::array<float, 3>{4.0f, 0.0f, 1.0f}));
    EXPECT_NEAR(out.yaw, 0.5f, 1e-6f) << "only the translation moves";
    // Setting the pose and setting only the position both count as a pose set.
    EXPECT_EQ(s->counters.pose_sets, 2u);
    EXPECT_EQ(s->pose_set, 1);

    // This step gives the car some speed first, and the assertion after it makes sure that the
    // zero expected below is the work of the rejection.
    step_pc_vehicle_control(*s, {0, 255, 0, 0, 0});
    ASSERT_GT(s->speed, 0.0f);
    // The body velocity is set by hand so that its clearing is tested too, apart from that of the
    // speed.
    physical_of(*s).putf(92, 3.0f);
    reject_pc_vehicle_motion(*s);
    EXPECT_EQ(s->speed, 0.0f);
    EXPECT_EQ(physical_of(*s).f32(92), 0.0f);
    // The wheels have to stop along with the body, or their leftover turning would go into the
    // next step.
    EXPECT_EQ(physical_of(*s).f32(600 + 2 * 244 + wheel::turning_rate), 0.0f);
    // One rejection raises both counters, as it counts as a halt by collision as well.
    EXPECT_EQ(s->counters.motion_rejections, 1u);
    EXPECT_EQ(s->counters.collision_halts, 1u);
}

// Exceptions of the live stages come back with the stage's prefix.
TEST(PcVehicleControl, LiveStageErrorsNameTheirStage) {
    const DrivingDataPack pack = pack_with_row(4, 1.0f);
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // needs no std::function.
        void (*spoil)(PcVehicleControlState&);
        const char* prefix;
        const char* cause;
    } cases[] = {
        {"no reference load",
         [](PcVehicleControlState& s) {
             // The load is checked as the total over the car, so all four wheels have to be
             // cleared. One wheel left alone would keep the sum above 0.
             for (int i = 0; i < 4; ++i) physical_of(s).putf(600 + 244 * static_cast<std::size_t>(i) + 56, 0.0f);
         },
         "live tire_load: ", "zero/nonfinite total reference tire load"},
        {"steering geometry without a lock",
         [](PcVehicleControlState& s) { parameters_of(s).putf(param_row(85), 0.5f); }, "live DrivingControl: ",
         "negative steering geometry radicand"},
    };
    // In the second case row 85 drops to 0.5 while row 4 is 1, so the square root is asked for
    // 0.25 - 1 = -0.75.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = fresh_state();
        ASSERT_TRUE(configure_pc_vehicle_control(*s, pack, 5, 0));
        set_pc_vehicle_road_contacts(*s, flat_contacts(4));
        set_pc_vehicle_world_pose(*s, {0.0f, 0.5f, 0.0f}, 0.0f, true);
        // The spoiling comes last, because configuring would write good values over it.
        c.spoil(*s);
        // A direct call of the steering lets a std::domain_error through, which is not a
        // runtime_error. The type expected here shows that the step catches a stage's exception
        // and throws a new one with the prefix.
        const std::string text =
            test_support::thrown<std::runtime_error>([&] { step_pc_vehicle_control(*s, {0, 10, 0, 0, 0}); });
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // text begins with the prefix. The cause may stand anywhere after it.
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
