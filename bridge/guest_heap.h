// The guest heap: a first-fit allocator over one host buffer
// mapped at a fixed guest base. Blocks are multiples of 16 bytes (at least
// 16), handed out zero-filled; freeing merges neighbouring free blocks. The
// store never moves, so a mapping of it stays valid while the heap lives.
// Used by the thread that owns its runner; no lock.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

class GuestHeap {
public:
    // A heap of `size` zero bytes for guest `base`; base + size must not
    // pass 2^32.
    GuestHeap(std::uint32_t base, std::uint32_t size);

    GuestHeap(const GuestHeap&) = delete;
    GuestHeap& operator=(const GuestHeap&) = delete;

    // Adds a writable mapping of the store at base with length size.
    void map(PcRaceMemory& memory);

    // Guest address of a new zero-filled block of at least n bytes, or 0.
    std::uint32_t alloc(std::uint32_t n);
    // Releases the block that starts exactly at `address`; anything else is ignored.
    void free(std::uint32_t address);
    // Size of the block that starts exactly at `address`, or 0.
    std::uint32_t size_of(std::uint32_t address) const;
    // A block of at least n bytes holding the old contents (copied through
    // `memory`), or 0. Blocks never shrink.
    std::uint32_t realloc(PcRaceMemory& memory, std::uint32_t address, std::uint32_t n);

    std::uint32_t base() const { return base_; }
    std::uint32_t size() const { return size_; }
    const std::vector<std::uint8_t>& store() const { return store_; }
    std::uint8_t* data() { return store_.data(); }
    // Guest address of each block in use -> its size.
    const std::map<std::uint32_t, std::uint32_t>& allocated() const { return allocated_; }
    // Guest address of each free block -> its size.
    const std::map<std::uint32_t, std::uint32_t>& free_blocks() const { return free_blocks_; }
    // The block lists, so that a heap can be put back as it was (its bytes
    // are the caller's to keep).
    struct Books {
        std::map<std::uint32_t, std::uint32_t> allocated, free_blocks;
        bool operator==(const Books&) const = default;
    };
    Books books() const { return {allocated_, free_blocks_}; }
    void restore_books(const Books& books) {
        allocated_ = books.allocated;
        free_blocks_ = books.free_blocks;
    }

private:
    std::uint32_t base_;
    std::uint32_t size_;
    std::vector<std::uint8_t> store_;
    std::map<std::uint32_t, std::uint32_t> allocated_;
    std::map<std::uint32_t, std::uint32_t> free_blocks_;
};

}  // namespace velora::platform
