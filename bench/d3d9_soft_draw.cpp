// The software device's vertex side: an indexed grid shaded by a vertex
// program (each index once per draw), and screen-space quads from caller
// memory as the HUD draws them. The rasteriser does nothing here, so the
// figures are those of fetching, shading and assembling alone.
#include <benchmark/benchmark.h>

#include "d3d9/pc_soft_device.h"
#include "d3d9/shader_words.h"  // the tests' assembler and short blob bodies

#include <cstring>
#include <vector>

namespace {

using namespace velora::platform;
using namespace velora::test_support::shader_words;

struct NoRaster : PcSoftD3D9Device {
    using PcSoftD3D9Device::PcSoftD3D9Device;
    void raster(const Vertex* v, std::size_t count) override {
        ++polygons;
        benchmark::DoNotOptimize(v[count - 1].position[0]);
    }
    std::uint64_t polygons = 0;
};

// Position from v0 through c64..c67 (vs_0), colour and coordinate passed on
// (22 words in vs_2).
std::vector<std::uint32_t> inputs_body() {
    std::vector<std::uint32_t> w = {op(DCL), 0x80000000u | 0,  d(kInput, 0),  op(DCL), 0x80000000u | 10,
                                    d(kInput, 3), op(DCL),      0x80000000u | 5, d(kInput, 5), op(MOV),
                                    d(kAttr, 0), s(kInput, 3),  op(MOV),         d(kTexOut, 0), s(kInput, 5)};
    w.resize(22, 0);
    return w;
}

void BM_SoftIndexedGrid(benchmark::State& state) {
    PcShaderBlobTokens.fill(0);
    std::vector<std::uint32_t> vs0;
    for (const Body& b : short_bodies())
        if (b.version == kPcVs11 && b.id == 0) vs0 = b.words;
    inject(kPcVs11, 0, vs0);
    inject(kPcVs11, 2, inputs_body());
    pc_shader_decode_blobs(false);

    NoRaster d(640, 480);
    const PcVertexElement elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, {0, 16, 1, 0, 5, 0}, kPcDeclEnd};
    d.set_vertex_declaration(d.create_vertex_declaration(elements));
    const auto tokens = stream(kPcVs11, {inputs_body(), vs0});
    d.set_vertex_shader(d.create_vertex_shader(tokens.data()));
    const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d.set_vertex_shader_constant_f(64, rows, 4);

    constexpr int kEdge = 64;  // 4,096 vertices, 7,938 triangles
    std::vector<float> vertices;
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x) {
            const float colour_bits = 0;
            vertices.insert(vertices.end(), {x / 32.0f - 1.0f, y / 32.0f - 1.0f, 0.5f, colour_bits, x / 8.0f, y / 8.0f});
        }
    const std::uint32_t vb = d.create_vertex_buffer(static_cast<std::uint32_t>(vertices.size() * 4), 0, 0, 0);
    std::memcpy(d.lock(vb, 0, static_cast<std::uint32_t>(vertices.size() * 4), 0), vertices.data(), vertices.size() * 4);
    d.set_stream_source(0, vb, 0, 24);
    std::vector<std::uint16_t> indices;
    for (int y = 0; y + 1 < kEdge; ++y)
        for (int x = 0; x + 1 < kEdge; ++x) {
            const auto a = static_cast<std::uint16_t>(y * kEdge + x);
            indices.insert(indices.end(), {a, static_cast<std::uint16_t>(a + kEdge), static_cast<std::uint16_t>(a + 1),
                                           static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + kEdge),
                                           static_cast<std::uint16_t>(a + kEdge + 1)});
        }
    const std::uint32_t ib = d.create_index_buffer(static_cast<std::uint32_t>(indices.size() * 2), 0, 101, 0);
    std::memcpy(d.lock(ib, 0, static_cast<std::uint32_t>(indices.size() * 2), 0), indices.data(), indices.size() * 2);
    d.set_indices(ib);
    const auto triangles = static_cast<std::uint32_t>(indices.size() / 3);

    for (auto _ : state) benchmark::DoNotOptimize(d.draw_indexed_primitive(4, 0, 0, kEdge * kEdge, 0, triangles));
    state.counters["triangles_per_draw"] = triangles;
    state.counters["vertices_per_second"] =
        benchmark::Counter(static_cast<double>(kEdge * kEdge), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SoftIndexedGrid)->Unit(benchmark::kMicrosecond);

void BM_SoftUserPointerQuads(benchmark::State& state) {
    NoRaster d(640, 480);
    d.set_fvf(0x144);
    struct Corner {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    };
    std::vector<Corner> quad(4);
    for (int i = 0; i < 4; ++i) quad[static_cast<std::size_t>(i)] = {i & 1 ? 64.0f : 0.0f, i & 2 ? 32.0f : 0.0f, 0, 1,
                                                                      0xFFFFFFFFu, float(i & 1), float(i >> 1)};
    for (auto _ : state)
        for (int n = 0; n < 256; ++n) d.draw_primitive_up(5, 2, quad.data(), sizeof(Corner));
    state.counters["quads_per_second"] = benchmark::Counter(256, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SoftUserPointerQuads)->Unit(benchmark::kMicrosecond);

}  // namespace
