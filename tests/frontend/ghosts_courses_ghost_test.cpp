// The ghost rankings board slot by slot: construct's object, init by owner
// word, and control's state machine over scripted input with the sound
// hook's log and the call log.
#include <gtest/gtest.h>

#include "tests/frontend/ghosts_courses_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::ghosts_courses_fixture;
namespace g = velora::platform::rankings::ghost;
namespace gl = velora::platform::rankings::globals;
namespace lst = velora::platform::rankings::list;
namespace cs = velora::platform::carousel;

// Runs the ghost board's slots against a scripted world and checks the bytes, globals and logs
// they leave behind. Ghost turns each slot into a call and reads fields back from the board's
// state, while World holds the owner word and the globals that the board shares with other
// screens. The owner word has to be set before init, which picks the starting item, list and
// carousel table from it, and init fails unless construct came first. Table tests build a new
// World and Ghost for each row, so no focus, page or global carries over; the others share the
// pair in GhostBoard.
constexpr std::size_t kListAt = g::kList;

struct Ghost : Board {
    using Board::Board;
    bool construct() { return run(vp::frontend_ghosts_construct_4cebf0); }
    bool init() { return run(vp::frontend_ghosts_init_4cece0); }
    bool display() { return run(vp::frontend_ghosts_display_4ce3b0); }
    bool suspend() { return run(vp::frontend_ghosts_suspend_4ce3e0); }
    bool destroy() { return run(vp::frontend_ghosts_destroy_4ce830); }
    bool step(u32& out) { return control(vp::frontend_ghosts_control_4cef30, out); }
    // One frame with these buttons; the answer must be true.
    u32 frame(u32 buttons = 0, u32 second = 0) {
        if (buttons != 0 || second != 0) press(buttons, second);
        // The expected answers are 0, 1 and 2, so a step that succeeds without writing its answer
        // leaves 0xDEAD and fails the caller's comparison.
        u32 out = 0xDEAD;
        // This is EXPECT and not ASSERT because a fatal assertion can only be used in a function
        // returning void. After a failed step the answer is still returned and the test goes on.
        EXPECT_TRUE(step(out)) << std::hex << fault_out;
        return out;
    }
    velora::driving::Bytes list() { return rk::glist(state); }
    i32 item() { return sword(g::kCarousel + cs::kCurrent); }
    i32 count() { return list().i32(lst::kCount); }
    std::uint8_t focus() { return byte(g::kFocus); }
    std::uint8_t arrows() { return list().data[lst::kArrows]; }
};

// Holds one world and one board for the tests that need a single run. GoogleTest makes a new
// fixture object for each test, so nothing here outlives its test.
class GhostBoard : public WithImage {
protected:
    // A constructed and initialised board over the owner word `word`.
    void open(u32 word) {
        world.set_owner_word(word);
        // A failing ASSERT leaves open() but not the test that called it; the test body would
        // carry on with a board that is not initialised.
        ASSERT_TRUE(board.construct());
        ASSERT_TRUE(board.init()) << std::hex << board.fault_out;
        // Construct and init make calls of their own, so the logs are emptied here and a test sees
        // just what its own frames caused.
        board.sounds.clear();
        board.log.clear();
    }
    // The world must stay declared before the board: members are initialised in declaration order,
    // and the board is built from the world.
    World world;
    Ghost board{world};
};

TEST_F(GhostBoard, ConstructBuildsTheObjectOverAnyEarlierBytes) {
    // The buffer starts 1332 bytes too long and filled with 0xAA, so the size check and the zero
    // checks below can pass only if construct resizes and clears it. The old fault word serves the
    // same end.
    board.state.buffer.assign(163740, 0xAA);
    board.state.fault = 0x1234;
    ASSERT_TRUE(board.construct());
    EXPECT_EQ(board.state.buffer.size(), 162408u);
    EXPECT_EQ(board.state.fault, 0u);
    EXPECT_EQ(board.state.constructed, 1);
    EXPECT_EQ(board.word(0), 0x5CA3B0u);
    EXPECT_EQ(board.word(4), 0u);
    EXPECT_EQ(board.word(8), 37u);
    // These three sprites, at 60, kTitle and kMarker, start with handle -1, the value the marker
    // returns to after suspend. They are also the last three that destroy resets.
    for (const std::size_t at : {std::size_t{60}, g::kTitle, g::kMarker}) {
        EXPECT_EQ(board.sword(at + vp::ui_resource::kHandle), -1) << at;
        EXPECT_EQ(board.word(at + vp::ui_resource::kPlayMode), 1u) << at;
    }
    for (const std::size_t at : {g::kText, g::kFilterText})
        EXPECT_EQ(board.word(at), vp::text_widget::kVtable) << at;
    EXPECT_EQ(board.word(kListAt + lst::kFrameTable), 0x5E70F8u);
    EXPECT_EQ(board.sword(kListAt + lst::kKind), 3);
    EXPECT_EQ(board.byte(g::kLoadKind), 6);
    EXPECT_EQ(world.global32(gl::kGhostSelected), 5);
    EXPECT_EQ(world.globals[gl::kGhostEntries], 0);
    // What construct does not build stays zero.
    for (std::size_t at = 52; at < 56; ++at) EXPECT_EQ(board.byte(at), 0) << at;
    for (std::size_t at = 656; at < 664; ++at) EXPECT_EQ(board.byte(at), 0) << at;
    for (std::size_t at = g::kTop; at < g::kText; ++at) EXPECT_EQ(board.byte(at), 0) << at;
    for (std::size_t at = g::kStepCopy; at < g::kLoadKind; ++at) EXPECT_EQ(board.byte(at), 0) << at;
}

// Before construct the slots fall into two groups. Init, control and display refuse and put their
// own address in the fault, while suspend and destroy answer true and make no logged call, so
// tearing down a board that was never built is allowed.
TEST_F(GhostBoard, SlotsBeforeConstructFailOrDoNothing) {
    // Starting from 7 shows that a refused control still writes its answer, as 0.
    u32 out = 7;
    EXPECT_FALSE(board.init());
    EXPECT_EQ(board.fault_out, 0x4CECE0u);
    EXPECT_FALSE(board.step(out));
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(board.fault_out, 0x4CEF30u);
    EXPECT_FALSE(board.display());
    EXPECT_EQ(board.fault_out, 0x4CE3B0u);
    EXPECT_EQ(board.state.fault, 0x4CE3B0u) << "the latest fault replaces the earlier";
    EXPECT_TRUE(board.suspend());
    EXPECT_TRUE(board.destroy());
    EXPECT_TRUE(board.log.empty());
}

TEST_F(GhostBoard, InitLoadsTheListByModeAndRememberedItem) {
    struct Row {
        const char* name;
        u32 word;
        i32 item;
        i32 count;
        i32 kind;
        int load_kind;   // +162405
        int entries;     // +162404 (0: not written)
        i32 selected;    // globals +36
        int ghost_flag;  // globals +15
        u32 table;       // the carousel's guest table
    };
    // Bit 0x800 of the owner word means item 0 and its absence item 1, so 0x880 opens the rankings
    // of mode 0x80 and 0x080 the ghosts. The low bits choose the carousel table: 1 and 3 both give
    // 0x5CA314. On item 0 the mode sets count and kind; on item 1 modes 0x80 and 0xA0 load the
    // same fifteen ghosts. The selected row is 5 for mode 0x40 although it has five entries, and 4
    // for mode 0xA0.
    const Row rows[] = {
        {"mode 0x80, item 0: six ranking entries", 0x880, 0, 6, 6, 6, 6, 5, 0, 0x5CA2D8},
        {"mode 0x20, item 0: six", 0x820, 0, 6, 5, 6, 6, 5, 0, 0x5CA2D8},
        {"mode 0x40, item 0: five", 0x840, 0, 5, 5, 5, 5, 5, 0, 0x5CA2D8},
        {"mode 0xA0, item 0: five, kind 5", 0x8A0, 0, 5, 5, 5, 5, 4, 0, 0x5CA2D8},
        {"mode 0x80, item 1: fifteen ghosts", 0x080, 1, 15, 1, 5, 0, 4, 1, 0x5CA2D8},
        {"mode 0xA0, item 1", 0x0A0, 1, 15, 1, 5, 0, 4, 1, 0x5CA2D8},
        {"table choice 1 uses the other carousel", 0x881, 0, 6, 6, 6, 6, 5, 0, 0x5CA314},
        {"table choice 3 too", 0x083, 1, 15, 1, 5, 0, 4, 1, 0x5CA314},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Ghost b(w);
        w.set_owner_word(r.word);
        // Both globals start at 9, so the zeros checked below must have been written by the board
        // and are not left over from a fresh world.
        w.globals[gl::kVariant] = 9;
        w.globals[gl::kCourseSet] = 9;
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init()) << std::hex << b.fault_out;
        // Construct leaves this word 0 and init makes it 83. Confirm on the carousel later
        // replaces it with the number of the next screen.
        EXPECT_EQ(b.word(4), 83u);
        EXPECT_EQ(b.item(), r.item);
        EXPECT_EQ(b.word(g::kCarousel + cs::kTable), r.table);
        EXPECT_EQ(b.count(), r.count);
        EXPECT_EQ(b.list().i32(lst::kKind), r.kind);
        EXPECT_EQ(b.byte(g::kLoadKind), r.load_kind);
        EXPECT_EQ(b.byte(g::kEntries), r.entries);
        EXPECT_EQ(w.global32(gl::kGhostSelected), r.selected);
        EXPECT_EQ(w.globals[gl::kGhostEntries], r.ghost_flag);
        EXPECT_EQ(w.globals[gl::kVariant], 0);
        EXPECT_EQ(w.globals[gl::kCourseSet], 0);
        EXPECT_EQ(b.focus(), 0);
        EXPECT_EQ(b.sword(g::kTop), 0);
        EXPECT_EQ(b.word(g::kStepCopy), std::bit_cast<u32>(1.0f));
        // The log has not been cleared since the board was made, so the single entry covers
        // construct and init together.
        const auto hints = b.logged(0x440EA0);
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].words[0], 4u);
        EXPECT_EQ(hints[0].words[1], 661u);
        EXPECT_EQ(hints[0].words[2], 0xFFFFFFFFu);
        EXPECT_EQ(hints[0].words[6], 8u);
        EXPECT_EQ(hints[0].words[7], 662u);
        // Both texts empty at their places.
        EXPECT_EQ(text_at(b, g::kText), "");
        EXPECT_EQ(b.object().f32(g::kText + 52), 60.0f);
        EXPECT_EQ(b.object().f32(g::kText + 56), 342.0f);
        EXPECT_EQ(b.object().f32(g::kFilterText + 52), 60.0f);
        EXPECT_EQ(b.object().f32(g::kFilterText + 56), 82.0f);
        EXPECT_EQ(b.word(g::kText + 0x450), 9u) << "font";
        EXPECT_EQ(b.word(g::kText + 0x474), 0xFF3F474Au) << "colour";
    }
}

// On the rankings the focus cannot leave the carousel. The same kUp on the ghost list moves it
// from 0 to 1, lights an arrow and plays a sound, so this pins the difference between the two
// items.
TEST_F(GhostBoard, OnItemZeroUpAndDownChangeNothing) {
    open(0x880);
    for (const u32 button : {kUp, kDown, kUp}) {
        EXPECT_EQ(board.frame(button), 0u);
        EXPECT_EQ(board.focus(), 0);
        EXPECT_EQ(board.arrows(), 0);
    }
    EXPECT_TRUE(board.sounds.empty());
}

TEST_F(GhostBoard, ConfirmOnAPageArrowPagesTheGhostsInStepsOfFive) {
    struct Row {
        const char* name;
        u32 word;  // item 1 without bit 0x800
        i32 top;
        std::uint8_t focus;
        i32 top_after;
        std::uint8_t arrows;
    };
    // The limit is checked on the old top, not on the new one: the lower arrow pages while top is
    // below 10, so 9 becomes 14 while 10 stays. The upper arrow needs a top of at least 5, so 5
    // becomes 0 and 4 stays. An arrow lights even when no page follows, with 1 for the lower and 2
    // for the upper.
    const Row rows[] = {
        {"lower arrow at 0", 0x080, 0, 1, 5, 1},
        {"lower arrow at 5", 0x080, 5, 1, 10, 1},
        {"lower arrow at 9 still pages", 0x080, 9, 1, 14, 1},
        {"lower arrow at 10 stops", 0x080, 10, 1, 10, 1},
        {"upper arrow at 10", 0x080, 10, 7, 5, 2},
        {"upper arrow at 5", 0x080, 5, 7, 0, 2},
        {"upper arrow at 4 stops", 0x080, 4, 7, 4, 2},
        {"upper arrow at 0 stops", 0x080, 0, 7, 0, 2},
        {"item 0: the lower arrow only lights", 0x880, 0, 1, 0, 1},
        {"item 0: the upper arrow only lights", 0x880, 5, 7, 5, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Ghost b(w);
        w.set_owner_word(r.word);
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        // Top and focus are written straight into the object to start in mid-list. This does not
        // move the rows, so they still stand where init put them, and the check below compares a
        // difference and not a place.
        b.object().puti(g::kTop, r.top);
        b.set_byte(g::kFocus, r.focus);
        const float y0 = rk::rec(b.list(), lst::kBankB, 0).f32(rk::row::kPosition + 4);
        b.sounds.clear();
        EXPECT_EQ(b.frame(kConfirm), 0u);
        EXPECT_EQ(b.sword(g::kTop), r.top_after);
        EXPECT_EQ(b.arrows(), r.arrows);
        EXPECT_EQ(b.focus(), r.focus);
        // Confirm leaves the screen only from the carousel, focus 0. On an arrow it must not raise
        // the leave flag.
        EXPECT_EQ(b.byte(g::kLeave), 0);
        EXPECT_TRUE(b.sounds.empty()) << "the ghost board pages silently";
        // A page moves every row by five rows' height.
        const float y1 = rk::rec(b.list(), lst::kBankB, 0).f32(rk::row::kTarget + 4);
        // Rows are 36 units apart and move against the page: from top 0 to 5 the target changes by
        // 5 * -36 = -180, from 10 back to 5 by +180. Where paging stops the difference is 0. The
        // new place is read from the target field, the old one from the position field.
        const float moved = static_cast<float>(r.top_after - r.top) * -36.0f;
        EXPECT_EQ(y1 - y0, moved);
    }
}

TEST_F(GhostBoard, FocusAndHighlightMovesOnTheGhostList) {
    struct Row {
        const char* name;
        std::uint8_t focus;
        i32 sel;
        i32 top;
        u32 button;
        std::uint8_t focus_after;
        i32 sel_after;
        i32 lit;  // the highlighted row afterwards, -1 for none
        std::uint8_t arrows;
        std::vector<u32> sounds;
    };
    // Focus 0 is the carousel, 1 the lower arrow, 7 the upper one, and 2 to 6 are the rows from
    // bottom to top. Focus and selection each take their own step: up from focus 3 with selection
    // 2 gives 4 and 1, while selection 0 stays 0 as focus goes from 5 to 6. Up from 1 goes to 7
    // and down from 7 to 1, passing over the rows. Moves among carousel and arrows play sound 1;
    // moves over or off the rows are silent.
    const Row rows[] = {
        {"up from the carousel", 0, 3, 0, kUp, 1, 3, -1, 1, {1}},
        {"up from the lower arrow to the upper", 1, 3, 0, kUp, 7, 3, -1, 2, {1}},
        {"up at the upper arrow", 7, 3, 0, kUp, 7, 3, -1, 0, {}},
        {"up over the rows", 3, 2, 0, kUp, 4, 1, 1, 0, {}},
        {"up at the first row keeps it", 5, 0, 0, kUp, 6, 0, 0, 0, {}},
        {"up on the next page", 3, 2, 5, kUp, 4, 1, 6, 0, {}},
        {"up from the top row to the upper arrow", 6, 0, 0, kUp, 7, 0, -1, 2, {}},
        {"down from the bottom row to the lower arrow", 2, 4, 0, kDown, 1, 4, -1, 1, {}},
        {"down from the lower arrow to the carousel", 1, 3, 0, kDown, 0, 3, -1, 0, {1}},
        {"down from the upper arrow to the lower", 7, 3, 0, kDown, 1, 3, -1, 1, {1}},
        {"down over the rows", 4, 2, 0, kDown, 3, 3, 3, 0, {}},
        {"down at the last row keeps it", 3, 4, 0, kDown, 2, 4, 4, 0, {}},
        {"down at the carousel", 0, 3, 0, kDown, 0, 3, -1, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Ghost b(w);
        w.set_owner_word(0x080);
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        b.set_byte(g::kFocus, r.focus);
        b.object().puti(g::kTop, r.top);
        // The globals are a byte array, so the selection is copied in as four bytes rather than
        // stored through a cast pointer.
        std::memcpy(w.globals.data() + gl::kGhostSelected, &r.sel, 4);
        // Setting the focus by hand lights nothing, so the starting row's flag is set here too.
        // Without it the test could not tell whether a move clears the old highlight.
        if (r.focus >= 2 && r.focus <= 6) rk::flag_row(b.list(), r.top + r.sel).puti(rk::row::kHighlight, 1);
        b.sounds.clear();
        EXPECT_EQ(b.frame(r.button), 0u);
        EXPECT_EQ(b.focus(), r.focus_after);
        EXPECT_EQ(w.global32(gl::kGhostSelected), r.sel_after);
        EXPECT_EQ(b.arrows(), r.arrows);
        EXPECT_EQ(b.sounds, r.sounds);
        // All fifteen rows are checked, so a highlight left behind on the old row is caught as
        // well. The lit row is top plus selection: with top 5 and selection 1 it is row 6.
        for (i32 i = 0; i < 15; ++i) EXPECT_EQ(highlight(b.list(), i), i == r.lit ? 1 : 0) << "row " << i;
    }
}

TEST_F(GhostBoard, TheFilterTitleFollowsThePhaseAndAnUnknownOneIsNamed) {
    struct Row {
        std::uint8_t phase;
        u32 frame;  // of the title sprite; 0: none configured
    };
    const Row rows[] = {{0, 8}, {1, 4}, {2, 3}, {3, 0}, {7, 0}, {0xFF, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.phase));
        World w;
        Ghost b(w);
        w.set_owner_word(0x080);
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        b.set_byte(kListAt + lst::kPhase, r.phase);
        // Clearing the log after init leaves only the title calls of the one frame that follows.
        b.log.clear();
        b.frame();
        const auto configured = b.logged(0x465860, g::kTitle);
        if (r.frame != 0) {
            ASSERT_EQ(configured.size(), 1u);
            EXPECT_EQ(configured[0].words[0], 0x4400DEu);
            EXPECT_EQ(configured[0].words[1], r.frame);
            EXPECT_EQ(configured[0].words[2], r.frame);
            EXPECT_EQ(configured[0].words[3], 4u);
            EXPECT_EQ(configured[0].words[5], std::bit_cast<u32>(25.0f));
            EXPECT_EQ(configured[0].words[6], std::bit_cast<u32>(-338.0f));
            EXPECT_EQ(text_at(b, g::kFilterText), "");
        } else {
            EXPECT_TRUE(configured.empty());
            EXPECT_EQ(text_at(b, g::kFilterText), "UNKNOWN FILTER");
        }
    }
}

TEST_F(GhostBoard, ActionsSixAndEightResetTheFilter) {
    for (const u32 button : {kFilter6, kFilter8}) {
        SCOPED_TRACE(button);
        World w;
        Ghost b(w);
        w.set_owner_word(0x080);
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        b.set_byte(kListAt + lst::kPhase, 5);
        // This frame puts the text up first, so the reset below starts from a board that really
        // shows the unknown filter.
        b.frame();
        EXPECT_EQ(text_at(b, g::kFilterText), "UNKNOWN FILTER");
        b.log.clear();
        b.frame(button);
        EXPECT_EQ(b.list().data[lst::kPhase], 0);
        EXPECT_EQ(b.logged(0x440EA0).size(), 1u) << "the hints are set again";
        b.log.clear();
        // The title sprite is looked for one frame after the button, with the log cleared in
        // between. By then phase 0 stands in the list and control configures the title from it
        // again.
        b.frame();
        EXPECT_EQ(b.logged(0x465860, g::kTitle).size(), 1u) << "the title sprite is back";
    }
}

TEST_F(GhostBoard, ConfirmOnTheCarouselLeavesForTheNextScreenOfItsItem) {
    struct Row {
        const char* name;
        u32 word;
        u32 move;  // a button pressed before confirm
        u32 next;
        u32 word_after;
    };
    // Confirm writes the carousel's item back into bit 0x800 and keeps the other bits: 0x080 moved
    // to item 0 becomes 0x880, and 0x881 moved to item 1 becomes 0x081, with the table choice
    // still in place. The next init reads the item from that bit.
    const Row rows[] = {
        {"item 0: the course board", 0x880, 0, 38, 0x880},
        {"item 0 sets bit 0x800", 0x080, kLeft, 38, 0x880},
        {"item 1: screen 39, bit 0x800 cleared", 0x881, kRight, 39, 0x081},
        {"item 1 keeps a clear bit clear", 0x0A0, 0, 39, 0x0A0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Ghost b(w);
        w.set_owner_word(r.word);
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        if (r.move != 0) {
            EXPECT_EQ(b.frame(r.move), 0u);
        }
        // Init has already zeroed this global, so it is set to 1 here to show that confirm clears
        // it itself.
        w.globals[gl::kVariant] = 1;
        EXPECT_EQ(b.frame(kConfirm), 0u);
        EXPECT_EQ(b.byte(g::kLeave), 1);
        EXPECT_EQ(b.word(g::kResult), 1u);
        EXPECT_EQ(b.word(4), r.next);
        EXPECT_EQ(w.owner_word(), r.word_after);
        EXPECT_EQ(w.globals[gl::kVariant], 0);
        // The frame that handles confirm still answers 0 and merely stores the result and raises
        // the flag. The caller gets the 1 on the following frame.
        EXPECT_EQ(b.frame(), 1u);
    }
}

TEST_F(GhostBoard, BackSetsBitOfItemZeroAndTheLeaveFlagFreezesControl) {
    open(0x080);
    // Init on item 1 leaves top 0 and selection 4, so row 0 + 4 is the one that back has to
    // unlight.
    rk::flag_row(board.list(), 4).puti(rk::row::kHighlight, 1);
    world.globals[gl::kGhostEntries] = 1;
    EXPECT_EQ(board.frame(kBack), 0u);
    EXPECT_EQ(world.owner_word(), 0x880u);
    EXPECT_EQ(world.globals[gl::kGhostEntries], 0);
    EXPECT_EQ(highlight(board.list(), 4), 0) << "row top + sel";
    EXPECT_EQ(board.word(g::kResult), 2u);
    // From now on control answers 2 without reading input.
    const u32 previous = world.last_action;
    // Confirm would store result 1 if it were handled, so an answer that stays 2 shows the flag is
    // tested before the input. The last action staying as it was shows the same for the input
    // step.
    for (const u32 button : {kConfirm, kRight, 0u}) {
        board.log.clear();
        EXPECT_EQ(board.frame(button), 2u);
        EXPECT_EQ(world.last_action, previous);
        // Back set the owner word for item 0, but the carousel itself still stands on item 1 until
        // init runs again.
        EXPECT_EQ(board.item(), 1);
        EXPECT_TRUE(board.logged(0x465860, g::kTitle).empty()) << "nothing past the leave flag runs";
    }
    // Suspend clears the flag; the next init starts on item 0.
    ASSERT_TRUE(board.suspend());
    EXPECT_EQ(board.byte(g::kLeave), 0);
    // Suspend keeps the object constructed, so init may follow it directly. It now finds 0x880 and
    // opens on item 0.
    ASSERT_TRUE(board.init());
    EXPECT_EQ(board.item(), 0);
    EXPECT_EQ(board.frame(), 0u);
}

TEST_F(GhostBoard, LeftAndRightSwitchBetweenRankingsAndGhosts) {
    open(0x880);
    world.globals[gl::kGhostSelected] = 5;
    // Left on item 0 does nothing.
    EXPECT_EQ(board.frame(kLeft), 0u);
    EXPECT_EQ(board.item(), 0);
    EXPECT_EQ(board.count(), 6);
    EXPECT_TRUE(board.sounds.empty());
    // Right: the fifteen ghosts.
    EXPECT_EQ(board.frame(kRight), 0u);
    EXPECT_EQ(board.item(), 1);
    EXPECT_EQ(board.count(), 15);
    EXPECT_EQ(board.list().i32(lst::kKind), 1);
    EXPECT_EQ(board.byte(g::kLoadKind), 5);
    EXPECT_EQ(world.globals[gl::kGhostEntries], 1);
    EXPECT_EQ(board.sounds, (std::vector<u32>{1}));
    // The list's own kind is 1 for ghosts, while its rows carry kind 2; the two fields are not the
    // same number.
    for (i32 i = 0; i < 15; ++i) EXPECT_EQ(rk::rec(board.list(), lst::kBankA, i).i32(rk::row::kKind), 2);
    // Right on item 1 does nothing.
    EXPECT_EQ(board.frame(kRight), 0u);
    EXPECT_EQ(board.item(), 1);
    // Left: the rankings of mode 0x80 again, six of them.
    board.sounds.clear();
    EXPECT_EQ(board.frame(kLeft), 0u);
    EXPECT_EQ(board.item(), 0);
    EXPECT_EQ(board.count(), 6);
    EXPECT_EQ(board.list().i32(lst::kKind), 6);
    EXPECT_EQ(board.byte(g::kLoadKind), 6);
    // Returning to the rankings of mode 0x80 gives selection 5, the value init gives for 0x880.
    // The ghosts use 4.
    EXPECT_EQ(world.global32(gl::kGhostSelected), 5);
    EXPECT_EQ(world.globals[gl::kGhostEntries], 0);
    EXPECT_EQ(board.sounds, (std::vector<u32>{1}));
    EXPECT_EQ(world.owner_word(), 0x880u) << "moves leave the owner word alone";
}

// The values match what init gives for 0x8A0, so switching by button and opening on item 0 must
// load the same list. Unlike mode 0x80, mode 0xA0 ends with selection 4.
TEST_F(GhostBoard, LeftInModeA0LoadsFiveOfKindFive) {
    open(0x0A0);
    ASSERT_EQ(board.item(), 1);
    EXPECT_EQ(board.frame(kLeft), 0u);
    EXPECT_EQ(board.count(), 5);
    EXPECT_EQ(board.list().i32(lst::kKind), 5);
    EXPECT_EQ(board.byte(g::kLoadKind), 5);
    EXPECT_EQ(world.global32(gl::kGhostSelected), 4);
}

TEST_F(GhostBoard, DisplayDrawsTheListAndBothTexts) {
    open(0x080);
    // Phase 3 is an unknown filter, so the frame below fills the filter text. Control writes that
    // text and display draws it, which is why a frame has to run before display.
    board.set_byte(kListAt + lst::kPhase, 3);
    board.frame();
    board.log.clear();
    ASSERT_TRUE(board.display()) << std::hex << board.fault_out;
    const auto texts = board.logged(0x48F3C0);
    // The board's own two texts come last, so they are counted from the end of the log, and
    // further text calls before them are allowed.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2].object, g::kText);
    EXPECT_EQ(texts.back().object, g::kFilterText);
    const auto& glyphs = vp::frontend_rankings_output(board.state).glyphs;
    EXPECT_FALSE(glyphs.empty());
    // Another display starts from an empty glyph list.
    const std::size_t once = glyphs.size();
    ASSERT_TRUE(board.display());
    // A glyph list that was not emptied would hold twice as many entries after the second display.
    EXPECT_EQ(vp::frontend_rankings_output(board.state).glyphs.size(), once);
}

TEST_F(GhostBoard, SuspendAndDestroyReleaseInTheirOrder) {
    open(0x880);
    board.frame();
    board.log.clear();
    ASSERT_TRUE(board.suspend());
    {
        const auto resets = board.logged(0x465250);
        // Suspend is checked from the front of the log, title before marker. Destroy below is
        // checked from the back, where the marker comes before the title and the sprite at 60 is
        // last.
        ASSERT_GE(resets.size(), 2u);
        EXPECT_EQ(resets[0].object, g::kTitle);
        EXPECT_EQ(resets[1].object, g::kMarker);
    }
    EXPECT_EQ(board.sword(g::kMarker + vp::ui_resource::kHandle), -1);
    board.log.clear();
    ASSERT_TRUE(board.destroy());
    const auto resets = board.logged(0x465250);
    ASSERT_GE(resets.size(), 3u);
    EXPECT_EQ(resets[resets.size() - 3].object, g::kMarker);
    EXPECT_EQ(resets[resets.size() - 2].object, g::kTitle);
    EXPECT_EQ(resets.back().object, 60u);
    EXPECT_EQ(resets[0].object, kListAt + lst::kFrame) << "the list frame first";
    // This flag is what puts the board back in the state before construct, in which destroy has
    // nothing to do and answers true.
    EXPECT_EQ(board.state.constructed, 0);
    EXPECT_TRUE(board.destroy()) << "a second destroy does nothing";
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
