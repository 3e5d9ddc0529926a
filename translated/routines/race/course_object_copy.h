// The request manager's own copy of the leading course objects of object
// work 0: 250 entries of 40 bytes, those that pass the threshold copied and
// the rest marked empty, with the block's address in a trailer after a spare
// entry.
#pragma once

#include "translated/routines/race/request_manager.h"

namespace vlrx86::body {

namespace reqm {
inline constexpr u32 kObjectWorks = 0x84D6CC;
inline constexpr u32 kCopyThreshold = 0x628180, kCopyEmpty = 0x5B4A24, kCopyEnd = 0x5B0060;
inline constexpr u32 kCopyCapacity = 250, kCopyEntry = 40, kCopyValue = 0x04, kCopyTrailerBytes = 8;
}  // namespace reqm

// 0x4F03E0: the first word of object work n (its course object list), 0
// when there is no such work.
template <class S>
u32 F_4f03e0(Ctx<S>& k, u32 n) {
    const u32 work = k.r32(reqm::kObjectWorks + 4 * n);
    return work == 0 ? 0 : k.r32(work);
}

// 0x481650: copies the leading course objects of object work 0 whose value
// at +4 is not below the threshold (at most 250) into a new block; the word
// at `out` receives the block's trailer. The game does not test the
// allocation: here a block of 0 is written nothing, and `out` gets 0.
template <class S>
void F_481650(Ctx<S>& k, u32 self, u32 out) {
    using namespace reqm;
    k.w32(self + kObjectCopyCount, 0);
    const u32 list = k.template call<0x4F03E0>(0u);
    k.w32(self + kObjectCopyCapacity, kCopyCapacity);
    if (list != 0) {
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(self + kObjectCopyCapacity)); ++i) {
            // FCOMP and the below flag: a value that does not compare stops too.
            k.fld(k.rf(list + kCopyEntry * i + kCopyValue));
            k.fcomp(k.rf(kCopyThreshold));
            if (k.c.fpu_c0 != 0) break;
            k.w32(self + kObjectCopyCount, k.r32(self + kObjectCopyCount) + 1);
        }
    }
    k.external(kPushAllocA, 0u);
    k.external(kPushAllocB, 0u);
    const u32 capacity = k.r32(self + kObjectCopyCapacity);
    const u32 block = k.external(kMalloc, capacity * kCopyEntry + kCopyEntry + kCopyTrailerBytes);
    const u32 trailer = block + (capacity + 1) * kCopyEntry;
    if (block != 0) {
        k.w32(trailer, block);
        k.w32(trailer + 4, 0);
    }
    k.w32(out, block != 0 ? trailer : 0);
    k.external(kPopAllocA);
    k.external(kPopAllocB);
    if (block == 0) return;
    for (u32 i = 0; i < k.r32(self + kObjectCopyCapacity); ++i)
        k.w32(block + kCopyEntry * i + kCopyValue, k.r32(kCopyEmpty));
    const u32 copied = k.r32(self + kObjectCopyCount);
    for (u32 i = 0; i < copied; ++i)
        for (u32 w = 0; w < kCopyEntry; w += 4) k.w32(block + kCopyEntry * i + w, k.r32(list + kCopyEntry * i + w));
    k.w32(block + kCopyEntry * copied + kCopyValue, k.r32(kCopyEnd));
}

}  // namespace vlrx86::body
