// What the race display, the robots and the race end read of the race score.
// The body lives in thrill_chase/.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// x86 0x45BF30: the mean grade of the Thrill Chase levels 0..min(n, 4),
// always divided by five; 0 for a negative n.
std::int32_t navi_score_mean_45bf30(const PcRaceMemory& memory, std::int32_t n);

}  // namespace velora::platform
