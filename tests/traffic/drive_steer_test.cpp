// Steering of traffic cars on the traffic course: the weave's lane changes,
// its counter across the wrap and its offset extremes, the lane taken after
// a hit, the steering trim's choice of term, the tactical line on the branch
// road, and the lateral step's push, return limits and racer bias.
#include <gtest/gtest.h>

#include "support/guest_ranges.h"
#include "support/traffic_drive.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::DriveCourse;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff steer_diff(const DriveCourse& c) {
    return GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

constexpr u32 kFlags = 3164, kRest = 2836, kSide = 2824, kLane = 102, kState = 2904, kOffset = 2926, kCount = 2928;

struct DriveSteer : ::testing::Test {
    DriveCourse c;
    const u32 car = DriveCourse::car(0), p = DriveCourse::kPlayer;
    DriveSteer() {
        c.memory.put8(p + kLane, 0xFF);  // no player hold in lane changes
        c.speed_word(4, 10);
        c.speed_word(8, 10);
    }
    std::int8_t lane() { return static_cast<std::int8_t>(c.memory.u8(car + kLane)); }
    void chase() { c.t.chase_4739f0(car, DriveCourse::kSpeed, DriveCourse::kSection); }
};

TEST_F(DriveSteer, AWeaveChangeEndsAfter90CallsWithOddBlendSteps) {
    chase();  // counter 0: a change to the right starts
    ASSERT_EQ(c.bits(car + kFlags) & 0x600u, 0x400u);
    EXPECT_EQ(c.memory.f32(car + 452), 20.0f);  // the weave's own speed
    float side = c.memory.f32(car + kSide);
    int calls = 0;
    while (c.memory.i32(car + kRest) != 0 && calls < 200) {
        const float cc = static_cast<float>(2 * calls + 1) / 180.0f;
        chase();
        ++calls;
        if (c.memory.i32(car + kRest) != 0) {
            side = cc * (cc * 2.0f) + (1.0f - cc) * side;
            ASSERT_EQ(c.memory.f32(car + kSide), side) << calls;
            ASSERT_EQ(lane(), 2) << calls;
        }
    }
    EXPECT_EQ(calls, 90);
    EXPECT_EQ(lane(), 3);
    // The offset swings by 614 a call and stops past 16384.
    EXPECT_EQ(c.memory.i16(car + kOffset), 16578);
    chase();
    EXPECT_EQ(c.memory.i16(car + kOffset), 16578 - 614);
    c.memory.put16(car + kOffset, 613);
    chase();
    EXPECT_EQ(c.memory.i16(car + kOffset), 0);
}

TEST_F(DriveSteer, AWeaveToTheLeftReachesTheNegativeExtreme) {
    c.memory.put32(car + kState, 20);
    chase();
    ASSERT_EQ(c.bits(car + kFlags) & 0x600u, 0x200u);
    for (int i = 0; i < 90; ++i) chase();
    EXPECT_EQ(c.memory.i16(car + kOffset), -16578);
    EXPECT_EQ(lane(), 1);
}

TEST_F(DriveSteer, WeaveCounterStartsEvery180CallsBut16AcrossTheWrap) {
    // At the right edge every start is to the left; a sidestep of 5 keeps
    // the change itself from starting, so only the state word shows it.
    c.memory.putf(car + 612, 0.0f);
    c.memory.putf(car + kSide, 5.0f);
    c.memory.put16(car + kCount, static_cast<std::uint16_t>(32580));
    std::vector<int> marks;
    for (int i = 0; i < 400; ++i) {
        c.memory.put32(car + kState, 0);
        chase();
        if (c.memory.u32(car + kState) == 20) marks.push_back(i);
    }
    ASSERT_GE(marks.size(), 4u);
    EXPECT_EQ(marks[0], 0);
    EXPECT_EQ(marks[1] - marks[0], 180);
    EXPECT_EQ(marks[2] - marks[1], 16);
    EXPECT_EQ(marks[3] - marks[2], 180);
}

TEST_F(DriveSteer, AfterAHitHeavyTypesKeepTheirLaneInAGameOfOne) {
    struct Row {
        u32 type;
        std::uint8_t entries;
        std::int8_t from, to;
    } rows[] = {{3, 0, 2, 2}, {3, 1, 2, 2}, {3, 2, 2, 3}, {6, 2, 2, 3}, {0, 0, 2, 3}, {2, 0, 5, 5}};
    for (const Row& r : rows) {
        c.place(car, r.from, 4.0f, 10.0f, 10.0f);
        c.memory.put32(car + 804, r.type);
        c.memory.put8(0x800D4D, r.entries);
        c.memory.put32(car + kState, 12);
        c.memory.put16(car + 2912, 1);
        c.memory.put8(car + 2924, 1);
        c.memory.putf(car + kSide, 2.5f);  // 1.25 lanes of drift
        const GuestDiff diff = steer_diff(c);
        c.t.recover_473f30(car);
        // The hold runs out: the state, the hold and the hit byte cleared;
        // unless a heavy type keeps its lane, the lane re-taken from the
        // drift and the sidestep measured anew from it.
        GuestWrites w;
        w.u32(car + kState, 0).u16(car + 2912, 0).u8(car + 2924, 0);
        const bool kept = r.type >= 3 && r.entries < 2;
        if (!kept && r.to != r.from) w.u8(car + kLane, static_cast<std::uint8_t>(r.to));
        if (!kept) w.f32(car + kSide, c.memory.f32(car + kSide));
        EXPECT_TRUE(diff.wrote(w)) << r.type << " " << int(r.entries) << " " << int(r.from);
    }
}

TEST_F(DriveSteer, RecoveryDriftsUntilTheHoldRunsOut) {
    c.memory.put32(car + kState, 11);
    c.memory.put16(car + 2912, 3);
    c.memory.putf(car + kSide, 0.0f);
    {
        const GuestDiff diff = steer_diff(c);
        c.t.recover_473f30(car);
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(car + kSide, -0.0625f).u16(car + 2912, 2)));
    }
    c.memory.putf(car + kSide, -0.75f);  // at the lower bound
    const GuestDiff diff = steer_diff(c);
    c.t.recover_473f30(car);
    EXPECT_TRUE(diff.wrote(GuestWrites().u16(car + 2912, 1))) << "no drift past the bound, the state kept";
}

// While held, a recovery in state 12 drifts right by 0.0625 while the road
// lies to its right (right edge below 0) and the offset is below 0.75;
// state 11 drifts left while the road lies to its left and the offset is
// above -0.75; any other state stays.
TEST_F(DriveSteer, RecoveryDriftsByItsStateWhileTheRoadLiesThatWay) {
    struct Row {
        const char* what;
        u32 state;
        float right, left, side, after;
    } rows[] = {
        {"state 12", 12, -1.0f, 11.0f, 0.0f, 0.0625f},
        {"state 12, the right edge at 0", 12, 0.0f, 12.0f, 0.0f, 0.0f},
        {"state 12 at 0.75", 12, -1.0f, 11.0f, 0.75f, 0.75f},
        {"state 12 at 0.5", 12, -1.0f, 11.0f, 0.5f, 0.5625f},
        {"state 11", 11, -12.0f, 1.0f, 0.0f, -0.0625f},
        {"state 11, the left edge at 0", 11, -12.0f, 0.0f, 0.0f, 0.0f},
        {"state 11 at -0.5", 11, -12.0f, 1.0f, -0.5f, -0.5625f},
        {"state 10", 10, -1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(car + kState, r.state);
        c.memory.put16(car + 2912, 5);
        c.memory.putf(car + 612, r.right);
        c.memory.putf(car + 616, r.left);
        c.memory.putf(car + kSide, r.side);
        const GuestDiff diff = steer_diff(c);
        c.t.recover_473f30(car);
        GuestWrites w;
        if (r.after != r.side) w.f32(car + kSide, r.after);
        EXPECT_TRUE(diff.wrote(w.u16(car + 2912, 4)));
    }
}

// A car without a speed of its own (+712 zero) takes the stop speed of its
// record (0 here) in a race with the network cruise word, unless a player
// or the network drives it (+4 bits 31 and 26) or it is recovering; else
// the fixed 20. Outside a change the weave offset falls by a step (614)
// towards 0, and to 0 within a step of it.
TEST_F(DriveSteer, ChaseSetsTheSpeedOfACarWithoutOneAndLetsTheWeaveFall) {
    struct Row {
        const char* what;
        u32 cruise, flags;
        std::uint8_t recovering;
        float speed;
    } rows[] = {
        {"the network cruise", 1, 0, 0, 0.0f},
        {"no network cruise", 0, 0, 0, 20.0f},
        {"driven by a player", 1, 0x80000000u, 0, 20.0f},
        {"driven by the network", 1, 0x04000000u, 0, 20.0f},
        {"recovering", 1, 0, 1, 20.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(0x7F95FC, r.cruise);
        c.memory.put32(car + 4, r.flags);
        c.memory.put8(car + 2924, r.recovering);
        c.memory.putf(car + 712, 0.0f);
        c.memory.putf(car + 452, 7.0f);
        c.memory.put16(car + kCount, 1);
        chase();
        EXPECT_EQ(c.memory.f32(car + 452), r.speed);
    }
    c.memory.putf(car + 712, 1.0f);
    c.memory.putf(car + 452, 7.0f);
    chase();
    EXPECT_EQ(c.memory.f32(car + 452), 7.0f) << "a speed of its own";
    struct Weave {
        std::int16_t before, after;
    } weaves[] = {{615, 1}, {614, 0}, {613, 0}, {-613, 0}, {-614, 0}, {-615, -1}, {-1000, -386}};
    for (const Weave& w : weaves) {
        c.memory.put16(car + kOffset, static_cast<std::uint16_t>(w.before));
        c.memory.put16(car + kCount, 1);
        const GuestDiff diff = steer_diff(c);
        chase();
        // Outside a change: the weave offset's fall and the counter's step
        // alone (the car keeps its own speed).
        EXPECT_TRUE(diff.wrote(GuestWrites().u16(car + kOffset, static_cast<std::uint16_t>(w.after)).u16(car + kCount, 2)))
            << w.before;
    }
}

TEST_F(DriveSteer, TrimKeepsTheCurveTermOnATieAndTakesALargerLateralTerm) {
    c.memory.put32(car + 8, 0x80000000u);
    c.memory.put32(car + 12, 0x8000000u);
    c.memory.put16(car + 354, 100);
    c.memory.putf(0x5B43FC, 50.0f);
    struct Row {
        float factor;
        std::int16_t steer;
    } rows[] = {
        {-10.0f, 110},   // |a3| = 100 ties the curve term: +100 kept, s = 10 + 100
        {-10.5f, -115},  // |a3| = 105 wins: s = -(10 + 105)
        {5.0f, 110},
    };
    for (const Row& r : rows) {
        c.memory.put16(car + 3116, 0);
        c.memory.putf(car + 3000, r.factor);
        c.memory.put32(car + 12, 0x8000000u);
        const GuestDiff diff = steer_diff(c);
        c.t.trim_474990(car);
        // The steering word and the curve flag (+12 bit 20) alone.
        EXPECT_TRUE(diff.wrote(GuestWrites().u16(car + 3116, static_cast<std::uint16_t>(r.steer)).u32(car + 12, 0x8100000u)))
            << r.factor;
    }
    // Without the order condition's bit (+12 bit 27) no curve steering
    // either: the word returns by 8.
    c.memory.put32(car + 12, 0);
    c.memory.put16(car + 3116, 12);
    c.t.trim_474990(car);
    EXPECT_EQ(c.memory.i16(car + 3116), 4);
    c.memory.put32(car + 12, 0x8000000u);
    // Without curve steering the word returns by 8 a call to 0, and the
    // flag then follows the road's curve.
    c.memory.put32(car + 8, 0);
    c.memory.put16(car + 3116, 12);
    c.t.trim_474990(car);
    EXPECT_EQ(c.memory.i16(car + 3116), 4);
    c.t.trim_474990(car);
    EXPECT_EQ(c.memory.i16(car + 3116), 0);
    EXPECT_EQ(c.bits(car + 12) & 0x100000u, 0u);  // |100 x 0.01| is not above 1
    c.memory.put16(car + 354, 101);
    c.t.trim_474990(car);
    EXPECT_EQ(c.bits(car + 12) & 0x100000u, 0x100000u);
}

TEST_F(DriveSteer, TrimTakesTheFirstMatchingRangeRecordOfTheStagesEntry) {
    constexpr u32 kCourse = 0x84C000, kWord = 0x84C100, kList = 0x84C110, kRun1 = 0x84C200, kRun2 = 0x84C300;
    c.memory.put32(car + 8, 0x80000000u);
    c.memory.put32(car + 12, 0x8000000u);
    c.memory.put16(car + 354, 100);
    c.memory.putf(0x5B43FC, 50.0f);
    c.memory.put32(0x80FB0C, kCourse);
    c.memory.put32(kCourse + 68, kWord);
    c.memory.put32(kWord, kList);
    const u32 list[] = {5, kRun1, 3, kRun2, 0xFFFFFFFF, 0};
    for (u32 i = 0; i < 6; ++i) c.memory.put32(kList + 4 * i, list[i]);
    auto record = [&](u32 at, std::uint16_t first, std::uint16_t last, u32 branch, float f2) {
        c.memory.put16(at, first);
        c.memory.put16(at + 2, last);
        c.memory.put32(at + 4, branch);
        for (u32 k = 0; k < 6; ++k) c.memory.putf(at + 8 + 4 * k, k == 1 ? f2 : 0.0f);
    };
    record(kRun1, 0, 100, 0, 9.0f);  // another stage's
    c.memory.put16(kRun1 + 32, 0xFFFF);
    record(kRun2, 0, 10, 0, 5.0f);   // before the car (index 30)
    record(kRun2 + 32, 25, 35, 1, 6.0f);  // the branch road's
    record(kRun2 + 64, 31, 100, 0, 8.0f);  // after the car
    record(kRun2 + 96, 25, 35, 0, 3.0f);
    record(kRun2 + 128, 0, 100, 0, 7.0f);  // after the first match
    c.memory.put16(kRun2 + 160, 0xFFFF);
    c.calls.clear();
    c.t.trim_474990(car);
    EXPECT_EQ(c.memory.i16(car + 3116), 310);  // 10 + 3 x 100
    EXPECT_EQ(c.count(0x44DC50), 2u);
    c.memory.put32(0x80FB0C, 0);  // no course record: the defaults
    c.memory.put16(car + 3116, 0);
    c.t.trim_474990(car);
    EXPECT_EQ(c.memory.i16(car + 3116), 110);
    // A course record without its list word, or with a word naming no list:
    // the defaults too.
    c.memory.put32(0x80FB0C, kCourse);
    for (const bool word : {false, true}) {
        c.memory.put32(kCourse + 68, word ? kWord : 0);
        c.memory.put32(kWord, 0);
        c.memory.put16(car + 3116, 0);
        c.t.trim_474990(car);
        EXPECT_EQ(c.memory.i16(car + 3116), 110) << word;
    }
}

TEST_F(DriveSteer, TacticOnTheBranchRoadStepsTwoWithinItsGroup) {
    const u32 t = p;
    struct Row {
        u32 branch;
        std::int8_t g, e, step;
        u32 result;
        std::int8_t line;
    } rows[] = {
        {1, 0, 0, 4, 1, 2},  // branch road 1: step 2
        {0, 0, 0, 4, 1, 4},  // elsewhere the argument
        {1, 1, 3, 2, 0, 0},  // the target in the other group
        {0, 0, 4, 4, 0, 0},  // four lines apart
        {1, 4, 4, 4, 1, 5},  // upper group: 4 + 2 held to 5
    };
    for (const Row& r : rows) {
        c.memory.put32(car + 92, r.branch);
        c.memory.put8(car + 3122, static_cast<std::uint8_t>(r.g));
        c.memory.put8(t + 3122, static_cast<std::uint8_t>(r.e));
        c.memory.putf(t + 616, 3.0f);  // the car (4) is right of the target: up
        c.memory.put8(car + 3120, 0x77);
        c.memory.putf(car + 3048, 99.0f);
        const GuestDiff diff = steer_diff(c);
        EXPECT_EQ(c.t.tactic_4743b0(car, t, -1, r.step, false, false, false), r.result) << int(r.g) << int(r.e);
        // A line taken: the line byte and its rate alone; none: nothing.
        GuestWrites w;
        if (r.result != 0)
            w.u8(car + 3120, static_cast<std::uint8_t>(r.line)).f32(car + 3048, 1.0f + 0.5f * static_cast<float>(r.line - r.g));
        EXPECT_TRUE(diff.wrote(w)) << int(r.g) << int(r.e);
    }
}

TEST_F(DriveSteer, TacticWeaveAddsTheSineStepFoldedIntoTheLines) {
    // At position 30 the phase reduces to about 2.92: sine 0.219.
    const u32 t = p;
    c.memory.put8(t + 3122, 0);
    c.memory.put8(car + 3122, 0);
    c.memory.putf(t + 616, 3.0f);
    struct Row {
        float amplitude;
        std::int8_t step;
        std::uint8_t no_weave;
        std::int8_t line;
        float rate;
    } rows[] = {
        {10.0f, 2, 0, 4, 3.25f},  // 2 + 2
        {10.0f, 4, 0, 4, 3.25f},  // 4 + 2 = 6 folds to 4
        {1.5f, 2, 0, 2, 2.25f},   // the step truncates to 0: the rate term only
        {10.0f, 2, 1, 2, 2.0f},   // the car's own no-weave bit
    };
    for (const Row& r : rows) {
        c.memory.putf(0x6281EC, r.amplitude);
        c.memory.put8(car + 15, r.no_weave);
        c.memory.put8(car + 3120, 0x77);
        c.memory.put8(car + 3121, 0x5A);  // beside the line: a wider store shows
        c.memory.putf(car + 3048, 99.0f);
        const GuestDiff diff = steer_diff(c);
        EXPECT_EQ(c.t.tactic_4743b0(car, t, -1, r.step, false, false, true), 1u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(car + 3120, static_cast<std::uint8_t>(r.line)).f32(car + 3048, r.rate)))
            << r.amplitude << " " << int(r.step);
    }
}

TEST_F(DriveSteer, PushHasARangeAndAStrengthThatStopsGrowingAtOneUnitApart) {
    c.speed_word(4, 50);
    c.memory.putf(p + 616, 3.0f);
    struct Row {
        float z, gap, before, after;
    } rows[] = {
        {5, 1.0f, 0.0f, 0.125f},   // beside the player: full strength 2
        {19, 1.0f, 0.0f, 0.0f},    // 19 ahead: 9 past W8, beyond the range of 8
        {5, 1.0f, 1.5f, 1.625f},   // strength 2 beats 1.5
        {5, 3.0f, 1.5f, 1.625f},   // a wider gap adds nothing
        {5, 0.5f, 1.5f, 1.375f},   // strength 1: decay, held by the return limit
    };
    for (const Row& r : rows) {
        c.place(car, 2, 4.0f, r.z, 10.0f);
        c.place(p, 2, 4.0f - r.gap, 0.0f, 10.0f);
        c.putv(p + 20, 4.0f, 0.0f, 0.0f);
        c.memory.putf(car + kSide, r.before);
        c.t.lanes_47e110(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kSide), r.after) << r.z << " " << r.gap << " " << r.before;
    }
}

// The push away from the player (strength 2 a unit apart, 2 x the gap
// below it) grows by a step (0.125) while the offset is above -10 and
// either below the strength with a lane left on that side or below half
// (towards the right; three quarters towards the left, ending the step
// there) the strength; else it decays by half, held by the return limit
// (1 from where it was, here). Within 15 of the main road's end (index 84
// of 99) it only decays.
TEST_F(DriveSteer, ThePushGrowsWhileLanesAreLeftOrItIsWeakAndOnlyDecaysNearTheEnd) {
    c.speed_word(4, 50);
    c.memory.putf(0x6280EC, 1.0f);
    struct Row {
        const char* what;
        std::int8_t lane;
        float z, p_left, before, after;
    } rows[] = {
        {"right of the player, a lane left", 2, 5, 3.0f, 1.5f, 1.625f},
        {"right of the player in the top lane", 5, 5, 3.0f, 1.5f, 0.75f},
        {"in the top lane, below half the strength", 5, 5, 3.0f, 0.0f, 0.125f},
        {"at -10", 2, 5, 3.0f, -10.0f, -9.0f},
        {"just above -10", 2, 5, 3.0f, -9.5f, -9.375f},
        {"left of the player, a lane left", 2, 5, 5.0f, 0.0f, -0.125f},
        {"left of the player in the bottom lane", 0, 5, 5.0f, 0.0f, 0.0f},
        {"left of the player, beyond the strength", 2, 5, 5.0f, -3.0f, -2.0f},
        {"in the bottom lane, above three quarters of a weak strength", 0, 5, 4.0625f, 0.1f, -0.025f},
        {"in the bottom lane, below three quarters of it", 0, 5, 4.0625f, 0.0625f, 0.03125f},
        {"16 from the road's end", 2, 63, 3.0f, 1.0f, 1.125f},
        {"15 from the road's end: decay only", 2, 64, 3.0f, 1.0f, 0.5f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.place(car, r.lane, 4.0f, r.z, 10.0f);
        c.place(p, 2, r.p_left, r.z - 5.0f, 10.0f);
        c.putv(p + 20, 4.0f, 0.0f, r.z - 5.0f);
        c.memory.putf(car + kSide, r.before);
        c.t.lanes_47e110(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_FLOAT_EQ(c.memory.f32(car + kSide), r.after);
    }
}

TEST_F(DriveSteer, ANegativeLaneByteDecaysThePushAndLiftsTheReturnLimit) {
    c.place(car, 2, 4.0f, 5.0f, 10.0f);
    struct Row {
        std::uint8_t give_up;
        float after;
    } rows[] = {{0x80, 0.5f}, {0x00, 0.875f}};  // 1 x 0.5, or held to 1 - 0.125
    for (const Row& r : rows) {
        c.memory.put8(car + 640, r.give_up);
        c.memory.putf(p + 616, 4.5f);  // the player to the right, within a lane
        c.memory.putf(car + kSide, 1.0f);
        c.t.lanes_47e110(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kSide), r.after) << int(r.give_up);
    }
}

TEST_F(DriveSteer, RacerOffsetReachesItsBiasInCappedStepsAndStopsOnIt) {
    c.memory.put32(0x80FB14, 1);
    c.memory.put8(car + 4, 0x20);
    c.memory.put32(car + 12, 0x4000000u);
    c.memory.putf(car + 3044, 0.0f);
    c.memory.putf(car + 2832, 1.0f);
    c.memory.putf(car + 3048, 1.0f);
    c.memory.putf(car + 3052, 0.0f);
    c.memory.putf(car + kSide, 0.0f);
    c.memory.putf(0x628064, 0.25f);
    const float want[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float w : want) {
        c.t.lanes_47e110(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kSide), w);
        EXPECT_LE(c.memory.f32(car + 3052), 0.25f);
    }
    // A zero bias: the step decays and the offset is scaled by the
    // return factor (0.5 / F, at most 0.75).
    c.memory.putf(car + 2832, 0.0f);
    c.memory.putf(car + 3052, 0.2f);
    c.t.lanes_47e110(car, DriveCourse::kSection, DriveCourse::kSpeed);
    EXPECT_EQ(c.memory.f32(car + kSide), 0.5f);
    EXPECT_EQ(c.memory.f32(car + 3052), 0.0f);
}

// The bias steps only for a racer in a race with racers and outside a
// change: a racer alone, or a spawned traffic car, keeps its offset and
// its step.
TEST_F(DriveSteer, OnlyARacerAmongRacersStepsTowardsItsBias) {
    struct Row {
        const char* what;
        u32 spawned, flags_a;
        float side, step;
    } rows[] = {
        {"a racer among racers", 1, 0x20, 0.25f, 0.25f},
        {"a racer alone", 0, 0x20, 0.0f, 0.2f},
        {"traffic among racers", 1, 0, 0.0f, 0.2f},
    };
    c.memory.putf(0x628064, 0.25f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(0x80FB14, r.spawned);
        c.memory.put32(car + 4, r.flags_a);
        c.memory.put32(car + 12, 0x4000000u);
        c.memory.putf(car + 3044, 0.0f);
        c.memory.putf(car + 2832, 1.0f);
        c.memory.putf(car + 3048, 1.0f);
        c.memory.putf(car + 3052, 0.2f);
        c.memory.putf(car + kSide, 0.0f);
        c.memory.putf(car + 616, 14.0f);  // far inside the road: no edge shift
        c.memory.putf(car + 612, -2.0f);
        c.t.lanes_47e110(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(c.memory.f32(car + kSide), r.side);
        EXPECT_EQ(c.memory.f32(car + 3052), r.step);
    }
}

// The tactic's side and target line on the open road (lines 0 to 5, edge
// margin 2) and on branch road 1 (groups 0 to 2 and 3 to 5, margin 1):
// which way the car moves, where the target line is held, and where a swing
// turns the move back.
TEST_F(DriveSteer, TacticSideTargetLineAndSwing) {
    const u32 t = p;
    struct Row {
        const char* why;
        u32 branch;
        std::int8_t g, e, hint, step;
        float target_left;
        bool swing;
        u32 result;
        std::int8_t line;
    } rows[] = {
        {"above the target: up", 0, 3, 2, -1, 2, 3.0f, false, 1, 4},
        {"below the target: down", 0, 1, 2, -1, 2, 3.0f, false, 1, 0},
        {"level, right of the target: up", 0, 2, 2, -1, 2, 3.0f, false, 1, 4},
        {"level, left of the target: down", 0, 2, 2, -1, 2, 5.0f, false, 1, 0},
        {"level, preferring its own low line: up", 0, 2, 2, 2, 2, 5.0f, false, 1, 4},
        {"level, preferring its own high line: down", 0, 3, 3, 3, 2, 3.0f, false, 1, 1},
        {"level, preferring a higher line: up", 0, 2, 2, 4, 2, 5.0f, false, 1, 4},
        {"level, preferring a lower line: down", 0, 2, 2, 1, 2, 3.0f, false, 1, 0},
        {"up past the top: held", 0, 5, 4, -1, 2, 3.0f, false, 1, 5},
        {"up past the top, swinging near it", 0, 5, 4, -1, 2, 3.0f, true, 1, 2},
        {"up past the top, swinging from the margin", 0, 5, 3, -1, 3, 3.0f, true, 1, 5},
        {"down past the bottom: held", 0, 0, 1, -1, 2, 3.0f, false, 1, 0},
        {"down past the bottom, swinging near it", 0, 0, 1, -1, 2, 3.0f, true, 1, 3},
        {"down past the bottom, swinging from the margin", 0, 1, 2, -1, 3, 3.0f, true, 1, 0},
        {"down swinging past the top: held there", 0, 0, 1, -1, 5, 3.0f, true, 1, 5},
        {"up below line 0", 0, -2, -3, -1, 2, 3.0f, false, 0, 0x77},
        {"as far apart as the step", 0, 0, 2, -1, 2, 3.0f, false, 0, 0x77},
        {"branch, low group, up past its top", 1, 2, 1, -1, 4, 3.0f, false, 1, 2},
        {"branch, low group, swinging at its top", 1, 2, 2, -1, 4, 3.0f, true, 1, 0},
        {"branch, high group, down past its bottom", 1, 3, 4, -1, 4, 3.0f, false, 1, 3},
        {"branch, high group, swinging at its bottom", 1, 3, 3, -1, 4, 5.0f, true, 1, 5},
    };
    for (const Row& r : rows) {
        c.memory.put32(car + 92, r.branch);
        c.memory.put8(car + 3122, static_cast<std::uint8_t>(r.g));
        c.memory.put8(t + 3122, static_cast<std::uint8_t>(r.e));
        c.memory.putf(t + 616, r.target_left);
        c.memory.put8(car + 3120, 0x77);
        EXPECT_EQ(c.t.tactic_4743b0(car, t, r.hint, r.step, r.swing, false, false), r.result) << r.why;
        EXPECT_EQ(static_cast<std::int8_t>(c.memory.u8(car + 3120)), r.line) << r.why;
        if (r.result != 0) {
            const int apart = r.line > r.g ? r.line - r.g : r.g - r.line;
            EXPECT_EQ(c.memory.f32(car + 3048), 1.0f + 0.5f * static_cast<float>(apart)) << r.why;
        }
    }
}

TEST_F(DriveSteer, TacticMarksATargetFasterByMoreThanTheMargin) {
    const u32 t = p;
    c.memory.put8(car + 3122, 3);
    c.memory.put8(t + 3122, 2);
    for (const float speed : {10.5f, 10.75f}) {
        c.memory.put32(car + 12, 0x5A);  // other flags, which the mark keeps
        c.memory.putf(car + 452, 10.0f);
        c.memory.putf(t + 452, speed);
        // The line 2 above the target's (4, one from the car's 3: rate 1.5),
        // and the mark when asked and the target is faster by more than the
        // margin; the line's fields hold other values first.
        c.memory.put8(car + 3120, 0x77);
        c.memory.putf(car + 3048, 99.0f);
        {
            const GuestDiff diff = steer_diff(c);
            EXPECT_EQ(c.t.tactic_4743b0(car, t, -1, 2, false, true, false), 1u);
            GuestWrites w;
            w.u8(car + 3120, 4).f32(car + 3048, 1.5f);
            if (speed > 10.5f) w.u32(car + 12, 0x1000000u | 0x5A);
            EXPECT_TRUE(diff.wrote(w)) << speed;
        }
        // Without the flag asked, never.
        c.memory.put8(car + 3120, 0x77);
        c.memory.putf(car + 3048, 99.0f);
        c.memory.put32(car + 12, 0x5A);
        const GuestDiff diff = steer_diff(c);
        EXPECT_EQ(c.t.tactic_4743b0(car, t, -1, 2, false, false, false), 1u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(car + 3120, 4).f32(car + 3048, 1.5f))) << speed;
    }
}

// The weave's step folded back into the group on branch road 1 and below
// line 0 on the open road (at position 30 the sine is about 0.219).
TEST_F(DriveSteer, TacticWeaveFoldsIntoTheBranchGroups) {
    const u32 t = p;
    c.memory.putf(t + 616, 3.0f);  // the car right of the target: up
    struct Row {
        u32 branch;
        std::int8_t g;
        float amplitude;
        std::int8_t line;
    } rows[] = {
        {1, 0, 10.0f, 0},   // 2 + 2 = 4 folds to 0
        {1, 0, -15.0f, 1},  // 2 - 3 = -1 folds to 1
        {1, 3, 10.0f, 3},   // 5 + 2 = 7 folds to 3
        {1, 3, -15.0f, 4},  // 5 - 3 = 2 folds to 4
        {0, 0, -15.0f, 1},  // 2 - 3 = -1 folds to 1
    };
    for (const Row& r : rows) {
        c.memory.put32(car + 92, r.branch);
        c.memory.put8(car + 3122, static_cast<std::uint8_t>(r.g));
        c.memory.put8(t + 3122, static_cast<std::uint8_t>(r.g));
        c.memory.putf(0x6281EC, r.amplitude);
        c.memory.put8(car + 15, 0);
        EXPECT_EQ(c.t.tactic_4743b0(car, t, -1, 2, false, false, true), 1u);
        EXPECT_EQ(static_cast<std::int8_t>(c.memory.u8(car + 3120)), r.line) << r.branch << " " << r.amplitude;
        const int apart = r.line > r.g ? r.line - r.g : r.g - r.line;
        EXPECT_EQ(c.memory.f32(car + 3048), 1.0f + (0.25f + 0.5f * static_cast<float>(apart)))
            << r.branch << " " << r.amplitude;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
