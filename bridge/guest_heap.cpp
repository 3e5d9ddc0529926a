/*
 * Hands out guest memory from one host buffer by moving address ranges between two maps, one of
 * free blocks and one of blocks in use, both keyed by guest address. alloc splits a free block,
 * free joins the returned one with its free neighbours, and realloc is built on both. Guest
 * address a lives at store offset a - base_. The two process-wide fill bytes are also kept here,
 * and alloc reads the block one each time it runs.
 */
#include "bridge/guest_heap.h"

#include "bridge/fresh_blocks.h"

#include <cstring>
#include <iterator>

namespace velora::platform {

namespace {
std::uint8_t g_fresh_fill = 0;
std::uint8_t g_frame_fill = 0;
}

std::uint8_t fresh_block_fill() { return g_fresh_fill; }
void set_fresh_block_fill(std::uint8_t byte) { g_fresh_fill = byte; }
std::uint8_t fresh_frame_fill() { return g_frame_fill; }
void set_fresh_frame_fill(std::uint8_t byte) { g_frame_fill = byte; }

GuestHeap::GuestHeap(std::uint32_t base, std::uint32_t size) : base_(base), size_(size), store_(size, 0) {
    free_blocks_.emplace(base, size);
}

void GuestHeap::map(PcRaceMemory& memory) { memory.map(base_, store_.data(), size_); }

std::uint32_t GuestHeap::alloc(std::uint32_t n) {
    // Above this limit n + 15 would wrap past 2^32 and round to a tiny block. Below it, 20 becomes
    // 35 & ~15 = 32.
    if (n > 0xFFFFFFF0u) return 0;
    const std::uint32_t block = n == 0 ? 16u : (n + 15u) & ~15u;
    // The map is ordered by address, so the lowest block that is large enough wins, and its unused
    // tail stays free.
    for (auto it = free_blocks_.begin(); it != free_blocks_.end(); ++it) {
        if (it->second < block) continue;
        const std::uint32_t address = it->first;
        const std::uint32_t rest = it->second - block;
        free_blocks_.erase(it);
        if (rest != 0) free_blocks_.emplace(address + block, rest);
        allocated_.emplace(address, block);
        std::memset(store_.data() + (address - base_), g_fresh_fill, block);
        // Stored past the maps, so marked here for a rig that tracks the store.
        PcWriteMarks::note(store_.data() + (address - base_), block);
        return address;
    }
    return 0;
}

void GuestHeap::free(std::uint32_t address) {
    auto used = allocated_.find(address);
    if (used == allocated_.end()) return;
    std::uint64_t size = used->second;
    allocated_.erase(used);

    std::uint32_t start = address;
    auto next = free_blocks_.lower_bound(address);
    // The sums are 64-bit so that a block ending at 2^32 does not wrap to 0.
    if (next != free_blocks_.end() && std::uint64_t{next->first} == std::uint64_t{address} + size) {
        size += next->second;
        next = free_blocks_.erase(next);
    }
    // After the erase, next is the following free block or end(), so its predecessor is still the
    // lower neighbour. Freeing 32 bytes at base + 16 between free blocks of 16 at base and 64 at
    // base + 48 leaves one block of 112 at base.
    if (next != free_blocks_.begin()) {
        auto prev = std::prev(next);
        if (std::uint64_t{prev->first} + prev->second == address) {
            start = prev->first;
            size += prev->second;
            free_blocks_.erase(prev);
        }
    }
    free_blocks_.emplace(start, static_cast<std::uint32_t>(size));
}

std::uint32_t GuestHeap::size_of(std::uint32_t address) const {
    auto it = allocated_.find(address);
    return it == allocated_.end() ? 0 : it->second;
}

std::uint32_t GuestHeap::realloc(PcRaceMemory& memory, std::uint32_t address, std::uint32_t n) {
    if (address == 0) return alloc(n);
    if (n == 0) {
        free(address);
        return 0;
    }
    const std::uint32_t old_size = size_of(address);
    if (old_size >= n) return address;
    // The old block stays in use until the copy is done, so the heap must have room for both; if
    // it has not, the old block is kept.
    const std::uint32_t fresh = alloc(n);
    if (fresh == 0) return 0;
    try {
        const std::uint8_t* from = memory.at(address, old_size, false);
        std::uint8_t* to = memory.at(fresh, old_size, true);
        if (old_size != 0) std::memmove(to, from, old_size);
    } catch (...) {
        free(fresh);  // the failed copy leaves the heap as it was
        throw;
    }
    // An address that starts no block (size 0) is not freed: it may even be
    // the fresh block itself.
    if (old_size != 0) free(address);
    return fresh;
}

}  // namespace velora::platform
