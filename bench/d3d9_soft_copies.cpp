// The software device's frame copy and stream draw: the whole back buffer
// at render scale 2 stretched onto a 640 x 480 texture with the linear
// filter, and 20 strips of 8 vertices drawn from stream 0 against the same
// bytes from caller memory (the rasteriser does nothing, so the figures are
// the fetch and assembly alone).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "d3d9/pc_soft_device.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace soft_copies_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

struct QuietRaster : PcSoftD3D9Device {
    using PcSoftD3D9Device::PcSoftD3D9Device;
    void raster(const Vertex* v, std::size_t count) override { benchmark::DoNotOptimize(v[count - 1].position[0]); }
};

void BM_SoftStretchRectCapture(benchmark::State& state) {
    PcSoftD3D9Device d(1280, 960);
    d.clear(1, 0xFF336699u, 1.0f, 0);
    const u32 back = d.get_back_buffer();
    const u32 target = d.get_surface_level(d.create_texture(640, 480, 1, 1, 21, 0), 0);
    for (auto _ : state) benchmark::DoNotOptimize(d.stretch_rect(back, target, 2));
    state.counters["pixels_per_second"] =
        benchmark::Counter(640.0 * 480.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SoftStretchRectCapture)->Unit(benchmark::kMillisecond);

std::vector<std::uint8_t> beam_strips() {
    std::vector<std::uint8_t> bytes(160 * 24);
    for (u32 s = 0; s < 20; ++s)
        for (u32 i = 0; i < 8; ++i) {
            const float xyz[3] = {-0.9f + 0.25f * static_cast<float>(i / 2), -0.95f + 0.09f * s + 0.06f * (i % 2), 0.5f};
            std::memcpy(bytes.data() + 24 * (8 * s + i), xyz, 12);
        }
    return bytes;
}

void prepare(PcSoftD3D9Device& d) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const u32 kind : {2u, 3u, 256u}) d.set_transform(kind, identity);
    d.set_render_state(137, 0);
    d.set_render_state(22, 1);
    d.set_fvf(0x142);
}

void BM_SoftStreamStrips(benchmark::State& state) {
    QuietRaster d(640, 480);
    prepare(d);
    const std::vector<std::uint8_t> bytes = beam_strips();
    const u32 vb = d.create_vertex_buffer(3840, 0, 0x142, 1);
    std::memcpy(d.lock(vb, 0, 0, 0), bytes.data(), bytes.size());
    d.unlock(vb);
    d.set_stream_source(0, vb, 0, 24);
    for (auto _ : state)
        for (u32 start = 0; start < 160; start += 8) benchmark::DoNotOptimize(d.draw_primitive(5, start, 6));
}
BENCHMARK(BM_SoftStreamStrips)->Unit(benchmark::kMicrosecond);

void BM_SoftUserPointerStrips(benchmark::State& state) {
    QuietRaster d(640, 480);
    prepare(d);
    const std::vector<std::uint8_t> bytes = beam_strips();
    for (auto _ : state)
        for (u32 start = 0; start < 160; start += 8) d.draw_primitive_up(5, 6, bytes.data() + 24 * start, 24);
}
BENCHMARK(BM_SoftUserPointerStrips)->Unit(benchmark::kMicrosecond);

}  // namespace soft_copies_bench
