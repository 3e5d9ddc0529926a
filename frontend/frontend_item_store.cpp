/*
 * Hands out list items by guest address and chains them through links kept in the items' own
 * bytes. The constructor settles where they live: a complete given allocator serves the calls,
 * otherwise the store uses its own memory and a heap made on the first allocation. The list
 * functions work on a record that holds the first row's address and, for walk and append, a count.
 * Walk, append and row lookup go through the store, while frontend_list_link works on the memory
 * directly and leaves the count alone.
 */
#include "frontend/frontend_item_store.h"

#include <algorithm>

#include "frontend/frontend_wrap.h"

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

// All three must be set, since the store later tests `memory` alone to choose its mode; an
// incomplete set is replaced by an empty one.
bool usable(const FrontendItemAllocator& a) {
    return a.memory != nullptr && a.allocate != nullptr && a.release != nullptr;
}

}  // namespace VLR_UNITY_ID
}  // namespace

FrontendItemStore::FrontendItemStore(std::uint32_t item_size, std::uint32_t most, FrontendItemAllocator given)
    : item_size_(item_size), most_(most), given_(VLR_UNITY_ID::usable(given) ? given : FrontendItemAllocator{}) {
    if (given_.memory == nullptr) own_ = std::make_unique<PcRaceMemory>();
}

std::uint32_t FrontendItemStore::allocate() {
    if (given_.memory != nullptr) return given_.allocate(given_.user, item_size_);
    if (!heap_) {
        // Blocks are rounded to 16 bytes; the heap holds `most` of them.
        const std::uint64_t block = (std::uint64_t{item_size_} + 15u) & ~std::uint64_t{15};
        // An item size of 372 gives a block of 384 bytes, so ten items need a heap of 3840.
        heap_ = std::make_unique<GuestHeap>(kOwnBase, static_cast<std::uint32_t>(block * most_));
        heap_->map(*own_);
    }
    return heap_->alloc(item_size_);
}

void FrontendItemStore::release(std::uint32_t address) {
    if (given_.memory != nullptr) {
        given_.release(given_.user, address);
        return;
    }
    // Without a heap this store has allocated nothing of its own, so there is nothing to free.
    if (heap_) heap_->free(address);
}

driving::Bytes FrontendItemStore::item(std::uint32_t address) { return memory().bytes(address, item_size_); }

void FrontendItemStore::walk(std::uint32_t first, std::uint32_t next_at, std::size_t limit,
                             std::vector<std::uint32_t>& out) {
    out.clear();
    std::uint32_t address = first;
    while (address != 0 && out.size() < limit) {
        out.push_back(address);
        address = item(address).u32(next_at);
    }
}

PcRaceMemory& FrontendItemStore::memory() { return given_.memory != nullptr ? *given_.memory : *own_; }

void frontend_list_walk(FrontendItemStore& store, driving::Bytes list, const FrontendListChain& at,
                        std::vector<std::uint32_t>& rows) {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge limit.
    const auto limit = static_cast<std::size_t>(std::clamp(list.i32(at.count), 0, at.most));
    store.walk(list.u32(at.first), at.next, limit, rows);
}

void frontend_list_append(FrontendItemStore& store, driving::Bytes list, const FrontendListChain& at,
                          std::vector<std::uint32_t>& rows, std::uint32_t row, std::uint32_t& index) {
    frontend_list_walk(store, list, at, rows);
    // The new row ends the chain, so a link left in its bytes must not lead on.
    store.item(row).put32(at.next, 0);
    if (rows.empty())
        list.put32(at.first, row);
    else
        store.item(rows.back()).put32(at.next, row);
    const std::int32_t count = wrapping::add(list.i32(at.count), 1);
    list.puti(at.count, count);
    if (count == 1) list.puti(at.selected, 0);
    index = static_cast<std::uint32_t>(count - 1);
}

bool frontend_list_link(PcRaceMemory& memory, driving::Bytes list, std::uint32_t first_at, std::uint32_t next_at,
                        std::size_t most, std::uint32_t row) {
    std::uint32_t last = list.u32(first_at);
    if (last != 0) {
        std::size_t steps = 0;
        for (std::uint32_t next = memory.u32(last + next_at); next != 0; next = memory.u32(last + next_at)) {
            // With `most` 3, a chain of three rows takes two steps and passes; a fourth row makes
            // the third step and is refused before anything is written.
            if (++steps >= most) return false;
            last = next;
        }
    }
    memory.put32(row + next_at, 0);
    if (last == 0)
        list.put32(first_at, row);
    else
        memory.put32(last + next_at, row);
    return true;
}

void frontend_list_distinct(const std::vector<std::uint32_t>& rows, std::vector<std::uint32_t>& distinct) {
    distinct.clear();
    distinct.reserve(rows.size());
    for (std::uint32_t row : rows)
        if (std::find(distinct.begin(), distinct.end(), row) == distinct.end()) distinct.push_back(row);
}

driving::Bytes frontend_list_row(FrontendItemStore& store, const std::vector<std::uint32_t>& rows,
                                 std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return {};
    return store.item(rows[static_cast<std::size_t>(index)]);
}

}  // namespace velora::platform
