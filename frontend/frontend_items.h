// The items that the frontend hands the presenter each frame: text glyphs,
// list images and window icons. Only the fields that the host reads are
// laid out here; the frontend toolkit owns their meaning.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/mesh_preview.h"
#include "install/gui_pack.h"

namespace velora::platform {

// The game's 44-byte glyph record: texture word (the font index), the cell
// as texel edges with y counted up from the atlas's bottom row, scale x and
// y, the position, the colour word (0xAARRGGBB) and the priority.
struct FrontendGlyph {
    std::uint32_t font = 0;                  // 0 to 9
    std::int32_t cell_x0 = 0, cell_y0 = 0, cell_x1 = 0, cell_y1 = 0;
    float scale_x = 1.0f, scale_y = 1.0f;
    float x = 0, y = 0;
    std::uint32_t colour = 0;
    std::int32_t layer = 0;                  // the priority
};
static_assert(sizeof(FrontendGlyph) == 44);

// The layer a glyph is painted in: its priority clamped to 0..20, as the
// game files a record in its 21 priority lists.
std::uint32_t frontend_glyph_layer(const FrontendGlyph& glyph);

// The glyph as a quad of the display's -1..1 space, placed as the game draws
// an image record: an axis whose two edges are both 0 spans the whole
// atlas; a cell wider than 2 texels loses its rightmost column; the top-left
// corner is at the position in the 640 x 480 menu canvas (which fills the
// window's centred 4:3 area as the frontend's other 2D layers do); the size
// is the cell times the two scales; and the cell's edge y0 (counted up from
// the atlas's bottom row) is the one shown at the top. False, with `quad`
// untouched, for a cell that is empty or leaves the atlas, a scale that is
// not positive, or a value that is not finite.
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
