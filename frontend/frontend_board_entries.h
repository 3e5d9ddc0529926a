// The virtual entries of the six record boards (native_rankings_virtual and
// its kin, declared with the frontend glue): each runs the board's routine
// for a slot (0 destroy, 4 init, 8 control, 12 display, 16 suspend, or the
// board's constructor address) and latches the first routine it refuses.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeEventFunction36State;

// The boards, as indexed in the state's board records and latches.
enum class NativeBoard : unsigned {
    rankings = 0,  // class 36, constructor 0x4CB300
    ghosts = 1,    // class 37, constructor 0x4CEBF0
    courses = 2,   // class 38, constructor 0x4D05E0
    modes = 3,     // class 51, constructor 0x4CE170
    board48 = 4,   // class 48 or 57, constructor 0x4CCFC0
    board50 = 5,   // class 50 or 53, constructor 0x4DA2F0
};

struct FrontendRankings;
struct FrontendRankingServices;

// The routines one board entry runs, by slot.
struct NativeBoardRoutines {
    using Slot = bool (*)(FrontendRankings&, FrontendRankingServices&);
    using Control = bool (*)(FrontendRankings&, FrontendRankingServices&, std::uint32_t&);

    std::uint32_t constructor;
    std::uint32_t default_fault;  // latched when a refusal names no routine
    Slot construct;
    Slot destroy;     // slot 0
    Slot init;        // slot 4
    Control control;  // slot 8
    Slot display;     // slot 12; null: answered with 0 at once
    Slot suspend;     // slot 16
    bool menu;        // gets the record manager and the race end's records book
};

// One board entry over the given routines (native_rankings_virtual and its
// kin pass the board's own): builds the services record, runs the slot and
// answers 1 for a construct or init, the result word for a control and 0
// otherwise. A refused slot, or one that lets any standard error out,
// answers 0 with the latch (kept when set, else the reported routine, else
// the board's default fault) copied to the frontend's missing-routine word.
unsigned native_board_entry(NativeEventFunction36State& state, NativeBoard which, unsigned slot,
                            const NativeBoardRoutines& routines);

// Whether the board was constructed and not destroyed since; the close
// destroys only those.
bool native_board_constructed(const NativeEventFunction36State& state, NativeBoard board);

}  // namespace velora::platform
