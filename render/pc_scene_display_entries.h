// The display entries of the race modules that the scene's display hooks
// reach (the host's attachment fills the hooks with them). Each answers
// true when it drew the display routine named by its x86 address. Entries
// whose module is not rewritten yet answer as unported (false).
#pragma once

#include <cstdint>

namespace velora::driving {
struct PcMatrixStack;
}

namespace velora::platform {

struct NativeRuntimeContext;
class PcSceneRenderer;

bool native_race_area_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t routine,
                              std::uint32_t work, std::uint32_t extra);
bool native_race_end_scene_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t routine);
bool native_race_manager_display(NativeRuntimeContext& context, std::uint32_t routine);
bool native_race_robots_display(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t work,
                                driving::PcMatrixStack& stack);
bool native_race_objects_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t routine,
                                 std::uint32_t work);
bool native_race_hud_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t routine,
                             std::uint32_t first, std::uint32_t second);
bool native_race_effects_display(NativeRuntimeContext& context, std::uint32_t routine, PcSceneRenderer& renderer);

}  // namespace velora::platform
