// Speed of traffic cars on the traffic course: the speed rule's rates and
// the rival boost, the follow speed's blend, the follower rule's factor,
// moving aside, the pace rows, and the speed routines of ordinary cars and
// buses as tables.
#include <gtest/gtest.h>

#include <cmath>

#include "support/guest_ranges.h"
#include "support/traffic_drive.h"

namespace {

using velora::test_support::DriveCourse;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff speed_diff(const DriveCourse& c) {
    return GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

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
        const GuestDiff diff = speed_diff(c);
        c.t.script_472090(1.0f, kRates, kOrder, car);
        // The speed alone, where it moves.
        GuestWrites w;
        if (r.after != 10.0f) w.f32(car + kSpeedF, r.after);
        EXPECT_TRUE(diff.wrote(w)) << r.target << " " << int(r.urgent) << " " << int(r.soft);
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
        const GuestDiff diff = speed_diff(c);
        c.t.script_472090(1.0f, kRates, kOrder, car);
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(car + kSpeedF, r.after))) << r.level << " " << r.countdown;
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

// Both walks down the chain behind (the faster follower's, then the close
// one's for a slower follower) skip a car a player drives and stop at the
// player's own car, except in modes 3 and 4; they skip a car in the other
// half of a branch the car is still well inside, and the close walk skips a
// racer marked by flags B bit 30. The car is at index 30 of a branch ending
// at 46 or 45 (past it then: 15 from the end).
TEST_F(DriveSpeed, TheWalksBehindSkipDrivenPassedAndMarkedCarsAndStopAtThePlayer) {
    const u32 x = DriveCourse::car(1), driven = DriveCourse::car(2);
    struct Row {
        const char* what;
        u32 between, variant;
        float x_speed;
        u32 x_flags_a, x_flags_b, branch;
        std::int8_t x_lane;
        u32 end, result;
        std::int32_t diff = 0;
    } rows[] = {
        {"a faster follower", 0, 0, 20.0f, 0, 0, 0, 2, 46, 1},
        // 10 from the player, past D4: no close walk.
        {"the player between, D4 ahead", p, 0, 20.0f, 0, 0, 0, 2, 46, 0, 10},
        {"the player between, D4 ahead, mode 3", p, 3, 20.0f, 0, 0, 0, 2, 46, 1, 10},
        {"a driven car between, D4 ahead", driven, 0, 20.0f, 0, 0, 0, 2, 46, 1, 10},
        {"a slower follower, the player between", p, 0, 8.0f, 0, 0, 0, 2, 46, 0},
        {"a slower follower, the player between, mode 4", p, 4, 8.0f, 0, 0, 0, 2, 46, 1},
        {"a slower follower, a driven car between", driven, 0, 8.0f, 0, 0, 0, 2, 46, 1},
        {"a slower marked racer", 0, 0, 8.0f, 0x20, 0x40000000, 0, 2, 46, 0},
        {"a slower racer", 0, 0, 8.0f, 0x20, 0, 0, 2, 46, 1},
        {"a slower marked traffic car", 0, 0, 8.0f, 0, 0x40000000, 0, 2, 46, 1},
        {"on a branch, the follower in the other half", 0, 0, 20.0f, 0, 0, 1, 3, 46, 0},
        {"on a branch 15 from its end", 0, 0, 20.0f, 0, 0, 1, 3, 45, 1},
        {"on a branch, the follower in the same half", 0, 0, 20.0f, 0, 0, 1, 2, 46, 1},
        {"on the main road, the follower in the other half", 0, 0, 20.0f, 0, 0, 0, 3, 46, 1},
    };
    c.memory.put32(driven + 4, 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(0x780258, r.variant);
        c.branch_end = r.end;
        c.place(car, 2, 4.0f, 10.0f, 10.0f);
        c.memory.put32(car + 92, r.branch);
        c.place(x, r.x_lane, 4.0f, 9.0f, r.x_speed);
        c.memory.put32(x + 4, r.x_flags_a);
        c.memory.put32(x + 8, r.x_flags_b);
        if (r.between != 0) {
            c.chain(792, {car, r.between, x});
        } else {
            c.chain(792, {car, x});
        }
        c.table(car, x, 3.0f);
        c.memory.put8(kOrder, 0);
        EXPECT_EQ(c.t.behind_472320(car, r.diff, DriveCourse::kSection, DriveCourse::kSpeed, kOrder), r.result);
    }
}

// The close walk's follower a lane or more off (two for a car of type 0) is
// left alone when it is faster or the car is already past the follower
// rule's limit (30); the faster walk passed it over as farther than 10.
TEST_F(DriveSpeed, ACloseFollowerLanesOffIsLeftWhenFasterOrTheCarIsPastTheLimit) {
    const u32 x = DriveCourse::car(1);
    struct Row {
        const char* what;
        float x_left, x_speed;
        u32 type;
        float speed;
        u32 result;
    } rows[] = {
        {"two lanes off, faster", 8.0f, 12.0f, 0, 10.0f, 0},
        {"a lane off, faster", 6.0f, 12.0f, 0, 10.0f, 1},
        {"a lane off, faster, type 1", 6.0f, 12.0f, 1, 10.0f, 0},
        {"two lanes off, slower", 8.0f, 8.0f, 0, 10.0f, 1},
        {"two lanes off, slower, the car past the limit", 8.0f, 8.0f, 0, 31.0f, 0},
        {"two lanes off, slower, the car at the limit", 8.0f, 8.0f, 0, 30.0f, 1},
    };
    c.chain(792, {car, x});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(car + 804, r.type);
        c.place(car, 2, 4.0f, 10.0f, r.speed);
        c.place(x, 2, r.x_left, 9.0f, r.x_speed);
        c.table(car, x, 12.0f);
        c.memory.put8(kOrder, 0);
        EXPECT_EQ(c.t.behind_472320(car, 0, DriveCourse::kSection, DriveCourse::kSpeed, kOrder), r.result);
    }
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

// After the speed change, a closing racer marked by flags B bit 30 is dealt
// with: not while it changes lanes itself; a car mid-change already holds
// its lane when it was moving towards the follower (unless a spawned
// traffic car's lane is closed); else the car moves aside and the racer is
// sent to the other side, within its lane range.
TEST_F(DriveSpeed, AClosingRacerMakesTheCarHoldOrMoveAsideAndIsSentTheOtherWay) {
    const u32 x = DriveCourse::car(1);
    struct Row {
        const char* what;
        u32 x_flags_a, x_flags_b;
        std::int32_t x_rest, rest;
        u32 flags;
        float x_left, p_left;
        std::int8_t x_lane;
        bool spawned, racer;
        std::uint8_t closed;
        u32 flags_after;
        std::int32_t rest_after;
        u32 x_flags_after;
    } rows[] = {
        {"traffic, not a racer", 0, 0x40000000, 0, 0, 0, 4.0f, 4.0f, 2, false, false, 0, 0, 0, 0},
        {"a racer without bit 30", 0x20, 0, 0, 0, 0, 4.0f, 4.0f, 2, false, false, 0, 0, 0, 0},
        {"the racer changing lanes", 0x20, 0x40000000, 5, 0, 0, 4.0f, 4.0f, 2, false, false, 0, 0, 0, 0},
        {"moving left, the racer on the left: held", 0x20, 0x40000000, 0, 30, 0x200, 3.5f, 4.0f, 2, false, false, 0,
         0, 0, 0},
        {"moving right, the racer on the left", 0x20, 0x40000000, 0, 30, 0x400, 3.5f, 4.0f, 2, false, false, 0,
         0x400, 30, 0},
        {"moving right, the racer on the right: held", 0x20, 0x40000000, 0, 30, 0x400, 4.5f, 4.0f, 2, false, false,
         0, 0, 0, 0},
        {"moving left, the racer on the right", 0x20, 0x40000000, 0, 30, 0x200, 4.5f, 4.0f, 2, false, false, 0,
         0x200, 30, 0},
        {"moving right, the racer level", 0x20, 0x40000000, 0, 30, 0x400, 4.0f, 4.0f, 2, false, false, 0, 0x400, 30,
         0},
        {"spawned traffic, its lane closed", 0x20, 0x40000000, 0, 30, 0x200, 3.5f, 4.0f, 2, true, false, 0x04,
         0x200, 30, 0},
        {"spawned traffic, another lane closed", 0x20, 0x40000000, 0, 30, 0x200, 3.5f, 4.0f, 2, true, false, 0x08,
         0, 0, 0},
        {"a spawned racer, its lane closed", 0x20, 0x40000000, 0, 30, 0x200, 3.5f, 4.0f, 2, true, true, 0x04, 0, 0,
         0},
        {"not spawned, its lane closed", 0x20, 0x40000000, 0, 30, 0x200, 3.5f, 4.0f, 2, false, false, 0x04, 0, 0,
         0},
        {"aside to the right, the racer to the left", 0x20, 0x40000000, 0, 0, 0, 4.0f, 4.0f, 2, false, false, 0,
         0x400, 180, 0x200},
        {"aside to the right, the racer at its lowest lane", 0x20, 0x40000000, 0, 0, 0, 4.0f, 4.0f, 0, false, false,
         0, 0x400, 180, 0},
        {"aside to the left, the racer to the right", 0x20, 0x40000000, 0, 0, 0, 4.0f, 8.0f, 2, false, false, 0,
         0x200, 180, 0x400},
        {"aside to the left, the racer at its highest lane", 0x20, 0x40000000, 0, 0, 0, 4.0f, 8.0f, 5, false, false,
         0, 0x200, 180, 0},
    };
    c.memory.put32(car + 804, 1);  // one pass
    c.memory.put32(car + 792, x);
    c.memory.put32(x + 792, 0);
    c.memory.putf(0x80434C, 40.0f);
    c.speed_word(16, 40);  // type 1 cruises at 20
    c.speed_word(30, 60);  // and follows at 30 at most: faster is 30
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(0x80FB14, r.spawned ? 1 : 0);
        c.close_lanes(r.closed);
        c.place(car, 2, 4.0f, 10.0f, 10.0f);
        c.place(x, r.x_lane, r.x_left, 5.0f, 11.0f);
        c.memory.putf(p + 616, r.p_left);
        c.memory.put32(car + 4, r.racer ? 0x20 : 0);
        c.memory.put32(x + 4, r.x_flags_a);
        c.memory.put32(x + 8, r.x_flags_b);
        c.memory.put32(x + 2836, static_cast<u32>(r.x_rest));
        c.memory.put32(x + 3164, 0);
        c.memory.put32(car + 2836, static_cast<u32>(r.rest));
        c.memory.put32(car + 3164, r.flags);
        c.memory.put16(car + 2896, 7);
        c.table(car, x, 1.5f);
        c.memory.put8(kOrder, 0);
        EXPECT_EQ(c.t.behind_472320(car, 0, DriveCourse::kSection, DriveCourse::kSpeed, kOrder), 1u);
        EXPECT_EQ(speed(car), (11.0f * 0.875f - 10.0f) / 5.0f + 10.0f);
        EXPECT_EQ(c.bits(car + 3164), r.flags_after);
        EXPECT_EQ(c.memory.i32(car + 2836), r.rest_after);
        // Holding the lane and starting a move both put the frame back.
        const bool changed = r.rest_after != r.rest;
        EXPECT_EQ(c.memory.u16(car + 2896), changed ? 0 : 7);
        EXPECT_EQ(c.bits(x + 3164) & 0x600u, r.x_flags_after);
    }
}

// A marked racer following a lane or two off (within two lanes' width) is
// passing when either car moves towards the other: the car mid-change then
// holds its lane and the order keeps the follower rule's speed (17.5);
// otherwise the order slows to the follower's (10.5). A traffic follower
// just settles.
TEST_F(DriveSpeed, AFollowerLanesOffIsPassingWhenEitherCarMovesTowardsTheOther) {
    const u32 x = DriveCourse::car(1);
    struct Row {
        const char* what;
        float x_left;
        u32 flags, x_flags, x_flags_a;
        float order;
        u32 flags_after;
        std::int32_t rest_after;
    } rows[] = {
        {"on the right, neither moving", 6.0f, 0, 0, 0x20, 10.5f, 0, 30},
        {"on the right, the car moving right", 6.0f, 0x400, 0, 0x20, 17.5f, 0, 0},
        {"on the right, the follower moving left", 6.0f, 0, 0x200, 0x20, 17.5f, 0, 30},
        {"on the right, the car moving left", 6.0f, 0x200, 0, 0x20, 10.5f, 0x200, 30},
        {"on the right, the follower moving right", 6.0f, 0, 0x400, 0x20, 10.5f, 0, 30},
        {"two lanes' width to the right", 8.0f, 0x400, 0, 0x20, 17.5f, 0, 0},
        {"beyond two lanes' width to the right", 8.5f, 0x400, 0, 0x20, 10.5f, 0x400, 30},
        {"on the left, the car moving left", 2.0f, 0x200, 0, 0x20, 17.5f, 0, 0},
        {"on the left, the follower moving right", 2.0f, 0, 0x400, 0x20, 17.5f, 0, 30},
        {"on the left, the car moving right", 2.0f, 0x400, 0, 0x20, 10.5f, 0x400, 30},
        {"on the left, the follower moving left", 2.0f, 0, 0x200, 0x20, 10.5f, 0, 30},
        {"two lanes' width to the left", 0.0f, 0x200, 0, 0x20, 17.5f, 0, 0},
        {"beyond two lanes' width to the left", -0.5f, 0x200, 0, 0x20, 10.5f, 0x200, 30},
        {"a traffic follower", 6.0f, 0x400, 0, 0, 17.5f, 0x400, 30},
    };
    c.memory.put32(car + 792, x);
    c.memory.put32(x + 792, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.place(car, 2, 4.0f, 10.0f, 10.0f);
        c.place(x, 2, r.x_left, 5.0f, 12.0f);
        c.memory.put32(x + 4, r.x_flags_a);
        c.memory.put32(x + 8, 0x40000000);
        c.memory.put32(x + 3164, r.x_flags);
        c.memory.put32(car + 2836, 30);
        c.memory.put32(car + 3164, r.flags);
        c.table(car, x, 3.0f);
        c.memory.put8(kOrder, 0);
        EXPECT_EQ(c.t.behind_472320(car, 0, DriveCourse::kSection, DriveCourse::kSpeed, kOrder), 1u);
        EXPECT_EQ(c.memory.f32(kOrder + 4), r.order);
        EXPECT_EQ(c.memory.u8(kOrder), 1);
        EXPECT_EQ(speed(car), 10.0f);
        EXPECT_EQ(c.bits(car + 3164), r.flags_after);
        EXPECT_EQ(c.memory.i32(car + 2836), r.rest_after);
    }
}

// A car already past the follower rule's limit (30) takes a slower
// follower too, but only a faster one changes its speed (toward it, capped
// at the top speed 30); a slower one leaves it.
TEST_F(DriveSpeed, OnlyAFasterFollowerChangesTheSpeedOfACarPastTheLimit) {
    const u32 x = DriveCourse::car(1);
    c.memory.put32(car + 804, 1);
    c.chain(792, {car, x});
    c.memory.putf(0x80434C, 40.0f);
    c.speed_word(16, 40);
    c.speed_word(30, 60);
    struct Row {
        float x_speed, after;
    } rows[] = {{32.0f, 30.0f}, {20.0f, 31.0f}};
    for (const Row& r : rows) {
        c.place(car, 2, 4.0f, 10.0f, 31.0f);
        c.place(x, 2, 4.0f, 5.0f, r.x_speed);
        c.table(car, x, 1.5f);
        c.memory.put8(kOrder, 0);
        EXPECT_EQ(c.t.behind_472320(car, 0, DriveCourse::kSection, DriveCourse::kSpeed, kOrder), 1u);
        EXPECT_EQ(speed(car), r.after) << r.x_speed;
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

// Which side the car moves to: away from its follower when they are lanes
// apart, else away from the player when they are, else towards the middle of
// its lane range (lanes 0 to 5); the Thrill Chase's modes 2, 6 and 11 never
// move aside.
TEST_F(DriveSpeed, MovingAsideChoosesItsSideByFollowerPlayerAndTheMiddle) {
    const u32 x = DriveCourse::car(1);
    struct Row {
        const char* what;
        std::int8_t lane;
        float left, x_left, p_left;
        u32 variant, mode;
        u32 result, flag;
    } rows[] = {
        {"the follower to the right", 2, 4.0f, 8.0f, 4.0f, 0, 0, 1, 0x200},
        {"the follower to the left", 2, 4.0f, 0.0f, 4.0f, 0, 0, 1, 0x400},
        {"the player to the right", 2, 4.0f, 4.0f, 8.0f, 0, 0, 1, 0x200},
        {"the player to the left", 2, 4.0f, 4.0f, 0.0f, 0, 0, 1, 0x400},
        {"alone, lane 2 of 0..5", 2, 4.0f, 4.0f, 4.0f, 0, 0, 1, 0x400},
        {"alone, lane 3 of 0..5", 3, 6.0f, 6.0f, 6.0f, 0, 0, 1, 0x200},
        {"Thrill Chase mode 2", 2, 4.0f, 8.0f, 4.0f, 2, 2, 0, 0},
        {"Thrill Chase mode 6", 2, 4.0f, 8.0f, 4.0f, 2, 6, 0, 0},
        {"Thrill Chase mode 11", 2, 4.0f, 8.0f, 4.0f, 2, 11, 0, 0},
        {"Thrill Chase mode 20", 2, 4.0f, 8.0f, 4.0f, 2, 20, 1, 0x200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(0x780258, r.variant);
        c.mode = r.mode;
        c.place(car, r.lane, r.left, 10.0f, 10.0f);
        c.place(x, r.lane, r.x_left, 0.0f, 20.0f);
        c.memory.putf(p + 616, r.p_left);
        c.memory.put32(car + 3164, 0);
        EXPECT_EQ(c.t.overtake_471680(car, x, DriveCourse::kSection, DriveCourse::kSpeed), r.result);
        EXPECT_EQ(c.bits(car + 3164) & 0x600u, r.flag);
    }
}

// Where the side move cannot start (the road's right edge too near, the car
// at the left edge, the lane range ending at the chosen side) or the chosen
// lane is closed, the lane on the other side is tried, and only if it takes
// the car farther from its follower; on a narrow stretch of a branch the
// upper lanes aim one shift further in. The right edge counts as too near
// from 10 on.
TEST_F(DriveSpeed, MovingAsideFallsBackToTheOtherSideAtTheEdgesAndTheRangesEnds) {
    const u32 x = DriveCourse::car(1);
    const float keep = std::nanf("");
    struct Row {
        const char* what;
        std::int8_t lane;
        float left, right, x_left, p_left;
        u32 split;
        std::uint8_t closed;
        u32 branch;
        u32 result, flag;
    } rows[] = {
        {"the right edge near, the other lane no farther", 2, 4.0f, 10.0f, 0.0f, 4.0f, 0, 0, 0, 0, 0},
        {"the right edge just far enough", 2, 4.0f, 9.75f, 0.0f, 4.0f, 0, 0, 0, 1, 0x400},
        {"at the left edge, the other lane no farther", 1, 2.0f, keep, 6.0f, 2.0f, 0, 0, 0, 0, 0},
        {"just inside the left edge", 1, 2.5f, keep, 6.0f, 2.5f, 0, 0, 0, 1, 0x200},
        {"the range ends at the follower's side", 2, 4.0f, keep, 0.0f, 4.0f, 1, 0, 0, 0, 0},
        {"the range starts at the follower's side", 3, 6.0f, keep, 10.0f, 6.0f, 1, 0, 0, 0, 0},
        {"the range starts on the player's side", 3, 6.0f, keep, 6.0f, 10.0f, 1, 0, 0, 1, 0x400},
        {"the whole road, the player's side", 3, 6.0f, keep, 6.0f, 10.0f, 0, 0, 0, 1, 0x200},
        {"the range's lowest lane, the next closed", 3, 6.0f, keep, 6.0f, 6.0f, 1, 0x10, 0, 0, 0},
        {"the lane below closed: the one above", 3, 6.0f, keep, 6.0f, 6.0f, 0, 0x04, 0, 1, 0x400},
        {"the highest lane, the next closed", 5, 10.0f, keep, 10.0f, 10.0f, 0, 0x10, 0, 0, 0},
        {"a narrow branch, lane 3: one shift in", 3, 7.5f, 7.25f, 0.0f, 7.5f, 0, 0, 1, 1, 0x200},
        {"the main road at the same place", 3, 7.5f, 7.25f, 0.0f, 7.5f, 0, 0, 0, 1, 0x400},
        {"a narrow branch, lane 2: no shift", 2, 5.5f, 5.25f, 0.0f, 5.5f, 0, 0, 1, 1, 0x400},
        {"a wide branch, lane 3: no shift", 3, 7.5f, 7.0f, 0.0f, 7.5f, 0, 0, 1, 1, 0x400},
    };
    c.memory.putf(0x5B43A8, 10.0f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.split = r.split;
        c.close_lanes(r.closed);
        c.place(car, r.lane, r.left, 10.0f, 10.0f);
        if (!std::isnan(r.right)) c.memory.putf(car + 612, r.right);
        c.memory.put32(car + 92, r.branch);
        c.place(x, r.lane, r.x_left, 0.0f, 20.0f);
        c.memory.putf(p + 616, r.p_left);
        c.memory.put32(car + 3164, 0);
        EXPECT_EQ(c.t.overtake_471680(car, x, DriveCourse::kSection, DriveCourse::kSpeed), r.result);
        EXPECT_EQ(c.bits(car + 3164) & 0x600u, r.flag);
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
        // Every field the call sets holds a pattern first, so each write shows.
        c.memory.put32(car + 56, 0xA5A5A5A5);
        c.memory.put32(car + kRateTable, 0xA5A5A5A5);
        c.memory.put32(car + kTarget, 0xA5A5A5A5);
        c.memory.put32(car + kRate, 0xA5A5A5A5);
        c.memory.put32(0x800DA0, 0xA5A5A5A5);
        c.memory.put32(0x8037C0, 0xA5A5A5A5);
        const GuestDiff diff = speed_diff(c);
        c.t.traffic_472450(car, DriveCourse::kSection, DriveCourse::kSpeed);
        // The target, its rate and the rate table, the two rule bytes, the
        // held word cleared, the car's distance word and the rule bytes'
        // address; the speed as the rule then steps it (its steps are the
        // speed rule rows').
        GuestWrites w;
        w.f32(car + kTarget, r.target).f32(car + kRate, r.rate).u32(car + kRateTable, 0x5B3E08u);
        w.u8(car + kHard, r.hard).u8(car + kSoft, r.soft).u32(car + 56, 0);
        w.u32(0x800DA0, static_cast<u32>(static_cast<std::int32_t>(r.z))).u32(0x8037C0, car + kHard);
        if (speed(car) != r.speed) w.f32(car + kSpeedF, speed(car));
        EXPECT_TRUE(diff.wrote(w)) << r.why;
    }
}

// Inside D4 with nothing behind, an ordinary car keeps at least its cruise
// speed (20) when the cars of the speed record's byte 3 are all ahead of it
// and it is not the player's previous car nor within a lane of the player,
// or when the player's word 52 is down to 203; else it falls to the follow
// speed (15). The player rules are off (mode 3), so the near cases leave it
// to this rule.
TEST_F(DriveSpeed, InsideD4AnOrdinaryCarKeepsItsCruiseOnlyWithTheRacersAheadOfIt) {
    struct Row {
        const char* what;
        std::int8_t n3;
        u32 first;
        bool previous;
        std::int32_t word52;
        float left, target;
    } rows[] = {
        {"nothing asked, lanes from the player", 0, 0, false, 1000, 8.0f, 20.0f},
        {"the player's previous car", 0, 0, true, 1000, 8.0f, 15.0f},
        {"the player's previous car, word 52 at 203", 0, 0, true, 203, 8.0f, 20.0f},
        {"the player's previous car, word 52 at 204", 0, 0, true, 204, 8.0f, 15.0f},
        {"a lane from the player", 0, 0, false, 1000, 6.0f, 15.0f},
        {"one asked, one ahead", 1, DriveCourse::car(2), false, 1000, 8.0f, 20.0f},
        {"one asked, none ahead", 1, 0, false, 1000, 8.0f, 15.0f},
        {"one asked, a driven car ahead", 1, p, false, 1000, 8.0f, 15.0f},
        {"one asked, the car itself first", 1, car, false, 1000, 8.0f, 15.0f},
    };
    c.memory.put32(0x780258, 3);
    c.race_state = 2;
    c.speed_word(28, 20);  // the second speed 10 pulls the follow speed under the cruise
    c.memory.putf(p + kSpeedF, 30.0f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put8(DriveCourse::kSpeed + 3, static_cast<std::uint8_t>(r.n3));
        c.memory.put32(0x803750, r.first);
        c.memory.put32(p + 792, r.previous ? car : 0);
        c.memory.put32(p + 52, static_cast<u32>(r.word52));
        c.place(car, 2, r.left, 6.0f, 10.0f);
        c.t.traffic_472450(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kTarget), r.target);
        EXPECT_EQ(c.memory.u8(car + kSoft), 1);
        EXPECT_EQ(c.memory.u8(car + kHard), 0);
    }
}

// Past D4 with nothing behind, the target falls with the distance (20 x 10
// / 20) while fewer cars than byte 2 asks are ahead (counted only from D6
// on) and the player is faster than the cruise; a bus-like type 5 never
// slows below its own speed.
TEST_F(DriveSpeed, PastD4TheTargetFallsWithTheDistanceUnlessTheCarsAheadAreThere) {
    struct Row {
        const char* what;
        u32 first;
        std::int16_t d6;
        float p_speed;
        u32 type;
        float speed, target;
    } rows[] = {
        {"none ahead", 0, 5, 30.0f, 0, 10.0f, 10.0f},
        {"one ahead", DriveCourse::car(2), 5, 30.0f, 0, 10.0f, 20.0f},
        {"one ahead, not counted before D6", DriveCourse::car(2), 30, 30.0f, 0, 10.0f, 10.0f},
        {"the player at the cruise", 0, 5, 20.0f, 0, 10.0f, 20.0f},
        {"the player just faster", 0, 5, 20.5f, 0, 10.0f, 10.0f},
        {"type 5, faster than the target", 0, 5, 30.0f, 5, 25.0f, 25.0f},
        {"type 5, slower", 0, 5, 30.0f, 5, 8.0f, 10.0f},
        {"type 0, faster than the target", 0, 5, 30.0f, 0, 25.0f, 10.0f},
    };
    c.speed_word(24, 40);  // type 5 cruises at 20 too
    c.memory.put8(DriveCourse::kSpeed + 2, 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.speed_word(6, r.d6);
        c.memory.put32(0x803750, r.first);
        c.memory.putf(p + kSpeedF, r.p_speed);
        c.memory.put32(car + 804, r.type);
        c.place(car, 2, 4.0f, 20.0f, r.speed);
        c.t.traffic_472450(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kTarget), r.target);
    }
}

// Between 3 and D6 a car faster than its target brakes at the full rate
// while the player rules are on; with them off it eases by the distance.
TEST_F(DriveSpeed, BetweenThreeAndD6TheNearRuleBrakesAtTheFullRate) {
    c.memory.putf(p + kSpeedF, 30.0f);
    struct Row {
        u32 variant;
        float target, rate;
    } rows[] = {{0, 4.0f, 1.0f}, {3, 20.0f, 0.7f}};
    c.race_state = 2;
    for (const Row& r : rows) {
        c.memory.put32(0x780258, r.variant);
        c.place(car, 2, 8.0f, 4.0f, 25.0f);
        c.t.traffic_472450(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kTarget), r.target) << r.variant;
        EXPECT_FLOAT_EQ(c.memory.f32(car + kRate), r.rate) << r.variant;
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
        bool second = true;
    } rows[] = {
        {35, 8, 40, 6, 6},    // both within W8 and each slower: the second
        {35, 8, 40, 9, 8},    // the second is faster than the first: the first
        {42, 8, 47, 6, 6},    // the first is too far, the second still counts
        {42, 8, 47, 9, 20},   // neither
        {35, 12, 40, 6, 6},   // the first is faster than the bus, the second counts
        {35, 12, 47, 9, 20},  // the first faster, the second too far from it
        {35, 8, 47, 6, 8},    // the second too far from the first
        {35, 8, 40, 6, 8, false},  // no second car
    };
    for (const Row& r : rows) {
        c.memory.put32(q1 + 788, r.second ? q2 : 0);
        c.place(car, 2, 4.0f, 30.0f, 10.0f);
        c.place(q1, 2, 4.0f, r.z1, r.s1);
        c.place(q2, 2, 4.0f, r.z2, r.s2);
        c.t.bus_472fe0(car, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kTarget), r.target) << r.z1 << " " << r.s2;
    }
}

// The target cases of an ordinary car, tried in order; the player's stop bit
// is set in every row, so a row whose case does not apply lands on the
// stop's cruise speed, which the rows' figures tell apart.
TEST_F(DriveSpeed, OrdinaryCarTakesTheFirstTargetCaseThatApplies) {
    struct Row {
        const char* why;
        u32 type, flags_a, flags_b, partner;
        std::uint8_t recovering;
        std::int16_t hold;
        std::uint8_t entries;
        float z, left;
        bool is_previous, spawned;
        u32 variant, race_state;
        float target, rate;
        std::uint8_t soft;
        bool flags_b_30;
    };
    const Row rows[] = {
        {"recovery stop", 3, 0, 0, 0, 1, 0, 1, 5, 4.0f, false, false, 0, 0, 0.0f, 1.0f, 1, false},
        {"recovery, hold below zero", 3, 0, 0, 0, 1, -1, 1, 5, 4.0f, false, false, 0, 0, 0.0f, 1.0f, 1, false},
        {"recovery, hold left", 3, 0, 0, 0, 1, 1, 1, 5, 4.0f, false, false, 0, 0, 25.0f, 0.75f, 0, false},
        {"recovery, state 2", 2, 0, 0, 0, 1, 0, 1, 5, 4.0f, false, false, 0, 0, 22.0f, 0.75f, 0, false},
        {"recovery, two entries", 3, 0, 0, 0, 1, 0, 2, 5, 4.0f, false, false, 0, 0, 25.0f, 0.75f, 0, false},
        // Racers: the contact slot 8 case leaves flags B alone, the stop
        // case marks a racer.
        {"racer in contact slot 8", 0, 0x10020, 0, 8, 0, 0, 0, 5, 4.0f, false, false, 0, 0, 30.0f, 0.1875f, 0, false},
        {"racer in slot 7", 0, 0x10020, 0, 7, 0, 0, 0, 5, 4.0f, false, false, 0, 0, 30.0f, 0.1875f, 0, true},
        {"slot 8, not a racer", 0, 0x10000, 0, 8, 0, 0, 0, 5, 4.0f, false, false, 0, 0, 30.0f, 0.1875f, 0, false},
        {"racer with flags B bit 30", 0, 0x20, 0x40000000, 0, 0, 0, 0, 5, 4.0f, false, false, 0, 0, 40.0f, 0.1875f,
         0, true},
        // Near the player.
        {"the player's previous car", 0, 0, 0, 0, 0, 0, 0, 5, 4.0f, true, false, 0, 0, 4.0f, 0.75f, 0, false},
        {"behind, spawned racer lanes away", 0, 0x20, 0, 0, 0, 0, 0, -5, 8.0f, false, true, 0, 0, 30.0f, 0.1625f, 0,
         false},
        // A racer with bit 30 is the flags B case's before it is near: g
        // stays -5 for the rates.
        {"behind, spawned racer with bit 30", 0, 0x20, 0x40000000, 0, 0, 0, 0, -5, 8.0f, false, true, 0, 0, 40.0f,
         0.125f, 0, true},
        {"behind, racer not spawned", 0, 0x20, 0, 0, 0, 0, 0, -5, 8.0f, false, false, 0, 0, 4.0f, 0.5f, 0, false},
        {"behind, spawned racer a lane away", 0, 0x20, 0, 0, 0, 0, 0, -5, 6.5f, false, true, 0, 0, 4.0f, 0.5f, 0,
         false},
        {"inside D6 lanes away", 0, 0, 0, 0, 0, 0, 0, 4, 8.0f, false, false, 0, 0, 4.0f, 1.0f, 0, false},
        {"inside D6 a lane away", 0, 0, 0, 0, 0, 0, 0, 4, 6.5f, false, false, 0, 0, 30.0f, 0.175f, 0, false},
        {"at D6 lanes away", 0, 0, 0, 0, 0, 0, 0, 5, 8.0f, false, false, 0, 0, 30.0f, 0.1875f, 0, false},
        {"previous car, near off", 0, 0, 0, 0, 0, 0, 0, 5, 4.0f, true, false, 3, 2, 30.0f, 0.1875f, 0, false},
    };
    c.memory.putf(p + kSpeedF, 30.0f);
    c.memory.put8(p + 752, 2);
    c.speed_word(32, 44);
    c.speed_word(34, 50);
    for (const Row& r : rows) {
        c.memory.put32(car + 804, r.type);
        c.memory.put32(car + 4, r.flags_a);
        c.memory.put32(car + 8, r.flags_b);
        c.memory.put32(car + 3540, r.partner);
        c.memory.put8(car + 2924, r.recovering);
        c.memory.put16(car + 2912, static_cast<std::uint16_t>(r.hold));
        c.memory.put8(0x800D4D, r.entries);
        c.memory.put32(p + 792, r.is_previous ? car : 0);
        c.memory.put32(0x80FB14, r.spawned ? 1 : 0);
        c.memory.put32(0x780258, r.variant);
        c.race_state = r.race_state;
        c.place(car, 2, r.left, r.z, 10.0f);
        c.t.traffic_472450(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kTarget), r.target) << r.why;
        EXPECT_FLOAT_EQ(c.memory.f32(car + kRate), r.rate) << r.why;
        EXPECT_EQ(c.memory.u8(car + kHard), 0) << r.why;
        EXPECT_EQ(c.memory.u8(car + kSoft), r.soft) << r.why;
        EXPECT_EQ((c.memory.u32(car + 8) & 0x40000000u) != 0, r.flags_b_30) << r.why;
        EXPECT_EQ(c.bits(car + kRateTable), 0x5B3E08u + 20 * r.type) << r.why;
        // The behind-the-player racer case moves g to 3 for the rates only.
        EXPECT_EQ(c.memory.i32(0x800DA0), static_cast<std::int32_t>(r.z)) << r.why;
    }
}

TEST_F(DriveSpeed, SpawnedTrafficScalesItsTargetByTheRivalTuningButRacersDoNot) {
    c.memory.putf(p + kSpeedF, 30.0f);
    c.memory.put8(p + 752, 2);
    c.memory.put32(0x80FB14, 1);
    c.memory.putf(0x64D100 + 24, 0.5f);
    for (const u32 flags : {0u, 0x20u}) {
        c.memory.put32(car + 4, flags);
        c.place(car, 2, 4.0f, 5.0f, 10.0f);
        c.t.traffic_472450(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kTarget), flags == 0 ? 15.0f : 30.0f) << flags;
        // The rate was set from the target before the scaling.
        EXPECT_FLOAT_EQ(c.memory.f32(car + kRate), 0.1875f) << flags;
    }
}

// A bus outside the stop request (d = 2) and in it past every window
// (d = 0): its target cases, the bend table, the player behind it, and the
// rate rules near the player.
TEST_F(DriveSpeed, BusTargetsByRecoveryThePlayersStopAndItsStopState) {
    struct Row {
        const char* why;
        std::uint8_t recovering;
        std::int16_t hold;
        std::uint8_t entries, p752;
        std::int8_t p_lane;
        float speed, target, rate;
        std::uint8_t soft;
    } rows[] = {
        {"recovery stop, floored at V12", 1, 0, 1, 0, 2, 10.0f, 4.0f, 1.0f, 1},
        {"recovery, hold left", 1, 1, 1, 0, 2, 10.0f, 30.0f, 1.0f, 0},
        {"recovery, two entries", 1, 0, 2, 0, 2, 10.0f, 30.0f, 1.0f, 0},
        {"the player's stop bit", 0, 0, 0, 2, 2, 10.0f, 30.0f, 0.5f, 0},
        {"the player's stop bit, a faster bus", 0, 0, 0, 2, 2, 35.0f, 35.0f, 0.5f, 0},
        {"the player off the lanes", 0, 0, 0, 0, -1, 10.0f, 30.0f, 0.0625f, 0},
        {"d = 2 cruises", 0, 0, 0, 0, 2, 10.0f, 30.0f, 1.0f, 0},
        {"d = 2 keeps a faster speed", 0, 0, 0, 0, 2, 35.0f, 35.0f, 1.0f, 0},
    };
    c.memory.put32(car + 804, 6);
    c.speed_word(14 + 12, 40);
    c.speed_word(28 + 12, 60);
    for (const Row& r : rows) {
        c.memory.put8(car + 2924, r.recovering);
        c.memory.put16(car + 2912, static_cast<std::uint16_t>(r.hold));
        c.memory.put8(0x800D4D, r.entries);
        c.memory.put8(p + 752, r.p752);
        c.place(p, r.p_lane, 4.0f, 0.0f, 30.0f);
        c.place(car, 2, 4.0f, 5.0f, r.speed);
        c.t.bus_472fe0(car, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kTarget), r.target) << r.why;
        EXPECT_EQ(c.memory.f32(car + kRate), r.rate) << r.why;
        EXPECT_EQ(c.memory.u8(car + kSoft), r.soft) << r.why;
        EXPECT_EQ(c.memory.u8(car + kHard), 0) << r.why;
    }
}

TEST_F(DriveSpeed, BusPastItsWindowsSlowsForBendsAndThePlayerBehindIt) {
    c.memory.put32(car + 804, 6);
    c.speed_word(14 + 12, 40);
    c.mode = 14;
    c.memory.put16(DriveCourse::kStop + 4, 0);
    c.memory.put16(0x5B3F10, 5);
    c.memory.put16(0x5B3F12, 10);
    c.memory.put32(car + 788, 0);
    // Bend points (radius, speed): the band from 10 to 20 blends 40 into
    // 12, the band from 20 to 30 blends 12 into 100; below 5 no band holds
    // (the first band's blend would go below 0).
    const float points[6][2] = {{5, 0}, {10, 40}, {20, 12}, {30, 100}, {40, 100}, {50, 100}};
    for (u32 i = 0; i < 6; ++i) {
        c.memory.putf(0x5B3F50 + 8 * i, points[i][0]);
        c.memory.putf(0x5B3F50 + 8 * i + 4, points[i][1]);
    }
    struct Row {
        const char* why;
        float radius, z, speed, close_edge, left;
        float target;
        std::uint8_t hard;
    } rows[] = {
        {"a bend above the cruise", 15, 30, 10, 1, 4, 20.0f, 0},
        {"a radius on a point takes its band", 20, 30, 10, 1, 4, 12.0f, 1},
        {"a radius below the first point", 3, 30, 10, 1, 4, 20.0f, 0},
        {"a negative radius counts by size", -20, 30, 10, 1, 4, 12.0f, 1},
        {"a radius at the last point", 50, 30, 10, 1, 4, 20.0f, 0},
        {"a radius past the last point", 60, 30, 10, 1, 4, 20.0f, 0},
        {"the player close behind", 60, 5, 10, 10, 4, 25.0f, 0},
        {"the player behind, a fast bus beside it", 60, 5, 20, 1, 4, 300.0f, 0},
        {"the player behind, a slow bus", 60, 5, 10, 1, 4, 20.0f, 0},
        {"the player behind, a fast bus lanes away", 60, 5, 20, 1, 8, 20.0f, 0},
    };
    // The player counts as behind the bus within 10 units of it.
    c.memory.putf(0x5B43A8, 10.0f);
    for (const Row& r : rows) {
        c.memory.putf(0x5B4394, r.close_edge);
        c.memory.putf(car + 2900, r.radius);
        c.place(p, 2, 4.0f, 0.0f, 30.0f);
        c.place(car, 2, r.left, r.z, r.speed);
        c.t.bus_472fe0(car, DriveCourse::kSpeed);
        EXPECT_FLOAT_EQ(c.memory.f32(car + kTarget), r.target) << r.why;
        EXPECT_EQ(c.memory.u8(car + kHard), r.hard) << r.why;
        EXPECT_EQ(c.memory.u8(car + kSoft), 0) << r.why;
    }
    c.memory.putf(car + 2900, 19.0f);
    c.place(car, 2, 4.0f, 30.0f, 10.0f);
    c.t.bus_472fe0(car, DriveCourse::kSpeed);
    EXPECT_FLOAT_EQ(c.memory.f32(car + kTarget), 0.9f * 12.0f + 0.1f * 40.0f);
}

TEST_F(DriveSpeed, BusRateNearThePlayerStaysWithinItsBounds) {
    c.memory.put32(car + 804, 6);
    c.speed_word(14 + 12, 40);
    c.mode = 14;
    c.memory.put16(DriveCourse::kStop + 4, 0);
    c.memory.put16(0x5B3F10, 5);
    c.memory.put16(0x5B3F12, 10);
    c.memory.put32(car + 788, 0);
    c.memory.putf(car + 2900, 60.0f);
    struct Row {
        const char* why;
        float z, left, speed, player_speed;
        float rate;
        std::uint8_t soft;
    } rows[] = {
        {"faster than the target, far: capped at I", 5, 4, 25, 30, 1.0f, 0},
        {"faster, level and in lane: yield", 2, 4, 25, 30, 0.125f, 1},
        {"faster, level, lanes away: by g", 2, 8, 25, 30, 0.5f, 0},
        {"faster at g 3 in lane: yield", 3, 4, 25, 30, 0.125f, 1},
        {"faster at g 4 in lane: by g", 4, 4, 25, 30, 1.0f, 0},
        {"slower, a fast player: capped at I", 5, 4, 10, 30, 1.0f, 0},
        {"slower, a slow player: raised to the least", 5, 4, 10, 8, 0.5f, 0},
        {"slower, a player between", 5, 4, 10, 12, 1.5f - 10.0f / 12.0f, 0},
        {"slower, the player at the least speed", 5, 4, 10, 0.5f, 1.0f, 0},
        {"at D4 the rules are off", 10, 4, 25, 30, 1.0f, 0},
    };
    for (const Row& r : rows) {
        c.place(p, 2, 4.0f, 0.0f, r.player_speed);
        c.place(car, 2, r.left, r.z, r.speed);
        c.t.bus_472fe0(car, DriveCourse::kSpeed);
        EXPECT_FLOAT_EQ(c.memory.f32(car + kRate), r.rate) << r.why;
        EXPECT_EQ(c.memory.u8(car + kSoft), r.soft) << r.why;
        EXPECT_EQ(c.memory.f32(car + kTarget), 20.0f) << r.why;
    }
}

}  // namespace
