// Grading and thrill awards: the grade rule and its mishap caps, the raw
// score of each kind, the thrills by the number of requests in the level's
// quest, the passenger's reaction and the level bonus.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "support/guest_ranges.h"
#include "thrill_chase/thrill_fixture.h"

namespace {

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;
using s32 = std::int32_t;

// Ends the running request of `kind` on level 0 and answers the thrills
// recorded for it (the quest's request count is 0: the raw score counts once).
struct Ended {
    // Here grade is the index of the first non-zero result byte in the level's record, 0 to 7, or
    // 8 when no result was counted. The other three are words read back after the end: thrills
    // from the record, shown and timer from the result display.
    u32 grade, thrills, shown, timer;
};

// A scene preloaded with the scoring constants and speeds that the tables below were worked with.
// The expected thrills hold only for these values, so a changed constant means reworking the rows
// that depend on it. A test may overwrite any of them before calling end().
struct Grading : ThrillScene {
    Grading() {
        auto& m = f.memory;
        m.putf(0x62806C, 2.0f);   // speed-keeping cap
        m.putf(0x628244, 1.0f);
        m.putf(0x628100, 11.0f);
        m.putf(0x628128, 0.5f);
        m.putf(0x6280F0, 1.0f);
        m.putf(0x5B030C, 200000.0f);
        m.putf(0x5B0308, 50000.0f);
        m.putf(0x6282D4, 30.0f);
        m.putf(0x5B0318, 100000.0f);
        m.putf(0x5B0314, 10000.0f);
        m.putf(0x5AFC4C, 1000.0f);
        m.putf(0x5B031C, 2.0f);
        m.putf(0x628064, 0.5f);
        m.putf(0x599440, 2.0f);
        m.putf(0x6280F4, 100000.0f);
        m.putf(0x5B0310, 1000.0f);
        // This cap shows in the row "6 capped": a score of 450000 is grade 5 and would give 45
        // thrills, as it does for kind 0, but kind 6 stops at 30.
        m.put32(0x5B0038 + 4 * 5, 30);  // cap of grade 5
        m.putf(0x7F2514, 10.0f);         // speed at the start
        m.putf(player() + 0x1F8, 3.0f);  // now: a loss of 7
        // Marker values for the two display words. A graded end replaces them, so finding 0xABCD
        // afterwards proves that the display was left alone.
        m.put32(0x7F8B30, 0xABCD);
        m.put32(0x7F8B28, 0xABCD);
    }
    // Sets the running kind and its score, ends the request on level 0 and reads the outcome from
    // guest memory. Use it once per scene: the result bytes stay set, and the search below stops
    // at the lowest grade, so a second, better result would be hidden behind the first.
    Ended end(u32 kind, s32 score) {
        auto& m = f.memory;
        m.put32(0x7F2428, kind);
        m.put32(0x7F8AFC, static_cast<u32>(score));
        f.t.request_end_by_kind(0);
        const u32 r = 0x7F2548;
        u32 g = 0;
        while (g < 8 && m.u8(r + 56 + g) == 0) ++g;
        // Offset 32 of the record holds the thrills of the request, already divided by 10000.
        return {g, m.u32(r + 32), m.u32(0x7F8B30), m.u32(0x7F8B28)};
    }
};

TEST(ThrillGrading, GradeRuleAndMishapCaps) {
    struct Case {
        s32 score;
        bool a, b, c;
        u32 grade;
    };
    // Without mishaps the grade steps up at 120000 and 200000, and just after 449999, 599999 and
    // 799999. The mishap words only limit it: at 900000, which alone would be grade 7, a leaves 5,
    // b leaves 4 and c leaves 3. Together they cut deeper, a with b to 2 and all three to 0. The
    // last row shows a limit, not a deduction: 130000 with c stays at grade 2.
    const Case cases[] = {{119999, 0, 0, 0, 1}, {120000, 0, 0, 0, 2}, {199999, 0, 0, 0, 2}, {200000, 0, 0, 0, 3},
                          {449999, 0, 0, 0, 4}, {599999, 0, 0, 0, 5}, {799999, 0, 0, 0, 6}, {800000, 0, 0, 0, 7},
                          {-5, 0, 0, 0, 1},     {INT32_MIN, 0, 0, 0, 1}, {900000, 0, 0, 1, 3}, {900000, 1, 0, 0, 5},
                          {900000, 0, 1, 0, 4}, {900000, 1, 1, 0, 2}, {900000, 1, 1, 1, 0}, {130000, 0, 0, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        Grading s;
        s.f.memory.put32(0x7F24F4, c.a);
        s.f.memory.put32(0x7F24F8, c.b);
        s.f.memory.put32(0x7F24FC, c.c);
        // Kind 16: the raw score is the score, never below 0.
        const Ended e = s.end(16, c.score);
        EXPECT_EQ(e.grade, c.grade);
        EXPECT_EQ(s.f.memory.u16(0x7F8B2C), c.grade);
        // A negative score still earns grade 1, but its raw score is held at 0, so no thrills come
        // from it.
        if (c.score < 0) { EXPECT_EQ(e.thrills, 0u); }
        EXPECT_EQ(s.f.memory.u32(0x7F24F4), 0u);  // the counters cleared at the end
        // The kind word goes back to 3, the value it holds while no request is running.
        EXPECT_EQ(s.f.memory.u32(0x7F2428), 3u);
    }
}

TEST(ThrillGrading, RawScoreOfEachKind) {
    struct Case {
        const char* what;
        u32 kind;
        s32 score;
        // Optional setup, run after the fixture's constructor so that it can replace the defaults.
        // A null entry keeps them as they are.
        std::function<void(Grading&)> set;
        u32 grade, thrills, shown;
    };
    const Case cases[] = {
        {"0 full", 0, 850000,
         [](Grading& s) {
             // The stretch runs from 100 to 120, a length of 20. Its ratio term comes to 100000
             // here, so the raw score is 800000 + 100000 - 100000 = 800000, or 80 thrills. The
             // last test takes the same sum with a length of 0.
             s.f.memory.put32(0x7F8AB0, 30);
             s.f.memory.put16(0x7F8AB4, 100);
             s.f.memory.put16(0x7F8AB6, 120);
         },
         7, 80, 181},
        {"0 partial", 0, 450000, nullptr, 5, 45, 95},
        {"2 full, short of the target", 2, 850000,
         [](Grading& s) {
             s.f.memory.put32(0x84DF00, 10);
             s.f.memory.put32(0x7F2988, 2);
             s.f.memory.put16(0x7F1C52, 12);
             s.f.memory.put16(0x7F1C50, 4);
         },
         7, 145, 171},
        // Each counter of the two 25 shares alone takes its share away.
        {"2 full, short of the target, counter E", 2, 850000,
         [](Grading& s) {
             s.f.memory.put32(0x84DF00, 10);
             s.f.memory.put32(0x7F2988, 2);
             s.f.memory.put16(0x7F1C52, 12);
             s.f.memory.put16(0x7F1C50, 4);
             // Only the top bit is set, so the word is negative when read as signed. The share
             // must still go, 145 - 25 = 120, which a test for "greater than 0" would miss. The
             // shown value stays 171, because the counter touches the thrills alone.
             s.f.memory.put32(0x7F2508, 0x80000000u);
         },
         7, 120, 171},
        {"2 full, short of the target, counter D", 2, 850000,
         [](Grading& s) {
             s.f.memory.put32(0x84DF00, 10);
             s.f.memory.put32(0x7F2988, 2);
             s.f.memory.put16(0x7F1C52, 12);
             s.f.memory.put16(0x7F1C50, 4);
             // The low half of this word is zero, so the share is lost only if the counter is read
             // as a full 32-bit word.
             s.f.memory.put32(0x7F2504, 0x00010000u);
         },
         7, 120, 171},
        {"22 full, past the target", 22, 850000,
         [](Grading& s) {
             s.f.memory.put32(0x84DF0C, 14);
             s.f.memory.put16(0x7F1C52, 12);
             s.f.memory.put32(0x7F2500, 1);  // wheels: 25 less
         },
         7, 135, 171},
        {"6 full", 6, 850000,
         [](Grading& s) {
             s.f.memory.putf(0x7F2514, 5.0f);
             s.f.memory.putf(0x7F2518, 4.0f);
         },
         7, 100, 181},
        {"6 full, counter E", 6, 850000,
         [](Grading& s) {
             s.f.memory.putf(0x7F2514, 5.0f);
             s.f.memory.putf(0x7F2518, 4.0f);
             // For kind 6 a single non-zero counter, whether E, D or wheels, costs 40 thrills: 100
             // becomes 60.
             s.f.memory.put32(0x7F2508, 1);
         },
         7, 60, 181},
        {"6 full, counter D", 6, 850000,
         [](Grading& s) {
             s.f.memory.putf(0x7F2514, 5.0f);
             s.f.memory.putf(0x7F2518, 4.0f);
             s.f.memory.put32(0x7F2504, 0x80000000u);
         },
         7, 60, 181},
        {"6 full, wheels", 6, 850000,
         [](Grading& s) {
             s.f.memory.putf(0x7F2514, 5.0f);
             s.f.memory.putf(0x7F2518, 4.0f);
             s.f.memory.put32(0x7F2500, 0x00010000u);
         },
         7, 60, 181},
        {"6 capped", 6, 450000, nullptr, 5, 30, 64},
        {"7 full with the speed bonus", 7, 850000, nullptr, 7, 155, 242},
        {"24 partial", 24, 300000, nullptr, 4, 30, 85},
        {"8 full", 8, 850000,
         [](Grading& s) {
             s.f.memory.put32(0x7F2540, 30);
             s.f.memory.put16(0x7F2530, 10);
             s.f.memory.put16(0x7F2532, 30);
         },
         7, 112, 171},
        {"9 full, target reached", 9, 850000,
         [](Grading& s) {
             s.f.memory.put16(0x7F23D2, 10);
             s.f.memory.put16(0x7F23D0, 2);
             s.f.memory.put16(0x7F23D4, 6);
         },
         7, 170, 171},
        {"11 full, short of the target", 11, 850000,
         [](Grading& s) {
             s.f.memory.put16(0x7F1CBA, 4);
             s.f.memory.put16(0x7F1CB8, 2);
             s.f.memory.put16(0x7F1CBC, 6);
         },
         7, 110, 171},
        {"9 partial", 9, 300000, nullptr, 4, 30, 64},
        {"14 full", 14, 850000, [](Grading& s) { s.f.memory.put32(0x7F2500, 59); }, 7, 20112, 171},
        {"15 full", 15, 850000,
         [](Grading& s) {
             s.f.memory.put8(0x7F1CA3, 3);
             s.f.memory.put8(0x7F1CA2, 3);
             s.f.memory.put8(0x7F1CA1, 1);
             s.f.memory.put8(0x7F1CA0, 2);
         },
         7, 151, 228},
        {"15 partial", 15, 300000, nullptr, 4, 30, 85},
        {"17", 17, 850000, nullptr, 0, 0, 0},
        {"18 no thrills", 18, 850000, nullptr, 7, 0, 242},
        {"18 grade from the score", 18, 250000, nullptr, 3, 0, 71},
        {"19 full at the target: 70", 19, 850000,
         [](Grading& s) {
             s.f.memory.put16(0x7F8AE0, 50);
             s.f.memory.put16(0x7F8AE2, 50);
             s.f.memory.put16(0x7F8ADE, 40);
             s.f.memory.put8(0x7F8AE4, 1);
         },
         7, 78, 228},
        {"20 full", 20, 850000,
         [](Grading& s) {
             s.f.memory.put16(0x7F198C, 5);
             s.f.memory.put16(0x7F198E, 2);
             s.f.memory.put16(0x7F1990, 8);
         },
         7, 80, 228},
        {"21 raw n", 21, 850000, nullptr, 7, 0, 242},
        {"21 grade from the score", 21, 170000, nullptr, 2, 0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grading s;
        if (c.set) c.set(s);
        // The total is read before the end so that the check below measures only what this request
        // added.
        const u32 total = s.f.memory.u32(0x7F23C4);
        const Ended e = s.end(c.kind, c.score);
        EXPECT_EQ(e.grade, c.grade);
        EXPECT_EQ(e.thrills, c.thrills);
        EXPECT_EQ(e.shown, c.shown);
        EXPECT_EQ(e.timer, 120u);
        // The running total counts in raw units, 10000 for each thrill. The row "0 partial"
        // therefore adds 450000 for its 45 thrills.
        EXPECT_EQ(s.f.memory.u32(0x7F23C4), total + 10000 * c.thrills);
    }
    // Kinds that are not graded: grade 0, no thrills, the result display untouched.
    for (u32 kind : {1u, 3u, 4u, 5u, 10u, 12u, 13u, 26u, 0x10000u}) {
        // Kind 0x10000 has a zero low half: cut to 16 bits it would pass for kind 0 and be graded.
        // Kind 17 in the table above is a different case, since it also gives grade 0 and no
        // thrills but does write the display, with 0 shown and the timer at 120.
        Grading s;
        const Ended e = s.end(kind, 850000);
        EXPECT_EQ(e.grade, 0u) << kind;
        EXPECT_EQ(e.thrills, 0u);
        EXPECT_EQ(e.shown, 0xABCDu);
        EXPECT_EQ(e.timer, 0xABCDu);
    }
}

TEST(ThrillGrading, ThrillsByRequestsInTheQuest) {
    // The answers fit one rule for 1 to 3 requests n: raw * 3 / n, plus f * (4 - n) / 3 from grade
    // 5 up, where f = (20 + 4) * 30000. For n = 2 and grade 5 that is 450000 + 480000 = 930000;
    // grade 4 gets the 450000 alone. With 0 or 4 requests the raw score comes back unchanged.
    struct Case {
        u32 requests;
        std::int16_t grade;
        s32 want;
    };
    // Raw 300000; stage 5 (bonus 20) and class 1 (bonus 4): f = 720000.
    const Case cases[] = {{3, 5, 540000}, {2, 5, 930000}, {1, 5, 1620000}, {0, 5, 300000},
                          {4, 5, 300000}, {1, 4, 900000}, {2, 4, 450000},  {3, 7, 540000}};
    for (const Case& c : cases) {
        Grading s;
        s.f.memory.put32(s.player() + 0x68, 5);
        // The first byte of the level's record is its class, which picks the bonus word set on the
        // next line.
        s.f.memory.put8(0x7F2548, 1);
        s.f.memory.put32(0x5B0088 + 4, 4);
        s.f.memory.put32(0x7F24CC, c.requests);
        const auto diff = GuestDiff::writable(s.f.memory);
        EXPECT_EQ(s.f.t.result_thrills_45dce0(300000, c.grade), c.want) << c.requests << " " << c.grade;
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // an answer only
    }
    // A level whose quest is not chosen (class 0xFF) reads the word before the table.
    Grading s;
    // This is one word below the class table at 0x5B0088, so class 0xFF acts as index -1. The raw
    // score is 0 in the call below, which leaves only the bonus part: 6 * 30000 = 180000.
    s.f.memory.put32(0x5B0084, 6);
    s.f.memory.put32(s.player() + 0x68, 3);
    s.f.memory.put32(0x7F24CC, 1);
    EXPECT_EQ(s.f.t.result_thrills_45dce0(0, 6), 6 * 30000);
}

TEST(ThrillGrading, VoiceReactionAndBannerOfTheEnd) {
    struct Case {
        std::int16_t grade;
        u32 character, kind;
        u32 table;
        bool cleared, animated;
        u32 base;
    };
    // Character 9 keeps its reaction words untouched, while the others have the first one cleared.
    // The reaction is replaced only in the rows whose clamped grade is above 0, from 0x5B0138 for
    // character 1 and from 0x5B0118 for 24 and 8. Grades -2 and 9 check the clamping to 0 and 7.
    const Case cases[] = {{5, 9, 16, 0x5B0098, false, false, 0}, {5, 1, 0, 0x5B00F8, true, true, 0x5B0138},
                          {0, 1, 2, 0x5B00B8, true, false, 0},   {-2, 3, 6, 0x5B00D8, true, false, 0},
                          {3, 24, 22, 0x5B00B8, true, true, 0x5B0118}, {9, 8, 27, 0x5B00D8, true, true, 0x5B0118}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        ThrillScene s;
        auto& m = s.f.memory;
        const u32 g = static_cast<u32>(std::clamp<int>(c.grade, 0, 7));
        // Each entry holds its table's address plus the grade, so the voice number alone tells
        // which table and row were read. The reaction tables subtract the grade instead, which
        // keeps their values apart from these.
        for (u32 t : {0x5B0098u, 0x5B00B8u, 0x5B00D8u, 0x5B00F8u}) m.put32(t + 4 * g, t + g);
        for (u32 t : {0x5B0118u, 0x5B0138u}) m.put32(t + 4 * g, t - g);
        m.put8(s.player() + 17, static_cast<std::uint8_t>(c.character));
        m.put32(0x7F2428, c.kind);
        m.put32(ThrillScene::kRobotWork + 124, 77);
        m.put32(ThrillScene::kRobotWork + 0x68, 1);
        m.put32(0x7F24C8, 2);
        m.put32(0x84CC18, 0x7F23E0);
        s.f.t.request_end_462f10(c.grade, 1, 12);
        ASSERT_EQ(s.voices.size(), 1u);
        EXPECT_EQ(s.voices[0], (std::vector<u32>{c.table + g, 60, 9}));
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 124), c.cleared ? 0u : 77u);
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), c.animated ? c.base - g : 1u);
        const u32 r = 0x7F2548 + 68;
        EXPECT_EQ(m.u8(r + 56 + g), 1u);
        // The grades of a level are kept as a list of words from offset 8, indexed by the count of
        // requests already taken. That count was set to 2, hence the further 8 bytes, and it
        // becomes 3 afterwards.
        EXPECT_EQ(m.u32(r + 8 + 8), g);
        EXPECT_EQ(m.u32(r + 32), 12u);
        EXPECT_EQ(m.u32(0x7F23C4), 120000u);
        EXPECT_EQ(m.u32(0x7F24C8), 3u);
        EXPECT_EQ(m.u32(0x84CC18), 0u);
        // The banner of the grade opens with its text, after the close
        // that ends the request and the one that opening makes.
        static constexpr u32 kNumbers[8] = {11, 11, 10, 9, 8, 7, 6, 5}, kStyles[8] = {1, 1, 1, 0, 0, 0, 0, 0};
        EXPECT_EQ(m.u32(0x7F8B60), kNumbers[g]);
        EXPECT_EQ(m.u32(0x7F8B64), kStyles[g]);
        EXPECT_EQ(m.u32(0x7F8B48), 1u);
        EXPECT_EQ(m.u16(0x7F8B5E), 120u);
        EXPECT_EQ(s.f.count(0x4285A0), 4u);
        EXPECT_EQ(s.f.count(0x428320), 2u);
    }
}

TEST(ThrillGrading, LevelBonus) {
    struct Case {
        std::uint8_t bad_grade;  // 8: none
        std::uint16_t slid, flagged;
        float height;
        s32 want;
    };
    // Span 100 sections, the factors 1: x = flagged / 100, y = slid / 100.
    const Case cases[] = {{5, 900, 900, 0, 0},     {8, 0, 0, 0, 1},        {8, 300, 0, 0, 31},
                          {8, 900, 0, 0, 51},      {8, 0, 200, 0, 21},     {8, 0, 900, 0, 51},
                          {8, 100, 300, 0, 31},    {8, 0, 0, 160.5f, 21},  {6, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        ThrillScene s;
        auto& m = s.f.memory;
        const u32 p = s.player();
        if (c.bad_grade < 8) m.put8(0x7F2548 + 68 * 2 + 56 + c.bad_grade, 1);
        m.putf(0x5B0068, 1.0f);
        m.putf(0x62821C, 1.0f);
        m.putf(0x5C403C, 1.0f);
        m.putf(0x5B0074, 150.0f);
        // The span is 150 - 50 = 100 sections, from the player's present section and the start
        // word set next.
        m.put16(p + 608, 150);
        m.put16(0x7F1C5A, 50);
        m.put16(0x7F1C5C, c.slid);
        m.put16(0x7F1C60, c.flagged);
        m.put32(0x7F1C54, 1);
        m.putf(0x7D3838 + 8, 1.0f);
        m.put32(p + 692, ThrillScene::kWorks);
        m.putf(ThrillScene::kWorks + 9272, c.height);
        const auto diff = GuestDiff::writable(m);
        EXPECT_EQ(s.f.t.level_bonus_45d360(2), c.want) << c.slid << " " << c.flagged << " " << c.height;
        // The bonus gathers in the level's bonus word (1 from the mode
        // control here); a level with a poor grade is answered 0 untouched.
        const bool paid = c.bad_grade > 5 && c.want != 1;
        // The diff sees changed values only. An answer of 1 equals what the bonus word already
        // held, so that row expects no write, just like the row answered 0.
        EXPECT_TRUE(diff.wrote(paid ? GuestWrites().u32(0x7F1C54, static_cast<u32>(c.want)) : GuestWrites()));
    }
}

}  // namespace

namespace {

TEST(ThrillGrading, OutOfRangeSinglesAndTheLatchedPassenger) {
    // Kind 0 on full marks over a stretch of length 0: r is infinite, its
    // term converts to 0x80000000 and the sums wrap as the game's do.
    Grading s;
    s.f.memory.put32(0x7F8AB0, 30);
    s.f.memory.put16(0x7F8AB4, 100);
    s.f.memory.put16(0x7F8AB6, 100);
    const Ended e = s.end(0, 850000);
    EXPECT_EQ(e.grade, 7u);
    // The sum is made in unsigned arithmetic, where wrapping is defined, and then read as signed.
    // It gives -2146783648, so the thrills are -214678, stored as an unsigned word. The grade
    // stays 7 because it comes from the score and not from this sum.
    const s32 raw = static_cast<s32>(0x80000000u + 800000u - 100000u);
    EXPECT_EQ(e.thrills, static_cast<u32>(raw / 10000));
    // The passenger's car work was latched at the first end and is kept.
    auto& m = s.f.memory;
    const u32 first = s.player();
    EXPECT_EQ(m.u32(0x7F8BC4), first);
    const u32 other = s.car(9);
    // The current car now carries character 9, which would leave the robot's word at 5. The word
    // is cleared only if the end still uses the latched first car with character 1.
    m.put32(0x799D18, other);
    m.put8(other + 17, 9);
    m.put8(first + 17, 1);
    m.put32(ThrillScene::kRobotWork + 124, 5);
    s.f.t.request_end_462f10(5, 0, 0);
    EXPECT_EQ(m.u32(0x7F8BC4), first);
    EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 124), 0u);  // character 1, not 9
}

}  // namespace
