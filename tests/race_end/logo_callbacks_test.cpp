// The logo sequence's event routines: the fade windows and clamps, the
// timed animation's create and draw, the caption's place against the x87
// oracle, and the sequence running under the runner on its own words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/font_pack.h"
#include "race/race_end.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_routines.h"
#include "race_end_fixture.h"
#include "recording_rig.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"
#include "tests/bridge/x87_oracle.h"

namespace velora::platform {
namespace {

using test_support::GuestDiff;
using test_support::GuestWrites;
using u32 = std::uint32_t;
using Calls = std::vector<u32>;
constexpr u32 kWork = 0x7E000100;
// These values are binary fractions, so sums such as 10 + 2.5 are exact in single and the tests
// can compare with plain equality. The three steps differ from one another, so a level moved by
// the wrong one cannot pass.
constexpr float kA = 2.5f, kB = 0.75f, kC = -3.25f, kCeiling = 255.0f;

// Maps the guest blocks the logo routines touch and runs a routine by its address against them.
// The rig has to be declared first, because the references below it are initialised from the
// blocks it hands out.
struct Logos : ::testing::Test {
    test_support::RecordingRig rig;
    std::vector<std::uint8_t>& sprites = rig.block(0x68479C, 24);
    std::vector<std::uint8_t>& words = rig.block(0x842100, 12);
    std::vector<std::uint8_t>& text = rig.block(0x956BB4, 24);
    std::vector<std::uint8_t>& steps = rig.block(0x5C4E80, 0x20);
    std::vector<std::uint8_t>& step_b = rig.block(0x5A91B8, 4);
    std::vector<std::uint8_t>& work = rig.block(kWork, 4);
    std::vector<std::uint8_t>& captions = rig.block(0x5C4C00, 16);
    std::vector<std::uint8_t>& strings = rig.block(0x5D0000, 128);
    std::vector<std::uint8_t>& mode = rig.block(0x78026C, 4);
    PcRaceMemory& m = rig.memory;
    // The answer to the timer call 0x43F910. The lambda in SetUp reads it when the call comes, so
    // a test can change it between runs without setting the answer again.
    std::int32_t timer = 0;

    void SetUp() override {
        m.putf(0x5C4E94, kA);
        m.putf(0x5A91B8, kB);
        m.putf(0x5C4E90, kC);
        m.putf(0x5C4E8C, kCeiling);
        rig.answers[0x43F910] = [this](const PcRaceCall&) { return static_cast<u32>(timer); };
    }
    void run(u32 routine, u32 at = kWork) { race_logos_callback(rig.race, routine, at); }
};

// The rows stand in pairs on either side of the window edges: 1170 still takes kA while 1169 takes
// kB, and 240 takes kC while 239 leaves the level alone. Moving an edge by one tick therefore
// breaks a row.
TEST_F(Logos, FadeStepsByTheTimerWindowAndClamps) {
    const struct {
        std::int32_t t;
        float before, after;
        bool alpha;  // the alpha word was written
    } cases[] = {
        {1170, 10.0f, 10.0f + kA, true}, {1169, 10.0f, 10.0f + kB, false}, {990, 10.0f, 10.0f + kB, false},
        {989, 10.0f, 10.0f + kC, false}, {960, 10.0f, 10.0f + kC, false},  {959, 10.0f, 10.0f + kA, false},
        {930, 10.0f, 10.0f + kA, false}, {929, 10.0f, 10.0f + kB, false},  {750, 10.0f, 10.0f + kB, false},
        {749, 10.0f, 10.0f + kC, true},  {720, 10.0f, 10.0f + kC, true},   {719, 10.0f, 10.0f + kA, false},
        {690, 10.0f, 10.0f + kA, false}, {689, 10.0f, 10.0f + kB, false},  {510, 10.0f, 10.0f + kB, false},
        {509, 10.0f, 10.0f + kC, false}, {480, 10.0f, 10.0f + kC, false},  {479, 10.0f, 10.0f + kA, false},
        {450, 10.0f, 10.0f + kA, false}, {449, 10.0f, 10.0f + kB, false},  {270, 10.0f, 10.0f + kB, false},
        {269, 10.0f, 10.0f + kC, false}, {240, 10.0f, 10.0f + kC, false},  {239, 10.0f, 10.0f, false},
        {-5, 10.0f, 10.0f, false},
        // The ceiling holds a positive step; a negative one stops at 0.
        {2000, kCeiling, kCeiling, true}, {1200, 254.0f, kCeiling, true}, {735, 1.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        timer = c.t;
        m.putf(kWork, c.before);
        // An alpha store has its low 24 bits clear, so it can never equal this filler. That makes
        // the store show even when the level itself stays put, as in the row at the ceiling.
        m.put32(0x842108, 0xDEADBEEF);
        // Taken after the case's own writes and before the run, so the difference holds what the
        // routine stored and nothing of the set-up.
        const auto diff = GuestDiff::writable(m);
        run(0x4AEF80);
        // The level (a step the clamp holds is a store that cannot show)
        // and, inside the windows that show it, the alpha word.
        GuestWrites want;
        if (c.after != c.before) want.f32(kWork, c.after);
        // The level loses its fraction before it moves to the top byte: 10 + 2.5 = 12.5 gives 12,
        // stored as 0x0C000000. The clamp comes before this: 254 + 2.5 = 256.5 is held at 255 and
        // stored as 0xFF000000.
        if (c.alpha) want.u32(0x842108, static_cast<u32>(std::trunc(c.after)) << 24);
        EXPECT_TRUE(diff.wrote(want));
    }
}

// The word at 0x842100 picks the sprite, whose two words follow at 0x6847AC and 0x6847B0. The
// routine compares 900 - t with the second: below it draws, equal creates, above does neither, so
// t = 500 gives 400 against 240 and no call.
TEST_F(Logos, TimedAnimationCreatesAtTheThresholdAndDrawsBefore) {
    m.put32(0x842100, 1);
    m.put32(0x6847AC, 0x230005);  // sprite 1
    m.put32(0x6847B0, 240);       // the threshold n
    const struct {
        std::int32_t t;
        Calls calls;  // after the timer read
    } cases[] = {
        {661, {0x4289B0}},  // 900 - t = 239 < n: drawn
        {660, {0x428320}},  // n = 900 - 660: created, not drawn
        {500, {}},          // past it: nothing
        {-100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        timer = c.t;
        rig.calls.clear();
        const auto diff = GuestDiff::writable(m);
        run(0x4AF160);
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // the created sprite is the sequence's to find, not stored
        Calls want = {0x43F910};
        want.insert(want.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(want, rig.addresses());
        if (!c.calls.empty()) {
            // Call 0 is the timer read, so the sprite call is at index 1. Rows past the threshold
            // make no such call, hence the guard.
            EXPECT_EQ(rig.calls[1].args[0], 0x230005u);
        }
    }
    // With the threshold elsewhere, t = 660 creates the sprite 0x220002.
    m.put32(0x6847B0, 100);
    timer = 660;
    rig.calls.clear();
    run(0x4AF160);
    // The table above had the same t = 660 create 0x230005, since 900 - 660 = 240 met the
    // threshold there. With the threshold at 100 that match fails and the fixed sprite is created
    // instead, so the threshold match goes first. The size is asserted because the next line
    // indexes the call.
    ASSERT_EQ(rig.of(0x428320).size(), 1u);
    EXPECT_EQ(rig.of(0x428320)[0].args, (Calls{0x220002, 1, 1}));
}

// The column is 25 less half the text's length, rounded down, and not below 3. Length 43 gives 25
// - 21 = 4, length 44 gives 3, and length 62 would give -6 but stays at 3.
TEST_F(Logos, CaptionColumnAndCellsAgainstTheOracle) {
    const struct {
        const char* text;
        std::int32_t column;
    } cases[] = {{"", 25}, {"A", 25}, {"AB", 24}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQ", 4},
                 {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR", 3},
                 {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ", 3}};
    const struct {
        std::int16_t width, height;
        float sx, sy;
    } cells[] = {{16, 24, 1.0f, 1.0f}, {13, 19, 0.7f, 1.3f}, {-9, 7, 2.3f, 0.35f}};
    // Caption 2 is chosen, and the caption table holds one four-byte string address per entry, so
    // its pointer lies 8 bytes in.
    m.put32(0x842104, 2);
    m.put32(0x5C4C00 + 8, 0x5D0000);
    for (const auto& cell : cells) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            // The copy below leaves out the terminator, so the cleared block supplies it. Without
            // this a short text would run on into the letters of a longer one from an earlier
            // case.
            std::memset(strings.data(), 0, strings.size());
            std::memcpy(strings.data(), c.text, std::strlen(c.text));
            m.put16(0x956BBC, static_cast<std::uint16_t>(cell.width));
            m.put16(0x956BBE, static_cast<std::uint16_t>(cell.height));
            m.putf(0x956BC4, cell.sx);
            m.putf(0x956BC8, cell.sy);
            rig.calls.clear();
            // Neighbouring cases can give the same corners, as the empty text and "A" both start
            // at column 25. The filler makes the stores show again in each case.
            for (u32 at = 0x956BB4; at < 0x956BBC; at += 2) m.put16(at, 0xA5A5);
            const auto diff = GuestDiff::writable(m);
            run(0x4AF220);
            const double w = test_x87::exact_reference(test_x87::Op::mul, cell.width, cell.sx).expected;
            const double h = test_x87::exact_reference(test_x87::Op::mul, cell.height, cell.sy).expected;
            // The scaled cell is cut to a whole number before it is multiplied by the column: 13 *
            // 0.7 = 9.1 becomes 9, and column 24 gives 216, where multiplying first would give
            // 218. The negative cell cuts towards zero, -20.7 to -20, and the result wraps to 16
            // bits.
            const auto x = static_cast<std::uint16_t>(static_cast<std::int32_t>(w) * c.column);
            const auto y = static_cast<std::uint16_t>(static_cast<std::int32_t>(h) * 20);
            // The caption's corners alone; its cell and scale are read.
            EXPECT_TRUE(diff.wrote(GuestWrites()
                                       .u16(0x956BB4, x)
                                       .u16(0x956BB6, y)
                                       .u16(0x956BB8, x)
                                       .u16(0x956BBA, static_cast<std::uint16_t>(y & 0xFFFC))));
            EXPECT_EQ((Calls{0x42CA60, 0x42CCB0, 0x42CCE0}), rig.addresses());
            EXPECT_EQ(rig.of(0x42CCE0)[0].args, (Calls{0x6270EC, 0x5D0000}));
        }
    }
}

TEST_F(Logos, SpriteRoutinesAndTheModeStep) {
    rig.answer_with(0x4532E0, 1);
    rig.answer_with(0x440A60, kWork);
    rig.answer_with(0x428320, 0x44);
    // A level other than 0, so that the create routine's reset of it shows in the difference.
    m.putf(kWork, 9.0f);
    const auto made = GuestDiff::writable(m);
    run(0x4AF090);
    EXPECT_EQ((Calls{0x40EC60, 0x440A60, 0x4532E0, 0x428320}), rig.addresses());
    EXPECT_EQ(rig.of(0x428320)[0].args, (Calls{0x200000, 0, 1}));
    EXPECT_TRUE(made.wrote(GuestWrites().f32(kWork, 0.0f).u32(0x68479C, 0x44)));
    rig.calls.clear();
    const auto released = GuestDiff::writable(m);
    // Depends on the run before: the handle 0x44 stored there is what this routine passes to
    // 0x4285A0, before it overwrites the word with all ones.
    run(0x4AF0E0);
    EXPECT_EQ((Calls{0x4285A0, 0x440B20}), rig.addresses());
    EXPECT_EQ(rig.of(0x4285A0)[0].args, (Calls{0x44}));
    EXPECT_TRUE(released.wrote(GuestWrites().u32(0x68479C, 0xFFFFFFFFu)));

    const struct {
        u32 mode, answer;
        Calls calls;
    } steps_cases[] = {{7, 1, {0x43F8E0, 0x43F8C0}}, {7, 0, {0x43F8E0}}, {8, 1, {}}};
    // Mode 7 asks 0x43F8E0 and calls 0x43F8C0 when the answer is not 0. Mode 8 does not ask at
    // all, though the answer is set to 1.
    for (const auto& c : steps_cases) {
        m.put32(0x78026C, c.mode);
        rig.answer_with(0x43F8E0, c.answer);
        rig.calls.clear();
        run(0x4AF200);
        EXPECT_EQ(c.calls, rig.addresses()) << c.mode << " " << c.answer;
    }
    rig.calls.clear();
    run(0x4AF1D0);
    EXPECT_EQ((Calls{0x401030, 0x49A650, 0x428600, 0x440B20, 0x4B7630, 0x4B72F0}), rig.addresses());
}

TEST_F(Logos, OtherAddressesDoNothingAndNoServiceThrows) {
    const auto diff = GuestDiff::writable(m);
    for (u32 routine : {0x4AEF20u, 0x4AEF40u, 0x4AF290u, 0u}) run(routine);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(diff.wrote(GuestWrites()));
    // A context with no call service. The routine tried on it needs one, so it must end in the
    // named exception and not in a null call.
    PcRaceContext bare{rig.memory, rig.stack, nullptr};
    try {
        race_logos_callback(bare, 0x4AEF30, kWork);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "modes: no service for PC call");
    }
}

TEST_F(Logos, TheLogoEventTakesTheWorkOfTheCurrentSlot) {
    auto context = std::make_unique<NativeRuntimeContext>();
    timer = 1170;
    for (u32 slot : {5u, 409u}) {
        context->events.slots[slot].argument = kWork;
        context->events.current = slot;
        // Reset for each slot, so both rounds expect 1 + 2.5 = 3.5 and the second cannot pass on
        // the first one's result.
        m.putf(kWork, 1.0f);
        EXPECT_TRUE(logos_event3(*context, rig.race, 0x4AEF80)) << slot;
        EXPECT_EQ(m.f32(kWork), 1.0f + kA) << slot;
    }
    // No slot is current: the work address is 0, and the fault is logged
    // and passed on.
    context->events.current = 410;
    // The log switch is shared by the whole process, so its old value is put back once the output
    // is taken. The expectation does not leave the test when it fails, so the restore still runs.
    const auto was = dev_hooks().log;
    dev_hooks().log = 1;
    testing::internal::CaptureStderr();
    EXPECT_THROW(logos_event3(*context, rig.race, 0x4AEF80), PcRaceUnmapped);
    const std::string log = testing::internal::GetCapturedStderr();
    dev_hooks().log = was;
    EXPECT_NE(log.find("logo 4aef80: "), std::string::npos) << log;
}

// Under the runner the logo words are the race end's own: the sequence
// writes them instead of faulting.
struct LogosRun : test_support::RaceEndFixture {};

// The three events share state and must run in this order: the first sets the logo word to 2 and
// gives slot 3 its work address, the second fades through that slot, and the last leaves all ones
// in the sprite handle.
TEST_F(LogosRun, TheSequenceRunsOnTheRaceEndsWords) {
    context.events.current = 3;
    EXPECT_TRUE(native_race_end_event_invoke(context, 0x4AF120));
    ASSERT_FALSE(end().latched()) << end().fault_text;
    EXPECT_EQ(end().logo_842100[0], 2);
    const u32 work = context.events.slots[3].argument;
    EXPECT_GE(work, kRaceEndHeapBase);
    context.race_mode.countdown = 1200;
    EXPECT_TRUE(native_race_end_event_invoke(context, 0x4AEF80));
    ASSERT_FALSE(end().latched()) << end().fault_text;
    EXPECT_TRUE(native_race_end_event_invoke(context, 0x4AF0E0));
    ASSERT_FALSE(end().latched()) << end().fault_text;
    EXPECT_EQ(driving::Bytes::load32(end().logo_68479c.data()), 0xFFFFFFFFu);
}

// The logo words of the race end: the sprite words start from the image, the
// caption writes its text words.
void place_logo(test_support::SyntheticImage& image) {
    image.put32(0x68479C, 0x1234);  // the logo sprite's handle
    image.put32(0x6847AC, 0x230005);
    image.put32(0x6847B0, 240);
    image.put32(0x5C4C00, 0x5C4C40);  // caption 0
    const char text[] = "LOGO";
    for (u32 i = 0; i < 4; ++i) image.put8(0x5C4C40 + i, static_cast<std::uint8_t>(text[i]));
}

// The logo image is installed before the base set-up, so the race end's words can start from it.
// The font pack is a member because the context keeps a pointer to it.
struct LogosImage : test_support::RaceEndFixture {
    void SetUp() override {
        install(place_logo);
        RaceEndFixture::SetUp();
    }
    FrontendFontPack fonts;
};

TEST_F(LogosImage, TheSpriteWordsStartFromTheImageAndTheCaptionWritesItsTextWords) {
    const auto& sprite = end().logo_68479c;
    EXPECT_EQ(driving::Bytes::load32(sprite.data()), 0x1234u);
    EXPECT_EQ(driving::Bytes::load32(sprite.data() + 16), 0x230005u);
    EXPECT_EQ(driving::Bytes::load32(sprite.data() + 20), 240u);
    for (std::uint8_t b : end().logo_842100) EXPECT_EQ(b, 0);
    for (std::uint8_t b : end().logo_956bb4) EXPECT_EQ(b, 0);
    // Cells of 10 by 8 at scale 1: "LOGO" starts at column 23.
    auto& text = end().logo_956bb4;
    // Offsets 8 and 10 are the cell's width and height, and 16 and 20 below are its two scales,
    // the same layout as the guest words from 0x956BB4.
    text[8] = 10;
    text[10] = 8;
    const driving::Bytes words(text.data(), text.size());
    words.putf(16, 1.0f);
    words.putf(20, 1.0f);
    // Font 0 for the caption's text.
    FrontendFont& font = fonts.fonts[0];
    font.index = 0;
    font.metric_a = font.metric_b = 16;
    font.first_char = 32;
    // Covers codes 32 to 127, so the caption's letters have glyphs: "L" is code 76, entry 44.
    font.glyph_count = 96;
    for (u32 i = 0; i < 96; ++i) {
        font.glyphs.push_back(8);
        font.glyphs.push_back(10);
    }
    font.texture.width = 256;
    font.texture.height = 128;
    context.frontend.font_pack = &fonts;
    std::vector<RaceHudDraw> draws;
    std::vector<FrontendGlyph> glyphs;
    // A value the call must replace, so the 0 checked below has to come from the call.
    unsigned failed = 0xDEAD;
    EXPECT_TRUE(native_race_end_arcade_display(context, 0x4AF220, draws, glyphs, failed)) << end().fault_text;
    EXPECT_EQ(failed, 0u);
    // Four letters give column 25 - 2 = 23, so x is 10 * 23 = 230, and y is 8 * 20 = 160. The
    // bottom corner drops its low two bits, which 160 does not have, so both rows read 160.
    EXPECT_EQ(words.u16(0), 230u);
    EXPECT_EQ(words.u16(4), 230u);
    EXPECT_EQ(words.u16(2), 160u);
    EXPECT_EQ(words.u16(6), 160u);
}

}  // namespace
}  // namespace velora::platform
