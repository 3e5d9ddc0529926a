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
