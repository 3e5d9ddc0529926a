// Small arithmetic shared by the player car's control, display and check
// routines: 16-bit angles, the x87 angle of a direction, and guest-field
// helpers of the car records. Private to the race core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/checked_convert.h"
#include "bridge/course_probe.h"
#include "bridge/x87.h"
#include "vehicle/x87_vector.h"

namespace velora::driving::car_math {

inline constexpr float kUnitsToRadians = 9.58738019e-05f;
inline constexpr float kRadiansToUnits = 10430.378f;  // 0x4622F983
inline constexpr float kFrame = 0.016611295f;         // 0x3C881469, 1 / 60.2
inline constexpr float kPerSecond = 60.2f;
inline constexpr float kKmh = 216.72f;

// A 16-bit angle in radians, an x87 product kept unrounded to single.
inline X87 radians_x87(std::int32_t a) { return X87(a) * X87(kUnitsToRadians); }
inline float radians(std::int32_t a) { return radians_x87(a).stored(); }

// The angle of (x, y) in 16-bit units: atan2 times 10430.378 (x87),
// truncated when it lies inside the 32-bit range (0 otherwise), low 16 bits.
inline std::uint16_t atan_units(X87 y, X87 x) {
    const X87 u = X87(x87_atan2(y, x)) * X87(kRadiansToUnits);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncate_or(u.value, 0)));
}

// (-sin a, 0, -cos a) of a 16-bit angle, each stored as a single.
inline CourseProbe heading_direction(std::int32_t a) {
    const X87 r(radians(a));
    return {-static_cast<float>(x87_sin(r)), 0.0f, -static_cast<float>(x87_cos(r))};
}

inline std::uint8_t u8(Bytes v, std::size_t o) { return v.sub(o, 1).data[0]; }
inline std::int8_t i8(Bytes v, std::size_t o) { return static_cast<std::int8_t>(u8(v, o)); }
inline void put8(Bytes v, std::size_t o, std::uint8_t x) { v.sub(o, 1).data[0] = x; }
inline void put16(Bytes v, std::size_t o, std::uint16_t x) {
    std::uint8_t* p = v.sub(o, 2).data;
    p[0] = static_cast<std::uint8_t>(x);
    p[1] = static_cast<std::uint8_t>(x >> 8);
}
inline void put_i16(Bytes v, std::size_t o, std::int16_t x) { put16(v, o, static_cast<std::uint16_t>(x)); }
inline void copy(Bytes v, std::size_t to, std::size_t from, std::size_t n) {
    const Bytes d = v.sub(to, n);
    const Bytes s = v.sub(from, n);
    for (std::size_t k = 0; k < n; ++k) d.data[k] = s.data[k];
}
inline CourseProbe vec(Bytes v, std::size_t o) { return {v.f32(o), v.f32(o + 4), v.f32(o + 8)}; }
inline void put_vec(Bytes v, std::size_t o, CourseProbe p) {
    (void)v.sub(o, 12);
    v.putf(o, p.x);
    v.putf(o + 4, p.y);
    v.putf(o + 8, p.z);
}
// A signed byte counter that falls by one while above zero.
inline void count_down_i8(Bytes v, std::size_t o) {
    const std::int8_t n = i8(v, o);
    if (n > 0) put8(v, o, static_cast<std::uint8_t>(n - 1));
}

}  // namespace velora::driving::car_math
