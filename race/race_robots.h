// What the native runtime uses of the robots: the robots' state held in the
// context (runtime/race_records.h) and the character-data load of the title
// mode. Declarations; the robots subsystem fills them in.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "race/race_ghosts.h"
#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

// Loads the robot character data (game routine 0x488B80) and counts the load.
void native_rob_chr_load_488b80(NativeRuntimeContext& context);

// Loads robot motion group `group` into a slot (0x4F2020); false with the
// robots' error text in `error`.
bool native_rob_motion_group_request_4f2020(NativeRuntimeContext& context, std::uint32_t group,
                                            std::uint32_t argument, std::string& error);

// Releases robot motion group `group` (0x4F21C0): false, with the robots'
// text in the context, while the motion tables are not loaded.
bool native_rob_motion_group_release_4f21c0(NativeRuntimeContext& context, std::uint32_t group);

// The robots' event routines; true when the robots claim (and ran) it.
bool native_race_robots_invoke(NativeRuntimeContext& context, std::uint32_t routine, driving::PcMatrixStack& stack);

// Maps the robots' six read-only tables (0x5A91BC, 0x5B0CB8, 0x5B4320,
// 0x5C0B80, 0x619A34, 0x6280C4) into `memory`.
void race_robots_map_tables(PcRaceMemory& memory);

// The three AUTOSCENE services the race end forwards (0x4B5F60 start,
// 0x4B5FC0 frame, 0x4B5FD0 state): true when the service ran without a
// fault; `result` is 0 unless it answered.
bool native_autoscene_call(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t argument,
                           std::uint32_t& result);

// The robots' two status lines for the host's report: "robots: ..." and
// "autoscene: ..." (no line ends).
std::string native_race_robots_status(const NativeRuntimeContext& context);
std::string native_autoscene_status(const NativeRuntimeContext& context);

// x86 0x487BE0: the world position of bone `bone` of the robot whose work is
// `work`; false for a bone outside the robot's skeleton. An unmapped bone
// array raises PcRaceUnmapped to the caller, the stack restored.
bool native_robot_bone_position_487be0(NativeRuntimeContext& context, std::uint32_t work, std::uint32_t bone,
                                       driving::PcMatrixStack& stack, driving::CourseProbe& out);

}  // namespace velora::platform
