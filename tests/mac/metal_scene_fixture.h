// A small whole scene that any emulated device can draw on a 64 x 48
// logical target: a textured floor and a wall through a vertex program and
// a pixel program (an indexed list and an indexed strip), a stencil shadow,
// an alpha-blended pane, lines (one crossing the near plane), then, after
// the caller's scene-finished hook, a textured 2D overlay. It keeps to what
// the executor device and the software device draw alike (full viewport,
// stages 0 to 3, samplers 0 to 5, a mip filter set, alpha functions 1 to 8,
// colours within [0, 1], no depth slope bias, solid fill).
//
// The blob bodies it needs are placed in the token table by SceneBlobs and
// taken out again when it goes.
#pragma once

#include "d3d9/pc_soft_device.h"
#include "d3d9/shader_words.h"
#include "d3d9/stencil_shadow.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velora::test_support::metal_scene {

inline constexpr std::uint32_t kWidth = 64;
inline constexpr std::uint32_t kHeight = 48;

using shader_words::inputs_body;
using shader_words::short_body;

// Sets the processor-path switch to `value` (nullptr clears it) for the life
// of the object and puts back what was there, so no test's choice of vertex
// path leaks into the next.
class VertexPathSwitch {
public:
    explicit VertexPathSwitch(const char* value) {
        if (const char* old = std::getenv("VLR_MAC_CPU_VERTEX")) saved_ = old;
        if (value != nullptr)
            setenv("VLR_MAC_CPU_VERTEX", value, 1);
        else
            unsetenv("VLR_MAC_CPU_VERTEX");
    }
    ~VertexPathSwitch() {
        if (saved_)
            setenv("VLR_MAC_CPU_VERTEX", saved_->c_str(), 1);
        else
            unsetenv("VLR_MAC_CPU_VERTEX");
    }
    VertexPathSwitch(const VertexPathSwitch&) = delete;
    VertexPathSwitch& operator=(const VertexPathSwitch&) = delete;

private:
    std::optional<std::string> saved_;
};

// The scene's blobs in the token table for the lifetime of the object.
struct SceneBlobs {
    SceneBlobs() {
        platform::PcShaderBlobTokens.fill(0);
        for (const shader_words::Body& b : shader_words::short_bodies()) shader_words::inject(b.version, b.id, b.words);
        shader_words::inject(platform::kPcVs11, 2, inputs_body());
        decoded = platform::pc_shader_decode_blobs(false) == 0;
    }
    ~SceneBlobs() {
        platform::PcShaderBlobTokens.fill(0);
        platform::pc_shader_decode_blobs(false);
    }
    SceneBlobs(const SceneBlobs&) = delete;
    SceneBlobs& operator=(const SceneBlobs&) = delete;
    bool decoded = false;
};

inline std::uint32_t colour_word(float r, float g, float b, float a) {
    auto byte = [](float c) { return static_cast<std::uint32_t>(std::lround(c * 255.0f)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The vertex the programs read: position, colour word, one coordinate pair.
struct ModelVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(ModelVertex) == 24);

// Format 0x42: position before the transforms and a colour word.
struct LineVertex {
    float x, y, z;
    std::uint32_t colour;
};
static_assert(sizeof(LineVertex) == 16);

// Format 0x144: screen position with 1/w, a colour word, one pair.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

// Projection with w = eye depth: x 1.5, y 2, near 1, far 10; as rows for
// the fixed-function transforms and transposed for c64..c67.
inline constexpr float kDepthScale = 10.0f / 9.0f;
inline void projection_rows(float out[16]) {
    const float m[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, kDepthScale, 1, 0, 0, -kDepthScale, 0};
    std::memcpy(out, m, sizeof m);
}
inline void projection_columns(float out[16]) {
    const float m[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, kDepthScale, -kDepthScale, 0, 0, 1, 0};
    std::memcpy(out, m, sizeof m);
}

// An 8 x 8 texture in format 21 (B, G, R, A in memory): a two-colour
// checker of 2 x 2 cells with a ramp in alpha.
inline std::uint32_t checker_texture(platform::PcSoftD3D9Device& d) {
    const std::uint32_t texture = d.create_texture(8, 8, 1, 0, 21, 0);
    const std::uint32_t surface = d.get_surface_level(texture, 0);
    std::uint32_t pitch = 0;
    auto* bytes = static_cast<std::uint8_t*>(d.lock_rect(surface, pitch));
    if (bytes == nullptr) return 0;
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            std::uint8_t* p = bytes + y * pitch + x * 4;
            const bool odd = ((x / 2) ^ (y / 2)) & 1;
            p[0] = odd ? 40 : 230;
            p[1] = odd ? 160 : 220;
            p[2] = odd ? 220 : 90;
            p[3] = static_cast<std::uint8_t>(135 + 15 * x);
        }
    }
    d.unlock_rect(surface);
    d.release(surface);
    return texture;
}

// The floor (a 3 x 3 grid of vertices, 8 triangles, an indexed list) and
// the wall behind it (an indexed strip of 4 triangles, reached through a
// start index and a base vertex), both drawn with culling on, so a strip
// triangle drawn with the wrong winding goes missing.
inline void draw_models(platform::PcSoftD3D9Device& d, std::uint32_t texture) {
    using namespace platform;
    using namespace shader_words;
    const PcVertexElement elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, {0, 16, 1, 0, 5, 0}, kPcDeclEnd};
    const std::uint32_t declaration = d.create_vertex_declaration(elements);
    d.set_vertex_declaration(declaration);
    const auto vs = stream(kPcVs11, {inputs_body(), short_body(kPcVs11, 0)});
    const std::uint32_t vertex_shader = d.create_vertex_shader(vs.data());
    d.set_vertex_shader(vertex_shader);
    const auto ps = stream(kPcPs11, {short_body(kPcPs11, 1), short_body(kPcPs11, 42)});
    const std::uint32_t pixel_shader = d.create_pixel_shader(ps.data());
    d.set_pixel_shader(pixel_shader);
    float columns[16];
    projection_columns(columns);
    d.set_vertex_shader_constant_f(64, columns, 4);

    std::vector<ModelVertex> vertices;
    // Two unused vertices first: the wall's base vertex skips them.
    vertices.push_back({0, 0, 0, 0, 0, 0});
    vertices.push_back({0, 0, 0, 0, 0, 0});
    const std::uint32_t floor_base = static_cast<std::uint32_t>(vertices.size());
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const float x = -3.0f + 3.0f * col, z = 7.0f - 2.75f * row;
            vertices.push_back({x, -1.0f, z, colour_word(0.55f + 0.2f * col, 0.8f - 0.15f * row, 0.6f, 1.0f),
                                2.0f * col, 2.0f * row});
        }
    }
    const std::uint32_t wall_base = static_cast<std::uint32_t>(vertices.size());
    for (int col = 0; col < 3; ++col) {
        const float x = -2.5f + 2.5f * col;
        vertices.push_back({x, -1.0f, 6.0f, colour_word(0.7f, 0.4f, 0.3f + 0.3f * col, 0.9f), 1.5f * col, 2.0f});
        vertices.push_back({x, 1.6f, 6.0f, colour_word(0.9f, 0.5f + 0.2f * col, 0.4f, 0.9f), 1.5f * col, 0.0f});
    }
    std::vector<std::uint16_t> indices;
    // The floor: two triangles a cell, clockwise as seen from the camera.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const auto a = static_cast<std::uint16_t>(floor_base + row * 3 + col);
            const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + 3),
                       e = static_cast<std::uint16_t>(a + 4);
            indices.insert(indices.end(), {a, e, c, a, b, e});
        }
    }
    const std::uint32_t wall_start = static_cast<std::uint32_t>(indices.size());
    // The wall's strip, its indices relative to the base vertex.
    for (std::uint16_t k = 0; k < 6; ++k) indices.push_back(k);

    const auto vertex_bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(ModelVertex));
    const std::uint32_t vb = d.create_vertex_buffer(vertex_bytes, 0, 0, 0);
    std::memcpy(d.lock(vb, 0, vertex_bytes, 0), vertices.data(), vertex_bytes);
    d.unlock(vb);
    const auto index_bytes = static_cast<std::uint32_t>(indices.size() * 2);
    const std::uint32_t ib = d.create_index_buffer(index_bytes, 0, kPcIndex16, 0);
    std::memcpy(d.lock(ib, 0, index_bytes, 0), indices.data(), index_bytes);
    d.unlock(ib);
    d.set_stream_source(0, vb, 0, sizeof(ModelVertex));
    d.set_indices(ib);

    d.set_texture(0, texture);
    d.set_sampler_state(0, 1, 1);  // wrap
    d.set_sampler_state(0, 2, 1);
    d.set_sampler_state(0, 5, 2);  // linear
    d.set_sampler_state(0, 6, 2);
    d.set_sampler_state(0, 7, 1);  // a mip filter named (one level)
    d.set_render_state(22, 3);     // cull faces counter-clockwise on the screen
    d.draw_indexed_primitive(kPcTriangleList, 0, 0, 9, 0, 8);
    d.set_render_state(27, 1);
    d.set_render_state(19, 5);
    d.set_render_state(20, 6);
    d.draw_indexed_primitive(kPcTriangleStrip, static_cast<std::int32_t>(wall_base), 0, 6, wall_start, 4);
    d.set_render_state(27, 0);

    d.set_vertex_shader(0);
    d.set_pixel_shader(0);
    d.set_texture(0, 0);
    d.set_stream_source(0, 0, 0, 0);
    d.set_indices(0);
    d.release(vb);
    d.release(ib);
    d.release(declaration);
    d.release(vertex_shader);
    d.release(pixel_shader);
}

inline void screen_quad(platform::PcSoftD3D9Device& d, const ScreenVertex& tl, const ScreenVertex& tr,
                        const ScreenVertex& br, const ScreenVertex& bl) {
    const ScreenVertex fan[4] = {tl, tr, br, bl};
    d.set_fvf(0x144);
    d.draw_primitive_up(platform::kPcTriangleFan, 2, fan, sizeof(ScreenVertex));
}

// A block's shadow: a volume whose front faces count up and back faces
// count down where they pass the depth test against the floor, then a
// darkening quad wherever the count is not zero.
inline void draw_shadow(platform::PcSoftD3D9Device& d) {
    auto at = [](float x, float y, float z) { return ScreenVertex{x, y, z, 0.5f, 0xFFFFFFFF, 0, 0}; };
    const std::uint32_t shade = colour_word(0.45f, 0.45f, 0.6f, 1);
    auto full = [&](float x, float y) { return ScreenVertex{x, y, 0.5f, 1.0f, shade, 0, 0}; };
    draw_stencil_shadow(
        d, [&] { screen_quad(d, at(6, 26, 0.70f), at(30, 27, 0.70f), at(34, 44, 0.74f), at(4, 42, 0.74f)); },
        // The back faces lie behind the floor: the count stays where the floor is.
        [&] { screen_quad(d, at(6, 26, 0.99f), at(4, 42, 0.99f), at(34, 44, 0.99f), at(30, 27, 0.99f)); },
        [&] { screen_quad(d, full(0, 0), full(64, 0), full(64, 48), full(0, 48)); });
    d.set_render_state(52, 0);
    d.set_render_state(27, 0);
    d.set_render_state(7, 1);
    d.set_render_state(14, 1);
}

// A pane of half alpha through the fixed-function transforms, in front of
// the wall, depth-tested without writing depth.
inline void draw_pane(platform::PcSoftD3D9Device& d) {
    float rows[16];
    projection_rows(rows);
    d.set_transform(platform::kPcTransformProjection, rows);
    d.set_render_state(27, 1);
    d.set_render_state(19, 5);
    d.set_render_state(20, 6);
    d.set_render_state(14, 0);
    const LineVertex pane[4] = {{0.5f, 1.2f, 4.0f, colour_word(0.2f, 0.6f, 1.0f, 0.5f)},
                                {2.5f, 1.2f, 5.0f, colour_word(0.2f, 0.9f, 0.8f, 0.5f)},
                                {2.5f, -0.6f, 5.0f, colour_word(0.1f, 0.3f, 0.9f, 0.4f)},
                                {0.5f, -0.6f, 4.0f, colour_word(0.3f, 0.3f, 1.0f, 0.6f)}};
    d.set_fvf(0x42);
    d.draw_primitive_up(platform::kPcTriangleFan, 2, pane, sizeof(LineVertex));
    d.set_render_state(27, 0);
    d.set_render_state(14, 1);
}

// Three lines of a line list; the last starts behind the near plane.
inline void draw_lines(platform::PcSoftD3D9Device& d) {
    const LineVertex lines[6] = {{-2.8f, 1.4f, 3.0f, colour_word(1, 1, 0.2f, 1)},
                                 {-0.5f, 0.2f, 3.5f, colour_word(1, 0.3f, 0.1f, 1)},
                                 {-2.0f, -0.5f, 2.5f, colour_word(0.2f, 1, 0.4f, 1)},
                                 {1.5f, 1.0f, 6.5f, colour_word(0.1f, 0.4f, 1, 1)},
                                 {-0.3f, -0.2f, 0.4f, colour_word(1, 1, 1, 1)},
                                 {1.0f, 0.8f, 3.0f, colour_word(1, 0.2f, 0.9f, 1)}};
    d.set_fvf(0x42);
    d.draw_primitive_up(2, 3, lines, sizeof(LineVertex));
}

// The 2D overlay: a textured, alpha-blended panel with no depth test.
inline void draw_overlay(platform::PcSoftD3D9Device& d, std::uint32_t texture) {
    d.set_texture(0, texture);
    d.set_render_state(7, 0);
    d.set_render_state(27, 1);
    d.set_render_state(19, 5);
    d.set_render_state(20, 6);
    d.set_render_state(22, 1);
    auto at = [](float x, float y, float u, float v, std::uint32_t colour) {
        return ScreenVertex{x, y, 0.0f, 1.0f, colour, u, v};
    };
    const std::uint32_t top = colour_word(1, 1, 1, 0.9f), bottom = colour_word(0.8f, 0.9f, 1, 0.7f);
    screen_quad(d, at(40, 3, 0, 0, top), at(61, 3, 1, 0, top), at(61, 14, 1, 1, bottom), at(40, 14, 0, 1, bottom));
    d.set_texture(0, 0);
    d.set_render_state(7, 1);
    d.set_render_state(27, 0);
}

// The whole scene. `scene_finished` runs between the 3D scene and the 2D
// overlay (where the host's 2D flush would finish the scene).
inline void draw_scene(platform::PcSoftD3D9Device& d, const std::function<void()>& scene_finished) {
    const std::uint32_t texture = checker_texture(d);
    d.clear(7, 0xFF203040, 1.0f, 0);
    draw_models(d, texture);
    draw_shadow(d);
    draw_pane(d);
    draw_lines(d);
    scene_finished();
    draw_overlay(d, texture);
    d.release(texture);
}

}  // namespace velora::test_support::metal_scene
