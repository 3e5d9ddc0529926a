// One LAN race datagram from the input through the in-memory back end into
// the receive loop and every race handler (host and guest messages, joins,
// start packets and syncs, race states, clocks, marks and results), then
// the stored start packet applied and one start step; the first byte picks
// host or guest, lobby or race, the sender, and the native receive loop,
// the network set's translated one or its translated parse alone, or the
// bytes as one race control record through the bulk set's handler. Whatever
// the bytes: no fault, nothing written past the records, the scratch stack
// given back.
#include <cstddef>
#include <cstdio>
#include <cstdint>

#include "support/lan_race_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanRaceHarness* harness = new velora::test_support::LanRaceHarness();
    if (!harness->run(data, size)) {
        std::fprintf(stderr, "lan race: %s\n", harness->failure.c_str());
        __builtin_trap();
    }
    return 0;
}
