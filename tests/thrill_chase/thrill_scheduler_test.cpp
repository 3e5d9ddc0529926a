// The request scheduler: the quest index of each class and stage, the class
// chosen from earlier levels' grades, a two-level quest run frame by frame
// through the mode's control, and the scheduler's edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "hud/navi_quest.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"
#include "thrill_chase/thrill_fixture.h"

namespace {

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;

TEST(ThrillScheduler, QuestIndexOfEachClassAndStage) {
    const std::int32_t want[4][15] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {0, 1, 2, 15, 16, 17, 18, 19, 20, 21, 26, 27, 28, 29, 30},
        {0, 1, 2, 3, 4, 5, 22, 23, 24, 25, 31, 32, 33, 34, 35},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 36, 37, 38, 39, 40}};
    for (u32 second_set = 0; second_set < 2; ++second_set) {
        ThrillScene s;
        // The second course set's course numbers run 15..29.
        s.f.answers[0x44DC50] = [=](const velora::platform::PcRaceCall& c) { return c.args[0] + 15 * second_set; };
        const auto diff = GuestDiff::writable(s.f.memory);
        for (u32 c = 0; c < 4; ++c)
            for (u32 stage = 0; stage < 15; ++stage)
                EXPECT_EQ(s.f.t.quest_table_45c160(static_cast<std::uint8_t>(c), stage), want[c][stage])
                    << "class " << c << " stage " << stage;
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // answers only
    }
}

TEST(ThrillScheduler, ClassChosenFromEarlierGrades) {
    struct Case {
        u32 level;
        std::int8_t earlier_class;              // of level - 1
        std::vector<std::pair<u32, u32>> grades;// {level, grade} results
        u32 want;
    };
    const Case cases[] = {
        {0, 0, {{0, 0}}, 0},
        {1, 0, {}, 0},
        {2, 0, {}, 1},
        {2, 0, {{0, 4}}, 0},
        {2, 0, {{1, 5}, {0, 7}}, 1},
        {3, 2, {{2, 5}}, 2},
        {3, 0, {}, 1},
        {3, -1, {}, 1},
        {3, 2, {{2, 4}}, 1},
        {3, 1, {{2, 3}}, 0},
        {4, 2, {{3, 6}, {3, 7}}, 3},
        {4, 2, {{3, 5}}, 2},
        {4, 2, {{3, 4}}, 1},
        {4, 2, {{3, 2}}, 0},
        {4, 1, {{3, 5}}, 2},
        {4, 0, {{3, 7}}, 1},
        {4, 1, {{3, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " class " << int(c.earlier_class));
        ThrillScene s;
        s.level = c.level;
        if (c.level > 0) s.f.memory.put8(0x7F2548 + 68 * (c.level - 1), static_cast<std::uint8_t>(c.earlier_class));
        for (auto [l, g] : c.grades) s.f.memory.put8(0x7F2548 + 68 * l + 56 + g, 1);
        const u32 stage = 12;
        const u32 record = 0x7F2548 + 68 * c.level;
        const auto chosen = GuestDiff::writable(s.f.memory);
        const std::int32_t q = s.f.t.stage_quest(stage);
        // The class and the quest kept in the level's record, nothing else.
        EXPECT_TRUE(chosen.wrote(GuestWrites().u8(record, static_cast<std::uint8_t>(c.want)).u32(record + 4, static_cast<u32>(q))));
        // Through the router row: the class of the stage's quest.
        EXPECT_EQ(velora::platform::traffic_control_part(s.f.race, 0x45C7E0, stage, 0, 0), c.want);
        // Chosen once: later grades change nothing.
        s.f.memory.put8(0x7F2548 + 68 * 0 + 56, 9);
        const auto again = GuestDiff::writable(s.f.memory);
        EXPECT_EQ(s.f.t.stage_quest(stage), q);
        EXPECT_TRUE(again.wrote(GuestWrites()));  // the quest stored again as it was
    }
}

// Quest 0 (stage 0): the traffic gate at 10, a kind-6 request 10..30, a
// pause at 40, the end. Quest 1 (stage 1): a pause at 5, the end.
struct QuestEntry {
    u32 quest, n;
    std::int16_t a, b, c;
};
constexpr QuestEntry kTwoLevels[] = {{0, 0, 10, -2, 0}, {0, 1, 10, 30, 6}, {0, 2, 40, 50, 3}, {1, 0, 5, 20, 3}};

// The same quests in every synthetic image this program installs.
void place_two_levels(velora::test_support::SyntheticImage& image) {
    for (const QuestEntry& e : kTwoLevels) {
        const u32 at = 0x5A94D8 + 320 * e.quest + 10 * e.n;
        image.put16(at, static_cast<std::uint16_t>(e.a));
        image.put16(at + 2, static_cast<std::uint16_t>(e.b));
        image.put16(at + 4, static_cast<std::uint16_t>(e.c));
    }
}
const velora::test_support::SyntheticImagePlacer two_levels_placer(place_two_levels);

// Two levels of quests driven through the mode's control frame by frame.
void two_levels(ThrillScene& s) {
    auto& m = s.f.memory;
    const u32 p = s.player();
    m.put32(0x7F24CC, 2);           // level 0's request entries, as the level change counts them
    m.put32(0x5B0088, 2);           // class bonus of class 0
    m.put32(0x5B00D8 + 4 * 7, 777); // voice of grade 7, kind 6
    m.put32(0x5B0138 + 4 * 7, 0x220011);
    m.put8(p + 17, 1);              // passenger character
    m.putf(0x5B0068, 1.0f);
    m.putf(0x62821C, 1.0f);
    m.putf(0x5C403C, 1.0f);
    m.putf(0x5B0074, 150.0f);
    m.put16(p + 608, 100);
    m.put32(p + 692, ThrillScene::kWorks);
    m.put32(0x64E08C, 0);
    for (u32 k = 0; k < 4; ++k) m.put32(p + 0x24C + 4 * k, 2);  // no wheel mishaps

    struct Frame {
        std::int16_t x;
        u32 stage;
        bool level_change, race_over;
        // The log: kind, next entry, taken, frames, total, gate, request entries.
        u32 kind, next, taken, frames, total, gate, count;
    };
    const Frame frames[] = {
        {5, 0, false, false, 3, 0, 0, 1, 0, 0, 2},
        {10, 0, false, false, 3, 1, 0, 2, 0, 1, 2},           // the command
        {10, 0, false, false, 6, 2, 0, 1, 0, 1, 2},           // the request, on the next frame
        {20, 0, false, false, 6, 2, 0, 2, 0, 1, 2},
        {30, 0, false, false, 3, 2, 1, 1, 1840000, 1, 2},     // ended, graded 7, 184 thrills
        {40, 0, false, false, 3, 3, 2, 1, 1840000, 1, 2},     // the pause
        {45, 0, false, false, 3, 3, 2, 2, 1840000, 1, 2},
        {1, 1, true, false, 3, 0, 0, 3, 1870000, 1, 1},       // level 1: bonus 3
        {5, 1, false, false, 3, 1, 1, 1, 1870000, 1, 1},      // its pause
        {6, 1, false, true, 3, 1, 1, 2, 1890000, 1, 1},       // race end: bonus 2
        {7, 1, false, true, 3, 1, 1, 3, 1890000, 1, 1},       // once
    };
    u32 n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(++n);
        m.put16(p + 0x64, static_cast<std::uint16_t>(f.x));
        m.put32(p + 0x68, f.stage);
        s.level = f.stage;
        m.put32(0x7D39F0, f.level_change ? 2 : 0);
        s.race_over = f.race_over;
        if (n == 5) m.put32(0x7F23C0, 850000);  // the kind-6 check's best so far
        if (n == 8) m.put32(0x7F1C54, 3);       // points of level 0
        if (n == 10) m.put32(0x7F1C54, 2);      // points of level 1
        s.run(0x464D20);
        EXPECT_EQ(m.u32(0x7F2428), f.kind);
        EXPECT_EQ(m.u32(0x7F24E4), f.next);
        EXPECT_EQ(m.u32(0x7F24C8), f.taken);
        EXPECT_EQ(m.u32(0x7F2470), f.frames);
        EXPECT_EQ(m.u32(0x7F23C4), f.total);
        EXPECT_EQ(m.u32(0x64E08C), f.gate);
        EXPECT_EQ(m.u32(0x7F24CC), f.count);
    }
    std::vector<u32> said;
    for (const auto& v : s.voices) said.push_back(v[0]);
    EXPECT_EQ(said, (std::vector<u32>{232, 777, 232, 232}));
    EXPECT_EQ(s.voices[1][2], 9u);
    // Level 0: one result of grade 7, 184 thrills; the bonus on top.
    const u32 r0 = 0x7F2548;
    EXPECT_EQ(m.u8(r0 + 56 + 7), 1u);
    EXPECT_EQ(m.u32(r0 + 8), 7u);
    EXPECT_EQ(m.u32(r0 + 28), 7u);
    EXPECT_EQ(m.u32(r0 + 32), 184u);
    EXPECT_EQ(m.u8(r0 + 64), 1u);
    EXPECT_EQ(m.u32(r0 + 52), 3u);
    EXPECT_EQ(m.u32(0x7F244C), 187u);  // counted toward level 1's 187 from 184
    EXPECT_EQ(m.u32(0x7F2438), 187u);
    EXPECT_EQ(m.u32(0x7F2468), 187u);
    EXPECT_EQ(m.u32(0x7F247C + 4), 1u);
    // The race end: level 1's two thrills.
    EXPECT_EQ(m.u32(0x7F2548 + 68 + 52), 2u);
    EXPECT_EQ(m.u32(0x7F2478), 1u);
    EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), 0x220011u);
    EXPECT_EQ(m.u32(0x7F8BC4), p);
    EXPECT_EQ(m.u16(0x7F8B2C), 7u);
    // The request's end left the meter state 2; the meter's end handling
    // of a later frame took it back to idle.
    EXPECT_EQ(m.u32(0x7F19F8), 0u);
    EXPECT_EQ(m.u16(0x7F1CA8), 0u);
}

TEST(ThrillScheduler, TwoLevelsFrameByFrame) {
    ThrillScene s;
    for (const QuestEntry& e : kTwoLevels) s.entry(e.quest, e.n, e.a, e.b, e.c);
    two_levels(s);
}

TEST(ThrillScheduler, TwoLevelsFromTheInstalledImage) {
    velora::test_support::ImageStateScope scope;
    velora::test_support::SyntheticImage image;
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    ThrillScene s(false);
    two_levels(s);
}

TEST(ThrillScheduler, OnABranchNoEntryIsTakenButTheRequestEnds) {
    ThrillScene s;
    auto& m = s.f.memory;
    const u32 p = s.player();
    s.entry(0, 0, 10, 20, 1);
    s.entry(0, 1, 10, -1, 0);
    m.put32(0x64E08C, 1);
    m.put32(p + 0x5C, 1);
    m.put16(p + 0x64, 15);
    s.run(0x464350);
    EXPECT_EQ(m.u32(0x7F2428), 3u);
    EXPECT_EQ(m.u32(0x7F24E4), 0u);
    m.put32(p + 0x5C, 0);
    s.run(0x464350);  // started; no end check on this frame though 15 < 20 anyway
    EXPECT_EQ(m.u32(0x7F2428), 1u);
    m.put32(p + 0x5C, 1);
    m.put16(p + 0x64, 25);
    // A request car bound to the request is released at its end.
    m.put32(0x680AD4, 2);
    m.put32(0x680AD8, 1);
    const u32 car = s.car(10);  // 8 + traffic count 2 + 0
    m.put32(car + 3164, 0x40002);
    s.run(0x464350);
    EXPECT_EQ(m.u32(0x7F2428), 3u);   // kind 1: ended ungraded
    EXPECT_EQ(m.u32(0x7F24E4), 1u);   // the command waits for the main road
    EXPECT_EQ(m.u32(0x64E08C), 1u);
    EXPECT_EQ(m.u32(car + 3164), 3u);
    EXPECT_EQ(m.u16(car + 2916), 60u);
    EXPECT_EQ(m.u8(0x7F2548 + 56), 1u);  // grade 0 counted
    m.put32(p + 0x5C, 0);
    s.run(0x464350);
    EXPECT_EQ(m.u32(0x64E08C), 0u);
    // A request whose end is reached at its start is not ended on that frame.
    s.entry(0, 2, 30, 30, 1);
    m.put16(p + 0x64, 40);
    s.run(0x464350);
    EXPECT_EQ(m.u32(0x7F2428), 1u);
    s.run(0x464350);
    EXPECT_EQ(m.u32(0x7F2428), 3u);
}

TEST(ThrillScheduler, LevelChangeCountsEntriesAndPaysTheBonusAsWritten) {
    struct Case {
        std::vector<std::array<std::int16_t, 3>> quest;  // start, end or code, kind
        std::int32_t bonus;  // preset level points
        u32 count;
        std::int32_t total_after;
    };
    const Case cases[] = {
        {{{0, 5, 2}, {10, 20, 2}}, 0, 0, 1000000},           // entry 0 starts at 0: nothing counted
        {{{10, 20, 2}, {20, -3, 0}, {30, 40, 26}, {40, 50, 25}}, 4, 2, 1040000},
        {{{10, 20, 2}, {0, 40, 6}, {30, 40, 6}}, -7, 1, 1000000 - 7},  // negative: unscaled
    };
    for (const Case& c : cases) {
        ThrillScene s;
        auto& m = s.f.memory;
        for (u32 n = 0; n < c.quest.size(); ++n) s.entry(1, n, c.quest[n][0], c.quest[n][1], c.quest[n][2]);
        s.level = 1;
        m.put32(s.player() + 0x68, 1);
        m.put32(0x7D39F0, 2);
        m.put32(0x7F23C4, 1000000);
        m.put32(0x7F2468, 90);
        m.put32(0x7F1C54, static_cast<u32>(c.bonus));
        m.putf(0x5B0068, 1.0f);
        m.putf(0x62821C, 1.0f);
        m.putf(0x5C403C, 1.0f);
        m.put16(s.player() + 608, 50);
        m.put32(s.player() + 692, ThrillScene::kWorks);
        s.run(0x464350);
        EXPECT_EQ(m.u32(0x7F24CC), c.count);
        EXPECT_EQ(m.i32(0x7F23C4), c.total_after);
        EXPECT_EQ(m.i32(0x7F1C80), c.total_after);
        EXPECT_EQ(m.u32(0x7F244C), 10u);                                   // 100 - 90
        EXPECT_EQ(m.u32(0x7F2438), 10u + static_cast<u32>(std::max(c.bonus, 0)));
        EXPECT_EQ(m.u16(0x7F1C5A), 0xFFFFu);
        EXPECT_EQ(m.u32(0x7F1C54), 0u);
    }
}

}  // namespace

namespace {

TEST(ThrillScheduler, EntriesPastTheQuestReadTheNextQuestAndBank1ServesSets1And2) {
    ThrillScene s;
    auto& m = s.f.memory;
    // Quest 0 has 32 request entries and no end; entry 32 is quest 1's first.
    for (u32 n = 0; n < 32; ++n) s.entry(0, n, static_cast<std::int16_t>(1 + n), -7, 0);
    s.entry(1, 0, 40, -2, 0);
    m.put32(0x7F24E4, 32);
    m.put16(s.player() + 0x64, 40);
    s.run(0x464350);
    EXPECT_EQ(m.u32(0x64E08C), 1u);
    EXPECT_EQ(m.u32(0x7F24E4), 33u);
    for (u32 set : {1u, 2u}) {
        m.put32(0x78024C, set);
        EXPECT_EQ(s.f.t.quest_bank(), 0x5AC818u);
    }
    m.put32(0x78024C, 0);
    EXPECT_EQ(s.f.t.quest_bank(), 0x5A94D8u);
}

}  // namespace

namespace {

// The mode's route to the quest class and the HUD's reach one body: over the
// same course table (the mode's level and course-value answers come from the
// race area's bodies here, as in a race) both give the same class and leave
// the same record words, including the HUD's signed sum of level 3's results.
TEST(ThrillScheduler, TheModeAndTheHudShareTheQuestClass) {
    struct Case {
        const char* what;
        u32 stage, level, course;
        std::uint8_t r2_class, r3_class;
        std::array<std::int8_t, 6> r2, r3;  // result bytes +0x38..
        u32 want_class, want_number;
    };
    const Case cases[] = {
        {"level 0", 4, 0, 7, 0, 0, {}, {}, 0, 7},
        {"level 2 clear, stage 6", 6, 2, 20, 0, 0, {}, {}, 1, 18},
        {"level 2, stage 2 has no quest of its class", 2, 2, 20, 0, 0, {}, {}, 0, 5},
        {"level 3 after class 1, clear", 10, 3, 20, 1, 0, {}, {}, 2, 31},
        {"level 3 after class 1, a fifth result", 10, 3, 20, 1, 0, {0, 0, 0, 0, 1}, {}, 1, 26},
        {"level 4 after class 2, no result below 6", 13, 4, 20, 0, 2, {}, {}, 3, 39},
        {"level 4 after class 2, a grade-5 result", 13, 4, 20, 0, 2, {}, {0, 0, 0, 0, 0, 1}, 2, 34},
        {"level 4 after class 2, sum 3 and -3", 13, 4, 20, 0, 2, {}, {1, 2, 0, 0, 0, -3}, 3, 39},
        {"level 4 after class 0, a grade-1 result", 13, 4, 20, 0, 0, {}, {0, 1}, 0, 5},
        {"second course set: course value 27", 1, 0, 27, 0, 0, {}, {}, 0, 12},
    };
    constexpr u32 kTable = 0x22000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u32 classes[2] = {}, numbers[2] = {};
        std::uint8_t bytes[2] = {};
        for (int route = 0; route < 2; ++route) {
            ThrillScene s;
            auto& m = s.f.memory;
            s.f.block(0x7D33B8, 0x10);
            s.f.block(0x7D2DF0, 8);
            s.f.block(0x635F20, 0x20);
            s.f.block(kTable, 0x200);
            m.put32(0x635F2C, 0xFFFFFFFF);
            m.put32(0x7D33BC, kTable);
            m.put32(0x7D33C4, 1);
            m.put32(kTable + 4, c.stage);
            m.put32(kTable + 8, c.level);
            m.put32(kTable + 20, kTable + 0x100);
            m.put32(kTable + 0x100, c.course);
            s.f.answers[0x44C940] = [&m](const velora::platform::PcRaceCall& k) {
                return velora::platform::navi::level_44c940(m, k.args[0]);
            };
            s.f.answers[0x44DC50] = [&m](const velora::platform::PcRaceCall& k) {
                return velora::platform::navi::unique_44dc50(m, k.args[0]);
            };
            // The earlier levels' classes; the asked level's stays undecided.
            if (c.level > 2) m.put8(0x7F2548 + 68 * 2, c.r2_class);
            if (c.level > 3) m.put8(0x7F2548 + 68 * 3, c.r3_class);
            for (u32 i = 0; i < 6; ++i) {
                m.put8(0x7F2548 + 68 * 2 + 0x38 + i, static_cast<std::uint8_t>(c.r2[i]));
                m.put8(0x7F2548 + 68 * 3 + 0x38 + i, static_cast<std::uint8_t>(c.r3[i]));
            }
            classes[route] = route == 0 ? velora::platform::traffic_control_part(s.f.race, 0x45C7E0, c.stage, 0, 0)
                                        : velora::platform::navi::quest_kind_45c7e0(m, c.stage);
            bytes[route] = m.u8(0x7F2548 + 68 * c.level);
            numbers[route] = m.u32(0x7F2548 + 68 * c.level + 4);
        }
        EXPECT_EQ(classes[0], c.want_class);
        EXPECT_EQ(classes[1], c.want_class);
        EXPECT_EQ(numbers[0], c.want_number);
        EXPECT_EQ(numbers[1], c.want_number);
        EXPECT_EQ(bytes[0], bytes[1]);
    }
}

}  // namespace
