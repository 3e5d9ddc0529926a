// The start-owned calls are not built yet: every call is declined as a
// routine without a native rewrite.
#include "runtime/start_owned_call.h"

#include "runtime/service_hole.h"

namespace velora::platform {

bool native_start_owned_call(NativeRuntimeContext&, std::uint32_t, const std::uint32_t*, std::size_t,
                             std::uint32_t& result) {
    result = 0;
    driving::service_hole("native_start_owned_call", "native rewrite");
    return false;
}

}  // namespace velora::platform
