// A race memory map of the race area's state for tests: the area globals
// and the area data image at their guest addresses, a stage record table
// with layout and load records, and a matrix stack; the current stage
// record and the table bound as the area binds them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"

namespace velora::test_race_area {

struct AreaFixture {
    static constexpr std::uint32_t kGlobals = 0x7D2D80;
    static constexpr std::uint32_t kImage = 0x635F2C;
    static constexpr std::uint32_t kTable = 0x41000000;
    static constexpr std::uint32_t kLayouts = 0x41100000;  // 256 bytes each
    static constexpr std::uint32_t kLoads = 0x41200000;    // 256 bytes each
    static constexpr std::uint32_t kRecords = 4;

    std::vector<std::uint8_t> globals = std::vector<std::uint8_t>(1864);
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(3224);
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(120 * kRecords);
    std::vector<std::uint8_t> layouts = std::vector<std::uint8_t>(256 * kRecords);
    std::vector<std::uint8_t> loads = std::vector<std::uint8_t>(256 * kRecords);
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    platform::PcRaceMemory memory;

    // Record n: stage number 10 + n, key 100 + n, property 200 + n, its
    // layout and load records (layout word 300 + n), links -1 for the last.
    AreaFixture() {
        memory.map(kGlobals, globals.data(), globals.size());
        memory.map(kImage, image.data(), image.size());
        memory.map(kTable, table.data(), table.size());
        memory.map(kLayouts, layouts.data(), layouts.size());
        memory.map(kLoads, loads.data(), loads.size());
        memory.put32(0x7D33BC, kTable);
        memory.put32(0x7D33C4, kRecords);
        memory.put32(0x7D3188, kTable);
        memory.put32(kImage, 0xFFFFFFFF);  // nothing cached
        for (std::uint32_t n = 0; n < kRecords; ++n) {
            const std::uint32_t r = kTable + 120 * n;
            memory.put32(r, 10 + n);
            memory.put32(r + 4, 100 + n);
            memory.put32(r + 8, 200 + n);
            memory.put32(r + 20, kLayouts + 256 * n);
            memory.put32(r + 24, kLoads + 256 * n);
            const bool last = n + 1 == kRecords;
            memory.put32(r + 44, last ? 0xFFFFFFFF : n + 1);
            memory.put32(r + 48, 0xFFFFFFFF);
            memory.put32(kLayouts + 256 * n, 300 + n);
            memory.put32(kLoads + 256 * n, 400 + n);
        }
        // The stage record at 0x7D2DE0 takes the last layout record.
        memory.put32(0x7D2DF4, kLayouts + 256 * (kRecords - 1));
    }
};

}  // namespace velora::test_race_area
