// The start-owned calls: the routines the start sequence and the car
// select's menu call directly (the host's start-call hook and the vehicle
// menu's external calls hand them here).
#pragma once

#include <cstddef>
#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// True when the routine at `x86` is answered, with its eax in `result`;
// false when it or its arguments are not answered here and the caller takes
// its usual road.
bool native_start_owned_call(NativeRuntimeContext& context, std::uint32_t x86, const std::uint32_t* args,
                             std::size_t count, std::uint32_t& result);

}  // namespace velora::platform
