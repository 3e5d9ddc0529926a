// The record boards' entries over their screens as they stand (each screen
// routine refuses with its own address): which slots run while a refusal is
// latched, what the latch takes, and the modes menu's display.
#include <gtest/gtest.h>

#include <memory>

#include "frontend/frontend_board_entries.h"
#include "frontend/frontend_glue.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace {

using namespace velora::platform;
using velora::driving::service_hole_count;

struct Board {
    const char* name;
    NativeBoard board;
    unsigned (*entry)(NativeEventFunction36State&, unsigned);
    unsigned constructor;
    unsigned default_fault;
    // The hole names of the routines of slots 0, 4 and 16.
    const char* destroy;
    const char* init;
    const char* suspend;
};

unsigned modes(NativeEventFunction36State& s, unsigned slot) { return native_rankings_menu_virtual(s, false, slot); }
unsigned board48(NativeEventFunction36State& s, unsigned slot) { return native_rankings_menu_virtual(s, true, slot); }

// The hole texts are compared by address, so each name is one literal.
const Board kBoards[] = {
    {"rankings", NativeBoard::rankings, native_rankings_virtual, 0x4CB300, 0x4CB480,
     "frontend_rankings_destroy_4caeb0", "frontend_rankings_init_4caf80", "frontend_rankings_suspend_4ca6f0"},
    {"ghosts", NativeBoard::ghosts, native_ghosts_virtual, 0x4CEBF0, 0x4CEF30, "frontend_ghosts_destroy_4ce830",
     "frontend_ghosts_init_4cece0", "frontend_ghosts_suspend_4ce3e0"},
    {"courses", NativeBoard::courses, native_courses_virtual, 0x4D05E0, 0x4D06D0, "frontend_courses_destroy_4d00d0",
     "frontend_courses_init_4d01a0", "frontend_courses_suspend_4cfb40"},
    {"modes", NativeBoard::modes, modes, 0x4CE170, 0x4CDF40, "frontend_modes_destroy_4cdea0",
     "frontend_modes_init_4cdc10", "frontend_modes_suspend_4cdd50"},
    {"board48", NativeBoard::board48, board48, 0x4CCFC0, 0x4CD140, "frontend_board48_destroy_4ccaf0",
     "frontend_board48_init_4ccbc0", "frontend_board48_suspend_4cc3c0"},
    {"board50 list", NativeBoard::board50, native_rankings_list_virtual, 0x4DA2F0, 0x4DA3F0,
     "frontend_board50_destroy_4d9cb0", "frontend_board50_init_4d9d70", "frontend_board50_suspend_4d9460"},
};

class BoardEntries : public ::testing::Test {
protected:
    void SetUp() override {
        velora::driving::service_hole_reset_for_tests();
        state().context = context_.get();
    }
    NativeEventFunction36State& state() { return context_->frontend; }
    std::uint32_t latch(NativeBoard b) { return state().welcome.board_fault[static_cast<unsigned>(b)]; }

    std::unique_ptr<NativeRuntimeContext> context_ = std::make_unique<NativeRuntimeContext>();
};

TEST_F(BoardEntries, ARefusedConstructLatchesTheConstructor) {
    for (const Board& b : kBoards) {
        SCOPED_TRACE(b.name);
        if (b.board == NativeBoard::board48 || b.board == NativeBoard::board50) continue;  // built: their own tests
        state().event.missing = 0;
        EXPECT_EQ(b.entry(state(), b.constructor), 0u);
        EXPECT_EQ(latch(b.board), b.constructor);
        EXPECT_EQ(state().event.missing, b.constructor);
        EXPECT_FALSE(native_board_constructed(state(), b.board));
    }
}

TEST_F(BoardEntries, ALatchedBoardStillRunsDestroyAndSuspendOnly) {
    for (const Board& b : kBoards) {
        SCOPED_TRACE(b.name);
        if (b.board == NativeBoard::board48 || b.board == NativeBoard::board50) continue;  // built: their own tests
        ASSERT_EQ(b.entry(state(), b.constructor), 0u);
        struct Row {
            unsigned slot;
            const char* hole;  // the screen routine the slot runs; null: answered at once
        };
        const Row rows[] = {{4, nullptr}, {8, nullptr}, {12, nullptr}, {20, nullptr}, {0, b.destroy}, {16, b.suspend}};
        for (const Row& r : rows) {
            SCOPED_TRACE(r.slot);
            state().event.missing = 0;
            const std::uint64_t before = r.hole != nullptr ? service_hole_count(r.hole, "native rewrite") : 0;
            EXPECT_EQ(b.entry(state(), r.slot), 0u);
            EXPECT_EQ(latch(b.board), b.constructor) << "the first refusal stays latched";
            if (r.hole != nullptr) {
                EXPECT_EQ(service_hole_count(r.hole, "native rewrite"), before + 1) << "the screen routine ran";
                EXPECT_EQ(state().event.missing, b.constructor) << "its refusal reports the latch";
            } else {
                EXPECT_EQ(state().event.missing, 0u) << "answered before any routine ran";
            }
        }
        EXPECT_EQ(service_hole_count(b.init, "native rewrite"), 0u);
    }
}

TEST_F(BoardEntries, AnUnlatchedRefusalTakesTheReportedRoutineElseTheDefault) {
    struct Row {
        const char* name;
        const Board& board;
        unsigned slot;
        unsigned latched;
    };
    const Row rows[] = {
        {"rankings init", kBoards[0], 4, 0x4CAF80},
        {"rankings control", kBoards[0], 8, 0x4CB480},
        {"rankings display", kBoards[0], 12, 0x4CC390},
        {"ghosts suspend", kBoards[1], 16, 0x4CE3E0},
        {"courses display", kBoards[2], 12, 0x4CFB10},
        {"board48 display is the rankings display", kBoards[4], 12, 0x4CC390},
        {"board50 display before construct", kBoards[5], 12, 0x4D9430},
        {"no such slot: the rankings default", kBoards[0], 20, 0x4CB480},
        {"no such slot: the modes default", kBoards[3], 24, 0x4CDF40},
        {"no such slot: the board50 default", kBoards[5], 5, 0x4DA3F0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto context = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = context->frontend;
        EXPECT_EQ(r.board.entry(s, r.slot), 0u);
        EXPECT_EQ(s.welcome.board_fault[static_cast<unsigned>(r.board.board)], r.latched);
        EXPECT_EQ(s.event.missing, r.latched);
        // Another refusal keeps the first one.
        EXPECT_EQ(r.board.entry(s, 0), 0u);
        EXPECT_EQ(s.welcome.board_fault[static_cast<unsigned>(r.board.board)], r.latched);
        EXPECT_EQ(s.event.missing, r.latched);
    }
}

TEST_F(BoardEntries, TheModesMenuAnswersDisplayWithZeroAndNeverLatchesForIt) {
    state().event.missing = 0;
    EXPECT_EQ(native_rankings_menu_virtual(state(), false, 12), 0u);
    EXPECT_EQ(latch(NativeBoard::modes), 0u);
    EXPECT_EQ(state().event.missing, 0u);
    // Also while latched, and without a context.
    ASSERT_EQ(native_rankings_menu_virtual(state(), false, 4), 0u);
    ASSERT_EQ(latch(NativeBoard::modes), 0x4CDC10u);
    state().event.missing = 0;
    state().context = nullptr;
    EXPECT_EQ(native_rankings_menu_virtual(state(), false, 12), 0u);
    EXPECT_EQ(state().event.missing, 0u);
    EXPECT_EQ(latch(NativeBoard::modes), 0x4CDC10u);
}

TEST_F(BoardEntries, EachBoardKeepsItsOwnLatch) {
    ASSERT_EQ(native_ghosts_virtual(state(), 8), 0u);
    EXPECT_EQ(latch(NativeBoard::ghosts), 0x4CEF30u);
    for (const Board& b : kBoards) {
        if (b.board != NativeBoard::ghosts) {
            EXPECT_EQ(latch(b.board), 0u) << b.name;
        }
    }
    // The rankings board still runs its init.
    EXPECT_EQ(native_rankings_virtual(state(), 4), 0u);
    EXPECT_EQ(latch(NativeBoard::rankings), 0x4CAF80u);
}

}  // namespace
