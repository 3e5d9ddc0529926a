/*
 * Picks a display through the window with keyboard focus, then asks SDL for that display's current
 * mode.
 */
#include "mac/screen_rate.h"

#include <SDL.h>

namespace velora::mac_runtime {

unsigned int screen_max_frames_per_second() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 60;
    int display = 0;
    if (SDL_Window* window = SDL_GetKeyboardFocus()) {
        const int index = SDL_GetWindowDisplayIndex(window);
        // A negative index is SDL's error result, so display 0 stays chosen.
        if (index >= 0) display = index;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return static_cast<unsigned int>(mode.refresh_rate);
}

}  // namespace velora::mac_runtime
