// A host's race settings record of arbitrary bytes through the bulk set's
// copies of a guest's rows sync, rows display and a LAN screen's labels
// refresh: nothing faults, and nothing but the screens, their heap and the
// option words is written.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/net_setup_record_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::NetSetupRecordHarness* harness = new velora::test_support::NetSetupRecordHarness();
    if (!harness->run(data, size)) {
        std::fprintf(stderr, "net setup: %s\n", harness->failure.c_str());
        __builtin_trap();
    }
    return 0;
}
