// The network library's counted strings beyond making and releasing, its
// string-keyed hash map, and the logger with its tree of channels. One body
// per game routine, instantiated by every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_base.h"

namespace vlrx86::body {

// Guest words and constants of the map and the logger.
inline constexpr u32 kLoggerWord = 0x85DEA8;
inline constexpr u32 kLoggerVtable = 0x5EA73C;
inline constexpr u32 kLoggerCleanUp = 0x523E60;
inline constexpr u32 kLoadFloor = 0x619A34;
inline constexpr u32 kLoadCeiling = 0x62806C;
// The stack buffer a channel path component is copied into, its zero
// included.
inline constexpr u32 kComponentRoom = 100;

// Map fields, from the map.
inline constexpr u32 kMapCount = 0, kMapBuckets = 4, kMapLoad = 8, kMapThreshold = 12, kMapHeads = 16,
                     kMapHasher = 20;
// Channel fields.
inline constexpr u32 kChannelChildren = 4, kChannelOutputs = 28;

// ---- Counted strings ----------------------------------------------------------

// 0x523CF0: a handle sharing the source's block.
template <class S>
u32 F_523cf0(Ctx<S>& k, u32 self, u32 source) {
    const u32 chars = k.r32(source);
    k.w32(self, chars);
    k.w32(chars - 12, k.r32(chars - 12) + 1);
    return self;
}

// 0x523E10: assignment; the old block is let go before the new one is taken,
// and a handle already on the source's block changes nothing.
template <class S>
u32 F_523e10(Ctx<S>& k, u32 self, u32 source) {
    const u32 chars = k.r32(source);
    const u32 old = k.r32(self);
    if (old == chars) return self;
    const u32 refs = k.r32(old - 12) - 1;
    k.w32(old - 12, refs);
    if (refs == 0) k.template call<0x523200>(old - 12);
    k.w32(self, chars);
    k.w32(chars - 12, k.r32(chars - 12) + 1);
    return self;
}

// 0x523D00: the texts agree up to and with the first one's zero.
template <class S>
Al F_523d00(Ctx<S>& k, u32 self, u32 other) {
    const u32 a = k.r32(self), b = k.r32(other);
    for (u32 i = 0;; ++i) {
        const u8 c = k.r8(a + i);
        if (c != k.r8(b + i)) return {0};
        if (c == 0) return {1};
    }
}

// 0x523D50: the length kept in the block.
template <class S>
u32 F_523d50(Ctx<S>& k, u32 self) {
    return k.r32(k.r32(self) - 8);
}

// ---- String-keyed hash map ----------------------------------------------------

// 0x5253D0: v rounded up to a power of two in 32 bits (above 2^31: 0).
template <class S>
u32 F_5253d0(Ctx<S>&, u32 v) {
    u32 d = v | v >> 1 | v >> 2 | v >> 3;
    d |= d >> 4;
    d |= d >> 8;
    d |= d >> 16;
    const u32 top = d & ~(d >> 1);
    return top == v ? top : top << 1;
}

// 0x5254A0: h = h x 31 + c over the key's characters, each a signed byte.
template <class S>
u32 F_5254a0(Ctx<S>& k, u32, u32 key) {
    const u32 length = k.template method<0x523d50>(key);
    const u32 chars = k.template method<0x48c360>(key);
    u32 h = 0;
    for (u32 i = 0; i < length; ++i)
        h = h * 31 + static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(chars + i))));
    return h;
}

// 0x5254E0: the key's node, or 0; an empty map hashes nothing.
template <class S>
u32 F_5254e0(Ctx<S>& k, u32 self, u32 key) {
    if (k.r32(self + kMapCount) == 0) return 0;
    const u32 h = k.template method<0x5254a0>(self + kMapHasher, key);
    const u32 bucket = h & (k.r32(self + kMapBuckets) - 1);
    u32 steps = 0;
    for (u32 node = k.r32(k.r32(self + kMapHeads) + 4 * bucket); node != 0; node = k.r32(node + 8)) {
        kit::walk_step(k, steps, kit::kMostLinks);
        if ((k.template method<0x523d00>(key, node + 4) & 0xFF) != 0) return node;
    }
    return 0;
}

// 0x5255A0 and the other hash map constructors, one body for the family:
// its members differ only in the second word of the place their load-factor
// report names. An empty map; a load factor outside (floor, ceiling] is
// reported and replaced by 0.75.
template <class S, u32 Place>
void hash_map_construct(Ctx<S>& k, u32 self, u32 wanted, float load) {
    // A NaN is in range: neither comparison holds for it.
    if (load <= k.rf(kLoadFloor) || load > k.rf(kLoadCeiling)) {
        Locals record(k.c, 16);
        k.template method<0x523e40>(record.base, 0x5EAE9Cu, Place, 476u, 0x5EA6B8u);
        k.template call<0x523fb0>(record.base, 0x5EAF48u, 0x5EAF50u);
        load = 0.75f;
    }
    k.w32(self + kMapCount, 0);
    const u32 buckets = k.template call<0x5253d0>(wanted);
    k.w32(self + kMapBuckets, buckets);
    k.wf(self + kMapLoad, load);
    // Loaded as a signed integer and corrected by 2^32 from 2^31 on; a power
    // of two is exact either way.
    k.fld(static_cast<double>(buckets));
    k.fmul(load);
    k.w32(self + kMapThreshold, k.template call_fpu<0x582194>());
    const u64 bytes = u64{buckets} * 4;
    if (bytes > 0xFFFFFFFFull) throw kit::error(k.x86, "hash map size beyond 32 bits");
    const u32 heads = k.external(kAllocEntry, static_cast<u32>(bytes));
    if (heads == 0 && buckets != 0) allocation_failed(k);
    k.w32(self + kMapHeads, heads);
    for (u32 i = 0; i < buckets; ++i) k.w32(heads + 4 * i, 0);
}

// 0x5257E0: every node freed with its key released; the values are the
// owner's.
template <class S>
void F_5257e0(Ctx<S>& k, u32 self) {
    for (u32 i = 0, seen = 0; i < k.r32(self + kMapBuckets); ++i)
        for (u32 node = k.r32(k.r32(self + kMapHeads) + 4 * i); node != 0; node = k.r32(node + 8)) kit::walk_step(k, seen, kit::kMostLinks);
    for (u32 i = 0; i < k.r32(self + kMapBuckets); ++i) {
        const u32 head = k.r32(self + kMapHeads) + 4 * i;
        u32 steps = 0;
        for (u32 node = k.r32(head); node != 0;) {
            kit::walk_step(k, steps, kit::kMostLinks);
            const u32 next = k.r32(node + 8);
            k.template method<0x523df0>(node + 4);
            k.template call<0x523200>(node);
            node = next;
        }
        k.w32(head, 0);
    }
    k.w32(self + kMapCount, 0);
}

// 0x525490: a node's key released.
template <class S>
void F_525490(Ctx<S>& k, u32 self) {
    k.template method<0x523df0>(self + 4);
}

// ---- Logger and channels ------------------------------------------------------

// 0x523F40: the logger, made on first use and its clean-up enrolled with the
// service registry unless the registry is closed.
template <class S>
u32 F_523f40(Ctx<S>& k) {
    if (const u32 logger = k.r32(kLoggerWord); logger != 0) return logger;
    const u32 block = k.external(kAllocEntry, 8u);
    if (block != 0) {
        k.w32(block, kLoggerVtable);
        k.w32(block + 4, 0);
    }
    k.w32(kLoggerWord, block);
    const u32 registry = k.template call<0x438c60>();
    if (registry != 0 && k.r8(registry + 16) == 0) {
        const u32 list = registry + 4;
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x567c10>(list, 1u);
        const u32 count = k.r32(list + 8);
        k.w32(k.r32(list) + 4 * count, kLoggerCleanUp);
        k.w32(list + 8, count + 1);
    }
    return k.r32(kLoggerWord);
}

// 0x523E80: the whole old tree destroyed, then a new root named `name`.
template <class S>
u32 F_523e80(Ctx<S>& k, u32 self, u32 name) {
    if (const u32 old = k.r32(self + 4); old != 0) {
        k.template method<0x5258c0>(old);
        k.template call<0x523200>(old);
    }
    const u32 block = k.external(kAllocEntry, 40u);
    if (block != 0) k.template method<0x525860>(block, name);
    k.w32(self + 4, block);
    return block;
}

// 0x525860: a channel with no children (4 buckets at 0.75) and no outputs.
template <class S>
u32 F_525860(Ctx<S>& k, u32 self, u32 name) {
    k.template method<0x523d60>(self, name);
    k.template method<0x5255a0>(self + kChannelChildren, 4u, 0.75f);
    k.w32(self + kChannelOutputs, 0);
    k.w32(self + kChannelOutputs + 4, 0);
    k.w32(self + kChannelOutputs + 8, 0);
    return self;
}

// The head of the first non-empty bucket from `from` on, or 0.
template <class S>
u32 next_head(Ctx<S>& k, u32 map, u32 from) {
    const u32 buckets = k.r32(map + kMapBuckets);
    const u32 heads = k.r32(map + kMapHeads);
    for (u32 i = from; i < buckets; ++i)
        if (const u32 head = k.r32(heads + 4 * i); head != 0) return head;
    return 0;
}

// 0x5258C0: children destroyed and freed first (depth first, in bucket and
// chain order), then the output array, the map and the name; the outputs
// themselves stay.
template <class S>
void F_5258c0(Ctx<S>& k, u32 self) {
    const u32 map = self + kChannelChildren;
    if (k.r32(map + kMapCount) != 0) {
        // Every chain walked to its end before the first child goes: a chain
        // that meets itself is refused with nothing destroyed or freed.
        for (u32 i = 0, seen = 0; i < k.r32(map + kMapBuckets); ++i)
            for (u32 node = k.r32(k.r32(map + kMapHeads) + 4 * i); node != 0; node = k.r32(node + 8))
                kit::walk_step(k, seen, kit::kMostLinks);
        u32 steps = 0;
        for (u32 node = next_head(k, map, 0); node != 0;) {
            kit::walk_step(k, steps, kit::kMostLinks);
            if (const u32 child = k.r32(node); child != 0) {
                k.template method<0x5258c0>(child);
                k.template call<0x523200>(child);
            }
            if (const u32 next = k.r32(node + 8); next != 0) {
                node = next;
                continue;
            }
            const u32 h = k.template method<0x5254a0>(map + kMapHasher, node + 4);
            const u32 bucket = h & (k.r32(map + kMapBuckets) - 1);
            node = bucket + 1 == 0 ? 0 : next_head(k, map, bucket + 1);
        }
    }
    k.template call<0x523200>(k.r32(self + kChannelOutputs));
    k.w32(self + kChannelOutputs, 0);
    k.w32(self + kChannelOutputs + 8, 0);
    k.w32(self + kChannelOutputs + 4, 0);
    k.template method<0x5257e0>(map);
    k.template call<0x523200>(k.r32(map + kMapHeads));
    k.template method<0x523df0>(self);
}

// 0x525670: the message to this channel's outputs, then down the path to the
// child its first component names. A component too long for the game's
// 100-byte buffer ends the delivery here instead of running past it.
template <class S>
void F_525670(Ctx<S>& k, u32 self, u32 file, u32 routine, u32 line, u32 path, u32 message) {
    const u32 outputs = self + kChannelOutputs;
    for (u32 i = 0; i < k.r32(outputs + 8); ++i) {
        const u32 output = k.r32(k.template method<0x525540>(outputs, i));
        k.virtual_call(output, 1, k.r32(self), file, routine, line, message);
    }
    const u32 slash = k.template call<0x5810d0>(path, static_cast<u32>('/'));
    u32 length = 0;
    if (slash != 0) {
        length = slash - path;
    } else {
        while (k.r8(path + length) != 0) {
            if (++length >= kComponentRoom) return;
        }
    }
    if (length == 0 || length >= kComponentRoom) return;
    const u32 rest = slash != 0 ? path + length + 1 : path + length;
    {
        Locals scratch(k.c, kComponentRoom + 4);
        const u32 text = scratch.base;
        const u32 cell = text + kComponentRoom;
        k.copy(text, path, length);
        k.w8(text + length, 0);
        k.template method<0x523d60>(cell, text);
        const u32 node = k.template method<0x5254e0>(self + kChannelChildren, cell);
        if (node != 0) k.template method<0x525670>(k.r32(node), file, routine, line, rest, message);
        k.template method<0x523df0>(cell);
    }
}

}  // namespace vlrx86::body
