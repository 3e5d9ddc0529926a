// What the HUD's race frame reads of guest memory, for the frame test and
// the HUD benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::test_support {

// The player's car at `car` in object slot 8, on stage 6 of the course
// table at 0xB00000 (one stage), with its cluster's read-outs (187.4 at half
// throttle, 6400 rpm in gear 4) over the limits record at `limits`.
inline void place_player_car(platform::PcRaceMemory& memory, std::uint32_t car, std::uint32_t limits) {
    memory.put32(0x799D18, car);
    memory.put32(car, 8);
    memory.put32(0x799B38 + 60 * 8, car);
    memory.put32(car + 0x68, 6);
    memory.put32(0x635F2C, 0xFFFFFFFFu);
    memory.put32(0x7D33BC, 0xB00000);
    memory.put32(0x7D33C4, 1);
    memory.put32(0xB00004, 6);
    memory.put32(car + 0x2B4, limits);
    memory.put32(limits + 0x10A0, 6);
    memory.putf(car + 0x1F8, 187.4f);
    memory.putf(car + 0xE68, 0.5f);
    memory.put32(car + 0x20C, 6400);
    memory.put32(car + 0x208, 4);
    memory.put8(car + 0x13, 1);
}

// The race the frame shows, in zeroed blocks kept in `owned` (the HUD's own
// globals are the caller's to map): the player's car as above in a running
// time-attack race with the countdown under way, the stage's course value
// 1, the course table's default slot 99, and the HUD bank's sprite codes.
inline void place_hud_race(platform::PcRaceMemory& memory, std::vector<std::vector<std::uint8_t>>& owned,
                           std::uint32_t car, std::uint32_t limits) {
    const auto map = [&](std::uint32_t guest, std::uint32_t length) {
        owned.emplace_back(length, 0);
        memory.map(guest, owned.back().data(), length);
    };
    map(0x5C6C00, 1216);
    for (std::uint32_t g : {0x755100u, 0x956B00u, 0x7C2400u, 0x95AF00u, 0x635F00u, 0x836300u, 0x830300u,
                            0x656200u, 0x7DE700u, 0x680A00u, 0x79FB00u, 0x813700u, 0x7DF100u, 0x836100u, 0x79FC00u, 0x79FD00u, 0x79FE00u, 0x79FF00u})
        map(g, 0x100);
    map(0x780000, 0x400);
    map(0x799B00, 0x4A00);
    map(0x7D2D00, 0xD00);
    map(0x80FB00, 0x1000);
    map(0xB00000, 0x2000);
    map(car, 0x1100);
    map(limits, 0x1100);
    place_player_car(memory, car, limits);
    memory.put32(0xB00008, 3);
    memory.put32(0xB00014, 0xB01800);  // the stage's course value cell: 1
    memory.put32(0xB01800, 1);
    memory.put32(0x7D3188, 0xB01000);
    // The course table's default slot, value 99.
    memory.put32(0x7D2DF4, 0xB01F00);
    memory.put32(0xB01F00, 99);
    memory.put32(0x78026C, 16);
    memory.put32(0x780278, 1);
    memory.put32(0x7D394C, 3000);
    memory.put32(0x7D39DC, 4000);
    memory.put32(0x7D3930, 1200);
    memory.put32(0x688B38, 999);
    for (std::uint32_t st : {0u, 2u, 10u, 11u}) {
        memory.put32(0x5C6DF8 + 16 * st, 0x2C0100 + st);
        memory.put32(0x5C6DF8 + 16 * st + 4, 12);
    }
    for (std::uint32_t k = 0; k < 8; ++k) memory.put32(0x5C6C00 + 4 * k, 0x2C0050 + k);
    for (std::uint32_t k = 0; k <= 6; ++k) memory.put32(0x5C6DA8 + 4 * k, 0x2C0060 + k);
    for (std::uint32_t k = 0; k < 10; ++k) memory.put32(0x5C7058 + 4 * k, 0x2C0001);
    // The stage list's five row places, one row per 21 pixels, left of
    // the stage times, and the offsets of the stage number's two digits
    // after its label.
    for (std::uint32_t r = 0; r < 5; ++r) {
        memory.put32(0x5C7080 + 8 * r, 395);
        memory.put32(0x5C7084 + 8 * r, 76 + 21 * r);
    }
    map(0x689200, 0x100);
    memory.put32(0x689220, 14);
    memory.put32(0x68921C, 12);
}

}  // namespace velora::test_support
