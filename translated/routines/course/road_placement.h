// Road positions of the race event classes turned into geometry: the point
// on the road surface (and the road's up vector) at a road point, lateral
// fraction and route; a course object placed there in the road's frame; the
// two table accessors of that code; and the request manager's tests of
// whether the player car lies inside a band across the road.
#pragma once

#include <cstdint>

#include "translated/routines/events/course_events.h"

namespace vlrx86::body {

namespace road {
// ---- Road position record (in ecx) -----------------------------------------------------
inline constexpr u32 kLateral = 0, kRoadPoint = 4, kRoute = 12, kPlaceType = 16, kPlacedWord = 28;
// ---- Route tables ----------------------------------------------------------------------------
inline constexpr u32 kSectionTables = 0x780110, kVectorTables = 0x780120, kSectionSize = 64, kVectorSize = 48;
inline constexpr u32 kPoint2 = 24, kPoint3 = 36;
// ---- Game data ---------------------------------------------------------------------------------
inline constexpr u32 kForkThreshold = 0x628064, kForkScale = 0x6280B0, kOne = 0x62806C, kTypeValues = 0x5EA1F0,
                     kModelEntries = 0x5E8A88, kModelEntrySize = 60, kModelWords = 0x5E99E8, kBandHalfWidth = 0x62813C;
inline constexpr u32 kRaceAreaPointer = 0x7D3188, kAreaStage = 0x14;
// ---- Services ----------------------------------------------------------------------------------
inline constexpr u32 kStageGate = 0x44F0F0, kStageWindow = 0x44DDC0, kSectionQuery = 0x43D920,
                     kRunGeometry = 0x43E570, kPolygonCorners = 0x43D1D0, kRoadSide = 0x479A70,
                     kMatrixChoice = 0x44BED0, kMatrixPushLoad = 0x409F90, kIntoFrame = 0x40A840,
                     kMatrixPop = 0x40A010;
inline constexpr u32 kBlend = 0x40F180, kScale = 0x40F050, kAdd = 0x40EF10, kSub = 0x40EFA0, kCross = 0x40EFF0,
                     kUnitLength = 0x40EEB0, kUnit = 0x40EF00, kAngles = 0x449640, kRoadPlace = 0x520C30;
inline constexpr u32 kNoWindow = 0xFFFFFFFF;
// ---- Course object record ----------------------------------------------------------------------
inline constexpr u32 kObjAngles = 12, kObjTypeValue = 24, kObjCode = 28, kObjSubcode = 32, kObjParam = 36;
// ---- Road band ----------------------------------------------------------------------------------
inline constexpr u32 kCarPosition = 0x14;
inline constexpr u32 kBandFirst = 0x00, kBandEnd = 0x02, kLowStart = 0x10, kLowEnd = 0x14, kHighStart = 0x18,
                     kHighEnd = 0x1C;
inline constexpr u32 kEntrySize = 8, kEntryCentre = 4;
}  // namespace road

// The stage number of the current race area.
template <class S>
u32 current_stage(Ctx<S>& k) {
    return k.r32(k.r32(k.r32(road::kRaceAreaPointer) + road::kAreaStage));
}

// 0x5209A0: the point on the road at a road position, blended across the
// section between its two road edges (inside a fork window the fraction
// picks the branch), and the road's up vector there when asked for.
template <class S>
void F_5209a0(Ctx<S>& k, u32 self, u32 out_p, u32 out_up) {
    using namespace road;
    using X87 = velora::driving::X87;
    u32 r = k.r32(self + kRoute) != 0 ? 1 : 0;
    if (k.r32(kSectionTables + 4 * r) == 0) {
        for (u32 i = 0; i < 3; ++i) k.wf(out_p + 4 * i, 0.0f);
        if (out_up != 0) {
            k.wf(out_up, 0.0f);
            k.wf(out_up + 4, k.rf(kOne));
            k.wf(out_up + 8, 0.0f);
        }
        return;
    }
    float x = k.rf(self + kLateral);
    u32 w = kNoWindow;
    const u32 s = current_stage(k);
    const u32 point = k.r16(self + kRoadPoint);
    if (k.external(kStageGate, s, point) != 0) {
        if (x > k.rf(kForkThreshold)) {
            w = k.external(kStageWindow, s, point);
            x = (X87(x) * X87(k.rf(kForkScale)) - X87(k.rf(kOne))).stored();
        } else {
            x = (X87(x) * X87(k.rf(kForkScale))).stored();
        }
    }
    // The query's course position {route, 0, road point}; it may move the
    // route, and the tables are read for the route it leaves.
    kit::Locals locals(k.c, 20);
    const u32 a = locals.at(0), b = locals.at(4), where = locals.at(8);
    k.w32(where, r);
    k.w32(where + 4, 0);
    k.w16(where + 8, point);
    k.external(kSectionQuery, a, b, where, w);
    r = k.r32(where);
    const float rest = (X87(k.rf(kOne)) - X87(x)).stored();
    const u32 sections = k.r32(kSectionTables + 4 * r);
    k.external(kBlend, out_p, sections + kSectionSize * k.r32(b) + kPoint2, x,
               sections + kSectionSize * k.r32(a) + kPoint3, rest);
    if (out_up == 0) return;
    const u32 vectors = k.r32(kVectorTables + 4 * r);
    k.external(kBlend, out_up, vectors + kVectorSize * k.r32(b) + kPoint2, x, vectors + kVectorSize * k.r32(a) + kPoint3,
               rest);
    k.external(kUnit, out_up);
}

// The display codes of a placed thing by its type: code, subcode, param.
struct PlaceCodes {
    u32 code, subcode, param;
};
inline PlaceCodes place_codes(i32 t) {
    switch (t) {
        case 2:
        case 3: return {6, 5, 20};
        case 4: return {7, 6, 20};
        case 5:
        case 8: return {2, 1, 0};
        case 6: return {11, 9, 20};
        case 7: return {10, 8, 0};
        case 9: return {13, 11, 0};
        case 10:
        case 14: return {14, 12, 0};
        default: return {2, 1, 20};
    }
}

// 0x520E60: a course object placed at a road position: lifted off the road
// along its up vector, turned to the frame of the road section there, and
// given its type's display codes.
template <class S>
void F_520e60(Ctx<S>& k, u32 self, u32 object) {
    using namespace road;
    // The routine keeps its vectors in a 16-byte aligned frame.
    kit::Locals locals(k.c, 0x150);
    const u32 base = (locals.at(0) + 15) & ~15u;
    const u32 p = base, v = base + 0x10, g = base + 0x20, query = base + 0x80, m03 = base + 0x90, m12 = base + 0xA0,
              m01 = base + 0xB0, m32 = base + 0xC0, across = base + 0xD0, along = base + 0xE0, up = base + 0xF0,
              matrix = base + 0x100;
    k.c.ecx = self;
    k.external_pops(kRoadPlace, p, v);
    k.external(kScale, v, v, 0.6f);
    k.external(kAdd, p, v);
    k.w32(query, 0);
    k.w32(query + 4, 0);
    k.w16(query + 8, k.r16(self + kRoadPoint));
    k.external(kRunGeometry, g, query, kNoWindow);
    const u32 c0 = g + 36, c1 = g + 48, c3 = g + 60, c2 = g + 72;
    k.external(kBlend, m03, c0, 0.5f, c3, 0.5f);
    k.external(kBlend, m12, c1, 0.5f, c2, 0.5f);
    k.external(kBlend, m01, c0, 0.5f, c1, 0.5f);
    k.external(kBlend, m32, c3, 0.5f, c2, 0.5f);
    k.external(kSub, across, m12, m03);
    k.external_st0(kUnitLength, across);
    k.external(kSub, along, m32, m01);
    k.external_st0(kUnitLength, along);
    k.external(kCross, up, along, across);
    for (u32 row = 0; row < 3; ++row) {
        const u32 from = row == 0 ? across : row == 1 ? up : along;
        for (u32 i = 0; i < 3; ++i) k.w32(matrix + 16 * row + 4 * i, k.r32(from + 4 * i));
    }
    k.external(kAngles, object + kObjAngles, matrix);
    const i32 t = static_cast<i32>(k.r32(self + kPlaceType));
    const PlaceCodes codes = place_codes(t);
    for (u32 i = 0; i < 3; ++i) k.w32(object + 4 * i, k.r32(p + 4 * i));
    k.w32(object + kObjTypeValue, k.r32(kTypeValues + 4 * static_cast<u32>(t)));
    k.w32(object + kObjCode, codes.code);
    k.w32(object + kObjSubcode, codes.subcode);
    k.w32(object + kObjParam, codes.param);
    if (t == 9)
        for (u32 i = 0; i < 3; ++i) k.wf(object + kObjAngles + 4 * i, 0.0f);
    k.w32(self + kPlacedWord, 0);
}

// 0x520950: entry n (a signed byte) of the 60-byte model table.
template <class S>
u32 F_520950(Ctx<S>&, u32 n) {
    return road::kModelEntries + road::kModelEntrySize * static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(n & 0xFF)));
}

// 0x520990: word n of the model word table.
template <class S>
u32 F_520990(Ctx<S>& k, u32 n) {
    return k.r32(road::kModelWords + 4 * n);
}

// The fraction of the player car across the line between the fourth corner
// of section a and the third of section b at its course position: 0 at the
// first, 1 at the second.
template <class S>
float band_fraction(Ctx<S>& k, u32 car, u32 window) {
    using namespace road;
    using X87 = velora::driving::X87;
    kit::Locals locals(k.c, 48);
    const u32 a = locals.at(0), b = locals.at(4), scratch = locals.at(8), pa = locals.at(20), pb = locals.at(32);
    k.external(kSectionQuery, a, b, car + reqm::kCarCoursePosition, window);
    k.external(kPolygonCorners, k.r32(a), 0u, scratch, scratch, scratch, pa);
    k.external(kPolygonCorners, k.r32(b), 0u, scratch, scratch, pb, scratch);
    k.external(kSub, scratch, pb, pa);
    const auto f = [&](u32 at) { return X87(k.rf(at)); };
    const u32 pos = car + kCarPosition;
    const X87 dot = X87(((f(pos + 8) - f(pa + 8)) * f(scratch + 8)) + ((f(pos + 4) - f(pa + 4)) * f(scratch + 4))) +
                    ((f(pos) - f(pa)) * f(scratch));
    const X87 len2 = X87((f(scratch + 8) * f(scratch + 8)) + (f(scratch + 4) * f(scratch + 4))) + (f(scratch) * f(scratch));
    return (dot / len2).stored();
}

// 0x505510: 1 when the player car lies strictly between the two fractions
// across the road; inside a fork window the car's side of the fork picks
// the window of the section query.
template <class S>
u32 F_505510(Ctx<S>& k, u32 self, float lo, float hi) {
    using namespace road;
    const u32 car = k.r32(self + reqm::kPlayerWork);
    // Without a player car there is nothing on the road to test.
    if (car == 0) return 0;
    u32 w = kNoWindow;
    if (k.external(kStageGate, current_stage(k), static_cast<u32>(k.r16(car + reqm::kCarRoadPoint))) != 0) {
        kit::Locals locals(k.c, 12);
        const u32 v = locals.at(0);
        k.external(kMatrixPushLoad, k.external(kMatrixChoice, 0u));
        k.external(kIntoFrame, v, car + kCarPosition);
        k.external(kMatrixPop);
        if (k.external(kRoadSide, v, car + reqm::kCarCoursePosition, 0u, 3u) == 0)
            w = k.external(kStageWindow, current_stage(k), static_cast<u32>(k.r16(car + reqm::kCarRoadPoint)));
    }
    const float t = band_fraction(k, car, w);
    return lo < t && t < hi ? 1 : 0;
}

// 0x5056B0: 1 when the player car is inside the band's stretch of road
// points and strictly between its bounds across the road: bounds
// interpolated over the stretch, or a table's centre per road point (the
// entry's tag written to `out` when given).
template <class S>
u32 F_5056b0(Ctx<S>& k, u32 self, u32 band, u32 table, u32 count, u32 out) {
    using namespace road;
    using X87 = velora::driving::X87;
    const u32 car = k.r32(self + reqm::kPlayerWork);
    if (car == 0) return 0;
    const i32 p = static_cast<std::int16_t>(k.r16(car + reqm::kCarRoadPoint));
    const i32 first = static_cast<std::int16_t>(k.r16(band + kBandFirst));
    const i32 end = static_cast<std::int16_t>(k.r16(band + kBandEnd));
    if (p < first || p >= end) return 0;
    // A table without entries has no entry to read: nothing is inside it.
    if (table != 0 && static_cast<i32>(count) <= 0) return 0;
    const float t = band_fraction(k, car, kNoWindow);
    float lo, hi;
    if (table == 0) {
        const X87 span(end - first), off(p - first);
        lo = (off * ((X87(k.rf(band + kLowEnd)) - X87(k.rf(band + kLowStart))) / span) + X87(k.rf(band + kLowStart)))
                 .stored();
        hi = (off * ((X87(k.rf(band + kHighEnd)) - X87(k.rf(band + kHighStart))) / span) + X87(k.rf(band + kHighStart)))
                 .stored();
    } else {
        i32 index = p - first;
        if (index >= static_cast<i32>(count)) index = static_cast<i32>(count) - 1;
        const u32 e = table + kEntrySize * static_cast<u32>(index);
        const X87 centre(k.rf(e + kEntryCentre)), half(k.rf(kBandHalfWidth));
        lo = (centre - half).stored();
        hi = (centre + half).stored();
        if (out != 0) k.w32(out, k.r32(e));
    }
    return lo < t && t < hi ? 1 : 0;
}

}  // namespace vlrx86::body
