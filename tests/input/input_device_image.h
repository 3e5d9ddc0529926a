// The executable as the input devices' benchmark and fuzz target see it:
// plain bytes from 0x400000 holding only the method tables, key tables and
// constants the devices read, with the executable ranges pointed into them.
// (The unit tests place the same tables into a synthetic image instead, with
// round constants of their own.)
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "install/embedded_exe_ranges.h"

namespace velora::test_support {

inline constexpr std::uint32_t kInputImageBase = 0x400000, kInputImageSize = 0x590000;

inline std::vector<std::uint8_t> input_device_image() {
    using u32 = std::uint32_t;
    std::vector<std::uint8_t> image(kInputImageSize, 0);
    const auto put = [&image](u32 address, u32 value) {
        std::memcpy(image.data() + (address - kInputImageBase), &value, 4);
    };
    const u32 tables[3][5] = {{0x624AD8, 0x402380, 0x4023E0, 0, 0},
                              {0x624B30, 0x402380, 0x4023E0, 0x4028D0, 0x402900},
                              {0x624B88, 0x402380, 0x4023E0, 0x4037D0, 0x403800}};
    for (const auto& t : tables) {
        put(t[0] + 0x0C, t[1]);
        put(t[0] + 0x10, t[2]);
        put(t[0] + 0x48, t[3]);
        put(t[0] + 0x50, t[4]);
    }
    for (u32 k = 0; k < 16; ++k) {
        put(0x738B48 + 4 * k, k);
        put(0x61E678 + 4 * k, 0x10 + k);
        put(0x61E6B8 + 4 * k, 0x30 + k);
    }
    const struct {
        u32 address;
        float value;
    } floats[] = {{0x628064, 0.5f},     {0x628168, 65535.0f}, {0x628164, 32768.0f}, {0x628174, 1.0f / 32768.0f},
                  {0x628170, 0.1f},     {0x62816C, 1.1f},     {0x619A34, 0.0f},     {0x6280C4, -1.0f},
                  {0x62806C, 1.0f},     {0x6280D4, 8000.0f},  {0x6280D8, 4000.0f},  {0x6280CC, -8000.0f},
                  {0x6280D0, -4000.0f}, {0x62827C, 0.0078f},  {0x628154, 0.0078f},  {0x5A91B8, 1.0f}};
    for (const auto& f : floats) {
        u32 bits;
        std::memcpy(&bits, &f.value, 4);
        put(f.address, bits);
    }
    return image;
}

// Points every executable range that lies inside `image` at its bytes and
// every other one at nothing.
inline void bind_input_device_image(std::vector<std::uint8_t>& image) {
    using platform::EmbeddedExeRange;
    for (EmbeddedExeRange& r : platform::EmbeddedExeRanges) {
        const bool inside = r.address >= kInputImageBase &&
                            std::uint64_t{r.address} + r.length <= std::uint64_t{kInputImageBase} + kInputImageSize;
        r.bytes = inside ? image.data() + (r.address - kInputImageBase) : nullptr;
    }
}

}  // namespace velora::test_support
