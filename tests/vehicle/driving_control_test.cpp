// The physics step as a whole: the labels of its failures, what a failure
// leaves behind, the choice of gearbox, and a long scripted drive of a
// complete car with its invariants checked every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "tests/vehicle/car_blocks.h"
#include "install/driving_data.h"
#include "install/exe_image.h"
#include "support/synthetic_image.h"
#include "tests/vehicle/sample_car.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

DrivingControlInputs game_inputs() {
    DrivingControlInputs in;
    in.running_resistance = kGameRunningResistance;
    in.copy_scale = 1.0f;
    return in;
}

void drive(CarBlocks& c, const DrivingControlInputs& in) { driving_control(c.cw(), c.pw(), c.pv(), c.tables(), in); }

std::string failure_text(CarBlocks& c, const DrivingControlInputs& in) {
    try {
        drive(c, in);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no failure)";
}

// Every step that can fail, made to fail by one spoiled value. The other six
// cannot fail on any input: toe_angle, auto_clutch_control,
// resolve_wheel_forces, running_resistance and copy_physical_work hold no
// conversion, no checked divisor and no computed index, only fields at fixed
// offsets of views that an earlier step refuses when they are cut short (a
// car work, physical work or parameter view of any length fails first in
// tire_velocity, steering_operation, auto_transmission or engine_torque);
// slip_ratio's one check, on the radii of rows 38 and 39, is made first by
// front_driving_force and rear_driving_force in the same tick, and no step
// writes the parameters.
TEST(VehicleDrivingControl, FailureLabels) {
    struct Case {
        const char* label;
        std::function<void(CarBlocks&, DrivingControlInputs&)> spoil;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"tire_velocity",
         [nan](CarBlocks& c, DrivingControlInputs&) {
             for (std::size_t k = 0; k < 4; ++k) c.pw().putf(phys::body_matrix + 12 + 16 * k, nan);
         }},
        {"steering_operation", [](CarBlocks& c, DrivingControlInputs&) { c.row(85, 0.5f); }},
        // A NaN toe reaches the heading conversion.
        {"tire_direction", [nan](CarBlocks& c, DrivingControlInputs&) { c.row(26, nan); }},
        {"auto_transmission", [](CarBlocks& c, DrivingControlInputs&) { c.cw().put32(car::gear, 9); }},
        {"manual_transmission",
         [](CarBlocks& c, DrivingControlInputs&) {
             put_u8(c.cw(), car::transmission, 1);
             c.cw().put32(car::auto_in_manual, 1);
             c.cw().put32(car::gear, 9);
         }},
        {"engine_torque", [](CarBlocks& c, DrivingControlInputs&) { put_u8(c.cw(), car::transmission, 2); }},
        // The predicted engine speed divides by the rear radius parameter.
        {"accel_operation", [](CarBlocks& c, DrivingControlInputs&) { c.pv().putf(2964, 0.0f); }},
        // The manual gearbox leaves gear 17 alone; the predicted speed refuses it.
        {"accel_operation",
         [](CarBlocks& c, DrivingControlInputs&) {
             put_u8(c.cw(), car::transmission, 1);
             c.cw().put32(car::gear, 17);
         }},
        // A NaN compliance from the toe rows makes the denominator NaN.
        {"side_force", [nan](CarBlocks& c, DrivingControlInputs&) { c.row(28, nan); }},
        {"side_force", [nan](CarBlocks& c, DrivingControlInputs&) { c.wheel(3).putf(wheel::reference_load, nan); }},
        // An infinite rear wheel inertia leaves a NaN coupled rate for the force
        // direction's conversion; so does a road speed past the float range.
        {"friction_circle", [](CarBlocks& c, DrivingControlInputs&) { c.row(43, INFINITY); }},
        {"friction_circle",
         [](CarBlocks& c, DrivingControlInputs&) { c.vec(c.pw(), phys::linear_velocity, 3e38f, 0.0f, 3e38f); }},
        {"rear_driving_force", [](CarBlocks& c, DrivingControlInputs&) { c.row(77, 0.0f); }},
        {"rear_wheel_rotation", [](CarBlocks& c, DrivingControlInputs&) { c.row(43, 0.0f); }},
        {"distribute_brake_torque", [](CarBlocks& c, DrivingControlInputs&) { c.row(81, -1.0f); }},
        {"get_road_mu", [](CarBlocks&, DrivingControlInputs& in) { in.road_mu.available = true; }},
        {"cornering_power", [](CarBlocks& c, DrivingControlInputs&) { c.row(52, 0.0f); }},
        {"front_driving_force", [](CarBlocks& c, DrivingControlInputs&) { c.row(38, 0.0f); }},
        {"front_wheel_rotation", [](CarBlocks& c, DrivingControlInputs&) { c.row(42, 0.0f); }},
        {"rolling_resistance", [](CarBlocks& c, DrivingControlInputs&) { c.row(46, 0.0f); }},
        {"tire_grip",
         [](CarBlocks& c, DrivingControlInputs&) { c.wheel(3).putf(wheel::reference_load, 0.0f); }},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        make_sample_car(c);
        DrivingControlInputs in = game_inputs();
        k.spoil(c, in);
        const std::string text = failure_text(c, in);
        const std::string prefix = std::string("DrivingControl ") + k.label + ": ";
        EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
        EXPECT_GT(text.size(), prefix.size()) << text;
    }
}

TEST(VehicleDrivingControl, FailureInRoadFrictionKeepsEarlierSteps) {
    CarBlocks expected;
    make_sample_car(expected);
    DrivingControlInputs in = game_inputs();
    // Steps 1-9 by hand.
    tire_velocity(expected.pw());
    steering_operation(expected.cw(), expected.pw(), expected.pv());
    toe_angle(expected.cw(), expected.pw(), expected.pv(), in.toe_factor);
    tire_direction(expected.cw(), expected.pw());
    auto_transmission(expected.cw(), expected.pv());
    accel_operation(expected.cw(), expected.pw(), expected.pv());
    distribute_brake_torque(expected.cw(), expected.pw(), expected.pv(), expected.tables());
    auto_clutch_control(expected.cw(), expected.pw(), expected.pv());
    engine_torque(expected.cw(), expected.pv(), expected.tables());

    CarBlocks c;
    make_sample_car(c);
    const float speed = c.wheel(2).f32(wheel::turning_rate);
    in.road_mu.available = true;  // without a lookup: the road friction step fails
    EXPECT_THROW(drive(c, in), std::runtime_error);
    EXPECT_EQ(c.car, expected.car);
    EXPECT_EQ(c.phys, expected.phys);
    EXPECT_EQ(c.params, expected.params);
    EXPECT_EQ(c.wheel(2).f32(wheel::turning_rate), speed);
}

TEST(VehicleDrivingControl, TransmissionKindPicksTheGearbox) {
    struct Case {
        std::uint8_t kind;
        std::uint32_t gear_after;  // from gear 0: the automatic shifts up at once
    };
    const Case cases[] = {{1, 0}, {0, 1}};
    for (const Case& k : cases) {
        CarBlocks c;
        make_sample_car(c);
        put_u8(c.cw(), car::transmission, k.kind);
        drive(c, game_inputs());
        EXPECT_EQ(c.cw().u32(car::gear), k.gear_after) << int(k.kind);
    }
    // A car work too short for its transmission byte: the steering step,
    // the first to read the car work, names the failure.
    std::vector<std::uint8_t> short_car(19);
    CarBlocks c;
    make_sample_car(c);
    try {
        driving_control(Bytes(short_car.data(), short_car.size()), c.pw(), c.pv(), c.tables(), game_inputs());
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("DrivingControl steering_operation: PC field outside view", 0), 0u)
            << e.what();
    }
}

bool unit_as_normalised(Vec3 v) {
    Vec3 n = v;
    d3dx_normalize(n);
    return bits(n.x) == bits(v.x) && bits(n.y) == bits(v.y) && bits(n.z) == bits(v.z);
}

std::uint64_t fnv(std::uint64_t h, const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

// 600 frames of suspension, tyre load and the physics step with scripted
// pedals, steering and shifts; returns the hash trace, one every 60 frames.
// The car is built by the constructor from the default driving plan's
// well-formed column (car 5, table 0); the physical work and the tables are
// the sample car's.
void scripted_drive(std::vector<std::uint64_t>& trace) {
    // The constructor's per-model tables come from the default image.
    if (!platform::exe_image_loaded()) {
        std::string error;
        ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    }
    CarBlocks c;
    make_sample_car(c);
    const test_support::DrivingPlan plan = test_support::default_driving_plan();
    platform::DrivingDataPack pack;
    pack.arena = plan.arena;
    pack.selectors = plan.selectors;
    platform::VehicleCreationQueue queue;
    ASSERT_TRUE(platform::vehicle_creation_append_49fa80(queue, 8, 0, 5, 1, 0x4081));
    std::vector<std::uint8_t> history(60);
    platform::VehicleParameterChoice choice;
    ASSERT_TRUE(platform::vehicle_construct_4a5830(c.cw(), queue, pack, {0, 1, 0, 0, 1},
                                                   Bytes(history.data(), history.size()), &choice));
    ASSERT_TRUE(platform::copy_driving_parameter_view(pack, choice.group, choice.index, c.params.data(),
                                                      c.params.size()));
    c.cw().putf(car::throttle_limit, 1.0f);
    c.vec(c.pw(), phys::ground_normal, 0.0f, 1.0f, 0.0f);
    const float top = c.pv().f32(param_row(76));
    for (int frame = 0; frame < 600; ++frame) {
        Bytes cw = c.cw();
        cw.put32(car::accelerator, frame < 300 ? 255u : (frame < 450 ? 80u : 0u));
        cw.puti(car::brake, frame >= 450 ? 200 : 0);
        cw.put32(car::clutch, 255);
        put_u16(cw, car::steering_input, static_cast<std::uint16_t>(static_cast<std::int16_t>((frame % 200) * 100 - 10000)));
        put_u8(cw, car::transmission, frame >= 200 && frame < 400 ? 1 : 0);
        cw.put32(car::speed, 40);
        DrivingControlInputs in = game_inputs();
        in.shift_up = frame % 50 == 10;
        in.shift_down = frame % 70 == 20;
        suspension_force(c.pw(), c.pv(), kGameSuspension);
        tire_load(cw, c.pw(), c.pv(), kGameSuspension);
        drive(c, in);

        for (int i = 0; i < 4; ++i) {
            Bytes w = c.wheel(i);
            for (std::size_t o : {wheel::side_force, wheel::driving_force, wheel::turning_rate, wheel::grip_limit,
                                  wheel::brake_torque, wheel::rolling_resistance})
                ASSERT_TRUE(std::isfinite(w.f32(o))) << "frame " << frame << " wheel " << i << " +" << o;
            const float bound = w.f32(wheel::road_speed) * w.f32(wheel::reference_load) * 6.13869143f;
            ASSERT_LE(std::fabs(w.f32(wheel::side_force)), bound * (1.0f + 1e-6f)) << frame;
            const float ratio = w.f32(wheel::friction_circle);
            ASSERT_GE(ratio, 0.0f);
            ASSERT_LE(ratio, 1.0f);
            const float slip = w.f32(wheel::slip_ratio);
            ASSERT_GE(slip, -1.0f) << frame;
            ASSERT_LE(slip, 1.0f) << frame;
            ASSERT_TRUE(unit_as_normalised(read_vec(w, wheel::velocity_direction)) ||
                        w.f32(wheel::road_speed) == 0.0f)
                << "frame " << frame << " wheel " << i;
        }
        const std::uint32_t gear = cw.u32(car::gear);
        ASSERT_LE(gear, c.pv().u32(param_row(56))) << frame;
        const float n = cw.f32(car::engine_speed);
        ASSERT_GE(n, 0.0f) << frame;
        ASSERT_LE(n, top) << frame;
        if (frame % 60 == 59) trace.push_back(fnv(fnv(fnv(0xCBF29CE484222325ull, c.car), c.phys), c.params));
    }
}

TEST(VehicleDrivingControl, ScriptedDriveKeepsItsInvariants) {
    std::vector<std::uint64_t> first;
    std::vector<std::uint64_t> second;
    scripted_drive(first);
    ASSERT_FALSE(HasFatalFailure());
    scripted_drive(second);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first, second);
    // The locked trace: any change to the arithmetic of the tick shows here.
    const std::vector<std::uint64_t> locked = {
        0xD6B45936712B9F50ull, 0x0E91B7066E9C1675ull, 0x5F6EE54D2F4232EFull,
        0x5AB7DEFA8A48C2ECull, 0xD55450EB7639AA1Dull, 0xB3B9EEE70CA6081Cull,
        0xCD53784F5FA5F964ull, 0xFBAC66FA0C93E05Aull, 0x6466098A0ED9721Full,
        0xB8F05324F64477E0ull};
    EXPECT_EQ(first, locked);
}

}  // namespace
}  // namespace velora::test_vehicle
