// The rear-grip assists on small synthetic cars.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/vehicle/car_blocks.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

// Parameter k, written P(k) in the comments here, is the float at the start of the k-th 76-byte
// record.
void param(CarBlocks& c, std::size_t k, float v) { c.pv().putf(76 * k, v); }

TEST(VehicleRearGrip, TimerAndGrip) {
    struct Case {
        const char* what;
        // The four values are accelerator, brake, previous accelerator and previous brake, as the
        // case names show: brake 11 after 10 with accelerator 249 is {249, 11, 249, 10}.
        RearGripInputs first;
        RearGripInputs second;
        std::int8_t timer_after_first;
        std::int8_t timer_after_second;
    };
    const Case cases[] = {
        {"a brake tap starts the timer, the next tick counts it down", {100, 20, 100, 0}, {100, 20, 100, 20}, 40, 39},
        {"lifting off a full accelerator while braking", {200, 50, 255, 50}, {200, 50, 200, 50}, 40, 39},
        {"full accelerator: no tap", {250, 20, 250, 0}, {250, 20, 250, 20}, 0, 0},
        {"a held brake is no tap", {100, 20, 100, 20}, {100, 20, 100, 20}, 0, 0},
        // Each pedal bound at its equality.
        {"a tap at the bounds: brake 11 after 10, accelerator 249", {249, 11, 249, 10}, {249, 11, 249, 11}, 40, 39},
        {"brake 10 is no tap", {249, 10, 249, 0}, {249, 10, 249, 10}, 0, 0},
        {"a previous brake of 11 is no tap", {249, 11, 249, 11}, {249, 11, 249, 11}, 0, 0},
        {"lifting off from exactly 250 while braking 11", {249, 11, 250, 11}, {249, 11, 249, 11}, 40, 39},
        {"lifting off from 249 is no lift", {200, 11, 249, 11}, {200, 11, 200, 11}, 0, 0},
        {"lifting off while braking 10 is no lift", {249, 10, 250, 10}, {249, 10, 249, 10}, 0, 0},
    };
    // A tap is a brake above 10 after one of 10 or less, with the accelerator under 250. A lift is
    // an accelerator going from 250 or more to less while the brake is above 10. The tick that
    // starts the timer leaves it at 40; the second tick's inputs are neither a tap nor a lift, so
    // it goes to 39.
    for (const Case& k : cases) {
        CarBlocks c;
        // These parameters are all zero and separate from the car's own. The size is 76 x 99 + 4 =
        // 7528 bytes, so the block ends right after P(99).
        std::vector<std::uint8_t> params(0x1D68);
        Bytes pv(params.data(), params.size());
        EXPECT_EQ(rear_grip_ctrl(c.cw(), c.pw(), pv, k.first), 1.0f) << k.what;  // speed 0: exactly 1
        EXPECT_EQ(get_i8(c.cw(), 0xD36), k.timer_after_first) << k.what;
        rear_grip_ctrl(c.cw(), c.pw(), pv, k.second);
        EXPECT_EQ(get_i8(c.cw(), 0xD36), k.timer_after_second) << k.what;
        EXPECT_EQ(c.cw().f32(0xD38), 1.0f) << k.what;
    }
}

TEST(VehicleRearGrip, SlideLowersTheGrip) {
    // Steering at full lock into the slide (u = 1), no accelerator (q = 1):
    // grip = 0.8 - (0.25 + 0.25 x 0) = 0.55, while the grip timer still runs
    // after this tick's count down and the slip is at least 0x300; above
    // 0x600 the timer is set to 12.
    struct Case {
        const char* what;
        std::int8_t timer;
        std::int16_t slip;
        float grip;
        std::int8_t timer_after;
    };
    const Case cases[] = {
        {"sliding, timer running", 5, 0x700, 0.55f, 12},
        {"sliding, the timer's last tick", 1, 0x700, 1.0f, 0},
        {"sliding, a tick left after this one", 2, 0x700, 0.55f, 12},
        {"slip 0x600: no new timer", 5, 0x600, 0.55f, 4},
        {"slip 0x300", 5, 0x300, 0.55f, 4},
        {"slip 0x2FF: no slide", 5, 0x2FF, 1.0f, 4},
    };
    // The count down comes before the slide test: a timer of 1 reaches 0 and the grip stays 1,
    // while a timer of 2 still has 1 left and the slide counts. A slip of exactly 0x600 lowers the
    // grip but leaves the timer at 4.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CarBlocks c;
        c.cw().put32(0x1F4, 100);
        put_u16(c.cw(), 0x4E, static_cast<std::uint16_t>(k.slip));
        put_u8(c.cw(), 0xD36, static_cast<std::uint8_t>(k.timer));
        // P(95) to P(97) differ so that a wrong pick shows: 0.9 would give a grip of 0.65 and 0.7
        // would give 0.45, not 0.55.
        param(c, 95, 0.9f);
        param(c, 96, 0.8f);
        param(c, 97, 0.7f);
        param(c, 98, 0.25f);
        param(c, 99, 0.5f);
        // -0x7F00 is -32512, full lock on the side opposite in sign to the slip. The cast keeps
        // the bits of the negative value.
        put_u16(c.cw(), 0x202, static_cast<std::uint16_t>(-0x7F00));
        // Empty inputs mean no accelerator, and also no brake, so no tap can restart the timer and
        // hide the count down.
        EXPECT_FLOAT_EQ(rear_grip_ctrl(c.cw(), c.pw(), c.pv(), {}), k.grip);
        EXPECT_EQ(get_i8(c.cw(), 0xD36), k.timer_after);
    }
}

TEST(VehicleRearGrip, Curve) {
    CarBlocks c;
    // Index 1 selects P(51), and without the timer the curve returns it plus 2.
    param(c, 51, 0.375f);
    EXPECT_EQ(rear_grip_curve_4a3260(c.cw(), c.pv(), 1), 2.375f);
    try {
        rear_grip_curve_4a3260(c.cw(), c.pv(), -1);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        // The message is checked as well as the type, because a view that is read past its end
        // could also throw out_of_range.
        EXPECT_STREQ(e.what(), "rear grip curve negative index");
    }
    // With the timer running and the assist at a quarter turn (|sin| = 1):
    // the boosted value c + P(54 + i), c = 9.03 x 0.11074 ~ 1.
    put_u8(c.cw(), 0xD36, 3);
    // 9 x 0.110741965 is 0.996678, and P(55) = 1 brings the result to 1.996678. P(51) still holds
    // 0.375 from above but no longer enters.
    c.cw().puti(0xD94, 9);
    param(c, 55, 1.0f);
    // A full turn is 0x10000, so 0x4000 is a quarter.
    put_u16(c.cw(), 0xD46, 0x4000);
    EXPECT_NEAR(rear_grip_curve_4a3260(c.cw(), c.pv(), 1), 9.0f * 0.110741965f + 1.0f, 1e-6f);
}

TEST(VehicleSlipAngle, RateAndClamp) {
    struct Case {
        const char* what;
        std::int16_t slip;
        std::int16_t rate;
        std::uint8_t clear;
        std::int16_t slip_after;
        std::int16_t rate_after;
    };
    // The rate is bounded first, then the slip, and the rate is stored again as the move really
    // made. From 0x3300 a rate of 0x300 is cut to 0x200, giving 0x3500; that is held at 0x3400, so
    // 0x100 is stored. Clearing comes after this: the slip ends at 0 but the rate is still 0x100.
    const Case cases[] = {
        {"confined to 0x3400", 0x3300, 0x300, 0, 0x3400, 0x100},
        {"confined to -0x3400", -0x3300, -0x300, 0, -0x3400, -0x100},
        {"rate limited by P(109)", 0x100, 0x300, 0, 0x300, 0x200},
        {"+0x283 clears output and slip", 0x3300, 0x300, 1, 0, 0x100},
    };
    for (const Case& k : cases) {
        CarBlocks c;
        param(c, 105, 1.0f);    // limit
        param(c, 109, 512.0f);  // rate bound 0x200
        put_u16(c.cw(), 0xD46, static_cast<std::uint16_t>(k.slip));
        put_u16(c.cw(), 0xD48, static_cast<std::uint16_t>(k.rate));
        // A non-zero output beforehand makes the clearing visible. It is checked only in the
        // clearing case.
        put_u16(c.cw(), 0xD44, 0x1234);
        put_u8(c.cw(), 0x283, k.clear);
        slip_angle_ctrl(c.cw(), c.pw(), c.pv(), {});
        EXPECT_EQ(c.cw().i16(0xD46), k.slip_after) << k.what;
        EXPECT_EQ(c.cw().i16(0xD48), k.rate_after) << k.what;
        if (k.clear) { EXPECT_EQ(c.cw().i16(0xD44), 0) << k.what; }
    }
}

TEST(VehicleSlipAngle, CounterSteerWeightSmoothing) {
    // Steering against the assist's slip at full input: the weight moves a
    // tenth of the way to 1, below and above 200 km/h alike.
    CarBlocks c;
    param(c, 105, 1.0f);
    param(c, 107, 1.0f);
    param(c, 109, 512.0f);
    put_u16(c.cw(), 0x32, 0x100);
    put_u16(c.cw(), 0xD46, 0x200);
    put_u16(c.cw(), 0x202, 32512);
    for (float speed : {0.5f, 2.0f}) {
        c.cw().putf(0x1C4, speed);
        // Both passes use the same car, so the weight has to go back to 0. Otherwise the second
        // pass would start from 0.1 and end at 0.19.
        c.cw().putf(0xD3C, 0.0f);
        slip_angle_ctrl(c.cw(), c.pw(), c.pv(), {});
        EXPECT_FLOAT_EQ(c.cw().f32(0xD3C), 0.1f) << speed;
    }
}

}  // namespace
}  // namespace velora::test_vehicle
