// The race HUD's display side: the execution of the recorded draws of one
// display call on the 2D sprite runtime, the race-end glyphs no glyph range
// placed, and what the display entry needs of the event side.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/frontend_items.h"
#include "hud/race_hud_runtime.h"

namespace velora::driving {
struct PcMatrixStack;
}

namespace velora::platform {

class PcD3D9Device;
class PcSceneRenderer;

// Runs the runtime's `draws` in order. A 2D fault of one record is latched
// in the 2D state and the next record runs; a record that cannot run is
// noted under its kind or the routine it needed. Any other exception
// leaves (the display entry catches it).
void run_navi_draws(NativeRuntimeContext& context, NativeRaceHudRuntime& hud, PcD3D9Device& device,
                    driving::PcMatrixStack& stack);

// Queues, in order and in one call, the race-end glyphs that no glyph range
// record of `draws` covers.
void queue_unmarked_glyphs(NativeRuntimeContext& context, PcD3D9Device& device, const std::vector<RaceHudDraw>& draws,
                           const std::vector<FrontendGlyph>& glyphs);

// The map and the services record of a navigation call, filled as the event
// entry fills them; `with_call` false leaves the call service out (the rank
// markers of the race-attack display). False when they cannot be made.
bool race_hud_navi_services(NativeRuntimeContext& context, NativeRaceHudRuntime& hud, PcSceneRenderer& renderer,
                            bool with_call, NaviPubServices& services);

}  // namespace velora::platform
