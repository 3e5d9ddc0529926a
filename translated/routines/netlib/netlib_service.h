// The network library's service object (its start-up parameters) with the
// assignment and shrinking of its two arrays, host names and IPv4
// addresses, and the asserted element access of the library's arrays. One
// body per game routine, instantiated by every translation set that holds
// it.
#pragma once

#include "translated/routines/netlib/netlib_startup.h"

namespace vlrx86::body {

// The asserted element access, one body for its three members: they differ
// only in the second place word and the line of their report. An index
// past the count is reported, then refused.
template <class S, u32 Place, u32 Line>
u32 array_element(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + 8), {0x5EA868, Place, Line, 0x627E10, 0x627D5C});
    return k.r32(self) + 4 * index;
}

// The element routines of the two array members.
struct NameElements {
    static constexpr u32 release_all = 0x45AAA0, copy_run = 0x458710, element = 0x52FDF0, shrink = 0x530100;
    static constexpr bool strings = true;
};
struct AddressElements {
    static constexpr u32 release_all = 0x4943D0, copy_run = 0x458790, element = 0x52FE50, shrink = 0x530570;
    static constexpr bool strings = false;
};

template <class S, class E>
void element_assign(Ctx<S>& k, u32 to, u32 from) {
    if constexpr (E::strings)
        k.template method<0x523e10>(to, from);
    else
        k.w32(to, k.r32(from));
}

template <class S, class E>
void element_destroy(Ctx<S>& k, u32 at) {
    if constexpr (E::strings)
        k.template method<0x523df0>(at);
    else
        k.template method<0x524cf0>(at);
}

template <class S>
u32 element_block(Ctx<S>& k, u32 capacity) {
    const u64 bytes = u64{capacity} * 4;
    if (bytes > 0xFFFFFFFFull) throw kit::error(k.x86, "array size beyond 32 bits");
    const u32 block = k.external(kAllocEntry, static_cast<u32>(bytes));
    if (block == 0 && capacity != 0) allocation_failed(k);
    return block;
}

// 0x530100 and 0x530570: below a quarter full, gives back the larger of
// half the capacity and min(n, the free slots), into a new block.
template <class S, class E>
void array_shrink(Ctx<S>& k, u32 self, u32 n) {
    const u32 count = k.r32(self + 8), capacity = k.r32(self + 4);
    if (!(count * 4 < capacity)) return;
    const u32 given = std::max(std::min(n, capacity - count), capacity / 2);
    const u32 kept = capacity - given;
    k.w32(self + 4, kept);
    const u32 block = element_block(k, kept);
    const u32 old = k.r32(self);
    k.template call_pops<E::copy_run>(block, old, count);
    for (u32 i = 0; i < count; ++i) element_destroy<S, E>(k, old + 4 * i);
    k.template call<0x523200>(old);
    k.w32(self, block);
}

// 0x530470 and 0x5306F0: operator =.
template <class S, class E>
void array_assign(Ctx<S>& k, u32 self, u32 source) {
    if (self == source) return;
    const u32 wanted = k.r32(source + 8);
    if (k.r32(self + 4) < wanted) {
        k.template method<E::release_all>(self);
        const u32 capacity = k.r32(source + 4);
        const u32 block = element_block(k, capacity);
        k.template call_pops<E::copy_run>(block, k.r32(source), wanted);
        k.w32(self, block);
        k.w32(self + 4, capacity);
        k.w32(self + 8, wanted);
        return;
    }
    const u32 had = k.r32(self + 8);
    const u32 data = k.r32(self);
    if (had < wanted) {
        for (u32 i = 0; i < had; ++i) element_assign<S, E>(k, data + 4 * i, k.template method<E::element>(source, i));
        k.template call_pops<E::copy_run>(data + 4 * had, k.r32(source) + 4 * had, wanted - had);
        k.w32(self + 8, wanted);
        return;
    }
    for (u32 i = 0; i < wanted; ++i) element_assign<S, E>(k, data + 4 * i, k.template method<E::element>(source, i));
    for (u32 i = wanted; i < had; ++i) element_destroy<S, E>(k, data + 4 * i);
    k.w32(self + 8, wanted);
    k.template method<E::shrink>(self, 0u);
}

// 0x5308A0: the service object, field by field; its byte +1 stays.
template <class S>
u32 F_5308a0(Ctx<S>& k, u32 self, u32 source) {
    k.w8(self, k.r8(source));
    k.w16(self + 2, k.r16(source + 2));
    k.w32(self + 4, k.r32(source + 4));
    k.template method<0x530470>(self + 8, source + 8);
    k.w16(self + 20, k.r16(source + 20));
    k.template method<0x5306f0>(self + 24, source + 24);
    k.w32(self + 36, k.r32(source + 36));
    return self;
}

}  // namespace vlrx86::body
