// The start-owned calls of the vehicle menu until the start-owned call
// service lands: declined as a routine without a native rewrite.
#include <cstddef>
#include <cstdint>

#include "runtime/service_hole.h"

namespace velora::platform {

struct NativeRuntimeContext;

bool screen_entries_start_owned_call(NativeRuntimeContext&, std::uint32_t, const std::uint32_t*, std::size_t) {
    driving::service_hole("native_start_owned_call", "native rewrite");
    return false;
}

}  // namespace velora::platform
