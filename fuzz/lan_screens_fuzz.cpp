// Host records and player records of arbitrary bytes through a few frames
// of the host list (fill, settings, label refresh, draw) and of the host
// room (fill, rows, draw). Whatever the bytes: nothing raised (a setting
// that names no text, a picture the frontend refuses), the scratch stack
// given back.
#include <cstddef>
#include <cstdio>
#include <cstdint>

#include "support/lan_screen_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanScreenHarness* harness = new velora::test_support::LanScreenHarness();
    if (!harness->run(data, size)) {
        std::fprintf(stderr, "lan screens: %s\n", harness->failure.c_str());
        __builtin_trap();
    }
    return 0;
}
