// The small routines at the head of the glow block: an object's index
// clamp and the round-up of a size to a power of two.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

// 0x414710: the object's i32 at +208, cleared when outside 0 ... 10.
template <class S>
i32 F_414710(Ctx<S>& k, u32 self) {
    i32 index = static_cast<i32>(k.r32(self + 208));
    if (index < 0 || index > 10) {
        k.w32(self + 208, 0);
        index = 0;
    }
    return index;
}

// 0x414730: n up to 2 as it is, else the next power of two from 4 to 512,
// and 1024 for anything above 512.
template <class S>
u32 F_414730(Ctx<S>&, kit::Eax size) {
    const u32 n = size;
    if (n <= 2) return n;
    for (u32 p = 4; p <= 512; p <<= 1)
        if (n <= p) return p;
    return 1024;
}

}  // namespace vlrx86::body
