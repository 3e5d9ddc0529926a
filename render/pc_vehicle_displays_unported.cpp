// The car displays and the headlight display are not rewritten yet. Each
// answers as an unported routine does: one service-hole line and false, so
// the frame counts the display as missing and the game carries on without
// the car.
#include "render/pc_scene_renderer.h"
#include "runtime/service_hole.h"

namespace velora::platform {

using driving::service_hole;

bool PcSceneRenderer::display_car() {
    service_hole("display_car_49f500", "vehicle display");
    return false;
}

bool PcSceneRenderer::display_race_car() {
    service_hole("display_race_car_49f3e0", "vehicle display");
    return false;
}

bool PcSceneRenderer::display_ending_car() {
    service_hole("display_ending_car_49f4c0", "vehicle display");
    return false;
}

bool PcSceneRenderer::display_select_car() {
    service_hole("display_select_car_49f4d0", "vehicle display");
    return false;
}

bool PcSceneRenderer::display_headlight_49f400() {
    service_hole("display_headlight_49f400", "headlight display");
    return false;
}

}  // namespace velora::platform
