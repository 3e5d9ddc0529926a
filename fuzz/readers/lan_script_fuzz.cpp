// A script of datagrams from several sources into a hosting copy's receive
// loop: each datagram's work is bounded (what the copy sends for it), and
// the player table holds at most one record a source, each where its
// datagrams came from; no fault, the scratch stack given back.
#include <cstddef>
#include <cstdint>

#include "support/lan_script_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanScriptHarness* harness = new velora::test_support::LanScriptHarness();
    if (!harness->run(data, size)) __builtin_trap();
    return 0;
}
