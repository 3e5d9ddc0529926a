// Entry points of the frontend glue not built yet. Each answers as a
// routine without a native rewrite does: one service-hole line and a
// neutral answer.
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

// Reports each unserved call by the function's own name through `driving::service_hole` and hands
// back zero where a value is due. The functions keep no state and never call one another, so no
// order of calls is needed here. Byte views passed in are neither read nor written, and only the
// invoke routine looks at its arguments.
void native_event36_owner_call(void*, unsigned, driving::Bytes, unsigned long) {
    driving::service_hole("native_event36_owner_call", "native rewrite");
}

unsigned native_stage12_embedded_void(void*, unsigned, driving::Bytes, unsigned long) {
    driving::service_hole("native_stage12_embedded_void", "native rewrite");
    return 0;
}

unsigned native_stage12_embedded_u32(void*, unsigned, driving::Bytes, unsigned long, unsigned) {
    driving::service_hole("native_stage12_embedded_u32", "native rewrite");
    return 0;
}

unsigned native_runtime_event_function36_invoke(NativeRuntimeContext&, unsigned routine, unsigned event) {
    // Event 405 with routine 0x49E4A0 is reported; event 404 with the same routine passes
    // silently. Both return 0, so the result cannot tell them apart.
    if (event == 405 && (routine == 0x49E490 || routine == 0x49E4A0 || routine == 0x49E4C0))
        driving::service_hole("native_runtime_event_function36_invoke", "native rewrite");
    return 0;
}
unsigned native_runtime_event_function36_display(NativeRuntimeContext&) {
    driving::service_hole("native_runtime_event_function36_display", "native rewrite");
    return 0;
}
unsigned native_frontend_commands(NativeEventFunction36State&, unsigned, driving::Bytes, unsigned long,
                                  const unsigned*, unsigned long) {
    driving::service_hole("native_frontend_commands", "native rewrite");
    return 0;
}
}  // namespace velora::platform
