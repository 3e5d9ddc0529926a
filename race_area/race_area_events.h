// The race area's event and display entries as the host reaches them: the
// area and sky event routines run inside a fresh race memory map with the
// area's call service; what went wrong becomes abort records, never an
// exception out of the entry.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/pc_matrix_stack.h"

namespace velora::platform {

struct NativeRuntimeContext;
class PcSceneRenderer;

// The routines of the area task and of the sky task, by x86 address.
inline constexpr std::uint32_t kRaceAreaInit = 0x44CB00, kRaceAreaControl = 0x44F7C0, kRaceAreaDisplay = 0x44F120,
                                 kRaceAreaDestroy = 0x44B7F0;
inline constexpr std::uint32_t kRaceSkyInit = 0x451A30, kRaceSkyControl = 0x451B40, kRaceSkyDisplay = 0x4521C0;

// Claims 0x44B7F0 (destroy), 0x44CB00 (init), 0x44F7C0 (control),
// 0x451A30 (sky init) and 0x451B40 (sky control); false for any other
// routine, touching nothing.
bool native_race_area_event_invoke(NativeRuntimeContext& context, std::uint32_t x86, std::uint32_t work,
                                   std::uint32_t unused, driving::PcMatrixStack& matrices, PcSceneRenderer* renderer);

// The race area's report over its status line (empty runtime: "area: no
// owner\n").
std::string native_race_area_report(const NativeRuntimeContext& context);

}  // namespace velora::platform
