// The game-mode state machine. The game is always in one of 37 modes; each
// names up to three routines in the mode table (enter, control, leave).
// Once per tick the mode control (the game's 0x43FA20) makes a pending
// request current and runs its enter, runs the current mode's control, and
// runs its leave when a new request arrived during the pass. The routines
// are not run by address: each phase does the native work of its mode and
// is then reported to the host.
#pragma once

#include <cstdint>

#include "runtime/mode_services.h"

namespace velora::platform {

struct NativeRuntimeContext;

// Modes 0 to 36: the mode becomes the pending request (replacing any
// other). Larger modes change nothing and yield false.
bool native_runtime_request_mode(NativeRuntimeContext& context, std::uint32_t mode);

// One pass of the mode control; false when a phase could not run.
bool native_runtime_mode_control(NativeRuntimeContext& context, const NativeModeServices& services);

// The pair counter of the title teardown: adds 1 to the count of the key
// a | b << 24 in the frontend state's pair map; yields 0.
std::uint32_t native_mode32_pair_counter(void* frontend_state, std::uint32_t routine, std::uint32_t a, std::uint32_t b);

}  // namespace velora::platform
