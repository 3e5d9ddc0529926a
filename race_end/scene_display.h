// The two display routines of the ending's 3D scene, held in one record so
// a test can stand others in for them.
#pragma once

#include "bridge/translated_bridge.h"

namespace velora::platform {

struct RaceEndSceneRoutines {
    void (*background_4522d0)(PcRaceContext& race) = nullptr;
    void (*area_44b890)(PcRaceContext& race) = nullptr;
};

// The process's routines: the ghosts module's ending displays until a test
// replaces them.
RaceEndSceneRoutines& race_end_scene_routines();

}  // namespace velora::platform
