// What the host uses of the scene renderer, which draws the game's 3D scene
// through the emulated Direct3D 9 device. The renderer itself is not in the
// build yet: these are its host-facing operations, and the host can hold
// one only once the scene attachment creates it.
#pragma once

#include <cstdint>

namespace velora::platform {

class PcSceneRenderer;
class PcD3D9Device;
struct NativeRuntimeContext;

// Half the scene view's width, read by the game's 2D placement.
extern float g_pc_view_half_width;

// True when the renderer ran an event routine (camera, scene, environment,
// display routines).
bool pc_scene_invoke(PcSceneRenderer& renderer, std::uint32_t routine, std::uint32_t argument, std::uint32_t event,
                     std::uint32_t mode, std::uint32_t variant);
float pc_scene_view_width(const PcSceneRenderer& renderer);
void pc_scene_set_view(PcSceneRenderer& renderer, float width, float height);
// Renders one game frame on the renderer's device.
void pc_scene_render_frame(PcSceneRenderer& renderer, NativeRuntimeContext& context, std::uint32_t mode);

}  // namespace velora::platform
