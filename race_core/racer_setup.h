// The rival table of a race: built from a racer record of the game data with
// the game's own 16-bit generator (x86 0x47CF40; declared in race/race_core.h),
// and the x87-exact ratios its entries and later comparisons share.
#pragma once

#include <cstdint>

namespace velora::platform {

// The two constants the callers always pass: k = 1.0431494 (f32 0x3F8585EB)
// and k1 = 17.991983, k2 = 0.0033898305 (f32 0x418FEF95, 0x3B5E27EB).
inline constexpr float kRacerRatioK = 1.0431494f;
inline constexpr float kRacerRatioK1 = 17.991983f;
inline constexpr float kRacerRatioK2 = 0.0033898305f;

// round(round(a / round(b x 60)) x k), each step rounded to single as the x87
// unit does under single precision control.
float x87_ratio(float a, float b, float k);
// round(round(round(round(a - b) / x) x k1) x k2), a and b integers.
float x87_int_ratio(std::int32_t a, std::int32_t b, float x, float k1, float k2);

// One step of the game's generator: the new seed, which is also the draw.
inline std::uint32_t racer_draw(std::uint32_t& seed) {
    seed = (seed * 1509u + 41u) & 0xFFFFu;
    return seed;
}

}  // namespace velora::platform
