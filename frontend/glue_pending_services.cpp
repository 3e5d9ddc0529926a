// Entry points of the frontend glue not built yet. Each answers as a
// routine without a native rewrite does: one service-hole line and a
// neutral answer.
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

FrontendStackServices native_frontend_stack(NativeEventFunction36State&) {
    driving::service_hole("native_frontend_stack", "native rewrite");
    return {};
}

void native_frontend_release_441200(void*, unsigned) {
    driving::service_hole("native_frontend_release_441200", "native rewrite");
}

void native_event36_close_overlays_443ea0(NativeRuntimeContext&) {
    driving::service_hole("native_event36_close_overlays_443ea0", "native rewrite");
}

void native_state2_owner_action(void*, unsigned, driving::Bytes, int, unsigned) {
    driving::service_hole("native_state2_owner_action", "native rewrite");
}

unsigned native_state2_runtime_u32(void*, unsigned, unsigned) {
    driving::service_hole("native_state2_runtime_u32", "native rewrite");
    return 0;
}

unsigned native_state2_network_query(void*, unsigned, unsigned) {
    driving::service_hole("native_state2_network_query", "native rewrite");
    return 0;
}

unsigned native_state2_ui_open(void*, unsigned, driving::Bytes, unsigned) {
    driving::service_hole("native_state2_ui_open", "native rewrite");
    return 0;
}

unsigned native_state2_ui_release(void*, unsigned, unsigned) {
    driving::service_hole("native_state2_ui_release", "native rewrite");
    return 0;
}

unsigned native_state2_ui_resource_call(void*, unsigned, const unsigned*, unsigned long) {
    driving::service_hole("native_state2_ui_resource_call", "native rewrite");
    return 0;
}

unsigned native_state2_ui_finalize(void*, unsigned, driving::Bytes) {
    driving::service_hole("native_state2_ui_finalize", "native rewrite");
    return 0;
}

void native_state2_ui_invalid(void*, unsigned) {
    driving::service_hole("native_state2_ui_invalid", "native rewrite");
}

driving::PcUiNotifyServices native_state2_ui_services(NativeEventFunction36State&) {
    driving::service_hole("native_state2_ui_services", "native rewrite");
    return {};
}

void native_state2_gate_configure(void*) {
    driving::service_hole("native_state2_gate_configure", "native rewrite");
}

void native_state2_gate_action(void*, unsigned) {
    driving::service_hole("native_state2_gate_action", "native rewrite");
}

void native_state2_transition_activate(void*) {
    driving::service_hole("native_state2_transition_activate", "native rewrite");
}

void native_network_globals_in(NativeEventFunction36State&) {
    driving::service_hole("native_network_globals_in", "native rewrite");
}

void native_state2_queue_format(void*, unsigned, unsigned, driving::Bytes, unsigned long, unsigned, unsigned) {
    driving::service_hole("native_state2_queue_format", "native rewrite");
}

float native_event_timer(void*, unsigned) {
    driving::service_hole("native_event_timer", "native rewrite");
    return 0.0f;
}

unsigned native_stage12_global_call(void*, unsigned, const unsigned*, unsigned long) {
    driving::service_hole("native_stage12_global_call", "native rewrite");
    return 0;
}

unsigned native_stage12_this_call(void*, unsigned, driving::Bytes, unsigned long, const unsigned*, unsigned long) {
    driving::service_hole("native_stage12_this_call", "native rewrite");
    return 0;
}

unsigned native_stage12_dispatch_global(void*, unsigned, unsigned) {
    driving::service_hole("native_stage12_dispatch_global", "native rewrite");
    return 0;
}

void native_commit_prepare(void*, unsigned, driving::Bytes, unsigned long) {
    driving::service_hole("native_commit_prepare", "native rewrite");
}

void native_commit_global(void*, unsigned, unsigned) {
    driving::service_hole("native_commit_global", "native rewrite");
}

unsigned native_frontend_owner_call(NativeRuntimeContext&, unsigned, unsigned, const unsigned*, unsigned long, unsigned&) {
    driving::service_hole("native_frontend_owner_call", "native rewrite");
    return 0;
}

}  // namespace velora::platform
