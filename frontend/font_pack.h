// The frontend's ten fonts as the toolkit draws them: metrics, glyph and
// kerning tables and the atlas of each, read from a "VLRFNT1" pack.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "install/gui_pack.h"

namespace velora::platform {

struct FrontendFont {
    std::uint32_t index = 0;  // 0 to 9
    std::uint32_t metric_a = 0;
    std::uint32_t metric_b = 0;
    std::uint32_t first_char = 0;
    std::uint32_t glyph_count = 0;
    float value_a = 0.0f;  // the two signed values of the record, as floats
    float value_b = 0.0f;
    std::vector<std::uint8_t> glyphs;   // two bytes per glyph
    std::vector<std::uint8_t> kerning;  // glyph count squared, or empty
    GameUiTexture texture;              // the atlas
};

// Font i is the font whose index is i.
struct FrontendFontPack {
    std::array<FrontendFont, 10> fonts;
};

inline constexpr std::uint64_t kFontPackMinSize = 512;
inline constexpr std::uint64_t kFontPackMaxSize = 8388608;

// `pack` is assigned only when every check passes; `error` is cleared first.
bool parse_frontend_font_pack(const std::uint8_t* data, std::uint64_t size, FrontendFontPack& pack,
                              std::string* error = nullptr);
// Reads a pack file within the sizes above and parses it; `pack` changes
// only on success.
bool load_frontend_font_pack(const char* path, FrontendFontPack& pack, std::string* error = nullptr);

}  // namespace velora::platform
