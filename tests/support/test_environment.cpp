// Every test process starts headless (no window, no sound device), knows
// where the sources and the build live, whether ctest or a person runs it,
// and runs translated routines with their test-time checks.
#include <cstdlib>

#include "bridge/translation_kit.h"

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("VLR_SOURCE_DIR", VLR_TEST_SOURCE_DIR, 0);
        setenv("VLR_BINARY_DIR", VLR_TEST_BINARY_DIR, 0);
        // Translated routines check on every return that the registers their
        // callers rely on came back unchanged.
        vlrx86::kit::check_preserved = true;
    }
};

const TestEnvironment environment;

}  // namespace
