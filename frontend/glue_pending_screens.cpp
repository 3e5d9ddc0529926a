// Entry points of the frontend glue not built yet. Each answers as a
// routine without a native rewrite does: one service-hole line and a
// neutral answer.
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

// Gives callers a screen store to hold on to, while the other entry points report their name and
// return zero or nothing. The store is the only state here, and no other function in this group
// reads or changes it.
NativeFrontendScreenStore& native_frontend_screen_store(NativeEventFunction36State&) {
    driving::service_hole("native_frontend_screen_store", "native rewrite");
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls. The state argument is ignored: two different states get the same store,
    // and what is written through one is seen through the other.
    static NativeFrontendScreenStore store;
    return store;
}

unsigned native_stage12_callback(void*, unsigned, unsigned long) {
    driving::service_hole("native_stage12_callback", "native rewrite");
    return 0;
}

// No memory is reserved; the answer is 0 whatever the arguments.
unsigned native_stage12_factory_allocate(void*, unsigned, unsigned) {
    driving::service_hole("native_stage12_factory_allocate", "native rewrite");
    return 0;
}

unsigned native_stage12_factory_construct(void*, unsigned, unsigned) {
    driving::service_hole("native_stage12_factory_construct", "native rewrite");
    return 0;
}

unsigned native_state2_selector_virtual(void*, unsigned, unsigned) {
    driving::service_hole("native_state2_selector_virtual", "native rewrite");
    return 0;
}

unsigned native_state2_selector_void(void*, unsigned, unsigned) {
    driving::service_hole("native_state2_selector_void", "native rewrite");
    return 0;
}

unsigned native_commit_virtual(void*, unsigned, unsigned, unsigned, bool) {
    driving::service_hole("native_commit_virtual", "native rewrite");
    return 0;
}

// Every argument gives 0, so the result does not distinguish one screen from another.
int native_network_screen_index(unsigned) {
    driving::service_hole("native_network_screen_index", "native rewrite");
    return 0;
}

// The static store above keeps its contents through this call.
void native_frontend_destroy_screens(NativeEventFunction36State&) {
    driving::service_hole("native_frontend_destroy_screens", "native rewrite");
}

void native_frontend_clear_screens(NativeEventFunction36State&) {
    driving::service_hole("native_frontend_clear_screens", "native rewrite");
}

unsigned native_stage12_handle_virtual(void*, unsigned, unsigned) {
    driving::service_hole("native_stage12_handle_virtual", "native rewrite");
    return 0;
}

}  // namespace velora::platform
