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

// A call recorded from a flow meets none of the fixture's host objects:
// each list and menu its native run meets is set up again over the laid
// record, holding its copy of the table the record names, as the flow's
// object took it at the list's set-up. Laid so, the list and menu draws
// (markers and sprite rows read from that copy) answer as the translations
// do, which read the table itself; made anew with no copy, the native draw
// refuses the first marker it looks up.
void recorded_draws() {
    LanScreensTwinRig rig(+[](LanScreensTwinRig& r) { g_cases = test_support::lan_screens_twin_cases(r); });
    std::size_t drawn = 0;
    for (const TwinCase& c : g_cases) {
        if (c.routine != 0x48DDA0 && c.routine != 0x4ED3E0) continue;
        ++drawn;
        const LanScreensTwinRig::Laid laid = rig.lay(c, nullptr, 0);
        char routine[16];
        std::snprintf(routine, sizeof routine, "%06X", c.routine);
        EXPECT_EQ(rig.compare(c, laid, true), "") << routine << " \"" << c.name << "\"";
        // The list's copy is the table its record names: the ruling of a
        // copy that differs does not hold.
        for (const test_support::ScreensTwinRuling* r : rig.rulings_held(c, laid, true))
            EXPECT_NE(r->applies, &test_support::lan_screens_twin_rulings_detail::tables_differ_for_rows_shown)
                << routine << " \"" << c.name << "\"";
    }
    EXPECT_GE(drawn, 4u);
}

TEST(LanScreensTwins, ARecordedListDrawMeetsItsListSetUpOverTheTableItsRecordNames) {
    if (platform::lan::parse_bypass(std::getenv("VLR_NET_TR")).empty()) {
        recorded_draws();
        return;
    }
    const auto r = lan_test::child("LanScreensTwinsChild.ARecordedListDrawMeetsItsListSetUpOverTheTableItsRecordNames");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanScreensTwinsChild, ARecordedListDrawMeetsItsListSetUpOverTheTableItsRecordNames) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    recorded_draws();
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
