// The area fixture with what the area's own routines read besides the area
// globals: the mode words, the network words, the player's car work through
// event slot 8's token, the event flags bytes and the executable's stage
// resource and stage table rows; a scripted call service behind a race
// context. The start record (0x7D30A8) is a copy of record 0.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "area_fixture.h"
#include "scripted_service.h"

namespace velora::test_race_area {

struct StageFixture : AreaFixture {
    static constexpr std::uint32_t kWork = 0x41400000;
    static constexpr std::uint32_t kRows = 0x5D4FD8;  // resource rows, then stage table rows at 0x5D5408

    std::array<std::uint8_t, 16> modes{};  // 0x78024C preset .. 0x780258 play mode
    std::array<std::uint8_t, 4> session{}, forced{}, token{};
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(4336);
    std::vector<std::uint8_t> flags = std::vector<std::uint8_t>(410);
    std::vector<std::uint8_t> rows = std::vector<std::uint8_t>(1072 + 20 * 400);
    ScriptedService service;
    platform::PcRaceContext race{memory, stack, [this](const platform::PcRaceCall& c) { return service(c); }};

    StageFixture() {
        memory.map(0x78024C, modes.data(), modes.size());
        memory.map(0x7F94C0, session.data(), 4);
        memory.map(0x7F95A8, forced.data(), 4);
        memory.map(0x799D18, token.data(), 4);
        memory.map(kWork, work.data(), work.size());
        memory.map(0x79FB48, flags.data(), flags.size());
        memory.map_const(kRows, rows.data(), rows.size());
        memory.put32(0x799D18, kWork);
        for (std::uint32_t n = 0; n < kRecords; ++n) {
            const std::uint32_t r = kTable + 120 * n;
            memory.put32(r + 36, n + 1 < kRecords ? n + 1 : 0xFFFFFFFF);
            memory.put32(r + 40, 0xFFFFFFFF);
            for (std::uint32_t o = 68; o <= 84; o += 4) memory.put32(kLayouts + 256 * n + o, 0xFFFFFFFF);
        }
        // Resource row c: words c x 100 + 0, 4, 8, 12; stage row s: s x 1000 + 4, 8, 12, 16.
        for (std::uint32_t c = 0; c < 67; ++c)
            for (std::uint32_t w = 0; w < 4; ++w) row32(kRows + 16 * c + 4 * w, 100 * c + 4 * w);
        for (std::uint32_t s = 0; s < 400; ++s)
            for (std::uint32_t w = 1; w < 5; ++w) row32(0x5D5408 + 20 * s + 4 * w, 1000 * s + 4 * w);
        std::memcpy(memory.bytes(0x7D30A8, 120).data, memory.bytes(kTable, 120).data, 120);
    }
    void row32(std::uint32_t address, std::uint32_t value) {
        std::memcpy(rows.data() + (address - kRows), &value, 4);
    }
    void play_mode(std::uint32_t mode) { memory.put32(0x780258, mode); }
};

}  // namespace velora::test_race_area
