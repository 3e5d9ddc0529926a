// The traffic manager's event on a bare frame: the set-up with its working
// copies and texture swaps, the spawn, the rival rankings and the per-course
// tables, and the live list of the per-tick order.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "manager_fixture.h"
#include "support/guest_ranges.h"
#include "traffic/traffic_wrappers.h"

namespace {

using namespace velora::test_support::manager;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff manager_diff(const Manager& f) {
    return GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

TEST(TrafficManager, InitClearsCopiesAndStopsInRaceState3) {
    Manager f;
    f.memory.put32(0x680AD4, 24);
    f.memory.put32(0x78026C, 3);
    f.memory.put32(0x802E10, 0xDEAD);
    f.memory.put32(0x80370C, 0xDEAD);
    f.memory.put32(0x80FB14, 1);
    f.memory.put32(0x6A5DF8, 0x1234);  // row 0's first word
    f.memory.put32(0x6A6C78 + 4 * 24, 0x5678);  // row 29's last
    // The manager's single bytes, each left dirty by a race before.
    const std::pair<u32, u32> bytes[] = {{0x803739, 0}, {0x80373B, 0}, {0x800D28, 0},  {0x800D41, 44},
                                         {0x800D4C, 255}, {0x803744, 0}, {0x800D52, 0}};
    for (const auto& [at, want] : bytes) f.memory.put8(at, 0xAA);
    f.answer(0x456D60, 0x103);
    f.answer(0x499BA0, 1);
    velora::platform::traffic_init_47dac0(f.race);
    for (const auto& [at, want] : bytes) EXPECT_EQ(f.memory.u8(at), want) << std::hex << at;
    EXPECT_EQ(f.memory.u32(0x802E10), 0u);
    EXPECT_EQ(f.memory.u32(0x80370C), 0u);
    EXPECT_EQ(f.memory.u32(0x84C380), 0x1234u);
    EXPECT_EQ(f.memory.u32(0x84C740 + 4 * 24), 0x5678u);
    EXPECT_EQ(f.memory.u32(0x800AF8), 410u);
    EXPECT_EQ(f.memory.u32(0x800AF8 + 56 * 9 + 4), 410u);
    EXPECT_EQ(f.memory.u8(0x80373A), 3u);
    EXPECT_EQ(f.memory.u8(0x800D4D), 3u);
    EXPECT_EQ(f.memory.f32(0x803714), 24.0f);
    EXPECT_EQ(f.memory.u32(0x64E08C), 1u);
    // Count 24: no car gets a slot word; state 3: no swap, no spawn.
    EXPECT_EQ(f.memory.u32(car(23)), 0u);
    EXPECT_EQ(f.count(0x406630), 0u);
    EXPECT_EQ(f.count(0x44FF10), 0u);
    // Mark does nothing at that count.
    velora::platform::traffic_mark_4b0330(f.race);
    EXPECT_EQ(f.memory.u32(car(23) + 3164), 0u);
}

TEST(TrafficManager, InitGivesSlotWordsAndSpawnsByTheFlagsAnswers) {
    struct Case {
        const char* name;
        u32 spawned, flag_4957f0, network, mission;
        bool spawns;
        std::size_t asked_4957f0;
    };
    const Case cases[] = {
        {"spawned flag set: at once", 1, 0, 0, 0, true, 0},
        {"manager flag 0", 0, 0, 0, 0, false, 1},
        {"network play", 0, 1, 1, 0, false, 1},
        {"mission word 4", 0, 1, 0, 4, false, 1},
        {"spawns", 0, 1, 0, 3, true, 1},
    };
    for (const Case& c : cases) {
        Manager f;
        f.memory.put32(0x80FB14, c.spawned);
        f.answer(0x4957F0, c.flag_4957f0);
        f.answer(0x495B00, c.network);
        f.answer(0x495B20, c.mission);
        velora::platform::traffic_init_47dac0(f.race);
        EXPECT_EQ(f.memory.u32(car(8)), 16u) << c.name;
        EXPECT_EQ(f.memory.u8(car(23) + 3529), 7u) << c.name;
        EXPECT_EQ(f.count(0x4957F0), c.asked_4957f0) << c.name;
        EXPECT_EQ(f.count(0x44FF10) != 0, c.spawns) << c.name;
        EXPECT_EQ(f.memory.u32(0x80FB14), c.spawns ? 1u : 0u) << c.name;
    }
}

TEST(TrafficManager, TextureSwapsOnlyForModelsWithAKey) {
    Manager f;
    f.memory.put32(0x780258, 1);  // a mode with a mission swap too
    f.answer(0x414040, 0x77);
    f.answers[0x499BA0] = [](const velora::platform::PcRaceCall& c) { return c.args[0] == 3 || c.args[0] == 5 ? 1u : 0u; };
    // Model 3 has the key at the second pair; model 5 has none: the search
    // ends with the image block that holds the table.
    f.memory.put32(0x5B3CB8, 1);
    f.memory.put32(0x5B3CB8 + 8, 3);
    f.memory.put32(0x5B3CB8 + 12, 0xAB);
    velora::platform::traffic_init_47dac0(f.race);
    ASSERT_EQ(f.count(0x406630), 2u);
    std::vector<std::pair<u32, u32>> swaps;
    for (const auto& c : f.calls)
        if (c.address == 0x406630) swaps.emplace_back(c.args[0], c.args[1]);
    EXPECT_EQ(swaps[0], std::make_pair(0xABu, 0x77u));
    EXPECT_EQ(swaps[1], std::make_pair(0xE0014u, 0x77u));
}

// The mission swap (texture 0xE0014) comes in every mode but 0, 7, 8 and
// 9, and not in a replay.
TEST(TrafficManager, TheMissionSwapComesOutsideItsModesAndReplays) {
    struct Case {
        u32 mode, replay;
        bool swaps;
    };
    const Case cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}, {7, 0, false}, {8, 0, false},
                          {9, 0, false}, {6, 0, true}, {10, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " replay " << c.replay);
        Manager f;
        f.memory.put32(0x780258, c.mode);
        f.answer(0x4962A0, c.replay);
        f.answer(0x414040, 0x77);
        velora::platform::traffic_init_47dac0(f.race);
        std::vector<std::pair<u32, u32>> swaps;
        for (const auto& k : f.calls)
            if (k.address == 0x406630) swaps.emplace_back(k.args[0], k.args[1]);
        using Swaps = std::vector<std::pair<u32, u32>>;
        EXPECT_EQ(swaps, (c.swaps ? Swaps{{0xE0014u, 0x77u}} : Swaps{}));
    }
}

// One racer record and the player: two entries sorted by position; the
// player leads by more than 25 only at a distance word of -26 or lower.
TEST(TrafficManager, OneRacerRanksTwoEntriesAndTheLeadFlag) {
    for (const auto& [behind, lead] : {std::pair{25u, 0u}, std::pair{26u, 1u}}) {
        Manager f;
        f.memory.put32(0x80FB00, kRacers);
        f.memory.put32(0x80FB04, 1);
        f.memory.put32(0x80FB1C, kRanks);
        f.memory.put32(kRacers + 84, 1);
        f.memory.put32(kRacers + 76, 0xFFFFFFFF);
        f.memory.put32(kRacers + 60, 100 - behind);
        f.memory.putf(kRacers + 64, 0.5f);
        f.memory.put32(0x799D18, car(0));
        f.memory.put16(car(0) + 608, 100);
        velora::platform::traffic_ranks_477510(f.race);
        EXPECT_EQ(f.memory.u32(0x80FB2C), 2u);
        EXPECT_EQ(f.memory.i32(0x64E190), -1);
        EXPECT_EQ(f.memory.u32(0x64E194), 0u);
        EXPECT_EQ(f.memory.u8(car(0) + 3126), 0u);
        EXPECT_EQ(f.memory.u8(kRacers + 116), 1u);
        EXPECT_EQ(f.memory.i32(kRacers + 72), -static_cast<std::int32_t>(behind));
        EXPECT_EQ(f.memory.u32(0x8037B8), lead) << behind;
        EXPECT_EQ(f.memory.u8(0x80FB18), 1u);
    }
}

// A later run refills each active record's entry at its last place and the
// player's at its own, sorts, and places the player, the records and the
// car of a record with a slot; an inactive record is passed over.
TEST(TrafficManager, ALaterRankingRefillsTheLastPlacesAndPlacesEveryCar) {
    Manager f;
    f.memory.put32(0x80FB00, kRacers);
    f.memory.put32(0x80FB04, 3);
    f.memory.put32(0x80FB1C, kRanks);
    f.memory.put8(0x80FB18, 1);
    f.memory.put32(0x799D18, car(0));
    f.memory.put16(car(0) + 608, 100);
    f.memory.put8(car(0) + 3126, 1);
    struct Racer {
        u32 active, slot, whole;
        std::uint8_t place;
    };
    const Racer racers[] = {{0, 0xFFFFFFFF, 500, 0}, {1, 0xFFFFFFFF, 150, 0}, {1, 10, 90, 2}};
    for (u32 i = 0; i < 3; ++i) {
        const u32 r = kRacers + 160 * i;
        f.memory.put32(r + 84, racers[i].active);
        f.memory.put32(r + 76, racers[i].slot);
        f.memory.put32(r + 60, racers[i].whole);
        f.memory.put8(r + 116, racers[i].place);
    }
    f.memory.put8(car(2) + 3126, 5);
    velora::platform::traffic_ranks_477510(f.race);
    EXPECT_EQ(f.memory.u32(0x80FB2C), 3u);
    EXPECT_EQ(f.memory.i32(0x64E190), 1);  // record 1 leads
    EXPECT_EQ(f.memory.i32(0x64E194), 2);
    EXPECT_EQ(f.memory.u8(kRacers + 160 + 116), 0u);
    EXPECT_EQ(f.memory.i32(kRacers + 160 + 72), 50);
    EXPECT_EQ(f.memory.u8(car(0) + 3126), 1u);
    EXPECT_EQ(f.memory.u8(car(0) + 3127), 1u);
    EXPECT_EQ(f.memory.u8(kRacers + 320 + 116), 2u);
    EXPECT_EQ(f.memory.u8(car(2) + 3126), 2u);  // the record's car takes its place
    EXPECT_EQ(f.memory.u8(car(2) + 3127), 5u);
    EXPECT_EQ(f.memory.i32(car(2) + 3104), -10);
    EXPECT_EQ(f.memory.u32(0x8037B8), 0u);  // a record leads
    EXPECT_EQ(f.memory.u8(kRacers + 116), 0u);  // the inactive record keeps its place
}

// Neither ordering runs while 0x44FF10 answers nonzero or without its
// entry list; the second one also not while 0x495B20 answers 0.
TEST(TrafficManager, OrderingsStopBeforeTheirListsAreTouched) {
    struct Case {
        const char* what;
        u32 busy, ranks, keys, selected;
        bool ranked, ordered;
    };
    const Case cases[] = {
        {"both run", 0, kRanks, kKeys, 1, true, true},
        {"0x44FF10 busy", 1, kRanks, kKeys, 1, false, false},
        {"no lists", 0, 0, 0, 1, false, false},
        {"no mission record", 0, kRanks, kKeys, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manager f;
        f.memory.put32(0x80FB00, kRacers);
        f.memory.put32(0x80FB04, 1);
        f.memory.put32(0x80FB1C, c.ranks);
        f.memory.put32(0x80FB30, c.keys);
        f.memory.put32(0x799D18, car(0));
        f.memory.put32(kRacers + 84, 0);  // no active record: the player alone
        f.memory.put8(car(0) + 3126, 4);
        f.memory.put8(car(0) + 3136, 4);
        f.answer(0x44FF10, c.busy);
        f.answer(0x495B20, c.selected);
        {
            const GuestDiff diff = manager_diff(f);
            velora::platform::traffic_ranks_477510(f.race);
            if (!c.ranked) { EXPECT_TRUE(diff.wrote(GuestWrites())) << "the ranking stops before anything is stored"; }
        }
        {
            const GuestDiff diff = manager_diff(f);
            velora::platform::traffic_order_477c90(f.race);
            if (!c.ordered) { EXPECT_TRUE(diff.wrote(GuestWrites())) << "the ordering stops before anything is stored"; }
        }
        EXPECT_EQ(f.memory.u32(0x80FB2C), c.ranked ? 1u : 0u);
        EXPECT_EQ(f.memory.u8(car(0) + 3126), c.ranked ? 0u : 4u);
        EXPECT_EQ(f.memory.u8(car(0) + 3136), c.ordered ? 0u : 4u);
        EXPECT_EQ(f.memory.u32(kKeys + 4), c.ordered ? 0xFFFFFFFFu : 0u);
    }
}

TEST(TrafficManager, SecondOrderingSortsKeysDescending) {
    Manager f;
    f.memory.put32(0x80FB00, kRacers);
    f.memory.put32(0x80FB04, 2);
    f.memory.put32(0x80FB30, kKeys);
    f.memory.put32(0x799D18, car(0));
    for (u32 i = 0; i < 2; ++i) {
        f.memory.put32(kRacers + 160 * i + 84, 1);
        f.memory.put32(kRacers + 160 * i + 76, i == 1 ? 9u : 0xFFFFFFFFu);
        f.memory.put32(kRacers + 160 * i + 152, i == 0 ? 5u : 20u);
    }
    f.answer(0x495B20, 1);
    f.answer(0x495800, 10);
    f.memory.put8(car(0) + 3136, 7);
    velora::platform::traffic_order_477c90(f.race);
    EXPECT_EQ(f.memory.u8(kRacers + 160 + 117), 0u);
    EXPECT_EQ(f.memory.u8(car(1) + 3136), 0u);  // slot 9's car follows its record
    EXPECT_EQ(f.memory.u8(car(0) + 3136), 1u);
    EXPECT_EQ(f.memory.u8(car(0) + 3137), 7u);
    EXPECT_EQ(f.memory.u8(kRacers + 117), 2u);
}

TEST(TrafficManager, CourseTablesMirrorCourses30To59) {
    Manager f;
    f.answer(0x44C990, 0x10064);  // length 100 in the low half
    for (u32 course : {0u, 30u, 59u, 60u}) {
        const u32 at = 0x6A7100 + 0x100 * course / 10;
        f.memory.put32(0x6A6CE0 + 4 * course, at);
        f.memory.put32(at, 1);
        f.memory.put16(at + 8, 10);
        f.memory.put8(at + 10, 1);
        f.memory.put8(at + 17, 9);
        for (u32 o : {4u, 5u, 6u, 7u, 11u, 12u, 13u, 14u, 15u, 16u, 18u, 19u}) f.memory.put8(at + o, 0xA5);  // the rest
        f.memory.put32(at + 20, 70);
    }
    // The working copies the routine first takes of the image's tables are
    // the set-up rows' matter (their block is left out); everywhere else:
    GuestRanges watched = GuestRanges::writable(f.memory);
    std::erase_if(watched.ranges, [](const auto& x) {
        return x.first == velora::platform::traffic_module::kScratchFloor || x.first == 0x84B000;
    });
    const GuestDiff diff(f.memory, std::move(watched));
    velora::platform::traffic_tables_4ef890(f.race);
    // every course's byte +17 cleared; courses 30 to 59 mirrored: the
    // position 100 - 10 + 1 and the lane 5 - 1; nothing else.
    GuestWrites w;
    for (u32 course : {0u, 30u, 59u, 60u}) {
        const u32 at = 0x6A7100 + 0x100 * course / 10;
        w.u8(at + 17, 0);
        if (course == 30 || course == 59) w.u16(at + 8, 91).u8(at + 10, 4);
    }
    EXPECT_TRUE(diff.wrote(w));
}

TEST(TrafficManager, ControlCountsTicksOnlyWhileTheManagerRuns) {
    Manager f;
    f.memory.put32(0x799D18, car(0));
    f.memory.put32(0x803750, 0xDEAD);
    {
        const GuestDiff diff = manager_diff(f);
        velora::platform::traffic_control_47ec00(f.race);  // slot 390 not running
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    f.memory.put8(0x79FCCE, 2);
    const GuestDiff diff = manager_diff(f);
    velora::platform::traffic_control_47ec00(f.race);  // mode 0: counts, no more
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x802E08, 1)));
}

// Past the count, the tick stops for a plain race (mode 0), a replay
// (0x4962A0 set), modes 7 and 8 and race states 3 and 19; any other mode
// and state go on to ask whether the racers may come out (0x4B00D0).
struct GoesOn {};

TEST(TrafficManager, ControlGoesOnOnlyOutsideItsModesAndStates) {
    struct Case {
        u32 mode, replay, state;
        bool goes_on;
    };
    const Case cases[] = {
        {1, 0, 16, true},  {0, 0, 16, false}, {1, 1, 16, false}, {7, 0, 16, false}, {8, 0, 16, false},
        {9, 0, 16, true},  {6, 0, 16, true},  {1, 0, 3, false},  {1, 0, 19, false}, {1, 0, 2, true},
        {1, 0, 4, true},   {1, 0, 18, true},  {1, 0, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " replay " << c.replay << " state " << c.state);
        Manager f;
        f.memory.put32(0x799D18, car(0));
        f.memory.put8(0x79FCCE, 2);
        f.memory.put32(0x780258, c.mode);
        f.memory.put32(0x78026C, c.state);
        f.answer(0x4962A0, c.replay);
        // The ask ends the tick: what follows is other rows' business.
        f.answers[0x4B00D0] = [](const velora::platform::PcRaceCall&) -> u32 { throw GoesOn{}; };
        const GuestDiff diff = manager_diff(f);
        try {
            velora::platform::traffic_control_47ec00(f.race);
        } catch (const GoesOn&) {
        }
        // Up to the stop or the ask: the tick counted, nothing else.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x802E08, 1)));
        EXPECT_EQ(f.count(0x4B00D0), c.goes_on ? 1u : 0u);
    }
}

}  // namespace
