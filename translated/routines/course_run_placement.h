// Placement on the road from a course run's geometry: the run's reference
// point with the three angles of the road's frame there (forward between the
// run's two ends, sideways between its two sides). The vector library and
// the angle helper do the arithmetic.
#pragma once

#include "translated/routines/car_records.h"

namespace vlrx86::body {

namespace runs {
inline constexpr u32 kGeometry = 0x43E570, kWeighted = 0x40F180, kSubtract = 0x40EFA0, kUnit = 0x40EEB0;
inline constexpr u32 kCross = 0x40EFF0, kAngles = 0x449640;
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

}  // namespace vlrx86::body
