// The executor device drawing the shared synthetic frame (soft_scene.h)
// as the host drives it: begin the frame, clear, hand the triangles over,
// one draw, finish and read back. Reported as a fraction of a 60 Hz frame
// and as a ratio to the software device drawing the same frame.
#include <benchmark/benchmark.h>

#include "d3d9/pc_soft_device.h"
#include "mac/metal_d3d9_device.h"
#include "soft_scene.h"

#include <chrono>
#include <cstring>

namespace {

using velora::platform::PcSoftD3D9Device;

// Sets the scene's texture and states on either device.
bool prepare(PcSoftD3D9Device& d, const velora::bench::SoftScene& scene) {
    const std::uint32_t texture = d.create_texture(scene.texture_edge, scene.texture_edge, 1, 0, 21, 0);
    const std::uint32_t surface = d.get_surface_level(texture, 0);
    std::uint32_t pitch = 0;
    void* bytes = d.lock_rect(surface, pitch);
    if (bytes == nullptr) return false;
    std::memcpy(bytes, scene.texture_bgra.data(), scene.texture_bgra.size());
    d.unlock_rect(surface);
    d.set_texture(0, texture);
    for (auto [s, v] : scene.render_states) d.set_render_state(s, v);
    for (auto [s, v] : scene.sampler_states) d.set_sampler_state(0, s, v);
    return true;
}

void draw_triangles(PcSoftD3D9Device& d, const velora::bench::SoftScene& scene) {
    for (std::size_t i = 0; i + 2 < scene.triangles.size(); i += 3)
        d.triangle(scene.triangles[i], scene.triangles[i + 1], scene.triangles[i + 2]);
}

// Milliseconds the software device takes for one frame of the scene.
double software_frame_ms(const velora::bench::SoftScene& scene) {
    PcSoftD3D9Device d(scene.width, scene.height);
    if (!prepare(d, scene)) return 0.0;
    constexpr int kFrames = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        d.clear(7, scene.clear_colour, 1.0f, 0);
        draw_triangles(d, scene);
        benchmark::DoNotOptimize(d.colour_buffer().data());
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

// Arguments: render scale, executor threads.
void BM_MetalDeviceSceneFrame(benchmark::State& state) {
    const velora::bench::SoftScene scene = velora::bench::make_soft_scene();
    const auto scale = static_cast<std::uint32_t>(state.range(0));
    const auto threads = static_cast<unsigned>(state.range(1));
    velora::mac::MetalD3D9Device d(scene.width, scene.height, scale, threads);
    if (!prepare(d, scene)) {
        state.SkipWithError("no texture surface");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        d.begin_frame();
        d.clear(7, scene.clear_colour, 1.0f, 0);
        draw_triangles(d, scene);
        d.flush();
        d.end_frame();
        benchmark::DoNotOptimize(d.colour_buffer().data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (!d.errors().empty()) state.SkipWithError(d.errors().front().c_str());
    const double frames = static_cast<double>(state.iterations());
    const double ms = seconds * 1000.0 / frames;
    state.counters["ms_per_frame"] = ms;
    state.counters["frame_fraction_60hz"] = ms / (1000.0 / 60.0);
    state.counters["ratio_to_software"] = ms / software_frame_ms(scene);
    state.counters["gpu_ms"] = static_cast<double>(d.gpu_nanoseconds()) / 1e6;
}
BENCHMARK(BM_MetalDeviceSceneFrame)
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Args({3, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
