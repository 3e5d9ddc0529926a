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


void native_race_end_miles_init(NativeRuntimeContext&) {
    driving::service_hole("native_race_end_miles_init", "native rewrite");
}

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
#include "race/race_sound.h"

namespace velora::platform {

std::string native_race_area_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_area_status", "native rewrite");
    return {};
}

bool native_race_network_call(NativeRuntimeContext&, driving::PcMatrixStack&, std::uint32_t, const std::uint32_t*,
                              std::uint32_t, std::uint32_t&, std::uint32_t, std::uint32_t&) {
    driving::service_hole("native_race_network_call", "native rewrite");
    return false;
}

// Until the race sound is built its control only takes the race mode's
// requests (unplayed), so that they do not pile up race after race; every
// routine stays unclaimed.
bool native_race_sound_invoke(NativeRuntimeContext& context, std::uint32_t routine, PcSceneRenderer*) {
    constexpr std::uint32_t kRaceSoundControl = 0x424700;
    if (routine != kRaceSoundControl) return false;
    std::vector<std::uint32_t>& queue = context.race_mode.sound_queue;
    if (!queue.empty()) {
        driving::service_hole("native_race_sound_invoke", "native rewrite");
        queue.clear();
    }
    return false;
}

std::string native_race_sound_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_sound_status", "native rewrite");
    return {};
}

}  // namespace velora::platform
