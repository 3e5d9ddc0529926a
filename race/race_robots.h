// What the native runtime uses of the robots: the robots' state held in the
// context (runtime/race_records.h) and the character-data load of the title
// mode. Declarations; the robots subsystem fills them in.
#pragma once

#include <cstdint>
#include <string>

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

// Maps the robots' read-only tables copied from the game image (guest
// 0x5A91BC..0x6280C4) into `memory`.
void race_robots_map_tables(PcRaceMemory& memory);

}  // namespace velora::platform
