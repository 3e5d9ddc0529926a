// A rival racer's lane choice on the traffic course: the start gate, the
// plan without cars around, the lane costs of the cars ahead and the walk
// that stops before a costly lane, the lane ends of both course types, the
// partner's lane, the tactic against the player by its distance, and a lane
// step that would leave its lane table.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/traffic_drive.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::DriveCourse;
using u32 = std::uint32_t;

constexpr u32 kFlagsB = 8, kFlagsC = 12, kLane = 102, kSide = 2824, kBias = 2832, kRate = 3048, kCosts = 3056,
              kPlan = 3120, kCurrent = 3122, kRadius = 2996, kOffsetA = 2816, kOffsetB = 2820;

struct RacerLanes : ::testing::Test {
    DriveCourse c;
    const u32 car = DriveCourse::car(0);

    RacerLanes() {
        c.countdown = 100;
        c.answer(0x450380, 7);
        c.memory.putf(0x5B4370, 0.0f);   // a free lane's cost
        c.memory.putf(0x5B4438, 1.0f);   // the walk's limit
        c.memory.putf(0x5B4444, 10.0f);  // the plain threshold
        c.memory.putf(0x628244, 1.0f);
        c.memory.putf(0x628178, 50.0f);
        c.memory.putf(0x62806C, 1.0f);
        c.memory.put8(car + 4, 0x20);
        racer(car, 2, 0.0f);
        c.memory.putf(car + kRadius, 1000.0f);  // a straight road keeps the plan
    }
    void racer(u32 work, std::int8_t lane, float z, float speed = 10.0f) {
        c.place(work, lane, 2.0f * lane, z, speed);
        c.memory.put8(work + kCurrent, static_cast<std::uint8_t>(lane));
    }
    void plan(std::int8_t p) { c.memory.put8(car + kPlan, static_cast<std::uint8_t>(p)); }
    std::int8_t plan() const { return static_cast<std::int8_t>(c.memory.u8(car + kPlan)); }
    std::int8_t lane() const { return static_cast<std::int8_t>(c.memory.u8(car + kLane)); }
    void run() { c.t.racer_lanes_47ad30(car); }
};

TEST_F(RacerLanes, NothingIsWrittenBeforeTheCountdownReachesItsStart) {
    c.countdown = 99;
    c.memory.put32(car + kFlagsC, 0xFFFFFFFFu);
    c.memory.putf(car + kBias, 3.0f);
    c.memory.putf(car + kRate, 3.0f);
    plan(4);
    run();
    EXPECT_EQ(c.bits(car + kFlagsC), 0xFFFFFFFFu);
    EXPECT_EQ(c.memory.f32(car + kBias), 3.0f);
    EXPECT_EQ(c.memory.f32(car + kRate), 3.0f);
    EXPECT_EQ(lane(), 2);
    EXPECT_EQ(c.count(0x450380), 0u);
}

TEST_F(RacerLanes, WithoutCarsThePlanStaysAndTheLaneMovesOneLaneAPass) {
    plan(4);
    c.memory.put32(car + kFlagsC, 0x4800u);
    run();
    EXPECT_EQ(plan(), 4);
    EXPECT_EQ(lane(), 3);
    // The car at x 4 from the new lane's centre line at x 3.
    EXPECT_EQ(c.memory.f32(car + kSide), -1.0f);
    EXPECT_EQ(c.bits(car + kFlagsC) & 0x4800u, 0u);
    EXPECT_EQ(c.memory.f32(car + kRate), 1.0f);
    run();
    EXPECT_EQ(lane(), 4);
    run();
    EXPECT_EQ(lane(), 4);
    for (u32 k = 0; k < 6; ++k) EXPECT_EQ(c.memory.f32(car + kCosts + 4 * k), 0.0f) << k;
}

TEST_F(RacerLanes, TheCurvatureAheadPicksTheOuterLanes) {
    const struct {
        float radius;
        std::int8_t before, after;
    } rows[] = {{-0.1f, 3, 0}, {0.1f, 2, 5}, {-10.0f, 4, 1}, {-10.0f, 2, 0}, {10.0f, 3, 5}, {10.0f, 1, 4},
                {100.0f, 5, 3}, {-100.0f, 0, 2}, {100.0f, 4, 4}};
    for (const auto& r : rows) {
        c.memory.putf(car + kRadius, r.radius);
        plan(r.before);
        racer(car, 2, 0.0f);
        run();
        EXPECT_EQ(plan(), r.after) << r.radius << " " << int(r.before);
    }
}

TEST_F(RacerLanes, ACostlyPlanMovesTowardTheCheapestLaneAsFarAsTheWalkAllows) {
    // Each car ahead at distance 5, 10 slower: cost 10 x (50 - 5) = 450.
    const struct {
        const char* why;
        std::int8_t plan, current;
        std::initializer_list<std::int8_t> lanes;
        std::int8_t after, lane_after;
    } rows[] = {
        {"cheapest lane between plan and lane", 4, 2, {2, 4}, 3, 3},
        {"the walk stops before a costly lane", 0, 4, {0, 2, 4}, 3, 3},
        {"no lane better than the current one", 4, 2, {4}, 2, 2},
        {"a cheap plan is kept", 4, 2, {1}, 4, 3},
    };
    for (const auto& r : rows) {
        DriveCourse& d = c;
        racer(car, r.current, 0.0f, 20.0f);
        plan(r.plan);
        std::vector<u32> chain{car};
        u32 i = 1;
        for (std::int8_t l : r.lanes) {
            const u32 x = DriveCourse::car(i++);
            racer(x, l, 5.0f, 10.0f);
            d.table(car, x, 5.0f);
            chain.push_back(x);
        }
        c.memory.put32(chain.back() + 788, 0);
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) c.memory.put32(chain[k] + 788, chain[k + 1]);
        run();
        EXPECT_EQ(plan(), r.after) << r.why;
        EXPECT_EQ(lane(), r.lane_after) << r.why;
        for (std::int8_t l : r.lanes) EXPECT_EQ(c.memory.f32(car + kCosts + 4 * l), 450.0f) << r.why;
    }
}

// Cars ahead whose lane bytes lie outside the six lanes (peers' and the
// game's own bytes alike) add no cost to any lane: the costs, the plan and
// the lane come out as with no car ahead at all.
TEST_F(RacerLanes, CarsOnLanesOutsideTheSixAddNoCost) {
    const auto outcome = [&](std::initializer_list<std::int8_t> lanes) {
        DriveCourse& d = c;
        racer(car, 2, 0.0f, 20.0f);
        plan(4);
        u32 previous = car, i = 1;
        for (std::int8_t l : lanes) {
            const u32 x = DriveCourse::car(i++);
            racer(x, l, 5.0f, 10.0f);
            d.table(car, x, 5.0f);
            c.memory.put32(previous + 788, x);
            previous = x;
        }
        c.memory.put32(previous + 788, 0);
        run();
        std::vector<u32> out;
        for (u32 k = 0; k < 6; ++k) out.push_back(c.bits(car + kCosts + 4 * k));
        out.push_back(static_cast<u32>(plan()));
        out.push_back(static_cast<u32>(lane()));
        return out;
    };
    const std::vector<u32> alone = outcome({});
    EXPECT_EQ(outcome({6, -1, 127, -128}), alone);
    EXPECT_NE(outcome({3}), alone) << "a car on a lane of the table does cost";
}

TEST_F(RacerLanes, TheWalkEndsAfterTwentyThreeCarsOfALoopingChain) {
    const u32 x = DriveCourse::car(1);
    racer(car, 2, 0.0f, 20.0f);
    racer(x, 2, 5.0f, 10.0f);
    c.table(car, x, 5.0f);
    c.memory.put32(car + 788, x);
    c.memory.put32(x + 788, x);  // a stale link to itself
    plan(4);
    run();
    EXPECT_EQ(c.memory.f32(car + kCosts + 8), 450.0f);
}

TEST_F(RacerLanes, LaneEndsOnBothCourseTypes) {
    c.branch_end = 300;
    const struct {
        u32 type;
        std::int16_t section;
        float radius;
        std::int8_t after;
        u32 bits;
    } rows[] = {
        {0, 3, -0.1f, 2, 0x100000}, {0, 3, 0.1f, 3, 0x200000}, {1, 240, -0.1f, 1, 0x100000},
        {1, 240, 0.1f, 4, 0x200000}, {0, 30, 0.1f, 5, 0},
    };
    for (const auto& r : rows) {
        racer(car, 2, 0.0f);
        c.memory.put32(car + 92, r.type);
        c.memory.put16(car + 100, static_cast<std::uint16_t>(r.section));
        c.memory.put32(car + kFlagsB, 0x300000u);
        c.memory.putf(car + kOffsetA, 1.0f);
        c.memory.putf(car + kOffsetB, 1.0f);
        c.memory.putf(car + kRadius, r.radius);
        run();
        EXPECT_EQ(plan(), r.after) << r.type << " " << r.section;
        EXPECT_EQ(c.bits(car + kFlagsB) & 0x380000u, r.bits) << r.type << " " << r.section;
        if (r.bits != 0) { EXPECT_EQ(c.memory.f32(car + kOffsetA) + c.memory.f32(car + kOffsetB), 0.0f); }
    }
    // The start of a branch road: the middle lanes move outwards.
    racer(car, 2, 0.0f);
    c.memory.put32(car + 92, 1);
    c.memory.put16(car + 100, 3);
    c.memory.put8(car + 7, 2);  // on neither side of the fork
    c.memory.putf(car + kRadius, -100.0f);
    plan(2);
    c.memory.put32(car + kFlagsB, 0);
    run();
    EXPECT_EQ(plan(), 1);
    EXPECT_EQ(c.bits(car + kFlagsB) & 0x380000u, 0x80000u);
}

TEST_F(RacerLanes, APartnerCarLendsItsLaneUnlessAPlayerDrivesIt) {
    const u32 partner = DriveCourse::car(3);
    racer(partner, 5, 30.0f);
    c.memory.put32(car + 3132, c.memory.u32(partner));
    c.memory.put32(car + kFlagsC, 0x8020000u | 0x40000u);
    plan(2);
    run();
    EXPECT_EQ(plan(), 5);
    c.memory.put8(partner + 4, 1);
    plan(2);
    run();
    EXPECT_EQ(plan(), 2);
}

TEST_F(RacerLanes, TheBranchPlanBeforeAForkIsMadeOnce) {
    const struct {
        u32 route, countdown;
        std::int8_t after;
    } rows[] = {{0, 100, 1}, {1, 100, 4}, {2, 100, 4}, {2, 101, 1}};
    for (const auto& r : rows) {
        racer(car, 2, 70.0f);  // 30 sections on lies beyond the main road's end
        c.route = r.route;
        c.countdown = r.countdown;
        c.memory.put32(car + kFlagsB, 0);
        plan(3);
        run();
        EXPECT_EQ(plan(), r.after) << r.route << " " << r.countdown;
        EXPECT_EQ(c.bits(car + kFlagsB) & 0x12u, 0x12u);
        // Made: the next pass keeps it and takes the racing line instead.
        plan(3);
        run();
        EXPECT_EQ(plan(), 3) << r.route;
    }
}

TEST_F(RacerLanes, ALaneStepOffTheTableLeavesTheLaneAndItsOffset) {
    c.memory.put16(DriveCourse::main_table(3), 0);
    c.memory.putf(car + kSide, 0.25f);
    plan(4);
    run();
    EXPECT_EQ(lane(), 2);
    EXPECT_EQ(c.memory.f32(car + kSide), 0.25f);
}

// With the plan unchanged by the cost pass, the tactic against the player
// (+12 bit 0x200000) steps from the current lane toward the player by its
// distance d, with no weave: 4 lanes when the car is more than 2 sections
// behind, 2 lanes from 5 to 9 ahead, none beyond. The distance is taken
// over the two works as given: their +0, +8 and +12 words stand for the
// probe's type, position and key, so the player's +8 sets d here and its
// +12 is the car's, so that both lie on one stage. A weave would add its
// sine step (amplitude 10) to the line.
TEST_F(RacerLanes, TheTacticAgainstThePlayerStepsByItsDistanceWithoutAWeave) {
    const struct {
        u32 player_word;  // d = 50 - this
        std::int8_t plan;
        float rate;
    } rows[] = {
        {60, 5, 3.0f},  // d = -10: four lanes
        {43, 3, 2.0f},  // d = 7: two lanes
        {45, 3, 2.0f},  // d = 5
        {41, 3, 2.0f},  // d = 9
        {40, 2, 1.0f},  // d = 10: no tactic, the plan stays, the rate its plain one
    };
    c.memory.putf(0x6281EC, 10.0f);
    c.memory.putf(c.kPlayer + 616, 3.0f);
    c.memory.put8(c.kPlayer + kCurrent, 1);
    for (const auto& r : rows) {
        racer(car, 2, 0.0f);
        c.memory.put8(car + kCurrent, 1);
        c.memory.put32(car + kFlagsC, 0x200000u);
        c.memory.put32(c.kPlayer + kFlagsC, 0x200000u);
        c.memory.put32(c.kPlayer + 8, r.player_word);
        c.memory.putf(car + kRate, 7.0f);
        plan(2);
        run();
        EXPECT_EQ(plan(), r.plan) << r.player_word;
        EXPECT_EQ(c.memory.f32(car + kRate), r.rate) << r.player_word;
    }
}

TEST_F(RacerLanes, TheControlRowRunsTheLaneChoice) {
    plan(4);
    velora::platform::traffic_control_part(c.race, 0x47AD30, car, 0, 0);
    EXPECT_EQ(lane(), 3);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
