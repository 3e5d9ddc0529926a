// What the LAN race settings screen and the player menu read of the image,
// placed through `put32`: their class tables and the name keyboard's, the
// settings rows' option tables and group texts, the windows' places and the
// layout constants, the value bar's joint and the mission stages' sub-grade
// counts. The synthetic image places them, and so does the settings
// harness where no image is installed.
#pragma once

#include <bit>
#include <cstdint>
#include <iterator>
#include <utility>

namespace velora::test_support {

template <class Put>
void lan_settings_constants(Put put32) {
    auto putf = [&](std::uint32_t a, float v) { put32(a, std::bit_cast<std::uint32_t>(v)); };
    // Delete, init, control, display, suspend and the input query.
    const std::uint32_t settings[] = {0x4E6810, 0x4E6E60, 0x4E71F0, 0x4E6830, 0x4E63A0, 0x48F5F0};
    const std::uint32_t players[] = {0x4E8110, 0x4E7DC0, 0x4E7EF0, 0x4E8040, 0x4E8070, 0x48F5F0};
    for (std::uint32_t i = 0; i < 6; ++i) put32(0x5CDF20 + 4 * i, settings[i]);
    for (std::uint32_t i = 0; i < 6; ++i) put32(0x5CE094 + 4 * i, players[i]);
    // The name keyboard: its init and control.
    put32(0x5B0CA0 + 4, 0x468880);
    put32(0x5B0CA0 + 8, 0x469130);
    // The rows' option tables: entry i of table t is {text 300 + 32 t + i,
    // value i}; row 10's texts (from 0x69BFDC) are past the installation's.
    const std::pair<std::uint32_t, std::uint32_t> tables[] = {
        {0x69BD54, 2}, {0x69BD68, 26}, {0x69BE38, 1}, {0x69BE40, 5}, {0x69BE68, 6}, {0x69BE98, 2}, {0x69BEA8, 3},
        {0x69BEC0, 2}, {0x69BED0, 20}, {0x69BF70, 4},  {0x69BF90, 3}, {0x69BFA8, 2}, {0x69BFCC, 2}, {0x69BFDC, 2},
        {0x69BFEC, 2}};
    for (std::uint32_t t = 0; t < std::size(tables); ++t)
        for (std::uint32_t i = 0; i < tables[t].second; ++i) {
            put32(tables[t].first + 8 * i, tables[t].first == 0x69BFDC ? 5000 + i : 300 + 32 * t + i);
            put32(tables[t].first + 8 * i + 4, i);
        }
    for (std::uint32_t i = 0; i < 5; ++i) put32(0x69BFB8 + 4 * i, 900 + i);
    putf(0x69BD3C, 300.0f);
    putf(0x69BD40, 310.0f);
    const float settings_window[4] = {100.0f, 90.0f, 440.0f, 300.0f};
    for (std::uint32_t i = 0; i < 4; ++i) putf(0x69BD44 + 4 * i, settings_window[i]);
    const float players_window[4] = {200.0f, 150.0f, 240.0f, 120.0f};
    for (std::uint32_t i = 0; i < 4; ++i) putf(0x69D504 + 4 * i, players_window[i]);
    // -10.0 as an f64.
    put32(0x5C1C60, 0);
    put32(0x5C1C64, 0xC0240000);
    putf(0x5C1C70, 2.0f);
    putf(0x5CDF38, 3.0f);
    putf(0x6280C0, 5.0f);
    // The screen's half width and the list arrows' inset, as the frontend's
    // own list holds them.
    putf(0x6281C8, 320.0f);
    putf(0x628138, 5.0f);
    // The window's message top below its own, as the native window holds it.
    putf(0x5C1858, 38.0f);
    putf(0x5C1854, 14.0f);
    const std::uint32_t stages[15] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4};
    for (std::uint32_t i = 0; i < 15; ++i) put32(0x5CE954 + 4 * i, stages[i]);
}

}  // namespace velora::test_support
