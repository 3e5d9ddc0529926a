// The length index of a course polygon on its collision lane, read from the
// lane's table of u16 indexes.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lanes {
inline constexpr u32 kSectionTables = 0x780228;  // u32 per lane: its u16 table, 0 when not loaded
}  // namespace lanes

// 0x401810: AX the length index of the polygon, the upper half of EAX the
// polygon word's; ECX the lane, EDX its table. Polygon -1 answers AX 0
// and reads nothing. A lane without a table reads low memory, which faults.
template <class S>
u32 F_401810(Ctx<S>& k, u32 lane, u32 polygon) {
    if (polygon == 0xFFFFFFFFu) return 0xFFFF0000u;
    const u32 table = k.r32(lanes::kSectionTables + 4 * lane);
    k.c.ecx = lane;
    k.c.edx = table;
    return (polygon & 0xFFFF0000u) | k.r16(table + 2 * polygon);
}

}  // namespace vlrx86::body
