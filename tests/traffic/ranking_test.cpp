// The course difference of two road probes, the ranking at the goal in both
// of its modes, marking the traffic for leaving, the density and speed
// records and the course progress.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "frame_fixture.h"
#include "support/guest_ranges.h"
#include "traffic/traffic_wrappers.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::FrameFixture;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff ranking_diff(const FrameFixture& f) {
    return GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

constexpr u32 kA = 0x200000, kB = 0x200010;

struct DiffTest : ::testing::Test {
    FrameFixture f;
    DiffTest() {
        f.block(0x200000, 0x100);
        f.block(0x80FB00, 0x40);
        f.block(0x804388, 4);
        f.block(0x7F94C8, 4);
        f.answer(0x55A930, 0);
        f.answers[0x44C940] = [](const PcRaceCall& c) { return c.args[0] >> 4; };  // level of a key
        f.answers[0x43D470] = [](const PcRaceCall& c) { return 0xABC00000u | (c.args[0] == 0 ? 300u : 40u); };
    }
    void probe(u32 at, u32 type, int position, u32 key) {
        f.memory.put32(at, type);
        f.memory.put16(at + 8, static_cast<std::uint16_t>(position));
        f.memory.put32(at + 12, key);
    }
};

TEST_F(DiffTest, LevelModeComparesStagesFirst) {
    struct Case {
        const char* name;
        u32 ta, ka;
        int sa;
        u32 tb, kb;
        int sb;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"same stage, behind", 0, 0x21, 5, 0, 0x21, 9, -4},
        {"levels two apart", 0, 0x31, 5, 0, 0x11, 9, 100000},
        {"levels two apart the other way", 0, 0x11, 5, 0, 0x31, 9, -100000},
        {"levels two apart on other types", 1, 0x31, 5, 0, 0x11, 9, 100000},
        {"levels two apart the other way on other types", 0, 0x11, 5, 1, 0x31, 9, -100000},
        {"same type, other stage ahead", 0, 0x21, 5, 0, 0x11, 9, 100000},
        {"same type, other stage behind", 0, 0x11, 5, 0, 0x21, 9, -100000},
        {"same type, same level, other key", 0, 0x21, 5, 0, 0x22, 9, -100000},
        {"main road against its branch, one stage", 0, 0x21, 5, 1, 0x21, 9, 5 - 9 - 300 - 1},
        {"branch against the main road", 1, 0x21, 5, 0, 0x21, 9, 5 - 9 + 300 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe(kA, c.ta, c.sa, c.ka);
        probe(kB, c.tb, c.sb, c.kb);
        EXPECT_EQ(f.t.diff_46f990(kA, kB), c.expected);
    }
    // With the rivals spawned but no wrap length, still level mode; a branch
    // record of another stage then takes the main road's end away.
    f.memory.put32(0x80FB14, 1);
    probe(kA, 1, 5, 0x21);
    probe(kB, 0, 9, 0x22);
    EXPECT_EQ(f.t.diff_46f990(kA, kB), 5 - 9 - 40 - 1);
}

// Level mode across the two road types on one level: a branch record of
// another stage counts from the branch's end only with the rivals out, a
// main-road record from the main road's end only on its own stage; else the
// other record's road end is added.
TEST_F(DiffTest, LevelModeAcrossRoadTypesTakesEachEndOnlyWhereItApplies) {
    struct Case {
        const char* name;
        u32 spawned, ta, ka, tb, kb;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"a branch, another stage, rivals out", 1, 1, 0x21, 0, 0x22, 5 - 9 - 40 - 1},
        {"a branch, another stage, no rivals", 0, 1, 0x21, 0, 0x22, 5 - 9 + 300 + 1},
        {"the main road, another stage, rivals out", 1, 0, 0x21, 1, 0x22, 5 - 9 + 40 + 1},
        {"the main road, its stage, rivals out", 1, 0, 0x21, 1, 0x21, 5 - 9 - 300 - 1},
        {"a branch, its stage, rivals out", 1, 1, 0x21, 0, 0x21, 5 - 9 + 300 + 1},
        {"a third road type, another stage, rivals out", 1, 2, 0x21, 0, 0x22, 5 - 9 + 300 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.memory.put32(0x80FB14, c.spawned);
        probe(kA, c.ta, 5, c.ka);
        probe(kB, c.tb, 9, c.kb);
        EXPECT_EQ(f.t.diff_46f990(kA, kB), c.expected);
    }
}

TEST_F(DiffTest, SectionModeTakesTheShorterWayRound) {
    f.memory.put32(0x80FB14, 1);
    f.memory.put16(0x804388, 50);
    probe(kA, 1, 7, 0x11);
    probe(kB, 1, 3, 0x99);
    EXPECT_EQ(f.t.diff_46f990(kA, kB), 4);
    EXPECT_EQ(f.count(0x44C940), 0u);
    // c = 10 + 40 - 20 = 30, e = 20 + 300 - 10 = 310: ahead by 31.
    probe(kA, 0, 10, 0);
    probe(kB, 1, 20, 0);
    EXPECT_EQ(f.t.diff_46f990(kA, kB), 31);
    // A tie c = e gives -(e + 1): both ends 40 and equal sections.
    f.answers[0x43D470] = [](const PcRaceCall&) { return 40u; };
    probe(kA, 0, 20, 0);
    probe(kB, 1, 20, 0);
    EXPECT_EQ(f.t.diff_46f990(kA, kB), -41);
    // A network session with the race word 1 turns level mode into section mode.
    f.memory.put32(0x80FB14, 0);
    f.memory.put32(0x7F94C8, 1);
    f.answer(0x55A930, 1);
    probe(kA, 0, 5, 0x31);
    probe(kB, 0, 9, 0x11);
    EXPECT_EQ(f.t.diff_46f990(kA, kB), -4);
    // Another race word, or no session, keeps level mode.
    f.memory.put32(0x7F94C8, 2);
    EXPECT_EQ(f.t.diff_46f990(kA, kB), 100000);
    f.memory.put32(0x7F94C8, 1);
    f.answer(0x55A930, 0);
    EXPECT_EQ(f.t.diff_46f990(kA, kB), 100000);
}

// Three racing cars (the player in slot 8, racers in slots 9 and 10), a
// traffic car in slot 11 and one already leaving in slot 12; four racer
// records, two bound to the racer cars and two virtual.
struct RankingTest : ::testing::Test {
    FrameFixture f;
    static constexpr u32 kCars = 0x600000, kRecords = 0x640000, kRows = 0x650000;
    u32 car(u32 slot) const { return kCars + 0x1100 * (slot - 8); }
    RankingTest() {
        f.block(kCars, 0x1100 * 6);
        f.block(kRecords - 160, 160 * 6);
        f.block(kRows, 28 * 8);
        f.block(0x799B30, 410 * 60);
        f.block(0x79FB48, 512);
        f.block(0x80FB00, 0x40);
        f.block(0x680AD4, 4);
        f.block(0x5B4430, 4);
        f.memory.putf(0x5B4430, 256.0f);
        f.memory.put32(0x680AD4, 3);
        f.memory.put32(0x80FB00, kRecords);
        f.memory.put32(0x80FB04, 4);
        f.memory.put32(0x80FB20, kRows);
        for (u32 i = 0; i < 8; ++i) f.memory.put8(kRows + 28 * i + 16, 0xFF);
        const int positions[] = {100, 110, 90, 100, 100};
        for (u32 slot = 8; slot < 13; ++slot) {
            f.memory.put32(0x799B38 + 60 * slot, car(slot));
            f.memory.put8(0x79FB48 + slot, 2);
            f.memory.put32(car(slot), slot);
            f.memory.put16(car(slot) + 608, static_cast<std::uint16_t>(positions[slot - 8]));
        }
        f.memory.put8(car(8) + 4, 1);
        f.memory.put32(car(12) + 3164, 1);
        f.memory.put16(car(12) + 2916, 7);
        const int bound[] = {9, 10, -1, -1};
        const u32 wholes[] = {110, 90, 105, 95};
        for (u32 i = 0; i < 4; ++i) {
            const u32 r = kRecords + 160 * i;
            f.memory.put32(r + 76, static_cast<u32>(bound[i]));
            f.memory.put8(r + 112, static_cast<std::uint8_t>(i));
            f.memory.put32(r + 60, wholes[i]);
            f.memory.putf(r + 64, static_cast<float>(wholes[i]));
            f.memory.put32(r + 152, 0x100 + i);
        }
        f.answer(0x44B7B0, 1);
        f.answer(0x4505D0, 1000);
        f.answer(0x495800, 0x1234);
        f.answer(0x495B20, 0);
    }
    void arrive(u32 slot) {
        f.memory.put16(car(slot) + 604, 0x100);
        f.memory.put32(car(slot) + 92, 1);
        f.t.ranking_476760(car(slot));
    }
    std::string rows() const {
        std::string s;
        for (u32 i = 0; i < 6; ++i) {
            const u32 r = kRows + 28 * i;
            if (f.memory.u8(r + 16) == 0xFF) break;
            s += std::to_string(f.memory.u8(r + 16)) + ":" + std::to_string(f.memory.u32(r + 4)) + " ";
        }
        return s;
    }
};

TEST_F(RankingTest, ThePlayerAtTheGoalRanksEveryoneAndMarksTheTraffic) {
    arrive(8);
    // Times: ahead T - share, behind T + share, sorted ascending (0x4765A0);
    // the player's row takes the record count as its id.
    EXPECT_EQ(rows(), "0:900 2:950 4:1000 3:1050 1:1100 ");
    EXPECT_EQ(f.memory.u32(kRows + 28 * 2 + 20), 0x1234u);
    EXPECT_EQ(f.memory.u32(kRows + 28 * 2 + 24), 0x7C23E0u);
    EXPECT_EQ(f.memory.u8(0x80FB24), 1u);
    // The racer cars and the traffic car are marked; the car already leaving
    // keeps its own countdown.
    for (u32 slot : {9u, 10u, 11u}) {
        EXPECT_EQ(f.memory.u32(car(slot) + 3164) & 1u, 1u) << slot;
        EXPECT_EQ(f.memory.i16(car(slot) + 2916), 60) << slot;
    }
    EXPECT_EQ(f.memory.i16(car(12) + 2916), 7);
    EXPECT_EQ(f.memory.u32(car(8) + 3164), 0u);

    // Once sorted, a further arrival leaves the table as it is.
    f.answer(0x4505D0, 5000);
    f.memory.put16(car(8) + 604, 0x100);  // as the arrival has it
    f.memory.put32(car(8) + 92, 1);
    const GuestDiff diff = ranking_diff(f);
    f.t.ranking_476760(car(8));
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "not the rows, nor any mark";
}

TEST_F(RankingTest, ARacerAtTheGoalRanksThoseAheadAndItself) {
    f.answer(0x495B20, 3);  // descending by the order key
    arrive(9);
    // Nobody is ahead of slot 9 but itself (record 0); the virtual record 2
    // lies behind. Two rows are too few to sort once more entries may come.
    EXPECT_EQ(rows(), "0:1000 ");
    EXPECT_EQ(f.memory.u32(car(9) + 3164) & 1u, 1u);
    EXPECT_EQ(f.memory.u32(car(11) + 3164) & 1u, 0u);  // traffic untouched
    arrive(10);
    // Slot 10 at 90: ahead are the player (100), slot 9 (110, already in),
    // records 2 (105) and 3 (95); then itself. Sorted by key, descending.
    EXPECT_EQ(f.memory.u8(0x80FB24), 1u);
    EXPECT_EQ(f.memory.u32(kRows + 20), 0x1234u);
    EXPECT_EQ(rows(), "4:889 3:945 2:834 1:1000 0:1000 ");
}

// Modes 2 and 3 sort the rows by the order key, descending; the modes
// beside them by time, ascending.
TEST_F(RankingTest, ModesTwoAndThreeSortByTheKeyTheOthersByTime) {
    struct Case {
        u32 mode;
        const char* rows;
    };
    const Case cases[] = {
        {2, "4:889 3:945 2:834 1:1000 0:1000 "},
        {3, "4:889 3:945 2:834 1:1000 0:1000 "},
        {1, "2:834 4:889 3:945 1:1000 0:1000 "},
        {4, "2:834 4:889 3:945 1:1000 0:1000 "},
    };
    // A fresh table each mode.
    struct Fresh : RankingTest {
        void TestBody() override {}
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Fresh r;
        r.f.answer(0x495B20, c.mode);
        r.arrive(9);
        r.arrive(10);
        EXPECT_EQ(r.rows(), c.rows);
    }
}

TEST_F(RankingTest, ACarOnTheMainRoadNeverStartsTheRanking) {
    f.memory.put16(car(8) + 604, 0x110);
    const GuestDiff diff = ranking_diff(f);
    f.t.ranking_476760(car(8));
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

TEST_F(RankingTest, MarkingSkipsWhenEveryCarRaces) {
    f.memory.put32(0x680AD4, 24);
    {
        const GuestDiff diff = ranking_diff(f);
        f.t.mark_traffic_4b0330();
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    f.memory.put32(0x680AD4, 3);
    const GuestDiff diff = ranking_diff(f);
    f.t.mark_traffic_4b0330();
    // The traffic car alone: marked, with the full countdown; the car
    // already leaving keeps its own.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(car(11) + 3164, 1).u16(car(11) + 2916, 60)));
}

// ---- Density and speed records ------------------------------------------------

struct RecordTest : ::testing::Test {
    FrameFixture f;
    static constexpr u32 kProbe = 0x200000, kCourse = 0x210000, kRace = 0x220000;
    RecordTest() {
        f.block(0x200000, 0x40);
        f.block(kCourse, 200);
        f.block(kRace, 64);
        f.block(0x84BD00, 0x1180);
        f.block(0x6A5DC4, 12);
        f.block(0x80FB00, 0x40);
        f.block(0x780258, 4);
        f.block(0x628060, 0x200);
        f.block(0x5DA038, 0x20);
        f.memory.putf(0x62806C, 1.0f);
        f.memory.putf(0x628104, 15.0f);
        f.memory.putf(0x62821C, 2.0f);
        const float factors[] = {100.5f, 200.25f, 300.0f, 400.0f, 500.0f};
        for (u32 i = 0; i < 5; ++i) f.memory.putf(0x5DA038 + 4 * i, factors[i]);
        f.answer(0x44BE30, 1);
        f.answer(0x55A930, 0);
        f.answer(0x44C8D0, kCourse);
        f.answer(0x45C440, 0);
        // Density rows: starts 0, 200, end; the constant row's words are 7s.
        const std::uint16_t starts[] = {0, 200, 0xFFFF};
        for (u32 k = 0; k < 3; ++k) {
            f.memory.put16(0x84BD08 + 12 * k, starts[k]);
            f.memory.put8(0x84BD08 + 12 * k + 4, static_cast<std::uint8_t>(9 + k));
            f.memory.put8(0x84BD08 + 12 * k + 5, 10);
            f.memory.put8(0x84BD08 + 12 * k + 11, static_cast<std::uint8_t>(0xA0 + k));
        }
        for (u32 i = 0; i < 12; ++i) f.memory.put8(0x6A5DC4 + i, 7);
    }
    void probe(u32 type, int position) {
        f.memory.put32(kProbe, type);
        f.memory.put16(kProbe + 8, static_cast<std::uint16_t>(position));
    }
    u32 d(u32 offset) const { return f.memory.u8(0x84CAB4 + offset); }
};

TEST_F(RecordTest, DensityRowsByPosition) {
    // The whole 12-byte record from its row, unscaled outside a spawned race:
    // the row's start, the zero bytes, its count and gap, 100, its tail; the
    // record and the word after it hold 0xA5 first.
    for (auto [position, start, count, tail] : {std::tuple{199, 0u, 9u, 0xA0u}, std::tuple{200, 200u, 10u, 0xA1u}}) {
        probe(0, position);
        for (u32 o = 0; o < 16; ++o) f.memory.put8(0x84CAB4 + o, 0xA5);
        const GuestDiff diff = ranking_diff(f);
        EXPECT_EQ(f.t.appear_rec_4efb90(kProbe), 0x84CAB4u);
        EXPECT_TRUE(diff.wrote(GuestWrites().bytes(
            0x84CAB4, {static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(start >> 8), 0, 0,
                       static_cast<std::uint8_t>(count), 10, 0, 0, 0, 0, 100, static_cast<std::uint8_t>(tail)})))
            << position;
    }
    // A negative position takes no row: the old words stay, the fixed bytes
    // are still rewritten.
    for (const u32 o : {2u, 3u, 6u, 7u, 8u, 9u, 10u}) f.memory.put8(0x84CAB4 + o, 55);
    probe(0, -1);
    {
        const GuestDiff diff = ranking_diff(f);
        f.t.appear_rec_4efb90(kProbe);
        EXPECT_TRUE(diff.wrote(GuestWrites().bytes(0x84CAB4 + 2, {0, 0}).bytes(0x84CAB4 + 6, {0, 0, 0, 0, 100})));
    }
    // Off the main road at 119: the constant row, never scaled.
    f.memory.put32(0x80FB14, 1);
    probe(1, 119);
    f.t.appear_rec_4efb90(kProbe);
    EXPECT_EQ(d(4), 7u);
    EXPECT_EQ(d(5), 7u);
    EXPECT_EQ(f.count(0x44BE30), 0u);
}

TEST_F(RecordTest, DensityScalesCountAndGap) {
    f.memory.put32(0x80FB14, 1);
    f.memory.put32(0x80FB0C, kRace);
    f.memory.putf(kRace + 32, 0.5f);
    probe(0, 10);  // row 0: count 9, gap 10
    f.t.appear_rec_4efb90(kProbe);
    EXPECT_EQ(d(4), 4u);
    EXPECT_EQ(d(5), 15u);  // 20 capped at 15
    f.memory.putf(0x628104, 30.0f);
    f.t.appear_rec_4efb90(kProbe);
    EXPECT_EQ(d(5), 20u);
    // The course record's word for the course type keeps the row unscaled.
    f.memory.put32(kCourse + 100, 1);
    f.t.appear_rec_4efb90(kProbe);
    EXPECT_EQ(d(4), 9u);
}

// Which row a probe takes and whether the rival-race density scales it:
// the branch road past 119 takes the first region row (scaled) while the
// course query allows, else the constant row (never scaled); a LAN race
// scales as a spawned race does; a density of 0 or no rival-race object
// counts as 1, and a negative one scales the count but leaves the gap.
TEST_F(RecordTest, DensityRowAndScaleByRoadRaceAndDensity) {
    struct Row {
        const char* why;
        u32 type;
        int position;
        u32 far_rows, session, spawned;
        bool race;
        float density;
        u32 count, gap;
    } rows[] = {
        {"the branch road past 119", 1, 120, 1, 0, 1, true, 0.5f, 4, 15},
        {"the branch road past 119, query off", 1, 120, 0, 0, 1, true, 0.5f, 7, 7},
        {"a LAN race scales too", 0, 10, 1, 1, 0, true, 0.5f, 4, 15},
        {"neither LAN nor spawned: no scaling", 0, 10, 1, 0, 0, true, 0.5f, 9, 10},
        {"a density of 0 counts as 1", 0, 10, 1, 0, 1, true, 0.0f, 9, 10},
        {"no rival-race object", 0, 10, 1, 0, 1, false, 0.5f, 9, 10},
        {"a negative density", 0, 10, 1, 0, 1, true, -1.0f, 0xF7, 10},
    };
    for (const Row& r : rows) {
        f.answer(0x44BE30, r.far_rows);
        f.answer(0x55A930, r.session);
        f.memory.put32(0x80FB14, r.spawned);
        f.memory.put32(0x80FB0C, r.race ? kRace : 0);
        f.memory.putf(kRace + 32, r.density);
        f.memory.put32(kCourse + 100, 0);
        f.memory.put32(kCourse + 104, 0);
        probe(r.type, r.position);
        f.t.appear_rec_4efb90(kProbe);
        EXPECT_EQ(d(4), r.count) << r.why;
        EXPECT_EQ(d(5), r.gap) << r.why;
    }
}

TEST_F(RecordTest, SpeedRecordOverrideRowsAndWords) {
    f.memory.put32(0x84CC18, 0x7F23E0);
    probe(0, 10);
    EXPECT_EQ(f.t.speed_rec_4f0030(kProbe, 0), 0x7F23E0u);
    EXPECT_TRUE(f.calls.empty());
    f.memory.put32(0x84CC18, 0);

    for (u32 k = 0; k < 5; ++k) {
        const u32 row = 0x84BF60 + 70 * k;
        f.memory.put16(row, static_cast<std::uint16_t>(k == 0 ? 0 : k == 1 ? 200 : 0xFFFF));
        f.memory.put16(row + 68, static_cast<std::uint16_t>(0x5150 + k));
    }
    f.block(0x300000, 16);
    for (auto [byte, word] : {std::pair{9, 10}, std::pair{10, 7}}) {
        f.memory.put8(0x300004, static_cast<std::uint8_t>(byte));
        probe(0, 250);
        EXPECT_EQ(f.t.speed_rec_4f0030(kProbe, 0x300000), 0x84C6F8u);
        EXPECT_EQ(f.memory.u16(0x84C6FC), word) << byte;
        EXPECT_EQ(f.memory.u16(0x84C73C), 0x5151u);  // row 1 chosen after row 0
    }
    EXPECT_EQ(f.memory.u16(0x84C714), 200u);
    EXPECT_EQ(f.memory.u16(0x84C716), 100u);
    EXPECT_EQ(f.memory.u16(0x84C718), 100u);  // 0x5DA038 again
    EXPECT_EQ(f.memory.u16(0x84C71A), 300u);
    EXPECT_EQ(f.memory.u16(0x84C736), 93u);
    // Game mode 3 scales by the fast factor; mode 2 writes 8 in any case.
    f.memory.put32(0x780258, 3);
    f.t.speed_rec_4f0030(kProbe, 0x300000);
    EXPECT_EQ(f.memory.u16(0x84C716), 201u);
    f.memory.put32(0x780258, 2);
    f.t.speed_rec_4f0030(kProbe, 0x300000);
    EXPECT_EQ(f.memory.u16(0x84C6FC), 8u);
    EXPECT_EQ(f.memory.u8(0x84C6FA), 10u);
    // A factor outside the 32-bit range gives 0.
    f.memory.putf(0x5DA03C, 3.0e9f);
    f.memory.put32(0x780258, 0);
    f.t.speed_rec_4f0030(kProbe, 0x300000);
    EXPECT_EQ(f.memory.u16(0x84C714), 0u);
    // Thrill Chase calculation mode 14: the fixed record.
    f.memory.put32(0x780258, 2);
    f.answer(0x45C440, 14);
    f.t.speed_rec_4f0030(kProbe, 0x300000);
    EXPECT_EQ(f.memory.u16(0x84C720), 520u);
    EXPECT_EQ(f.memory.u16(0x84C73C), 98u);
    EXPECT_EQ(f.memory.u8(0x84C6FA), 2u);
}

// Off the main road the speed record takes row 0 from index 120 on while the
// course query allows; else row 4 when any of rows 0 to 3 ends the table or
// row 4 itself does, and no row at all when none does.
TEST_F(RecordTest, SpeedRecordRowOffTheMainRoad) {
    struct Case {
        const char* what;
        int position;
        u32 query;
        std::uint16_t starts[5];
        std::uint16_t tag;  // the copied row's last word; 0xBEEF: none copied
    };
    const Case cases[] = {
        {"index 120, allowed", 120, 1, {0, 200, 0xFFFF, 0xFFFF, 0xFFFF}, 0x5150},
        {"index 119", 119, 1, {0, 200, 0xFFFF, 0xFFFF, 0xFFFF}, 0x5154},
        {"index 120, not allowed", 120, 0, {0, 200, 0xFFFF, 0xFFFF, 0xFFFF}, 0x5154},
        {"row 3 ends the table", 10, 1, {0, 200, 300, 0xFFFF, 500}, 0x5154},
        {"row 4 ends the table", 10, 1, {0, 200, 300, 400, 0xFFFF}, 0x5154},
        {"no row ends the table", 10, 1, {0, 200, 300, 400, 500}, 0xBEEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (u32 k = 0; k < 5; ++k) {
            const u32 row = 0x84BF60 + 70 * k;
            f.memory.put16(row, c.starts[k]);
            f.memory.put16(row + 68, static_cast<std::uint16_t>(0x5150 + k));
        }
        f.memory.put16(0x84C73C, 0xBEEF);
        f.answer(0x44BE30, c.query);
        probe(1, c.position);
        EXPECT_EQ(f.t.speed_rec_4f0030(kProbe, 0), 0x84C6F8u);
        EXPECT_EQ(f.memory.u16(0x84C73C), c.tag);
    }
}

// ---- Course progress ------------------------------------------------------------

TEST(TrafficProgress, OnAndBehindItsLinesAndWithoutARoad) {
    FrameFixture f;
    constexpr u32 kCar = 0x600000;
    f.block(kCar, 4336);
    f.block(0x6280C4, 4);
    f.block(0x6281F0, 4);
    f.memory.putf(0x6280C4, -7.5f);
    f.memory.putf(0x6281F0, 0x1p-23f);
    f.answer(0x4A3F80, 1);
    f.memory.put16(kCar + 100, 40);
    f.putv(kCar + 4248, 0.0f, 3.0f, 0.0f);  // line 1 along x at z = 0 (y ignored)
    f.putv(kCar + 4260, 10.0f, 5.0f, 0.0f);
    f.putv(kCar + 4224, 0.0f, 0.0f, 10.0f);  // line 2 at z = 10
    f.putv(kCar + 4236, 10.0f, 0.0f, 10.0f);
    const struct {
        float z;
        float expected;
    } cases[] = {{0.0f, 40.0f}, {10.0f, 41.0f}, {-2.0f, 40.0f - 0.2f}, {4.0f, 40.4f}};
    for (const auto& c : cases) {
        f.putv(kCar + 20, 3.0f, 9.0f, c.z);
        EXPECT_EQ(velora::platform::traffic_progress_4a6cf0(f.race, kCar), c.expected) << c.z;
        EXPECT_EQ(f.memory.f32(0x7FFC3FB8 + 8), c.z);  // the point stays in its fixed word
    }
    EXPECT_EQ(f.calls.back().args[1], f.memory.u32(kCar + 560));
    f.answer(0x4A3F80, 0);
    EXPECT_EQ(velora::platform::traffic_progress_4a6cf0(f.race, kCar), -7.5f);
}

TEST_F(RecordTest, SpeedRecordScaleFollowsTheFastModesOnly) {
    f.memory.put32(0x84CC18, 0);
    for (u32 k = 0; k < 5; ++k) {
        const u32 row = 0x84BF60 + 70 * k;
        f.memory.put16(row, static_cast<std::uint16_t>(k == 0 ? 0 : k == 1 ? 200 : 0xFFFF));
    }
    f.block(0x300000, 16);
    f.memory.put8(0x300004, 10);
    probe(0, 250);
    // Modes 3 and 4 take the fast scale; the modes beside them do not.
    for (auto [mode, word] : {std::pair{0u, 100u}, std::pair{3u, 201u}, std::pair{4u, 201u}, std::pair{5u, 100u}}) {
        f.memory.put32(0x780258, mode);
        f.memory.put16(0x84C716, 0xBEEF);
        f.t.speed_rec_4f0030(kProbe, 0x300000);
        EXPECT_EQ(f.memory.u16(0x84C716), word) << mode;
    }
}

}  // namespace
