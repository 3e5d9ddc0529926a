// The car select, transmission, music and showroom entries are not built
// yet: each reports its hole and refuses with its screen's default routine
// in the frontend's missing-routine word.
#include "frontend/frontend_screen_entries.h"

#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

// The argument is left unnamed because every slot and the constructor call get the same answer.
// The 0 is what native_stage12_factory_construct reads as not built, so it hands back no handle
// for the screen.
std::uint32_t native_car_select_virtual(NativeRuntimeContext& context, unsigned) {
    driving::service_hole("native_car_select_virtual", "native rewrite");
    // A plain assignment, so this address replaces any earlier refusal held in the word.
    context.frontend.event.missing = 0x4C9290;
    return 0;
}

std::uint32_t native_transmission_virtual(NativeRuntimeContext& context, unsigned) {
    driving::service_hole("native_transmission_virtual", "native rewrite");
    context.frontend.event.missing = 0x4DD4A0;
    return 0;
}

std::uint32_t native_music_virtual(NativeRuntimeContext& context, unsigned) {
    driving::service_hole("native_music_virtual", "native rewrite");
    context.frontend.event.missing = 0x4C9C20;
    return 0;
}

// Slot 0 answers 0 here as well, and the handle dispatch still drops its showroom constructed flag
// after that call.
std::uint32_t native_showroom_virtual(NativeRuntimeContext& context, unsigned) {
    driving::service_hole("native_showroom_virtual", "native rewrite");
    context.frontend.event.missing = 0x4D5880;
    return 0;
}

// No argument is read, so a null pointer or a zero count gets the same refusal as any other input.
bool menu_external(void*, std::uint32_t, const std::uint32_t*, std::size_t, driving::Bytes) {
    driving::service_hole("menu_external", "native rewrite");
    return false;
}

bool showroom_external(void*, std::uint32_t, const std::uint32_t*, std::size_t) {
    driving::service_hole("showroom_external", "native rewrite");
    return false;
}

bool preview_call(void*, std::uint32_t, const std::uint32_t*, std::size_t) {
    driving::service_hole("preview_call", "native rewrite");
    return false;
}

}  // namespace velora::platform
