// The items that the frontend hands the presenter each frame: text glyphs,
// list images and window icons. Only the fields that the host reads are
// laid out here; the frontend toolkit owns their meaning.
#pragma once

#include <cstdint>

namespace velora::platform {

struct FrontendGlyph {
    std::uint32_t font = 0;                  // 0 to 9
    float cell_x0 = 0, cell_y0 = 0, cell_x1 = 0, cell_y1 = 0;
    std::uint32_t colour = 0;
    float x = 0, y = 0;
    float scale = 1.0f;
    std::uint32_t layer = 0;                 // 0 to 20
};

struct FrontendListImage {
    std::uint32_t region = 0;                // image-bank region
    float x = 0, y = 0;
    float layer = 0;
};

struct FrontendWindowIcon {
    std::uint16_t scene = 0;
    std::uint16_t tag = 44;                  // the shared UI pack
    float x = 0, y = 0;
    std::uint32_t layer = 0;                 // 0 to 20
    std::int32_t frame = 0;                  // 0 or more
};

}  // namespace velora::platform
