// What the translated sets' benchmarks run a set over: guest blocks mapped
// into one memory, the set's module and the call service that answers
// what leaves the set.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/translated_bridge.h"

namespace velora::bench {

struct TranslatedRig {
    platform::PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> blocks;
    platform::TranslatedModule module;
    platform::PcCallService service;

    // A zeroed block of `size` bytes at `guest`; answers `guest`.
    std::uint32_t block(std::uint32_t guest, std::uint32_t size) {
        blocks.emplace_back(size);
        memory.map(guest, blocks.back().data(), size);
        return guest;
    }
};

}  // namespace velora::bench
