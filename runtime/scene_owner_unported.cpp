// The scene-owner service is not built yet: every routine answers 0 as a
// routine without a native rewrite.
#include "runtime/scene_owner.h"
#include "runtime/service_hole.h"

namespace velora::platform {

// The arguments are unnamed because nothing reads them. The answer 0 carries no result of the
// requested routine.
std::uint32_t native_scene_owner_service(NativeRuntimeContext&, std::uint32_t, std::uint32_t,
                                         const std::array<std::uint32_t, 3>&) {
    driving::service_hole("native_scene_owner_service", "native rewrite");
    return 0;
}

bool scene_owner_request(NativeRuntimeContext&, std::uint32_t, std::uint32_t) {
    driving::service_hole("scene_owner_request", "native rewrite");
    return false;
}

bool scene_owner_resources_ready(NativeRuntimeContext&) {
    driving::service_hole("scene_owner_resources_ready", "native rewrite");
    return false;
}

// scene_owner_tables.cpp defines this function with the same signature, so a program can link only
// one of the two files. Here every kind fails, while there an unlisted kind succeeds with 0.
bool course_world_id(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t& out) {
    out = 0;
    driving::service_hole("course_world_id", "native rewrite");
    return false;
}

// Also defined in scene_owner_tables.cpp. The result is zeroed before the hole is reported, so the
// caller's variable holds a known value.
bool native_course_world_id_44dbb0(NativeRuntimeContext&, std::uint32_t, std::uint32_t& result) {
    result = 0;
    driving::service_hole("native_course_world_id_44dbb0", "native rewrite");
    return false;
}

void native_scene_owner_enter_reset(NativeRuntimeContext&) {
    driving::service_hole("native_scene_owner_enter_reset", "native rewrite");
}

}  // namespace velora::platform
