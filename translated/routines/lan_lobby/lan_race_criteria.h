// The race criteria record (fourteen words, -1 meaning any) as the LAN code
// fills it from the frontend's option indices (0: nothing chosen); the one
// conversion of the query's record and of the network object's fixed one.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

namespace lancrit {
inline constexpr u32 kIndices = 0x8360D8, kAny = 0xFFFFFFFF;

// A word outside its choices leaves its field as it was; the course word of
// the sets 2 to 4 is counted over all sets and then lowered by the set's
// first number, so a choice outside the set lowers the old word.
template <class S>
void race_criteria(kit::Ctx<S>& k, u32 r) {
    const auto index = [&](u32 i) { return k.r32(kIndices + 4 * i); };
    // 0 any, 1 and 2 the first two choices.
    const auto three = [&](u32 field, u32 v) {
        if (v <= 2) k.w32(r + field, v - 1);
    };
    // Below `limit`: 0 any, k the value k - `shift`.
    const auto ranged = [&](u32 field, u32 v, u32 limit, u32 shift) {
        if (v < limit) k.w32(r + field, v == 0 ? kAny : v - shift);
    };
    k.w32(r, 1);
    three(4, index(0));
    ranged(8, index(1), 26, 0);
    ranged(12, index(3), 7, 1);
    ranged(16, index(2), 6, 1);
    const u32 set = index(4), c = index(5);
    switch (set) {
        case 0:
            k.w32(r + 20, kAny);
            k.w32(r + 24, kAny);
            break;
        case 1:
            k.w32(r + 20, 0);
            three(24, c);
            break;
        case 2:
        case 3:
        case 4: {
            static constexpr u32 kFirst[5] = {0, 0, 2, 22, 26}, kSize[5] = {0, 0, 20, 4, 3};
            k.w32(r + 20, set - 1);
            if (c == 0)
                k.w32(r + 24, kAny);
            else if (c <= kSize[set])
                k.w32(r + 24, c - 1 + kFirst[set]);
            k.w32(r + 24, k.r32(r + 24) - kFirst[set]);
            break;
        }
        default: break;
    }
    k.w32(r + 28, kAny);
    ranged(32, index(7), 6, 1);
    const u32 e = index(6);
    if (e == 0) k.w32(r + 36, kAny);
    if (e == 2 || e == 3) k.w32(r + 36, e - 2);
    three(40, index(8));
    k.w32(r + 44, kAny);
    k.w32(r + 52, kAny);
    three(48, index(9));
}
}  // namespace lancrit

}  // namespace vlrx86::body
