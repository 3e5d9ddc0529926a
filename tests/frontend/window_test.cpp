// The frontend window: its byte image after construction, opening and
// fitting, its motion, its tick's answers, its display as frame images,
// texts and icons, closing and the small accessors.
#include "frontend/frontend_window.h"

#include "frontend/frontend_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"
#include "widget_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using namespace velora::widget_fixture;
namespace fw = frontend_window;
namespace tw = text_widget;

// Builds the text table the window takes its button captions from: entry 497 holds the confirm
// caption, entry 498 the back one, and the rest stay empty. Without captions the table has 498
// entries, so 497 exists but is empty and 498 is not there at all. A length of 0 keeps "OK" or
// "Back".
FrontendTextTable caption_table(bool with_captions = true, std::size_t confirm_length = 0,
                                std::size_t back_length = 0) {
    std::vector<std::vector<std::uint16_t>> strings(with_captions ? 499 : 498);
    if (with_captions) {
        strings[497] = {'O', 'K'};
        strings[498] = {'B', 'a', 'c', 'k'};
        // A caption of a length asked: that many letters.
        if (confirm_length != 0) strings[497].assign(confirm_length, 'o');
        if (back_length != 0) strings[498].assign(back_length, 'b');
    }
    const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
    FrontendTextTable table;
    // A fatal assertion returns without a value and would not compile in a function that returns
    // one, so a failed parse is reported here and the test runs on.
    EXPECT_TRUE(table.parse(file.data(), file.size()));
    return table;
}

// A window record straight from the constructor and not yet opened. The bytes the constructor
// leaves alone still hold the 0xAA of record(), which is what lets the tests compare whole images
// before and after a call.
std::vector<std::uint8_t> constructed() {
    std::vector<std::uint8_t> window = record(fw::kSize);
    std::uint32_t previous = 0;
    EXPECT_TRUE(title_controller_construct_48c490(view(window), previous));
    return window;
}

// The text held by the widget at byte offset `widget` of the window. The result is a copy, so it
// stays as it was when the record changes later.
std::string text_at(std::vector<std::uint8_t>& window, std::uint32_t widget) {
    return std::string(frontend_text_value_48eec0(view(window).sub(widget, tw::kSize)));
}

TEST(WindowRecord, ConstructorBuildsTheBaseTheFourTextsAndTheKindWord) {
    std::vector<std::uint8_t> window = record(fw::kSize);
    // Starting from 0 shows that the 12 checked below was written by the constructor.
    std::uint32_t previous = 0;
    ASSERT_TRUE(title_controller_construct_48c490(view(window), previous));
    EXPECT_EQ(previous, 12u);
    const Bytes w = view(window);
    EXPECT_EQ(w.u32(0), 0x5C1838u);
    EXPECT_EQ(w.u32(0x04), 0xAAAAAAAAu);  // not written
    EXPECT_EQ(w.u32(0x08), 45u);
    for (std::uint32_t o = 0x0C; o < 0x34; ++o) EXPECT_EQ(window[o], 0) << o;
    // The window's own fields are left to its opening.
    for (std::uint32_t o = 0x34; o < 0x48; ++o) EXPECT_EQ(window[o], 0xAA) << o;
    // The four texts start 0x48C bytes apart, so the last one, at 0xDEC, ends at 0x1278. Behind
    // them the constructor writes a single byte, the one at 0x12A5.
    for (std::uint32_t o = 0x1278; o < fw::kSize; ++o) {
        if (o != 0x12A5) {
            EXPECT_EQ(window[o], 0xAA) << o;
        }
    }
    EXPECT_EQ(window[0x12A5], 0);

    // Each text widget has the byte image of a freshly built one.
    std::vector<std::uint8_t> single = record(tw::kSize);
    // The lone widget is built in a record of the same 0xAA filling, so the bytes its constructor
    // does not write compare equal as well and the whole images can be matched.
    ASSERT_TRUE(title_widget_construct_48e590(view(single), previous));
    for (std::uint32_t at : {0x48u, 0x4D4u, 0x960u, 0xDECu}) {
        SCOPED_TRACE(at);
        EXPECT_TRUE(std::equal(single.begin(), single.end(), window.begin() + at));
    }
}

TEST(WindowRecord, ConstructorNeedsTheWholeRecord) {
    // 4774 bytes end just behind offset 0x12A5 (4773), the last byte the constructor writes. That
    // size would hold every written byte and is still refused: the check is against the full
    // record, not against what gets touched. `previous` must keep its 3 as well.
    for (std::size_t size : {std::size_t{4774}, std::size_t{4783}}) {
        std::vector<std::uint8_t> window = record(size);
        std::uint32_t previous = 3;
        EXPECT_FALSE(title_controller_construct_48c490(view(window), previous));
        EXPECT_EQ(window, record(size));
        EXPECT_EQ(previous, 3u);
    }
    std::uint32_t previous = 3;
    EXPECT_FALSE(title_controller_construct_48c490(Bytes(), previous));
}

TEST(WindowRecord, ResetClosesAndStopsTheWindow) {
    std::vector<std::uint8_t> window = record(fw::kSize);
    // The reset runs on a record that was never constructed, so each zero found below was written
    // by the reset itself and not left by the constructor.
    title_controller_init_48c5b0(view(window));
    const Bytes w = view(window);
    for (std::uint32_t o : {0x34u, 0x35u, 0x41u, 0x42u, 0x43u, 0x44u, 0x12A4u, 0x12A5u}) EXPECT_EQ(window[o], 0) << o;
    EXPECT_EQ(window[0x40], 1);  // the first tick reads no input
    EXPECT_EQ(w.u16(0x36), 0);
    EXPECT_EQ(w.u16(0x38), 0);
    EXPECT_EQ(w.u32(0x3C), 0u);
    EXPECT_EQ(w.u32(0x1278), 0u);
    EXPECT_EQ(w.u32(0x127C), 0u);
    EXPECT_EQ(w.u32(0x1280), 0xAAAAAAAAu);  // the position stays

    std::vector<std::uint8_t> short_view = record(fw::kSize - 1);
    // The reset has no result to report a short view with, so it throws where the constructor
    // returns false.
    EXPECT_THROW(title_controller_init_48c5b0(view(short_view)), std::out_of_range);
}

// A constructed window together with everything opening it needs. The members are the test's own
// copies, so a test can spoil a font or a window byte without touching another test. view() only
// points into `window`, so that vector must not be resized while a view of it is in use.
struct Opened {
    FrontendFontPack fonts = font_pack();
    FrontendTextTable texts = caption_table();
    FrontendTextLines lines{};
    std::vector<std::uint8_t> window = constructed();
    // Opens the window with the fixture's fonts and captions under the title "Title". The defaults
    // give layer mode 12 and no frame bands; the result is false when the opening is refused.
    bool open(std::uint32_t flags, float x, float y, float width, float height, std::string_view message = "Hello",
              std::uint32_t mode = 12, std::uint8_t bands = 0) {
        return frontend_window_init_48d0c0(view(window), &fonts, &texts, lines, "Title", message, flags, x, y, width,
                                           height, mode, bands);
    }
};

// The deleting destructor: the class words of the destroyed window, and
// the record freed only when bit 0 of the flags is set and there is a free.
TEST(WindowRecord, DeleteTakesTheWindowDownAndFreesOnlyWithBit0) {
    struct Freed {
        std::vector<std::uint32_t> addresses;
    };
    // Flags 2 and 3 carry a second bit, which must make no difference: 2 frees nothing, like 0,
    // and 3 frees once, like 1.
    for (const std::uint32_t flags : {0u, 1u, 2u, 3u}) {
        for (const bool with_free : {true, false}) {
            std::vector<std::uint8_t> window = constructed();
            Freed freed;
            FrontendItemAllocator allocator;
            // The callback captures nothing and gets the list through the `user` pointer, so
            // `freed` has to outlive the delete call.
            allocator.user = &freed;
            if (with_free)
                allocator.release = [](void* user, std::uint32_t address) {
                    static_cast<Freed*>(user)->addresses.push_back(address);
                };
            // 0x1234 is just a number handed on to the release callback. The record itself belongs
            // to the vector, which is why its class words can still be read after the delete.
            frontend_window_delete_48ced0(view(window), 0x1234, flags, allocator);
            const Bytes w = view(window);
            EXPECT_EQ(w.u32(0), frontend_base::kBaseVtable) << flags;
            for (std::uint32_t at : {fw::kTitle, fw::kMessage, fw::kBackCaption, fw::kConfirmCaption})
                EXPECT_EQ(w.u32(at), frontend_base::kBaseVtable) << flags << " text " << at;
            const bool freed_one = (flags & 1) != 0 && with_free;
            EXPECT_EQ(freed.addresses, freed_one ? std::vector<std::uint32_t>{0x1234} : std::vector<std::uint32_t>{})
                << flags;
        }
    }
}

// The width is cut to a whole number and raised to at least 116. Any of bits 0 to 2 adds 32 to the
// height for the button row. Bit 1 sets the back button, bit 0 or bit 2 the confirm button. The
// icon row is 9 only when bit 2 comes without bit 0. Flags 7 at height 100 thus give 132, both
// buttons and row 5.
TEST(WindowOpen, SizeAndButtonsFollowTheFlags) {
    struct Case {
        std::uint32_t flags;
        float width;
        std::int16_t want_width, want_height;
        std::uint8_t back, confirm;
        std::uint32_t icon_row;
    };
    const std::vector<Case> cases = {
        {0, 80.0f, 116, 100, 0, 0, 5},  // raised to the least width
        {0, 116.0f, 116, 100, 0, 0, 5},
        {0, 200.7f, 200, 100, 0, 0, 5},
        {1, 200.0f, 200, 132, 0, 1, 5},
        {2, 200.0f, 200, 132, 1, 0, 5},
        {4, 200.0f, 200, 132, 0, 1, 9},
        {5, 200.0f, 200, 132, 0, 1, 5},
        {7, 200.0f, 200, 132, 1, 1, 5},
        {8, 200.0f, 200, 100, 0, 0, 5},  // bit 3 adds nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // A fresh window for each case, so that no button byte or icon row is carried over from
        // the case before.
        Opened o;
        ASSERT_TRUE(o.open(c.flags, 40.0f, 60.0f, c.width, 100.0f));
        const Bytes w = view(o.window);
        EXPECT_EQ(w.i16(fw::kWidth), c.want_width);
        EXPECT_EQ(w.i16(fw::kHeight), c.want_height);
        EXPECT_EQ(o.window[fw::kBack], c.back);
        EXPECT_EQ(o.window[fw::kConfirm], c.confirm);
        EXPECT_EQ(w.u32(fw::kIconRow), c.icon_row);
    }
}

// Both the position and the target are set to the opening point with no speed, yet the moving byte
// is set: the first motion step finds the window arrived and clears it.
TEST(WindowOpen, PlacesTheTextsAndStandsOnItsTarget) {
    Opened o;
    ASSERT_TRUE(o.open(7, 40.0f, 60.0f, 200.0f, 150.0f, "Hello", 12, 1));
    const Bytes w = view(o.window);
    EXPECT_EQ(o.window[fw::kOpen], 1);
    EXPECT_EQ(o.window[fw::kSkipInput], 1);
    EXPECT_EQ(o.window[fw::kMoving], 1);
    EXPECT_EQ(o.window[fw::kFrameBands], 1);
    EXPECT_EQ(w.u32(fw::kOpened), 1u);
    EXPECT_EQ(w.u32(fw::kMode), 12u);
    EXPECT_EQ(w.f32(fw::kX), 40.0f);
    EXPECT_EQ(w.f32(fw::kY), 60.0f);
    EXPECT_EQ(w.f32(fw::kTargetX), 40.0f);
    EXPECT_EQ(w.f32(fw::kTargetY), 60.0f);
    EXPECT_EQ(w.f32(fw::kSpeedX), 0.0f);

    struct Text {
        std::uint32_t at;
        std::string text;
        float x, y;
        std::uint32_t colour;
    };
    // Height 150 + 32 with buttons: the captions sit 38 above the bottom.
    const std::vector<Text> texts = {{fw::kTitle, "Title", 46.0f, 65.0f, 0xFFFFFFFF},
                                     {fw::kMessage, "Hello", 54.0f, 98.0f, 0xFF000000},
                                     {fw::kBackCaption, "Back", 195.0f, 204.0f, 0xFFFFFFFF},
                                     {fw::kConfirmCaption, "OK", 85.0f, 204.0f, 0xFFFFFFFF}};
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        const Bytes widget = w.sub(t.at, tw::kSize);
        EXPECT_EQ(text_at(o.window, t.at), t.text);
        EXPECT_EQ(widget.f32(tw::kX), t.x);
        EXPECT_EQ(widget.f32(tw::kY), t.y);
        EXPECT_EQ(widget.u32(tw::kFont), 9u);
        EXPECT_EQ(widget.u32(tw::kMode), 12u);
        EXPECT_EQ(widget.u32(tw::kColour), t.colour);
    }
    EXPECT_EQ(w.u32(fw::kBackCaption + tw::kFlags), 2u);
    // The message is a text box of the window's inner width and the given
    // height less 76, wrapped, at most 255 characters a line.
    const Bytes message = w.sub(fw::kMessage, tw::kSize);
    EXPECT_EQ(message.i32(tw::kClipX0), 54);
    EXPECT_EQ(message.i32(tw::kClipY0), 98);
    // The inner width is the window's 200 less 14 on each side.
    EXPECT_EQ(message.i32(tw::kClipX1), 54 + 172);
    EXPECT_EQ(message.i32(tw::kClipY1), 98 + 74);
    EXPECT_EQ(message.i32(tw::kLineLimit), 255);
    EXPECT_EQ(message.data[tw::kWrap], 1);
    // Fitted with 0, 0: the height stays, the message bottom is y + one line
    // + 38.
    EXPECT_EQ(o.window[fw::kKeep], 0);
    EXPECT_EQ(w.i32(fw::kExtra), 0);
    EXPECT_EQ(w.i16(fw::kHeight), 182);
    EXPECT_EQ(w.i32(fw::kBottom), 60 + 14 + 38);
}

// Each case spoils one input and leaves the others good, so a refusal can come from that input
// alone. The record is compared as a whole, which shows that the checks run before the first
// write.
TEST(WindowOpen, RefusesWithoutWritingAnything) {
    struct Case {
        const char* name;
        float x, width;
        std::string title;
        bool captions, fonts;
        // The members from here on have defaults, so the rows above the font and caption cases can
        // stop early.
        float y = 0.0f, height = 100.0f;
        bool font9 = true;                                   // the pack's font 9 whole
        std::size_t confirm_length = 0, back_length = 0;     // 0: the captions "OK" and "Back"
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"x not finite", nan, 200.0f, "T", true, true},
        {"width not finite", 0.0f, std::numeric_limits<float>::infinity(), "T", true, true},
        {"y not finite", 0.0f, 200.0f, "T", true, true, -std::numeric_limits<float>::infinity()},
        {"height not finite", 0.0f, 200.0f, "T", true, true, 0.0f, nan},
        {"no caption texts", 0.0f, 200.0f, "T", false, true},
        {"no fonts", 0.0f, 200.0f, "T", true, false},
        {"font 9 without glyphs", 0.0f, 200.0f, "T", true, true, 0.0f, 100.0f, false},
        {"a confirm caption of 1,024", 0.0f, 200.0f, "T", true, true, 0.0f, 100.0f, true, 1024, 0},
        {"a back caption of 1,024", 0.0f, 200.0f, "T", true, true, 0.0f, 100.0f, true, 0, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o;
        const FrontendTextTable texts = caption_table(c.captions, c.confirm_length, c.back_length);
        // The font stays in the pack but has no glyphs; the case with a null pack is a separate
        // one.
        if (!c.font9) o.fonts.fonts[9].glyph_count = 0;
        const std::vector<std::uint8_t> before = o.window;
        // The flags are 1, a confirm button only, and still the overlong back caption is refused:
        // both captions are checked, whichever buttons are asked for.
        EXPECT_FALSE(frontend_window_init_48d0c0(view(o.window), c.fonts ? &o.fonts : nullptr, &texts, o.lines,
                                                 c.title, "M", 1, c.x, c.y, c.width, c.height, 12, 0));
        EXPECT_EQ(o.window, before);
    }
    // Captions of 1,023 letters each are taken whole.
    {
        // 1,023 is the last length taken and 1,024 the first refused, so this block and the two
        // caption cases above pin the limit from both sides.
        Opened o;
        const FrontendTextTable texts = caption_table(true, 1023, 1023);
        ASSERT_TRUE(frontend_window_init_48d0c0(view(o.window), &o.fonts, &texts, o.lines, "T", "M", 7, 0, 0, 200,
                                                100, 12, 0));
        EXPECT_EQ(text_at(o.window, fw::kConfirmCaption), std::string(1023, 'o'));
        EXPECT_EQ(text_at(o.window, fw::kBackCaption), std::string(1023, 'b'));
    }
    Opened o;
    // A null text table is refused like a null font pack.
    EXPECT_FALSE(frontend_window_init_48d0c0(view(o.window), &o.fonts, nullptr, o.lines, "T", "M", 1, 0, 0, 200, 100,
                                             12, 0));
}

// A title or message of 1,024 bytes or more is cut to its first 1,023, as
// the game's print leaves it (a long remote name shows its start).
TEST(WindowOpen, LongTextsKeepTheirFirst1023Characters) {
    Opened o;
    const FrontendTextTable texts = caption_table(true);
    ASSERT_TRUE(frontend_window_init_48d0c0(view(o.window), &o.fonts, &texts, o.lines, std::string(1024, 't'),
                                            std::string(1500, 'm'), 1, 0.0f, 0.0f, 200.0f, 100.0f, 12, 0));
    EXPECT_EQ(frontend_text_value_48eec0(view(o.window).sub(fw::kTitle, tw::kSize)), std::string(1023, 't'));
    EXPECT_EQ(frontend_text_value_48eec0(view(o.window).sub(fw::kMessage, tw::kSize)), std::string(1023, 'm'));
    // The stored length is that of the shortened text, not the 1,500 passed in.
    EXPECT_EQ(view(o.window).sub(fw::kMessage, tw::kSize).i32(tw::kLength), 1023);
}

// With the keep byte set, the height becomes 14 for each wrapped line, plus 76, plus the extra,
// plus 30 if there is a button. The window then moves by half of the change so that its middle
// stays in place: from 300 to 14 + 76 + 10 = 100 the y goes from 100 to 100 + 200 / 2 = 200. With
// the byte 0 the height and y stay, but the byte and the extra are still stored.
TEST(WindowFit, ChangesTheHeightOnlyWhenAsked) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::string message;
        std::int16_t height_before;
        std::uint8_t keep;
        std::int32_t extra;
        std::int16_t want_height;
        float want_y;
    };
    // Opened at y 100 with width 200: the message box is 172 wide, 17
    // characters a line.
    const std::vector<Case> cases = {
        {"byte 0 keeps the height", 0, "one line", 300, 0, 10, 300, 100.0f},
        {"one line, no button: 14 + 76 + extra", 0, "one line", 300, 1, 10, 100, 200.0f},
        {"a button adds 30", 1, "one line", 300, 1, 10, 130, 185.0f},
        {"gaining height moves the window up", 0, "one line", 50, 1, 10, 100, 75.0f},
        {"an odd change moves by half, toward zero", 0, "one line", 91, 1, 0, 90, 100.0f},
        {"three lines", 0, "aaaa aaaa aaaa aaaa aaaa aaaa aaaa", 200, 1, 0, 118, 141.0f},
        {"unchanged height: nothing moves", 0, "x", 90, 1, 0, 90, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o;
        ASSERT_TRUE(o.open(c.flags, 20.0f, 100.0f, 200.0f, 300.0f, c.message));
        const Bytes w = view(o.window);
        // The height the case starts from replaces the one the opening stored, which would include
        // the button row. It is a 16-bit field, written low byte first.
        w.data[fw::kHeight] = static_cast<std::uint8_t>(c.height_before);
        w.data[fw::kHeight + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.height_before) >> 8);
        ASSERT_TRUE(frontend_window_height_48cef0(w, &o.fonts, o.lines, c.keep, c.extra));
        EXPECT_EQ(o.window[fw::kKeep], c.keep);
        EXPECT_EQ(w.i32(fw::kExtra), c.extra);
        EXPECT_EQ(w.i16(fw::kHeight), c.want_height);
        EXPECT_EQ(w.f32(fw::kY), c.want_y);
        EXPECT_EQ(w.f32(fw::kTargetY), c.want_y);
        // Opening already put the title at 105, so where y stays at 100 this check could not tell
        // a new placing from the old one.
        if (c.want_y != 100.0f) {
            EXPECT_EQ(w.f32(fw::kTitle + tw::kY), c.want_y + 5.0f);  // placed again
        }
    }
}

// The bottom is y + 14 + 38 for the one line "Hello", cut toward zero: 10.75 gives 62.75 and so
// 62, and -60.5 gives -8.5 and so -8. 3.0e9 does not fit a signed 32-bit integer and yields
// 0x80000000, the value x86 conversions return for such input.
TEST(WindowFit, MessageBottomIsTruncatedOrIndefinite) {
    struct Case {
        float y;
        std::int32_t want;
    };
    const std::vector<Case> cases = {{10.75f, 62}, {-60.5f, -8}, {3.0e9f, static_cast<std::int32_t>(0x80000000u)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Opened o;
        ASSERT_TRUE(o.open(0, 0.0f, c.y, 200.0f, 100.0f));
        EXPECT_EQ(view(o.window).i32(fw::kBottom), c.want);
    }
    Opened o;
    ASSERT_TRUE(o.open(0, 0.0f, 0.0f, 200.0f, 100.0f));
    // Without fonts the message cannot be measured, so the fit is refused.
    EXPECT_FALSE(frontend_window_height_48cef0(view(o.window), nullptr, o.lines, 1, 0));
}

// A move stores the target and a speed of distance divided by time; each motion step then adds
// speed times step. The steps build on one another, so their order matters.
TEST(WindowMotion, SlidesToItsTargetAndStops) {
    Opened o;
    ASSERT_TRUE(o.open(0, 0.0f, 0.0f, 200.0f, 100.0f));
    const Bytes w = view(o.window);
    ASSERT_TRUE(title_controller_move_48cb00(w, 100.0f, 50.0f, 2.0f));
    EXPECT_EQ(w.f32(fw::kSpeedX), 50.0f);
    EXPECT_EQ(w.f32(fw::kSpeedY), 25.0f);
    struct Step {
        float step;
        float x, y;
        std::uint8_t moving;
    };
    // From 0, 0 at speeds 50 and 25: one step of 1 and one of 0.5 reach 75, 37.5. The step of 3
    // would go on to 225, 112.5 but is held at the target and clears the moving byte. The last
    // step shows that a stopped window stays put.
    const std::vector<Step> steps = {{1.0f, 50.0f, 25.0f, 1}, {0.5f, 75.0f, 37.5f, 1}, {3.0f, 100.0f, 50.0f, 0},
                                     {1.0f, 100.0f, 50.0f, 0}};
    for (const Step& s : steps) {
        ASSERT_TRUE(title_controller_motion_48cc00(w, s.step));
        EXPECT_EQ(w.f32(fw::kX), s.x);
        EXPECT_EQ(w.f32(fw::kY), s.y);
        EXPECT_EQ(o.window[fw::kMoving], s.moving);
        // The texts hold absolute positions, so each step has to place them again; the title keeps
        // its 6 pixels from the window's left edge.
        EXPECT_EQ(w.f32(fw::kTitle + tw::kX), s.x + 6.0f);
    }

    // Time 0 stands on the target at once; the next step stops it.
    ASSERT_TRUE(title_controller_move_48cb00(w, -30.0f, 10.0f, 0.0f));
    EXPECT_EQ(w.f32(fw::kX), -30.0f);
    EXPECT_EQ(o.window[fw::kMoving], 1);
    ASSERT_TRUE(title_controller_motion_48cc00(w, 1.0f));
    EXPECT_EQ(o.window[fw::kMoving], 0);
    EXPECT_EQ(w.f32(fw::kX), -30.0f);

    // One axis still short of its target keeps the window moving.
    ASSERT_TRUE(title_controller_move_48cb00(w, 70.0f, 10.0f, 1.0f));
    ASSERT_TRUE(title_controller_motion_48cc00(w, 0.5f));
    EXPECT_EQ(o.window[fw::kMoving], 1);
    EXPECT_EQ(w.f32(fw::kX), 20.0f);

    // A target, time or step that is not finite is refused before anything is written, so the
    // record must match this copy after all four calls.
    const std::vector<std::uint8_t> before = o.window;
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(title_controller_move_48cb00(w, inf, 0.0f, 1.0f));
    EXPECT_FALSE(title_controller_move_48cb00(w, 0.0f, -inf, 1.0f));
    EXPECT_FALSE(title_controller_move_48cb00(w, 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(title_controller_motion_48cc00(w, inf));
    EXPECT_EQ(o.window, before);
    std::vector<std::uint8_t> short_view = record(fw::kSize - 1);
    EXPECT_FALSE(title_controller_motion_48cc00(view(short_view), 1.0f));
    EXPECT_FALSE(title_controller_move_48cb00(view(short_view), 0, 0, 0));
}

// A step arrives on an axis by the sign of its speed: going down once at or
// below its target, going up once at or above it, and at once without
// speed; a speed that is not a number never arrives. The window stops only
// once both axes have arrived, standing then on its target.
TEST(WindowMotion, EachAxisArrivesByTheSignOfItsSpeed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float speed_x, speed_y;  // from (100, 50) towards (target x, 80)
        float step;
        bool moving;             // after the step
        float x, y;
        float target_x = 40.0f;
    };
    // While one axis is under way the other is not pulled to its target: in the first case y has
    // no speed and so has arrived, but stays at 50 because x is only at 70. Once x reaches 40 both
    // are set to the target and y jumps to 80. A step too far, to 10, ends at 40 as well.
    const Case cases[] = {
        {"down short of its target", -30.0f, 0.0f, 1.0f, true, 70.0f, 50.0f},
        {"down onto its target", -30.0f, 0.0f, 2.0f, false, 40.0f, 80.0f},
        {"down past its target", -30.0f, 0.0f, 3.0f, false, 40.0f, 80.0f},
        {"x there, y going up short of it", -30.0f, 10.0f, 2.0f, true, 40.0f, 70.0f},
        {"both there", -30.0f, 15.0f, 2.0f, false, 40.0f, 80.0f},
        {"x up onto its target", 20.0f, 0.0f, 2.0f, false, 140.0f, 80.0f, 140.0f},
        {"x up short of its target", 20.0f, 0.0f, 1.0f, true, 120.0f, 50.0f, 140.0f},
        {"x no number", nan, 0.0f, 1.0f, true, nan, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o;
        ASSERT_TRUE(o.open(0, 100.0f, 50.0f, 200.0f, 100.0f));
        const Bytes w = view(o.window);
        // The move comes first because it stores the target but also works out its own speeds,
        // here (40 - 100) / 2 = -30 and (80 - 50) / 2 = 15. The case's speeds have to be written
        // over those.
        ASSERT_TRUE(title_controller_move_48cb00(w, c.target_x, 80.0f, 2.0f));
        w.putf(fw::kSpeedX, c.speed_x);
        w.putf(fw::kSpeedY, c.speed_y);
        ASSERT_TRUE(title_controller_motion_48cc00(w, c.step));
        EXPECT_EQ(o.window[fw::kMoving], c.moving ? 1 : 0);
        // NaN compares unequal even to itself, so an equality check could never pass here.
        if (std::isnan(c.x))
            EXPECT_TRUE(std::isnan(w.f32(fw::kX)));
        else
            EXPECT_EQ(w.f32(fw::kX), c.x);
        EXPECT_EQ(w.f32(fw::kY), c.y);
    }
}

// Answers the tick's requests and records them.
struct Answers {
    // The start of the window record. It must be set before the tick, since the views are recorded
    // as offsets from it.
    std::uint8_t* base = nullptr;
    std::uint32_t action = kNoAction;
    // The routine whose request is answered with failure; 0 matches none of the routines these
    // tests expect.
    std::uint32_t failing = 0;
    std::vector<std::tuple<std::uint32_t, std::size_t, std::int32_t>> calls;  // routine, view offset, argument

    static bool answer(void* user, std::uint32_t routine, Bytes view, std::uint32_t, std::int32_t argument,
                       std::uint32_t& out) {
        auto& self = *static_cast<Answers*>(user);
        // Recorded before the result is decided, so a request that fails is in the list too.
        self.calls.emplace_back(routine, static_cast<std::size_t>(view.data - self.base), argument);
        // Only the input routine has its output set; for the others `out` is left as the tick
        // passed it.
        if (routine == 0x48F5F0) out = self.action;
        return routine != self.failing;
    }
};

// An open window's tick moves the window, then reads the input unless the skip byte is set. A back
// or confirm action counts only if its button is there; it then sounds through 0x4249F0, stores
// the answer and ends the tick before the texts. Otherwise the title and message are ticked and
// the result is 0. A closed window makes no request at all.
TEST(WindowTick, AnswersBackConfirmOrNothing) {
    using Calls = std::vector<std::tuple<std::uint32_t, std::size_t, std::int32_t>>;
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool open, skip;
        std::uint8_t quiet;
        std::uint32_t window_word, action;
        std::uint32_t want_result;
        Calls want_calls;
        int answer;  // -1 unchanged
    };
    // The title at 0x48 and the message at 0x4D4 are the only texts ticked; the two captions are
    // not.
    const Calls texts = {{0x47F110, 0x48, 0}, {0x47F110, 0x4D4, 0}};
    auto with = [&](Calls head) {
        head.insert(head.end(), texts.begin(), texts.end());
        return head;
    };
    // Action 1 is back, with result 2, sound argument 0 and stored answer 0. Action 0 is confirm,
    // with result 1, argument 64 and answer 1. Action 12 is neither. The input is asked with 1
    // only if the window word is 2, no button is there and the quiet byte is 0; else with -1.
    const std::vector<Case> cases = {
        {"closed", 7, false, false, 0, 2, 0, 0, {}, -1},
        {"first tick reads no input", 7, true, true, 0, 2, 1, 0, with({{0x48CC00, 0, 0}}), -1},
        {"back with a back button", 2, true, false, 0, 0, 1, 2, {{0x48CC00, 0, 0}, {0x48F5F0, 0, -1}, {0x4249F0, 0, 0}}, 0},
        {"back without one", 1, true, false, 0, 0, 1, 0, with({{0x48CC00, 0, 0}, {0x48F5F0, 0, -1}}), -1},
        {"confirm with a confirm button", 4, true, false, 0, 0, 0, 1,
         {{0x48CC00, 0, 0}, {0x48F5F0, 0, -1}, {0x4249F0, 0, 64}}, 1},
        {"confirm without one", 2, true, false, 0, 0, 0, 0, with({{0x48CC00, 0, 0}, {0x48F5F0, 0, -1}}), -1},
        {"hints shown, no button: argument 1", 0, true, false, 0, 2, 12, 0,
         with({{0x48CC00, 0, 0}, {0x48F5F0, 0, 1}}), -1},
        {"hints shown, quiet byte set: -1", 0, true, false, 1, 2, 12, 0,
         with({{0x48CC00, 0, 0}, {0x48F5F0, 0, -1}}), -1},
        {"hints shown with a button: -1", 1, true, false, 0, 2, 12, 0, with({{0x48CC00, 0, 0}, {0x48F5F0, 0, -1}}),
         -1},
        {"hints shown with the back button: -1", 2, true, false, 0, 2, 12, 0,
         with({{0x48CC00, 0, 0}, {0x48F5F0, 0, -1}}), -1},
        {"hints shown with the confirm button: -1", 4, true, false, 0, 2, 12, 0,
         with({{0x48CC00, 0, 0}, {0x48F5F0, 0, -1}}), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o;
        ASSERT_TRUE(o.open(c.flags, 0, 0, 200, 100));
        o.window[fw::kOpen] = c.open ? 1 : 0;
        o.window[fw::kSkipInput] = c.skip ? 1 : 0;
        o.window[fw::kQuietInput] = c.quiet;
        // A value the tick does not store itself, so an answer byte left alone can be told from
        // one set to 0 or 1.
        o.window[fw::kAnswer] = 0x77;
        Answers a;
        a.base = o.window.data();
        a.action = c.action;
        // 99 is no result of the tick, which shows that the result is written even for a closed
        // window.
        std::uint32_t result = 99;
        ASSERT_TRUE(title_controller_tick_48d420(view(o.window), {&a, &Answers::answer, c.window_word}, result));
        EXPECT_EQ(result, c.want_result);
        EXPECT_EQ(a.calls, c.want_calls);
        // An open window uses up the skip byte in its first tick, while a closed one keeps it for
        // later.
        EXPECT_EQ(o.window[fw::kSkipInput], 0 + (c.open ? 0 : (c.skip ? 1 : 0)));
        EXPECT_EQ(o.window[fw::kAnswer], c.answer < 0 ? 0x77 : c.answer);
    }
}

TEST(WindowTick, FailsWhenAnAnswerFails) {
    for (std::uint32_t failing : {0x48CC00u, 0x48F5F0u, 0x4249F0u, 0x47F110u}) {
        SCOPED_TRACE(failing);
        Opened o;
        ASSERT_TRUE(o.open(2, 0, 0, 200, 100));
        // Opening sets the skip byte; left set, the tick would not ask for input and the failing
        // input routine would never be reached.
        o.window[fw::kSkipInput] = 0;
        Answers a;
        a.base = o.window.data();
        // 0x4249F0 is asked only after an answer, so that case needs the back action. The other
        // cases need an action that gives no answer, because an answer ends the tick before the
        // texts of 0x47F110.
        a.action = failing == 0x4249F0 ? 1 : 12;
        a.failing = failing;
        std::uint32_t result = 99;
        EXPECT_FALSE(title_controller_tick_48d420(view(o.window), {&a, &Answers::answer, 0}, result));
    }
    Opened o;
    ASSERT_TRUE(o.open(2, 0, 0, 200, 100));
    std::uint32_t result = 0;
    // Without a function to answer its requests the tick fails.
    EXPECT_FALSE(title_controller_tick_48d420(view(o.window), {nullptr, nullptr, 0}, result));
    std::vector<std::uint8_t> short_view = record(fw::kSize - 1);
    Answers a;
    EXPECT_FALSE(title_controller_tick_48d420(view(short_view), {&a, &Answers::answer, 0}, result));
}

TEST(WindowDisplay, DrawsTheFrameTextsAndButtons) {
    Opened o;
    ASSERT_TRUE(o.open(7, 40.5f, 60.0f, 200.0f, 100.0f, "Hi", 12, 1));
    std::vector<FrontendGlyph> glyphs;
    std::vector<FrontendListImage> images;
    std::vector<FrontendWindowIcon> icons;
    ASSERT_TRUE(frontend_window_display_48c5f0(view(o.window), &o.fonts, o.lines, glyphs, images, icons));

    // X 40, Y 60, W 200, H 132, layer 12.0.
    struct FrameImage {
        std::uint32_t kind, image;
        std::int32_t x, y;
        float width, height;
    };
    // The pieces join without gaps. Across, the top row runs 40 + 9 = 49, + 85 = 134, + 106 = 240,
    // the right edge; the bottom row 49 + 180 = 229, + 11 = 240. Down, 60 + 26 = 86, + 90 = 176, +
    // 16 = 192, which is 60 + 132. The order counts too, as the images are compared one by one.
    const std::vector<FrameImage> want = {
        {3, 0x3004D, 43, 86, 191, 90},  {1, 0x3004C, 43, 92, 191, 6},   {1, 0x30040, 43, 146, 191, 30},
        {1, 0x30040, 43, 86, 191, 30},  {1, 0x30040, 43, 146, 191, 30}, {1, 0x30043, 49, 60, 85, 26},
        {1, 0x30046, 49, 176, 180, 16}, {0, 0x30042, 40, 60, 9, 26},    {0, 0x30041, 134, 60, 106, 26},
        {0, 0x30045, 40, 176, 9, 16},   {0, 0x30044, 229, 176, 11, 16}, {2, 0x3004F, 40, 86, 3, 90},
        {2, 0x3004E, 234, 86, 6, 90},
    };
    ASSERT_EQ(images.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const FrontendListImage& img = images[i];
        EXPECT_EQ(img.routine, 0x42D300u);
        EXPECT_EQ(img.args[0], want[i].kind);
        EXPECT_EQ(img.args[1], want[i].image);
        EXPECT_EQ(img.args[2], 0xFFFFFFFFu);
        // The position is passed as whole numbers, so 40.5 becomes 40, while width and height are
        // passed as the bits of floats.
        EXPECT_EQ(static_cast<std::int32_t>(img.args[3]), want[i].x);
        EXPECT_EQ(static_cast<std::int32_t>(img.args[4]), want[i].y);
        EXPECT_EQ(img.args[5], 0u);
        EXPECT_EQ(img.args[6], fbits(want[i].width));
        EXPECT_EQ(img.args[7], fbits(want[i].height));
        EXPECT_EQ(img.layer(), 12.0f);
    }
    // "Title", "Hi", "Back", "OK".
    EXPECT_EQ(glyphs.size(), 5u + 2u + 4u + 2u);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].tag, 0x2C);
    EXPECT_EQ(icons[0].scene, 0x013A);
    // The icons are placed relative to the point 320, 240 and keep the fraction of x that the
    // frame images drop. The back icon is 27 from the right edge, the confirm icon 27 from the
    // left, and both lie one layer above the window.
    EXPECT_EQ(icons[0].x, 40.5f + 200.0f - 27.0f - 320.0f);
    EXPECT_EQ(icons[0].y, 60.0f + 132.0f - 30.0f - 240.0f);
    EXPECT_EQ(icons[0].layer, 13u);
    EXPECT_EQ(icons[1].scene, 0x013B);
    EXPECT_EQ(icons[1].x, 40.5f + 27.0f - 320.0f);

    // On layer 20 the icons would lie on layer 21, which the frontend layer
    // refuses with every other icon of the frame: they are left out, the
    // frame and texts drawn as before.
    Opened top;
    ASSERT_TRUE(top.open(7, 40.5f, 60.0f, 200.0f, 100.0f, "Hi", 20, 1));
    glyphs.clear();
    images.clear();
    icons.clear();
    ASSERT_TRUE(frontend_window_display_48c5f0(view(top.window), &top.fonts, top.lines, glyphs, images, icons));
    EXPECT_EQ(images.size(), want.size());
    EXPECT_EQ(glyphs.size(), 5u + 2u + 4u + 2u);
    EXPECT_TRUE(icons.empty());
}

TEST(WindowDisplay, PlainWindowAndClosedWindow) {
    Opened o;
    ASSERT_TRUE(o.open(4, 0.0f, 0.0f, 200.0f, 100.0f, "Hi"));
    std::vector<FrontendGlyph> glyphs;
    std::vector<FrontendListImage> images;
    std::vector<FrontendWindowIcon> icons;
    ASSERT_TRUE(frontend_window_display_48c5f0(view(o.window), &o.fonts, o.lines, glyphs, images, icons));
    // No bands; the button row of the confirm button; its icon of row 9.
    EXPECT_EQ(images.size(), 11u);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].scene, 0x0139);
    EXPECT_EQ(glyphs.size(), 5u + 2u + 2u);

    // The confirm icon by the row word: row 5's, row 9's, and none for
    // another row (the caption still drawn).
    for (const auto& [row, scene] : {std::pair<std::uint32_t, int>{5, 0x013B}, {9, 0x0139}, {7, -1}, {6, -1}}) {
        SCOPED_TRACE(row);
        // The row is written straight into the record, because opening yields only 5 or 9.
        view(o.window).put32(fw::kIconRow, row);
        glyphs.clear();
        images.clear();
        icons.clear();
        ASSERT_TRUE(frontend_window_display_48c5f0(view(o.window), &o.fonts, o.lines, glyphs, images, icons));
        EXPECT_EQ(glyphs.size(), 5u + 2u + 2u);
        ASSERT_EQ(icons.size(), scene < 0 ? 0u : 1u);
        if (scene >= 0) {
            EXPECT_EQ(icons[0].scene, scene);
        }
    }
    view(o.window).put32(fw::kIconRow, 9);

    // Suspending clears the button byte along with the open byte, so a later display has neither a
    // frame nor a button to draw.
    frontend_window_suspend_48ca30(view(o.window));
    EXPECT_EQ(o.window[fw::kOpen], 0);
    EXPECT_EQ(o.window[fw::kConfirm], 0);
    glyphs.clear();
    images.clear();
    icons.clear();
    // The null font pack shows that a closed window is accepted before the fonts are looked at.
    EXPECT_TRUE(frontend_window_display_48c5f0(view(o.window), nullptr, o.lines, glyphs, images, icons));
    EXPECT_TRUE(glyphs.empty() && images.empty() && icons.empty());

    std::vector<std::uint8_t> short_view = record(fw::kSize - 1);
    EXPECT_THROW(frontend_window_suspend_48ca30(view(short_view)), std::out_of_range);
    EXPECT_FALSE(frontend_window_display_48c5f0(view(short_view), &o.fonts, o.lines, glyphs, images, icons));
}

// The message box's scrolling draw: refused for a short view, without the
// fonts, with a message font the pack lacks or a position that is not
// finite; drawn otherwise with the message's flags set.
TEST(WindowMessage, TheScrollDrawsInsideTheBoxAndRefusesWhatItCannotDraw) {
    Opened o;
    ASSERT_TRUE(o.open(1, 40.0f, 60.0f, 200.0f, 300.0f));
    std::vector<FrontendGlyph> glyphs;
    // Not 0, so the check below shows that even a refused call sets the count to 0.
    std::uint32_t below = 9;
    EXPECT_FALSE(frontend_window_message_scroll_48ce20(view(o.window).sub(0, fw::kSize - 1), &o.fonts, "A", " ", 0,
                                                       false, glyphs, below));
    EXPECT_EQ(below, 0u);
    EXPECT_FALSE(frontend_window_message_scroll_48ce20(view(o.window), nullptr, "A", " ", 0, false, glyphs, below));
    {
        Opened other;
        ASSERT_TRUE(other.open(1, 40.0f, 60.0f, 200.0f, 300.0f));
        // The pack holds font 9 alone, so font 3 cannot be found.
        view(other.window).put32(fw::kMessage + tw::kFont, 3);
        EXPECT_FALSE(
            frontend_window_message_scroll_48ce20(view(other.window), &other.fonts, "A", " ", 0, false, glyphs, below));
        Opened lost;
        ASSERT_TRUE(lost.open(1, 40.0f, 60.0f, 200.0f, 300.0f));
        view(lost.window).putf(fw::kX, std::numeric_limits<float>::quiet_NaN());
        EXPECT_FALSE(
            frontend_window_message_scroll_48ce20(view(lost.window), &lost.fonts, "A", " ", 0, false, glyphs, below));
        // x is made good again first, so that the infinite y is the only reason left for the next
        // refusal.
        view(lost.window).putf(fw::kX, 40.0f);
        view(lost.window).putf(fw::kY, std::numeric_limits<float>::infinity());
        EXPECT_FALSE(
            frontend_window_message_scroll_48ce20(view(lost.window), &lost.fonts, "A", " ", 0, false, glyphs, below));
    }
    EXPECT_TRUE(glyphs.empty());
    EXPECT_TRUE(frontend_window_message_scroll_48ce20(view(o.window), &o.fonts, "AB CD", " ", 0, false, glyphs, below));
    // Five characters give four glyphs, as the space draws nothing.
    EXPECT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(below, 0u);
    EXPECT_EQ(view(o.window).u32(fw::kMessage + tw::kFlags), 1u);
}

// A set button byte, whatever its value, keeps the button row free of the
// message: the box loses the row's height, and the lines that fell in it
// are left below.
TEST(WindowMessage, ASetButtonByteKeepsTheButtonRowFree) {
    // Offset 0 stands for no button byte at all and is the case to compare with. The window is
    // opened without buttons and the byte set afterwards, so its height is the same in each case
    // and just the byte makes the difference.
    for (const std::uint32_t at : {0u, fw::kBack, fw::kConfirm}) {
        for (const std::uint8_t value : {std::uint8_t{1}, std::uint8_t{2}}) {
            Opened o;
            ASSERT_TRUE(o.open(0, 40.0f, 60.0f, 200.0f, 150.0f));
            if (at != 0) o.window[at] = value;
            std::vector<FrontendGlyph> glyphs;
            std::uint32_t below = 99;
            ASSERT_TRUE(frontend_window_message_scroll_48ce20(view(o.window), &o.fonts,
                                                              "AB CD EF GH IJ KL MN OP QR ST UV WX YZ AB CD EF GH IJ",
                                                              " ", 0, false, glyphs, below));
            // Eighteen words of two letters: all of them in the whole box;
            // ten on the lines above the button row, two lines below it.
            EXPECT_EQ(glyphs.size(), at == 0 ? 36u : 20u) << at << " " << int(value);
            EXPECT_EQ(below, at == 0 ? 0u : 2u) << at << " " << int(value);
        }
    }
}

TEST(WindowAccessors, GeometryAndTheConfirmCaptionText) {
    velora::test_support::SyntheticImage image;
    // The message's x offset is read from the installed image, so the image has to be in place
    // before the accessors are called: 30 + 9.5 = 39.5. The y offset is the same 38 the opening
    // uses, 20 + 38 = 58.
    image.putf(0x628074, 9.5f);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;

    Opened o;
    ASSERT_TRUE(o.open(0, 30.0f, 20.0f, 150.0f, 100.0f));
    EXPECT_EQ(frontend_window_message_width_48ca90(view(o.window)), 113);
    EXPECT_EQ(frontend_window_message_x_48cad0(view(o.window)), 39.5f);
    EXPECT_EQ(frontend_window_message_y_48cae0(view(o.window)), 58.0f);

    std::vector<std::uint8_t> guest(64, 0);
    // Twelve bytes are the eleven characters and the closing zero.
    std::memcpy(guest.data(), "Ready 100%%", 12);
    PcRaceMemory memory;
    memory.map(0x20000, guest.data(), guest.size());
    // The text is read from guest memory at 0x20000 and treated as a print format, so "%%" comes
    // out as a single "%". It lands in the confirm caption, although this window was opened
    // without a confirm button.
    ASSERT_TRUE(frontend_window_message_48cbc0(memory, view(o.window), 0x20000));
    EXPECT_EQ(text_at(o.window, fw::kConfirmCaption), "Ready 100%");
}

}  // namespace
