// The network library's typed values (ranged integers read back, the typed
// 32-bit read, the value-type names of a tag report), its shared random
// source and its small records: the 8-byte identifier, the request service
// objects and the one-word accessors.
#pragma once

#include "translated/routines/netlib/netlib_base.h"

namespace vlrx86::body {

// A log entry that is no assertion: the site, its suffix text and format, and
// the format's words.
template <class S, class... W>
void lib_log(Ctx<S>& k, u32 w0, u32 w1, u32 line, u32 channel, u32 text, u32 format, W... words) {
    Locals record(k.c, 16);
    k.template method<0x523e40>(record.base, w0, w1, line, channel);
    k.template call<0x523fb0>(record.base, text, format, words...);
}

// ---- Typed values -------------------------------------------------------------

// The value-type names, indexed by the tag clamped to 0..21.
inline constexpr u32 kTypeNames[22] = {0x5EA4D4, 0x5EA4CC, 0x5EA4C4, 0x5EA4BC, 0x5EA4B4, 0x5EA4AC, 0x5EA4A4, 0x5EA49C,
                                       0x5EA494, 0x5EA48C, 0x5EA484, 0x5EA478, 0x5EA46C, 0x5EA464, 0x5EA45C, 0x5EA44C,
                                       0x5EA4DC, 0x5EA4DC, 0x5EA43C, 0x5EA434, 0x5EA428, 0x5EA418};

// 0x523410: copies the name of a tag's value type into a buffer; the number
// of characters copied (the name's length when the buffer has no room).
// The table stands in the routine's own frame, built on every call.
template <class S>
u32 F_523410(Ctx<S>& k, i32 tag, u32 buffer, u32 size) {
    Locals table(k.c, 4 * 22);
    for (u32 i = 0; i < 22; ++i) k.w32(table.at(4 * i), kTypeNames[i]);
    const u32 index = tag < 0 ? 0 : tag > 21 ? 21 : static_cast<u32>(tag);
    const u32 name = k.r32(table.at(4 * index));
    u32 length = 0;
    while (k.r8(name + length) != 0) ++length;
    if (size == 0) return length;
    const u32 n = std::min(length, size - 1);
    k.copy(buffer, name, n);
    k.w8(buffer + n, 0);
    return n;
}

// 0x523840: a ranged integer read back. With the header expected in a typed
// stream, the bounds the writer sent are read and compared with the
// caller's; the value is always read with the caller's bounds and clamped
// into them. AL: whether the value's bits were read.
template <class S>
Al F_523840(Ctx<S>& k, u32 self, u32 destination, u32 min, u32 max, u8 header) {
    lib_assert(k, min <= max, {0x5EA4E8, 0x5EA600, 266, 0x627E10, 0x5EA670});
    if (header != 0) {
        const bool tagged = (k.template method<0x523580>(self, 12u) & 0xFF) != 0;
        if (k.r8(self + kTyped) == 1) {
            Locals stored(k.c, 8);
            k.w32(stored.at(0), 0);
            k.w32(stored.at(4), 0);
            bool ok = tagged;
            ok = ok && (k.template method<0x523580>(self, 8u) & 0xFF) != 0;
            ok = ok && (k.template method<0x523300>(self, stored.at(0), 32u) & 0xFF) != 0;
            ok = ok && (k.template method<0x523580>(self, 8u) & 0xFF) != 0;
            ok = ok && (k.template method<0x523300>(self, stored.at(4), 32u) & 0xFF) != 0;
            const u32 low = k.r32(stored.at(0)), high = k.r32(stored.at(4));
            if (ok && (low != min || high != max))
                lib_log(k, 0x5EA4E8, 0x5EA600, 285, 0x5EA554, 0x5EA55C, 0x5EA5CC, min, max, low, high);
        }
    }
    const u32 width = max == min ? 0 : k.template call<0x525410>(max - min) + 1;
    k.w32(destination, 0);
    const u8 read = k.template method<0x523300>(self, destination, width) & 0xFF;
    const u32 value = k.r32(destination) + min;
    k.w32(destination, value);
    lib_assert(k, min <= value && value <= max, {0x5EA4E8, 0x5EA600, 305, 0x627E10, 0x5EA58C});
    k.w32(destination, value > max ? max : value < min ? min : value);
    return {read};
}

// 0x523690: a 32-bit value behind tag 8.
template <class S>
Al F_523690(Ctx<S>& k, u32 self, u32 destination) {
    if ((k.template method<0x523580>(self, 8u) & 0xFF) == 0) return {0};
    return {static_cast<u8>((k.template method<0x523300>(self, destination, 32u) & 0xFF) != 0 ? 1 : 0)};
}

// ---- Random source ------------------------------------------------------------

inline constexpr u32 kRandomWord = 0x85DEB8;
inline constexpr u32 kProviderWord = 0x85DED8;
inline constexpr u32 kRandomImport = 0x596004;
inline constexpr u32 kRegistryClosed = 16;

// 0x5241D0: the random source's clean-up.
template <class S>
void F_5241d0(Ctx<S>& k) {
    const u32 source = k.r32(kRandomWord);
    if (source == 0) return;
    k.template call<0x523200>(source);
    k.w32(kRandomWord, 0);
}

// 0x5242D0: the shared random source, made on first use with its clean-up
// registered (unless the registry is closed); 0 when the block was refused.
template <class S>
u32 F_5242d0(Ctx<S>& k) {
    if (const u32 source = k.r32(kRandomWord); source != 0) return source;
    const u32 block = k.external(kAllocEntry, 1u);
    const u32 source = block != 0 ? k.template method<0x570ac0>(block) : 0;
    k.w32(kRandomWord, source);
    // A registry whose block was refused has no list to join.
    const u32 registry = k.template call<0x438c60>();
    if (registry != 0 && k.r8(registry + kRegistryClosed) == 0) {
        const u32 list = registry + 4;
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x567c10>(list, 1u);
        k.w32(k.r32(list) + 4 * k.r32(list + 8), 0x5241D0);
        k.w32(list + 8, k.r32(list + 8) + 1);
    }
    return k.r32(kRandomWord);
}

// 0x534A70: the system's random bytes, asked with the provider word.
template <class S>
u32 F_534a70(Ctx<S>& k, u32 buffer, u32 count) {
    return k.indirect(k.r32(kRandomImport), true, k.r32(kProviderWord), count, buffer);
}

// 0x525A10: random bytes into a buffer; the system call's answer.
template <class S>
u32 F_525a10(Ctx<S>& k, u32 /*self*/, u32 buffer, u32 count) {
    return k.template call<0x534a70>(buffer, count);
}

// 0x525A30: a random 32-bit number from the last three of the four bytes
// drawn, the second byte the most significant: the first byte never enters
// it and the low byte is always 0, so a caller that keeps the low 16 bits
// (the mapping test's port) gets the fourth byte times 256. The system
// call's answer is not looked at.
template <class S>
u32 F_525a30(Ctx<S>& k, u32 /*self*/) {
    Locals word(k.c, 4);
    k.template call<0x534a70>(word.base, 4u);
    const u32 b1 = k.r8(word.at(1)), b2 = k.r8(word.at(2)), b3 = k.r8(word.at(3));
    return (b1 << 24) | (b2 << 16) | (b3 << 8);
}

// ---- Small records and accessors ----------------------------------------------

// 0x5240D0: identifier copy (the default fill first, as the game's
// constructor leaves it, then the source's two words).
template <class S>
u32 F_5240d0(Ctx<S>& k, u32 self, u32 source) {
    k.w32(self, 0x01010101);
    k.w32(self + 4, 0x01010101);
    k.w32(self, k.r32(source));
    k.w32(self + 4, k.r32(source + 4));
    return self;
}

// 0x524100: identifier equality, both words.
template <class S>
u32 F_524100(Ctx<S>& k, u32 self, u32 other) {
    if (k.r32(self) != k.r32(other)) return 0;
    return k.r32(self + 4) == k.r32(other + 4) ? 1 : 0;
}

// 0x52B200: request service, channel first.
template <class S>
u32 F_52b200(Ctx<S>& k, u32 self, u32 channel) {
    k.w32(self, channel);
    k.w32(self + 4, 0);
    return self;
}

// 0x52E2B0: request service, result word first.
template <class S>
u32 F_52e2b0(Ctx<S>& k, u32 self, u32 channel) {
    k.w32(self, 0);
    k.w32(self + 4, channel);
    return self;
}

// 0x52ABA0: request service, result word first and left as the block has it.
template <class S>
u32 F_52aba0(Ctx<S>& k, u32 self, u32 channel) {
    k.w32(self + 4, channel);
    return self;
}

// 0x525F20: the byte at +8 (a slot's sequence number).
template <class S>
Al F_525f20(Ctx<S>& k, u32 self, u8 value) {
    k.w8(self + 8, value);
    return {value};
}

// 0x525F30: the byte at +8 (a slot's sequence number, a message's kind).
template <class S>
Al F_525f30(Ctx<S>& k, u32 self) {
    return {k.r8(self + 8)};
}

// 0x564C90: the word at +8.
template <class S>
u32 F_564c90(Ctx<S>& k, u32 self) {
    return k.r32(self + 8);
}

// 0x524370: an endpoint's digest.
template <class S>
u32 F_524370(Ctx<S>& k, u32 self) {
    return k.r32(self + 0x1C);
}

// 0x564D90: an endpoint's tag.
template <class S>
u32 F_564d90(Ctx<S>& k, u32 self) {
    return k.r32(self + 0x24);
}

}  // namespace vlrx86::body
