#include "bridge/pc_race_memory.h"

#include "bridge/perf_zone.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <set>
#include <unistd.h>

namespace velora::platform {

PcWriteMarks* PcWriteMarks::active_ = nullptr;


namespace {

// Table builds are timed into the host's performance zone while profiling
// is on; they are the one costly step of an otherwise constant-time lookup.
velora::platform::PcPerfZone& build_zone() {
    static velora::platform::PcPerfZone zone("race memory build");
    return zone;
}

constexpr std::uint64_t kNoPendingLow = ~std::uint64_t{0};

}  // namespace

// ---------------------------------------------------------------------------
// PcRaceUnmapped

std::string PcRaceUnmapped::message(std::uint32_t address, std::size_t length) {
    char text[96];
    std::snprintf(text, sizeof text, "race area: PC address 0x%" PRIx32 " (+%zu) is not mapped", address, length);
    return text;
}

PcRaceUnmapped::PcRaceUnmapped(std::uint32_t address_, std::size_t length_)
    : std::out_of_range(message(address_, length_)), address(address_), length(length_) {
    if (std::getenv("VLR_UNMAPPED_TRACE") != nullptr) {
        void* frames[24];
        int n = backtrace(frames, 24);
        backtrace_symbols_fd(frames, n, STDERR_FILENO);
    }
}

namespace {

[[noreturn]] void throw_read_only(std::uint32_t address, std::size_t length) {
    throw std::logic_error(PcRaceUnmapped::message(address, length) + " (read-only)");
}

}  // namespace

// ---------------------------------------------------------------------------
// Adding and dropping mappings

void PcRaceMemory::add(std::uint32_t base, std::uint8_t* host, std::size_t length, bool writable) {
    regions_.push_back(Region{base, host, static_cast<std::uint64_t>(length), writable});
    if (length != 0)
        for (Near& n : near_)
            if (n.size != 0 && base < n.start + n.size && std::uint64_t{base} + length > n.start) n = Near{};
    if (!dirty_) {
        if (length != 0) {
            const std::uint64_t end = std::uint64_t{base} + length;
            if (base < pending_low_) pending_low_ = base;
            if (end > pending_high_) pending_high_ = end;
        }
        if (regions_.size() - built_count_ > kPendingLimit) dirty_ = true;
    }
}

void PcRaceMemory::map(std::uint32_t base, std::uint8_t* host, std::size_t length) { add(base, host, length, true); }

void PcRaceMemory::map_const(std::uint32_t base, const std::uint8_t* host, std::size_t length) {
    // Stored without const; `writable` false keeps every write out.
    add(base, const_cast<std::uint8_t*>(host), length, false);
}


// ---------------------------------------------------------------------------
// Lookup

const PcRaceMemory::Region* PcRaceMemory::find(std::uint32_t address, std::size_t length) const {
    if (length == 0) {
        for (std::size_t i = regions_.size(); i-- > 0;) {
            const Region& r = regions_[i];
            if (r.base <= address && std::uint64_t{address} - r.base <= r.length) return &r;
        }
        return nullptr;
    }

    // end = address + length, saturated: a length near 2^64 must never wrap
    // into a small range.
    const std::uint64_t end =
        length > ~std::uint64_t{0} - address ? ~std::uint64_t{0} : std::uint64_t{address} + length;
    if (dirty_) build();

    // Mappings added since the build: the newest one that overlaps decides.
    if (regions_.size() > built_count_ && end > pending_low_ && pending_high_ > address) {
        for (std::size_t i = regions_.size(); i-- > built_count_;) {
            const Region& r = regions_[i];
            if (r.length == 0) continue;
            const std::uint64_t r_end = std::uint64_t{r.base} + r.length;
            if (end > r.base && r_end > address) {
                if (r.base <= address && end <= r_end) return &r;
                return nullptr;
            }
        }
    }

    // The near spans mirror hot and warm: each either empty or that span.
    const std::vector<Span>& t = slots_[current_].table;
    if (hot_ < t.size()) {
        const Span& p = t[hot_];
        if (p.start <= address && end <= p.end) {
            if (near_[0].size == 0 || near_[1].size == 0) refresh_near();
            return &regions_[p.index];
        }
    }
    if (warm_ < t.size()) {
        const Span& p = t[warm_];
        if (p.start <= address && end <= p.end) {
            std::swap(hot_, warm_);
            if (near_[0].size == 0 || near_[1].size == 0) refresh_near();
            return &regions_[p.index];
        }
    }
    // First span whose end is greater than the address.
    std::size_t lo = 0, hi = t.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (t[mid].end > address)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo < t.size()) {
        const Span& p = t[lo];
        if (p.start <= address && end <= p.end) {
            warm_ = hot_;
            hot_ = lo;
            refresh_near();
            return &regions_[p.index];
        }
    }
    return nullptr;
}

std::uint8_t* PcRaceMemory::at_slow(std::uint32_t address, std::size_t length, bool write) const {
    const Region* r = find(address, length);
    if (r == nullptr) throw PcRaceUnmapped(address, length);
    if (write && !r->writable) throw_read_only(address, length);
    return r->host + static_cast<std::uint32_t>(address - r->base);
}

void PcRaceMemory::refresh_near() const {
    near_[0] = near_of(hot_);
    near_[1] = near_of(warm_);
}

// Span `i` of the table as a near span, or empty when there is no such span or a mapping added since
// the build might overlap it (the pending range bounds all of them).
PcRaceMemory::Near PcRaceMemory::near_of(std::size_t i) const {
    const std::vector<Span>& t = slots_[current_].table;
    if (i >= t.size()) return Near{};
    const Span& p = t[i];
    if (regions_.size() != built_count_ && p.end > pending_low_ && pending_high_ > p.start) return Near{};
    const Region& r = regions_[p.index];
    return Near{p.start, p.end - p.start, r.host + static_cast<std::uint32_t>(p.start - r.base), i, r.writable};
}

// ---------------------------------------------------------------------------
// Build

namespace {

void append_span(std::vector<PcRaceMemory::Span>& table, std::uint64_t start, std::uint64_t end,
                 std::uint64_t index) {
    if (!table.empty() && table.back().index == index && table.back().end == start)
        table.back().end = end;
    else
        table.push_back(PcRaceMemory::Span{start, end, index});
}

// The reuse test, field by field in this unit: the vector's own compare is
// an inline template whose one copy the linker may take from a unit built
// unoptimised and traced for the fuzzer, and it runs each time a call's
// windows are mapped again.
bool same_regions(const std::vector<PcRaceMemory::Region>& a, const std::vector<PcRaceMemory::Region>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].base != b[i].base || a[i].host != b[i].host || a[i].length != b[i].length ||
            a[i].writable != b[i].writable)
            return false;
    return true;
}

// The table built the slow, obvious way (every pair of neighbouring
// boundaries resolved by a newest-first scan), against which
// VLR_MEMORY_BUILD_CHECK compares each sweep.
std::vector<PcRaceMemory::Span> reference_table(const std::vector<PcRaceMemory::Region>& regions) {
    std::vector<std::uint64_t> bounds;
    for (const auto& r : regions) {
        if (r.length == 0) continue;
        bounds.push_back(r.base);
        bounds.push_back(std::uint64_t{r.base} + r.length);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    std::vector<PcRaceMemory::Span> table;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        const std::uint64_t a = bounds[k], b = bounds[k + 1];
        for (std::size_t i = regions.size(); i-- > 0;) {
            const auto& r = regions[i];
            if (r.length != 0 && r.base <= a && b <= std::uint64_t{r.base} + r.length) {
                append_span(table, a, b, i);
                break;
            }
        }
    }
    return table;
}

}  // namespace

bool PcRaceMemory::build_check_enabled() {
    static const bool enabled = std::getenv("VLR_MEMORY_BUILD_CHECK") != nullptr;
    return enabled;
}

void PcRaceMemory::build() const {
    PcPerfScope timed(build_zone());

    bool reused = false;
    for (std::size_t s = 0; s < kSlots; ++s) {
        const Built& slot = slots_[s];
        if (!slot.regions.empty() && same_regions(slot.regions, regions_)) {
            current_ = s;
            reused = true;
            break;
        }
    }

    if (!reused) {
        // Sweep over the edges of the mappings of non-zero length.
        struct Edge {
            std::uint64_t position;
            std::uint64_t index;
            bool opening;
        };
        std::vector<Edge> edges;
        edges.reserve(regions_.size() * 2);
        for (std::size_t i = 0; i < regions_.size(); ++i) {
            const Region& r = regions_[i];
            if (r.length == 0) continue;
            edges.push_back(Edge{r.base, i, true});
            edges.push_back(Edge{std::uint64_t{r.base} + r.length, i, false});
        }
        std::sort(edges.begin(), edges.end(),
                  [](const Edge& a, const Edge& b) { return a.position < b.position; });

        std::vector<Span> table;
        std::set<std::uint64_t> active;
        std::size_t k = 0;
        while (k < edges.size()) {
            const std::uint64_t position = edges[k].position;
            for (; k < edges.size() && edges[k].position == position; ++k) {
                if (edges[k].opening)
                    active.insert(edges[k].index);
                else
                    active.erase(edges[k].index);
            }
            if (k < edges.size() && !active.empty())
                append_span(table, position, edges[k].position, *active.rbegin());
        }

        if (build_check_enabled() && reference_table(regions_) != table)
            throw std::logic_error("PcRaceMemory: sweep table differs from the reference");

        Built& slot = slots_[next_];
        slot.regions = regions_;
        slot.table = std::move(table);
        current_ = next_;
        next_ = (next_ + 1) % kSlots;
    }

    dirty_ = false;
    forget_near();
    hot_ = 0;
    warm_ = 0;
    built_count_ = regions_.size();
    pending_low_ = kNoPendingLow;
    pending_high_ = 0;
}

}  // namespace velora::platform
