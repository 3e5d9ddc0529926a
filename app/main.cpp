// The whole life of the process: find the player's installation, start SDL
// and the network platform, fix the home folder, read the options, prepare
// the executable image and load the game data. Every start-up step that
// fails ends the process with its own exit code; from the installation
// reader on it also rewrites the result log with a failure entry.
#include "app/frame_clock.h"
#include "app/game_data.h"
#include "app/host_records.h"
#include "app/platform_api.h"
#include "app/result_log.h"
#include "app/video_settings.h"
#include "install/exe_setup.h"
#include "install/retail_asset_store.h"
#include "mac/app_folders.h"
#include "mac/pad_mapping.h"
#include "mac/setup_display.h"
#include "network/pc_network.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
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

}  // namespace

int main(int argc, char** argv) {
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
            if (!mac::choose_retail_directory(found)) return 2;
        }
        if (setenv("VLR_GAME_ROOT", found.c_str(), 1) != 0) return 2;
        folder = found;
    }

    // 3. The folder must be an installation.
    if (!platform::retail_asset_store_is_game_root(folder)) {
        std::fputs("Owned PC installation required: --data=/path/to/VeloraPC (or VLR_GAME_ROOT).\n", stderr);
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

    // 9. Host side of input: the pad the pad-read hook reads, and the
    // console input display, on until the window runs.
    ps5::PadState pad_state;
    padInitializeDefault(&pad_state);
    bool console_display = true;
    (void)console_display;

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

    // 12. Game data. Their loader is not built yet and the runtime context
    // is created with it; until then the load reports its first step's
    // failure.
    runtime::GameData game_data;
    {
        unsigned code = 0;
        std::string phase, error;
        const runtime::LoadProgress progress = [](const std::string& text) {
            std::printf("%s", text.c_str());
            std::fflush(stdout);
        };
        if (!runtime::load_game_data(nullptr, store, root, game_data, progress, code, phase, error)) {
            runtime::write_failure_log(code, phase.c_str(), error.c_str());
            flush_both();
            return static_cast<int>(code);
        }
    }

    // 13. Runtime platform, with the fixed-step clock when asked for. No
    // renderer exists yet to count drawn frames.
    ps5::RuntimeAdapter adapter;
    platform::NativeRuntimePlatform runtime_platform = ps5::make_runtime_platform(adapter);
    if (std::getenv("VLR_HOST_FRAME_HZ") != nullptr) {
        runtime::install_fixed_step_clock(runtime_platform, [] { return std::uint64_t{0}; });
    }

    // 14. Binding the host to the native runtime: the game host is not in the
    // build yet, so the first mode request cannot be made.
    runtime::write_failure_log(6, "mode-request", nullptr);
    flush_both();
    return 6;
}
