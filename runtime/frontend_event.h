// The frontend event (slot 405, routine descriptor 36) and the native screen
// objects, as the frame bridge and the mode control reach them.
#pragma once

#include "bridge/bytes.h"

namespace velora::platform {

struct NativeRuntimeContext;
struct NativeEventFunction36State;

// 1 when it answered the routine, 0 when the call is not its own (it answers
// only event 405 and its routines 0x49E490, 0x49E4A0 and 0x49E4C0).
unsigned native_runtime_event_function36_invoke(NativeRuntimeContext& context, unsigned routine, unsigned event);
// 1 when the display entry ran.
unsigned native_runtime_event_function36_display(NativeRuntimeContext& context);

// Runs the game's UI command routine on the block at `offset` of `object`.
unsigned native_frontend_commands(NativeEventFunction36State& state, unsigned routine, driving::Bytes object,
                                  unsigned long offset, const unsigned* args, unsigned long count);

// Virtual slot `slot` of the native screen `handle`.
unsigned native_stage12_handle_virtual(void* state, unsigned handle, unsigned slot);

// The sprite release (routine 0x4285A0) over the frontend state: the
// slot's former in-use flag; 0 for another routine.
unsigned native_state2_ui_release(void* state, unsigned routine, unsigned sprite);

}  // namespace velora::platform
