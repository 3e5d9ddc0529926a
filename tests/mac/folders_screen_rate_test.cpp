// The screen's highest refresh rate, as far as SDL reports one.
#include "mac/screen_rate.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(ScreenRate, SixtyWithoutVideo) {
    // Video must still be down here: with a display mode to read, the case would check that mode's
    // rate and not the 60 used without one.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(velora::mac_runtime::screen_max_frames_per_second(), 60u);
}

TEST(ScreenRate, TheDisplayModesRateOrSixtyWhenItHasNone) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0) << SDL_GetError();
    // SDL leaves refresh_rate at 0 for an unspecified rate, so 0 expects 60.
    const unsigned expected = mode.refresh_rate > 0 ? static_cast<unsigned>(mode.refresh_rate) : 60u;
    EXPECT_EQ(velora::mac_runtime::screen_max_frames_per_second(), expected);
    SDL_Quit();
}

}  // namespace
