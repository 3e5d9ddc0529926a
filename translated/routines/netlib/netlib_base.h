// The network library's base layer as the game runs it: allocation hooks, the
// byte array, the bit-stream buffer with its typed writing, and the message
// object. One body per game routine, instantiated by every translation set
// that holds it.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Locals;
using kit::Tail;

// Guest words and routines of the library that these bodies use.
inline constexpr u32 kAllocEntry = 0x5231D0;
inline constexpr u32 kAllocHook = 0x85DE8C;
inline constexpr u32 kFreeHook = 0x85DE90;
inline constexpr u32 kReallocHook = 0x85DE94;
inline constexpr u32 kAssertRetry = 0x85DEA4;
inline constexpr u32 kAssertText = 0x6255D5;
inline constexpr u32 kStreamVtable = 0x5EA4E4;
inline constexpr u32 kMessageVtable = 0x60822C;

// Stream fields.
inline constexpr u32 kRefs = 4, kData = 8, kCapacity = 12, kCount = 16, kWritePos = 20, kBitLength = 24,
                     kReadPos = 28, kReadFailed = 32, kTyped = 33;

struct LogSite {
    u32 text, text2, line, path, format;
};

// The library's assertion: on failure a log-site record is filled on the
// guest stack and the log entry is called. The game repeats test and report
// while the retry flag is set; the condition cannot change between the
// repeats, so with the flag set the game would spin for ever. That hang is
// refused here with an error instead.
template <class S>
void lib_assert(Ctx<S>& k, bool ok, const LogSite& site) {
    if (ok) return;
    Locals record(k.c, 16);
    k.template method<0x523e40>(record.base, site.text, site.text2, site.line, site.path);
    k.template call<0x523fb0>(record.base, kAssertText, site.format);
    if (k.r8(kAssertRetry) != 0)
        throw kit::error(k.x86, "assertion retry would never end");
}

// An element access whose index is not below the count: logged as the game
// logs it, then the call is refused, so no caller ever receives an address
// past the array's elements.
template <class S>
void element_assert(Ctx<S>& k, bool ok, const LogSite& site) {
    if (ok) return;
    lib_assert(k, false, site);
    throw kit::error(k.x86, "element index past the count");
}

// A null block where the game would go on to use one: refused before anything
// is written through it.
template <class S>
[[noreturn]] void allocation_failed(Ctx<S>& k) {
    throw kit::error(k.x86, "library allocation returned 0");
}

// Counted handle store: drop the old object's reference (deleting it through
// vtable slot 0 with the argument 1 at zero), store, add a reference.
template <class S>
void handle_store(Ctx<S>& k, u32 handle, u32 object) {
    const u32 old = k.r32(handle);
    if (old != 0) {
        const u32 refs = k.r32(old + kRefs) - 1;
        k.w32(old + kRefs, refs);
        if (refs == 0) k.virtual_call(old, 0, 1u);
    }
    k.w32(handle, object);
    if (object != 0) k.w32(object + kRefs, k.r32(object + kRefs) + 1);
}

// ---- Small callees of the same set ----------------------------------------

// 0x523E40: fills a 16-byte log-site record; returns it.
template <class S>
u32 F_523e40(Ctx<S>& k, u32 self, u32 w0, u32 w1, u32 w2, u32 w3) {
    k.w32(self, w0);
    k.w32(self + 4, w1);
    k.w32(self + 8, w2);
    k.w32(self + 12, w3);
    return self;
}

// 0x523FB0 (the caller removes the arguments): one diagnostic. The site's
// channel and the suffix make the path (149 characters at most, the suffix
// only when the channel leaves room), the words after the format make the
// message (cut to 1,023 characters), and the root channel delivers it down
// the path, whose first three characters are never matched. Without a
// logger or root (no memory for them) the message goes nowhere. A path
// shorter than three characters reaches the root's listeners only, rather
// than matching the frame's bytes past its end against the children.
template <class S>
void F_523fb0(Ctx<S>& k, u32 site, u32 suffix, u32 format) {
    constexpr u32 kPathRoom = 150, kMessageRoom = 1024, kRootName = 0x5EA740;
    constexpr u32 kFormattedLength = 0x580F62, kBoundedPrint = 0x580265;
    const u32 values = k.entry_esp + 16;
    Locals frame(k.c, kPathRoom + 2 + kMessageRoom);
    const u32 path = frame.base;
    const u32 message = path + kPathRoom + 2;
    const u32 channel = k.r32(site + 12);
    u32 length = 0;
    while (length < kPathRoom - 1 && k.r8(channel + length) != 0) ++length;
    k.copy(path, channel, length);
    k.w8(path + length, 0);
    if (length <= kPathRoom - 2) k.template call<0x431ba0>(path + length, suffix, kPathRoom - length);
    k.external(kFormattedLength, format, values);
    k.external(kBoundedPrint, message, kMessageRoom, format, values);
    k.w8(message + kMessageRoom - 1, 0);
    const u32 logger = k.template call<0x523f40>();
    if (logger == 0) return;
    if (k.r32(logger + 4) == 0) k.template method<0x523e80>(logger, kRootName);
    const u32 root = k.r32(logger + 4);
    if (root == 0) return;
    u32 full = length;
    while (full < 3 && k.r8(path + full) != 0) ++full;
    k.template method<0x525670>(root, k.r32(site), k.r32(site + 4), k.r32(site + 8), path + std::min(full, 3u),
                                message);
}

// 0x523200: the library's free entry. Continues in the free hook with the
// stack unchanged, or returns 0 when no hook is installed.
template <class S>
Tail F_523200(Ctx<S>& k) {
    const u32 hook = k.r32(kFreeHook);
    if (hook != 0) return k.jump_to(hook);
    return k.done(0);
}

// 0x524CF0: the destruction mark.
template <class S>
void F_524cf0(Ctx<S>& k, u32 self) {
    k.w32(self, 0xDEADBEEF);
}

// 0x524CD0: IPv4 address object, default-constructed by the object's own
// constructor, then marked invalid (0xFF00FF00) once more.
template <class S>
u32 F_524cd0(Ctx<S>& k, u32 self) {
    k.template method<0x534a20>(self);
    k.w32(self, 0xFF00FF00);
    return self;
}

// 0x48C360: the object's first word.
template <class S>
u32 F_48c360(Ctx<S>& k, u32 self) {
    return k.r32(self);
}

// 0x523DF0: counted string release; the block goes back through the free
// entry when the last reference is dropped.
template <class S>
void F_523df0(Ctx<S>& k, u32 self) {
    const u32 chars = k.r32(self);
    const u32 refs = k.r32(chars - 12) - 1;
    k.w32(chars - 12, refs);
    if (refs == 0) k.template call<0x523200>(chars - 12);
}

// 0x524D00: copy of an IPv4 address object: default-constructed, then the
// source's address word.
template <class S>
u32 F_524d00(Ctx<S>& k, u32 self, u32 source) {
    k.template method<0x534a20>(self);
    k.w32(self, k.r32(source));
    return self;
}

// 0x524EA0: address record copy: the address word, then the 16-bit port.
template <class S>
u32 F_524ea0(Ctx<S>& k, u32 self, u32 source) {
    k.template method<0x524d00>(self, source);
    k.w16(self + 4, k.r16(source + 4));
    return self;
}

// 0x433A40: copy-constructs count 8-byte address records in ascending order,
// skipping a destination slot at address 0; removes its three arguments.
template <class S>
void F_433a40(Ctx<S>& k, u32 destination, u32 source, u32 count) {
    for (u32 i = 0; i < count; ++i)
        if (destination + 8 * i != 0) k.template method<0x524ea0>(destination + 8 * i, source + 8 * i);
}

// 0x433940: copy of a list of address records into a new block.
template <class S>
void F_433940(Ctx<S>& k, u32 self, u32 source) {
    const u32 capacity = k.r32(source + 4);
    const u32 count = k.r32(source + 8);
    k.w32(self + 4, capacity);
    k.w32(self + 8, count);
    const u32 block = k.external(kAllocEntry, capacity * 8);
    // A null block would have the copies written from guest address 8 on.
    if (block == 0 && count > 1) allocation_failed(k);
    k.w32(self, block);
    k.template call_pops<0x433a40>(block, k.r32(source), count);
}

// 0x523D60: a counted string made from a text: a block of capacity + 12 bytes
// (capacity the smallest multiple of 64 above the length) with the header
// {references 1, length, capacity}, or the shared empty string.
inline constexpr u32 kEmptyString = 0x7246B0;
template <class S>
u32 F_523d60(Ctx<S>& k, u32 self, u32 text) {
    u32 length = 0;
    while (k.r8(text + length) != 0) ++length;
    if (length == 0) {
        // The word after the empty string's characters names a byte that
        // every empty text clears.
        k.w8(k.r32(kEmptyString + 4), 0);
        k.w32(self, kEmptyString);
        k.w32(kEmptyString - 12, k.r32(kEmptyString - 12) + 1);
        return self;
    }
    const u32 capacity = (length / 64 + 1) * 64;
    const u32 block = k.external(kAllocEntry, capacity + 12);
    if (block == 0) allocation_failed(k);
    k.w32(block, 1);
    k.w32(block + 4, length);
    k.w32(block + 8, capacity);
    k.copy(block + 12, text, length + 1);
    k.w32(self, block + 12);
    return self;
}

// 0x4339A0: element of a list of 8-byte address records, index-checked.
template <class S>
u32 F_4339a0(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + 8), {0x627D88, 0x627DC0, 104, 0x627E10, 0x627D5C});
    return k.r32(self) + 8 * index;
}

// 0x433A00: list of address records destroyed: each record marked, the
// storage freed, the list emptied.
template <class S>
void F_433a00(Ctx<S>& k, u32 self) {
    const u32 data = k.r32(self);
    const u32 count = k.r32(self + 8);
    for (u32 i = 0; i < count; ++i) k.template method<0x524cf0>(data + 8 * i);
    k.template call<0x523200>(data);
    k.w32(self, 0);
    k.w32(self + 8, 0);
    k.w32(self + 4, 0);
}

// 0x45AAA0: pointer array of counted strings destroyed.
template <class S>
void F_45aaa0(Ctx<S>& k, u32 self) {
    const u32 data = k.r32(self);
    const u32 count = k.r32(self + 8);
    for (u32 i = 0; i < count; ++i) k.template method<0x523df0>(data + 4 * i);
    k.template call<0x523200>(data);
    k.w32(self, 0);
    k.w32(self + 8, 0);
    k.w32(self + 4, 0);
}

// 0x567C10: pointer array growth to capacity + max(capacity, request) words.
template <class S>
void F_567c10(Ctx<S>& k, u32 self, u32 request) {
    const u64 capacity = k.r32(self + 4);
    const u64 grown = capacity + std::max<u64>(capacity, request);
    // From a capacity of 2^30 words the block's bytes no longer fit a
    // guest word: refused rather than wrapped into a small block.
    if (grown * 4 > 0xFFFFFFFFull) throw kit::error(k.x86, "pointer array size beyond 32 bits");
    const u32 block = k.external(kAllocEntry, static_cast<u32>(grown * 4));
    if (block == 0 && grown != 0) allocation_failed(k);
    const u32 old = k.r32(self);
    const u32 count = k.r32(self + 8);
    for (u32 i = 0; i < count; ++i) k.w32(block + 4 * i, k.r32(old + 4 * i));
    k.template call<0x523200>(old);
    k.w32(self, block);
    k.w32(self + 4, static_cast<u32>(grown));
}

// 0x45AAE0 and 0x45AB50: an array of 4-byte elements grown to capacity +
// max(capacity, request): the elements copied with the kind's copy (shared
// strings, copied addresses), the old ones destroyed, the old storage
// freed; the count stays.
template <class S, u32 Copy, u32 Destroy>
void element_array_grow(Ctx<S>& k, u32 self, u32 request) {
    const u64 capacity = k.r32(self + 4);
    const u64 grown = capacity + std::max<u64>(capacity, request);
    if (grown * 4 > 0xFFFFFFFFull) throw kit::error(k.x86, "array size beyond 32 bits");
    const u32 block = k.external(kAllocEntry, static_cast<u32>(grown * 4));
    // The copies would be written from guest address 0 on.
    if (block == 0 && grown != 0) allocation_failed(k);
    const u32 old = k.r32(self);
    const u32 count = k.r32(self + 8);
    k.template call_pops<Copy>(block, old, count);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(count); ++i) k.template method<Destroy>(old + 4 * i);
    k.template call<0x523200>(old);
    k.w32(self, block);
    k.w32(self + 4, static_cast<u32>(grown));
}

// 0x45AAE0: a string array grown; each string shared into the new storage,
// then released from the old.
template <class S>
void F_45aae0(Ctx<S>& k, u32 self, u32 request) {
    element_array_grow<S, 0x458710, 0x523df0>(k, self, request);
}

// 0x45AB50: an address array grown; each address copied, the old marked
// destroyed.
template <class S>
void F_45ab50(Ctx<S>& k, u32 self, u32 request) {
    element_array_grow<S, 0x458790, 0x524cf0>(k, self, request);
}

// 0x582194: the runtime's float-to-integer conversion: ST(0) toward zero into
// EDX:EAX, popped.
template <class S>
u64 F_582194(Ctx<S>& k) {
    return static_cast<u64>(fpu_round_mode(3, k.fpop(), 64));
}

// ---- Allocation hook setters ------------------------------------------------

template <class S, u32 Word>
u32 set_hook(Ctx<S>& k, u32 routine) {
    k.w32(Word, routine);
    return routine;
}

// 0x525340: the library's core initialisation. Installs the default hooks
// once; a second run only logs.
inline constexpr u32 kCoreInitialised = 0x85DEB4;
template <class S>
void F_525340(Ctx<S>& k, u8 install) {
    if (k.r8(kCoreInitialised) != 0) {
        Locals record(k.c, 16);
        k.template method<0x523e40>(record.base, 0x5EACFCu, 0x5EAD0Cu, 59u, 0x5EA6B8u);
        k.template call<0x523fb0>(record.base, 0x5EAD34u, 0x5EAD3Cu);
    } else if (install != 0) {
        k.template call<0x523170>(0x525150u);
        k.template call<0x5231a0>(0x525240u);
        k.template call<0x523180>(0x525170u);
        k.template call<0x5231b0>(0x525270u);
        k.template call<0x523190>(0x5251E0u);
        k.template call<0x5231c0>(0x5252D0u);
    }
    k.w8(kCoreInitialised, 1);
}

// ---- Counted references ---------------------------------------------------

// 0x5230D0: drops one counted reference; the last one continues in the
// object's deleting destructor, which takes 1 in place of the object and
// returns straight to this routine's caller.
template <class S>
Tail F_5230d0(Ctx<S>& k, u32 object) {
    if (object == 0) return k.done(k.c.eax);
    const u32 refs = k.r32(object + kRefs) - 1;
    k.w32(object + kRefs, refs);
    if (refs != 0) return k.done(k.c.eax);
    k.w32(k.entry_esp + 4, 1);
    k.c.ecx = object;
    return k.jump_to(k.r32(k.r32(object)));
}

template <class S>
void take_reference(Ctx<S>& k, u32 object) {
    if (object != 0) k.w32(object + kRefs, k.r32(object + kRefs) + 1);
}

// One reference to `object` let go; the last one deletes it through slot 0.
template <class S>
void drop_reference(Ctx<S>& k, u32 object) {
    if (object == 0) return;
    const u32 refs = k.r32(object + kRefs) - 1;
    k.w32(object + kRefs, refs);
    if (refs == 0) k.virtual_call(object, 0, 1u);
}

// The reference held in `word` let go; the word is emptied when that was the
// object's last reference and keeps its pointer otherwise.
template <class S>
void release_word(Ctx<S>& k, u32 word) {
    const u32 object = k.r32(word);
    if (object == 0) return;
    const u32 refs = k.r32(object + kRefs) - 1;
    k.w32(object + kRefs, refs);
    if (refs != 0) return;
    k.virtual_call(object, 0, 1u);
    k.w32(word, 0);
}

// 0x5230F0: hands a reference of its own to slot 3 and then slot 1 of self,
// each keeping what it was given, and drops the one it was passed.
template <class S>
void F_5230f0(Ctx<S>& k, u32 self, u32 object) {
    take_reference(k, object);
    k.virtual_call(self, 3, object);
    take_reference(k, object);
    k.virtual_call(self, 1, object);
    if (object == 0) return;
    const u32 refs = k.r32(object + kRefs) - 1;
    k.w32(object + kRefs, refs);
    if (refs == 0) k.virtual_call(object, 0, 1u);
}

// ---- Byte array -------------------------------------------------------------

// 0x523240: element address with an index check.
template <class S>
u32 F_523240(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + 8), {0x5EA364, 0x5EA390, 80, 0x627E10, 0x5EA3E8});
    return k.r32(self) + index;
}

// 0x525540: element address in an array of 4-byte elements, index-checked.
template <class S>
u32 F_525540(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + 8), {0x5EA364, 0x5EAE30, 80, 0x627E10, 0x5EA3E8});
    return k.r32(self) + 4 * index;
}

// 0x5232A0: growth to capacity + max(capacity, shortfall).
template <class S>
void F_5232a0(Ctx<S>& k, u32 self, u32 shortfall) {
    const u32 capacity = k.r32(self + 4);
    const u32 grown = capacity + std::max(capacity, shortfall);
    const u32 block = k.external(kAllocEntry, grown);
    if (block == 0 && grown != 0) allocation_failed(k);
    const u32 old = k.r32(self);
    k.copy(block, old, k.r32(self + 8));
    k.template call<0x523200>(old);
    k.w32(self, block);
    k.w32(self + 4, grown);
}

// 0x523640: appends n bytes; returns the new count.
template <class S>
u32 F_523640(Ctx<S>& k, u32 self, u32 source, u32 n) {
    const u32 count = k.r32(self + 8);
    const u32 capacity = k.r32(self + 4);
    if (capacity < count + n) k.template method<0x5232a0>(self, count + n - capacity);
    k.copy(k.r32(self) + count, source, n);
    k.w32(self + 8, count + n);
    return count + n;
}

// ---- Bit-stream buffer ------------------------------------------------------

// 0x5236E0: writes n bits from source at the write position.
template <class S>
void F_5236e0(Ctx<S>& k, u32 self, u32 source, u32 n) {
    const u32 array = self + kData;
    const u32 last = (k.r32(self + kWritePos) + n - 1) / 8;
    if (last >= k.r32(self + kCount)) {
        const u32 capacity = k.r32(self + kCapacity);
        if (last >= capacity) k.template method<0x5232a0>(array, last + 1 - capacity);
        k.w32(self + kCount, last + 1);
        k.w8(k.r32(self + kData) + last, 0);
    }
    const u32 source_last = (n - 1) / 8;
    u32 remaining = n;
    while (remaining != 0) {
        const u32 pos = k.r32(self + kWritePos);
        const u32 a = pos % 8;
        const u32 chunk = std::min(remaining, 8 - a);
        const u32 byte = k.template method<0x523240>(array, pos / 8);
        const u32 low = a == 0 ? 0 : 0xFFu >> (8 - a);
        const u32 high = a + chunk >= 8 ? 0 : 0xFFu << (a + chunk);
        const u32 keep = (low | high) & 0xFF;
        const u32 consumed = n - remaining;
        const u32 s = consumed % 8, i = consumed / 8;
        const u32 b0 = k.r8(source + i);
        const u32 b1 = i < source_last ? k.r8(source + i + 1) : 0;
        const u32 v = ((b0 >> s) | (s == 0 ? 0 : b1 << (8 - s))) & 0xFF;
        const u32 old = k.r8(byte);
        k.w8(byte, ((old & keep) | ((v << a) & ~keep)) & 0xFF);
        const u32 moved = pos + chunk;
        k.w32(self + kWritePos, moved);
        remaining -= chunk;
        k.w32(self + kBitLength, std::max(k.r32(self + kBitLength), moved));
    }
}

// 0x523300: reads n bits into destination; AL 1 read, 0 failed.
template <class S>
Al F_523300(Ctx<S>& k, u32 self, u32 destination, u32 n) {
    if (n == 0) return {1};
    auto failed = [&] {
        k.w8(self + kReadFailed, 1);
        return Al{0};
    };
    // The sum wraps in a guest word, as the game's does: a huge count passes
    // this test and is stopped by the loop at the bytes in use.
    if (k.r32(self + kReadPos) + n > k.r32(self + kBitLength)) return failed();
    const u32 array = self + kData;
    u32 idx = k.r32(self + kReadPos) / 8;
    u32 remaining = n;
    u32 d = destination;
    while (remaining != 0) {
        if (idx >= k.r32(self + kCount)) return failed();
        const u32 chunk = std::min(remaining, 8u);
        const u32 pos = k.r32(self + kReadPos);
        const u32 o = pos % 8;
        const u32 first = k.r8(k.template method<0x523240>(array, idx));
        ++idx;
        const u32 mask = 0xFFu >> (8 - chunk);
        u32 v;
        if (o + chunk <= 8) {
            v = (first >> o) & mask;
        } else {
            if (idx >= k.r32(self + kCount)) return failed();
            const u32 second = k.r8(k.template method<0x523240>(array, idx));
            v = ((first >> o) | (second << (8 - o))) & mask;
        }
        k.w8(d++, v);
        k.w32(self + kReadPos, pos + chunk);
        remaining -= chunk;
    }
    return {1};
}

// 0x523A50: a stream with room for `capacity` bits and its flag bit written.
template <class S>
u32 F_523a50(Ctx<S>& k, u32 self, u32 capacity, u8 typed) {
    k.w32(self + kRefs, 0);
    k.w32(self, kStreamVtable);
    const u32 bytes = capacity / 8 + (capacity % 8 != 0 ? 1 : 0);
    const u32 block = k.external(kAllocEntry, bytes);
    if (block == 0 && bytes != 0) allocation_failed(k);
    k.w32(self + kData, block);
    k.w32(self + kCapacity, bytes);
    k.w32(self + kCount, 0);
    k.w32(self + kWritePos, 0);
    k.w32(self + kBitLength, 0);
    k.w32(self + kReadPos, 0);
    k.w8(self + kReadFailed, 0);
    k.w8(self + kTyped, typed);
    {
        Locals flag(k.c, 4);
        k.w8(flag.base, typed != 0 ? 0xFF : 0x00);
        k.template method<0x5236e0>(self, flag.base, 1u);
    }
    k.w32(self + kReadPos, 1);
    return self;
}

// 0x523B00: a stream over given bytes, as a whole stream or as a payload.
template <class S>
u32 F_523b00(Ctx<S>& k, u32 self, u32 data, u32 bits, u8 whole) {
    k.w32(self + kRefs, 0);
    k.w32(self, kStreamVtable);
    for (u32 f : {kData, kCapacity, kCount, kWritePos, kBitLength, kReadPos}) k.w32(self + f, 0);
    k.w8(self + kReadFailed, 0);
    k.w8(self + kTyped, 0);
    if (whole != 0 && bits != 0) {
        const u32 bytes = bits / 8 + (bits % 8 != 0 ? 1 : 0);
        k.template method<0x523640>(self + kData, data, bytes);
        k.w32(self + kWritePos, bits);
        k.w32(self + kBitLength, bits);
        k.template method<0x523300>(self, self + kTyped, 1u);
    } else {
        {
            Locals flag(k.c, 4);
            k.w8(flag.base, 0);
            k.template method<0x5236e0>(self, flag.base, 1u);
        }
        k.template method<0x5236e0>(self, data, bits);
        k.w32(self + kReadPos, 1);
    }
    return self;
}

// 0x523520: destructor; the object's own bytes stay.
template <class S>
void F_523520(Ctx<S>& k, u32 self) {
    k.w32(self, kStreamVtable);
    k.template call<0x523200>(k.r32(self + kData));
    k.w32(self + kData, 0);
    k.w32(self + kCount, 0);
    k.w32(self + kCapacity, 0);
    k.template method<0x525140>(self);
}

// Slot 0 of the bit stream, which its last counted reference calls with 1:
// destroyed, then on bit 0 its 36 bytes go back to the heap.
template <class S>
u32 stream_deleting(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x523520>(self);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// 0x5239F0: appends every bit of another stream but its flag bit.
template <class S>
Al F_5239f0(Ctx<S>& k, u32 self, u32 other) {
    if (k.r8(self + kTyped) != k.r8(other + kTyped)) return {0};
    const u32 saved = k.r32(other + kReadPos);
    k.w32(other + kReadPos, 1);
    const u32 bits = k.r32(other + kBitLength) - 1;
    const u32 block = k.external(kAllocEntry, k.r32(other + kCount));
    if (block == 0 && bits != 0) {
        k.w32(other + kReadPos, saved);
        allocation_failed(k);
    }
    k.template method<0x523300>(other, block, bits);
    k.template method<0x5236e0>(self, block, bits);
    k.template call<0x523200>(block);
    k.w32(other + kReadPos, saved);
    return {1};
}

// ---- Typed writing ----------------------------------------------------------

// 0x523CD0: a 5-bit type tag, in typed streams only.
template <class S>
void F_523cd0(Ctx<S>& k, u32 self, u32 tag) {
    if (k.r8(self + kTyped) == 1) k.template method<0x523bd0>(self, tag, 0u, 31u, 0u);
}

// 0x525410: index of the highest set bit.
template <class S>
u32 F_525410(Ctx<S>& k, u32 x) {
    lib_assert(k, x != 0, {0x5EAD78, 0x5EADA0, 41, 0x627E10, 0x5EADE8});
    u32 r = x > 0xFFFF ? 16 : 0;
    u32 t = x >> r;
    if (t & 0xFF00) { t >>= 8; r += 8; }
    if (t & 0xF0) { t >>= 4; r += 4; }
    if (t & 0xC) { t >>= 2; r += 2; }
    return r + (t >> 1);
}

template <class S>
void write_word(Ctx<S>& k, u32 stream, u32 value, u32 bits) {
    Locals word(k.c, 4);
    k.w32(word.base, value);
    k.template method<0x5236e0>(stream, word.base, bits);
}

// 0x523BD0: a ranged integer, with its tagged bounds in typed streams.
template <class S>
void F_523bd0(Ctx<S>& k, u32 self, u32 value, u32 min, u32 max, u8 tagged) {
    lib_assert(k, min <= max, {0x5EA4E8, 0x5EA6C8, 82, 0x627E10, 0x5EA670});
    if (tagged != 0 && k.r8(self + kTyped) == 1) {
        k.template method<0x523bd0>(self, 12u, 0u, 31u, 0u);
        if (k.r8(self + kTyped) == 1) k.template method<0x523bd0>(self, 8u, 0u, 31u, 0u);
        write_word(k, self, min, 32);
        if (k.r8(self + kTyped) == 1) k.template method<0x523bd0>(self, 8u, 0u, 31u, 0u);
        write_word(k, self, max, 32);
    }
    const u32 width = max == min ? 0 : k.template call<0x525410>(max - min) + 1;
    u32 v = value > max ? max : std::max(min, value);
    v -= min;
    write_word(k, self, v, width);
}

// 0x52E480: two 8-bit values, each behind tag 3.
template <class S>
void F_52e480(Ctx<S>& k, u32 stream, u32 value, u8 second) {
    lib_assert(k, value == (value & 0xFF), {0x5EC06C, 0x5EC0A0, 207, 0x627E10, 0x5EC110});
    k.template method<0x523cd0>(stream, 3u);
    write_word(k, stream, value & 0xFF, 8);
    k.template method<0x523cd0>(stream, 3u);
    write_word(k, stream, second, 8);
}

// ---- Message object ---------------------------------------------------------

template <class S>
void message_head(Ctx<S>& k, u32 self, u8 kind) {
    k.w32(self + 4, 0);
    k.w32(self, kMessageVtable);
    k.w8(self + 8, kind);
    k.w32(self + 12, 0);
    k.w32(self + 16, 0);
}

// 0x55C690: a message with two fresh streams.
template <class S>
u32 F_55c690(Ctx<S>& k, u32 self, u8 kind, u8 typed) {
    message_head(k, self, kind);
    for (u32 handle : {self + 12, self + 16}) {
        const u32 block = k.external(kAllocEntry, 36u);
        const u32 stream = block != 0 ? k.template method<0x523a50>(block, 0u, typed) : 0;
        handle_store(k, handle, stream);
    }
    return self;
}

// 0x55C790: a message over bytes already serialised.
template <class S>
u32 F_55c790(Ctx<S>& k, u32 self, u8 kind, u32 data1, u32 bytes1, u8 whole1, u32 data2, u32 bytes2) {
    message_head(k, self, kind);
    u32 block = k.external(kAllocEntry, 36u);
    u32 stream = block != 0 ? k.template method<0x523b00>(block, data1, bytes1 * 8, whole1) : 0;
    handle_store(k, self + 12, stream);
    block = k.external(kAllocEntry, 36u);
    stream = block != 0 ? k.template method<0x523b00>(block, data2, bytes2 * 8, 1u) : 0;
    handle_store(k, self + 16, stream);
    return self;
}

// Slot 0 of the message, which its last counted reference calls with 1:
// the references of its two streams dropped, then on bit 0 its 20 bytes go
// back to the heap.
template <class S>
u32 message_deleting(Ctx<S>& k, u32 self, u32 flags) {
    release_word(k, self + 12);
    release_word(k, self + 16);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// 0x55C950: a new counted handle of the first stream.
template <class S>
u32 F_55c950(Ctx<S>& k, u32 self, u32 out) {
    const u32 stream = k.r32(self + 12);
    k.w32(out, stream);
    if (stream != 0) k.w32(stream + kRefs, k.r32(stream + kRefs) + 1);
    return out;
}

}  // namespace vlrx86::body
