// The sprite-animation task of every default synthetic image: event slot
// 398 opens at start-up with a routine record of the animation init,
// control and sprite-pool display, drawn in the last display pass.
#pragma once

#include <cstdint>

namespace velora::test_support {

inline constexpr std::uint32_t kSpriteTaskSlot = 398;
inline constexpr std::uint32_t kSpriteTaskRecord = 96;
inline constexpr std::uint32_t kSpriteTaskPasses = 1u << 8;
inline constexpr std::uint32_t kSpriteTaskRoutines[3] = {0x427E30, 0x427F70, 0x428170};

}  // namespace velora::test_support
