// The game's C runtime quicksort (x86 0x580CB0) over guest memory: the same
// comparisons and exchanges in the same order, so elements with equal keys,
// and comparators that never answer "equal", end where the game puts them.
// The comparator is any callable `int(u32 a, u32 b)` on element addresses.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// Exchanges `width` bytes at p and q (nothing when p = q); both elements are
// checked whole before a byte moves.
inline void guest_swap(PcRaceMemory& memory, std::uint32_t p, std::uint32_t q, std::uint32_t width) {
    if (p == q) return;
    std::uint8_t* a = memory.at(p, width, true);
    std::uint8_t* b = memory.at(q, width, true);
    for (std::uint32_t i = 0; i < width; ++i) {
        const std::uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

// Sees every exchange the sort asks for (p = q included), before it is made.
struct GuestSortNoTrace {
    void operator()(std::uint32_t, std::uint32_t) const {}
};

template <class Compare, class Trace = GuestSortNoTrace>
void guest_qsort_580cb0(PcRaceMemory& memory, std::uint32_t base, std::uint32_t count, std::uint32_t width,
                        Compare&& compare, Trace&& trace = Trace{}) {
    using u32 = std::uint32_t;
    auto exchange = [&](u32 p, u32 q) {
        trace(p, q);
        guest_swap(memory, p, q, width);
    };
    if (count < 2 || width == 0) return;
    // The whole array must lie below 2^32: a range that wraps would have
    // the partition compare addresses out of order.
    const std::uint64_t bytes = std::uint64_t{width} * count;
    if (std::uint64_t{base} + bytes > 0x100000000ull) throw PcRaceUnmapped(base, static_cast<std::size_t>(bytes));
    constexpr int kStack = 30;
    u32 lo_stack[kStack];
    u32 hi_stack[kStack];
    int depth = 0;
    u32 lo = base;
    u32 hi = base + width * (count - 1);
    for (;;) {
        const u32 size = (hi - lo) / width + 1;
        if (size <= 8) {
            // Selection of the greatest into the last place, the range
            // shrinking from above.
            while (hi > lo) {
                u32 max = lo;
                for (u32 p = lo + width; p <= hi; p += width)
                    if (compare(p, max) > 0) max = p;
                exchange(max, hi);
                hi -= width;
            }
        } else {
            u32 mid = lo + (size / 2) * width;
            if (compare(lo, mid) > 0) exchange(lo, mid);
            if (compare(lo, hi) > 0) exchange(lo, hi);
            if (compare(mid, hi) > 0) exchange(mid, hi);
            u32 loguy = lo;
            u32 higuy = hi;
            for (;;) {
                if (mid > loguy) {
                    do {
                        loguy += width;
                    } while (loguy < mid && compare(loguy, mid) <= 0);
                }
                if (mid <= loguy) {
                    do {
                        loguy += width;
                    } while (loguy <= hi && compare(loguy, mid) <= 0);
                }
                do {
                    higuy -= width;
                } while (higuy > mid && compare(higuy, mid) > 0);
                if (higuy < loguy) break;
                exchange(loguy, higuy);
                if (mid == higuy) mid = loguy;
            }
            higuy += width;
            if (mid < higuy) {
                do {
                    higuy -= width;
                } while (higuy > mid && compare(higuy, mid) == 0);
            }
            if (mid >= higuy) {
                do {
                    higuy -= width;
                } while (higuy > lo && compare(higuy, mid) == 0);
            }
            auto push = [&](u32 a, u32 b) {
                if (depth >= kStack) throw std::out_of_range("array::at");
                lo_stack[depth] = a;
                hi_stack[depth] = b;
                ++depth;
            };
            const bool left_larger =
                static_cast<std::int32_t>(higuy - lo) >= static_cast<std::int32_t>(hi - loguy);
            if (left_larger) {
                if (lo < higuy) push(lo, higuy);
                if (loguy < hi) {
                    lo = loguy;
                    continue;
                }
            } else {
                if (loguy < hi) push(loguy, hi);
                if (lo < higuy) {
                    hi = higuy;
                    continue;
                }
            }
        }
        if (depth == 0) return;
        --depth;
        lo = lo_stack[depth];
        hi = hi_stack[depth];
    }
}

}  // namespace velora::platform
