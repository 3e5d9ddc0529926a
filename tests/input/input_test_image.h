// The small executable image the input device tests share: the devices'
// method tables, key tables and constants placed in a synthetic image.
#pragma once

#include <cstdint>

#include "tests/support/synthetic_image.h"

namespace velora::test_support {

// The keyboard's instance GUID (0x59672C).
inline constexpr char kInputKeyboardGuid[] = "KEYBOARDGUID0001";

// A table whose poll and own poll are both the base poll.
inline constexpr std::uint32_t kInputLoopTable = 0x624A00;

// The joystick map is the identity, axes scale so that a range of
// -32768..32768 maps a value onto itself, and the dead zone and thresholds
// are round numbers.
inline void place_input_device_tables(SyntheticImage& image) {
    using u32 = std::uint32_t;
    const u32 tables[3][5] = {{0x624AD8, 0x402380, 0x4023E0, 0, 0},
                              {0x624B30, 0x402380, 0x4023E0, 0x4028D0, 0x402900},
                              {0x624B88, 0x402380, 0x4023E0, 0x4037D0, 0x403800}};
    for (const auto& t : tables) {
        image.put32(t[0] + 0x0C, t[1]);
        image.put32(t[0] + 0x10, t[2]);
        image.put32(t[0] + 0x48, t[3]);
        image.put32(t[0] + 0x50, t[4]);
    }
    for (u32 k = 0; k < 16; ++k) {
        image.put32(0x738B48 + 4 * k, k);
        image.put32(0x61E678 + 4 * k, 0x10 + k);
        image.put32(0x61E6B8 + 4 * k, 0x30 + k);
    }
    image.put(0x59672C, kInputKeyboardGuid, 16);
    image.putf(0x628064, 0.5f);
    image.putf(0x628168, 65536.0f);
    image.putf(0x628164, 32768.0f);
    image.putf(0x628174, 1.0f / 32768.0f);
    image.putf(0x628170, 0.5f);
    image.putf(0x62816C, 2.0f);
    image.putf(0x619A34, 0.0f);
    image.putf(0x6280C4, -1.0f);
    image.putf(0x62806C, 1.0f);
    image.putf(0x6280D4, 8000.0f);
    image.putf(0x6280D8, 4000.0f);
    image.putf(0x6280CC, -8000.0f);
    image.putf(0x6280D0, -4000.0f);
    image.putf(0x62827C, 0.25f);
    // Just above one half, so that a negated axis of 0x80000000 taken as
    // +2^31 would leave a mark in the low 16 bits of its row.
    image.putf(0x628154, 0.5f + 1.0f / 65536.0f);
    image.putf(0x5A91B8, 1.0f);
}

// The device tables and, for the tests, a table whose poll and own poll are
// both the base poll: the methods would call each other without end.
inline void place_input_tables(SyntheticImage& image) {
    place_input_device_tables(image);
    image.put32(kInputLoopTable + 0x10, 0x4023E0);
    image.put32(kInputLoopTable + 0x50, 0x4023E0);
}

}  // namespace velora::test_support
