// The network library's connection layer containers: the connection base
// with its counted references, the connection hash map and its teardown, the
// endpoint registry, and the reference, tagged reference, address and key
// lists. One body per game routine, instantiated by every translation set
// that holds it.
#pragma once

#include "translated/routines/netlib/netlib_maps.h"

namespace vlrx86::body {

inline constexpr u32 kConnectionBaseVtable = 0x607978;
inline constexpr u32 kSocketWrapperVtable = 0x60A608;
inline constexpr u32 kEndpointRegistryWord = 0x85EBA8;
inline constexpr u32 kRegistryShutdown = 0x55DBE0;
// The network service registry's closed flag, from the registry.
inline constexpr u32 kServiceClosed = 16;

// ---- Counted references -------------------------------------------------------

// dst = src: a word given its own source changes nothing; the old object is
// let go before the new one is read and taken.
template <class S>
void assign_reference(Ctx<S>& k, u32 dst, u32 src) {
    if (dst == src) return;
    drop_reference(k, k.r32(dst));
    const u32 object = k.r32(src);
    k.w32(dst, object);
    take_reference(k, object);
}

// A walk that meets more nodes than the count it keeps is on a corrupt chain:
// the kit's walk_step refuses it rather than following it round for ever.
using kit::walk_step;

// ---- Connection base ----------------------------------------------------------

inline constexpr u32 kLinkRef = 0x0C, kStats = 0x10, kListeners = 0x50, kNotice = 0x60;

template <class S>
void connection_tail(Ctx<S>& k, u32 self) {
    k.w32(self + kLinkRef, 0);
    k.template method<0x55e430>(self + kStats);
    for (u32 at = kListeners; at <= kNotice; at += 4) k.w32(self + at, 0);
}

// 0x55AAE0: a connection holding nothing.
template <class S>
u32 F_55aae0(Ctx<S>& k, u32 self) {
    k.w32(self + kRefs, 0);
    k.w32(self, kConnectionBaseVtable);
    k.w32(self + 8, 0);
    connection_tail(k, self);
    return self;
}

// 0x55AB50: a connection keeping its own reference to `ref`; the by-value
// argument is let go.
template <class S>
u32 F_55ab50(Ctx<S>& k, u32 self, u32 ref) {
    k.w32(self + kRefs, 0);
    k.w32(self, kConnectionBaseVtable);
    k.w32(self + 8, ref);
    take_reference(k, ref);
    connection_tail(k, self);
    drop_reference(k, ref);
    return self;
}

// 0x55E430: the statistics record, its two unset words -1 and its value -1.0.
template <class S>
u32 F_55e430(Ctx<S>& k, u32 self) {
    for (u32 i = 0; i < 64; i += 4) k.w32(self + i, 0);
    k.w32(self + 0x20, 0xFFFFFFFF);
    k.w32(self + 0x28, 0xFFFFFFFF);
    k.w32(self + 0x38, 0xBF800000);
    return self;
}

// 0x55A990: the peer link reference replaced; the old one goes first.
template <class S>
void F_55a990(Ctx<S>& k, u32 self, u32 source) {
    if (source == self + kLinkRef) return;
    drop_reference(k, k.r32(self + kLinkRef));
    const u32 link = k.r32(source);
    k.w32(self + kLinkRef, link);
    take_reference(k, link);
}

// 0x55AED0: element address in an array of 4-byte elements, index-checked.
template <class S>
u32 F_55aed0(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + 8), {0x5EA364, 0x607BF0, 80, 0x627E10, 0x5EA3E8});
    return k.r32(self) + 4 * index;
}

// 0x55E300: a wrapping counter addition; answers the amount.
template <class S>
u32 F_55e300(Ctx<S>& k, u32 self, u32 amount) {
    k.w32(self, k.r32(self) + amount);
    return amount;
}

// 0x565D30: a socket wrapper with no handle.
template <class S>
u32 F_565d30(Ctx<S>& k, u32 self) {
    k.w32(self, kSocketWrapperVtable);
    k.w32(self + 4, 0xFFFFFFFF);
    return self;
}

// ---- Connection hash map -----------------------------------------------------

// Keys are the same key when their objects' words at +0x20 agree.
inline constexpr u32 kKeyHash = 0x20;

// 0x55CE60: the value of a key into `out`; an empty map reads no key.
template <class S>
Al F_55ce60(Ctx<S>& k, u32 self, u32 key, u32 out) {
    const u32 count = k.r32(self + kMapCount);
    if (count == 0) return {0};
    const u32 h = k.r32(k.r32(key) + kKeyHash);
    const u32 bucket = h & (k.r32(self + kMapBuckets) - 1);
    u32 steps = 0;
    for (u32 node = k.r32(k.r32(self + kMapHeads) + 4 * bucket); node != 0; node = k.r32(node + 8)) {
        walk_step(k, steps, count);
        if (k.r32(k.r32(node + 4) + kKeyHash) == h) {
            assign_reference(k, out, node);
            return {1};
        }
    }
    return {0};
}

// Threshold of a bucket count: n as unsigned times the load, truncated.
template <class S>
u32 map_threshold(Ctx<S>& k, u32 buckets, float load) {
    k.fld(static_cast<double>(buckets));
    k.fmul(load);
    return k.template call_fpu<0x582194>();
}

// 0x55D010: a new entry at the head of its bucket, the map doubled first when
// the entry would pass the threshold; a key already present changes nothing.
template <class S>
Al F_55d010(Ctx<S>& k, u32 self, u32 key, u32 value) {
    const u32 h = k.r32(k.r32(key) + kKeyHash);
    {
        const u32 count = k.r32(self + kMapCount);
        const u32 bucket = h & (k.r32(self + kMapBuckets) - 1);
        u32 steps = 0;
        for (u32 node = k.r32(k.r32(self + kMapHeads) + 4 * bucket); node != 0; node = k.r32(node + 8)) {
            walk_step(k, steps, count);
            if (k.r32(k.r32(node + 4) + kKeyHash) == h) return {0};
        }
    }
    if (k.r32(self + kMapCount) + 1 > k.r32(self + kMapThreshold))
        k.template method<0x55d0c0>(self, 2 * k.r32(self + kMapBuckets));
    const u32 head = k.r32(self + kMapHeads) + 4 * (h & (k.r32(self + kMapBuckets) - 1));
    const u32 node = k.external(kAllocEntry, 12u);
    if (node == 0) allocation_failed(k);
    k.w32(self + kMapCount, k.r32(self + kMapCount) + 1);
    const u32 v = k.r32(value), kk = k.r32(key);
    k.w32(node, v);
    take_reference(k, v);
    k.w32(node + 4, kk);
    take_reference(k, kk);
    k.w32(node + 8, k.r32(head));
    k.w32(head, node);
    return {1};
}

// 0x55D0C0: the map grown to a larger power of two; every node re-inserted
// in bucket and chain order (so a chain comes out reversed) and freed.
template <class S>
void F_55d0c0(Ctx<S>& k, u32 self, u32 wanted) {
    const u32 buckets = k.template call<0x5253d0>(wanted);
    const u32 old_buckets = k.r32(self + kMapBuckets);
    if (buckets <= old_buckets) return;
    const u64 bytes = u64{buckets} * 4;
    if (bytes > 0xFFFFFFFFull) throw kit::error(k.x86, "hash map size beyond 32 bits");
    for (u32 i = 0, seen = 0; i < old_buckets; ++i)
        for (u32 node = k.r32(k.r32(self + kMapHeads) + 4 * i); node != 0; node = k.r32(node + 8)) walk_step(k, seen, k.r32(self + kMapCount));
    // The new array is asked for before the header changes, so a refusal
    // leaves the map as it was.
    const u32 heads = k.external(kAllocEntry, static_cast<u32>(bytes));
    if (heads == 0) allocation_failed(k);
    const u32 old_heads = k.r32(self + kMapHeads);
    const u32 old_count = k.r32(self + kMapCount);
    k.w32(self + kMapBuckets, buckets);
    k.w32(self + kMapThreshold, map_threshold(k, buckets, k.rf(self + kMapLoad)));
    k.w32(self + kMapHeads, heads);
    k.w32(self + kMapCount, 0);
    for (u32 i = 0; i < buckets; ++i) k.w32(heads + 4 * i, 0);
    u32 steps = 0;
    for (u32 i = 0; i < old_buckets; ++i) {
        for (u32 node = k.r32(old_heads + 4 * i); node != 0;) {
            walk_step(k, steps, old_count);
            k.template method<0x55d010>(self, node + 4, node);
            const u32 next = k.r32(node + 8);
            k.template method<0x55cab0>(node);
            k.template call<0x523200>(node);
            node = next;
        }
    }
    k.template call<0x523200>(old_heads);
}

// 0x55CAB0 (and its copy 0x567980): the node's key, then its value, let go.
template <class S>
void F_55cab0(Ctx<S>& k, u32 self) {
    release_word(k, self + 4);
    release_word(k, self);
}

// The copy's name where a list asks each line's own body to carry its
// address: the same steps, by the pair they let go.
template <class S>
void counted_pair_release(Ctx<S>& k, u32 self) {
    F_55cab0(k, self);
}

// 0x55D910: the entry of a key erased.
template <class S>
Al F_55d910(Ctx<S>& k, u32 self, u32 key) {
    const u32 h = k.r32(k.r32(key) + kKeyHash);
    const u32 count = k.r32(self + kMapCount);
    u32 link = k.r32(self + kMapHeads) + 4 * (h & (k.r32(self + kMapBuckets) - 1));
    u32 steps = 0;
    for (u32 node = k.r32(link); node != 0; link = node + 8, node = k.r32(node + 8)) {
        walk_step(k, steps, count);
        if (k.r32(k.r32(node + 4) + kKeyHash) != h) continue;
        k.w32(link, k.r32(node + 8));
        k.template method<0x55cab0>(node);
        k.template call<0x523200>(node);
        k.w32(self + kMapCount, k.r32(self + kMapCount) - 1);
        return {1};
    }
    return {0};
}

// 0x55D8B0, 0x567E20 and 0x5689D0: every node destroyed and freed, each
// bucket emptied, the count 0; the buckets themselves stay. What a node holds
// is destroyed at `At`, from the node.
template <class S, u32 NodeDestructor, u32 Next, u32 At = 0>
void map_clear(Ctx<S>& k, u32 self) {
    const u32 count = k.r32(self + kMapCount);
    for (u32 i = 0, seen = 0; i < k.r32(self + kMapBuckets); ++i)
        for (u32 node = k.r32(k.r32(self + kMapHeads) + 4 * i); node != 0; node = k.r32(node + Next)) walk_step(k, seen, count);
    u32 steps = 0;
    for (u32 i = 0; i < k.r32(self + kMapBuckets); ++i) {
        const u32 head = k.r32(self + kMapHeads) + 4 * i;
        for (u32 node = k.r32(head); node != 0;) {
            walk_step(k, steps, count);
            const u32 next = k.r32(node + Next);
            k.template method<NodeDestructor>(node + At);
            k.template call<0x523200>(node);
            node = next;
        }
        k.w32(head, 0);
    }
    k.w32(self + kMapCount, 0);
}

// 0x55DB00: a map and the reference after it.
template <class S>
void F_55db00(Ctx<S>& k, u32 self) {
    k.template method<0x55d8b0>(self);
    k.template call<0x523200>(k.r32(self + kMapHeads));
    release_word(k, self + 0x14);
}

// ---- Endpoint registry --------------------------------------------------------

// 0x55DC10: the registry, made on first use with its shutdown enrolled with
// the service registry unless that is closed. A refused block enrols the
// shutdown all the same, and again at the next try.
template <class S>
u32 F_55dc10(Ctx<S>& k) {
    if (const u32 registry = k.r32(kEndpointRegistryWord); registry != 0) return registry;
    const u32 block = k.external(kAllocEntry, 28u);
    k.w32(kEndpointRegistryWord, block != 0 ? k.template method<0x567540>(block) : 0);
    const u32 services = k.template call<0x438c60>();
    if (services != 0 && k.r8(services + kServiceClosed) == 0) {
        const u32 list = services + 4;
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x567c10>(list, 1u);
        k.w32(k.r32(list) + 4 * k.r32(list + 8), kRegistryShutdown);
        k.w32(list + 8, k.r32(list + 8) + 1);
    }
    return k.r32(kEndpointRegistryWord);
}

// 0x567540: an empty registry.
template <class S>
u32 F_567540(Ctx<S>& k, u32 self) {
    k.w32(self, 0);
    k.w32(self + 0x18, 0);
    k.template method<0x566d90>(self + 4, 4u, 0.75f);
    return self;
}

// 0x55DBE0: the registry destroyed and freed, its word cleared.
template <class S>
void F_55dbe0(Ctx<S>& k) {
    const u32 registry = k.r32(kEndpointRegistryWord);
    if (registry == 0) return;
    k.template method<0x55db70>(registry);
    k.template call<0x523200>(registry);
    k.w32(kEndpointRegistryWord, 0);
}

// 0x55DB70: the registry's map with its trailing reference, then its own
// reference.
template <class S>
void F_55db70(Ctx<S>& k, u32 self) {
    k.template method<0x55db00>(self + 4);
    release_word(k, self);
}

// 0x567C70: an answer entry: its address record, then its reference.
template <class S>
void F_567c70(Ctx<S>& k, u32 self) {
    k.template method<0x524cf0>(self + 0x20);
    release_word(k, self);
}

// 0x566F40: the word takes the by-value reference; the argument is let go
// last, so an object assigned to itself lives throughout.
template <class S>
void F_566f40(Ctx<S>& k, u32 self, u32 object) {
    drop_reference(k, k.r32(self));
    k.w32(self, object);
    take_reference(k, object);
    drop_reference(k, object);
}

// ---- Lists -----------------------------------------------------------------------

inline constexpr u32 kListHead = 0, kListTail = 4, kListCount = 8;

// A new node after `position` (0: at the tail). A position without a
// successor that is not the tail is reported and the node made the tail.
template <class S>
void list_link(Ctx<S>& k, u32 self, u32 node, u32 position, u32 next_at, const LogSite& broken) {
    const u32 prev_at = next_at + 4;
    if (position == 0) {
        const u32 tail = k.r32(self + kListTail);
        k.w32(node + next_at, 0);
        k.w32(node + prev_at, tail);
        if (tail != 0)
            k.w32(tail + next_at, node);
        else
            k.w32(self + kListHead, node);
        k.w32(self + kListTail, node);
    } else {
        const u32 next = k.r32(position + next_at);
        k.w32(node + next_at, next);
        k.w32(node + prev_at, position);
        if (next != 0) {
            k.w32(next + prev_at, node);
        } else {
            lib_assert(k, position == k.r32(self + kListTail), broken);
            k.w32(self + kListTail, node);
        }
        k.w32(position + next_at, node);
    }
    k.w32(self + kListCount, k.r32(self + kListCount) + 1);
}

// The node at the iterator unlinked, its value destroyed by `destroy`, the
// node freed and the iterator moved on; answers the new count, or with an
// empty iterator changes nothing and answers `empty`.
template <class S, class Destroy>
u32 list_erase(Ctx<S>& k, u32 self, u32 iterator, u32 next_at, u32 empty, Destroy destroy) {
    const u32 node = k.r32(iterator);
    if (node == 0) return empty;
    const u32 prev_at = next_at + 4;
    const u32 next = k.r32(node + next_at), prev = k.r32(node + prev_at);
    k.w32(iterator, next);
    if (node == k.r32(self + kListHead))
        k.w32(self + kListHead, next);
    else
        k.w32(prev + next_at, next);
    if (node == k.r32(self + kListTail))
        k.w32(self + kListTail, prev);
    else
        k.w32(next + prev_at, prev);
    destroy(node);
    k.template call<0x523200>(node);
    const u32 count = k.r32(self + kListCount) - 1;
    k.w32(self + kListCount, count);
    return count;
}

// 0x55CF20: a counted reference after a node of the reference list.
template <class S>
void F_55cf20(Ctx<S>& k, u32 self, u32 position, u32 source) {
    const u32 node = k.external(kAllocEntry, 12u);
    if (node == 0) allocation_failed(k);
    const u32 object = k.r32(source);
    k.w32(node, object);
    take_reference(k, object);
    list_link(k, self, node, position, 4, {0x608230, 0x608578, 363, 0x627E10, 0x608608});
}

// 0x55D1B0: every node's reference let go and the node freed.
template <class S>
void F_55d1b0(Ctx<S>& k, u32 self) {
    const u32 count = k.r32(self + kListCount);
    for (u32 node = k.r32(self + kListHead), seen = 0; node != 0; node = k.r32(node + 4)) walk_step(k, seen, count);
    u32 steps = 0;
    for (u32 node = k.r32(self + kListHead); node != 0;) {
        walk_step(k, steps, count);
        const u32 next = k.r32(node + 4);
        k.template method<0x55e5d0>(node);
        k.template call<0x523200>(node);
        node = next;
        k.w32(self + kListHead, next);
    }
    k.w32(self + kListTail, 0);
    k.w32(self + kListCount, 0);
}

// 0x55C990, 0x567870, 0x569300: the first node, reported when there is none.
template <class S, u32 Place>
u32 list_first(Ctx<S>& k, u32 self) {
    lib_assert(k, k.r32(self + kListHead) != 0, {0x608230, Place, 55, 0x627E10, 0x6082D0});
    return k.r32(self + kListHead);
}

// 0x55CED0, 0x567DD0, 0x569EF0: the front of a list, reported when empty.
template <class S, u32 Place, u32 First>
u32 list_front(Ctx<S>& k, u32 self) {
    lib_assert(k, k.r32(self + kListCount) != 0, {0x6084B0, Place, 27, 0x627E10, 0x608548});
    return k.template method<First>(self);
}

// 0x55F320, 0x562BB0, 0x55D980, 0x5688E0, 0x569F60: the first element
// removed; an empty list is reported and left as it is.
template <class S, u32 Place, u32 Erase>
u32 list_remove_first(Ctx<S>& k, u32 self) {
    lib_assert(k, k.r32(self + kListCount) != 0, {0x6084B0, Place, 20, 0x627E10, 0x608720});
    Locals iterator(k.c, 4);
    k.w32(iterator.base, k.r32(self + kListHead));
    return k.template method<Erase>(self, iterator.base);
}

// 0x55F010: erase in the tagged reference list (16-byte nodes).
template <class S>
u32 F_55f010(Ctx<S>& k, u32 self, u32 iterator) {
    return list_erase(k, self, iterator, 8, iterator, [&](u32 node) { k.template method<0x55e5d0>(node); });
}

// 0x562A60: erase in the reference list (12-byte nodes).
template <class S>
u32 F_562a60(Ctx<S>& k, u32 self, u32 iterator) {
    return list_erase(k, self, iterator, 4, iterator, [&](u32 node) { k.template method<0x55e5d0>(node); });
}

// 0x567EF0: a copy of an address record after a node of the address list.
template <class S>
void F_567ef0(Ctx<S>& k, u32 self, u32 position, u32 record) {
    const u32 node = k.external(kAllocEntry, 16u);
    if (node == 0) allocation_failed(k);
    k.template method<0x524ea0>(node, record);
    list_link(k, self, node, position, 8, {0x608230, 0x60AFA8, 363, 0x627E10, 0x608608});
}

// 0x567E90: erase in the address list; the record is marked destroyed.
template <class S>
u32 F_567e90(Ctx<S>& k, u32 self, u32 iterator) {
    return list_erase(k, self, iterator, 8, iterator, [&](u32 node) { k.template method<0x524cf0>(node); });
}

// 0x568540: every record destroyed and its node freed.
template <class S>
void F_568540(Ctx<S>& k, u32 self) {
    const u32 count = k.r32(self + kListCount);
    for (u32 node = k.r32(self + kListHead), seen = 0; node != 0; node = k.r32(node + 8)) walk_step(k, seen, count);
    u32 steps = 0;
    for (u32 node = k.r32(self + kListHead); node != 0;) {
        walk_step(k, steps, count);
        const u32 next = k.r32(node + 8);
        k.template method<0x524cf0>(node);
        k.template call<0x523200>(node);
        node = next;
        k.w32(self + kListHead, next);
    }
    k.w32(self + kListHead, 0);
    k.w32(self + kListTail, 0);
    k.w32(self + kListCount, 0);
}

// 0x569690: a key after a node of the key list.
template <class S>
void F_569690(Ctx<S>& k, u32 self, u32 position, u32 value) {
    const u32 node = k.external(kAllocEntry, 12u);
    if (node == 0) allocation_failed(k);
    k.w32(node, k.r32(value));
    list_link(k, self, node, position, 4, {0x608230, 0x60B588, 363, 0x627E10, 0x608608});
}

// 0x569620: erase in the key list; a key needs no destruction.
template <class S>
u32 F_569620(Ctx<S>& k, u32 self, u32 iterator) {
    return list_erase(k, self, iterator, 4, 0u, [](u32) {});
}

// ---- Session map -------------------------------------------------------------

// 0x5678C0: the node of an address record, or 0; an empty map hashes
// nothing.
template <class S>
u32 F_5678c0(Ctx<S>& k, u32 self, u32 key) {
    const u32 count = k.r32(self + kMapCount);
    if (count == 0) return 0;
    const u32 h = k.template method<0x525050>(key);
    u32 steps = 0;
    for (u32 node = k.r32(k.r32(self + kMapHeads) + 4 * (h & (k.r32(self + kMapBuckets) - 1))); node != 0;
         node = k.r32(node + 0x0C)) {
        walk_step(k, steps, count);
        if ((k.template method<0x524f00>(key, node + 4) & 0xFF) != 0) return node;
    }
    return 0;
}

// 0x5683D0: the node of an address record erased, its key destroyed; the
// value is the caller's.
template <class S>
Al F_5683d0(Ctx<S>& k, u32 self, u32 key) {
    const u32 h = k.template method<0x525050>(key);
    const u32 count = k.r32(self + kMapCount);
    u32 link = k.r32(self + kMapHeads) + 4 * (h & (k.r32(self + kMapBuckets) - 1));
    u32 steps = 0;
    for (u32 node = k.r32(link); node != 0; link = node + 0x0C, node = k.r32(node + 0x0C)) {
        walk_step(k, steps, count);
        if ((k.template method<0x524f00>(key, node + 4) & 0xFF) == 0) continue;
        k.w32(link, k.r32(node + 0x0C));
        k.template method<0x524cf0>(node + 4);
        k.template call<0x523200>(node);
        k.w32(self + kMapCount, k.r32(self + kMapCount) - 1);
        return {1};
    }
    return {0};
}

// ---- Peer link lookup and reference copy ------------------------------------

// 0x566F00: dst = src; whether src holds an object.
template <class S>
Al F_566f00(Ctx<S>& k, u32 self, u32 dst) {
    assign_reference(k, dst, self);
    return {static_cast<u8>(k.r32(self) != 0)};
}

// 0x567060: the first peer link, in bucket and chain order, whose peer
// address is `address`; the map is walked whole, not hashed.
template <class S>
Al F_567060(Ctx<S>& k, u32 self, u32 address, u32 out) {
    const u32 map = self + 4;
    const u32 count = k.r32(map + kMapCount);
    if (count == 0) return {0};
    u32 steps = 0;
    for (u32 node = next_head(k, map, 0); node != 0;) {
        walk_step(k, steps, count);
        const bool found = (k.template method<0x524f00>(k.r32(node) + 0x0C, address) & 0xFF) != 0;
        if (found) assign_reference(k, out, node);
        if (const u32 next = k.r32(node + 8); next != 0) {
            node = next;
        } else {
            const u32 id = k.template method<0x524370>(k.r32(node + 4));
            const u32 bucket = id & (k.r32(map + kMapBuckets) - 1);
            node = next_head(k, map, bucket + 1);
        }
        if (found) return {1};
    }
    return {0};
}

// 0x566E60: the link's endpoint reference into dst and its value into
// `value`; an empty link leaves dst empty and the value as it was.
template <class S>
Al F_566e60(Ctx<S>& k, u32 link, u32 dst, u32 value) {
    const u32 l = k.r32(link);
    if (l != 0) {
        assign_reference(k, dst, l + 0x14);
        k.w32(value, k.r32(l + 0x18));
        k.w32(value + 4, k.r32(l + 0x1C));
    } else {
        drop_reference(k, k.r32(dst));
        k.w32(dst, 0);
    }
    if (k.r32(dst) != 0) return {1};
    Locals record(k.c, 16);
    k.template method<0x523e40>(record.base, 0x60AC5Cu, 0x60AC70u, 66u, 0x5EA554u);
    k.template call<0x523fb0>(record.base, 0x60AD18u, 0x60AD2Cu);
    return {0};
}

}  // namespace vlrx86::body
