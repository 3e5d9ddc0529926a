// The checks of a name typed for LAN play: the game's character map into
// a canonical form, then the banned-word search over the mapped name.
//
// The search's buffers hold 20 bytes of text and 32 of a word: a longer
// text or word is cut to them (19 and 31 characters) rather than copied
// past them.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;

namespace namecheck {
inline constexpr u32 kMapWord = 0x659928, kBannedList = 0x659890;
inline constexpr u32 kLowerCase = 0x58F5E4, kFind = 0x581000;
inline constexpr u32 kTextRoom = 20, kWordRoom = 32, kNameLimit = 17;
inline constexpr u32 kDropped = 0x2E, kSpace = 0x20;

// A NUL-terminated text copied into a buffer of `room` bytes, cut to it.
template <class S>
void copy_cut(Ctx<S>& k, u32 to, u32 from, u32 room) {
    for (u32 i = 0; i < room; ++i) {
        const u32 c = i + 1 == room ? 0u : k.r8(from + i);
        k.w8(to + i, c);
        if (c == 0) return;
    }
}
}  // namespace namecheck

// 0x48FD90 (source in ECX, destination in EDI): the name through the
// character map, at most `limit` characters; only the name's first space
// survives.
template <class S>
u32 F_48fd90(Ctx<S>& k, kit::Ecx source, kit::Edi destination, u32 limit) {
    using namespace namecheck;
    u32 at = source.value;
    const u32 to = destination.value;
    if (k.r8(at) == 0) {
        k.w8(to, 0);
        return 0;
    }
    const u32 map = k.r32(kMapWord);
    bool spaced = false;
    i32 count = 0;
    while (count < static_cast<i32>(limit)) {
        const u32 c = k.r8(at);
        if (c >= 32) {
            const u32 m = k.r8(map + (c - 32));
            if (m != kDropped && !(m == kSpace && spaced)) {
                k.w8(to + static_cast<u32>(count), m);
                ++count;
                if (m == kSpace) spaced = true;
            }
        }
        ++at;
        if (k.r8(at) == 0) break;
    }
    k.w8(to + static_cast<u32>(count), 0);
    return static_cast<u32>(count);
}

// 0x48FDF0: AL 1 when a word of the banned-word list (stored with every
// code raised by one) occurs anywhere in the lower-cased text.
template <class S>
Al F_48fdf0(Ctx<S>& k, u32 text) {
    using namespace namecheck;
    if (k.r32(kBannedList) == 0) return {0};
    kit::Locals buffers(k.c, kTextRoom + kWordRoom);
    const u32 lowered = buffers.at(0), word = buffers.at(kTextRoom);
    for (u32 slot = kBannedList;; slot += 4) {
        const u32 entry = k.r32(slot);
        if (entry == 0) return {0};
        if (k.r8(entry) == 0) continue;
        copy_cut(k, word, entry, kWordRoom);
        for (u32 i = 0; i < kWordRoom && k.r8(word + i) != 0; ++i) k.w8(word + i, k.r8(word + i) - 1);
        copy_cut(k, lowered, text, kTextRoom);
        k.external(kLowerCase, lowered);
        if (k.external(kFind, lowered, word) != 0) return {1};
    }
}

// 0x48FEA0: AL 1 when the name, mapped to at most 17 characters, holds no
// banned word.
template <class S>
Al F_48fea0(Ctx<S>& k, u32 name) {
    using namespace namecheck;
    kit::Locals mapped(k.c, kTextRoom);
    k.template call<0x48fd90>(kit::Ecx{name}, kit::Edi{mapped.base}, kNameLimit);
    const u32 banned = k.template call<0x48fdf0>(mapped.base) & 0xFF;
    return {static_cast<u8>(banned != 0 ? 0 : 1)};
}

}  // namespace vlrx86::body
