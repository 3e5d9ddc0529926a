// The network screens' small vector, angle and float helpers beyond the
// ones every set shares (vector_routines.h, angle_helpers.h): the tangent
// and arc tangent, the angle interpolation across the half-turn seam and the
// foot of a point on a line.
// Every x87 sum, difference, product, quotient and root is rounded to single
// precision as the game's code leaves it; the angle wrapping is SSE single.
#pragma once

#include <bit>
#include <cmath>
#include <limits>

#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/common/angle_helpers.h"
#include "translated/routines/common/vector_routines.h"

namespace vlrx86::body {

using kit::Ctx;

namespace netvec {
inline constexpr u32 kNormalize = 0x4393E8;  // the normalisation import's thunk (out, vector), pops both
inline constexpr u32 kPi = 0x6280C8, kTwoPi = 0x5A29DC, kMinusPi = 0x5A29D8;
inline constexpr u32 kMinLength = 0x6282A8;  // double
inline constexpr u32 kZeroBound = 0x6281F0;

using velora::driving::X87;
inline float add(float a, float b) { return static_cast<float>((X87(a) + X87(b)).value); }
inline float sub(float a, float b) { return static_cast<float>((X87(a) - X87(b)).value); }
inline float mul(float a, float b) { return static_cast<float>((X87(a) * X87(b)).value); }
inline float quo(float a, float b) { return static_cast<float>((X87(a) / X87(b)).value); }
inline float root(float a) { return static_cast<float>(velora::driving::x87_sqrt(X87(a)).value); }

// One angle brought into [-pi, pi] by whole turns. An angle no whole turn
// can move (an infinite one, or one above 2^27, where 2 pi is below half
// its spacing) has no angle in range: it answers NaN, as the native
// interpolation does, rather than spinning for ever. A turn that no longer
// moves the angle still ends the walk where it stands.
inline constexpr float kWrapLimit = 134217728.0f;  // 2^27
inline float wrap(float a, float pi, float two_pi, float minus_pi) {
    if (std::isinf(a) || std::fabs(a) > kWrapLimit) return std::numeric_limits<float>::quiet_NaN();
    if (a > pi) {
        while (a > pi) {
            const float next = a - two_pi;
            if (next == a) break;
            a = next;
        }
    }
    if (a < minus_pi) {
        while (a < minus_pi) {
            const float next = a + two_pi;
            if (next == a) break;
            a = next;
        }
    }
    return a;
}
}  // namespace netvec

// 0x40F480: out = a turned towards b by t, component by component.
template <class S>
void F_40f480(Ctx<S>& k, u32 out, u32 a, u32 b, float t) {
    for (u32 i = 0; i < 12; i += 4) {
        const double r = k.template call_st0<0x449580>(k.rf(a + i), k.rf(b + i), t);
        k.wf(out + i, static_cast<float>(r));
    }
}

// 0x449320: the tangent, unrounded. The 1.0 the tangent pushes is dropped;
// an angle too large for it stays as it was (no 1.0 to drop), so the x87
// stack always comes back one deeper.
template <class S>
double F_449320(Ctx<S>& k, float angle) {
    k.fld(angle);
    k.fptan();
    if (k.c.fpu_c2 == 0) (void)k.fpop();
    return k.fpop();
}

// 0x449350: the arc tangent of v, unrounded.
template <class S>
double F_449350(Ctx<S>& k, float v) {
    k.fld(v);
    k.fld(1.0);
    k.fpatan();
    return k.fpop();
}

// 0x449580: a + t (b - a) with a, b and their difference each brought into
// [-pi, pi] first (the difference over the first argument's slot).
template <class S>
double F_449580(Ctx<S>& k, float a, float b, float t) {
    using namespace netvec;
    const float pi = k.rf(kPi), two_pi = k.rf(kTwoPi), minus_pi = k.rf(kMinusPi);
    const float wa = wrap(a, pi, two_pi, minus_pi);
    const float wb = wrap(b, pi, two_pi, minus_pi);
    const float d = wrap(wb - wa, pi, two_pi, minus_pi);
    k.wf(k.entry_esp + 4, d);
    // The product and the sum are x87 steps: the product stays on the x87
    // stack (no single rounding of its own) and the sum is rounded once.
    return static_cast<float>((X87(wa) + X87(t) * X87(d)).value);
}

}  // namespace vlrx86::body
