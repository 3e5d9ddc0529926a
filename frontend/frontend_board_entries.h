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

// Whether the board was constructed and not destroyed since; the close
// destroys only those.
bool native_board_constructed(const NativeEventFunction36State& state, NativeBoard board);

}  // namespace velora::platform
