// The rigid-body block of a movable course object, its ground plane record
// and its contact point table, as offsets into the game's records.
#pragma once

#include <cstdint>

namespace velora::platform::traffic_module::body {

using u32 = std::uint32_t;

inline constexpr u32 kBytes = 228;
inline constexpr u32 kAwake = 0x00;
inline constexpr u32 kMatrix = 0x10;
inline constexpr u32 kPosition = 0x40;
inline constexpr u32 kSpin = 0x50;       // angular velocity
inline constexpr u32 kVelocity = 0x5C;
inline constexpr u32 kTorque = 0x68;     // body frame
inline constexpr u32 kForce = 0x74;      // world frame
inline constexpr u32 kAngular = 0x80;    // angular momentum
inline constexpr u32 kMomentum = 0x8C;
inline constexpr u32 kMass = 0x98, kInverseMass = 0x9C;
inline constexpr u32 kInertia = 0xA0, kInverseInertia = 0xAC;
inline constexpr u32 kRestitution = 0xB8, kFriction = 0xBC;
inline constexpr u32 kExtraLinear = 0xC0, kExtraAngular = 0xCC;
inline constexpr u32 kPivot = 0xD8;
static_assert(kPosition == kMatrix + 48 && kPivot + 12 == kBytes);

namespace plane {
inline constexpr u32 kBytes = 36;
inline constexpr u32 kNormal = 0, kTop = 12, kBottom = 24;
}  // namespace plane

namespace points {
inline constexpr u32 kBytes = 628;
inline constexpr u32 kCount = 0;
inline constexpr u32 kLocal = 4;
inline constexpr u32 kWorld = 0x13C;
inline constexpr u32 kMost = 26;
static_assert(kLocal + 12 * kMost == kWorld && kWorld + 12 * kMost == kBytes);
}  // namespace points

// Where a course object work keeps them.
inline constexpr u32 kInWork = 0x80;
inline constexpr u32 kPointsInWork = 0x170;

}  // namespace velora::platform::traffic_module::body
