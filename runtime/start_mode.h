// The race start (game mode 13): its enter (0x49DB20), step machine
// (0x49DD40) and leave (0x499D80).
#pragma once

#include "runtime/mode_services.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The enter's diagnostic switches: VLR_680AD4_OLD keeps the traffic count
// as it is, VLR_680AD4_TRACE prints the change of it. Read once.
struct NativeStartSwitches {
    bool old_traffic = false;
    bool trace = false;
};
const NativeStartSwitches& native_start_switches();

// False when the enter fails; the phase is then not reported to the host.
bool native_start_mode_enter(NativeRuntimeContext& context);
// The same with the switches given instead of the environment's.
bool native_start_mode_enter(NativeRuntimeContext& context, const NativeStartSwitches& switches);
void native_start_mode_control(NativeRuntimeContext& context, const NativeModeServices& services);
void native_start_mode_leave(NativeRuntimeContext& context);

}  // namespace velora::platform
