/*
 * Returns the session's one set of frontend lists by reference, so callers share changes.
 */
#include "frontend/frontend_screen_lists.h"

#include "runtime/native_runtime_context.h"

namespace velora::platform {

NativeFrontendLists& native_frontend_lists(NativeRuntimeContext& context) {
    return native_runtime_state(context.session.lists);
}

}  // namespace velora::platform
