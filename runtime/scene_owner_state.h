// What the scene-owner service keeps between the scene owner's steps (the
// start-mode state holds one of these as `scene_owner`): the scene resource
// requests, the request logs, the resource paths and the START diagnostics
// counters of the scene-owner service, which the host prints.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeSceneOwnerWords {
};

}  // namespace velora::platform
