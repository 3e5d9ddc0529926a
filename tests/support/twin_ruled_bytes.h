// The byte ranges a twin ruling names: cut to the bytes a twin can write,
// and kept from one twin's run to be laid over the other's.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"

// The rigs' own bookkeeping (which chunks a run wrote, comparing and
// putting them back, the ruled bytes kept) is not the bodies' coverage:
// left out of the fuzzer's tracing, whose hook at every comparison of a
// pass over some two thousand chunks cost more than the pass itself.
#if defined(__clang__)
#define VLR_TWIN_BOOKKEEPING __attribute__((no_sanitize("coverage")))
#else
#define VLR_TWIN_BOOKKEEPING
#endif

namespace velora::test_support {

// A ruling names its bytes through the words the call finds (a player's
// record, a slot, a row), which may lead into read-only or unmapped memory,
// where neither twin writes (the game's write is refused there): only the
// writable runs reach `out`.
template <class Out>
struct TwinWritableCut {
    const platform::PcRaceMemory* memory;
    Out& out;
    void operator()(std::uint32_t at, std::uint32_t n) {
        if (n == 0) return;
        if (memory == nullptr) {
            out(at, n);
            return;
        }
        // One writable mapping serves most ranges whole.
        if (const platform::PcRaceMemory::Region* r = memory->find(at, n); r != nullptr && r->writable) {
            out(at, n);
            return;
        }
        std::uint32_t run = 0;
        for (std::uint32_t i = 0; i <= n; ++i) {
            const platform::PcRaceMemory::Region* r = i < n ? memory->find(at + i, 1) : nullptr;
            if (r != nullptr && r->writable) {
                ++run;
                continue;
            }
            if (run != 0) out(at + i - run, run);
            run = 0;
        }
    }
    // The form the rulings' `bytes_of` lists call back through.
    static void emit(void* user, std::uint32_t at, std::uint32_t n) { (*static_cast<TwinWritableCut*>(user))(at, n); }
};

// The mapped bytes of the ruled ranges as a run left them, in runs of
// consecutive addresses (each its first address and its count).
struct TwinRuledBytes {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    std::vector<std::uint8_t> bytes;
};

// A range that one mapping serves is read in one copy; any other byte by
// byte, its unmapped bytes left out.
template <class Ranges>
VLR_TWIN_BOOKKEEPING void twin_keep_ruled(const platform::PcRaceMemory& m, const Ranges& ranges, TwinRuledBytes& kept) {
    for (const auto& [at, length] : ranges) {
        if (length == 0) continue;
        if (std::uint64_t{at} + length <= 0x100000000ull && m.find(at, length) != nullptr) {
            const std::uint8_t* host = m.at(at, length, false);
            kept.runs.push_back({at, length});
            kept.bytes.insert(kept.bytes.end(), host, host + length);
            continue;
        }
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint32_t a = at + i;
            if (m.find(a, 1) == nullptr) continue;
            if (!kept.runs.empty() && kept.runs.back().first + kept.runs.back().second == a)
                ++kept.runs.back().second;
            else
                kept.runs.push_back({a, 1});
            kept.bytes.push_back(m.u8(a));
        }
    }
}

// The kept bytes laid over the memory, in the order they were kept, where
// it is still writable.
VLR_TWIN_BOOKKEEPING inline void twin_lay_ruled(platform::PcRaceMemory& m, const TwinRuledBytes& kept) {
    std::size_t offset = 0;
    for (const auto& [at, count] : kept.runs) {
        if (const auto* r = std::uint64_t{at} + count <= 0x100000000ull ? m.find(at, count) : nullptr;
            r != nullptr && r->writable)
            std::memcpy(m.at(at, count, true), kept.bytes.data() + offset, count);
        else
            for (std::uint32_t i = 0; i < count; ++i)
                if (const auto* b = m.find(at + i, 1); b != nullptr && b->writable) m.put8(at + i, kept.bytes[offset + i]);
        offset += count;
    }
}

}  // namespace velora::test_support
