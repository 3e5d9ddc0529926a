// The LAN code's UTF-8 reader: one character at a time from a byte cursor.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

// 0x48FF50 (cdecl): the next character of the text at the cursor, the
// cursor moved past it. A byte that does not continue a sequence ends it
// with '?' and is read again by the next call; nothing else is checked.
template <class S>
u32 F_48ff50(Ctx<S>& k, u32 cursor) {
    u32 at = k.r32(cursor);
    const u32 lead = k.r8(at++);
    k.w32(cursor, at);
    if (lead < 0x80) return lead;
    const u32 n = static_cast<u32>(std::countl_one(static_cast<u8>(lead)));
    u32 value = lead & (0xFFu >> n);
    if (n == 1) return value;
    for (u32 i = 1; i < n; ++i) {
        const u32 c = k.r8(at++);
        k.w32(cursor, at);
        if ((c & 0xC0) != 0x80) {
            k.w32(cursor, at - 1);
            return 0x3F;
        }
        value = (value << 6) | (c & 0x3F);
    }
    return value;
}

}  // namespace vlrx86::body
