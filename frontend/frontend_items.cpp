#include "frontend/frontend_items.h"

#include <algorithm>
#include <cmath>

namespace velora::platform {

std::uint32_t frontend_glyph_layer(const FrontendGlyph& glyph) { return std::min<std::uint32_t>(glyph.layer, 20); }

bool frontend_glyph_quad(const FrontendGlyph& glyph, const GameUiTexture& texture,
                         std::array<MeshPreviewVertex, 4>& quad) {
    if (texture.width == 0 || texture.height == 0) return false;
    const float tw = static_cast<float>(texture.width);
    const float th = static_cast<float>(texture.height);
    const float values[] = {glyph.cell_x0, glyph.cell_y0, glyph.cell_x1, glyph.cell_y1,
                            glyph.x,       glyph.y,       glyph.scale};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    // Written so that NaN cannot pass: each test holds only for ordered values.
    if (!(glyph.cell_x0 >= 0 && glyph.cell_x0 < glyph.cell_x1 && glyph.cell_x1 <= tw)) return false;
    if (!(glyph.cell_y0 >= 0 && glyph.cell_y0 < glyph.cell_y1 && glyph.cell_y1 <= th)) return false;
    if (!(glyph.scale > 0)) return false;
    const float left = glyph.x;
    const float top = glyph.y;
    const float right = left + (glyph.cell_x1 - glyph.cell_x0) * glyph.scale;
    const float bottom = top + (glyph.cell_y1 - glyph.cell_y0) * glyph.scale;
    if (!std::isfinite(right) || !std::isfinite(bottom)) return false;

    const float px[4] = {left, right, right, left};
    const float py[4] = {top, top, bottom, bottom};
    const float u[4] = {glyph.cell_x0, glyph.cell_x1, glyph.cell_x1, glyph.cell_x0};
    const float v[4] = {glyph.cell_y0, glyph.cell_y0, glyph.cell_y1, glyph.cell_y1};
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

}  // namespace velora::platform
