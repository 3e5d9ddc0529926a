// A host's race settings record and the frontend choice bytes from outside
// bytes through the bulk set's copies of the network game option screen's
// value lists (the courses and the cars after them, the entries) and its
// labels: nothing faults, every list stays within its storage and its index
// within the list, and nothing but the screen and the texts is written.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/net_options_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::NetOptionsListsHarness* harness = new velora::test_support::NetOptionsListsHarness();
    if (!harness->run(data, size)) {
        std::fprintf(stderr, "net options: %s\n", harness->failure.c_str());
        __builtin_trap();
    }
    return 0;
}
