// What the widget tests share: a font of fixed advances, widget
// records in byte buffers, and the glyph positions a display produced.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_text_widget.h"

namespace velora::widget_fixture {

// The bits of a float, for exact comparison of stored fields.
inline std::uint32_t fbits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Font 9 over the printable characters 32 to 127, in cells of `cell`
// pixels on a `width` x `height` atlas. `glyph(i)` gives the two bytes of
// glyph i (what the space and every other character draw and advance); a
// non-zero `kerning` fills the whole kerning table with that value, zero
// leaves the font without one. The tests, the benchmarks and the fuzz
// target build their fonts here.
template <class Glyph>
platform::FrontendFont printable_font(std::uint32_t cell, std::uint32_t width, std::uint32_t height, Glyph glyph,
                                      std::uint8_t kerning = 0, float value_a = 0.0f) {
    platform::FrontendFont font;
    font.index = 9;
    font.metric_a = cell;
    font.metric_b = cell;
    font.first_char = 32;
    font.glyph_count = 96;
    font.value_a = value_a;
    for (std::uint32_t i = 0; i < 96; ++i) {
        const auto [draw, advance] = glyph(i);
        font.glyphs.push_back(static_cast<std::uint8_t>(draw));
        font.glyphs.push_back(static_cast<std::uint8_t>(advance));
    }
    if (kerning != 0) font.kerning.assign(96 * 96, kerning);
    font.texture.width = width;
    font.texture.height = height;
    return font;
}

// Font 9: the printable characters 32 to 127, each advancing 10 pixels
// (the space draws nothing), cells of 16 x 16 in a 256 x 128 atlas, no
// kerning and no spacing. The wrap's measure adds 0.3 to each advance,
// which truncates away: a text of n characters measures 10n.
inline platform::FrontendFontPack font_pack() {
    platform::FrontendFontPack pack;
    pack.fonts[9] = printable_font(16, 256, 128, [](std::uint32_t i) {
        return std::pair<std::uint32_t, std::uint32_t>(i == 0 ? 0 : 8, 10);
    });
    return pack;
}

// That font standing as each font named (the race texts draw in fonts 3
// and 9).
inline platform::FrontendFontPack font_pack(std::initializer_list<std::uint32_t> indices) {
    platform::FrontendFontPack pack;
    for (std::uint32_t index : indices) {
        pack.fonts[index] = font_pack().fonts[9];
        pack.fonts[index].index = index;
    }
    return pack;
}

// Font 9 for the fuzz targets: cells of 8 pixels on a 128 x 64 atlas,
// glyph i drawing i % 9 and advancing i % 13 (zero advances included), the
// kerning table filled with `kerning` (none for zero).
inline platform::FrontendFontPack fuzz_font_pack(std::uint8_t kerning) {
    platform::FrontendFontPack pack;
    pack.fonts[9] = printable_font(8, 128, 64, [](std::uint32_t i) {
        return std::pair<std::uint32_t, std::uint32_t>(i % 9, i % 13);
    }, kerning);
    return pack;
}

// A record of `size` bytes filled with 0xAA, so that bytes a routine does
// not write stay recognisable.
inline std::vector<std::uint8_t> record(std::size_t size) { return std::vector<std::uint8_t>(size, 0xAA); }

// The 32-bit word of a record at byte `offset`, unsigned and signed.
inline std::uint32_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
inline std::int32_t int_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(word_at(bytes, offset));
}

// The handle of a resource that shows no sprite.
inline constexpr std::uint32_t kNoSprite = 0xFFFFFFFF;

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
