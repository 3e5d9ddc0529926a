// The title widgets over a title owner block of their own: the display
// target they answer, the routines of the input configuration screen, the
// owner's input slot, the state block's backdrop byte and the settings
// page's hooks.
#include "frontend/frontend_title_widgets.h"
#include "frontend/frontend_window.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/pc_input_config.h"
#include "input/pc_input_devices.h"
#include "runtime/native_runtime_context.h"
#include "runtime/frontend_records.h"
#include "runtime/service_hole.h"
#include "support/pack_writers_frontend.h"
#include "widget_fixture.h"

namespace {

using namespace velora;
using platform::FrontendTitleWidgets;
namespace ts = platform::title_state;
namespace tr = platform::title_routine;

// Each char becomes one 16-bit unit by itself, with no UTF-8 decoding, so this is only right for
// plain ASCII text such as the "T<i>" strings.
std::vector<std::uint16_t> wide(const std::string& text) { return std::vector<std::uint16_t>(text.begin(), text.end()); }

// Texts 0 to 498, text i reading "T<i>": the window's captions are 497 and
// 498.
platform::FrontendTextTable texts() {
    // The place in the vector is the text's number, so the loop has to run through 498 inclusive:
    // 499 strings, with the two captions as the last two. Stopping at 497 would leave the second
    // caption without a text.
    std::vector<std::vector<std::uint16_t>> strings;
    for (int i = 0; i <= 498; ++i) strings.push_back(wide("T" + std::to_string(i)));
    const std::vector<std::uint8_t> file = test_support::write_text_table(strings);
    platform::FrontendTextTable table;
    std::string error;
    // A table that does not parse throws while the fixture is being built, so the test fails with
    // the parser's message instead of running on an empty table.
    if (!table.parse(file.data(), file.size(), &error)) throw std::runtime_error(error);
    return table;
}

// The order of the fields matters. The initialiser of widgets calls make(), which hands on owner,
// sprites, fonts, table, input and input_word, so they must be declared before it. Being declared
// earlier, they are also destroyed after the widgets that refer to them.
struct Widgets : ::testing::Test {
    std::vector<std::uint8_t> state = std::vector<std::uint8_t>(ts::kSize, 0);
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);
    platform::FrontendSprites sprites;
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    platform::FrontendTextTable table = texts();
    platform::FrontendInputSnapshot input;
    // 12 is also what the input slot answers when no button is down, so a test starts as if
    // nothing had been pressed.
    unsigned input_word = 12;
    std::unique_ptr<FrontendTitleWidgets> widgets = make(state);

    std::vector<std::uint32_t> effects;

    // The widgets work on the caller's bytes, not on a copy: tests write into the block and see
    // the answer change. The block must therefore outlive the widgets and must not be resized
    // while they exist. Tests pass shorter blocks here to reach the size checks.
    std::unique_ptr<FrontendTitleWidgets> make(std::vector<std::uint8_t>& block) {
        return std::make_unique<FrontendTitleWidgets>(block.data(), block.size(),
                                                      driving::Bytes(owner.data(), owner.size()), sprites, fonts,
                                                      table, input, input_word);
    }
    // Installs a host effect that records each command and accepts it. The lambda captures nothing
    // and gets the fixture back through the user pointer. Without this call the sound routine is
    // refused.
    void listen() {
        widgets->effect(this, [](void* user, unsigned command) {
            static_cast<Widgets*>(user)->effects.push_back(command);
            return true;
        });
    }
    bool call(std::uint32_t routine, unsigned long offset, std::vector<std::uint32_t> words,
              std::vector<std::string> strings, std::uint32_t& result) {
        // Missing words are filled with zeros up to 12, so a call made through this helper is
        // never refused for being short of words. Tests of short calls have to use config_call
        // directly.
        words.resize(12, 0);
        return widgets->config_call(routine, offset, words.data(), 12, strings, result);
    }
    bool call(std::uint32_t routine, unsigned long offset, std::vector<std::uint32_t> words = {},
              std::vector<std::string> strings = {}) {
        // For calls where only success counts; the routine's result is thrown away.
        std::uint32_t result = 0;
        return call(routine, offset, std::move(words), std::move(strings), result);
    }
    // Opens the title window at (100, 80), 200 x 120, with a confirm button.
    void open_window() {
        // The nine words the routine takes: three integers, the window's x, y, width and height as
        // the bit patterns of floats, then 13 and 0. A failed ASSERT returns from this helper
        // only, so the calling test would still run on.
        ASSERT_TRUE(call(tr::kWindowOpen, ts::kWindow,
                         {0, 0, 1, std::bit_cast<std::uint32_t>(100.0f), std::bit_cast<std::uint32_t>(80.0f),
                          std::bit_cast<std::uint32_t>(200.0f), std::bit_cast<std::uint32_t>(120.0f), 13, 0},
                         {"TITLE", "MESSAGE"}))
            << std::hex << widgets->failing_routine();
    }
};

// An open window alone does not make the confirmation undecided. The answer 5 given with confirm()
// is returned as it is, and both draw lists stay empty.
TEST_F(Widgets, ConfirmationDisplayAnswersAGivenConfirmationWithoutDrawing) {
    open_window();
    widgets->confirm(5);
    std::uint32_t out = 0;
    ASSERT_TRUE(widgets->invoke(tr::kConfirmDisplay, 0, out));
    EXPECT_EQ(out, 5u);
    EXPECT_TRUE(widgets->glyphs().empty());
    EXPECT_TRUE(widgets->images().empty());
}

TEST_F(Widgets, ConfirmationDisplayDrawsTheTitleWindowWhileUndecided) {
    open_window();
    widgets->confirm(5);
    // Opening the confirmation replaces the earlier answer: the display now returns 1 instead of
    // 5, and it draws the window.
    widgets->open_confirmation();
    std::uint32_t out = 0;
    ASSERT_TRUE(widgets->invoke(tr::kConfirmDisplay, 0, out));
    EXPECT_EQ(out, 1u);
    EXPECT_FALSE(widgets->images().empty());  // the frame
    EXPECT_FALSE(widgets->glyphs().empty());  // title, message and caption

    // A new frame starts with empty lists; a closed window draws nothing.
    widgets->begin_frame();
    // The confirmation is still undecided here, so the display target is served as before; only
    // the drawing falls away with the closed window.
    ASSERT_TRUE(call(tr::kWindowClose, ts::kWindow));
    ASSERT_TRUE(widgets->invoke(tr::kConfirmDisplay, 0, out));
    EXPECT_TRUE(widgets->images().empty());
    EXPECT_TRUE(widgets->glyphs().empty());
}

TEST_F(Widgets, EveryOtherSlotRoutineIsRefusedWithItsOwnAddress) {
    for (const std::uint32_t routine : {tr::kDisplaySlot, 0x4D5DB0u, 0x4D5C10u, 0u}) {
        // Starts at 7 so that the check below shows a refusal writing 0 into the result, not
        // merely leaving it alone.
        std::uint32_t out = 7;
        EXPECT_FALSE(widgets->invoke(routine, 0, out));
        EXPECT_EQ(out, 0u);
        EXPECT_EQ(widgets->failing_routine(), routine);
    }
    // The display target on another object than the title owner.
    std::uint32_t out = 0;
    // The same routine is served at offset 0, so the offset alone causes this refusal.
    EXPECT_FALSE(widgets->invoke(tr::kConfirmDisplay, ts::kWindow, out));
    EXPECT_EQ(widgets->failing_routine(), tr::kConfirmDisplay);
}

TEST_F(Widgets, ConfirmationDisplayOnABlockWithoutTheWindowIsRefused) {
    // The window begins inside this block but runs past its end, so checking only the window's
    // start would not be enough to refuse it.
    std::vector<std::uint8_t> short_block(ts::kWindow + 100, 0);
    auto small = make(short_block);
    std::uint32_t out = 0;
    EXPECT_FALSE(small->invoke(tr::kConfirmDisplay, 0, out));
    EXPECT_EQ(small->failing_routine(), tr::kConfirmDisplay);
}

// Font, position, colour and mode are separate calls whose values are kept until text is drawn.
// The text is the second string, "AB". Its first glyph stands at the cursor, x 40, and the second
// at 50, moved on by the width of the first.
TEST_F(Widgets, ConfigurationTextRoutinesDrawAtTheCursorInTheChosenColour) {
    ASSERT_TRUE(call(tr::kFont, 0, {9}));
    ASSERT_TRUE(call(tr::kPosition, 0, {40, 60}));
    ASSERT_TRUE(call(tr::kColour, 0, {0xFF102030}));
    ASSERT_TRUE(call(tr::kMode, 0, {7}));
    std::uint32_t result = 0;
    ASSERT_TRUE(call(tr::kFormattedText, 0, {80, 0x626468}, {"", "AB"}, result));
    // The result is 1 for a text of two characters, so it is not a character count.
    EXPECT_EQ(result, 1u);
    ASSERT_EQ(widgets->glyphs().size(), 2u);
    EXPECT_EQ(widgets->glyphs()[0].x, 40.0f);
    EXPECT_EQ(widgets->glyphs()[0].y, 60.0f);
    EXPECT_EQ(widgets->glyphs()[1].x, 50.0f);
    EXPECT_EQ(widgets->glyphs()[0].colour, 0xFF102030u);
    EXPECT_EQ(widgets->glyphs()[0].layer, 7);
}

TEST_F(Widgets, ConfigurationCallsThatCannotBeServedAreRefusedWithTheirAddress) {
    // None of the cases chooses a font, which the second one depends on: the fixture is new for
    // this test, so no font is set yet. A font call put before the loop would turn that refusal
    // into a success.
    struct Case {
        const char* name;
        std::uint32_t routine;
        unsigned long offset;
        std::vector<std::string> strings;
    } cases[] = {
        {"a routine the widgets do not know", 0x4536F0, 0, {}},
        {"text before a font was chosen", tr::kFormattedText, 0, {"", "A"}},
        {"a window that does not lie in the block", tr::kWindowOpen, ts::kSize - 100, {"T", "M"}},
        {"a list that does not lie in the block", tr::kListDisplay, ts::kSize - 8, {}},
        {"a slider that does not lie in the block", tr::kSliderTick, ts::kSize - 10, {}},
        {"a caption without its text", tr::kCaption, 0x4D4, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper fills the words up to 12, so these refusals come from the routine, the
        // offset, the strings or the font, not from missing words.
        EXPECT_FALSE(call(c.routine, c.offset, {}, c.strings));
        EXPECT_EQ(widgets->failing_routine(), c.routine);
    }
    // A font that is not in the pack.
    EXPECT_FALSE(call(tr::kFont, 0, {3}));
    EXPECT_FALSE(call(tr::kFont, 0, {10}));
}

// Each configuration routine takes a number of stack words: one word short
// of it is refused with the routine's address, exactly that many are
// served (the routines whose service needs nothing else), and a missing
// word array counts as no words at all.
TEST_F(Widgets, ConfigurationCallsShortOfTheirWordsAreRefusedWithTheirAddress) {
    struct Case {
        const char* name;
        std::uint32_t routine;
        unsigned long offset;
        std::size_t words;
        std::vector<std::string> strings;
        // False for routines that need more than their words, such as a list init. For these only
        // the two refusals are checked, and nothing is claimed about the full call.
        bool served_with_all;  // checked with exactly `words` words
    };
    // The sound routine needs a host effect that accepts it, or its full call below would be
    // refused for another reason.
    listen();
    const Case cases[] = {
        {"sound", tr::kSound, 0, 1, {}, true},
        {"input action", tr::kInputAction, 0, 1, {}, false},
        {"font", tr::kFont, 0, 1, {}, true},
        {"position", tr::kPosition, 0, 2, {}, true},
        {"colour", tr::kColour, 0, 1, {}, true},
        {"mode", tr::kMode, 0, 1, {}, true},
        {"image", tr::kImage, 0, 6, {}, true},
        {"window open", tr::kWindowOpen, ts::kWindow, 9, {"T", "M"}, false},
        {"slider init", tr::kSliderInit, 0x100, 6, {}, true},
        {"list init", tr::kListInit, 0x100, 5, {}, false},
        {"list add text", tr::kListAddText, 0x100, 2, {"A"}, false},
        {"list hide", tr::kListHide, 0x100, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> words(c.words, 0);
        // The font routine needs a number that is in the pack, so it gets 9. The others get 7,
        // which then shows up as the sound command in the recorded effects.
        words[0] = c.routine == tr::kFont ? 9u : 7u;
        std::uint32_t result = 0;
        // For a routine of one word this passes a count of 0 with a valid pointer. The count
        // decides, not the pointer.
        EXPECT_FALSE(widgets->config_call(c.routine, c.offset, words.data(), c.words - 1, c.strings, result));
        EXPECT_EQ(widgets->failing_routine(), c.routine);
        // Here the count is right but there is no array, so the pointer must be checked before any
        // word is read.
        EXPECT_FALSE(widgets->config_call(c.routine, c.offset, nullptr, c.words, c.strings, result));
        EXPECT_EQ(widgets->failing_routine(), c.routine);
        if (c.served_with_all) {
            EXPECT_TRUE(widgets->config_call(c.routine, c.offset, words.data(), c.words, c.strings, result));
        }
    }
    // Exactly one entry: the full sound call played 7, the two refused ones played nothing, and no
    // other routine in the table made a sound.
    EXPECT_EQ(effects, std::vector<std::uint32_t>{7});
    // The formatted text needs its second string, the caption its text.
    std::uint32_t result = 0;
    // The font is chosen first because text without one is refused too; the refusal below can then
    // only come from the missing second string.
    const std::uint32_t font[1] = {9};
    ASSERT_TRUE(widgets->config_call(tr::kFont, 0, font, 1, {}, result));
    // No words are passed in either call. The text routine needs none: with the second string
    // present, the same null array is served.
    EXPECT_FALSE(widgets->config_call(tr::kFormattedText, 0, nullptr, 0, {"%s"}, result));
    EXPECT_EQ(widgets->failing_routine(), tr::kFormattedText);
    EXPECT_TRUE(widgets->config_call(tr::kFormattedText, 0, nullptr, 0, {"%s", "AB"}, result));
    EXPECT_EQ(result, 1u);
}

// The configuration routines on widgets that lie in the block: a caption
// takes its new text, a slider's tick reaches its refresh, a UI record
// resets, and the list routines by address reach the list; the same
// routines on an offset whose widget runs past the block are refused with
// their address.
TEST_F(Widgets, ConfigurationRoutinesReachTheirWidgetsInTheBlock) {
    listen();
    open_window();
    // Offsets given to config_call count from the start of the block, so the title's place in the
    // window is added to the window's own.
    const unsigned long title = ts::kWindow + platform::frontend_window::kTitle;
    EXPECT_TRUE(call(tr::kCaption, title, {}, {"", "NEW"}));
    // Reads the caption back from the block's bytes, which shows that the new text was stored
    // there and not just accepted.
    EXPECT_EQ(std::string(platform::frontend_text_value_48eec0(
                  driving::Bytes(state.data() + title, platform::text_widget::kSize))),
              "NEW");
    ASSERT_TRUE(call(tr::kSliderInit, 0x100, {0x5C0000, 0, 10, 0, 0, 3}));
    // A frame table the sprites do not hold: the tick's refresh refuses, and
    // the refusal names the refresh, not the tick.
    EXPECT_FALSE(call(tr::kSliderTick, 0x100));
    EXPECT_EQ(widgets->failing_routine(), 0x446440u);
    std::vector<std::uint8_t> record(platform::ui_resource::kSize, 0);
    // The record is built in place in the state block, at the offset the reset is then called
    // with.
    ASSERT_TRUE(platform::title_ui_resource_construct_465160(state.data() + 0x200, record.size()));
    EXPECT_TRUE(call(platform::ui_routine::kReset, 0x200));
    ASSERT_TRUE(call(tr::kListInit, 0x400, {0, std::bit_cast<std::uint32_t>(200.0f), 1, 0, 0}));
    std::uint32_t index = 9;
    ASSERT_TRUE(call(tr::kListAddText, 0x400, {0, 0}, {"A"}, index));
    ASSERT_TRUE(call(tr::kListAddText, 0x400, {0, 0}, {"B"}, index));
    EXPECT_EQ(index, 1u);
    for (std::uint32_t routine : {0x4ED250u, 0x4ED2A0u, 0x4ED880u, 0x4ED8A0u, 0x4ED8C0u})
        EXPECT_TRUE(call(routine, 0x400, {1, 1})) << std::hex << routine;
    // Only 8 bytes are left from here to the end of the block, too few for each of the widgets
    // tried below.
    const unsigned long end = ts::kSize - 8;
    for (std::uint32_t routine : {tr::kCaption, tr::kSliderInit, tr::kSliderTick, platform::ui_routine::kReset,
                                  tr::kWindowClose, 0x4ED250u}) {
        // Words and strings are supplied in full, so the offset is the only thing left to refuse.
        // The slider's tick is now named itself, unlike above, because the call does not get as
        // far as the refresh.
        EXPECT_FALSE(call(routine, end, {0, 0, 0, 0, 0, 0}, {"", "X"})) << std::hex << routine;
        EXPECT_EQ(widgets->failing_routine(), routine);
    }
}

TEST_F(Widgets, ConfigurationImagesKeepTheirSixWords) {
    // The image call adds an entry to the frame's list with its routine and words. The first and
    // the last word are compared, so a shift or a cut at either end would show.
    ASSERT_TRUE(call(tr::kImage, 0, {0x3004A, 10, 20, 0, 1, 14}));
    ASSERT_EQ(widgets->images().size(), 1u);
    EXPECT_EQ(widgets->images()[0].routine, tr::kImage);
    EXPECT_EQ(widgets->images()[0].args[0], 0x3004Au);
    EXPECT_EQ(widgets->images()[0].args[5], 14u);
}

TEST_F(Widgets, ConfigurationRowListHidesARowAndMovesTheSelectionOffIt) {
    const unsigned long list = ts::kMenuList;
    ASSERT_TRUE(call(tr::kListInit, list, {0, std::bit_cast<std::uint32_t>(160.0f), 1, 0, 17}));
    std::uint32_t index = 9;
    ASSERT_TRUE(call(tr::kListAddText, list, {0, 0}, {"DEVICE"}, index));
    EXPECT_EQ(index, 0u);
    ASSERT_TRUE(call(tr::kListAddText, list, {0, 0}, {"AXIS"}, index));
    EXPECT_EQ(index, 1u);
    // Reads the selection from the block on each call, so it follows what the list routines write
    // there.
    const auto selected = [&] { return widget_fixture::int_at(state, list + platform::frontend_list::kSelected); };
    EXPECT_EQ(selected(), 0);
    ASSERT_TRUE(call(tr::kListHide, list, {0}));
    EXPECT_EQ(selected(), 1);
    ASSERT_TRUE(call(tr::kListDisplay, list));
    // The shown row's label only.
    std::string drawn;
    // Counts the glyphs that are not left of the screen. "AXIS" gives 4; if the hidden "DEVICE"
    // were drawn as well, the count would be 10.
    for (const auto& g : widgets->glyphs()) drawn += g.x >= 0 ? "x" : "";
    EXPECT_EQ(drawn.size(), 4u);
    // Shown again with the list's own routine.
    ASSERT_TRUE(call(0x4ED390, list, {0}));
    // Hiding and showing change a row's flags, not the number of rows, so the count is still 2.
    EXPECT_EQ(widget_fixture::int_at(state, list + platform::frontend_list::kCount), 2);
}

// Hiding a row disables it first: a selection on it steps to the next row
// when that row can be chosen, and never back to an earlier one.
TEST_F(Widgets, ConfigurationRowListHideStepsTheSelectionOnlyForward) {
    const unsigned long list = ts::kMenuList;
    // For example, with row 1 selected and row 2 already hidden, hiding row 1 finds no free row
    // after it and leaves the selection at 1, although row 0 could be chosen. A selection of 3,
    // past the three rows, is left alone too.
    struct Case {
        const char* name;
        std::int32_t selected;
        std::vector<std::uint32_t> hidden_first;  // rows hidden before the selection is set
        std::uint32_t row;
        std::int32_t after;
    } cases[] = {
        {"on the row, the next one free", 1, {}, 1, 2},
        {"on the row, the next one hidden", 1, {2}, 1, 1},
        {"on the last row", 2, {}, 2, 2},
        {"on the first row, the next one free", 0, {}, 0, 1},
        {"on another row", 0, {}, 1, 0},
        {"past the rows", 3, {}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one list in the block, so each sets it up afresh before adding its three
        // rows. Hidden rows and the selection would otherwise carry over into the next case.
        ASSERT_TRUE(call(0x4EDA60, list));
        ASSERT_TRUE(call(tr::kListInit, list, {0, std::bit_cast<std::uint32_t>(160.0f), 1, 0, 17}));
        std::uint32_t index = 0;
        for (const char* text : {"DEVICE", "AXIS X", "AXIS Y"}) ASSERT_TRUE(call(tr::kListAddText, list, {0, 0}, {text}, index));
        for (const std::uint32_t row : c.hidden_first) ASSERT_TRUE(call(tr::kListHide, list, {row}));
        // Written straight into the block, which allows a value past the rows. It must come after
        // the earlier hiding, since that can move the selection itself.
        std::memcpy(state.data() + list + platform::frontend_list::kSelected, &c.selected, 4);
        ASSERT_TRUE(call(tr::kListHide, list, {c.row}));
        EXPECT_EQ(widget_fixture::int_at(state, list + platform::frontend_list::kSelected), c.after);
        // Wherever the selection ended up, the hidden row must have lost both flags: it is neither
        // shown nor selectable.
        const driving::Bytes item = widgets->list(list)->item(static_cast<std::int32_t>(c.row));
        ASSERT_NE(item.data, nullptr);
        EXPECT_EQ(item.i32(platform::list_item::kShown), 0);
        EXPECT_EQ(item.i32(platform::list_item::kSelectable), 0);
    }
}

TEST_F(Widgets, OwnerServicesPlayTheMenuSoundAndReadTheInputAction) {
    // No host effect is installed yet, and that alone makes the sound fail.
    EXPECT_FALSE(call(tr::kSound, 0, {1}));
    EXPECT_EQ(widgets->failing_routine(), tr::kSound);
    // A host effect that refuses the sound fails it the same way.
    widgets->effect(this, [](void* user, unsigned command) {
        static_cast<Widgets*>(user)->effects.push_back(command);
        return false;
    });
    // Clears the failing routine left by the first refusal; the check below would otherwise pass
    // on the old value. The effect stays installed, so command 5 still reaches it.
    widgets->reset();
    EXPECT_FALSE(call(tr::kSound, 0, {5}));
    EXPECT_EQ(widgets->failing_routine(), tr::kSound);
    EXPECT_EQ(effects, std::vector<std::uint32_t>{5});
    effects.clear();
    listen();
    ASSERT_TRUE(call(tr::kSound, 0, {64}));
    EXPECT_EQ(effects, std::vector<std::uint32_t>{64});

    input.buttons = 0x1000;  // left
    std::uint32_t action = 99;
    ASSERT_TRUE(call(tr::kInputAction, 0, {1}, {}, action));
    EXPECT_EQ(action, 3u);
    // The action is also written to the shared input word, not only to the result.
    EXPECT_EQ(input_word, 3u);
}

TEST_F(Widgets, OwnerInputSlotAnswersTheMenuActionOfTheTick) {
    struct Case {
        std::uint32_t buttons;
        std::uint32_t action;
    } cases[] = {{0x1, 0}, {0x8, 1}, {0x400, 2}, {0x1000, 3}, {0x800, 4}, {0x2000, 5}, {0, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        input.buttons = c.buttons;
        // The word was overwritten by the action of the case before, so it is put back. The last
        // case, with no button down, then expects 12 from a known start.
        input_word = 12;
        std::uint32_t action = 99;
        ASSERT_TRUE(widgets->owner_input_14(1, action));
        EXPECT_EQ(action, c.action);
    }
}

TEST_F(Widgets, BackdropIsByte2544OfTheStateBlock) {
    EXPECT_FALSE(widgets->backdrop());
    state[ts::kBackdrop] = 1;
    EXPECT_TRUE(widgets->backdrop());
    // One byte too short: the last index is 2,543. The bytes are all 1, so a read of a
    // neighbouring byte would answer true where an exception is expected.
    std::vector<std::uint8_t> short_block(ts::kBackdrop, 1);
    auto small = make(short_block);
    EXPECT_THROW(small->backdrop(), std::out_of_range);
    EXPECT_EQ(small->choice_list() != nullptr, true);  // 2,544 bytes still hold the choice list
    // One byte less than the choice list's place needs, which gives a null list and not an
    // exception.
    std::vector<std::uint8_t> tiny(ts::kObjectView - 1, 0);
    EXPECT_EQ(make(tiny)->choice_list(), nullptr);
}

TEST_F(Widgets, ConfigurationRunnerIsReachedOnlyOnceInstalled) {
    std::uint32_t result = 7;
    EXPECT_FALSE(widgets->configure(0x4D7E00, result));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(widgets->failing_routine(), 0x4D7E00u);

    // Without a game image the devices cannot be made, so the runner is
    // reached and fails with the devices' creation.
    platform::pc_input_testing::reset();
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    widgets->configuration(context.get(), &platform::native_pc_input_config_runner);
    EXPECT_FALSE(widgets->configure(0x4D7E00, result));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(platform::native_pc_input_stats().failures, 1u);
    // rfind with position 0 tests whether the text starts with this prefix; the rest of the
    // message is left open.
    EXPECT_EQ(platform::native_pc_input_stats().text.rfind("input 403DE0: ", 0), 0u);
    platform::pc_input_testing::reset();
}

TEST_F(Widgets, VolumeGoesThroughTheHostsCallback) {
    EXPECT_FALSE(widgets->volume(0x42FC90, 1));
    struct Seen {
        unsigned routine = 0, value = 0;
    } seen;
    // The hook answers true for one routine only. Together with the refusal before it was
    // installed, this shows that volume() passes the hook's own answer on.
    widgets->volume_hook(&seen, [](void* user, unsigned routine, unsigned value) {
        *static_cast<Seen*>(user) = {routine, value};
        return routine == 0x42EFA0;
    });
    EXPECT_TRUE(widgets->volume(0x42EFA0, 40));
    EXPECT_EQ(seen.routine, 0x42EFA0u);
    EXPECT_EQ(seen.value, 40u);
    EXPECT_FALSE(widgets->volume(0x42FC90, 1));
}

struct Steps {
    std::vector<std::pair<unsigned long, bool>> calls;
};
// The step hook gets no user pointer and its lambda captures nothing, so it finds its record
// through this global. It must be set before a step is made.
Steps* g_steps = nullptr;

TEST_F(Widgets, SettingsControlStepsTheVideoRowsAndRefusesTheGamesOwn) {
    Steps steps;
    g_steps = &steps;
    platform::FrontendSettingsHooks hooks;
    // Runs the continuation it is handed and returns that answer, so the step succeeds only if
    // what follows it does.
    hooks.step = [](unsigned long row, bool right, const std::function<bool()>& after) {
        g_steps->calls.emplace_back(row, right);
        return after();
    };
    widgets->settings(hooks);
    listen();

    // The game's own four rows come first, so page row 5 is video row 5 - 4 = 1 and page row 4 is
    // video row 0. The flag is true for a step to the right.
    EXPECT_TRUE(widgets->title_settings_control_4d86f0(5, platform::kActionRight));
    EXPECT_TRUE(widgets->title_settings_control_4d86f0(4, platform::kActionLeft));
    EXPECT_EQ(steps.calls, (std::vector<std::pair<unsigned long, bool>>{{1, true}, {0, false}}));
    EXPECT_EQ(effects, (std::vector<std::uint32_t>{0, 0}));  // the step sound, game sound 0

    // Rows 3 and 0 belong to the game. Row 4 is a video row, but up is not a step, and neither is
    // confirm on row 6.
    struct Case {
        std::uint32_t row, action;
    } refused[] = {{3, platform::kActionRight}, {0, platform::kActionLeft}, {4, platform::kActionUp},
                   {6, platform::kActionConfirm}};
    for (const Case& c : refused) {
        EXPECT_FALSE(widgets->title_settings_control_4d86f0(c.row, c.action));
        EXPECT_EQ(widgets->failing_routine(), tr::kSettingsControl);
    }
    // Still the two steps from above: a refused control never reaches the hook.
    EXPECT_EQ(steps.calls.size(), 2u);
}

TEST_F(Widgets, SettingsInitAndDisplayGoOnToTheVideoRowsBelowTheGamesFour) {
    static int shown_below, inits;  // the hooks are plain functions
    // Statics keep their values when the test is repeated in one process, so they are set here and
    // not where they are declared. -1 cannot be mistaken for a first row.
    shown_below = -1;
    inits = 0;
    platform::FrontendSettingsHooks hooks;
    hooks.init = [](FrontendTitleWidgets&) {
        ++inits;
        return false;
    };
    hooks.display = [](FrontendTitleWidgets&, int first_row) {
        shown_below = first_row;
        return true;
    };
    widgets->settings(hooks);
    EXPECT_FALSE(widgets->settings_init_4d7440());  // the video rows' answer
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(widgets->settings_display_4d60c0());
    EXPECT_EQ(shown_below, 4);
    EXPECT_EQ(driving::service_hole_count("FrontendTitleWidgets::settings_init_4d7440", "game settings rows"), 1u);
}

// Without the video rows' hooks the init and the display go on; with them,
// each answers as its hook does.
TEST_F(Widgets, SettingsInitAndDisplayAnswerAsTheirHooksOrGoOnWithoutThem) {
    // Static because a lambda without captures can still read it; the hooks then return whatever
    // the loop sets.
    static bool answer;
    answer = true;
    // Hooks left empty are not called, and both routines answer true.
    platform::FrontendSettingsHooks none;
    widgets->settings(none);
    EXPECT_TRUE(widgets->settings_init_4d7440());
    EXPECT_TRUE(widgets->settings_display_4d60c0());
    platform::FrontendSettingsHooks hooks;
    hooks.init = [](FrontendTitleWidgets&) { return answer; };
    hooks.display = [](FrontendTitleWidgets&, int) { return answer; };
    widgets->settings(hooks);
    for (const bool a : {true, false}) {
        SCOPED_TRACE(a);
        answer = a;
        EXPECT_EQ(widgets->settings_init_4d7440(), a);
        EXPECT_EQ(widgets->settings_display_4d60c0(), a);
    }
}

TEST_F(Widgets, ResetDropsTheFramesListsAndTheConfirmationButKeepsTheCallbacks) {
    listen();
    open_window();
    std::uint32_t out = 0;
    ASSERT_TRUE(widgets->invoke(tr::kConfirmDisplay, 0, out));
    widgets->confirm(2);
    // Gives reset() a failing routine to clear, as confirm(2) gives it an answer to drop.
    widgets->fail(0x1234);
    widgets->reset();
    EXPECT_TRUE(widgets->glyphs().empty());
    EXPECT_TRUE(widgets->images().empty());
    EXPECT_EQ(widgets->confirmation(), 0u);
    EXPECT_EQ(widgets->failing_routine(), 0u);
    // Shows that the callback installed before the reset is still called.
    EXPECT_TRUE(widgets->play_effect(3));
    EXPECT_EQ(effects, std::vector<std::uint32_t>{3});
}

TEST_F(Widgets, ClearEmptiesTheChoiceList) {
    platform::FrontendChoiceList* list = widgets->choice_list();
    ASSERT_NE(list, nullptr);
    std::uint32_t index = 0;
    ASSERT_TRUE(list->add_text_48db30("ROW", input_word, index));
    ASSERT_FALSE(list->item(0).data == nullptr);
    ASSERT_TRUE(widgets->clear());
    // A row that does not exist comes back as an item with null data, so this shows the row is
    // gone.
    EXPECT_TRUE(list->item(0).data == nullptr);
    // Too short a block to hold the choice list: there is nothing to clear, and clear() says so
    // with false.
    std::vector<std::uint8_t> tiny(100, 0);
    auto small = make(tiny);
    EXPECT_FALSE(small->clear());
}

}  // namespace
