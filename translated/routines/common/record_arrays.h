// The record arrays the game allocates by address: blocks of `count`
// records from operator new with each element's constructor run inside an
// exception registration, blocks from malloc filled with zero bytes, and the
// two releasers that hand a block on to free or operator delete.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Tail;

namespace rarr {
inline constexpr u32 kNew = 0x580C33, kMalloc = 0x580253, kFree = 0x580BC2, kDelete = 0x580C38;
inline constexpr u32 kHandler = 0x591F9B;
// The registration as the routine pushes it: previous head, handler, state.
inline constexpr u32 kRegistrationBytes = 12, kState = 8, kConstructing = 0xFFFFFFFF;
}  // namespace rarr

// An array of count records of Size bytes, each built by the constructor at
// Make; 0 when the block is 0. The byte count wraps in 32 bits.
template <class S, u32 Size, u32 Make>
u32 constructed_array(Ctx<S>& k, u32 count) {
    using namespace rarr;
    kit::Locals frame(k.c, kRegistrationBytes);
    const u32 record = frame.base;
    k.w32(record + kState, kConstructing);
    k.seh_link(record, kHandler);
    const u32 block = k.external(kNew, count * Size);
    k.w32(record + kState, 0);
    if (block != 0)
        for (i32 i = 0; i < static_cast<i32>(count); ++i) k.template method<Make>(block + Size * static_cast<u32>(i));
    k.seh_unlink(record);
    return block;
}

// An array of count zero bytes records of Size bytes from malloc; 0 without
// a fill when malloc gives none.
template <class S, u32 Size>
u32 zeroed_array(Ctx<S>& k, u32 count) {
    const u32 bytes = count * Size;
    const u32 block = k.external(rarr::kMalloc, bytes);
    if (block == 0) return 0;
    for (u32 o = 0; o + 4 <= bytes; o += 4) k.w32(block + o, 0);
    for (u32 o = bytes & ~3u; o < bytes; ++o) k.w8(block + o, 0);
    return block;
}

// 0x51F6E0: the block on to the guest free, on the caller's frame.
template <class S>
Tail F_51f6e0(Ctx<S>& k, u32) {
    return k.jump_to(rarr::kFree);
}

// 0x51F750: the block on to the guest operator delete, on the caller's frame.
template <class S>
Tail F_51f750(Ctx<S>& k, u32) {
    return k.jump_to(rarr::kDelete);
}

}  // namespace vlrx86::body
