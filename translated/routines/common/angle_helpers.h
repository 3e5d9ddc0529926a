// The game's small float routines (absolute value, square root, integer to
// float, arc tangent, sine, cosine) and three geometry routines on them: the
// rotation angles of a matrix, the heading and pitch of a direction and the
// foot of a point on a line.
//
// The transcendental results are full doubles, as the x87 leaves them; the
// next operation or store rounds them. The negations written 0 - x are SSE
// subtractions (+0 for either zero), the rest x87 single precision. The
// thresholds and the two right angles are the game image's constants.
#pragma once

#include <bit>
#include <cmath>

#include "bridge/translation_kit.h"
#include "translated/routines/common/matrix_stack.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace angles {
using X87 = velora::driving::X87;
inline constexpr u32 kRowFloor = 0x5A29E0;     // f32 0.0001
inline constexpr u32 kHalfPi = 0x628260;       // f32
inline constexpr u32 kMinusHalfPi = 0x62825C;  // f32
inline constexpr u32 kTinyDirection = 0x6281F0;  // f32 2^-23
inline constexpr u32 kOne = 0x62806C;          // f32 1.0
// Callees within the set.
inline constexpr u32 kAtan2 = 0x449330, kCos = 0x449370, kSqrt = 0x449380, kAbs = 0x449390;
inline constexpr u32 kCopyCurrent = 0x40A0D0, kUnit = 0x40EEB0;
inline constexpr u32 kSub = 0x40EFA0, kDot = 0x40EFD0, kSquared = 0x40F110, kBlend = 0x40F180;

inline float rounded(double v) { return static_cast<float>(v); }
}  // namespace angles

// 0x449390: |x|, exact: the sign bit cleared (a NaN keeps its payload).
template <class S>
double F_449390(Ctx<S>&, float x) {
    return static_cast<double>(std::bit_cast<float>(std::bit_cast<u32>(x) & 0x7FFFFFFFu));
}

// 0x449380: the square root, single precision.
template <class S>
double F_449380(Ctx<S>&, float x) {
    return velora::driving::x87_sqrt(angles::X87(x)).value;
}

// 0x4493A0: the integer in ECX as a float, exactly.
template <class S>
double F_4493a0(Ctx<S>&, kit::Ecx value) {
    return static_cast<double>(static_cast<i32>(value.value));
}

// 0x449330: the arc tangent of y / x in the quadrant of (x, y).
template <class S>
double F_449330(Ctx<S>&, float y, float x) {
    return velora::driving::x87_atan2(angles::X87(y), angles::X87(x));
}

// 0x449360, 0x449370: sine and cosine.
template <class S>
double F_449360(Ctx<S>&, float angle) {
    return velora::driving::x87_sin(angles::X87(angle));
}
template <class S>
double F_449370(Ctx<S>&, float angle) {
    return velora::driving::x87_cos(angles::X87(angle));
}

// 0x449640: normalises rows 0 to 2 of M in place and writes its angles
// (a0, a1, a2). With M null it works on a copy of the current matrix, so
// the stack is unchanged. The branch follows the size of m5, then m1.
template <class S>
void F_449640(Ctx<S>& k, u32 out, u32 m) {
    using angles::X87;
    matrices::AlignedMatrix local(k.c);
    if (m == 0) {
        k.template call<angles::kCopyCurrent>(local.at);
        m = local.at;
    }
    for (const u32 row : {0u, 16u, 32u}) k.template call_st0<angles::kUnit>(m + row);
    const auto e = [&](u32 n) { return k.rf(m + 4 * n); };
    const auto arc = [&](float y, float x) { return k.template call_st0<angles::kAtan2>(y, x); };
    const X87 floor = k.rf(angles::kRowFloor);
    if (floor < X87(k.template call_st0<angles::kAbs>(e(5)))) {
        const float a2 = angles::rounded(arc(e(1), e(5)));
        k.wf(out + 8, a2);
        const double c = k.template call_st0<angles::kCos>(a2);
        const float f = (X87(e(5)) / X87(c)).stored();
        k.wf(out, angles::rounded(arc(0.0f - e(9), f)));
        const double a0 = k.template call_st0<angles::kAbs>(k.rf(out));
        const double a1 = X87(a0) <= X87(k.rf(angles::kHalfPi)) ? arc(e(8), e(10)) : arc(0.0f - e(8), 0.0f - e(10));
        k.wf(out + 4, angles::rounded(a1));
        return;
    }
    if (floor < X87(k.template call_st0<angles::kAbs>(e(1)))) {
        k.w32(out + 8, k.r32(angles::kHalfPi));
        k.wf(out, angles::rounded(arc(0.0f - e(9), e(1))));
        k.wf(out + 4, angles::rounded(arc(e(6), 0.0f - e(4))));
        return;
    }
    k.w32(out + 8, 0);
    k.w32(out, k.r32(e(9) > 0.0f ? angles::kMinusHalfPi : angles::kHalfPi));
    k.wf(out + 4, angles::rounded(arc(0.0f - e(2), e(0))));
}

// 0x449800: the heading (a1, from +z towards +x) and minus the elevation
// (a0) of a direction; a2 is 0.
template <class S>
void F_449800(Ctx<S>& k, u32 out, u32 v) {
    const float x = k.rf(v), y = k.rf(v + 4), z = k.rf(v + 8);
    k.wf(out + 4, angles::rounded(k.template call_st0<angles::kAtan2>(x, z)));
    const float s = x * x + z * z;
    const float r = angles::rounded(k.template call_st0<angles::kSqrt>(s));
    k.wf(out, angles::rounded(-k.template call_st0<angles::kAtan2>(y, r)));
    k.w32(out + 8, 0);
}

// 0x449860: the line parameter t of the foot of B on the line C + t N, and
// the foot itself when out is not null. A direction below 2^-23 in every
// component (a NaN is not) counts as the point C, t 0. EAX is out on both
// paths, 0 without one: not what the helpers called last leave there.
template <class S>
double F_449860(Ctx<S>& k, u32 out, u32 b, u32 c, u32 n) {
    using angles::X87;
    const auto below = [&](u32 a) {
        return X87(k.rf(angles::kTinyDirection)) > X87(k.template call_st0<angles::kAbs>(k.rf(a)));
    };
    if (below(n) && below(n + 4) && below(n + 8)) {
        if (out != 0)
            for (const u32 o : {0u, 4u, 8u}) k.w32(out + o, k.r32(c + o));
        k.c.eax = out;
        return 0.0;
    }
    Locals locals(k.c, 16);
    const u32 d = locals.at(0), t_at = locals.at(12);
    k.template call<angles::kSub>(d, b, c);
    const double dn = k.template call_st0<angles::kDot>(d, n);
    const double nn = k.template call_st0<angles::kSquared>(n);
    k.wf(t_at, (X87(dn) / X87(nn)).stored());
    if (out != 0) k.template call<angles::kBlend>(out, c, k.rf(angles::kOne), n, k.rf(t_at));
    k.c.eax = out;
    return static_cast<double>(k.rf(t_at));
}

}  // namespace vlrx86::body
