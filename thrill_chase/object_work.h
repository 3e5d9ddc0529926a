// The common head of a course object work and the fields of movables, as
// offsets into the game's record.
#pragma once

#include <cstdint>

namespace velora::platform::traffic_module::object {

using u32 = std::uint32_t;

inline constexpr u32 kMatrix = 0x00;         // 16 singles, row 3 the translation
inline constexpr u32 kPosition = 0x40;       // singles x, y, z
inline constexpr u32 kTypeParameter = 0x4C;
inline constexpr u32 kScale = 0x50;
inline constexpr u32 kFlags = 0x54;          // bit 0 placed
inline constexpr u32 kList = 0x58;           // 0 first list, 1 second
inline constexpr u32 kType = 0x5C;
inline constexpr u32 kSubKind = 0x60;        // -1 or the movable's kind
inline constexpr u32 kKind = 0x64;           // kind id of the type table
inline constexpr u32 kAngles = 0x68;         // singles x, y, z
inline constexpr u32 kAnimTime = 0x74, kAnimEnd = 0x78;
inline constexpr u32 kAnimation = 0x7C;
// Movables.
inline constexpr u32 kSteps = 0x3F0;
inline constexpr u32 kHitSound = 0x3F4;
inline constexpr u32 kHit = 0x3F8;
inline constexpr u32 kLastCar = 0x3FC;
inline constexpr u32 kSolid = 0x400;
static_assert(kAngles + 12 == kAnimTime);

}  // namespace velora::platform::traffic_module::object
