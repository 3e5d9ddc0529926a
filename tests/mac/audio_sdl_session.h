// SDL started for one test under the dummy drivers. The test runner names
// the dummy video driver; the audio one is named here too, so that no test
// ever reaches for a sound card.
#pragma once

#include <SDL.h>

#include <cstdlib>

namespace velora::test {

struct SdlSession {
    bool ok;
    explicit SdlSession(Uint32 flags) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ok = SDL_Init(flags) == 0;
    }
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

}  // namespace velora::test
