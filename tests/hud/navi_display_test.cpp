// The navigation display over the synthetic race: its gates by race state
// and variant, the time-attack layout as a whole draw list, the score
// panel with its bonus rows, the stage list's times and levels, and the
// variants whose elements come later stopping where they begin.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "navi_display_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace navi_test;
using Strings = std::vector<std::string>;

bool show(DisplayRace& r) { return navi_pub_display_4beb00(r.s); }

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

// The words a race-state-16 frame's common tail writes in the synthetic
// race, element by element: the speed read-out's unit sprites and factor
// (kilometres per hour), the warning sprite's handle released to -1 and
// the hand-over's word.
GuestWrites& speed_units(GuestWrites& w) {
    return w.u32(0x844778, 0x2C00AF).u32(0x842C0C, 0x2C00AE).f32(0x688B30, 1.0f);
}
GuestWrites& warning_released(GuestWrites& w) { return w.u32(0x842BF0, kNone); }
GuestWrites& common_tail(GuestWrites& w) { return warning_released(speed_units(w)).u32(0x842C10, 1); }
// The text cursor at the frame's last text position, both copies; nothing
// when the frame placed no text.
GuestWrites& text_cursor(GuestWrites& w, const DisplayRace& r) {
    const RaceHudDraw* cursor = nullptr;
    for (const RaceHudDraw& d : r.draws)
        if (d.kind == 0x42CC00) cursor = &d;
    if (cursor == nullptr) return w;
    const u32 at = (cursor->params[0] & 0xFFFF) | cursor->params[1] << 16;
    return w.u32(0x956BB4, at).u32(0x956BB8, at);
}
// The stage level's lookup keeps its key (the synthetic race's stage 0;
// its level 0 is the value the cache held); the colour word white again.
GuestWrites& level_cache(GuestWrites& w) { return w.u32(0x635F2C, 0); }
GuestWrites& colour_white(GuestWrites& w) { return w.u32(0x7551B4, 0xFFFFFFFFu); }
// A time-attack frame on a stage of the race's own: the lookup caches the
// stage and its level; the stage list leaves the colour word white.
GuestWrites& time_attack_words(GuestWrites& w, u32 stage, u32 level) {
    return colour_white(w.u32(0x635F2C, stage).u32(0x635F30, level));
}
// The Thrill Chase variant's own words: the level cache, the meter's
// sprite handle left at -1 (no sprites) and the colour word.
GuestWrites& thrill_chase_words(GuestWrites& w) { return colour_white(level_cache(w).u32(0x688B34, kNone)); }
// A frame before the race (state 15) hands over with 1; the common tail
// does not run.
GuestWrites& before_race(GuestWrites& w) { return w.u32(0x842C10, 1); }

TEST(NaviDisplay, GatesBeforeAnyElement) {
    const struct {
        const char* name;
        u32 enabled, state, variant;
        bool call_ok, ok;
        u32 missing, handed, word_842c10;
    } cases[] = {
        {"display not enabled", 0, 16, 0, true, true, 0, 0, 7},
        {"race state 13 hands over with 0", 1, 13, 0, true, true, 0, 1, 0},
        {"race state 13, the hand-over refused", 1, 13, 0, false, false, 0x46ED20, 1, 0},
        {"variant 5", 1, 16, 5, true, false, 0x4BEB3F, 0, 7},
        {"variant 8", 1, 16, 8, true, false, 0x4BEB3F, 0, 7},
        {"variant 12", 1, 16, 12, true, false, 0x4BEDB8, 0, 7},
        {"race state 15 hands over with 1", 1, 15, 0, true, true, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        r.memory.put32(0x8447F8, c.enabled);
        r.memory.put32(0x78026C, c.state);
        r.memory.put32(0x780258, c.variant);
        r.memory.put32(0x842C10, 7);
        if (!c.call_ok) r.s.call = [](void*, unsigned) { return false; };
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_EQ(show(r), c.ok);
        EXPECT_TRUE(r.draws.empty());
        EXPECT_EQ(r.s.missing, c.missing);
        EXPECT_EQ(r.calls.size(), c.call_ok ? c.handed : 0u);
        // The hand-over's word alone, where the frame is handed over.
        velora::test_support::GuestWrites w;
        if (c.word_842c10 != 7) w.u32(0x842C10, c.word_842c10);
        EXPECT_TRUE(diff.wrote(w));
    }
    // Leaving race state 16 releases the variant's sprite handle.
    DisplayRace r;
    FrontendSprites sprites;
    ASSERT_TRUE(sprites.bind_timing(0x2C, std::vector<FrontendSpriteTiming>(2, FrontendSpriteTiming{5, 0, 64, 32, 0})));
    r.s.sprites = &sprites;
    const u32 handle = sprites.create(0x2C0001, 1, 0, 0, 0, false, 0);
    ASSERT_NE(handle, FrontendSprites::kNone);
    r.memory.put32(0x844700, handle);
    r.memory.put32(0x78026C, 18);
    const auto diff = velora::test_support::GuestDiff::writable(r.memory);
    EXPECT_TRUE(show(r));
    EXPECT_EQ(sprites.get(handle)->in_use, 0);
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u32(0x844700, kNone).u32(0x842C10, 1)));
}

// Level 7 on stage 20: stages 3 to 6 in the list, the current stage below.
void time_attack(DisplayRace& r) {
    r.stage(20, 7, 0);
    r.on_stage(20);
    r.memory.put32(0x7D3954 + 4 * 3, 599999);
    r.memory.put32(0x7D3954 + 4 * 4, 600000);
    r.memory.put32(0x7D3954 + 4 * 5, 3600000);
    r.memory.put32(0x7D3954 + 4 * 6, 61005);
    r.memory.put32(0x7D3930, 3613);
    r.memory.put32(0x7D39DC, 61);
    r.memory.put32(0x84488C, 2);    // route position 2, passed 0 and 1
    r.memory.put32(0x8447AC, 0);
    r.memory.put32(0x8447B0, 1);
    r.memory.put32(0x8447B4, kNone);
    for (u32 k = 0; k < 5; ++k) {
        r.memory.put32(0x5C7080 + 8 * k, 10 * k);
        r.memory.put32(0x5C7084 + 8 * k, 100 + k);
    }
    r.memory.put32(0x5C7058 + 4 * 7, 0x2C0057);  // digit 7 of the stage numbers
}

TEST(NaviDisplay, TimeAttackVariantAsAWholeDrawList) {
    for (u32 variant : {0u, 7u}) {
        SCOPED_TRACE(variant);
        DisplayRace r;
        time_attack(r);
        r.memory.put32(0x780258, variant);
        r.memory.put8(0x844896 + 5, 1);  // stage 5 highlighted
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r));
        {
            GuestWrites w;
            EXPECT_TRUE(diff.wrote(time_attack_words(text_cursor(common_tail(w), r), 20, 7)));
        }
        EXPECT_EQ(r.s.missing, 0u);
        EXPECT_EQ(texts(r.draws), (Strings{"s10@83:9 59 999", "s10@104:9 59 999", "s10@125:9 59 999",
                                           "s10@146:1 01 005", "s10@167:1 00 016", "s10@73: 0 01 013",
                                           "s0@89:00"}));
        Strings want{"429530:2c0031", "428980:2c00ad", "428980:2c00a9"};
        for (u32 stage = 4; stage <= 8; ++stage) {  // numbers 4 to 7, then 8 for the current row
            want.push_back("42d280:2c0042");
            want.push_back(stage == 7 ? "42d280:2c0057" : "42d280:0");
            if (stage <= 7) want.insert(want.end(), {"42d280:2c0059", "42d280:2c0010"});
        }
        want.insert(want.end(), {"42d280:2c0059", "42d280:2c0010"});  // the current row
        // The speedometer cluster (its digit style has no sprite here), the
        // route map with its position and two passed marks.
        want.insert(want.end(), {"429580:0", "429580:0", "429580:0", "429530:2c00af", "4289b0:0", "429530:2c00a2",
                                 "429530:0", "429530:2c0078", "429530:2c0076", "429530:2c0075", "429530:2c0075"});
        EXPECT_EQ(others(r.draws), want);
        EXPECT_EQ(r.calls, (std::vector<u32>{0x46ED20}));
        EXPECT_EQ(r.memory.u32(0x842C10), 1u);
        // The highlighted stage's images are green, the colour word white again.
        u32 green = 0;
        for (const RaceHudDraw& d : r.draws)
            if (d.kind == 0x42D280 && d.params[5] == 0xFF00FF00u) ++green;
        EXPECT_EQ(green, 2u);
        EXPECT_EQ(r.memory.u32(0x7551B4), 0xFFFFFFFFu);
    }
}

// The route map by preset: presets 2 and 3 draw the long map (its own
// sprites, up to 15 passed marks), the others up to 4 the short one (up to
// 5). Eight stages passed before the current ninth.
TEST(NaviDisplay, TheRouteMapByPreset) {
    const struct Row {
        u32 preset;
        std::string background, position, passed;
        std::size_t marks;
    } rows[] = {
        {1, "429530:2c0078", "429530:2c0076", "429530:2c0075", 5},
        {2, "429530:2c0074", "429530:2c0073", "429530:2c0072", 8},
        {3, "429530:2c0074", "429530:2c0073", "429530:2c0072", 8},
        {4, "429530:2c0078", "429530:2c0076", "429530:2c0075", 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset);
        DisplayRace r;
        time_attack(r);
        r.memory.put32(0x78024C, row.preset);
        r.memory.put32(0x84488C, 9);
        for (u32 k = 0; k < 15; ++k) r.memory.put32(0x8447AC + 4 * k, k < 8 ? k : kNone);
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r));
        {
            // The map writes none of its words: the frame's are the
            // time-attack frame's.
            GuestWrites w;
            EXPECT_TRUE(diff.wrote(time_attack_words(text_cursor(common_tail(w), r), 20, 7)));
        }
        const Strings drawn = others(r.draws);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), row.background), 1);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), row.position), 1);
        EXPECT_EQ(static_cast<std::size_t>(std::count(drawn.begin(), drawn.end(), row.passed)), row.marks);
    }
}

// A chosen mission hides the route map but in variant 4.
TEST(NaviDisplay, TheRouteMapUnderAMissionOnlyInVariant4) {
    const struct {
        std::uint8_t mission;
        u32 variant;
        bool drawn;
    } cases[] = {{0, 0, true}, {1, 0, false}, {1, 3, false}, {1, 4, true}, {1, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mission) << " " << c.variant);
        DisplayRace r;
        r.memory.put32(0x78024C, 1);
        r.memory.put8(0x836374, c.mission);
        r.memory.put32(0x780258, c.variant);
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        route_4b9100(n);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
        const Strings drawn = others(r.draws);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "429530:2c0078"), c.drawn ? 1 : 0);
        EXPECT_EQ(r.draws.empty(), !c.drawn);
    }
}

TEST(NaviDisplay, StageListByLevelAndTheBestTime) {
    const struct {
        const char* name;
        u32 level;
        std::uint8_t automatic;
        s32 layout;
        u32 best;
        bool ok;
        Strings texts;
    } cases[] = {
        {"level 3: stages 0 to 2 and the current row 3", 3, 0, 0, 0, true,
         {"s10@83:0 00 000", "s10@104:0 00 000", "s10@125:0 01 000", "s10@146:0 00 000", "s10@73: 0 00 000",
          "s0@89:00"}},
        {"the layout word above 59 keeps the stage number", 7, 1, 60, 61005, true,
         {"s10@83:0 00 000", "s10@104:0 00 000", "s10@125:0 00 000", "s10@146:0 00 000", "s10@167:0 00 000",
          "s10@73: 0 00 000", "s0@89:00"}},
        {"level 7 with the best time", 7, 1, 30, 61005, true,
         {"s10@83:0 00 000", "s10@104:0 00 000", "s10@125:0 00 000", "s10@146:0 00 000", "s10@104:1 01 005",
          "s10@167:0 00 000", "s10@73: 0 00 000", "s0@89:00"}},
        {"level 7 without a best time", 7, 1, 30, 0, true,
         {"s10@83:0 00 000", "s10@104:0 00 000", "s10@125:0 00 000", "s10@146:0 00 000", "s10@167:0 00 000",
          "s10@73: 0 00 000", "s0@89:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        r.stage(20, c.level, 0);
        r.on_stage(20);
        r.memory.put32(0x7D3954 + 4 * 2, 1000);
        r.memory.put8(0x830394, c.automatic);
        r.memory.put32(0x656234, static_cast<u32>(c.layout));
        r.memory.put32(0x7F8FFC, c.best);
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_EQ(show(r), c.ok);
        {
            GuestWrites w;
            EXPECT_TRUE(diff.wrote(time_attack_words(text_cursor(common_tail(w), r), 20, c.level)));
        }
        EXPECT_EQ(r.s.missing, 0u);
        EXPECT_EQ(texts(r.draws), c.texts);
    }
}

TEST(NaviDisplay, ScorePanelDigitsAndStyle) {
    const struct {
        const char* name;
        u32 state, score, bonus;
        float accumulator, speed;
        std::uint16_t lap, seen_lap;
        std::uint8_t flags;
        const char* text;
        float accumulator_after;
        float slide = 0.0f;  // car +0xE68
        std::int16_t steer = 0;
        float pace = 0.0f, limit = 0.0f;  // car +0x1C4 against +0xE64
    } cases[] = {
        {"42 as seven digits", 15, 42, 0, 0, 0, 0, 0, 0, "s1@73:0000042", 0},
        {"9,999,999", 15, 9999999, 0, 0, 0, 0, 0, 0, "s1@73:9999999", 0},
        {"10,000,000 capped", 15, 10000000, 0, 0, 0, 0, 0, 0, "s1@73:9999999", 0},
        {"active bonus points come off", 15, 100, 58, 0, 0, 0, 0, 0, "s1@73:0000042", 0},
        {"the running last digit", 16, 35, 0, 27.0f, 0, 3, 3, 0, "s1@73:0000042", 27.0f},
        {"a speed adds to it", 16, 36, 0, 6.0f, 100.0f, 3, 3, 0, "s1@73:0000042", 6.0f + 100.0f * 0.00915f},
        {"a new lap restarts it", 16, 42, 0, 27.0f, 0, 4, 3, 0, "s1@73:0000042", 0.0f},
        {"drifting keeps it", 16, 35, 0, 7.5f, 100.0f, 4, 3, 0x10, "s13@73:0000042", 7.5f},
        {"a NaN gives -8", 16, 50, 0, std::numeric_limits<float>::quiet_NaN(), 0, 3, 3, 0x80, "s13@73:0000042",
         std::numeric_limits<float>::quiet_NaN()},
        // A slide over 0.18 with the wheel within 1499 of straight and the
        // pace over its limit: style 12, before the drift's 13.
        {"a slide", 15, 42, 0, 0, 0, 0, 0, 0x10, "s12@73:0000042", 0, 0.19f, 0, 2.0f, 1.0f},
        {"a slide of 0.18", 15, 42, 0, 0, 0, 0, 0, 0, "s1@73:0000042", 0, 0.18f, 0, 2.0f, 1.0f},
        {"a slide, steered 1499", 15, 42, 0, 0, 0, 0, 0, 0, "s12@73:0000042", 0, 0.19f, 1499, 2.0f, 1.0f},
        {"a slide, steered 1500", 15, 42, 0, 0, 0, 0, 0, 0, "s1@73:0000042", 0, 0.19f, 1500, 2.0f, 1.0f},
        {"a slide, steered -1499", 15, 42, 0, 0, 0, 0, 0, 0, "s12@73:0000042", 0, 0.19f, -1499, 2.0f, 1.0f},
        {"a slide, steered -1500", 15, 42, 0, 0, 0, 0, 0, 0, "s1@73:0000042", 0, 0.19f, -1500, 2.0f, 1.0f},
        {"a slide at its limit", 15, 42, 0, 0, 0, 0, 0, 0, "s1@73:0000042", 0, 0.19f, 0, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        const u32 car = Race::car(0);
        r.memory.put32(0x780258, 1);
        r.memory.put32(0x8446EC, 1);
        r.memory.put32(0x78026C, c.state);
        r.memory.put32(0x8447DC + 4 * 8, c.score);  // the car's index word is 8
        if (c.bonus != 0) {
            r.memory.put32(0x8444C8 + 36 * 3 + 0x08, c.bonus);
            r.memory.put32(0x8444C8 + 36 * 3 + 0x0C, 70);
            r.memory.put32(0x8444C8 + 36 * 3 + 0x18, 4);
        }
        r.memory.putf(0x8446C4, c.accumulator);
        r.memory.putf(car + 0x1F8, c.speed);
        r.memory.put16(car + 0x260, c.lap);
        r.memory.put32(0x8446C0, c.seen_lap);
        r.memory.put8(car + 0x244, c.flags);
        r.memory.putf(car + 0xE68, c.slide);
        r.memory.put16(car + 0x162, static_cast<std::uint16_t>(c.steer));
        r.memory.putf(car + 0x1C4, c.pace);
        r.memory.putf(car + 0xE64, c.limit);
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        show(r);
        if (c.state == 15) {
            // Before the race (no lap digit runs): the panel writes the
            // hand-over word, and an active bonus row its place (row 3,
            // eased from 0 toward 26), its timer and the text cursor at the
            // last text position of its points; nothing else. (In state 16
            // the variant's elements run too, each with its own rows.)
            velora::test_support::GuestWrites w;
            w.u32(0x842C10, 1);
            if (c.bonus != 0) {
                const u32 row = 0x8444C8 + 36 * 3;
                w.u32(row + 0x0C, 69).u32(row + 0x10, static_cast<u32>(26 - static_cast<s32>(-26 * -0.6666667f)));
                const RaceHudDraw* cursor = nullptr;
                for (const RaceHudDraw& d : r.draws)
                    if (d.kind == 0x42CC00) cursor = &d;
                ASSERT_NE(cursor, nullptr);
                const u32 at = (cursor->params[0] & 0xFFFF) | cursor->params[1] << 16;
                w.u32(0x956BB4, at).u32(0x956BB8, at);
            }
            EXPECT_TRUE(diff.wrote(w));
        } else {
            // In the race the arcade variant's frame: the tail's words and
            // the cursor, and the panel's running digit: its accumulator
            // and the lap it has seen (but while drifting, bits 0x9C).
            velora::test_support::StatedWrites w(r.memory, diff);
            text_cursor(common_tail(w.writes()), r);
            w.u32(0x8446C4, std::bit_cast<u32>(c.accumulator_after));
            w.u32(0x8446C0, (c.flags & 0x9C) != 0 ? c.seen_lap : c.lap);
            EXPECT_TRUE(diff.wrote(w.writes()));
        }
        ASSERT_EQ(r.draws[0].kind, 0x429530u);
        EXPECT_EQ(r.draws[0].params[0], 0x2C002Fu);
        EXPECT_EQ(texts(r.draws).at(0), c.text);
        const float after = r.memory.f32(0x8446C4);
        if (std::isnan(c.accumulator_after)) {
            EXPECT_TRUE(std::isnan(after));
        } else {
            EXPECT_EQ(after, c.accumulator_after);
        }
    }
}

TEST(NaviDisplay, BonusRowsEaseFadeAndCountDown) {
    const struct {
        const char* name;
        s32 timer;
        bool ticked;
        u32 state;
        s32 y_after;
        float alpha_after;
        s32 timer_after;
        bool badge;
    } cases[] = {
        {"timer 60 keeps its alpha", 60, true, 15, 52 - static_cast<s32>((100 - 52) * -0.6666667f), 0.5f, 59, true},
        {"timer 55 grows", 55, true, 15, 52 - static_cast<s32>((100 - 52) * -0.6666667f), 0.5f + 0.1f, 54, true},
        {"timer 55 in race state 18", 55, true, 18, 52 - static_cast<s32>((100 - 52) * -0.6666667f), 0.5f, 55, true},
        {"timer 9 shrinks", 9, true, 15, static_cast<s32>(100 * 0.6666667f), 0.5f * 0.8f, 8, false},
        {"no game tick", 55, false, 15, 100, 0.5f, 55, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        r.memory.put32(0x780258, 1);
        r.memory.put32(0x8446EC, 1);
        r.memory.put32(0x78026C, c.state);
        const u32 row = 0x8444C8 + 36 * 2, other = 0x8444C8 + 36 * 5;
        r.memory.put32(row + 0x04, 4);
        r.memory.put32(row + 0x08, 250);
        r.memory.put32(row + 0x0C, static_cast<u32>(c.timer));
        r.memory.put32(row + 0x10, 100);
        r.memory.putf(row + 0x14, 0.5f);
        r.memory.put32(row + 0x18, 4);
        r.memory.put32(other + 0x0C, 1);  // another active row: target 26 x 1 + 26
        r.memory.put32(other + 0x10, 30);
        r.memory.putf(other + 0x14, 0.25f);
        r.memory.put32(other + 0x18, 4);
        {
            std::unique_ptr<NoTickFrames> frozen;
            if (!c.ticked) frozen = std::make_unique<NoTickFrames>();
            const auto diff = velora::test_support::GuestDiff::writable(r.memory);
            show(r);
            // The row shown at its eased y and alpha, its timer run down;
            // the other row's timer too; the hand-over's word; and the text
            // cursor left at the frame's last text position, both copies.
            velora::test_support::StatedWrites w(r.memory, diff);
            w.u32(row, 1);
            w.u32(row + 0x0C, static_cast<u32>(c.timer_after));
            w.u32(row + 0x10, static_cast<u32>(c.y_after));
            w.u32(row + 0x14, std::bit_cast<u32>(c.alpha_after));
            // The other row, on its last frame, shrinks and fades too.
            w.u32(other + 0x0C, c.timer_after != c.timer ? 0u : 1u);
            w.u32(other + 0x10, c.ticked ? static_cast<u32>(30 * 0.6666667f) : 30u);
            w.u32(other + 0x14, std::bit_cast<u32>(c.ticked ? 0.25f * 0.8f : 0.25f));
            w.u32(0x842C10, 1);
            const RaceHudDraw* cursor = nullptr;
            for (const RaceHudDraw& d : r.draws)
                if (d.kind == 0x42CC00) cursor = &d;
            ASSERT_NE(cursor, nullptr);
            const u32 at = (cursor->params[0] & 0xFFFF) | cursor->params[1] << 16;
            w.u32(0x956BB4, at);
            w.u32(0x956BB8, at);
            EXPECT_TRUE(diff.wrote(w.writes()));
        }
        // The row's points with its style, at its eased y.
        const std::string want = "s4@" + std::to_string(c.y_after + 73) + ":    250";
        const Strings t = texts(r.draws);
        EXPECT_NE(std::find(t.begin(), t.end(), want), t.end()) << want;
        u32 badge_frame = 0;
        for (const RaceHudDraw& d : r.draws)
            if (d.kind == 0x429530 && d.params[0] == 0x2B0044) badge_frame = d.params[4];
        EXPECT_EQ(badge_frame, c.badge ? static_cast<u32>(4550 - c.timer) : 0u);
    }
}

// A bonus row's badge: kinds 1 to 4 only; kind 4 counts its own frames,
// kinds 1 to 3 from the frame table of the row's two indices.
TEST(NaviDisplay, BonusRowBadgeByKind) {
    const struct {
        u32 kind;
        bool badge;
        u32 frame;
    } cases[] = {{0, false, 0}, {1, true, 1000 - 60 + 140}, {3, true, 1000 - 60 + 140}, {4, true, 4550 - 60},
                 {5, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        DisplayRace r;
        r.memory.put32(0x780258, 1);
        r.memory.put32(0x8446EC, 1);
        r.memory.put32(0x78026C, 15);
        const u32 row = 0x8444C8 + 36 * 2;
        r.memory.put32(row + 0x04, c.kind);
        r.memory.put32(row + 0x08, 250);
        r.memory.put32(row + 0x0C, 60);
        r.memory.put32(row + 0x10, 100);
        r.memory.putf(row + 0x14, 0.5f);
        r.memory.put32(row + 0x18, 4);
        r.memory.put32(row + 0x1C, 1);
        r.memory.put32(row + 0x20, 2);
        r.memory.put32(0x688B50 + 4 * (3 * 1 + 2), 1000);
        const auto diff = GuestDiff::writable(r.memory);
        show(r);
        // Whatever its kind, the row runs down and eases from 100 toward
        // the first place, 26; at 60 it keeps its alpha.
        GuestWrites w;
        before_race(w).u32(row + 0x0C, 60 - 1).u32(row + 0x10, static_cast<u32>(26 - static_cast<s32>((100 - 26) * -0.6666667f)));
        EXPECT_TRUE(diff.wrote(text_cursor(w, r)));
        u32 badges = 0, frame = 0;
        for (const RaceHudDraw& d : r.draws)
            if (d.kind == 0x429530 && d.params[0] == 0x2B0044) {
                ++badges;
                frame = d.params[4];
            }
        EXPECT_EQ(badges, c.badge ? 1u : 0u);
        if (c.badge) { EXPECT_EQ(frame, c.frame); }
    }
}

TEST(NaviDisplay, BadgeFramesAndRowEvents) {
    DisplayRace r;
    r.memory.put32(0x780258, 1);
    r.memory.put32(0x8446EC, 1);
    r.memory.put32(0x78026C, 15);
    const u32 row = 0x8444C8;
    r.memory.put32(row + 0x04, 4);
    r.memory.put32(row + 0x0C, 51);
    r.memory.put32(row + 0x18, 14);
    {
        const auto diff = GuestDiff::writable(r.memory);
        show(r);
        // The row runs down, eases from 0 toward 26 and grows from alpha 0.
        GuestWrites w;
        before_race(w).u32(row + 0x0C, 51 - 1).u32(row + 0x10, static_cast<u32>(26 - static_cast<s32>((0 - 26) * -0.6666667f)));
        w.f32(row + 0x14, 0.0f + 0.1f);
        EXPECT_TRUE(diff.wrote(text_cursor(w, r)));
    }
    u32 frame = 0;
    for (const RaceHudDraw& d : r.draws)
        if (d.params[0] == 0x2B0044) frame = d.params[4];
    EXPECT_EQ(frame, 4499u);
    // Style 14 emits its effect at 25, 15 and 5 (with the flash at 5);
    // style 17 at 15 and 5; style 15 at 5.
    for (u32 style : {14u, 17u, 15u}) {
        DisplayRace e;
        e.memory.put32(0x780258, 1);
        e.memory.put32(0x8446EC, 1);
        e.memory.put32(0x78026C, 15);
        e.memory.put32(row + 0x0C, 30);
        e.memory.put32(row + 0x18, style);
        std::vector<s32> at;
        for (int f = 0; f < 30; ++f) {
            const s32 t = e.memory.i32(row + 0x0C);
            e.draws.clear();
            show(e);
            for (const RaceHudDraw& d : e.draws)
                if (d.kind == 0x4249F0 && d.params[0] == 82) at.push_back(t);
        }
        const std::vector<s32> want = style == 14 ? std::vector<s32>{25, 15, 5}
                                      : style == 17 ? std::vector<s32>{15, 5}
                                                    : std::vector<s32>{5};
        EXPECT_EQ(at, want) << style;
        EXPECT_EQ(e.s.missing, 0u);  // no flash outside race state 16
    }
    // In race state 16 with the camera's flash byte 2, the row's last effect
    // also starts the flash sprite; without the sprites it is noted missing.
    // No sprites, sprites, another camera byte, race state 15.
    for (const int setup : {0, 1, 2, 3}) {
        DisplayRace e;
        FrontendSprites sprites;
        ASSERT_TRUE(sprites.bind_timing(0x2B, std::vector<FrontendSpriteTiming>(0x50, FrontendSpriteTiming{5, 0, 64, 32, 0})));
        if (setup != 0) e.s.sprites = &sprites;
        e.memory.put32(0x780258, 1);
        e.memory.put32(0x8446EC, 1);
        e.memory.put32(0x78026C, setup == 3 ? 15 : 16);
        e.memory.put8(kCamera + 0x34A, setup == 2 ? 1 : 2);
        e.memory.put32(row + 0x0C, 5);
        e.memory.put32(row + 0x18, 15);
        const auto diff = GuestDiff::writable(e.memory);
        EXPECT_EQ(show(e), setup != 0) << setup;
        {
            // The row runs down (at 5 it shrinks from y 0 and alpha 0, which
            // stay); in the race the tail's words too, before the race the
            // hand-over alone; without the sprites the frame ends at the
            // flash, before either.
            GuestWrites w;
            w.u32(row + 0x0C, 4);
            if (setup == 3) before_race(w);
            else if (setup != 0) common_tail(w);
            EXPECT_TRUE(diff.wrote(text_cursor(w, e))) << setup;
        }
        bool effect = false;
        for (const RaceHudDraw& d : e.draws) effect = effect || (d.kind == 0x4249F0 && d.params[0] == 82);
        EXPECT_TRUE(effect) << setup;
        u32 flashes = 0;
        for (u32 h = 0; h < 1344; ++h) {
            const FrontendSprite* sprite = sprites.get(h);
            // Later elements release the handles their zeroed words name, so
            // the slot the flash took is known by its scene alone.
            if (sprite != nullptr && sprite->token == 0x2B0046) ++flashes;
        }
        EXPECT_EQ(flashes, setup == 1 ? 1u : 0u) << setup;
        if (setup == 0) EXPECT_EQ(e.s.missing, 0x428320u);
        else EXPECT_NE(e.s.missing, 0x428320u) << setup;
    }
}

TEST(NaviDisplay, ArcadeLabelsAndMissionVariantsRunWhole) {
    const struct {
        u32 variant, labels_word;
        Strings first;
    } cases[] = {
        // The arcade variant with labels instead of markers.
        {1, 1, {"429530:2c002e"}},
        // The mission panel: its frame and the player's bar, then the labels.
        {6, 0, {"429530:2c004c", "429530:2c011c"}},
        {9, 0, {"429530:2c004c", "429530:2c011c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        DisplayRace r;
        r.memory.put32(0x780258, c.variant);
        r.memory.put32(0x80FB14, c.labels_word);
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r));
        EXPECT_EQ(r.s.missing, 0u);
        GuestWrites w;
        text_cursor(common_tail(w), r);
        EXPECT_TRUE(diff.wrote(w));
        const Strings o = others(r.draws);
        ASSERT_GE(o.size(), c.first.size());
        EXPECT_EQ(Strings(o.begin(), o.begin() + static_cast<std::ptrdiff_t>(c.first.size())), c.first);
        EXPECT_EQ(r.calls, (std::vector<u32>{0x46ED20}));
    }
}

TEST(NaviDisplay, ThrillChaseAndLanVariantsRunWhole) {
    const struct {
        u32 variant;
        std::uint8_t hidden;
        Strings first;
        std::vector<u32> calls;
    } cases[] = {
        {2, 0, {"429530:2c0030", "429530:2c003d", "429530:2c006d"}, {0x462CD0, 0x46ED20}},
        {3, 0, {"429530:2c004c"}, {0x46ED20}},
        {4, 0, {"429530:2c004c"}, {0x46ED20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        DisplayRace r;
        r.memory.put32(0x780258, c.variant);
        r.memory.put8(0x7DE784, c.hidden);
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r));
        EXPECT_EQ(r.s.missing, 0u);
        GuestWrites w;
        text_cursor(common_tail(w), r);
        if (c.variant == 2) thrill_chase_words(w);
        EXPECT_TRUE(diff.wrote(w));
        const Strings o = others(r.draws);
        ASSERT_GE(o.size(), c.first.size());
        EXPECT_EQ(Strings(o.begin(), o.begin() + static_cast<std::ptrdiff_t>(c.first.size())), c.first);
        EXPECT_EQ(r.calls, c.calls);
    }
    // The panel byte set: no panel, and the countdown refuses the variant.
    DisplayRace r;
    r.memory.put32(0x780258, 3);
    r.memory.put8(0x7DE784, 1);
    const auto diff = GuestDiff::writable(r.memory);
    EXPECT_FALSE(show(r));
    {
        // The tail's words up to the countdown, which ends the frame before
        // the hand-over.
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(text_cursor(warning_released(speed_units(w)), r)));
    }
    EXPECT_EQ(r.s.missing, 0x4BDA5Fu);
    EXPECT_NE(others(r.draws).front(), "429530:2c004c");
}

}  // namespace

namespace {

TEST(NaviDisplayVariants, ArcadeVariantWithoutRivalsInSight) {
    DisplayRace r;
    r.memory.put32(0x780258, 1);
    r.memory.put32(0x7D39DC, 3613);
    const auto diff = GuestDiff::writable(r.memory);
    EXPECT_TRUE(show(r));
    EXPECT_EQ(r.s.missing, 0u);
    {
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(text_cursor(common_tail(w), r)));
    }
    EXPECT_EQ(texts(r.draws), (Strings{"s10@73: 1 00 016", "s0@89:00"}));
    EXPECT_EQ(others(r.draws).front(), "429530:2c002e");
    EXPECT_EQ(r.calls, (std::vector<u32>{0x46ED20}));
}

}  // namespace

namespace {

// Race state 16 with no rival, mission, LAN player or request in play:
// each variant's frame, its own elements, then the common tail (speed read-out
// without a digit sprite, highlight, needle, gear, warning, route map,
// countdown).
TEST(NaviDisplayVariants, GoldenListsOfTheOtherVariants) {
    const Strings tail{"429580:0",      "429580:0", "429580:0",      "429530:2c00af", "4289b0:0",
                       "429530:2c00a2", "429530:0", "429530:2c0078", "429530:2c0076"};
    auto with_tail = [&](Strings head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const struct {
        u32 variant;
        Strings texts, others;
        std::vector<u32> calls;
    } cases[] = {
        {1, {"s10@73: 0 00 000", "s0@89:00"}, with_tail({"429530:2c002e"}), {0x46ED20}},
        {2, {"s10@83:  0", "s10@434:   0", "s10@73: 0 00 000", "s0@89:00"},
         with_tail({"429530:2c0030", "429530:2c003d", "429530:2c006d"}), {0x462CD0, 0x46ED20}},
        {3, {"s0@89:00"}, with_tail({"429530:2c004c"}), {0x46ED20}},
        {6, {"s0@89:00"}, with_tail({"429530:2c004c", "429530:2c011c"}), {0x46ED20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        DisplayRace r;
        r.memory.put32(0x780258, c.variant);
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r));
        EXPECT_EQ(r.s.missing, 0u);
        EXPECT_EQ(texts(r.draws), c.texts);
        EXPECT_EQ(others(r.draws), c.others);
        EXPECT_EQ(r.calls, c.calls);
        // The tail's words, the text cursor and the Thrill Chase variant's
        // own; the frames and the mission panel write none.
        GuestWrites w;
        common_tail(w);
        text_cursor(w, r);
        if (c.variant == 2) thrill_chase_words(w);
        EXPECT_TRUE(diff.wrote(w));
    }
}

}  // namespace

namespace {

// The split timer running: variant 2 adds its level panel, variant 1 the
// split time, variant 0 the split time with the ghost announcement in the
// one frame the timer is 210 ahead of; the other variants draw neither.
TEST(NaviDisplayVariants, TheSplitTimerAddsEachVariantsOwnElement) {
    const struct {
        u32 variant;
        s32 timer;
        bool split;
        std::uint8_t announced;
    } cases[] = {
        {1, 100, true, 0}, {1, 0, false, 0},   {0, 100, true, 0}, {0, 210, true, 1},
        {0, 209, true, 0}, {0, 211, true, 0}, {0, -1, false, 0}, {3, 100, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << " " << c.timer);
        DisplayRace r;
        r.memory.put32(0x780258, c.variant);
        r.memory.put16(0x8446E8, static_cast<std::uint16_t>(c.timer));
        r.memory.put32(0x810124, 1);  // a ghost in the race
        r.memory.put32(0x78024C, 2);  // a preset whose announcement needs no stage
        FrontendSprites sprites;
        r.s.sprites = &sprites;
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r));
        EXPECT_EQ(r.s.missing, 0u);
        // The tail's words and the cursor; the time attack's stage level;
        // the split's colour (no difference: white); the announcement's
        // byte in its one frame.
        GuestWrites w;
        text_cursor(common_tail(w), r);
        if (c.variant == 0) level_cache(w);
        if (c.split) colour_white(w);
        if (c.announced != 0) w.u8(0x8448A6, c.announced);
        EXPECT_TRUE(diff.wrote(w));
        const Strings o = others(r.draws);
        EXPECT_EQ(std::count(o.begin(), o.end(), "429530:2c00bc"), c.split ? 1 : 0);
        EXPECT_EQ(r.memory.u8(0x8448A6), c.announced);
    }
    // The announcement without a sprite table latches its fault, and is
    // spent all the same.
    DisplayRace bare;
    bare.memory.put16(0x8446E8, 210);
    bare.memory.put32(0x810124, 1);
    bare.memory.put32(0x78024C, 2);
    const auto bare_diff = GuestDiff::writable(bare.memory);
    EXPECT_FALSE(show(bare));
    {
        // The frame's words up to the announcement, which ends it before
        // the hand-over: the tail's sprites and handle, the cursor, the
        // stage level, the split's colour and the spent byte.
        GuestWrites w;
        text_cursor(warning_released(speed_units(w)), bare);
        EXPECT_TRUE(bare_diff.wrote(colour_white(level_cache(w)).u8(0x8448A6, 1)));
    }
    EXPECT_EQ(bare.s.missing, 0x428320u);
    EXPECT_EQ(bare.memory.u8(0x8448A6), 1);
    // Variant 2: the level panel's sprite and value, nothing of the split.
    DisplayRace quiet, running;
    for (DisplayRace* r : {&quiet, &running}) r->memory.put32(0x780258, 2);
    running.memory.put16(0x8446E8, 100);
    for (DisplayRace* r : {&quiet, &running}) {
        const auto diff = GuestDiff::writable(r->memory);
        EXPECT_TRUE(show(*r));
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(thrill_chase_words(text_cursor(common_tail(w), *r))));
    }
    const Strings a = others(quiet.draws), b = others(running.draws);
    EXPECT_EQ(std::count(b.begin(), b.end(), "429530:2c00bc"), 0);
    EXPECT_GT(b.size(), a.size());
    EXPECT_GT(texts(running.draws).size(), texts(quiet.draws).size());
}

}  // namespace

namespace {

// The time-attack labels: the layout byte picks the frame label, the car's
// byte at +0x13 the name label.
TEST(NaviDisplay, TimeAttackLabelsByLayoutAndCar) {
    const struct {
        std::uint8_t layout, car_byte;
        const char* frame;
        const char* name;
    } cases[] = {
        {0, 0, "428980:2c00ad", "428980:2c00a9"},
        {1, 0, "428980:2c00ab", "428980:2c00a9"},
        {2, 1, "428980:2c00ac", "428980:2c00aa"},
        {255, 2, "428980:2c00ac", "428980:2c00a9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.layout));
        DisplayRace r;
        time_attack(r);
        r.memory.put8(0x83036D, c.layout);
        r.block(0x95A000, 0x1000);  // the hand-gear cluster reads the shift-light word
        r.memory.put8(navi_player_car(r.memory) + 0x13, c.car_byte);
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r)) << std::hex << r.s.missing;
        {
            GuestWrites w;
            EXPECT_TRUE(diff.wrote(time_attack_words(text_cursor(common_tail(w), r), 20, 7)));
        }
        const Strings o = others(r.draws);
        ASSERT_GE(o.size(), 3u);
        EXPECT_EQ(o[1], c.frame);
        EXPECT_EQ(o[2], c.name);
    }
}

// In the automatic layout the best time comes from the second record when
// the byte 0x7F8EF0 is set.
TEST(NaviDisplay, TheBestTimeOfTheSecondRecord) {
    for (const std::uint8_t second : {0, 1}) {
        SCOPED_TRACE(int(second));
        DisplayRace r;
        r.stage(20, 7, 0);
        r.on_stage(20);
        r.memory.put8(0x830394, 1);
        r.memory.put32(0x656234, 30);
        r.memory.put8(0x7F8EF0, second);
        r.memory.put32(0x7F8FFC, 61005);
        r.memory.put32(0x7F91E0, 1000);
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r));
        {
            GuestWrites w;
            EXPECT_TRUE(diff.wrote(time_attack_words(text_cursor(common_tail(w), r), 20, 7)));
        }
        const Strings t = texts(r.draws);
        EXPECT_EQ(std::count(t.begin(), t.end(), second ? "s10@104:0 01 000" : "s10@104:1 01 005"), 1);
    }
}

}  // namespace

namespace {

// In the LAN variants the rank position is drawn only in a mission of type
// 0 while the position word is set.
TEST(NaviDisplayVariants, TheLanPositionInATypeZeroMissionOnly) {
    const struct {
        const char* why;
        std::uint8_t mission;
        u32 type, word;
        bool drawn;
    } cases[] = {
        {"a type 0 mission", 1, 0, 1, true},
        {"no mission", 0, 0, 1, false},
        {"a type 1 mission", 1, 1, 1, false},
        {"no position word", 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DisplayRace r;
        r.block(0xAC0000, 0x100);
        r.memory.put32(0x780258, 3);
        r.memory.put8(0x836374, c.mission);
        r.memory.put32(0x83637C, 0xAC0000);
        r.memory.put32(0xAC0000 + 0x20, c.type);
        r.memory.put32(0x8446D0, c.word);
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r)) << std::hex << r.s.missing;
        // The tail's words and the cursor; the position element, where it
        // runs, spends its sound word.
        GuestWrites w;
        text_cursor(common_tail(w), r);
        if (c.drawn) w.u32(0x689200, 1);
        EXPECT_TRUE(diff.wrote(w));
        const Strings o = others(r.draws);
        EXPECT_EQ(std::count(o.begin(), o.end(), "429530:2b005f"), c.drawn ? 1 : 0);
    }
}

}  // namespace

namespace {

// The ghost's marker waits for the announcement, the ghost mode byte 1, a
// ghost car and its bit 13.
TEST(NaviDisplayVariants, TheGhostMarkerWaitsForItsGhost) {
    const struct {
        const char* why;
        std::uint8_t announced, mode;
        bool ghost;
        u32 flags;
    } cases[] = {
        {"not announced", 0, 1, true, 0x2000},
        {"another ghost mode", 1, 2, true, 0x2000},
        {"no ghost car", 1, 1, false, 0x2000},
        {"the ghost's bit clear", 1, 1, true, 0x1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DisplayRace r;
        r.memory.put8(0x8448A6, c.announced);
        r.memory.put8(0x81044C, c.mode);
        r.memory.put32(0x810438, c.ghost ? Race::car(3) : 0);
        r.memory.put32(Race::car(3) + 0xC5C, c.flags);
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(show(r)) << std::hex << r.s.missing;
        // The time attack's frame: the tail's words, the cursor and the
        // stage level; the marker writes nothing.
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(level_cache(text_cursor(common_tail(w), r))));
        const Strings o = others(r.draws);
        EXPECT_EQ(std::count(o.begin(), o.end(), "429580:2c0023"), 0);
    }
    // All four: the sight test asks the course's ground query, which this
    // race does not answer, and the display ends naming it.
    DisplayRace r;
    r.memory.put8(0x8448A6, 1);
    r.memory.put8(0x81044C, 1);
    r.memory.put32(0x810438, Race::car(3));
    r.memory.put32(Race::car(3) + 0xC5C, 0x2000);
    const auto diff = GuestDiff::writable(r.memory);
    EXPECT_FALSE(show(r));
    EXPECT_EQ(r.s.missing, 0x43EB60u);
    {
        // The marker comes before the tail: the frame ends with the words
        // of the elements before it, the cursor alone.
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(text_cursor(w, r)));
    }
    const Strings o = others(r.draws);
    EXPECT_EQ(std::count(o.begin(), o.end(), "429580:2c0023"), 0);
}

}  // namespace
