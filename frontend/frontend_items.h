// The items that the frontend hands the presenter each frame: text glyphs,
// list images and window icons. Only the fields that the host reads are
// laid out here; the frontend toolkit owns their meaning.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend_toolkit.h"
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

// A list image as the text layer appends it: the game routine that asked
// for it and its (up to) nine argument words, the first the image-bank
// region and the ninth, as a float, the layer.
struct FrontendListImage {
    std::uint32_t routine = 0;
    std::array<std::uint32_t, 9> args{};
    float layer() const;
};
static_assert(sizeof(FrontendListImage) == 40);

// The frontend's raw menu images: one XST texture pack whose header word 0
// is 0, its header kept for the image table and its textures read as DXT
// pages. An entry without image keeps an empty (0 x 0) texture, so that
// texture index i of the pack is textures[i].
struct FrontendImageBank {
    std::vector<std::uint8_t> header;
    std::vector<GameUiTexture> textures;
};

inline constexpr std::uint64_t kFrontendImageBankMaxSize = 0x8000000;

// The pack's own checks (sections, texture table, each image inside the
// pixel section and a DDS), then a header word 0 of 0 ("frontend image bank
// is not a raw image bank") and each image a DXT1, DXT3 or DXT5 page
// ("frontend image bank texture <i> format") of a size other than 0 whose
// top-level blocks lie inside the image ("frontend image bank texture <i>
// size"). `bank` is assigned only when every check passes.
bool parse_frontend_image_bank(const std::uint8_t* data, std::uint64_t size, FrontendImageBank& bank,
                               std::string* error = nullptr);
// Reads a pack file of 40 bytes to 128 MiB and parses it; `bank` changes
// only on success.
bool load_frontend_image_bank(const char* path, FrontendImageBank& bank, std::string* error = nullptr);

// The quad of a list image from the bank and the index of the bank texture
// it is drawn with. The image id (word 1) names an image of the bank's
// image table by its low half; an id of 0x4B0000 or more names no bank.
// Routine 0x42D280 places the image as the game draws a bank image record
// (the glyph quad's placement at scale 1; flags bit 0 mirrors it, bit 1
// keeps it upright); 0x42D300 draws it stretched to the width and height
// with the texture pairs of its mode, vertex k taking pair 3, 2, 0, 1 as
// the game's quad does. False, with `quad` and `texture` untouched, for
// another routine, an id that names no image, an entry past the header, a
// texture the bank does not hold (or holds without image), a quad the
// placement refuses, or a value that is not finite.
bool frontend_image_quad(const FrontendListImage& image, const FrontendImageBank& bank,
                         std::array<MeshPreviewVertex, 4>& quad, unsigned int& texture);

// Places a scene draw's corners by the slot's matrix: each corner, taken
// relative to the centre of the slot's canvas (`canvas_width` x
// `canvas_height`), is multiplied as a row vector (x, y, 0, 1) by the
// row-major matrix and moved to the centre of the 640 x 480 menu canvas. An
// identity matrix with a 640 x 480 canvas leaves the draw where it is.
void frontend_sprite_transform(GameUiDraw& draw, const FrontendSprite& sprite, float canvas_width,
                               float canvas_height);

struct FrontendWindowIcon {
    std::uint16_t scene = 0;
    std::uint16_t tag = 44;                  // the shared UI pack
    float x = 0, y = 0;
    std::uint32_t layer = 0;                 // 0 to 20
    std::int32_t frame = 0;                  // 0 or more
};

}  // namespace velora::platform
