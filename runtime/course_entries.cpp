// Course loading entry points: not built yet. Each answers as a routine
// without a native rewrite: one service-hole line and a neutral answer.
#include "runtime/course_loading.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

using driving::service_hole;

void native_game_load_course(NativeGameModeState&, std::uint32_t, std::uint8_t) {
    service_hole("native_game_load_course", "native rewrite");
}
void native_runtime_load_course(NativeRuntimeContext&, std::uint32_t, std::uint8_t) {
    service_hole("native_runtime_load_course", "native rewrite");
}
bool native_goal_course_48b550(NativeRuntimeContext&, std::uint32_t, std::uint8_t, std::uint32_t&) {
    service_hole("native_goal_course_48b550", "native rewrite");
    return false;
}
bool native_goal_course_48b550(NativeRuntimeContext& context, std::uint32_t code, std::uint8_t flag) {
    return native_goal_course_48b550(context, code, flag, context.start.goal.status);
}
bool native_course_load_named(NativeRuntimeContext&, const char*, const char*, std::int32_t, std::uint32_t) {
    service_hole("native_course_load_named", "native rewrite");
    return false;
}
std::uint32_t native_game_load_request_course(NativeRuntimeContext&) {
    service_hole("native_game_load_request_course", "native rewrite");
    return 0;
}
bool native_course_pack_read(NativeGameModeState&, const char*, std::uint32_t, std::uint32_t, std::uint8_t*,
                             std::uint64_t, std::uint64_t& length) {
    length = 0;
    service_hole("native_course_pack_read", "native rewrite");
    return false;
}
void native_scene_owner_reset_49ba50(NativeRuntimeContext&) {
    service_hole("native_scene_owner_reset_49ba50", "native rewrite");
}
bool native_mission_reload_call(NativeRuntimeContext&, std::uint32_t) {
    service_hole("native_mission_reload_call", "native rewrite");
    return false;
}

}  // namespace velora::platform
