// The cars from the player's seat on the traffic course: passes both ways,
// the shortest run ahead, the leader's branch choice, and new traffic placed
// ahead of the player (the car's opening stops the test's run: what it
// chose up to there is in guest memory).
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/guest_ranges.h"
#include "support/traffic_contact.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::ContactCourse;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff seat_diff(const ContactCourse& c) {
    return GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

constexpr u32 kPlayer = ContactCourse::kPlayer;
constexpr u32 kFlagsD = 3164, kBalance = 810, kPasses = 812;

struct Pass : ::testing::Test {
    ContactCourse c;
    const u32 d = ContactCourse::car(0);
    Pass() {
        c.memory.put32(0x680AD8, 2);  // the player and car(0)
    }
    // Course positions now and a tick earlier; type is both course types.
    void at(std::int16_t p_now, std::int16_t d_now, std::int16_t p_then, std::int16_t d_then, u32 type = 0) {
        for (u32 w : {kPlayer, d}) {
            c.memory.put32(w + 92, type);
            c.memory.put32(w + 388, type);
            c.memory.put32(w + 392, 1);
            c.memory.put32(w + 400, c.piece);
        }
        c.memory.put16(kPlayer + 100, static_cast<std::uint16_t>(p_now));
        c.memory.put16(d + 100, static_cast<std::uint16_t>(d_now));
        c.memory.put16(kPlayer + 396, static_cast<std::uint16_t>(p_then));
        c.memory.put16(d + 396, static_cast<std::uint16_t>(d_then));
    }
};

TEST_F(Pass, PassedAndPassedBackCountOnceEachWithinTheirBounds) {
    struct Row {
        std::uint8_t balance, passes;
        std::uint8_t after_passed, after_back, passes_after;
    } rows[] = {{5, 0, 4, 5, 1}, {0, 127, 0, 1, 127}, {255, 3, 254, 255, 4}};
    for (const Row& r : rows) {
        c.memory.put8(kPlayer + kBalance, r.balance);
        c.memory.put8(kPlayer + kPasses, r.passes);
        c.memory.put32(d + kFlagsD, 0);
        at(50, 51, 50, 49);  // the car goes ahead of the player
        {
            const GuestDiff diff = seat_diff(c);
            c.t.pass_4791b0();
            GuestWrites w;
            if (r.after_passed != r.balance) w.u8(kPlayer + kBalance, r.after_passed);
            EXPECT_TRUE(diff.wrote(w.u32(d + kFlagsD, 2))) << "passed: the balance and the car's mark";
        }
        at(52, 51, 50, 51);  // the player goes ahead again
        const GuestDiff diff = seat_diff(c);
        c.t.pass_4791b0();
        GuestWrites w;
        if (r.after_back != r.after_passed) w.u8(kPlayer + kBalance, r.after_back);
        if (r.passes_after != r.passes) w.u8(kPlayer + kPasses, r.passes_after);
        EXPECT_TRUE(diff.wrote(w.u32(d + kFlagsD, 8))) << "passed back";
    }
}

TEST_F(Pass, SamePositionChangesNothing) {
    c.memory.put8(kPlayer + kBalance, 5);
    c.memory.put32(d + kFlagsD, 8 | 2);
    at(50, 50, 49, 50);
    const GuestDiff diff = seat_diff(c);
    c.t.pass_4791b0();
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "bit 3 stays";
}

TEST_F(Pass, OnABranchPast60OnlyLikeBranchCodesCount) {
    struct Row {
        u32 p_code, d_code, road_end;
        bool counted;
    } rows[] = {{101, 100, 199, false}, {101, 101, 199, true}, {100, 100, 199, true}, {101, 100, 70, true},
                // The player at 72: five short of a road end of 77 is still on the branch.
                {101, 100, 77, false}, {101, 100, 76, true}};
    for (const Row& r : rows) {
        c.branch_end = r.road_end;
        c.memory.put32(d + kFlagsD, 2);
        at(72, 71, 70, 71, 1);
        c.memory.put32(kPlayer + 96, r.p_code);
        c.memory.put32(d + 96, r.d_code);
        c.memory.put8(kPlayer + kPasses, 0);
        c.memory.put8(kPlayer + kBalance, 5);
        const GuestDiff diff = seat_diff(c);
        c.t.pass_4791b0();
        // Counted, the player's pass back: the balance up, a pass, the car's
        // mark; else nothing at all.
        GuestWrites w;
        if (r.counted) w.u8(kPlayer + kBalance, 6).u8(kPlayer + kPasses, 1).u32(d + kFlagsD, 8);
        EXPECT_TRUE(diff.wrote(w)) << r.p_code << " " << r.d_code << " " << r.road_end;
    }
}

TEST_F(Pass, RunLengthIsTheLeastOverAtMost50Positions) {
    c.memory.putf(0x5B4440, 77.0f);
    struct Row {
        int zero_at;  // the call that answers "no run" (-1: none)
        std::size_t calls;
        float least;
    } rows[] = {{-1, 50, 51.0f}, {0, 1, 77.0f}, {3, 4, 98.0f}};
    for (const Row& r : rows) {
        int n = 0;
        c.answers[0x43E6C0] = [&](const PcRaceCall& call) {
            const int k = n++;
            c.memory.putf(call.args[0] + 84, 100.0f - static_cast<float>(k));
            return k == r.zero_at ? 0u : 1u;
        };
        c.calls.clear();
        c.memory.put32(0x803714, 0xA5A5A5A5u);
        const GuestDiff diff = seat_diff(c);
        c.t.gap_479580();
        EXPECT_EQ(c.count(0x43E6C0), r.calls) << r.zero_at;
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(0x803714, r.least))) << r.zero_at;
    }
}

TEST_F(Pass, TheLeaderPastTheRoadEndChoosesTheBranchOnce) {
    c.block(0x64E000, 0x1000);
    const u32 racers = 0x80F000;
    c.memory.put32(0x80FB00, racers);
    c.memory.put32(0x64E190, 0);
    c.memory.put32(racers + 72, 60);
    c.memory.put32(racers + 76, 0xFFFFFFFFu);
    c.memory.put16(kPlayer + 100, 50);
    c.route = 2;
    c.answer(0x450380, 0x300);
    c.answer(0x4B00D0, 0);
    c.answer(0x44B750, 0x20);
    c.answers[0x451140] = [&](const PcRaceCall& call) {
        c.route = call.args[1];
        return 0u;
    };
    c.t.leader_477e00();
    c.t.leader_477e00();
    ASSERT_EQ(c.count(0x451140), 1u);
    EXPECT_EQ(c.route, 0u) << "bit 5 set: branch 0";
    // Not past the road's end, or with a car, nothing is chosen.
    for (u32 distance_slot : {0u, 1u}) {
        c.route = 2;
        c.memory.put32(racers + 72, distance_slot == 0 ? 49 : 60);
        c.memory.put32(racers + 76, distance_slot == 0 ? 0xFFFFFFFFu : 3);
        c.t.leader_477e00();
        EXPECT_EQ(c.route, 2u) << distance_slot;
    }
}

// The leader's branch is chosen only with the player on the main road, at
// a level the preset does not skip (14 with it, 4 without), with a leader
// and while no attack is on.
TEST_F(Pass, TheLeaderChoosesOnlyPastItsGates) {
    c.block(0x64E000, 0x1000);
    const u32 racers = 0x80F000;
    c.memory.put32(0x80FB00, racers);
    c.memory.put32(racers + 72, 60);
    c.memory.put32(racers + 76, 0xFFFFFFFFu);
    c.memory.put16(kPlayer + 100, 50);
    c.answer(0x450380, 0x300);
    c.answer(0x44B750, 0);
    c.answer(0x451140, 0);
    struct Row {
        const char* why;
        u32 course_type, level, preset;
        std::int32_t leader;
        u32 attack;
        bool chosen;
    } rows[] = {
        {"level 3", 0, 3, 0, 0, 0, true},
        {"the player on a branch", 1, 3, 0, 0, 0, false},
        {"level 14 under the preset", 0, 14, 1, 0, 0, false},
        {"level 14 without it", 0, 14, 0, 0, 0, true},
        {"level 4 without the preset", 0, 4, 0, 0, 0, false},
        {"level 4 under it", 0, 4, 1, 0, 0, true},
        {"no leader", 0, 3, 0, -1, 0, false},
        {"an attack on", 0, 3, 0, 0, 1, false},
    };
    for (const Row& r : rows) {
        c.memory.put32(kPlayer + 92, r.course_type);
        c.stage = r.level;
        c.limit = r.level;
        c.route = 2;
        c.answer(0x43F960, r.preset);
        c.memory.put32(0x64E190, static_cast<u32>(r.leader));
        c.answer(0x4B00D0, r.attack);
        c.calls.clear();
        c.t.leader_477e00();
        EXPECT_EQ(c.count(0x451140), r.chosen ? 1u : 0u) << r.why;
    }
}

// On a branch the run length is the branch's between positions 8 and 173
// and the off-road one outside them, the least over the walk.
TEST_F(Pass, RunLengthOnABranchByItsPosition) {
    c.memory.putf(0x5B4440, 77.0f);
    c.branch_end = 400;
    struct Row {
        std::uint16_t at;
        float least;
    } rows[] = {{7, 0.75f}, {8, 0.75f}, {173, 0.75f}, {174, 77.0f}, {300, 77.0f}};
    for (const Row& r : rows) {
        c.memory.put32(kPlayer + 92, 1);
        c.memory.put16(kPlayer + 100, r.at);
        c.calls.clear();
        c.t.gap_479580();
        EXPECT_EQ(c.memory.f32(0x803714), r.least) << r.at;
        EXPECT_EQ(c.count(0x43E6C0), 0u) << r.at;
    }
}

// The opening of the new car's event: the run ends there.
struct Opened {
    u32 slot, kind;
};

struct Spawn : ::testing::Test {
    ContactCourse c;
    static constexpr u32 kDensity = 0x84C900;
    Spawn() {
        c.block(0x64E000, 0x1000);
        c.block(0x7E1000, 0xF000);
        c.memory.put8(0x79FB48 + 30, 0);  // slot 30 free
        c.memory.put16(kPlayer + 100, 20);
        c.memory.put16(0x800D50, 10);
        c.memory.put8(kDensity + 4, 5);
        c.memory.put8(kDensity + 5, 3);
        for (u32 x86 : {0x4B00D0u, 0x4B00E0u, 0x43E570u}) c.answer(x86, 0);
        c.answers[0x440110] = [](const PcRaceCall& call) -> u32 { throw Opened{call.args[0], call.args[1]}; };
        model(50);
    }
    void model(u32 m) {
        for (u32 n = 0; n < 7; ++n) c.memory.put32(0x64E198 + 4 * n, m);
    }
    // True when the random spawn got as far as opening a car.
    bool spawned() {
        try {
            c.t.spawn_4787e0(kPlayer, kDensity);
        } catch (const Opened& o) {
            EXPECT_EQ(o.slot, 30u);
            EXPECT_EQ(o.kind, 89u);
            return true;
        }
        return false;
    }
};

// What holds a random car back before its place is even looked at: a LAN
// race that forbids spawning, both race manager flags, variant 4, and a
// ground test that reports the place unusable.
TEST_F(Spawn, TheGatesBeforeACarIsPlaced) {
    struct Row {
        const char* why;
        u32 session, held, first, second, variant, ground;
        bool spawned;
    } rows[] = {
        {"nothing holds it", 0, 0, 0, 0, 0, 0, true},
        {"the first flag alone", 0, 0, 1, 0, 0, 0, true},
        {"the second flag alone", 0, 0, 0, 1, 0, 0, true},
        {"both flags", 0, 0, 0x101, 1, 0, 0, false},
        {"only the low byte of the first flag", 0, 0, 0x100, 1, 0, 0, true},
        {"only the low byte of the second flag", 0, 0, 1, 0x200, 0, 0, true},
        {"a LAN race holding spawns", 1, 1, 0, 0, 0, 0, false},
        {"a LAN race without the hold", 1, 0, 0, 0, 0, 0, true},
        {"the hold word outside a LAN race", 0, 1, 0, 0, 0, 0, true},
        {"variant 4", 0, 0, 0, 0, 4, 0, false},
        {"the ground refuses the place", 0, 0, 0, 0, 0, 1, false},
    };
    for (const Row& r : rows) {
        c.session = r.session;
        c.memory.put32(0x800AB0, r.held);
        c.answer(0x4B00D0, r.first);
        c.answer(0x4B00E0, r.second);
        c.memory.put32(0x780258, r.variant);
        c.ground_word = r.ground;
        c.memory.put16(0x800D50, 10);
        c.memory.put32(0x803748, 0xA5A5A5A5u);
        const GuestDiff diff = seat_diff(c);
        EXPECT_EQ(spawned(), r.spawned) << r.why;
        if (r.spawned) continue;
        // A gate holds the car back before anything is stored; the ground
        // refuses a place the lane choice has looked at, which leaves its
        // position's address (the spawn's probe, +84 of its scratch block).
        GuestWrites w;
        if (r.ground != 0) w.u32(0x803748, velora::platform::traffic_module::kScratchTop - 128 + 84);
        EXPECT_TRUE(diff.wrote(w)) << r.why;
    }
}

// A change of road since the last tick clears the spawning state first, so
// the gap counts from position 0 again.
TEST_F(Spawn, AChangeOfRoadClearsTheLastSpawnsPlace) {
    c.memory.put16(0x800D50, 18);
    c.memory.put32(kPlayer + 388, 0);
    EXPECT_FALSE(spawned());
    c.memory.put32(kPlayer + 388, 1);
    EXPECT_TRUE(spawned());
}

TEST_F(Spawn, GapOfAtLeast3AndTheCountLimit) {
    struct Row {
        std::int8_t gap_byte;
        std::int16_t last;
        bool spawned;
    } rows[] = {{0, 18, false}, {0, 17, true}, {3, 17, true}, {5, 16, false}, {5, 15, true}};
    for (const Row& r : rows) {
        c.memory.put8(kDensity + 5, static_cast<std::uint8_t>(r.gap_byte));
        c.memory.put16(0x800D50, static_cast<std::uint16_t>(r.last));
        EXPECT_EQ(spawned(), r.spawned) << int(r.gap_byte) << " " << r.last;
    }
}

TEST_F(Spawn, CountLimitFromTheFactorAndTwentyCountedCars) {
    c.memory.put32(0x780258, 3);
    c.race_state = 2;
    c.memory.putf(0x5B3DF0 + 8, 0.2f);
    struct Row {
        std::int8_t allowed, counted;
        bool spawned;
    } rows[] = {{3, 0, true}, {3, 1, false}, {-1, 0, false}, {-5, 0, false}, {30, 19, true}, {30, 20, false}};
    for (const Row& r : rows) {
        c.memory.put8(kDensity + 4, static_cast<std::uint8_t>(r.allowed));
        c.memory.put8(0x800D52, static_cast<std::uint8_t>(r.counted));
        if (r.allowed == 30) c.memory.putf(0x5B3DF0 + 8, 1.0f);
        EXPECT_EQ(spawned(), r.spawned) << int(r.allowed) << " " << int(r.counted);
    }
    // A product outside the integer range counts as 0, then at least 1.
    c.memory.putf(0x5B3DF0 + 8, 1e30f);
    c.memory.put8(kDensity + 4, 3);
    c.memory.put8(0x800D52, 0);
    EXPECT_TRUE(spawned());
    c.memory.put8(0x800D52, 1);
    EXPECT_FALSE(spawned());
}

TEST_F(Spawn, VariantCountersCycleByModel) {
    struct Row {
        u32 model;
        u32 mode;
        std::vector<int> variants;
    } rows[] = {{38, 0, {0, 1, 0, 1}}, {39, 0, {0, 0, 0}}, {41, 0, {0, 0}}, {50, 0, {0, 1, 2, 0}},
                {43, 0, {0, 1, 0}},   {43, 22, {2, 2}}};
    for (const Row& r : rows) {
        model(r.model);
        c.mode = r.mode;
        c.memory.put8(0x804358 + r.model, 0);
        for (int v : r.variants) {
            ASSERT_TRUE(spawned());
            EXPECT_EQ(c.memory.u8(0x804358 + r.model), v + 1) << r.model;
        }
    }
}

TEST_F(Spawn, ScriptedRecordFiresOnceAtItsPositionAndOver66Everywhere) {
    const u32 records = 0x84CA00;
    c.memory.put32(0x6A6CE0 + 4 * c.stage, records);
    const auto record = [&](u32 i, u32 course, std::uint16_t position) {
        const u32 r = records + 20 * i;
        c.memory.put32(r, course);
        c.memory.put32(r + 4, 0);
        c.memory.put16(r + 8, position);
        c.memory.put32(r + 12, 35);
        c.memory.put8(r + 16, 1);
        c.memory.put8(r + 17, 0);
    };
    record(0, c.stage, 20);
    record(1, 66, 0);
    const auto fires = [&] {
        try {
            return c.t.fixed_478b90(kPlayer) != 0;
        } catch (const Opened& o) {
            EXPECT_EQ(o.kind, 89u);
            c.memory.put8(records + 17, 1);  // what the run would have done after the opening
            return true;
        }
    };
    c.memory.put16(kPlayer + 100, 19);
    EXPECT_FALSE(fires()) << "another position";
    c.memory.put16(kPlayer + 100, 20);
    EXPECT_TRUE(fires());
    EXPECT_FALSE(fires()) << "used";
    record(0, 70, 500);
    c.memory.put32(records + 4, 9);
    EXPECT_TRUE(fires()) << "a course word above 66 matches whatever the place";
}

// A scripted record's kind and refusals: a model from 30 up opens a car of
// kind 89 (the chase's own models 39..43 not in variant 2); below 30 a car
// of kind 85 outside a LAN race and before any spawn, unless variant 2, a
// race state above 1 in variants 3 and 4, or two racers counted hold it; in
// a LAN race or after the first spawn such a record opens kind 89, unless
// the stage's course record holds the road.
TEST_F(Spawn, AScriptedRecordsKindByModelVariantAndRace) {
    const u32 records = 0x84CA00, course = 0x84CB00;
    c.memory.put32(0x6A6CE0 + 4 * c.stage, records);
    c.answer(0x44C8D0, course);
    struct Row {
        const char* why;
        u32 model, variant, race_state, counted, session, spawned, course_flags, road_word;
        u32 kind;  // 0: nothing opens
    } rows[] = {
        {"a traffic model", 35, 0, 0, 0, 0, 0, 0, 0, 89},
        {"a chase model in variant 2", 40, 2, 0, 0, 0, 0, 0, 0, 0},
        {"model 39 in variant 2", 39, 2, 0, 0, 0, 0, 0, 0, 0},
        {"model 43 in variant 2", 43, 2, 0, 0, 0, 0, 0, 0, 0},
        {"model 44 in variant 2", 44, 2, 0, 0, 0, 0, 0, 0, 89},
        {"model 38 in variant 2", 38, 2, 0, 0, 0, 0, 0, 0, 89},
        {"a racer model", 20, 0, 0, 0, 0, 0, 0, 0, 85},
        {"a racer model in variant 2", 20, 2, 0, 0, 0, 0, 0, 0, 0},
        {"a racer model in variant 3, race state 2", 20, 3, 2, 0, 0, 0, 0, 0, 0},
        {"a racer model in variant 4, race state 1", 20, 4, 1, 0, 0, 0, 0, 0, 85},
        {"a racer model with two racers counted", 20, 0, 0, 2, 0, 0, 0, 0, 0},
        {"a racer model with one racer counted", 20, 0, 0, 1, 0, 0, 0, 0, 85},
        {"a racer model in a LAN race", 20, 0, 0, 0, 1, 0, 0, 0, 89},
        {"a racer model after the first spawn", 20, 2, 0, 2, 0, 1, 0, 0, 89},
        {"a road the course record holds", 35, 0, 0, 0, 0, 1, 0, 1, 0},
        {"a course record refusing scripts", 35, 0, 0, 0, 1, 0, 0x100, 0, 0},
    };
    for (const Row& r : rows) {
        c.memory.put32(records, c.stage);
        c.memory.put32(records + 4, 0);
        c.memory.put16(records + 8, 20);
        c.memory.put32(records + 12, r.model);
        c.memory.put8(records + 16, 1);
        c.memory.put8(records + 17, 0);
        c.memory.put32(records + 20, 66);
        c.memory.put32(0x780258, r.variant);
        c.race_state = r.race_state;
        c.memory.put8(0x800D28, static_cast<std::uint8_t>(r.counted));
        c.session = r.session;
        c.memory.put32(0x80FB14, r.spawned);
        c.memory.put32(course + 12, r.course_flags);
        c.memory.put32(course + 100, r.road_word);
        u32 kind = 0;
        try {
            c.t.fixed_478b90(kPlayer);
        } catch (const Opened& o) {
            kind = o.kind;
        }
        EXPECT_EQ(kind, r.kind) << r.why;
    }
    // With the course record's bit 9 any course word matches.
    c.memory.put32(records, c.stage + 1);
    c.memory.put32(records + 12, 35);
    c.memory.put32(0x780258, 0);
    c.memory.put32(course + 12, 0x200);
    c.memory.put32(course + 100, 0);
    c.session = 1;
    u32 kind = 0;
    try {
        c.t.fixed_478b90(kPlayer);
    } catch (const Opened& o) {
        kind = o.kind;
    }
    EXPECT_EQ(kind, 89u);
    c.memory.put32(course + 12, 0);
    EXPECT_EQ(c.t.fixed_478b90(kPlayer), 0u) << "another course's record";
}

// The new car's place is 50 positions ahead; when that runs off the main
// road's end into a stage beyond the limit nothing is placed, not even the
// ground asked.
TEST_F(Spawn, NoCarWhereTheRoadAheadEndsBeyondTheStageLimit) {
    struct Row {
        std::int16_t at;
        u32 limit;
        bool spawned;
    } rows[] = {{49, 2, true}, {50, 2, false}, {50, 3, true}};
    for (const Row& r : rows) {
        c.memory.put16(kPlayer + 100, r.at);
        c.memory.put16(0x800D50, 10);
        c.limit = r.limit;
        c.calls.clear();
        EXPECT_EQ(spawned(), r.spawned) << r.at << " " << r.limit;
        if (!r.spawned) { EXPECT_EQ(c.count(0x43EB60), 0u) << r.at << " " << r.limit; }
    }
}

// On the branch road from position 120 on, while at least 15 short of its
// end, the new car's place is only 35 ahead: from 120 it just stays on a
// branch ending at 155, from 119 the 50 would run off into a stage that
// refuses.
TEST_F(Spawn, OnTheBranchRoadFrom120ThePlaceIs35Ahead) {
    c.branch_end = 155;
    c.far_stage = 0;
    struct Row {
        std::int16_t at;
        bool spawned;
    } rows[] = {{120, true}, {119, false}};
    for (const Row& r : rows) {
        c.memory.put32(kPlayer + 92, 1);
        c.memory.put32(kPlayer + 388, 1);
        c.memory.put16(kPlayer + 100, r.at);
        c.memory.put16(0x800D50, 10);
        c.calls.clear();
        EXPECT_EQ(spawned(), r.spawned) << r.at;
        if (!r.spawned) { EXPECT_EQ(c.count(0x43EB60), 0u) << r.at; }
    }
}

// What holds a scripted car back once its record matched: both race manager
// flags, no free slot, a ground test that reports the place taken; and a
// record on the player's position but another course type does not match.
TEST_F(Spawn, AScriptedRecordsRefusals) {
    const u32 records = 0x84CA00;
    c.memory.put32(0x6A6CE0 + 4 * c.stage, records);
    struct Row {
        const char* why;
        u32 first, second, slot_state, ground, record_type;
        bool opens;
    } rows[] = {
        {"nothing holds it", 0, 0, 0, 0, 0, true},
        {"both manager flags", 1, 1, 0, 0, 0, false},
        {"the first manager flag alone", 1, 0, 0, 0, 0, true},
        {"no free slot", 0, 0, 1, 0, 0, false},
        {"the ground reports the place taken", 0, 0, 0, 1, 0, false},
        {"another course type", 0, 0, 0, 0, 1, false},
    };
    for (const Row& r : rows) {
        c.memory.put32(records, c.stage);
        c.memory.put32(records + 4, r.record_type);
        c.memory.put16(records + 8, 20);
        c.memory.put32(records + 12, 35);
        c.memory.put8(records + 16, 1);
        c.memory.put8(records + 17, 0);
        c.memory.put32(records + 20, 66);
        c.answer(0x4B00D0, r.first);
        c.answer(0x4B00E0, r.second);
        c.memory.put8(0x79FB48 + 30, static_cast<std::uint8_t>(r.slot_state));
        c.ground_word = r.ground;
        bool opened = false;
        u32 result = 9;
        try {
            result = c.t.fixed_478b90(kPlayer);
        } catch (const Opened& o) {
            opened = true;
            EXPECT_EQ(o.slot, 30u) << r.why;
        }
        EXPECT_EQ(opened, r.opens) << r.why;
        if (!r.opens) {
            EXPECT_EQ(result, 0u) << r.why;
            EXPECT_EQ(c.memory.u8(records + 17), 0u) << r.why << ": the record stays unused";
        }
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
