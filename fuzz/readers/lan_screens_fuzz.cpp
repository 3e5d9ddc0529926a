// Host records and player records of arbitrary bytes through a few frames
// of the host list (fill, settings, label refresh, draw) and of the host
// room (fill, rows, draw), native or, as the flags byte chooses, as the
// network set's translations, then the guest room's frames and the wait and
// error screens' controls as the network set's translations over the
// input's players, lobby state, event bytes, pad and error code, on the
// default synthetic image. Whatever the bytes: nothing raised (a setting
// that names no text, a picture the frontend refuses, an error text with
// conversions; a translation may only meet a guest address outside guest
// memory), the scratch stack given back.
#include <cstddef>
#include <cstdio>
#include <cstdint>

#include "support/lan_screen_harness.h"
#include "support/synthetic_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanScreenHarness* harness = [] {
        velora::test_support::ensure_default_synthetic_image();
        return new velora::test_support::LanScreenHarness();
    }();
    if (!harness->run(data, size)) {
        std::fprintf(stderr, "lan screens: %s\n", harness->failure.c_str());
        __builtin_trap();
    }
    return 0;
}
