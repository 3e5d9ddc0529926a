// The stage fixture with what the displays read besides it: the race state
// word, the executable's area, reflection and fork rows, the view matrix,
// the render global block at 0x8A8C18, a geometry work and table, and a
// draw list in the race context. Draw lists print as one line: each entry
// "routine(words)", with the matrix as its elements that differ from the
// identity ("[m12=41200000]") whenever it changes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "render/pc_vehicle_draw.h"
#include "stage_fixture.h"

namespace velora::test_race_area {

struct DisplayFixture : StageFixture {
    static constexpr std::uint32_t kRecord1 = kTable + 120;
    static constexpr std::uint32_t kLayout1 = kLayouts + 256;
    static constexpr std::uint32_t kGeometry = 0x41700000;  // the slot's work; the table G at +0x100
    static constexpr std::uint32_t kG = kGeometry + 0x100;
    static constexpr std::uint32_t kIds = 0x41710000;
    static constexpr std::uint32_t kSkyWork = 0x41730000;

    std::array<std::uint8_t, 4> race_state{16};
    std::vector<std::uint8_t> low_rows = std::vector<std::uint8_t>(0x5D4FD8 - 0x5D4DC8);
    std::array<std::uint8_t, 64> view{};
    std::array<std::uint8_t, 68> globals_8a8c18{};
    std::vector<std::uint8_t> geometry = std::vector<std::uint8_t>(0x10000);
    std::vector<std::uint8_t> ids = std::vector<std::uint8_t>(64);
    std::vector<std::uint8_t> sky = std::vector<std::uint8_t>(288);
    std::vector<platform::PcVehicleDrawCall> draws;

    DisplayFixture() {
        race.draws = &draws;
        memory.map(0x78026C, race_state.data(), 4);
        memory.map_const(0x5D4DC8, low_rows.data(), low_rows.size());
        memory.map(0x95DBA0, view.data(), view.size());
        memory.map(0x8A8C18, globals_8a8c18.data(), globals_8a8c18.size());
        memory.map(kGeometry, geometry.data(), geometry.size());
        memory.map(kIds, ids.data(), ids.size());
        memory.map(kSkyWork, sky.data(), sky.size());
        for (std::uint32_t w = 0; w < 32; ++w) {
            low32(0x5D4DC8 + 4 * w, 0xFFFFFFFF);
            low32(0x5D4ED0 + 4 * w, 0xFFFFFFFF);
            row32(0x5D5408 + 20 * w, 0xFFFFFFFF);
        }
        driving::pc_matrix_identity(stack);
        unit(0x7D2DA0, 12, 10.0f);  // course base matrix at x 10
        unit(0x7D3190, 14, 20.0f);  // stage matrix at z 20
        unit(0x95DBA0, 13, 5.0f);   // view matrix at y 5
        memory.put32(0x7D2E80, 20);
        memory.put32(0x7D2E88, 20);
        memory.putf(0x7D3184, 1.0f);
        memory.put32(0x7D3188, kRecord1);
        memory.put32(0x7D2E78, 0x40);
        layout_word(5);
        memory.put32(kLayout1 + 4, 0x30);
        memory.put32(kLayout1 + 8, kIds);
        memory.put16(kLayout1 + 92, 100);
        memory.put16(kLayout1 + 94, 200);
        memory.put32(kLayout1 + 96, 0x31);
        memory.put32(kLayout1 + 112, 0x41720000);
        memory.put32(kIds, 0x300001);
        memory.put32(kIds + 4, 0x300002);
        memory.put32(kIds + 8, 0xFFFFFFFF);
        memory.put32(kWork + 104, 101);
        memory.put16(kWork + 100, 150);
    }
    void low32(std::uint32_t address, std::uint32_t value) {
        std::memcpy(low_rows.data() + (address - 0x5D4DC8), &value, 4);
    }
    void unit(std::uint32_t address, std::uint32_t element, float value) {
        for (std::uint32_t i = 0; i < 16; ++i) memory.putf(address + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        memory.putf(address + 4 * element, value);
    }
    void layout_word(std::uint32_t w) { memory.put32(kLayout1, w); }
    // Slot 0 (or 1) holds a geometry work whose table describes one object:
    // position p's mesh list at G + 0x40 + 0x10 x (p % 4).
    void single_geometry(std::uint32_t slot_word) {
        memory.put32(slot_word, kGeometry);
        memory.put32(kGeometry, kG);
        memory.put32(kG, 1);
        for (std::uint32_t p = 1; p < 1024; ++p) memory.put32(kG + 4 * p, 0x4000 + 0x10 * (p % 4));
    }
    std::string take() {
        std::string out;
        std::array<float, 16> last{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        char text[32];
        for (const platform::PcVehicleDrawCall& d : draws) {
            if (!out.empty()) out += " | ";
            std::snprintf(text, sizeof text, "%x", d.routine);
            out += text;
            if (d.count != 0) {
                out += "(";
                for (std::uint32_t i = 0; i < d.count; ++i) {
                    std::snprintf(text, sizeof text, i == 0 ? "%x" : ",%x", d.args[i]);
                    out += text;
                }
                out += ")";
            }
            if (d.matrix != last) {
                std::string m;
                for (std::uint32_t i = 0; i < 16; ++i) {
                    const float unit = i % 5 == 0 ? 1.0f : 0.0f;
                    std::uint32_t bits;
                    std::memcpy(&bits, &d.matrix[i], 4);
                    std::uint32_t unit_bits;
                    std::memcpy(&unit_bits, &unit, 4);
                    if (bits == unit_bits) continue;
                    std::snprintf(text, sizeof text, "%sm%u=%08x", m.empty() ? "" : " ", i, bits);
                    m += text;
                }
                out += " [" + m + "]";
                last = d.matrix;
            }
        }
        draws.clear();
        return out;
    }
};

}  // namespace velora::test_race_area
