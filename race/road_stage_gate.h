// The race core's road stage gate (game routine 0x44F0F0).
#pragma once

#include <cstdint>

namespace velora::platform {

// Not yet rewritten: reports its service hole and answers 0, so every gate
// built on it stays closed until the race core provides it.
std::uint32_t road_stage_gate_44f0f0(int layout, std::uint16_t position, std::uint16_t value, std::uint32_t mode);

}  // namespace velora::platform
