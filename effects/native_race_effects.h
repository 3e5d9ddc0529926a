// The race-effects module: its guest map, its call services and its entries
// (declared for the runtime in race/race_effects.h and
// render/pc_scene_display_entries.h).
#pragma once

#include "bridge/translated_bridge.h"

#include <cstdint>
#include <string>

namespace velora::platform {

struct NativeRuntimeContext;
struct PcPmtResources;
class PcSceneRenderer;

// The scene-effects task's routines, by x86 address.
inline constexpr std::uint32_t kSceneEffectsInit = 0x4AFBB0, kSceneEffectsControl = 0x4AFDC0,
                               kSceneEffectsDestroy = 0x4AFC70;

// Rebuilds the module's map in the effects state: the shared blocks, and
// with `particles` the particle tables and banks.
void race_effects_map_memory(NativeRuntimeContext& context, bool particles);

// The bank's texture of `handle` as a DDS image: its width and height, each
// rounded up to a power of two. False (nothing written) for a handle the
// bank does not list, a table or entry outside the bank's bytes, an image
// outside its video data, without the "DDS " mark, or whose rounded size
// does not fit 32 bits.
bool race_effects_texture_size(const PcPmtResources& bank, std::uint32_t handle, std::uint32_t& width,
                               std::uint32_t& height);

// The call service of the event entry and of the three services (without
// `answered`: the fallback alone), and of the display.
std::uint32_t race_effects_event_call(NativeRuntimeContext& context, PcRaceContext& run, const PcRaceCall& call);
std::uint32_t race_effects_fallback_call(NativeRuntimeContext& context, PcRaceContext& run, const PcRaceCall& call);
std::uint32_t race_effects_display_call(NativeRuntimeContext& context, PcSceneRenderer& renderer,
                                        const PcRaceCall& call);

// The status line of the module: counters, latches and refusals.
std::string race_effects_status(const NativeRuntimeContext& context);

}  // namespace velora::platform
