// The guest heap: its edge cases and a random
// alloc/free/realloc model test (first fit by address, disjoint blocks,
// 16-byte multiples, zero fill, merging, contents moved by realloc).
#include "bridge/guest_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

using velora::platform::GuestHeap;
using velora::platform::PcRaceMemory;
using velora::platform::PcRaceUnmapped;

namespace {

using Blocks = std::map<std::uint32_t, std::uint32_t>;

// Sizes round up to 16: 1 takes 16 bytes at 0x1000, 17 takes 32 at 0x1010, and 0 still takes a
// block of 16, at 0x1030. That uses 0x40 bytes, so one free block of 0xC0 is left at 0x1040.
TEST(GuestHeap, FreshHeapHandsOutBlocksInOrder) {
    GuestHeap heap(0x1000, 0x100);
    EXPECT_EQ(heap.free_blocks(), (Blocks{{0x1000, 0x100}}));
    EXPECT_TRUE(heap.allocated().empty());
    EXPECT_EQ(heap.alloc(1), 0x1000u);
    EXPECT_EQ(heap.alloc(17), 0x1010u);
    EXPECT_EQ(heap.alloc(0), 0x1030u);
    EXPECT_EQ(heap.size_of(0x1000), 16u);
    EXPECT_EQ(heap.size_of(0x1010), 32u);
    EXPECT_EQ(heap.size_of(0x1030), 16u);
    // An address inside a block has no size; the lookup matches block starts.
    EXPECT_EQ(heap.size_of(0x1001), 0u);
    EXPECT_EQ(heap.free_blocks(), (Blocks{{0x1040, 0xC0}}));
}

// The order b, a, c reaches three cases: no free neighbour, a free block after, and a free block
// on both sides.
TEST(GuestHeap, FreeMergesNeighbours) {
    GuestHeap heap(0x1000, 0x100);
    const std::uint32_t a = heap.alloc(16), b = heap.alloc(16), c = heap.alloc(16);
    heap.free(b);
    EXPECT_EQ(heap.free_blocks(), (Blocks{{0x1010, 0x10}, {0x1030, 0xD0}}));
    heap.free(a);
    EXPECT_EQ(heap.free_blocks(), (Blocks{{0x1000, 0x20}, {0x1030, 0xD0}}));
    // c covers 0x1020 to 0x1030, the last hole between the two free blocks, so freeing it must
    // join all three into one entry.
    heap.free(c);
    EXPECT_EQ(heap.free_blocks(), (Blocks{{0x1000, 0x100}}));
    EXPECT_TRUE(heap.allocated().empty());
    heap.free(c);  // twice: ignored
    heap.free(0x1008);  // no block starts there: ignored
    heap.free(0);
    EXPECT_EQ(heap.free_blocks(), (Blocks{{0x1000, 0x100}}));
}

// Failure is the address 0, which no block here can have since the heap starts at 0x2000. A
// refused request must leave the free list as it was.
TEST(GuestHeap, WholeHeapOnceThenFull) {
    GuestHeap heap(0x2000, 0x100);
    EXPECT_EQ(heap.alloc(0x100), 0x2000u);
    EXPECT_EQ(heap.alloc(1), 0u);
    EXPECT_TRUE(heap.free_blocks().empty());
    GuestHeap other(0x2000, 0x100);
    EXPECT_EQ(other.alloc(0x101), 0u);
    // 0xFFFFFFF1 + 15 wraps to 0 in 32 bits; a size of 0 would seem to fit anywhere, so such a
    // request has to be refused before it is rounded.
    EXPECT_EQ(other.alloc(0xFFFFFFF1u), 0u);
    EXPECT_EQ(other.alloc(0xFFFFFFFFu), 0u);
    EXPECT_EQ(other.free_blocks(), (Blocks{{0x2000, 0x100}}));
}

TEST(GuestHeap, RequestsNearTheLimitDoNotWrap) {
    GuestHeap heap(0x1000, 0x40);
    EXPECT_EQ(heap.alloc(0xFFFFFFF0u), 0u);  // a 0xFFFFFFF0-byte block: too large, no wrap to 0
    EXPECT_EQ(heap.alloc(0xFFFFFFF1u), 0u);
    // The two refusals took nothing: the whole heap is still available as one block.
    EXPECT_EQ(heap.alloc(0x40), 0x1000u);
}

// 0x28 is 40 bytes: two blocks of 16 and 8 left over. The rest stays listed as free, but the
// smallest block is 16 bytes, so no request can use it.
TEST(GuestHeap, HeapSizeNotAMultipleOf16KeepsAnUnusableRemainder) {
    GuestHeap heap(0x3000, 0x28);
    EXPECT_EQ(heap.alloc(16), 0x3000u);
    EXPECT_EQ(heap.alloc(16), 0x3010u);
    EXPECT_EQ(heap.alloc(1), 0u);
    EXPECT_EQ(heap.free_blocks(), (Blocks{{0x3020, 8}}));
}

// Zeroing belongs to alloc, not to free. The 20-byte request becomes a 32-byte block, and all 32
// bytes must read 0, including the 12 past the request.
TEST(GuestHeap, BlocksAreZeroEvenAfterReuse) {
    GuestHeap heap(0x1000, 0x100);
    PcRaceMemory memory;
    heap.map(memory);
    const std::uint32_t a = heap.alloc(32);
    for (std::uint32_t i = 0; i < 32; ++i) memory.put8(a + i, 0xAB);
    heap.free(a);
    EXPECT_EQ(memory.u8(a + 5), 0xAB);  // freed bytes keep their contents
    const std::uint32_t b = heap.alloc(20);
    EXPECT_EQ(b, a);
    for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(memory.u8(b + i), 0) << i;
}

TEST(GuestHeap, MapAddsOneWritableMappingOfTheStore) {
    GuestHeap heap(0xD000000, 0x800000);
    PcRaceMemory memory;
    heap.map(memory);
    ASSERT_EQ(memory.count(), 1u);
    EXPECT_EQ(memory.regions()[0].base, 0xD000000u);
    EXPECT_EQ(memory.regions()[0].length, 0x800000u);
    EXPECT_TRUE(memory.regions()[0].writable);
    // The mapping points straight at the heap's own bytes, so a write through memory shows up in
    // the store without a copy.
    EXPECT_EQ(memory.regions()[0].host, heap.store().data());
    // This is the last word of the heap, 0xD000000 + 0x7FFFFC. Words are stored low byte first, so
    // the byte at its lowest address is 4. The first address past the mapping is 0xD800000.
    memory.put32(0xD7FFFFC, 0x01020304);
    EXPECT_EQ(heap.store()[0x7FFFFC], 4);
    EXPECT_THROW(memory.u8(0xD800000), PcRaceUnmapped);
}

TEST(GuestHeap, Realloc) {
    GuestHeap heap(0x1000, 0x100);
    PcRaceMemory memory;
    heap.map(memory);
    const std::uint32_t a = heap.realloc(memory, 0, 20);  // address 0: alloc
    EXPECT_EQ(a, 0x1000u);
    EXPECT_EQ(heap.size_of(a), 32u);
    for (std::uint32_t i = 0; i < 32; ++i) memory.put8(a + i, static_cast<std::uint8_t>(i + 1));
    // A smaller request does not split the block: its size is still 32 afterwards, which is why
    // asking for 32 again needs no move.
    EXPECT_EQ(heap.realloc(memory, a, 8), a);   // smaller: the same block
    EXPECT_EQ(heap.realloc(memory, a, 32), a);  // fits
    EXPECT_EQ(heap.size_of(a), 32u);
    // 33 rounds to 48. The new block is taken while the old one is still held, so it starts at
    // 0x1020 and not at 0x1000. Only then does 0x1000 to 0x1020 become free, leaving 0xB0 bytes
    // from 0x1050.
    const std::uint32_t b = heap.realloc(memory, a, 33);  // larger: moved
    EXPECT_EQ(b, 0x1020u);
    EXPECT_EQ(heap.size_of(b), 48u);
    EXPECT_EQ(heap.size_of(a), 0u);
    for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(memory.u8(b + i), i + 1) << i;
    for (std::uint32_t i = 32; i < 48; ++i) EXPECT_EQ(memory.u8(b + i), 0) << i;
    EXPECT_EQ(heap.free_blocks(), (Blocks{{0x1000, 0x20}, {0x1050, 0xB0}}));
    // Exhaustion: 0, and the old block stays as it was.
    EXPECT_EQ(heap.realloc(memory, b, 0x200), 0u);
    EXPECT_EQ(heap.size_of(b), 48u);
    EXPECT_EQ(memory.u8(b), 1);
    // n 0: free.
    EXPECT_EQ(heap.realloc(memory, b, 0), 0u);
    EXPECT_EQ(heap.free_blocks(), (Blocks{{0x1000, 0x100}}));
}

TEST(GuestHeap, ReallocOfANonBlockAddressGivesAFreshBlock) {
    GuestHeap heap(0x1000, 0x100);
    PcRaceMemory memory;
    heap.map(memory);
    const std::uint32_t a = heap.alloc(16);
    memory.put32(a, 0x12345678);
    const std::uint32_t b = heap.realloc(memory, a + 4, 16);  // not a block's start
    EXPECT_EQ(b, 0x1010u);
    EXPECT_EQ(heap.size_of(a), 16u);  // nothing freed
    EXPECT_EQ(memory.u32(b), 0u);     // nothing copied
    // A free address that the fresh block happens to start at stays allocated.
    EXPECT_EQ(heap.realloc(memory, 0x1020, 40), 0x1020u);
    // 0x1020 was free when the call was made and became the start of the new block. Freeing the
    // old address after the allocation without having checked it first would release the block
    // just handed out.
    EXPECT_EQ(heap.size_of(0x1020), 48u);
    // Nothing mapped at the old address: the zero-length lookup raises.
    GuestHeap lone(0x5000, 0x100);
    PcRaceMemory empty;
    EXPECT_THROW(lone.realloc(empty, 0x9000, 16), PcRaceUnmapped);
    EXPECT_EQ(lone.free_blocks(), (Blocks{{0x5000, 0x100}}));  // the fresh block given back
    // The heap's own store not mapped: the copy raises for the old block.
    const std::uint32_t c = lone.alloc(16);
    EXPECT_THROW(lone.realloc(empty, c, 64), PcRaceUnmapped);
    EXPECT_EQ(lone.size_of(c), 16u);
    // A count of 1 shows that the new 64-byte block was released before the exception left
    // realloc; only c remains.
    EXPECT_EQ(lone.allocated().size(), 1u);
}

// --- Random model test ------------------------------------------------------

struct Model {
    std::uint32_t base, size;
    std::map<std::uint32_t, std::uint32_t> used;                // address -> block size
    // Has the same keys as used, so both maps must change together; a stale entry would compare
    // freed memory with old bytes.
    std::map<std::uint32_t, std::vector<std::uint8_t>> content;  // address -> bytes written

    // 20 gives 35 with the low four bits cleared, 32. Above 0xFFFFFFF0 the sum wraps, so first_fit
    // turns such requests away before calling this.
    static std::uint32_t block_of(std::uint32_t n) { return n == 0 ? 16 : (n + 15) & ~15u; }

    // First fit by address over the gaps between used blocks.
    std::uint32_t first_fit(std::uint32_t n) const {
        if (n > 0xFFFFFFF0u) return 0;
        const std::uint64_t want = block_of(n);
        // 64 bits keep a block's end from wrapping at the top of the address space.
        std::uint64_t cursor = base;
        // The map is ordered by address and the blocks are disjoint, so a - cursor is the gap
        // before a and cannot underflow. With 16-byte blocks at 0x400000 and 0x400020, a request
        // of 10 skips the empty first gap and returns 0x400010.
        for (const auto& [a, s] : used) {
            if (a - cursor >= want) return static_cast<std::uint32_t>(cursor);
            cursor = std::uint64_t{a} + s;
        }
        // The gap after the last block, or the whole heap when nothing is used.
        if (std::uint64_t{base} + size - cursor >= want) return static_cast<std::uint32_t>(cursor);
        return 0;
    }
};

// A fatal assertion here returns from this function only; the caller has to test HasFatalFailure
// to stop.
void check_invariants(const GuestHeap& heap, const Model& model) {
    if (heap.allocated() != model.used) {
        std::string diff;
        for (const auto& [a, s] : heap.allocated())
            if (!model.used.count(a) || model.used.at(a) != s) diff += " heap{" + std::to_string(a) + "," + std::to_string(s) + "}";
        for (const auto& [a, s] : model.used)
            if (!heap.allocated().count(a) || heap.allocated().at(a) != s) diff += " model{" + std::to_string(a) + "," + std::to_string(s) + "}";
        FAIL() << "allocated blocks differ:" << diff;
    }
    // Free blocks are exactly the gaps, each maximal (none touch).
    Blocks gaps;
    std::uint64_t cursor = heap.base();
    for (const auto& [a, s] : model.used) {
        ASSERT_EQ(s % 16, 0u);
        ASSERT_GE(s, 16u);
        ASSERT_GE(a, cursor);  // disjoint, ascending
        if (a > cursor) gaps.emplace(static_cast<std::uint32_t>(cursor), static_cast<std::uint32_t>(a - cursor));
        cursor = std::uint64_t{a} + s;
    }
    const std::uint64_t end = std::uint64_t{heap.base()} + heap.size();
    ASSERT_LE(cursor, end);
    if (end > cursor) gaps.emplace(static_cast<std::uint32_t>(cursor), static_cast<std::uint32_t>(end - cursor));
    // Each computed gap runs from one used block to the next or to the heap's end, so a heap that
    // left two touching free blocks unmerged would differ here.
    ASSERT_EQ(heap.free_blocks(), gaps);
}

TEST(GuestHeap, RandomModel) {
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 rng(seed);
        // Gives 0 to n - 1, so n must not be 0. The generator depends on the seed alone, so a
        // failing seed replays the same steps.
        auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
        // Every third seed has 8 bytes at the end that no block can use.
        const std::uint32_t size = seed % 3 == 0 ? 0x1000 + 8 : 0x1000;
        GuestHeap heap(0x400000, size);
        PcRaceMemory memory;
        heap.map(memory);
        Model model{0x400000, size, {}, {}};
        std::size_t moves = 0, failures = 0;
        for (int step = 0; step < 3000 && !HasFatalFailure(); ++step) {
            const std::uint32_t op = pick(10);
            // One request in five may reach 0x3FF bytes, which fills the 4 KiB heap often enough
            // to see failures; the others stay below 0x60. Both can be 0.
            const std::uint32_t n = pick(5) == 0 ? pick(0x400) : pick(0x60);
            auto random_block = [&]() -> std::uint32_t {
                // The address stays within the mapped heap, so realloc's lookup of it does not
                // raise. It can hit a block's start by chance, so callers ask the model whether it
                // is one.
                if (model.used.empty() || pick(8) == 0) return model.base + pick(size);  // often no block
                auto it = model.used.begin();
                std::advance(it, pick(static_cast<std::uint32_t>(model.used.size())));
                return it->first;
            };
            if (op < 4) {
                const std::uint32_t expect = model.first_fit(n);
                const std::uint32_t got = heap.alloc(n);
                ASSERT_EQ(got, expect) << "alloc " << n;
                if (got == 0) {
                    ++failures;
                } else {
                    model.used.emplace(got, Model::block_of(n));
                    for (std::uint32_t i = 0; i < Model::block_of(n); ++i) ASSERT_EQ(memory.u8(got + i), 0);
                    // Fill it with a pattern to see zero fill on reuse and moves by realloc.
                    std::vector<std::uint8_t> bytes(Model::block_of(n));
                    // Values run from 1 to 255, so a byte left over from an earlier block cannot
                    // pass for a zeroed one.
                    for (auto& b : bytes) b = static_cast<std::uint8_t>(1 + pick(255));
                    for (std::uint32_t i = 0; i < bytes.size(); ++i) memory.put8(got + i, bytes[i]);
                    model.content[got] = bytes;
                }
            } else if (op < 7) {
                const std::uint32_t a = random_block();
                heap.free(a);
                model.used.erase(a);
                model.content.erase(a);
            } else {
                const std::uint32_t a = pick(10) == 0 ? 0 : random_block();
                const std::uint32_t fit = model.first_fit(n);  // alloc runs before the old block is freed
                const bool is_block = model.used.count(a) != 0;
                const std::uint32_t got = heap.realloc(memory, a, n);
                // Address 0 with n 0 is not a free: it goes on to the last branch and expects a
                // 16-byte block.
                if (a != 0 && n == 0) {
                    ASSERT_EQ(got, 0u);
                    model.used.erase(a);
                    model.content.erase(a);
                } else if (is_block && model.used[a] >= n) {
                    ASSERT_EQ(got, a);
                } else {
                    // address 0 or no block's start: a fresh block; else a move.
                    ASSERT_EQ(got, fit) << "realloc " << n;
                    if (got == 0) {
                        ++failures;
                    } else {
                        std::vector<std::uint8_t> bytes(Model::block_of(n), 0);
                        if (is_block) {
                            ++moves;
                            // A reference into the map: the copy must be done before the entry is
                            // erased. The old bytes fit because this branch is reached only when n
                            // exceeds the old block's size.
                            const auto& old = model.content[a];
                            std::copy(old.begin(), old.end(), bytes.begin());
                            model.used.erase(a);
                            model.content.erase(a);
                        }
                        model.used.emplace(got, Model::block_of(n));
                        model.content[got] = bytes;
                    }
                }
            }
            check_invariants(heap, model);
            // Every live block holds what the model says.
            for (const auto& [a, bytes] : model.content)
                for (std::uint32_t i = 0; i < bytes.size(); i += 7) ASSERT_EQ(memory.u8(a + i), bytes[i]);
        }
        // Guards the test itself: a seed that hardly moved a block or never ran out of space would
        // have proved little.
        EXPECT_GT(moves, 10u);
        EXPECT_GT(failures, 0u);
    }
}

}  // namespace
