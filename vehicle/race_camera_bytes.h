// Small readers and writers of the camera work that the race camera
// control and its modes share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/x87.h"

namespace velora::driving::race_camera_bytes {

// One binary angle unit (a 65,536th of a turn) in radians.
inline constexpr float kBinaryRadian = 9.58738019107841e-05f;

inline float radians(std::int32_t a) { return (X87(a) * X87(kBinaryRadian)).stored(); }
inline std::uint8_t u8(Bytes b, std::size_t o) { return b.sub(o, 1).data[0]; }
inline void put_u8(Bytes b, std::size_t o, std::uint8_t v) { b.sub(o, 1).data[0] = v; }
inline void put_u16(Bytes b, std::size_t o, std::uint16_t v) {
    Bytes s = b.sub(o, 2);
    s.data[0] = static_cast<std::uint8_t>(v);
    s.data[1] = static_cast<std::uint8_t>(v >> 8);
}
// The camera's current view, a signed byte.
inline std::int8_t view_of(Bytes camera) { return static_cast<std::int8_t>(u8(camera, 0x34A)); }

}  // namespace velora::driving::race_camera_bytes
