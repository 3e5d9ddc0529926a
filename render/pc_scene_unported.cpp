// The scene renderer's event and view operations are not built yet,
// and no device offers itself to the host (the window's renderer has no 3D
// device), so none of the operations below can be reached with a
// renderer; each answers as an unported routine does.
#include "render/pc_scene_renderer.h"
#include "runtime/service_hole.h"

namespace velora::platform {

float g_pc_view_half_width = 320.0f;

bool pc_scene_invoke(PcSceneRenderer&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
    driving::service_hole("pc_scene_invoke", "scene renderer");
    return false;
}

float pc_scene_view_width(const PcSceneRenderer&) { return 640.0f; }

void pc_scene_set_view(PcSceneRenderer&, float, float) { driving::service_hole("pc_scene_set_view", "scene renderer"); }

}  // namespace velora::platform
