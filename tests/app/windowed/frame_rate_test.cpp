// The frame rates a run offers, on a display someone watches: SDL's X11
// driver on a real or virtual X display (scripts/coverage.sh runs these cases
// on two, one without a refresh rate and one of 100 frames a second). Under
// the dummy driver the suite runs on elsewhere, the case skips.
#include "mac/headless.h"
#include "support/process.h"
#include "support/synthetic_game.h"
#include "support/synthetic_install.h"
#include "support/text_file.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using velora::test_support::RunResult;
using velora::test_support::TempDir;
namespace fs = std::filesystem;

// The refresh rate of the screen the run's window opens on, as the run reads
// it (60 where the screen reports none); 0 when nobody watches the display.
unsigned watched_screen_rate(std::string& why) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = std::string("no video driver: ") + SDL_GetError();
        return 0;
    }
    unsigned rate = 0;
    SDL_DisplayMode mode{};
    if (velora::mac::headless())
        why = std::string("the video driver ") + SDL_GetCurrentVideoDriver() + " shows nobody the window";
    else if (SDL_GetCurrentDisplayMode(0, &mode) != 0)
        why = std::string("no display mode: ") + SDL_GetError();
    else
        rate = mode.refresh_rate > 0 ? static_cast<unsigned>(mode.refresh_rate) : 60u;
    SDL_Quit();
    return rate;
}

// A run over the synthetic game to the title, on the display the
// environment names, with the frame rate the player saved (none for 0).
RunResult run_to_the_title(unsigned saved_rate) {
    TempDir data, home, user;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    fs::create_directories(home.path() + "/SaveGame");
    std::ofstream(home.path() + "/SaveGame/autoplay.txt", std::ios::binary) << "frames=150\n";
    if (saved_rate != 0)
        std::ofstream(home.path() + "/SaveGame/options.ini", std::ios::binary)
            << "framerate=" << saved_rate << "\n";
    return velora::test_support::run_process(
        {velora::test_support::program_path(), "--data=" + data.path() + "/game", "--home=" + home.path()},
        {"HOME=" + user.path(), "XDG_DATA_HOME=" + user.path() + "/data", "SDL_AUDIODRIVER=dummy",
         "VLR_MAC_RENDER_SCALE=1", "VLR_HOST_STALL=30"},
        {"VLR_GAME_ROOT", "VLR_EXE", "VLR_HOST_FRAME_HZ"}, 60000);
}

// A screen of 100 frames a second or more is offered 60 and 120, and the
// saved rate is presented (60 then paced to its period); a slower screen is
// offered 60 alone, and a saved 120 falls back to it.
TEST(FrameRateWindowed, TheRatesOfferedFollowTheScreen) {
    std::string why;
    const unsigned screen = watched_screen_rate(why);
    if (screen == 0) GTEST_SKIP() << why << " (a windowed run: SDL_VIDEODRIVER=x11 on an X display)";
    const bool fast = screen >= 100;
    for (const unsigned saved : {0u, 60u, 120u}) {
        SCOPED_TRACE("saved " + std::to_string(saved) + ", screen " + std::to_string(screen) + " Hz");
        const RunResult r = run_to_the_title(saved);
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const unsigned presented = fast && saved == 120 ? 120 : 60;
        const std::string offered = "[frame-rate] presenting at " + std::to_string(presented) + " fps\n";
        if (fast) {
            EXPECT_NE(r.output.find(offered), std::string::npos) << r.output;
        } else {
            EXPECT_EQ(r.output.find("[frame-rate] presenting at "), std::string::npos) << r.output;
        }
        EXPECT_NE(r.output.find("[frame-rate] launch rate " + std::to_string(presented) + " fps (screen " +
                                std::to_string(screen) + " Hz)\n"),
                  std::string::npos)
            << r.output;
    }
}

}  // namespace
