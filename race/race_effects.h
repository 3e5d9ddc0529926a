// What the native runtime holds of the race effects and particles: records
// that the context holds in place, kept with it in runtime/race_records.h.
#pragma once

#include "runtime/race_records.h"

#include <cstdint>

#include "bridge/pc_matrix_stack.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The race effects' event routines; true when they claim (and ran) it.
bool native_race_effects_invoke(NativeRuntimeContext& context, std::uint32_t routine, driving::PcMatrixStack& stack);

}  // namespace velora::platform
