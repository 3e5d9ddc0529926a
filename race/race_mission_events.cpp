#include "race/race_mission_events.h"

#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

bool native_mission_event_invoke(NativeRuntimeContext&, std::uint32_t) {
    driving::service_hole("native_mission_event_invoke", "native rewrite");
    return false;
}

MissionManagerServices mission_services(NativeRuntimeContext&) { return {}; }

bool mission_load_named_course(NativeRuntimeContext&, const char*, const char*) { return false; }
void mission_set_scene_word(NativeRuntimeContext& context, std::uint32_t value) {
    context.mission_events.mission_scene = value;
}
bool mission_apply_course_selection(NativeRuntimeContext&, RaceCourseSelection&, bool) { return false; }
bool mission_setup_racer(NativeRuntimeContext&, std::uint32_t) { return false; }
bool mission_course_length(NativeRuntimeContext&, std::int32_t, std::uint32_t& result) {
    result = 0;
    return false;
}

}  // namespace velora::platform
