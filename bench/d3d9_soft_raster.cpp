// The software device drawing the shared synthetic frame on one thread:
// clipping, rasterising, texturing, fog, depth and blending per pixel.
#include <benchmark/benchmark.h>

#include "d3d9/pc_soft_device.h"
#include "soft_scene.h"

#include <chrono>
#include <cstring>

namespace {

using velora::platform::PcSoftD3D9Device;

// Uploads the scene's texture and sets its states once, then redraws the same triangle list for
// every iteration. Its own clock covers the clear and the triangles but not the setup, and feeds
// the per-frame counters.
void BM_SoftDeviceSceneFrame(benchmark::State& state) {
    const velora::bench::SoftScene scene = velora::bench::make_soft_scene();
    PcSoftD3D9Device d(scene.width, scene.height);
    const std::uint32_t texture = d.create_texture(scene.texture_edge, scene.texture_edge, 1, 0, 21, 0);
    const std::uint32_t surface = d.get_surface_level(texture, 0);
    std::uint32_t pitch = 0;
    void* bytes = d.lock_rect(surface, pitch);
    if (bytes == nullptr) {
        state.SkipWithError("no texture surface");
        return;
    }
    std::memcpy(bytes, scene.texture_bgra.data(), scene.texture_bgra.size());
    d.unlock_rect(surface);
    d.set_texture(0, texture);
    for (auto [s, v] : scene.render_states) d.set_render_state(s, v);
    for (auto [s, v] : scene.sampler_states) d.set_sampler_state(0, s, v);

    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Clears colour, depth and stencil together (1 + 2 + 4). Without the depth reset, later
        // frames would be tested against the depths of the frame before and do different work.
        d.clear(7, scene.clear_colour, 1.0f, 0);
        // Three vertices make a triangle, and the bound drops an incomplete tail: 7 vertices draw
        // two triangles.
        for (std::size_t i = 0; i + 2 < scene.triangles.size(); i += 3)
            d.triangle(scene.triangles[i], scene.triangles[i + 1], scene.triangles[i + 2]);
        benchmark::DoNotOptimize(d.colour_buffer().data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["pixels_per_frame"] = static_cast<double>(d.debug_shaded()) / frames;
    state.counters["ms_per_frame"] = seconds * 1000.0 / frames;
    // Share of a 60 Hz frame of 16.67 ms, so 8.33 ms per frame reports 0.5 and anything above 1
    // misses that rate.
    state.counters["frame_fraction_60hz"] = seconds * 1000.0 / frames / (1000.0 / 60.0);
}
BENCHMARK(BM_SoftDeviceSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
