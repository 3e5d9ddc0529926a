// The race start (game mode 13): its enter (0x49DB20), step machine
// (0x49DD40) and leave (0x499D80).
#pragma once

#include "runtime/mode_services.h"

namespace velora::platform {

struct NativeRuntimeContext;

// False when the enter fails; the phase is then not reported to the host.
bool native_start_mode_enter(NativeRuntimeContext& context);
void native_start_mode_control(NativeRuntimeContext& context, const NativeModeServices& services);
void native_start_mode_leave(NativeRuntimeContext& context);

}  // namespace velora::platform
