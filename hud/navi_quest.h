// Small lookups of the navigation code's quest file that other elements use.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// 0x47FBD0: the value of `section` in reference record `slot` of the stage
// at `level`, from the loaded best records, or in race variant 7 from the
// variant's own words; 0 when there is none.
std::uint32_t navi_record_47fbd0(const PcRaceMemory& memory, std::uint32_t level, std::uint32_t section,
                                 std::uint32_t slot);

}  // namespace velora::platform
