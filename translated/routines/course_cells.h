// The course's collision grid cell of a lane-space point, the history of the
// lanes that answered the ground query with the lane it predicts, and the
// plane heights over a course triangle and quad (SSE single precision).
#pragma once

#include <cstdint>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

namespace cells {
inline constexpr u32 kGridOffset = 0x599420;  // 3072.0: the grid's half width
inline constexpr i32 kCell = 24, kLastCell = 255;
inline constexpr u32 kHistory = 0x7801A8, kHistoryIndex = 0x780240, kPredicted = 0x78023C;
inline constexpr u32 kHistorySlots = 16, kCountedSlots = 15;
inline constexpr u32 kSubtractFrom = 0x40EF70, kCross = 0x40EFF0, kTrianglePlane = 0x43CC90;
inline constexpr u32 kSplit = 0x619A34;  // 0.0: the quad's diagonal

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
    k.external(kSubtractFrom, v1, v0);
    k.external(kSubtractFrom, v2, v0);
    k.external(kCross, n, v1, v2);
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

}  // namespace vlrx86::body
