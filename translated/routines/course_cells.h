// The course's collision grid cell of a lane-space point, and the history of
// the lanes that answered the ground query with the lane it predicts.
#pragma once

#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

namespace cells {
inline constexpr u32 kGridOffset = 0x599420;  // 3072.0: the grid's half width
inline constexpr i32 kCell = 24, kLastCell = 255;
inline constexpr u32 kHistory = 0x7801A8, kHistoryIndex = 0x780240, kPredicted = 0x78023C;
inline constexpr u32 kHistorySlots = 16, kCountedSlots = 15;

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

}  // namespace vlrx86::body
