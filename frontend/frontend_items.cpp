/*
 * Turns the frontend's glyphs and list images into textured quads for the display, and loads the
 * image bank those images draw from. A bank is read from a file, checked and built aside, then
 * handed over whole. frontend_image_quad looks an image id up in the bank's kept header, finds the
 * texture by index, and either borrows the glyph placement or builds a stretched quad. Both quad
 * routes end in menu_vertex, which maps canvas points to display space. frontend_sprite_transform
 * stands apart: it moves a scene draw's corners within canvas coordinates.
 */
#include "frontend/frontend_items.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "install/exe_packs.h"
#include "install/pack_bytes.h"
#include "install/xst_pack.h"

namespace velora::platform {

namespace {

namespace VLR_UNITY_ID {

// A point of the 640 x 480 menu canvas as a vertex of the display's -1..1
// space (the canvas fills the window's centred 4:3 area), with its texture
// pair and the colour word (0xAARRGGBB) as four channels.
MeshPreviewVertex menu_vertex(float px, float py, float u, float v, std::uint32_t colour) {
    // The canvas centre (320, 240) lands on (0, 0), the top-left corner on (-0.675, 0.9) and the
    // bottom-right on (0.675, -0.9). The y axis turns over because canvas y grows downwards.
    MeshPreviewVertex c{};
    c.x = px / 640.0f * 1.35f - 0.675f;
    c.y = 0.9f - py / 480.0f * 1.8f;
    c.u = u;
    c.v = v;
    c.a = static_cast<float>((colour >> 24) & 0xFF) / 255.0f;
    c.r = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    c.g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    c.b = static_cast<float>(colour & 0xFF) / 255.0f;
    return c;
}

// Ids of this bank or more name none of the game's 75 image banks.
constexpr std::uint32_t kNoBankId = 0x4B0000;

const PackFileRule kImageBankFileRule{kXstMinimumSize,
                                      kFrontendImageBankMaxSize,
                                      "null image bank path",
                                      "cannot open image bank",
                                      "cannot size image bank",
                                      "image bank file outside bounds",
                                      "image bank read mismatch"};

}  // namespace VLR_UNITY_ID
}  // namespace

// A priority of -3 is painted in layer 0 and one of 25 in layer 20.
std::uint32_t frontend_glyph_layer(const FrontendGlyph& glyph) {
    return static_cast<std::uint32_t>(std::clamp<std::int32_t>(glyph.layer, 0, 20));
}

bool frontend_glyph_quad(const FrontendGlyph& glyph, const GameUiTexture& texture,
                         std::array<MeshPreviewVertex, 4>& quad) {
    // The texture size divides the texture pairs at the end, so a zero must be refused first.
    if (texture.width == 0 || texture.height == 0) return false;
    const float values[] = {glyph.x, glyph.y, glyph.scale_x, glyph.scale_y};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    if (!(glyph.scale_x > 0 && glyph.scale_y > 0)) return false;
    // The source rectangle in stored rows, as the game's sprite draw takes it
    // from an image record; 64-bit so that no cell value can overflow.
    const std::int64_t w_tex = texture.width, h_tex = texture.height;
    // Each axis is judged by itself, so a cell may span the whole width and still have its own
    // rows.
    const bool any_x = glyph.cell_x0 != 0 || glyph.cell_x1 != 0;
    const bool any_y = glyph.cell_y0 != 0 || glyph.cell_y1 != 0;
    const std::int64_t left = glyph.cell_x0;
    std::int64_t right = any_x ? glyph.cell_x1 : w_tex;
    // Cell edges count up from the bottom row, stored rows down from the top. In an atlas 256
    // high, edges 10 and 30 give top 226 and bottom 246.
    const std::int64_t top = any_y ? h_tex - glyph.cell_y1 : 0;
    const std::int64_t bottom = h_tex - glyph.cell_y0;
    if (left < 0 || right > w_tex || top < 0 || bottom > h_tex) return false;
    // A cell from 0 to 16 is drawn 15 texels wide, one from 0 to 2 keeps both. The bounds were
    // tested before this, so a cell one texel past the atlas is refused and not trimmed into
    // range.
    if (right - left > 2) --right;
    if (right <= left || bottom <= top) return false;

    const float sx0 = glyph.x;
    const float sy0 = glyph.y;
    const float sx1 = sx0 + static_cast<float>(right - left) * glyph.scale_x;
    const float sy1 = sy0 + static_cast<float>(bottom - top) * glyph.scale_y;
    // Finite inputs can still overflow to infinity when a large scale multiplies the cell size.
    if (!std::isfinite(sx1) || !std::isfinite(sy1)) return false;

    // The sprite draw turns the rectangle upside down: its last stored row
    // is shown at the top.
    const float tw = static_cast<float>(w_tex);
    const float th = static_cast<float>(h_tex);
    const float px[4] = {sx0, sx1, sx1, sx0};
    const float py[4] = {sy0, sy0, sy1, sy1};
    const float u[4] = {static_cast<float>(left), static_cast<float>(right), static_cast<float>(right),
                        static_cast<float>(left)};
    const float v[4] = {static_cast<float>(bottom), static_cast<float>(bottom), static_cast<float>(top),
                        static_cast<float>(top)};
    // The quad is written only here, after the last refusal, which keeps the caller's quad
    // untouched on false.
    for (std::size_t i = 0; i < 4; ++i)
        quad[i] = VLR_UNITY_ID::menu_vertex(px[i], py[i], u[i] / tw, v[i] / th, glyph.colour);
    return true;
}

float FrontendListImage::layer() const {
    float f;
    // The word holds the float's bits, so they are copied and not converted: 0x40000000 reads as
    // 2.0.
    std::memcpy(&f, &args[8], 4);
    return f;
}

bool parse_frontend_image_bank(const std::uint8_t* data, std::uint64_t size, FrontendImageBank& bank,
                               std::string* error) {
    using pack_bytes::fail;
    if (error) error->clear();
    // Null data counts as an empty file whatever `size` says, so the section check sees no bytes.
    const std::span<const std::uint8_t> file = data != nullptr ? std::span<const std::uint8_t>(data, size)
                                                               : std::span<const std::uint8_t>();
    XstSections pack;
    if (const char* refused = xst_sections(file, pack)) return fail(error, refused);
    if (pack_bytes::le32(pack.header.data()) != 0) return fail(error, "frontend image bank is not a raw image bank");
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    if (const char* refused = xst_texture_table(pack, first, count)) return fail(error, refused);
    // Everything is gathered in a local bank, so a refusal at a late texture leaves the caller's
    // bank as it was.
    FrontendImageBank fresh;
    fresh.header.assign(pack.header.begin(), pack.header.end());
    fresh.textures.resize(count);
    std::string refused;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::span<const std::uint8_t> dds;
        if (!xst_texture_image(pack, first, i, dds, refused)) return fail(error, refused);
        // The slot stays at 0 x 0 and is not removed, because later textures must keep their pack
        // index. frontend_image_quad refuses such a slot.
        if (dds.empty()) continue;
        DxtPage page;
        // The pack's own check has found a DDS header, so only the format
        // can be refused here.
        if (dxt_page(dds.data(), dds.size(), page) != DxtPageRead::ok)
            return fail(error, "frontend image bank texture " + std::to_string(i) + " format");
        if (page.width == 0 || page.height == 0 || page.bytes > dds.size() - kXstDdsMinimum)
            return fail(error, "frontend image bank texture " + std::to_string(i) + " size");
        GameUiTexture& t = fresh.textures[i];
        t.width = page.width;
        t.height = page.height;
        t.format = page.format;
        // Only the page's own bytes behind the DDS header are kept; whatever follows them in the
        // entry is dropped.
        const auto blocks = dds.subspan(static_cast<std::size_t>(kXstDdsMinimum), static_cast<std::size_t>(page.bytes));
        t.blocks.assign(blocks.begin(), blocks.end());
    }
    bank = std::move(fresh);
    return true;
}

bool load_frontend_image_bank(const char* path, FrontendImageBank& bank, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, VLR_UNITY_ID::kImageBankFileRule, bytes, error)) return false;
    return parse_frontend_image_bank(bytes.data(), bytes.size(), bank, error);
}

bool frontend_image_quad(const FrontendListImage& image, const FrontendImageBank& bank,
                         std::array<MeshPreviewVertex, 4>& quad, unsigned int& texture) {
    using namespace VLR_UNITY_ID;
    const bool stretched = image.routine == 0x42D300;
    if (!stretched && image.routine != 0x42D280) return false;
    const std::array<std::uint32_t, 9>& a = image.args;
    const std::uint32_t id = a[1];
    // The whole id is compared here, while the lookup below uses its low half: 0x4A0003 passes and
    // names image 3.
    if (id >= kNoBankId) return false;
    XstImageEntry e;
    if (xst_image_entry(bank.header, id & 0xFFFF, e) != XstImageLookup::found) return false;
    const std::uint32_t index = e.texture & 0xFFFF;
    if (index >= bank.textures.size()) return false;
    const GameUiTexture& t = bank.textures[index];
    if (t.width == 0 || t.height == 0) return false;
    const std::uint32_t colour = a[2];
    // The position words are signed, so an image may start left of or above the canvas: 0xFFFFFFF6
    // is -10.
    const std::int32_t x = static_cast<std::int32_t>(a[3]), y = static_cast<std::int32_t>(a[4]);
    std::array<MeshPreviewVertex, 4> made;
    if (!stretched) {
        // The scales keep their default of 1, so the image is drawn at its cell size, with the
        // glyph rules for zero edges and the dropped column.
        FrontendGlyph g;
        g.cell_x0 = e.x0;
        g.cell_y0 = e.y0;
        g.cell_x1 = e.x1;
        g.cell_y1 = e.y1;
        g.x = static_cast<float>(x);
        g.y = static_cast<float>(y);
        g.colour = colour;
        if (!frontend_glyph_quad(g, t, made)) return false;
        // Corners 0 to 3 run left-top, right-top, right-bottom, left-bottom.
        if ((a[5] & 1) != 0) {
            std::swap(made[0].u, made[1].u);
            std::swap(made[3].u, made[2].u);
        }
        // The glyph quad shows its last stored row at the top; swapping v between top and bottom
        // corners undoes that.
        if ((a[5] & 2) != 0) {
            std::swap(made[0].v, made[3].v);
            std::swap(made[1].v, made[2].v);
        }
    } else {
        // Width and height arrive as float bits in integer words, unlike the integer position.
        const float width = std::bit_cast<float>(a[6]), height = std::bit_cast<float>(a[7]);
        float pairs[4][2], vertices[4][2];
        xst_list_quad_pairs(a[0], e.x0, e.y0, e.x1, e.y1, pairs);
        xst_list_quad_vertices(x, y, width, height, vertices);
        if (!std::isfinite(vertices[3][0]) || !std::isfinite(vertices[3][1])) return false;
        // The game's strip takes vertex k with pair 3, 2, 0, 1; the display
        // goes round the corners, which are vertices 0, 2, 3 and 1.
        constexpr int kPair[4] = {3, 2, 0, 1};
        constexpr int kRound[4] = {0, 2, 3, 1};
        // Corner 0 is vertex 0 with pair 3, corner 1 is vertex 2 with pair 0, corner 2 is vertex 3
        // with pair 1, and corner 3 is vertex 1 with pair 2.
        for (std::size_t i = 0; i < 4; ++i) {
            const int k = kRound[i];
            made[i] = menu_vertex(vertices[k][0], vertices[k][1], pairs[kPair[k]][0], pairs[kPair[k]][1], colour);
        }
    }
    quad = made;
    texture = index;
    return true;
}

void frontend_sprite_transform(GameUiDraw& draw, const FrontendSprite& sprite, float canvas_width,
                               float canvas_height) {
    const std::array<float, 16>& m = sprite.matrix;
    const float cx = canvas_width * 0.5f, cy = canvas_height * 0.5f;
    for (std::size_t i = 0; i < 4; ++i) {
        // Both coordinates are taken before either is written, since each result needs the old x
        // and y. With an identity matrix and an 800 x 600 canvas, corner (0, 0) becomes (-400,
        // -300) and ends at (-80, -60).
        const float x = draw.corners[2 * i] - cx;
        const float y = draw.corners[2 * i + 1] - cy;
        draw.corners[2 * i] = x * m[0] + y * m[4] + m[12] + 320.0f;
        draw.corners[2 * i + 1] = x * m[1] + y * m[5] + m[13] + 240.0f;
    }
}

}  // namespace velora::platform
