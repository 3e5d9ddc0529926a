// The navigation call's map and services belong to the HUD's event side,
// which is not built yet: one service-hole line and false, so a display
// that needs them notes its own address and draws nothing of its own.
#include "hud/race_hud_display.h"
#include "runtime/service_hole.h"

namespace velora::platform {

bool race_hud_navi_services(NativeRuntimeContext&, NativeRaceHudRuntime&, PcSceneRenderer&, bool,
                            NaviPubServices& services) {
    driving::service_hole("race_hud_navi_services", "native rewrite");
    services = NaviPubServices{};
    return false;
}

}  // namespace velora::platform
