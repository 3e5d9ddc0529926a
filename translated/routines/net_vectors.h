// The network screens' small vector, angle and float helpers: three-float
// vectors through guest pointers, the x87 single-operand helpers, the angle
// interpolation across the half-turn seam and the foot of a point on a line.
// Every x87 sum, difference, product, quotient and root is rounded to single
// precision as the game's code leaves it; the angle wrapping is SSE single.
#pragma once

#include <bit>
#include <cmath>

#include "bridge/translation_kit.h"
#include "bridge/x87.h"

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

// One angle brought into [-pi, pi] by whole turns. A turn that no longer
// moves the angle (an infinite one, or one so large that 2 pi is below its
// spacing) ends the walk where it stands rather than spinning for ever.
inline float wrap(float a, float pi, float two_pi, float minus_pi) {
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

// 0x40EF00: v normalised in place by the imported normalisation.
template <class S>
u32 F_40ef00(Ctx<S>& k, u32 v) {
    return k.external_pops(netvec::kNormalize, v, v);
}

// 0x40EF10: a += b.
template <class S>
u32 F_40ef10(Ctx<S>& k, u32 a, u32 b) {
    for (u32 i = 0; i < 12; i += 4) k.wf(a + i, netvec::add(k.rf(a + i), k.rf(b + i)));
    return a;
}

// 0x40EF70: a -= b.
template <class S>
u32 F_40ef70(Ctx<S>& k, u32 a, u32 b) {
    for (u32 i = 0; i < 12; i += 4) k.wf(a + i, netvec::sub(k.rf(a + i), k.rf(b + i)));
    return a;
}

// 0x40EFA0: out = a - b; EAX = a.
template <class S>
u32 F_40efa0(Ctx<S>& k, u32 out, u32 a, u32 b) {
    for (u32 i = 0; i < 12; i += 4) k.wf(out + i, netvec::sub(k.rf(a + i), k.rf(b + i)));
    return a;
}

// 0x40EFD0: a . b summed from z down to x; EAX = a.
template <class S>
float F_40efd0(Ctx<S>& k, u32 a, u32 b) {
    using namespace netvec;
    const float zy = add(mul(k.rf(a + 8), k.rf(b + 8)), mul(k.rf(a + 4), k.rf(b + 4)));
    k.c.eax = a;
    return add(zy, mul(k.rf(a), k.rf(b)));
}

// 0x40EFF0: out = a x b, every input read before out is written.
template <class S>
u32 F_40eff0(Ctx<S>& k, u32 out, u32 a, u32 b) {
    using namespace netvec;
    const float ax = k.rf(a), ay = k.rf(a + 4), az = k.rf(a + 8);
    const float bx = k.rf(b), by = k.rf(b + 4), bz = k.rf(b + 8);
    const float x = sub(mul(ay, bz), mul(az, by));
    const float y = sub(mul(az, bx), mul(ax, bz));
    const float z = sub(mul(ax, by), mul(ay, bx));
    k.wf(out, x);
    k.wf(out + 4, y);
    k.wf(out + 8, z);
    return out;
}

// 0x40F050: out = s v; EAX = v.
template <class S>
u32 F_40f050(Ctx<S>& k, u32 out, u32 v, float s) {
    for (u32 i = 0; i < 12; i += 4) k.wf(out + i, netvec::mul(s, k.rf(v + i)));
    return v;
}

// 0x40F080: out = v at length `len`, only when v is longer than the game's
// least length (an unordered comparison is not longer).
template <class S>
u32 F_40f080(Ctx<S>& k, u32 out, u32 v, float len) {
    using namespace netvec;
    const float x = k.rf(v), y = k.rf(v + 4), z = k.rf(v + 8);
    const float length = root(add(add(mul(x, x), mul(y, y)), mul(z, z)));
    const double least = std::bit_cast<double>(u64{k.r32(kMinLength)} | (u64{k.r32(kMinLength + 4)} << 32));
    if (!(static_cast<double>(length) > least)) return v;
    const float s = quo(len, length);
    for (u32 i = 0; i < 12; i += 4) k.wf(out + i, mul(s, k.rf(v + i)));
    return out;
}

// 0x40F110: the squared length; EAX = v.
template <class S>
float F_40f110(Ctx<S>& k, u32 v) {
    using namespace netvec;
    const float x = k.rf(v), y = k.rf(v + 4), z = k.rf(v + 8);
    k.c.eax = v;
    return add(add(mul(x, x), mul(y, y)), mul(z, z));
}

// 0x40F140: the distance from a to b; EAX = a.
template <class S>
float F_40f140(Ctx<S>& k, u32 a, u32 b) {
    using namespace netvec;
    const float dx = sub(k.rf(a), k.rf(b)), dy = sub(k.rf(a + 4), k.rf(b + 4)), dz = sub(k.rf(a + 8), k.rf(b + 8));
    k.c.eax = a;
    return root(add(add(mul(dz, dz), mul(dx, dx)), mul(dy, dy)));
}

// 0x40F180: out = wa a + wb b, the six products formed before out is written.
template <class S>
u32 F_40f180(Ctx<S>& k, u32 out, u32 a, float wa, u32 b, float wb) {
    using namespace netvec;
    float pa[3], pb[3];
    for (u32 i = 0; i < 3; ++i) pa[i] = mul(wa, k.rf(a + 4 * i));
    for (u32 i = 0; i < 3; ++i) pb[i] = mul(wb, k.rf(b + 4 * i));
    for (u32 i = 0; i < 3; ++i) k.wf(out + 4 * i, add(pa[i], pb[i]));
    return out;
}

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

// 0x449330: atan2(y, x), unrounded.
template <class S>
double F_449330(Ctx<S>& k, float y, float x) {
    k.fld(y);
    k.fld(x);
    k.fpatan();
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

// 0x449360: the sine.
template <class S>
double F_449360(Ctx<S>& k, float angle) {
    k.fld(angle);
    k.fsin();
    return k.fpop();
}

// 0x449370: the cosine.
template <class S>
double F_449370(Ctx<S>& k, float angle) {
    k.fld(angle);
    k.fcos();
    return k.fpop();
}

// 0x449380: the square root, rounded to single.
template <class S>
double F_449380(Ctx<S>&, float v) {
    return netvec::root(v);
}

// 0x449390: the absolute value.
template <class S>
double F_449390(Ctx<S>&, float v) {
    return std::fabs(static_cast<double>(v));
}

// 0x4493A0: the integer in ECX as an exact x87 value; no register changes.
template <class S>
double F_4493a0(Ctx<S>&, kit::Ecx n) {
    return static_cast<double>(static_cast<i32>(n.value));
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
    return add(mul(d, t), wa);
}

// 0x449860: the foot of p on the line through q along dir, out = q + t dir;
// a direction shorter than the game's bound on every axis answers q, t 0.
template <class S>
double F_449860(Ctx<S>& k, u32 out, u32 p, u32 q, u32 dir) {
    using namespace netvec;
    const float bound = k.rf(kZeroBound);
    bool zero = true;
    for (u32 i = 0; i < 12 && zero; i += 4)
        zero = bound > k.template call_st0<0x449390>(k.rf(dir + i));
    if (zero) {
        if (out != 0)
            for (u32 i = 0; i < 12; i += 4) k.w32(out + i, k.r32(q + i));
        k.c.eax = out;
        return 0.0;
    }
    float t;
    {
        kit::Locals w(k.c, 12);
        k.template call<0x40efa0>(w.base, p, q);
        const float along = static_cast<float>(k.template call_st0<0x40efd0>(w.base, dir));
        const float square = static_cast<float>(k.template call_st0<0x40f110>(dir));
        t = quo(along, square);
    }
    if (out != 0) k.template call<0x40f180>(out, q, 1.0f, dir, t);
    k.c.eax = out;
    return t;
}

}  // namespace vlrx86::body
