// The driving checks and assists over frame sequences: skill level, the
// chicken-driver check and assist, the handicap, slipstream, shift warning
// and wanderer. The skill thresholds and handicap gains come from the
// installed image; this file places them in every default test image.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <functional>
#include <cstdint>
#include <memory>

#include "race_core/driver_assists.h"
#include "support/synthetic_image.h"
#include "tests/race_core/car_records.h"
#include "tests/support/thrown.h"

namespace velora::test_race_core {
namespace {

using namespace driving;
using test_support::GuestWrites;
using test_support::thrown;


constexpr std::int32_t kThresholds[8] = {10, 20, 30, 40, 50, 60, 70, 80};
constexpr float kGains[9] = {0.5f, 0.25f, 1.0f, 2.0f, 0.125f, 3.0f, 4.0f, 5.0f, 6.0f};

void place_assist_tables(test_support::SyntheticImage& image) {
    for (int k = 0; k < 8; ++k) image.put32(0x680BD4 + 4 * k, static_cast<std::uint32_t>(kThresholds[k]));
    for (int k = 0; k < 9; ++k) image.putf(0x5A9098 + 4 * k, kGains[k]);
}
const test_support::SyntheticImagePlacer assist_tables(place_assist_tables);

class DriverAssists : public testing::Test {
protected:
    static void SetUpTestSuite() {
        scope = std::make_unique<test_support::ImageStateScope>();
        std::string error;
        ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    }
    static void TearDownTestSuite() { scope.reset(); }
    static inline std::unique_ptr<test_support::ImageStateScope> scope;
};

TEST_F(DriverAssists, TablesComeFromTheImage) {
    EXPECT_EQ(skill_thresholds()[7], 80);
    EXPECT_EQ(handicap_gains()[8], 6.0f);
}

TEST_F(DriverAssists, SkillLevelRisesToSevenAndRefusesBadInputs) {
    CarWork car;
    car.put32(3572, 6);
    car.put32(3568, 69);
    car.put32(3564, 1);  // reaches 0 this frame: the count rises to 70
    {
        const auto d = watch(car);
        check_driving_skill_4a4830(car.view(), {0, 2});
        // The timer run out, the count up and the level to 7; the switch
        // stays 0.
        EXPECT_TRUE(d.wrote(GuestWrites().u32(3564, 0).u32(3568, 70).u32(3572, 7)));
    }
    car.put32(3568, 1000);
    check_driving_skill_4a4830(car.view(), {0, 2});
    EXPECT_EQ(car.u32(3572), 7u);  // stays at 7

    EXPECT_EQ(thrown<std::domain_error>([&] { check_driving_skill_4a4830(car.view(), {-1, 2}); }),
              "CheckDrivingSkill stage level -1");
    car.put32(3572, 8);
    EXPECT_EQ(thrown<std::out_of_range>([&] { check_driving_skill_4a4830(car.view(), {0, 2}); }),
              "CheckDrivingSkill level outside 0..7");

    // The stage data may hold -2 with a count of -2^31: the x86 divide would
    // trap; in 64 bits the quotient is 2^31.
    CarWork trap;
    trap.put32(3568, 0x80000000u);
    check_driving_skill_4a4830(trap.view(), {-2, 2});
    EXPECT_EQ(trap.u32(3572), 1u);
    CarWork top;  // INT_MAX + 1 does not overflow
    top.put32(3568, 0x7FFFFFFF);
    check_driving_skill_4a4830(top.view(), {0x7FFFFFFF, 2});
    EXPECT_EQ(top.u32(3572), 0u);
}

TEST_F(DriverAssists, SkillSwitchFromHandicapAndChickenRate) {
    const struct Row {
        std::uint8_t mode;
        float factor, rate;
        std::uint32_t level, want_switch;
        float want_factor;
    } rows[] = {{2, 0.5f, 0.5f, 3, 1, 0.5f},  // 3/7 + 0.5/7 = 0.5
                {2, 0.5f, 0.4f, 3, 0, 0.5f},
                {2, 0.4f, 1.0f, 7, 0, 0.4f},
                {1, 0.9f, 1.0f, 7, 0, 0.0f}};
    for (const auto& r : rows) {
        CarWork car;
        car.put32(3576, 1);
        car.putf(3508, r.factor);
        car.putf(3588, r.rate);
        car.put32(3572, r.level);
        car.put32(3564, 100);
        const auto d = watch(car);
        check_driving_skill_4a4830(car.view(), {0, r.mode});
        GuestWrites w;
        w.u32(3564, 99);  // the timer counts down
        if (r.want_switch != 1) w.u32(3576, r.want_switch);
        if (r.want_factor != r.factor) w.f32(3508, r.want_factor);
        EXPECT_TRUE(d.wrote(w)) << r.level << " " << r.rate;
    }
}

TEST_F(DriverAssists, ChickenRateBySampleCount) {
    const struct Row {
        std::int32_t samples_before, count_before;
        float want;
    } rows[] = {{8, 8, 0.0f}, {9, 9, 0.01f}, {998, 100, 0.0054999893f}, {999, 999, 1.0f}, {999, 240, 0.705f}};
    for (const auto& r : rows) {
        CarWork car;
        car.put32(3584, static_cast<std::uint32_t>(r.samples_before));
        car.put32(3580, static_cast<std::uint32_t>(r.count_before));
        car.put16(608, 5);
        car.put16(610, 4);
        const auto d = watch(car);
        check_chicken_driver_4a4900(car.view(), {{0, 0, 0}, {0, 0, 0}, 100});
        EXPECT_NEAR(car.f32(3588), r.want, 1e-6f) << r.samples_before;
        // Both counts up, the rate, and the smoothed factor a step of 0.01
        // from 0 towards 1 (no runs found).
        GuestWrites w;
        w.u32(3584, static_cast<std::uint32_t>(r.samples_before + 1))
            .u32(3580, static_cast<std::uint32_t>(r.count_before + 1))
            .f32(3596, 0.01f);
        if (r.want != 0.0f) w.f32(3588, car.f32(3588));
        EXPECT_TRUE(d.wrote(w)) << r.samples_before;
    }
    CarWork still;  // no progress: no sample
    still.put16(608, 5);
    still.put16(610, 5);
    check_chicken_driver_4a4900(still.view(), {{0, 0, 0}, {0, 0, 0}, 100});
    EXPECT_EQ(still.i32(3584), 0);
}

TEST_F(DriverAssists, BendFactorMovesSlowlyUpAndFasterDown) {
    const struct Row {
        std::uint32_t kind;
        std::int32_t a1, a2;
        float old, want;
    } rows[] = {
        {0, 0x400, -0x3FF, 1.0f, 1.0f},      // D below 0x800
        {0, 0x1000, -0x1000, 1.0f, 0.9f},    // D = 0x2000: r = 0, at most -0.1
        {0, 0x1000, -0x1000, 0.0f, 0.0f},
        {1, 0x1000, 0x1000, 0.5f, 0.51f},    // the difference only: D = 0, r = 1, at most +0.01
        {1, 0x0B00, -0x0B00, 0.5f, 0.4f},    // D = 0x1600: r = 0.36, at most -0.1
    };
    for (const auto& r : rows) {
        CarWork car;
        car.put32(92, r.kind);
        car.putf(3596, r.old);
        const auto d = watch(car);
        check_chicken_driver_4a4900(car.view(), {{1, 1, 1}, {0, r.a1, r.a2}, 0});
        EXPECT_NEAR(car.f32(3596), r.want, 1e-6f) << r.a1;
        // The smoothed factor alone: no sample, and a rate of 0 stays 0.
        GuestWrites w;
        if (r.want != r.old) w.f32(3596, car.f32(3596));
        EXPECT_TRUE(d.wrote(w)) << r.a1;
    }
}

// The bend narrows the factor only with all three runs found, and a frame
// counts as a sample only for a car out of every crash state, gaining on
// its previous section, whose factor has come down to 0.9 (here exactly:
// from 1.0 by the step of 0.1). Each row turns one of those from the first.
TEST_F(DriverAssists, ChickenSampleNeedsEachGateAndTheBendAllThreeRuns) {
    const struct Row {
        const char* name;
        std::int32_t found[3];
        std::size_t offset;  // a field set to `value` (0: none)
        std::uint32_t value;
        float smoothed;
        bool sampled;
    } rows[] = {
        {"every gate open", {1, 1, 1}, 0, 0, 0.9f, true},
        {"the car's own run not found", {0, 1, 1}, 0, 0, 1.0f, false},
        {"the run ahead not found", {1, 0, 1}, 0, 0, 1.0f, false},
        {"the run behind not found", {1, 1, 0}, 0, 0, 1.0f, false},
        {"crashing (byte 643)", {1, 1, 1}, 643, 0x01, 0.9f, false},
        {"the timer at 712 running", {1, 1, 1}, 712, 0x3F000000u, 0.9f, false},
        {"the timer at 760 running", {1, 1, 1}, 760, 0x3F000000u, 0.9f, false},
        {"the byte at 3382 above 0", {1, 1, 1}, 3382, 0x01, 0.9f, false},
        {"the byte at 3382 below 0", {1, 1, 1}, 3382, 0xFF, 0.9f, true},
        {"the section no further than before", {1, 1, 1}, 608, 0x00E2, 0.9f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CarWork car;
        car.putf(3596, 1.0f);
        car.put32(3584, 20);
        car.put32(3580, 7);
        car.put16(608, 0x00E3);
        car.put16(610, 0x00E2);
        if (r.offset == 643 || r.offset == 3382)
            car.put8(r.offset, static_cast<std::uint8_t>(r.value));
        else if (r.offset == 608)
            car.put16(608, static_cast<std::uint16_t>(r.value));
        else if (r.offset != 0)
            car.put32(r.offset, r.value);
        const auto d = watch(car);
        check_chicken_driver_4a4900(car.view(), {{r.found[0], r.found[1], r.found[2]}, {0, 0x1000, -0x1000}, 100});
        // The rate of 7 in 20 (8 in 21) samples, less 0.1, times 4.9999995
        // is above 1: kept at 1, then scaled by the share of 1,000 samples.
        const float rate = car.f32(3588);
        EXPECT_NEAR(rate, r.sampled ? 0.021f : 0.02f, 1e-7f);
        GuestWrites w;
        if (r.smoothed != 1.0f) w.f32(3596, r.smoothed);
        if (r.sampled) w.u32(3584, 21).u32(3580, 8);
        w.f32(3588, rate);
        EXPECT_TRUE(d.wrote(w));
    }
}

TEST_F(DriverAssists, ChickenAssistDropsAtOnceAndRisesSlowly) {
    const auto car_with = [](float step) {
        CarWork car;
        car.putf(452, 1.0f);
        car.putf(3516, 1.0f);
        car.putf(3684, 2.0f);
        car.putf(3508, 1.0f);
        car.putf(3588, 1.0f);
        car.putf(3592, step);
        return car;
    };
    CarWork rise = car_with(0.0f);
    assist_chicken_driver_4a4ba0(rise.view(), {2, 255, 0});
    EXPECT_EQ(rise.f32(3592), 0.003f);
    EXPECT_EQ(rise.f32(3516), 1.003f);

    CarWork wall = car_with(0.5f);
    wall.put8(643, 1);
    assist_chicken_driver_4a4ba0(wall.view(), {2, 255, 0});
    EXPECT_EQ(wall.f32(3592), 0.0f);
    EXPECT_EQ(wall.f32(3516), 1.0f);

    CarWork fall = car_with(0.5f);
    fall.putf(3684, 1.0f);  // target reached: w = 0, falls by at most 0.02
    assist_chicken_driver_4a4ba0(fall.view(), {2, 255, 0});
    EXPECT_EQ(fall.f32(3592), 0.48f);

    CarWork menu = car_with(0.5f);
    assist_chicken_driver_4a4ba0(menu.view(), {1, 255, 0});
    EXPECT_EQ(menu.f32(3592), 0.0f);
    EXPECT_EQ(menu.f32(3516), 1.0f);  // untouched
    Record short_car(3687);
    EXPECT_THROW(assist_chicken_driver_4a4ba0(short_car.view(), {2, 255, 0}), std::out_of_range);
}

// Each reason to drop the assist at once, alone, against the car that would
// otherwise rise by the limit: speed at 0.0001, an impact, a wall contact,
// a crash time, a recovery timer, flag bit 16. Flag bit 15 and a speed just
// above 0.0001 drop nothing. The base car's e is 1 = 2 - T (its bound), so
// a and the clamp of e are checked by the last two rows.
TEST_F(DriverAssists, ChickenAssistDropsForEachReasonAlone) {
    struct Case {
        const char* what;
        void (*set)(CarWork&);
        std::int32_t a;
        float old_step;
        float step;
    };
    const Case cases[] = {
        {"speed 0.0001", [](CarWork& c) { c.putf(452, 0.0001f); }, 255, 0.5f, 0.0f},
        {"impact level", [](CarWork& c) { c.put8(642, 1); }, 255, 0.5f, 0.0f},
        {"wall contact", [](CarWork& c) { c.put8(643, 1); }, 255, 0.5f, 0.0f},
        {"crash time", [](CarWork& c) { c.putf(712, 0.25f); }, 255, 0.5f, 0.0f},
        {"recovery timer", [](CarWork& c) { c.putf(760, 0.25f); }, 255, 0.5f, 0.0f},
        {"flag bit 16", [](CarWork& c) { c.put32(4, 1u << 16); }, 255, 0.5f, 0.0f},
        {"flag bit 15", [](CarWork& c) { c.put32(4, 1u << 15); }, 255, 0.5f, 0.503f},
        {"speed 0.0002", [](CarWork& c) { c.putf(452, 0.0002f); }, 255, 0.5f, 0.503f},
        // e = 3 above its bound 1: w = 1 x a / 255, reached from 0.002.
        {"e above 2 - T", [](CarWork& c) { c.putf(3684, 4.0f); }, 1, 0.002f, 0.0039215689f},
        // e = -0.5 below 0: w = 0, the step falls by the limit.
        {"e below 0", [](CarWork& c) { c.putf(3684, 0.5f); }, 255, 0.5f, 0.48f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CarWork car;
        car.putf(452, 1.0f);
        car.putf(3516, 1.0f);
        car.putf(3684, 2.0f);
        car.putf(3508, 1.0f);
        car.putf(3588, 1.0f);
        car.putf(3592, k.old_step);
        k.set(car);
        const auto d = watch(car);
        assist_chicken_driver_4a4ba0(car.view(), {2, k.a, 0});
        EXPECT_FLOAT_EQ(car.f32(3592), k.step);
        EXPECT_FLOAT_EQ(car.f32(3516), 1.0f + k.step);
        // The step and the multiplier it is added to, nothing else.
        GuestWrites w;
        w.f32(3592, car.f32(3592));
        if (k.step != 0.0f) w.f32(3516, car.f32(3516));
        EXPECT_TRUE(d.wrote(w));
    }
}

struct Handicap {
    CarWork car;
    PcHandicapInputs in;
    Handicap() {
        car.put8(16, 2);
        in.players = 2;
        in.player_id = 2;
        in.flags = 1;
        in.gain_index = 0;
        in.length = 200;
        in.alternative_length = 300;
    }
    void run() { handicap_control_458e40(car.view(), in); }
};

TEST_F(DriverAssists, HandicapLevelCounterAndFadeIn) {
    Handicap none;  // gap 0: level 0, the counter falls
    none.car.put16(3512, 5);
    none.car.put16(608, 40);
    none.in.leader_progress = 40;
    none.run();
    EXPECT_EQ(none.car.u8(3505), 0);
    EXPECT_EQ(none.car.u16(3512), 4);
    EXPECT_EQ(none.car.f32(3508), 0.0f);
    EXPECT_NEAR(none.car.f32(3520), 1.0001f, 1e-7f);  // the counter's own 4 x 2.5e-05

    Handicap behind;  // gap 20 x gain 0.5 = level 10
    behind.car.put16(608, 20);
    behind.in.leader_progress = 40;
    behind.run();
    EXPECT_EQ(behind.car.u8(3505), 10);
    EXPECT_EQ(behind.car.u16(3512), 1);
    EXPECT_EQ(behind.car.f32(3508), 10 * 0.06666667f);

    Handicap fading = behind;
    fading.car.put16(3514, 1300);
    fading.run();
    EXPECT_EQ(fading.car.f32(3520), 1.0f);
    EXPECT_EQ(fading.car.i16(3514), 1299);

    Handicap frozen = behind;
    frozen.car.put32(4, 1u << 21);
    frozen.run();
    EXPECT_EQ(frozen.car.u8(3505), 0);

    Handicap bad = behind;
    bad.in.gain_index = 9;
    EXPECT_EQ(thrown<std::out_of_range>([&] { bad.run(); }), "HandicapControl node table index");

    Handicap alone = behind;
    alone.in.players = 1;
    alone.car.putf(3516, 5.0f);
    alone.run();
    EXPECT_EQ(alone.car.f32(3516), 1.0f);
    EXPECT_EQ(alone.car.u16(3512), 1);  // untouched
}

TEST_F(DriverAssists, HandicapSpeedOnAndOffTheLeadersStage) {
    const struct Row {
        const char* name;
        std::uint32_t kind;
        bool on_stage;
        std::int16_t section;
        std::uint16_t length;
        float want_multiplier, want_divisor;
    } rows[] = {
        {"on stage, first half", 0, true, 50, 200, 1.1133584f, 1.1133584f},
        {"on stage, length 0", 0, true, 5, 0, 1.1333333f, 1.0f},  // d = 5 / 0.0 kept at 1
        {"off stage, kind 0, far", 0, false, 50, 200, 1.1133584f, 1.1133584f},
        {"off stage, kind 0, near the end", 0, false, 195, 200, 1.0566792f, 1.1133584f},
        {"off stage, kind 1, before", 1, false, 50, 200, 1.0f, 1.1133584f},
    };
    for (const auto& r : rows) {
        Handicap h;
        h.car.put32(92, r.kind);
        h.car.put16(100, static_cast<std::uint16_t>(r.section));
        h.car.put16(608, 20);
        h.car.putf(452, 0.2f);
        h.car.putf(376, 0.2f);
        h.in.leader_progress = 40;
        h.in.length = r.length;
        h.in.stage_key = 3;
        h.in.leader_stage_key = r.on_stage ? 3 : 4;
        // The level byte's neighbours hold a pattern: a wider write shows.
        h.car.put8(3504, 0xA5);
        h.car.put16(3506, 0xA5A5);
        const auto d = watch(h.car);
        h.run();
        EXPECT_NEAR(h.car.f32(3516), r.want_multiplier, 2e-6f) << r.name;
        EXPECT_NEAR(h.car.f32(3520), r.want_divisor, 2e-6f) << r.name;
        // Gap 20 x gain 0.5: level 10 and its factor, the counter up to 1,
        // and the multiplier and divisor.
        GuestWrites w;
        w.u8(3505, 10).f32(3508, 10 * 0.06666667f).u16(3512, 1);
        if (r.want_multiplier != 0.0f) w.f32(3516, h.car.f32(3516));
        w.f32(3520, h.car.f32(3520));
        EXPECT_TRUE(d.wrote(w)) << r.name;
    }
}

struct Slip {
    CarWork car;
    PcCheckSlipStreamInputs in;
    Slip() {
        car.vec(32, 0.0f, 0.0f, -1.0f);
        car.put32(52, 255);
    }
    Bytes other(std::size_t k, float z, float kmh) {
        const Bytes r = in.record(k);
        r.data[0] = 2;
        r.putf(12 + 8, z);
        r.putf(24 + 8, -1.0f);
        r.putf(36, kmh / 216.72f);
        return r;
    }
    void run() { check_slipstream_4a4d20(car.view(), in); }
};

TEST_F(DriverAssists, SlipstreamByDistanceStrengthAndRamp) {
    Slip near;
    const Bytes r = near.other(3, -9.9f, 300.0f);
    near.run();
    EXPECT_EQ(near.car.f32(3688), 1.0f);
    EXPECT_EQ(near.car.i32(3700), 12);
    EXPECT_EQ(r.i16(40), 179);  // caught (180), then counted down
    EXPECT_NE(near.car.u32(12) & (1u << 18), 0u);
    EXPECT_EQ(near.car.u32(3704), 1u);
    EXPECT_EQ(near.car.u8(3696), 1);
    EXPECT_NEAR(near.car.f32(3692), 0.0055555557f, 1e-9f);

    Slip far;
    far.car.put32(12, 1u << 18);
    far.other(0, -50.0f, 300.0f);
    far.run();
    EXPECT_EQ(far.car.f32(3688), 0.0f);
    EXPECT_EQ(far.car.i32(3700), -1);
    EXPECT_EQ(far.car.u32(12) & (1u << 18), 0u);

    for (float kmh : {0.17f * 300.0f, 0.19f * 300.0f}) {  // the catch needs a strength above 0.18
        Slip s;
        const Bytes o = s.other(0, -5.0f, kmh);
        s.run();
        EXPECT_EQ(s.car.i32(3700), 9);
        EXPECT_EQ(o.i16(40), kmh > 54.0f ? 179 : 0) << kmh;
    }

    Slip excluded;
    const Bytes x = excluded.other(0, -5.0f, 300.0f);
    x.data[4] = 0x40;
    excluded.run();
    EXPECT_EQ(excluded.car.i32(3700), -1);

    Slip ramp;  // the ramp counter stops at 180
    ramp.other(0, -5.0f, 300.0f);
    ramp.car.put8(3696, 180);
    ramp.car.putf(3692, 0.5f);
    ramp.run();
    EXPECT_EQ(ramp.car.u8(3696), 180);
    EXPECT_EQ(ramp.car.f32(3692), 1.0f);

    Slip decay;  // no slipstream: the boost falls by 1/n
    decay.car.put8(3696, 4);
    decay.car.putf(3692, 0.8f);
    decay.run();
    EXPECT_EQ(decay.car.u8(3696), 3);
    EXPECT_EQ(decay.car.f32(3692), 0.6f);
}

TEST_F(DriverAssists, ShiftWarningAt180AndAutomaticAt480) {
    const struct Row {
        std::int32_t before;
        bool over;
        std::int32_t want;
        std::uint32_t want_warning, want_auto;
        std::uint8_t driver = 1;  // byte 19: only a car of driver kind 1 is warned
    } rows[] = {{178, true, 179, 0, 0}, {179, true, 180, 1, 0}, {479, true, 0, 0, 1},
                {300, false, 180, 1, 0}, {0, false, 0, 0, 0},    {178, true, 178, 0, 0, 0}};
    for (const auto& r : rows) {
        CarWork car;
        Parameters params;
        params.put32(4256, 5);
        car.put8(19, r.driver);
        car.put32(520, 1);
        car.putf(3604, 1.0f);
        car.putf(452, r.over ? 2.0f : 0.5f);
        car.put32(60, 255);
        car.put32(3708, static_cast<std::uint32_t>(r.before));
        const auto d = watch(car);
        check_shift_warning_4a50f0(car.view(), params.view(), {200, 0});
        GuestWrites w;
        if (r.want != r.before) w.u32(3708, static_cast<std::uint32_t>(r.want));
        if (r.want_warning != 0) w.u32(3712, r.want_warning);
        if (r.want_auto != 0) w.u32(3716, r.want_auto);
        EXPECT_TRUE(d.wrote(w)) << r.before;
    }
    CarWork automatic;  // automatic shifting on: nothing counts
    Parameters params;
    automatic.put8(19, 1);
    automatic.put32(3716, 1);
    automatic.put32(3708, 50);
    check_shift_warning_4a50f0(automatic.view(), params.view(), {200, 0});
    EXPECT_EQ(automatic.i32(3708), 50);
}

// Each part of the shift warning's gate and of its condition, alone, from a
// car over its shift point that would count on (178 to 179): the gate
// leaves the counter, a false condition counts down, the up-shift lift
// clears it.
TEST_F(DriverAssists, ShiftWarningEachConditionAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(CarWork&)> set;
        std::int32_t accelerator, brake;
        std::int32_t want;
    };
    const Case cases[] = {
        {"over the shift point", [](CarWork&) {}, 200, 0, 179},
        {"an impact", [](CarWork& c) { c.put8(642, 1); }, 200, 0, 178},
        {"a wall contact", [](CarWork& c) { c.put8(643, 1); }, 200, 0, 178},
        {"a crash time", [](CarWork& c) { c.putf(712, 0.5f); }, 200, 0, 178},
        {"a recovery timer", [](CarWork& c) { c.putf(760, 0.5f); }, 200, 0, 178},
        {"the limiter gear", [](CarWork& c) { c.put32(520, 5); }, 200, 0, 177},
        {"no speed", [nan](CarWork& c) { c.putf(452, nan); }, 200, 0, 177},
        {"no shift speed", [nan](CarWork& c) { c.putf(3604, nan); }, 200, 0, 177},
        {"the clutch at 254", [](CarWork& c) { c.put32(60, 254); }, 200, 0, 177},
        {"the accelerator at 174", [](CarWork&) {}, 174, 0, 177},
        {"the brake at 1", [](CarWork&) {}, 200, 1, 177},
        {"the rear grip counter", [](CarWork& c) { c.put8(3382, 1); }, 200, 0, 177},
        {"the up-shift lift", [](CarWork& c) { c.put8(662, 1); }, 200, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CarWork car;
        Parameters params;
        params.put32(4256, 5);
        car.put8(19, 1);
        car.put32(520, 1);
        car.putf(3604, 1.0f);
        car.putf(452, 2.0f);
        car.put32(60, 255);
        car.put32(3708, 178);
        car.put32(3712, 7);
        k.set(car);
        const auto d = watch(car);
        check_shift_warning_4a50f0(car.view(), params.view(), {k.accelerator, k.brake});
        // The gate writes nothing; past it the counter and the warning.
        GuestWrites w;
        if (k.want != 178) w.u32(3708, static_cast<std::uint32_t>(k.want)).u32(3712, 0);
        EXPECT_TRUE(d.wrote(w));
    }
}

TEST_F(DriverAssists, WandererTimeToTheEdge) {
    const struct Row {
        const char* name;
        float vx, vz;
        std::string want;
    } rows[] = {
        {"straight along the road", 0.0f, -5.0f, "3.40282e+38"},
        {"to the left", -5.0f, 0.0f, "36.12"},
        {"to the right", 5.0f, 0.0f, "-24.08"},
    };
    for (const auto& r : rows) {
        CarWork car;
        PhysicalWork physical;
        car.put32(3728, 1);
        car.put32(580, 0x100);
        car.putf(612, 2.0f);
        car.putf(616, 3.0f);
        car.put32(3720, 50);
        physical.vec(92, r.vx, 0.0f, r.vz);
        physical.vec(1576, 0.0f, 1.0f, 0.0f);
        const auto d = watch(car), dp = watch(physical);
        check_wanderer_4a5260(car.view(), physical.view(), {1, 0});
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(car.f32(3736)));
        EXPECT_EQ(std::string(text), r.want) << r.name;
        // The time to the edge, the on-road flag cleared and the counter down.
        EXPECT_TRUE(d.wrote(GuestWrites().f32(3736, car.f32(3736)).u32(3728, 0).u32(3720, 49))) << r.name;
        EXPECT_TRUE(dp.wrote(GuestWrites())) << r.name;
    }
    CarWork back;  // back on the road
    PhysicalWork physical;
    back.putf(620, 1.5f);
    back.put32(580, 0x8004);  // bits outside both masks
    back.put32(3720, 119);
    check_wanderer_4a5260(back.view(), physical.view(), {1, 1});
    EXPECT_EQ(back.u32(3728), 1u);
    EXPECT_EQ(back.f32(3732), 1.5f);
    EXPECT_EQ(back.i32(3720), 120);
    EXPECT_EQ(back.i32(3724), 120);
    back.put8(643, 1);
    check_wanderer_4a5260(back.view(), physical.view(), {1, 1});
    EXPECT_EQ(back.i32(3720), 0);
}

}  // namespace
}  // namespace velora::test_race_core
