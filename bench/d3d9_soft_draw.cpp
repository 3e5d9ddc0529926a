// The software device's vertex side: an indexed grid shaded by a vertex
// program (each index once per draw), and screen-space quads from caller
// memory as the HUD draws them. The rasteriser does nothing here, so the
// figures are those of fetching, shading and assembling alone.
#include <benchmark/benchmark.h>

#include "d3d9/pc_soft_device.h"
#include "indexed_grid.h"

#include <cstring>
#include <vector>

namespace {

using namespace velora::platform;

struct NoRaster : PcSoftD3D9Device {
    using PcSoftD3D9Device::PcSoftD3D9Device;
    void raster(const Vertex* v, std::size_t count) override {
        ++polygons;
        benchmark::DoNotOptimize(v[count - 1].position[0]);
    }
    std::uint64_t polygons = 0;
};

void BM_SoftIndexedGrid(benchmark::State& state) {
    const std::vector<std::uint32_t> vs0 = velora::bench::load_grid_blobs();

    NoRaster d(640, 480);
    velora::bench::bind_grid_program(d, vs0);

    constexpr int kEdge = velora::bench::kGridEdge;
    std::vector<float> vertices;
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x) {
            const float colour_bits = 0;
            vertices.insert(vertices.end(), {x / 32.0f - 1.0f, y / 32.0f - 1.0f, 0.5f, colour_bits, x / 8.0f, y / 8.0f});
        }
    const std::uint32_t triangles = velora::bench::upload_grid(d, vertices);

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
