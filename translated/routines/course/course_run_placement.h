// Placement on the road from a course run's geometry: the run's reference
// point with the three angles of the road's frame there (forward between the
// run's two ends, sideways between its two sides), and the road's direction
// along one side with its bank across the run's start. The vector library,
// the matrix stack and the angle helpers do the arithmetic.
#pragma once

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace runs {
inline constexpr u32 kGeometry = 0x43E570, kWeighted = 0x40F180, kSubtract = 0x40EFA0, kUnit = 0x40EEB0;
inline constexpr u32 kCross = 0x40EFF0, kAngles = 0x449640;
inline constexpr u32 kPrimaryMatrix = 0x44BEA0, kSecondaryMatrix = 0x44BEC0, kPushLoad = 0x409F90;
inline constexpr u32 kDistance = 0x40F140, kAtan2 = 0x449330, kDirection = 0x40A820, kPop = 0x40A010;
inline constexpr u32 kNoHint = 0xFFFFFFFF;
inline constexpr u32 kSecondaryMode = 101;
// The 88-byte geometry record: the reference point, then the corners (P36
// and P60 the run's start, P48 and P72 its end; P36 and P48 one side).
inline constexpr u32 kRecordSize = 88, kReference = 8, kP36 = 36, kP48 = 48, kP60 = 60, kP72 = 72;

// The 12-byte run query: the secondary flag, 101 for it, the run index.
template <class S>
void put_query(Ctx<S>& k, u32 q, u32 run, u32 secondary) {
    k.w32(q, secondary);
    k.w32(q + 4, secondary != 0 ? kSecondaryMode : 0);
    k.w16(q + 8, run);
}
}  // namespace runs

// 0x4FB090: the reference point of a run and the angles of the road's frame
// there: row 0 forward, row 2 sideways, row 1 their cross product.
template <class S>
void F_4fb090(Ctx<S>& k, u32 run, u32 secondary, u32 position_out, u32 angles_out, u32 hint) {
    using namespace runs;
    kit::Locals v(k.c, 12 + kRecordSize + 48 + 48);
    const u32 q = v.at(0), r = v.at(12), m = v.at(12 + kRecordSize), rows = v.at(12 + kRecordSize + 48);
    const u32 m1 = m, m2 = m + 12, m3 = m + 24, m4 = m + 36;
    const u32 forward = rows, up = rows + 16, side = rows + 32;
    put_query(k, q, run, secondary);
    k.external(kGeometry, r, q, hint);
    car::move32(k, position_out, r + kReference, 3);
    k.external(kWeighted, m1, r + kP36, 0.5f, r + kP60, 0.5f);
    k.external(kWeighted, m2, r + kP48, 0.5f, r + kP72, 0.5f);
    k.external(kWeighted, m3, r + kP36, 0.5f, r + kP48, 0.5f);
    k.external(kWeighted, m4, r + kP60, 0.5f, r + kP72, 0.5f);
    k.external(kSubtract, forward, m2, m1);
    k.external(kSubtract, side, m4, m3);
    k.external_st0(kUnit, forward);
    k.external_st0(kUnit, side);
    k.w32(forward + 12, 0), k.w32(up + 12, 0), k.w32(side + 12, 0);
    k.external(kCross, up, side, forward);
    k.external(kAngles, angles_out, rows);
}

// 0x4FB280: the unit direction of the road along the run's P36 side, carried
// into the course's frame, and the bank angle across the run's start as the
// result. A keep-height of 0 levels the direction before the frame turns it.
// What the geometry query leaves is used as it stands, found or not.
template <class S>
float F_4fb280(Ctx<S>& k, u32 run, u32 secondary, u32 direction_out, u32 keep_height) {
    using namespace runs;
    using velora::driving::X87;
    kit::Locals v(k.c, 12 + kRecordSize + 24);
    const u32 q = v.at(0), r = v.at(12), far = v.at(12 + kRecordSize), near = far + 12;
    put_query(k, q, run, secondary);
    k.external(kGeometry, r, q, kNoHint);
    k.external(kPushLoad, k.external(k.r32(q + 4) != 0 ? kSecondaryMatrix : kPrimaryMatrix));
    const double across = k.external_st0(kDistance, r + kP36, r + kP60);
    const float rise = (X87(k.rf(r + kP36 + 4)) - X87(k.rf(r + kP60 + 4))).stored();
    const float bank = static_cast<float>(k.external_st0(kAtan2, rise, static_cast<float>(across)));
    car::move32(k, far, r + kP48, 3);
    car::move32(k, near, r + kP36, 3);
    if (keep_height == 0) k.w32(far + 4, k.r32(near + 4));
    k.external(kSubtract, direction_out, far, near);
    k.external_st0(kUnit, direction_out);
    k.external(kDirection, direction_out, direction_out);
    k.external(kPop);
    return bank;
}

}  // namespace vlrx86::body
