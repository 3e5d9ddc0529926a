// The LAN race entries and network-car helpers on a bare frame: finish
// frames, route steps, liveness, ranks, motion tracks, the history walk,
// motion angles and the progress of a car off the road.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "bridge/translated_bridge.h"
#include "support/guest_ranges.h"
#include "traffic/frame_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "traffic/traffic_wrappers.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::FrameFixture;
using u32 = std::uint32_t;

constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kRecords = 0x7D0000;

u32 entry(u32 i) { return kTable + 4 + 108 * i; }

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff net_diff(const velora::platform::PcRaceMemory& m) {
    namespace tm = velora::platform::traffic_module;
    return GuestDiff::writable_but(m, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
}

struct Net : FrameFixture {
    Net() {
        block(0x7D0000, 0x24000);  // player records, tracks, table, history, clock
        block(0x850000, 0x1000);
        block(0x619000, 0x1000);
        block(0x628000, 0x1000);
        block(0x780000, 0x1000);
        block(0x799000, 0x7000);
        block(0x100000, 0x2000);
        memory.putf(0x628064, 0.5f);
        memory.putf(0x62806C, 1.0f);
    }
    // Entry i of n: alive (its player record in state 3), updated at `updated`.
    void player(u32 i, u32 n, u32 updated = 0) {
        memory.put32(kTable, n);
        const u32 r = kRecords + 16 * i;
        memory.put16(r, static_cast<std::uint16_t>(100 + i));
        memory.put32(r + 8, 3);
        memory.put32(entry(i), r);
        memory.put32(entry(i) + 4, 100 + i);
        memory.put32(entry(i) + 84, updated);
    }
    u32 net(u32 x86, std::initializer_list<u32> args, u32 ecx = kTable) {
        u32 result = 0xBAD;
        const std::vector<u32> a(args);
        EXPECT_TRUE(velora::platform::traffic_network_call(race, x86, ecx, a.data(), a.size(), result));
        return result;
    }
};

TEST(LanEntries, EarliestFinish) {
    Net f;
    f.memory.put32(kClock, 600);
    for (u32 i = 0; i < 3; ++i) f.player(i, 3);
    EXPECT_EQ(f.net(0x456790, {}), 0u);
    f.memory.put32(entry(1) + 56, 700);
    f.memory.put32(entry(2) + 56, 650);
    EXPECT_EQ(f.net(0x456790, {}), 648u);
}

// The ticks left after the earliest goal stamp through the traffic row and
// the bulk set's body, one table: no entries, no stamps, one, the earliest
// of several, and a countdown gone below 0.
TEST(LanEntries, EarliestFinishThroughBothBodies) {
    const struct {
        u32 n, clock;
        u32 goals[3];
    } rows[] = {{0, 600, {700, 0, 0}}, {3, 600, {0, 0, 0}}, {3, 600, {0, 700, 650}},
                {2, 600, {0, 700, 650}}, {1, 90, {5, 0, 0}}, {3, 5000, {4000, 4100, 0}}};
    velora::platform::TranslatedModule set;
    set.functions = velora::platform::bulk_functions;
    set.pops = velora::platform::bulk_pops_table();
    velora::platform::PcCallService service = [](const velora::platform::PcRaceCall& c) -> u32 {
        throw std::runtime_error("call leaves the set at " + std::to_string(c.address));
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.clock);
        Net f;
        f.memory.put32(kClock, r.clock);
        for (u32 i = 0; i < 3; ++i) f.player(i, 3), f.memory.put32(entry(i) + 56, r.goals[i]);
        f.memory.put32(kTable, r.n);
        velora::platform::TranslatedRegisters registers;
        registers.ecx = kTable;
        const velora::test_support::GuestDiff diff = velora::test_support::GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
            velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
        const u32 translated = velora::platform::translated_call_list(f.memory, service, set, 0x456790, registers, {});
        EXPECT_EQ(f.net(0x456790, {}), translated);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites())) << "a query: neither body stores a guest byte";
    }
}

TEST(LanEntries, RouteStepOfAPattern) {
    const std::pair<u32, u32> cases[] = {{2, 0}, {8, 1}, {0, 14}, {0x20, 2}, {2u << 26, 13}, {2u << 28, 14}};
    for (const auto& [pattern, step] : cases) {
        Net f;
        f.player(0, 2);
        f.player(1, 2);
        // The words the call stores hold other values first, in both
        // entries and in a third beyond the count.
        for (u32 i = 0; i < 3; ++i)
            for (u32 o : {44u, 48u, 52u}) f.memory.put32(entry(i) + o, 0xA5A5A5A5u);
        f.memory.put32(entry(1) + 44, 9);
        f.memory.put32(kTable + 868, 0xA5A5A5A5u);
        f.memory.put32(kTable + 872, 0xA5A5A5A5u);
        const velora::test_support::GuestDiff diff = velora::test_support::GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
            velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
        EXPECT_EQ(f.net(0x456720, {pattern}), step) << pattern;  // the route length, also in eax
        // The pattern and its step in the table and in each of the two
        // entries, whose words +44 are cleared; nothing else.
        velora::test_support::GuestWrites w;
        w.u32(kTable + 872, step).u32(kTable + 868, pattern);
        for (u32 i = 0; i < 2; ++i) w.u32(entry(i) + 44, 0).u32(entry(i) + 48, pattern).u32(entry(i) + 52, step);
        EXPECT_TRUE(diff.wrote(w)) << pattern;
    }
}

TEST(LanEntries, Liveness) {
    struct Case {
        const char* name;
        std::uint8_t stale_switch;
        u32 clock, updated, state, id;
        bool alive;
    };
    const Case cases[] = {
        {"switch off: old update", 0, 10000, 0, 3, 100, true},
        {"switch on: age 254", 1, 254, 0, 4, 100, true},
        {"switch on: age 255", 1, 255, 0, 3, 100, false},
        {"switch on: update ahead", 1, 10, 20, 3, 100, true},
        {"state 5", 0, 0, 0, 5, 100, false},
        {"state 2", 0, 0, 0, 2, 100, false},
        {"id mismatch", 0, 0, 0, 3, 101, false},
    };
    for (const Case& c : cases) {
        Net f;
        f.player(0, 1, c.updated);
        f.memory.put8(0x850B04, c.stale_switch);
        f.memory.put32(kClock, c.clock);
        f.memory.put32(kRecords + 8, c.state);
        f.memory.put32(entry(0) + 4, c.id);
        EXPECT_EQ(f.t.alive_456670(entry(0)), c.alive) << c.name;
    }
}

TEST(LanEntries, RanksAndTheOldestClock) {
    Net f;
    f.memory.put32(kClock, 1000);
    for (u32 i = 0; i < 4; ++i) f.player(i, 4, 990);
    for (u32 i = 0; i < 4; ++i) f.memory.put32(entry(i) + 36, 900 + i);
    EXPECT_EQ(f.t.oldest_459bb0(kTable), 900u);
    // Two finished entries with equal keys rank by index.
    f.memory.put32(entry(1) + 56, 800);
    f.memory.put32(entry(2) + 56, 800);
    f.memory.put32(entry(1) + 60, 5);
    f.memory.put32(entry(2) + 60, 5);
    EXPECT_EQ(f.t.rank_459d10(kTable, 1), 0);
    EXPECT_EQ(f.t.rank_459d10(kTable, 2), 1);
    EXPECT_EQ(f.t.rank_459d10(kTable, 0), -1);  // alive, unfinished, no result
    // A dropped entry stands behind the connected ones: 3 + itself... of
    // the entries, those before it and the alive ones after.
    f.memory.put32(kRecords + 8, 0);  // entry 0 dropped
    EXPECT_EQ(f.t.rank_459d10(kTable, 0), 3);
    f.memory.put32(kTable, 0);
    EXPECT_EQ(f.t.oldest_459bb0(kTable), 1000u);
}

// The rank of one entry among four connected ones (their oldest clock 900):
// a finish past the oldest clock is not rankable yet; a finished entry
// counts the finished ones of lower keys (equal keys by index); an
// unfinished one with its result counts the finished entries and those of
// a greater course word (equal ones by index).
TEST(LanEntries, RankByFinishKeyAndByCourseWithAResult) {
    struct Entry {
        u32 finish, key, course;
        std::uint8_t result;
    };
    struct Case {
        const char* what;
        Entry e[4];
        std::int32_t i, rank;
    };
    const Case cases[] = {
        {"a finish past the oldest clock", {{0, 0, 0, 0}, {901, 5, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1, -1},
        {"a finish at the oldest clock", {{0, 0, 0, 0}, {900, 5, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1, 0},
        {"finished: lower keys before", {{800, 3, 0, 0}, {800, 5, 0, 0}, {800, 6, 0, 0}, {800, 4, 0, 0}}, 1, 2},
        {"finished: equal keys by index", {{800, 5, 0, 0}, {800, 5, 0, 0}, {800, 5, 0, 0}, {0, 1, 0, 0}}, 1, 1},
        {"a result: finished and further entries first",
         {{800, 9, 1, 0}, {0, 0, 20, 0}, {0, 0, 10, 1}, {0, 0, 10, 0}}, 2, 2},
        {"a result: an equal course before it by index", {{0, 0, 10, 0}, {0, 0, 5, 0}, {0, 0, 10, 1}, {0, 0, 11, 0}}, 2, 2},
        {"a result: an equal course after it", {{0, 0, 10, 1}, {0, 0, 5, 0}, {0, 0, 10, 0}, {0, 0, 9, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Net f;
        f.memory.put32(kClock, 1000);
        for (u32 j = 0; j < 4; ++j) {
            f.player(j, 4, 990);
            f.memory.put32(entry(j) + 36, 900 + j);
            f.memory.put32(entry(j) + 56, c.e[j].finish);
            f.memory.put32(entry(j) + 60, c.e[j].key);
            f.memory.put32(entry(j) + 64, c.e[j].course);
            f.memory.put8(entry(j) + 88, c.e[j].result);
        }
        EXPECT_EQ(f.t.rank_459d10(kTable, c.i), c.rank);
    }
    // No entries at all: a dropped entry ranks first.
    Net f;
    f.memory.put32(kClock, 1000);
    f.player(0, 1);
    f.memory.put32(kRecords + 8, 0);
    f.memory.put32(kTable, 0);
    EXPECT_EQ(f.t.rank_459d10(kTable, 0), 0);
}

// 0x4569D0: 1 while no live entry's stamp lies before the clock plus the
// (not positive) offset; 0x456E00: an entry's grid slot.
TEST(LanEntries, WaitingForTheStampsAndTheGridSlot) {
    struct Case {
        const char* what;
        u32 offset;
        bool first_dropped;
        u32 waiting;
    };
    const Case cases[] = {
        {"a positive offset", 1, false, 0},
        {"every stamp at the limit or after", static_cast<u32>(-40), false, 1},
        {"one stamp before the limit", static_cast<u32>(-39), false, 0},
        {"that stamp's entry dropped", static_cast<u32>(-39), true, 1},
        {"no offset", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Net f;
        f.memory.put32(kClock, 1000);
        for (u32 j = 0; j < 3; ++j) {
            f.player(j, 3, 990);
            f.memory.put32(entry(j) + 36, 960 + 10 * j);
        }
        if (c.first_dropped) f.memory.put32(kRecords + 8, 0);
        EXPECT_EQ(f.net(0x4569D0, {c.offset}), c.waiting);
    }
    Net f;
    f.player(2, 3);
    f.memory.put32(entry(2) + 92, 7);
    f.memory.put32(entry(1) + 92, 5);
    EXPECT_EQ(f.net(0x456E00, {2}), 7u);
}

// 0x459C30 takes the route of the live entry with the greatest step among
// those chosen no later than the oldest stamp and no later than the last
// taken; a dropped entry or one chosen later is passed over.
TEST(LanEntries, RoutePickTakesTheGreatestStepChosenInTime) {
    Net f;
    f.memory.put32(kClock, 1000);
    struct Entry {
        u32 chosen, pattern, step;
    };
    const Entry entries[] = {{900, 0x10, 5}, {800, 0x11, 6}, {950, 0x12, 9}, {850, 0x13, 7}, {0, 0x14, 100}};
    for (u32 j = 0; j < 5; ++j) {
        f.player(j, 5, 990);
        f.memory.put32(entry(j) + 36, 900 + 10 * j);
        f.memory.put32(entry(j) + 44, entries[j].chosen);
        f.memory.put32(entry(j) + 48, entries[j].pattern);
        f.memory.put32(entry(j) + 52, entries[j].step);
    }
    f.memory.put32(kRecords + 16 * 4 + 8, 0);  // entry 4 dropped
    f.memory.put32(kTable + 868, 0xAA);
    f.memory.put32(kTable + 872, 3);
    f.memory.put32(kTable + 876, 0xA5A5A5A5u);  // after the step: a wider store shows
    {
        const GuestDiff diff = net_diff(f.memory);
        EXPECT_EQ(f.net(0x459C30, {}), 0u);
        // The table's route and step alone.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(kTable + 868, 0x11).u32(kTable + 872, 6)));
    }
    // No entry's step above the table's: the table keeps its route.
    f.memory.put32(kTable + 872, 100);
    const GuestDiff diff = net_diff(f.memory);
    f.net(0x459C30, {});
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "nothing taken, nothing stored";
}

// While some entry is still racing, an unfinished entry's place counts the
// live entries further along, every finished one, and the earlier entries
// level with it. An entry no longer live stands at progress 0.0 whatever
// its record says, as the game reads it: ahead of a negative progress,
// level with a zero one.
TEST(LanEntries, APlaceCountsTheCarsAheadTheFinishedAndTheEarlierLevelOnes) {
    Net f;
    f.memory.put32(kClock, 1000);
    f.memory.put32(0x78026C, 16);
    f.memory.put32(0x780258, 3);
    struct Entry {
        float progress;
        std::uint8_t finished;
        bool dropped = false;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        u32 own, place;
    } cases[] = {
        {"a dropped one ahead of a negative progress", {{50, 0, true}, {-1, 0}, {-3, 0}}, 1, 1},
        {"a dropped one behind a positive progress", {{50, 0, true}, {1, 0}, {-3, 0}}, 1, 0},
        {"a dropped one before a zero progress", {{50, 0, true}, {0, 0}, {-3, 0}}, 1, 1},
        {"a dropped one after a zero progress", {{0, 0}, {50, 0, true}, {-3, 0}}, 0, 0},
        {"a dropped own entry stands at 0.0", {{-2, 0}, {-50, 0, true}, {1, 0}}, 1, 1},
        {"one ahead, one finished behind", {{50, 0}, {40, 0}, {30, 2}, {40, 0}}, 1, 2},
        {"none ahead", {{30, 0}, {40, 0}, {20, 0}}, 1, 0},
        {"level with an earlier entry", {{40, 0}, {40, 0}, {40, 0}}, 1, 1},
        {"level with a later entry only", {{40, 0}, {40, 0}, {40, 0}}, 0, 0},
        {"all others ahead", {{41, 0}, {40, 0}, {45, 0}}, 1, 2},
    };
    for (const Case& c : cases) {
        const u32 n = static_cast<u32>(c.entries.size());
        for (u32 i = 0; i < n; ++i) {
            f.player(i, n, 990);
            f.memory.putf(entry(i) + 100, c.entries[i].progress);
            f.memory.put8(entry(i) + 88, c.entries[i].finished);
            if (c.entries[i].dropped) f.memory.put32(kRecords + 16 * i + 8, 0);
        }
        EXPECT_EQ(f.t.place_45a2b0(c.own), c.place) << c.what;
    }
    // Outside the race state the stored place answers.
    f.memory.put32(0x78026C, 0);
    f.memory.put8(0x7DF118 + 1, 6);
    EXPECT_EQ(f.t.place_45a2b0(1), 6u);
}

TEST(LanTracks, ValueSamplesAndTheSixtiethSample) {
    Net f;
    const u32 tr = 0x7DD140;
    f.t.track_set(tr, 10, 5.0f, 2.0f);
    f.memory.putf(tr + 16, 100.0f);  // no samples: the mean is not used
    EXPECT_EQ(f.t.track_value(tr, 13), 11.0f);
    EXPECT_EQ(f.t.track_value(tr, 8), 1.0f);  // a clock before the track's
    f.t.track_sample_455d50(tr, 10, 9.0f, 9.0f);  // not newer: nothing
    EXPECT_EQ(f.memory.f32(tr + 8), 5.0f);
    for (u32 n = 1; n <= 61; ++n) {
        f.t.track_sample_455d50(tr, 10 + n, 1.0f, 2.0f + static_cast<float>(n));
        EXPECT_EQ(f.memory.u32(tr), n < 59 ? n : 59u) << n;
    }
    EXPECT_EQ(f.memory.f32(tr + 20), 1.0f);
    EXPECT_EQ(f.memory.f32(tr + 16), 1.0f);  // the mean of equal samples
    // 0.5 x 1 x 2 x 2 on top of the line: the acceleration term counts now.
    EXPECT_EQ(f.t.track_value(tr, 73), 1.0f + 63.0f * 2.0f + 2.0f);
}

TEST(LanHistory, NewestStateAndTheWalk) {
    Net f;
    const u32 slot = 1, base = 0x7EE240 + 2304 * slot;
    for (u32 r = 0; r < 128; ++r) f.memory.put32(0x7EE240 + 36 * r, 0x7FFF);
    EXPECT_EQ(f.t.state_456000(slot, 50), 0u);
    f.memory.put32(0x7DF334 + 4 * slot, 3);
    f.memory.put32(0x7DF334 + 4 * (slot + 1), 0x5A);  // the next slot's index: a store beside shows
    {
        const GuestDiff diff = net_diff(f.memory);
        EXPECT_EQ(f.t.state_456000(slot, 50), 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "no state: the index untouched";
    }
    f.memory.put32(base + 36 * 7, 48);
    f.memory.put32(base + 36 * 11, 40);
    {
        const GuestDiff diff = net_diff(f.memory);
        EXPECT_EQ(f.t.state_456000(slot, 50), base + 36 * 7);
        // The slot's walk index moved to the newest state, alone.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7DF334 + 4 * slot, 0)));
    }
    // An index that backs off into empty records forever: 65 moves, then
    // the fault.
    f.memory.put32(base + 36 * 7, 0x7FFF);
    f.memory.put32(base + 36 * 11, 0x7FFF);
    f.memory.put32(base + 36 * 63, 45);
    f.memory.put32(0x7DF334 + 4 * slot, 70);
    try {
        f.t.state_456000(slot, 50);
        ADD_FAILURE() << "no fault";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "race traffic: 456000 history walk without a state");
    }
}

TEST(LanMotion, AngleWordsAndTheOffRoadProgress) {
    const std::pair<float, std::uint16_t> cases[] = {{1000.0f, 1570}, {2147483648.0f, 0}, {4294967296.0f, 0}};
    for (const auto& [factor, word] : cases) {
        Net f;
        f.memory.putf(0x6282C0, factor);
        f.memory.put16(0x100000 + 0x1FC, 0xA5A5);
        f.memory.put16(0x100000 + 0x1FE, 0xFFFF);
        f.memory.put16(0x100000 + 0x200, 0xA5A5);
        const GuestDiff diff = net_diff(f.memory);
        f.t.motion_angles(0x100000, -1.0f, 0.0f);  // heading atan2(1, 0)
        // The three angle words (level: no pitch, no roll) and the speed.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u16(0x100000 + 0x1FC, 0)
                                   .u16(0x100000 + 0x1FE, word)
                                   .u16(0x100000 + 0x200, 0)
                                   .f32(0x100000 + 0x1C4, 1.0f)))
            << factor;
        EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
    }
    Net f;
    f.answer(0x43E3B0, 0);
    f.memory.put32(0x799D18, 0x100000);
    f.memory.put8(0x7DD138, 2);
    f.memory.putf(entry(2) + 100, 5.0f);
    const GuestDiff diff = net_diff(f.memory);
    EXPECT_EQ(f.net(0x457770, {}), 2u * 108);  // eax: the own entry's offset
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(entry(2) + 100, 0))) << "the own entry's progress +0.0, alone";
    EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
}

TEST(LanEntries, SharedCounterAndTheOwnEntry) {
    Net f;
    f.memory.put32(kClock, 77);
    f.player(0, 2);
    f.player(1, 2);
    f.memory.put8(0x7DD138, 0);
    f.memory.put32(entry(1) + 68, 9);
    f.memory.put32(entry(1) + 72, 0x55);
    f.memory.put32(entry(1) + 76, 60);
    const u32 word = 0x100100;
    f.memory.put32(kTable + 880, 0xA5A5A5A5u);
    const velora::test_support::GuestDiff diff = velora::test_support::GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
        velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
    EXPECT_EQ(f.net(0x4568E0, {3, word, 1}), 1u);
    // The counter raised, the table's copy of the word (0 then), entry 1's
    // value word taken into the word, and the own entry raised to entry 1's.
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                               .u32(kTable + 884, 1)
                               .u32(kTable + 880, 0)
                               .u32(word, 0x55)
                               .u32(entry(0) + 68, 9)
                               .u32(entry(0) + 72, 0x55)
                               .u32(entry(0) + 76, 60)));
    EXPECT_EQ(f.net(0x4568E0, {3, word, 0}), 0u);
}

TEST(LanEntries, UnknownAddressesAreLeftToTheTranslation) {
    Net f;
    u32 result = 7;
    for (u32 x86 : {0x4A5B90u, 0x4A5C70u, 0x43F731u, 0u})
        EXPECT_FALSE(velora::platform::traffic_network_call(f.race, x86, 0, nullptr, 0, result)) << x86;
    EXPECT_EQ(result, 7u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
