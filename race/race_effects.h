// What the native runtime holds of the race effects and particles: records
// that the context holds in place, kept with it in runtime/race_records.h.
// The entries are built in effects/.
#pragma once

#include "runtime/race_records.h"

#include <cstdint>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The race effects' event routines (0x41BBF0, 0x41BC60, 0x4AFBB0, 0x4AFC70,
// 0x4AFDC0): true when the routine is one of them, whether it ran, was
// skipped under a latch or faulted.
bool native_race_effects_invoke(NativeRuntimeContext& context, std::uint32_t routine, driving::PcMatrixStack& stack);

// The services other modules answer game routines with: the smoke emission
// 0x4208A0 (count, position words, colour), the tyre reset 0x41FB10/0x41C420
// and the flare 0x420560. 1 when the routine ran, 0 when skipped or faulted.
std::uint32_t native_race_effects_smoke_4208a0(NativeRuntimeContext& context, driving::PcMatrixStack& stack,
                                               std::uint32_t count, std::uint32_t x, std::uint32_t y,
                                               std::uint32_t z, std::uint32_t colour);
std::uint32_t native_race_effects_tire_reset(NativeRuntimeContext& context, driving::PcMatrixStack& stack);
std::uint32_t native_race_effects_flare_420560(NativeRuntimeContext& context, driving::PcMatrixStack& stack);

// The scene-effects accessors 0x4AF550..0x4AFD90: 1 with eax set when the
// callee is one it answers, else 0. Its errors pass to the caller.
std::uint32_t native_race_effects_setter(NativeRuntimeContext& context, const PcRaceCall& call, std::uint32_t& eax);

}  // namespace velora::platform
