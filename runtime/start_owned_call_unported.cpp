// The start-owned calls are not built yet: every call is declined as a
// routine without a native rewrite.
#include "runtime/service_hole.h"
#include "runtime/start_owned_call.h"

namespace velora::platform {

// Defines the same functions as start_owned_call.cpp, so a program links one of the two. The
// result is set to 0 even though the call is declined.
bool native_start_owned_call(NativeRuntimeContext&, std::uint32_t, const std::uint32_t*, std::size_t,
                             std::uint32_t& result) {
    result = 0;
    driving::service_hole("native_start_owned_call", "native rewrite");
    return false;
}

// Never ready, so a host that waits for this answer does not get past the loading.
bool native_start_owned_resource_ready(NativeRuntimeContext&, std::uint32_t) {
    driving::service_hole("native_start_owned_resource_ready", "native rewrite");
    return false;
}

// 0 is also what an unfinished step answers, so the sequence never completes.
std::uint32_t native_scene_owner_step(NativeRuntimeContext&) {
    driving::service_hole("native_scene_owner_step", "native rewrite");
    return 0;
}

void native_loading_animation_close_4999f0(NativeRuntimeContext&) {
    driving::service_hole("native_loading_animation_close_4999f0", "native rewrite");
}

// Leaves the id slots untouched.
void native_start_owned_enter_reset(NativeRuntimeContext&) {
    driving::service_hole("native_start_owned_enter_reset", "native rewrite");
}

}  // namespace velora::platform
