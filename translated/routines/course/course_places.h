// A course place against the road tables: whether its stage key is still the
// key of its area, the road table block of an area and index, a point carried
// by an area's matrix, and where a world point falls along the road segment
// from the place's section to the next (0 to 1).
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

namespace places {
inline constexpr u32 kAreaKey = 0x44BDD0, kStageNumber = 0x44BE00, kStageKey = 0x450560;
inline constexpr u32 kAreaMatrix0 = 0x44BEA0, kAreaMatrix1 = 0x44BEC0;
inline constexpr u32 kPushLoad = 0x409F90, kPoint = 0x40A7D0, kPop = 0x40A010, kDot = 0x40EFD0;
inline constexpr u32 kAdvance = 0x46FE70, kDecode = 0x46FFC0;
inline constexpr u32 kIsCurrent = 0x458410, kBlockOf = 0x470210, kAreaPoint = 0x456290;
inline constexpr u32 kUnit = 0x62806C;

// Road table blocks: area 0's first six, then one fixed block; area 1's unbounded.
inline constexpr u32 kArea0Blocks = 0x804480, kArea0Stride = 24864, kArea0Last = 0x80FB10;
inline constexpr u32 kArea1Blocks = 0x80A670, kArea1Stride = 21648;
inline constexpr u32 kBlockTag = 0x4F53, kSampleSize = 6, kSamples = 4;

// Course place: type, route code, section (s16), road-table index (u8), stage key.
inline constexpr u32 kType = 0, kRoute = 4, kSection = 8, kBlockIndex = 10, kKey = 12, kPlaceSize = 16;
inline constexpr u32 kDecodedSize = 20;

// The key a place of this type must hold to be current.
template <class S>
u32 current_key(Ctx<S>& k, u32 type) {
    if (type == 0) return k.external(kAreaKey);
    return k.external(kStageKey, k.external(kStageNumber));
}
inline u32 sample(u32 block, i32 section) { return block + kSamples + kSampleSize * static_cast<u32>(section); }
}  // namespace places

// 0x456290: a point carried in place by area matrix 1 (selector not 0) or 0.
// EAX is left as the matrix pop leaves it.
template <class S>
void F_456290(Ctx<S>& k, kit::Eax selector, kit::Esi point) {
    using namespace places;
    const u32 p = point;
    k.external(kPushLoad, k.external(static_cast<u32>(selector) != 0 ? kAreaMatrix1 : kAreaMatrix0));
    k.external(kPoint, p, p);
    k.external(kPop);
}

// 0x458410: 1 while a place's stage key is the current key of its area.
template <class S>
u32 F_458410(Ctx<S>& k, u32 place) {
    using namespace places;
    return k.r32(place + kKey) == current_key(k, k.r32(place + kType)) ? 1u : 0u;
}

// 0x458460: the fraction, clamped to 0 to 1, of a world point along the road
// segment from the place's section to the next. A stale place, a missing
// block or a place that cannot advance gives 0; two equal samples give the
// quotient's NaN, which no clamp catches.
template <class S>
kit::Xmm0 F_458460(Ctx<S>& k, kit::Eax course_place, kit::Edi world_point) {
    using namespace places;
    using velora::driving::X87;
    const u32 x = world_point;
    kit::Locals v(k.c, kPlaceSize + 2 * kDecodedSize + 2 * 12);
    const u32 l = v.at(0), s1 = v.at(kPlaceSize), s2 = v.at(kPlaceSize + kDecodedSize),
              g = v.at(kPlaceSize + 2 * kDecodedSize), h = g + 12;
    for (u32 i = 0; i < kPlaceSize; i += 4) k.w32(l + i, k.r32(course_place + i));
    if (k.r32(l + kKey) != current_key(k, k.r32(l + kType))) return {0.0f};
    const u32 first = k.template call<kBlockOf>(k.r32(l + kType), 0.0f, static_cast<u32>(k.r8(l + kBlockIndex)));
    if (k.r16(first) != kBlockTag) return {0.0f};
    k.external(kDecode, sample(first, static_cast<std::int16_t>(k.r16(l + kSection))), s1);
    k.external(kPushLoad, k.external(k.r32(l + kRoute) != 0 ? kAreaMatrix1 : kAreaMatrix0));
    k.external(kPoint, s1, s1);
    k.external(kPop);
    if (k.external(kAdvance, l, 1u) == 0) return {0.0f};
    if (k.template call<kIsCurrent>(l) == 0) return {0.0f};
    const u32 second = k.template call<kBlockOf>(k.r32(l + kType), 0.0f, static_cast<u32>(k.r8(l + kBlockIndex)));
    if (k.r16(second) != kBlockTag) return {0.0f};
    k.external(kDecode, sample(second, static_cast<std::int16_t>(k.r16(l + kSection))), s2);
    k.template call<kAreaPoint>(kit::Eax{k.r32(l + kRoute)}, kit::Esi{s2});
    for (const u32 o : {0u, 8u, 4u}) k.wf(g + o, (X87(k.rf(s2 + o)) - X87(k.rf(s1 + o))).stored());
    const X87 gx(k.rf(g)), gy(k.rf(g + 4)), gz(k.rf(g + 8));
    const X87 n = (gz * gz + gy * gy) + gx * gx;
    for (const u32 o : {0u, 4u, 8u}) k.wf(h + o, (X87(k.rf(x + o)) - X87(k.rf(s1 + o))).stored());
    const float f = (X87(k.external_st0(kDot, g, h)) / n).stored();
    if (f >= k.rf(kUnit)) return {k.rf(kUnit)};
    if (f < 0.0f) return {0.0f};
    return {f};
}

// 0x470210: the road table block of an area (0 or not) and an index; the
// second word is not read. Neither index is bounded but area 0's above 5.
template <class S>
u32 F_470210(Ctx<S>&, u32 area, u32, u32 index) {
    using namespace places;
    const i32 b = static_cast<i32>(index);
    if (area != 0) return kArea1Blocks + kArea1Stride * index;
    if (b > 5) return kArea0Last;
    return kArea0Blocks + kArea0Stride * index;
}

}  // namespace vlrx86::body
