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

}  // namespace velora::platform
