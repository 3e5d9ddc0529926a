// The indexed grid both device benchmarks draw: a 64 x 64 vertex grid
// (7,938 triangles) shaded by a short vertex program. Kept in one place so
// the two devices' figures stay comparable; each benchmark fills in its own
// vertex positions and colours.
#pragma once

#include "d3d9/pc_d3d9_device.h"
#include "d3d9/shader_words.h"  // the tests' assembler and short blob bodies

#include <cstdint>
#include <cstring>
#include <vector>

namespace velora::bench {

inline constexpr int kGridEdge = 64;  // 4,096 vertices, 7,938 triangles

// Installs vs_0 and the inputs body as the only decoded vertex blobs and
// returns vs_0's words for the program stream.
inline std::vector<std::uint32_t> load_grid_blobs() {
    using namespace test_support::shader_words;
    platform::PcShaderBlobTokens.fill(0);
    const std::vector<std::uint32_t> vs0 = short_body(platform::kPcVs11, 0);
    inject(platform::kPcVs11, 0, vs0);
    inject(platform::kPcVs11, 2, inputs_body());
    platform::pc_shader_decode_blobs(false);
    return vs0;
}

// Position, colour and one coordinate pair a vertex, with an identity
// transform in c64..c67.
template <typename Device>
void bind_grid_program(Device& d, const std::vector<std::uint32_t>& vs0) {
    using namespace test_support::shader_words;
    const platform::PcVertexElement elements[] = {
        {0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, {0, 16, 1, 0, 5, 0}, platform::kPcDeclEnd};
    d.set_vertex_declaration(d.create_vertex_declaration(elements));
    const auto tokens = stream(platform::kPcVs11, {inputs_body(), vs0});
    d.set_vertex_shader(d.create_vertex_shader(tokens.data()));
    const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d.set_vertex_shader_constant_f(64, rows, 4);
}

// Uploads the grid's vertices (six floats each) and two triangles a cell as
// 16-bit indices; returns the triangle count.
template <typename Device>
std::uint32_t upload_grid(Device& d, const std::vector<float>& vertices) {
    const auto vertex_bytes = static_cast<std::uint32_t>(vertices.size() * 4);
    const std::uint32_t vb = d.create_vertex_buffer(vertex_bytes, 0, 0, 0);
    std::memcpy(d.lock(vb, 0, vertex_bytes, 0), vertices.data(), vertex_bytes);
    d.set_stream_source(0, vb, 0, 24);
    std::vector<std::uint16_t> indices;
    for (int y = 0; y + 1 < kGridEdge; ++y)
        for (int x = 0; x + 1 < kGridEdge; ++x) {
            const auto a = static_cast<std::uint16_t>(y * kGridEdge + x);
            indices.insert(indices.end(),
                           {a, static_cast<std::uint16_t>(a + kGridEdge), static_cast<std::uint16_t>(a + 1),
                            static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + kGridEdge),
                            static_cast<std::uint16_t>(a + kGridEdge + 1)});
        }
    const auto index_bytes = static_cast<std::uint32_t>(indices.size() * 2);
    const std::uint32_t ib = d.create_index_buffer(index_bytes, 0, platform::kPcIndex16, 0);
    std::memcpy(d.lock(ib, 0, index_bytes, 0), indices.data(), index_bytes);
    d.set_indices(ib);
    return static_cast<std::uint32_t>(indices.size() / 3);
}

}  // namespace velora::bench
