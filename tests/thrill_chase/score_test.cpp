// The race score: score lines, the stage bonus and clean-run points, the
// counters, rank tracking, overtakes and the distance score, and the mean
// level grade.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "race/race_score.h"
#include "score_fixture.h"
#include "support/guest_ranges.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ScoreScene;
using u32 = std::uint32_t;
using s32 = std::int32_t;

struct Score : ::testing::Test, ScoreScene {
    static constexpr u32 kLines = 0x8444C8, kLineBytes = 36;
    void run(u32 x86, u32 a0 = 0) { velora::platform::traffic_control_part(f.race, x86, a0, 0, 0); }
    // Every score line's words a pattern no line holds, so each field an
    // opened line writes shows; the timers free or busy as given.
    void patterned_lines(u32 timer) {
        for (u32 k = 0; k < 10; ++k) {
            for (u32 o = 0; o < kLineBytes; o += 4) f.memory.put32(kLines + kLineBytes * k + o, 0xA5A5A5A5);
            f.memory.put32(kLines + kLineBytes * k + 12, timer);
        }
    }
    // The line opened in slot k: lines busy before it, kind, points, timer,
    // a still offset, the icon and the overtaken car's model and attribute.
    static GuestWrites& opened(GuestWrites& w, u32 k, u32 busy, u32 kind, u32 points, u32 timer, u32 icon, u32 model,
                               u32 attribute) {
        const u32 r = kLines + kLineBytes * k;
        return w.u32(r, busy).u32(r + 4, kind).u32(r + 8, points).u32(r + 12, timer).u32(r + 16, 26 * busy + 26)
            .f32(r + 20, 0.0f).u32(r + 24, icon).u32(r + 28, model).u32(r + 32, attribute);
    }
};

TEST_F(Score, LinesOpenInOrderUntilAllTenAreBusy) {
    const u32 p = player();
    const u32 total8 = 0x8447DC + 32;
    patterned_lines(0);
    f.memory.put32(total8, 100);
    const auto quiet = GuestDiff::writable(f.memory);
    f.t.score_4b9770(p, 0, 5, 0);  // kind 0: total only
    EXPECT_TRUE(quiet.wrote(GuestWrites().u32(total8, 105)));

    // Line 2 is busy and late; the two new lines take slots 0 and 1.
    f.memory.put32(kLines + kLineBytes * 2 + 12, 150);
    const auto first = GuestDiff::writable(f.memory);
    f.t.score_4b9770(p, 0, 40, 4);
    GuestWrites one;
    EXPECT_TRUE(first.wrote(opened(one.u32(total8, 145), 0, 1, 4, 40, 141, 1, 0, 0)));
    const auto second = GuestDiff::writable(f.memory);
    f.t.score_4b9770(p, 0, 60, 4);
    GuestWrites two;
    EXPECT_TRUE(second.wrote(opened(two.u32(total8, 205), 1, 2, 4, 60, 142, 1, 0, 0)));

    for (u32 k = 0; k < 10; ++k) f.memory.put32(kLines + kLineBytes * k + 12, 1);
    f.memory.put32(kLines + kLineBytes * 9 + 8, 7);
    const auto busy = GuestDiff::writable(f.memory);
    f.t.score_4b9770(p, 0, 1000, 3);
    EXPECT_TRUE(busy.wrote(GuestWrites().u32(total8, 1205)));  // no line rewritten

    // The total wraps as a guest word.
    f.memory.put32(total8, 0x7FFFFFFF);
    const auto wraps = GuestDiff::writable(f.memory);
    f.t.score_4b9770(p, 0, 1, 0);
    EXPECT_TRUE(wraps.wrote(GuestWrites().u32(total8, static_cast<u32>(std::numeric_limits<s32>::min()))));
}

TEST_F(Score, LineIconsAndAttributesOfTheOvertakenCar) {
    struct Case {
        u32 marks;
        std::int16_t partner;
        s32 kind;
        std::uint8_t attribute;
        u32 icon, shown_attribute;
    } cases[] = {
        {0x400000, 5, 3, 2, 15, 2}, {0x400000, 0, 2, 1, 13, 1}, {0, 1, 3, 3, 14, 0},
        {0, 1, 1, 0, 12, 0},        {0, 0, 3, 2, 17, 2},        {0, -4, 2, 9, 1, 0},
    };
    const u32 c = car(12, 3);
    const u32 total8 = 0x8447DC + 32;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.marks << " " << k.partner << " " << k.kind);
        patterned_lines(0);
        f.memory.put32(c + 3164, k.marks);
        f.memory.put16(c + 2930, static_cast<std::uint16_t>(k.partner));
        f.memory.put8(c + 17, 44);
        f.memory.put8(c + 18, k.attribute);
        const u32 before = f.memory.u32(total8);
        const auto diff = GuestDiff::writable(f.memory);
        f.t.score_4b9770(player(), c, 10, k.kind);
        GuestWrites want;
        EXPECT_TRUE(diff.wrote(opened(want.u32(total8, before + 10), 0, 0, static_cast<u32>(k.kind), 10, 140, k.icon,
                                      44, k.shown_attribute)));
    }
    // A stage bonus line names no car even when one is given.
    patterned_lines(0);
    const u32 before = f.memory.u32(total8);
    const auto diff = GuestDiff::writable(f.memory);
    f.t.score_4b9770(player(), c, 10, 4);
    GuestWrites want;
    EXPECT_TRUE(diff.wrote(opened(want.u32(total8, before + 10), 0, 0, 4, 10, 140, 1, 0, 0)));
}

// The stage bonus as a table: time part, counters, fast frames, rank table,
// clean-run points and the shown value.
TEST_F(Score, StageBonusAndCleanRunPoints) {
    struct Case {
        const char* name;
        s32 seconds;
        u32 counters[7];
        u32 variant, rank_index, network, no_scoring;
        s32 shown;       // the score line's points (0: none opened)
        u32 clean_gain;  // rise of the clean-run points
    } cases[] = {
        {"60 s: no time part", 60, {1, 1, 1, 1, 1, 1, 0}, 0, 0, 0, 0, 10, 0},
        {"59 s: 1,000 and 40", 59, {1, 1, 1, 1, 1, 1, 0}, 0, 0, 0, 0, 1010, 40},
        {"all clean", 59, {0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 33510, 140},
        {"12,333 shows as 12,340", 59, {1, 1, 1, 0, 1, 1, 80}, 0, 0, 0, 0, 12340, 65},
        {"rank table entry 7", 70, {1, 1, 1, 1, 1, 1, 0}, 9, 7, 0, 0, 760, 0},
        {"rank table index 8 ignored", 70, {1, 1, 1, 1, 1, 1, 0}, 9, 8, 0, 0, 10, 0},
        {"network: no clean-run points", 10, {0, 0, 0, 0, 0, 0, 0}, 0, 0, 1, 0, 82510, 0},
        {"no scoring: no line", 10, {1, 1, 1, 1, 1, 1, 0}, 0, 0, 0, 1, 0, 2000},
    };
    for (const Case& c : cases) {
        ScoreScene s;
        for (u32 n = 0; n < 7; ++n) s.f.memory.put32(0x84DF1C + 4 * n, c.counters[n]);
        s.f.memory.put32(0x780258, c.variant);
        s.f.memory.put32(0x68625C, c.rank_index);
        s.f.answer(0x55A930, c.network);
        s.f.answer(0x4957F0, c.no_scoring);
        s.f.memory.put32(0x84BCF8, 1000);
        velora::platform::traffic_control_part(s.f.race, 0x4F2B20, static_cast<u32>(c.seconds), 0, 0);
        EXPECT_EQ(s.total(8), c.shown) << c.name;
        EXPECT_EQ(s.line(0, 8), static_cast<u32>(c.shown)) << c.name;
        EXPECT_EQ(s.line(0, 4), c.shown != 0 ? 4u : 0u) << c.name;
        EXPECT_EQ(s.f.memory.u32(0x84BCF8), 1000 + c.clean_gain) << c.name;
    }
}

TEST_F(Score, StageBonusWrapsAsGuestWords) {
    // A stage time of 0x80000000 (the conversion's out-of-range answer) and
    // a fast-frame count whose product passes 2^31 wrap as 32-bit words.
    f.memory.put32(0x84DF34, 0x7FFFFFFF);
    for (u32 n = 0; n < 6; ++n) f.memory.put32(0x84DF1C + 4 * n, 1);
    run(0x4F2B20, 0x80000000u);
    const u32 time = (60u - 0x80000000u) * 1000u;
    const u32 fast = static_cast<u32>(static_cast<s32>(0x7FFFFFFFu * 1000u) / 60);
    const u32 bonus = time + fast;
    const u32 shown = static_cast<u32>(static_cast<s32>(bonus) / 10) * 10u + 10u;
    EXPECT_EQ(line(0, 8), shown);
    EXPECT_EQ(f.memory.u32(0x84BCF8), (60u - 0x80000000u) * 40u);
}

TEST_F(Score, StageScoreWordMovesByFourInState19) {
    f.answers[0x44C940] = [](const PcRaceCall& c) { return c.args[0] == 0x1234 ? 3u : 99u; };
    f.memory.put32(player() + 104, 0x1234);
    f.answer(0x4957F0, 1);
    for (u32 state : {16u, 19u}) {
        f.memory.put32(0x78026C, state);
        f.memory.put32(0x8447DC + 32, 5000);
        f.memory.put32(0x8446FC, 1200);
        f.memory.put32(0x8426D4 + 60 * 8 + 12, 0);
        f.memory.put32(0x8426D4 + 60 * 8 + 16, 0);
        run(0x4F2B20, 100);
        EXPECT_EQ(f.memory.i32(0x8426D4 + 60 * 8 + 12), state == 16 ? 3800 : 0) << state;
        EXPECT_EQ(f.memory.i32(0x8426D4 + 60 * 8 + 16), state == 19 ? 3800 : 0) << state;
        EXPECT_EQ(f.memory.i32(0x8446FC), 5000);
    }
}

TEST_F(Score, CountersByContactCodeAndClear) {
    const u32 p = player();
    struct Case {
        u32 flags;
        u32 contact;
        std::uint8_t stop, byte6;
        u32 expect[6];
    } cases[] = {
        {0x80000, 1 << 2, 2, 0, {1, 0, 0, 0, 0, 0}},        {0, (2 << 2) | 1, 2, 0, {0, 1, 0, 0, 0, 0}},
        {0x80000, 13 << 2, 0, 1, {0, 1, 0, 1, 1, 0}},     {0x10000, 0, 2, 0, {0, 0, 0, 0, 1, 0}},      {0x80000, 14 << 2, 2, 0, {0, 0, 0, 0, 0, 0}},
        {0, 1 << 2, 2, 0, {0, 0, 0, 0, 0, 0}},             {0x80000, 0, 2, 0, {0, 0, 0, 0, 0, 0}},
        {0x420000, 12 << 2, 2, 0, {0, 0, 1, 0, 0, 1}},     {0x80000, 7 << 2, 2, 0, {0, 0, 0, 0, 0, 0}},
        // The second counter's codes 5, 6 and 12, each beside a code that
        // counts nothing.
        {0x80000, 5 << 2, 2, 0, {0, 1, 0, 0, 0, 0}},       {0x80000, 6 << 2, 2, 0, {0, 1, 0, 0, 0, 0}},
        {0x80000, 12 << 2, 2, 0, {0, 1, 0, 0, 0, 0}},      {0x80000, 4 << 2, 2, 0, {0, 0, 0, 0, 0, 0}},
        {0x80000, 11 << 2, 2, 0, {0, 0, 0, 0, 0, 0}},      {0x80000, 3 << 2, 2, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        f.memory.put32(0x7D39F0, 2);  // clears first
        // The byte +6 is the third byte of the word +4.
        f.memory.put32(p + 4, c.flags | (u32{c.byte6} << 16));
        f.memory.put32(p + 752, c.contact);
        f.memory.put8(p + 580, c.stop);
        run(0x4F2CD0);
        for (u32 n = 1; n <= 6; ++n) EXPECT_EQ(counter(n), c.expect[n - 1]) << c.contact << " counter " << n;
    }
    // Outside the racing state nothing counts.
    f.memory.put32(0x7D39F0, 0);
    f.memory.put32(0x78026C, 19);
    f.memory.put32(p + 4, 0x420000);
    run(0x4F2CD0);
    EXPECT_EQ(counter(3), 0u);
    EXPECT_EQ(counter(6), 0u);
}

TEST_F(Score, FastFramesCountSinceTheLastClear) {
    const u32 p = player();
    f.memory.put8(p + 580, 2);
    f.memory.put32(0x7D39F0, 2);
    f.memory.putf(p + 3688, 101.0f);
    run(0x4F2CD0);
    EXPECT_EQ(counter(7), 1u);
    f.memory.put32(0x7D39F0, 0);
    run(0x4F2CD0);
    run(0x4F2CD0);
    EXPECT_EQ(counter(7), 3u);
    f.memory.put16(p + 354, static_cast<std::uint16_t>(-1500));  // steering too far: kept
    run(0x4F2CD0);
    EXPECT_EQ(counter(7), 3u);
    f.memory.put16(p + 354, static_cast<std::uint16_t>(-1499));
    run(0x4F2CD0);
    EXPECT_EQ(counter(7), 4u);  // the frame outside not counted
    f.memory.put16(p + 354, 1500);  // as far to the other side: kept
    run(0x4F2CD0);
    EXPECT_EQ(counter(7), 4u);
    f.memory.put16(p + 354, 1499);
    run(0x4F2CD0);
    EXPECT_EQ(counter(7), 5u);
    f.memory.put8(p + 4, 8);    // the player's own clear
    run(0x4F2CD0);
    EXPECT_EQ(counter(7), 1u);
}

TEST_F(Score, RankTrackingAroundACountOf61) {
    const u32 p = player();
    struct Case {
        u32 variant;
        u32 count, rank;
        std::uint8_t old;
        std::uint8_t expect_rank, expect_previous;
        u32 flags;
    } cases[] = {
        {3, 60, 2, 4, 2, 4, 0x1000}, {4, 60, 5, 4, 5, 4, 0x2000}, {3, 60, 4, 4, 4, 4, 0},
        {3, 61, 2, 4, 2, 2, 0},      {4, 0xFFFF0040, 1, 3, 1, 1, 0},  // 16-bit count 64
        {3, 0x10003C, 1, 3, 1, 3, 0x1000},                            // 16-bit count 60
        {9, 60, 2, 4, 4, 0, 0x3000},
    };
    for (const Case& c : cases) {
        f.memory.put32(0x780258, c.variant);
        f.answer(0x49B2D0, c.count);
        f.answers[0x45A2B0] = [r = c.rank](const PcRaceCall& call) { return call.args[0] == 6 ? r : 77u; };
        f.memory.put8(p + 16, 6);
        f.memory.put8(0x84DF10, c.old);
        f.memory.put8(0x84DF38, 0);
        f.memory.put32(p + 4, 0x3000);
        run(0x4F2DF0);
        EXPECT_EQ(f.memory.u8(0x84DF10), c.expect_rank) << c.variant << " " << c.count;
        EXPECT_EQ(f.memory.u8(0x84DF38), c.expect_previous) << c.variant << " " << c.count;
        EXPECT_EQ(f.memory.u32(p + 4) & 0x3000u, c.flags) << c.variant << " " << c.count;
    }
}

struct OvertakeScene : ScoreScene {
    // A car in `slot` placed behind the player (dot < 0) unless `ahead`.
    u32 place(u32 slot, u32 type, u32 marks, std::int16_t partner, bool ahead = false) {
        const u32 c = car(slot, slot - 8);
        f.memory.put32(c + 804, type);
        f.memory.put32(c + 3164, marks);
        f.memory.put16(c + 2930, static_cast<std::uint16_t>(partner));
        f.putv(c + 20, 0, 0, ahead ? 5.0f : -5.0f);
        f.memory.put16(c + 608, 10);
        f.memory.put16(c + 610, 10);
        return c;
    }
    OvertakeScene() {
        f.putv(player() + 32, 0, 0, 2.0f);
        f.memory.put16(player() + 608, 12);
        f.memory.put16(player() + 610, 10);
        // The traffic list starts at the player's own slot; the player, at
        // no distance from himself, would count as overtaken.
        f.memory.put32(player() + 3164, 0x40);
    }
};
struct Overtake : ::testing::Test, OvertakeScene {};

TEST_F(Overtake, PointsByListTypeAndMark) {
    struct Case {
        bool further;
        u32 type, marks;
        std::int16_t partner;
        s32 points, kind;
    } cases[] = {
        {false, 0, 0x400000, 5, 6250, 3}, {false, 0, 0, 0, 12500, 3}, {false, 9, 0, 1, 25000, 3},
        {true, 5, 0x400000, 9, 12500, 3}, {true, 5, 0, 0, 25000, 3},  {true, 5, 0, 2, 50000, 3},
        {true, 2, 0x400000, 0, 3750, 2},  {true, 0, 0, 0, 7500, 2},   {true, 1, 0, 1, 15000, 2},
        {true, 3, 0x400000, 0, 375, 1},   {true, 4, 0, -1, 750, 1},   {true, 7, 0, 3, 1500, 1},
        {true, 6, 0x800000, 3, 0, 0},
    };
    for (const Case& c : cases) {
        OvertakeScene s;
        // Slot 9 is the second car of the traffic list, or the first after it.
        s.f.memory.put32(0x680AD4, c.further ? 1 : 2);
        s.f.memory.put32(0x680AD8, 1);
        const u32 other = s.place(9, c.type, c.marks, c.partner);
        s.f.t.pass_cars(c.further);
        EXPECT_EQ(s.total(8), c.points) << c.further << " " << c.type << " " << c.marks;
        EXPECT_EQ(s.line(0, 4), static_cast<u32>(c.kind)) << c.further << " " << c.type;
        EXPECT_EQ(s.f.memory.u32(other + 3164) & 0x40u, 0x40u);
        EXPECT_EQ(s.f.memory.u32(0x84DF0C), 1u);
        EXPECT_EQ(s.f.memory.u32(s.player() + 12) & 0xF3u, 1u | ((c.type & 0xF) << 4));
    }
}

TEST_F(Overtake, CarsThatDoNotCount) {
    f.memory.put32(0x680AD4, 0);
    f.memory.put32(0x680AD8, 6);
    // With no traffic the list after it starts at slot 8: the player himself
    // (dot 0 with himself: d is zero) counts as overtaken by the rule.
    place(9, 4, 0x40, 0);             // already overtaken
    place(10, 4, 0, 0, true);         // ahead
    const u32 far = place(11, 4, 0, 0);
    f.memory.put16(far + 608, 15);    // 12 - 15 < -2
    const u32 t5 = place(12, 5, 0, 0);
    f.memory.put16(t5 + 610, 8);      // type 5: 10 - 8 > 1
    const u32 stopped = place(13, 4, 0, 0);
    f.memory.put8(0x79FB48 + 13, 1);  // not running
    // Every writable guest byte but the scratch stack's temporaries.
    const auto outside_scratch = [this] {
        return GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
                                   velora::platform::traffic_module::kScratchTop -
                                       velora::platform::traffic_module::kScratchFloor);
    };
    const auto none = outside_scratch();
    f.t.pass_cars(true);
    // No count, no points, no line, no mark on any of them.
    EXPECT_TRUE(none.wrote(GuestWrites()));
    EXPECT_EQ(f.memory.u32(stopped + 3164), 0u);

    // A car as close as 2 behind on +608 counts; type 5 needs 2 there.
    f.memory.put16(t5 + 610, 10);
    f.memory.put16(t5 + 608, 11);  // 12 - 11 < 2: still skipped
    const auto skipped = outside_scratch();
    f.t.pass_cars(true);
    EXPECT_TRUE(skipped.wrote(GuestWrites()));
    f.memory.put16(t5 + 608, 10);
    f.t.pass_cars(true);
    EXPECT_EQ(f.memory.u32(t5 + 3164), 0x40u);
    EXPECT_EQ(total(8), 25000);
}

TEST_F(Overtake, PartnerCarGetsHalfOrNoPoints) {
    f.memory.put32(0x680AD4, 1);
    f.memory.put32(0x680AD8, 2);
    const u32 a = place(9, 4, 0, 0);
    const u32 b = place(10, 4, 0, 0);
    f.memory.put32(player() + 4, 0x10000);
    f.memory.put32(player() + 3540, 9);
    f.t.pass_cars(true);
    EXPECT_EQ(f.memory.u32(a + 3164), 0x400040u);
    EXPECT_EQ(total(8), 375 + 750);
    f.memory.put32(player() + 4, 0x4010000);
    f.memory.put32(player() + 3540, 10);
    f.memory.put32(b + 3164, 0);
    f.t.pass_cars(true);
    EXPECT_EQ(f.memory.u32(b + 3164), 0x800040u);
    EXPECT_EQ(total(8), 375 + 750);
    EXPECT_EQ(f.memory.u32(0x84DF0C), 3u);
}

TEST_F(Score, DistanceScoreByVariantStateAndRate) {
    struct Case {
        const char* name;
        u32 variant, class_answer;
        std::uint8_t cls, stop;
        std::int16_t position, previous;
        float value, speed;
        s32 points;
    } cases[] = {
        {"plain", 0, 0, 0, 0, 14, 10, 0, 0, 40},
        {"backward", 0, 0, 0, 0, 10, 14, 0, 0, 40},
        {"16-bit wrap", 0, 0, 0, 0, -32768, 0, 0, 0, -327680},
        {"variant 9 no class", 9, 0, 1, 0, 4, 0, 0, 0, 20},
        {"variant 9 class 1", 9, 1, 1, 0, 4, 0, 0, 0, 120},
        {"variant 9 class 3", 9, 1, 3, 0, 4, 0, 0, 0, 40},
        {"stopped", 0, 0, 0, 0x10, 4, 0, 0, 0, 0},
        {"fast state", 0, 0, 0, 0, 4, 0, 101, 5, 120},
        {"fast state, slow", 0, 0, 0, 0, 4, 0, 101, -5, 40},
    };
    for (const Case& c : cases) {
        ScoreScene s;
        const u32 p = s.player();
        s.f.memory.put32(0x780258, c.variant);
        s.f.answer(0x4B00E0, c.class_answer);
        s.f.memory.put8(p + 3126, c.cls);
        s.f.memory.put8(p + 580, c.stop);
        s.f.memory.put16(p + 100, static_cast<std::uint16_t>(c.position));
        s.f.memory.put16(p + 396, static_cast<std::uint16_t>(c.previous));
        s.f.memory.putf(p + 3688, c.value);
        s.f.memory.putf(p + 452, c.speed);
        velora::platform::traffic_control_part(s.f.race, 0x4F2DF0, 0, 0, 0);
        EXPECT_EQ(s.total(8), c.points) << c.name;
    }
    // A rate that is not a number gives the out-of-range answer.
    f.memory.putf(0x628244, std::numeric_limits<float>::quiet_NaN());
    f.memory.put16(player() + 100, 3);
    run(0x4F2DF0);
    EXPECT_EQ(total(8), std::numeric_limits<s32>::min());
    // No distance while the race manager says so, or outside racing.
    f.answer(0x44FF10, 1);
    run(0x4F2DF0);
    EXPECT_EQ(total(8), std::numeric_limits<s32>::min());
}

TEST_F(Score, StageEndGivesOneBonus) {
    f.memory.put32(0x78026C, 19);
    f.answer(0x450570, 59 * 60);
    for (u32 n = 0; n < 6; ++n) f.memory.put32(0x84DF1C + 4 * n, 1);
    run(0x4F2DF0);
    EXPECT_EQ(f.memory.u32(0x84DF04), 1u);
    EXPECT_EQ(total(8), 1010);
    run(0x4F2DF0);
    EXPECT_EQ(total(8), 1010);
    EXPECT_EQ(f.count(0x450570), 1u);

    // State 27 marks the end without a bonus; an end marked already keeps
    // its word.
    f.memory.put32(0x84DF04, 0);
    f.memory.put32(0x78026C, 27);
    run(0x4F2DF0);
    EXPECT_EQ(f.memory.u32(0x84DF04), 1u);
    EXPECT_EQ(total(8), 1010);
    f.memory.put32(0x84DF04, 0xA5A5A5A5);
    run(0x4F2DF0);
    EXPECT_EQ(f.memory.u32(0x84DF04), 0xA5A5A5A5u);
    EXPECT_EQ(total(8), 1010);

    // A frame count whose seconds leave the 32-bit range: the stage time is
    // 0x80000000, taken as far below 60.
    f.memory.put32(0x84DF04, 0);
    f.memory.put32(0x78026C, 19);
    f.memory.putf(0x62812C, 1e6f);
    f.answer(0x450570, 0x7FFFFFFF);
    f.memory.put32(0x8447DC + 32, 0);
    run(0x4F2DF0);
    const u32 bonus = (60u - 0x80000000u) * 1000u;
    EXPECT_EQ(static_cast<u32>(total(8)), static_cast<u32>(static_cast<s32>(bonus) / 10) * 10u + 10u);

    // A frame when scoring is off does nothing at all.
    f.memory.put32(0x84DF04, 0);
    f.answer(0x4957F0, 0x100);  // high bits only: scoring on
    f.answer(0x4957F0, 1);
    const std::size_t before = f.calls.size();
    run(0x4F2DF0);
    EXPECT_EQ(f.calls.size(), before + 1);
    EXPECT_EQ(f.memory.u32(0x84DF04), 0u);
}

TEST(ScoreMean, MeanLevelGrade) {
    struct Case {
        const char* name;
        s32 n;
        s32 sums[5];
        std::int8_t counts[5];
        s32 mean;
    } cases[] = {
        {"level 0 of 9", 0, {9, 9, 9, 9, 9}, {1, 1, 1, 1, 1}, 1},
        {"five of 9", 4, {18, 27, 9, 36, 9}, {2, 3, 1, 4, 0}, 9},
        {"beyond 4", 100, {45, 45, 45, 45, 45}, {5, 5, 5, 5, 5}, 9},
        {"negative n", -1, {45, 45, 45, 45, 45}, {1, 1, 1, 1, 1}, 0},
        {"negative sum adds nothing", 1, {-50, 10, 0, 0, 0}, {1, 1, 1, 1, 1}, 2},
        {"negative count counts 1", 0, {10, 0, 0, 0, 0}, {-3, 0, 0, 0, 0}, 2},
        {"minimum sum", 0, {std::numeric_limits<s32>::min(), 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 0},
        {"sum wraps", 4,
         {0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0},
         {1, 1, 0, 0, 0},
         static_cast<s32>(0xFFFFFFFEu) / 5},
    };
    for (const Case& c : cases) {
        ScoreScene s;
        for (u32 l = 0; l < 5; ++l) {
            s.f.memory.put32(0x7F2548 + 68 * l + 28, static_cast<u32>(c.sums[l]));
            s.f.memory.put8(0x7F2548 + 68 * l + 64, static_cast<std::uint8_t>(c.counts[l]));
        }
        EXPECT_EQ(velora::platform::navi_score_mean_45bf30(s.f.memory, c.n), c.mean) << c.name;
    }
}

}  // namespace

namespace {

// The two overtake passes are control parts of their own: 0x4F2660 the
// traffic list, 0x4F2860 the list after it.
TEST_F(Overtake, PassesThroughTheControlParts) {
    f.memory.put32(0x680AD4, 2);
    f.memory.put32(0x680AD8, 1);
    const u32 traffic = place(9, 4, 0, 0);
    const u32 rival = place(10, 4, 0, 0);
    velora::platform::traffic_control_part(f.race, 0x4F2860, 0, 0, 0);
    EXPECT_EQ(f.memory.u32(traffic + 3164), 0u);
    EXPECT_EQ(f.memory.u32(rival + 3164), 0x40u);
    EXPECT_EQ(total(8), 750);
    velora::platform::traffic_control_part(f.race, 0x4F2660, 0, 0, 0);
    EXPECT_EQ(f.memory.u32(traffic + 3164), 0x40u);
    EXPECT_EQ(total(8), 750 + 12500);
}

}  // namespace
