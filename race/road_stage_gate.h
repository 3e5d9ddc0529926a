// The race core's road stage gate (game routine 0x44F0F0).
#pragma once

#include <cstdint>

namespace velora::platform {

// `value` inside a split-road window of the stage (stage key 28, sections
// 96..574; stage key 58, sections end - 573..end - 95), else 0.
std::uint32_t road_stage_gate_44f0f0(int stage_key, std::uint16_t section, std::uint16_t stage_end,
                                     std::uint32_t value);

}  // namespace velora::platform
