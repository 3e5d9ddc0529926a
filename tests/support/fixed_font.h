// A font pack for text tests: each font named is a fixed-width face of
// characters 32 to 127 advancing 10 pixels in cells of 16 on a 256 x 128
// texture, the space drawing nothing, so a text of n characters measures 10n.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "frontend/font_pack.h"

namespace velora::test_support {

inline platform::FrontendFontPack fixed_fonts(std::initializer_list<std::uint32_t> indices) {
    platform::FrontendFontPack pack;
    for (std::uint32_t index : indices) {
        platform::FrontendFont& font = pack.fonts[index];
        font.index = index;
        font.metric_a = font.metric_b = 16;
        font.first_char = 32;
        font.glyph_count = 96;
        for (std::uint32_t i = 0; i < 96; ++i) {
            font.glyphs.push_back(i == 0 ? 0 : 8);
            font.glyphs.push_back(10);
        }
        font.texture.width = 256;
        font.texture.height = 128;
    }
    return pack;
}

}  // namespace velora::test_support
