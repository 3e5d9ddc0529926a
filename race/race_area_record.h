// The race area's record of a course area (0x44C8D0), which the particle
// families read the area kind through.
#pragma once

#include "bridge/pc_race_memory.h"

#include <cstdint>

namespace velora::platform {

// Guest address of the area's 120-byte record, 0 when there is none.
std::uint32_t race_area_record_44c8d0(const PcRaceMemory& memory, std::uint32_t area);

// 0x44C940: the stage property (+8) of a key's record, 0 for none (the race
// area's body; the race core asks it for a stage's rank slot).
std::uint32_t race_area_value_44c940(PcRaceMemory& memory, std::uint32_t key);

}  // namespace velora::platform
