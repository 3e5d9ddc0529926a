// The items that the frontend hands the presenter each frame: text glyphs,
// list images and window icons. Only the fields that the host reads are
// laid out here; the frontend toolkit owns their meaning.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/mesh_preview.h"
#include "install/gui_pack.h"

namespace velora::platform {

struct FrontendGlyph {
    std::uint32_t font = 0;                  // 0 to 9
    float cell_x0 = 0, cell_y0 = 0, cell_x1 = 0, cell_y1 = 0;
    std::uint32_t colour = 0;
    float x = 0, y = 0;
    float scale = 1.0f;
    std::uint32_t layer = 0;                 // 0 to 20
};

// The layer a glyph is painted in: its own, never above the top layer 20.
std::uint32_t frontend_glyph_layer(const FrontendGlyph& glyph);

// The glyph as a quad of the display's -1..1 space. Position and size are
// in the 640 x 480 menu canvas, which fills the window's centred 4:3 area
// as the frontend's other 2D layers do; the cell is in texels of the atlas
// counted from its first stored row, and scaled by `scale` on screen; the
// colour word is 0xAARRGGBB. False, with `quad` untouched, for a cell that
// is empty or leaves the atlas, a scale that is not positive, or any value
// that is not finite.
bool frontend_glyph_quad(const FrontendGlyph& glyph, const GameUiTexture& texture,
                         std::array<MeshPreviewVertex, 4>& quad);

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
