// The area's routines of its later steps, until they are built: each
// reports its hole once and does nothing (records nothing for the displays).
#include "race_area/race_area_stage.h"
#include "runtime/service_hole.h"

namespace velora::platform {

using driving::service_hole;

void race_area_stage_44cf00(PcRaceContext&) { service_hole("race_area_stage_44cf00", "native rewrite"); }
void race_area_objects_44f190(PcRaceContext&) { service_hole("race_area_objects_44f190", "native rewrite"); }
void race_area_display_44f120(PcRaceContext&) { service_hole("race_area_display_44f120", "native rewrite"); }
void race_env_model_44cd30(PcRaceContext&) { service_hole("race_env_model_44cd30", "native rewrite"); }
void race_env_sky_451c20(PcRaceContext&, std::uint32_t) { service_hole("race_env_sky_451c20", "native rewrite"); }
void race_sky_init_451a30(PcRaceContext&, std::uint32_t) { service_hole("race_sky_init_451a30", "native rewrite"); }
void race_sky_control_451b40(PcRaceContext&, std::uint32_t) {
    service_hole("race_sky_control_451b40", "native rewrite");
}
void race_sky_display_4521c0(PcRaceContext&, std::uint32_t) {
    service_hole("race_sky_display_4521c0", "native rewrite");
}

}  // namespace velora::platform
