// The executor device's indexed draw on each vertex path: a 64 x 64 grid
// (7,938 triangles) shaded by a vertex program, drawn in one frame at
// scale 1 on 4 threads. Argument 0 runs the program on the executor, 1 on
// this thread through the vertex cache.
#include <benchmark/benchmark.h>

#include "indexed_grid.h"
#include "mac/metal_d3d9_device.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace velora::platform;

void BM_MetalIndexedGrid(benchmark::State& state) {
    const bool processor = state.range(0) != 0;
    const std::vector<std::uint32_t> vs0 = velora::bench::load_grid_blobs();
    if (processor)
        setenv("VLR_MAC_CPU_VERTEX", "1", 1);
    else
        unsetenv("VLR_MAC_CPU_VERTEX");

    velora::mac::MetalD3D9Device d(640, 480, 1, 4);
    velora::bench::bind_grid_program(d, vs0);
    d.set_render_state(22, 1);

    constexpr int kEdge = velora::bench::kGridEdge;
    std::vector<float> vertices;
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x) {
            const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 |
                                         static_cast<std::uint32_t>(y * 4) << 8 | 0x80u;
            float colour_bits;
            std::memcpy(&colour_bits, &colour, 4);
            vertices.insert(vertices.end(), {x / 31.5f - 1.0f, y / 31.5f - 1.0f, 0.5f, colour_bits, x / 8.0f, y / 8.0f});
        }
    const std::uint32_t triangles = velora::bench::upload_grid(d, vertices);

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
