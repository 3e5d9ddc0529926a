// The small platform layer around SDL's start and end, and the three
// folders of a run: the installation (read only), the home folder (options,
// logs, saves) and the cache folder (the prepared executable image).
#pragma once

#include <cstdint>
#include <string>

struct _SDL_GameController;

namespace velora::runtime {

// SDL_SetMainReady and SDL_Init of audio, video, game controllers and
// events; on failure `error` holds SDL's text.
bool application_initialize(std::string& error);
// Closes the game controller, quits SDL when it was started and marks the
// application as no longer running. Registered with atexit by main.
void application_shutdown();
// False once the window was closed or Escape pressed.
bool application_running();
void application_request_quit();
// Running again, as in a fresh process; for tests that run one after another
// in one process.
void application_reset_for_tests();
// The game controller that the pad code opened, or null.
_SDL_GameController*& application_game_controller();

// Yields the thread when `ns` is 0 or less, else sleeps that long.
void platform_sleep_ns(std::int64_t ns);

// Fixes the retail root, the home folder and the cache folder from
// VLR_GAME_ROOT, --data= and --home=, and returns the home folder. Throws
// std::runtime_error with the failed step's text.
std::string application_home(int argc, char** argv);
std::string application_retail_root();
std::string application_cache();

}  // namespace velora::runtime
