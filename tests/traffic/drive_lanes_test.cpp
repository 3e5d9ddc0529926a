// Lane choice and lane change on the traffic course: the decision's lane
// width rule and open-lane search, the occupancy and its average test, the
// 180 frames of a change and its ends, the sidestep rule's neighbours, the
// safety test's gaps and closed lanes, and chains that loop.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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
GuestDiff change_diff(const DriveCourse& c) {
    return GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

constexpr u32 kFlags = 3164, kRest = 2836, kSide = 2824, kLane = 102;
constexpr u32 kTotal = 2840, kFrame = 2896, kSinceChange = 0x804350;

// A change's length, its frame count and the frames since the last change
// hold other values than a start gives them, so that each write shows.
void before_a_start(DriveCourse& c, u32 car) {
    c.memory.put32(car + kRest, 0x3C3C);
    c.memory.put32(car + kTotal, 0x5A5A);
    c.memory.put16(car + kFrame, 0x1277);
    c.memory.put32(kSinceChange, 9);
}

// The whole difference of a start in `direction` (0: none) from flags 0.
GuestWrites start_writes(u32 car, u32 direction) {
    GuestWrites w;
    if (direction != 0)
        w.u32(car + kFlags, direction).u32(car + kRest, 180).u32(car + kTotal, 180).u16(car + kFrame, 0).u32(kSinceChange, 0);
    return w;
}

struct DriveLanes : ::testing::Test {
    DriveCourse c;
    const u32 car = DriveCourse::car(0);
    std::int8_t lane(u32 work) { return static_cast<std::int8_t>(c.memory.u8(work + kLane)); }
    u32 direction(u32 work) { return c.bits(work + kFlags) & 0x600u; }
};

TEST_F(DriveLanes, DecisionStartsNoChangeWithinOneLaneWidth) {
    // Lane 2's coordinate is 4; the car wishes to stay there.
    struct Row {
        float left;
        u32 flag;
    } rows[] = {{6.0f, 0}, {2.0f, 0}, {4.0f, 0}, {6.5f, 0x200}, {1.5f, 0x400}};
    for (const Row& r : rows) {
        c.memory.put32(car + kFlags, 0);
        c.memory.put32(car + kRest, 0);
        c.place(car, 2, r.left, 10.0f, 10.0f);
        before_a_start(c, car);
        const GuestDiff diff = change_diff(c);
        c.t.decide_47dc10(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_TRUE(diff.wrote(start_writes(car, r.flag))) << r.left;
    }
}

// No decision in the Thrill Chase's modes 2, 6 and 11, nor in modes 3 and 4
// while the race state has a bit above bit 0 and the player is less than
// word 6 behind (the car is 10 ahead); else a car at 6.5 moves to lane 2.
// A start that is refused must leave the car's flags and rest alone.
TEST_F(DriveLanes, NoDecisionInTheFrozenModesNorInModes3And4NearThePlayer) {
    struct Row {
        const char* what;
        u32 variant, mode, race_state;
        std::int16_t window;
        u32 flag;
    } rows[] = {
        {"the plain race", 0, 0, 0, 0, 0x200},
        {"variant 2, mode 2", 2, 2, 0, 0, 0},
        {"variant 2, mode 6", 2, 6, 0, 0, 0},
        {"variant 2, mode 11", 2, 11, 0, 0, 0},
        {"variant 2, mode 20", 2, 20, 0, 0, 0x200},
        {"mode 2 outside variant 2", 0, 2, 0, 0, 0x200},
        {"variant 3, state 2, the player within 20", 3, 0, 2, 20, 0},
        {"variant 3, state 1", 3, 0, 1, 20, 0x200},
        {"variant 4, state 2", 4, 0, 2, 20, 0},
        {"variant 5, state 2", 5, 0, 2, 20, 0x200},
        {"variant 3, state 2, the player at 10", 3, 0, 2, 10, 0x200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(0x780258, r.variant);
        c.mode = r.mode;
        c.race_state = r.race_state;
        c.speed_word(6, r.window);
        c.memory.put32(car + kFlags, 0);
        c.memory.put32(car + kRest, 0);
        c.place(car, 2, 6.5f, 10.0f, 10.0f);
        before_a_start(c, car);
        const GuestDiff diff = change_diff(c);
        c.t.decide_47dc10(car, DriveCourse::kSection, DriveCourse::kSpeed);
        // A refusal writes nothing at all; a start, its five fields.
        EXPECT_TRUE(diff.wrote(start_writes(car, r.flag)));
    }
}

// On a branch a car of type 0 to 2 in the middle lane of its half (1 or 4),
// more than 15 in from either end of the branch (index 30 of 46), with a
// slower car or the player behind it, wishes for its route's lane (2 on
// route 100); else it keeps its own lane (1, at 1.5: within a lane width).
TEST_F(DriveLanes, OnABranchAMiddleLaneCarWithASlowCarBehindWishesForItsRoutesLane) {
    const u32 behind = DriveCourse::car(1);
    struct Row {
        const char* what;
        float z;
        u32 type;
        std::int8_t lane;
        u32 behind;
        float behind_speed;
        u32 end, flag;
    } rows[] = {
        {"the wish", 10.0f, 0, 1, behind, 5.0f, 46, 0x400},
        {"at index 15", -5.0f, 0, 1, behind, 5.0f, 46, 0},
        {"at index 16", -4.0f, 0, 1, behind, 5.0f, 46, 0x400},
        {"15 from the end", 10.0f, 0, 1, behind, 5.0f, 45, 0},
        {"type 2", 10.0f, 2, 1, behind, 5.0f, 46, 0x400},
        {"type 3", 10.0f, 3, 1, behind, 5.0f, 46, 0},
        {"the outer lane 0", 10.0f, 0, 0, behind, 5.0f, 46, 0},
        {"nothing behind", 10.0f, 0, 1, 0, 5.0f, 46, 0},
        {"a faster car behind", 10.0f, 0, 1, behind, 15.0f, 46, 0},
        {"the player behind", 10.0f, 0, 1, DriveCourse::kPlayer, 10.0f, 46, 0x400},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.branch_end = r.end;
        c.place(car, r.lane, 1.5f, r.z, 10.0f);
        c.memory.put32(car + 92, 1);
        c.memory.put32(car + 96, 100);
        c.memory.put32(car + 804, r.type);
        c.memory.put32(car + kFlags, 0);
        c.memory.put32(car + 792, r.behind);
        c.memory.putf(behind + 452, r.behind_speed);
        before_a_start(c, car);
        const GuestDiff diff = change_diff(c);
        c.t.decide_47dc10(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_TRUE(diff.wrote(start_writes(car, r.flag)));
    }
}

// The start of a decided change (lane 2 from 6.5 and from 1.5) waits for a
// slower car ahead in the target lane to be more than word 8 (10) away (its
// centre, even where the safety test passes a long car), for
// the target lane to be safe from a faster car behind, and to the right for
// room on the right (the road's right edge past -2).
TEST_F(DriveLanes, ADecidedChangeWaitsForRoomAheadBehindAndOnTheRight) {
    const u32 other = DriveCourse::car(1);
    struct Row {
        const char* what;
        float left, right;
        u32 ahead, behind;
        float other_z, other_speed;
        u32 flag, other_type = 0;
    } rows[] = {
        {"to the left, free", 6.5f, -5.5f, 0, 0, 0.0f, 0.0f, 0x200},
        {"a slower car 5 ahead in the target lane", 6.5f, -5.5f, other, 0, 15.0f, 5.0f, 0},
        // Length class 9: the safety test measures to its back, within W.
        {"a long slower car 5 ahead", 6.5f, -5.5f, other, 0, 15.0f, 5.0f, 0, 1},
        {"a slower car 12 ahead", 6.5f, -5.5f, other, 0, 22.0f, 5.0f, 0x200},
        {"a faster car 5 ahead", 6.5f, -5.5f, other, 0, 15.0f, 15.0f, 0x200},
        {"a faster car 5 behind in the target lane", 6.5f, -5.5f, 0, other, 5.0f, 20.0f, 0},
        {"to the right, room", 1.5f, -2.5f, 0, 0, 0.0f, 0.0f, 0x400},
        {"to the right, the edge at -2", 1.5f, -2.0f, 0, 0, 0.0f, 0.0f, 0},
    };
    c.speed_word(8, 10);
    c.memory.putf(0x5A29EC, 1000.0f);  // no car: far
    c.memory.put16(0x5B3DE4 + 2, 9);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(other + 804, r.other_type);
        c.place(other, 2, 4.0f, r.other_z, r.other_speed);
        c.place(car, 2, r.left, 10.0f, 10.0f);
        c.memory.putf(car + 612, r.right);
        c.memory.put32(car + 788, r.ahead);
        c.memory.put32(car + 792, r.behind);
        c.memory.put32(other + 788, 0);
        c.memory.put32(other + 792, 0);
        c.memory.put32(car + kFlags, 0);
        before_a_start(c, car);
        const GuestDiff diff = change_diff(c);
        c.t.decide_47dc10(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_TRUE(diff.wrote(start_writes(car, r.flag)));
    }
}

// A move to the right starts once the car's lateral step is past -1, to
// the left once it is below 1; at the bound either starts only to leave a
// closed lane, and not for a racer in a race with racers.
TEST_F(DriveLanes, AMoveStartsWithinTheStepsBoundOrToLeaveAClosedLane) {
    struct Row {
        const char* what;
        bool right;
        float side;
        std::uint8_t closed;
        bool racer, spawned;
        u32 flag;
    } rows[] = {
        {"right, inside the bound", true, -0.5f, 0, false, false, 0x400},
        {"right, at -1", true, -1.0f, 0, false, false, 0},
        {"right, at -1, its lane closed", true, -1.0f, 0x04, false, false, 0x400},
        {"right, at -1, another lane closed", true, -1.0f, 0x08, false, false, 0},
        {"right, at -1, closed, a racer among racers", true, -1.0f, 0x04, true, true, 0},
        {"right, at -1, closed, a racer alone", true, -1.0f, 0x04, true, false, 0x400},
        {"left, inside the bound", false, 0.5f, 0, false, false, 0x200},
        {"left, at 1", false, 1.0f, 0, false, false, 0},
        {"left, at 1, its lane closed", false, 1.0f, 0x04, false, false, 0x200},
        {"left, at 1, closed, a racer among racers", false, 1.0f, 0x04, true, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.close_lanes(r.closed);
        c.memory.put32(0x80FB14, r.spawned ? 1 : 0);
        c.memory.put32(car + 4, r.racer ? 0x20 : 0);
        c.memory.putf(car + kSide, r.side);
        c.memory.put32(car + kFlags, 0);
        before_a_start(c, car);
        const GuestDiff diff = change_diff(c);
        if (r.right)
            c.t.lane_right_470ab0(car, DriveCourse::kSection);
        else
            c.t.lane_left_470a30(car, DriveCourse::kSection);
        EXPECT_TRUE(diff.wrote(start_writes(car, r.flag)));
    }
}

// Outside variant 2, a change under way is given up while the session's
// freeze word is set, unless a player or the network drives the car (+4
// bits 31 and 26) or it is recovering.
TEST_F(DriveLanes, AChangeIsGivenUpInAFrozenSessionUnlessDrivenOrRecovering) {
    struct Row {
        const char* what;
        u32 session, freeze, flags;
        std::uint8_t recovering;
        bool kept;
    } rows[] = {
        {"a frozen session", 1, 1, 0, 0, false},
        {"no session", 0, 1, 0, 0, true},
        {"not frozen", 1, 0, 0, 0, true},
        {"driven by a player", 1, 1, 0x80000000u, 0, true},
        {"driven by the network", 1, 1, 0x04000000u, 0, true},
        {"recovering", 1, 1, 0, 1, true},
    };
    c.memory.put8(DriveCourse::kPlayer + kLane, 0xFF);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.session = r.session;
        c.memory.put32(0x800AA4, r.freeze);
        c.memory.put32(car + 4, r.flags);
        c.memory.put8(car + 2924, r.recovering);
        c.memory.putf(car + kSide, 0.0f);
        c.memory.put32(car + kFlags, 0);
        before_a_start(c, car);
        const GuestDiff diff = change_diff(c);
        c.t.lane_right_470ab0(car, DriveCourse::kSection);
        c.t.lane_change_4736d0(car, DriveCourse::kSection, DriveCourse::kSpeed);
        // The start, then its first frame or its cancel before the frame:
        // the rest and the count cleared, the flags back at 0, the sidestep
        // left.
        GuestWrites w;
        w.u32(car + kTotal, 180).u32(kSinceChange, 0);
        if (r.kept) w.u32(car + kFlags, 0x400).u32(car + kRest, 179).u16(car + kFrame, 1);
        else w.u32(car + kRest, 0).u16(car + kFrame, 0);
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST_F(DriveLanes, LaneWishesOfTheBusyLaneTheBusAndTheBranchRoad) {
    const u32 behind = DriveCourse::car(1);
    struct Row {
        const char* why;
        u32 type, branch, route;
        std::int8_t lane;
        float left, lateral;
        std::uint16_t lane5;
        std::int32_t since;
        std::uint8_t partner;
        std::int16_t window;
        u32 flag;
        std::int8_t lane_after;
        float z = 10.0f;
        u32 id = 9;
    } rows[] = {
        {"busier above: down", 3, 0, 1, 2, 4.5f, 0, 9, 61, 0, 0, 0x200, 2},
        {"busier above, type 4: down", 4, 0, 1, 2, 4.5f, 0, 9, 61, 0, 0, 0x200, 2},
        {"even: up", 3, 0, 1, 2, 3.5f, 0, 0, 61, 0, 0, 0x400, 2},
        {"too soon after a change", 3, 0, 1, 2, 4.5f, 0, 9, 60, 0, 0, 0, 2},
        {"not a busy-lane type", 0, 0, 1, 2, 4.5f, 0, 9, 61, 0, 0, 0, 2},
        {"bus drifting left", 6, 0, 1, 2, 4.5f, -0.25f, 0, 0, 0, 0, 0x200, 2},
        {"bus drifting right", 6, 0, 1, 2, 3.5f, 0.25f, 0, 0, 0, 0, 0x400, 2},
        {"bus drifting fast", 6, 0, 1, 2, 4.5f, -0.75f, 0, 0, 0, 0, 0, 2},
        // An even car id keeps 3 from the left edge and -3 from the right,
        // an odd one W.
        {"bus drifting left, 3 from the left edge", 6, 0, 1, 3, 3.0f, -0.25f, 0, 0, 0, 0, 0, 3, 10.0f, 10},
        {"bus drifting left, nearer the left edge", 6, 0, 1, 3, 2.5f, -0.25f, 0, 0, 0, 0, 0x400, 3, 10.0f, 10},
        {"bus drifting left, odd, W from the left edge", 6, 0, 1, 3, 2.5f, -0.25f, 0, 0, 0, 0, 0, 3},
        {"bus drifting right, 3 from the right edge", 6, 0, 1, 3, 9.0f, 0.25f, 0, 0, 0, 0, 0, 3, 10.0f, 10},
        {"bus drifting right, nearer the right edge", 6, 0, 1, 3, 9.5f, 0.25f, 0, 0, 0, 0, 0x200, 3, 10.0f, 10},
        {"bus near the player, right of it, free", 6, 0, 1, 2, 4.5f, 0, 0, 0, 0, 20, 0, 2},
        {"bus behind the player, right of it", 6, 0, 1, 2, 4.5f, 0, 0, 0, 0, 20, 0, 3, -5.0f},
        {"bus near the player, right of it", 6, 0, 1, 2, 4.5f, 0, 0, 0, 1, 20, 0, 3},
        {"bus near the player, left of it", 6, 0, 1, 2, 3.5f, 0, 0, 0, 1, 20, 0, 1},
        {"bus right of the player in the top lane", 6, 0, 1, 5, 10.5f, 0, 0, 0, 1, 20, 0, 4},
        {"bus left of the player in the bottom lane", 6, 0, 1, 0, 0.5f, 0, 0, 0, 1, 20, 0, 1},
        {"branch, route 100: lane 2", 0, 1, 100, 1, 1.5f, 0, 0, 0, 0, 0, 0x400, 1},
        {"branch, route 101: lane 5", 0, 1, 101, 4, 7.5f, 0, 0, 0, 0, 0, 0x400, 4},
    };
    for (const Row& r : rows) {
        c.place(car, r.lane, r.left, r.z, 10.0f);
        c.memory.put32(car, r.id);
        c.memory.put32(car + 92, r.branch);
        c.memory.put32(car + 96, r.route);
        c.memory.put32(car + 804, r.type);
        c.memory.putf(car + 2900, r.lateral);
        c.memory.put8(car + 6, r.partner);
        c.memory.put32(car + kFlags, 0);
        c.memory.put32(car + 792, behind);
        c.memory.putf(behind + 452, 5.0f);
        c.memory.put16(0x800D2C + 10, r.lane5);
        before_a_start(c, car);
        // A row that does not test the frames since the last change has
        // them long past, so that a start's clearing shows.
        c.memory.put32(kSinceChange, r.since != 0 ? static_cast<u32>(r.since) : 1000u);
        c.speed_word(6, r.window);
        const GuestDiff diff = change_diff(c);
        c.t.decide_47dc10(car, DriveCourse::kSection, DriveCourse::kSpeed);
        // A start's five fields, or the lane itself where the bus keeps
        // clear of the player.
        GuestWrites w = start_writes(car, r.flag);
        if (r.lane_after != r.lane) w.u8(car + kLane, static_cast<std::uint8_t>(r.lane_after));
        EXPECT_TRUE(diff.wrote(w)) << r.why;
    }
}

TEST_F(DriveLanes, ClosedLaneSearchPrefersTheHigherLaneOnATieAndFaultsWhenNoneIsOpen) {
    struct Row {
        std::uint8_t mask;
        float player_left;
        u32 flag;
    } rows[] = {
        {0x04, 4.0f, 0x400},  // both neighbours open, player level: higher lane
        {0x04, 5.0f, 0x200},  // player to the right: lower lane
        {0x0E, 4.0f, 0x400},  // the second pass finds 0 and 4
        {0x0F, 4.0f, 0x400},  // only lane 4 in the second pass
        {0x3C, 4.0f, 0x200},  // only lane 1 in the first pass
    };
    for (const Row& r : rows) {
        c.memory.put32(car + kFlags, 0);
        c.close_lanes(r.mask);
        c.memory.putf(DriveCourse::kPlayer + 616, r.player_left);
        before_a_start(c, car);
        const GuestDiff diff = change_diff(c);
        c.t.decide_47dc10(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_TRUE(diff.wrote(start_writes(car, r.flag))) << int(r.mask) << " " << r.player_left;
    }

    c.memory.put32(car + kFlags, 0);
    c.close_lanes(0x3F);
    before_a_start(c, car);
    const GuestDiff diff = change_diff(c);
    try {
        c.t.decide_47dc10(car, DriveCourse::kSection, DriveCourse::kSpeed);
        FAIL() << "no fault";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "race traffic: 471590 found no open lane (the original loops forever)");
    }
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "the fault comes before anything is stored";
    EXPECT_EQ(c.t.scratch, velora::platform::traffic_module::kScratchTop);
}

TEST_F(DriveLanes, OccupancyCountsRunningMainRoadCarsByLengthAndTiesGoUp) {
    for (u32 k = 0; k < 24; ++k) c.memory.put8(0x79FB50 + k, 0);
    c.memory.put16(0x5B3DE4 + 4, 3);                           // type 2 is three long
    auto add = [&](u32 i, std::int8_t l, u32 type, std::uint8_t state, u32 flags, u32 branch) {
        const u32 w = DriveCourse::car(i);
        c.memory.put8(w + kLane, static_cast<std::uint8_t>(l));
        c.memory.put32(w + 804, type);
        c.memory.put8(0x79FB50 + i + 1, state);
        c.memory.put32(w + kFlags, flags);
        c.memory.put32(w + 92, branch);
    };
    add(0, 1, 0, 2, 0, 0);
    add(1, 7, 2, 6, 0, 0);       // lane 7 is lane 1; state 6 & 3 is 2
    add(2, 4, 0, 2, 0, 1);       // on the branch
    add(3, 5, 0, 1, 0x4000, 0);  // not running but counted by its flag
    add(4, 5, 0, 1, 0, 0);       // not running
    // The six counts and the bytes around them hold 0xA5 first.
    for (u32 a = 0x800D29; a < 0x800D3B; ++a) c.memory.put8(a, 0xA5);
    {
        const GuestDiff diff = change_diff(c);
        c.t.lane_counts_46cc10();
        const std::uint16_t want[6] = {0, 4, 0, 0, 0, 1};
        GuestWrites w;
        for (u32 l = 0; l < 6; ++l) w.u16(0x800D2C + 2 * l, want[l]);
        EXPECT_TRUE(diff.wrote(w)) << "the six counts alone";
    }

    for (u32 l = 0; l < 6; ++l) c.memory.put16(0x800D2C + 2 * l, 2);
    const GuestDiff diff = change_diff(c);
    for (std::int8_t l = 0; l < 6; ++l) EXPECT_EQ(c.t.busier_4734c0(l), 1) << int(l);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "the comparison stores nothing";
    c.memory.put16(0x800D2C + 10, 5);  // lane 5 busier: above 2 beats below 2 from every lane
    for (std::int8_t l = 0; l < 5; ++l) EXPECT_EQ(c.t.busier_4734c0(l), -1) << int(l);
}

TEST_F(DriveLanes, AChangeLasts180FramesAndSwitchesLaneOnTheLast) {
    c.memory.put8(DriveCourse::kPlayer + kLane, 0xFF);  // no player hold
    c.place(car, 2, 4.0f, 10.0f, 10.0f);
    // The start's fields hold other values first.
    c.memory.put32(car + kFlags, 0xA5A5A3A5u);  // bit 9 set, bit 10 clear
    c.memory.put32(car + kRest, 7);
    c.memory.put32(car + 2840, 7);
    c.memory.put16(car + 2896, 7);
    c.memory.put32(0x804350, 7);
    {
        const GuestDiff diff = change_diff(c);
        c.t.lane_right_470ab0(car, DriveCourse::kSection);
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u32(car + kFlags, (0xA5A5A3A5u & ~0x600u) | 0x400u)
                                   .u32(car + kRest, 180)
                                   .u32(car + 2840, 180)
                                   .u16(car + 2896, 0)
                                   .u32(0x804350, 0)));
    }
    c.memory.put32(car + kFlags, 0x400u);
    ASSERT_EQ(direction(car), 0x400u);
    float side = 0.0f;
    for (int k = 1; k <= 180; ++k) {
        c.t.lane_change_4736d0(car, DriveCourse::kSection, DriveCourse::kSpeed);
        if (k < 180) {
            const float cc = static_cast<float>(k - 1) / 180.0f;
            side = cc * (cc * 2.0f) + (1.0f - cc) * side;
            ASSERT_EQ(c.memory.f32(car + kSide), side) << k;
            ASSERT_EQ(lane(car), 2) << k;
            ASSERT_EQ(c.memory.i32(car + kRest), 180 - k) << k;
            ASSERT_EQ(c.memory.u16(car + 2896), k) << k;
        }
    }
    EXPECT_EQ(lane(car), 3);
    EXPECT_EQ(direction(car), 0u);
    EXPECT_EQ(c.memory.u16(car + 2896), 0u);
    // Measured anew from lane 3's line at x = 3: the car stands at 4.
    EXPECT_EQ(c.memory.f32(car + kSide), 1.0f);
}

// The player on the target lane's line, 5 behind: the change waits a frame,
// from the bottom lane up; a player lane of -1 holds nothing.
TEST_F(DriveLanes, APlayerNearTheTargetLineHoldsTheChange) {
    for (const std::uint8_t player_lane : {0x00, 0x01, 0xFF}) {
        DriveCourse fresh;
        const u32 p = DriveCourse::kPlayer;
        fresh.speed_word(8, 10);
        fresh.place(car, 2, 4.0f, 10.0f, 10.0f);
        fresh.memory.put8(p + kLane, player_lane);
        fresh.memory.putf(p + 616, 6.0f);
        fresh.putv(p + 20, 4.0f, 0.0f, 5.0f);
        fresh.t.lane_right_470ab0(car, DriveCourse::kSection);
        fresh.t.lane_change_4736d0(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(fresh.memory.i32(car + kRest), player_lane == 0xFF ? 179 : 180) << int(player_lane);
    }
}

TEST_F(DriveLanes, TheLastFrameKeepsTheOuterLanes) {
    c.memory.put8(DriveCourse::kPlayer + kLane, 0xFF);
    struct Row {
        std::int8_t from;
        u32 flag;
        std::int8_t to;
    } rows[] = {{5, 0x400, 5}, {0, 0x200, 0}, {2, 0x400, 3}, {2, 0x200, 1}};
    for (const Row& r : rows) {
        c.place(car, r.from, 4.0f, 10.0f, 10.0f);
        c.memory.put32(car + kFlags, r.flag);
        c.memory.put32(car + kRest, 1);
        c.memory.put32(car + 2840, 180);
        c.memory.put16(car + 2896, 7);
        const GuestDiff diff = change_diff(c);
        c.t.lane_change_4736d0(car, DriveCourse::kSection, DriveCourse::kSpeed);
        // The change ends: the direction, the rest and the frame count
        // cleared, the lane stepped unless it is an outer one, the sidestep
        // measured anew from its line.
        GuestWrites w;
        w.u32(car + kFlags, 0).u32(car + kRest, 0).u16(car + 2896, 0).f32(car + kSide, c.memory.f32(car + kSide));
        if (r.to != r.from) w.u8(car + kLane, static_cast<std::uint8_t>(r.to));
        EXPECT_TRUE(diff.wrote(w)) << int(r.from) << " " << r.flag;
    }
}

TEST_F(DriveLanes, ChangeIsCancelledNearTheRoadStartAndByAClosedTarget) {
    c.memory.put8(DriveCourse::kPlayer + kLane, 0xFF);
    struct Row {
        float z;
        std::uint8_t mask;
        bool kept;
    } rows[] = {{10.0f, 0, true}, {-11.0f, 0, false}, {-10.0f, 0, true}, {10.0f, 0x08, false}};
    for (const Row& r : rows) {
        c.place(car, 2, 4.0f, r.z, 10.0f);
        c.close_lanes(r.mask);
        c.memory.put32(car + kFlags, 0);
        c.memory.putf(car + kSide, 7.0f);  // a sidestep no measure gives
        c.t.lane_right_470ab0(car, DriveCourse::kSection);
        const GuestDiff diff = change_diff(c);
        c.t.lane_change_4736d0(car, DriveCourse::kSection, DriveCourse::kSpeed);
        EXPECT_EQ(direction(car) != 0, r.kept) << r.z;
        // Kept: the first frame counts down the rest and counts itself (its
        // blend keeps the sidestep); cancelled: the direction and the rest
        // cleared and the sidestep measured anew.
        GuestWrites w;
        if (r.kept) w.u32(car + kRest, 179).u16(car + 2896, 1);
        else w.u32(car + kFlags, 0).u32(car + kRest, 0).f32(car + kSide, c.memory.f32(car + kSide));
        EXPECT_TRUE(diff.wrote(w)) << r.z;
    }
}

// The checks of a change's frame in their order: a given-up change (byte
// +640 negative) is cancelled unless the car is an ordinary one in a race
// with rival cars; a closed target cancels, except for a rival there; a
// closed current lane ends the checks; a partner cancels a change towards
// its far side; without one, the ends of the road cancel (the main road's
// first 10 indexes, the branch road's last 5).
TEST_F(DriveLanes, AChangesChecksGiveUpClosedLanesPartnerAndRoadEnds) {
    c.memory.put8(DriveCourse::kPlayer + kLane, 0xFF);  // no player hold
    c.answer(0x43D470, 60);                             // the branch road's last index
    const u32 partner = DriveCourse::car(1);            // event 10
    struct Row {
        const char* what;
        u32 flag;
        float z;
        std::int8_t give_up;
        u32 spawned;
        bool rival;
        std::uint8_t closed;
        float partner_left;  // 0: no partner
        u32 branch;
        bool kept;
    } rows[] = {
        {"given up", 0x400, 10, -1, 0, false, 0, 0, 0, false},
        {"given up, an ordinary car among rivals", 0x400, 10, -1, 1, false, 0, 0, 0, true},
        {"given up, a rival among rivals", 0x400, 10, -1, 1, true, 0, 0, 0, false},
        {"a closed target", 0x400, 10, 0, 0, false, 0x08, 0, 0, false},
        {"a closed target, a rival among rivals", 0x400, 10, 0, 1, true, 0x08, 0, 0, true},
        {"a closed current lane near the road start", 0x400, -11, 0, 0, false, 0x04, 0, 0, true},
        {"right, the partner further right", 0x400, 10, 0, 0, false, 0, 5.0f, 0, false},
        {"right, the partner further left, near the road start", 0x400, -11, 0, 0, false, 0, 3.0f, 0, true},
        {"left, the partner further left", 0x200, 10, 0, 0, false, 0, 3.0f, 0, false},
        {"left, the partner further right", 0x200, 10, 0, 0, false, 0, 5.0f, 0, true},
        {"the branch road, 6 before its end", 0x400, 34, 0, 0, false, 0, 0, 1, true},
        {"the branch road, 5 before its end", 0x400, 35, 0, 0, false, 0, 0, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.place(car, 2, 4.0f, r.z, 10.0f);
        c.memory.put32(car + 92, r.branch);
        c.memory.put8(car + 640, static_cast<std::uint8_t>(r.give_up));
        c.memory.put32(0x80FB14, r.spawned);
        c.memory.put8(car + 4, r.rival ? 0x20 : 0);
        c.close_lanes(r.closed);
        c.memory.put8(car + 6, r.partner_left != 0 ? 1 : 0);
        c.memory.put32(car + 3540, 10);
        c.memory.putf(partner + 616, r.partner_left);
        c.memory.put32(car + kFlags, r.flag);
        c.memory.put32(car + kRest, 180);
        c.memory.put32(car + 2840, 180);
        c.memory.put16(car + kFrame, 7);
        c.memory.putf(car + kSide, 7.0f);  // a sidestep no measure gives
        const GuestDiff diff = change_diff(c);
        c.t.lane_change_4736d0(car, DriveCourse::kSection, DriveCourse::kSpeed);
        // Kept: the frame's count down and its count (the first frame's
        // blend keeps the sidestep); cancelled: the direction, the rest and
        // the count cleared and the sidestep measured anew.
        GuestWrites w;
        if (r.kept) w.u32(car + kRest, 179).u16(car + kFrame, 8);
        else
            w.u32(car + kFlags, 0).u32(car + kRest, 0).u16(car + kFrame, 0).f32(car + kSide, c.memory.f32(car + kSide));
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST_F(DriveLanes, ChecksAreSkippedInTheWeaveRequestAndInASessionWithItsWord) {
    c.memory.put8(DriveCourse::kPlayer + kLane, 0xFF);
    struct Row {
        u32 variant, mode, session, word, freeze;
        bool kept;
        float side;  // measured anew (2) only when a check cancelled
    } rows[] = {
        {0, 0, 0, 0, 0, false, 2.0f},  // near the road start: cancelled
        {2, 20, 0, 0, 0, true, 0.0f},  // the weave request
        {2, 0, 0, 0, 0, false, 2.0f},  // variant 2 in another mode checks
        {0, 20, 0, 0, 0, false, 2.0f},  // mode 20 outside variant 2 checks
        {2, 0, 1, 1, 0, true, 0.0f},   // a session with its word, in any variant
        {0, 0, 1, 1, 0, true, 0.0f},
        {0, 0, 1, 0, 0, false, 2.0f},  // the session alone does not skip
        {0, 0, 1, 0, 1, false, 0.0f},  // the freeze: cancelled before the frame
        {2, 6, 0, 0, 0, false, 0.0f},  // frozen modes cancel before the frame too
    };
    for (const Row& r : rows) {
        c.place(car, 2, 4.0f, -11.0f, 10.0f);
        c.memory.put32(0x780258, r.variant);
        c.mode = r.mode;
        c.session = r.session;
        c.memory.put32(0x7F95F4, r.word);
        c.memory.put32(0x800AA4, r.freeze);
        c.memory.put32(car + kFlags, 0);
        c.memory.putf(car + kSide, 0.0f);
        before_a_start(c, car);
        const GuestDiff diff = change_diff(c);
        c.t.lane_right_470ab0(car, DriveCourse::kSection);
        c.t.lane_change_4736d0(car, DriveCourse::kSection, DriveCourse::kSpeed);
        // The start and its first frame: kept, the direction with the rest
        // and the count a frame on; cancelled, the rest and the count
        // cleared (the flags back at 0), the sidestep measured anew when
        // the frame ran.
        GuestWrites w;
        w.u32(car + kTotal, 180).u32(kSinceChange, 0);
        if (r.kept) w.u32(car + kFlags, 0x400).u32(car + kRest, 179).u16(car + kFrame, 1);
        else w.u32(car + kRest, 0).u16(car + kFrame, 0);
        if (r.side != 0.0f) w.f32(car + kSide, r.side);
        EXPECT_TRUE(diff.wrote(w)) << r.variant << " " << r.mode << " " << r.session << r.word << r.freeze;
    }
}

TEST_F(DriveLanes, SidestepRuleTestsTheCarBehindsDistanceWithTheCarAheadsLine) {
    const u32 g = DriveCourse::car(1), m = DriveCourse::car(2);
    c.memory.put32(car + 788, g);
    c.memory.put32(car + 792, m);
    c.memory.putf(g + 616, 3.0f);  // ahead: left of the car (4)
    c.memory.putf(m + 616, 5.0f);  // behind: right of it
    struct Row {
        float behind;
        bool result;
        float side;
    } rows[] = {
        {3.0f, false, 0.0f},     // the car ahead is nearer but the behind's 3 is not below W
        {1.5f, true, 0.125f},    // behind's distance, ahead's line: the car moves right
        {0.75f, true, -0.125f},  // the behind is nearer: its own line
    };
    for (const Row& r : rows) {
        c.memory.putf(car + kSide, 0.0f);
        c.table(car, g, 1.0f);
        c.table(car, m, r.behind);
        EXPECT_EQ(c.t.keep_473b90(car), r.result) << r.behind;
        EXPECT_EQ(c.memory.f32(car + kSide), r.side) << r.behind;
    }
    // Only the bounds stop the step.
    c.memory.putf(car + kSide, 1.0f);
    c.table(car, m, 1.5f);
    EXPECT_TRUE(c.t.keep_473b90(car));
    EXPECT_EQ(c.memory.f32(car + kSide), 1.0f);
}

TEST_F(DriveLanes, SafetyFailsOnlyForGapsBetweenWAndTheNeededDistance) {
    const u32 u = DriveCourse::car(1);
    c.memory.put32(car + 792, u);
    c.memory.put32(u + 792, 0);
    c.speed_word(8, 10);
    c.memory.putf(0x5A29EC, 1000.0f);  // no car near: far beyond every gap
    c.place(car, 2, 4.0f, 50.0f, 10.0f);
    struct Row {
        float gap, speed;
        bool safe;
    } rows[] = {{2.0f, 20.0f, true}, {2.5f, 20.0f, false}, {9.5f, 20.0f, false}, {10.0f, 20.0f, true},
                {5.0f, 10.0f, true}};
    for (const Row& r : rows) {
        c.place(u, 3, 6.0f, 50.0f - r.gap, r.speed);
        c.putv(u + 20, 4.0f, 0.0f, 50.0f - r.gap);
        EXPECT_EQ(c.t.safe_471010(car, 3, DriveCourse::kSection, DriveCourse::kSpeed), r.safe) << r.gap;
    }
}

// The walk behind stops at the player's car, except in modes 3 and 4,
// where a faster car behind the player still makes the target unsafe.
TEST_F(DriveLanes, SafetyLooksPastThePlayerOnlyInModes3And4) {
    const u32 p = DriveCourse::kPlayer, u = DriveCourse::car(1);
    c.chain(792, {car, p, u});
    c.speed_word(8, 10);
    c.memory.putf(0x5A29EC, 1000.0f);
    c.place(car, 2, 4.0f, 50.0f, 10.0f);
    c.place(p, 0, 0.0f, 20.0f, 10.0f);  // far from the target line
    c.place(u, 3, 6.0f, 45.0f, 20.0f);
    c.putv(u + 20, 4.0f, 0.0f, 45.0f);
    struct Row {
        u32 variant;
        bool safe;
    } rows[] = {{0, true}, {3, false}, {4, false}, {5, true}};
    for (const Row& r : rows) {
        c.memory.put32(0x780258, r.variant);
        EXPECT_EQ(c.t.safe_471010(car, 3, DriveCourse::kSection, DriveCourse::kSpeed), r.safe) << r.variant;
    }
}

TEST_F(DriveLanes, SafetyOfAClosedCurrentLaneLooksOnlyTowardTheTarget) {
    c.close_lanes(0x3C);  // 2..5 closed, 1 open
    EXPECT_FALSE(c.t.safe_471010(car, 3, DriveCourse::kSection, DriveCourse::kSpeed));
    EXPECT_TRUE(c.t.safe_471010(car, 1, DriveCourse::kSection, DriveCourse::kSpeed));
    c.close_lanes(0x08);  // own lane open, target closed
    EXPECT_FALSE(c.t.safe_471010(car, 3, DriveCourse::kSection, DriveCourse::kSpeed));
    c.close_lanes(0x1C);  // 2..4 closed: the top lane is the one open above
    EXPECT_TRUE(c.t.safe_471010(car, 3, DriveCourse::kSection, DriveCourse::kSpeed));
    c.close_lanes(0x3E);  // 1..5 closed: the bottom lane is the one open below
    EXPECT_TRUE(c.t.safe_471010(car, 1, DriveCourse::kSection, DriveCourse::kSpeed));
}

TEST_F(DriveLanes, AChainLoopingThroughStaleLinksEndsAfter24Cars) {
    const u32 a = DriveCourse::car(1), b = DriveCourse::car(2);
    c.memory.put32(car + 92, 1);  // on the branch: every car of another group asks for the road end
    c.memory.put8(car + kLane, 0);
    c.memory.put32(car + 792, a);
    c.memory.put32(a + 792, b);
    c.memory.put32(b + 792, a);
    c.memory.put8(a + kLane, 3);
    c.memory.put8(b + kLane, 4);
    c.calls.clear();
    c.t.safe_471010(car, 0, DriveCourse::kSection, DriveCourse::kSpeed);
    EXPECT_EQ(c.count(0x43D470), 24u);
}

TEST_F(DriveLanes, AheadIsTheDistanceNearAndTheHeadingProjectionFar) {
    const u32 b = DriveCourse::car(1);
    c.putv(car + 20, 0.0f, 0.0f, 0.0f);
    c.putv(b + 20, 3.0f, 0.0f, 4.0f);
    EXPECT_EQ(c.t.ahead_46e250(car, b).stored(), 5.0f);
    c.memory.put16(0x5B3DE4, 3);  // type 0 three long: two length steps less
    EXPECT_EQ(c.t.ahead_46e250(car, b).stored(), 4.0f);
    c.memory.put16(0x5B3DE4, 1);
    // Beyond the heading distance: b faces -z unturned, so a car behind it
    // along z is ahead by the full distance.
    c.memory.putf(0x62813C, 1.0f);
    c.putv(b + 20, 0.0f, 0.0f, -8.0f);
    EXPECT_EQ(c.t.ahead_46e250(car, b).stored(), 8.0f);
    c.putv(b + 20, 0.0f, 0.0f, 8.0f);
    EXPECT_EQ(c.t.ahead_46e250(car, b).stored(), -8.0f);
    EXPECT_EQ(c.stack.depth, 0);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
