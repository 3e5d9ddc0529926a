// The entry points' wrapper rule and the routines still answering as not
// served.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "hud/navi_pub.h"

namespace {

using namespace velora::platform;

// Drives navi_guarded through a table of map and earlier-fault combinations, checking its result,
// whether the body ran and the two fault words left in the services. A last call checks that an
// unrelated exception is not swallowed.
TEST(NaviWrapper, NullMapUnmappedWordsAndEarlierFaults) {
    struct Case {
        const char* what;
        bool map;
        std::uint32_t earlier;
        bool ok;
        // Expected fault words after the call; `earlier` is what `missing` holds before it.
        std::uint32_t missing, unmapped;
    };
    const Case cases[] = {
        {"no map: false, fault words untouched", false, 0, false, 0, 0},
        {"no map with an earlier fault", false, 0x45A2D6, false, 0x45A2D6, 0},
        {"unmapped read", true, 0, false, kNaviUnmapped, 0x123450},
        {"unmapped read keeps an earlier fault", true, 0x45A2D6, false, 0x45A2D6, 0x123450},
    };
    for (const Case& c : cases) {
        PcRaceMemory memory;
        NaviPubServices s;
        s.memory = c.map ? &memory : nullptr;
        s.missing = c.earlier;
        bool ran = false;
        EXPECT_EQ(navi_guarded(s,
                               [&] {
                                   ran = true;
                                   // Nothing is mapped into this fresh memory, so the read itself
                                   // faults and the comparison never decides the result.
                                   return memory.u32(0x123450) == 0;
                               }),
                  c.ok)
            << c.what;
        EXPECT_EQ(ran, c.map) << c.what;
        EXPECT_EQ(s.missing, c.missing) << c.what;
        // Recorded even when `missing` keeps an earlier fault: the last row ends with 0x45A2D6 and
        // 0x123450.
        EXPECT_EQ(s.unmapped, c.unmapped) << c.what;
    }
    // Other exceptions pass to the caller.
    PcRaceMemory memory;
    NaviPubServices s;
    s.memory = &memory;
    EXPECT_THROW(navi_guarded(s, []() -> bool { throw std::logic_error("x"); }), std::logic_error);
    EXPECT_EQ(s.missing, 0u);
}

}  // namespace
