#include "mac/headless.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace velora::mac {

namespace {

bool nobody_watches(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

bool headless() {
    if (nobody_watches(std::getenv("SDL_VIDEODRIVER"))) return true;
    const char* forced = std::getenv("VLR_HOST_HEADLESS");
    if (forced != nullptr && forced[0] != '\0') return true;
    // Without a display SDL falls back to a driver that shows nothing; a
    // window on it can never be answered.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && nobody_watches(SDL_GetCurrentVideoDriver());
}

}  // namespace velora::mac
