// Guest ranges whose bytes a test takes and puts back, so that two runs of
// one routine (a native row and a translation) start from the same state.
// Byte by byte: a range may span two mappings.
//
// GuestWrites and GuestDiff hold a row of a routine that writes guest
// memory to every byte it writes: the row takes the ranges before the call
// and states the call's writes; the whole difference after the call must be
// those writes, so a field written wrong, left unwritten or written
// elsewhere in the ranges fails the row. A stated write that would leave
// its bytes as they were fails too: the fixture must hold other values
// there, or the row could not tell the write from its absence.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::test_support {

struct GuestRanges {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // {address, bytes}

    std::vector<std::uint8_t> take(const platform::PcRaceMemory& m) const {
        std::vector<std::uint8_t> out;
        for (const auto& [at, n] : ranges) {
            // A range one mapping serves is copied whole (a fixture's blocks
            // run to megabytes); one that spans two, byte by byte.
            const platform::PcRaceMemory::Region* r = n != 0 ? m.find(at, n) : nullptr;
            if (r != nullptr && r->host != nullptr) {
                const std::uint8_t* p = r->host + (at - r->base);
                out.insert(out.end(), p, p + n);
                continue;
            }
            for (std::uint32_t k = 0; k < n; ++k) out.push_back(m.u8(at + k));
        }
        return out;
    }
    void put(platform::PcRaceMemory& m, const std::vector<std::uint8_t>& bytes) const {
        std::size_t i = 0;
        for (const auto& [at, n] : ranges)
            for (std::uint32_t k = 0; k < n; ++k) m.put8(at + k, bytes[i++]);
    }

    // Every writable guest byte of `m` but the guest stack's (whose words a
    // call leaves behind as its frames): everything a routine could write
    // elsewhere. Each byte once, as the mapping that serves it holds it: a
    // mapping made over another's bytes hides them, and a byte watched
    // twice would show its write as a change in its other copy.
    static GuestRanges writable(const platform::PcRaceMemory& m) {
        std::vector<std::uint64_t> cuts;
        for (const platform::PcRaceMemory::Region& r : m.regions())
            if (r.length != 0) {
                cuts.push_back(r.base);
                cuts.push_back(std::min<std::uint64_t>(std::uint64_t{r.base} + r.length, std::uint64_t{1} << 32));
            }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        GuestRanges out;
        const platform::PcRaceMemory::Region* last = nullptr;
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const std::uint32_t at = static_cast<std::uint32_t>(cuts[i]);
            const std::uint64_t n = cuts[i + 1] - cuts[i];
            const platform::PcRaceMemory::Region* r = m.find(at, static_cast<std::size_t>(n));
            if (r == nullptr || !r->writable || r->base == platform::kGuestStackBase) {
                last = nullptr;
                continue;
            }
            if (r == last && !out.ranges.empty() &&
                std::uint64_t{out.ranges.back().first} + out.ranges.back().second == cuts[i])
                out.ranges.back().second += static_cast<std::uint32_t>(n);
            else
                out.ranges.push_back({at, static_cast<std::uint32_t>(n)});
            last = r;
        }
        return out;
    }
};

// GuestRanges less the `bytes` at `at`: a scratch stack whose words a call
// leaves behind as its temporaries, or a block a row reads in parts.
inline GuestRanges without(const GuestRanges& from, std::uint32_t at, std::uint32_t bytes) {
    GuestRanges out;
    const std::uint64_t cut_end = std::uint64_t{at} + bytes;
    for (const auto& [base, n] : from.ranges) {
        const std::uint64_t end = std::uint64_t{base} + n;
        if (cut_end <= base || at >= end) {
            out.ranges.push_back({base, n});
            continue;
        }
        if (at > base) out.ranges.push_back({base, at - base});
        if (cut_end < end) out.ranges.push_back({static_cast<std::uint32_t>(cut_end), static_cast<std::uint32_t>(end - cut_end)});
    }
    return out;
}

// The writes a row expects of one call, little-endian, by guest address.
// A byte stated twice keeps the later value.
class GuestWrites {
public:
    GuestWrites& u8(std::uint32_t at, std::uint8_t v) { return put(at, v, 1); }
    GuestWrites& u16(std::uint32_t at, std::uint16_t v) { return put(at, v, 2); }
    GuestWrites& u32(std::uint32_t at, std::uint32_t v) { return put(at, v, 4); }
    GuestWrites& f32(std::uint32_t at, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return put(at, bits, 4);
    }
    GuestWrites& bytes(std::uint32_t at, const std::vector<std::uint8_t>& b) {
        std::vector<std::uint8_t> entry(b);
        for (std::uint32_t i = 0; i < b.size(); ++i) bytes_[at + i] = b[i];
        entries_.push_back({at, std::move(entry)});
        return *this;
    }
    // The bytes of `b` at `at` that differ from what `m` holds now, stated
    // before the call: a write of the same value cannot show, so a row that
    // builds a record whole states only the bytes the call changes.
    GuestWrites& changes(const platform::PcRaceMemory& m, std::uint32_t at, const std::vector<std::uint8_t>& b) {
        for (std::uint32_t i = 0; i < b.size(); ++i)
            if (m.u8(at + i) != b[i]) u8(at + i, b[i]);
        return *this;
    }
    // A zero-terminated text.
    GuestWrites& text(std::uint32_t at, const std::string& s) {
        std::vector<std::uint8_t> b(s.begin(), s.end());
        b.push_back(0);
        return bytes(at, b);
    }

    const std::map<std::uint32_t, std::uint8_t>& by_byte() const { return bytes_; }
    const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& entries() const { return entries_; }

private:
    GuestWrites& put(std::uint32_t at, std::uint32_t v, std::uint32_t n) {
        std::vector<std::uint8_t> b(n);
        for (std::uint32_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
        return bytes(at, b);
    }
    std::map<std::uint32_t, std::uint8_t> bytes_;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> entries_;
};

// The bytes of some ranges before a call, then their whole difference with
// the bytes after it against the writes a row expects.
class GuestDiff {
public:
    GuestDiff(const platform::PcRaceMemory& m, GuestRanges watched)
        : memory_(&m), watched_(std::move(watched)), before_(watched_.take(m)) {}
    // Over one host buffer whose byte i stands at address `base` + i (an
    // object a native rewrite keeps in a host buffer in its guest layout).
    GuestDiff(std::span<const std::uint8_t> host, std::uint32_t base)
        : host_(host), before_(host.begin(), host.end()) {
        watched_.ranges.push_back({base, static_cast<std::uint32_t>(host.size())});
    }

    // Every writable guest byte of `m` but the stack's (GuestRanges::writable).
    static GuestDiff writable(const platform::PcRaceMemory& m) { return GuestDiff(m, GuestRanges::writable(m)); }
    // The same but for the `bytes` at `at` (a scratch stack, or a block the
    // row reads in parts).
    static GuestDiff writable_but(const platform::PcRaceMemory& m, std::uint32_t at, std::uint32_t bytes) {
        return GuestDiff(m, without(GuestRanges::writable(m), at, bytes));
    }

    // Whether the watched bytes now differ from their state at construction
    // by exactly `expected`.
    ::testing::AssertionResult wrote(const GuestWrites& expected) const {
        const std::vector<std::uint8_t> after = now();
        std::string faults;
        std::size_t shown = 0;
        const auto fault = [&](const std::string& line) {
            if (++shown <= kShown) faults += "\n  " + line;
        };
        for (const auto& [at, b] : expected.entries()) {
            bool changes = false, outside = false;
            for (std::uint32_t k = 0; k < b.size(); ++k) {
                const std::size_t pos = position(at + k);
                if (pos == kNowhere) outside = true;
                else if (before_[pos] != b[k]) changes = true;
            }
            if (outside)
                fault(hex(at) + ": a stated write outside the watched ranges");
            else if (!changes && !b.empty())
                fault(hex(at) + ": a stated write of " + std::to_string(b.size()) +
                      " bytes that leaves them as they were; the fixture cannot show it");
        }
        // By position: the stated bytes, then every other byte unchanged.
        std::map<std::size_t, std::uint8_t> stated;
        for (const auto& [at, v] : expected.by_byte())
            if (const std::size_t pos = position(at); pos != kNowhere) stated[pos] = v;
        std::size_t pos = 0;
        for (const auto& [at, n] : watched_.ranges)
            for (std::uint32_t k = 0; k < n; ++k, ++pos) {
                if (after[pos] == before_[pos] && (stated.empty() || !stated.count(pos))) continue;
                const auto w = stated.find(pos);
                const std::uint8_t want = w != stated.end() ? w->second : before_[pos];
                if (after[pos] == want) continue;
                fault(hex(at + k) + ": " + hex_byte(after[pos]) + ", expected " + hex_byte(want) +
                      (w != stated.end() ? " (written)" : " (unchanged)") + ", was " + hex_byte(before_[pos]));
            }
        if (shown == 0) return ::testing::AssertionSuccess();
        if (shown > kShown) faults += "\n  ... " + std::to_string(shown - kShown) + " more";
        return ::testing::AssertionFailure() << shown << " bytes or writes differ:" << faults;
    }

    // The bytes the call changed, as the row's writes would state them
    // (for a failure's message or a caller that checks a part itself).
    std::map<std::uint32_t, std::uint8_t> changed() const {
        const std::vector<std::uint8_t> after = now();
        std::map<std::uint32_t, std::uint8_t> out;
        std::size_t i = 0;
        for (const auto& [at, n] : watched_.ranges)
            for (std::uint32_t k = 0; k < n; ++k, ++i)
                if (after[i] != before_[i]) out[at + k] = after[i];
        return out;
    }

private:
    static constexpr std::size_t kShown = 24;
    static constexpr std::size_t kNowhere = ~std::size_t{0};
    // Where a watched address stands in the snapshots, or kNowhere.
    std::size_t position(std::uint32_t address) const {
        std::size_t pos = 0;
        for (const auto& [at, n] : watched_.ranges) {
            if (address >= at && address - at < n) return pos + (address - at);
            pos += n;
        }
        return kNowhere;
    }
    std::vector<std::uint8_t> now() const {
        if (memory_ != nullptr) return watched_.take(*memory_);
        return {host_.begin(), host_.end()};
    }
    static std::string hex(std::uint32_t v) {
        char b[16];
        std::snprintf(b, sizeof b, "0x%X", v);
        return b;
    }
    static std::string hex_byte(std::uint8_t v) {
        char b[8];
        std::snprintf(b, sizeof b, "%02X", v);
        return b;
    }

    const platform::PcRaceMemory* memory_ = nullptr;
    std::span<const std::uint8_t> host_;
    GuestRanges watched_;
    std::vector<std::uint8_t> before_;
};

// A row's writes stated from the values its fields should hold after a call
// whose difference `diff` took: a byte already holding its value is stated
// only where the call changed it (a write of the same value cannot show).
class StatedWrites {
public:
    StatedWrites(const platform::PcRaceMemory& m, const GuestDiff& diff) : memory_(&m), changed_(diff.changed()) {}
    void u32(std::uint32_t at, std::uint32_t v) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            const auto b = static_cast<std::uint8_t>(v >> (8 * i));
            if (memory_->u8(at + i) != b || changed_.count(at + i) != 0) writes_.u8(at + i, b);
        }
    }
    // The bytes of the blocks taken since `before` (block address to size,
    // as the heap lists them in `now`) that the call left holding the
    // heap's `fill`: a fresh block's bytes nothing of the row's writes.
    void fill_of_new_blocks(const std::map<std::uint32_t, std::uint32_t>& before,
                            const std::map<std::uint32_t, std::uint32_t>& now, std::uint8_t fill) {
        for (const auto& [at, n] : now)
            if (before.count(at) == 0)
                for (std::uint32_t i = 0; i < n; ++i)
                    if (changed_.count(at + i) != 0 && memory_->u8(at + i) == fill) writes_.u8(at + i, fill);
    }
    GuestWrites& writes() { return writes_; }

private:
    const platform::PcRaceMemory* memory_;
    std::map<std::uint32_t, std::uint8_t> changed_;
    GuestWrites writes_;
};

}  // namespace velora::test_support
