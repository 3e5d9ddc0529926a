// Brakes, grip, side and driving forces, the friction circle and the wheel
// rotation on small synthetic cars, chosen so that the expected values are
// exact in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "tests/vehicle/block_writes.h"
#include "tests/vehicle/sample_car.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

std::array<Bytes, 4> wheels(CarBlocks& c) { return embedded_wheels(c.pw()); }

// A wheel field's place in the physical work.
std::uint32_t at_wheel(int i, std::size_t field) {
    return static_cast<std::uint32_t>(kWheelsOffset + kWheelBytes * static_cast<std::size_t>(i) + field);
}

// A rear wheel's rolling angle after a step at `rate`: the turn in counter
// units, truncated, wrapping in 16 bits.
std::uint16_t rolled(std::uint16_t angle, float rate) {
    return static_cast<std::uint16_t>(angle + static_cast<std::int32_t>(rate * -173.26208f));
}

TEST(VehicleBrakes, PressureAndShare) {
    struct Case {
        const char* what;
        std::int32_t brake;
        float front;
        float rear;
    };
    // Entry 0 holds 0.25 and entry 255 holds 1; denominators 2 and 4, so the
    // rear share is 1/2 - p/4 and the radii and factors are 1.
    const Case cases[] = {
        {"below 0 reads entry 0", -5, 0.25f * 0.5625f * 0.5f, 0.25f * 0.4375f * 0.5f},
        {"entry 0", 0, 0.25f * 0.5625f * 0.5f, 0.25f * 0.4375f * 0.5f},
        {"pressure 1 gives the rear 1/D2", 255, 0.375f, 0.125f},
        {"above 255 reads entry 255", 300, 0.375f, 0.125f},
        {"pressure 0 brakes nothing", 7, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        Bytes brake(c.brake.data(), c.brake.size());
        brake.putf(0, 0.25f);
        brake.putf(4 * 255, 1.0f);
        c.pv().putf(0, 1.0f);
        c.row(80, 1.0f);
        c.row(81, 1.0f);
        c.row(82, 3.0f);
        c.row(38, 1.0f);
        c.row(39, 1.0f);
        c.cw().puti(car::brake, k.brake);
        BlockWrites w(c.phys);
        const CarBlocksDiff diff(c);
        distribute_brake_torque(c.cw(), c.pw(), c.pv(), c.tables());
        for (int i = 0; i < 4; ++i) w.f32(at_wheel(i, wheel::brake_torque), i < 2 ? k.front : k.rear);
        EXPECT_TRUE(diff.wrote({}, w.w)) << k.what;
    }
    CarBlocks c;
    c.row(81, -1.0f);
    EXPECT_THROW(distribute_brake_torque(c.cw(), c.pw(), c.pv(), c.tables()), std::domain_error);
}

TEST(VehicleBrakes, WheelViewsNeedTheWholeLastBlock) {
    std::vector<std::uint8_t> block(1576);
    EXPECT_THROW(embedded_wheels(Bytes(block.data(), 1575)), std::out_of_range);
    EXPECT_NO_THROW(embedded_wheels(Bytes(block.data(), 1576)));
}

TEST(VehicleGrip, LimitsAndSpin) {
    struct Case {
        const char* what;
        float mu1;
        std::uint8_t wall;
        std::uint32_t timer;
        std::int16_t rear_slip;
        float front;  // grip of wheels 0 and 1
        float rear;   // grip of wheel 2
    };
    // Tyre load 200, twice the reference load, road mu 1, mu0 = 1.
    const Case cases[] = {
        {"mu0 - 4 (mu0 - mu1)", 0.875f, 0, 0, 0, 100.0f, 100.0f},
        {"floored at 0", 0.5f, 0, 0, 0, 0.0f, 0.0f},
        {"spin 10/20 halves the front and the rear below an eighth turn", 0.875f, 0, 10, 0x1FFF, 50.0f, 50.0f},
        {"spin 10/20 keeps a rear wheel at 0x2000", 0.875f, 0, 10, 0x2000, 50.0f, 100.0f},
        {"spin 10/20 keeps a rear wheel at -0x2000", 0.875f, 0, 10, -0x2000, 50.0f, 100.0f},
        {"a wall contact zeroes every limit, spinning too", 0.875f, 1, 10, 0, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        c.row(48, 1.0f);
        c.row(49, 1.0f);
        c.row(50, k.mu1);
        c.row(51, k.mu1);
        put_u8(c.cw(), car::no_load, k.wall);
        c.cw().put32(car::spin_timer, k.timer);
        c.cw().put32(car::spin_duration, 20);
        for (int i = 0; i < 4; ++i) {
            c.wheel(i).putf(wheel::reference_load, 100.0f);
            c.wheel(i).putf(wheel::load, 200.0f);
            c.wheel(i).putf(wheel::mu, 1.0f);
            put_u16(c.wheel(i), wheel::slip_angle, static_cast<std::uint16_t>(k.rear_slip));
        }
        BlockWrites car(c.car), body(c.phys);
        const CarBlocksDiff diff(c);
        tire_grip(c.cw(), c.pw(), c.pv(), wheels(c));
        // Every wheel's limit (the rear pair alike) and the spin's count.
        for (int i = 0; i < 4; ++i) body.f32(at_wheel(i, wheel::grip_limit), i < 2 ? k.front : k.rear);
        car.u32(car::spin_timer, k.timer == 0 ? 0u : k.timer - 1);
        EXPECT_TRUE(diff.wrote(car.w, body.w)) << k.what;
    }
    CarBlocks c;
    c.cw().put32(car::spin_timer, 3);
    EXPECT_THROW(induce_spin(c.cw(), c.pw()), std::domain_error);
    EXPECT_EQ(c.cw().u32(car::spin_timer), 3u);
    EXPECT_THROW(tire_grip(c.cw(), c.pw(), c.pv(), wheels(c)), std::domain_error);  // reference load 0
}

TEST(VehicleGrip, SideForce) {
    struct Case {
        const char* what;
        float speed;
        std::uint16_t heading;
        float compliance;
        bool bounded;  // |F| equals c
        bool zero;
    };
    const Case cases[] = {
        {"at rest no force and no division", 0.0f, 0x1000, 0.0f, false, true},
        {"half a turn from the travel is no slip", 5.0f, 0x8000, 0.0f, false, true},
        {"no slip", 5.0f, 0, 0.0f, false, true},
        {"a slip above a radian at no compliance is bounded by c", 5.0f, 0x3000, 0.0f, true, false},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        Bytes w = c.wheel(0);
        w.putf(wheel::road_speed, k.speed);
        w.putf(wheel::reference_load, 10.0f);
        w.putf(wheel::cornering_compliance, k.compliance);
        put_u16(w, wheel::heading, k.heading);
        w.putf(wheel::side_force, 123.0f);
        for (int i = 1; i < 4; ++i) c.wheel(i).putf(wheel::road_speed, 0.0f);
        side_force(wheels(c));
        const float f = w.f32(wheel::side_force);
        if (k.zero) { EXPECT_EQ(f, 0.0f) << k.what; }
        const float bound = k.speed * 10.0f * 6.13869143f;
        if (k.bounded) { EXPECT_FLOAT_EQ(std::fabs(f), bound) << k.what; }
        EXPECT_LE(std::fabs(f), bound) << k.what;
    }
}

// A rear axle with zero tyre loads (no mass share) and rest speed, so the
// coupled speeds stay exact: inertia 2, own speeds 5 (wheel 2) and 3
// (wheel 3).
void rear_axle(CarBlocks& c, std::uint32_t gear, float split) {
    c.row(39, 0.5f);
    c.row(43, 2.0f);
    c.row(77, 1.0f);
    c.row(58 + 1, 1.0f);
    c.row(65, 1.0f);
    c.row(57, 1.0f);
    c.cw().put32(car::gear, gear);
    c.cw().putf(car::clutch_capacity, 1.0e6f);
    c.cw().putf(car::engine_speed, 60.2f);
    c.cw().putf(car::rear_split, split);
    c.wheel(2).putf(wheel::turning_rate, 5.0f);
    c.wheel(3).putf(wheel::turning_rate, 3.0f);
}

TEST(VehicleDrivingForce, RearCoupling) {
    struct Case {
        const char* what;
        std::uint32_t gear;
        float split;
        bool left_own;   // wheel 2 keeps its own coupled speed
        bool right_own;  // wheel 3 keeps its own
    };
    const Case cases[] = {
        {"neutral: both keep their own speed", 0, 0.0f, true, true},
        {"split 1: the whole coupling to wheel 2", 1, 1.0f, false, true},
        {"split -1: the whole coupling to wheel 3", 1, -1.0f, true, false},
        {"split 0: both coupled", 1, 0.0f, false, false},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        rear_axle(c, k.gear, k.split);
        const CarBlocksDiff diff(c);
        rear_driving_force(c.cw(), c.pw(), c.pv());
        const float l = c.wheel(2).f32(wheel::coupled_turning_rate);
        const float r = c.wheel(3).f32(wheel::coupled_turning_rate);
        EXPECT_EQ(l == 5.0f, k.left_own) << k.what << " " << l;
        EXPECT_EQ(r == 3.0f, k.right_own) << k.what << " " << r;
        // The rear pair's coupled speeds alone: no load, no driving force.
        EXPECT_TRUE(diff.wrote({}, test_support::GuestWrites()
                                       .f32(at_wheel(2, wheel::coupled_turning_rate), l)
                                       .f32(at_wheel(3, wheel::coupled_turning_rate), r)))
            << k.what;
    }
}

TEST(VehicleDrivingForce, BrakeStopsAtExactlyZero) {
    CarBlocks c;
    c.row(38, 0.5f);
    c.row(42, 1.0f);
    Bytes w = c.wheel(0);
    w.putf(wheel::turning_rate, -1.0f);
    w.putf(wheel::brake_torque, 1.0e6f);
    c.wheel(1).putf(wheel::turning_rate, 1.0f);
    w.putf(wheel::coupled_turning_rate, 9.0f);
    w.putf(wheel::driving_force, 9.0f);
    c.wheel(1).putf(wheel::driving_force, 9.0f);
    {
        const CarBlocksDiff diff(c);
        front_driving_force(c.pv(), wheels(c));
        // Wheel 0 stopped at exactly 0 with its brake signed against the
        // spin; wheel 1 rolls on unbraked; neither drives.
        EXPECT_TRUE(diff.wrote({}, test_support::GuestWrites()
                                       .f32(at_wheel(0, wheel::coupled_turning_rate), 0.0f)
                                       .f32(at_wheel(0, wheel::brake_torque), -1.0e6f)
                                       .f32(at_wheel(0, wheel::driving_force), 0.0f)
                                       .f32(at_wheel(1, wheel::coupled_turning_rate), 1.0f)
                                       .f32(at_wheel(1, wheel::driving_force), 0.0f)));
    }

    c.row(38, 0.0f);
    EXPECT_THROW(front_driving_force(c.pv(), wheels(c)), std::domain_error);
}

TEST(VehicleFrictionCircle, Bounds) {
    struct Case {
        const char* what;
        std::uint32_t gear;
        float drive;
        float side;
        std::int32_t brake;
    };
    const Case cases[] = {
        {"first gear: plain grip", 1, 30.0f, 0.0f, 0},
        {"second gear: reduced grip just above a quarter", 2, 30.0f, 0.0f, 0},
        {"second gear, negative drive", 2, -30.0f, 0.0f, 0},
        {"demand beyond the grip", 3, 300.0f, 40.0f, 0},
        {"full brake bounds the side force by the total", 3, 60.0f, 80.0f, 255},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        c.cw().put32(car::gear, k.gear);
        c.cw().puti(car::brake, k.brake);
        c.row(38, 0.3f);
        c.row(39, 0.3f);
        Bytes w = c.wheel(0);
        w.putf(wheel::grip_limit, 100.0f);
        w.putf(wheel::driving_force, k.drive);
        w.putf(wheel::side_force, k.side);
        friction_circle(c.cw(), c.pv(), wheels(c));
        const float r = w.f32(wheel::friction_circle);
        EXPECT_GE(r, 0.0f) << k.what;
        EXPECT_LE(r, 1.0f) << k.what;
        const float total = std::sqrt(k.drive * k.drive + k.side * k.side);
        if (k.gear == 1) { EXPECT_EQ(r, 1.0f) << k.what; }
        if (k.gear == 2) {
            // Just above a quarter of the grip the bound is about 0.25 G.
            EXPECT_LT(r, 1.0f) << k.what;
            EXPECT_NEAR(r * total, 100.0f * 0.28f, 1.0f) << k.what;
        }
        const float d = w.f32(wheel::driving_force);
        if (k.drive >= 0.0f) { EXPECT_EQ(d, k.drive * r) << k.what; }
        else EXPECT_LE(d, k.drive * r) << k.what;  // a negative force is reduced less
        EXPECT_LE(std::fabs(w.f32(wheel::side_force)), std::fabs(k.side)) << k.what;
    }
}

TEST(VehicleFrictionCircle, ResolveAtZeroSlip) {
    CarBlocks c;
    c.wheel(1).putf(wheel::side_force, 7.5f);
    c.wheel(1).putf(wheel::driving_force, -2.25f);
    const CarBlocksDiff diff(c);
    resolve_wheel_forces(wheels(c));
    // The one loaded wheel's two components; the others' stay 0.
    EXPECT_TRUE(diff.wrote({}, test_support::GuestWrites()
                                   .f32(at_wheel(1, wheel::side_component), 7.5f)
                                   .f32(at_wheel(1, wheel::driving_component), -2.25f)));
}

TEST(VehicleWheelRotation, LaggedRevolutions) {
    struct Case {
        const char* what;
        float limiter;
        std::int64_t gap;  // revolutions - lagged before the step
        std::int64_t left; // gap after the step
    };
    const Case cases[] = {
        {"below the limiter an eighth", 1.0e6f, 800, 700},
        {"above the limiter a quarter", 0.0f, 800, 600},
        {"negative gap", 1.0e6f, -801, -701},
        {"never trailing by more than 1500", 1.0e6f, 4000, 1500},
        {"a gap wider than 32 bits is still clamped", 1.0e6f, -1, -1},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        rear_axle(c, 0, 0.0f);
        c.row(76, 1.0e4f);
        c.row(75, k.limiter);
        c.cw().putf(car::engine_speed, 100.0f);
        // The revolutions this step arrives at: trunc(100 x 9.5492964).
        const std::int32_t rev = 954;
        std::int64_t gap = k.gap;
        std::int64_t left = k.left;
        std::int32_t lagged = static_cast<std::int32_t>(rev - gap);
        if (std::string(k.what).find("32 bits") != std::string::npos) {
            lagged = std::numeric_limits<std::int32_t>::min();
            left = 1500;
        }
        c.cw().puti(car::lagged_revolutions, lagged);
        c.cw().puti(car::revolutions, 77);
        BlockWrites car(c.car);
        const CarBlocksDiff diff(c);
        rear_wheel_rotation(c.cw(), c.pw(), c.pv());
        // The three revolution counters, and the rear wheels rolled on at
        // their own speeds (5 and 3); neutral leaves the engine speed.
        car.u32(car::revolutions, rev).u32(car::previous_revolutions, 77);
        car.u32(car::lagged_revolutions, static_cast<std::uint32_t>(rev - left));
        EXPECT_TRUE(diff.wrote(car.w, test_support::GuestWrites()
                                          .u16(at_wheel(2, wheel::rolling_angle), rolled(0, 5.0f))
                                          .u16(at_wheel(3, wheel::rolling_angle), rolled(0, 3.0f))))
            << k.what;
    }
}

TEST(VehicleWheelRotation, EngineSpeed) {
    struct Case {
        const char* what;
        float speed;
        float torque;
        float expected;
    };
    // Neutral, engine inertia 1: the speed follows the torque alone.
    const Case cases[] = {
        {"neutral follows the torque", 100.0f, 60.2f, 101.0f},
        {"never below 0", 0.5f, -602.0f, 0.0f},
        {"never above the maximum", 899.0f, 602.0f, 900.0f},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        rear_axle(c, 0, 0.0f);
        c.row(76, 900.0f);
        c.cw().putf(car::engine_speed, k.speed);
        c.cw().putf(car::engine_torque, k.torque);
        rear_wheel_rotation(c.cw(), c.pw(), c.pv());
        EXPECT_FLOAT_EQ(c.cw().f32(car::engine_speed), k.expected) << k.what;
        EXPECT_EQ(c.cw().f32(car::reaction_torque), 0.0f) << k.what;
    }
}

// A gear ratio so small that its square leaves the float range rounds the
// driven inertia to zero; with the clutch holding, its slip limit would
// divide by it, so the step is refused before anything is written. With the
// clutch open the step goes on to the engine's reflected inertia, 0/0, and
// is refused at its conversion; a square that stays a (subnormal) float
// goes through.
TEST(VehicleWheelRotation, AHeldClutchOnAVanishingDrivenInertiaIsRefused) {
    struct Case {
        const char* what;
        float ratio;
        float capacity;
        const char* error;  // none: the step is taken
    };
    const Case cases[] = {
        {"square rounds to zero, clutch held", 1.0e-25f, 1.0e6f, "zero inertia with nonzero clutch"},
        {"square rounds to zero, clutch open", 1.0e-25f, 0.0f, "wheel integer conversion outside validated finite domain"},
        {"subnormal square, clutch held", 1.0e-19f, 1.0e6f, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CarBlocks c;
        rear_axle(c, 1, 0.0f);
        c.row(59, k.ratio);
        c.cw().putf(car::clutch_capacity, k.capacity);
        c.cw().putf(car::engine_speed, 0.0f);  // a shaft at rest: no wheel spun past its range
        const CarBlocks before = c;
        if (k.error == nullptr) {
            EXPECT_NO_THROW(rear_wheel_rotation(c.cw(), c.pw(), c.pv()));
            EXPECT_NE(c.phys, before.phys);
            continue;
        }
        try {
            rear_wheel_rotation(c.cw(), c.pw(), c.pv());
            ADD_FAILURE() << "accepted";
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), k.error);
        }
        EXPECT_EQ(c.car, before.car);
        EXPECT_EQ(c.phys, before.phys);
    }
}

TEST(VehicleWheelRotation, FrontBrakeAndAngle) {
    CarBlocks c;
    c.row(38, 0.5f);
    c.row(42, 1.0f);
    put_u16(c.wheel(0), wheel::rolling_angle, 0x1234);
    c.wheel(0).putf(wheel::turning_rate, 2.0f);
    c.wheel(0).putf(wheel::brake_torque, 1.0e4f);
    put_u16(c.wheel(1), wheel::rolling_angle, 0xFFF0);
    c.wheel(1).putf(wheel::turning_rate, -10.0f);
    {
        const CarBlocksDiff diff(c);
        front_wheel_rotation(c.pv(), wheels(c));
        // Wheel 0 braked to a stop, its angle kept; -10 x -173.26208 =
        // 1732.6 on wheel 1: the counter wraps past 0xFFFF.
        EXPECT_TRUE(diff.wrote({}, test_support::GuestWrites()
                                       .f32(at_wheel(0, wheel::turning_rate), 0.0f)
                                       .u16(at_wheel(1, wheel::rolling_angle), static_cast<std::uint16_t>(0xFFF0 + 1732))));
    }

    try {
        advance_wheel_angle_inline(c.wheel(2), 1.0e30f);
        FAIL() << "no error";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "wheel integer conversion outside validated finite domain");
    }
}

TEST(VehicleWheelRotation, SlipRatio) {
    struct Case {
        const char* what;
        float speed;
        float omega;
        float ratio;
    };
    // Radius 0.5, no slip angle: the rolling speed is 2 x the road speed.
    const Case cases[] = {
        {"rolling", 5.0f, 10.0f, 0.0f},
        {"rolling backwards", 5.0f, -10.0f, 0.0f},
        {"locked", 5.0f, 0.0f, 1.0f},
        {"spinning on the spot", 0.0f, 10.0f, -1.0f},
        {"at rest", 0.0f, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        c.row(38, 0.5f);
        c.row(39, 0.5f);
        c.wheel(3).putf(wheel::road_speed, k.speed);
        c.wheel(3).putf(wheel::turning_rate, k.omega);
        const CarBlocksDiff diff(c);
        slip_ratio(c.pv(), wheels(c));
        // Wheel 3's ratio alone; the wheels at rest keep 0.
        test_support::GuestWrites w;
        if (k.ratio != 0.0f) w.f32(at_wheel(3, wheel::slip_ratio), k.ratio);
        EXPECT_TRUE(diff.wrote({}, w)) << k.what;
    }
}

TEST(VehicleWheelRotation, RunningResistanceWritesEveryWheel) {
    CarBlocks c;
    c.cw().put32(car::speed, 40);
    for (int i = 0; i < 4; ++i) c.vec(c.wheel(i), wheel::running_force, 9.0f, 9.0f, 9.0f);
    c.vec(c.wheel(1), wheel::velocity_direction, 0.0f, 0.0f, 1.0f);
    put_u16(c.wheel(1), wheel::surface, 0x8000);
    running_resistance(c.cw(), c.pw(), kGameRunningResistance);
    for (int i = 0; i < 4; ++i) {
        if (i == 1) continue;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(c.wheel(i).f32(wheel::running_force + 4 * static_cast<std::size_t>(k)), 0.0f);
    }
    // Drag -(40^2 x 0.0225) = -36 reduced by 0.2 x factor 0, times 0.175.
    EXPECT_FLOAT_EQ(c.wheel(1).f32(wheel::running_force + 8), -36.0f * 0.175f);
}

TEST(VehicleRollingResistance, FirstGearLimit) {
    CarBlocks c;
    c.row(44, 0.0f);
    c.row(46, 1.0f);
    c.row(45, 0.0f);
    c.row(47, 1.0f);
    c.row(59, 2.0f);
    c.row(60, 1.0f);
    c.cw().put32(car::gear, 1);
    c.wheel(0).putf(wheel::driving_force, 4.0f);
    {
        const CarBlocksDiff diff(c);
        rolling_resistance(c.cw(), c.pv(), wheels(c));
        // g = 16; second gear leaves h = 2, h2 = 2 - 4 = -2 > 4 - 16: g = 6.
        // The idle wheels resist with -0.
        test_support::GuestWrites w;
        w.f32(at_wheel(0, wheel::rolling_resistance), -6.0f);
        for (int i = 1; i < 4; ++i) w.f32(at_wheel(i, wheel::rolling_resistance), -0.0f);
        EXPECT_TRUE(diff.wrote({}, w));
    }
    c.cw().put32(car::gear, 2);
    rolling_resistance(c.cw(), c.pv(), wheels(c));
    EXPECT_EQ(c.wheel(0).f32(wheel::rolling_resistance), -16.0f);
}

}  // namespace
}  // namespace velora::test_vehicle

namespace velora::test_vehicle {
namespace {

// The rear axle's coupled speeds and driving forces in first gear with
// the clutch coupling unclamped, against values worked out with exact
// rational arithmetic rounded to single after every operation in the
// order the step uses (delta = ws - (DRt h'Rt + DL h'L) / S). The first
// inputs give the same words in any order of the sums; the second are
// chosen so that delta as two quotients, or the engine-speed step taken
// in another order, changes the last bits of all four words.
TEST(VehicleDrivingForce, RearCouplingGolden) {
    struct Case {
        const char* what;
        float engine_speed, engine_torque;
        float road[2], spin[2];
        std::uint32_t coupled[2], force[2];
    };
    const Case cases[] = {
        {"round inputs", 300.0f, 150.0f, {10.0f, 10.5f}, {31.0f, 33.5f},
         {0x41E39020u, 0x41F50C56u}, {0xC696A57Du, 0xC648DF05u}},
        {"order-sensitive inputs", 168.62f, 166.3f, {8.34f, 17.44f}, {44.62f, 45.67f},
         {0x41874B1Cu, 0x4239A968u}, {0xC775C2FFu, 0xC73A1B86u}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CarBlocks c;
        c.row(39, 0.32f);
        c.row(77, 0.25f);
        c.row(43, 1.3f);
        c.row(59, 3.2f);
        c.row(65, 3.9f);
        c.row(57, 1.0f);
        c.cw().put32(car::gear, 1);
        c.cw().putf(car::engine_speed, k.engine_speed);
        c.cw().putf(car::engine_torque, k.engine_torque);
        c.cw().putf(car::clutch_capacity, 60000.0f);
        c.cw().putf(car::rear_split, 0.25f);
        const float load[2] = {3500.0f, 3000.0f};
        for (int i = 0; i < 2; ++i) {
            c.wheel(2 + i).putf(wheel::road_speed, k.road[i]);
            c.wheel(2 + i).putf(wheel::turning_rate, k.spin[i]);
            c.wheel(2 + i).putf(wheel::reference_load, load[i]);
        }
        const CarBlocksDiff diff(c);
        rear_driving_force(c.cw(), c.pw(), c.pv());
        // The rear pair's coupled speeds and driving forces, word for word,
        // and nothing else.
        test_support::GuestWrites w;
        for (int i = 0; i < 2; ++i)
            w.u32(at_wheel(2 + i, wheel::coupled_turning_rate), k.coupled[i]).u32(at_wheel(2 + i, wheel::driving_force), k.force[i]);
        EXPECT_TRUE(diff.wrote({}, w));
    }
}

}  // namespace
}  // namespace velora::test_vehicle
