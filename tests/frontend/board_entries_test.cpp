// The record boards' entries: which slots run while a refusal is latched,
// what the latch takes (the board's own latest fault, else the reported
// routine, else the board's default), that a slot letting any standard
// error out is answered as a refused slot, and the modes menu's display.
// The entry's rules run over scripted routines; the public entries are
// checked on boards that were never constructed, whose init, control and
// display refuse with their own addresses.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <new>
#include <stdexcept>

#include "frontend/frontend_board_entries.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_rankings.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;

// ---------------------------------------------------------------------------
// Scripted routines: each slot answers, reports and throws as told and
// counts its calls.

struct Script {
    // A default Script is a slot that succeeds: it answers true, reports nothing, leaves the
    // board's fault alone and does not throw. Tests therefore set only the fields in which a slot
    // should differ.
    bool answer = true;
    std::uint32_t reported = 0;  // into fault_out
    std::uint32_t latched = 0;   // into the board's own fault
    int thrown = -1;             // -1 none, 0 "null byte view", 1 a range error, 2 no memory
    std::uint32_t result = 0;    // control's result word
    int calls = 0;
};
// By slot: 0 construct, 1 destroy, 2 init, 3 control, 4 display, 5 suspend.
std::array<Script, 6> g_script;

// Shared body of the six scripted routines, where `which` indexes g_script. The order matters: the
// call is counted before a throw, so a throwing slot still shows as having run, and a throw leaves
// before fault_out or the board's fault is written.
bool play(int which, FrontendRankings& board, FrontendRankingServices& services) {
    Script& s = g_script[static_cast<std::size_t>(which)];
    ++s.calls;
    if (s.thrown == 0) throw std::invalid_argument("null byte view");
    if (s.thrown == 1) throw std::out_of_range("array::at");
    if (s.thrown == 2) throw std::bad_alloc();
    // Written even when it is zero, while the board's own fault below is touched only for a
    // nonzero script value. A fault latched earlier on the board thus survives a routine that
    // merely reports.
    services.fault_out = s.reported;
    if (s.latched != 0) board.fault = s.latched;
    if (which == 0 && s.answer) board.fault = 0;  // a construct clears the board's fault
    return s.answer;
}
bool s_construct(FrontendRankings& b, FrontendRankingServices& s) { return play(0, b, s); }
bool s_destroy(FrontendRankings& b, FrontendRankingServices& s) { return play(1, b, s); }
bool s_init(FrontendRankings& b, FrontendRankingServices& s) { return play(2, b, s); }
// The result word is stored before play runs, so it is set even when the scripted control refuses
// or throws.
bool s_control(FrontendRankings& b, FrontendRankingServices& s, std::uint32_t& result) {
    result = g_script[3].result;
    return play(3, b, s);
}
bool s_display(FrontendRankings& b, FrontendRankingServices& s) { return play(4, b, s); }
bool s_suspend(FrontendRankings& b, FrontendRankingServices& s) { return play(5, b, s); }

// The first address is the slot number that selects the construct routine, repeated as kConstruct.
// The second is the default that gets latched when a refusal comes with no address of its own.
constexpr NativeBoardRoutines kScripted{0x4CB300, 0x4CB480, s_construct, s_destroy, s_init,
                                        s_control, s_display, s_suspend, false};
constexpr unsigned kConstruct = 0x4CB300;

class BoardEntries : public ::testing::Test {
protected:
    void SetUp() override {
        // g_script is global and outlives a test, so answers and call counts left by the previous
        // test must be wiped here.
        g_script = {};
        state().context = context_.get();
    }
    NativeEventFunction36State& state() { return context_->frontend; }
    // Index 0 is the rankings board's latch. It matches the board that entry() passes, so the two
    // have to change together.
    std::uint32_t latch() { return state().welcome.board_fault[0]; }
    unsigned entry(unsigned slot) { return native_board_entry(state(), NativeBoard::rankings, slot, kScripted); }
    int calls(int which) { return g_script[static_cast<std::size_t>(which)].calls; }

    std::unique_ptr<NativeRuntimeContext> context_ = std::make_unique<NativeRuntimeContext>();
};

// Walks one board through its life in order, from construct to destroy. Slots 4, 8, 12, 16 and 0
// select init, control, display, suspend and destroy.
TEST_F(BoardEntries, AnswersOfSlotsThatSucceed) {
    g_script[3].result = 2;
    EXPECT_EQ(entry(kConstruct), 1u);
    EXPECT_TRUE(native_board_constructed(state(), NativeBoard::rankings));
    EXPECT_EQ(entry(4), 1u);
    EXPECT_EQ(entry(8), 2u) << "control answers its result word";
    // Display, suspend and destroy answer 0 on success too, the same value a refusal gives. Only
    // the latch and the missing-routine word, both checked at the end to be zero, tell the two
    // apart.
    EXPECT_EQ(entry(12), 0u);
    EXPECT_EQ(entry(16), 0u);
    EXPECT_EQ(entry(0), 0u);
    EXPECT_FALSE(native_board_constructed(state(), NativeBoard::rankings));
    EXPECT_EQ(latch(), 0u);
    EXPECT_EQ(state().event.missing, 0u);
}

TEST_F(BoardEntries, WhatARefusedSlotLatches) {
    struct Row {
        const char* name;
        unsigned slot;
        // Together these two choose the latch. With 0x4CB49D already latched, a suspend that sets
        // the board's fault to 0x4CA6F0 moves the latch to 0x4CA6F0, whereas a destroy that only
        // reports 0x4CAEB0 leaves 0x4CB49D in place.
        std::uint32_t reported, latched_by_board;
        std::uint32_t latched_before;
        std::uint32_t latch;  // afterwards, also the missing-routine word
    };
    const Row rows[] = {
        {"construct reporting its routine", kConstruct, 0x4CB300, 0, 0, 0x4CB300},
        {"construct reporting nothing: the default", kConstruct, 0, 0, 0, 0x4CB480},
        {"init with the board's own fault", 4, 0x51C440, 0x51C440, 0, 0x51C440},
        {"control reporting a UI refusal", 8, 0x465970, 0, 0, 0x465970},
        {"the board's latest fault replaces the latch", 16, 0x4CA6F0, 0x4CA6F0, 0x4CB49D, 0x4CA6F0},
        {"a report without the board's fault keeps the latch", 0, 0x4CAEB0, 0, 0x4CB49D, 0x4CB49D},
        {"no such slot: the default", 20, 0, 0, 0, 0x4CB480},
    };
    // A latch outlasts the call that set it, so each row starts from a fresh context.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto context = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = context->frontend;
        g_script = {};
        // All six scripts refuse alike, so a row need not say which script its slot number
        // reaches.
        for (Script& sc : g_script) {
            sc.answer = false;
            sc.reported = r.reported;
            sc.latched = r.latched_by_board;
        }
        s.welcome.board_fault[0] = r.latched_before;
        // The earlier refusal is seeded in both places that hold it, the latch and the board's own
        // fault, as an entry leaves them after a refusal.
        s.rankings[0].fault = r.latched_before;
        EXPECT_EQ(native_board_entry(s, NativeBoard::rankings, r.slot, kScripted), 0u);
        EXPECT_EQ(s.welcome.board_fault[0], r.latch);
        EXPECT_EQ(s.rankings[0].fault, r.latch) << "the board keeps the latch too";
        EXPECT_EQ(s.event.missing, r.latch);
    }
}

TEST_F(BoardEntries, ALatchedBoardStillRunsItsConstructorDestroyAndSuspendOnly) {
    g_script[2].answer = false;
    g_script[2].reported = 0x4CAF80;
    ASSERT_EQ(entry(4), 0u);
    ASSERT_EQ(latch(), 0x4CAF80u);
    struct Row {
        unsigned slot;
        // Script index, not slot number: slot 0 runs script 1 (destroy) and slot 16 runs script 5
        // (suspend).
        int runs;  // the scripted slot that runs, -1 for none
    };
    const Row rows[] = {{4, -1}, {8, -1}, {12, -1}, {0, 1}, {16, 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slot);
        // Counts add up across the rows, so each row compares against a snapshot. Every script is
        // checked, which also catches a slot that runs the wrong routine.
        const std::array<Script, 6> before = g_script;
        // The refused init left its address here. Clearing it shows whether a latched slot writes
        // the word again.
        state().event.missing = 0;
        entry(r.slot);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(calls(k), before[static_cast<std::size_t>(k)].calls + (k == r.runs ? 1 : 0)) << k;
        EXPECT_EQ(latch(), 0x4CAF80u);
        if (r.runs < 0) { EXPECT_EQ(state().event.missing, 0u) << "answered before any routine ran"; }
    }
    // A construct that succeeds clears the latch: the board runs again.
    EXPECT_EQ(entry(kConstruct), 1u);
    // Destroy and suspend both succeeded above without clearing the latch; it takes a successful
    // construct, whose script zeroes the board's fault.
    EXPECT_EQ(latch(), 0u);
    // Replacing the whole script drops both the refusal and the earlier call, so the count of 1
    // below belongs to the new init alone.
    g_script[2] = Script{};
    EXPECT_EQ(entry(4), 1u);
    EXPECT_EQ(calls(2), 1);
}

// A throwing script reports no address, so an unlatched board takes the default 0x4CB480. The rows
// that start latched use only suspend, destroy and construct, because the other slots would be
// answered without running and could not throw.
TEST_F(BoardEntries, ASlotThatLetsAStandardErrorOutAnswersAsARefusedSlot) {
    struct Row {
        const char* name;
        unsigned slot;
        int which;
        int thrown;
        std::uint32_t latched_before;  // 0: nothing latched yet
        std::uint32_t latched;         // the latch afterwards, also the missing-routine word
    };
    const Row rows[] = {
        {"construct, null byte view", kConstruct, 0, 0, 0, 0x4CB480},
        {"init, null byte view", 4, 2, 0, 0, 0x4CB480},
        {"control, null byte view", 8, 3, 0, 0, 0x4CB480},
        {"display, range error", 12, 4, 1, 0, 0x4CB480},
        {"suspend, no memory", 16, 5, 2, 0, 0x4CB480},
        {"destroy, null byte view", 0, 1, 0, 0, 0x4CB480},
        {"suspend after a latch keeps it", 16, 5, 0, 0x4CAF80, 0x4CAF80},
        {"destroy after a latch keeps it", 0, 1, 2, 0x4CAF80, 0x4CAF80},
        {"construct after a latch keeps it", kConstruct, 0, 0, 0x4CAF80, 0x4CAF80},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto context = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = context->frontend;
        s.context = context.get();
        g_script = {};
        g_script[static_cast<std::size_t>(r.which)].thrown = r.thrown;
        s.welcome.board_fault[0] = r.latched_before;
        s.event.missing = 0;
        // Starts nonzero so that the 0 expected below must come from the entry itself.
        unsigned answer = 1;
        EXPECT_NO_THROW(answer = native_board_entry(s, NativeBoard::rankings, r.slot, kScripted));
        EXPECT_EQ(answer, 0u);
        EXPECT_EQ(g_script[static_cast<std::size_t>(r.which)].calls, 1) << "the slot ran";
        EXPECT_EQ(s.welcome.board_fault[0], r.latched);
        // The word was cleared before the call, so for a board already latched this shows that the
        // entry writes the older latch, 0x4CAF80, into it again.
        EXPECT_EQ(s.event.missing, r.latched);
        EXPECT_FALSE(native_board_constructed(s, NativeBoard::rankings));
        // The latched board answers init and control at once from now on.
        g_script = {};
        // The scripts were just reset and control would now succeed, so an answer of 0 with no
        // call counted can only come from the latch.
        EXPECT_EQ(native_board_entry(s, NativeBoard::rankings, 8, kScripted), 0u);
        EXPECT_EQ(g_script[3].calls, 0);
    }
}

// ---------------------------------------------------------------------------
// The public entries

struct Board {
    const char* name;
    NativeBoard board;
    unsigned (*entry)(NativeEventFunction36State&, unsigned);
    // Zero means the slot does not refuse, as with the modes menu's display; the routing test
    // skips such a slot.
    unsigned init, control, display;  // the refusals of a board never constructed
};

// The menu entry serves two boards, chosen by its bool. These wrappers fix that argument so both
// fit the table's function pointer.
unsigned modes(NativeEventFunction36State& s, unsigned slot) { return native_rankings_menu_virtual(s, false, slot); }
unsigned board48(NativeEventFunction36State& s, unsigned slot) { return native_rankings_menu_virtual(s, true, slot); }

// Other tests pick rows by position (0, 3 and 5), so new boards belong at the end. Rankings and
// board48 share the display refusal 0x4CC390, so the address alone does not identify the board;
// the latch index does.
const Board kBoards[] = {
    {"rankings", NativeBoard::rankings, native_rankings_virtual, 0x4CAF80, 0x4CB480, 0x4CC390},
    {"ghosts", NativeBoard::ghosts, native_ghosts_virtual, 0x4CECE0, 0x4CEF30, 0x4CE3B0},
    {"courses", NativeBoard::courses, native_courses_virtual, 0x4D01A0, 0x4D06D0, 0x4CFB10},
    {"modes", NativeBoard::modes, modes, 0x4CDC10, 0x4CDF40, 0},
    {"board48", NativeBoard::board48, board48, 0x4CCBC0, 0x4CD140, 0x4CC390},
    {"board50 list", NativeBoard::board50, native_rankings_list_virtual, 0x4D9D70, 0x4DA3F0, 0x4D9430},
};

TEST(BoardEntryRoutes, EachEntryRunsItsOwnBoard) {
    for (const Board& b : kBoards) {
        SCOPED_TRACE(b.name);
        struct Row {
            unsigned slot;
            unsigned refusal;
        };
        const Row rows[] = {{4, b.init}, {8, b.control}, {12, b.display}};
        for (const Row& r : rows) {
            if (r.refusal == 0) continue;
            auto context = std::make_unique<NativeRuntimeContext>();
            NativeEventFunction36State& s = context->frontend;
            s.context = context.get();
            EXPECT_EQ(b.entry(s, r.slot), 0u) << r.slot;
            EXPECT_EQ(s.welcome.board_fault[static_cast<unsigned>(b.board)], r.refusal) << r.slot;
            EXPECT_EQ(s.event.missing, r.refusal) << r.slot;
            // Another refusal keeps the first one; a destroy of a board
            // never built refuses nothing new.
            EXPECT_EQ(b.entry(s, 8), 0u);
            EXPECT_EQ(b.entry(s, 0), 0u);
            EXPECT_EQ(s.welcome.board_fault[static_cast<unsigned>(b.board)], r.refusal) << r.slot;
            // A refusal must land in its own board's latch only, so those of the other five have
            // to be zero still.
            for (const Board& other : kBoards)
                if (other.board != b.board) {
                    EXPECT_EQ(s.welcome.board_fault[static_cast<unsigned>(other.board)], 0u) << other.name;
                }
        }
    }
}

TEST(BoardEntryRoutes, NoSuchSlotRefusesWithTheBoardsDefault) {
    struct Row {
        const Board& board;
        unsigned slot;
        unsigned latched;
    };
    // For these three boards the default is the same address as the control refusal in kBoards.
    // Slot 5 shows that a number between two valid slots is refused as well, not rounded to one.
    const Row rows[] = {{kBoards[0], 20, 0x4CB480}, {kBoards[3], 24, 0x4CDF40}, {kBoards[5], 5, 0x4DA3F0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.board.name);
        auto context = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = context->frontend;
        EXPECT_EQ(r.board.entry(s, r.slot), 0u);
        EXPECT_EQ(s.welcome.board_fault[static_cast<unsigned>(r.board.board)], r.latched);
        EXPECT_EQ(s.event.missing, r.latched);
    }
}

TEST(BoardEntryRoutes, TheModesMenuAnswersDisplayWithZeroAndNeverLatchesForIt) {
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeEventFunction36State& s = context->frontend;
    s.context = context.get();
    const auto latch = [&] { return s.welcome.board_fault[static_cast<unsigned>(NativeBoard::modes)]; };
    s.event.missing = 0;
    EXPECT_EQ(native_rankings_menu_virtual(s, false, 12), 0u);
    EXPECT_EQ(latch(), 0u);
    EXPECT_EQ(s.event.missing, 0u);
    // Also while latched, and without a context.
    ASSERT_EQ(native_rankings_menu_virtual(s, false, 4), 0u);
    ASSERT_EQ(latch(), 0x4CDC10u);
    // The refused init wrote its address here, so it is cleared to show that the display call adds
    // nothing.
    s.event.missing = 0;
    s.context = nullptr;
    EXPECT_EQ(native_rankings_menu_virtual(s, false, 12), 0u);
    EXPECT_EQ(s.event.missing, 0u);
    EXPECT_EQ(latch(), 0x4CDC10u);
}

}  // namespace
