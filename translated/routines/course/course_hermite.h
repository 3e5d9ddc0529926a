// The curved height of a course polygon: the quad as a bilinear patch whose
// parameters under a point are solved from a quadratic (or linear) equation,
// then bent into a bicubic Hermite patch whose edge tangents come from the
// corner normals or, with both a back and a forward neighbour, from the
// directions through the neighbouring polygons; the height is the y of the
// patch point under the query.
//
// SSE single precision unless a step names an x87 routine, as the game
// does; the thresholds, bounds and small constants are the game image's,
// and the two tangent scales the game's data.
#pragma once

#include <cstring>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace hermite {
using X87 = velora::driving::X87;
inline constexpr u32 kHalf = 0x628064, kOne = 0x62806C, kTwo = 0x6280B0, kThree = 0x6282A4, kMinusThree = 0x5C1D40;
inline constexpr u32 kZeroF64 = 0x628090;
inline constexpr u32 kQuadratic = 0x599434;                      // 1e-5
inline constexpr u32 kQuadraticLow = 0x599430, kQuadraticHigh = 0x59942C;  // -0.001, 1.001
inline constexpr u32 kLinearLow = 0x599428, kLinearHigh = 0x599424;        // -0.01, 1.01
inline constexpr u32 kZero = 0x619A34;
inline constexpr u32 kScaleU = 0x67D94C, kScaleV = 0x67D950;
// Callees within the set.
inline constexpr u32 kAbs = 0x449390, kSqrt = 0x449380, kPatch = 0x4953F0;
inline constexpr u32 kEdge = 0x494B90, kFromNormals = 0x495340, kFromNeighbours = 0x4951D0;
inline constexpr u32 kCubic = 0x494E20, kParameter = 0x494D30, kSolve = 0x494EE0;
inline constexpr u32 kSub = 0x40EFA0, kToLength = 0x40F080, kSquared = 0x40F110, kDistance = 0x40F140, kBlend = 0x40F180;
inline constexpr u32 kFoot = 0x449860;
inline constexpr u32 kDirections = 0x494A70;
// Tangent record: TU0, TU1, TU3, TU2, TV0, TV3, TV1, TV2.
inline constexpr u32 kTu0 = 0, kTu1 = 12, kTu3 = 24, kTu2 = 36, kTv0 = 48, kTv3 = 60, kTv1 = 72, kTv2 = 84;

template <class S>
double f64(Ctx<S>& k, u32 a) {
    return std::bit_cast<double>((u64{k.r32(a + 4)} << 32) | k.r32(a));
}
template <class S>
double abs_of(Ctx<S>& k, float v) {
    return k.template call_st0<kAbs>(v);
}
template <class S>
float clamp_unit(Ctx<S>& k, float v) {
    if (v < 0.0f) return 0.0f;
    if (v > k.rf(kOne)) return k.rf(kOne);
    return v;
}
}  // namespace hermite

// 0x43CD50: the spline height of the polygon at ESI under (x, z): its patch
// parameters, or the centre (0.5, 0.5) when the root lies off the patch or
// the equation degenerates, then the Hermite patch. A negative discriminant
// gives a NaN root, which passes the bounds and clamps to the patch step.
template <class S>
double F_43cd50(Ctx<S>& k, kit::Esi polygon, float x, float z, u32 normals, u32 back, u32 forward, u32 left,
                u32 right) {
    using namespace hermite;
    const u32 p = polygon;
    const float v0x = k.rf(p), v0z = k.rf(p + 8), v1x = k.rf(p + 12), v1z = k.rf(p + 20);
    const float v2x = k.rf(p + 24), v2z = k.rf(p + 32), v3x = k.rf(p + 36), v3z = k.rf(p + 44);
    const float a = v2x - v1x, b = v3z - v0z, c = v3x - v0x, d = v2z - v1z;
    const float h_ = a * b - d * c;
    const float w = v0z - z, f = v0x - x, g = v1x - x, h = v1z - z;
    const float i_ = (a * w + g * b) - (d * f + h * c);
    const float j = g * w - h * f;
    float u = k.rf(kHalf), v = k.rf(kHalf);
    bool centre = false;
    if (X87(k.rf(kQuadratic)) < X87(abs_of(k, h_))) {
        const float q = h_ * k.rf(kTwo);
        const float r = i_ * i_ - (j * k.rf(kTwo)) * q;
        const float root = static_cast<float>(k.template call_st0<kSqrt>(r));
        const float y = X87(i_) > X87(f64(k, kZeroF64)) ? ((0.0f - i_) - root) / q : (root - i_) / q;
        const float zz = j / (h_ * y);
        v = X87(abs_of(k, y - k.rf(kHalf))) >= X87(abs_of(k, zz - k.rf(kHalf))) ? zz : y;
        centre = v < k.rf(kQuadraticLow) || v > k.rf(kQuadraticHigh);
    } else if (i_ == 0.0f) {
        centre = true;
    } else {
        v = 0.0f - j / i_;
        centre = v <= k.rf(kLinearLow) || v >= k.rf(kLinearHigh);
    }
    if (centre) {
        u = v = k.rf(kHalf);
    } else {
        v = clamp_unit(k, v);
        const float v1z0 = v1z - v0z, v1x0 = v1x - v0x;
        const float dz = v1z0 + ((v2z - v3z) - v1z0) * v;
        const float dx = v1x0 + ((v2x - v3x) - v1x0) * v;
        float n;
        if (X87(abs_of(k, dx)) > X87(abs_of(k, dz))) {
            n = 0.0f - (f + c * v);
            u = n != 0.0f ? n / dx : n;
        } else {
            n = 0.0f - (w + b * v);
            u = n != 0.0f ? n / dz : n;
        }
        u = clamp_unit(k, u);
    }
    Locals local(k.c, 12);
    const u32 point = local.at(0);
    k.wf(point, x);
    k.w32(point + 4, 0);
    k.wf(point + 8, z);
    return k.template call_st0<kPatch>(point, u, v, p, normals, back, forward, left, right);
}

// 0x4953F0: the height of the Hermite patch under r: tangents from the
// neighbours when both back and forward are given, else from the corner
// normals; then the patch point, whose y is the result.
template <class S>
double F_4953f0(Ctx<S>& k, u32 r, float u, float v, u32 polygon, u32 normals, u32 back, u32 forward, u32 left,
                u32 right) {
    using namespace hermite;
    Locals frame(k.c, 108);
    const u32 tangents = frame.at(0), patch = frame.at(96);
    // The neighbours' path leaves a tangent unwritten where a direction is
    // too short to rescale (coincident corners, no neighbour): cleared
    // first, that tangent is zero instead of whatever the stack held.
    k.fill(tangents, 0, 96);
    if (back != 0 && forward != 0)
        k.template call<kFromNeighbours>(tangents, polygon, back, forward, left, right);
    else
        k.template call<kFromNormals>(tangents, polygon, normals);
    k.template call<kSolve>(patch, r, u, v, polygon, tangents);
    return static_cast<double>(k.rf(patch + 4));
}

// 0x494B90: the end tangents of the edge A -> B from the normals at its
// ends: each at right angles to its normal and to the edge's horizontal
// perpendicular, scaled to s times the edge's horizontal length. A zero raw
// tangent stays zero.
template <class S>
void F_494b90(Ctx<S>& k, u32 a, u32 b, u32 na, u32 nb, float s, u32 ca, u32 cb) {
    using namespace hermite;
    const float dx = k.rf(a) - k.rf(b), dz = k.rf(b + 8) - k.rf(a + 8);
    const float q = dx * dx + dz * dz;
    const float wanted = (q * s) * s;
    Locals raw(k.c, 24);
    const u32 ka = raw.at(0), kb = raw.at(12);
    for (const auto& [n, to] : {std::pair{na, ka}, std::pair{nb, kb}}) {
        const float nx = k.rf(n), ny = k.rf(n + 4), nz = k.rf(n + 8);
        k.wf(to, 0.0f - ny * dx);
        k.wf(to + 4, nx * dx - nz * dz);
        k.wf(to + 8, ny * dz);
    }
    const float la = static_cast<float>(k.template call_st0<kSquared>(ka));
    const float lb = static_cast<float>(k.template call_st0<kSquared>(kb));
    const float ga = X87(k.rf(kZero)) < X87(la) ? static_cast<float>(k.template call_st0<kSqrt>(wanted / la)) : la;
    const float gb = lb > k.rf(kZero) ? static_cast<float>(k.template call_st0<kSqrt>(wanted / lb)) : lb;
    for (const u32 o : {0u, 4u, 8u}) k.wf(ca + o, ga * k.rf(ka + o));
    for (const u32 o : {0u, 4u, 8u}) k.wf(cb + o, gb * k.rf(kb + o));
}

// 0x495340: the tangent record from the corner normals, the u edges scaled
// by the first tangent scale and the v edges by the second, each read again
// for its call.
template <class S>
void F_495340(Ctx<S>& k, u32 t, u32 p, u32 n) {
    using namespace hermite;
    k.template call<kEdge>(p, p + 12, n, n + 12, k.rf(kScaleU), t + kTu0, t + kTu1);
    k.template call<kEdge>(p + 36, p + 24, n + 36, n + 24, k.rf(kScaleU), t + kTu3, t + kTu2);
    k.template call<kEdge>(p, p + 36, n, n + 36, k.rf(kScaleV), t + kTv0, t + kTv3);
    k.template call<kEdge>(p + 12, p + 24, n + 12, n + 24, k.rf(kScaleV), t + kTv1, t + kTv2);
}

// 0x494A70: the eight directions through the neighbours, each a corner of
// the neighbour (or of the polygon itself where there is none) less a
// corner of the polygon: along the side edges into `along`, along the front
// and back edges into `across`.
template <class S>
void F_494a70(Ctx<S>& k, u32 across, u32 along, u32 p, u32 back, u32 forward, u32 left, u32 right) {
    using namespace hermite;
    const auto corner = [](u32 neighbour, u32 own, u32 vertex) { return (neighbour != 0 ? neighbour : own) + 12 * vertex; };
    k.template call<kSub>(along, p + 36, corner(forward, p, 0));
    k.template call<kSub>(along + 12, p + 24, corner(forward, p, 1));
    k.template call<kSub>(along + 24, corner(back, p, 2), p + 12);
    k.template call<kSub>(along + 36, corner(back, p, 3), p);
    k.template call<kSub>(across, p + 12, corner(left, p, 0));
    k.template call<kSub>(across + 36, p + 24, corner(left, p, 3));
    k.template call<kSub>(across + 12, corner(right, p, 1), p);
    k.template call<kSub>(across + 24, corner(right, p, 2), p + 36);
}

// 0x4951D0: the tangent record from the directions through the neighbours
// (0x494A70), each rescaled to its edge's length times the
// edge's tangent scale; a direction too short to rescale leaves its tangent
// as the frame held it.
template <class S>
void F_4951d0(Ctx<S>& k, u32 t, u32 p, u32 back, u32 forward, u32 left, u32 right) {
    using namespace hermite;
    Locals frame(k.c, 96);
    const u32 du = frame.at(0), dv = frame.at(48);
    k.template call<kDirections>(du, dv, p, back, forward, left, right);
    const auto length = [&](u32 from, u32 to, u32 scale) {
        return (X87(k.template call_st0<kDistance>(from, to)) * X87(k.rf(scale))).stored();
    };
    const float hu1 = length(p, p + 12, kScaleU);
    k.template call<kToLength>(t + kTu0, du, hu1);
    k.template call<kToLength>(t + kTu1, du + 12, hu1);
    const float hu2 = length(p + 36, p + 24, kScaleU);
    k.template call<kToLength>(t + kTu3, du + 36, hu2);
    k.template call<kToLength>(t + kTu2, du + 24, hu2);
    const float hv1 = length(p, p + 36, kScaleV);
    k.template call<kToLength>(t + kTv0, dv, hv1);
    k.template call<kToLength>(t + kTv3, dv + 36, hv1);
    const float hv2 = length(p + 12, p + 24, kScaleV);
    k.template call<kToLength>(t + kTv1, dv + 12, hv2);
    k.template call<kToLength>(t + kTv2, dv + 24, hv2);
}

// 0x494E20: the cubic of the edge S -> E along its dominant horizontal axis,
// divided by the edge's extent there: w(0) = 0, w(1) = 1. EAX E, ECX S, EDI
// the start tangent, ESI the end tangent.
template <class S>
void F_494e20(Ctx<S>& k, kit::Eax end, kit::Ecx start, kit::Edi ts, kit::Esi te, u32 out) {
    using namespace hermite;
    const float ex = (X87(k.rf(end)) - X87(k.rf(start))).stored();
    const float ez = (X87(k.rf(end + 8)) - X87(k.rf(start + 8))).stored();
    const bool along_x = X87(abs_of(k, ez)) < X87(abs_of(k, ex));
    const float d = along_x ? ex : ez;
    const float m = k.rf(ts + (along_x ? 0u : 8u)), o = k.rf(te + (along_x ? 0u : 8u));
    const float inv = k.rf(kOne) / d;
    k.wf(out, (o + m) * inv - k.rf(kTwo));
    k.wf(out + 4, k.rf(kThree) - (m * k.rf(kTwo) + o) * inv);
    k.wf(out + 8, inv * m);
}

// 0x494D30: the parameter t where the cubic at EAX reaches the position in
// xmm0, by at most three Newton steps from the position itself; the position
// unchanged for a cubic without a turn in (0, 1).
template <class S>
kit::Xmm0 F_494d30(Ctx<S>& k, kit::Eax cubic, kit::Xmm0In position) {
    using namespace hermite;
    const float x = position.value;
    const float c3 = k.rf(cubic), c2 = k.rf(cubic + 4), c1 = k.rf(cubic + 8);
    if (c3 == 0.0f) return {x};
    const float i = c2 / (c3 * k.rf(kMinusThree));
    if (i <= 0.0f || i >= k.rf(kOne)) return {x};
    const float f = 0.0f - x;
    const auto p = [&](float t) { return t * (t * (t * c3 + c2) + c1) + f; };
    const auto q = [&](float t) { return ((t * c3) * k.rf(kThree) + c2 * k.rf(kTwo)) * t + c1; };
    if (p(i) == 0.0f) return {i};
    float t = x;
    for (int step = 0; step < 3; ++step) {
        const float r = p(t);
        if (r == 0.0f) return {t};
        t = t - r / q(t);
    }
    return {t};
}

// 0x494EE0: the patch point under r: the parameters of the two v edges at
// v blended by u, the edge points there, and the point of the line through
// them nearest to r in the horizontal plane.
template <class S>
void F_494ee0(Ctx<S>& k, u32 out, u32 r, float u, float v, u32 p, u32 t) {
    using namespace hermite;
    Locals frame(k.c, 72);
    const u32 cubic_a = frame.at(0), cubic_b = frame.at(12), a = frame.at(24), b = frame.at(36), d = frame.at(48),
              h = frame.at(60);
    const auto parameter = [&](u32 cubic) {
        k.template call<kParameter>(kit::Eax{cubic}, kit::Xmm0In{v});
        float value;
        std::memcpy(&value, k.c.xmm[0], 4);
        return value;
    };
    k.template call<kCubic>(kit::Eax{p + 36}, kit::Ecx{p}, kit::Edi{t + kTv0}, kit::Esi{t + kTv3}, cubic_a);
    const float ta = parameter(cubic_a);
    k.template call<kCubic>(kit::Eax{p + 24}, kit::Ecx{p + 12}, kit::Edi{t + kTv1}, kit::Esi{t + kTv2}, cubic_b);
    const float tb = parameter(cubic_b);
    const float s = (tb - ta) * u + ta;
    const float g = s * s - s;
    const float h11 = s * g, h10 = h11 - g;
    const float h01 = 0.0f - s * (g * k.rf(kTwo) - s);
    const float h00 = k.rf(kOne) - h01;
    const auto e = [&](u32 at) { return k.rf(at); };
    const u32 v0 = p, v1 = p + 12, v2 = p + 24, v3 = p + 36;
    const u32 tv0 = t + kTv0, tv1 = t + kTv1, tv2 = t + kTv2, tv3 = t + kTv3;
    k.wf(a, ((e(tv0) * h10 + e(v3) * h01) + e(tv3) * h11) + e(v0) * h00);
    k.wf(a + 4, ((e(v0 + 4) * h00 + e(v3 + 4) * h01) + e(tv0 + 4) * h10) + e(tv3 + 4) * h11);
    k.wf(a + 8, ((e(v0 + 8) * h00 + e(v3 + 8) * h01) + e(tv0 + 8) * h10) + e(tv3 + 8) * h11);
    k.wf(b, ((e(tv1) * h10 + e(v2) * h01) + e(v1) * h00) + e(tv2) * h11);
    k.wf(b + 4, ((e(v1 + 4) * h00 + e(v2 + 4) * h01) + e(tv1 + 4) * h10) + e(tv2 + 4) * h11);
    k.wf(b + 8, ((e(v1 + 8) * h00 + e(v2 + 8) * h01) + e(tv1 + 8) * h10) + e(tv2 + 8) * h11);
    k.template call<kSub>(d, b, a);
    k.w32(d + 4, 0);
    k.w32(h, k.r32(r));
    k.w32(h + 4, 0);
    k.w32(h + 8, k.r32(r + 8));
    const float along = static_cast<float>(k.template call_st0<kFoot>(0u, h, a, d));
    k.template call<kBlend>(out, a, (X87(k.rf(kOne)) - X87(along)).stored(), b, along);
}

}  // namespace vlrx86::body
