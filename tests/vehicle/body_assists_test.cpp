#include "tests/support/thrown.h"
#include "tests/vehicle/body_pass_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace velora::test_vehicle {
namespace {

using test_support::thrown;

float length(CourseProbe v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A car rolling along -z at 20 m/s (72 km/h) whose trial body moves alike.
struct CornerRig : PassRig {
    CornerRig() {
        car().put32(0x1F4, 72);
        write_vec(phys(), 0x14C, {0, 0, -20});
        write_vec(phys(), 0x5C, {0, 0, -20});
        c.row(4, 2.5f);
        c.row(7, 0.5f);
    }
    void run() { cornering_ctrl(car(), phys(), params(), stack()); }
};

TEST(CorneringControl, SkippedWithoutSpeedOrWhenSlidingBackwards) {
    struct Case {
        const char* what;
        std::int16_t rear_slip;
        std::uint32_t kmh;
        bool runs;
    };
    const Case cases[] = {
        {"plain", 0, 72, true},         {"slip 16384", 16384, 72, true}, {"slip -16384", -16384, 72, true},
        {"slip 16385", 16385, 72, false}, {"slip -16385", -16385, 72, false}, {"standing", 0, 0, false},
    };
    for (const Case& k : cases) {
        CornerRig r;
        put_angle(r.car(), 0x4E, k.rear_slip);
        r.car().put32(0x1F4, k.kmh);
        put_angle(r.car(), 0x32, 2000);
        write_vec(r.phys(), 0xC0, {7, 7, 7});
        write_vec(r.phys(), 0xCC, {7, 7, 7});
        r.run();
        EXPECT_EQ(read_vec(r.phys(), 0xCC).x != 7.0f, k.runs) << k.what;
        EXPECT_EQ(read_vec(r.phys(), 0xC0).y != 7.0f, k.runs) << k.what;
        EXPECT_EQ(r.stack().depth, 0) << k.what;
    }
}

TEST(CorneringControl, EqualAnglesStartTheYawTermFromZero) {
    // Steering plus output equal to the assist's slip angle: J' = c'.
    struct Case {
        std::int16_t steering, output, slip;
    };
    const Case cases[] = {{1000, 0, 1000}, {600, 400, 1000}, {-3000, 0, -3000}, {0, 0, 0}};
    for (const Case& k : cases) {
        CornerRig r;
        put_angle(r.car(), 0x32, k.steering);
        put_angle(r.car(), 0xD44, k.output);
        put_angle(r.car(), 0xD46, k.slip);
        r.car().putf(0xD40, 0.25f);
        r.phys().putf(0x144, 0.5f);
        r.run();
        const float J = (X87(static_cast<std::int32_t>(k.slip)) * X87(9.58738019107841e-05f)).stored();
        EXPECT_NEAR(r.car().f32(0xD40), J, 1e-6f) << k.slip;
        const float a = r.car().f32(0xD40);
        const float e = ((0.0f - (a - 0.25f) * 60.2f) - 0.5f) * 60.2f;
        EXPECT_FLOAT_EQ(r.phys().f32(0xD0), e) << k.slip;
        EXPECT_EQ(r.phys().f32(0xCC), 0.0f);
        EXPECT_EQ(r.phys().f32(0xD4), 0.0f);
    }
}

TEST(CorneringControl, ExtraAccelerationReachesTheCorneringLineInOneTick) {
    // Whatever the angle, one tick of the extra linear acceleration brings
    // the trial velocity to the present speed within the road plane.
    for (std::int16_t steering : {300, 1500, -2500}) {
        CornerRig r;
        put_angle(r.car(), 0x32, steering);
        r.run();
        const CourseProbe extra = read_vec(r.phys(), 0xC0);
        const CourseProbe v{extra.x / 60.2f, extra.y / 60.2f, -20.0f + extra.z / 60.2f};
        EXPECT_NEAR(length(v), 20.0f, 1e-3f) << steering;
        EXPECT_NEAR(v.y, 0.0f, 1e-4f) << steering;
        EXPECT_TRUE(std::isfinite(r.phys().f32(0xD0))) << steering;
        // The car turns toward the side it steers to: the cornering angle
        // and the sideways push share their sign.
        EXPECT_GT(r.car().f32(0xD40) * static_cast<float>(steering), 0.0f) << steering;
    }
}

TEST(CorneringControl, ZeroDenominatorsLeaveTheirIeeeResults) {
    // P(4) = 0 makes the turning radius 0/0: the yaw term becomes NaN and
    // goes into the extra angular acceleration unchanged.
    CornerRig r;
    r.c.row(4, 0.0f);
    put_angle(r.car(), 0x32, 1500);
    r.run();
    EXPECT_TRUE(std::isnan(r.phys().f32(0xD0)));
}

// A wander that ended: velocity and body along heading 0, the target a
// quarter turn left.
struct WanderRig : PassRig {
    WanderRig(std::int32_t left, std::int32_t peak) {
        car().puti(0xE88, left);
        car().puti(0xE8C, peak);
        car().putf(0xE98, 1.0f);
        car().putf(0xE94, 1.0f);
        write_vec(phys(), 0x5C, {0, 0, -10});
        write_vec(phys(), 0x628, {0, 1, 0});
        put_angle(car(), 0xD4C, 0x2000);
        put_angle(car(), 0xD4E, 0x2000);
    }
    void run() { assist_wanderer_4a5470(car(), phys(), stack()); }
};

TEST(WandererAssist, ActsOnlyAfterAWanderOfThirtyTicks) {
    struct Case {
        const char* what;
        std::int32_t left, peak;
        std::uint32_t wandering;
        int heading;  // of the velocity afterwards
    };
    const Case cases[] = {
        {"peak 29", 20, 29, 0, 0},
        {"peak 30", 15, 30, 0, 0x2000},
        {"peak 120 at 60: full strength", 60, 120, 0, 0x2000},
        {"still wandering", 60, 120, 1, 0},
        {"faded out", 0, 120, 0, 0},
        {"peak read as signed", 60, -120, 0, 0},
    };
    for (const Case& k : cases) {
        WanderRig r(k.left, k.peak);
        r.car().put32(0xE90, k.wandering);
        r.run();
        const CourseProbe v = read_vec(r.phys(), 0x5C);
        EXPECT_NEAR(heading_of(v), k.heading, 2) << k.what;
        EXPECT_NEAR(length(v), 10.0f, 1e-4f) << k.what;
        EXPECT_NEAR(body_yaw(r.phys()), k.heading, 2) << k.what;
        EXPECT_EQ(r.stack().depth, 0) << k.what;
    }
}

// The velocity turns by the target's gap to the velocity heading (+0x160),
// the body by its gap to the body heading (+0x2E): headings apart, each
// ends on the target by its own gap.
TEST(WandererAssist, VelocityAndBodyEachTurnByTheirOwnHeadingsGap) {
    struct Case {
        const char* what;
        std::int32_t body, velocity;  // +0x2E, +0x160 (and the velocity's own heading)
        int body_yaw;                 // of the posture, from its first yaw of 0
    };
    const Case cases[] = {
        {"body 0x1000, velocity 0", 0x1000, 0, 0x1000},
        {"body 0, velocity 0x1000", 0, 0x1000, 0x2000},
    };
    for (const Case& k : cases) {
        WanderRig r(60, 120);
        put_angle(r.car(), 0x2E, k.body);
        put_angle(r.car(), 0x160, k.velocity);
        const double a = k.velocity * 2.0 * 3.14159265358979323846 / 65536.0;
        write_vec(r.phys(), 0x5C, {static_cast<float>(-10.0 * std::sin(a)), 0, static_cast<float>(-10.0 * std::cos(a))});
        r.run();
        EXPECT_NEAR(heading_of(read_vec(r.phys(), 0x5C)), 0x2000, 2) << k.what;
        EXPECT_NEAR(body_yaw(r.phys()), k.body_yaw, 2) << k.what;
    }
}

TEST(WandererAssist, StrengthFollowsTheTriangle) {
    struct Case {
        std::int32_t left;
        float scale;  // +0xE98
        int heading;
    };
    // Peak 120 (half 60): c = left / 60 rising, 2 - c past the half; the
    // strength c / (scale x 0.13333334) clamped to 1.
    const Case cases[] = {{30, 7.5f, 0x1000}, {90, 7.5f, 0x1000}, {60, 15.0f, 0x1000}, {6, 7.5f, 0x333},
                          {30, 1.0f, 0x2000}};
    for (const Case& k : cases) {
        WanderRig r(k.left, 120);
        r.car().putf(0xE98, k.scale);
        r.run();
        EXPECT_NEAR(heading_of(read_vec(r.phys(), 0x5C)), k.heading, 2) << k.left << " " << k.scale;
    }
}

TEST(WandererAssist, SecondHeadingMovesTheTargetHalfway) {
    struct Case {
        const char* what;
        std::int32_t second;  // +0xD4E, the target +0xD4C being 0x2000
        float side;           // +0xE94
        int heading;
    };
    const Case cases[] = {
        {"0x400 apart: kept", 0x2400, 1.0f, 0x2000},
        {"0x401 apart: halfway", 0x2401, 1.0f, 0x2200},
        {"0x401 below: halfway", 0x1BFF, -1.0f, 0x1E00},
        {"on the other side: kept", 0x2401, -1.0f, 0x2000},
        {"side NaN: kept", 0x2401, std::nanf(""), 0x2000},
        {"side zero: halfway", 0x2401, 0.0f, 0x2200},
    };
    for (const Case& k : cases) {
        WanderRig r(60, 120);
        put_angle(r.car(), 0xD4E, k.second);
        r.car().putf(0xE94, k.side);
        r.run();
        EXPECT_NEAR(heading_of(read_vec(r.phys(), 0x5C)), k.heading, 2) << k.what;
    }
}

TEST(WandererAssist, TargetSumWrapsInSixteenBits) {
    // Target -32500 and second heading 31500 lie 1536 units apart across
    // the half turn: the target moves by -768 to -33268, which wraps to
    // 32268; the velocity, heading 0x8000, turns by -500 to meet it.
    WanderRig r(60, 120);
    write_vec(r.phys(), 0x5C, {0, 0, 10});
    put_angle(r.car(), 0x160, -32768);
    put_angle(r.car(), 0xD4C, -32500);
    put_angle(r.car(), 0xD4E, 31500);
    r.car().putf(0xE94, -1.0f);
    r.run();
    EXPECT_NEAR(heading_of(read_vec(r.phys(), 0x5C)), 32268, 2);
}

TEST(WandererAssist, ShortViews) {
    WanderRig r(60, 120);
    EXPECT_EQ(thrown<std::out_of_range>([&] { assist_wanderer_4a5470(r.car().sub(0, 0xE9B), r.phys(), r.stack()); }),
              "PC field outside view (+0/e9c of e9b)");
    EXPECT_EQ(thrown<std::out_of_range>([&] { cornering_ctrl(r.car(), r.phys(), r.params().sub(0, 0x217), r.stack()); }),
              "PC field outside view (+0/218 of 217)");
}

}  // namespace
}  // namespace velora::test_vehicle
