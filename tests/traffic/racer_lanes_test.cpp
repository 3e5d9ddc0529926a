// A rival racer's lane choice on the traffic course: the start gate, the
// plan without cars around, the lane costs of the cars ahead and the walk
// that stops before a costly lane, the lane ends of both course types, the
// partner's lane, the tactic against the player by its distance, and a lane
// step that would leave its lane table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "support/guest_ranges.h"
#include "support/traffic_drive.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::DriveCourse;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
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
    for (u32 o = kRate; o < kPlan + 8; ++o) c.memory.put8(car + o, 0xA5);  // the costs, plan and lane bytes
    c.memory.put32(car + kFlagsC, 0xFFFFFFFFu);
    c.memory.putf(car + kBias, 3.0f);
    c.memory.putf(car + kRate, 3.0f);
    plan(4);
    // Every writable guest byte but the scratch stack's.
    const GuestDiff diff = GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
        velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
    run();
    EXPECT_TRUE(diff.wrote(GuestWrites()));
    EXPECT_EQ(c.count(0x450380), 0u);
}

TEST_F(RacerLanes, WithoutCarsThePlanStaysAndTheLaneMovesOneLaneAPass) {
    plan(4);
    c.memory.put32(car + kFlagsC, 0x4800u);
    // What the pass clears holds other values first: the bias, the merge
    // count and the six lane costs.
    c.memory.putf(car + kBias, 3.0f);
    c.memory.put8(car + 3123, 0xA5);
    for (u32 k = 0; k < 6; ++k) c.memory.putf(car + kCosts + 4 * k, 9.0f);
    {
        const GuestDiff diff = GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
            velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
        run();
        // The plan stays 4; the lane moves one lane, the car at x 4 from
        // the new lane's centre line at x 3; flags C lose bits 11 and 14
        // and take the order condition (bit 27); the bias, the merges and
        // the costs cleared, the line rate 1.
        GuestWrites w;
        w.u8(car + kLane, 3).f32(car + kSide, -1.0f).u32(car + kFlagsC, 0x8000000u).f32(car + kRate, 1.0f);
        w.f32(car + kBias, 0.0f).u8(car + 3123, 0);
        for (u32 k = 0; k < 6; ++k) w.f32(car + kCosts + 4 * k, 0.0f);
        EXPECT_TRUE(diff.wrote(w));
    }
    run();
    EXPECT_EQ(lane(), 4);
    run();
    EXPECT_EQ(lane(), 4);
    for (u32 k = 0; k < 6; ++k) EXPECT_EQ(c.memory.f32(car + kCosts + 4 * k), 0.0f) << k;
    // A plan of no lane leaves the lane.
    plan(-1);
    run();
    EXPECT_EQ(plan(), -1);
    EXPECT_EQ(lane(), 4);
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
        {"a plan of no lane is not walked", -1, 2, {2, 4}, -1, 2},
        {"without a current lane the plan is not walked", 4, -1, {4}, 4, 0},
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
    const struct {
        std::int8_t before, after;
        u32 bits;
    } starts[] = {{3, 4, 0x80000}, {1, 1, 0}, {4, 4, 0}};
    for (const auto& r : starts) {
        racer(car, 2, 0.0f);
        c.memory.put32(car + 92, 1);
        c.memory.put16(car + 100, 3);
        plan(r.before);
        c.memory.put32(car + kFlagsB, 0);
        run();
        EXPECT_EQ(plan(), r.after) << int(r.before);
        EXPECT_EQ(c.bits(car + kFlagsB) & 0x380000u, r.bits) << int(r.before);
    }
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
    // A slot past the works names no partner.
    c.memory.put8(partner + 4, 0);
    c.memory.put32(car + 3132, 32);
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
    const GuestDiff diff = GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
        velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
    run();
    // The pass's own words (the order condition, the line rate) and nothing
    // of the step: the lane and its offset stay.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(car + kFlagsC, 0x8000000u).f32(car + kRate, 1.0f)));
}

// With the plan unchanged by the cost pass, the tactic against the player
// (+12 bit 0x200000) steps from the current lane toward the player by its
// distance d, with no weave: 4 lanes when the car is more than 2 sections
// behind, 2 lanes from 5 to 9 ahead, none beyond. d is the difference of
// the two course positions: the car's at section 20, the player's section
// sets it. The works' own first words (event slots, flags) play no part. A
// weave would add its sine step (amplitude 10) to the line.
TEST_F(RacerLanes, TheTacticAgainstThePlayerStepsByItsDistanceWithoutAWeave) {
    const struct {
        std::int16_t player_section;  // d = 20 - this
        std::int8_t plan;
        float rate;
    } rows[] = {
        {30, 5, 3.0f},  // d = -10: four lanes
        {23, 5, 3.0f},  // d = -3
        {13, 3, 2.0f},  // d = 7: two lanes
        {15, 3, 2.0f},  // d = 5
        {11, 3, 2.0f},  // d = 9
        {10, 2, 1.0f},  // d = 10: no tactic, the plan stays, the rate its plain one
    };
    c.memory.putf(0x6281EC, 10.0f);
    c.memory.putf(c.kPlayer + 616, 3.0f);
    c.memory.put8(c.kPlayer + kCurrent, 1);
    for (const auto& r : rows) {
        racer(car, 2, 0.0f);
        c.memory.put8(car + kCurrent, 1);
        c.memory.put32(car + kFlagsC, 0x200000u);
        c.memory.put32(c.kPlayer + kFlagsC, 0x200000u);
        c.memory.put16(c.kPlayer + 100, static_cast<std::uint16_t>(r.player_section));
        c.memory.putf(car + kRate, 7.0f);
        plan(2);
        run();
        EXPECT_EQ(plan(), r.plan) << r.player_section;
        EXPECT_EQ(c.memory.f32(car + kRate), r.rate) << r.player_section;
    }
}

// Within 4 sections of the player the tactic against it swings or weaves:
// it weaves more than W ahead of the player, else it marks the racer as
// slower (+12 bit 24) when the player is half a speed unit faster, unless
// the two are level and within the right room. Past 4 and up to 9 it steps
// two lanes without either.
TEST_F(RacerLanes, NearThePlayerTheTacticWeavesOrMarksTheRacerSlower) {
    const struct {
        const char* what;
        std::int16_t player_section;  // d = 20 - this
        float p_z, room;
        bool slower;
    } rows[] = {
        {"2 ahead, 5 from the player: the weave", 18, -5.0f, -2.0f, false},
        {"2 ahead, 1 from the player", 18, -1.0f, -2.0f, true},
        {"4 ahead, 1 from the player", 16, -1.0f, -2.0f, true},
        {"5 ahead, 1 from the player", 15, -1.0f, -2.0f, false},
        {"level with the player", 18, 0.0f, -2.0f, true},
        {"level, within the room", 18, 0.0f, 1.0f, false},
        {"half a unit from the player, within the room", 18, -0.5f, 1.0f, true},
    };
    c.memory.putf(0x6281EC, 10.0f);
    c.memory.put8(c.kPlayer + kCurrent, 1);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.putf(0x5B43A8, r.room);
        racer(car, 2, 0.0f);
        c.place(c.kPlayer, 2, 4.0f, r.p_z, 11.0f);
        c.memory.put16(c.kPlayer + 100, static_cast<std::uint16_t>(r.player_section));
        c.memory.put8(car + kCurrent, 1);
        c.memory.put32(car + kFlagsC, 0x200000u | 0x1000000u);
        plan(2);
        run();
        EXPECT_EQ(c.bits(car + kFlagsC) & 0x1000000u, r.slower ? 0x1000000u : 0u);
    }
    // 5 ahead and 5 from the player: two lanes down from the player's line,
    // swung up off the lowest, and no weave.
    c.memory.putf(0x5B43A8, -2.0f);
    racer(car, 2, 0.0f);
    c.place(c.kPlayer, 2, 4.0f, -5.0f, 11.0f);
    c.memory.put16(c.kPlayer + 100, 15);
    c.memory.put8(car + kCurrent, 1);
    c.memory.put32(car + kFlagsC, 0x200000u);
    plan(2);
    run();
    EXPECT_EQ(plan(), 3);
    // Without a player no tactic runs: the plan and the rate stay.
    c.memory.put32(0x799D18, 0);
    racer(car, 2, 0.0f);
    c.memory.put8(car + kCurrent, 1);
    c.memory.put32(car + kFlagsC, 0x200000u);
    plan(2);
    run();
    EXPECT_EQ(plan(), 2);
    EXPECT_EQ(c.memory.f32(car + kRate), 1.0f);
}

// The pass and block tactic (+12 bit 9), from one behind the player to 7
// ahead of it while faster than K[0x5B43EC] (here 5): closing on the player
// slowly (by less than 0.5) from more than W away takes the player's line;
// else, beyond the right room, the block bit 10 takes the player's line
// too, and without it the lane past the player's. The rate grows with the
// lanes crossed and the nearness (8 - d; d + 8 for a block), and on the
// player's line the bias aims at the player.
TEST_F(RacerLanes, ThePassAndBlockTacticTakesOrPassesThePlayersLine) {
    const struct {
        const char* what;
        std::int16_t player_section;  // d = 20 - this
        float p_z, p_speed, room;
        u32 block;
        std::int8_t p_line, after;
        float rate, bias;
        u32 bits;
        float speed = 10.0f;
    } rows[] = {
        {"closing slowly: the player's line", 18, -5.0f, 10.25f, -2.0f, 0, 4, 4, 2.5f, 0.0f, 0x800},
        {"closing at 0.5: past it", 18, -5.0f, 10.5f, -2.0f, 0, 4, 5, 2.5f, 0.0f, 0x800},
        {"level speeds: past it", 18, -5.0f, 10.0f, -2.0f, 0, 4, 5, 2.5f, 0.0f, 0x800},
        {"closing slowly from within W: past it", 18, -1.5f, 10.25f, -2.0f, 0, 4, 5, 2.5f, 0.0f, 0x800},
        {"within the right room: nothing", 18, -1.5f, 10.25f, 2.0f, 0, 4, 2, 1.0f, 0.0f, 0},
        {"blocking: the player's line", 18, -5.0f, 10.75f, -2.0f, 0x400, 4, 4, 6.0f, 0.0f, 0x4000},
        {"on the player's line: past its right", 18, -5.0f, 10.75f, -2.0f, 0, 2, 3, 1.0f, 0.0f, 0x800},
        {"closing slowly on the current line: the bias", 18, -5.0f, 10.25f, -2.0f, 0, 2, 2, 1.0f, -1.0f, 0x800},
        {"7 ahead", 13, -5.0f, 10.25f, -2.0f, 0, 4, 4, 1.25f, 0.0f, 0x800},
        {"8 ahead: nothing", 12, -5.0f, 10.25f, -2.0f, 0, 4, 2, 1.0f, 0.0f, 0},
        {"1 behind", 21, -5.0f, 10.25f, -2.0f, 0, 4, 4, 3.25f, 0.0f, 0x800},
        {"2 behind: nothing", 22, -5.0f, 10.25f, -2.0f, 0, 4, 2, 1.0f, 0.0f, 0},
        {"at the least speed: nothing", 18, -5.0f, 5.25f, -2.0f, 0, 4, 2, 1.0f, 0.0f, 0, 5.0f},
    };
    c.memory.putf(0x5B43EC, 5.0f);
    c.memory.putf(0x6280F0, 1.0f);
    c.memory.putf(car + 3028, 1.0f);
    c.memory.putf(car + 3032, 1.0f);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.putf(0x5B43A8, r.room);
        racer(car, 2, 0.0f, r.speed);
        c.place(c.kPlayer, 2, 3.0f, r.p_z, r.p_speed);
        c.memory.put8(c.kPlayer + kCurrent, static_cast<std::uint8_t>(r.p_line));
        c.memory.put16(c.kPlayer + 100, static_cast<std::uint16_t>(r.player_section));
        c.memory.put32(car + kFlagsC, 0x200u | r.block);
        plan(2);
        run();
        EXPECT_EQ(plan(), r.after);
        EXPECT_EQ(c.memory.f32(car + kRate), r.rate);
        EXPECT_EQ(c.memory.f32(car + kBias), r.bias);
        EXPECT_EQ(c.bits(car + kFlagsC) & 0x4800u, r.bits);
    }
    // Without a player neither.
    c.memory.put32(0x799D18, 0);
    racer(car, 2, 0.0f);
    c.memory.put32(car + kFlagsC, 0x200u);
    plan(2);
    run();
    EXPECT_EQ(plan(), 2);
    EXPECT_EQ(c.bits(car + kFlagsC) & 0x4800u, 0u);
}

TEST_F(RacerLanes, OnTheForkTheSideAndTheBranchCodeNameThePlan) {
    c.branch_end = 300;
    c.memory.putf(0x5B445C, 7.0f);
    const struct {
        const char* why;
        std::int16_t section;
        u32 code;
        std::uint8_t side;
        u32 choice;
        std::int8_t before, after;
        u32 bits;  // +8 bits 2 and 5
        float rate;
    } rows[] = {
        {"late on branch 100, open: across to 4", 55, 100, 2, 1, 2, 4, 0x04, 7.0f},
        {"section 53 still flags the early move", 53, 100, 2, 1, 2, 4, 0x24, 7.0f},
        {"late on branch 100, closed: lane 1 and on", 55, 100, 2, 0, 3, 1, 0, 1.0f},
        {"late on branch 101: across to 1", 55, 101, 2, 2, 3, 1, 0x04, 7.0f},
        {"branch 101 with choice 1: lane 4 and on", 55, 101, 2, 1, 2, 4, 0, 1.0f},
        {"another code goes on, below 100 kept", 55, 99, 1, 0, 2, 2, 0, 1.0f},
        {"another code goes on, side 1 folds up", 55, 102, 1, 0, 1, 4, 0, 1.0f},
        {"another code goes on, side 0 folds down", 55, 102, 0, 0, 4, 1, 0, 1.0f},
        {"early on side 1: lane 3", 30, 100, 1, 0, 1, 3, 0x04, 1.0f},
        {"side 1 with choice 1: lane 4 and on", 30, 100, 1, 1, 2, 4, 0, 1.0f},
        {"section 37 is still early", 37, 100, 1, 0, 1, 3, 0x04, 1.0f},
        {"side 1 from section 38: across to 1", 38, 100, 1, 0, 3, 1, 0x24, 7.0f},
        {"early on side 0, open: lane 2", 30, 100, 0, 2, 4, 2, 0x04, 1.0f},
        {"side 0 from section 38: across to 4", 45, 100, 0, 2, 2, 4, 0x24, 7.0f},
        {"side 0, closed: lane 1 and on", 45, 100, 0, 0, 4, 1, 0, 1.0f},
        {"side 3 goes on", 30, 100, 3, 2, 2, 2, 0, 1.0f},
    };
    for (const auto& r : rows) {
        racer(car, 2, 0.0f);
        c.memory.put32(car + 92, 1);
        c.memory.put32(car + 96, r.code);
        c.memory.put16(car + 100, static_cast<std::uint16_t>(r.section));
        c.memory.put8(car + 7, r.side);
        c.memory.put32(car + kFlagsB, 0x26u);
        c.route = r.choice;
        plan(r.before);
        run();
        EXPECT_EQ(plan(), r.after) << r.why;
        EXPECT_EQ(c.bits(car + kFlagsB) & 0x26u, r.bits) << r.why;
        EXPECT_EQ(c.memory.f32(car + kRate), r.rate) << r.why;
    }
}

// Before a fork, with the follow flag set, an open fork takes the leading
// racer's plan, or with no leading car the first racer's; a car a player
// drives, or this car itself, lends nothing.
TEST_F(RacerLanes, BeforeAnOpenForkAFollowerTakesTheLeadersPlan) {
    constexpr u32 kRecords = 0x810000, kRanks = 0x810800;
    const u32 leader = DriveCourse::car(1), first = DriveCourse::car(2);
    const auto slot_of = [&](u32 work) { return static_cast<std::int32_t>(c.memory.u32(work)); };
    const struct {
        const char* why;
        bool records;
        std::int32_t leader_slot;  // the leading racer record's slot
        std::int32_t rank_index;   // the first rank entry's racer, -2 for no entry
        std::int32_t first_slot;
        std::int8_t after;
    } rows[] = {
        {"no racer records: the player leads", false, 0, -2, 0, 3},
        {"the leading racer's car", true, slot_of(leader), -2, 0, 5},
        {"a player-driven leader", true, 8, -2, 0, 3},
        {"no leading car, no rank entry", true, -1, -2, 0, 3},
        {"no leading car: the first racer's", true, -1, 1, slot_of(first), 0},
        {"the first racer is this car", true, -1, 1, slot_of(car), 3},
        {"the first rank is the player", true, -1, -1, 0, 3},
    };
    c.block(0x64E000, 0x1000);
    c.route = 2;
    c.memory.put8(leader + kPlan, 5);
    c.memory.put8(first + kPlan, 0);
    for (const auto& r : rows) {
        racer(car, 2, 70.0f);
        c.memory.put8(car + 3126, 1);
        c.memory.put32(car + kFlagsB, 0);
        c.memory.put32(0x80FB00, r.records ? kRecords : 0);
        c.memory.put32(0x64E190, 0);
        c.memory.put32(kRecords + 76, static_cast<u32>(r.leader_slot));
        c.memory.put32(kRecords + 160 + 76, static_cast<u32>(r.first_slot));
        c.memory.put32(0x80FB2C, r.rank_index == -2 ? 0 : 1);
        c.memory.put32(0x80FB1C, kRanks);
        c.memory.put32(kRanks + 16, static_cast<u32>(r.rank_index));
        plan(3);
        run();
        EXPECT_EQ(plan(), r.after) << r.why;
        EXPECT_EQ(c.bits(car + kFlagsB) & 0x12u, 0x12u) << r.why;
    }
}

// A point to aim at, ahead of the car and within K[0x628100] of its lane's
// centre line, sets the offset and ends the pass: the lane stays.
TEST_F(RacerLanes, APointAheadNearTheLaneIsAimedAt) {
    constexpr u32 kPoint = 0x104000;
    const struct {
        const char* why;
        float x, z;
        bool aimed;
    } rows[] = {
        {"ahead, within reach", 2.25f, 5.0f, true},
        {"ahead, on the other side", 1.75f, 5.0f, true},
        {"ahead, as far as the reach", 2.5f, 5.0f, false},
        {"behind", 2.25f, -5.0f, false},
    };
    for (const auto& r : rows) {
        racer(car, 2, 0.0f);
        c.putv(kPoint, r.x, 0.0f, r.z);
        c.putv(car + 3148, 0.0f, 0.0f, 1.0f);
        c.memory.put32(car + 3144, kPoint);
        c.memory.put32(car + kFlagsB, 0x10u);
        c.memory.putf(car + kOffsetA, 3.0f);
        c.memory.putf(car + kOffsetB, 3.0f);
        plan(4);
        run();
        EXPECT_EQ((c.bits(car + kFlagsB) & 0x10u) != 0, r.aimed) << r.why;
        EXPECT_EQ(lane(), r.aimed ? 2 : 3) << r.why;
        if (r.aimed) {
            EXPECT_EQ(c.memory.f32(car + kOffsetB), 2.0f - r.x) << r.why;
            EXPECT_EQ(c.memory.f32(car + kOffsetA), 0.0f) << r.why;
        }
    }
    // Off the lane table there is no offset to aim by.
    c.memory.put16(DriveCourse::main_table(2), 0);
    racer(car, 2, 0.0f);
    c.memory.put32(car + kFlagsB, 0);
    c.putv(kPoint, 2.25f, 0.0f, 5.0f);
    run();
    EXPECT_EQ(c.bits(car + kFlagsB) & 0x10u, 0u);
}

// The rival-race object's look-ahead reads the racing-line table's hint at
// the section the speed reaches; the second table when the road is split
// and the car is on the right half; no hint falls back to the curvature.
TEST_F(RacerLanes, TheRacingLineHintAtTheSectionAheadSetsThePlan) {
    constexpr u32 kRace = 0x810900, kLines = 0x800DA8;
    const auto hint = [&](u32 table, u32 section, std::uint16_t word) {
        c.memory.put16(kLines + 4144 * table + 4 + 6 * section + 4, word);
    };
    const struct {
        const char* why;
        std::uint8_t race_bits;
        u32 split;
        std::int8_t current;
        float speed;
        std::uint16_t count;
        std::int8_t after;
        std::uint8_t table;
    } rows[] = {
        {"table 0 at section 30", 1, 0, 3, 10.0f, 120, 1, 0},
        {"the speed picks the section", 1, 0, 3, 5.0f, 120, 4, 0},
        {"split, right half: table 1", 1, 1, 3, 10.0f, 120, 5, 1},
        {"split, left half: table 0", 1, 1, 2, 10.0f, 120, 1, 0},
        {"section beyond the table's count", 1, 0, 3, 10.0f, 30, 3, 0},
        {"no hint on that point", 1, 0, 3, 0.0f, 120, 3, 0},
        {"no look-ahead without bit 0", 2, 0, 3, 10.0f, 120, 3, 9},
    };
    for (u32 t = 0; t < 2; ++t) {
        c.memory.put16(kLines + 4144 * t, 0x4F53);
    }
    hint(0, 30, 1u << 13);
    hint(0, 25, 4u << 13);
    hint(0, 20, (2u << 13) | 0x1000u);
    hint(1, 30, 5u << 13);
    c.memory.put32(0x80FB0C, kRace);
    for (const auto& r : rows) {
        racer(car, 2, 0.0f, r.speed);
        c.memory.put8(car + kCurrent, static_cast<std::uint8_t>(r.current));
        c.memory.put8(kRace + 48, r.race_bits);
        c.memory.put8(car + 3138, 9);
        for (u32 t = 0; t < 2; ++t) c.memory.put16(kLines + 4144 * t + 2, r.count);
        c.split = r.split;
        plan(3);
        run();
        EXPECT_EQ(plan(), r.after) << r.why;
        EXPECT_EQ(c.memory.u8(car + 3138), r.table) << r.why;
    }
}

// Bit 27 of +12 stays set unless the rival-race object asks for the order
// and the race order value lies between 0 and the racer record's key.
TEST_F(RacerLanes, TheOrderConditionFollowsTheRaceOrderValue) {
    constexpr u32 kRace = 0x810900, kRecords = 0x810000;
    const struct {
        std::uint8_t race_bits;
        u32 order, key;
        bool set;
    } rows[] = {
        {0x08, 5, 10, false}, {0x10, 5, 10, false}, {0x08, 0, 10, true},
        {0x08, 10, 10, true}, {0x08, 9, 10, false}, {0x04, 5, 10, true},
    };
    c.memory.put32(0x80FB0C, kRace);
    c.memory.put32(0x80FB00, kRecords);
    c.memory.put8(car + 3128, 1);
    for (const auto& r : rows) {
        c.memory.put8(kRace + 48, r.race_bits);
        c.answer(0x495880, r.order);
        c.memory.put32(kRecords + 160 + 152, r.key);
        c.memory.put32(kRecords + 152, 0);
        c.memory.put32(car + kFlagsC, 0);
        run();
        EXPECT_EQ((c.bits(car + kFlagsC) & 0x8000000u) != 0, r.set)
            << int(r.race_bits) << " " << r.order << " " << r.key;
    }
}

// Lanes of the main road whose point at the car's section coincides with a
// lane nearer the middle are merged: they cost K[0x59943C] and a plan on
// one moves to the nearest free lane towards the middle.
TEST_F(RacerLanes, MergedLanesCostNoLaneAndPushThePlanInwards) {
    const struct {
        const char* why;
        std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> same;  // lane, the lane it lies on
        float radius;
        std::int8_t before, after;
        std::uint8_t bits;
    } rows[] = {
        {"1 on 2", {{1, 2}}, 1000.0f, 1, 2, 0x10},
        {"4 on 3", {{4, 3}}, 1000.0f, 4, 3, 0x02},
        {"0 on 2", {{0, 2}}, -0.1f, 3, 1, 0x20},
        {"0 on 1", {{0, 1}}, -0.1f, 3, 1, 0x20},
        {"0 and 1 on 2", {{0, 2}, {1, 2}}, -0.1f, 3, 2, 0x30},
        {"5 on 3", {{5, 3}}, 0.1f, 2, 4, 0x01},
        {"5 on 4", {{5, 4}}, 0.1f, 2, 4, 0x01},
        {"5 and 4 on 3", {{5, 3}, {4, 3}}, 0.1f, 2, 3, 0x03},
        {"none", {}, 1000.0f, 1, 1, 0x00},
    };
    for (const auto& r : rows) {
        for (const auto& [lane, twin] : r.same)
            c.point(DriveCourse::main_table(lane), 20, static_cast<std::int16_t>(8 * twin), 160,
                    static_cast<std::uint16_t>(lane == 0 ? 0x8000 : 0));  // only the low 15 bits compare
        racer(car, 2, 0.0f);
        c.memory.putf(car + kRadius, r.radius);
        plan(r.before);
        run();
        EXPECT_EQ(c.memory.u8(car + 3123), r.bits) << r.why;
        EXPECT_EQ(plan(), r.after) << r.why;
        for (u32 k = 0; k < 6; ++k)
            EXPECT_EQ(c.memory.f32(car + kCosts + 4 * k), ((r.bits >> (5 - k)) & 1u) != 0 ? 999.0f : 0.0f)
                << r.why << " lane " << k;
        for (u32 lane = 0; lane < 6; ++lane) c.LaneCourse::table(DriveCourse::main_table(lane), 120, static_cast<std::int16_t>(8 * lane));
    }
}

// The walk over the cars around: two behind in "behind" mode, this car,
// then the cars ahead until one lies beyond K[0x6282CC]. Each car's weight
// (speed difference times the distance left, K[0x628244] for a car in state
// 0..2) raises its lane, the lane its course position moves to and the
// lanes that share that lane's point.
TEST_F(RacerLanes, TheCarsAroundRaiseTheirLanesCosts) {
    struct Car {
        bool behind;
        std::int8_t lane, course_lane;
        float speed, distance;
        u32 state = 0;
        bool player = false;
    };
    const struct {
        const char* why;
        std::vector<Car> cars;  // in course order
        u32 tactic;
        std::array<float, 6> costs;
    } rows[] = {
        {"a faster car close behind", {{true, 3, 3, 30.0f, 0.5f}}, 0, {0, 0, 0, 990, 0, 0}},
        {"a car behind beyond K[0x6281E8]", {{true, 3, 3, 30.0f, 1.0f}}, 0, {0, 0, 0, 0, 0, 0}},
        {"two behind", {{true, 1, 1, 30.0f, 0.5f}, {true, 4, 4, 30.0f, 0.5f}}, 0, {0, 990, 0, 0, 990, 0}},
        {"three behind: the walk starts two back",
         {{true, 0, 0, 30.0f, 0.5f}, {true, 1, 1, 30.0f, 0.5f}, {true, 4, 4, 30.0f, 0.5f}}, 0, {0, 990, 0, 0, 990, 0}},
        {"a slower car ahead", {{false, 3, 3, 10.0f, 5.0f}}, 0, {0, 0, 0, 900, 0, 0}},
        {"a faster car ahead", {{false, 3, 3, 30.0f, 5.0f}}, 0, {0, 0, 0, 0, 0, 0}},
        {"a slower car at the far end", {{false, 3, 3, 10.0f, 49.5f}}, 0, {0, 0, 0, 100, 0, 0}},
        {"a car beyond the far end ends the walk",
         {{false, 3, 3, 10.0f, 60.0f}, {false, 4, 4, 10.0f, 5.0f}}, 0, {0, 0, 0, 0, 0, 0}},
        {"state 3 is not scaled", {{false, 3, 3, 10.0f, 5.0f, 3}}, 0, {0, 0, 0, 450, 0, 0}},
        {"moving to the next lane", {{false, 3, 4, 10.0f, 5.0f}}, 0, {0, 0, 0, 900, 900, 0}},
        {"moving to the lane below", {{false, 3, 2, 10.0f, 5.0f}}, 0, {0, 0, 900, 900, 0, 0}},
        {"two lanes off counts once", {{false, 3, 5, 10.0f, 5.0f}}, 0, {0, 0, 0, 900, 0, 0}},
        {"a player close in speed ends the walk while passing",
         {{false, 3, 3, 20.25f, 5.0f, 0, true}, {false, 4, 4, 10.0f, 7.0f}}, 0x200, {0, 0, 0, 0, 0, 0}},
        {"a player close in speed counts without a pass",
         {{false, 3, 3, 20.25f, 5.0f, 0, true}, {false, 4, 4, 10.0f, 7.0f}}, 0, {0, 0, 0, 0, 860, 0}},
        {"a player apart in speed counts",
         {{false, 3, 3, 19.0f, 5.0f, 0, true}, {false, 4, 4, 10.0f, 7.0f}}, 0x400, {0, 0, 0, 90, 860, 0}},
        {"a player second ahead does not end it",
         {{false, 1, 1, 10.0f, 5.0f}, {false, 3, 3, 20.25f, 6.0f, 0, true}, {false, 4, 4, 10.0f, 7.0f}}, 0x200,
         {0, 900, 0, 0, 860, 0}},
        {"the first car past this one is tested again",
         {{true, 0, 0, 30.0f, 0.5f}, {false, 3, 3, 20.25f, 5.0f, 0, true}, {false, 4, 4, 10.0f, 7.0f}}, 0x200,
         {990, 0, 0, 0, 0, 0}},
    };
    c.memory.putf(0x628244, 2.0f);
    for (const auto& r : rows) {
        racer(car, 2, 0.0f, 20.0f);
        plan(2);
        c.memory.put32(car + kFlagsC, r.tactic);
        std::vector<u32> behind, ahead;
        u32 i = 1;
        for (const Car& x : r.cars) {
            const u32 w = DriveCourse::car(i++);
            racer(w, x.lane, x.behind ? -5.0f : 5.0f + x.distance, x.speed);
            c.memory.put8(w + kLane, static_cast<std::uint8_t>(x.course_lane));
            c.memory.put32(w + 804, x.state);
            c.memory.put8(w + 4, x.player ? 1 : 0);
            c.table(car, w, x.distance);
            (x.behind ? behind : ahead).push_back(w);
        }
        // Course order: +788 to the car ahead, +792 to the car behind.
        std::vector<u32> order(behind);
        order.push_back(car);
        order.insert(order.end(), ahead.begin(), ahead.end());
        for (std::size_t k = 0; k < order.size(); ++k) {
            c.memory.put32(order[k] + 788, k + 1 < order.size() ? order[k + 1] : 0);
            c.memory.put32(order[k] + 792, k > 0 ? order[k - 1] : 0);
        }
        run();
        for (u32 k = 0; k < 6; ++k) EXPECT_EQ(c.memory.f32(car + kCosts + 4 * k), r.costs[k]) << r.why << " lane " << k;
        for (u32 w : order) c.memory.put8(w + 4, w == car ? 0x20 : 0);
    }
    // A lane whose point at the car's section is the costed lane's shares
    // its cost.
    const u32 x = DriveCourse::car(1);
    racer(car, 2, 0.0f, 20.0f);
    racer(x, 3, 5.0f, 10.0f);
    c.memory.put32(x + 804, 0);
    c.table(car, x, 5.0f);
    c.chain(788, {car, x});
    c.memory.put32(car + 792, 0);
    c.point(DriveCourse::main_table(0), 25, 24, 200, 0);
    run();
    EXPECT_EQ(c.memory.f32(car + kCosts), 900.0f);
    EXPECT_EQ(c.memory.f32(car + kCosts + 12), 900.0f);
    EXPECT_EQ(c.memory.f32(car + kCosts + 8), 0.0f);
}

// The choice when the plan's lane costs more than the threshold: the
// cheapest lane between plan and lane, else beyond the plan, else beyond
// the current lane; a lane no cheaper than the current one gives way to a
// cheaper neighbour of the current lane within three, else to the current
// lane itself.
TEST_F(RacerLanes, ACostlyPlanLooksOnBothSidesThenNearTheCurrentLane) {
    // Costs by the speed of a car ahead at distance 5: (20 - v) x 45, all
    // above the threshold and none above the walk's limit of 40.
    constexpr float kFree = 30.0f, kH = 19.75f, kX = 19.5f, kY = 19.25f;
    const struct {
        const char* why;
        std::int8_t plan, current;
        std::array<float, 6> speeds;  // a car ahead in each lane
        float radius;                 // keeps or sets the plan
        std::int8_t after;
    } rows[] = {
        {"beyond the plan", 4, 2, {kFree, kFree, kH, kH, kH, kFree}, 1000.0f, 5},
        {"beyond the current lane", 4, 2, {kFree, kFree, kH, kH, kH, kH}, 1000.0f, 1},
        {"beyond the current lane, upwards", 1, 3, {kH, kH, kH, kH, kFree, kFree}, 1000.0f, 4},
        {"a neighbour of the current lane", 5, 0, {kX, kH, kH, kH, kH, kY}, 0.1f, 1},
        {"no neighbour cheaper, lower side dearer", 3, 2, {kH, kH, kH, kX, kX, kX}, 1000.0f, 2},
        {"no neighbour cheaper, upper side dearer", 2, 3, {kX, kX, kX, kH, kH, kH}, 1000.0f, 3},
        {"all alike", 3, 1, {kH, kH, kH, kH, kH, kH}, 1000.0f, 1},
    };
    c.memory.putf(0x5B4438, 40.0f);
    for (const auto& r : rows) {
        racer(car, r.current, 0.0f, 20.0f);
        plan(r.plan);
        c.memory.putf(car + kRadius, r.radius);
        std::vector<u32> chain{car};
        for (u32 k = 0; k < 6; ++k) {
            const u32 x = DriveCourse::car(k + 1);
            racer(x, static_cast<std::int8_t>(k), 5.0f, r.speeds[k]);
            c.memory.put32(x + 804, 3);
            c.table(car, x, 5.0f);
            chain.push_back(x);
        }
        for (std::size_t k = 0; k < chain.size(); ++k) c.memory.put32(chain[k] + 788, k + 1 < chain.size() ? chain[k + 1] : 0);
        c.memory.put32(car + 792, 0);
        run();
        EXPECT_EQ(plan(), r.after) << r.why;
        const std::int8_t toward = r.after > r.current ? 1 : (r.after < r.current ? -1 : 0);
        EXPECT_EQ(lane(), r.current + toward) << r.why;
    }
}

// In partner mode with 0x800000 the plan goes to the nearest lane the
// racer pass marked (a mark other than K[0x59943C]): outwards in turn from
// the current lane when it is the aim, else towards the aim first; the
// rate grows by K[0x628128] per lane crossed.
TEST_F(RacerLanes, KeepingAFreeLaneTakesTheNearestMarkedLane) {
    const struct {
        const char* why;
        std::int8_t plan, current;
        std::initializer_list<u32> marked;
        std::int8_t after;
        float rate;
    } rows[] = {
        {"at the aim: one up first", 2, 2, {1, 3}, 3, 1.125f},
        {"at the aim: then one down", 2, 2, {1, 4}, 1, 1.125f},
        {"at the aim: two up", 2, 2, {0, 4}, 4, 1.25f},
        {"at the aim: two down", 2, 2, {0}, 0, 1.25f},
        {"at the aim: three up", 2, 2, {5}, 5, 1.375f},
        {"at the aim: the current lane", 2, 2, {2, 3}, 2, 1.0f},
        {"at the aim: none marked", 2, 2, {}, 2, 1.0f},
        {"towards the aim first", 4, 2, {0, 3}, 3, 1.125f},
        {"towards the aim to the edge", 4, 2, {0, 5}, 5, 1.375f},
        {"then away from it", 4, 2, {0}, 0, 1.25f},
        {"towards a lower aim", 1, 3, {0, 5}, 0, 1.375f},
        {"away from a lower aim", 1, 3, {5}, 5, 1.25f},
        {"the current lane on the way", 4, 2, {2, 3}, 2, 1.0f},
        {"no current lane, no aim", -1, -1, {0}, -1, 1.0f},
    };
    for (const auto& r : rows) {
        racer(car, r.current, 0.0f);
        c.memory.put32(car + kFlagsC, 0x8020000u | 0x800000u);
        for (u32 k = 0; k < 6; ++k) c.memory.putf(car + 3080 + 4 * k, 999.0f);
        for (u32 k : r.marked) c.memory.putf(car + 3080 + 4 * k, 5.0f);
        plan(r.plan);
        run();
        EXPECT_EQ(plan(), r.after) << r.why;
        EXPECT_EQ(c.memory.f32(car + kRate), r.rate) << r.why;
    }
    // A partner a player drives lends no lane: the marked lane is kept.
    racer(car, 2, 0.0f);
    c.memory.put32(car + kFlagsC, 0x8020000u | 0x800000u | 0x40000u);
    c.memory.put32(car + 3132, c.memory.u32(c.kPlayer));
    for (u32 k = 0; k < 6; ++k) c.memory.putf(car + 3080 + 4 * k, k == 4 ? 5.0f : 999.0f);
    c.memory.put8(c.kPlayer + kCurrent, 0);
    plan(2);
    run();
    EXPECT_EQ(plan(), 4);
}

// With +8 bit 3 (a close car behind) and no pass or block move, a plan
// across to the side the racer keeps clear of becomes the current lane.
TEST_F(RacerLanes, AKeptSideHoldsTheCurrentLane) {
    const struct {
        float keep;
        std::int8_t plan;
        u32 tactic;
        std::int8_t after;
    } rows[] = {
        {-1.0f, 4, 0, 2}, {-1.0f, 1, 0, 1}, {1.0f, 1, 0, 2}, {0.0f, 1, 0, 2},
        {1.0f, 4, 0, 4},  {-1.0f, 4, 0x400, 4}, {-1.0f, 2, 0, 2},
        {std::nanf(""), 1, 0, 1},  // an offset that is no number keeps no side
    };
    for (const auto& r : rows) {
        racer(car, 2, 0.0f);
        c.memory.put32(car + kFlagsB, 8);
        c.memory.putf(car + 3044, r.keep);
        c.memory.put32(car + kFlagsC, r.tactic);
        plan(r.plan);
        run();
        EXPECT_EQ(plan(), r.after) << r.keep << " " << int(r.plan) << " " << r.tactic;
    }
    racer(car, 2, 0.0f);
    c.memory.put32(car + kFlagsB, 0);
    c.memory.putf(car + 3044, -1.0f);
    plan(4);
    run();
    EXPECT_EQ(plan(), 4) << "without bit 3";
}

// A racing-line hint that leaves the plan as it was lets the racing line's
// next two points, blended by the section fraction, set the lateral bias
// by their offset from the current lane.
TEST_F(RacerLanes, TheRacingLinePointsSetTheBias) {
    constexpr u32 kRace = 0x810900, kLines = 0x800DA8;
    const auto point = [&](u32 section, std::int16_t x, std::uint16_t word) {
        c.memory.put16(kLines + 4 + 6 * section, static_cast<std::uint16_t>(x));
        c.memory.put16(kLines + 4 + 6 * section + 4, word);
    };
    const struct {
        const char* why;
        std::uint8_t race_bits;
        std::uint16_t word21, word22;
        float bias;
    } rows[] = {
        {"both points, blended", 3, 0, 0, -1.25f},
        {"the first point alone", 3, 0, 0x1000, -0.5f},
        {"no first point", 3, 0x1000, 0, 0.0f},
        {"no point without bit 1", 1, 0, 0, 0.0f},
    };
    c.memory.put16(kLines, 0x4F53);
    c.memory.put16(kLines + 2, 120);
    c.memory.put32(0x80FB0C, kRace);
    point(30, 0, 2u << 13);  // the hint ahead: lane 2
    for (const auto& r : rows) {
        racer(car, 2, 0.0f);
        c.memory.putf(car + 3036, 0.25f);
        c.memory.put8(kRace + 48, r.race_bits);
        point(21, 20, r.word21);  // x 2.5
        point(22, 28, r.word22);  // x 3.5
        plan(2);
        run();
        EXPECT_EQ(plan(), 2) << r.why;
        EXPECT_EQ(c.memory.f32(car + kBias), r.bias) << r.why;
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
