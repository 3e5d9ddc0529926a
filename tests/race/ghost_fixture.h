// Guest memory for the ghost tests: zeroed host blocks mapped at the guest
// addresses a case needs, and the CCITT table the ghost CRC reads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "race/race_ghosts.h"

namespace velora::test_support {

struct GhostGuest {
    velora::platform::PcRaceMemory memory;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> blocks;

    std::vector<std::uint8_t>& add(std::uint32_t base, std::size_t size) {
        blocks.push_back(std::make_unique<std::vector<std::uint8_t>>(size, 0));
        memory.map(base, blocks.back()->data(), size);
        return *blocks.back();
    }

    // The CRC-16 table of polynomial 0x1021, little-endian at 0x5A27D8.
    void place_crc_table() {
        std::vector<std::uint8_t>& t = add(velora::platform::kGhostCrcTable, 512);
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t crc = i << 8;
            for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
            t[2 * i] = static_cast<std::uint8_t>(crc);
            t[2 * i + 1] = static_cast<std::uint8_t>(crc >> 8);
        }
    }
};

}  // namespace velora::test_support
