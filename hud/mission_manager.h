// The mission manager's selection of its record and course, and the
// building of its four UI objects; the mission control of this folder calls
// them.
#pragma once

#include <cstdint>

#include "race/race_hud_missions.h"

namespace velora::platform {

struct FrontendUiResources;

// 0x4965A0: one step of the selection. `ready` is set only when the
// selection is complete on return; false is a failure whose routine is in
// the services' fault word (unless one is there already).
bool mission_manager_select_4965a0(MissionManagerState& state, MissionManagerServices& services, bool& ready);

// The chosen record's 68 bytes when `selected` names one inside the pack's
// data, else null.
const std::uint8_t* mission_chosen_record(const MissionManagerState& state, const MissionManagerServices& services);

// 0x465160 on the banner, caption, marker and grade objects in that order;
// the result of the last.
bool mission_manager_construct_ui_465160(MissionManagerState& state, FrontendUiResources& ui);

}  // namespace velora::platform
