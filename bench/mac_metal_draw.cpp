// The executor device's indexed draw on each vertex path: a 64 x 64 grid
// (7,938 triangles) shaded by a vertex program, drawn in one frame at
// scale 1 on 4 threads. Argument 0 runs the program on the executor, 1 on
// this thread through the vertex cache.
#include <benchmark/benchmark.h>

#include "d3d9/shader_words.h"  // the tests' assembler and short blob bodies
#include "mac/metal_d3d9_device.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace velora::platform;
using namespace velora::test_support::shader_words;

// Position from v0 through c64..c67 (vs_0), colour and coordinate passed on
// (22 words in vs_2).
std::vector<std::uint32_t> inputs_body() {
    std::vector<std::uint32_t> w = {op(DCL), 0x80000000u | 0,  d(kInput, 0),  op(DCL), 0x80000000u | 10,
                                    d(kInput, 3), op(DCL),      0x80000000u | 5, d(kInput, 5), op(MOV),
                                    d(kAttr, 0), s(kInput, 3),  op(MOV),         d(kTexOut, 0), s(kInput, 5)};
    w.resize(22, 0);
    return w;
}

void BM_MetalIndexedGrid(benchmark::State& state) {
    const bool processor = state.range(0) != 0;
    PcShaderBlobTokens.fill(0);
    std::vector<std::uint32_t> vs0;
    for (const Body& b : short_bodies())
        if (b.version == kPcVs11 && b.id == 0) vs0 = b.words;
    inject(kPcVs11, 0, vs0);
    inject(kPcVs11, 2, inputs_body());
    pc_shader_decode_blobs(false);
    if (processor)
        setenv("VLR_MAC_CPU_VERTEX", "1", 1);
    else
        unsetenv("VLR_MAC_CPU_VERTEX");

    velora::mac::MetalD3D9Device d(640, 480, 1, 4);
    const PcVertexElement elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, {0, 16, 1, 0, 5, 0}, kPcDeclEnd};
    d.set_vertex_declaration(d.create_vertex_declaration(elements));
    const auto tokens = stream(kPcVs11, {inputs_body(), vs0});
    d.set_vertex_shader(d.create_vertex_shader(tokens.data()));
    const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d.set_vertex_shader_constant_f(64, rows, 4);
    d.set_render_state(22, 1);

    constexpr int kEdge = 64;
    std::vector<float> vertices;
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x) {
            const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 |
                                         static_cast<std::uint32_t>(y * 4) << 8 | 0x80u;
            float colour_bits;
            std::memcpy(&colour_bits, &colour, 4);
            vertices.insert(vertices.end(), {x / 31.5f - 1.0f, y / 31.5f - 1.0f, 0.5f, colour_bits, x / 8.0f, y / 8.0f});
        }
    const auto vertex_bytes = static_cast<std::uint32_t>(vertices.size() * 4);
    const std::uint32_t vb = d.create_vertex_buffer(vertex_bytes, 0, 0, 0);
    std::memcpy(d.lock(vb, 0, vertex_bytes, 0), vertices.data(), vertex_bytes);
    d.set_stream_source(0, vb, 0, 24);
    std::vector<std::uint16_t> indices;
    for (int y = 0; y + 1 < kEdge; ++y)
        for (int x = 0; x + 1 < kEdge; ++x) {
            const auto a = static_cast<std::uint16_t>(y * kEdge + x);
            indices.insert(indices.end(), {a, static_cast<std::uint16_t>(a + kEdge), static_cast<std::uint16_t>(a + 1),
                                           static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + kEdge),
                                           static_cast<std::uint16_t>(a + kEdge + 1)});
        }
    const auto index_bytes = static_cast<std::uint32_t>(indices.size() * 2);
    const std::uint32_t ib = d.create_index_buffer(index_bytes, 0, kPcIndex16, 0);
    std::memcpy(d.lock(ib, 0, index_bytes, 0), indices.data(), index_bytes);
    d.set_indices(ib);
    const auto triangles = static_cast<std::uint32_t>(indices.size() / 3);

    for (auto _ : state) {
        d.begin_frame();
        d.clear(7, 0xFF000000u, 1.0f, 0);
        benchmark::DoNotOptimize(d.draw_indexed_primitive(4, 0, 0, kEdge * kEdge, 0, triangles));
        d.end_frame();
    }
    if (!d.errors().empty()) state.SkipWithError(d.errors().front().c_str());
    unsetenv("VLR_MAC_CPU_VERTEX");
    PcShaderBlobTokens.fill(0);
    pc_shader_decode_blobs(false);
    state.counters["triangles_per_draw"] = triangles;
}
BENCHMARK(BM_MetalIndexedGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
