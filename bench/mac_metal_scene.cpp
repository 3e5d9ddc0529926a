// The executor device drawing the shared synthetic frame (soft_scene.h)
// as the host drives it: begin the frame, clear, hand the triangles over,
// one draw, finish and read back. Reported as a fraction of a 60 Hz frame
// and as a ratio to the software device drawing the same frame; on the
// tile executor and on the GPU executor side by side, and once more as a
// presented frame, the read-back pixels handed to the window (SDL's dummy
// video driver when no display is set) and presented without pacing, or,
// with the window's own GL context (SDL's offscreen driver), the frame
// copied to the window on the GPU without a read-back.
//
// What the cases need is probed once, at registration, each need in a child
// run of this program (a probe here would make this process's GL context):
// the GPU executor's windowless OpenGL 3.3 context, and an OpenGL window
// whose context the executor adopts. A case whose need is missing is not
// registered, and one line says what is left out and why. The window case
// needs a process whose GL context is not made yet, which the other GPU
// cases make: it always runs in a child of its own, whatever ran before it
// here, and reports the child's figures as its own.
#include <benchmark/benchmark.h>

#include "d3d9/pc_soft_device.h"
#include "mac/metal_d3d9_device.h"
#include "mac/sdl_display.h"
#include "metal/metal_api.h"
#include "soft_scene.h"
#include "support/process.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

std::uint64_t no_clock(void*) { return 0; }
void no_sleep(void*, std::uint64_t) {}

bool fill_from(void* device, unsigned int name, std::string& error) {
    return static_cast<velora::mac::MetalD3D9Device*>(device)->present_to_gl(name, error);
}

// A frame from begin to present: drawn, read back, handed to the window and
// presented. Arguments: render scale, executor threads, executor (0 tile,
// 1 GPU, 2 GPU with the frame handed to the window on the GPU).
// The child run that measures the window case prints its figures on a line
// of its own: seconds per frame, frames, the device's name.
constexpr const char* kChildVariable = "VLR_BENCH_GL_CHILD";
constexpr const char* kWindowFramesLine = "window frames: ";
constexpr const char* kProbeLine = "gl probe: ";

bool child_run(const char* what) {
    const char* child = std::getenv(kChildVariable);
    return child != nullptr && std::strcmp(child, what) == 0;
}

void BM_MetalDevicePresentedFrame(benchmark::State& state) {
    const velora::bench::SoftScene scene = velora::bench::make_soft_scene();
    const auto scale = static_cast<std::uint32_t>(state.range(0));
    const bool gpu_frames = state.range(2) == 2;
    // The window first: with GPU frames its context is the executor's. A
    // driver this case chooses is its own and goes with the case (the video
    // subsystem with it, which the first window starts on that driver): left
    // running, the next case would find the driver of this one.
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
        state.SkipWithError("no OpenGL window whose context the executor adopts");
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
    const auto start = std::chrono::steady_clock::now();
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
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!d.errors().empty()) {
        state.SkipWithError(d.errors().front().c_str());
        return;
    }
    // Every run prints its line; the last is the run the child reports.
    if (child_run("window-frames") && state.iterations() != 0)
        std::printf("%s%.9f %llu %s\n", kWindowFramesLine, seconds / static_cast<double>(state.iterations()),
                    static_cast<unsigned long long>(state.iterations()), d.device_name().c_str());
}

// ---- what the cases need, probed in child runs

// This program again with `what` as its child run and the window's video
// driver, its standard output and error together.
velora::test_support::RunResult run_child(const char* what, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv;
    try {
        argv.push_back(velora::test_support::self_exe());
    } catch (const std::exception& e) {
        velora::test_support::RunResult failed;
        failed.output = e.what();
        return failed;
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return velora::test_support::run_process(argv, {std::string(kChildVariable) + "=" + what, "SDL_VIDEODRIVER=offscreen"},
                                             {}, 600000);
}

// The text after `head` on the last line that starts with it; false when
// no line does.
bool last_line(const std::string& output, const std::string& head, std::string& text) {
    std::istringstream lines(output);
    bool found = false;
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, head.size(), head) == 0) {
            text = line.substr(head.size());
            found = true;
        }
    return found;
}

// Whether the child run finds the need `what` present; the reason when not.
bool probe(const char* what, std::string& why) {
    const velora::test_support::RunResult r = run_child(what, {"--benchmark_filter=^BM_GlProbeChild/"});
    std::string answer;
    if (!last_line(r.output, kProbeLine, answer)) {
        why = "the probe ended without an answer (exit " + std::to_string(r.exit_code) + ", signal " +
              std::to_string(r.signal) + ")";
        return false;
    }
    if (answer == "present") return true;
    why = answer;
    // The display's own word on the window it could not make.
    std::string detail;
    if (last_line(r.output, "macOS display: no OpenGL window ", detail)) why += " " + detail;
    return false;
}

// The probe itself, in the child: the GPU executor's windowless context, or
// an OpenGL window under SDL's offscreen driver whose context the executor
// adopts (in this fresh process no context is made yet).
void BM_GlProbeChild(benchmark::State& state) {
    for (auto _ : state) {
    }
    std::string why;
    bool present = false;
    if (child_run("windowless")) {
        present = velora::metal::Device::gpu_available(&why);
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("SDL's video starts on no driver: ") + SDL_GetError();
    } else {
        {
            velora::mac_runtime::SdlDisplay display;
            std::string error;
            present = display.open(64, 64, error, true) && display.gpu_frames();
            if (!present) why = error.empty() ? "no OpenGL window under SDL's offscreen driver" : error;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    std::printf("%s%s\n", kProbeLine, present ? "present" : why.c_str());
}

// The parent's --benchmark_min_time, for the child's run of the window case.
std::vector<std::string> forwarded_arguments() {
    std::vector<std::string> kept;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    for (std::string a; std::getline(cmdline, a, '\0');)
        if (a.rfind("--benchmark_min_time=", 0) == 0) kept.push_back(a);
    return kept;
}

// The window case as this program reports it: measured in a child run of
// its own, with the child's seconds per frame as the iteration's time.
void BM_MetalDevicePresentedFrameOwnProcess(benchmark::State& state) {
    std::vector<std::string> arguments = forwarded_arguments();
    arguments.push_back("--benchmark_filter=^BM_MetalDevicePresentedFrame/3/4/2/real_time$");
    const velora::test_support::RunResult r = run_child("window-frames", arguments);
    std::string figures;
    double seconds = 0.0;
    unsigned long long frames = 0;
    char name[256] = {};
    if (!last_line(r.output, kWindowFramesLine, figures) ||
        std::sscanf(figures.c_str(), "%lf %llu %255[^\n]", &seconds, &frames, name) < 2 || frames == 0) {
        std::string tail = r.output.size() > 400 ? r.output.substr(r.output.size() - 400) : r.output;
        for (char& c : tail)
            if (c == '\n') c = ' ';
        state.SkipWithError(("the window case's own run gave no figures: " + tail).c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(seconds);
    state.counters["frames_in_own_process"] = static_cast<double>(frames);
    state.SetLabel(std::string(name) + ", in a process of its own");
}

// Registers the cases whose needs are present; a child run registers only
// its own case.
const bool registered = [] {
    using benchmark::RegisterBenchmark;
    if (child_run("windowless") || child_run("window")) {
        RegisterBenchmark("BM_GlProbeChild", BM_GlProbeChild)->Iterations(1);
        return true;
    }
    if (child_run("window-frames")) {
        RegisterBenchmark("BM_MetalDevicePresentedFrame", BM_MetalDevicePresentedFrame)
            ->Args({3, 4, 2})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        return true;
    }
    std::string why_windowless, why_window;
    const bool windowless = probe("windowless", why_windowless);
    const bool window = probe("window", why_window);
    auto* scene = RegisterBenchmark("BM_MetalDeviceSceneFrame", BM_MetalDeviceSceneFrame);
    scene->Args({1, 1, 0})->Args({1, 2, 0})->Args({1, 4, 0})->Args({3, 4, 0});
    if (windowless) scene->Args({1, 4, 1})->Args({3, 4, 1});
    scene->Unit(benchmark::kMillisecond)->UseRealTime();
    auto* presented = RegisterBenchmark("BM_MetalDevicePresentedFrame", BM_MetalDevicePresentedFrame);
    presented->Args({3, 4, 0});
    if (windowless) presented->Args({3, 4, 1});
    presented->Unit(benchmark::kMillisecond)->UseRealTime();
    if (window)
        RegisterBenchmark("BM_MetalDevicePresentedFrame", BM_MetalDevicePresentedFrameOwnProcess)
            ->Args({3, 4, 2})
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    if (!windowless)
        std::fprintf(stderr,
                     "left out: BM_MetalDeviceSceneFrame/1/4/1, /3/4/1 and BM_MetalDevicePresentedFrame/3/4/1 "
                     "(the GPU executor has no OpenGL 3.3 context: %s)\n",
                     why_windowless.c_str());
    if (!window)
        std::fprintf(stderr, "left out: BM_MetalDevicePresentedFrame/3/4/2 (no OpenGL window for the executor: %s)\n",
                     why_window.c_str());
    return true;
}();

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
