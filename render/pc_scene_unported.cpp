// The scene renderer's view: the camera screen that the race camera
// projects onto, which the host sizes by its widescreen flag.
#include "render/pc_scene_renderer.h"

namespace velora::platform {

float g_pc_view_half_width = 320.0f;
bool g_pc_car_shadows = true;

float pc_scene_view_width(const PcSceneRenderer& renderer) { return renderer.camera_screen[0]; }

void pc_scene_set_view(PcSceneRenderer& renderer, float width, float height) {
    renderer.camera_screen = {width, height};
}

}  // namespace velora::platform
