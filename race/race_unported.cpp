// The race modules are not built yet. Each entry point the native runtime
// reaches answers as an unported routine does: one service-hole line and a
// neutral answer.
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race/race_robots.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

void native_rob_chr_load_488b80(NativeRuntimeContext&) {
    driving::service_hole("native_rob_chr_load_488b80", "native rewrite");
}

}  // namespace velora::platform

#include "runtime/race_services.h"

namespace velora::platform {

// The race HUD's blocks for the race end's map: the HUD runtime keeps none
// yet, so the race end's own bytes answer at their addresses.
void native_race_hud_map_end_blocks(NativeRuntimeContext&, PcRaceMemory&) {
    driving::service_hole("native_race_hud_map_end_blocks", "native rewrite");
}

std::uint8_t* native_race_hud_end_word(NativeRuntimeContext&) { return nullptr; }

}  // namespace velora::platform

#include "race/race_area_manager.h"

namespace velora::platform {

bool native_race_network_call(NativeRuntimeContext&, driving::PcMatrixStack&, std::uint32_t, const std::uint32_t*,
                              std::uint32_t, std::uint32_t&, std::uint32_t, std::uint32_t&) {
    driving::service_hole("native_race_network_call", "native rewrite");
    return false;
}

}  // namespace velora::platform
