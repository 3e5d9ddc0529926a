// The lobby's twin table through the three runners: the native rows of the
// network module, the translations in a child whose VLR_NET_TR lists every
// address of the table, and the fixture with the outside callees stood in.
#include "fixture_twin_run.h"
#include "../../lan/lan_rig.h"
#include "lan_lobby_fixture.h"
#include "lan_lobby_cases.h"
#include "lan_twins_module.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace velora::test::lobby_twin_tests {
namespace {

using namespace lobby_cases;

// Through the module's guarded entry point, on its own memory.
std::vector<std::string> run_on_module(bool translated) { return run_twins_on_module(lobby_twin_cases(), translated); }

TEST(LanLobbyTwins, TheNativeRowsAnswerTheTable) {
    for (const std::string& f : run_on_module(false)) ADD_FAILURE() << f;
}

TEST(LanLobbyChild, TheTranslationsAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    for (const std::string& f : run_on_module(true)) ADD_FAILURE() << f;
}

TEST(LanLobbyTwins, TheTranslationsAnswerTheTableInAChild) {
    const auto r = lan_test::child("LanLobbyChild.TheTranslationsAnswerTheTable", {"VLR_NET_TR=" + lobby_twin_addresses()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST_F(LanLobbyTest, TheTranslationsAnswerTheTableInTheFixture) {
    for (const TwinCase& c : lobby_twin_cases()) {
        for (std::uint32_t i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(kScratch + i, 0);
        f.calls.clear();
        run_twin_in_fixture(c, kScratch, f);
        std::vector<std::uint32_t> made;
        for (const PcRaceCall& p : f.calls) made.push_back(p.address);
        EXPECT_EQ(made, c.calls) << c.name;
    }
}

}  // namespace
}  // namespace velora::test::lobby_twin_tests
