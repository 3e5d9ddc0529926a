/*
 * Keeps one process-wide state behind the platform calls: the folders, the quit flag, the game
 * controller slot and whether SDL was started. application_home fills in the folders, and until it
 * has run the retail root and cache getters return empty strings. The quit flag starts false, so
 * the application counts as running even before SDL is up.
 */
#include "app/platform_api.h"

#include "app/user_paths.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <stdexcept>
#include <time.h>

namespace velora::runtime {

namespace {

struct PlatformState {
    std::string retail_root;
    std::string cache;
    bool sdl_started = false;
    bool quit_requested = false;
    SDL_GameController* controller = nullptr;
};

PlatformState& platform_state() {
    static PlatformState state;
    return state;
}

}  // namespace

bool application_initialize(std::string& error) {
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    platform_state().sdl_started = true;
    platform_state().quit_requested = false;
    return true;
}

void application_shutdown() {
    PlatformState& state = platform_state();
    // The controller is closed while SDL still runs. Clearing the pointer and the started flag
    // lets a second call pass through without closing or quitting twice.
    if (state.controller != nullptr) {
        SDL_GameControllerClose(state.controller);
        state.controller = nullptr;
    }
    if (state.sdl_started) SDL_Quit();
    state.sdl_started = false;
    state.quit_requested = true;
}

bool application_running() { return !platform_state().quit_requested; }
void application_request_quit() { platform_state().quit_requested = true; }
void application_reset_for_tests() { platform_state().quit_requested = false; }
SDL_GameController*& application_game_controller() { return platform_state().controller; }

void platform_sleep_ns(std::int64_t ns) {
    if (ns <= 0) {
        sched_yield();
        return;
    }
    // Split into whole seconds and the rest: 1,500,000,000 ns becomes 1 s and 500,000,000 ns. An
    // interrupted sleep goes on with what remained.
    timespec request{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0) request = remaining;
}

std::string application_home(int argc, char** argv) {
    PlatformState& state = platform_state();
    if (const char* root = std::getenv("VLR_GAME_ROOT")) state.retail_root = root;
    std::string home_argument;
    // Runs after the environment is read, so --data= wins over VLR_GAME_ROOT; of repeated
    // arguments the last one counts. Both prefixes are 7 characters long.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data=", 7) == 0) state.retail_root = argv[i] + 7;
        if (std::strncmp(argv[i], "--home=", 7) == 0) home_argument = argv[i] + 7;
    }
    // With --home=/x the home folder is /x/SaveGame and the cache is /x. This path returns before
    // the check for an empty retail root.
    if (!home_argument.empty()) {
        const std::string home = home_argument + "/SaveGame";
        state.cache = home_argument;
        std::error_code ec;
        std::filesystem::create_directories(home, ec);
        if (ec) throw std::runtime_error(ec.message());
        return home;
    }
    velora::mac::Paths paths;
    std::string error;
    if (!velora::mac::user_paths(paths, error)) throw std::runtime_error(error);
    if (state.retail_root.empty()) throw std::runtime_error("game folder not set");
    state.cache = paths.saves;
    return paths.saves;
}

std::string application_retail_root() { return platform_state().retail_root; }
std::string application_cache() { return platform_state().cache; }

}  // namespace velora::runtime
