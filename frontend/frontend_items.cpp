#include "frontend/frontend_items.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velora::platform {

std::uint32_t frontend_glyph_layer(const FrontendGlyph& glyph) {
    return static_cast<std::uint32_t>(std::clamp<std::int32_t>(glyph.layer, 0, 20));
}

bool frontend_glyph_quad(const FrontendGlyph& glyph, const GameUiTexture& texture,
                         std::array<MeshPreviewVertex, 4>& quad) {
    if (texture.width == 0 || texture.height == 0) return false;
    const float values[] = {glyph.x, glyph.y, glyph.scale_x, glyph.scale_y};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    if (!(glyph.scale_x > 0 && glyph.scale_y > 0)) return false;
    // The source rectangle in stored rows, as the game's sprite draw takes it
    // from an image record; 64-bit so that no cell value can overflow.
    const std::int64_t w_tex = texture.width, h_tex = texture.height;
    const bool any_x = glyph.cell_x0 != 0 || glyph.cell_x1 != 0;
    const bool any_y = glyph.cell_y0 != 0 || glyph.cell_y1 != 0;
    const std::int64_t left = glyph.cell_x0;
    std::int64_t right = any_x ? glyph.cell_x1 : w_tex;
    const std::int64_t top = any_y ? h_tex - glyph.cell_y1 : 0;
    const std::int64_t bottom = h_tex - glyph.cell_y0;
    if (left < 0 || right > w_tex || top < 0 || bottom > h_tex) return false;
    if (right - left > 2) --right;
    if (right <= left || bottom <= top) return false;

    const float sx0 = glyph.x;
    const float sy0 = glyph.y;
    const float sx1 = sx0 + static_cast<float>(right - left) * glyph.scale_x;
    const float sy1 = sy0 + static_cast<float>(bottom - top) * glyph.scale_y;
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
    const float a = static_cast<float>((glyph.colour >> 24) & 0xFF) / 255.0f;
    const float r = static_cast<float>((glyph.colour >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((glyph.colour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(glyph.colour & 0xFF) / 255.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        MeshPreviewVertex& c = quad[i];
        c = MeshPreviewVertex{};
        c.x = px[i] / 640.0f * 1.35f - 0.675f;
        c.y = 0.9f - py[i] / 480.0f * 1.8f;
        c.u = u[i] / tw;
        c.v = v[i] / th;
        c.r = r;
        c.g = g;
        c.b = b;
        c.a = a;
    }
    return true;
}

float FrontendListImage::layer() const {
    float f;
    std::memcpy(&f, &args[8], 4);
    return f;
}

bool load_frontend_image_bank(const char*, FrontendImageBank&, std::string* error) {
    if (error) *error = "frontend image bank reader is not built";
    return false;
}

bool frontend_image_quad(const FrontendListImage&, const FrontendImageBank&, std::array<MeshPreviewVertex, 4>&,
                         unsigned int&) {
    return false;
}

void frontend_sprite_transform(GameUiDraw& draw, const FrontendSprite& sprite, float canvas_width,
                               float canvas_height) {
    const std::array<float, 16>& m = sprite.matrix;
    const float cx = canvas_width * 0.5f, cy = canvas_height * 0.5f;
    for (std::size_t i = 0; i < 4; ++i) {
        const float x = draw.corners[2 * i] - cx;
        const float y = draw.corners[2 * i + 1] - cy;
        draw.corners[2 * i] = x * m[0] + y * m[4] + m[12] + 320.0f;
        draw.corners[2 * i + 1] = x * m[1] + y * m[5] + m[13] + 240.0f;
    }
}

}  // namespace velora::platform
