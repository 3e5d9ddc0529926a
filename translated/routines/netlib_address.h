// The network library's address records: their tests and texts, the bounded
// buffer codec with the six-byte wire form and its hash, the address arrays
// and the endpoint's 25-byte wire form. One body per game routine,
// instantiated by every translation set that holds it.
#pragma once

#include "translated/routines/netlib_base.h"

namespace vlrx86::body {

inline constexpr u32 kInvalidAddress = 0xFF00FF00;
// The import word of the address-to-text call.
inline constexpr u32 kAddressTextImport = 0x596230;
inline constexpr u32 kPortFormat = 0x5EAAE4;
inline constexpr u32 kEndpointWireSize = 25;

// ---- Address records ----------------------------------------------------------

// 0x524E80: an invalid record with port 0.
template <class S>
u32 F_524e80(Ctx<S>& k, u32 self) {
    k.template method<0x524cd0>(self);
    k.w16(self + 4, 0);
    return self;
}

// 0x524DA0: the any-address 0.0.0.0 constructed at `result`.
template <class S>
u32 F_524da0(Ctx<S>& k, u32 result) {
    Locals local(k.c, 4);
    k.template method<0x534a20>(local.base);
    k.w32(local.base, 0);
    k.template method<0x534a20>(result);
    k.w32(result, k.r32(local.base));
    return result;
}

// 0x524D50: valid unless the address word is the invalid mark.
template <class S>
Al F_524d50(Ctx<S>& k, u32 self) {
    return {static_cast<u8>(k.r32(self) != kInvalidAddress)};
}

// 0x524D40: the two address words are equal.
template <class S>
u32 F_524d40(Ctx<S>& k, u32 self, u32 other) {
    return k.r32(self) == k.r32(other) ? 1 : 0;
}

// 0x524F00: the ports, then the addresses; two invalid records with one port
// are equal.
template <class S>
u32 F_524f00(Ctx<S>& k, u32 self, u32 other) {
    if (k.r16(self + 4) != k.r16(other + 4)) return 0;
    return k.template method<0x524d40>(self, other);
}

// 0x524F30: the port in AX; the rest of EAX stays as it came.
template <class S>
u32 F_524f30(Ctx<S>& k, u32 self) {
    return (k.c.eax & 0xFFFF0000u) | k.r16(self + 4);
}

// 0x534A30: the dotted text of the address word, cut to the buffer. A buffer
// of no bytes gets nothing and is not read back.
template <class S>
u32 F_534a30(Ctx<S>& k, u32 self, u32 buffer, u32 size) {
    if (size == 0) return 0;
    const u32 text = k.indirect(k.r32(kAddressTextImport), true, k.r32(self));
    if (text == 0) return 0;
    k.template call<0x431ba0>(buffer, text, size);
    u32 length = 0;
    while (length < size && k.r8(buffer + length) != 0) ++length;
    return length;
}

// 0x524D70: the text of a valid address; an invalid one leaves the buffer.
template <class S>
u32 F_524d70(Ctx<S>& k, u32 self, u32 buffer, u32 size) {
    if ((k.template method<0x524d50>(self) & 0xFF) == 0) return 0;
    return k.template method<0x534a30>(self, buffer, size);
}

// 0x525000: the address text, then the port text in the room left.
template <class S>
u32 F_525000(Ctx<S>& k, u32 self, u32 buffer, u32 size) {
    if (size == 0) return 0;
    const u32 m = k.template method<0x524d70>(self, buffer, size);
    const u32 rest = m <= size ? size - m : 0;
    const u32 n = k.template call<0x432360>(buffer + m, rest, kPortFormat, static_cast<u32>(k.r16(self + 4)));
    return m + n;
}

// ---- Bounded buffer codec -----------------------------------------------------

// The codec's range test: the position lies inside the buffer and the count
// fits after it. The game reads the assertion byte at the first test and does
// nothing with it.
template <class S>
bool codec_fits(Ctx<S>& k, u32 size, u32 position, u32 count) {
    if (position >= size) {
        (void)k.r8(kAssertRetry);
        return false;
    }
    return count <= size - position;
}

// 0x525AD0: count bytes from source at buffer + position; a null buffer
// measures only.
template <class S>
Al F_525ad0(Ctx<S>& k, u32 buffer, u32 size, u32 position, u32 next, u32 source, u32 count) {
    k.w32(next, position);
    if (!codec_fits(k, size, position, count)) return {0};
    if (buffer != 0) k.copy(buffer + position, source, count);
    k.w32(next, position + count);
    return {1};
}

// 0x525B30: count bytes at buffer + position into destination.
template <class S>
Al F_525b30(Ctx<S>& k, u32 buffer, u32 size, u32 position, u32 next, u32 destination, u32 count) {
    k.w32(next, position);
    if (!codec_fits(k, size, position, count)) return {0};
    if (buffer != 0) k.copy(destination, buffer + position, count);
    k.w32(next, position + count);
    return {1};
}

// 0x525A60: the position moved on by count when the bytes fit.
template <class S>
Al F_525a60(Ctx<S>& k, u32, u32 size, u32 position, u32 next, u32 count) {
    k.w32(next, position);
    if (!codec_fits(k, size, position, count)) return {0};
    k.w32(next, position + count);
    return {1};
}

// 0x525AA0: the position moved back by count.
template <class S>
Al F_525aa0(Ctx<S>& k, u32, u32 size, u32 position, u32 next, u32 count) {
    k.w32(next, position);
    if (position >= size) {
        (void)k.r8(kAssertRetry);
        return {0};
    }
    if (position < count) return {0};
    k.w32(next, position - count);
    return {1};
}

// 0x524E20: the address word's four bytes, from a copy taken on entry.
template <class S>
Al F_524e20(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 position, u32 next) {
    k.w32(next, position);
    Locals word(k.c, 4);
    k.w32(word.base, k.r32(self));
    return {static_cast<u8>(k.template call<0x525ad0>(buffer, size, position, next, word.base, 4u))};
}

// 0x524E50: four bytes read into the address word.
template <class S>
Al F_524e50(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 position, u32 next) {
    k.w32(next, position);
    return {static_cast<u8>(k.template call<0x525b30>(buffer, size, position, next, self, 4u))};
}

// 0x524F40: the six-byte wire form; a failure sets the position back and
// leaves what was written.
template <class S>
Al F_524f40(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 position, u32 next) {
    k.w32(next, position);
    if ((k.template method<0x524e20>(self, buffer, size, position, next) & 0xFF) != 0) {
        Locals port(k.c, 4);
        k.w16(port.base, k.r16(self + 4));
        if ((k.template call<0x525ad0>(buffer, size, k.r32(next), next, port.base, 2u) & 0xFF) != 0) return {1};
    }
    k.w32(next, position);
    return {0};
}

// 0x524FA0: the six-byte wire form read into the record; an address word
// already read stays.
template <class S>
Al F_524fa0(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 position, u32 next) {
    k.w32(next, position);
    if ((k.template method<0x524e50>(self, buffer, size, position, next) & 0xFF) != 0 &&
        (k.template call<0x525b30>(buffer, size, k.r32(next), next, self + 4, 2u) & 0xFF) != 0)
        return {1};
    k.w32(next, position);
    return {0};
}

// 0x525050: h = h x 31 + byte over the six wire bytes.
inline constexpr u32 kHashBuffer = 1328;
template <class S>
u32 F_525050(Ctx<S>& k, u32 self) {
    Locals frame(k.c, kHashBuffer + 8);
    const u32 buffer = frame.base, position = frame.base + kHashBuffer, port = position + 4;
    k.w32(position, 0);
    bool ok = (k.template method<0x524e20>(self, buffer, kHashBuffer, 0u, position) & 0xFF) != 0;
    if (ok) {
        k.w16(port, k.r16(self + 4));
        ok = (k.template call<0x525ad0>(buffer, kHashBuffer, k.r32(position), position, port, 2u) & 0xFF) != 0;
    }
    lib_assert(k, ok, {0x5EAACC, 0x5EAAE8, 128, 0x627E10, 0x5EAB1C});
    u32 h = 0;
    const u32 written = k.r32(position);
    for (u32 i = 0; i < written && i < kHashBuffer; ++i) h = h * 31 + k.r8(buffer + i);
    return h;
}

// ---- Address arrays and the endpoint's wire form ------------------------------

// 0x524390: element address in an array of 8-byte records, index-checked.
template <class S>
u32 F_524390(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + 8), {0x5EA868, 0x5EA890, 112, 0x627E10, 0x627D5C});
    return k.r32(self) + 8 * index;
}

// 0x5243F0: a record copied into place, unless the place is 0.
template <class S>
void F_5243f0(Ctx<S>& k, u32 destination, u32 source) {
    if (destination != 0) k.template method<0x524ea0>(destination, source);
}

// 0x524600: an endpoint's local address i.
template <class S>
u32 F_524600(Ctx<S>& k, u32 self, u32 index) {
    return k.template method<0x524390>(self + 8, index);
}

// 0x524440: three local slots (filler records past the count), the public
// address and the tag's low byte: 25 bytes.
template <class S>
void F_524440(Ctx<S>& k, u32 self, u32 buffer) {
    Locals frame(k.c, 16);
    const u32 filler = frame.base, position = frame.base + 8, tag = frame.base + 12;
    k.template method<0x524e80>(filler);
    k.w32(position, 0);
    bool ok = true;
    auto put = [&](u32 record) {
        return (k.template method<0x524f40>(record, buffer, kEndpointWireSize, k.r32(position), position) & 0xFF) != 0;
    };
    for (u32 i = 0; i < 3; ++i) {
        if (!ok) continue;
        ok = i >= k.r32(self + 16) ? put(filler) : put(k.template method<0x524390>(self + 8, i));
    }
    if (ok) ok = put(self + 20);
    if (ok) {
        k.w8(tag, k.r32(self + 36) & 0xFF);
        ok = (k.template call<0x525ad0>(buffer, kEndpointWireSize, k.r32(position), position, tag, 1u) & 0xFF) != 0;
    }
    lib_assert(k, ok && k.r32(position) == kEndpointWireSize, {0x5EA8EC, 0x5EA908, 116, 0x627E10, 0x5EA948});
    k.template method<0x524cf0>(filler);
}

}  // namespace vlrx86::body
