// The course geometry of a race as the game's small course queries read it:
// the placement of a 3D position on the course, the world-space vertex
// normals and the world direction of a polygon, and two table accessors.
//
// The tables of course types 0 to 3 are reached through four-entry pointer
// tables in guest memory. The road height query 0x43ED20 and the area angles
// run within a set that holds them and leave one that does not; the matrix
// stack and the other race-area routines are answered outside.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;
using kit::Tail;

namespace course {
// Pointer tables, entry 4 x course type.
inline constexpr u32 kPolygonTables = 0x780110;  // 64-byte polygon records
inline constexpr u32 kNormalTables = 0x780120;   // 48-byte vertex normal records
inline constexpr u32 kHeaders = 0x780140;        // 64-byte course headers
inline constexpr u32 kLengthBases = 0x780208;    // values, not pointers
inline constexpr u32 kLengthTables = 0x780228;   // u16 section number per polygon

inline constexpr u32 kPolygonSize = 64, kPolygonDirection = 0x3E;
inline constexpr u32 kNormalSize = 48;
inline constexpr u32 kHeaderPrimaryCount = 0x0C;
inline constexpr u32 kAngleUnits = 0x6282C0;  // radians to angle units

inline constexpr u32 kModePlane = 256;
inline constexpr u32 kNoPolygon = 0xFFFFFFFF;
inline constexpr u32 kNoRoadMask = 1;  // kind 0

// Place record (a car work holds one at +0x5C).
inline constexpr u32 kPlaceType = 0x0, kPlaceRoute = 0x4, kPlaceSection = 0x8, kPlaceStageKey = 0xC;
inline constexpr u32 kRouteBranch0 = 100, kRouteBranch1 = 101, kRouteNone = 0xFFFFFFFF;

// Callees outside the set.
inline constexpr u32 kMatrixPush = 0x409EF0, kMatrixPop = 0x40A010, kMatrixLoad = 0x40A170;
inline constexpr u32 kTransformDirection = 0x40A820;
inline constexpr u32 kRoadHeight = 0x43ED20;
inline constexpr u32 kAreaStageKey = 0x44BDD0, kAreaStageNumber = 0x44BE00;
inline constexpr u32 kAreaMatrix = 0x44BED0, kAreaAngles = 0x44BEF0;
inline constexpr u32 kStageLevel = 0x44C940, kStageKeyOf = 0x450560, kRouteOf = 0x451350;
// Within the set.
inline constexpr u32 kTruncate = 0x4493B0;
}  // namespace course

// 0x43F730: places a position on the course. Queries the road height at the
// hint type (4 stands for 1) on a copy of the position; a find of kind 0 or
// none leaves the place record zero and answers 0. Otherwise fills type,
// section, stage key and route code and answers 1.
template <class S>
u32 F_43f730(Ctx<S>& k, u32 position, u32 place, u32 hint) {
    Locals locals(k.c, 24);
    const u32 probe = locals.at(0), polygon = locals.at(12), road = locals.at(16), mask = locals.at(20);
    for (const u32 o : {0u, 4u, 8u}) k.w32(probe + o, k.r32(position + o));
    for (const u32 o : {0u, 4u, 8u, 12u}) k.w32(place + o, 0);
    const u32 type = hint == 4 ? 1 : hint;
    const u32 found = k.template call<course::kRoadHeight>(type, course::kModePlane, probe, polygon, road, mask);
    if (k.r32(mask) == course::kNoRoadMask) return 0;
    k.w32(place + course::kPlaceType, found);
    const u32 p = k.r32(polygon);
    const u32 section = p == course::kNoPolygon ? 0 : k.r16(k.r32(course::kLengthTables + 4 * found) + 2 * p);
    k.w16(place + course::kPlaceSection, section);
    if (found == 0) {
        k.w32(place + course::kPlaceStageKey, k.external(course::kAreaStageKey));
        k.w32(place + course::kPlaceRoute, 0);
        return 1;
    }
    const u32 key = k.external(course::kStageKeyOf, k.external(course::kAreaStageNumber));
    k.w32(place + course::kPlaceStageKey, key);
    const u32 branch = k.external(course::kRouteOf, k.external(course::kStageLevel, key));
    const u32 route = branch == 0 ? course::kRouteBranch0 : branch == 1 ? course::kRouteBranch1 : course::kRouteNone;
    k.w32(place + course::kPlaceRoute, route);
    return 1;
}

// 0x43D2D0: the four vertex normals of a polygon turned into world space by
// its area's matrix (rotation only). Ends by jumping to the matrix pop.
template <class S>
Tail F_43d2d0(Ctx<S>& k, u32 polygon, u32 type, u32 out0, u32 out1, u32 out2, u32 out3) {
    k.external(course::kMatrixPush);
    k.external(course::kMatrixLoad, k.external(course::kAreaMatrix, type));
    const u32 normals = k.r32(course::kNormalTables + 4 * type) + course::kNormalSize * polygon;
    k.external(course::kTransformDirection, out0, normals);
    k.external(course::kTransformDirection, out1, normals + 12);
    k.external(course::kTransformDirection, out2, normals + 24);
    k.external(course::kTransformDirection, out3, normals + 36);
    return k.jump_to(course::kMatrixPop);
}

// 0x43D340: a polygon's direction in world angle units: its area's yaw in
// angle units, truncated, plus the polygon's own direction. The sum is not
// cut to 16 bits. 0 when the type has no polygon table.
template <class S>
u32 F_43d340(Ctx<S>& k, u32 polygon, u32 type) {
    using X87 = velora::driving::X87;
    const u32 table = k.r32(course::kPolygonTables + 4 * type);
    if (table == 0) return 0;
    const u32 angles = k.template call<course::kAreaAngles>(type);
    const float yaw = (X87(k.rf(angles + 4)) * X87(k.rf(course::kAngleUnits))).stored();
    const u32 turned = k.template call_pops<course::kTruncate>(yaw);
    const auto own = static_cast<std::int16_t>(k.r16(table + course::kPolygonSize * polygon + course::kPolygonDirection));
    return turned + static_cast<u32>(static_cast<i32>(own));
}

// 0x43D4A0: the index of the last primary polygon (0 without a header); ECX
// the header pointer.
template <class S>
u32 F_43d4a0(Ctx<S>& k, u32 type) {
    const u32 header = k.r32(course::kHeaders + 4 * type);
    k.c.ecx = header;
    if (header == 0) return 0;
    return k.r32(header + course::kHeaderPrimaryCount) - 1;
}

// 0x43D4C0: the course-length base of a type, unchecked.
template <class S>
u32 F_43d4c0(Ctx<S>& k, u32 type) {
    return k.r32(course::kLengthBases + 4 * type);
}

}  // namespace vlrx86::body
