// The executor device drawing the shared synthetic frame (soft_scene.h)
// as the host drives it: begin the frame, clear, hand the triangles over,
// one draw, finish and read back. Reported as a fraction of a 60 Hz frame
// and as a ratio to the software device drawing the same frame; on the
// tile executor and on the GPU executor side by side, and once more as a
// presented frame, the read-back pixels handed to the window (SDL's dummy
// video driver when no display is set) and presented without pacing, or,
// with the window's own GL context (SDL's offscreen driver when no display
// is set), the frame copied to the window on the GPU without a read-back.
// That last case needs a process whose GL context is not made yet: run it
// alone (--benchmark_filter=PresentedFrame/3/4/2).
#include <benchmark/benchmark.h>

#include "d3d9/pc_soft_device.h"
#include "mac/metal_d3d9_device.h"
#include "mac/sdl_display.h"
#include "soft_scene.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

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

// The device on the executor the benchmark's argument names (0 the tile
// executor, 1 the GPU); null, with the reason skipped, when it cannot be made.
std::unique_ptr<velora::mac::MetalD3D9Device> make_device(benchmark::State& state, const velora::bench::SoftScene& scene,
                                                          std::uint32_t scale, unsigned threads, bool gpu) {
    setenv("VLR_MAC_EXECUTOR", gpu ? "gpu" : "cpu", 1);
    try {
        auto d = std::make_unique<velora::mac::MetalD3D9Device>(scene.width, scene.height, scale, threads);
        state.SetLabel(d->device_name());
        return d;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// Arguments: render scale, executor threads, executor (0 tile, 1 GPU).
void BM_MetalDeviceSceneFrame(benchmark::State& state) {
    const velora::bench::SoftScene scene = velora::bench::make_soft_scene();
    const auto scale = static_cast<std::uint32_t>(state.range(0));
    const auto threads = static_cast<unsigned>(state.range(1));
    const std::unique_ptr<velora::mac::MetalD3D9Device> device =
        make_device(state, scene, scale, threads, state.range(2) != 0);
    if (device == nullptr) return;
    velora::mac::MetalD3D9Device& d = *device;
    if (!prepare(d, scene)) {
        state.SkipWithError("no texture surface");
        return;
    }
    // One frame first: the GPU executor compiles its programs on first use.
    d.begin_frame();
    d.clear(7, scene.clear_colour, 1.0f, 0);
    draw_triangles(d, scene);
    d.flush();
    d.end_frame();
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
    ->Args({1, 1, 0})
    ->Args({1, 2, 0})
    ->Args({1, 4, 0})
    ->Args({3, 4, 0})
    ->Args({1, 4, 1})
    ->Args({3, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

std::uint64_t no_clock(void*) { return 0; }
void no_sleep(void*, std::uint64_t) {}

bool fill_from(void* device, unsigned int name, std::string& error) {
    return static_cast<velora::mac::MetalD3D9Device*>(device)->present_to_gl(name, error);
}

// A frame from begin to present: drawn, read back, handed to the window and
// presented. Arguments: render scale, executor threads, executor (0 tile,
// 1 GPU, 2 GPU with the frame handed to the window on the GPU).
void BM_MetalDevicePresentedFrame(benchmark::State& state) {
    const velora::bench::SoftScene scene = velora::bench::make_soft_scene();
    const auto scale = static_cast<std::uint32_t>(state.range(0));
    const bool gpu_frames = state.range(2) == 2;
    // The window first: with GPU frames its context is the executor's. A
    // driver this case chooses is its own and goes with the case (the video
    // subsystem with it, which the first window starts on that driver): left
    // running, the next case with GPU frames would get the dummy driver,
    // which has no OpenGL window.
    struct CaseDriver {
        bool chosen = std::getenv("SDL_VIDEODRIVER") == nullptr;
        explicit CaseDriver(bool gpu) {
            if (!chosen) return;
            setenv("SDL_VIDEODRIVER", gpu ? "offscreen" : "dummy", 1);
            SDL_InitSubSystem(SDL_INIT_VIDEO);
        }
        ~CaseDriver() {
            if (!chosen) return;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            unsetenv("SDL_VIDEODRIVER");
        }
        CaseDriver(const CaseDriver&) = delete;
        CaseDriver& operator=(const CaseDriver&) = delete;
    } const driver(gpu_frames);
    velora::mac_runtime::SdlDisplay display;
    std::string error;
    if (!display.open(1280, 720, error, gpu_frames)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (gpu_frames && !display.gpu_frames()) {
        state.SkipWithError("no OpenGL window (run this case alone, before any GL context is made)");
        return;
    }
    display.set_clock({nullptr, no_clock, no_sleep});
    const std::unique_ptr<velora::mac::MetalD3D9Device> device =
        make_device(state, scene, scale, static_cast<unsigned>(state.range(1)), state.range(2) != 0);
    if (device == nullptr) return;
    velora::mac::MetalD3D9Device& d = *device;
    d.gpu_presentation = gpu_frames ? 1 : 0;
    if (!prepare(d, scene)) {
        state.SkipWithError("no texture surface");
        return;
    }
    d.begin_frame();
    d.clear(7, scene.clear_colour, 1.0f, 0);
    draw_triangles(d, scene);
    d.flush();
    d.end_frame();
    for (auto _ : state) {
        d.begin_frame();
        d.clear(7, scene.clear_colour, 1.0f, 0);
        draw_triangles(d, scene);
        d.flush();
        d.end_frame();
        display.clear();
        try {
            if (gpu_frames)
                display.gpu_frame(&d, d.presentation_width(), d.presentation_height(), 0, 0, 1280, 720, fill_from, &d);
            else
                display.rgba(&d, d.presentation_pixels().data(), d.presentation_width(), d.presentation_height(), 0, 0,
                             1280, 720, true);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        if (!display.present(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    if (!d.errors().empty()) state.SkipWithError(d.errors().front().c_str());
}
BENCHMARK(BM_MetalDevicePresentedFrame)
    ->Args({3, 4, 0})
    ->Args({3, 4, 1})
    ->Args({3, 4, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
