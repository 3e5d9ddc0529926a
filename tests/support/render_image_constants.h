// The game image's float constants at 0x628000 that the render core and the
// cameras read: the halves, ones and threes, the angle unit, the degree, the
// half screen, the jump of 10 and the turn. One block, so that the test
// fixtures and the differential target lay the same values.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace velora::test_support {

inline constexpr std::uint32_t kRenderImageConstants = 0x628000;

inline std::vector<std::uint32_t> render_image_constants() {
    std::vector<std::uint32_t> consts(0xC0, 0);
    const auto at = [&](std::uint32_t a) -> std::uint32_t& { return consts[(a - kRenderImageConstants) / 4]; };
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    at(0x628064) = bits(0.5f);
    at(0x62806C) = bits(1.0f);
    at(0x6280B0) = bits(2.0f);
    at(0x6280C4) = bits(-1.0f);
    at(0x6280C8) = bits(3.14159274f);
    at(0x628254) = 0x38C90FDB;
    at(0x6281C4) = bits(0.017453292f);
    at(0x6281C8) = bits(320.0f);
    at(0x6281CC) = bits(240.0f);
    at(0x628244) = bits(10.0f);
    at(0x6282A0) = bits(0.75f);
    at(0x6282A4) = bits(3.0f);
    return consts;
}

}  // namespace velora::test_support
