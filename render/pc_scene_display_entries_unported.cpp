// Display entries of race modules not rewritten yet: one service-hole line
// each and false, so the scene counts the routine as a missing display.
#include "render/pc_scene_display_entries.h"
#include "runtime/service_hole.h"

namespace velora::platform {

using driving::service_hole;

bool native_race_hud_display(NativeRuntimeContext&, PcSceneRenderer&, std::uint32_t, std::uint32_t, std::uint32_t) {
    service_hole("native_race_hud_display", "race hud");
    return false;
}

}  // namespace velora::platform
