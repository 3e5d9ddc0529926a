// Course runs: the row of polygons of one collision lane that share a
// length index. The lane-0 lookup searches out from a hint polygon or takes
// the lane's run table; the branch lookup scans the section table from its
// start. On them stand the road info of a placement (the run's corners,
// centre, heading, normal and cross span in world space), the choice of a
// lane's area angles and the course start point with its stage offset.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace run_lookups {
using X87 = velora::driving::X87;
// Lane tables, a pointer per lane.
inline constexpr u32 kPolygons = 0x780110, kHeaders = 0x780140, kRunTables = 0x780218, kSections = 0x780228;
inline constexpr u32 kRunTableFlag = 0x780190;  // u8: the lane-0 lookup always takes the run table
inline constexpr u32 kLengthCount = 0x780238;
inline constexpr u32 kHeaderPolygons = 8, kHeaderSections = 12;
inline constexpr u32 kPolygonSize = 64, kPolygonFlags = 60;
inline constexpr u32 kGroupOpens = 0x400, kGroupCloses = 0x800;
inline constexpr u32 kGroupedRoute = 101, kGroupedRoute2 = 103;
// Placement record.
inline constexpr u32 kPlaceLane = 0, kPlaceRoute = 4, kPlaceLength = 8;
// Road info record.
inline constexpr u32 kInfoFirst = 0, kInfoLast = 4, kInfoCentre = 8, kInfoHeading = 20, kInfoNormal = 24;
inline constexpr u32 kInfoA = 36, kInfoB = 48, kInfoC = 60, kInfoD = 72, kInfoSpan = 84;
inline constexpr u32 kAngleRadians = 0x628254;  // f32: angle units to radians
inline constexpr u32 kQuarterBits = 0x3E800000;  // 0.25, an immediate of the code
inline constexpr u32 kLane0Angles = 0x7D3124, kBranchAngles = 0x7D3178;
inline constexpr u32 kHalf = 0x628064;
inline constexpr u32 kStageOffsets = 0x680AE8, kStageOffsetSize = 16;
// Callees.
inline constexpr u32 kSection = 0x401810, kPushLoad = 0x409F90, kPop = 0x40A010, kPoint = 0x40A7D0;
inline constexpr u32 kAdd = 0x40EF10, kScale = 0x40F050, kDistance = 0x40F140;
inline constexpr u32 kLane0Run = 0x43D4D0, kBranchRun = 0x43D6E0, kHeading = 0x43D340, kRoadInfo = 0x43E3B0;
inline constexpr u32 kStageOffset = 0x49F3A0;
inline constexpr u32 kLaneMatrix = 0x44BED0, kWorldNormal = 0x43D390, kStageCourse = 0x44C2C0;  // outside

// n - 1 as the game's 32-bit subtraction gives it, wrapping at the bottom.
inline i32 below(i32 n) { return static_cast<i32>(static_cast<u32>(n) - 1u); }
// last - first + 1, wrapping the same way.
inline u32 run_size(i32 first, i32 last) { return static_cast<u32>(last) - static_cast<u32>(first) + 1u; }

template <class S>
u32 section(Ctx<S>& k, u32 table, u32 i) {
    return k.r16(table + 2 * i);
}

// The first polygon at or after i that closes a group, n when none does
// before n.
template <class S>
u32 group_end(Ctx<S>& k, u32 polygons, u32 i, u32 n) {
    while (i < n && (k.r16(polygons + kPolygonSize * i + kPolygonFlags) & kGroupCloses) == 0) ++i;
    return i;
}
template <class S>
bool opens_group(Ctx<S>& k, u32 polygons, u32 i) {
    return polygons != 0 && (k.r16(polygons + kPolygonSize * i + kPolygonFlags) & kGroupOpens) != 0;
}
}  // namespace run_lookups

// 0x43D4D0: the lane-0 run of a placement's length index (clamped to the
// last length index): from the run table when its flag is set or there is
// no usable hint, else by a search out from the hint polygon. Answers
// last - first + 1, both words written; 0 with nothing written without a
// header or when the search finds nothing. A negative section count with the
// flag clear is refused.
template <class S>
u32 F_43d4d0(Ctx<S>& k, kit::Eax hint, kit::Ecx place, u32 first_at, u32 last_at) {
    using namespace run_lookups;
    const u32 lane = k.r32(place + kPlaceLane);
    const u32 table = k.r32(kSections + 4 * lane);
    i32 m = static_cast<std::int16_t>(k.r16(place + kPlaceLength));
    const i32 count = static_cast<i32>(k.r32(kLengthCount));
    const u32 header = k.r32(kHeaders + 4 * lane);
    if (header == 0) return 0;
    // A course without a length index (a count below 1) has no run to take:
    // the clamp below would make the index negative and send the run table
    // read before the table, so it is refused as the native lookup refuses it.
    if (count < 1) throw kit::error(k.x86, "course length domain is empty");
    if (m > count - 1) m = count - 1;
    const i32 n = static_cast<i32>(k.r32(header + kHeaderSections)), end = below(n);
    // A negative section count is a damaged course file: with the table flag
    // clear every hint would fall to the run table at a length index that
    // may lie before it, so the search is refused, as the native lookup
    // refuses it, before anything is written.
    const bool table_always = k.r8(kRunTableFlag) != 0;
    if (!table_always && n < 0) throw kit::error(k.x86, "negative course polygon count");
    const i32 u = static_cast<i32>(hint.value) < n ? static_cast<i32>(hint.value) : -1;
    i32 first, last;
    if (table_always || u == -1) {
        // A negative length index names no run table entry: the read would
        // fall before the table, so it is refused as the native lookup does.
        if (m < 0) throw kit::error(k.x86, "negative course range index");
        const u32 run = k.r32(kRunTables + 4 * lane) + 4 * static_cast<u32>(m);
        first = k.r16(run);
        last = k.r16(run + 2);
    } else {
        // A hint below -1 names no polygon: the search would read the section
        // table before its start, so it is refused as the native lookup does.
        if (u < 0) throw kit::error(k.x86, "invalid negative course hint");
        const auto at = [&](i32 i) { return static_cast<i32>(section(k, table, static_cast<u32>(i))); };
        const i32 g = static_cast<i32>(k.template call<kSection>(lane, static_cast<u32>(u)) & 0xFFFF);
        const auto lower = [&](i32& i) {
            while (i > 0 && at(i - 1) == m) --i;
        };
        const auto raise = [&](i32& i) {
            while (i < end && at(i + 1) == m) ++i;
        };
        if (g == m) {
            first = last = u;
            lower(first);
            raise(last);
        } else if (m >= 0 && g < m) {  // after the hint
            first = u + 1;
            while (first <= end && at(first) != m) ++first;
            if (first > end) return 0;
            last = first;
            raise(last);
        } else {  // at or before it
            last = u;
            while (last >= 0 && at(last) != m) --last;
            if (last < 0) return 0;
            first = last;
            lower(first);
        }
    }
    k.w32(first_at, static_cast<u32>(first));
    k.w32(last_at, static_cast<u32>(last));
    return run_size(first, last);
}

// 0x43D6E0: the branch run of a placement's length index, scanned from the
// start of the lane's section table; route codes 101 and 103 step over
// polygon groups. The plain scan's end test reads the u16 that straddles two
// entries (odd offset), as the game does. A section count above 0x7FFFFFFF
// is refused.
template <class S>
u32 F_43d6e0(Ctx<S>& k, kit::Eax place, u32 first_at, u32 last_at) {
    using namespace run_lookups;
    const u32 lane = k.r32(place + kPlaceLane);
    const u32 route = k.r32(place + kPlaceRoute);
    const i32 j = static_cast<std::int16_t>(k.r16(place + kPlaceLength));
    const u32 table = k.r32(kSections + 4 * lane), polygons = k.r32(kPolygons + 4 * lane);
    const u32 header = k.r32(kHeaders + 4 * lane);
    if (header == 0) return 0;
    // The count is the section table's length: one with its top bit set
    // would let the end scans below walk the address space (its n - 1
    // wraps to the top), so it is refused as the native lookup refuses it.
    const u32 count = k.r32(header + kHeaderSections);
    if (count > 0x7FFFFFFFu) throw kit::error(k.x86, "negative course record count");
    const i32 n = static_cast<i32>(count), end = below(n);
    const auto is = [&](i32 i) { return static_cast<i32>(section(k, table, static_cast<u32>(i))) == j; };
    i32 first = 0, last;
    if (route == kGroupedRoute || route == kGroupedRoute2) {
        while (first < n) {
            if (opens_group(k, polygons, static_cast<u32>(first)))
                first = static_cast<i32>(group_end(k, polygons, static_cast<u32>(first), static_cast<u32>(n)));
            if (first >= n || is(first)) break;  // a group that never closes matches nothing
            ++first;
        }
        last = first;
        while (last < end) {
            if (opens_group(k, polygons, static_cast<u32>(last))) {
                last = static_cast<i32>(group_end(k, polygons, static_cast<u32>(last), static_cast<u32>(n)));
                if (last >= n) break;
            }
            // A group that closes on the last polygon ends the run there: the
            // entry after it lies past the section count, no polygon's.
            if (last >= end || !is(last + 1)) break;
            ++last;
        }
    } else {
        while (first < n && !is(first)) ++first;
        if (n < 1) first = 0;
        last = first;
        while (last < end && static_cast<i32>(k.r16(table + 2 * static_cast<u32>(last) + 1)) == j) ++last;
    }
    k.w32(first_at, static_cast<u32>(first));
    k.w32(last_at, static_cast<u32>(last));
    return run_size(first, last);
}

// 0x44BEF0: the area angles of a lane: lane 0's own, or the branch lanes'.
template <class S>
u32 F_44bef0(Ctx<S>&, u32 lane) {
    return lane == 0 ? run_lookups::kLane0Angles : run_lookups::kBranchAngles;
}

// 0x43E3B0: the road info of a placement: the run's corners through the
// lane's matrix, their mean, the heading of the first polygon (only the low
// 16 bits of its angle sum count), its world normal and the cross span.
// 0 with the centre zeroed when there is no run or no polygon table.
template <class S>
u32 F_43e3b0(Ctx<S>& k, u32 info, u32 place, u32 hint) {
    using namespace run_lookups;
    for (const u32 o : {0u, 4u, 8u}) k.w32(info + kInfoCentre + o, 0);
    const u32 lane = k.r32(place + kPlaceLane);
    const u32 count = lane == 0 ? k.template call<kLane0Run>(kit::Eax{hint}, kit::Ecx{place}, info + kInfoFirst, info + kInfoLast)
                                : k.template call<kBranchRun>(kit::Eax{place}, info + kInfoFirst, info + kInfoLast);
    const u32 polygons = k.r32(kPolygons + 4 * lane);
    if (static_cast<i32>(count) <= 0 || polygons == 0) return 0;
    k.template call<kPushLoad>(k.external(kLaneMatrix, lane));
    const u32 first = k.r32(info + kInfoFirst), last = k.r32(info + kInfoLast);
    Locals corners(k.c, 48);
    const u32 v0 = corners.at(0), v3 = corners.at(12), v1 = corners.at(24), v2 = corners.at(36);
    const u32 p = polygons + kPolygonSize * first, q = polygons + kPolygonSize * last;
    for (const u32 o : {0u, 4u, 8u}) {
        k.w32(v0 + o, k.r32(p + o));
        k.w32(v3 + o, k.r32(p + 36 + o));
        k.w32(v1 + o, k.r32(q + 12 + o));
        k.w32(v2 + o, k.r32(q + 24 + o));
    }
    k.template call<kPoint>(info + kInfoA, v0);
    k.template call<kPoint>(info + kInfoB, v1);
    k.template call<kPoint>(info + kInfoD, v2);
    k.template call<kPoint>(info + kInfoC, v3);
    for (const u32 corner : {kInfoA, kInfoB, kInfoD, kInfoC}) k.template call<kAdd>(info + kInfoCentre, info + corner);
    k.template call<kScale>(info + kInfoCentre, info + kInfoCentre, kQuarterBits);
    const u32 e = k.template call<kHeading>(first, lane);
    const X87 units = static_cast<i32>(static_cast<std::int16_t>(e & 0xFFFF));
    k.wf(info + kInfoHeading, (units * X87(k.rf(kAngleRadians))).stored());
    k.wf(info + kInfoSpan, static_cast<float>(k.template call_st0<kDistance>(info + kInfoC, info + kInfoD)));
    k.external(kWorldNormal, first, lane, info + kInfoNormal);
    k.template call<kPop>();
    return 1;
}

// 0x49F3A0: adds the current stage's x and y offsets to the position when
// the switch is set; z stays. Answers the position (ecx 16 x the stage
// key), or without the switch the stage key (ecx 0).
template <class S>
u32 F_49f3a0(Ctx<S>& k, u32 position, u32 offset) {
    using namespace run_lookups;
    const u32 stage = k.external(kStageCourse);
    if (offset == 0) {
        k.c.ecx = 0;
        return stage;
    }
    const u32 row = kStageOffsets + kStageOffsetSize * stage;
    k.wf(position, (X87(k.rf(row)) + X87(k.rf(position))).stored());
    k.wf(position + 4, (X87(k.rf(row + 4)) + X87(k.rf(position + 4))).stored());
    k.c.ecx = kStageOffsetSize * stage;
    return position;
}

// 0x44C190: the course start point: the midpoint of corners C and D of the
// first run of lane 0 (their sum rounded to a single before it is halved),
// then the stage offset. Without collision data the road info leaves the
// frame's corners as they were and their midpoint is taken all the same, as
// the game does.
template <class S>
u32 F_44c190(Ctx<S>& k, u32 position, u32 offset) {
    using namespace run_lookups;
    Locals frame(k.c, 88 + 16);
    const u32 info = frame.at(0), place = frame.at(88);
    k.w32(place + kPlaceLane, 0);
    k.w32(place + kPlaceRoute, 0);
    k.w16(place + kPlaceLength, 0);
    k.template call<kRoadInfo>(info, place, 0xFFFFFFFFu);
    const X87 half = k.rf(kHalf);
    for (const u32 o : {0u, 4u, 8u}) {
        const float sum = (X87(k.rf(info + kInfoD + o)) + X87(k.rf(info + kInfoC + o))).stored();
        k.wf(position + o, (X87(sum) * half).stored());
    }
    return k.template call<kStageOffset>(position, offset);
}

}  // namespace vlrx86::body
