// What the LAN race options screen reads of the image, placed through
// `put32`: its class table, the window's place, the option tables, the
// style words and the layout offsets. Entry i of option table t is {text
// 500 + 32 t + i, value i}, except where a list's texts and values steer
// the screen: list 4 offers "no course choice" (text 282) at value 0 and
// the values 2 to 4 after it; list 6 shows text 398 at value 0 and then the
// values 2 and 3. The synthetic image places them, and so do the fixture
// tests.
#pragma once

#include <bit>
#include <cstdint>
#include <iterator>

namespace velora::test_support {

struct OptionTable {
    std::uint32_t address, count;
};
inline constexpr OptionTable kOptionTables[] = {
    {0x65E72C, 3}, {0x65E748, 26}, {0x65E818, 6}, {0x65E848, 3},  {0x65E860, 4}, {0x65E880, 3}, {0x65E898, 21},
    {0x65E940, 5}, {0x65E968, 4},  {0x65E988, 3}, {0x65E9A0, 6},  {0x65E9D0, 3}, {0x65E9E8, 3}, {0x65EA00, 3}};

inline constexpr std::uint32_t option_text(std::uint32_t table, std::uint32_t i) { return 500 + 32 * table + i; }

template <class Put>
void lan_options_constants(Put put32) {
    auto putf = [&](std::uint32_t a, float v) { put32(a, std::bit_cast<std::uint32_t>(v)); };
    // Delete, init, control, display, suspend and the input query.
    const std::uint32_t screen[] = {0x493690, 0x4936B0, 0x493920, 0x493BB0, 0x493170, 0x48F5F0};
    for (std::uint32_t i = 0; i < std::size(screen); ++i) put32(0x5C1C48 + 4 * i, screen[i]);
    for (std::uint32_t t = 0; t < std::size(kOptionTables); ++t)
        for (std::uint32_t i = 0; i < kOptionTables[t].count; ++i) {
            put32(kOptionTables[t].address + 8 * i, option_text(t, i));
            put32(kOptionTables[t].address + 8 * i + 4, i);
        }
    // List 4 and list 6.
    for (std::uint32_t i = 0; i < 4; ++i) put32(0x65E860 + 8 * i + 4, i == 0 ? 0 : i + 1);
    put32(0x65E860, 282);
    for (std::uint32_t i = 0; i < 3; ++i) put32(0x65E988 + 8 * i + 4, i == 0 ? 0 : i + 1);
    put32(0x65E988, 398);
    // The row table: ten rows without images.
    for (std::uint32_t a = 0x65E6C4; a < 0x65E71C; a += 4) put32(a, 0);
    const float window[4] = {120.0f, 60.0f, 400.0f, 320.0f};
    for (std::uint32_t i = 0; i < 4; ++i) putf(0x65E71C + 4 * i, window[i]);
    putf(0x5C1C68, 4.0f);
    putf(0x5C1C6C, 6.0f);
    putf(0x5C1C74, 3.0f);
}

}  // namespace velora::test_support
