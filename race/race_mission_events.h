// The mission events: the first station of the host's event order. It
// answers the event routines of the mission manager, the race clock, the
// race frame counter, the race camera override and the goal course, and
// builds the services the mission manager's control and the racer set-up
// call back through.
#pragma once

#include <cstdint>

#include "install/race_asset_packs.h"
#include "race/mission_services.h"

namespace velora::platform {

struct NativeRuntimeContext;

// True when the routine is one of the mission events (it has then run).
bool native_mission_event_invoke(NativeRuntimeContext& context, std::uint32_t routine);

// The mission manager's services for one control call (0x4970E0); the
// callbacks hold the context for that call only.
MissionManagerServices mission_services(NativeRuntimeContext& context);

// The four callbacks of those services.
bool mission_load_named_course(NativeRuntimeContext& context, const char* category, const char* record);
void mission_set_scene_word(NativeRuntimeContext& context, std::uint32_t value);
bool mission_apply_course_selection(NativeRuntimeContext& context, RaceCourseSelection& selection, bool flag);
bool mission_setup_racer(NativeRuntimeContext& context, std::uint32_t racer);

// The racer set-up's reference value: the length of the current course
// (false without a descriptor pack, without course records, or when the
// course's first record lies outside them).
bool mission_course_length(NativeRuntimeContext& context, std::int32_t argument, std::uint32_t& result);

}  // namespace velora::platform
