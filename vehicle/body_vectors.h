// The small vector and angle helpers shared by the rebound and the
// compulsive move, each under the name those routines use for it and each
// forwarding to the x87-exact routine that reproduces the game's sequence.
// Private to the vehicle code.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/x87.h"
#include "bridge/checked_convert.h"
#include "vehicle/x87_vector.h"

#include <cmath>
#include <cstdint>

namespace velora::driving::body_detail {

// The single nearest 2 pi / 65536, and its inverse as the game rounds it.
inline constexpr float kAngleToRadians = 9.58738019107841e-05f;
inline constexpr float kRadiansToAngle = 10430.378f;

// A 16-bit angle in radians: an x87 product, narrowed.
inline float radians(std::int32_t a) { return (X87(a) * X87(kAngleToRadians)).stored(); }

// Radians back to a 16-bit angle: the single product, truncated toward zero
// by the checked conversion (the integer indefinite out of range), the low
// 16 bits kept.
inline std::int16_t angle_of(float r) {
    return as_i16(static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncate_or(r * kRadiansToAngle))));
}

// (-sin a, 0, -cos a), each narrowed.
inline CourseProbe r033_heading(std::int32_t a) {
    const float t = radians(a);
    return {-static_cast<float>(x87_sin(X87(t))), 0.0f, -static_cast<float>(x87_cos(X87(t)))};
}

inline CourseProbe r033_projective(CourseProbe v, CourseProbe n) { return projective_vec_x87(v, n); }
inline CourseProbe r033_sub(CourseProbe a, CourseProbe b) { return sub_vec_x87(a, b); }
inline CourseProbe r033_add(CourseProbe a, CourseProbe b) { return add_vec_x87(a, b); }
inline CourseProbe r033_scale(CourseProbe v, float s) { return scale_vec_x87(v, s); }
// Normalises in place; the former length, narrowed.
inline float r033_unit(CourseProbe& v) { return unit_vector_ext(v).stored(); }
inline CourseProbe r033_scale_unit(CourseProbe v, float s) { return r032_normalize_scale(v, s); }
inline CourseProbe r033_void_unit(CourseProbe v) { return pc_normalize_vector_40ef00(v); }
inline float r033_length_spill(CourseProbe v) { return x87_length3(v.x, v.y, v.z).stored(); }
inline X87 r037_length_ext(CourseProbe v) { return x87_length3(v.x, v.y, v.z); }
inline double r033_cos_ext(X87 a) { return x87_cos(a); }
// sqrt(x*x + z*z): squares and sum single, the root an x87 step.
inline float r033_sqrt_xz(float x, float z) {
    const float xx = x * x;
    const float zz = z * z;
    return x87_sqrt(X87(xx + zz)).stored();
}

// 16-bit angle differences without signed overflow.
inline std::int16_t diff16(std::int32_t a, std::int32_t b) { return as_i16(angle_sub(a, b)); }
inline std::int16_t sum16(std::int32_t a, std::int32_t b) { return as_i16(angle_add(a, b)); }

inline void put_i16(Bytes view, std::size_t offset, std::int16_t value) {
    std::uint8_t* p = view.sub(offset, 2).data;
    const auto u = static_cast<std::uint16_t>(value);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

}  // namespace velora::driving::body_detail
