// A car's place at a frame from its time-stamped course samples: the two
// samples around the frame, each put on its road segment, then the place
// between them, the displacement over the last frame, the heading and the
// ground under the place.
#pragma once

#include <cmath>
#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace samples {
inline constexpr u32 kStageOfArea = 0x44BDD0, kStageOfIndex = 0x44BE00, kStageKey = 0x450560;
inline constexpr u32 kDecode = 0x46FFC0, kMatrix0 = 0x44BEA0, kMatrix1 = 0x44BEC0;
inline constexpr u32 kPushLoad = 0x409F90, kTransform = 0x40A7D0, kPop = 0x40A010;
inline constexpr u32 kAdvance = 0x46FE70, kDifference = 0x40EFA0, kAngles = 0x449800;
inline constexpr u32 kGround = 0x43EB60, kGroundValue = 0x401810, kGroundRange = 1024;
inline constexpr u32 kSideScale = 0x62806C, kBlockTag = 0x4F53;
inline constexpr u32 kRingIndex = 1592, kRing = 1596, kSampleSize = 32, kRingLength = 15;
// Sample fields; +12 to +27 are the sample's course position.
inline constexpr u32 kTime = 0, kAlong = 4, kSide = 8, kPlace = 12, kPlaceKey = 24, kExtra = 28;
// Course position fields.
inline constexpr u32 kStage = 0, kSelector = 4, kRoadPoint = 8, kBlockSelector = 10, kKey = 12;

struct Point {
    float x, y, z;
};
template <class S>
Point load(Ctx<S>& k, u32 a) {
    return {k.rf(a), k.rf(a + 4), k.rf(a + 8)};
}
template <class S>
void store(Ctx<S>& k, u32 a, Point p) {
    k.wf(a, p.x);
    k.wf(a + 4, p.y);
    k.wf(a + 8, p.z);
}
// The road block of a course position, or 0 when it lacks its head.
template <class S>
u32 block_of(Ctx<S>& k, u32 place) {
    const u32 block =
        k.template call<0x470210>(k.r32(place + kStage), 0.0f, static_cast<u32>(k.r8(place + kBlockSelector)));
    return k.r16(block) == kBlockTag ? block : 0;
}
template <class S>
void decode(Ctx<S>& k, u32 block, u32 place, u32 out) {
    const i32 index = static_cast<std::int16_t>(k.r16(place + kRoadPoint));
    k.external(kDecode, block + 4 + 6 * static_cast<u32>(index), out);
}
// A's way: the sample's stage key checked against the course, the point
// carried by the chosen course matrix.
template <class S>
bool point_of_a(Ctx<S>& k, u32 place, u32 out) {
    const u32 index = k.r32(place + kStage);
    const u32 stage = index == 0 ? k.external(kStageOfArea) : k.external(kStageOfIndex, index);
    if (k.external(kStageKey, stage) != k.r32(place + kKey)) return false;
    const u32 block = block_of(k, place);
    if (block == 0) return false;
    decode(k, block, place, out);
    k.external(kPushLoad, k.external(k.r32(place + kSelector) != 0 ? kMatrix1 : kMatrix0));
    k.external(kTransform, out, out);
    k.external(kPop);
    return true;
}
// B's way: the place accepted as current, the point through the course
// matrix routine.
template <class S>
bool point_of_b(Ctx<S>& k, u32 place, u32 out) {
    if (k.template call<0x458410>(place) == 0) return false;
    const u32 block = block_of(k, place);
    if (block == 0) return false;
    decode(k, block, place, out);
    k.template call<0x456290>(kit::Eax{k.r32(place + kSelector)}, kit::Esi{out});
    return true;
}
// The sample's point on the segment P0 to P1, each step in single precision.
inline Point on_segment(Point p0, Point p1, float along, float side, float scale) {
    const Point d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const float length = std::sqrt((d.x * d.x + d.y * d.y) + d.z * d.z);
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    const float kk = along / length, m = scale / flat;
    return {(p0.x + kk * d.x) + (m * d.z) * side, p0.y + kk * d.y, (p0.z + kk * d.z) - (m * d.x) * side};
}
}  // namespace samples

// 0x4593F0: where the car is at frame t from its sample history: 1 with
// the place, the displacement per frame, the heading, the course position
// and the ground written; 0 as soon as a sample cannot be placed on the
// course (the outputs written before then keep their values).
template <class S>
u32 F_4593f0(Ctx<S>& k, u32 place_out, u32 step_out, u32 angles_out, u32 course_out, u32 extra_out, u32 car,
             u32 t) {
    using namespace samples;
    const i32 ring = static_cast<i32>(k.r32(car + kRingIndex));
    const auto sample = [&](i32 i) { return car + kRing + kSampleSize * static_cast<u32>(((i % 15) + 15) % 15); };
    i32 b = ring - 1;
    for (i32 n = 0; n < static_cast<i32>(kRingLength); ++n)
        if (static_cast<i32>(k.r32(sample(ring + n) + kTime)) > static_cast<i32>(t)) {
            b = ring + n;
            break;
        }
    const u32 sa = sample(b - 1), sb = sample(b);
    const i32 ta = static_cast<i32>(k.r32(sa + kTime)), tb = static_cast<i32>(k.r32(sb + kTime));
    kit::Locals work(k.c, 16 + 6 * 12);
    const u32 moved = work.at(0), p0 = work.at(16), p1 = work.at(28), pa = work.at(40), pb = work.at(52),
              dir = work.at(64), slots = work.at(76);
    const float scale = k.rf(kSideScale);
    const auto advanced = [&](u32 place) {
        for (u32 i = 0; i < 16; i += 4) k.w32(moved + i, k.r32(place + i));
        return k.external(kAdvance, moved, 1u) != 0;
    };
    // A on its segment.
    if (!point_of_a(k, sa + kPlace, p0) || !advanced(sa + kPlace) || !point_of_a(k, moved, p1)) return 0;
    const Point segment0 = load(k, p0), segment1 = load(k, p1);
    const Point a = on_segment(segment0, segment1, k.rf(sa + kAlong), k.rf(sa + kSide), scale);
    store(k, pa, a);
    // B on A's segment, or on its own.
    Point q0 = segment0, q1 = segment1;
    if (k.r16(sb + kPlace + kRoadPoint) != k.r16(sa + kPlace + kRoadPoint)) {
        if (!point_of_b(k, sb + kPlace, p0) || !advanced(sb + kPlace) || k.template call<0x458410>(moved) == 0)
            return 0;
        const u32 block = block_of(k, moved);
        if (block == 0) return 0;
        decode(k, block, moved, p1);
        k.template call<0x456290>(kit::Eax{k.r32(moved + kSelector)}, kit::Esi{p1});
        q0 = load(k, p0);
        q1 = load(k, p1);
    }
    const Point bp = on_segment(q0, q1, k.rf(sb + kAlong), k.rf(sb + kSide), scale);
    store(k, pb, bp);
    // Between them (a zero span divides by zero, as the game does).
    const float span = static_cast<float>(tb - ta);
    const float fr = static_cast<float>(static_cast<i32>(t) - ta) / span;
    const float back = static_cast<float>(static_cast<i32>(t) - ta - 1) / span;
    const Point d{bp.x - a.x, bp.y - a.y, bp.z - a.z};
    store(k, place_out, {a.x + d.x * fr, a.y + d.y * fr, a.z + d.z * fr});
    const float last = fr - back;
    store(k, step_out, {d.x * last, d.y * last, d.z * last});
    k.external(kDifference, dir, pa, pb);
    k.external(kAngles, angles_out, dir);
    for (u32 i = 0; i < 16; i += 4) k.w32(course_out + i, k.r32(sb + kPlace + i));
    k.w16(extra_out, k.r16(sb + kExtra));
    const u32 ground = k.external(kGround, kGroundRange, place_out, slots, slots + 4, slots + 8);
    if (k.r32(slots) != 0xFFFFFFFF) {
        k.w32(course_out + kStage, ground);
        k.w16(course_out + kRoadPoint, k.external(kGroundValue, k.r32(slots), ground));
    }
    return 1;
}

}  // namespace vlrx86::body
