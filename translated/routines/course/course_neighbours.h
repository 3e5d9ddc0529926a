// The neighbours of a course polygon on its lane, for the spline height:
// forward and back along the course (a whole run further for road kinds,
// one polygon for side kinds, and only where the two polygons share their
// edge to within half a unit), left and right within the run. Lane 1 has
// none. And the road height that puts a probe on the ground of a lane, with
// lane 0 (or lane 1 from lane 0) as its fallback.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/course/course_cells.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace neighbours {
using X87 = velora::driving::X87;
inline constexpr u32 kKinds = 0x780100, kPolygons = 0x780110, kHeaders = 0x780140;
inline constexpr u32 kHeaderPolygons = 8, kHeaderSections = 12, kPolygonSize = 64;
inline constexpr u32 kRoadKinds = 0xF00002, kSideKinds = 0x3B00;
inline constexpr u32 kHalf = 0x628064;
inline constexpr u32 kNoLanes = 1;  // the lane without neighbours
inline constexpr u32 kSection = 0x401810, kDistance = 0x40F140, kLane0Run = 0x43D4D0, kBranchRun = 0x43D6E0;

template <class S>
u32 kind_mask(Ctx<S>& k, u32 lane, u32 polygon) {
    return 1u << (k.r8(k.r32(kKinds + 4 * lane) + polygon) & 31);
}

// The length index of a polygon as the section lookup gives it (0 for -1).
template <class S>
u16 length_of(Ctx<S>& k, u32 lane, u32 polygon) {
    return static_cast<u16>(k.template call<kSection>(lane, polygon));
}

// The run of a length index on a lane: its size, first and last polygon,
// through a placement record of the lane (route code 0) in the frame.
struct Run {
    i32 size;
    u32 first, last;
};
template <class S>
Run run_of(Ctx<S>& k, u32 lane, u32 length, u32 hint) {
    Locals frame(k.c, 24);
    const u32 place = frame.at(0), first = frame.at(16), last = frame.at(20);
    k.w32(place, lane);
    k.w32(place + 4, 0);
    k.w16(place + 8, length);
    const u32 size = lane == 0 ? k.template call<kLane0Run>(kit::Eax{hint}, kit::Ecx{place}, first, last)
                               : k.template call<kBranchRun>(kit::Eax{place}, first, last);
    return {static_cast<i32>(size), k.r32(first), k.r32(last)};
}

// Whether the lower polygon's V0 and V1 lie within half a unit of the
// higher one's V3 and V2 (exactly half passes).
template <class S>
bool edges_meet(Ctx<S>& k, u32 polygons, u32 lower, u32 higher) {
    const u32 p = polygons + kPolygonSize * lower, q = polygons + kPolygonSize * higher;
    const X87 half = k.rf(kHalf);
    if (X87(k.template call_st0<kDistance>(p, q + 36)) > half) return false;
    return !(X87(k.template call_st0<kDistance>(p + 12, q + 24)) > half);
}
}  // namespace neighbours

// 0x43DF20: the forward neighbour of a polygon; 1 with it written, else 0.
template <class S>
u32 F_43df20(Ctx<S>& k, u32 out, u32 polygon, u32 lane) {
    using namespace neighbours;
    if (lane == kNoLanes) return 0;
    const u32 polygons = k.r32(kPolygons + 4 * lane);
    if (polygons == 0) return 0;
    const i32 s = static_cast<std::int16_t>(length_of(k, lane, polygon));
    const u32 header = k.r32(kHeaders + 4 * lane);
    i32 end = 0;
    if (header != 0 && k.r32(header + kHeaderSections) != 0)
        end = static_cast<std::int16_t>(length_of(k, lane, k.r32(header + kHeaderSections) - 1));
    if (s >= 0 && s >= end) return 0;
    const u32 mask = kind_mask(k, lane, polygon);
    u32 step;
    if (mask & kRoadKinds) {
        const i32 size = run_of(k, lane, static_cast<u32>(s), polygon).size;
        if (run_of(k, lane, static_cast<u32>(s + 1), polygon).size != size) return 0;
        step = static_cast<u32>(size);
        // A run ahead that would end past the lane's polygons (the last
        // polygons over a section table a file left falling): no neighbour,
        // as the native twin answers, rather than a read past the table.
        // Without a header the runs are empty and the step is 0.
        if (header != 0 && polygon + step >= k.r32(header + kHeaderPolygons)) return 0;
    } else if (mask & kSideKinds) {
        if (header == 0 || polygon >= k.r32(header + kHeaderPolygons) - 1) return 0;
        if (length_of(k, lane, polygon + 1) != static_cast<u16>(s + 1)) return 0;
        step = 1;
    } else {
        return 0;
    }
    const u32 q = polygon + step;
    if (!edges_meet(k, polygons, polygon, q)) return 0;
    k.w32(out, q);
    return 1;
}

// 0x43E0D0: the back neighbour of a polygon; 1 with it written, else 0.
template <class S>
u32 F_43e0d0(Ctx<S>& k, u32 out, u32 polygon, u32 lane) {
    using namespace neighbours;
    if (lane == kNoLanes) return 0;
    const u32 polygons = k.r32(kPolygons + 4 * lane);
    if (polygons == 0 || polygon == 0xFFFFFFFFu) return 0;
    const i32 s = static_cast<std::int16_t>(length_of(k, lane, polygon));
    if (s <= 0) return 0;
    const u32 mask = kind_mask(k, lane, polygon);
    u32 step;
    if (mask & kRoadKinds) {
        const i32 size = run_of(k, lane, static_cast<u32>(s), polygon).size;
        if (run_of(k, lane, static_cast<u32>(s - 1), polygon).size != size) return 0;
        step = static_cast<u32>(size);
    } else if (mask & kSideKinds) {
        if (polygon == 0 || length_of(k, lane, polygon - 1) != static_cast<u16>(s - 1)) return 0;
        step = 1;
    } else {
        return 0;
    }
    // A run behind the lane's first polygons (sections a file left falling,
    // or unread on a lane that counts none) would begin before the polygon
    // table: no neighbour, as the native twin answers, rather than a read
    // before the table.
    if (step > polygon) return 0;
    const u32 q = polygon - step;
    if (!edges_meet(k, polygons, q, polygon)) return 0;
    k.w32(out, q);
    return 1;
}

namespace neighbours {
// Left (-1) or right (+1) within the run of a road polygon.
template <class S>
u32 across(Ctx<S>& k, u32 out, u32 polygon, u32 lane, bool right) {
    if (lane == kNoLanes || (kind_mask(k, lane, polygon) & kRoadKinds) == 0) return 0;
    const Run run = run_of(k, lane, length_of(k, lane, polygon), polygon);
    if (run.size < 2 || polygon == (right ? run.last : run.first)) return 0;
    k.w32(out, right ? polygon + 1 : polygon - 1);
    return 1;
}
}  // namespace neighbours

// 0x43E250, 0x43E300: the left and right neighbours within a road run.
template <class S>
u32 F_43e250(Ctx<S>& k, u32 out, u32 polygon, u32 lane) {
    return neighbours::across(k, out, polygon, lane, false);
}
template <class S>
u32 F_43e300(Ctx<S>& k, u32 out, u32 polygon, u32 lane) {
    return neighbours::across(k, out, polygon, lane, true);
}

// 0x43ED20: the road height under a probe: the lane given first, then lane
// 0 (lane 1 after lane 0). Found: the probe's y from the chosen height back
// in world space, the polygon, its kind mask and, for a road kind, the road
// polygon. Not found: the default height, polygon -1 and mask 1, the road
// polygon untouched, and the lane of the last attempt, whether or not that
// lane has an area grid. A kind-0 polygon's mask is 1 too. The matrix stack
// is back at its depth.
template <class S>
u32 F_43ed20(Ctx<S>& k, u32 lane, u32 mode, u32 probe, u32 polygon_at, u32 road_at, u32 mask_at) {
    using namespace cells;
    Locals v(k.c, 32);
    const u32 point = v.at(0), polygon = v.at(12), flags = v.at(16), world = v.at(20);
    k.template call<kPush>();
    u32 tried = lane;
    bool found = area_attempt(k, lane, mode, probe, point, polygon, flags);
    if (!found) {
        tried = lane != 0 ? 0u : 1u;
        found = area_attempt(k, tried, mode, probe, point, polygon, flags);
    }
    if (!found) {
        k.wf(probe + 4, k.rf(kNoRoad));
        k.template call<kPop>();
        if (polygon_at != 0) k.w32(polygon_at, 0xFFFFFFFFu);
        if (mask_at != 0) k.w32(mask_at, 1);
        return tried;
    }
    const u32 p = k.r32(polygon);
    const u32 mask = 1u << (k.r8(k.r32(kKinds + 4 * tried) + p) & 31);
    if (polygon_at != 0) k.w32(polygon_at, p);
    if (mask_at != 0) k.w32(mask_at, mask);
    if (road_at != 0 && (mask & kRoadKinds) != 0) k.w32(road_at, p);
    k.template call<kOutOfArea>(world, point);
    k.wf(probe + 4, k.rf(world + 4));
    k.template call<kPop>();
    return tried;
}

}  // namespace vlrx86::body
