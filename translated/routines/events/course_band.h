// The translucent band the request manager lays on the road over the
// current course event's stretch: one pass of device states, world
// transform, triangle strip and restore, around two vertex builds (one band
// between two lateral fractions, or a chain of full-width bands over a list
// of road-point ranges) that place each vertex pair on the road surface the
// same way.
#pragma once

#include <algorithm>
#include <bit>

#include "bridge/x87.h"
#include "translated/routines/render/render_device_state.h"

namespace vlrx86::body {

namespace band {
// ---- Request manager fields ------------------------------------------------------
inline constexpr u32 kFrameTime = 0x184, kVertices = 0x1A4, kRebuild = 0x3A08, kFade = 0x3A0C, kFadeRate = 0x3A10;
inline constexpr u32 kVertexCapacity = 1202, kStepCapacity = 600, kVertexBytes = 12;
// ---- Course event record ---------------------------------------------------------
inline constexpr u32 kStart = 0x00, kEnd = 0x02, kKind = 0x0C, kAFirst = 0x10, kALast = 0x14, kBFirst = 0x18,
                     kBLast = 0x1C;
inline constexpr u32 kNoBand = 0, kTrackKind = 7, kRangeKind = 9;
// ---- Range record ----------------------------------------------------------------
inline constexpr u32 kRangeSize = 24, kRangeFirst = 0, kRangeLast = 4, kRangeStartFraction = 8,
                     kRangeEndFraction = 12;
// ---- Game data -------------------------------------------------------------------
inline constexpr u32 kColours = 0x5E5818, kTrackHalfWidth = 0x5E5840, kFullFade = 0x62806C, kFadeInRate = 0x628064;
inline constexpr u32 kVertexCount = 0x854D1C, kQuadCount = 0x854D18;
inline constexpr u32 kLiftBits = 0x3D8F5C29;  // 0.07f
// ---- Services --------------------------------------------------------------------
inline constexpr u32 kSectionQuery = 0x43D920, kCorners = 0x43D1D0, kCornerVectors = 0x43D2D0,
                     kRoadHeight = 0x43ED20, kIdentityPush = 0x409F30, kSetTransform = 0x409E00,
                     kMatrixPop = 0x40A010, kAfterPop = 0x410670;
inline constexpr u32 kScale = 0x40F050, kAddTo = 0x40EF10, kSum = 0x40EF40, kDifference = 0x40EFA0,
                     kBlend = 0x40F180;
inline constexpr u32 kWorldRow = 6, kNoWindow = 0xFFFFFFFF, kHeightMode = 1024;
// ---- Device ----------------------------------------------------------------------
inline constexpr u32 kDrawUp = 0x14C, kSetFvf = 0x164, kTriangleStrip = 5, kFvfXyz = 2;
// The render states the pass sets and puts back, in the order it reads them.
inline constexpr u32 kSavedStates[6] = {27, 19, 20, 24, 14, 60};

// The build's guest-stack work area: the course position record, the two
// polygon numbers, the corners and corner vectors of both polygons, two
// probes and a scratch vector.
struct Work {
    kit::Locals frame;
    u32 position, a, b, probe_a, probe_b, scratch;
    u32 ca[4], cb[4], va[4], vb[4];
    explicit Work(vlrx86::Cpu& c) : frame(c, 16 + 8 + 16 * 12 + 3 * 12) {
        position = frame.at(0);
        a = frame.at(16);
        b = frame.at(20);
        for (u32 i = 0; i < 4; ++i) {
            ca[i] = frame.at(24 + 12 * i);
            cb[i] = frame.at(72 + 12 * i);
            va[i] = frame.at(120 + 12 * i);
            vb[i] = frame.at(168 + 12 * i);
        }
        probe_a = frame.at(216);
        probe_b = frame.at(228);
        scratch = frame.at(240);
    }
    // The band's edge points and their lift vectors.
    u32 edge_a() const { return ca[3]; }
    u32 edge_b() const { return cb[2]; }
    u32 lift_a() const { return va[3]; }
    u32 lift_b() const { return vb[2]; }
};
}  // namespace band

namespace band_detail {

template <class S>
void copy_vector(Ctx<S>& k, u32 to, u32 from) {
    for (u32 o = 0; o < 12; o += 4) k.w32(to + o, k.r32(from + o));
}

// The corners and corner vectors of the pair of polygons the query left.
template <class S>
void polygon_geometry(Ctx<S>& k, const band::Work& w) {
    using namespace band;
    const u32 pa = k.r32(w.a), pb = k.r32(w.b);
    k.external(kCorners, pa, 0u, w.ca[0], w.ca[1], w.ca[2], w.ca[3]);
    k.external(kCorners, pb, 0u, w.cb[0], w.cb[1], w.cb[2], w.cb[3]);
    k.template call<kCornerVectors>(pa, 0u, w.va[0], w.va[1], w.va[2], w.va[3]);
    k.template call<kCornerVectors>(pb, 0u, w.vb[0], w.vb[1], w.vb[2], w.vb[3]);
}

// The two polygons across the road at a road point, with their geometry.
template <class S>
void road_point_query(Ctx<S>& k, const band::Work& w, u32 road_point) {
    k.w16(w.position + 8, road_point & 0xFFFF);
    k.external(band::kSectionQuery, w.a, w.b, w.position, band::kNoWindow);
    polygon_geometry(k, w);
}

// Sets a pair on the ground (a vertex whose height query answers nonzero
// keeps its computed place) and lifts both along their corner vectors.
template <class S>
void settle_pair(Ctx<S>& k, const band::Work& w, u32 first, u32 second) {
    using namespace band;
    copy_vector(k, w.probe_a, first);
    copy_vector(k, w.probe_b, second);
    if (k.external(kRoadHeight, 0u, kHeightMode, w.probe_a, 0u, 0u, 0u) == 0) copy_vector(k, first, w.probe_a);
    if (k.external(kRoadHeight, 0u, kHeightMode, w.probe_b, 0u, 0u, 0u) == 0) copy_vector(k, second, w.probe_b);
    const float lift = std::bit_cast<float>(kLiftBits);
    k.external(kScale, w.lift_a(), w.lift_a(), lift);
    k.external(kScale, w.lift_b(), w.lift_b(), lift);
    k.external(kAddTo, first, w.lift_a());
    k.external(kAddTo, second, w.lift_b());
}

// out = from + (to - from) x f, through the game's vector routines.
template <class S>
void toward(Ctx<S>& k, const band::Work& w, u32 out, u32 from, u32 to, float f) {
    k.external(band::kDifference, w.scratch, to, from);
    k.external(band::kScale, w.scratch, w.scratch, f);
    k.external(band::kSum, out, from, w.scratch);
}

inline u32 vertex(u32 self, u32 index) { return self + band::kVertices + band::kVertexBytes * index; }

// One pair per road point from the start to the end road point, at most 601.
template <class S>
void lateral_build(Ctx<S>& k, u32 self, u32 event, u32 track) {
    using namespace band;
    using X87 = velora::driving::X87;
    const i32 n = static_cast<i32>(static_cast<int16_t>(k.r16(event + kEnd))) -
                  static_cast<i32>(static_cast<int16_t>(k.r16(event + kStart)));
    const u32 steps = static_cast<u32>(n) > kStepCapacity ? kStepCapacity : static_cast<u32>(n);
    float a = k.rf(event + kAFirst), b = k.rf(event + kBFirst);
    const float da = ((X87(k.rf(event + kALast)) - X87(a)) / X87(n)).stored();
    const float db = ((X87(k.rf(event + kBLast)) - X87(b)) / X87(n)).stored();
    const bool tracked = k.r32(event + kKind) == kTrackKind && track != 0;
    const float whole = k.rf(kFullFade);
    const u32 start = k.r16(event + kStart);
    band::Work w(k.c);
    k.w32(w.position, 0);
    k.w32(w.position + 4, 0);
    for (u32 i = 0;; ++i) {
        road_point_query(k, w, start + i);
        if (tracked) {
            const float centre = k.rf(track + 4 + 8 * i), half = k.rf(kTrackHalfWidth);
            a = (X87(centre) - X87(half)).stored();
            b = (X87(centre) + X87(half)).stored();
        }
        const u32 first = vertex(self, 2 * i), second = first + kVertexBytes;
        k.external(kBlend, second, w.edge_b(), b, w.edge_a(), (X87(whole) - X87(b)).stored());
        k.external(kBlend, first, w.edge_b(), a, w.edge_a(), (X87(whole) - X87(a)).stored());
        settle_pair(k, w, first, second);
        if (!tracked) {
            a = (X87(a) + X87(da)).stored();
            b = (X87(b) + X87(db)).stored();
        }
        if (steps < i + 1) break;
    }
}

// Full-width bands over the ranges, joined into one strip by repeated
// vertices. A pair that would not fit in the vertex array ends the build.
template <class S>
void range_build(Ctx<S>& k, u32 self, u32 event, u32 ranges, u32 count) {
    using namespace band;
    k.w32(kVertexCount, 0);
    k.w32(kQuadCount, 0);
    band::Work w(k.c);
    kit::Locals join(k.c, 12);
    k.w32(w.position, 0);
    k.w32(w.position + 4, 0);
    if (static_cast<i32>(count) <= 0) return;
    // Only the first range's fractions count, for every range.
    const float start_fraction = k.rf(ranges + kRangeStartFraction), end_fraction = k.rf(ranges + kRangeEndFraction);
    const i32 start = static_cast<int16_t>(k.r16(event + kStart));
    auto fits = [&](u32 more) { return k.r32(kVertexCount) + more <= kVertexCapacity; };
    auto add = [&](u32 at, u32 n) { k.w32(at, k.r32(at) + n); };
    for (u32 r = 0; r < count; ++r) {
        const u32 range = ranges + kRangeSize * r;
        const i32 first_offset = static_cast<i32>(k.r32(range + kRangeFirst));
        const i32 length = static_cast<i32>(k.r32(range + kRangeLast) - k.r32(range + kRangeFirst));
        if (length < 0) continue;
        const u32 base = static_cast<u32>(start + first_offset);
        for (i32 i = 0; i <= length; ++i) {
            road_point_query(k, w, base + static_cast<u32>(i));
            const bool joined = i == 0 && static_cast<i32>(k.r32(kQuadCount)) > 0;
            if (!fits(joined ? 6 : 2)) return;
            u32 n = k.r32(kVertexCount);
            k.w32(kVertexCount, n + 2);
            if (i == 0) {
                u32 slots = 0;
                if (joined) {
                    copy_vector(k, vertex(self, n), join.base);
                    copy_vector(k, vertex(self, n + 1), join.base);
                    add(kQuadCount, 1);
                    slots = n + 2;
                    k.w32(kVertexCount, n + 4);
                    n += 4;
                }
                toward(k, w, vertex(self, n), w.edge_a(), w.ca[0], start_fraction);
                toward(k, w, vertex(self, n + 1), w.edge_b(), w.cb[1], start_fraction);
                settle_pair(k, w, vertex(self, n), vertex(self, n + 1));
                if (joined) {
                    add(kVertexCount, 2);
                    copy_vector(k, vertex(self, slots), vertex(self, n));
                    copy_vector(k, vertex(self, slots + 1), vertex(self, n));
                    add(kQuadCount, 2);
                }
                continue;
            }
            copy_vector(k, vertex(self, n), w.edge_a());
            copy_vector(k, vertex(self, n + 1), w.edge_b());
            settle_pair(k, w, vertex(self, n), vertex(self, n + 1));
            add(kQuadCount, 1);
            if (i != length) continue;
            if (!fits(2)) return;
            const u32 m = k.r32(kVertexCount);
            k.w32(kVertexCount, m + 2);
            polygon_geometry(k, w);  // fresh, unscaled lift vectors
            toward(k, w, vertex(self, m), w.edge_a(), w.ca[0], end_fraction);
            toward(k, w, vertex(self, m + 1), w.edge_b(), w.cb[1], end_fraction);
            settle_pair(k, w, vertex(self, m), vertex(self, m + 1));
            copy_vector(k, join.base, vertex(self, m));
            add(kQuadCount, 1);
        }
    }
}

// Fade step, device states, world transform, build, strip, restore. The
// texture factor is taken before the build, so a build's frame draws with
// the old fade.
template <class S, class Build, class Triangles>
void band_pass(Ctx<S>& k, u32 self, u32 kind, Build build, Triangles triangles) {
    using namespace band;
    using X87 = velora::driving::X87;
    const float rate = k.rf(self + kFadeRate);
    if (rate != 0.0f) {
        const float v = (X87(k.rf(self + kFrameTime)) * X87(rate) + X87(k.rf(self + kFade))).stored();
        k.wf(self + kFade, v);
        if (v > k.rf(kFullFade)) {
            k.wf(self + kFade, k.rf(kFullFade));
            k.wf(self + kFadeRate, 0.0f);
        } else if (v < 0.0f) {
            k.wf(self + kFade, 0.0f);
            k.wf(self + kFadeRate, 0.0f);
        }
    }
    const u32 colour = k.r32(kColours + 4 * kind);
    k.fld((X87(static_cast<i32>(colour >> 24)) * X87(k.rf(self + kFade))).stored());
    const u32 alpha = k.template call_fpu<0x582194>();
    const u32 factor = (alpha << 24) | (colour & 0xFFFFFF);

    using render::device;
    device(k, render::kSetStageState, 0u, 5u, 3u);
    device(k, render::kSetStageState, 0u, 2u, 3u);
    device(k, render::kSetStageState, 0u, 1u, 2u);
    device(k, render::kSetStageState, 0u, 4u, 2u);
    device(k, render::kSetStageState, 1u, 1u, 1u);
    device(k, render::kSetStageState, 1u, 4u, 1u);
    kit::Locals saved(k.c, 4 * 6);
    for (u32 i = 0; i < 6; ++i) device(k, render::kGetRenderState, kSavedStates[i], saved.at(4 * i));
    device(k, render::kSetRenderState, 27u, 1u);
    device(k, render::kSetRenderState, 19u, 5u);
    device(k, render::kSetRenderState, 20u, 6u);
    device(k, render::kSetRenderState, 24u, 0u);
    device(k, render::kSetRenderState, 14u, 0u);
    device(k, render::kSetRenderState, 60u, factor);
    device(k, kSetFvf, kFvfXyz);
    device(k, render::kSetVertexShader, 0u);
    device(k, render::kSetTexture, 0u, 0u);

    k.external(kIdentityPush);
    k.external(kSetTransform, kWorldRow);
    if (k.r32(self + kRebuild) == 1) {
        build();
        k.wf(self + kFade, 0.0f);
        k.w32(self + kRebuild, 0);
        k.wf(self + kFadeRate, k.rf(kFadeInRate));
    }
    device(k, kDrawUp, kTriangleStrip, triangles(), self + kVertices, kVertexBytes);
    k.external(kMatrixPop);
    k.external(kAfterPop);
    for (u32 i = 0; i < 6; ++i) device(k, render::kSetRenderState, kSavedStates[i], k.r32(saved.at(4 * i)));
}

}  // namespace band_detail

// 0x505E90: the band between two lateral fractions from the event's start
// road point to its end road point (kind 7 with a track: a fixed width about
// the track). Draws 2 x the span's road points, never more than were built.
template <class S>
void F_505e90(Ctx<S>& k, u32 self, u32 event, u32 track) {
    using namespace band;
    const u32 kind = k.r32(event + kKind);
    if (kind == kNoBand || kind == kRangeKind) return;
    band_detail::band_pass(
        k, self, kind, [&] { band_detail::lateral_build(k, self, event, track); },
        [&] {
            const i32 n = static_cast<i32>(static_cast<int16_t>(k.r16(event + kEnd))) -
                          static_cast<i32>(static_cast<int16_t>(k.r16(event + kStart)));
            return n > 0 ? 2 * std::min<u32>(static_cast<u32>(n), kStepCapacity) : 0u;
        });
}

// 0x5064E0: the range bands of a kind-9 event, from the strip its last build
// left; never more triangles than the vertices written allow.
template <class S>
void F_5064e0(Ctx<S>& k, u32 self, u32 event, u32 ranges, u32 count) {
    using namespace band;
    const u32 kind = k.r32(event + kKind);
    if (kind != kRangeKind || ranges == 0) return;
    band_detail::band_pass(
        k, self, kind, [&] { band_detail::range_build(k, self, event, ranges, count); },
        [&] {
            const u32 vertices = std::min(k.r32(kVertexCount), kVertexCapacity);
            const u32 most = vertices >= 2 ? vertices - 2 : 0;
            const u32 quads = k.r32(kQuadCount);
            return quads > most / 2 ? most : 2 * quads;
        });
}

}  // namespace vlrx86::body
