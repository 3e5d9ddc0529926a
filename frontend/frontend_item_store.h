// Where the items of the frontend's lists live: guest bytes, allocated one
// by one, that the lists chain through guest addresses as the game's own
// lists do. A list either works on memory and an allocator it is given
// (the game's heap, for lists that guest code also reads) or makes a heap
// of its own, mapped at a fixed guest base in a memory of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/guest_heap.h"
#include "bridge/pc_race_memory.h"

namespace velora::platform {

// The memory the items are read through, and the game's allocation pair:
// operator new (0x5802CF; 0 when the heap is full) and free (0x5801A7).
struct FrontendItemAllocator {
    PcRaceMemory* memory = nullptr;
    void* user = nullptr;
    std::uint32_t (*allocate)(void* user, std::uint32_t size) = nullptr;
    void (*release)(void* user, std::uint32_t address) = nullptr;
};

class FrontendItemStore {
public:
    // The guest base of a list's own heap.
    static constexpr std::uint32_t kOwnBase = 0x20000000;

    // Items of `item_size` bytes, at most `most` of them in a heap of the
    // store's own when `given` has no memory or no allocator; else through
    // `given`.
    FrontendItemStore(std::uint32_t item_size, std::uint32_t most, FrontendItemAllocator given = {});

    FrontendItemStore(const FrontendItemStore&) = delete;
    FrontendItemStore& operator=(const FrontendItemStore&) = delete;

    // A new zero-filled item, or 0 when there is no room.
    std::uint32_t allocate();
    void release(std::uint32_t address);

    // The whole item at `address`; raises PcRaceUnmapped when no mapping
    // holds it.
    driving::Bytes item(std::uint32_t address);

    // The addresses of the chain from `first`, each item's next link at
    // `next_at`, into `out` (cleared first): no further than a zero link or
    // `limit` items, so a chain that loops cannot hold the host.
    void walk(std::uint32_t first, std::uint32_t next_at, std::size_t limit, std::vector<std::uint32_t>& out);

    PcRaceMemory& memory();
    std::uint32_t item_size() const { return item_size_; }

private:
    std::uint32_t item_size_;
    std::uint32_t most_;
    FrontendItemAllocator given_;
    std::unique_ptr<GuestHeap> heap_;       // made on the first allocation
    std::unique_ptr<PcRaceMemory> own_;     // maps the heap
};

// Where a list record keeps its chain of rows: the guest address of the
// first row, the row count and the selected row (i32 words of the record),
// the next row's guest address in each row, and the most rows the list
// takes.
struct FrontendListChain {
    std::uint32_t first, count, selected, next;
    std::int32_t most;
};

// The guest addresses of the list's rows, in order, into `rows`: from the
// first row, never past the row count (taken within 0 and `most`) nor a
// zero link.
void frontend_list_walk(FrontendItemStore& store, driving::Bytes list, const FrontendListChain& at,
                        std::vector<std::uint32_t>& rows);

// Chains `row` after the list's last row (walked anew into `rows`) and
// counts it; the first row becomes the selected one. `index` is the new
// row's.
void frontend_list_append(FrontendItemStore& store, driving::Bytes list, const FrontendListChain& at,
                          std::vector<std::uint32_t>& rows, std::uint32_t row, std::uint32_t& index);

// x86 0x48DA80 (a choice list's rows, next link +1500) and 0x4ED080 (a
// menu's, +372): `row`'s next link cleared and the row chained after the
// last row that the links reach from the first (`first_at` in the list),
// or made the first; the count is the caller's. False, nothing linked, when
// the chain runs on past `most` rows (it meets itself). Rows outside the
// mappings raise PcRaceUnmapped.
bool frontend_list_link(PcRaceMemory& memory, driving::Bytes list, std::uint32_t first_at, std::uint32_t next_at,
                        std::size_t most, std::uint32_t row);

// The rows of a walk, each once, in the order they are first met (a chain
// that meets itself names a row twice), into `distinct`.
void frontend_list_distinct(const std::vector<std::uint32_t>& rows, std::vector<std::uint32_t>& distinct);

// Row `index` of a walk (a view of its bytes), or an empty view when the
// chain ends before it.
driving::Bytes frontend_list_row(FrontendItemStore& store, const std::vector<std::uint32_t>& rows,
                                 std::int32_t index);

}  // namespace velora::platform
