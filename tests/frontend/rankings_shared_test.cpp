// The rankings family's shared helpers: the slot edge and the call log, the
// UI request and button-hint helpers, the plain text and the text format,
// the hint words, the unlock bits, the bank-B row heads, the board hints and
// the restoring of the selected row, the list image record and the records
// book's addressing.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>
#include <algorithm>

#include "runtime/race_services.h"
#include "tests/frontend/rankings_fixture.h"
#include "tests/support/thrown.h"

namespace {

using namespace velora::rankings_fixture;
namespace tw = velora::platform::text_widget;
namespace tf = velora::platform::text_format;
namespace pf = velora::platform;

// slot_edge runs one step, hands back its result and turns a throw into false. A step that names
// its own address through rk::fault leaves that address in both state.fault and fault_out; another
// exception leaves the slot's default, the third argument.
TEST(RankingsShared, SlotEdgeLatchesTheLatestFaultOrTheSlotDefault) {
    Rig r;
    // An older fault is already latched, so the next checks show that the newest address replaces
    // it.
    r.state.fault = 0x111111;
    // The body has no return statement, so the lambda has to state its bool result; otherwise it
    // would be deduced as void.
    EXPECT_FALSE(rk::slot_edge(r.state, r.sv, 0x4CB480, [&]() -> bool { rk::fault(0x51F280); }));
    EXPECT_EQ(r.state.fault, 0x51F280u);
    EXPECT_EQ(r.sv.fault_out, 0x51F280u);
    // The word read starts at the list's very end, so the read throws before the comparison. That
    // exception carries no address and the slot's 0x4CB480 stands in.
    EXPECT_FALSE(rk::slot_edge(r.state, r.sv, 0x4CB480, [&] { return r.list().u32(rk::list::kSize) == 0; }));
    EXPECT_EQ(r.state.fault, 0x4CB480u);
    EXPECT_EQ(r.sv.fault_out, 0x4CB480u);
    // If the view could be made, its size would be 4 and the step would return true. The expected
    // false therefore shows that a null pointer with a non-zero size is refused on construction.
    EXPECT_FALSE(rk::slot_edge(r.state, r.sv, 0x4CB300, [&] { return Bytes(nullptr, 4).size == 4; }));
    EXPECT_EQ(r.state.fault, 0x4CB300u);
    r.services();
    EXPECT_TRUE(rk::slot_edge(r.state, r.sv, 0x4CB480, [] { return true; }));
    EXPECT_EQ(r.sv.fault_out, 0u);
}

// The address a step stopped with, or 0 when it went on.
template <class Fn>
u32 stopped_at(Fn&& fn) {
    // Only rk::Fault is turned into an address. A different exception, such as std::out_of_range,
    // passes through and fails the calling test.
    try {
        fn();
    } catch (const rk::Fault& f) {
        return f.address;
    }
    return 0;
}

// A board's sound needs the UI and its play; its input mapping the input
// and the previous action, and a mapping that fails stops with the UI's
// error word, else the mapping's own address.
TEST(RankingsShared, TheBoardsSoundAndInputStopAtWhatTheyLack) {
    {
        Rig r;
        EXPECT_EQ(stopped_at([&] { rk::board_sound(r.sv, 64); }), 0u);
        EXPECT_EQ(r.sounds, std::vector<u32>{64});
        // A missing play and a missing UI stop at the same address, so a caller cannot tell the
        // two apart by it.
        r.ui.sound.play = nullptr;
        EXPECT_EQ(stopped_at([&] { rk::board_sound(r.sv, 64); }), pf::ui_routine::kSound);
        r.sv.ui = nullptr;
        EXPECT_EQ(stopped_at([&] { rk::board_sound(r.sv, 64); }), pf::ui_routine::kSound);
    }
    constexpr u32 kInputMapping = 0x48F5F0;
    // One row of the table: arrange changes a fresh rig first, then the buttons are set and the
    // object view is cut to the given bytes.
    struct Case {
        const char* name;
        void (*arrange)(Rig&);
        u32 buttons;
        std::size_t object;  // the object's bytes
        u32 stopped;
    };
    // 52 bytes are just enough for the object and 51 are one short. The short object is tried with
    // and without a UI, because the address must come out the same when there is no error word to
    // read.
    const Case cases[] = {
        {"mapped", [](Rig&) {}, 0x8, 52, 0},
        {"no input", [](Rig& r) { r.sv.input = nullptr; }, 0x8, 52, kInputMapping},
        {"no previous action", [](Rig& r) { r.sv.last_action = nullptr; }, 0x8, 52, kInputMapping},
        {"an object short of its base", [](Rig&) {}, 0x8, 51, kInputMapping},
        {"an object short of its base, no UI", [](Rig& r) { r.sv.ui = nullptr; }, 0x8, 51, kInputMapping},
        // The owner too short for the hints: the feedback's own address.
        {"the feedback refused", [](Rig& r) { r.sv.owner = Bytes(r.owner.data(), 100); }, 0x4, 52, 0x440ED0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        c.arrange(r);
        r.input.buttons = c.buttons;
        // 99 is a value the mapping is not expected to give. The assignment happens only if the
        // call returns, so a stopped case leaves it alone, and the action is compared only in the
        // mapped case.
        u32 action = 99;
        EXPECT_EQ(stopped_at([&] { action = rk::board_input_action(r.object().sub(0, c.object), r.sv, 0); }),
                  c.stopped);
        if (c.stopped == 0) {
            EXPECT_EQ(action, 1u);
        }
    }
}

// Fourteen words go in and the entry keeps twelve, so words[11] is 12, and 13 and 14 are dropped.
// A shorter call leaves the remaining words 0. The object is kept as an offset, here 300 bytes
// into the list, and a null object is kept as 0.
TEST(RankingsShared, LogEntryHoldsRoutineObjectOffsetAndTwelveWords) {
    Rig r;
    const u32 words[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    rk::log(r.sv, 0x465860, r.list().data + 300, words, 14);
    rk::log(r.sv, 0x440EA0, nullptr, {7});
    ASSERT_EQ(r.log.size(), 2u);
    EXPECT_EQ(r.log[0].routine, 0x465860u);
    EXPECT_EQ(r.log[0].object, 300u);
    EXPECT_EQ(r.log[0].words[11], 12u);
    EXPECT_EQ(r.log[1].object, 0u);
    EXPECT_EQ(r.log[1].words[0], 7u);
    EXPECT_EQ(r.log[1].words[1], 0u);
}

// Two rigs run the same construct, reset, fill and tick, one with a log and one without. Logging
// must stay a pure observer: the state buffers have to match byte for byte and each sprite group
// has to hold the same number of entries.
TEST(RankingsShared, NullLogRecordsNothingAndChangesNoRequest) {
    Rig logged, quiet;
    quiet.sv.log = nullptr;
    // The steps are asserted rather than expected, since each works on the list the one before it
    // left and a failure would make the final comparison meaningless.
    for (Rig* r : {&logged, &quiet}) {
        ASSERT_TRUE(rk::frontend_rankings_list_construct_51e080(r->list(), r->sv));
        ASSERT_TRUE(rk::frontend_rankings_list_reset_51c440(r->list(), 1, false, r->sv));
        ASSERT_TRUE(rk::frontend_rankings_list_fill_51f280(r->list(), 0, 0, false, r->sv));
        ASSERT_TRUE(rk::frontend_rankings_list_tick_51ec80(r->list(), r->sv));
    }
    EXPECT_FALSE(logged.log.empty());
    EXPECT_TRUE(quiet.log.empty());
    EXPECT_EQ(logged.state.buffer, quiet.state.buffer);
    for (u32 g = 0; g < pf::FrontendSprites::kGroups; ++g)
        EXPECT_EQ(logged.sprites->group_count(g), quiet.sprites->group_count(g)) << g;
}

TEST(RankingsShared, CallFaultsWithTheServiceErrorOrTheRoutine) {
    Rig r;
    r.construct();
    const Bytes frame = r.list().sub(rk::list::kFrame, 160);
    // A configure short of its eleven words is refused by the service.
    const u32 words[3] = {0x440023, 0, 10};
    // Starting at 7 shows that the call clears its result even when the service refuses it, so a
    // caller never reads a stale value after the fault.
    u32 out = 7;
    EXPECT_EQ(fault_of([&] { rk::call(r.sv, frame, 0x465860, words, 3, out); }), 0x465860u);
    EXPECT_EQ(out, 0u);
    // Each refusal is followed by setting the rig's services up again, which also puts back a
    // service pointer that a case has set to null.
    r.services();
    EXPECT_EQ(fault_of([&] { rk::call(r.sv, frame, 0x123456); }), 0x123456u);
    r.services();
    r.sv.ui = nullptr;
    EXPECT_EQ(fault_of([&] { rk::call(r.sv, frame, 0x465250); }), 0x465250u);
    r.services();
    // The frame takes 160 bytes. A view one byte short is reported as std::out_of_range and not as
    // an rk::Fault, so code that catches only faults will not see it.
    EXPECT_THROW(rk::call(r.sv, frame.sub(0, 159), 0x465250), std::out_of_range);
    // Logged before it is made.
    EXPECT_EQ(lines(r.log).back(), at(0x465250, rk::list::kFrame));
}

// The eight words are four pairs of button and text number, with 0xFFFFFFFF in both halves of an
// unused pair. The request is logged with no object and then shows up in the owner's hint words.
TEST(RankingsShared, LabelsSetTheOwnersButtonHints) {
    Rig r;
    rk::labels(r.sv, {4, 661, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662});
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log[0].routine, 0x440EA0u);
    EXPECT_EQ(r.log[0].object, 0u);
    EXPECT_EQ(r.log[0].words[1], 661u);
    // The first slot of hint set 0 now shows button 4 with text 661.
    EXPECT_EQ(rk::label_word(r.sv.owner, 8, 0), 4u);
    // A missing notify and a hint set out of range both stop with the routine's own address,
    // 0x440EA0.
    r.sv.notify = nullptr;
    EXPECT_EQ(fault_of([&] { rk::labels(r.sv, {4, 661, 0, 0, 0, 0, 8, 662}); }), 0x440EA0u);
    r.services();
    r.sv.owner.put32(2340, 40);  // no such hint set
    EXPECT_EQ(fault_of([&] { rk::labels(r.sv, {4, 661, 0, 0, 0, 0, 8, 662}); }), 0x440EA0u);
}

// The word at owner offset 2340 picks the hint page. Pages are 32 bytes each and start at 1308, so
// page 31 is the last one and ends at 2332, just before the page word itself.
TEST(RankingsShared, LabelWordReadsTheCurrentHintPageUpTo31) {
    Rig r;
    const Bytes owner = r.sv.owner;
    owner.put32(2340, 31);
    // The address is 1308, plus the base 8, plus four bytes for each slot, plus 32 for each page:
    // 1308 + 8 + 8 + 992 = 2316.
    owner.put32(1308 + 8 + 4 * 2 + 32 * 31, 0xCAFE);
    EXPECT_EQ(rk::label_word(owner, 8, 2), 0xCAFEu);
    // Page 32 is a fault with an address of its own, while an owner too short to hold the page
    // word throws std::out_of_range. At 2343 bytes the last byte of that word is missing.
    owner.put32(2340, 32);
    EXPECT_EQ(fault_of([&] { rk::label_word(owner, 8, 2); }), 0x4464B0u);
    EXPECT_THROW(rk::label_word(owner.sub(0, 2343), 0, 0), std::out_of_range);
}

// The text is copied as it stands, with no formatting done. A percent sign is therefore refused,
// and the refusal must come before the widget is touched: "ABC" is still there afterwards.
TEST(RankingsShared, TextPrintfCopiesAPlainTextOnly) {
    std::vector<std::uint8_t> w = velora::widget_fixture::record(tw::kSize);
    const Bytes widget(w.data(), w.size());
    rk::text_printf(widget, "", 10);
    EXPECT_EQ(widget.u16(tw::kLength), 0);
    EXPECT_EQ(widget.u16(tw::kLength + 2), 0);
    EXPECT_EQ(w[tw::kText], 0);
    // At most `length` bytes.
    rk::text_printf(widget, "ABCDEFG", 3);
    // Building the string from a bare pointer relies on the terminator, so this also checks that a
    // zero follows the third letter.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[tw::kText])), "ABC");
    EXPECT_EQ(widget.u16(tw::kLength), 3);
    EXPECT_EQ(fault_of([&] { rk::text_printf(widget, "50%", 10); }), 0x48EE80u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[tw::kText])), "ABC");
    // 1023 characters and the terminator fill 1024 bytes. One character more is refused, not cut,
    // even though the length argument of 2000 would allow it; only that argument shortens a text,
    // as with "ABCDEFG" above.
    const std::string longest(1023, 'x'), over(1024, 'x');
    rk::text_printf(widget, longest.c_str(), 2000);
    EXPECT_EQ(widget.u16(tw::kLength), 1023);
    EXPECT_EQ(w[tw::kText + 1023], 0);
    EXPECT_EQ(fault_of([&] { rk::text_printf(widget, over.c_str(), 2000); }), 0x48EE80u);
}

// The fields get values that differ from one another where they can, so a copy into the wrong
// place shows up.
TEST(RankingsShared, TextApplyFormatCopiesEveryField) {
    std::vector<std::uint8_t> w = velora::widget_fixture::record(tw::kSize);
    std::vector<std::uint8_t> f(tf::kSize, 0);
    const Bytes widget(w.data(), w.size()), format(f.data(), f.size());
    pf::frontend_text_format_construct_48d570(format);
    // Six bytes take the terminator along with the five letters; the length of 5 expected below is
    // found from it.
    std::memcpy(f.data(), "SCORE", 6);
    format.put32(tf::kFont, 9);
    format.put32(tf::kMode, 13);
    format.put32(tf::kLineLimit, 77);
    format.puti(tf::kClipX0, 10);
    format.puti(tf::kClipY0, 20);
    format.puti(tf::kClipX1, 300);
    format.puti(tf::kClipY1, 40);
    rk::put8(format, tf::kFlagByte, 0);
    format.put32(tf::kColour, 0xFF3F474A);
    format.putf(tf::kScaleX, 1.5f);
    format.putf(tf::kScaleY, 2.5f);
    format.putf(tf::kX, 316.0f);
    format.putf(tf::kY, 124.0f);
    format.put32(tf::kFlags, 0x1000);
    // The wrap byte is not a field of the format. It is cleared here so that the 1 seen later can
    // only come from applying a clip with some area, here 10 to 300 by 20 to 40.
    w[tw::kWrap] = 0;
    rk::text_apply_format(widget, format);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[tw::kText])), "SCORE");
    EXPECT_EQ(widget.u16(tw::kLength), 5);
    EXPECT_EQ(widget.u32(tw::kLineLimit), 77u);
    EXPECT_EQ(widget.i32(tw::kClipX0), 10);
    EXPECT_EQ(widget.i32(tw::kClipY1), 40);
    EXPECT_EQ(w[tw::kWrap], 1);
    EXPECT_EQ(widget.u32(tw::kFont), 9u);
    EXPECT_EQ(widget.u32(tw::kMode), 13u);
    EXPECT_EQ(widget.u32(tw::kColour), 0xFF3F474Au);
    EXPECT_EQ(widget.f32(tw::kScaleX), 1.5f);
    EXPECT_EQ(widget.f32(tw::kScaleY), 2.5f);
    EXPECT_EQ(w[tw::kFlagByte], 0);
    EXPECT_EQ(widget.f32(tw::kX), 316.0f);
    EXPECT_EQ(widget.f32(tw::kY), 124.0f);
    EXPECT_EQ(widget.u32(tw::kFlags), 0x1000u);
    // An empty clip leaves the wrap byte as it was.
    w[tw::kWrap] = 0;
    // The lower edge now equals the upper edge, 20, so the clip has no height and counts as empty.
    format.puti(tf::kClipY1, 20);
    rk::text_apply_format(widget, format);
    EXPECT_EQ(w[tw::kWrap], 0);
    // A format whose text field has no end is refused.
    std::memset(f.data(), 'A', 1024);
    EXPECT_EQ(fault_of([&] { rk::text_apply_format(widget, format); }), 0x48EE80u);
}

// Unlock bits start at byte 40 of the licence, lowest bit first. Bit 203 is in byte 40 + 203 / 8 =
// 65 at position 3, and bit 204 is at position 4, which together give 0x18.
TEST(RankingsShared, UnlockBitsAndTheEndOfTheLicence) {
    pf::LicenseRecord licence{};
    licence[65] = 0x18;  // bits 203 and 204
    EXPECT_EQ(rk::unlocked_4474e0(licence, 202), 0u);
    EXPECT_EQ(rk::unlocked_4474e0(licence, 203), 1u);
    EXPECT_EQ(rk::unlocked_4474e0(licence, 204), 1u);
    EXPECT_EQ(rk::unlocked_4474e0(licence, 205), 0u);
    // Byte 1035 is the last one, so the highest valid index is 995 * 8 + 7 = 7967. Index 7968
    // would need byte 1036 and has to fail in the array's checked access.
    licence[1035] = 0x80;
    EXPECT_EQ(rk::unlocked_4474e0(licence, (1035 - 40) * 8 + 7), 1u);
    EXPECT_EQ(velora::test_support::thrown<std::out_of_range>([&] { rk::unlocked_4474e0(licence, (1036 - 40) * 8); }),
              "array::at");
    // The largest index must also be refused and not wrap round to a low byte.
    EXPECT_THROW(rk::unlocked_4474e0(licence, 0xFFFFFFFF), std::out_of_range);
}

// The word lies at owner offset 524, low byte first, so 0x12345 puts 0x45 there. It needs 528
// bytes of owner; 527 throws.
TEST(RankingsShared, OwnerWord) {
    Rig r;
    rk::owner_word_set(r.sv.owner, 0x12345);
    EXPECT_EQ(r.owner[524], 0x45);
    EXPECT_EQ(rk::owner_word_get(r.sv.owner), 0x12345u);
    EXPECT_THROW(rk::owner_word_get(r.sv.owner.sub(0, 527)), std::out_of_range);
}

// Rows are counted from the start of bank B, and the 15 rows of bank A lie directly before it.
// Index -15 is thus bank A's first row and -16 the first index refused.
TEST(RankingsShared, FlagRowReachesBackIntoBankA) {
    Rig r;
    EXPECT_EQ(rk::flag_row(r.list(), 0).data, r.list().data + rk::list::kBankB);
    EXPECT_EQ(rk::flag_row(r.list(), -15).data, r.list().data + rk::list::kBankA);
    EXPECT_EQ(rk::flag_row(r.list(), -15).size, 56u);
    EXPECT_EQ(rk::flag_row(r.list(), 14).data, r.list().data + rk::list::kBankB + 14 * rk::row::kSize);
    EXPECT_EQ(fault_of([&] { rk::flag_row(r.list(), -16); }), 0x51F280u);
    // The list's size is checked even for row 0: one byte under 78044 is a fault, although the row
    // asked for may lie well inside the view.
    EXPECT_EQ(fault_of([&] { rk::flag_row(r.list().sub(0, 78043), 0); }), 0x51F280u);
    EXPECT_EQ(rk::flag_row(r.list().sub(0, 78044), 0).size, 56u);
}

// A board over the rig's object: the list at 64, focus byte 10, hint byte
// 11, top-row word 12, the selected-row word at globals +32.
rk::Board board_of(Rig& r) {
    // The order of the initialisers matters: focus byte, top-row word, then hint byte, so 12 comes
    // before 11.
    return rk::Board{r.object(), r.list(), 10, 12, 11, r.sv.globals.sub(32, 4)};
}

TEST(RankingsShared, BoardLabelsFollowTheHighlightAndAreSentOnlyOnAChange) {
    Rig r;
    const rk::Board b = board_of(r);
    // 0xFF is neither of the two states the byte takes, 0 without a highlight and 1 with one, so
    // the first call counts as a change and sends the labels.
    r.state.buffer[11] = 0xFF;
    rk::board_labels(b, r.sv);
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(std::vector<u32>(r.log[0].words.begin(), r.log[0].words.begin() + 8),
              (std::vector<u32>{4, 661, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662}));
    EXPECT_EQ(r.state.buffer[11], 0);
    rk::board_labels(b, r.sv);
    EXPECT_EQ(r.log.size(), 1u);
    // A highlight past row 9 does not count.
    r.row_b(10).puti(rk::row::kHighlight, 1);
    rk::board_labels(b, r.sv);
    EXPECT_EQ(r.log.size(), 1u);
    r.row_b(9).puti(rk::row::kHighlight, 1);
    rk::board_labels(b, r.sv);
    ASSERT_EQ(r.log.size(), 2u);
    // With a row highlighted the pair for button 4 and text 661 is blanked, while 8 and 662 stay.
    EXPECT_EQ(std::vector<u32>(r.log[1].words.begin(), r.log[1].words.begin() + 8),
              (std::vector<u32>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662}));
    EXPECT_EQ(r.state.buffer[11], 1);
    rk::board_labels(b, r.sv);
    EXPECT_EQ(r.log.size(), 2u);
    // Nothing at all in the mode the boards do not support.
    r.row_b(9).puti(rk::row::kHighlight, 0);
    // Clearing the highlight on row 9 would normally send the first set of labels again. Globals
    // byte 47 marks the unsupported mode and stops that, and the hint byte keeps its 1.
    r.globals[47] = 1;
    rk::board_labels(b, r.sv);
    EXPECT_EQ(r.log.size(), 2u);
    EXPECT_EQ(r.state.buffer[11], 1);
}

// One case for board_restore: the state set before the call, the arguments passed to it, and what
// must be found afterwards.
struct RestoreCase {
    const char* name;
    bool restoring;
    // unsupported goes to globals byte 47, phase into the list and focus into the board's own
    // object.
    std::uint8_t unsupported, phase, focus;
    std::int32_t kind, list_kind, top, sel;
    // Expected: focus, arrow, selected word, top word, highlighted row (-1
    // none), scrolled.
    std::uint8_t focus_after, arrow;
    std::int32_t selected, top_word, highlighted;
    bool scrolled;
};

TEST(RankingsShared, BoardRestoreBranches) {
    // These starting values are not results of any branch, so finding them afterwards means that
    // the branch wrote nothing there.
    constexpr std::uint8_t kArrowBefore = 9;
    constexpr std::int32_t kSelBefore = 77, kTopBefore = 99;
    // Where a row is restored, the highlight falls on top plus selected: top 2 and selected 1 mark
    // row 3. On an arrow no row is marked; the lower arrow sets arrow 1 and selected 5, the upper
    // one arrow 2 and selected 0. List kind 5 differs when restoring: top becomes 0 and an arrow
    // position moves to a real row, 4 or 0, with focus 1 or 5.
    const RestoreCase cases[] = {
        {"plain, unsupported mode: cleared", false, 1, 0, 3, 0, 0, 2, 1, 0, 0, 5, kTopBefore, -1, false},
        {"plain, phase 2: nothing", false, 0, 2, 3, 0, 0, 2, 1, 3, kArrowBefore, kSelBefore, kTopBefore, -1, false},
        {"plain, focus 0: nothing", false, 0, 0, 0, 0, 0, 2, 1, 0, kArrowBefore, kSelBefore, kTopBefore, -1, false},
        {"plain, kind 1 upper arrow", false, 0, 3, 7, 1, 1, 2, 1, 7, 2, 0, 2, -1, false},
        {"plain, kind 1 lower arrow", false, 0, 0, 1, 1, 1, 2, 1, 1, 1, 5, 2, -1, false},
        {"plain, a row", false, 0, 0, 3, 0, 1, 2, 1, 3, kArrowBefore, 1, 2, 3, false},
        {"restoring, unsupported mode in phase 0: cleared", true, 1, 0, 3, 0, 0, 2, 1, 0, 0, 5, kTopBefore, -1, false},
        {"restoring, unsupported mode in phase 3: a row", true, 1, 3, 3, 0, 0, 2, 1, 3, kArrowBefore, 1, 2, 3, false},
        {"restoring, phase 1: nothing", true, 0, 1, 3, 0, 0, 2, 1, 3, kArrowBefore, kSelBefore, kTopBefore, -1, false},
        {"restoring, focus 0: nothing", true, 0, 3, 0, 1, 1, 2, 1, 0, kArrowBefore, kSelBefore, kTopBefore, -1, false},
        {"restoring, kind 1 on list kind 6", true, 0, 0, 3, 1, 6, 2, 1, 0, 0, kSelBefore, kTopBefore, -1, false},
        {"restoring, kind 1 lower arrow", true, 0, 0, 1, 1, 1, 2, 1, 1, 1, 5, 2, -1, true},
        {"restoring, kind 1 upper arrow", true, 0, 3, 7, 1, 1, 2, 1, 7, 2, 0, 2, -1, true},
        {"restoring, kind 1 on list kind 5, lower arrow", true, 0, 0, 1, 1, 5, 2, 1, 1, kArrowBefore, 4, 0, 4, false},
        {"restoring, kind 1 on list kind 5, upper arrow", true, 0, 0, 7, 1, 5, 2, 1, 5, kArrowBefore, 0, 0, 0, false},
        {"restoring, kind 1 on list kind 5, a row", true, 0, 0, 3, 1, 5, 2, 1, 3, kArrowBefore, 1, 0, 1, false},
        {"restoring, kind 1 on list kind 1, a row", true, 0, 0, 3, 1, 1, 1, 2, 3, kArrowBefore, 2, 1, 3, true},
        {"restoring, kind 1 on list kind 0", true, 0, 0, 3, 1, 0, 1, 2, 3, kArrowBefore, 2, 1, 3, false},
        {"restoring, kind 6 at row 5 of list kind 5", true, 0, 0, 3, 6, 5, 0, 5, 1, kArrowBefore, 4, 0, 4, false},
        {"restoring, kind 6 on list kind 1", true, 0, 0, 3, 6, 1, 0, 5, 0, 0, kSelBefore, kTopBefore, -1, false},
        {"restoring, kind 6 on list kind 0", true, 0, 0, 3, 6, 0, 1, 2, 3, kArrowBefore, 2, 1, 3, false},
        {"restoring, kind 2", true, 0, 3, 3, 2, 1, 1, 2, 3, kArrowBefore, 2, 1, 3, false},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.construct();
        const Bytes l = r.list();
        // One shown row 0 at y = -100 tells whether the list was scrolled.
        l.puti(rk::list::kCount, 1);
        r.put_row(rk::list::kBankB, 0, 1, {114, 0, 36, 38, 64, 67, 92, 92});
        l.puti(rk::list::kKind, c.list_kind);
        rk::put8(l, rk::list::kPhase, c.phase);
        rk::put8(l, rk::list::kArrows, kArrowBefore);
        r.globals[47] = c.unsupported;
        const rk::Board b = board_of(r);
        r.state.buffer[10] = c.focus;
        b.selected.puti(0, kSelBefore);
        r.object().puti(12, kTopBefore);
        rk::board_restore(b, r.sv, c.restoring, c.top, c.sel, c.kind);
        EXPECT_EQ(r.state.buffer[10], c.focus_after);
        EXPECT_EQ(rk::get8(l, rk::list::kArrows), c.arrow);
        EXPECT_EQ(b.selected.i32(0), c.selected);
        EXPECT_EQ(r.object().i32(12), c.top_word);
        // All 15 rows of bank B are checked, so a highlight left on a second row fails the case
        // too.
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(r.row_b(i).i32(rk::row::kHighlight), i == c.highlighted ? 1 : 0) << i;
        // A scroll moves the row up by 36 for each row of top: from -100 to -172 for top 2, or to
        // -136 for top 1.
        EXPECT_EQ(r.row_b(0).f32(rk::row::kPosition + 4), c.scrolled ? -100.0f - 36.0f * c.top : -100.0f);
    }
}

TEST(RankingsShared, BoardHighlightSkipsTheRowAfterAScroll) {
    Rig r;
    const rk::Board b = board_of(r);
    // The arguments after the flag are the selected row and the top row, so the row concerned is 2
    // + 3 = 5. With the flag set only the highlight is left out; the selected word and the top
    // word are written either way.
    rk::board_highlight(b, true, 2, 3);
    EXPECT_EQ(r.row_b(5).i32(rk::row::kHighlight), 0);
    EXPECT_EQ(b.selected.i32(0), 2);
    EXPECT_EQ(r.object().i32(12), 3);
    rk::board_highlight(b, false, 2, 3);
    EXPECT_EQ(r.row_b(5).i32(rk::row::kHighlight), 1);
    rk::board_put(r.object(), 20, 0xABCD);
    EXPECT_EQ(r.object().u32(20), 0xABCDu);
}

TEST(RankingsShared, TopPlusSelectedRowIsFormedWithoutWrapping) {
    // Top and selected row come from the game's words; their sum is taken in
    // 64 bits, so a pair that would wrap to row -2 (bank A) is refused and
    // leaves every row as it was.
    constexpr std::int32_t kMax = 0x7FFFFFFF;
    // The first pair is the telling one: in 32 bits it wraps to -2, which flag_row would accept as
    // a row of bank A. The lowest value is written as a subtraction because 2147483648 does not
    // fit a signed 32-bit word.
    const std::int32_t pairs[][2] = {{kMax, kMax}, {kMax, 1}, {-0x7FFFFFFF - 1, -1}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::to_string(p[0]) + " + " + std::to_string(p[1]));
        Rig r;
        // The list's bytes are copied before the call, so the comparison also catches a write made
        // before the fault is raised.
        const std::vector<std::uint8_t> before(r.list().data, r.list().data + r.list().size);
        const rk::Board b = board_of(r);
        EXPECT_EQ(fault_of([&] { rk::board_highlight(b, false, p[1], p[0]); }), 0x51F280u);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), r.list().data));
    }
    Rig r;
    // The low 32 bits of these indices are zero. Narrowing them before the range check would turn
    // both into row 0, a valid row.
    EXPECT_EQ(fault_of([&] { rk::flag_row(r.list(), std::int64_t{1} << 40); }), 0x51F280u);
    EXPECT_EQ(fault_of([&] { rk::flag_row(r.list(), std::int64_t{-1} << 40); }), 0x51F280u);
}

// The record is copied out as 40 raw bytes and read by offset, which pins the layout as well as
// the values. The routine's address comes first, the image at 8, the position at 16 and 20, and
// the layer as a float at 36.
TEST(RankingsShared, ListImageIsOneDeferredImageCall) {
    const pf::FrontendListImage image = pf::frontend_list_image_42d280(0x4405E6, 248, -3);
    std::uint8_t raw[40];
    std::memcpy(raw, &image, 40);
    const Bytes v(raw, 40);
    EXPECT_EQ(v.u32(0), 0x42D280u);
    EXPECT_EQ(v.u32(4), 0u);
    EXPECT_EQ(v.u32(8), 0x4405E6u);
    EXPECT_EQ(v.i32(12), -1);
    EXPECT_EQ(v.i32(16), 248);
    EXPECT_EQ(v.i32(20), -3);
    EXPECT_EQ(v.u32(24), 0u);
    EXPECT_EQ(v.u32(28), 0u);
    EXPECT_EQ(v.u32(32), 0u);
    EXPECT_EQ(v.f32(36), 10.0f);
    EXPECT_EQ(image.layer(), 10.0f);
}

// The first request creates the output and later ones return the same object, so a reference stays
// good across calls. Clearing empties the images and glyphs but leaves the text lines as they are.
TEST(RankingsShared, OutputIsMadeOnFirstUseAndCleared) {
    pf::FrontendRankings state;
    pf::FrontendRankingsOutput& out = pf::frontend_rankings_output(state);
    EXPECT_EQ(&pf::frontend_rankings_output(state), &out);
    out.images.push_back(pf::frontend_list_image_42d280(1, 2, 3));
    out.glyphs.emplace_back();
    out.lines[0][0] = 'A';
    pf::frontend_rankings_clear_output(state);
    EXPECT_TRUE(out.images.empty());
    EXPECT_TRUE(out.glyphs.empty());
    EXPECT_EQ(out.lines[0][0], 'A');
    pf::FrontendRankings fresh;
    pf::frontend_rankings_clear_output(fresh);
    // Clearing a state that has no output yet must not create one.
    EXPECT_EQ(fresh.output, nullptr);
}

TEST(RankingsShared, RecordsBookAddresses) {
    struct Case {
        u32 got, want;
    };
    // Records are 16 bytes apart. In the first bank of 4f3810 the indices (1, 2, 3) give record 50
    // + 20 + 3 = 73. From a first index of 2 the base changes to 0x84FE80 and the second index no
    // longer counts: (2, 9, 0) and (2, 0, 0) both give the base itself.
    const Case cases[] = {
        {pf::sp_record_4f3810(0, 0, 0), 0x84DF40},
        {pf::sp_record_4f3810(1, 2, 3), 0x84DF40 + 16 * (3 + 20 + 50)},
        {pf::sp_record_4f3810(2, 9, 0), 0x84FE80},
        {pf::sp_record_4f3810(3, 0, 4), 0x84FE80 + 16 * 14},
        {pf::sp_record_4f3870(0, 0, 0, 0, 0), 0x84E580},
        {pf::sp_record_4f3870(1, 1, 0, 2, 3), 0x84E580 + 16 * (3 + 10 * (5 * 6 + 2))},
        {pf::sp_record_4f3870(2, 0, 0, 7, 1), 0x84FFC0 + 16 * 1},
        {pf::sp_record_4f3870(3, 1, 1, 0, 0), 0x84FFC0 + 16 * 10 * 7},
        {pf::sp_record_4f3910(0, 0, 0), 0x8504C0},
        {pf::sp_record_4f3910(1, 2, 3), 0x8504C0 + 16 * 73},
        // Indices below the base wrap as the game's 32-bit words do.
        {pf::sp_record_4f3810(2, 0, 0) - 0x84FE80, 0},
        {pf::sp_record_4f3870(2, 0, -4, 0, 0), 0x84FFC0u - 16u * 10u * 4u},
    };
    // The index is printed with a failure, since the two addresses alone would not tell which case
    // went wrong.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

}  // namespace
