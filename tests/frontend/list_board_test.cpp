// The ranking list board (screens 50 and 53) slot by slot: its object after
// construct, the course carousel's table by mode, category, book mode and
// course set, the load of each course, paging and the arrow hints, the set
// switch, the carousel's ends, the records-book filters, back, display and
// the release order, over the call log, the sound log and scripted input.
#include <gtest/gtest.h>

#include "tests/frontend/mode_list_boards_rig.h"

namespace {

using namespace velora::board_rig;
namespace b50 = rk::board50;
namespace gl = rk::globals;
using u8 = std::uint8_t;

struct Board50 : ::testing::Test {
    Rig rig{Which::board50};
};

// --- the course tables -------------------------------------------------------

struct TableImage {
    u32 guest;
    u32 scene;
    u32 entries;
    u32 last_hold;  // frame of the last item's hold
};

TEST(Board50Tables, TheDefaultImageHoldsEveryCourseTableAndTheFilterTitles) {
    Rig::install_image();
    const TableImage tables[] = {
        {0x5CD490, 0x44007D, 13, 160}, {0x5CD530, 0x44007E, 13, 160}, {0x5CD5D0, 0x440079, 11, 130},
        {0x5CD658, 0x44007A, 11, 130}, {0x5CCC70, 0x44007F, 43, 610}, {0x5CD080, 0x440080, 43, 610},
        {0x5CCE78, 0x4400A0, 43, 610}, {0x5CD288, 0x44009F, 43, 610},
    };
    for (const TableImage& t : tables) {
        SCOPED_TRACE(testing::Message() << std::hex << t.guest);
        const vp::FrontendCarouselTable table = rk::rankings50_table(t.guest);
        ASSERT_EQ(table.count, t.entries);
        ASSERT_NE(table.entries, nullptr);
        EXPECT_EQ(table.guest, t.guest);
        for (u32 e = 0; e < t.entries; ++e) EXPECT_EQ(table.entries[e].scene, t.scene) << e;
        EXPECT_EQ(table.entries[0].first, 0u);
        EXPECT_EQ(table.entries[0].last, 10u);
        EXPECT_EQ(table.entries[1].first, 10u);
        EXPECT_EQ(table.entries[1].last, 10u);
        EXPECT_EQ(table.entries[2].first, 10u);
        EXPECT_EQ(table.entries[2].last, 40u);
        EXPECT_EQ(table.entries[3].first, 40u);
        EXPECT_EQ(table.entries[t.entries - 2].first, t.last_hold);
        EXPECT_EQ(table.entries[t.entries - 2].last, t.last_hold);
        EXPECT_EQ(table.entries[t.entries - 1].first, t.last_hold);
        EXPECT_EQ(table.entries[t.entries - 1].last, t.last_hold - 30);
    }
    const vp::FrontendCarouselTable titles = rk::rankings50_table(0x5CD6E0);
    ASSERT_EQ(titles.count, 11u);
    for (u32 a = 0; a < 11; ++a) {
        EXPECT_EQ(titles.entries[a].scene, 0x4400DEu);
        EXPECT_EQ(titles.entries[a].first, a + 2);
        EXPECT_EQ(titles.entries[a].last, a + 2);
    }
    EXPECT_EQ(rk::rankings50_table(0x5CD6E4).count, 0u);
}

// --- construct and init ------------------------------------------------------

TEST_F(Board50, ConstructLeavesTheObjectInTheGameLayout) {
    for (const u8 wide : {u8{0}, u8{1}}) {
        SCOPED_TRACE(int(wide));
        Rig r{Which::board50};
        r.globals[gl::kWide] = wide;
        r.globals[gl::kGhosts] = wide ? 0 : 1;
        r.state.fault = 0x77;
        ASSERT_TRUE(r.construct());
        EXPECT_EQ(r.state.buffer.size(), 162568u);
        EXPECT_EQ(r.object().u32(0), 0x5CD788u);
        EXPECT_EQ(r.object().u32(8), 53u);
        EXPECT_EQ(r.gbyte(gl::kGhosts), wide);
        EXPECT_EQ(r.gword(gl::kSel50), 5);
        EXPECT_EQ(r.byte(b50::kSet), 0);
        EXPECT_EQ(r.byte(b50::kLeave), 0);
        EXPECT_EQ(r.byte(b50::kFocus), 0);
        EXPECT_EQ(r.state.fault, 0u);
        EXPECT_EQ(r.state.constructed, 1);
        for (const std::size_t at : {std::size_t{60}, b50::kTitle, b50::kMarker, b50::kSetSprite})
            EXPECT_EQ(r.object().u32(at + vp::ui_resource::kHandle), kNone) << at;
    }
}

struct TableCase {
    u32 owner;
    u8 book;
    u8 set;
    u32 guest;    // the carousel's table, 0 when it has none
    i32 highest;  // the carousel's highest item
};

TEST_F(Board50, InitBuildsTheCourseCarouselOfTheModeCategoryBookAndSet) {
    const TableCase cases[] = {
        {0x20, 0, 0, 0x5CD490, 5},  {0x21, 0, 0, 0x5CD530, 5},  {0x22, 0, 1, 0x5CD530, 5},
        {0x40, 0, 0, 0x5CD5D0, 4},  {0x63, 0, 0, 0x5CD658, 4},  {0x80, 1, 0, 0x5CD490, 5},
        {0x81, 2, 1, 0x5CD530, 5},  {0x80, 0, 0, 0x5CCC70, 20}, {0x81, 0, 0, 0x5CD080, 20},
        {0x80, 0, 1, 0x5CCE78, 20}, {0x82, 0, 1, 0x5CD288, 20}, {0x00, 0, 0, 0, 0},
        {0xA0, 0, 0, 0, 0},         {0xC0, 0, 0, 0, 0},         {0xE1, 1, 1, 0, 0},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.owner << " book " << int(c.book) << " set " << int(c.set));
        Rig r{Which::board50};
        r.with_book = true;
        r.set_owner_word(c.owner);
        r.globals[gl::kBook] = c.book;
        r.glob().puti(gl::kLookupA, 1);
        r.glob().puti(gl::kLookupB, 1);
        ASSERT_TRUE(r.construct());
        r.state.buffer[b50::kSet] = c.set;
        ASSERT_TRUE(r.init()) << std::hex << r.state.fault;
        EXPECT_EQ(r.carousel().u32(0), c.guest);
        EXPECT_EQ(r.carousel().i32(vp::carousel::kLast), c.highest);
        EXPECT_EQ(r.item(), 0);
        EXPECT_EQ(r.object().u32(4), 83u);
        EXPECT_EQ(r.gbyte(gl::kListOpen), 1);
        EXPECT_EQ(r.gword(gl::kLookupA), 0);
        EXPECT_EQ(r.gword(gl::kLookupB), 0);
        EXPECT_EQ(r.rows(), 10);
        EXPECT_EQ(r.list().i32(rk::list::kKind), 1);
        EXPECT_EQ(r.phase(), (c.owner & 0xE0) == 0x80 && c.book != 0 ? 7 : 0);
        EXPECT_EQ(r.object().i32(b50::kTop), 0);
        ASSERT_EQ(r.hints().size(), 1u);
        EXPECT_EQ(r.hints()[0][6], 8u);
        EXPECT_EQ(r.hints()[0][7], 662u);
    }
}

TEST_F(Board50, AModeWithoutACourseTableInitsButItsFirstControlLatchesTheCarouselTick) {
    for (const u32 mode : {0x00u, 0xA0u, 0xC0u, 0xE0u}) {
        SCOPED_TRACE(mode);
        Rig r{Which::board50};
        r.set_owner_word(mode);
        r.open();
        EXPECT_FALSE(r.control());
        EXPECT_EQ(r.state.fault, 0x51BE30u);
        EXPECT_EQ(r.services.fault_out, 0x51BE30u);
    }
}

// --- the load of each course -----------------------------------------------

struct LoadCase {
    u32 owner;
    u8 set;
    i32 item;
    // What the load leaves in the globals.
    u8 ghosts, variant, course_set;
    // The common-block table and record the first row shows.
    std::size_t base, size, record;
    i32 kind;  // row kind
};

TEST_F(Board50, EachCourseLoadsTheRowsOfItsTable) {
    const LoadCase cases[] = {
        {0x20, 0, 3, 0, 0, 0, 0x0004, 32, 30, 6},    // R32: (5u + c) x 10
        {0x20, 0, 5, 0, 1, 0, 0x0C84, 32, 0, 6},     // item 5: the variant table R32v
        {0x40, 0, 2, 0, 0, 0, 0x0F04, 32, 20, 6},    // R32m2
        {0x61, 0, 4, 0, 0, 0, 0x1B84, 32, 90, 6},    // R32m3, category 1
        {0x80, 0, 2, 0, 0, 0, 0x2804, 48, 20, 6},    // R48
        {0x81, 0, 2, 0, 0, 0, 0x2804, 48, 70, 6},    // category 1
        {0x80, 1, 2, 0, 0, 1, 0x2804, 48, 120, 6},   // course set 1
        {0x81, 0, 5, 0, 1, 0, 0x9154, 88, 10, 6},    // item 5: R88
        {0x80, 0, 8, 1, 0, 0, 0x4D84, 28, 20, 7},    // above 5: ghost rows of course 2
        {0x80, 1, 20, 1, 0, 1, 0x4D84, 28, 440, 7},  // course 14 of set 1
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.owner << std::dec << " set " << int(c.set) << " item "
                                        << c.item);
        Rig r{Which::board50};
        r.set_owner_word(c.owner);
        r.put_name(c.base, c.size, c.record, "FIRST");
        r.put_name(c.base, c.size, c.record + 9, "LAST");
        ASSERT_TRUE(r.construct());
        r.state.buffer[b50::kSet] = c.set;
        ASSERT_TRUE(r.init());
        r.select(c.item - 1);
        ASSERT_TRUE(r.control(kRight)) << std::hex << r.state.fault;
        ASSERT_EQ(r.item(), c.item);
        EXPECT_EQ(r.rows(), 10);
        EXPECT_EQ(r.gbyte(gl::kGhosts), c.ghosts);
        EXPECT_EQ(r.gbyte(gl::kVariant), c.variant);
        EXPECT_EQ(r.gbyte(gl::kCourseSet), c.course_set);
        EXPECT_EQ(r.row_name(0), "FIRST");
        EXPECT_EQ(r.row_name(9), "LAST");
        EXPECT_EQ(rk::rec(r.list(), rk::list::kBankA, 0).i32(rk::row::kKind), c.kind);
    }
}

// --- the carousel's moves ----------------------------------------------------

struct MoveCase {
    u32 owner;
    u8 wide;     // globals +50
    i32 from;    // the item before the move
    u32 button;
    i32 to;      // the item after
    bool sound;  // the carousel's move sound
    bool reload; // the list cleared and refilled
};

TEST_F(Board50, CourseMovesStopAtTheEndsAndAtItemElevenOrFortyOne) {
    const MoveCase cases[] = {
        {0x20, 0, 0, kLeft, 0, false, false},    // left on item 0: nothing
        {0x20, 0, 1, kLeft, 0, true, true},
        {0x20, 0, 4, kRight, 5, true, true},
        {0x20, 0, 5, kRight, 5, false, true},    // the highest item reloads silently
        {0x40, 0, 4, kRight, 4, false, true},
        {0x80, 0, 10, kRight, 11, true, true},
        {0x80, 0, 11, kRight, 11, false, false}, // refused at item 11
        {0x80, 1, 11, kRight, 12, true, true},   // with globals +50 up to 41
        {0x80, 1, 20, kRight, 20, false, true},  // the highest item of 21
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.owner << std::dec << " wide " << int(c.wide) << " from "
                                        << c.from << " button " << c.button);
        Rig r{Which::board50};
        r.set_owner_word(c.owner);
        r.globals[gl::kWide] = c.wide;
        r.open();
        r.select(c.from);
        ASSERT_TRUE(r.control(c.button)) << std::hex << r.state.fault;
        EXPECT_EQ(r.item(), c.to);
        EXPECT_EQ(r.sounds, c.sound ? std::vector<u32>{1} : std::vector<u32>{});
        EXPECT_EQ(r.released_list(), c.reload);
        EXPECT_EQ(r.rows(), 10);
        EXPECT_EQ(r.object().i32(b50::kTop), 0);
    }
}

// --- paging, focus and the arrow hints -------------------------------------

struct PageStep {
    u32 button;
    u8 focus;
    i32 top;
    u8 arrows;
    bool sound;
};

TEST_F(Board50, ConfirmOnThePageArrowsPagesBetweenTopsZeroAndFive) {
    rig.set_owner_word(0x20);
    rig.open();
    const PageStep steps[] = {
        {kUp, 1, 0, 1, true},       // carousel to the lower arrow
        {kConfirm, 1, 5, 1, false}, // pages down
        {kConfirm, 1, 5, 1, false}, // no further: only the arrow state
        {kUp, 7, 5, 2, true},       // lower to upper arrow
        {kUp, 7, 5, 2, false},      // up on the upper arrow: nothing
        {kConfirm, 7, 0, 2, false}, // pages up
        {kConfirm, 7, 0, 2, false},
        {kDown, 1, 0, 1, true},     // upper to lower arrow
        {kDown, 0, 0, 0, true},     // back to the carousel
        {kDown, 0, 0, 0, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const PageStep& s = steps[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.control(s.button)) << std::hex << rig.state.fault;
        EXPECT_EQ(rig.byte(b50::kFocus), s.focus);
        EXPECT_EQ(rig.object().i32(b50::kTop), s.top);
        EXPECT_EQ(rig.arrows(), s.arrows);
        EXPECT_EQ(rig.sounds, s.sound ? std::vector<u32>{1} : std::vector<u32>{});
        // The rows of the page are the visible ones.
        for (i32 row = 0; row < 10; ++row)
            EXPECT_EQ(rk::rec(rig.list(), rk::list::kBankB, row).u32(rk::row::kVisible),
                      row >= s.top && row < s.top + 5 ? 1u : 0u)
                << row;
    }
}

TEST_F(Board50, MovingUpFromTheCarouselShowsTheArrowsConfirmHintAndDownHidesIt) {
    rig.set_owner_word(0x80);
    rig.globals[gl::kBook] = 1;
    rig.with_book = true;
    rig.open();
    // On the carousel the hints are issued every frame.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(rig.control());
        ASSERT_EQ(rig.hints().size(), 1u);
    }
    const std::array<u32, 8> book = {kNone, kNone, 16, 691, kNone, kNone, 8, 662};
    EXPECT_EQ(rig.hints()[0], book);
    // Up: the hints of that frame, then the confirm pair (4, 661) shifted in
    // before what the owner shows (button of slot k, text of slot k + 1).
    ASSERT_TRUE(rig.control(kUp));
    ASSERT_EQ(rig.hints().size(), 2u);
    const std::array<u32, 8> shifted = {4, 661, kNone, 691, 16, kNone, kNone, 662};
    EXPECT_EQ(rig.hints()[1], shifted);
    // While the focus stays on an arrow nothing is reissued.
    ASSERT_TRUE(rig.control());
    EXPECT_TRUE(rig.hints().empty());
    ASSERT_TRUE(rig.control(kUp));
    EXPECT_TRUE(rig.hints().empty());
    ASSERT_TRUE(rig.control(kDown));
    EXPECT_TRUE(rig.hints().empty());
    // Down onto the carousel hides the pair again.
    ASSERT_TRUE(rig.control(kDown));
    ASSERT_EQ(rig.hints().size(), 1u);
    EXPECT_EQ(rig.hints()[0][0], kNone);
    EXPECT_EQ(rig.hints()[0][1], kNone);
    EXPECT_EQ(rig.byte(b50::kFocus), 0);
}

struct RowStep {
    u8 focus;
    i32 sel;
    u32 button;
    u8 focus_after;
    i32 sel_after;
    u8 arrows;
};

TEST_F(Board50, RowFocusMovesTheHighlight) {
    const RowStep steps[] = {
        {2, 4, kUp, 3, 3, 0},    {5, 1, kUp, 6, 0, 0},    {5, 0, kUp, 6, 0, 0}, {6, 0, kUp, 7, 0, 2},
        {3, 3, kDown, 2, 4, 0},  {6, 4, kDown, 5, 4, 0},  {2, 4, kDown, 1, 4, 1},
    };
    for (const RowStep& s : steps) {
        SCOPED_TRACE(testing::Message() << int(s.focus) << " sel " << s.sel << " button " << s.button);
        Rig r{Which::board50};
        r.set_owner_word(0x40);
        r.open();
        r.state.buffer[b50::kFocus] = s.focus;
        r.glob().puti(gl::kSel50, s.sel);
        r.set_highlight(s.sel, 1);
        ASSERT_TRUE(r.control(s.button));
        EXPECT_EQ(r.byte(b50::kFocus), s.focus_after);
        EXPECT_EQ(r.gword(gl::kSel50), s.sel_after);
        EXPECT_EQ(r.arrows(), s.arrows);
        EXPECT_EQ(r.sounds, std::vector<u32>{1});
        for (i32 row = 0; row < 10; ++row)
            EXPECT_EQ(r.highlight(row), s.focus_after >= 2 && s.focus_after <= 6 && row == s.sel_after ? 1u : 0u)
                << row;
    }
}

struct RestoreCase {
    u8 focus;
    i32 top;  // the page before the move
    i32 sel;
    u8 focus_after;
    i32 top_after;
    i32 sel_after;
    u8 arrows;
    i32 lit;  // the highlighted row, -1 for none
};

// A course move refills the list from the top and then puts the page, the
// arrow state and the highlighted row back as they were.
TEST_F(Board50, ACourseMoveKeepsThePageAndTheHighlightedRow) {
    const RestoreCase cases[] = {
        {1, 5, 5, 1, 5, 5, 1, -1},  // on the lower arrow at the second page
        {7, 5, 0, 7, 5, 0, 2, -1},  // on the upper arrow
        {3, 0, 3, 3, 0, 3, 0, 3},   // on a row of the first page
        {4, 5, 2, 4, 5, 2, 0, 7},   // on a row of the second page
        {0, 5, 5, 0, 0, 5, 0, -1},  // on the carousel nothing is put back
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "focus " << int(c.focus) << " top " << c.top);
        Rig r{Which::board50};
        r.set_owner_word(0x20);
        r.open();
        if (c.top == 5) {
            r.state.buffer[b50::kFocus] = 1;
            ASSERT_TRUE(r.control(kConfirm));
            ASSERT_EQ(r.object().i32(b50::kTop), 5);
        }
        r.state.buffer[b50::kFocus] = c.focus;
        r.glob().puti(gl::kSel50, c.sel);
        ASSERT_TRUE(r.control(kRight)) << std::hex << r.state.fault;
        EXPECT_EQ(r.item(), 1);
        EXPECT_EQ(r.byte(b50::kFocus), c.focus_after);
        EXPECT_EQ(r.object().i32(b50::kTop), c.top_after);
        EXPECT_EQ(r.gword(gl::kSel50), c.sel_after);
        EXPECT_EQ(r.arrows(), c.arrows);
        for (i32 row = 0; row < 10; ++row) {
            EXPECT_EQ(r.highlight(row), row == c.lit ? 1u : 0u) << row;
            EXPECT_EQ(rk::rec(r.list(), rk::list::kBankB, row).u32(rk::row::kVisible),
                      row >= c.top_after && row < c.top_after + 5 ? 1u : 0u)
                << row;
        }
    }
}

TEST_F(Board50, ABookFilterStepKeepsTheHighlightedRow) {
    rig.with_book = true;
    rig.set_owner_word(0x80);
    rig.globals[gl::kBook] = 1;
    rig.open();
    rig.state.buffer[b50::kFocus] = 4;
    rig.glob().puti(gl::kSel50, 2);
    ASSERT_TRUE(rig.control(kFilter));
    EXPECT_EQ(rig.phase(), 8);
    EXPECT_EQ(rig.highlight(2), 1u);
    EXPECT_EQ(rig.gword(gl::kSel50), 2);
    EXPECT_EQ(rig.byte(b50::kFocus), 4);
}

// --- the course set ----------------------------------------------------------

TEST_F(Board50, TheSetSwitchKeepsTheItemClearsTheFilterAndRedrawsTheSetSprite) {
    rig.set_owner_word(0x80);
    rig.open();
    rig.select(3);
    ASSERT_TRUE(rig.control());
    // The first frame draws the set sprite of set 0; later ones keep it.
    const auto first = rig.requests(vp::ui_routine::kConfigure, b50::kSetSprite);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].words[1], 0u);
    ASSERT_TRUE(rig.control());
    EXPECT_TRUE(rig.requests(vp::ui_routine::kConfigure, b50::kSetSprite).empty());
    rig.list().data[rk::list::kPhase] = 2;
    ASSERT_TRUE(rig.control(0, kSetSwitch));
    EXPECT_EQ(rig.byte(b50::kSet), 1);
    EXPECT_EQ(rig.item(), 3);
    EXPECT_EQ(rig.carousel().u32(0), 0x5CCE78u);
    EXPECT_EQ(rig.phase(), 0);
    EXPECT_EQ(rig.requests(vp::ui_routine::kReset, b50::kSetSprite).size(), 1u);
    EXPECT_TRUE(rig.released_list());
    EXPECT_EQ(rig.gbyte(gl::kCourseSet), 1);
    EXPECT_EQ(rig.rows(), 10);
    ASSERT_TRUE(rig.control());
    const auto redrawn = rig.requests(vp::ui_routine::kConfigure, b50::kSetSprite);
    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(redrawn[0].words[0], 0x4400D9u);
    EXPECT_EQ(redrawn[0].words[1], 1u);
    EXPECT_EQ(redrawn[0].words[2], 1u);
    // And back to the first set.
    ASSERT_TRUE(rig.control(0, kSetSwitch));
    EXPECT_EQ(rig.byte(b50::kSet), 0);
    EXPECT_EQ(rig.carousel().u32(0), 0x5CCC70u);
    EXPECT_EQ(rig.item(), 3);
}

TEST_F(Board50, TheSetSwitchOnlyInModes80AndA0WithoutTheBook) {
    for (const auto& [owner, book] : {std::pair<u32, u8>{0x20, 0}, {0x40, 0}, {0x80, 1}}) {
        SCOPED_TRACE(owner);
        Rig r{Which::board50};
        r.with_book = true;
        r.set_owner_word(owner);
        r.globals[gl::kBook] = book;
        r.open();
        ASSERT_TRUE(r.control(0, kSetSwitch));
        EXPECT_EQ(r.byte(b50::kSet), 0);
        EXPECT_FALSE(r.released_list());
        EXPECT_TRUE(r.requests(vp::ui_routine::kConfigure, b50::kSetSprite).empty());
    }
}

// --- filters -----------------------------------------------------------------

TEST_F(Board50, BookFiltersRunSevenToTenSteppingTheLookupWords) {
    rig.with_book = true;
    rig.set_owner_word(0x80);
    rig.globals[gl::kBook] = 1;
    rig.open();
    struct Step {
        u8 phase;
        i32 a, b;
        u32 hint;
    };
    const Step steps[] = {{8, 1, 0, 693}, {9, 1, 1, 692}, {10, 0, 1, 690}, {7, 0, 0, 691}, {8, 1, 0, 693}};
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.phase));
        ASSERT_TRUE(rig.control(kFilter)) << std::hex << rig.state.fault;
        EXPECT_EQ(rig.phase(), s.phase);
        EXPECT_EQ(rig.gword(gl::kLookupA), s.a);
        EXPECT_EQ(rig.gword(gl::kLookupB), s.b);
        EXPECT_TRUE(rig.released_list());
        EXPECT_EQ(rig.rows(), 10);
        const std::array<u32, 8> expected = {kNone, kNone, 16, s.hint, kNone, kNone, 8, 662};
        EXPECT_EQ(rig.hints().back(), expected);
        ASSERT_TRUE(rig.control());
        const auto configured = rig.requests(vp::ui_routine::kConfigure, b50::kTitle);
        ASSERT_EQ(configured.size(), 1u);
        EXPECT_EQ(configured[0].words[1], s.phase + 2u);
    }
}

// In the book mode only the book's phases 7 to 10 have a title: a list
// phase below or past them shows none, and no "UNKNOWN FILTER" either.
TEST_F(Board50, InTheBookModeOnlyPhasesSevenToTenHaveATitle) {
    for (const u8 phase : {u8{6}, u8{7}, u8{10}, u8{11}}) {
        SCOPED_TRACE(int(phase));
        Rig r{Which::board50};
        r.with_book = true;
        r.set_owner_word(0x80);
        r.globals[gl::kBook] = 1;
        r.open();
        r.list().data[rk::list::kPhase] = phase;
        ASSERT_TRUE(r.control()) << std::hex << r.state.fault;
        const auto configured = r.requests(vp::ui_routine::kConfigure, b50::kTitle);
        const bool titled = phase >= 7 && phase <= 10;
        ASSERT_EQ(configured.size(), titled ? 1u : 0u);
        if (titled) {
            EXPECT_EQ(configured[0].words[1], phase + 2u);
        }
        EXPECT_NE(r.text(b50::kTextHigh), "UNKNOWN FILTER");
    }
}

// The filter action steps the book only for a book byte of exactly 1; any
// other set byte, which the init took for the book, resets to filter 0.
TEST_F(Board50, AFilterStepsTheBookOnlyForABookByteOfOne) {
    rig.with_book = true;
    rig.set_owner_word(0x80);
    rig.globals[gl::kBook] = 2;
    rig.open();
    EXPECT_EQ(rig.phase(), 7);
    ASSERT_TRUE(rig.control(kFilter8));
    EXPECT_EQ(rig.phase(), 0);
    EXPECT_FALSE(rig.released_list());
    EXPECT_EQ(rig.gword(gl::kLookupA), 0);
    EXPECT_EQ(rig.gword(gl::kLookupB), 0);
}

TEST_F(Board50, OutsideTheBookModeTheFilterActionsResetToZeroWithoutAReload) {
    rig.set_owner_word(0x20);
    rig.open();
    rig.list().data[rk::list::kPhase] = 5;
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.text(b50::kTextHigh), "UNKNOWN FILTER");
    EXPECT_TRUE(rig.requests(vp::ui_routine::kConfigure, b50::kTitle).empty());
    ASSERT_TRUE(rig.control(kFilter8));
    EXPECT_EQ(rig.phase(), 0);
    EXPECT_FALSE(rig.released_list());
    EXPECT_EQ(rig.rows(), 10);
    ASSERT_TRUE(rig.control());
    const auto configured = rig.requests(vp::ui_routine::kConfigure, b50::kTitle);
    ASSERT_EQ(configured.size(), 1u);
    EXPECT_EQ(configured[0].words[1], 8u);  // filter 0 shows title entry 6
}

TEST(Board50Labels, HintTextsByFilter) {
    struct Case {
        u32 mode;
        u8 book, list_open, phase;
        u32 c;  // 0: the plain hints
    } cases[] = {
        {0x80, 1, 1, 0, 663}, {0x80, 1, 0, 3, 677}, {0x80, 2, 0, 3, 677}, {0x80, 1, 0, 7, 691},
        {0x80, 1, 0, 10, 690}, {0x80, 1, 0, 12, kNone}, {0x80, 0, 0, 3, 0}, {0xA0, 1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.phase));
        std::array<std::uint8_t, 64> g{};
        g[gl::kBook] = c.book;
        g[gl::kListOpen] = c.list_open;
        std::array<u32, 8> expected = {kNone, kNone, kNone, kNone, kNone, kNone, 8, 662};
        if (c.c != 0) {
            expected[2] = 16;
            expected[3] = c.c;
        }
        EXPECT_EQ(rk::labels50(Bytes(g.data(), g.size()), c.mode, c.phase), expected);
    }
}

// --- back, display, suspend, destroy -----------------------------------------

TEST_F(Board50, BackLeavesWithResultTwoAndFreezesControl) {
    rig.set_owner_word(0x20 | 1);
    rig.open();
    rig.globals[gl::kGhosts] = 1;
    rig.glob().puti(gl::kSel50, 3);
    rig.set_highlight(3, 1);
    ASSERT_TRUE(rig.control(kBack));
    EXPECT_EQ(rig.out, 0u);
    EXPECT_EQ(rig.gbyte(gl::kListOpen), 0);
    EXPECT_EQ(rig.gbyte(gl::kGhosts), 0);
    EXPECT_EQ(rig.highlight(3), 0u);
    EXPECT_EQ(rig.owner_word(), 0x21u);  // the board changes neither category nor mode
    for (const u32 button : {kConfirm, kRight, 0u}) {
        ASSERT_TRUE(rig.control(button));
        EXPECT_EQ(rig.out, 2u);
        EXPECT_FALSE(rig.touched_rows());
        EXPECT_EQ(rig.item(), 0);
    }
    ASSERT_TRUE(rig.suspend());
    EXPECT_EQ(rig.byte(b50::kLeave), 0);
}

TEST_F(Board50, DisplayDrawsTheListThenItsTwoTextsAndEmptiesTheOutputFirst) {
    rig.set_owner_word(0x20);
    rig.open();
    ASSERT_TRUE(rig.control());
    rig.log.clear();
    ASSERT_TRUE(vp::frontend_board50_display_4d9430(rig.state, rig.sv())) << std::hex << rig.state.fault;
    const auto texts = rig.requests(0x48F3C0);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2].object, b50::kTextLow);
    EXPECT_EQ(texts.back().object, b50::kTextHigh);
    const std::size_t glyphs = vp::frontend_rankings_output(rig.state).glyphs.size();
    const std::size_t images = vp::frontend_rankings_output(rig.state).images.size();
    ASSERT_TRUE(vp::frontend_board50_display_4d9430(rig.state, rig.sv()));
    EXPECT_EQ(vp::frontend_rankings_output(rig.state).glyphs.size(), glyphs);
    EXPECT_EQ(vp::frontend_rankings_output(rig.state).images.size(), images);
    // Without a font pack the display stops.
    auto& s = rig.sv();
    s.fonts = nullptr;
    EXPECT_FALSE(vp::frontend_board50_display_4d9430(rig.state, s));
    EXPECT_NE(rig.state.fault, 0u);
}

TEST_F(Board50, SuspendAndDestroyReleaseInTheGamesOrder) {
    rig.set_owner_word(0x80);
    rig.open();
    ASSERT_TRUE(rig.control());
    rig.log.clear();
    ASSERT_TRUE(rig.suspend());
    ASSERT_GE(rig.log.size(), 4u);
    EXPECT_EQ(rig.log[0].object, b50::kSetSprite);
    EXPECT_EQ(rig.log[1].object, b50::kTitle);
    EXPECT_EQ(rig.log[2].object, b50::kMarker);
    EXPECT_EQ(rig.log[3].object, b50::kList + rk::list::kFrame);  // the list's release
    rig.log.clear();
    ASSERT_TRUE(rig.destroy());
    const std::size_t n = rig.log.size();
    ASSERT_GE(n, 4u);
    EXPECT_EQ(rig.log[n - 4].object, b50::kSetSprite);
    EXPECT_EQ(rig.log[n - 3].object, b50::kMarker);
    EXPECT_EQ(rig.log[n - 2].object, b50::kTitle);
    EXPECT_EQ(rig.log[n - 1].object, 60u);
    EXPECT_EQ(rig.state.constructed, 0);
    EXPECT_TRUE(rig.suspend());
    EXPECT_TRUE(rig.destroy());
    EXPECT_FALSE(vp::frontend_board50_display_4d9430(rig.state, rig.sv()));
    EXPECT_EQ(rig.state.fault, 0x4D9430u);
}

}  // namespace
