// The race choice screen over a published settings record, frontend flag
// bytes and licence unlock bits of arbitrary bytes, stepped by the input's
// pad buttons (open, moves, value steps, commit, display, leave), then the
// error dialog opened over the input's network error code, drawn and
// destroyed: on the network module over the default synthetic image.
// Whatever the bytes: bounded work, no fault but a guest address outside
// guest memory, nothing written past a buffer (the sanitizers).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/lan_dialogs_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanDialogsHarness* harness = new velora::test_support::LanDialogsHarness();
    if (!harness->run(data, size)) {
        std::fprintf(stderr, "lan dialogs: %s\n", harness->failure.c_str());
        __builtin_trap();
    }
    return 0;
}
