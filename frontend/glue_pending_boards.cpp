// Entry points of the frontend glue not built yet. Each answers as a
// routine without a native rewrite does: one service-hole line and a
// neutral answer.
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

unsigned native_rankings_virtual(NativeEventFunction36State&, unsigned) {
    driving::service_hole("native_rankings_virtual", "native rewrite");
    return 0;
}

unsigned native_ghosts_virtual(NativeEventFunction36State&, unsigned) {
    driving::service_hole("native_ghosts_virtual", "native rewrite");
    return 0;
}

unsigned native_courses_virtual(NativeEventFunction36State&, unsigned) {
    driving::service_hole("native_courses_virtual", "native rewrite");
    return 0;
}

unsigned native_rankings_list_virtual(NativeEventFunction36State&, unsigned) {
    driving::service_hole("native_rankings_list_virtual", "native rewrite");
    return 0;
}

unsigned native_rankings_menu_virtual(NativeEventFunction36State&, bool, unsigned) {
    driving::service_hole("native_rankings_menu_virtual", "native rewrite");
    return 0;
}

unsigned native_welcome_call(void*, unsigned, const unsigned*, unsigned long) {
    driving::service_hole("native_welcome_call", "native rewrite");
    return 0;
}

unsigned native_title_pause_service(void*, unsigned, unsigned, unsigned, unsigned&) {
    driving::service_hole("native_title_pause_service", "native rewrite");
    return 0;
}

}  // namespace velora::platform
