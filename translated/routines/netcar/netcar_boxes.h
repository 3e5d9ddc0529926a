// The box tests of two LAN cars: the edge of a box footprint that a corner's
// path crossed, the corner test of one box against another, the overlap
// test that builds the two box-to-box transforms and takes the contacts to
// world coordinates, and the separation that pushes two touching cars apart
// along what remains of the deepest penetration once its part along the
// crossed edge is removed.
//
// Geometry runs on the game's matrix stack through the set's own matrix
// routines; the x87 steps are single precision, the crossing parameter, the
// along-edge coordinate and the position along the edge plain floats.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace netcar_boxes {
using X87 = velora::driving::X87;

// Collision box and contact record.
inline constexpr u32 kXMax = 0, kZMax = 8, kXMin = 12, kZMin = 20;
inline constexpr u32 kBoxFirst = 824, kBoxStride = 492, kBoxCornerFlags = 476;
inline constexpr u32 kRecCar = 0, kRecHit = 4, kRecEdge = 8, kRecAlong = 12, kRecDirection = 16, kRecContact = 28,
                     kRecCorner = 40;
// Car work pose fields.
inline constexpr u32 kPosNow = 20, kPosBefore = 364, kExtraYaw = 744, kCarFlagsWord = 4;
// Game constants.
inline constexpr u32 kEps = 0x5E0AB8, kLo = 0x619A34, kHi = 0x62806C, kMinusOne = 0x6280C4, kFarthest = 0x59943C,
                     kAngleUnit = 0x628254;

// One slot of the edge crossing: its edge id, position along the edge,
// contact point and distance from p1.
struct Crossing {
    bool filled = false;
    i32 edge = -1;
    float along = 0, x = 0, z = 0, distance = 0;
};

inline float coord(const float (&p)[3], int axis) { return axis == 0 ? p[0] : p[2]; }

// A 16-bit angle (or the sum of two) as the rotations take it: through
// 0x4493A0, times the angle unit, rounded to single; negated for the inverse.
template <class S>
float angle_of(Ctx<S>& k, i32 units, bool negated) {
    const double loaded = k.template call_st0<0x4493A0>(kit::Ecx{static_cast<u32>(units)});
    const float a = (X87(loaded) * X87(k.rf(kAngleUnit))).stored();
    return negated ? -a : a;
}
template <class S>
i32 s16_at(Ctx<S>& k, u32 a) {
    return static_cast<std::int16_t>(k.r16(a));
}

// The fields of one pose: its box matrix, the extra yaw word, the angles
// about x, y and z and the position.
struct Pose {
    u32 matrix, extra, ax, ay, az, pos;
};
inline constexpr Pose kBefore{3280, 3118, 380, 382, 384, kPosBefore};
inline constexpr Pose kNow{3216, 3116, 44, 46, 48, kPosNow};

// A's box frame from the world, then B's box frame into the world, on the
// current matrix; copied out.
template <class S>
void box_to_box(Ctx<S>& k, u32 a, u32 ia, u32 b, u32 ib, const Pose& p, u32 out) {
    k.template call<0x40A020>();
    if (ia == 1) {
        k.template call<0x40A170>(a + p.matrix);
        k.template call<0x40A240>();
    }
    k.template call<0x40A410>((X87(0.0f) - X87(k.rf(a + kExtraYaw))).stored());
    k.template call<0x40A440>(angle_of(k, s16_at(k, a + p.az), true));
    k.template call<0x40A3E0>(angle_of(k, s16_at(k, a + p.ax), true));
    k.template call<0x40A410>(angle_of(k, s16_at(k, a + p.extra) + s16_at(k, a + p.ay), true));
    k.template call<0x40A310>(a + p.pos);
    k.template call<0x40A2D0>(b + p.pos);
    k.template call<0x40A410>(angle_of(k, s16_at(k, b + p.extra) + s16_at(k, b + p.ay), false));
    k.template call<0x40A3E0>(angle_of(k, s16_at(k, b + p.ax), false));
    k.template call<0x40A440>(angle_of(k, s16_at(k, b + p.az), false));
    k.template call<0x40A410>(k.rf(b + kExtraYaw));
    if (ib == 1) k.template call<0x40A220>(b + p.matrix);
    k.template call<0x40A0D0>(out);
}

// Pushes one car by r (the part along d removed) and settles it.
template <class S>
void settle_on_ground(Ctx<S>& k, u32 car, u32 copy, u32 mask) {
    if ((k.r8(car + kCarFlagsWord) & 2u) == 0) {
        for (u32 o = 0; o < 12; o += 4) k.w32(copy + o, k.r32(car + kPosNow + o));
        k.external(0x43EB60, 256u, copy, 0u, 0u, mask);
        if (k.r32(mask) != 1)
            for (u32 o = 0; o < 12; o += 4) k.w32(car + kPosNow + o, k.r32(copy + o));
    }
    k.external(0x4A2650, car);
}
}  // namespace netcar_boxes

// 0x4F86C0: the edge of A's footprint (ESI the box) that the corner's path
// from p1 (EDI) to p2 crossed nearest to p1, into the corner record: edge
// id (-1 for none), position along it and the contact point. With the range
// flag the parameter is bounded on one side only; with the clamp flag the
// point is clamped onto the edge (its distance taken before).
template <class S>
void F_4f86c0(Ctx<S>& k, kit::Edi p1_at, kit::Esi box, u32 record, u32 p2_at, u32 dir_at, u32 range, u32 clamp) {
    using namespace netcar_boxes;
    const float p1[3] = {k.rf(p1_at.value), k.rf(p1_at.value + 4), k.rf(p1_at.value + 8)};
    const float p2[3] = {k.rf(p2_at), k.rf(p2_at + 4), k.rf(p2_at + 8)};
    const float dir[3] = {k.rf(dir_at), k.rf(dir_at + 4), k.rf(dir_at + 8)};
    const float x_max = k.rf(box.value + kXMax), z_max = k.rf(box.value + kZMax);
    const float x_min = k.rf(box.value + kXMin), z_min = k.rf(box.value + kZMin);
    kit::Locals l(k.c, 16);
    const u32 point = l.at(0);
    const auto slot = [&](i32 edge, int axis, float bound, bool high) {
        Crossing c;
        const int other = 2 - axis;
        const float d = (X87(coord(p2, axis)) - X87(coord(p1, axis))).stored();
        if (k.template call_st0<0x449390>(d) < static_cast<double>(k.rf(kEps))) return c;
        const float t = (bound - coord(p1, axis)) / d;
        const float lo = k.rf(kLo), hi = k.rf(kHi);
        const bool inward = high ? coord(p1, axis) >= coord(p2, axis) : coord(p2, axis) >= coord(p1, axis);
        const bool accept = range != 0 ? (inward ? t <= hi : t >= lo) : (lo <= t && t <= hi);
        if (!accept) return c;
        if (high ? dir[axis] >= 0.0f : dir[axis] <= 0.0f) return c;
        float along = (hi - t) * coord(p1, other) + coord(p2, other) * t;
        const auto put_point = [&] {
            k.wf(point, axis == 0 ? bound : along);
            k.wf(point + 4, 0.0f);
            k.wf(point + 8, axis == 0 ? along : bound);
        };
        put_point();
        const float distance = static_cast<float>(k.template call_st0<0x40F140>(p1_at.value, point));
        const float lo_o = axis == 0 ? z_min : x_min, hi_o = axis == 0 ? z_max : x_max;
        if (clamp != 0) {
            if (lo_o > along) along = lo_o;
            if (along > hi_o) along = hi_o;
        } else if (along < lo_o || along > hi_o) {
            return c;
        }
        c.filled = true;
        c.edge = edge;
        c.along = (hi_o - along) / (hi_o - lo_o);
        c.x = axis == 0 ? bound : along;
        c.z = axis == 0 ? along : bound;
        c.distance = distance;
        return c;
    };
    const Crossing slots[4] = {slot(0, 0, x_max, true), slot(2, 0, x_min, false), slot(3, 2, z_max, true),
                               slot(1, 2, z_min, false)};
    k.w32(record + kRecEdge, 0xFFFFFFFFu);
    float best = k.rf(kFarthest);
    for (const Crossing& c : slots) {
        if (!c.filled || !(c.distance < best)) continue;
        k.w32(record + kRecEdge, static_cast<u32>(c.edge));
        k.wf(record + kRecAlong, c.along);
        k.wf(record + kRecContact, c.x);
        k.wf(record + kRecContact + 4, 0.0f);
        k.wf(record + kRecContact + 8, c.z);
        best = c.distance;
    }
}

// 0x4F8E70: the four footprint corners of box B carried into box A's frame
// (EAX) by M1 (previous poses) and M2 (current poses), each corner's crossed
// edge found by 0x4F86C0; a corner with an edge gets its current point and
// hit flag 1. M2 stays the current matrix. EAX 1 when any corner hit.
template <class S>
u32 F_4f8e70(Ctx<S>& k, kit::Eax box_a, u32 block, u32 box_b, u32 m1, u32 m2) {
    using namespace netcar_boxes;
    const u32 a = box_a.value;
    kit::Locals l(k.c, 64);
    const u32 q = l.at(0), p1 = l.at(16), p2 = l.at(32), d = l.at(48);
    u32 any = 0;
    for (u32 j = 0; j < 4; ++j) {
        const float c1 = k.rf(kHi), c2 = k.rf(kMinusOne);
        const bool x_high = j < 2, z_high = j == 0 || j == 3;
        k.wf(q, k.rf(box_b + (x_high ? kXMax : kXMin)));
        k.wf(q + 4, 0.0f);
        k.wf(q + 8, k.rf(box_b + (z_high ? kZMax : kZMin)));
        k.wf(d, x_high ? c1 : c2);
        k.wf(d + 4, c1);
        k.wf(d + 8, z_high ? c1 : c2);
        k.template call<0x40A170>(m1);
        k.template call<0x40A7D0>(p1, q);
        k.template call<0x40A170>(m2);
        k.template call<0x40A7D0>(p2, q);
        k.template call<0x40A820>(d, d);
        const float x = k.rf(p2), z = k.rf(p2 + 8);
        const u32 inside =
            k.rf(a + kXMin) <= x && x <= k.rf(a + kXMax) && k.rf(a + kZMin) <= z && z <= k.rf(a + kZMax) ? 1 : 0;
        const u32 record = block + 4 + 52 * j;
        k.template call<0x4F86C0>(kit::Edi{p1}, kit::Esi{a}, record, p2, d, inside, inside);
        if (static_cast<i32>(k.r32(record + kRecEdge)) == -1) {
            k.w32(record + kRecHit, 0);
        } else {
            for (u32 o = 0; o < 12; o += 4) k.w32(record + kRecCorner + o, k.r32(p2 + o));
            k.w32(record + kRecHit, 1);
            any = 1;
        }
    }
    return any;
}

// 0x4F9000: whether a corner of B's box (EBX, box index ib) crossed into A's
// box (EDI, box index ia) between the two poses; the block's hit records
// taken to world coordinates with their edge directions, B's corner flags
// set. The current matrix is its work matrix.
template <class S>
u32 F_4f9000(Ctx<S>& k, kit::Edi a_in, kit::Ebx b_in, u32 block, u32 ia, u32 ib) {
    using namespace netcar_boxes;
    const u32 a = a_in.value, b = b_in.value;
    kit::Locals l(k.c, 128);
    const u32 m1 = l.at(0), m2 = l.at(64);
    box_to_box(k, a, ia, b, ib, kBefore, m1);
    box_to_box(k, a, ia, b, ib, kNow, m2);
    const u32 box_a = a + kBoxFirst + kBoxStride * ia, box_b = b + kBoxFirst + kBoxStride * ib;
    const u32 hit = k.template call<0x4F8E70>(kit::Eax{box_a}, block, box_b, m1, m2);
    for (u32 j = 0; j < 4; ++j) {
        const u32 r = block + 4 + 52 * j;
        if (k.r32(r + kRecHit) == 0) continue;
        k.w32(block, 1);
        k.template call<0x40A020>();
        k.template call<0x40A2D0>(a + kPosNow);
        k.template call<0x40A410>(angle_of(k, s16_at(k, a + kNow.extra) + s16_at(k, a + kNow.ay), false));
        k.template call<0x40A3E0>(angle_of(k, s16_at(k, a + kNow.ax), false));
        k.template call<0x40A440>(angle_of(k, s16_at(k, a + kNow.az), false));
        k.template call<0x40A410>(k.rf(a + kExtraYaw));
        if (ia == 1) k.template call<0x40A220>(a + kNow.matrix);
        k.template call<0x40A7D0>(r + kRecContact, r + kRecContact);
        k.template call<0x40A7D0>(r + kRecCorner, r + kRecCorner);
        const float c1 = k.rf(kHi), c2 = k.rf(kMinusOne);
        float dx = 0, dz = 0;
        switch (static_cast<i32>(k.r32(r + kRecEdge))) {
        case 0: dz = c2; break;
        case 1: dx = c2; break;
        case 2: dz = c1; break;
        case 3: dx = c1; break;
        default: break;
        }
        k.wf(r + kRecDirection, dx);
        k.wf(r + kRecDirection + 4, 0.0f);
        k.wf(r + kRecDirection + 8, dz);
        k.template call<0x40A820>(r + kRecDirection, r + kRecDirection);
        k.w32(r + kRecCar, b);
        k.w32(box_b + kBoxCornerFlags + 4 * j, 1);
    }
    return hit;
}

// 0x4F8490: two touching cars pushed apart by the deepest penetration of
// the two blocks (the second block's negated, taken unless shorter than the
// first's length as a single), less
// its part along the crossed edge, split by the push ratio: B takes 1 - w
// and is settled first, then A takes w. EAX 0 when no block holds a hit.
template <class S>
u32 F_4f8490(Ctx<S>& k, u32 a, u32 b, u32 first, u32 second, float ratio) {
    using namespace netcar_boxes;
    kit::Locals l(k.c, 96);
    const u32 u1 = l.at(0), d1 = l.at(16), u2 = l.at(32), d2 = l.at(48), r = l.at(64), copy = l.at(80),
              mask = l.at(92);
    const u32 hit1 = k.template call<0x4F6AC0>(kit::Eax{first}, kit::Edi{u1}, d1);
    const u32 hit2 = k.template call<0x4F6AC0>(kit::Eax{second}, kit::Edi{u2}, d2);
    if (hit1 == 0 && hit2 == 0) return 0;
    bool second_chosen = hit1 == 0;
    if (hit1 != 0 && hit2 != 0) {
        // Only the first length goes through a single; the second is compared
        // as the x87 left it, which keeps bits below the singles' range.
        const float l1 = static_cast<float>(k.template call_st0<0x40F0E0>(u1));
        const double l2 = k.template call_st0<0x40F0E0>(u2);
        second_chosen = !(l2 < static_cast<double>(l1));
    }
    if (second_chosen) k.template call<0x40F050>(u2, u2, -1.0f);
    const u32 v = second_chosen ? u2 : u1, d = second_chosen ? d2 : d1;
    const float one = k.rf(kHi);
    k.template call<0x40F050>(r, v, (X87(one) - X87(ratio)).stored());
    k.template call<0x40EF10>(b + kPosNow, r);
    k.template call<0x40F1F0>(r, r, d);
    k.template call<0x40EF70>(b + kPosNow, r);
    settle_on_ground(k, b, copy, mask);
    k.template call<0x40F050>(r, v, ratio);
    k.template call<0x40EF70>(a + kPosNow, r);
    k.template call<0x40F1F0>(r, r, d);
    k.template call<0x40EF10>(a + kPosNow, r);
    settle_on_ground(k, a, copy, mask);
    return 1;
}

}  // namespace vlrx86::body
