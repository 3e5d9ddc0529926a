// What the widget tests share: a font of fixed advances, widget
// records in byte buffers, and the glyph positions a display produced.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_text_widget.h"

namespace velora::widget_fixture {

// Font 9: the printable characters 32 to 127, each advancing 10 pixels
// (the space draws nothing), cells of 16 x 16 in a 256 x 128 atlas, no
// kerning and no spacing. The wrap's measure adds 0.3 to each advance,
// which truncates away: a text of n characters measures 10n.
inline platform::FrontendFontPack font_pack() {
    platform::FrontendFontPack pack;
    platform::FrontendFont& font = pack.fonts[9];
    font.index = 9;
    font.metric_a = 16;
    font.metric_b = 16;
    font.first_char = 32;
    font.glyph_count = 96;
    font.value_a = 0.0f;
    for (std::uint32_t i = 0; i < 96; ++i) {
        font.glyphs.push_back(static_cast<std::uint8_t>(i == 0 ? 0 : 8));
        font.glyphs.push_back(10);
    }
    font.texture.width = 256;
    font.texture.height = 128;
    return pack;
}

// A record of `size` bytes filled with 0xAA, so that bytes a routine does
// not write stay recognisable.
inline std::vector<std::uint8_t> record(std::size_t size) { return std::vector<std::uint8_t>(size, 0xAA); }

inline driving::Bytes view(std::vector<std::uint8_t>& bytes) { return driving::Bytes(bytes.data(), bytes.size()); }

// The pen position of each glyph, in order.
inline std::vector<std::pair<float, float>> positions(const std::vector<platform::FrontendGlyph>& glyphs) {
    std::vector<std::pair<float, float>> out;
    for (const platform::FrontendGlyph& g : glyphs) out.emplace_back(g.x, g.y);
    return out;
}

// The line table as texts, empty lines included.
inline std::vector<std::string> line_texts(const platform::FrontendTextLines& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.emplace_back(line.data(), strnlen(line.data(), line.size()));
    return out;
}

}  // namespace velora::widget_fixture
