// The traffic step on a bare frame: which cars leave the player's window,
// the leave timer and the closing or release, the network hand-over of
// traffic cars, the LAN racer table's bound and the pair distance table.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "manager_fixture.h"
#include "support/guest_ranges.h"
#include "runtime/service_hole.h"
#include "traffic/traffic_wrappers.h"

namespace {

using namespace velora::test_support::manager;

constexpr std::int16_t kAt = 200;
constexpr u32 kNoSlot = 410;

// The contact pass's reset of running car k: no last hitter, no watched
// car, no car in contact.
void contact_reset(velora::test_support::GuestWrites& w, u32 k) {
    for (u32 field : {2792u, 3168u, 3540u}) w.u32(car(k) + field, kNoSlot);
}

// The counters the step zeroes and its own counter hold other values
// first, so that each of their writes shows.
void before_the_step(Manager& f) {
    f.memory.put8(0x800D28, 0x5A);
    f.memory.put8(0x800D52, 0x5B);
    f.memory.put32(0x804350, 6);
}

// The step's counters after it: the racers' and the others' counts, the
// step counter one on.
void counters(velora::test_support::GuestWrites& w, std::uint8_t racers, std::uint8_t others) {
    w.u8(0x800D28, racers).u8(0x800D52, others).u32(0x804350, 7);
}

struct Step : Manager {
    explicit Step(u32 mode = 1) {
        block(0x7DD000, 0x12000);  // network records, owner table
        memory.put32(0x780258, mode);
        memory.put32(0x78026C, 16);
        memory.put32(0x80FB14, 1);
        memory.put16(0x804388, 1000);
        memory.put32(0x799D18, car(0));
        memory.put32(car(0) + 4, 1);
        memory.put16(car(0) + 100, static_cast<std::uint16_t>(kAt));
        run(0);
        for (u32 x86 : {0x4401D0u, 0x440BB0u, 0x55A930u, 0x4963B0u, 0x455C10u, 0x455670u, 0x496390u})
            answer(x86, 0);
        answer(0x43D470, 500);
        answer(0x4503C0, 9);
        block(0x5E0000, 0x1000);
        block(0x650000, 0x1000);
        answer(0x4957F0, 1);
        answer(0x45C440, 0);
    }
    // Car k running in its slot, at a course position relative to the player.
    void run(u32 k, std::int16_t ahead = 0, bool racer = false) {
        memory.put8(0x79FB48 + 8 + k, 2);
        memory.put32(car(k), 8 + k);
        if (k == 0) return;
        memory.put16(car(k) + 100, static_cast<std::uint16_t>(kAt + ahead));
        memory.put32(car(k) + 4, racer ? 0x20u : 0u);
        memory.put32(car(k) + 804, 3);
    }
    // The step's whole difference is taken around it but for the scratch
    // stack its helpers leave their words on.
    velora::test_support::GuestDiff diff() const {
        namespace tm = velora::platform::traffic_module;
        return velora::test_support::GuestDiff::writable_but(memory, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
    }
    std::size_t closed(u32 slot) const {
        std::size_t n = 0;
        for (const auto& c : calls) n += c.address == 0x4401D0 && c.args[0] == slot;
        return n;
    }
};

TEST(TrafficStep, LeavingTheWindow) {
    struct Case {
        const char* name;
        std::int16_t ahead;
        bool racer;
        u32 calc;
        bool leaves;
        bool spawned = true;
        u32 rear = 0;  // 0x7F9600
    };
    const Case cases[] = {
        {"an unspawned racer 60 ahead stays", 60, true, 0, false, false},
        {"an unspawned racer 61 ahead leaves", 61, true, 0, true, false},
        {"an unspawned racer 4 behind stays", -4, true, 0, false, false},
        {"an unspawned racer 5 behind leaves", -5, true, 0, true, false},
        {"a spawned racer 15 behind stays", -15, true, 0, false},
        {"a spawned racer 16 behind leaves", -16, true, 0, true},
        {"the rear word: 10 behind stays", -10, false, 0, false, true, 1},
        {"the rear word: 11 behind leaves", -11, false, 0, true, true, 1},
        {"traffic 60 ahead stays", 60, false, 0, false},
        {"traffic 61 ahead leaves", 61, false, 0, true},
        {"racer 70 ahead stays", 70, true, 0, false},
        {"racer 71 ahead leaves", 71, true, 0, true},
        {"traffic 5 behind leaves", -5, false, 0, true},
        {"calc mode 9: 10 behind stays", -10, false, 9, false},
        {"calc mode 9: 11 behind leaves", -11, false, 9, true},
        {"calc mode 9: a racer 10 behind stays", -10, true, 9, false},
    };
    for (const Case& c : cases) {
        Step f;
        const u32 k = c.racer ? 1 : 9;
        f.run(k, c.ahead, c.racer);
        f.memory.put8(car(k) + 17, 33);
        f.answer(0x45C440, c.calc);
        f.memory.put32(0x80FB14, c.spawned ? 1 : 0);
        f.answer(0x44C940, 3);  // unspawned, the distance compares stages first: one stage
        f.memory.put32(0x7F9600, c.rear);
        before_the_step(f);
        f.memory.put8(0x800D4C, 0x77);  // the leaving rival's byte: its write shows
        const auto diff = f.diff();
        f.t.traffic_47eba0();
        // A leaving car's timer is 0: it closes (traffic) or is released
        // (racer) in the same step and is not counted; a racer leaving ahead
        // names its model (33) and byte +18 (0). The running cars' contact
        // resets and the counters complete the step's difference.
        velora::test_support::GuestWrites w;
        contact_reset(w, 0);
        contact_reset(w, k);
        counters(w, c.racer && !c.leaves ? 1 : 0, !c.racer && !c.leaves ? 1 : 0);
        if (c.racer && c.leaves && c.ahead > 60) w.u8(0x800D41, 33).u8(0x800D4C, 0);
        EXPECT_TRUE(diff.wrote(w)) << c.name;
        // An unspawned race's racer is closed as traffic is.
        EXPECT_EQ(f.closed(8 + k), 0u + ((!c.racer || !c.spawned) && c.leaves)) << c.name;
    }
}

// No car is sent out of the window in game modes 0, 7 and 8, in a race of
// a type-4 mission, or in race states 3 and 19.
TEST(TrafficStep, NoCarLeavesInTheseModesAndStates) {
    struct Case {
        const char* name;
        u32 mode, mission, state;
        bool leaves;
    };
    const Case cases[] = {
        {"mode 1", 1, 0, 16, true},      {"mode 0", 0, 0, 16, false},    {"mode 7", 7, 0, 16, false},
        {"mode 8", 8, 0, 16, false},     {"a type-4 mission", 1, 1, 16, false},
        {"state 3", 1, 0, 3, false},     {"state 19", 1, 0, 19, false},
    };
    for (const Case& c : cases) {
        Step f(c.mode);
        f.answer(0x4962A0, c.mission);
        f.memory.put32(0x78026C, c.state);
        f.run(9, 61);
        f.t.traffic_47eba0();
        EXPECT_EQ(f.memory.u32(car(9) + 3164) & 1u, 0u) << c.name;  // gone in the same step, or kept
        EXPECT_EQ(f.closed(17), c.leaves ? 1u : 0u) << c.name;
    }
}

// In Thrill Chase with the traffic on, a traffic car whose last position
// lay inside the request's window and whose position lies outside it now
// leaves at once with a full timer; racers are not the window's to send.
TEST(TrafficStep, LeavingTheThrillChaseWindow) {
    struct Case {
        const char* name;
        bool racer;
        std::int16_t ahead;
        bool leaves;
        u32 flags_d = 0;          // +3164
        std::int16_t before = 0;  // the last position, from the player's
    };
    const Case cases[] = {
        {"traffic crossing out leaves", false, 10, true},
        {"traffic crossing out from the window's first position leaves", false, 10, true, 0, -100},
        {"traffic from before the window stays", false, 10, false, 0, -101},
        {"traffic from the window's last position leaves", false, 10, true, 0, 5},
        {"traffic still inside stays", false, 4, false},
        {"a racer crossing out stays", true, 10, false},
        {"a car held by bit 18 crossing out stays", false, 10, false, 1u << 18},
    };
    for (const Case& c : cases) {
        Step f(2);
        f.memory.put32(0x64E08C, 1);
        f.answer(0x45C440, 2);
        f.answer(0x45C450, static_cast<u32>(kAt - 100));
        f.answer(0x45C460, static_cast<u32>(kAt + 5));
        const u32 k = c.racer ? 10 : 9;
        f.run(k, c.ahead, c.racer);
        f.memory.put16(car(k) + 396, static_cast<std::uint16_t>(kAt + c.before));
        f.memory.put32(car(k) + 3164, c.flags_d);
        before_the_step(f);
        const std::uint16_t spin = f.memory.u16(0x8037B0);
        const auto diff = f.diff();
        f.t.traffic_47eba0();
        // The whole step: a leaving car's full timer and leave bit, else
        // the car counted; the contact resets, the pair records emptied and
        // their spin turned, the counters.
        velora::test_support::GuestWrites w;
        contact_reset(w, 0);
        contact_reset(w, k);
        if (c.leaves) w.u16(car(k) + 2916, 60).u32(car(k) + 3164, c.flags_d | 1u);
        for (u32 r = 0; r < 10; ++r) w.u32(0x800AF8 + 56 * r, kNoSlot).u32(0x800AF8 + 56 * r + 4, kNoSlot);
        w.u16(0x8037B0, static_cast<std::uint16_t>(spin + 546));
        counters(w, !c.leaves && c.racer ? 1 : 0, !c.leaves && !c.racer ? 1 : 0);
        EXPECT_TRUE(diff.wrote(w)) << c.name;
    }
}

TEST(TrafficStep, LeaveTimerThenCloseOrRelease) {
    for (const bool racer : {false, true}) {
        Step f;
        const u32 k = racer ? 1 : 9;
        f.run(k, 10, racer);
        f.memory.put32(car(k) + 3164, 1u | 1u << 14);
        f.memory.put16(car(k) + 2916, 2);
        f.memory.put32(0x804350, 6);
        // Counters the step zeroes, and the cars' contact fields, hold
        // other values so that each write shows.
        f.memory.put8(0x800D28, 0x5A);
        f.memory.put8(0x800D52, 0x5B);
        const auto waits = f.diff();
        f.t.traffic_47eba0();
        EXPECT_EQ(f.closed(8 + k), 0u);
        // Waiting for its timer: the leaving car is counted nowhere and
        // keeps its flags; the step counter turns.
        velora::test_support::GuestWrites w;
        contact_reset(w, 0);
        contact_reset(w, k);
        w.u8(0x800D28, 0).u8(0x800D52, 0).u32(0x804350, 7);
        EXPECT_TRUE(waits.wrote(w)) << racer;
        f.memory.put16(car(k) + 2916, 0);
        const auto ends = f.diff();
        f.t.traffic_47eba0();
        EXPECT_EQ(f.closed(8 + k), racer ? 0u : 1u) << racer;
        // Its timer run out, it is closed (traffic) or released (racer):
        // its leave flags cleared, the counter on.
        EXPECT_TRUE(ends.wrote(velora::test_support::GuestWrites().u32(car(k) + 3164, 0).u32(0x804350, 8))) << racer;
    }
}

TEST(TrafficStep, NetworkHandOverByOwnerFields) {
    struct Case {
        u32 current, next;
        u32 control;
        std::uint8_t owner_bytes;
    };
    const Case cases[] = {{3, 3, 0x47E780, 0x11}, {3, 5, 0x4758C0, 5}};
    for (const Case& c : cases) {
        Step f(4);
        f.memory.put32(0x680AD4, 4);
        f.memory.put8(0x7DF10B, 3);
        f.run(12);
        f.memory.put8(car(12) + 3528, 0x11);
        f.memory.put8(car(12) + 3529, 0x11);
        f.memory.put8(0x7E16FC + 2140 * 8, 1);  // the car's network record: it exists
        f.memory.put32(0x7DD41C + 2140 * 20, c.current << 3 | c.next << 7);
        before_the_step(f);
        const auto diff = f.diff();
        f.t.traffic_47eba0();
        // The hand-over marks every traffic car another machine drives (the
        // slots without a record word name machine 0), car 12 only when its
        // owner is not this machine, whose owner bytes then follow it; the
        // car counted, the spawn delay reset (the player does not lead),
        // the counters. No contact pass runs (0x4963B0 answers 0).
        velora::test_support::GuestWrites w;
        for (u32 j = 4; j < 24; ++j)
            if (j != 12 || c.control == 0x4758C0) w.u32(car(j) + 4, 2);
        if (c.owner_bytes != 0x11) w.u8(car(12) + 3528, c.owner_bytes).u8(car(12) + 3529, c.owner_bytes);
        w.u8(0x804348, 4);
        counters(w, 0, 1);
        EXPECT_TRUE(diff.wrote(w)) << c.next;
        u32 control = 0;
        for (const auto& call : f.calls)
            if (call.address == 0x440BB0 && call.args[0] == 20) control = call.args[1];
        EXPECT_EQ(control, c.control) << c.next;
        EXPECT_EQ(f.memory.u8(car(12) + 3528), c.owner_bytes) << c.next;
        EXPECT_EQ(f.memory.u8(car(12) + 3529), c.owner_bytes) << c.next;
        EXPECT_EQ((f.memory.u32(car(12) + 4) & 2u) != 0, c.control == 0x4758C0) << c.next;
    }
}

// A change of the control byte hands every traffic car driven from the
// network back to the native control; a car also marked by bit 0 becomes a
// racer in lane 3. The player's car and stopped slots are not touched, and
// the same byte again changes nothing.
TEST(TrafficStep, ControlReArmOnAChangeOfTheControlByte) {
    struct Case {
        const char* name;
        u32 flags;
        bool running;
        bool rearmed;
        u32 flags_after;
        std::uint8_t lane_after;
    };
    const Case cases[] = {
        {"network driven", 0x2, true, true, 0x0, 1},
        {"network driven and marked", 0x3, true, true, 0x20, 3},
        {"native", 0x1, true, false, 0x1, 1},
        {"stopped", 0x2, false, false, 0x2, 1},
    };
    for (const Case& c : cases) {
        Step f;
        f.answer(0x456D60, 0x105);
        const u32 k = 13;
        if (c.running) f.run(k);
        f.memory.put32(car(k), 8 + k);
        f.memory.put32(car(k) + 4, c.flags);
        f.memory.put8(car(k) + 102, 1);
        f.memory.put32(car(0) + 4, 0x3);
        before_the_step(f);
        const auto diff = f.diff();
        f.t.traffic_47eba0();
        // The whole step: the re-armed car's flags and lane, the control
        // byte and its copy (5), the running cars' contact resets and the
        // counters (the player's car, marked by bit 0, is not counted).
        {
            velora::test_support::GuestWrites w;
            if (c.flags_after != c.flags) w.u32(car(k) + 4, c.flags_after);
            if (c.lane_after != 1) w.u8(car(k) + 102, c.lane_after);
            w.u8(0x800D4D, 5).u8(0x80373A, 5);
            contact_reset(w, 0);
            if (c.running) contact_reset(w, k);
            const bool counted = c.running && (c.flags_after & 1u) == 0;
            counters(w, counted && (c.flags_after & 0x20u) != 0 ? 1 : 0, counted && (c.flags_after & 0x20u) == 0 ? 1 : 0);
            EXPECT_TRUE(diff.wrote(w)) << c.name;
        }
        std::vector<std::vector<u32>> rearms;
        for (const auto& call : f.calls)
            if (call.address == 0x440BB0) rearms.push_back({call.args[0], call.args[1]});
        using Calls = std::vector<std::vector<u32>>;
        const Calls expected = c.rearmed ? Calls{{8 + k, 0x47E780u}} : Calls{};
        EXPECT_EQ(rearms, expected) << c.name;
        f.calls.clear();
        f.memory.put32(car(k) + 4, c.flags);
        f.t.traffic_47eba0();
        EXPECT_EQ(f.count(0x440BB0), 0u) << c.name << ": the same byte again";
        EXPECT_EQ(f.memory.u32(car(k) + 4), c.flags) << c.name;
    }
}

// Off the main road on the player's stage, a car on the other branch of the
// fork leaves though it is level with the player, while the player lies
// strictly between section 60 and 50 before the route's end (500).
TEST(TrafficStep, TheOtherBranchOfAForkLeaves) {
    struct Case {
        const char* name;
        u32 player_branch, car_branch;
        std::int16_t at;
        u32 car_key;
        bool leaves;
    };
    const Case cases[] = {
        {"same branch", 100, 100, 200, 7, false},
        {"101 and 100", 101, 100, 200, 7, true},
        {"100 and 101", 100, 101, 200, 7, true},
        {"101 and 101", 101, 101, 200, 7, false},
        {"another stage", 101, 100, 200, 8, false},
        {"at section 60", 101, 100, 60, 7, false},
        {"at section 61", 101, 100, 61, 7, true},
        {"at 449", 101, 100, 449, 7, true},
        {"at 450, 50 before the end", 101, 100, 450, 7, false},
    };
    for (const Case& c : cases) {
        Step f;
        const u32 k = 9;
        f.run(k);
        for (u32 w : {car(0), car(k)}) {
            f.memory.put32(w + 92, 1);
            f.memory.put16(w + 100, static_cast<std::uint16_t>(c.at));
        }
        f.memory.put32(car(0) + 104, 7);
        f.memory.put32(car(k) + 104, c.car_key);
        f.memory.put32(car(0) + 96, c.player_branch);
        f.memory.put32(car(k) + 96, c.car_branch);
        before_the_step(f);
        const auto diff = f.diff();
        f.t.traffic_47eba0();
        EXPECT_EQ(f.closed(8 + k), c.leaves ? 1u : 0u) << c.name;
        // A leaving car is closed in the same step, its leave bit set and
        // cleared again: the contact resets and the counters alone.
        velora::test_support::GuestWrites w;
        contact_reset(w, 0);
        contact_reset(w, k);
        counters(w, 0, c.leaves ? 0 : 1);
        EXPECT_TRUE(diff.wrote(w)) << c.name;
    }
}

// In Thrill Chase with the traffic off and the player on the main road,
// every traffic car on the main road is sent away with a full timer.
TEST(TrafficStep, ThrillChaseWithoutTrafficSendsTheMainRoadCarsAway) {
    struct Case {
        const char* name;
        u32 flags, course, state, flags_d;
        bool leaves;
        bool closed = false;  // closed in this step (off the player's window, or its timer out)
    };
    const Case cases[] = {
        {"a car on the main road", 0, 0, 3, 0, true},
        {"a racer too", 0x20, 0, 3, 0, true},
        {"marked by bit 0", 1, 0, 3, 0, false},
        {"on a branch: out of the player's window instead", 0, 1, 3, 0, false, true},
        {"in state 6", 0, 0, 6, 0, false},
        {"already leaving", 0, 0, 3, 1, false, true},
        {"held by bit 18", 0, 0, 3, 1u << 18, false},
    };
    for (const Case& c : cases) {
        Step f(2);
        const u32 k = 9;
        f.run(k, 5);
        f.memory.put32(car(k) + 4, c.flags);
        f.memory.put32(car(k) + 92, c.course);
        f.memory.put32(car(k) + 804, c.state);
        f.memory.put32(car(k) + 3164, c.flags_d);
        f.memory.put16(car(k) + 2916, 0);
        before_the_step(f);
        const std::uint16_t spin = f.memory.u16(0x8037B0);
        const auto diff = f.diff();
        f.t.traffic_47eba0();
        EXPECT_EQ(f.closed(8 + k), c.closed ? 1u : 0u) << c.name << (c.leaves ? ": the timer runs first" : "");
        // The whole step: a car sent away with a full timer, one already
        // leaving closed with its bits cleared, any other counted unless
        // marked; the contact resets, the pair records emptied and the pair
        // icons' spin turned, the counters.
        velora::test_support::GuestWrites w;
        contact_reset(w, 0);
        contact_reset(w, k);
        if (c.leaves) w.u16(car(k) + 2916, 60).u32(car(k) + 3164, c.flags_d | 1u);
        if (!c.leaves && (c.flags_d & 1u) != 0) w.u32(car(k) + 3164, c.flags_d & ~1u);
        for (u32 r = 0; r < 10; ++r) w.u32(0x800AF8 + 56 * r, kNoSlot).u32(0x800AF8 + 56 * r + 4, kNoSlot);
        w.u16(0x8037B0, static_cast<std::uint16_t>(spin + 546));
        const bool counted = !c.leaves && !c.closed && (c.flags & 1u) == 0;
        counters(w, counted && (c.flags & 0x20u) != 0 ? 1 : 0, counted && (c.flags & 0x20u) == 0 ? 1 : 0);
        EXPECT_TRUE(diff.wrote(w)) << c.name;
    }
}

// Traffic cars are counted only on the player's side of the road (bits
// 24-25 of their flags against the player's byte +7), or all of them when
// the player's side is 2.
TEST(TrafficStep, TrafficIsCountedOnThePlayersSide) {
    struct Case {
        std::uint8_t player_side;
        u32 car_side;
        u32 counted;
    };
    const Case cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 0, 1}, {2, 1, 1}, {2, 3, 1}, {3, 1, 0}, {0x81, 1, 1}};
    for (const Case& c : cases) {
        Step f;
        const u32 k = 9;
        f.run(k, 5);
        f.memory.put32(car(k) + 4, c.car_side << 24);
        f.memory.put8(car(0) + 7, c.player_side);
        f.memory.put8(0x800D28, 0x5A);
        f.memory.put8(0x800D52, 0x5B);
        f.memory.put32(0x804350, 6);
        const auto diff = f.diff();
        f.t.traffic_47eba0();
        // The whole step: both cars' contact fields reset, the racers'
        // counter zeroed, the others' holding the car or not, the step
        // counter turned.
        velora::test_support::GuestWrites w;
        contact_reset(w, 0);
        contact_reset(w, k);
        w.u8(0x800D28, 0).u8(0x800D52, static_cast<std::uint8_t>(c.counted)).u32(0x804350, 7);
        EXPECT_TRUE(diff.wrote(w)) << int(c.player_side) << ' ' << c.car_side;
    }
}

// In a network race the player's lead counts down the spawn delay; another
// leader sets it back to 4.
TEST(TrafficStep, NetworkSpawnDelayCountsDownWhileThePlayerLeads) {
    struct Case {
        u32 leader;
        std::uint8_t delay, after;
    };
    const Case cases[] = {{8, 3, 2}, {8, 1, 0}, {9, 0, 4}, {9, 2, 4}};
    for (const Case& c : cases) {
        Step f(4);
        f.memory.put32(0x680AD4, 4);
        f.answer(0x4503C0, c.leader);
        f.memory.put8(0x804348, c.delay);
        // The delay's neighbours hold a pattern, so a wider write shows.
        f.memory.put8(0x804349, 0xC5);
        f.memory.put16(0x80434A, 0xC6C7);
        f.memory.put32(0x804350, 6);
        const auto diff = f.diff();
        f.t.traffic_47eba0();
        // The network step without its contact pass (0x4963B0 answers 0):
        // the delay byte and the step counter alone.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u8(0x804348, c.after).u32(0x804350, 7))) << c.leader << ' ' << int(c.delay);
    }
}

// A traffic car this machine drives in a network race: it leaves once its
// hit is over, stays while near the local player's car, goes to the first
// racer it runs near (to that racer's machine, or away for a racer without
// a player), or leaves.
TEST(TrafficStep, NetworkOwnerPassKeepsHandsOverOrSendsAway) {
    struct Case {
        const char* name;
        std::int16_t car_ahead;  // of the player; racer 2 runs 80 ahead, racer 3 90 ahead
        std::uint8_t hit = 0;
        std::int16_t timer = 0;
        u32 local_off = 0;  // 0x44FF10
        std::uint8_t racer_player = 3;
        bool racer2_running = true;
        bool leaves = false;
        std::uint8_t owner = 0x11;
    };
    const Case cases[] = {
        {"near the player: kept", 30},
        {"near the player with its hit over: leaves", 30, 1, 0, 0, 3, true, true},
        {"near the player, hit timer still running: kept", 30, 1, 5},
        {"near the player while the local car is off: to racer 2", 85, 0, 0, 1, 3, true, false, 0x44},
        {"near racer 2: its machine", 100, 0, 0, 0, 3, true, false, 0x44},
        {"near racer 2 without a player: leaves", 100, 0, 0, 0, 255, true, true},
        {"racer 2 stopped: racer 3's machine", 100, 0, 0, 0, 3, false, false, 0x55},
        {"near nobody: leaves", 200, 0, 0, 0, 3, true, true},
    };
    for (const Case& c : cases) {
        Step f(4);
        f.memory.put32(0x680AD4, 4);
        for (u32 j = 1; j < 4; ++j) f.run(j, static_cast<std::int16_t>(j == 1 ? 500 : 60 + 10 * j), true);
        if (!c.racer2_running) f.memory.put8(0x79FB48 + 8 + 2, 0);
        f.memory.put8(car(2) + 16, c.racer_player);
        f.memory.put8(car(3) + 16, 4);
        f.memory.put8(0x7DF110 + 3, 0x44);
        f.memory.put8(0x7DF110 + 4, 0x55);
        const u32 k = 12;
        f.run(k, c.car_ahead);
        f.memory.put8(0x7E16FC + 2140 * (k - 4), 1);
        f.memory.put8(car(k) + 3528, 6);
        f.memory.put8(car(k) + 3529, 0x11);
        f.answer(0x455C10, 7);  // this machine's number 6, plus one
        f.answer(0x44FF10, c.local_off);
        f.memory.put8(car(k) + 2924, c.hit);
        f.memory.put16(car(k) + 2916, static_cast<std::uint16_t>(c.timer));
        // Flags beside the leave bit, so that a leave that stores the word
        // whole shows.
        f.memory.put32(car(k) + 3164, 0x00A50000);
        const auto diff = f.diff();
        f.t.lan_owners_4780d0(4);
        // The pass writes the car's leave bit or its owner byte, or nothing.
        velora::test_support::GuestWrites w;
        if (c.leaves) w.u32(car(k) + 3164, 0x00A50001);
        if (c.owner != 0x11) w.u8(car(k) + 3529, c.owner);
        EXPECT_TRUE(diff.wrote(w)) << c.name;
    }
}

// Another machine's car, or one whose record is gone.
TEST(TrafficStep, NetworkOwnerPassLeavesOtherMachinesCarsAndClosesGoneOnes) {
    for (const bool exists : {true, false}) {
        Step f(4);
        f.memory.put32(0x680AD4, 4);
        const u32 k = 12;
        f.run(k, 200);
        f.memory.put32(car(k) + 3164, 0x00A50001);
        f.memory.put8(0x7E16FC + 2140 * (k - 4), exists ? 1 : 0);
        f.memory.put8(car(k) + 3528, 5);
        f.memory.put8(car(k) + 3529, 0x11);
        f.answer(0x455C10, 7);
        const auto diff = f.diff();
        f.t.lan_owners_4780d0(4);
        // Another machine's car is left as it is; a gone one loses its
        // leave bit alone and is given to no one (7).
        velora::test_support::GuestWrites w;
        if (!exists) w.u32(car(k) + 3164, 0x00A50000).u8(car(k) + 3529, 7);
        EXPECT_TRUE(diff.wrote(w)) << exists;
        EXPECT_EQ(f.closed(8 + k), exists ? 0u : 1u);
    }
}

TEST(TrafficStep, SevenRacersInANetworkRaceRaiseInsteadOfRunningPastTheTable) {
    Step f(4);
    f.memory.put32(0x680AD4, 7);
    for (u32 k = 0; k < 7; ++k) f.run(k);
    try {
        f.t.traffic_47eba0();
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("array::at"), std::string::npos) << e.what();
    }
}

TEST(TrafficStep, PairTableSymmetricWithZeroDiagonalStoppedSlotsUntouched) {
    Step f(4);
    f.memory.put32(0x680AD4, 4);
    for (u32 k : {1u, 2u, 5u}) {
        f.run(k);
        f.memory.putf(car(k) + 20, 3.0f * static_cast<float>(k));
        f.memory.putf(car(k) + 28, -4.0f * static_cast<float>(k));
    }
    f.memory.putf(0x802AF0 + 4 * (24 * 11 + 9), 77.0f);  // car 3's slot: not running
    f.memory.putf(0x802AF0 + 4 * (24 * 9 + 9), 77.0f);
    const velora::test_support::GuestDiff diff = velora::test_support::GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
        velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
    f.t.traffic_47eba0();
    // The step's whole difference: the traffic car 5 (slot 13) without its
    // network record given back (its owner byte 7), counted; the spawn
    // delay reset (the player does not lead); the distances of the running
    // slots 8, 9, 10 and 13 both ways, 5 apart per car (slot 9's stale
    // diagonal cleared, slot 11's row kept); the step counter.
    velora::test_support::GuestWrites w;
    w.u8(car(5) + 3529, 7).u8(0x800D52, 1).u8(0x804348, 4).u32(0x804350, 1);
    const std::pair<u32, u32> at[] = {{8, 0}, {9, 1}, {10, 2}, {13, 5}};
    for (const auto& [a, ka] : at)
        for (const auto& [b, kb] : at)
            if (a != b) w.f32(0x802AF0 + 4 * (24 * a + b), 5.0f * static_cast<float>(ka > kb ? ka - kb : kb - ka));
    w.f32(0x802AF0 + 4 * (24 * 9 + 9), 0.0f);
    EXPECT_TRUE(diff.wrote(w));
    const auto d = [&](u32 a, u32 b) { return f.memory.f32(0x802AF0 + 4 * (24 * a + b)); };
    for (u32 a : {8u, 9u, 10u, 13u}) {
        EXPECT_EQ(d(a, a), 0.0f) << a;
        for (u32 b : {8u, 9u, 10u, 13u}) EXPECT_EQ(d(a, b), d(b, a)) << a << ' ' << b;
    }
    EXPECT_EQ(d(9, 10), 5.0f);
    EXPECT_EQ(d(9, 13), 20.0f);
    EXPECT_EQ(d(11, 9), 77.0f);
    EXPECT_EQ(f.memory.u32(0x804350), 1u);
}

// The Thrill Chase pair records and course markers run in game mode 2
// only: the pair upkeep turns the pair icons' spin counter (0x8037B0) on
// every frame it runs, whatever request is running.
TEST(TrafficStep, PairRecordsAndMarkersOnlyInGameMode2) {
    for (u32 mode : {1u, 2u, 3u}) {
        Step f(mode);
        const std::uint16_t before = f.memory.u16(0x8037B0);
        f.t.traffic_47eba0();
        EXPECT_EQ(static_cast<std::uint16_t>(f.memory.u16(0x8037B0) - before), mode == 2 ? 546u : 0u) << mode;
    }
}

}  // namespace
