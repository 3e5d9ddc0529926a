// The game's angle unit, 65,536 to a turn, which the wall and the tyre
// steps both convert to.
#pragma once

namespace velora::driving {

// Radians to the game's 65,536-to-a-turn angle unit (bits 0x4622F983).
inline constexpr float kRadiansToUnits = 10430.378f;

}  // namespace velora::driving
