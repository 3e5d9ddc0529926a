// The neighbours of the car and mission events that are not built yet. Each
// answers as a routine without a native rewrite: one service-hole line and a
// neutral answer (nothing claimed, false or 0, nothing changed).
#include "race/race_core.h"
#include "race/race_effects.h"
#include "race/race_end.h"
#include "race/race_hud_missions.h"
#include "runtime/service_hole.h"

namespace velora::platform {

using driving::service_hole;

void native_race_hud_mission_control(NativeRuntimeContext&, MissionManagerServices&) {
    service_hole("native_race_hud_mission_control", "native rewrite");
}

}  // namespace velora::platform
