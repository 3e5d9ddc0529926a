// The flows that run through the rankings board and the modes menu, over
// one owner word and one globals block: modes menu -> mode rankings board ->
// ranking list board, and rankings board -> ghost rankings board. Each board
// reads what the one before left. The modes menu's and the rankings board's
// side is checked on its own first (what they leave is what the next board
// reads); the next boards' side runs once those boards are built, and is
// skipped while a board still refuses as unported.
#include <gtest/gtest.h>

#include <string>

#include "frontend/frontend_rankings_rankings_modes.h"
#include "runtime/service_hole.h"
#include "tests/frontend/ranking_boards_fixture.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::ranking_boards_fixture;
namespace pfl = velora::platform;
namespace mm = velora::platform::rankings::mm;
namespace rb = velora::platform::rankings::rb;

using Slot = bool (*)(pfl::FrontendRankings&, pfl::FrontendRankingServices&);
using Control = bool (*)(pfl::FrontendRankings&, pfl::FrontendRankingServices&, u32&);

// One owner word, one globals block, one sprite table and one set of
// services for every board of the flow; each board keeps its own state.
// The default test image is installed, so the boards' tables copied from
// the game image are there.
struct Flow : Rig {
    pfl::FrontendRankings menu, rankings, board48, board50, ghosts;

    Flow() {
        // For each case (the test environment gives the image up after
        // every case); a second flow of the same case runs over it.
        std::string error;
        EXPECT_TRUE(velora::test_support::ensure_default_synthetic_image(&error)) << error;
        for (pfl::FrontendRankings* s : {&menu, &rankings, &board48}) s->buffer.assign(163740, 0);
        board50.buffer.assign(162568, 0);
        ghosts.buffer.assign(162408, 0);
    }

    pfl::FrontendRankingServices& on(pfl::FrontendRankings& s, u32 buttons = kIdle) {
        services(buttons);
        sv.log_base = s.buffer.data();
        return sv;
    }
    bool run(Slot slot, pfl::FrontendRankings& s) { return slot(s, on(s)); }
    u32 frame(Control control, pfl::FrontendRankings& s, u32 buttons) {
        u32 out = 0xFFFFFFFF;
        EXPECT_TRUE(control(s, on(s, buttons), out)) << std::hex << "fault 0x" << s.fault;
        return out;
    }
    // Constructs a board of the flow; false when it is still a stand-in.
    bool built(Slot construct, const char* name, pfl::FrontendRankings& s) {
        const std::uint64_t holes = velora::driving::service_hole_count(name, "native rewrite");
        const bool ok = run(construct, s);
        if (velora::driving::service_hole_count(name, "native rewrite") != holes) return false;
        EXPECT_TRUE(ok) << std::hex << name << " fault 0x" << s.fault;
        return true;
    }
    static Bytes view(pfl::FrontendRankings& s) { return Bytes(s.buffer.data(), s.buffer.size()); }
};

// The modes menu's run: open on item 0 and press the buttons; the last
// must be the confirm.
void choose(Flow& f, std::initializer_list<u32> buttons) {
    ASSERT_TRUE(f.run(pfl::frontend_modes_construct_4ce170, f.menu));
    ASSERT_TRUE(f.run(pfl::frontend_modes_init_4cdc10, f.menu));
    for (u32 b : buttons) EXPECT_EQ(f.frame(pfl::frontend_modes_control_4cdf40, f.menu, b), 0u);
    EXPECT_EQ(f.frame(pfl::frontend_modes_control_4cdf40, f.menu, kIdle), 1u);
    EXPECT_EQ(Flow::view(f.menu).u32(mm::kNext), 48u) << "the mode rankings board is next";
    ASSERT_TRUE(f.run(pfl::frontend_modes_suspend_4cdd50, f.menu));
    ASSERT_TRUE(f.run(pfl::frontend_modes_destroy_4cdea0, f.menu));
}

TEST(RankingsFlow, TheModesMenuLeavesTheModeAndTheItemForTheBoardsAfterIt) {
    struct Row {
        const char* name;
        std::initializer_list<u32> buttons;
        u32 mode;              // owner word & 0xE0
        std::uint8_t saved;    // globals +49
        std::uint8_t item_two; // globals +50
    };
    const Row rows[] = {
        {"item 0", {kConfirm}, 0x20, 0, 0},
        {"item 1", {kRight, kConfirm}, 0x40, 1, 0},
        {"item 2", {kRight, kRight, kConfirm}, 0x80, 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Flow f;
        f.set_owner_word(0x3F002);  // a remembered course and category 2 pass through
        f.globals[g::kGhostEntries] = 1;
        for (std::size_t i = 20; i < 28; ++i) f.globals[i] = 9;
        choose(f, r.buttons);
        EXPECT_EQ(f.owner_word(), 0x3F002u | r.mode);
        EXPECT_EQ(f.globals[g::kSavedItem], r.saved);
        EXPECT_EQ(f.globals[g::kItemTwo], r.item_two);
        EXPECT_EQ(f.globals[g::kGhostEntries], 0);
        for (std::size_t i = 20; i < 28; ++i) EXPECT_EQ(f.globals[i], 0) << "the lookup words start at 0";
    }
}

TEST(RankingsFlow, ModesMenuThenModeBoardThenListBoard) {
    struct Row {
        const char* name;
        std::initializer_list<u32> buttons;
        int list_kind;            // board48 +163,736
        std::int32_t entries;     // board48's rows
        u32 owner_after_board48;  // after its confirm on item 0
        std::uint8_t ghost_entries;  // board50 construct: globals +15
        u32 table;                // board50's course table
        std::int32_t moves;       // rights to press on board50
        std::int32_t item;        // where they end
    };
    const Row rows[] = {
        // Item 1: mode 0x40, five entries, list kind 5; the list board's
        // eleven-entry table (highest item 4) stops the carousel there.
        {"item 1: mode 0x40", {kRight, kConfirm}, 5, 5, 0x40, 0, 0x5CD5D0, 6, 4},
        // Item 2: mode 0x80, six entries, bit 11 on confirm; globals +50
        // lets the list board's 43-entry course set run past item 11.
        {"item 2: mode 0x80", {kRight, kRight, kConfirm}, 6, 6, 0x880, 1, 0x5CCC70, 12, 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Flow f;
        choose(f, r.buttons);

        if (!f.built(pfl::frontend_board48_construct_4ccfc0, "frontend_board48_construct_4ccfc0", f.board48))
            GTEST_SKIP() << "the mode rankings board is still a stand-in in this build";
        const Bytes b48 = Flow::view(f.board48);
        EXPECT_EQ(b48.u32(rb::kListKind), static_cast<u32>(r.list_kind));
        EXPECT_EQ(f.global_int(52), r.list_kind - 1);
        ASSERT_TRUE(f.run(pfl::frontend_board48_init_4ccbc0, f.board48)) << std::hex << f.board48.fault;
        EXPECT_EQ(b48.i32(rb::kList + rk::list::kCount), r.entries);
        EXPECT_EQ(b48.i32(rb::kItem), 0) << "owner bit 0 gives the item";
        EXPECT_EQ(f.frame(pfl::frontend_board48_control_4cd140, f.board48, kConfirm), 0u);
        EXPECT_EQ(f.frame(pfl::frontend_board48_control_4cd140, f.board48, kIdle), 1u);
        EXPECT_EQ(b48.u32(4), 50u) << "the ranking list board is next";
        EXPECT_EQ(f.owner_word() & 0xFFF, r.owner_after_board48);
        ASSERT_TRUE(f.run(pfl::frontend_board48_suspend_4cc3c0, f.board48));

        if (!f.built(pfl::frontend_board50_construct_4da2f0, "frontend_board50_construct_4da2f0", f.board50))
            GTEST_SKIP() << "the ranking list board is still a stand-in in this build";
        EXPECT_EQ(f.globals[g::kGhostEntries], r.ghost_entries) << "globals +50 read at construct";
        ASSERT_TRUE(f.run(pfl::frontend_board50_init_4d9d70, f.board50)) << std::hex << f.board50.fault;
        const Bytes b50 = Flow::view(f.board50);
        EXPECT_EQ(b50.u32(56), r.table) << "the course table of the mode and category";
        for (std::int32_t i = 0; i < r.moves; ++i) f.frame(pfl::frontend_board50_control_4da3f0, f.board50, kRight);
        EXPECT_EQ(b50.i32(236), r.item);
        EXPECT_EQ(f.owner_word() & 0xFFF, r.owner_after_board48) << "the list board changes neither";
    }
}

TEST(RankingsFlow, TheRankingsBoardLeavesForTheGhostBoard) {
    struct Row {
        const char* name;
        u32 owner;         // what the ranking selector left
        u32 owner_after;   // after the rankings board's confirm
        std::int32_t ghost_item;
        std::uint8_t ghost_entries;  // globals +15 after the ghost board's init
    };
    const Row rows[] = {
        {"mode 4, item 0", 0x80, 0x880, 0, 0},
        {"mode 5, item 1", 0xA1, 0x8A1, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Flow f;
        f.set_owner_word(r.owner);
        ASSERT_TRUE(f.run(pfl::frontend_rankings_construct_4cb300, f.rankings));
        ASSERT_TRUE(f.run(pfl::frontend_rankings_init_4caf80, f.rankings)) << std::hex << f.rankings.fault;
        EXPECT_EQ(f.frame(pfl::frontend_rankings_control_4cb480, f.rankings, kConfirm), 0u);
        EXPECT_EQ(f.frame(pfl::frontend_rankings_control_4cb480, f.rankings, kIdle), 1u);
        EXPECT_EQ(Flow::view(f.rankings).u32(rb::kNext), 37u);
        EXPECT_EQ(f.owner_word(), r.owner_after) << "bit 11 carries the choice";
        ASSERT_TRUE(f.run(pfl::frontend_rankings_suspend_4ca6f0, f.rankings));

        if (!f.built(pfl::frontend_ghosts_construct_4cebf0, "frontend_ghosts_construct_4cebf0", f.ghosts))
            GTEST_SKIP() << "the ghost rankings board is still a stand-in in this build";
        f.globals[g::kGhostEntries] = 1;
        ASSERT_TRUE(f.run(pfl::frontend_ghosts_init_4cece0, f.ghosts)) << std::hex << f.ghosts.fault;
        EXPECT_EQ(Flow::view(f.ghosts).i32(236), r.ghost_item) << "bit 11 set selects item 0";
        EXPECT_EQ(f.globals[g::kGhostEntries], r.ghost_entries);
    }
}

TEST(RankingsFlow, BackFromTheRankingsBoardClearsWhatTheNextBoardsRead) {
    Flow f;
    f.set_owner_word(0x80 | 0x800 | 1);
    ASSERT_TRUE(f.run(pfl::frontend_rankings_construct_4cb300, f.rankings));
    ASSERT_TRUE(f.run(pfl::frontend_rankings_init_4caf80, f.rankings));
    EXPECT_EQ(f.frame(pfl::frontend_rankings_control_4cb480, f.rankings, kBack), 0u);
    EXPECT_EQ(f.frame(pfl::frontend_rankings_control_4cb480, f.rankings, kIdle), 2u);
    EXPECT_EQ(f.owner_word(), 0x80u);
}

}  // namespace
