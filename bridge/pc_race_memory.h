// The guest address space as native code sees it: an ordered
// list of mappings {guest base, host pointer, length, writable}, newest last,
// where a newer mapping wins over an older one it overlaps. Sized lookups go
// through a sorted table of disjoint spans (rebuilt lazily, cached in four
// slots) with a short newest-first scan of the mappings added since the last
// build, two one-entry caches (`hot`, `warm`) and, in front of them all,
// the two spans used last with their host addresses. An access is served only
// when one mapping is the newest cover of every byte of it; anything else
// raises PcRaceUnmapped. Writes into read-only mappings raise a logic error.
//
// A map is used by one thread at a time: even the const lookups change the
// (mutable) lookup state.
#pragma once

#include <algorithm>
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

// Host ranges whose writes through any map are marked, a block of
// `kBlock` bytes at a time: a differential rig that saved such a range
// compares and puts back only the blocks a run marked, where a pass over
// the whole range (some megabytes) cost more than most runs. A write is
// marked when a map hands out a pointer for writing (`at` with write true,
// so `bytes` and every put), whichever map it goes through; a writer that
// stores through its own pointer into a tracked range marks it itself
// (GuestHeap::alloc). One set is active at a time, on the thread that runs
// the rig; with none active a write costs one test of a null pointer.
class PcWriteMarks {
public:
    static constexpr std::size_t kBlock = 4096;

    // Tracks [host, host + length); ranges do not overlap.
    void track(const std::uint8_t* host, std::size_t length) {
        ranges_.push_back(Range{host, length, std::vector<std::uint8_t>((length + kBlock - 1) / kBlock, 0)});
    }
    // Marks the blocks of the tracked ranges that [host, host + length) overlaps.
    void mark(const std::uint8_t* host, std::size_t length) {
        for (Range& r : ranges_) {
            const std::uintptr_t lo = reinterpret_cast<std::uintptr_t>(r.host);
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(host);
            if (at + length <= lo || at >= lo + r.length || length == 0) continue;
            const std::size_t first = at > lo ? (at - lo) / kBlock : 0;
            const std::size_t last = std::min<std::size_t>(at + length - lo, r.length) - 1;
            for (std::size_t b = first; b <= last / kBlock; ++b) r.marked[b] = 1;
        }
    }
    // Whether a block that [host, host + length) overlaps is marked; a range
    // not tracked counts as written.
    bool touched(const std::uint8_t* host, std::size_t length) const {
        const Range* r = find(host, length);
        if (r == nullptr) return true;
        if (length == 0) return false;
        const std::size_t from = static_cast<std::size_t>(host - r->host);
        for (std::size_t b = from / kBlock; b <= (from + length - 1) / kBlock; ++b)
            if (r->marked[b] != 0) return true;
        return false;
    }
    // The mark bytes of the blocks [host, host + length) overlaps (their
    // count in `blocks`), or null when it lies in no tracked range; they
    // stay where they are while no range is added.
    const std::uint8_t* blocks_of(const std::uint8_t* host, std::size_t length, std::size_t& blocks) const {
        const Range* r = find(host, length);
        if (r == nullptr || length == 0) return nullptr;
        const std::size_t from = static_cast<std::size_t>(host - r->host);
        blocks = (from + length - 1) / kBlock - from / kBlock + 1;
        return r->marked.data() + from / kBlock;
    }
    // Forgets every mark (the tracked ranges stay).
    void clear() {
        for (Range& r : ranges_) std::fill(r.marked.begin(), r.marked.end(), std::uint8_t{0});
    }

    // The set every write is marked in, or null.
    static PcWriteMarks* active() { return active_; }
    static void activate(PcWriteMarks* marks) { active_ = marks; }
    // Marks a write of `length` bytes at `host` in the active set, if any.
    static void note(const std::uint8_t* host, std::size_t length) {
        if (active_ != nullptr) [[unlikely]]
            active_->mark(host, length);
    }

private:
    struct Range {
        const std::uint8_t* host;
        std::size_t length;
        std::vector<std::uint8_t> marked;  // a byte a block
    };
    const Range* find(const std::uint8_t* host, std::size_t length) const {
        for (const Range& r : ranges_)
            if (host >= r.host && length <= r.length && static_cast<std::size_t>(host - r.host) <= r.length - length)
                return &r;
        return nullptr;
    }
    std::vector<Range> ranges_;
    // Out of line, so that a program and the library it links share one.
    static PcWriteMarks* active_;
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
        // The two spans used last, each with the host address of its start:
        // an access inside one is served by its mapping (see `Near`), so the
        // answer is one subtraction away. Code that alternates between two
        // mappings (its stack and an object) finds both here.
        for (const Near& n : near_) {
            const std::uint64_t offset = std::uint64_t{address} - n.start;
            if (offset < n.size && length - 1 < n.size - offset && (!write || n.writable)) [[likely]] {
                if (hot_ != n.span) {  // then it is the warm span: exchange, as find() does
                    warm_ = hot_;
                    hot_ = n.span;
                }
                if (write) PcWriteMarks::note(n.host + offset, length);
                return n.host + offset;
            }
        }
        std::uint8_t* p = at_slow(address, length, write);
        if (write) PcWriteMarks::note(p, length);
        return p;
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
    // becomes dirty. The only way mappings go away. Inline: every translated
    // call ends with one.
    void truncate(std::size_t count) {
        if (count >= regions_.size()) return;
        regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(count), regions_.end());
        if (count < built_count_) {
            dirty_ = true;
            forget_near();
        }
    }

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

    // A span of the built table that no mapping added since overlaps: every
    // byte of it is served by one mapping, whose host address for `start`
    // is `host`. Each of the two is empty or one of the hot and warm spans
    // (its index `span`). Dropped when a new mapping overlaps it, when
    // mappings of the table go, and at every build. Size 0: empty.
    struct Near {
        std::uint64_t start = 0;
        std::uint64_t size = 0;
        std::uint8_t* host = nullptr;
        std::size_t span = 0;
        bool writable = false;
    };
    void forget_near() const { near_[0] = near_[1] = Near{}; }
    Near near_of(std::size_t span) const;
    void refresh_near() const;  // from the hot and warm spans

    std::vector<Region> regions_;
    mutable std::array<Near, 2> near_{};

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
