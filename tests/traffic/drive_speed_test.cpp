// Speed of traffic cars on the traffic course: the speed rule's rates and
// the rival boost, the follow speed's blend, the follower rule's factor,
// moving aside, the pace rows, and the speed routines of ordinary cars and
// buses as tables.
#include <gtest/gtest.h>

#include <cmath>

#include "support/traffic_drive.h"

namespace {

using velora::test_support::DriveCourse;
using u32 = std::uint32_t;

constexpr u32 kRates = 0x84C900, kOrder = 0x84C950;
constexpr u32 kSpeedF = 452, kTarget = 4316, kHard = 4312, kSoft = 4313, kRate = 4320, kRateTable = 4308;

struct DriveSpeed : ::testing::Test {
    DriveCourse c;
    const u32 car = DriveCourse::car(0), p = DriveCourse::kPlayer;
    DriveSpeed() {
        // Rates: gentle 1 and 2, strong 4 and 8, for the order's rule and
        // for the ordinary cars' table of type 0.
        for (u32 at : {kRates, 0x5B3E08u}) {
            c.memory.putf(at + 4, 1.0f);
            c.memory.putf(at + 8, 2.0f);
            c.memory.putf(at + 12, 4.0f);
            c.memory.putf(at + 16, 8.0f);
        }
        // D4 10, D6 5, V12 8, V14 40, V28 60 (speeds 4, 20, 30); near 2;
        // following distance 10.
        c.speed_word(4, 10);
        c.speed_word(6, 5);
        c.speed_word(8, 10);
        c.speed_word(10, 2);
        c.speed_word(12, 8);
        c.speed_word(14, 40);
        c.speed_word(28, 60);
        c.memory.put32(p + 52, 1000);
        c.place(p, 2, 4.0f, 0.0f, 10.0f);
    }
    float speed(u32 w) { return c.memory.f32(w + kSpeedF); }
};

TEST_F(DriveSpeed, SpeedRuleStepsTowardTheTargetAtTheOrdersRates) {
    struct Row {
        float target;
        std::uint8_t urgent, soft;
        float after;
    } rows[] = {
        {10.0f, 0, 0, 10.0f}, {10.0f, 1, 0, 10.0f},  // an equal target leaves the speed
        {11.0f, 0, 0, 11.0f}, {10.5f, 0, 0, 10.5f},  // gentle rise, clamped
        {11.0f, 1, 0, 11.0f}, {20.0f, 0, 0, 14.0f},  // strong rise: urgent or far below
        {5.0f, 0, 0, 5.0f},   {9.0f, 0, 0, 9.0f},    // strong fall far above, else gentle
        {0.0f, 0, 1, 8.0f},   {0.0f, 1, 1, 2.0f},    // the soft byte keeps it gentle unless urgent
    };
    for (const Row& r : rows) {
        c.memory.putf(car + kSpeedF, 10.0f);
        c.memory.put8(kOrder, r.urgent);
        c.memory.put8(kOrder + 1, r.soft);
        c.memory.putf(kOrder + 4, r.target);
        c.t.script_472090(1.0f, kRates, kOrder, car);
        EXPECT_EQ(speed(car), r.after) << r.target << " " << int(r.urgent) << " " << int(r.soft);
    }
}

TEST_F(DriveSpeed, RivalBoostReplacesTheRiseAndAsksTheCountdownLast) {
    c.memory.put32(0x80FB14, 1);
    c.memory.put8(car + 4, 0x20);
    c.memory.putf(car + 3020, 0.5f);
    c.memory.putf(0x5B40C0 + 4, 2.0f);
    c.memory.put8(kOrder, 0);
    c.memory.putf(kOrder + 4, 20.0f);
    struct Row {
        u32 level, countdown;
        float after;
        std::size_t asks;
    } rows[] = {{0, 0, 14.0f, 0}, {1, 1504, 11.0f, 1}, {1, 1505, 12.0f, 1}};
    for (const Row& r : rows) {
        c.calls.clear();
        c.memory.putf(car + kSpeedF, 10.0f);
        c.memory.put32(car + 520, r.level);
        c.countdown = r.countdown;
        c.t.script_472090(1.0f, kRates, kOrder, car);
        EXPECT_EQ(speed(car), r.after) << r.level << " " << r.countdown;
        EXPECT_EQ(c.count(0x44FDF0), r.asks);
    }
}

TEST_F(DriveSpeed, FollowSpeedBlendsFromTheSecondSpeedAtNearToCruiseAtFar) {
    // Cruise 20, second speed 30 (words 40 and 60 at unit 0.5); the limit
    // F runs from 15 at far toward 30 (close ratio 2) or 0 (close ratio 0).
    c.speed_word(42, 1);
    struct Row {
        std::int32_t diff;
        std::int16_t close;
        float want;
    } rows[] = {{2, 2, 30.0f}, {-40, 2, 30.0f}, {6, 2, 22.5f}, {10, 2, 20.0f}, {99, 2, 20.0f}, {2, 0, 20.0f},
                {6, 0, 20.0f}};
    for (const Row& r : rows) {
        c.speed_word(56, r.close);
        c.memory.putf(p + kSpeedF, 30.0f);
        EXPECT_EQ(c.t.speed_470b30(car, DriveCourse::kSpeed, r.diff, p), r.want) << r.diff << " " << r.close;
    }
    // A span of 0 divides by zero: NaN at the bound, the far end beyond it.
    c.speed_word(4, 2);
    EXPECT_TRUE(std::isnan(c.t.speed_470b30(car, DriveCourse::kSpeed, 2, p)));
    EXPECT_EQ(c.t.speed_470b30(car, DriveCourse::kSpeed, 3, p), 20.0f);
}

TEST_F(DriveSpeed, FollowerFactorReachesZeroAtMinus50AndTheFallbackStillRuns) {
    const u32 x = DriveCourse::car(1);
    c.memory.put32(car + 804, 1);  // one pass
    c.memory.put32(car + 792, x);
    c.memory.put32(x + 792, 0);
    c.place(car, 2, 4.0f, 10.0f, 10.0f);
    c.place(x, 2, 4.0f, 9.0f, 20.0f);  // one position behind
    struct Row {
        std::int32_t diff;
        float distance;
        u32 result;
    } rows[] = {
        {-49, 1.5f, 1},  // k 1 takes it in the pass
        {-50, 1.5f, 0},  // k 0: the pass refuses, the fallback wants more than W
        {-50, 3.0f, 1},  // the fallback takes it
    };
    for (const Row& r : rows) {
        c.table(car, x, r.distance);
        c.memory.put8(kOrder, 0);
        EXPECT_EQ(c.t.behind_472320(car, r.diff, DriveCourse::kSection, DriveCourse::kSpeed, kOrder), r.result)
            << r.diff << " " << r.distance;
    }
    // A loop of stale links ends: x behind itself.
    c.memory.put32(x + 792, x);
    c.table(car, x, 1.5f);
    EXPECT_EQ(c.t.behind_472320(car, -50, DriveCourse::kSection, DriveCourse::kSpeed, kOrder), 0u);
}

TEST_F(DriveSpeed, AClosingFollowerSpreadsTheSpeedChangeOverTheFramesToContact) {
    const u32 x = DriveCourse::car(1);
    c.memory.put32(car + 804, 1);
    c.memory.put32(car + 792, x);
    c.memory.put32(x + 792, 0);
    c.memory.putf(0x80434C, 40.0f);  // the top speed: 0.5 x 40 + 10
    c.speed_word(16, 40);             // type 1 cruises at 20
    struct Row {
        u32 variant;
        float x_speed;
        u32 frames;
    } rows[] = {
        {0, 20.0f, 1},      // 5 / 10 truncates to 0: one frame
        {0, 11.0f, 5},      // 5 / 1
        {3, 11.0f, 1},      // 5 - 30 frames: one
        {0, 10.25f, 32767}, // closing slower than the threshold
    };
    for (const Row& r : rows) {
        c.memory.put32(0x780258, r.variant);
        c.place(car, 2, 4.0f, 10.0f, 10.0f);
        c.place(x, 2, 4.0f, 5.0f, r.x_speed);
        c.table(car, x, 1.5f);  // below F: measured, 5 behind
        c.memory.put8(kOrder, 0);
        EXPECT_EQ(c.t.behind_472320(car, 0, DriveCourse::kSection, DriveCourse::kSpeed, kOrder), 1u);
        const float want = (r.x_speed * 0.875f - 10.0f) / static_cast<float>(r.frames) + 10.0f;
        EXPECT_EQ(speed(car), want) << r.variant << " " << r.x_speed;
        EXPECT_EQ(c.memory.f32(kOrder + 4), r.x_speed > 20.0f ? r.x_speed : 20.0f);
    }
}

TEST_F(DriveSpeed, MovingAsideAnswersZeroWhenTheOtherLaneIsNoFarther) {
    const u32 x = DriveCourse::car(1);
    c.close_lanes(0x08);  // lane 3 unsafe: the other side, lane 1, is tried
    struct Row {
        float x_left;
        u32 result, flag;
    } rows[] = {{4.0f, 1, 0x200}, {3.0f, 0, 0}};
    for (const Row& r : rows) {
        c.memory.put32(car + 3164, 0);
        c.place(x, 2, r.x_left, 0.0f, 20.0f);
        EXPECT_EQ(c.t.overtake_471680(car, x, DriveCourse::kSection, DriveCourse::kSpeed), r.result) << r.x_left;
        EXPECT_EQ(c.bits(car + 3164) & 0x600u, r.flag) << r.x_left;
    }
}

TEST_F(DriveSpeed, PaceRowsAreTriedInOrderAndAZeroAngleLimitNeverMatches) {
    const u32 a = DriveCourse::car(1);
    c.place(car, 2, 4.0f, 20.0f, 10.0f);
    c.place(a, 2, 4.0f, 10.0f, 8.0f);  // straight on: the measure is 0
    c.table(car, a, 5.0f);
    const u32 t = 0x5B40E0;
    auto row = [&](u32 r, float limit, std::int16_t angle, float factor) {
        c.memory.putf(t + 12 * r, limit);
        c.memory.put16(t + 12 * r + 4, static_cast<std::uint16_t>(angle));
        c.memory.putf(t + 12 * r + 8, factor);
    };
    c.memory.putf(t + 60, 100.0f);
    row(0, 10.0f, 0, 3.0f);    // angle limit 0: never
    row(1, 5.0f, 100, 3.0f);   // not beyond the distance
    row(2, 10.0f, 50, 1.5f);
    row(3, 10.0f, 50, 2.0f);
    EXPECT_EQ(c.t.pace_472b60(car, a, 7.0f), 12.0f);
    row(2, 10.0f, -5, 1.5f);
    EXPECT_EQ(c.t.pace_472b60(car, a, 7.0f), 16.0f);
    EXPECT_EQ(c.bits(car + 12) & 0x8000u, 0u);
    row(3, 10.0f, 50, 0.5f);  // a slowing row: the fixed factor, and the mark
    EXPECT_EQ(c.t.pace_472b60(car, a, 7.0f), 8.0f * 0.625f);
    EXPECT_EQ(c.bits(car + 12) & 0x8000u, 0x8000u);
    row(3, 10.0f, 0, 0.5f);
    EXPECT_EQ(c.t.pace_472b60(car, a, 7.0f), 7.0f);
    c.table(car, a, 100.0f);  // beyond row 5's distance
    row(3, 1000.0f, 50, 2.0f);
    EXPECT_EQ(c.t.pace_472b60(car, a, 7.0f), 7.0f);
}

// Late in the countdown a car close behind another moves to the side of it
// (unless it already has, or the two are a pair the side move spares), and
// a faster car ahead leaves the speed as it is.
TEST_F(DriveSpeed, PaceLateInTheCountdownMovesAsideAndLetsAFasterCarGo) {
    const u32 a = DriveCourse::car(1);
    struct Row {
        const char* what;
        u32 countdown;
        float d, a_left, a_speed;
        std::uint8_t car_8, car_14, a_4, a_8;
        bool moved;
        float offset, result;
    } rows[] = {
        {"close, a to the left", 101, 0.25f, 4.5f, 8.0f, 0, 0, 0, 0, true, -0.5f, 16.0f},
        {"close, a to the right", 101, 0.25f, 3.5f, 8.0f, 0, 0, 0, 0, true, 0.5f, 16.0f},
        {"a a whole room aside", 101, 0.25f, 5.0f, 8.0f, 0, 0, 0, 0, false, 0.0f, 16.0f},
        {"at the distance limit", 101, 1.0f, 4.5f, 8.0f, 0, 0, 0, 0, false, 0.0f, 16.0f},
        {"already aside", 101, 0.25f, 4.5f, 8.0f, 8, 0, 0, 0, false, 0.0f, 16.0f},
        {"both marked by bit 0", 101, 0.25f, 4.5f, 8.0f, 0, 1, 1, 0, false, 0.0f, 16.0f},
        {"only the car marked", 101, 0.25f, 4.5f, 8.0f, 0, 1, 0, 0, true, -0.5f, 16.0f},
        {"beyond the narrow distance, a aside", 101, 0.75f, 4.5f, 8.0f, 0, 0, 0, 8, false, 0.0f, 16.0f},
        {"beyond the narrow distance", 101, 0.75f, 4.5f, 8.0f, 0, 0, 0, 0, true, -0.5f, 16.0f},
        {"within the narrow distance, a aside", 101, 0.25f, 4.5f, 8.0f, 0, 0, 0, 8, true, -0.5f, 16.0f},
        {"a faster: the speed stays", 101, 0.25f, 4.5f, 12.0f, 0, 0, 0, 0, true, -0.5f, 7.0f},
        {"early in the countdown: no move, the rows", 100, 0.25f, 4.5f, 12.0f, 0, 0, 0, 0, false, 0.0f, 24.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.place(car, 2, 4.0f, 20.0f, 10.0f);
        c.place(a, 2, r.a_left, 10.0f, r.a_speed);
        c.memory.putf(0x628100, 1.0f);
        c.countdown = r.countdown;
        c.table(car, a, r.d);
        c.memory.put8(car + 8, r.car_8);
        c.memory.put8(car + 14, r.car_14);
        c.memory.put8(a + 4, r.a_4);
        c.memory.put8(a + 8, r.a_8);
        c.memory.putf(car + 3044, 0.0f);
        const u32 t = 0x5B40E0;
        c.memory.putf(t + 60, 100.0f);
        c.memory.putf(t, 10.0f);
        c.memory.put16(t + 4, 30000);
        c.memory.putf(t + 8, 2.0f);
        EXPECT_EQ(c.t.pace_472b60(car, a, 7.0f), r.result);
        EXPECT_EQ(c.memory.f32(car + 3044), r.offset);
        EXPECT_EQ(c.memory.u8(car + 8) & 8u, r.moved || r.car_8 ? 8u : 0u);
    }
}

struct TrafficRow {
    const char* why;
    float z, left, speed;
    std::int8_t n2;
    u32 variant, race_state;
    float target, rate;
    std::uint8_t hard, soft;
};

TEST_F(DriveSpeed, OrdinaryCarTargetsAndRates) {
    const TrafficRow rows[] = {
        // g = D4: far target, slow-start rate ((0.5 + 0.5) x (10/20)^2).
        {"g at D4", 10, 4.0f, 10.0f, 0, 0, 0, 20.0f, 0.25f, 0, 1},
        {"g above D4", 11, 4.0f, 10.0f, 0, 0, 0, 20.0f, 1.0f, 0, 1},
        // Level with the player in its lane and faster than the target: the yield rate.
        {"yield", 0, 4.0f, 30.0f, 0, 0, 0, 20.0f, 0.125f, 0, 1},
        {"no yield a lane apart", 0, 6.5f, 30.0f, 0, 0, 0, 20.0f, 0.5f, 0, 1},
        // Far branch with room: 20 x 10 / g, never below V12's 4.
        {"1/g at 2 D4", 20, 4.0f, 10.0f, 1, 0, 0, 10.0f, 1.0f, 0, 1},
        {"1/g at 4 D4", 40, 4.0f, 1.0f, 1, 0, 0, 5.0f, 1.0f, 1, 0},
        {"1/g floored", 100, 4.0f, 10.0f, 1, 0, 0, 4.0f, 1.0f, 0, 1},
        // Behind the player: V12, unless modes 3 and 4 turn the player rules off.
        {"behind", -5, 4.0f, 10.0f, 0, 0, 0, 4.0f, 0.5f, 0, 0},
        {"behind, mode 3 bit 0", -5, 4.0f, 10.0f, 0, 3, 1, 4.0f, 0.5f, 0, 0},
        {"behind, mode 3 off", -5, 4.0f, 10.0f, 0, 3, 2, 20.0f, 0.125f, 0, 1},
    };
    c.memory.putf(p + kSpeedF, 30.0f);
    for (const TrafficRow& r : rows) {
        c.memory.put32(0x780258, r.variant);
        c.race_state = r.race_state;
        c.memory.put8(DriveCourse::kSpeed + 2, static_cast<std::uint8_t>(r.n2));
        c.place(car, 2, r.left, r.z, r.speed);
        c.memory.put8(car + kHard, 0xAA);
        c.memory.put8(car + kSoft, 0xAA);
        c.t.traffic_472450(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kTarget), r.target) << r.why;
        EXPECT_EQ(c.memory.f32(car + kRate), r.rate) << r.why;
        EXPECT_EQ(c.memory.u8(car + kHard), r.hard) << r.why;
        EXPECT_EQ(c.memory.u8(car + kSoft), r.soft) << r.why;
        EXPECT_EQ(c.bits(car + kRateTable), 0x5B3E08u) << r.why;
        EXPECT_EQ(c.memory.i32(0x800DA0), static_cast<std::int32_t>(r.z)) << r.why;
        EXPECT_EQ(c.bits(0x8037C0), car + kHard) << r.why;
    }
}

TEST_F(DriveSpeed, OrdinaryCarsSpeedIsHeldUpWhenThePlayerRulesAreOff) {
    c.memory.put32(0x780258, 4);
    c.race_state = 2;
    c.place(car, 2, 4.0f, -5.0f, 1.0f);
    c.t.traffic_472450(car, DriveCourse::kSection, DriveCourse::kSpeed);
    EXPECT_EQ(speed(car), 3.0f);
    c.race_state = 1;
    c.place(car, 2, 4.0f, -5.0f, 1.0f);
    c.t.traffic_472450(car, DriveCourse::kSection, DriveCourse::kSpeed);
    EXPECT_LT(speed(car), 3.0f);
}

TEST_F(DriveSpeed, BusStopWindowsPickTheRateRecordsAtTheirEdges) {
    c.memory.put32(car + 804, 6);
    c.speed_word(14 + 12, 40);
    c.speed_word(28 + 12, 60);
    c.memory.put16(DriveCourse::kStop + 4, 20);
    c.memory.put16(0x5B3F10, 5);
    c.memory.put16(0x5B3F12, 10);
    struct Row {
        u32 mode, query;
        float z;
        u32 state;
    } rows[] = {{14, 0, 5, 2}, {14, 0, 6, 1}, {14, 0, 10, 1}, {14, 0, 11, 0}, {14, 0, -1, 0},
                {14, 1, 5, 2}, {0, 0, 11, 2},  {0, 1, 11, 2}};
    for (const Row& r : rows) {
        c.mode = r.mode;
        c.query = r.query;
        c.place(car, 2, 4.0f, r.z, 10.0f);
        c.t.bus_472fe0(car, DriveCourse::kSpeed);
        EXPECT_EQ(c.bits(car + kRateTable), 0x5B3E94u + 20 * r.state + (r.query == 1 ? 60 : 0))
            << r.mode << " " << r.z;
        if (r.state != 0) { EXPECT_EQ(c.memory.f32(car + kTarget), 30.0f) << r.z; }
    }
}

TEST_F(DriveSpeed, BusTakesTheSlowerOfTwoCarsAhead) {
    const u32 q1 = DriveCourse::car(1), q2 = DriveCourse::car(2);
    c.memory.put32(car + 804, 6);
    c.speed_word(14 + 12, 40);
    c.mode = 14;
    c.memory.put16(DriveCourse::kStop + 4, 0);  // every window passed
    c.memory.put16(0x5B3F10, 5);
    c.memory.put16(0x5B3F12, 10);
    c.memory.put32(car + 788, q1);
    c.memory.put32(q1 + 788, q2);
    c.memory.put32(q2 + 788, 0);
    struct Row {
        float z1, s1, z2, s2, target;
    } rows[] = {
        {35, 8, 40, 6, 6},    // both within W8 and each slower: the second
        {35, 8, 40, 9, 8},    // the second is faster than the first: the first
        {42, 8, 47, 6, 6},    // the first is too far, the second still counts
        {42, 8, 47, 9, 20},   // neither
    };
    for (const Row& r : rows) {
        c.place(car, 2, 4.0f, 30.0f, 10.0f);
        c.place(q1, 2, 4.0f, r.z1, r.s1);
        c.place(q2, 2, 4.0f, r.z2, r.s2);
        c.t.bus_472fe0(car, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kTarget), r.target) << r.z1 << " " << r.s2;
    }
}

}  // namespace
