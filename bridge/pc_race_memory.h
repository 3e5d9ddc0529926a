// The guest address space as native code sees it: an ordered
// list of mappings {guest base, host pointer, length, writable}, newest last,
// where a newer mapping wins over an older one it overlaps. Sized lookups go
// through a sorted table of disjoint spans (rebuilt lazily, cached in four
// slots) with a short newest-first scan of the mappings added since the last
// build and two one-entry caches (`hot`, `warm`). An access is served only
// when one mapping is the newest cover of every byte of it; anything else
// raises PcRaceUnmapped. Writes into read-only mappings raise a logic error.
//
// A map is used by one thread at a time: even the const lookups change the
// (mutable) lookup state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bridge/bytes.h"

namespace velora::platform {

// An access that no single mapping serves. Message:
// "race area: PC address 0x<hex> (+<length>) is not mapped".
// With VLR_UNMAPPED_TRACE set (to anything) the constructor also prints a
// backtrace of at most 24 frames to standard error.
class PcRaceUnmapped : public std::out_of_range {
public:
    PcRaceUnmapped(std::uint32_t address, std::size_t length);

    std::uint32_t address;  // the guest address of the failed access
    std::size_t length;     // its length in bytes

    // "race area: PC address 0x%x (+%zu) is not mapped"
    static std::string message(std::uint32_t address, std::size_t length);
};

class PcRaceMemory {
public:
    // One mapping, in this order.
    struct Region {
        std::uint32_t base = 0;        // first guest address
        std::uint8_t* host = nullptr;  // host address of the byte at base
        std::uint64_t length = 0;      // bytes; 0 covers nothing for sized accesses
        bool writable = false;         // false for read-only mappings

        bool operator==(const Region&) const = default;
    };

    // One entry of a table: [start, end) served by mapping `index`.
    struct Span {
        std::uint64_t start = 0;
        std::uint64_t end = 0;  // exclusive
        std::uint64_t index = 0;

        bool operator==(const Span&) const = default;
    };

    // One cache slot: the mapping list a table was built from, and the table.
    struct Built {
        std::vector<Region> regions;
        std::vector<Span> table;
    };

    static constexpr std::size_t kSlots = 4;
    // More than this many mappings added since the last build mark the map dirty.
    static constexpr std::size_t kPendingLimit = 8;

    PcRaceMemory() = default;

    // Appends a writable mapping. The caller keeps `host` alive and unmoved.
    void map(std::uint32_t base, std::uint8_t* host, std::size_t length);
    // Appends a read-only mapping.
    void map_const(std::uint32_t base, const std::uint8_t* host, std::size_t length);

    // The mapping that serves an access of `length` bytes at `address`, or
    // null. A zero length scans every mapping newest first (an address one
    // past a mapping's end matches it) and never builds. The pointer stays
    // valid until the next map/map_const/truncate.
    const Region* find(std::uint32_t address, std::size_t length) const;

    // Host pointer of `address` for an access of `length` bytes. Throws
    // PcRaceUnmapped when unserved, std::logic_error ("... (read-only)") when
    // `write` meets a read-only mapping.
    std::uint8_t* at(std::uint32_t address, std::size_t length, bool write) const {
        if (length != 0 && !dirty_) [[likely]] {
            const std::uint64_t end = std::uint64_t{address} + length;
            // The hot span answers unless a mapping added since the build
            // might overlap the access (those are scanned first). A length
            // that wraps the 64-bit sum takes the slow path, which refuses it.
            if (end > address &&
                (built_count_ == regions_.size() || end <= pending_low_ || pending_high_ <= address)) {
                const std::vector<Span>& table = slots_[current_].table;
                if (hot_ < table.size()) {
                    const Span& p = table[hot_];
                    if (p.start <= address && end <= p.end) {
                        const Region& r = regions_[p.index];
                        if (!write || r.writable) [[likely]]
                            return r.host + static_cast<std::uint32_t>(address - r.base);
                    }
                }
                // Code that alternates between two mappings (its stack and
                // an object) finds the other one here, as find() would.
                if (warm_ < table.size()) {
                    const Span& p = table[warm_];
                    if (p.start <= address && end <= p.end) {
                        const Region& r = regions_[p.index];
                        if (!write || r.writable) {
                            std::swap(hot_, warm_);
                            return r.host + static_cast<std::uint32_t>(address - r.base);
                        }
                    }
                }
            }
        }
        return at_slow(address, length, write);
    }

    // A Bytes view of the range; needs a writable mapping (as
    // `at` with write true).
    driving::Bytes bytes(std::uint32_t address, std::size_t length) const {
        return driving::Bytes(at(address, length, true), length);
    }

    // Little-endian reads (no write test).
    std::uint8_t u8(std::uint32_t address) const { return *at(address, 1, false); }
    std::uint16_t u16(std::uint32_t address) const {
        const std::uint8_t* p = at(address, 2, false);
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::int16_t i16(std::uint32_t address) const { return static_cast<std::int16_t>(u16(address)); }
    std::uint32_t u32(std::uint32_t address) const { return driving::Bytes::load32(at(address, 4, false)); }
    std::int32_t i32(std::uint32_t address) const { return static_cast<std::int32_t>(u32(address)); }
    float f32(std::uint32_t address) const {
        std::uint32_t bits = u32(address);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    // Little-endian writes (through `at` with write true).
    void put8(std::uint32_t address, std::uint8_t value) const { *at(address, 1, true) = value; }
    void put16(std::uint32_t address, std::uint16_t value) const {
        std::uint8_t* p = at(address, 2, true);
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
    }
    void put32(std::uint32_t address, std::uint32_t value) const {
        driving::Bytes::store32(at(address, 4, true), value);
    }
    void putf(std::uint32_t address, float value) const {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        put32(address, bits);
    }

    // Rebuilds or reselects the table (called by sized lookups of a dirty map).
    void build() const;

    // Drops the mappings from index `count` on; below the built count the map
    // becomes dirty. The only way mappings go away.
    void truncate(std::size_t count);

    // Number of mappings.
    std::size_t count() const { return regions_.size(); }

    // The mappings in the order of addition, newest last.
    const std::vector<Region>& regions() const { return regions_; }

    // Lookup state, read-only, for diagnostics and tests.
    bool dirty() const { return dirty_; }
    std::size_t built_count() const { return built_count_; }
    std::uint64_t pending_low() const { return pending_low_; }
    std::uint64_t pending_high() const { return pending_high_; }
    std::size_t hot() const { return hot_; }
    std::size_t warm() const { return warm_; }
    std::size_t current_slot() const { return current_; }
    std::size_t next_slot() const { return next_; }
    const Built& slot(std::size_t i) const { return slots_.at(i); }
    const std::vector<Span>& table() const { return slots_[current_].table; }

    // Whether VLR_MEMORY_BUILD_CHECK was set (read once per process, on the
    // first call).
    static bool build_check_enabled();

private:
    std::uint8_t* at_slow(std::uint32_t address, std::size_t length, bool write) const;
    void add(std::uint32_t base, std::uint8_t* host, std::size_t length, bool writable);

    std::vector<Region> regions_;

    mutable bool dirty_ = true;
    mutable std::size_t built_count_ = 0;
    mutable std::uint64_t pending_low_ = ~std::uint64_t{0};
    mutable std::uint64_t pending_high_ = 0;
    mutable std::size_t hot_ = 0;
    mutable std::size_t warm_ = 0;
    mutable std::size_t current_ = 0;
    mutable std::size_t next_ = 0;
    mutable std::array<Built, kSlots> slots_{};
};

}  // namespace velora::platform
