// A host table of arbitrary bytes (the count the search left, 26 records,
// names without their end, settings that name no text) through the bulk
// set's hosts list: fill, settings read, label refresh and display, on the
// default synthetic image. Whatever the bytes: nothing raised, at most 25
// rows, every label ended inside its field, no module fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/lan_bulk_host_list_harness.h"
#include "support/synthetic_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanBulkHostListHarness* harness = [] {
        velora::test_support::ensure_default_synthetic_image();
        return new velora::test_support::LanBulkHostListHarness();
    }();
    if (!harness->run(data, size)) {
        std::fprintf(stderr, "bulk host list: %s\n", harness->failure.c_str());
        __builtin_trap();
    }
    return 0;
}
