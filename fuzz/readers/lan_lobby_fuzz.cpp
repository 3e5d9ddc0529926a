// One lobby datagram from the input through the in-memory back end into a
// hosting copy's receive loop or a searching copy's search step; the first
// byte chooses which. Whatever the bytes, the request is answered or
// dropped and a reply listed or dropped: no fault, the scratch stack given
// back, the host table within its 25 entries and its names terminated.
#include <cstddef>
#include <cstdint>

#include "support/lan_lobby_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanLobbyHarness* harness = new velora::test_support::LanLobbyHarness();
    if (!harness->run(data, size)) __builtin_trap();
    return 0;
}
