// The player car's pose saved at the goal before the car is frozen there.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// x86 0x4755C0: copies, within the car work at `car`, the position, the
// speed word, the angles, the course position, the two triples of goal
// motion values and the word at +3116 to their saved places.
void pas_save_4755c0(PcRaceMemory& memory, std::uint32_t car);

}  // namespace velora::platform
