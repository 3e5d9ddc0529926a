// The scene renderer is not built yet, so nothing attaches one: attaching
// and summing up answer as unported routines do.
#include "app/pc_scene_attach.h"

#include "app/game_host.h"
#include "runtime/service_hole.h"

namespace velora::runtime {

void attach_pc_scene(GameHost&, platform::NativeRuntimeContext&, platform::RetailAssetStore&,
                     platform::PcD3D9Device&) {
    driving::service_hole("attach_pc_scene", "scene renderer");
}

std::string pc_scene_summary(const GameHost& host) {
    if (!host.scene_renderer) return std::string();
    driving::service_hole("pc_scene_summary", "scene renderer");
    return std::string();
}

}  // namespace velora::runtime
