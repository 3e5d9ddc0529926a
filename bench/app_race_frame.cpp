// One whole race frame of the program over the synthetic race: the host is
// started inside this process as main starts it (the installation, the
// image cache, the game data, the window's renderer on the tile executor
// at render scale 1, the scene device, the frontend and its audio thread),
// headless under SDL's dummy drivers, and the race start is asked for from
// the title at poll 60 as the host's mode switch asks it. Once the race
// (mode 16) runs, frames are timed from one input poll to the next: the
// game's tick and the presentation with its drawing, at 1, 2 and 4 drawing
// threads. The game step alone leaves the presenter's draw out (the scene
// walk, the tile executor and the window's composition). Nothing paces the
// frames to 60 Hz: the display's clock never sleeps.
//
// Reported: ms per frame, that as a fraction of a 60 Hz frame, the part of
// it spent in the presenter's draw, and the poll at which the race began.
// Each run starts a host of its own, so a fixed frame count (no estimating
// runs) keeps the start-ups few; --benchmark_repetitions repeats them.
#include <benchmark/benchmark.h>

#include "app/game_data.h"
#include "app/game_host.h"
#include "app/host_records.h"
#include "app/pad_mapping.h"
#include "app/platform_api.h"
#include "app/presenter.h"
#include "app/video_settings.h"
#include "frontend/frontend_session.h"
#include "install/exe_image.h"
#include "install/exe_setup.h"
#include "install/retail_asset_store.h"
#include "mac/input_sampling.h"
#include "mac/mac_audio.h"
#include "mac/mac_renderer.h"
#include "mac/presenter.h"
#include "mac/setup_display.h"
#include "network/pc_network.h"
#include "runtime/display_rate.h"
#include "runtime/mode_control.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_game.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <utility>

namespace {

using namespace velora;
namespace fs = std::filesystem;

constexpr double kFrameMs60Hz = 1000.0 / 60.0;
// The poll at which the title is asked for the race start, as
// VLR_HOST_MODE=13:60 asks it.
constexpr unsigned kRaceStartPoll = 60;
// Polls the race may take to start before the run gives up.
constexpr unsigned kRaceStartLimit = 3000;
// Race frames run before the timing starts, past the first frame's uploads.
constexpr unsigned kWarmFrames = 30;
constexpr int kTimedFrames = 600;

std::uint64_t steady_ns(void*) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
void no_sleep(void*, std::uint64_t) {}

// The synthetic game, written once per process into a folder of its own
// and removed at exit.
struct SyntheticGame {
    std::string folder, data, home, error;
    SyntheticGame() {
        std::string pattern = (fs::temp_directory_path() / "vlr_bench_race_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "no temporary folder";
            return;
        }
        folder = pattern;
        data = folder + "/game";
        home = folder + "/home";
        try {
            test_support::write_synthetic_game(data, home);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    ~SyntheticGame() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

const SyntheticGame& synthetic_game() {
    static const SyntheticGame game;
    return game;
}

// The window's presenter, timing its draws; while `skip_draw` is set it
// answers each draw without drawing, which leaves the game step alone.
class TimedPresenter final : public runtime::Presenter {
public:
    explicit TimedPresenter(runtime::Presenter& inner) : inner_(inner) {}
    bool skip_draw = false;
    std::uint64_t draw_ns = 0;

    bool set_start_loading_scene(unsigned int scene) override { return inner_.set_start_loading_scene(scene); }
    bool set_start_loading_visible(bool visible) override { return inner_.set_start_loading_visible(visible); }
    bool set_frontend_visible(bool visible) override { return inner_.set_frontend_visible(visible); }
    bool set_frontend_glyphs(const std::vector<platform::FrontendGlyph>& glyphs) override {
        return inner_.set_frontend_glyphs(glyphs);
    }
    bool set_frontend_images(const std::vector<platform::FrontendListImage>& images) override {
        return inner_.set_frontend_images(images);
    }
    bool set_frontend_icons(const std::vector<platform::FrontendWindowIcon>& icons) override {
        return inner_.set_frontend_icons(icons);
    }
    bool set_frontend_token(unsigned int token) override { return inner_.set_frontend_token(token); }
    bool set_frontend_overlay(unsigned int token, float frame) override {
        return inner_.set_frontend_overlay(token, frame);
    }
    bool set_frontend_game_backdrop(bool backdrop) override { return inner_.set_frontend_game_backdrop(backdrop); }
    bool set_movie_frame(const unsigned char* rgba, unsigned int width, unsigned int height) override {
        return inner_.set_movie_frame(rgba, width, height);
    }
    bool set_pc_scene(std::function<void(platform::PcD3D9Device&)> scene) override {
        return inner_.set_pc_scene(std::move(scene));
    }
    bool draw() override {
        if (skip_draw) return true;
        const std::uint64_t start = steady_ns(nullptr);
        const bool drawn = inner_.draw();
        draw_ns += steady_ns(nullptr) - start;
        return drawn;
    }
    bool frontend_animation_complete() const override { return inner_.frontend_animation_complete(); }
    void scene_to_frame() override { inner_.scene_to_frame(); }
    void cycle_pc_diagnostic() override { inner_.cycle_pc_diagnostic(); }
    void disable_pc_specialised_shaders() override { inner_.disable_pc_specialised_shaders(); }

private:
    runtime::Presenter& inner_;
};

// What one run found; `error` empty when every step succeeded.
struct RaceTiming {
    std::string error;
    unsigned race_poll = 0;    // the poll at which mode 16 was first seen
    unsigned timed = 0;        // frames timed
    std::uint64_t elapsed_ns = 0;
    std::uint64_t draw_ns = 0;  // of the timed frames
};

// The frame driver, run at every input poll before the pad is read.
struct RaceDriver {
    benchmark::State& state;
    runtime::GameHost& host;
    platform::NativeRuntimeContext& context;
    TimedPresenter& presenter;
    bool draw;
    RaceTiming& timing;
    unsigned polls = 0;
    unsigned race_frames = 0;
    bool timing_started = false;
    bool done = false;
    std::uint64_t start_ns = 0, draw_start_ns = 0;

    void finish(const char* error) {
        if (done) return;
        done = true;
        if (timing_started) {
            timing.elapsed_ns = steady_ns(nullptr) - start_ns;
            timing.draw_ns = presenter.draw_ns - draw_start_ns;
        }
        if (error != nullptr) timing.error = error;
        // The pad's exit request follows the end of the application, and
        // ends the loop after this frame.
        runtime::application_request_quit();
    }

    void poll() {
        if (done) return;
        ++polls;
        if (host.host_failure) return finish("a frame failed");
        const std::uint32_t mode = context.mode.current;
        if (polls == kRaceStartPoll && !platform::native_runtime_request_mode(context, 13))
            return finish("the race start was refused");
        if (mode != 16) {
            if (race_frames != 0) return finish("the race left mode 16 while it was timed");
            if (polls >= kRaceStartLimit) return finish("mode 16 was not reached");
            return;
        }
        if (race_frames++ == 0) timing.race_poll = polls;
        if (race_frames <= kWarmFrames) return;
        if (!timing_started) {
            timing_started = true;
            presenter.skip_draw = !draw;
            start_ns = steady_ns(nullptr);
            draw_start_ns = presenter.draw_ns;
        }
        // Each call that answers true opens a frame, which the next call
        // closes.
        if (state.KeepRunning()) {
            ++timing.timed;
            return;
        }
        finish(nullptr);
    }
};

// Starts the host over the synthetic game as main does, runs it until the
// driver ends it, and takes it down again.
void run_race(benchmark::State& state, unsigned draw_threads, bool draw, RaceTiming& timing) {
    const SyntheticGame& game = synthetic_game();
    if (!game.error.empty()) {
        timing.error = "the synthetic game was not written: " + game.error;
        return;
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("VLR_MAC_EXECUTOR", "cpu", 1);
    ::setenv("VLR_MAC_RENDER_SCALE", "1", 1);
    ::setenv("VLR_MAC_DRAW_THREADS", std::to_string(draw_threads).c_str(), 1);

    std::string error;
    if (!runtime::application_initialize(error)) {
        timing.error = "SDL: " + error;
        return;
    }
    struct Shutdown {
        ~Shutdown() { runtime::application_shutdown(); }
    } shutdown;
    platform::native_network_set_platform(platform::pc_network_bsd_platform());

    std::string data_argument = "--data=" + game.data, home_argument = "--home=" + game.home;
    char program[] = "vlr_bench";
    char* argv[] = {program, data_argument.data(), home_argument.data(), nullptr};
    try {
        runtime::fix_home(runtime::application_home(3, argv));
    } catch (const std::exception& e) {
        timing.error = std::string("home folder: ") + e.what();
        return;
    }
    // Every run is a first launch over the home folder: the options file the
    // last run wrote (whose default resolution would outrank the render
    // scale) goes first.
    const std::string options_path = runtime::home() + "/options.ini";
    std::error_code removed;
    fs::remove(options_path, removed);
    enhancements::Options options;
    if (!enhancements::read_options(options_path, options, error)) {
        timing.error = error;
        return;
    }
    runtime::cube_disabled() = !options.reflections;

    ps5::PadState pad_state;
    padInitializeDefault(&pad_state);
    ps5::RuntimeAdapter adapter;
    const bool console_display = false;
    runtime::GameHost host;
    mac_runtime::MacAudioOutput audio_output;
    host.audio_output = &audio_output;
    host.save_folder = runtime::home();
    mac_runtime::install_input_hooks(host, pad_state, adapter, console_display);

    platform::RetailAssetStore store;
    const std::string root = runtime::application_retail_root();
    if (!platform::retail_asset_store_open(store, root, &error)) {
        timing.error = "installation: " + error;
        return;
    }
    // The game's own image: an earlier benchmark of the run may have left a
    // smaller synthetic image installed (without the font descriptors the
    // game data is built from), which the set-up would take as it is.
    if (platform::exe_image_loaded()) platform::exe_image_testing::reset();
    {
        mac_runtime::SetupDisplay display;
        bool prepared = false;
        {
            const platform::SetupPlatform setup = display.platform();
            prepared = platform::exe_setup_prepare(root, runtime::application_cache(), setup, &error);
        }
        display.close();
        if (!prepared) {
            timing.error = "image: " + error;
            return;
        }
    }

    runtime::NativeContextPtr context = runtime::make_native_context();
    runtime::GameData game_data;
    {
        unsigned code = 0;
        std::string phase;
        if (!runtime::load_game_data(*context, store, root, game_data, [](const std::string&) {}, code, phase,
                                     error)) {
            timing.error = "game data (" + phase + "): " + error;
            return;
        }
    }

    mac_runtime::MacRenderer renderer;
    runtime::RuntimeBinding binding;
    binding.platform = ps5::make_runtime_platform(adapter);
    if (!runtime::bind_runtime(host, *context, binding)) {
        timing.error = "the first mode request was refused";
        return;
    }

    // Render scale 1.
    enhancements::VideoSettings video = options.video;
    video.resolution = enhancements::Resolution{640, 480};
    enhancements::GpuVideoBackend backend(options_path, video);
    backend.set_frame_rates({60}, enhancements::RateCallback());

    if (!mac_runtime::mac_renderer_initialize(renderer, nullptr, error, &game_data.start_loading, nullptr, nullptr,
                                              nullptr)) {
        timing.error = "renderer: " + error;
        return;
    }
    mac_runtime::mac_renderer_set_clock(renderer, mac_runtime::DisplayClock{nullptr, &steady_ns, &no_sleep});
    mac_runtime::MacPresenter window(renderer);
    TimedPresenter presenter(window);
    host.presenter = &presenter;
    struct TakeDown {
        runtime::GameHost& host;
        enhancements::GpuVideoBackend& backend;
        mac_runtime::MacRenderer& renderer;
        ~TakeDown() { mac_runtime::take_down_presentation(host, backend, renderer); }
    } take_down{host, backend, renderer};
    if (!runtime::bind_frontend_timing(context->frontend.sprites, game_data) ||
        !mac_runtime::mac_renderer_attach_frontend_sprites(renderer, context->frontend.sprites)) {
        timing.error = "frontend sprite timing";
        return;
    }
    if (enhancements::display_rate() > 60) enhancements::set_display_rate(60);
    backend.attach([&renderer](unsigned int width, unsigned int height, bool widescreen, unsigned int samples,
                               bool fxaa) {
        mac_runtime::mac_renderer_set_video(renderer, width, height, widescreen, samples, fxaa);
    });
    enhancements::set_video_backend(&backend);
    mac_runtime::attach_scene_device(host, *context, store, renderer);

    runtime::FrontendSession session;
    context->frontend.font_pack = &game_data.font_pack;
    const char* phase = nullptr;
    if (!runtime::open_frontend(host, *context, store, &game_data.font_pack, session, phase, error)) {
        timing.error = std::string(phase != nullptr ? phase : "frontend") + ": " + error;
        return;
    }

    RaceDriver driver{state, host, *context, presenter, draw, timing};
    host.pad_read = [&driver, read = std::move(host.pad_read)] {
        driver.poll();
        return read();
    };
    mac_runtime::mac_renderer_set_frontend_visible(renderer, false);
    platform::run_native_runtime(*context, binding.services);
    if (host.host_failure) driver.finish("a frame failed");
    driver.finish("the run ended before the frames were timed");
    runtime::close_frontend(host, *context, session);
}

void race_frames(benchmark::State& state, unsigned draw_threads, bool draw) {
    RaceTiming timing;
    run_race(state, draw_threads, draw, timing);
    if (!timing.error.empty()) {
        state.SkipWithError(timing.error.c_str());
        return;
    }
    const double frames = static_cast<double>(timing.timed);
    const double ms = frames > 0 ? static_cast<double>(timing.elapsed_ns) / 1e6 / frames : 0.0;
    state.counters["ms_per_frame"] = ms;
    state.counters["of_60Hz"] = ms / kFrameMs60Hz;
    if (draw) state.counters["draw_ms"] = frames > 0 ? static_cast<double>(timing.draw_ns) / 1e6 / frames : 0.0;
    state.counters["race_poll"] = timing.race_poll;
}

void BM_RaceFrame(benchmark::State& state) { race_frames(state, static_cast<unsigned>(state.range(0)), true); }
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(2)->Arg(4)->Iterations(kTimedFrames)->UseRealTime()->Unit(
    benchmark::kMillisecond);

void BM_RaceGameStep(benchmark::State& state) { race_frames(state, 1, false); }
BENCHMARK(BM_RaceGameStep)->Iterations(kTimedFrames)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
