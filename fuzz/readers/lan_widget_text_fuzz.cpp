// Outside bytes as a remote name (map, banned test, name check, a race
// setup record) or as a widget or label text (print, split, wrap, height,
// draw, marquee, the text as a format), through the network module's
// dispatch rows: no crash, bounded work, the scratch stack given back.
#include <cstddef>
#include <cstdint>

#include "support/lan_widget_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velora::test_support::LanWidgetHarness* harness = new velora::test_support::LanWidgetHarness();
    if (!harness->run(data, size)) __builtin_trap();
    return 0;
}
