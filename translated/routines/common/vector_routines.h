// The game's three-float vector routines: sums and differences, dot and
// cross products, scaling, lengths and distances, normalising, scaling to a
// length, a weighted sum and the projection onto an axis.
//
// Every step is a single-precision x87 step, and the grouping of each sum is
// the game's: the length adds x and y first, the distance z and x, the dot
// product y and z, so equal formulas in other groupings differ in the last
// place. The length floor (f64) and the 1.0 of the reciprocal are the game
// image's constants, read at every use.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace vectors {
using X87 = velora::driving::X87;
inline constexpr u32 kLengthFloor = 0x6282A8;  // f64 0.0001
inline constexpr u32 kOne = 0x62806C;          // f32 1.0
inline constexpr u32 kNormalise = 0x4393E8;    // D3DX import: (out, v), removes its arguments

template <class S>
double length_floor(Ctx<S>& k) {
    return std::bit_cast<double>((u64{k.r32(kLengthFloor + 4)} << 32) | k.r32(kLengthFloor));
}

// (x x + y y) + z z, each product and sum rounded.
template <class S>
X87 squared_length(Ctx<S>& k, u32 v) {
    const X87 x = k.rf(v), y = k.rf(v + 4), z = k.rf(v + 8);
    return (x * x + y * y) + z * z;
}

template <class S>
X87 length(Ctx<S>& k, u32 v) {
    return velora::driving::x87_sqrt(squared_length(k, v));
}

// (a.y b.y + a.z b.z) + a.x b.x.
template <class S>
X87 dot(Ctx<S>& k, u32 a, u32 b) {
    return (X87(k.rf(a + 4)) * X87(k.rf(b + 4)) + X87(k.rf(a + 8)) * X87(k.rf(b + 8))) +
           X87(k.rf(a)) * X87(k.rf(b));
}
}  // namespace vectors

// 0x40EEB0: v made a unit vector in place, multiplied by the reciprocal of
// its length, when the length is above the floor (a NaN length is not).
// ST(0) the length before; ECX v.
template <class S>
double F_40eeb0(Ctx<S>& k, u32 v) {
    using vectors::X87;
    const X87 len = vectors::length(k, v);
    if (len.value > vectors::length_floor(k)) {
        const X87 r = X87(k.rf(vectors::kOne)) / len;
        for (const u32 o : {0u, 4u, 8u}) k.wf(v + o, (r * X87(k.rf(v + o))).stored());
    }
    k.c.ecx = v;
    return len.value;
}

// 0x40EF00: v normalised in place by the D3DX import.
template <class S>
u32 F_40ef00(Ctx<S>& k, u32 v) {
    return k.external_pops(vectors::kNormalise, v, v);
}

// 0x40EF10: a += b.
template <class S>
u32 F_40ef10(Ctx<S>& k, u32 a, u32 b) {
    using vectors::X87;
    for (const u32 o : {0u, 4u, 8u}) k.wf(a + o, (X87(k.rf(a + o)) + X87(k.rf(b + o))).stored());
    k.c.ecx = b;
    return a;
}

// 0x40EF40: out := a + b.
template <class S>
u32 F_40ef40(Ctx<S>& k, u32 out, u32 a, u32 b) {
    using vectors::X87;
    for (const u32 o : {0u, 4u, 8u}) k.wf(out + o, (X87(k.rf(a + o)) + X87(k.rf(b + o))).stored());
    k.c.ecx = b;
    k.c.edx = out;
    return a;
}

// 0x40EF70: a -= b.
template <class S>
u32 F_40ef70(Ctx<S>& k, u32 a, u32 b) {
    using vectors::X87;
    for (const u32 o : {0u, 4u, 8u}) k.wf(a + o, (X87(k.rf(a + o)) - X87(k.rf(b + o))).stored());
    k.c.ecx = b;
    return a;
}

// 0x40EFA0: out := a - b.
template <class S>
u32 F_40efa0(Ctx<S>& k, u32 out, u32 a, u32 b) {
    using vectors::X87;
    for (const u32 o : {0u, 4u, 8u}) k.wf(out + o, (X87(k.rf(a + o)) - X87(k.rf(b + o))).stored());
    k.c.ecx = b;
    k.c.edx = out;
    return a;
}

// 0x40EFD0: the dot product in ST(0).
template <class S>
double F_40efd0(Ctx<S>& k, u32 a, u32 b) {
    const double d = vectors::dot(k, a, b).value;
    k.c.eax = a;
    k.c.ecx = b;
    return d;
}

// 0x40EFF0: out := a x b, all three components formed before out is
// written. EDX and ECX end with the bits of out.y and out.z.
template <class S>
u32 F_40eff0(Ctx<S>& k, u32 out, u32 a, u32 b) {
    using vectors::X87;
    const X87 ax = k.rf(a), ay = k.rf(a + 4), az = k.rf(a + 8);
    const X87 bx = k.rf(b), by = k.rf(b + 4), bz = k.rf(b + 8);
    const float x = (ay * bz - az * by).stored();
    const float y = (az * bx - ax * bz).stored();
    const float z = (ax * by - ay * bx).stored();
    k.wf(out, x);
    k.wf(out + 4, y);
    k.wf(out + 8, z);
    k.c.edx = std::bit_cast<u32>(y);
    k.c.ecx = std::bit_cast<u32>(z);
    return out;
}

// 0x40F050: out := s v.
template <class S>
u32 F_40f050(Ctx<S>& k, u32 out, u32 v, float s) {
    using vectors::X87;
    for (const u32 o : {0u, 4u, 8u}) k.wf(out + o, (X87(s) * X87(k.rf(v + o))).stored());
    k.c.ecx = out;
    return v;
}

// 0x40F080: out := v scaled to length s when v's length is above the floor;
// else out is untouched and EAX's low half is the status word of the
// comparison. Nothing is left on the x87 stack.
template <class S>
u32 F_40f080(Ctx<S>& k, u32 out, u32 v, float s) {
    using vectors::X87;
    const X87 len = vectors::length(k, v);
    k.c.ecx = v;
    k.fld(len.value);
    k.fcom(vectors::length_floor(k));
    k.fnstsw_ax();
    k.fpop();
    if (!(len.value > vectors::length_floor(k))) return k.c.eax;
    const X87 f = X87(s) / len;
    for (const u32 o : {0u, 4u, 8u}) k.wf(out + o, (f * X87(k.rf(v + o))).stored());
    return out;
}

// 0x40F0E0: the length in ST(0).
template <class S>
double F_40f0e0(Ctx<S>& k, u32 v) {
    k.c.eax = v;
    return vectors::length(k, v).value;
}

// 0x40F110: the squared length in ST(0).
template <class S>
double F_40f110(Ctx<S>& k, u32 v) {
    k.c.eax = v;
    return vectors::squared_length(k, v).value;
}

// 0x40F140: the distance of a and b, the squares of z and x added first.
template <class S>
double F_40f140(Ctx<S>& k, u32 a, u32 b) {
    using vectors::X87;
    const X87 dx = X87(k.rf(a)) - X87(k.rf(b));
    const X87 dy = X87(k.rf(a + 4)) - X87(k.rf(b + 4));
    const X87 dz = X87(k.rf(a + 8)) - X87(k.rf(b + 8));
    k.c.eax = a;
    k.c.ecx = b;
    return velora::driving::x87_sqrt((dz * dz + dx * dx) + dy * dy).value;
}

// 0x40F180: out := sa a + sb b, all six products formed before out is
// written.
template <class S>
u32 F_40f180(Ctx<S>& k, u32 out, u32 a, float sa, u32 b, float sb) {
    using vectors::X87;
    X87 pa[3], pb[3];
    for (u32 i = 0; i < 3; ++i) {
        pa[i] = X87(sa) * X87(k.rf(a + 4 * i));
        pb[i] = X87(sb) * X87(k.rf(b + 4 * i));
    }
    for (u32 i = 0; i < 3; ++i) k.wf(out + 4 * i, (pa[i] + pb[i]).stored());
    return out;
}

// 0x40F1F0: out := the projection of v onto the axis c. The rounded square
// of c.x is kept in the stack slot of the third argument, and the sum takes
// it from there, as a single. Below the floor (a NaN passes) out is three
// zero words and ECX 0.
template <class S>
u32 F_40f1f0(Ctx<S>& k, u32 out, u32 v, u32 c) {
    using vectors::X87;
    const X87 cx = k.rf(c), cy = k.rf(c + 4), cz = k.rf(c + 8);
    const float xx = (cx * cx).stored();
    k.wf(k.entry_esp + 12, xx);
    const X87 q = (cy * cy + cz * cz) + X87(xx);
    if (q.value < vectors::length_floor(k)) {
        for (const u32 o : {0u, 4u, 8u}) k.w32(out + o, 0);
        k.c.ecx = 0;
        return out;
    }
    const X87 d = (X87(k.rf(v + 4)) * cy + X87(k.rf(v + 8)) * cz) + X87(k.rf(v)) * cx;
    const X87 f = d / q;
    k.wf(out, (f * cx).stored());
    k.wf(out + 4, (f * cy).stored());
    k.wf(out + 8, (f * cz).stored());
    k.c.ecx = c;
    return out;
}

}  // namespace vlrx86::body
