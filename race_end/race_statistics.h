// The race's statistics in the records book: the count and running average
// of the goal mode, the game-over mode's statistics step, the route walk and
// the time split of the displays.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

// The game-over mode's leave runs this after its two music stops.
void race_statistics_step(PcRaceContext& race);
// x86 0x453370: the route walk with its per-stage queries; clears the
// last-stage word 0x7D6764.
void bookkeeping_453370(PcRaceContext& race);
// x86 0x452DD0: 0x7D6760 = the book's word (a, b) + 1.
void bookkeeping_452dd0(PcRaceMemory& memory, std::uint32_t a, std::uint32_t b);
// x86 0x452E60: 0x7D6768 = the running average over the count 0x7D6760.
void bookkeeping_452e60(PcRaceMemory& memory, std::uint32_t a, std::uint32_t b, std::uint32_t value);
// x86 0x449AC0: hours, minutes, seconds and milliseconds of `ms` as 16-bit
// words at the four addresses.
void race_time_words_449ac0(PcRaceMemory& memory, std::uint32_t hours, std::uint32_t minutes,
                            std::uint32_t seconds, std::uint32_t millis, std::uint32_t ms);

}  // namespace velora::platform
