// A host's race settings record of arbitrary bytes through a guest's LAN
// race settings screen (rows build, rows sync each frame, display), and
// menus from the input through the list routines: nothing raised by the
// screen, and every list routine comes back.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/lan_settings_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanSettingsHarness* harness = new velora::test_support::LanSettingsHarness();
    if (!harness->run(data, size)) {
        std::fprintf(stderr, "lan settings: %s\n", harness->failure.c_str());
        __builtin_trap();
    }
    return 0;
}
