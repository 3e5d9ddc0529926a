// The LAN screens' and widgets' twin table, as the screens' differential
// target lays it but unperturbed: every case runs through its native row and
// the network set's translation over two copies of one state, and the two
// agree on the answer, the bytes written, the calls out and the draws, but
// for what a ruling names. The target perturbs these states; this runs each
// as the table holds it, so a translation that reads a neighbouring field
// of a record the table fills shows here without a fuzz run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../../lan/lan_rig.h"
#include "support/lan_screens_twin_cases.h"
#include "support/lan_screens_twin_rig.h"

namespace velora::test {
namespace {

using test_support::LanScreensTwinRig;
using test_support::TwinCase;

std::vector<TwinCase> g_cases;

void screens_table() {
    LanScreensTwinRig rig(+[](LanScreensTwinRig& r) { g_cases = test_support::lan_screens_twin_cases(r); });
    ASSERT_FALSE(g_cases.empty());
    for (const TwinCase& c : g_cases) {
        const LanScreensTwinRig::Laid laid = rig.lay(c, nullptr, 0);
        char routine[16];
        std::snprintf(routine, sizeof routine, "%06X", c.routine);
        EXPECT_EQ(rig.compare(c, laid), "") << routine << " \"" << c.name << "\"";
    }
}

// The native half is the native row only while VLR_NET_TR names nothing:
// under a list the table runs in a child that names none.
TEST(LanScreensTwins, TheNativeRowsAndTheTranslationsAnswerTheTableAlike) {
    if (platform::lan::parse_bypass(std::getenv("VLR_NET_TR")).empty()) {
        screens_table();
        return;
    }
    const auto r = lan_test::child("LanScreensTwinsChild.TheNativeRowsAndTheTranslationsAnswerTheTableAlike");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanScreensTwinsChild, TheNativeRowsAndTheTranslationsAnswerTheTableAlike) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    screens_table();
}

}  // namespace
}  // namespace velora::test
