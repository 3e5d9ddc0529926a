// The race clock, split time, ghost and lap announcements, countdown and
// stage banner over the synthetic race.
#include <algorithm>
#include <cmath>

#include "bridge/time_split.h"
#include "navi_display_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace navi_test;

// The frames-to-time steps as the clock's own description gives them:
// frames times the single nearest 1/60.2, rounded to single precision.
struct Shown {
    // The defaulted comparison lets whole times be compared in one EXPECT_EQ.
    unsigned minutes, seconds, millis;
    bool operator==(const Shown&) const = default;
};
Shown clock_steps(unsigned frames) {
    // The count is made a float before the multiplication, so above 2^24 neighbouring frame counts
    // can fall together.
    const float t = static_cast<float>(static_cast<float>(frames) * 0.0166112948f);
    std::int64_t s = static_cast<std::int64_t>(t);
    float m = (t - static_cast<float>(s % 65536)) * 1000.0f;
    if (m < 0.0f) {
        m += 1000.0f;
        s -= 1;
    }
    // Milliseconds are cut, not rounded. 3612 frames come to just under 60 seconds and show as 59
    // and 999; one frame more gives 1 minute, 0 seconds and 16.
    std::int64_t ms = static_cast<std::int64_t>(m);
    if (ms >= 1000) {
        ms -= 1000;
        s += 1;
    }
    s %= 65536;
    // Minutes wrap at 60 and no hours are returned, so 3600 seconds would come out as minute 0.
    return {static_cast<unsigned>(s / 60 % 60), static_cast<unsigned>(s % 60), static_cast<unsigned>(ms)};
}
Shown split_body(unsigned frames) {
    // The split packs 16-bit words into one 64-bit value: minutes from bit 16, seconds from bit
    // 32, milliseconds from bit 48. The lowest word is not compared here. Shifts bind tighter than
    // the mask, so each word is moved down first and then cut out.
    const std::uint64_t t = velora::driving::pc_time_split_449b30(frames, 0.0f);
    return {static_cast<unsigned>(t >> 16 & 0xFFFF), static_cast<unsigned>(t >> 32 & 0xFFFF),
            static_cast<unsigned>(t >> 48 & 0xFFFF)};
}

TEST(NaviClock, FramesToTimeOfTheOneSplitBodyAgainstTheClocksSteps) {
    const struct {
        unsigned frames;
        Shown want;
    } cases[] = {
        {0, {0, 0, 0}},
        {61, {0, 1, 13}},
        {3612, {0, 59, 999}},
        {3613, {1, 0, 16}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_body(c.frames), c.want) << c.frames;
        EXPECT_EQ(clock_steps(c.frames), c.want) << c.frames;
    }
    // At 2^24 + 1 the two part: the clock's steps convert the count to
    // single precision first, which drops the last frame; the split's body
    // takes the count whole.
    constexpr unsigned kFar = (1u << 24) + 1;
    // 16,777,217 has no single-precision form and rounds to 16,777,216, so both counts give the
    // same time.
    EXPECT_EQ(clock_steps(kFar), clock_steps(kFar - 1));
    EXPECT_NE(split_body(kFar), clock_steps(kFar));
    EXPECT_NE(split_body(kFar), split_body(kFar - 1));
}

TEST(NaviClock, RunningAndStoppedClock) {
    const struct {
        const char* name;
        // A running clock turns frames into time; a stopped one shows the stored milliseconds. The
        // stopped rows with 5 frames would show " 0 00 083" if the frames were used, so 61005 has
        // to come from the millisecond word.
        u32 variant, stopped_word, frames, ms;
        const char* text;
    } cases[] = {
        {"3,612 frames", 0, 0, 3612, 0, " 0 59 999"},
        {"3,613 frames", 0, 0, 3613, 0, " 1 00 016"},
        {"variant 0 stopped", 0, 0x7D3998, 5, 61005, " 1 01 005"},
        {"variant 1 stopped", 1, 0x7D3994, 5, 61005, " 1 01 005"},
        {"variant 1 ignores variant 0's word", 1, 0x7D3998, 61, 61005, " 0 01 013"},
        {"the second word stops any variant", 3, 0x7D39F4, 5, 3599999, "59 59 999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        r.memory.put32(0x780258, c.variant);
        r.memory.put32(0x7D39DC, c.frames);
        r.memory.put32(0x7D393C, c.ms);
        // A stopped word of 0 marks a row whose clock runs; it is not an address to write to.
        if (c.stopped_word != 0) r.memory.put32(c.stopped_word, 1);
        N n = r.n();
        // The comparison starts after the row's own memory writes, so what it finds was written by
        // the clock.
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_TRUE(clock_4bd900(n));
        // It draws; each blank of the text puts the text cursor at the
        // clock's x and its y past the style's advance (10).
        EXPECT_TRUE(diff.wrote(
            velora::test_support::GuestWrites().u16(0x956BB8, 70).u16(0x956BBA, 73 + 10).u16(0x956BB4, 70).u16(0x956BB6, 73 + 10)));
        EXPECT_EQ(texts(r.draws), (std::vector<std::string>{std::string("s10@73:") + c.text}));
    }
}

TEST(NaviClock, CountdownDigitsAndItsConditions) {
    const struct {
        const char* name;
        // The digits appear in race state 16; state 15 draws nothing and still succeeds. Variants
        // 3 and 4 are refused when the byte at 0x7DE784 is set, and variant 5 draws with it.
        u32 state, variant, hidden;
        // The number is whole seconds at 60 frames each: 5999 / 60 gives 99 and 6000 gives 100,
        // while negative frames show as 00. The phase is compared as signed: -1 shows the digits,
        // though as an unsigned number it would lie far beyond the period and hide them.
        s32 frames, phase;
        bool ok;
        std::vector<std::string> texts;
        u32 missing;
    } cases[] = {
        {"0 frames", 16, 0, 0, 0, 0, true, {"s0@89:00"}, 0},
        {"5,999 frames", 16, 0, 0, 5999, 0, true, {"s0@89:99"}, 0},
        {"6,000 frames, wider", 16, 0, 0, 6000, 0, true, {"s0@89:100"}, 0},
        {"negative frames", 16, 0, 0, -70, 0, true, {"s0@89:00"}, 0},
        {"blink phase at the period", 16, 0, 0, 600, 999, true, {}, 0},
        {"negative phase shows", 16, 0, 0, 600, -1, true, {"s0@89:10"}, 0},
        {"outside race state 16", 15, 0, 0, 600, 0, true, {}, 0},
        {"variant 3 with the panel byte", 16, 3, 1, 600, 0, false, {}, 0x4BDA5F},
        {"variant 3 without it", 16, 3, 0, 600, 0, true, {"s0@89:10"}, 0},
        {"variant 4 with the panel byte", 16, 4, 1, 600, 0, false, {}, 0x4BDA5F},
        {"variant 5 with the panel byte", 16, 5, 1, 600, 0, true, {"s0@89:10"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        r.memory.put32(0x78026C, c.state);
        r.memory.put32(0x780258, c.variant);
        r.memory.put8(0x7DE784, static_cast<std::uint8_t>(c.hidden));
        r.memory.put32(0x7D394C, static_cast<u32>(c.frames));
        r.memory.put32(0x844908, static_cast<u32>(c.phase));
        N n = r.n();
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_EQ(countdown_4bda30(n), c.ok);
        // The countdown draws from memory and changes none of it, so the expected list is empty.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));  // a refusal too
        EXPECT_EQ(texts(r.draws), c.texts);
        EXPECT_EQ(r.s.missing, c.missing);
        if (!r.draws.empty()) {
            // The draw keeps its position as the raw bits of a float in an integer word, so the
            // bits are copied back, not converted.
            float x;
            std::memcpy(&x, &r.draws[0].params[1], 4);
            // Text with two digits, such as "s0@89:99", has 8 characters. The ninth belongs to a
            // third digit, which moves the start 25 to the left, from 301 to 276.
            EXPECT_EQ(x, c.texts[0].size() > 8 ? 276.0f : 301.0f);
        }
    }
}

TEST(NaviClock, LapTriggerTimerAndSprite) {
    FrontendSprites sprites;
    ASSERT_TRUE(sprites.bind_timing(0x2C, std::vector<FrontendSpriteTiming>(0xB3, FrontendSpriteTiming{241, 0, 64, 32, 0})));
    const struct {
        const char* name;
        // The flag at 0x844774 switches variant 2 off completely: a timer of 180 and a waiting
        // trigger both stay as they are, and no sprite is made.
        u32 variant, flag_844774, step;
        // A trigger is taken when the timer is 0: it sets 180 and is cleared. While the timer runs
        // it stays set, as in the row that goes from 100 to 99.
        std::int16_t timer;
        // Freezing stops the countdown but not the sprite. The sprite depends on the timer being
        // exactly 180, so a timer held there still makes one in this call.
        std::uint8_t trigger, frozen;
        // A failed call still changes state. Without sprites the timer falls to 179, and variants
        // 3 and 4 set it to 180 and clear the trigger before they report what is missing.
        bool with_sprites, ok;
        std::int16_t timer_after;
        std::uint8_t trigger_after;
        u32 created, missing;
    } cases[] = {
        {"the trigger sets 180", 0, 0, 1, 0, 1, 0, true, true, 180, 0, 0, 0},
        {"at 180 the sprite", 0, 0, 1, 180, 0, 0, true, true, 179, 0, 1, 0},
        {"a frame step of 2", 0, 0, 2, 180, 0, 0, true, true, 178, 0, 1, 0},
        {"below 180 no sprite", 0, 0, 2, 178, 0, 0, true, true, 176, 0, 0, 0},
        {"frozen timer", 0, 0, 1, 180, 0, 1, true, true, 180, 0, 1, 0},
        {"without sprites", 0, 0, 1, 180, 0, 0, false, false, 179, 0, 0, 0x428460},
        {"variant 3's trigger", 3, 0, 1, 0, 1, 0, true, false, 180, 0, 0, 0x4B96AA},
        {"variant 4's trigger", 4, 0, 1, 0, 1, 0, true, false, 180, 0, 0, 0x4B96AA},
        {"variant 5's trigger", 5, 0, 1, 0, 1, 0, true, true, 180, 0, 0, 0},
        {"variant 2 switched off", 2, 1, 1, 180, 1, 0, true, true, 180, 1, 0, 0},
        {"nothing to do", 0, 0, 1, 0, 0, 0, true, true, 0, 0, 0, 0},
        {"a trigger waits while the timer runs", 0, 0, 1, 100, 1, 0, true, true, 99, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        // The sprite table is shared by all rows; without this the count below would include
        // sprites of earlier rows.
        sprites.clear_allocations();
        r.s.sprites = c.with_sprites ? &sprites : nullptr;
        r.memory.put32(0x780258, c.variant);
        r.memory.put32(0x844774, c.flag_844774);
        r.memory.put32(0x780278, c.step);
        r.memory.put16(0x8447F4, static_cast<std::uint16_t>(c.timer));
        r.memory.put8(0x84490C, c.trigger);
        r.memory.put8(0x780248, c.frozen);
        N n = r.n();
        velora::test_support::GuestWrites lap;
        // A value goes on the list of expected writes if the row changes it, so the row with
        // nothing to do expects an empty list.
        if (c.timer_after != c.timer) lap.u16(0x8447F4, static_cast<std::uint16_t>(c.timer_after));
        if (c.trigger_after != c.trigger) lap.u8(0x84490C, c.trigger_after);
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_EQ(lap_4b9630(n), c.ok);
        EXPECT_TRUE(diff.wrote(lap));
        EXPECT_EQ(sprites.group_count(6), c.created);
        EXPECT_EQ(r.s.missing, c.missing);
    }
}

TEST(NaviClock, SplitTimeTextColourSoundAndSprite) {
    const struct {
        const char* name;
        // The text stops at 9 minutes, 59 seconds and 999, although the milliseconds given may
        // stand for more.
        u32 kind, ms;
        // Green needs this byte and kind 0 together; kind 1 stays white with the same byte.
        std::uint8_t green_byte;
        // A green split plays sound 175 when the timer is at 240, its first frame. At 239 the
        // colour remains and the sound is not repeated.
        std::int16_t timer;
        const char* text;
        u32 colour;
        std::vector<u32> sounds;
    } cases[] = {
        {"ten minutes are capped", 1, 600000, 0, 200, " 9 59 999", 0xFFFFFFFFu, {}},
        {"an hour is capped", 1, 3661005, 0, 200, " 9 59 999", 0xFFFFFFFFu, {}},
        {"kind 1 is never green", 1, 61005, 1, 240, " 1 01 005", 0xFFFFFFFFu, {}},
        {"the first frame of a green split", 0, 61005, 1, 240, " 1 01 005", 0xFF00FF00u, {175}},
        {"a later frame of a green split", 0, 5, 1, 239, " 0 00 005", 0xFF00FF00u, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        r.memory.put32(0x7D387C, c.ms);
        r.memory.put8(0x8448A5, c.green_byte);
        r.memory.put16(0x8446E8, static_cast<std::uint16_t>(c.timer));
        N n = r.n();
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        split_4b9320(n, c.kind);
        std::string text;
        std::vector<float> xs;
        for (const RaceHudDraw& d : r.draws) {
            // Each character is drawn by its own call and has a position call of its own, so the
            // text and the x values are gathered apart and must come out equal in number.
            if (d.kind == 0x42CCC0) text += static_cast<char>(d.params[0]);
            if (d.kind == 0x42CC00) xs.push_back(static_cast<float>(d.params[0]));
        }
        EXPECT_EQ(text, c.text);
        ASSERT_EQ(xs.size(), text.size());
        // Characters stand 20 apart from 218, blanks included, so the ninth and last is at 218 +
        // 160 = 378.
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], 218.0f + 20.0f * static_cast<float>(i));
        // The colour is the fourth draw, index 3.
        EXPECT_EQ(r.draws[3].kind, 0x42CCA0u);
        EXPECT_EQ(r.draws[3].params[0], c.colour);
        EXPECT_EQ(r.draws.back().kind, 0x429530u);
        EXPECT_EQ(r.draws.back().params[0], 0x2C00BCu);
        EXPECT_EQ(r.sounds, c.sounds);
        // The four time words of the split (those that are not 0), the
        // colour word restored to opaque white, and the text cursor at the
        // last character's position, both pairs.
        velora::test_support::GuestWrites w;
        // These words hold the full time, not the capped one: 3,661,005 ms is stored as 1, 1, 1
        // and 5 while the text shows 9 59 999.
        const u32 words[4] = {c.ms / 3600000, c.ms / 60000 % 60, c.ms / 1000 % 60, c.ms % 1000};
        for (u32 k = 0; k < 4; ++k)
            if (words[k] != 0) w.u16(0x844738 + 2 * k, static_cast<std::uint16_t>(words[k]));
        // Green rows change the colour on the way, and the word has to end as white for whatever
        // is drawn next.
        w.u32(0x7551B4, 0xFFFFFFFFu);
        const auto last_x = static_cast<std::uint16_t>(218 + 20 * (text.size() - 1));
        w.u16(0x956BB8, last_x).u16(0x956BBA, 206).u16(0x956BB4, last_x).u16(0x956BB6, 206);
        EXPECT_TRUE(diff.wrote(w));
        // Without the sprite table the first green frame latches 0x428460.
        EXPECT_EQ(r.s.missing, c.sounds.empty() ? 0u : 0x428460u);
    }
}

// With the sprite table the first green frame's sprite is made and placed,
// and nothing is latched.
TEST(NaviClock, AGreenSplitWithTheSpriteTableMakesItsSprite) {
    DisplayRace r;
    FrontendSprites sprites;
    ASSERT_TRUE(sprites.bind_timing(0x2C, std::vector<FrontendSpriteTiming>(0x100, FrontendSpriteTiming{1, 0, 64, 32, 0})));
    r.s.sprites = &sprites;
    r.memory.put32(0x7D387C, 61005);
    r.memory.put8(0x8448A5, 1);
    // The timer is at 240, the one value at which a green split also makes its sprite.
    r.memory.put16(0x8446E8, 240);
    N n = r.n();
    split_4b9320(n, 0);
    EXPECT_EQ(r.s.missing, 0u);
    EXPECT_EQ(r.sounds, std::vector<u32>{175});
    EXPECT_EQ(r.draws[3].params[0], 0xFF00FF00u);
}

TEST(NaviClock, GhostAnnouncementOnce) {
    const struct {
        const char* name;
        // A preset of 2 or 3 is enough by itself, even with stage 99; with preset 0 the stage has
        // to be one the table knows. A ghost must be present in either case.
        u32 preset, stage, present;
        std::uint8_t announced;
        std::vector<u32> sounds;
        u32 missing;
    } cases[] = {
        {"preset 2 takes index 5", 2, 99, 1, 0, {219}, 0x428320},
        {"preset 3 alike", 3, 99, 1, 0, {219}, 0x428320},
        {"stage 12 takes index 2", 0, 12, 1, 0, {219}, 0x428320},
        {"stage 9 is outside the table", 0, 9, 1, 0, {}, 0},
        {"no ghost", 0, 12, 0, 0, {}, 0},
        {"announced already", 0, 12, 1, 1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        r.memory.put32(0x78024C, c.preset);
        r.memory.put32(Race::car(0) + 0x68, c.stage);
        r.memory.put32(0x810124, c.present);
        r.memory.put8(0x8448A6, c.announced);
        r.memory.put8(0x8448A5, 0xA5);  // the bytes beside it, so a wide store shows
        r.memory.put8(0x8448A7, 0xA5);
        N n = r.n();
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        ghost_4ba7b0(n);
        EXPECT_EQ(r.sounds, c.sounds);
        EXPECT_EQ(r.s.missing, c.missing);
        velora::test_support::GuestWrites announced;
        // The byte is set together with the sound. Stage 9 and a race without a ghost leave it at
        // 0, so neither uses up the announcement.
        if (!c.sounds.empty()) announced.u8(0x8448A6, 1);
        EXPECT_TRUE(diff.wrote(announced));
    }
}

// In a mission outside race variant 4 the banner starts from the mission's
// offset word instead of -340.
TEST(NaviClock, TheStageBannerStartsFromTheMissionsOffset) {
    const struct {
        std::uint8_t mission;
        u32 variant;
        float x;
    } cases[] = {{0, 0, -340.0f}, {1, 0, 100.0f - 340.0f}, {1, 4, -340.0f}};
    for (const auto& c : cases) {
        DisplayRace r;
        // The course record is reached through the pointer word at 0x7D3188. The banner shows
        // while the course's stage at +4, here 20, differs from the player's, here 21.
        const u32 record = r.memory.u32(0x7D3188);
        r.memory.put32(record + 4, 20);
        r.memory.put32(record + 0x14, kCourse + 0x1800);
        r.memory.put32(kCourse + 0x1800, 3);
        // The table has four bytes to an entry, so banner index 3 is found 12 bytes in.
        r.memory.put32(0x6890E0 + 12, 0x2C0070);
        r.memory.put32(Race::car(0) + 0x68, 21);
        r.memory.put32(Race::car(0) + 0x5C, 1);
        r.memory.put8(0x836374, c.mission);
        r.memory.put32(0x780258, c.variant);
        // The offset word is 100 in all rows; the rows differ in whether it is used. A mission in
        // variant 0 starts at 100 - 340 = -240, one in variant 4 at -340.
        r.memory.put32(0x688B4C, 100);
        // State 2 draws whatever the counter says, so a single call is enough to see the position.
        r.memory.put16(0x844900, 2);
        N n = r.n();
        stage_banner_4b9450(n, Race::car(0));
        ASSERT_EQ(r.draws.size(), 1u) << int(c.mission) << " " << c.variant;
        float x;
        std::memcpy(&x, &r.draws[0].params[1], 4);
        // Positions are measured from the middle of a screen 640 wide, hence the 320. No sprite
        // table is set here, so no half width is added.
        EXPECT_EQ(x, c.x - 320.0f) << int(c.mission) << " " << c.variant;
    }
}

TEST(NaviClock, StageBannerByStateAndTheSpritesKnownSize) {
    // One frame of the armed banner: state 1 draws on bit 4 of its counter,
    // state 2 always, another state never; a sprite the table does not know
    // takes no size.
    const struct {
        const char* what;
        // 0x10 has bit 4 set. 0x2F has the bits around it set and bit 4 clear, so a test of
        // another bit would give itself away.
        std::uint16_t state, counter;
        u32 timings;  // scenes the bank knows
        bool drawn;
        // A known sprite is placed by its middle, with halves cut to whole numbers: 101 / 2 = 50
        // and 41 / 2 = 20. That gives x = -340 + 50 - 320 = -610 and y = 20 + 5 - 240 = -215.
        float x, y;
    } cases[] = {
        {"state 1, bit 4", 1, 0x10, 0x80, true, -340.0f + 50.0f - 320.0f, 20.0f + 5.0f - 240.0f},
        {"state 1, no bit 4", 1, 0x2F, 0x80, false, 0, 0},
        {"state 2, no bit 4", 2, 0x2F, 0x80, true, -340.0f + 50.0f - 320.0f, 20.0f + 5.0f - 240.0f},
        {"state 3, bit 4", 3, 0x10, 0x80, false, 0, 0},
        {"state 2, a sprite past the bank's scenes", 2, 0x10, 0x70, true, -340.0f - 320.0f, -235.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayRace r;
        FrontendSprites sprites;
        // The sprite 0x2C0070 is scene 0x70 of bank 0x2C. A bank of 0x70 scenes ends at 0x6F, so
        // that row draws at the bare position, without the half size.
        ASSERT_TRUE(sprites.bind_timing(
            0x2C, std::vector<FrontendSpriteTiming>(c.timings, FrontendSpriteTiming{1, 0, 101, 41, 0})));
        r.s.sprites = &sprites;
        const u32 record = r.memory.u32(0x7D3188);
        r.memory.put32(record + 4, 20);
        r.memory.put32(record + 0x14, kCourse + 0x1800);
        r.memory.put32(kCourse + 0x1800, 3);
        r.memory.put32(0x6890E0 + 12, 0x2C0070);
        r.memory.put32(Race::car(0) + 0x68, 21);
        r.memory.put32(Race::car(0) + 0x5C, 1);
        r.memory.put16(0x844900, c.state);
        r.memory.put16(0x844708, c.counter);
        N n = r.n();
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        stage_banner_4b9450(n, Race::car(0));
        ASSERT_EQ(r.draws.size(), c.drawn ? 1u : 0u);
        // The state stays; the frame ran a game tick, so the counter counts.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u16(0x844708, static_cast<std::uint16_t>(c.counter + 1))));
        // Rows that draw nothing have no first draw to read.
        if (!c.drawn) continue;
        EXPECT_EQ(r.draws[0].params[0], 0x2C0070u);
        float x, y;
        std::memcpy(&x, &r.draws[0].params[1], 4);
        std::memcpy(&y, &r.draws[0].params[2], 4);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(NaviClock, StageBannerBlinksThenStays) {
    DisplayRace r;
    FrontendSprites sprites;
    ASSERT_TRUE(sprites.bind_timing(0x2C, std::vector<FrontendSpriteTiming>(0x80, FrontendSpriteTiming{1, 0, 101, 41, 0})));
    r.s.sprites = &sprites;
    const u32 course = 0x7D3188;
    const u32 record = r.memory.u32(course);
    r.memory.put32(record + 4, 20);              // the course's stage
    r.memory.put32(record + 0x14, kCourse + 0x1800);
    r.memory.put32(kCourse + 0x1800, 3);         // banner index 3
    r.memory.put32(0x6890E0 + 12, 0x2C0070);
    r.memory.put32(Race::car(0) + 0x68, 21);     // the player's stage differs
    r.memory.put32(Race::car(0) + 0x5C, 1);
    // One object serves for all the frames below, and the memory words changed later in the test
    // still take effect through it.
    N n = r.n();
    std::vector<int> drawn_at;
    for (int frame = 0; frame < 140; ++frame) {
        // Draws are cleared before each frame, so a list that is not empty belongs to this frame.
        r.draws.clear();
        stage_banner_4b9450(n, Race::car(0));
        if (!r.draws.empty()) drawn_at.push_back(frame);
    }
    // Frame 0 arms the banner at counter 1; frames 1.. see counters 1, 2, ...
    ASSERT_FALSE(drawn_at.empty());
    EXPECT_EQ(drawn_at.front(), 16);  // counter 16: bit 4
    // State 2 is the steady one, reached after the blinking.
    EXPECT_EQ(r.memory.u16(0x844900), 2);
    // Blinks: counters 16-31, 48-63, 80-95, 112-120; counter 120 draws, then
    // switches to steady at 121, and from there every frame draws.
    std::vector<int> want;
    // From frame 1 on, the counter equals the frame number until the switch, so bit 4 of the frame
    // decides. 120 is 0x78 and has that bit, which makes it both the last blinking frame and one
    // that is drawn. Frames 121 to 139 are steady.
    for (int f = 1; f < 140; ++f)
        if (f > 120 || (f & 0x10) != 0) want.push_back(f);
    EXPECT_EQ(drawn_at, want);
    EXPECT_EQ(std::count(drawn_at.begin(), drawn_at.end(), 120), 1) << "the blink's last frame shows";
    // The switch at 120 does not count: the next frame sees 121.
    {
        // The state and the counter are put back to the last blinking frame, so the switch can be
        // looked at in a single call.
        r.memory.put16(0x844900, 1);
        r.memory.put16(0x844708, 120);
        r.draws.clear();
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        stage_banner_4b9450(n, Race::car(0));
        EXPECT_EQ(r.draws.size(), 1u);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u16(0x844900, 2).u16(0x844708, 121)));
    }
    // The draw read here is the one from the switching frame; it stands where the steady banner
    // stands.
    float x, y;
    std::memcpy(&x, &r.draws[0].params[1], 4);
    std::memcpy(&y, &r.draws[0].params[2], 4);
    EXPECT_EQ(x, -340.0f + 50.0f - 320.0f);
    EXPECT_EQ(y, 20.0f + 5.0f - 240.0f);
    // Frames without a game tick draw but do not count.
    {
        // The object holds game ticks back while it lives. The braces end it before the calls
        // further down, which run as before.
        NoTickFrames no_ticks;
        r.memory.put16(0x844900, 1);
        r.memory.put16(0x844708, 16);
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        // Three calls at counter 16 must leave 16 in memory, or the banner would blink faster when
        // frames come more often than ticks.
        for (int k = 0; k < 3; ++k) stage_banner_4b9450(n, Race::car(0));
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }
    // The car word back at 0 resets the banner; the player on the course's
    // stage leaves it alone.
    r.memory.put32(Race::car(0) + 0x5C, 0);
    // A new comparison is started after the car word is changed, so the test's own write is not
    // counted.
    const auto reset = velora::test_support::GuestDiff::writable(r.memory);
    stage_banner_4b9450(n, Race::car(0));
    EXPECT_TRUE(reset.wrote(velora::test_support::GuestWrites().u16(0x844900, 0)));  // the counter stays
    r.memory.put32(Race::car(0) + 0x5C, 1);
    // Both stages are now 20. The banner was just reset and the car word is 1 again, so the equal
    // stages alone keep it from being armed.
    r.memory.put32(Race::car(0) + 0x68, 20);
    const auto same_stage = velora::test_support::GuestDiff::writable(r.memory);
    stage_banner_4b9450(n, Race::car(0));
    EXPECT_TRUE(same_stage.wrote(velora::test_support::GuestWrites()));
}

}  // namespace
