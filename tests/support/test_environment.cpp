// Every test process starts headless (no window, no sound device) and knows
// where the sources and the build live, whether ctest or a person runs it.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("VLR_SOURCE_DIR", VLR_TEST_SOURCE_DIR, 0);
        setenv("VLR_BINARY_DIR", VLR_TEST_BINARY_DIR, 0);
    }
};

const TestEnvironment environment;

}  // namespace
