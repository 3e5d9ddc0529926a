// The host joins the scene owner's world loaders and model list to the
// modules above the runtime: the vehicle simulation's environment finish,
// the ghosts' car ids, the network play's memory and the race core's
// variant-9 models.
#pragma once

namespace velora::platform {
struct NativeRuntimeContext;
}

namespace velora::runtime {

void attach_scene_world_services(platform::NativeRuntimeContext& context);

}  // namespace velora::runtime
