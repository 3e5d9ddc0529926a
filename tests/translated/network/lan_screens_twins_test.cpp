// The LAN screens' and widgets' twin table, as the screens' differential
// target lays it but unperturbed: every case runs through its native row and
// the network set's translation over two copies of one state, and the two
// agree on the answer, the bytes written, the calls out and the draws, but
// for what a ruling names. The target perturbs these states; this runs each
// as the table holds it, so a translation that reads a neighbouring field
// of a record the table fills shows here without a fuzz run.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "support/lan_screens_twin_cases.h"
#include "support/lan_screens_twin_rig.h"

namespace velora::test {
namespace {

using test_support::LanScreensTwinRig;
using test_support::TwinCase;

std::vector<TwinCase> g_cases;

TEST(LanScreensTwins, TheNativeRowsAndTheTranslationsAnswerTheTableAlike) {
    LanScreensTwinRig rig(+[](LanScreensTwinRig& r) { g_cases = test_support::lan_screens_twin_cases(r); });
    ASSERT_FALSE(g_cases.empty());
    for (const TwinCase& c : g_cases) {
        const LanScreensTwinRig::Laid laid = rig.lay(c, nullptr, 0);
        char routine[16];
        std::snprintf(routine, sizeof routine, "%06X", c.routine);
        EXPECT_EQ(rig.compare(c, laid), "") << routine << " \"" << c.name << "\"";
    }
}

}  // namespace
}  // namespace velora::test
