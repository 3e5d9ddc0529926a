// The race start's neighbours that are not built yet. Each answers as a
// routine without a native rewrite: one service-hole line under its own
// name and a neutral answer (nothing done, false, or the answer that lets
// its caller wait).
#include "race/race_area_manager.h"
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_hud_missions.h"
#include "race/race_robots.h"
#include "race/race_traffic.h"
#include "runtime/service_hole.h"

namespace velora::platform {

using driving::service_hole;

// 0x45C470.
bool native_race_hud_quest_object_45c470(NativeRuntimeContext&, std::uint32_t, std::uint32_t& value,
                                         std::string& error) {
    value = 0;
    error.clear();
    service_hole("native_race_hud_quest_object_45c470", "native rewrite");
    return false;
}


}  // namespace velora::platform
