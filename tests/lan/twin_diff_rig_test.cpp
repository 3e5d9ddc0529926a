// The LAN differential rigs' refusal of a state a ruling names as no
// caller's where a body walks with no bound of its own: the rig decides from
// the ruling before it runs either twin, so that the fuzz targets compare in
// moments what they would otherwise wait on for hours.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "support/lan_twin_rulings.h"
#include "support/network_twin_cases.h"
#include "support/twin_diff_rig.h"

namespace {

using velora::test_support::TwinBytes;
using velora::test_support::TwinCase;
using velora::test_support::TwinDiffRig;
using velora::test_support::twin;

// A mission stage's score (0x4E9FD0) reads its category count at 0x5CE954
// plus four times the position, fifteen positions of the table: a position
// past them whose count word lies in the scratch block, holding the most a
// word holds, which the translation would loop on some four thousand
// million times; and a position in the table, which both twins run and
// agree on.
TEST(TwinDiffRig, RunsNeitherTwinOverAStagePastTheTable) {
    TwinDiffRig rig;
    constexpr std::uint32_t kCounts = 0x5CE954, kCountAt = 0x40;
    const std::uint32_t past = (rig.base() + kCountAt - kCounts) / 4;
    ASSERT_EQ(kCounts + 4 * past, rig.base() + kCountAt) << "the count word is the scratch block's";
    struct Case {
        const char* name;
        std::uint32_t position;
        bool run;
    };
    for (const Case& c : {Case{"the table's last position", 14, true}, Case{"the first past it", 15, false},
                          Case{"a count word of the scratch block", past, false}}) {
        SCOPED_TRACE(c.name);
        TwinCase stage{"a stage score", 0x4E9FD0, 0, {c.position, 12, 0}, {}, {}, 0, 0xFFFFFFFF, 0, {}};
        stage.placed.push_back(TwinBytes::words(twin(kCountAt), {0xFFFFFFFFu}));
        const std::uint32_t words[] = {c.position, 12, 0};
        const bool ruled = (velora::test_support::lan_twin_ruled({0x4E9FD0, 0, words, 3, nullptr}) &
                            velora::test_support::kTwinRuledUnrun) != 0;
        EXPECT_EQ(ruled, !c.run);
        const std::size_t before = rig.unrun();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(rig.compare(stage, rig.lay(stage, nullptr, 0)), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(rig.unrun() - before, c.run ? 0u : 1u);
    }
}

}  // namespace
