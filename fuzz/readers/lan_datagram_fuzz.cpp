// One LAN datagram from the input through the in-memory back end into the
// network module's receive loop; the first byte chooses this copy's role,
// the sender and whether a session runs. Whatever the bytes, the datagram
// is read or dropped: no fault, the scratch stack given back.
#include <cstddef>
#include <cstdint>

#include "support/lan_datagram_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanDatagramHarness* harness = new velora::test_support::LanDatagramHarness();
    if (!harness->run(data, size)) __builtin_trap();
    return 0;
}
