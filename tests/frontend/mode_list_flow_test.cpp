// The paths the mode rankings board and the ranking list board refuse, one
// table with the condition that raises each, and the flow modes menu ->
// mode board -> list board over one owner word and one globals block: each
// board reads what the one before it left (mode bits, category, bit 0x800,
// globals +49 and +50).
#include <gtest/gtest.h>

#include <functional>

#include "tests/frontend/mode_list_boards_rig.h"

namespace {

using namespace velora::board_rig;
namespace b48 = rk::board48;
namespace b50 = rk::board50;
namespace gl = rk::globals;

enum class Slot { init, control };

struct Refusal {
    const char* condition;
    Which board;
    Slot slot;
    u32 owner;
    std::function<void(Rig&)> set;  // applied after construct (and init for control)
    u32 address;
};

TEST(ModeListRefusals, EveryRefusedPathLatchesItsAddress) {
    const Refusal cases[] = {
        {"globals +47 at init", Which::board48, Slot::init, 0x80, [](Rig& r) { r.glob().data[gl::kRefused] = 1; },
         0x4CCD6D},
        {"globals +47 at control", Which::board48, Slot::control, 0x80,
         [](Rig& r) { r.glob().data[gl::kRefused] = 1; }, 0x4CD15B},
        {"object +818", Which::board48, Slot::control, 0x40, [](Rig& r) { r.state.buffer[b48::kGuard] = 1; },
         0x4CD222},
        {"object +160224", Which::board48, Slot::control, 0x40,
         [](Rig& r) { r.state.buffer[b48::kListGuard] = 1; }, 0x4CD462},
        {"globals +47 at init", Which::board50, Slot::init, 0x20, [](Rig& r) { r.glob().data[gl::kRefused] = 1; },
         0x4D9ED6},
        {"globals +47 at control", Which::board50, Slot::control, 0x20,
         [](Rig& r) { r.glob().data[gl::kRefused] = 1; }, 0x4DA40D},
        {"object +817", Which::board50, Slot::control, 0x20, [](Rig& r) { r.state.buffer[b50::kGuard] = 1; },
         0x4DA4C7},
        {"object +160228", Which::board50, Slot::control, 0x20,
         [](Rig& r) { r.state.buffer[b50::kListGuard] = 1; }, 0x4DA722},
        {"mode 0 has no course table", Which::board50, Slot::control, 0x00, [](Rig&) {}, 0x51BE30},
        {"mode 0xA0 has no course table", Which::board50, Slot::control, 0xA0, [](Rig&) {}, 0x51BE30},
        {"mode 0xC0 has no course table", Which::board50, Slot::control, 0xC0, [](Rig&) {}, 0x51BE30},
        {"mode 0xE0 has no course table", Which::board50, Slot::control, 0xE0, [](Rig&) {}, 0x51BE30},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.board == Which::board48 ? "board48 " : "board50 ") << c.condition);
        Rig r{c.board};
        r.set_owner_word(c.owner);
        ASSERT_TRUE(r.construct());
        if (c.slot == Slot::init) {
            c.set(r);
            EXPECT_FALSE(r.init());
        } else {
            ASSERT_TRUE(r.init());
            c.set(r);
            EXPECT_FALSE(r.control(kConfirm));
            EXPECT_EQ(r.out, 0u);
        }
        EXPECT_EQ(r.state.fault, c.address);
        EXPECT_EQ(r.services.fault_out, c.address);
        // The refusal is the latest fault: a later failing slot replaces it.
        r.state.constructed = 0;
        EXPECT_FALSE(r.control());
        EXPECT_EQ(r.state.fault, c.board == Which::board48 ? 0x4CD140u : 0x4DA3F0u);
    }
}

TEST(ModeListRefusals, ANullCommonBlockLatchesTheSlotsDefault) {
    Rig r{Which::board48};
    r.set_owner_word(0x20);
    ASSERT_TRUE(r.construct());
    auto& s = r.sv();
    s.common = nullptr;
    // The fetch of the first entry meets the null view: the init's own
    // address, not an exception out of the slot.
    EXPECT_FALSE(vp::frontend_board48_init_4ccbc0(r.state, s));
    EXPECT_EQ(r.state.fault, 0x4CCBC0u);
    EXPECT_EQ(s.fault_out, 0x4CCBC0u);

    Rig l{Which::board50};
    l.set_owner_word(0x20);
    ASSERT_TRUE(l.construct());
    auto& t = l.sv();
    t.common = nullptr;
    EXPECT_FALSE(vp::frontend_board50_init_4d9d70(l.state, t));
    EXPECT_EQ(l.state.fault, 0x4D9D70u);
}

// The modes menu left ranking mode 0x80 (item 2, globals +50 set) in the
// owner word; the mode board picks category 1 and confirms; the list board
// then shows category 1's tables of that mode, right up to item 41.
TEST(ModeListFlow, ModeBoardThenListBoardOverOneOwnerWordAndGlobalsBlock) {
    Rig mode{Which::board48};
    mode.set_owner_word(0x80 | 0x3000);  // bits 12 to 17 belong to the course board
    mode.glob().data[gl::kModeItem] = 2;
    mode.glob().data[gl::kWide] = 1;
    mode.open();
    EXPECT_EQ(mode.item(), 0);
    EXPECT_EQ(mode.rows(), 6);  // mode 0x80: the sixth entry too
    ASSERT_TRUE(mode.control(kRight));
    EXPECT_EQ(mode.owner_word() & 3, 1u);
    ASSERT_TRUE(mode.control(kConfirm));
    ASSERT_TRUE(mode.control());
    EXPECT_EQ(mode.out, 1u);
    EXPECT_EQ(mode.object().u32(4), 50u);
    EXPECT_EQ(mode.owner_word(), 0x80u | 0x800u | 0x3000u | 1u);
    ASSERT_TRUE(mode.suspend());
    ASSERT_TRUE(mode.destroy());

    Rig list{Which::board50};
    list.share(mode);
    const std::size_t ghosts = 0x4D84, ghost_record = 28;
    // Course item 12 of the first set is ghost table course 6 of category 1:
    // record (6 + 15) x 10 + i.
    list.put_name(ghosts, ghost_record, 210, "G0");
    list.put_name(ghosts, ghost_record, 219, "G9");
    ASSERT_TRUE(list.construct());
    EXPECT_EQ(list.gbyte(gl::kGhosts), 1);  // globals +50 set
    ASSERT_TRUE(list.init());
    EXPECT_EQ(list.gbyte(gl::kListOpen), 1);
    EXPECT_EQ(list.carousel().u32(0), 0x5CD080u);  // category 1, set 0
    EXPECT_EQ(list.carousel().i32(vp::carousel::kLast), 20);
    list.select(11);
    ASSERT_TRUE(list.control(kRight));  // item 11 is no limit with globals +50
    EXPECT_EQ(list.item(), 12);
    EXPECT_EQ(list.row_name(0), "G0");
    EXPECT_EQ(list.row_name(9), "G9");
    EXPECT_EQ(rk::rec(list.list(), rk::list::kBankA, 0).i32(rk::row::kKind), 7);
    ASSERT_TRUE(list.control(kBack));
    ASSERT_TRUE(list.control());
    EXPECT_EQ(list.out, 2u);
    EXPECT_EQ(list.gbyte(gl::kListOpen), 0);
    EXPECT_EQ(list.gbyte(gl::kGhosts), 0);
    // The list board changes neither the category nor the mode.
    EXPECT_EQ(list.owner_word(), 0x80u | 0x800u | 0x3000u | 1u);
    EXPECT_EQ(list.gbyte(gl::kModeItem), 2);
}

// The book-mode variant: the mode board steps the filters (and the lookup
// words), the list board clears the words again and starts on filter 7.
TEST(ModeListFlow, BookModeFiltersAcrossBothBoards) {
    Rig mode{Which::board48};
    mode.with_book = true;
    mode.set_owner_word(0x80);
    mode.glob().data[gl::kBook] = 1;
    mode.open();
    ASSERT_TRUE(mode.control(kFilter));
    EXPECT_EQ(mode.phase(), 8);
    EXPECT_EQ(mode.gword(gl::kLookupA), 1);
    ASSERT_TRUE(mode.control(kConfirm));
    EXPECT_EQ(mode.object().u32(4), 50u);
    EXPECT_EQ(mode.owner_word(), 0x880u);

    Rig list{Which::board50};
    list.with_book = true;
    list.share(mode);
    list.open();
    EXPECT_EQ(list.gword(gl::kLookupA), 0);
    EXPECT_EQ(list.phase(), 7);
    EXPECT_EQ(list.carousel().u32(0), 0x5CD490u);
    ASSERT_TRUE(list.control());
    const auto title = list.requests(vp::ui_routine::kConfigure, b50::kTitle);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].words[1], 9u);  // filter 7's title
}

// The whole chain from the modes menu, once the menu is built in this tree.
TEST(ModeListFlow, FromTheModesMenu) {
    Rig menu{Which::board48};
    menu.state.buffer.assign(162244, 0);
    if (!vp::frontend_modes_construct_4ce170(menu.state, menu.sv()) && menu.services.fault_out == 0x4CE170)
        GTEST_SKIP() << "the modes menu is not built in this tree";
    ASSERT_EQ(menu.state.fault, 0u);
    ASSERT_TRUE(vp::frontend_modes_init_4cdc10(menu.state, menu.sv())) << std::hex << menu.state.fault;
    std::uint32_t out = 0;
    // Right twice reaches item 2 (mode bits 3 after a right move), confirm
    // stores 1 << 2.
    ASSERT_TRUE(vp::frontend_modes_control_4cdf40(menu.state, menu.sv(kRight), out));
    ASSERT_TRUE(vp::frontend_modes_control_4cdf40(menu.state, menu.sv(kRight), out));
    EXPECT_EQ(menu.owner_word() & 0xE0, 0x60u);
    ASSERT_TRUE(vp::frontend_modes_control_4cdf40(menu.state, menu.sv(kConfirm), out));
    EXPECT_EQ(menu.owner_word() & 0xE0, 0x80u);
    EXPECT_EQ(menu.gbyte(gl::kModeItem), 2);
    EXPECT_EQ(menu.gbyte(gl::kWide), 1);
    EXPECT_EQ(menu.object().u32(4), 48u);

    Rig mode{Which::board48};
    mode.share(menu);
    mode.open();
    EXPECT_EQ(mode.object().u32(b48::kListKind), 6u);
    ASSERT_TRUE(mode.control(kConfirm));
    EXPECT_EQ(mode.owner_word() & 0x803, 0x800u);

    Rig list{Which::board50};
    list.share(mode);
    list.open();
    EXPECT_EQ(list.gbyte(gl::kGhosts), 0);  // init clears what construct set from +50
    EXPECT_EQ(list.carousel().u32(0), 0x5CCC70u);
    list.select(11);
    ASSERT_TRUE(list.control(kRight));
    EXPECT_EQ(list.item(), 12);
}

}  // namespace
