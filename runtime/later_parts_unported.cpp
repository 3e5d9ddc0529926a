// Entry points of this runtime that are not built yet. Each answers as a
// routine without a native rewrite does: one service-hole line and a
// neutral answer (false or 0, nothing changed).
#include "runtime/object_runtime.h"
#include "runtime/service_hole.h"
#include "runtime/start_mode.h"

namespace velora::platform {

using driving::service_hole;

bool native_start_mode_enter(NativeRuntimeContext&) {
    service_hole("native_start_mode_enter", "native rewrite");
    return false;
}
void native_start_mode_control(NativeRuntimeContext&, const NativeModeServices&) {
    service_hole("native_start_mode_control", "native rewrite");
}
void native_start_mode_leave(NativeRuntimeContext&) { service_hole("native_start_mode_leave", "native rewrite"); }

}  // namespace velora::platform
