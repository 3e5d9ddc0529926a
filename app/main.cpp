// The whole life of the process: find the player's installation, start SDL
// and the network platform, fix the home folder, read the options, prepare
// the executable image, load the game data, bind the host to the native
// runtime, open the window and the frontend, run the game until it ends,
// write the result log and take everything down again. Every start-up step
// that fails ends the process with its own exit code; from the installation
// reader on it also rewrites the result log with a failure entry.
#include "runtime/display_rate.h"
#include "app/frame_clock.h"
#include "app/game_data.h"
#include "app/game_host.h"
#include "app/host_records.h"
#include "app/platform_api.h"
#include "app/profile.h"
#include "app/result_log.h"
#include "app/status_report.h"
#include "app/video_settings.h"
#include "frontend/frontend_session.h"
#include "install/exe_setup.h"
#include "install/retail_asset_store.h"
#include "mac/app_folders.h"
#include "mac/input_sampling.h"
#include "mac/mac_audio.h"
#include "mac/mac_renderer.h"
#include "app/pad_mapping.h"
#include "mac/presenter.h"
#include "mac/screen_rate.h"
#include "mac/setup_display.h"
#include "network/pc_network.h"
#include "race_area/race_area_events.h"
#include "race_area/race_manager_runtime.h"
#include "app/pc_scene_attach.h"
#include "runtime/native_runtime_context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {

using namespace velora;

// The options as read at start-up, for the video back end built later.
enhancements::Options g_options;

constexpr const char* kProductTag = "VeloraMac r001";
constexpr const char* kLogName = "VeloraMac.log";

void flush_both() {
    std::fflush(stdout);
    std::fflush(stderr);
}

// VLR_MAC_RENDER_SCALE as the options step hands it on: 0 counts as 1,
// above 4 as 4.
unsigned int render_scale_for_resolution(const char* value) {
    unsigned long scale = std::strtoul(value, nullptr, 10);
    if (scale == 0) scale = 1;
    if (scale > 4) scale = 4;
    return static_cast<unsigned int>(scale);
}

// What --help prints: the two options and the environment the README lists.
constexpr const char* kHelpText =
    "Usage: VeloraMac [--data=FOLDER] [--home=FOLDER]\n"
    "Runs the game from your own PC installation.\n"
    "\n"
    "Options:\n"
    "  --data=FOLDER  the installation folder (else VLR_GAME_ROOT, else the folder\n"
    "                 of this program, else a folder dialog)\n"
    "  --home=FOLDER  options, logs and saves go to FOLDER/SaveGame, the prepared\n"
    "                 executable image to FOLDER (else $XDG_DATA_HOME, or\n"
    "                 $HOME/.local/share, followed by VeloraMac/Saves)\n"
    "  -h, --help     print this text and exit\n"
    "\n"
    "Environment:\n"
    "  VLR_GAME_ROOT          the installation folder when --data= is not given\n"
    "  VLR_HOST_HEADLESS      set: nobody is at the screen; no dialog, no waiting\n"
    "                         (also when SDL_VIDEODRIVER is dummy or offscreen)\n"
    "  VLR_MAC_RENDER_SCALE   1 to 4: window render scale when options.ini sets none\n"
    "  VLR_HOST_FRAME_HZ      fixed-step clock at this many frames a second\n"
    "  VLR_NET_VLAN           directory:address of a one-host virtual LAN, else UDP\n"
    "  VLR_NOCUBE             set: no cube-map reflections on the cars\n"
    "  VLR_HOST_LIVE          set: print the frame profile and hitches while running\n"
    "  VLR_HOST_FIXEDCLOCK    set: developer switch, clocks count calls\n"
    "  VLR_HOST_GLYPHS        set: developer switch, glyph diagnostics\n"
    "  VLR_HOST_VARIANT       developer switch: the race variant (C integer syntax)\n"
    "  VLR_MAC_RENDER_EVERY, VLR_MAC_RENDER_BEGIN, VLR_MAC_RENDER_END\n"
    "                         which frames are rendered\n"
    "  VLR_MAC_SCREENSHOT_DIR, VLR_MAC_SCREENSHOT_FRAME\n"
    "                         where and of which frame screenshots are written\n";

constexpr const char* kNeedInstallation =
    "Owned PC installation required: --data=/path/to/VeloraPC (or VLR_GAME_ROOT).\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelpText, stdout);
            return 0;
        }
    }

    // 1. Installation folder: the environment, then every --data= (the last wins).
    std::string folder;
    if (const char* root = std::getenv("VLR_GAME_ROOT")) folder = root;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data=", 7) == 0) folder = argv[i] + 7;
    }

    // 2. Beside the application, else asked for; remembered in the environment
    // so that the home folder step sees it.
    if (folder.empty()) {
        std::string found = mac::application_folder();
        if (!platform::retail_asset_store_is_game_root(found)) {
            // A player who cancels the dialog knows why the program ends;
            // when no dialog could be shown at all, say what is missing.
            const mac::FolderChoice choice = mac::ask_retail_directory(found);
            if (choice == mac::FolderChoice::unavailable) std::fputs(kNeedInstallation, stderr);
            if (choice != mac::FolderChoice::chosen) return 2;
        }
        if (setenv("VLR_GAME_ROOT", found.c_str(), 1) != 0) return 2;
        folder = found;
    }

    // 3. The folder must be an installation.
    if (!platform::retail_asset_store_is_game_root(folder)) {
        std::fputs(kNeedInstallation, stderr);
        return 2;
    }

    // 4. SDL.
    std::string platform_error;
    if (!runtime::application_initialize(platform_error)) {
        std::fprintf(stderr, "macOS platform: %s\n", platform_error.c_str());
        return 1;
    }
    std::atexit(&runtime::application_shutdown);

    // 5. Network platform; main's copy dies with the hand-over.
    platform::native_network_set_platform(platform::pc_network_bsd_platform());

    // 6. Console, product record, terminate handler.
    consoleInit(nullptr);
    runtime::product() = runtime::ProductNames{kProductTag, kLogName};
    std::set_terminate(&runtime::terminate_handler);
    std::puts("VeloraMac r001 - authored frontend/title ownership\n");
    std::puts("Cross/Options confirm; L1+R1+Options exits.\n");

    // 7. Home folder.
    try {
        runtime::fix_home(runtime::application_home(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "macOS application home: %s\n", error.what());
        return 1;
    }

    // 8. Options.
    {
        std::string error;
        if (!enhancements::read_options(runtime::home() + "/options.ini", g_options, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (!g_options.reflections) runtime::cube_disabled() = true;
    }

    // 9. Host: the pad its hooks read, the audio output, the home folder,
    // and the console input display, on until the window runs.
    ps5::PadState pad_state;
    padInitializeDefault(&pad_state);
    ps5::RuntimeAdapter adapter;
    bool console_display = true;
    runtime::GameHost host;
    mac_runtime::MacAudioOutput audio_output;
    host.audio_output = &audio_output;
    // The performance overlay reads the renderer while one is presenting.
    const mac_runtime::MacRenderer* overlay_renderer = nullptr;
    host.perf_overlay = [&overlay_renderer, &host](std::uint64_t held, std::uint64_t pressed) {
        // The frame callback sizes the scene view by the host's flag.
        host.widescreen = mac_runtime::g_widescreen;
        runtime::OverlaySources sources;
        sources.renderer = overlay_renderer != nullptr;
        if (overlay_renderer != nullptr) sources.gpu_ns_last_frame = mac_runtime::mac_renderer_stats(*overlay_renderer).gpu_ns;
        sources.audio_queued_frames = host.audio_output != nullptr ? host.audio_output->queued_frames() : 0;
        sources.latency_drops = host.drop_events;
        runtime::perf_overlay_poll(held, pressed, sources);
    };
    host.save_folder = runtime::home();
    mac_runtime::install_input_hooks(host, pad_state, adapter, console_display);
    runtime::TitleMovieClock movie_clock;
    host.title_movie_clock_reset = [&movie_clock] { movie_clock.reset(std::chrono::steady_clock::now()); };
    host.title_movie_clock = [&movie_clock](bool& resumed) {
        return movie_clock.advance(std::chrono::steady_clock::now(), resumed);
    };

    // 10. Installation reader.
    platform::RetailAssetStore store;
    std::string store_error;
    const std::string root = runtime::application_retail_root();
    if (!platform::retail_asset_store_open(store, root, &store_error)) {
        std::puts("Original Velora PC data tree not found.\n");
        std::puts("Pass the owned installation with --data=/path/to/VeloraPC.");
        std::printf("(started from: %s).\n\nLast error: %s\n", runtime::home().c_str(), store_error.c_str());
        runtime::write_failure_log(2, "retail-root", store_error.c_str());
        flush_both();
        return 2;
    }

    // 11. Executable image: the cache, or the first-launch setup in its window.
    {
        std::string error;
        bool prepared = false;
        mac_runtime::SetupDisplay display;
        {
            const platform::SetupPlatform setup = display.platform();
            prepared = platform::exe_setup_prepare(root, runtime::application_cache(), setup, &error);
        }
        display.close();
        if (!prepared) {
            std::printf("VLRPCGTDW.EXE: %s\n", error.c_str());
            runtime::write_failure_log(18, "exe-image", error.c_str());
            flush_both();
            return 18;
        }
    }

    // 12. Context and game data.
    runtime::NativeContextPtr context = runtime::make_native_context();
    runtime::GameData game_data;
    {
        unsigned code = 0;
        std::string phase, error;
        const runtime::LoadProgress progress = [](const std::string& text) {
            std::printf("%s", text.c_str());
            std::fflush(stdout);
        };
        if (!runtime::load_game_data(*context, store, root, game_data, progress, code, phase, error)) {
            runtime::write_failure_log(code, phase.c_str(), error.c_str());
            flush_both();
            return static_cast<int>(code);
        }
    }

    // 13. Runtime platform, with the fixed-step clock when asked for; that
    // clock counts the frames the renderer has drawn.
    mac_runtime::MacRenderer renderer;
    runtime::RuntimeBinding binding;
    binding.platform = ps5::make_runtime_platform(adapter);
    const bool fixed_hz = std::getenv("VLR_HOST_FRAME_HZ") != nullptr;
    if (fixed_hz) {
        runtime::install_fixed_step_clock(binding.platform, [&renderer] {
            return std::uint64_t{mac_runtime::mac_renderer_stats(renderer).frames};
        });
    }

    // 14. Binding, with the first mode request.
    if (!runtime::bind_runtime(host, *context, binding)) {
        runtime::write_failure_log(6, "mode-request", nullptr);
        flush_both();
        return 6;
    }

    // 15. What was loaded.
    std::printf("metadata: %s\n", game_data.metadata_label.c_str());
    std::printf("course collision: %s\nloader assets: %s\ncourse assets: %s\nstage17 assets: %s\ndriving data: %s\n",
                game_data.course_collision_path.c_str(), game_data.loader_label.c_str(),
                game_data.course_label.c_str(), game_data.stage17_label.c_str(), game_data.driving_label.c_str());
    std::puts("Initializing macOS SDL Metal frontend; press Options to finish.");
    std::fflush(stdout);
    runtime::platform_sleep_ns(500000000);
    std::fflush(stdout);
    console_display = false;

    // 16. Video back end.
    enhancements::VideoSettings video = g_options.video;
    if (const char* scale = std::getenv("VLR_MAC_RENDER_SCALE"); scale != nullptr && !g_options.resolution_given) {
        const unsigned int s = render_scale_for_resolution(scale);
        video.resolution = enhancements::Resolution{640 * s, 480 * s};
    }
    enhancements::GpuVideoBackend backend(runtime::home() + "/options.ini", video);

    // 17. Frame rates.
    const unsigned int screen_rate = mac_runtime::screen_max_frames_per_second();
    if (fixed_hz || screen_rate >= 100) {
        backend.set_frame_rates({60, 120}, [](unsigned int rate) {
            std::fprintf(stderr, "[frame-rate] presenting at %u fps\n", rate);
        });
    } else {
        backend.set_frame_rates({60}, enhancements::RateCallback());
    }

    // 18. Renderer.
    {
        std::string error;
        if (!mac_runtime::mac_renderer_initialize(renderer, nullptr, error, &game_data.start_loading, nullptr,
                                                  nullptr, nullptr)) {
            consoleInit(nullptr);
            console_display = true;
            std::printf("VeloraMac r001 renderer initialization failed.\n\n%s\n\nPress Options to exit.\n",
                        error.c_str());
            runtime::write_failure_log(5, "renderer", error.c_str());
            flush_both();
            return 5;
        }
    }

    // 19. Frontend sprites.
    if (!runtime::bind_frontend_timing(context->frontend.sprites, game_data) ||
        !mac_runtime::mac_renderer_attach_frontend_sprites(renderer, context->frontend.sprites)) {
        runtime::write_failure_log(5, "frontend-instances", "Invalid authored KOVA_FE timing");
        mac_runtime::mac_renderer_shutdown(renderer);
        flush_both();
        return 5;
    }

    // 20. Presenter.
    mac_runtime::MacPresenter presenter(renderer);
    host.presenter = &presenter;
    overlay_renderer = &renderer;
    if (!fixed_hz && enhancements::display_rate() > 60 && screen_rate <= 99) enhancements::set_display_rate(60);
    std::fprintf(stderr, "[frame-rate] launch rate %u fps (screen %u Hz)\n", enhancements::display_rate(),
                 screen_rate);

    // 21. Video settings reach the renderer; a 3D device gets the scene renderer.
    backend.attach([&renderer](unsigned int width, unsigned int height, bool widescreen, unsigned int samples,
                               bool fxaa) {
        mac_runtime::mac_renderer_set_video(renderer, width, height, widescreen, samples, fxaa);
    });
    enhancements::set_video_backend(&backend);
    mac_runtime::attach_scene_device(host, *context, store, renderer);

    // 22. Frontend, with the audio thread.
    runtime::FrontendSession session;
    context->frontend.font_pack = &game_data.font_pack;
    {
        const char* phase = nullptr;
        std::string error;
        if (!runtime::open_frontend(host, *context, store, &game_data.font_pack, session, phase, error)) {
            const int code = runtime::frontend_exit_code(phase);
            runtime::write_failure_log(static_cast<unsigned>(code), phase, error.c_str());
            mac_runtime::take_down_presentation(host, backend, renderer);
            overlay_renderer = nullptr;
            flush_both();
            return code;
        }
    }

    // 23. Run.
    mac_runtime::mac_renderer_set_frontend_visible(renderer, false);
    const long runtime_result = platform::run_native_runtime(*context, binding.services);

    // Shutdown.
    runtime::close_frontend(host, *context, session);
    const mac_runtime::MacRendererStats stats = mac_runtime::mac_renderer_stats(renderer);
    const std::string device_error = mac_runtime::mac_renderer_pc_error(renderer);
    const std::string scene_summary = runtime::pc_scene_summary(host);
    if (std::getenv("VLR_HOST_AREA") != nullptr)
        std::fprintf(stderr, "race area report:\n%s", platform::native_race_area_report(*context).c_str());
    if (std::getenv("VLR_HOST_RACE") != nullptr)
        std::fprintf(stderr, "race manager report:\n%s", platform::native_race_manager_report(*context).c_str());
    mac_runtime::take_down_presentation(host, backend, renderer);
    overlay_renderer = nullptr;
    consoleInit(nullptr);
    console_display = true;
    runtime::write_final_status_report(runtime::StatusReportInputs{host, *context, game_data, store, binding, stats,
                                                                   device_error, scene_summary, runtime_result});
    flush_both();
    return runtime::run_exit_code(runtime_result, host);
}
