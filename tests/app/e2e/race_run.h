// One run of the program over a synthetic game of its own, headless, as the
// end-to-end race tests make it, and what they read of it: its output lines
// and its screenshots.
#pragma once

#include "support/process.h"
#include "support/synthetic_game.h"
#include "support/synthetic_install.h"
#include "support/text_file.h"
#include "tests/d3d9/golden_compare.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velora::e2e {

// How long one run may take: a run draws every frame on the processor, and
// on a two-processor machine running other tests beside it a 1,510-frame run
// at one drawing thread takes minutes. The address sanitizer's build (the
// program is built with the tests) draws several times slower, and so does
// the coverage build, whose counters sit in every loop of the drawing.
#if defined(__SANITIZE_ADDRESS__) || defined(VLR_COVERAGE_BUILD)
constexpr int kRunTimeoutMs = 4 * 900000;
#else
constexpr int kRunTimeoutMs = 900000;
#endif

struct RaceRun {
    test_support::TempDir data, home, user, shots;
    test_support::RunResult result;
    unsigned shot_frame = 0;
    // The screenshot of the shot frame, named as the presenter names it.
    std::string screenshot() const {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04u.bmp", shot_frame);
        return shots.path() + name;
    }
};

// Writes the synthetic game and the autoplay `script` and runs the program
// with the race start requested at poll 60, paced at 60 Hz on the fixed
// clock (the car reflection times its cube faces and the model banks their
// streaming: on the wall clock a loaded machine draws fewer faces, and
// every later device handle moves), at render scale 1 on the tile executor
// with `draw_threads` threads, dumping the draw hashes and shooting frame
// `shot_frame`; `extra` adds to the environment and `unset` leaves out.
inline void run_race(RaceRun& run, unsigned draw_threads, unsigned shot_frame, const std::string& script,
                     const std::vector<std::string>& extra, const std::vector<std::string>& unset,
                     int timeout_ms) {
    namespace fs = std::filesystem;
    test_support::write_synthetic_game(run.data.path() + "/game", run.home.path());
    fs::create_directories(run.home.path() + "/SaveGame");
    std::ofstream(run.home.path() + "/SaveGame/autoplay.txt", std::ios::binary) << script;
    run.shot_frame = shot_frame;
    std::vector<std::string> env = {
        "HOME=" + run.user.path(),
        "XDG_DATA_HOME=" + run.user.path() + "/data",
        "SDL_VIDEODRIVER=dummy",
        "SDL_AUDIODRIVER=dummy",
        "VLR_HOST_MODE=13:60",
        "VLR_HOST_FRAME_HZ=60",
        "VLR_HOST_FIXEDCLOCK=1",
        "VLR_MAC_RENDER_SCALE=1",
        "VLR_MAC_EXECUTOR=cpu",
        "VLR_MAC_DRAW_THREADS=" + std::to_string(draw_threads),
        "VLR_HOST_DRAWHASH_DUMP=" + std::to_string(shot_frame),
        "VLR_MAC_SCREENSHOT_DIR=" + run.shots.path(),
        "VLR_MAC_SCREENSHOT_FRAME=" + std::to_string(shot_frame),
    };
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<std::string> cleared = {"VLR_GAME_ROOT", "VLR_EXE"};
    cleared.insert(cleared.end(), unset.begin(), unset.end());
    run.result = test_support::run_process(
        {test_support::program_path(), "--data=" + run.data.path() + "/game", "--home=" + run.home.path()}, env,
        cleared, timeout_ms);
}

// The lines of `text` that begin with `prefix`, in order.
inline std::vector<std::string> lines_with(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// Every eighth pixel of every eighth row of a screenshot, as RGBA bytes.
inline std::vector<std::uint8_t> sampled_screenshot(const std::string& path, std::uint32_t& width,
                                                    std::uint32_t& height) {
    std::vector<std::uint8_t> out;
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (loaded == nullptr) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return out;
    width = static_cast<std::uint32_t>(rgba->w) / 8;
    height = static_cast<std::uint32_t>(rgba->h) / 8;
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = pixels + std::size_t{y} * 8 * rgba->pitch + std::size_t{x} * 8 * 4;
            out.insert(out.end(), p, p + 4);
        }
    SDL_FreeSurface(rgba);
    return out;
}

// The stand-ins a race run may reach, each the routine of a module not
// written yet; any other "[service] hole" line is a routine left unjoined.
inline bool known_stand_in(const std::string& hole_line) {
    const std::size_t at = std::string("[service] hole: ").size();
    const std::string name = hole_line.substr(at, hole_line.find(' ', at) - at);
    return name == "native_race_end_layer_callback" || name == "native_race_end_84a318" ||
           name == "frontend_vehicle_loader_tick_48bfe0" || name == "frontend_welcome_init_4c5180";
}

// The stall detector calls only the welcome screen's init not ported in a
// race run: the race start's loader waits are waits, not missing routines.
inline bool known_not_ported(const std::string& stall_line) {
    return stall_line.find("] [stall] not ported: frontend screen key 4C5180 (mode 32, ") != std::string::npos;
}

// The two runs dumped the same non-empty draw hashes and shot the same
// picture, which matches the kept one named `golden`.
inline void expect_alike(const RaceRun& one, const RaceRun& four, const char* golden) {
    const std::vector<std::string> hashes = lines_with(one.result.output, "dh ");
    EXPECT_FALSE(hashes.empty()) << one.result.output;
    EXPECT_EQ(hashes, lines_with(four.result.output, "dh "));
    const std::string shot_one = test_support::slurp(one.screenshot());
    ASSERT_FALSE(shot_one.empty()) << one.result.output;
    EXPECT_TRUE(shot_one == test_support::slurp(four.screenshot()));
    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint8_t> sampled = sampled_screenshot(one.screenshot(), width, height);
    ASSERT_FALSE(sampled.empty()) << SDL_GetError();
    test_support::compare_with_golden_image("app", golden, sampled, width, height);
}

}  // namespace velora::e2e
