// The rankings board (class 36) slot by slot: the object it builds, what
// init loads for each mode and carousel item, the control's state machine
// under scripted input (confirm by mode, locked items, the carousel ends,
// the page arrows and paging of mode 1, back, the filter actions, the leave
// flag), the paths it refuses with their addresses, and the release slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_rankings_rankings_modes.h"
#include "tests/frontend/ranking_boards_fixture.h"

namespace {

using namespace velora::ranking_boards_fixture;
namespace rb = velora::platform::rankings::rb;
namespace pfl = velora::platform;

// These offsets count from the start of the board's buffer: the list sits inside the board, so its
// own field offsets are shifted by rb::kList. Pass them to byte() and int_at(), not to a view of
// the list alone.
constexpr std::size_t kArrows = rb::kList + rk::list::kArrows;  // object +156,760
constexpr std::size_t kPhase = rb::kList + rk::list::kPhase;    // object +156,761
// Not to be mixed up with rb::kListKind, the word at +163,736. This one is the list's own kind
// field, which construct leaves at 3 and each reset rewrites. The two can differ: after a move
// onto item 2 in mode 1 this one holds 1 and rb::kListKind holds 5.
constexpr std::size_t kListKind = rb::kList + rk::list::kKind;
constexpr std::size_t kCount = rb::kList + rk::list::kCount;

// Owner words of the ranking modes.
constexpr u32 mode(u32 m) { return m << 5; }

// Wraps the slot functions around one state and one set of globals, so a test can run construct,
// init, control and the release slots in sequence on the same object. Each wrapper calls
// services() afresh; a test that alters a pointer in `sv` has to call the slot function itself.
struct Board : Rig {
    // Control answers 0, 1 or 2 in these tests, so the all-ones start value exposes a path that
    // returns without writing its answer.
    u32 out = 0xFFFFFFFF;

    bool construct() { return pfl::frontend_rankings_construct_4cb300(state, services()); }
    bool init() { return pfl::frontend_rankings_init_4caf80(state, services()); }
    bool control(u32 buttons) {
        out = 0xFFFFFFFF;
        return pfl::frontend_rankings_control_4cb480(state, services(buttons), out);
    }
    bool display() { return pfl::frontend_rankings_display_4cc390(state, services()); }
    bool suspend() { return pfl::frontend_rankings_suspend_4ca6f0(state, services()); }
    bool destroy() { return pfl::frontend_rankings_destroy_4caeb0(state, services()); }

    // Construct and init with the owner word `w`; the log and sounds start
    // empty afterwards.
    void open(u32 w) {
        // The owner word goes in before construct, because construct derives the list kind and the
        // selected row from the mode bits and init then reads the category bits.
        set_owner_word(w);
        // A failed ASSERT returns from open() only, not from the calling test, so the test body
        // carries on with a half-built board. The printed fault address then tells which step
        // refused.
        ASSERT_TRUE(construct()) << std::hex << state.fault;
        ASSERT_TRUE(init()) << std::hex << state.fault;
        log.clear();
        sounds.clear();
    }
    // One control frame that must succeed; answers `out`.
    u32 frame(u32 buttons) {
        // EXPECT rather than ASSERT, since this helper has a return value and gtest's fatal checks
        // need a void function.
        EXPECT_TRUE(control(buttons)) << std::hex << "fault 0x" << state.fault;
        return out;
    }

    std::int32_t item() { return int_at(rb::kItem); }
    int focus() { return byte(rb::kFocus); }
    int arrows() { return byte(kArrows); }
    std::int32_t top() { return int_at(rb::kTop); }
    std::int32_t rows() { return int_at(kCount); }
    // The category is the low two bits and the mode starts at bit 5. Example: mode(1) | 2 is 0x22,
    // which reads back as category 2.
    u32 category() { return owner_word() & 3; }
    // A list reset clears every row's highlight: bank-A row 14, which no
    // load fills, shows whether one ran since `mark_list`.
    void mark_list() { object().sub(rb::kList + rk::list::kBankA + rk::row::kSize * 14, rk::row::kSize).puti(rk::row::kHighlight, 1); }
    // Only meaningful after mark_list(): a highlight that was never set also reads 0 and would
    // look like a reset.
    bool list_reset() {
        return object().sub(rb::kList + rk::list::kBankA + rk::row::kSize * 14, rk::row::kSize).i32(rk::row::kHighlight) == 0;
    }
    // The index is the row's absolute place in the bank, not its place on the visible page. With
    // the list scrolled to top 5, the first visible row is row_b(5).
    Bytes row_b(int i) {
        return object().sub(rb::kList + rk::list::kBankB + rk::row::kSize * static_cast<std::size_t>(i), rk::row::kSize);
    }
};

// ---------------------------------------------------------------------------
// Construct

TEST(RankingsBoard, ConstructBuildsTheGameObjectInItsLayout) {
    Board b;
    // Stale values are planted in the fault and in the ghost entries byte, so the zeros checked
    // below show that construct clears them.
    b.state.fault = 0x1234;
    b.globals[g::kGhostEntries] = 1;
    ASSERT_TRUE(b.construct());
    EXPECT_EQ(b.state.fault, 0u);
    EXPECT_EQ(b.state.constructed, 1);
    // The word at +163,736 is the last one of the object: 163,736 + 4 gives this size.
    EXPECT_EQ(b.state.buffer.size(), 163740u) << "the runtime's size, never resized";
    EXPECT_EQ(b.word(0), 0x5CA074u);
    EXPECT_EQ(b.word(8), 36u);
    EXPECT_EQ(b.last_action, 12u) << "the base and the widgets reset the previous action";
    EXPECT_EQ(b.globals[g::kGhostEntries], 0);

    // The embedded UI resources hold no sprite.
    for (std::size_t at : {rb::kCarousel + 4, rb::kTitle, rb::kLock, rb::kMarker}) EXPECT_EQ(b.handle(at), -1) << at;

    // The text widgets and the list are what their constructors build.
    std::vector<std::uint8_t> widget(pfl::text_widget::kSize, 0);
    u32 previous = 0;
    // The reference bytes come from running the widget's own constructor on a zeroed buffer, so
    // this test checks that the board embeds a properly built widget without spelling out the
    // widget's fields.
    ASSERT_TRUE(pfl::title_widget_construct_48e590(Bytes(widget.data(), widget.size()), previous));
    for (std::size_t at : {rb::kText, rb::kTextSpare, rb::kFilterText})
        EXPECT_EQ(0, std::memcmp(b.state.buffer.data() + at, widget.data(), widget.size())) << at;
    // A second rig supplies the services for the reference list, so building it does not go
    // through the board under test.
    Rig reference;
    std::vector<std::uint8_t> list(rk::list::kSize, 0);
    ASSERT_TRUE(rk::frontend_rankings_list_construct_51e080(Bytes(list.data(), list.size()), reference.services()));
    EXPECT_EQ(0, std::memcmp(b.state.buffer.data() + rb::kList, list.data(), list.size()));
    EXPECT_EQ(b.word(rb::kList + rk::list::kFrameTable), 0x5E70F8u);
    EXPECT_EQ(b.int_at(kListKind), 3);

    // Every byte outside the parts above and the words below stays zero.
    struct Range {
        std::size_t begin, end;
    };
    // Half-open byte ranges that construct may fill. The list kind gets a single byte because its
    // value, 5 or 6, fits there; a nonzero byte in the rest of that word counts as stray. A new
    // field set by construct needs a range here.
    const Range written[] = {{0, 12},          {rb::kCarousel + 4, rb::kCarousel + 164}, {rb::kTitle, rb::kHints},
                             {rb::kList, rb::kListEnd}, {rb::kText, rb::kStep},         {rb::kRows, rb::kRows + 4},
                             {rb::kListKind, rb::kListKind + 1}};
    std::size_t stray = 0;
    for (std::size_t i = 0; i < b.state.buffer.size(); ++i) {
        bool inside = false;
        for (const Range& r : written) inside = inside || (i >= r.begin && i < r.end);
        if (!inside && b.state.buffer[i] != 0) ++stray;
    }
    EXPECT_EQ(stray, 0u);
    EXPECT_EQ(b.int_at(rb::kRows), 5);
}

TEST(RankingsBoard, ConstructChoosesTheListKindAndSelectedRowByMode) {
    struct Row {
        u32 owner;
        int kind;         // +163,736
        std::int32_t sel;  // globals +32
    };
    // In each row the selected row is the list kind minus one, the zero-based last row: kind 6
    // gives 5 and kind 5 gives 4. The final case sets bits 0, 1 and 11 next to mode 5 and must
    // match plain mode 5.
    const Row rows[] = {
        {mode(0), 6, 5}, {mode(1), 6, 5}, {mode(2), 5, 4}, {mode(3), 5, 4},
        {mode(4), 6, 5}, {mode(5), 5, 4}, {mode(6), 6, 5}, {mode(7), 6, 5},
        {mode(5) | 0x803, 5, 4},  // the category and bit 11 do not count
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.owner);
        Board b;
        b.set_owner_word(r.owner);
        // Dirties the second byte of the list kind word. If construct stored one byte only, the
        // word would read 0xEE06 or 0xEE05 instead of 6 or 5.
        b.set_byte(rb::kListKind + 1, 0xEE);
        ASSERT_TRUE(b.construct());
        EXPECT_EQ(b.word(rb::kListKind), static_cast<u32>(r.kind)) << "upper bytes cleared";
        EXPECT_EQ(b.global_int(g::kSelected), r.sel);
        EXPECT_EQ(b.owner_word(), r.owner) << "construct only reads the owner word";
    }
}

// ---------------------------------------------------------------------------
// Init

TEST(RankingsBoard, InitPicksTheCarouselItemAndLoadsTheRows) {
    struct Row {
        const char* name;
        u32 owner;
        u32 table;            // guest address the carousel records
        std::int32_t item;
        u32 owner_after;
        std::int32_t count;   // rows added
        std::int32_t kind;    // list kind of the reset
        std::int32_t six;     // +163,732
    };
    // Mode 1 has four items but keeps only bit 0 of the category after init: 0x22 opens item 2 and
    // becomes 0x20, 0x23 opens item 3 and becomes 0x21. Mode 2 has two items, so 0x43 falls back
    // to item 0 and the word stays as it was. The last column is not the row count: ten loaded
    // rows go with 5.
    const Row rows[] = {
        {"mode 1, category 0: five ranking rows and the sixth", mode(1), 0x5C9F98, 0, mode(1), 6, 6, 6},
        {"mode 1, category 1", mode(1) | 1, 0x5C9F98, 1, mode(1) | 1, 6, 6, 6},
        {"mode 1 selects item 2 and drops bit 1", mode(1) | 2, 0x5C9F98, 2, mode(1), 10, 6, 5},
        {"mode 1, item 3", mode(1) | 3, 0x5C9F98, 3, mode(1) | 1, 10, 6, 5},
        {"mode 2, category 1", mode(2) | 1, 0x5C9F58, 1, mode(2) | 1, 5, 5, 5},
        {"mode 2, bit 1 keeps the default item", mode(2) | 3, 0x5C9F58, 0, mode(2) | 3, 5, 5, 5},
        {"mode 4 adds the sixth row", mode(4), 0x5C9F58, 0, mode(4), 6, 6, 6},
        {"mode 5", mode(5) | 1, 0x5C9F58, 1, mode(5) | 1, 5, 5, 5},
        {"mode 0", mode(0), 0x5C9F58, 0, mode(0), 5, 6, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Board b;
        // A nonzero course set is planted so that the zero expected after init proves a write.
        b.globals[g::kCourseSet] = 3;
        b.set_owner_word(r.owner);
        // Construct and init are called directly instead of through open(), which would clear the
        // log that the hint check below needs.
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init()) << std::hex << b.state.fault;
        EXPECT_EQ(b.word(rb::kCarousel), r.table);
        EXPECT_EQ(b.item(), r.item);
        EXPECT_EQ(b.owner_word(), r.owner_after);
        EXPECT_EQ(b.rows(), r.count);
        EXPECT_EQ(b.int_at(kListKind), r.kind);
        EXPECT_EQ(b.int_at(rb::kRows), r.six);
        EXPECT_EQ(b.word(rb::kNext), 83u);
        EXPECT_EQ(b.word(rb::kStep), fbits(1.0f));
        EXPECT_EQ(b.byte(kPhase), 0);
        EXPECT_EQ(b.top(), 0);
        EXPECT_EQ(b.globals[g::kCourseSet], 0);
        // The variant flag is 1 just for the ten-row lists, which in this table are items 2 and 3
        // of mode 1.
        EXPECT_EQ(b.globals[g::kVariant], r.count == 10 ? 1 : 0);
        EXPECT_EQ(b.text(rb::kText), "");
        EXPECT_EQ(b.object().f32(rb::kText + pfl::text_widget::kX), 60.0f);
        EXPECT_EQ(b.object().f32(rb::kText + pfl::text_widget::kY), 342.0f);
        EXPECT_EQ(b.object().f32(rb::kFilterText + pfl::text_widget::kY), 82.0f);
        // The hints with confirm and back went out.
        const auto hints = b.logged(0x440EA0);
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].words[0], 4u);
        EXPECT_EQ(hints[0].words[1], 661u);
        EXPECT_EQ(hints[0].words[7], 662u);
    }
}

// ---------------------------------------------------------------------------
// Control: the carousel

TEST(RankingsBoard, ConfirmOnTheCarouselByModeAndLock) {
    struct Row {
        const char* name;
        u32 owner;
        u32 unlocked;          // licence bit set before the frame, 0 for none
        bool leaves;
        u32 next;              // +4
        u32 owner_after;
        std::vector<u32> sounds;
    };
    // The licence bits run crosswise to the items: bit 204 opens item 2 and bit 203 opens item 3.
    // Init has already reduced 0x22 to 0x20, so an accepted choice writes the item back as
    // category (0x20 to 0x22), while a refused one stores category 1 (0x20 to 0x21). Modes 4 and 5
    // also gain 0x800.
    const Row rows[] = {
        {"mode 1 item 0", mode(1), 0, true, 10, mode(1), {64}},
        {"mode 1 item 1", mode(1) | 1, 0, true, 10, mode(1) | 1, {64}},
        {"mode 1 item 2 locked: refusal, category 1", mode(1) | 2, 0, false, 83, mode(1) | 1, {3}},
        {"mode 1 item 2 unlocked by bit 204", mode(1) | 2, 204, true, 10, mode(1) | 2, {64}},
        {"mode 1 item 2 is not unlocked by bit 203", mode(1) | 2, 203, false, 83, mode(1) | 1, {3}},
        {"mode 1 item 3 locked", mode(1) | 3, 204, false, 83, mode(1) | 1, {3}},
        {"mode 1 item 3 unlocked by bit 203", mode(1) | 3, 203, true, 10, mode(1) | 3, {64}},
        {"mode 2 item 1", mode(2) | 1, 0, true, 10, mode(2) | 1, {64}},
        {"mode 3 item 0", mode(3), 0, true, 10, mode(3), {64}},
        {"mode 4 leaves for the ghosts with bit 11", mode(4), 0, true, 37, mode(4) | 0x800, {64}},
        {"mode 5 item 1", mode(5) | 1, 0, true, 37, mode(5) | 0x801, {64}},
        {"mode 6 leaves for the records screen", mode(6) | 1, 0, true, 43, mode(6) | 1, {64}},
        {"mode 0 only keeps the category", mode(0) | 1, 0, false, 83, mode(0) | 1, {}},
        {"mode 7 item 0", mode(7), 0, false, 83, mode(7), {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Board b;
        b.open(r.owner);
        // The bit is set after init, so the confirm frame itself has to read the licence; a lock
        // state remembered from init would fail the unlocked rows.
        if (r.unlocked != 0) b.unlock(r.unlocked);
        // Leaving takes two frames. The confirm frame stores the result and raises the leave flag
        // but answers 0; the following frame finds the flag and hands out the stored result, which
        // the idle frame at the end of the loop checks.
        EXPECT_EQ(b.frame(kConfirm), 0u) << "the choice frame still answers 0";
        EXPECT_EQ(b.byte(rb::kLeave), r.leaves ? 1 : 0);
        EXPECT_EQ(b.word(rb::kNext), r.next);
        EXPECT_EQ(b.word(rb::kResult), r.leaves ? 1u : 0u);
        EXPECT_EQ(b.owner_word(), r.owner_after);
        EXPECT_EQ(b.sounds, r.sounds);
        EXPECT_EQ(b.frame(kIdle), r.leaves ? 1u : 0u);
    }
}

TEST(RankingsBoard, TheLockMarkerShowsOnALockedItem) {
    struct Row {
        const char* name;
        u32 owner;
        u32 unlocked;
        bool shown;
    };
    const Row rows[] = {
        {"item 2 locked", mode(1) | 2, 0, true},
        {"item 2 unlocked", mode(1) | 2, 204, false},
        {"item 3 locked", mode(1) | 3, 0, true},
        {"item 3 unlocked", mode(1) | 3, 203, false},
        {"item 1 never", mode(1) | 1, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Board b;
        b.open(r.owner);
        if (r.unlocked != 0) b.unlock(r.unlocked);
        b.frame(kIdle);
        // A handle of -1 means that no sprite is held. It takes one control frame to show the
        // marker, so the idle frame above has to run first.
        EXPECT_EQ(b.handle(rb::kLock) != -1, r.shown);
        if (r.shown) {
            // Other sprites are configured through the same logged call, so the entries are
            // searched for the one whose object is the lock. Since open() emptied the log, a match
            // must come from the idle frame.
            const auto configured = b.logged(0x465860);
            bool found = false;
            for (const rk::LogEntry& e : configured)
                found = found || (e.object == rb::kLock && e.words[0] == 0x440047 && e.words[1] == 5 &&
                                  e.words[5] == fbits(-363.0f) && e.words[6] == fbits(-206.0f));
            EXPECT_TRUE(found);
        }
    }
}

TEST(RankingsBoard, CarouselEndsAndMoves) {
    struct Row {
        const char* name;
        u32 owner;
        u32 button;
        std::int32_t item_after;
        u32 category_after;
        bool moved;  // sound 1 and the rows reloaded
        std::int32_t rows_after;
    };
    // The carousel stops at its ends and does not wrap: the last item is 1 in mode 2 and 3 in mode
    // 1. The category after a move is the item's lowest bit, so item 2 gives 0 and item 3 gives 1.
    const Row rows[] = {
        {"left on item 0", mode(2), kLeft, 0, 0, false, 5},
        {"right on item 1 of two", mode(2) | 1, kRight, 1, 1, false, 5},
        {"right on item 3 of mode 1", mode(1) | 3, kRight, 3, 1, false, 10},
        {"right from item 0", mode(2), kRight, 1, 1, true, 5},
        {"left from item 1", mode(2) | 1, kLeft, 0, 0, true, 5},
        {"mode 1 right onto item 2: ten rows, category 0", mode(1) | 1, kRight, 2, 0, true, 10},
        {"mode 1 left onto item 1: five ranking rows and the sixth", mode(1) | 2, kLeft, 1, 1, true, 6},
        {"mode 1 right onto item 3: category 1", mode(1) | 2, kRight, 3, 1, true, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Board b;
        b.open(r.owner);
        // The mark has to follow open(), because init resets the list and would wipe it.
        b.mark_list();
        EXPECT_EQ(b.frame(r.button), 0u);
        EXPECT_EQ(b.item(), r.item_after);
        EXPECT_EQ(b.category(), r.category_after);
        EXPECT_EQ(b.sounds, r.moved ? std::vector<u32>{1} : std::vector<u32>{});
        EXPECT_EQ(b.rows(), r.rows_after);
        // A refused move at either end must leave the rows alone, so the planted highlight
        // survives there and vanishes only when the item changed.
        EXPECT_EQ(b.list_reset(), r.moved) << "a move resets the list";
        if (r.moved) {
            EXPECT_EQ(b.top(), 0);
            EXPECT_EQ(b.text(rb::kText), "");
        }
    }
}

TEST(RankingsBoard, AMoveInModeOneSwitchesBetweenRankingAndTenRowLists) {
    Board b;
    b.open(mode(1) | 1);
    ASSERT_EQ(b.frame(kRight), 0u);
    EXPECT_EQ(b.item(), 2);
    // The move rewrites the list kind word and the selected row that construct had chosen from the
    // mode: mode 1 starts with 6 and 5, the ten-row list takes 5 and 4, and the move back restores
    // the first pair.
    EXPECT_EQ(b.word(rb::kListKind), 5u);
    EXPECT_EQ(b.global_int(g::kSelected), 4);
    // A move onto item 2 resets the list with kind 1, whereas init on the same item resets it with
    // kind 6, as the init table shows.
    EXPECT_EQ(b.int_at(kListKind), 1);
    ASSERT_EQ(b.frame(kLeft), 0u);
    EXPECT_EQ(b.item(), 1);
    EXPECT_EQ(b.word(rb::kListKind), 6u);
    EXPECT_EQ(b.global_int(g::kSelected), 5);
    EXPECT_EQ(b.int_at(kListKind), 6);
}

// ---------------------------------------------------------------------------
// Control: the page arrows of mode 1's ten rows

TEST(RankingsBoard, UpAndDownWalkTheCarouselAndThePageArrows) {
    Board b;
    b.open(mode(1) | 2);
    struct Step {
        u32 button;
        int focus, arrows;
        bool sound;
    };
    // The steps share one board and build on each other, so their order matters. Focus 0 is the
    // carousel, 1 the lower arrow and 7 the upper one; the arrow byte is 0 for none, 1 for lower
    // and 2 for upper. Input jumps from 1 to 7 and back, passing over the row values 2 to 6.
    const Step steps[] = {
        {kUp, 1, 1, true},     // carousel -> lower arrow
        {kUp, 7, 2, true},     // lower -> upper arrow
        {kUp, 7, 2, false},    // nothing above the upper arrow
        {kDown, 1, 1, true},   // upper -> lower arrow
        {kDown, 0, 0, true},   // lower arrow -> carousel
        {kDown, 0, 0, false},  // nothing below the carousel
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        b.sounds.clear();
        EXPECT_EQ(b.frame(s.button), 0u);
        EXPECT_EQ(b.focus(), s.focus);
        EXPECT_EQ(b.arrows(), s.arrows);
        EXPECT_EQ(b.sounds, s.sound ? std::vector<u32>{1} : std::vector<u32>{});
    }
}

TEST(RankingsBoard, UpAndDownOutsideTheTenRowListDoNothing) {
    // These owners load six, five and six rows. The arrows belong to the ten-row lists, so focus
    // has nowhere to go and no sound is played.
    for (u32 owner : {mode(1) | 1, mode(2) | 1, mode(4)}) {
        SCOPED_TRACE(owner);
        Board b;
        b.open(owner);
        b.frame(kUp);
        b.frame(kDown);
        EXPECT_EQ(b.focus(), 0);
        EXPECT_EQ(b.arrows(), 0);
        EXPECT_TRUE(b.sounds.empty());
    }
}

TEST(RankingsBoard, TheRowsUnderTheFocus) {
    // Focus 2 to 6 are reached only through a restore; set them directly.
    struct Row {
        const char* name;
        int focus;
        std::int32_t sel;
        u32 button;
        int focus_after;
        std::int32_t sel_after;
        int arrows_after;
        int highlighted;  // bank-B row with the highlight, -1 for none
    };
    // Focus counts upward on the screen from 2 at the bottom row to 6 at the top row, while the
    // selected row counts downward. Up from focus 3 with row 2 gives focus 4 and row 1. The
    // selection is held within 0 to 4 even when the focus still moves, and stepping onto an arrow
    // keeps the selection but takes the highlight away.
    const Row rows[] = {
        {"up from row focus 3", 3, 2, kUp, 4, 1, 0, 1},
        {"up at sel 0 keeps the row", 4, 0, kUp, 5, 0, 0, 0},
        {"up from the top row to the upper arrow", 6, 3, kUp, 7, 3, 2, -1},
        {"down from row focus 4", 4, 1, kDown, 3, 2, 0, 2},
        {"down at sel 4 keeps the row", 3, 4, kDown, 2, 4, 0, 4},
        {"down from the bottom row to the lower arrow", 2, 3, kDown, 1, 3, 1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Board b;
        b.open(mode(1) | 2);
        b.set_byte(rb::kFocus, static_cast<std::uint8_t>(r.focus));
        b.sv.globals.puti(g::kSelected, r.sel);
        // The highlight is planted on the selected row so that the loop below can see it move or
        // go out. The list is at top 0, so the selected row equals the bank index.
        b.row_b(r.sel).puti(rk::row::kHighlight, 1);
        b.frame(r.button);
        EXPECT_EQ(b.focus(), r.focus_after);
        EXPECT_EQ(b.global_int(g::kSelected), r.sel_after);
        EXPECT_EQ(b.arrows(), r.arrows_after);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(b.row_b(i).i32(rk::row::kHighlight), i == r.highlighted ? 1 : 0) << "row " << i;
        // Sound 1 is played in each case, including those where the selection is already at its
        // limit.
        EXPECT_EQ(b.sounds, std::vector<u32>{1});
    }
}

TEST(RankingsBoard, PagingAtTheEndsOnlyLightsTheArrow) {
    Board b;
    b.open(mode(1) | 2);
    ASSERT_EQ(b.rows(), 10);
    struct Step {
        const char* name;
        u32 button;
        int focus;
        std::int32_t top;
        int arrows;
        std::vector<u32> sounds;
    };
    // A page is five rows, so ten rows allow just top 0 and top 5. A confirm at the limit leaves
    // top as it is but still plays sound 64 and keeps the arrow lit. The steps run in order on one
    // board.
    const Step steps[] = {
        {"to the lower arrow", kUp, 1, 0, 1, {1}},
        {"page down from top 0", kConfirm, 1, 5, 1, {64}},
        {"page down at top 5", kConfirm, 1, 5, 1, {64}},
        {"to the upper arrow", kUp, 7, 5, 2, {1}},
        {"page up from top 5", kConfirm, 7, 0, 2, {64}},
        {"page up at top 0", kConfirm, 7, 0, 2, {64}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        b.sounds.clear();
        EXPECT_EQ(b.frame(s.button), 0u);
        EXPECT_EQ(b.focus(), s.focus);
        EXPECT_EQ(b.top(), s.top);
        EXPECT_EQ(b.arrows(), s.arrows);
        EXPECT_EQ(b.sounds, s.sounds);
        EXPECT_EQ(b.byte(rb::kLeave), 0) << "a page arrow never leaves";
        if (std::string(s.name) == "page down from top 0") {
            // With top 5 the second half of the bank is visible and the first half hidden; the row
            // data stays in place.
            for (int i = 0; i < 10; ++i) EXPECT_EQ(b.row_b(i).u32(rk::row::kVisible), i >= 5 ? 1u : 0u) << i;
        }
    }
}

TEST(RankingsBoard, ConfirmOnAnArrowOutsideTheTenRowsDoesNothing) {
    Board b;
    b.open(mode(1) | 1);
    // The focus is forced onto the lower arrow, since up does not reach it while the list has six
    // rows.
    b.set_byte(rb::kFocus, 1);
    EXPECT_EQ(b.frame(kConfirm), 0u);
    EXPECT_EQ(b.top(), 0);
    EXPECT_EQ(b.arrows(), 0);
    EXPECT_TRUE(b.sounds.empty());
    EXPECT_EQ(b.byte(rb::kLeave), 0);
}

// ---------------------------------------------------------------------------
// Control: back, the leave flag, the filters

TEST(RankingsBoard, BackClearsTheCategoryAndTheRememberedChoice) {
    Board b;
    // The word is 0x3F881: mode 4 (0x80), category 1, bit 11 and the course bits. Back has to
    // reduce it to 0x3F080. Mode 4 also makes construct select row 5, which is why the highlight
    // is planted there.
    b.open(mode(4) | 0x801 | 0x3F000);
    b.row_b(5).puti(rk::row::kHighlight, 1);  // top 0 + selected row 5
    EXPECT_EQ(b.frame(kBack), 0u);
    EXPECT_EQ(b.owner_word(), mode(4) | 0x3F000u) << "bits 0, 1 and 11 cleared; the course bits stay";
    EXPECT_EQ(b.row_b(5).i32(rk::row::kHighlight), 0);
    EXPECT_EQ(b.word(rb::kResult), 2u);
    EXPECT_EQ(b.byte(rb::kLeave), 1);
    // Back leaves the next screen at the 83 that init wrote; the result 2 is what tells it from a
    // confirmed choice, which stores 1.
    EXPECT_EQ(b.word(rb::kNext), 83u);
    EXPECT_TRUE(b.sounds.empty());
    EXPECT_EQ(b.frame(kIdle), 2u);
}

TEST(RankingsBoard, ASetLeaveFlagAnswersWithoutReadingInput) {
    Board b;
    b.open(mode(2));
    b.set_byte(rb::kLeave, 1);
    // The stored result is 1 while one of the buttons is back, which would store 2 if it were
    // read. An answer of 1 for each button therefore shows that the input was ignored.
    b.object().put32(rb::kResult, 1);
    b.last_action = 12;
    b.mark_list();
    // A copy of bytes 12 to 51, compared after each frame to show that an early answer leaves this
    // part of the object untouched.
    const std::vector<std::uint8_t> base(b.state.buffer.begin() + 12, b.state.buffer.begin() + 52);
    for (u32 button : {kConfirm, kBack, kRight}) {
        EXPECT_EQ(b.frame(button), 1u);
        EXPECT_EQ(b.last_action, 12u) << "the input was not mapped";
        EXPECT_EQ(std::vector<std::uint8_t>(b.state.buffer.begin() + 12, b.state.buffer.begin() + 52), base);
        EXPECT_EQ(b.item(), 0);
        EXPECT_TRUE(b.sounds.empty());
    }
    EXPECT_FALSE(b.list_reset());
}

TEST(RankingsBoard, TheFilterTitleFollowsThePhase) {
    struct Row {
        std::uint8_t phase;
        int entry;  // filter title entry, -1 for the text
    };
    // Phases 0, 1 and 2 map to title entries 6, 2 and 1, so the phase is no direct index into the
    // table. Any other value tried here shows the fallback text and no title sprite.
    const Row rows[] = {{0, 6}, {1, 2}, {2, 1}, {3, -1}, {9, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.phase));
        Board b;
        b.open(mode(2));
        b.set_byte(kPhase, r.phase);
        b.frame(kIdle);
        std::vector<rk::LogEntry> titles;
        for (const rk::LogEntry& e : b.logged(0x465860))
            if (e.object == rb::kTitle) titles.push_back(e);
        if (r.entry < 0) {
            EXPECT_TRUE(titles.empty());
            EXPECT_EQ(b.text(rb::kFilterText), "UNKNOWN FILTER");
        } else {
            ASSERT_EQ(titles.size(), 1u);
            const auto& t = rk::Titles5ca008[static_cast<std::size_t>(r.entry)];
            EXPECT_EQ(titles[0].words[0], t.scene);
            EXPECT_EQ(titles[0].words[1], t.first);
            EXPECT_EQ(titles[0].words[2], t.last);
            EXPECT_EQ(titles[0].words[3], 15u);
            EXPECT_EQ(titles[0].words[5], fbits(25.0f));
            EXPECT_EQ(titles[0].words[6], fbits(-338.0f));
            EXPECT_EQ(b.text(rb::kFilterText), "");
        }
    }
}

TEST(RankingsBoard, FilterActionsShowPhaseZeroAgain) {
    for (u32 button : {kAction6, kAction8}) {
        SCOPED_TRACE(button);
        Board b;
        b.open(mode(2));
        // Phase 2 is planted because the board opens in phase 0, where a change back to 0 could
        // not be seen.
        b.set_byte(kPhase, 2);
        b.mark_list();
        EXPECT_EQ(b.frame(button), 0u);
        EXPECT_EQ(b.byte(kPhase), 0);
        EXPECT_EQ(b.rows(), 5) << "the rows are shown again, not loaded";
        EXPECT_FALSE(b.list_reset());
        const auto hints = b.logged(0x440EA0);
        ASSERT_FALSE(hints.empty());
        // The last logged hint call is the one that stays on screen, so that is the one compared
        // with the hints init sends.
        EXPECT_EQ(hints.back().words[1], 661u);
    }
}

// ---------------------------------------------------------------------------
// Refusals

TEST(RankingsBoard, EveryRefusedPathLatchesItsAddress) {
    // Sets up a board and runs the slot that refuses; each row names the
    // condition. The hook rows switch the unsupported mode (globals +47) on
    // while the frame runs, from a menu sound that comes before the test.
    struct Row {
        const char* condition;
        u32 address;
        void (*run)(Board&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. An ASSERT inside
    // one leaves just that lambda; the address check in the loop still runs afterwards.
    const Row rows[] = {
        {"control with globals +47 set", 0x4CB49D,
         [](Board& b) {
             b.open(mode(2));
             b.globals[g::kRefused] = 1;
             b.control(kIdle);
         }},
        {"control with globals +47 set is stopped at its entry before it could reach 0x4CB285 (after the "
         "carousel tick, where nothing in between can set it)",
         0x4CB49D,
         [](Board& b) {
             b.open(mode(1) | 2);
             b.globals[g::kRefused] = 1;
             b.globals[g::kRefused48] = 1;
             b.control(kRight);
         }},
        {"control with object +819 set", 0x4CB55F,
         [](Board& b) {
             b.open(mode(2));
             b.set_byte(rb::kGuard819, 1);
             b.control(kIdle);
         }},
        {"control with object +160,224 set", 0x4CB708,
         [](Board& b) {
             b.open(mode(2));
             b.set_byte(rb::kGuard160224, 1);
             b.control(kIdle);
         }},
        {"init with globals +47 set and +48 clear", 0x4CB1B8,
         [](Board& b) {
             // open() cannot be used here: the byte must be set between construct and init, and
             // open() asserts that init succeeds.
             b.set_owner_word(mode(2));
             ASSERT_TRUE(b.construct());
             b.globals[g::kRefused] = 1;
             b.init();
         }},
        {"a carousel move with globals +47 set in filter phase 0", 0x4CAACD,
         [](Board& b) {
             b.open(mode(2));
             // The byte is raised by the move's own sound 1, after control has passed its entry
             // test. Set before the frame, it would stop control at 0x4CB49D and the move would
             // not be reached. The hook holds a reference to the board that owns it.
             b.on_sound = [&b](u32 s) {
                 if (s == 1) b.globals[g::kRefused] = 1;
             };
             b.control(kRight);
         }},
        {"a carousel move with globals +47 set in filter phase 5", 0x4CAACD,
         [](Board& b) {
             b.open(mode(2));
             b.set_byte(kPhase, 5);
             b.on_sound = [&b](u32 s) {
                 if (s == 1) b.globals[g::kRefused] = 1;
             };
             b.control(kRight);
         }},
        {"action 6 with globals +47 set", 0x4CA8C0,
         [](Board& b) {
             b.open(mode(2));
             // The owner shows its hints with button 16 in slot 0: the
             // input feedback sounds 64 before the action runs.
             b.sv.owner.put32(536, 2);
             b.sv.owner.put32(1308 + 8, 16);
             b.sv.owner.puti(1308 + 1036 + 8, -1);
             b.on_sound = [&b](u32 s) {
                 if (s == 64) b.globals[g::kRefused] = 1;
             };
             b.control(kAction6);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.condition);
        Board b;
        r.run(b);
        EXPECT_EQ(b.state.fault, r.address);
        // The address must appear in both places: in the board's state, where it stays latched,
        // and in the services passed to the call.
        EXPECT_EQ(b.sv.fault_out, r.address);
    }
}

TEST(RankingsBoard, AMoveInAnotherPhaseWithTheModeSetGoesOn) {
    // Phases 1 to 3 are not refused by the move: it loads and refills.
    Board b;
    b.open(mode(2));
    b.set_byte(kPhase, 2);
    b.on_sound = [&b](u32 s) {
        if (s == 1) b.globals[g::kRefused] = 1;
    };
    EXPECT_TRUE(b.control(kRight)) << std::hex << b.state.fault;
    EXPECT_EQ(b.item(), 1);
}

TEST(RankingsBoard, InitWithBothRefusedModeBytesGoesOnUntilTheControl) {
    Board b;
    b.set_owner_word(mode(2));
    ASSERT_TRUE(b.construct());
    // Init refuses only when +47 is set and +48 is clear, so setting both lets it finish. Control
    // tests +47 at its entry and refuses even with +48 set.
    b.globals[g::kRefused] = 1;
    b.globals[g::kRefused48] = 1;
    EXPECT_TRUE(b.init());
    EXPECT_TRUE(b.logged(0x440EA0).size() == 1u);
    EXPECT_FALSE(b.control(kIdle));
    EXPECT_EQ(b.state.fault, 0x4CB49Du);
}

TEST(RankingsBoard, SlotsOfAnUnconstructedBoard) {
    Board b;
    EXPECT_FALSE(b.init());
    EXPECT_EQ(b.state.fault, 0x4CAF80u);
    EXPECT_FALSE(b.control(kConfirm));
    // A refused control still writes its answer: the all-ones value planted by the wrapper has
    // become 0.
    EXPECT_EQ(b.out, 0u);
    EXPECT_EQ(b.state.fault, 0x4CB480u);
    EXPECT_FALSE(b.display());
    EXPECT_EQ(b.state.fault, 0x4CC390u);
    EXPECT_EQ(b.sv.fault_out, 0x4CC390u);
    // The release slots accept a board that was not constructed: they succeed, log nothing and
    // leave the latched fault alone, unlike init, control and display, which latch their own entry
    // address.
    EXPECT_TRUE(b.suspend());
    EXPECT_TRUE(b.destroy());
    EXPECT_TRUE(b.log.empty());
    EXPECT_EQ(b.state.fault, 0x4CC390u) << "the latest fault stays until a construct";
}

TEST(RankingsBoard, ALaterFailureReplacesTheLatchedFault) {
    Board b;
    b.open(mode(2));
    b.globals[g::kRefused] = 1;
    ASSERT_FALSE(b.control(kIdle));
    ASSERT_EQ(b.state.fault, 0x4CB49Du);
    // A short object: the suspend's list view is out of range.
    b.state.buffer.resize(1000);
    EXPECT_FALSE(b.suspend());
    EXPECT_EQ(b.state.fault, 0x4CA6F0u);
    EXPECT_EQ(b.sv.fault_out, 0x4CA6F0u);
}

TEST(RankingsBoard, ARefusedSoundStopsTheConfirm) {
    Board b;
    b.open(mode(2));
    b.sound_accepted = false;
    EXPECT_FALSE(b.control(kConfirm));
    // The latched address is not control's own 0x4CB480: a sound that is turned down reports under
    // a separate address.
    EXPECT_EQ(b.state.fault, 0x4249F0u);
}

TEST(RankingsBoard, ANullLicenceIsLatchedUnderTheControlAddress) {
    // The lock marker reads the licence for items 2 and 3.
    Board b;
    b.open(mode(1) | 2);
    b.services();
    // The pointer is cleared after services() has filled `sv`, and the slot is called directly,
    // because the control() wrapper would call services() again. Item 2 is needed for the licence
    // to be read.
    b.sv.licence = nullptr;
    u32 out = 7;
    EXPECT_FALSE(pfl::frontend_rankings_control_4cb480(b.state, b.sv, out));
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(b.state.fault, 0x4CB480u);
}

// ---------------------------------------------------------------------------
// Display, suspend, destroy

TEST(RankingsBoard, DisplayDrawsTheRowsAndTexts) {
    Board b;
    b.open(mode(2));
    b.frame(kIdle);
    // A dummy image is planted in the output, so the empty list checked after display shows that
    // the old output was dropped.
    pfl::frontend_rankings_output(b.state).images.push_back({});
    ASSERT_TRUE(b.display()) << std::hex << b.state.fault;
    const auto& output = pfl::frontend_rankings_output(b.state);
    EXPECT_TRUE(output.images.empty()) << "rows of kind 1 draw no rank numbers";
    EXPECT_FALSE(output.glyphs.empty());
    // Without a font pack the texts cannot be drawn.
    b.services();
    b.sv.fonts = nullptr;
    EXPECT_FALSE(pfl::frontend_rankings_display_4cc390(b.state, b.sv));
    // Just the presence of a fault is checked, since the address depends on which text fails
    // first.
    EXPECT_NE(b.state.fault, 0u);
}

TEST(RankingsBoard, SuspendReleasesTheSpritesAndTheLeaveFlag) {
    Board b;
    b.open(mode(1) | 2);
    b.frame(kIdle);
    // Both sprites must exist before suspend; otherwise the -1 checks below would pass without any
    // release. They are shown by the idle frame on locked item 2.
    ASSERT_NE(b.handle(rb::kMarker), -1);
    ASSERT_NE(b.handle(rb::kLock), -1);
    b.set_byte(rb::kLeave, 1);
    ASSERT_TRUE(b.suspend());
    for (std::size_t at : {rb::kCarousel + 4, rb::kTitle, rb::kLock, rb::kMarker,
                           rb::kList + rk::list::kFrame})
        EXPECT_EQ(b.handle(at), -1) << at;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(b.row_b(i).u32(rk::row::kVisible), 0u) << i;
    // With the flag cleared, a board that is opened again reads input and does not answer with the
    // old result in its first frame.
    EXPECT_EQ(b.byte(rb::kLeave), 0);
    EXPECT_EQ(b.state.constructed, 1) << "suspend keeps the object";
    // The first init cleared owner bit 1 (category 2 became 0), so the next
    // one starts on item 0 with the five ranking rows and the sixth.
    ASSERT_TRUE(b.init());
    EXPECT_EQ(b.item(), 0);
    EXPECT_EQ(b.rows(), 6);
}

TEST(RankingsBoard, DestroyReleasesEveryRowAndTheResources) {
    Board b;
    b.open(mode(2));
    b.frame(kIdle);
    // The sprites' resets from the earlier frame are dropped, so the order checked below is that
    // of destroy alone.
    b.log.clear();
    ASSERT_TRUE(b.destroy());
    EXPECT_EQ(b.state.constructed, 0);
    // The list's release of all thirty records, then +656, +496, +336, +60.
    const auto resets = b.logged(0x465250);
    // This must stop the test on failure: n is unsigned, and n - 4 would wrap round with fewer
    // than four entries.
    ASSERT_GE(resets.size(), 4u);
    const std::size_t n = resets.size();
    // The list goes first and the board's own resources follow from the highest offset to the
    // lowest, the carousel's last.
    EXPECT_EQ(resets[n - 4].object, rb::kMarker);
    EXPECT_EQ(resets[n - 3].object, rb::kLock);
    EXPECT_EQ(resets[n - 2].object, rb::kTitle);
    EXPECT_EQ(resets[n - 1].object, rb::kCarousel + 4);
    EXPECT_EQ(resets[0].object, rb::kList + rk::list::kFrame);
    // After destroy the board refuses init just as one that was never constructed does.
    EXPECT_FALSE(b.init());
    EXPECT_EQ(b.state.fault, 0x4CAF80u);
}

TEST(RankingsBoard, TheCarouselAndTitleTables) {
    struct Row {
        const pfl::FrontendCarouselTable& table;
        u32 guest, count, scene;
        std::vector<std::pair<u32, u32>> frames;
    };
    // Each table has two entries per item and one more: nine for four items, five for two. The odd
    // entries hold a single frame, the even ones run between two of them, and the last runs
    // backwards, 100 to 70 or 40 to 10.
    const Row rows[] = {
        {rk::Carousel5c9f98, 0x5C9F98, 9, 0x440086,
         {{0, 10}, {10, 10}, {10, 40}, {40, 40}, {40, 70}, {70, 70}, {70, 100}, {100, 100}, {100, 70}}},
        {rk::Carousel5c9f58, 0x5C9F58, 5, 0x44002A, {{0, 10}, {10, 10}, {10, 40}, {40, 40}, {40, 10}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.guest);
        EXPECT_EQ(r.table.guest, r.guest);
        // The count must match before the loop, which uses it to index the expected frames as
        // well.
        ASSERT_EQ(r.table.count, r.count);
        for (u32 i = 0; i < r.count; ++i) {
            EXPECT_EQ(r.table.entries[i].scene, r.scene);
            EXPECT_EQ(r.table.entries[i].first, r.frames[i].first) << i;
            EXPECT_EQ(r.table.entries[i].last, r.frames[i].second) << i;
        }
    }
    // The first seven titles share a scene and differ by one frame each: entry 6, the title of
    // filter phase 0, is frame 8.
    for (u32 i = 0; i < 7; ++i) {
        EXPECT_EQ(rk::Titles5ca008[i].scene, 0x4400DEu);
        EXPECT_EQ(rk::Titles5ca008[i].first, 2 + i);
        EXPECT_EQ(rk::Titles5ca008[i].last, 2 + i);
    }
    EXPECT_EQ(rk::Titles5ca008[7].scene, 0x4400CCu);
    EXPECT_EQ(rk::Titles5ca008[7].first, 1u);
    // Entry 8 carries the scene and the 5 that the lock marker test finds in the log.
    EXPECT_EQ(rk::Titles5ca008[8].scene, 0x440047u);
    EXPECT_EQ(rk::Titles5ca008[8].last, 5u);
}

}  // namespace
