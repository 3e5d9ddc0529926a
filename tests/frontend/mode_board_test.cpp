// The mode rankings board (screens 48 and 57) slot by slot: its object after
// construct, init by mode and owner bits, confirm and back per ranking
// mode, the category carousel, the records-book filters and the button
// hints, over the call log, the sound log and scripted input.
#include <gtest/gtest.h>

#include "tests/frontend/mode_list_boards_rig.h"

namespace {

using namespace velora::board_rig;
namespace b48 = rk::board48;
namespace gl = rk::globals;
using u8 = std::uint8_t;

struct Board48 : ::testing::Test {
    Rig rig{Which::board48};
};

// --- construct ---------------------------------------------------------------

struct ConstructCase {
    u32 mode;
    u32 list_kind;  // +163,736 and, less one, globals +52
};

TEST_F(Board48, ConstructLeavesTheObjectInTheGameLayout) {
    const ConstructCase cases[] = {{0x00, 6}, {0x20, 6}, {0x40, 5}, {0x60, 5},
                                   {0x80, 6}, {0xA0, 5}, {0xC0, 6}, {0xE0, 6}};
    for (const ConstructCase& c : cases) {
        SCOPED_TRACE(c.mode);
        Rig r{Which::board48};
        r.set_owner_word(c.mode);
        r.globals[gl::kGhosts] = 1;
        r.state.fault = 0x1234;
        ASSERT_TRUE(r.construct());
        EXPECT_EQ(r.state.buffer.size(), 163740u);
        EXPECT_EQ(r.object().u32(0), 0x5CA17Cu);
        EXPECT_EQ(r.object().u32(8), 57u);
        EXPECT_EQ(r.object().u32(b48::kListKind), c.list_kind);
        EXPECT_EQ(r.gword(gl::kSel48), static_cast<i32>(c.list_kind) - 1);
        EXPECT_EQ(r.object().u32(b48::kEntries), 5u);
        EXPECT_EQ(r.gbyte(gl::kGhosts), 0);
        EXPECT_EQ(r.byte(b48::kLeave), 0);
        EXPECT_EQ(r.byte(b48::kFocus), 0);
        EXPECT_EQ(r.state.constructed, 1);
        EXPECT_EQ(r.state.fault, 0u);
        // The four resources hold no sprite; the list has none of its rows.
        for (const std::size_t at : {std::size_t{60}, b48::kTitle, b48::kLock, b48::kMarker})
            EXPECT_EQ(r.object().u32(at + vp::ui_resource::kHandle), kNone) << at;
        EXPECT_EQ(r.rows(), 0);
    }
}

TEST_F(Board48, SlotsBeforeConstructFailAtTheirOwnAddressOrDoNothing) {
    EXPECT_FALSE(rig.init());
    EXPECT_EQ(rig.state.fault, 0x4CCBC0u);
    EXPECT_FALSE(rig.control());
    EXPECT_EQ(rig.state.fault, 0x4CD140u);
    EXPECT_EQ(rig.services.fault_out, 0x4CD140u);
    EXPECT_TRUE(rig.suspend());
    EXPECT_TRUE(rig.destroy());
    EXPECT_TRUE(rig.log.empty());
}

TEST_F(Board48, ConstructOverAShortBufferFailsAtItsOwnAddress) {
    rig.state.buffer.assign(40, 0);
    EXPECT_FALSE(rig.construct());
    EXPECT_EQ(rig.state.fault, 0x48F480u);
    rig.state.buffer.assign(1000, 0);
    EXPECT_FALSE(rig.construct());
    EXPECT_EQ(rig.state.fault, 0x4CCFC0u);
}

// --- init ------------------------------------------------------------------

struct InitCase {
    u32 owner;       // owner word before init
    u8 book;         // globals +46
    i32 item;        // carousel item after init
    u8 phase;        // filter phase after init
    i32 entries;     // rows loaded and +163,732
};

TEST_F(Board48, InitSelectsTheCategoryLoadsTheEntriesAndChoosesTheFilter) {
    const InitCase cases[] = {
        {0x20 | 0, 0, 0, 0, 6},  // 0x20: six entries
        {0x20 | 1, 0, 1, 0, 6},  // owner bit 0 selects item 1
        {0x20 | 3, 0, 0, 0, 6},  // owner bit 1 keeps the default item
        {0x40 | 1, 0, 1, 0, 5},  // five entries outside 0x20 and 0x80
        {0x60, 0, 0, 0, 5},
        {0x80, 0, 0, 0, 6},
        {0x80, 1, 0, 7, 6},      // mode 0x80 in book mode starts on filter 7
        {0x40, 1, 0, 0, 5},      // the book filters only in mode 0x80
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.owner << " book " << int(c.book));
        Rig r{Which::board48};
        r.with_book = true;
        r.set_owner_word(c.owner);
        r.globals[gl::kBook] = c.book;
        r.glob().puti(gl::kLookupA, 3);
        r.glob().puti(gl::kLookupB, 4);
        r.globals[gl::kCourseSet] = 1;
        r.open();
        EXPECT_EQ(r.object().u32(4), 83u);
        EXPECT_EQ(r.item(), c.item);
        EXPECT_EQ(r.phase(), c.phase);
        EXPECT_EQ(r.rows(), c.entries);
        EXPECT_EQ(r.object().i32(b48::kEntries), c.entries);
        EXPECT_EQ(r.gword(gl::kLookupA), 0);
        EXPECT_EQ(r.gword(gl::kLookupB), 0);
        EXPECT_EQ(r.gbyte(gl::kCourseSet), 0);
        EXPECT_EQ(r.gbyte(gl::kVariant), 0);  // set only around the sixth entry
        EXPECT_EQ(r.object().f32(b48::kStepCopy), 1.0f);
        EXPECT_EQ(r.object().u32(b48::kTextLow + 52), 0x42700000u);   // 60.0
        EXPECT_EQ(r.object().u32(b48::kTextLow + 56), 0x43AB0000u);   // 342.0
        EXPECT_EQ(r.object().u32(b48::kTextHigh + 56), 0x42A40000u);  // 82.0
        // The sixth entry is the one added with the variant flag.
        if (c.entries == 6) {
            EXPECT_EQ(rk::rec(r.list(), rk::list::kBankA, 5).data[rk::row::kVariant], 1);
        }
        // The list kind follows construct's choice: 5 in modes 0x40, 0x60, 0xA0.
        EXPECT_EQ(r.list().i32(rk::list::kKind), static_cast<i32>(r.object().u32(b48::kListKind)));
        ASSERT_EQ(r.hints().size(), 1u);
        EXPECT_EQ(r.hints()[0][0], 4u);
        EXPECT_EQ(r.hints()[0][1], 661u);
    }
}

TEST_F(Board48, InitLatchesTheUnsupportedModeAfterChoosingTheFilter) {
    rig.set_owner_word(0x80);
    rig.globals[gl::kBook] = 1;
    ASSERT_TRUE(rig.construct());
    rig.globals[gl::kRefused] = 1;
    EXPECT_FALSE(rig.init());
    EXPECT_EQ(rig.state.fault, 0x4CCD6Du);
    EXPECT_EQ(rig.services.fault_out, 0x4CCD6Du);
    EXPECT_EQ(rig.phase(), 0);  // globals +47 set: no book filter
    EXPECT_EQ(rig.rows(), 0);   // nothing loaded
}

// --- confirm and back ------------------------------------------------------

struct ConfirmCase {
    u32 mode;
    i32 item;
    bool leaves;
    bool bit800;
    u32 category;    // owner bits 0 to 1 after the confirm
    bool list_tick;  // the confirm frame still ticks the list
};

TEST_F(Board48, ConfirmPerRankingMode) {
    const ConfirmCase cases[] = {
        {0x20, 1, true, false, 1, false}, {0x40, 0, true, false, 0, false}, {0x60, 1, true, false, 1, false},
        {0x80, 1, true, true, 1, true},   {0xA0, 0, true, true, 0, true},   {0x00, 1, false, false, 1, true},
        {0xC0, 0, false, false, 0, true}, {0xE0, 1, false, false, 1, true},
    };
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode << " item " << c.item);
        Rig r{Which::board48};
        r.set_owner_word(c.mode | static_cast<u32>(c.item));  // init selects the item from bit 0
        r.open();
        ASSERT_EQ(r.item(), c.item);
        // The category store writes 0 or 1 whatever bits 0 to 1 held.
        r.set_owner_word(c.mode | 2);
        ASSERT_TRUE(r.control(kConfirm));
        EXPECT_EQ(r.out, 0u);
        EXPECT_EQ(r.touched_rows(), c.list_tick);
        EXPECT_EQ(r.byte(b48::kLeave), c.leaves ? 1 : 0);
        EXPECT_EQ(r.object().u32(4), c.leaves ? 50u : 83u);
        EXPECT_EQ((r.owner_word() & 0x800) != 0, c.bit800);
        // Modes 0x20 to 0x60 leave before the category store.
        const u32 expected = c.mode >= 0x20 && c.mode <= 0x60 ? 2 : c.category;
        EXPECT_EQ(r.owner_word() & 3, expected);
        EXPECT_EQ(r.owner_word() & 0xE0, c.mode);
        if (c.leaves) {
            // The next frame answers the leave result without reading input.
            ASSERT_TRUE(r.control(kBack));
            EXPECT_EQ(r.out, 1u);
            EXPECT_EQ(r.object().u32(b48::kResult), 1u);
            EXPECT_EQ(r.last_action, 0u);  // the back was never mapped
        }
    }
}

TEST_F(Board48, BackClearsTheCategoryAndBit800AndTheHighlight) {
    rig.set_owner_word(0x80 | 0x800 | 1 | 0x3000);
    rig.open();
    rig.glob().puti(gl::kSel48, 2);
    rig.set_highlight(2, 1);
    ASSERT_TRUE(rig.control(kBack));
    EXPECT_EQ(rig.owner_word(), 0x80u | 0x3000u);
    EXPECT_EQ(rig.highlight(2), 0u);
    EXPECT_EQ(rig.object().u32(b48::kResult), 2u);
    EXPECT_EQ(rig.byte(b48::kLeave), 1);
    ASSERT_TRUE(rig.control(kConfirm));
    EXPECT_EQ(rig.out, 2u);
    EXPECT_EQ(rig.object().u32(4), 83u);
    // Suspend lets the board run again.
    ASSERT_TRUE(rig.suspend());
    EXPECT_EQ(rig.byte(b48::kLeave), 0);
}

// --- the category carousel -------------------------------------------------

TEST_F(Board48, CarouselMovesStoreTheCategoryAndReload) {
    rig.set_owner_word(0x20);
    rig.open();
    // Left on item 0 and up and down do nothing.
    for (const u32 button : {kLeft, kUp, kDown}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(rig.control(button));
        EXPECT_TRUE(rig.sounds.empty());
        EXPECT_FALSE(rig.released_list());
        EXPECT_EQ(rig.item(), 0);
        EXPECT_EQ(rig.owner_word(), 0x20u);
    }
    ASSERT_TRUE(rig.control(kRight));
    EXPECT_EQ(rig.item(), 1);
    EXPECT_EQ(rig.owner_word() & 3, 1u);
    EXPECT_EQ(rig.sounds, std::vector<u32>{1});  // the carousel's move sound
    EXPECT_TRUE(rig.released_list());
    EXPECT_EQ(rig.rows(), 6);
    // Mode 0x20's reload takes list kind 6 and selected row 5.
    EXPECT_EQ(rig.list().i32(rk::list::kKind), 6);
    EXPECT_EQ(rig.gword(gl::kSel48), 5);
    // Right on item 1 does nothing.
    ASSERT_TRUE(rig.control(kRight));
    EXPECT_TRUE(rig.sounds.empty());
    EXPECT_FALSE(rig.released_list());
    EXPECT_EQ(rig.item(), 1);
    ASSERT_TRUE(rig.control(kLeft));
    EXPECT_EQ(rig.item(), 0);
    EXPECT_EQ(rig.owner_word() & 3, 0u);
    EXPECT_EQ(rig.rows(), 6);
}

TEST_F(Board48, AMoveWithoutItsSoundLatchesTheSoundRoutine) {
    rig.set_owner_word(0x40);
    rig.open();
    rig.sound_accepted = false;
    EXPECT_FALSE(rig.control(kRight));
    EXPECT_EQ(rig.state.fault, 0x4249F0u);
}

// --- filters and hints -----------------------------------------------------

TEST_F(Board48, BookFiltersRunSevenToTenSteppingTheLookupWords) {
    rig.with_book = true;
    rig.set_owner_word(0x80);
    rig.globals[gl::kBook] = 1;
    rig.open();
    ASSERT_EQ(rig.phase(), 7);
    struct Step {
        u8 phase;
        i32 a, b;
        u32 hint;  // the text of the action-6 hint
    };
    const Step steps[] = {{8, 1, 0, 693}, {9, 1, 1, 692}, {10, 0, 1, 690}, {7, 0, 0, 691}, {8, 1, 0, 693}};
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.phase));
        ASSERT_TRUE(rig.control(kFilter)) << std::hex << rig.state.fault;
        EXPECT_EQ(rig.phase(), s.phase);
        EXPECT_EQ(rig.gword(gl::kLookupA), s.a);
        EXPECT_EQ(rig.gword(gl::kLookupB), s.b);
        EXPECT_TRUE(rig.released_list());  // a reload
        EXPECT_EQ(rig.rows(), 6);
        ASSERT_FALSE(rig.hints().empty());
        const std::array<u32, 8> expected = {4, 661, 16, s.hint, kNone, kNone, 8, 662};
        EXPECT_EQ(rig.hints().back(), expected);
        // The next frame shows the filter's title sprite.
        ASSERT_TRUE(rig.control());
        const auto configured = rig.requests(vp::ui_routine::kConfigure, b48::kTitle);
        ASSERT_EQ(configured.size(), 1u);
        EXPECT_EQ(configured[0].words[0], 0x4400DEu);
        EXPECT_EQ(configured[0].words[1], s.phase + 2u);
    }
}

TEST_F(Board48, OutsideTheBookModeTheFilterActionsResetToZeroWithoutAReload) {
    rig.set_owner_word(0x40);
    rig.open();
    rig.list().data[rk::list::kPhase] = 2;
    ASSERT_TRUE(rig.control(kFilter8));
    EXPECT_EQ(rig.phase(), 0);
    EXPECT_FALSE(rig.released_list());
    EXPECT_EQ(rig.rows(), 5);
    ASSERT_EQ(rig.hints().size(), 1u);
    const std::array<u32, 8> plain = {4, 661, kNone, kNone, kNone, kNone, 8, 662};
    EXPECT_EQ(rig.hints()[0], plain);
}

TEST_F(Board48, TitleByFilterPhase) {
    rig.set_owner_word(0x40);
    rig.open();
    const struct {
        u8 phase;
        i32 frame;  // title frame, -1 for the "UNKNOWN FILTER" text
    } cases[] = {{0, 8}, {1, 4}, {2, 3}, {3, -1}, {9, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.phase));
        rig.list().data[rk::list::kPhase] = c.phase;
        ASSERT_TRUE(rig.control());
        const auto configured = rig.requests(vp::ui_routine::kConfigure, b48::kTitle);
        if (c.frame < 0) {
            EXPECT_TRUE(configured.empty());
            EXPECT_EQ(rig.text(b48::kTextHigh), "UNKNOWN FILTER");
        } else {
            ASSERT_EQ(configured.size(), 1u);
            EXPECT_EQ(configured[0].words[1], static_cast<u32>(c.frame));
            EXPECT_EQ(configured[0].words[5], 0x41C80000u);  // 25.0
            EXPECT_EQ(configured[0].words[6], 0xC3A90000u);  // -338.0
        }
    }
}

TEST_F(Board48, HintsAreIssuedOnlyWhenTheRowHighlightChanges) {
    rig.set_owner_word(0x20);
    rig.open();
    ASSERT_TRUE(rig.control());
    EXPECT_TRUE(rig.hints().empty());
    rig.set_highlight(9, 1);
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.hints().size(), 1u);
    EXPECT_EQ(rig.byte(b48::kHints), 1);
    ASSERT_TRUE(rig.control());
    EXPECT_TRUE(rig.hints().empty());
    rig.set_highlight(9, 0);
    rig.set_highlight(10, 1);  // row 10 lies past the rows watched
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.hints().size(), 1u);
    EXPECT_EQ(rig.byte(b48::kHints), 0);
}

TEST_F(Board48, ControlFrameRequestsInOrder) {
    rig.set_owner_word(0x40);
    rig.open();
    ASSERT_TRUE(rig.control());
    // Focus marker shown once (it held no sprite), then ticked; the lock
    // slot reset every frame; then the title; then the list's tick.
    ASSERT_GE(rig.log.size(), 6u);
    EXPECT_EQ(rig.log[0].routine, vp::ui_routine::kConfigure);
    EXPECT_EQ(rig.log[0].object, b48::kMarker);
    EXPECT_EQ(rig.log[0].words[0], 0x4400CCu);
    EXPECT_EQ(rig.log[1].routine, vp::ui_routine::kCommit);
    EXPECT_EQ(rig.log[2].routine, vp::ui_routine::kTick);
    EXPECT_EQ(rig.log[2].object, b48::kMarker);
    EXPECT_EQ(rig.log[3].routine, vp::ui_routine::kReset);
    EXPECT_EQ(rig.log[3].object, b48::kLock);
    EXPECT_EQ(rig.log[4].routine, vp::ui_routine::kReset);
    EXPECT_EQ(rig.log[4].object, b48::kTitle);
    EXPECT_TRUE(rig.touched_rows());
    // The second frame finds the marker holding its sprite.
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.log[0].routine, vp::ui_routine::kTick);
    EXPECT_EQ(rig.log[0].object, b48::kMarker);
}

struct LabelCase {
    u32 mode;
    u8 book;
    u8 list_open;
    u8 refused;
    u8 phase;
    u32 c;  // kNone: the plain hints
};

TEST(Board48Labels, HintTextsByFilter) {
    const LabelCase cases[] = {
        {0x80, 1, 1, 0, 0, 663},   {0x80, 1, 0, 0, 0, 690},   {0x80, 2, 1, 0, 0, 678}, {0x80, 1, 0, 0, 1, 680},
        {0x80, 1, 0, 0, 2, 678},   {0x80, 1, 0, 0, 3, 1151},  {0x80, 1, 0, 0, 4, 681}, {0x80, 1, 0, 0, 5, 682},
        {0x80, 1, 1, 0, 6, 690},   {0x80, 1, 0, 0, 6, 1151},  {0x80, 2, 1, 0, 6, 1151}, {0x80, 1, 0, 0, 7, 691},
        {0x80, 1, 0, 0, 8, 693},   {0x80, 1, 0, 0, 9, 692},   {0x80, 1, 0, 0, 10, 690}, {0x80, 1, 0, 1, 10, 1151},
        {0x80, 1, 0, 0, 11, kNone}, {0x80, 0, 0, 0, 7, 0},    {0x20, 1, 0, 0, 7, 0},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode << " book " << int(c.book) << " phase " << int(c.phase));
        std::array<std::uint8_t, 64> g{};
        g[gl::kBook] = c.book;
        g[gl::kListOpen] = c.list_open;
        g[gl::kRefused] = c.refused;
        const Bytes globals(g.data(), g.size());
        const auto words = rk::labels48(globals, c.mode | 1, c.phase);
        std::array<u32, 8> expected = {4, 661, kNone, kNone, kNone, kNone, 8, 662};
        if (c.c != 0) {
            expected[2] = 16;
            expected[3] = c.c;
        }
        EXPECT_EQ(words, expected);
    }
}

// --- display, suspend, destroy ----------------------------------------------

TEST_F(Board48, SuspendAndDestroyReleaseEverything) {
    rig.set_owner_word(0x40);
    rig.open();
    ASSERT_TRUE(rig.control());
    rig.log.clear();
    ASSERT_TRUE(rig.suspend());
    // Carousel release is the carousel's own; then the lock, title and
    // marker slots and the list frame, then the list's release.
    const std::vector<u32> first = {b48::kLock, b48::kTitle, b48::kMarker,
                                    static_cast<u32>(b48::kList + rk::list::kFrame)};
    ASSERT_GE(rig.log.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(rig.log[i].routine, vp::ui_routine::kReset);
        EXPECT_EQ(rig.log[i].object, first[i]) << i;
    }
    rig.log.clear();
    ASSERT_TRUE(rig.destroy());
    EXPECT_EQ(rig.state.constructed, 0);
    ASSERT_GE(rig.log.size(), 4u);
    const std::size_t n = rig.log.size();
    EXPECT_EQ(rig.log[n - 4].object, b48::kMarker);
    EXPECT_EQ(rig.log[n - 3].object, b48::kLock);
    EXPECT_EQ(rig.log[n - 2].object, b48::kTitle);
    EXPECT_EQ(rig.log[n - 1].object, 60u);
    // A destroyed board refuses control at its own address.
    EXPECT_FALSE(rig.control());
    EXPECT_EQ(rig.state.fault, 0x4CD140u);
}

}  // namespace
