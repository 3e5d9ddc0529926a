// The HUD, attack-model and race-area services that the traffic module's
// runs use and that are not built yet: each reports its hole once and lends,
// maps or draws nothing.
#include "race/race_hud_draws.h"
#include "race/race_traffic.h"
#include "runtime/service_hole.h"

namespace velora::platform {

void native_race_hud_map_thrill(NativeRuntimeContext&, PcRaceMemory&) {
    driving::service_hole("native_race_hud_map_thrill", "native rewrite");
}

// 0x45BD30: 0, no voice queued.
std::uint32_t native_race_hud_voice_45bd30(NativeRuntimeContext&, std::int16_t, std::int16_t, std::int16_t) {
    driving::service_hole("native_race_hud_voice_45bd30", "native rewrite");
    return 0;
}

// 0x45BCD0: 0, nothing played.
std::uint32_t navi_voice_pump_45bcd0(NativeRuntimeContext&) {
    driving::service_hole("navi_voice_pump_45bcd0", "native rewrite");
    return 0;
}

// 0x459BB0 and 0x459D10 of the traffic runtime: nothing answered.
bool traffic_lan_oldest_459bb0(PcRaceMemory&, std::uint32_t, std::uint32_t& result) {
    driving::service_hole("traffic_lan_oldest_459bb0", "native rewrite");
    result = 0;
    return false;
}
bool traffic_lan_rank_459d10(PcRaceMemory&, std::uint32_t, std::uint32_t, std::uint32_t& result) {
    driving::service_hole("traffic_lan_rank_459d10", "native rewrite");
    result = 0xFFFFFFFF;
    return false;
}

}  // namespace velora::platform
