// The course's collision grid cell of a lane-space point, the history of the
// lanes that answered the ground query with the lane it predicts, the plane
// heights over a course triangle and quad (SSE single precision), the
// surface query over one area list, and the road height with the branch
// prediction that sits on all of them.
#pragma once

#include <cstdint>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace cells {
inline constexpr u32 kGridOffset = 0x599420;  // 3072.0: the grid's half width
inline constexpr i32 kCell = 24, kLastCell = 255;
inline constexpr u32 kHistory = 0x7801A8, kHistoryIndex = 0x780240, kPredicted = 0x78023C;
inline constexpr u32 kHistorySlots = 16, kCountedSlots = 15;
inline constexpr u32 kSubtractFrom = 0x40EF70, kCross = 0x40EFF0, kTrianglePlane = 0x43CC90;
inline constexpr u32 kSplit = 0x619A34;  // 0.0: the quad's diagonal
inline constexpr u32 kQuadPlane = 0x43DE80, kCellOf = 0x43CB40, kSurface = 0x43E7E0, kRecord = 0x43CBC0;

// The lane tables: one pointer per lane, 4 bytes apart.
inline constexpr u32 kKinds = 0x780100, kPolygons = 0x780110, kNormals = 0x780120, kGrids = 0x7801E8,
                     kAreaLists = 0x7801F8;
inline constexpr u32 kPolygonSize = 64, kNormalSize = 48, kPolygonFlags = 0x3C;
inline constexpr u32 kTriangle = 1, kQuadSplit = 2, kTakeAtOnce = 4;
inline constexpr u32 kPlaneMode = 256, kSplineMode = 1024;
inline constexpr u32 kNoSurface = 0x59943C, kNoRoad = 0x599440;  // 3.4028235e38; the height of no road
inline constexpr u32 kAbs = 0x449390, kSpline = 0x43CD50;
inline constexpr u32 kForward = 0x43DF20, kBack = 0x43E0D0, kLeft = 0x43E250, kRight = 0x43E300;
inline constexpr u32 kRoadKinds = 0xF00002;

// The road height with prediction.
inline constexpr u32 kPredictedLane = kPredicted, kRaceMode = 0x780258, kPlayerWork = 0x799D18, kPlayerPlace = 0x5C;
inline constexpr u32 kEventWork = 0x450380, kStageOf = 0x44C940, kRouteOf = 0x451350, kProgressGround = 0x43EB60;
inline constexpr u32 kMissionOn = 0x4957F0, kFlagB = 0x48B310, kFlagC = 0x495490;
inline constexpr u32 kPush = 0x409EF0, kPop = 0x40A010, kLoad = 0x40A170, kIntoArea = 0x40A840, kOutOfArea = 0x40A7D0;
inline constexpr u32 kAreaMatrix0 = 0x44BEA0, kAreaMatrix1 = 0x44BEC0;
inline constexpr u32 kUndecided = 2;

// One axis: the sum truncated first (0x80000000 when it is no 32-bit
// integer), then divided by the cell, then clamped.
inline u32 axis(float v, float offset) {
    const i32 q = velora::driving::truncate_or(v + offset) / kCell;
    return static_cast<u32>(q < 0 ? 0 : q > kLastCell ? kLastCell : q);
}
}  // namespace cells

// 0x43CB40: the grid cell, column | row << 8; ECX the column.
template <class S>
u32 F_43cb40(Ctx<S>& k, float x, float z) {
    const float offset = k.rf(cells::kGridOffset);
    const u32 column = cells::axis(x, offset), row = cells::axis(z, offset);
    k.c.ecx = column;
    return column | row << 8;
}

// 0x43CBC0: records the answering lane (EDX) in the next history slot and
// predicts lane 1 when more than seven of slots 0 to 14 are non-zero (slot
// 15 is written in its turn but never counted). ECX the count, EDX slot 15.
template <class S>
u32 F_43cbc0(Ctx<S>& k, kit::Edx lane) {
    using namespace cells;
    const u32 index = (k.r32(kHistoryIndex) + 1) & (kHistorySlots - 1);
    k.w32(kHistoryIndex, index);
    k.w32(kHistory + 4 * index, lane);
    u32 n = 0;
    for (u32 i = 0; i < kCountedSlots; ++i) n += k.r32(kHistory + 4 * i) != 0 ? 1 : 0;
    const u32 predicted = n > 7 ? 1u : 0u;
    k.w32(kPredicted, predicted);
    k.c.ecx = n;
    k.c.edx = k.r32(kHistory + 4 * (kHistorySlots - 1));
    return predicted;
}

// 0x43CC90: the height at (x, z) of the plane through the three vertices at
// EAX (12 bytes each), in xmm0; the edges and their cross product come from
// the vector library. A vertical plane gives an infinity or NaN.
template <class S>
kit::Xmm0 F_43cc90(Ctx<S>& k, kit::Eax vertices, float x, float z) {
    using namespace cells;
    const u32 from = vertices;
    kit::Locals v(k.c, 48);
    const u32 v0 = v.at(0), v1 = v.at(12), v2 = v.at(24), n = v.at(36);
    for (u32 i = 0; i < 36; i += 4) k.w32(v0 + i, k.r32(from + i));
    k.template call<kSubtractFrom>(v1, v0);
    k.template call<kSubtractFrom>(v2, v0);
    k.template call<kCross>(n, v1, v2);
    const float s = k.rf(n + 8) * (z - k.rf(v0 + 8)) + k.rf(n) * (x - k.rf(v0));
    return {k.rf(v0 + 4) - s / k.rf(n + 4)};
}

namespace cells {
// The triangle plane height of the routine above, called within the set; its
// answer comes back in xmm0.
template <class S>
kit::Xmm0 triangle_of(Ctx<S>& k, u32 vertices, float x, float z) {
    (void)k.template call<kTrianglePlane>(kit::Eax{vertices}, x, z);
    float y;
    std::memcpy(&y, k.c.xmm[0], 4);
    return {y};
}
}  // namespace cells

// 0x43DE80: the height at (x, z) of the quad at EAX: the plane of V0 V1 V2 on
// its side of the V0 V2 diagonal (d of exactly 0 included), else the plane of
// V0 V2 V3 (also for a NaN d).
template <class S>
kit::Xmm0 F_43de80(Ctx<S>& k, kit::Eax quad, float x, float z) {
    using namespace cells;
    const u32 q = quad;
    const float x0 = k.rf(q), z0 = k.rf(q + 8);
    const float d = (k.rf(q + 24) - x0) * (z - z0) - (k.rf(q + 32) - z0) * (x - x0);
    if (d >= k.rf(kSplit)) return triangle_of(k, q, x, z);
    kit::Locals v(k.c, 36);
    const u32 t = v.at(0);
    for (u32 i = 0; i < 12; i += 4) {
        k.w32(t + i, k.r32(q + i));
        k.w32(t + 12 + i, k.r32(q + 24 + i));
        k.w32(t + 24 + i, k.r32(q + 36 + i));
    }
    return triangle_of(k, t, x, z);
}

namespace cells {
// Whether (x, z) lies on the inner side of the edge a -> b of a record; a
// point on the edge, and any comparison with a NaN, passes.
template <class S>
bool inside_edge(Ctx<S>& k, u32 a, u32 b, float x, float z) {
    const float ax = k.rf(a), az = k.rf(a + 8);
    return !((z - az) * (k.rf(b) - ax) < (k.rf(b + 8) - az) * (x - ax));
}

template <class S>
bool contains(Ctx<S>& k, u32 record, u32 flags, float x, float z) {
    const u32 v0 = record, v1 = record + 12, v2 = record + 24, v3 = record + 36;
    if (!inside_edge(k, v0, v1, x, z) || !inside_edge(k, v1, v2, x, z)) return false;
    if (flags & kTriangle) return inside_edge(k, v2, v0, x, z);
    return inside_edge(k, v2, v3, x, z) && inside_edge(k, v3, v0, x, z);
}

// The spline height of a polygon: its four neighbours asked (a missing one a
// null record), then the spline routine with the record in ESI; its ST(0)
// answer stored as a single.
template <class S>
float spline_height(Ctx<S>& k, u32 record, u32 polygon, u32 lane, float x, float z) {
    const u32 table = k.r32(kPolygons + 4 * lane);
    kit::Locals v(k.c, 4);
    const u32 found = v.at(0);
    const auto record_of = [&](u32 answered) { return answered != 0 ? table + kPolygonSize * k.r32(found) : 0u; };
    const u32 forward = record_of(k.template call<kForward>(found, polygon, lane));
    const u32 back = record_of(k.template call<kBack>(found, polygon, lane));
    const u32 left = record_of(k.template call<kLeft>(found, polygon, lane));
    const u32 right = record_of(k.template call<kRight>(found, polygon, lane));
    const u32 normals = k.r32(kNormals + 4 * lane) + kNormalSize * polygon;
    return static_cast<float>(
        k.template call_st0<kSpline>(kit::Esi{record}, x, z, normals, back, forward, left, right));
}
}  // namespace cells

// 0x43E7E0: the polygon of one area list (entry in the low 16 bits of EAX)
// that contains (x, z), nearest in height to the reference height, or the
// first take-at-once one; its height replaces the reference. EAX the
// polygon, -1 with the no-surface height and flags 0 when none contains it.
template <class S>
u32 F_43e7e0(Ctx<S>& k, kit::Eax entry, u32 mode, float x, u32 height_at, float z, u32 polygon_at, u32 flags_at,
             u32 lane) {
    using namespace cells;
    const u32 list = k.r32(kAreaLists + 4 * lane) + 2 * (static_cast<u32>(entry) & 0xFFFF);
    const u32 table = k.r32(kPolygons + 4 * lane);
    const u32 n = k.r16(list);
    const float reference = k.rf(height_at);
    float best = k.rf(kNoSurface);
    u32 best_polygon = 0xFFFFFFFFu, best_flags = 0;
    for (u32 i = 0; i < n; ++i) {
        const u32 p = k.r16(list + 2 + 2 * i);
        const u32 record = table + kPolygonSize * p;
        const u32 flags = k.r16(record + kPolygonFlags);
        if (!contains(k, record, flags, x, z)) continue;
        float u;
        if (mode == kPlaneMode) {
            if (flags & kQuadSplit) {
                (void)k.template call<kQuadPlane>(kit::Eax{record}, x, z);
                std::memcpy(&u, k.c.xmm[0], 4);
            } else {
                u = triangle_of(k, record, x, z).value;
            }
        } else if (mode == kSplineMode) {
            u = spline_height(k, record, p, lane, x, z);
        } else {
            u = k.rf(record + 4);
        }
        if (flags & kTakeAtOnce) {
            best = u, best_polygon = p, best_flags = flags;
            break;
        }
        const double near = k.template call_st0<kAbs>(u - reference);
        const double far = k.template call_st0<kAbs>(best - reference);
        if (near < far) best = u, best_polygon = p, best_flags = flags;
    }
    k.wf(height_at, best);
    k.w32(polygon_at, best_polygon);
    k.w16(flags_at, static_cast<u16>(best_flags));
    return best_polygon;
}

namespace cells {
// One lane's attempt, the matrix stack already pushed: the probe carried
// into the lane's area, its cell's area list searched. The polygon (-1 when
// none) is at `polygon`, the area point at `point`; an empty list never
// counts as found.
template <class S>
bool area_attempt(Ctx<S>& k, u32 lane, u32 mode, u32 probe, u32 point, u32 polygon, u32 flags) {
    const u32 grid = k.r32(kGrids + 4 * lane);
    if (grid == 0) return false;
    k.template call<kLoad>(k.external(lane == 0 ? kAreaMatrix0 : kAreaMatrix1));
    k.template call<kIntoArea>(point, probe);
    const float x = k.rf(point), z = k.rf(point + 8);
    const u32 cell = k.template call<kCellOf>(x, z);
    const u32 list = k.r16(grid + 2 * cell);
    const u32 p = k.template call<kSurface>(kit::Eax{list}, mode, x, point + 4, z, polygon, flags, lane);
    return static_cast<i32>(p) >= 0 && list != 0;
}
}  // namespace cells

// 0x43EEE0: the road height under a probe with the branch prediction: on a
// branch course with a decided route, the route's branch lane and then lane
// 0, the lane found recorded in the history; otherwise the query of the
// predicted lane (0x43EB60) answers. 0 when neither lane has a road.
template <class S>
u32 F_43eee0(Ctx<S>& k, u32 mode, u32 probe, u32 polygon_at, u32 road_at, u32 mask_at) {
    using namespace cells;
    u32 gate = k.r32(kPredictedLane);
    const u32 route = k.external(kRouteOf, k.external(kStageOf, k.external(kEventWork, 8u)));
    const u32 race_mode = k.r32(kRaceMode);
    if (race_mode == 4) gate = k.r32(k.r32(kPlayerWork) + kPlayerPlace);
    const auto flagged = [&] {
        return race_mode == 3 || race_mode == 4 || (k.external(kMissionOn) & 0xFF) != 0 ||
               (k.external(kFlagB) & 0xFF) != 0 || (k.external(kFlagC) & 0xFF) != 0;
    };
    if (gate == 0 || route == kUndecided || !flagged())
        return k.external(kProgressGround, mode, probe, polygon_at, road_at, mask_at);

    kit::Locals v(k.c, 32);
    const u32 point = v.at(0), polygon = v.at(12), flags = v.at(16), world = v.at(20);
    k.external(kPush);
    u32 lane = route == 1 ? 3 : 2;
    bool found = area_attempt(k, lane, mode, probe, point, polygon, flags);
    if (!found) found = area_attempt(k, lane = 0, mode, probe, point, polygon, flags);
    if (!found) {
        k.wf(probe + 4, k.rf(kNoRoad));
        k.external(kPop);
        if (polygon_at != 0) k.w32(polygon_at, 0xFFFFFFFFu);
        if (mask_at != 0) k.w32(mask_at, 1);
        return 0;
    }
    (void)k.template call<kRecord>(kit::Edx{lane});
    const u32 p = k.r32(polygon);
    const u32 mask = 1u << (k.r8(k.r32(kKinds + 4 * lane) + p) & 31);
    if (polygon_at != 0) k.w32(polygon_at, p);
    if (mask_at != 0) k.w32(mask_at, mask);
    if (road_at != 0 && (mask & kRoadKinds) != 0) k.w32(road_at, p);
    k.external(kOutOfArea, world, point);
    k.wf(probe + 4, k.rf(world + 4));
    k.external(kPop);
    return lane;
}

}  // namespace vlrx86::body
