// The synthetic frame every device benchmark draws: a 640 x 480 target
// covered about three times by textured, alpha-blended, fogged and
// depth-tested triangles, drawn back to front. Plain data, so each device
// feeds it through its own path.
#pragma once

#include "d3d9/pc_soft_stages.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace velora::bench {

struct SoftScene {
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    // Three clip-space vertices a triangle.
    std::vector<platform::soft::Vertex> triangles;
    // Render states and sampler-0 states to set before drawing.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> render_states;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sampler_states;
    // Stage 0 texture: edge x edge texels, bytes B, G, R, A (format 21).
    std::uint32_t texture_edge = 64;
    std::vector<std::uint8_t> texture_bgra;
    std::uint32_t clear_colour = 0xFF203040;
};

inline platform::soft::Vertex soft_scene_vertex(const SoftScene& s, float x, float y, float w, float z, float u,
                                                float v, std::uint32_t seed) {
    platform::soft::Vertex out{};
    const float nx = x / (s.width * 0.5f) - 1.0f;
    const float ny = 1.0f - y / (s.height * 0.5f);
    out.position[0] = nx * w;
    out.position[1] = ny * w;
    out.position[2] = z * w;
    out.position[3] = w;
    out.diffuse[0] = 0.5f + 0.5f * static_cast<float>(seed % 7) / 6.0f;
    out.diffuse[1] = 0.5f + 0.5f * static_cast<float>(seed % 5) / 4.0f;
    out.diffuse[2] = 0.5f + 0.5f * static_cast<float>(seed % 3) / 2.0f;
    out.diffuse[3] = 0.6f;
    out.tex[0][0] = u;
    out.tex[0][1] = v;
    out.tex[0][3] = 1.0f;
    out.fog = 1.0f;
    return out;
}

inline SoftScene make_soft_scene() {
    SoftScene s;
    // Three layers, far to near, each a grid of 16 x 12 quads covering the
    // target with a slight slant in depth.
    const int columns = 16, rows = 12;
    const float cell_w = static_cast<float>(s.width) / columns;
    const float cell_h = static_cast<float>(s.height) / rows;
    std::uint32_t seed = 1;
    for (int layer = 0; layer < 3; ++layer) {
        const float base_w = 6.0f - 2.0f * layer;
        const float z = 0.8f - 0.25f * layer;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const float x0 = c * cell_w, x1 = x0 + cell_w, y0 = r * cell_h, y1 = y0 + cell_h;
                const float w0 = base_w + 0.05f * c, w1 = base_w + 0.05f * (c + 1);
                const auto tl = soft_scene_vertex(s, x0, y0, w0, z, 0, 0, seed++);
                const auto tr = soft_scene_vertex(s, x1, y0, w1, z, 2, 0, seed++);
                const auto br = soft_scene_vertex(s, x1, y1, w1, z, 2, 2, seed++);
                const auto bl = soft_scene_vertex(s, x0, y1, w0, z, 0, 2, seed++);
                s.triangles.insert(s.triangles.end(), {tl, tr, br, tl, br, bl});
            }
        }
    }
    s.render_states = {
        {22, 1},                                // no culling
        {7, 1}, {14, 1}, {23, 4},               // depth test, less-equal, written
        {27, 1}, {19, 5}, {20, 6},              // source alpha blending
        {28, 1}, {34, 0x708090}, {35, 3},       // linear fog
        {36, 0x40000000}, {37, 0x41000000},     // start 2, end 8
    };
    s.sampler_states = {{1, 1}, {2, 1}, {5, 2}, {6, 2}, {7, 0}};
    s.texture_bgra.resize(std::size_t{s.texture_edge} * s.texture_edge * 4);
    for (std::uint32_t y = 0; y < s.texture_edge; ++y) {
        for (std::uint32_t x = 0; x < s.texture_edge; ++x) {
            std::uint8_t* p = &s.texture_bgra[(std::size_t{y} * s.texture_edge + x) * 4];
            const bool check = ((x / 8) ^ (y / 8)) & 1;
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = check ? 255 : 96;
            p[3] = check ? 255 : 160;
        }
    }
    return s;
}

}  // namespace velora::bench
