// Game mode 19, the goal, and mode 33 after it, with the small routines
// around them: the goal scene frame, the goal route bits, the goal index and
// the licence bit.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

// x86 0x49B2E0: one goal scene frame.
void goal_scene_49b2e0(PcRaceContext& race);
// x86 0x4B1670: the route bits of 0x450320, 0 when they are 16 or more.
std::uint32_t goal_route_4b1670(PcRaceContext& race);
// x86 0x4B1680: the goal's number 0-14 on a five-stage branching course,
// 15 for none.
std::uint32_t goal_index_4b1680(std::uint32_t bits, std::uint32_t stage);
// x86 0x499960: marks the licence record changed and sets goal bit `bit`.
void license_bit_499960(PcRaceMemory& memory, std::uint32_t profile, std::int32_t bit);

}  // namespace velora::platform
