// What the native runtime uses of the race HUD's mission manager: its init,
// destroy and time routines, its per-frame control, and the course length
// routine the racer set-up's reference value comes from.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/bytes.h"
#include "install/category_files.h"
#include "race/mission_services.h"
#include "runtime/mission_event_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

void mission_manager_init_495b90(MissionManagerState& state);
void mission_manager_destroy_4964d0(MissionManagerState& state);
// The selected mission's time in frames; false when no record is chosen.
bool mission_manager_time_4961f0(const MissionManagerState& state, const MissionManagerServices& services,
                                 std::int32_t& time);

// The mission manager's per-frame control (0x496A30) with the HUD's sprites.
void native_race_hud_mission_control(NativeRuntimeContext& context, MissionManagerServices& services);

// The quest object of a course record (0x45C470): true with its value,
// false with the reason in `error`.
bool native_race_hud_quest_object_45c470(NativeRuntimeContext& context, std::uint32_t record, std::uint32_t& value,
                                         std::string& error);

// The length of a course (0x44B820) from its first record (120 bytes) and
// the records from it on.
bool course_length_44b820(driving::Bytes record, driving::Bytes records,
                          const driving::PcCourseDescriptorPackR078& descriptors, std::int32_t count,
                          std::uint32_t& out);

}  // namespace velora::platform
