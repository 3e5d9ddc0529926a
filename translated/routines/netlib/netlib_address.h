// The network library's address records: their tests and texts, the bounded
// buffer codec with the six-byte wire form and its hash, the address arrays
// and the endpoint's 25-byte wire form. One body per game routine,
// instantiated by every translation set that holds it.
#pragma once

#include <algorithm>

#include "translated/routines/netlib/netlib_base.h"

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


// ---- Hash objects -------------------------------------------------------------

inline constexpr u32 kHashVtable = 0x5EAF84, kHashBaseVtable = 0x5EAF7C;
inline constexpr u32 kHashDescriptor = 0x5ED498, kHashName = 0x5EB048;
inline constexpr u32 kDigestSize = 24;

// 0x525C30: a hash object; the hash's descriptor registered (once for the
// whole run).
template <class S>
u32 F_525c30(Ctx<S>& k, u32 self) {
    k.w32(self, kHashVtable);
    if (k.template call<0x5361c0>(kHashDescriptor) == 0xFFFFFFFFu) {
        Locals record(k.c, 16);
        k.template method<0x523e40>(record.base, 0x5EAF8Cu, 0x5EB050u, 19u, 0x5EA554u);
        k.template call<0x523fb0>(record.base, 0x5EB020u, 0x5EB080u);
    }
    return self;
}

// 0x525BA0: one block hashed by the hash's name. The digest's bytes are
// cleared first, so a failure leaves zeros rather than old stack bytes.
template <class S>
Al F_525ba0(Ctx<S>& k, u32 input, u32 length, u32 digest, u32 room) {
    Locals local(k.c, 4);
    const u32 given = k.r32(room);
    k.w32(local.base, given);
    k.fill(digest, 0, std::min(given, kDigestSize));
    const u32 slot = k.template call<0x536140>(kHashName);
    if (k.template call<0x536040>(slot, input, length, digest, local.base) != 0) {
        Locals record(k.c, 16);
        k.template method<0x523e40>(record.base, 0x5EAF8Cu, 0x5EAFB0u, 33u, 0x5EA554u);
        k.template call<0x523fb0>(record.base, 0x5EB020u, 0x5EB030u);
        return {0};
    }
    k.w32(room, k.r32(local.base));
    return {1};
}

// 0x525F10: the base class's destructor.
template <class S>
void F_525f10(Ctx<S>& k, u32 self) {
    k.w32(self, kHashBaseVtable);
}

// 0x525B90: a hash object destroyed; the registration stays.
template <class S>
void F_525b90(Ctx<S>& k, u32 self) {
    k.w32(self, kHashVtable);
    k.template method<0x525f10>(self);
}

// ---- Endpoints ----------------------------------------------------------------

inline constexpr u32 kEndpointVtable = 0x5EA9C4;
// Endpoint fields.
inline constexpr u32 kLocals = 8, kPublic = 20, kDigest = 28, kIsSelf = 32, kTag = 36;

template <class S>
bool record_valid(Ctx<S>& k, u32 record) {
    return (k.template method<0x524d50>(record) & 0xFF) != 0;
}

// Slot 0 of the endpoint, which its last counted reference calls with 1:
// its public address and its local addresses destroyed and their storage
// returned, then on bit 0 its 40 bytes.
template <class S>
u32 endpoint_deleting(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x524cf0>(self + kPublic);
    k.template method<0x433a00>(self + kLocals);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// 0x524770: an address array's storage grown by max(capacity, n) records.
template <class S>
void F_524770(Ctx<S>& k, u32 self, u32 n) {
    const u64 capacity = k.r32(self + 4);
    const u64 grown = capacity + std::max<u64>(capacity, n);
    if (grown * 8 > 0xFFFFFFFFull) throw kit::error(k.x86, "address array size beyond 32 bits");
    const u32 block = k.external(kAllocEntry, static_cast<u32>(grown * 8));
    if (block == 0 && grown != 0) allocation_failed(k);
    const u32 old = k.r32(self);
    const u32 count = k.r32(self + 8);
    k.template call_pops<0x433a40>(block, old, count);
    for (u32 i = 0; i < count; ++i) k.template method<0x524cf0>(old + 8 * i);
    k.template call<0x523200>(old);
    k.w32(self, block);
    k.w32(self + 4, static_cast<u32>(grown));
}

// 0x5247E0: a copy of the record appended, growing by one when full.
template <class S>
void F_5247e0(Ctx<S>& k, u32 self, u32 record) {
    if (k.r32(self + 8) == k.r32(self + 4)) k.template method<0x524770>(self, 1u);
    const u32 count = k.r32(self + 8);
    k.template call_pops<0x5243f0>(k.r32(self) + 8 * count, record);
    k.w32(self + 8, count + 1);
}

// 0x524610: the digest, the first four bytes of the hash of the primary
// address's wire form. An endpoint with no address at all (a peer's wire
// form of four invalid records) has no primary address: digest 0, nothing
// hashed.
template <class S>
void F_524610(Ctx<S>& k, u32 self) {
    const bool public_valid = record_valid(k, self + kPublic);
    if (!public_valid && k.r32(self + kLocals + 8) == 0) {
        k.w32(self + kDigest, 0);
        return;
    }
    Locals frame(k.c, 8 + 8 + 4 + 4 + kDigestSize + 4 + 4);
    const u32 record = frame.base, wire = record + 8, position = wire + 8, hash = position + 4, digest = hash + 4,
              length = digest + kDigestSize, read = length + 4;
    k.template method<0x524e80>(record);
    const u32 primary = public_valid ? self + kPublic : k.template method<0x4339a0>(self + kLocals, 0u);
    k.w32(record, k.r32(primary));
    k.w16(record + 4, k.r16(primary + 4));
    k.w32(position, 0);
    const bool written = (k.template method<0x524f40>(record, wire, 6u, 0u, position) & 0xFF) != 0;
    lib_assert(k, written, {0x5EA8EC, 0x5EA970, 265, 0x627E10, 0x5EA9A4});
    k.template method<0x525c30>(hash);
    k.w32(length, kDigestSize);
    k.template call_pops<0x525ba0>(wire, 6u, digest, length);
    if (written) k.template call<0x525b30>(digest, kDigestSize, 0u, read, self + kDigest, 4u);
    k.w32(hash, kHashVtable);
    k.template method<0x525f10>(hash);
    k.template method<0x524cf0>(record);
}

// The primary address: the public one when valid, else local address 0.
template <class S>
u32 primary_address(Ctx<S>& k, u32 endpoint) {
    if (record_valid(k, endpoint + kPublic)) return endpoint + kPublic;
    return k.template method<0x524390>(endpoint + kLocals, 0u);
}

// 0x524580: the same host: equal digests and equal primary addresses.
template <class S>
Al F_524580(Ctx<S>& k, u32 self, u32 other) {
    if (k.r32(self + kDigest) != k.r32(other + kDigest)) return {0};
    const u32 mine = primary_address(k, self);
    const u32 theirs = primary_address(k, other);
    return {static_cast<u8>(k.template method<0x524f00>(mine, theirs) != 0)};
}

template <class S>
void endpoint_head(Ctx<S>& k, u32 self) {
    k.w32(self, kEndpointVtable);
    k.w32(self + 4, 0);
}

// 0x524810: an empty endpoint, to be read later.
template <class S>
u32 F_524810(Ctx<S>& k, u32 self) {
    endpoint_head(k, self);
    for (u32 o : {0u, 4u, 8u}) k.w32(self + kLocals + o, 0);
    k.template method<0x524e80>(self + kPublic);
    k.w32(self + kDigest, 0);
    k.w8(self + kIsSelf, 0);
    k.w32(self + kTag, 1);
    return self;
}

// 0x5248E0: the host's own endpoint from its local addresses (1 to 3), its
// public address and tag.
template <class S>
u32 F_5248e0(Ctx<S>& k, u32 self, u32 locals, u32 public_address, u32 tag) {
    endpoint_head(k, self);
    k.template method<0x433940>(self + kLocals, locals);
    k.template method<0x524ea0>(self + kPublic, public_address);
    k.w32(self + kDigest, 0);
    k.w8(self + kIsSelf, 1);
    k.w32(self + kTag, tag);
    const u32 count = k.r32(locals + 8);
    lib_assert(k, count != 0, {0x5EA8EC, 0x5EA9E8, 34, 0x627E10, 0x5EAA60});
    lib_assert(k, count <= 3, {0x5EA8EC, 0x5EA9E8, 35, 0x627E10, 0x5EA9C8});
    k.template method<0x524610>(self);
    return self;
}

// 0x524A10: an endpoint of one address, public and only local address.
template <class S>
u32 F_524a10(Ctx<S>& k, u32 self, u32 address) {
    endpoint_head(k, self);
    for (u32 o : {0u, 4u, 8u}) k.w32(self + kLocals + o, 0);
    k.template method<0x524ea0>(self + kPublic, address);
    k.w32(self + kDigest, 0);
    k.w8(self + kIsSelf, 0);
    k.w32(self + kTag, 1);
    lib_assert(k, record_valid(k, self + kPublic), {0x5EA8EC, 0x5EAA7C, 65, 0x627E10, 0x5EAAB8});
    k.template method<0x5247e0>(self + kLocals, self + kPublic);
    k.template method<0x524610>(self);
    return self;
}

// 0x524B20: a peer's endpoint read from its 25-byte wire form; invalid local
// records dropped, the tag sign-extended, and the host itself recognised
// through `host`, whose reference this routine owns and drops.
template <class S>
Al F_524b20(Ctx<S>& k, u32 self, u32 host, u32 wire) {
    bool ok = true;
    {
        Locals frame(k.c, 16);
        const u32 record = frame.base, position = record + 8, tag = position + 4;
        k.w32(position, 0);
        for (u32 i = 0; i < 3; ++i) {
            k.template method<0x524e80>(record);
            if (ok) {
                ok = (k.template method<0x524fa0>(record, wire, kEndpointWireSize, k.r32(position), position) &
                      0xFF) != 0;
                if (ok && record_valid(k, record)) k.template method<0x5247e0>(self + kLocals, record);
            }
            k.template method<0x524cf0>(record);
        }
        if (ok)
            ok = (k.template method<0x524fa0>(self + kPublic, wire, kEndpointWireSize, k.r32(position), position) &
                  0xFF) != 0;
        if (ok) {
            ok = (k.template call<0x525b30>(wire, kEndpointWireSize, k.r32(position), position, tag, 1u) & 0xFF) != 0;
            if (ok) {
                k.w32(self + kTag, static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(tag)))));
                k.template method<0x524610>(self);
                if (host != 0 && (k.template method<0x524580>(host, self) & 0xFF) != 0) k.w8(self + kIsSelf, 1);
            }
        }
    }
    if (host != 0) {
        const u32 refs = k.r32(host + kRefs) - 1;
        k.w32(host + kRefs, refs);
        if (refs == 0) k.virtual_call(host, 0, 1u);
    }
    return {static_cast<u8>(ok)};
}

}  // namespace vlrx86::body
