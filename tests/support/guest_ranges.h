// Guest ranges whose bytes a test takes and puts back, so that two runs of
// one routine (a native row and a translation) start from the same state.
// Byte by byte: a range may span two mappings.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::test_support {

struct GuestRanges {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // {address, bytes}

    std::vector<std::uint8_t> take(const platform::PcRaceMemory& m) const {
        std::vector<std::uint8_t> out;
        for (const auto& [at, n] : ranges)
            for (std::uint32_t k = 0; k < n; ++k) out.push_back(m.u8(at + k));
        return out;
    }
    void put(platform::PcRaceMemory& m, const std::vector<std::uint8_t>& bytes) const {
        std::size_t i = 0;
        for (const auto& [at, n] : ranges)
            for (std::uint32_t k = 0; k < n; ++k) m.put8(at + k, bytes[i++]);
    }
};

}  // namespace velora::test_support
