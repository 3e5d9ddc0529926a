// The bytes of the frontend font pack "VLRFNT1", built in memory from the ten font
// descriptors of the installed executable image and the atlas pages of the
// installation's font texture pack.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "install/retail_asset_store.h"

namespace velora::platform {

inline constexpr std::uint32_t kFontDescriptorTable = 0x76F7B8;  // ten descriptor addresses
inline constexpr const char* kFontTexturePath = "Sprite/spr_font_xst.sz";

struct FontAtlas {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
};

// The ten 48-byte font records (data offsets counted from the start of the
// data part, atlas words from `atlas` at the font index) followed by the
// data part: each font's glyph table and kerning table.
bool build_font_metrics(const std::array<FontAtlas, 10>& atlas, std::vector<std::uint8_t>& out,
                        std::string* error = nullptr);

// The pack bytes built from the image and "Sprite/spr_font_xst.sz"; the
// frontend parses them into its fonts.
bool build_retail_font_pack_bytes(RetailAssetStore& store, std::vector<std::uint8_t>& out,
                                  std::string* error = nullptr);

// The pack bytes themselves, from the metrics blob and the atlas pages, for
// callers that hold both already.
bool build_font_pack_bytes(const std::vector<std::uint8_t>& metrics, const std::vector<std::vector<std::uint8_t>>& pages,
                           std::vector<std::uint8_t>& out, std::string* error = nullptr);

}  // namespace velora::platform
