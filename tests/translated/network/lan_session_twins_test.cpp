// The LAN game session's twin table through the three runners: the native
// rows of the network module, the translations in a child whose VLR_NET_TR
// lists every address of the table, and the fixture with the outside
// callees stood in.
#include "../../lan/lan_rig.h"
#include "lan_session_cases.h"
#include "lan_session_fixture.h"
#include "lan_twins_module.h"

namespace velora::test::lan_session_twin_tests {
namespace {

using namespace lan_session_cases;
using lan_session_fixture::LanSessionTest;

std::vector<std::string> run_on_module(bool translated) { return run_twins_on_module(lan_session_twin_cases(), translated); }

TEST(LanSessionTwins, TheNativeRowsAnswerTheTable) {
    for (const std::string& f : run_on_module(false)) ADD_FAILURE() << f;
}

TEST(LanSessionTwinsChild, TheTranslationsAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    for (const std::string& f : run_on_module(true)) ADD_FAILURE() << f;
}

TEST(LanSessionTwins, TheTranslationsAnswerTheTableInAChild) {
    const auto r = lan_test::child("LanSessionTwinsChild.TheTranslationsAnswerTheTable",
                                   {"VLR_NET_TR=" + lan_session_twin_addresses()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

class LanSessionTwinFixture : public LanSessionTest {};

TEST_F(LanSessionTwinFixture, TheTranslationsAnswerTheTableInTheFixture) {
    for (const TwinCase& c : lan_session_twin_cases()) {
        for (std::uint32_t i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(kNetObjects + i, 0);
        f.calls.clear();
        std::vector<std::string> faults;
        TranslatedFixture::Result result;
        auto call = [&](std::uint32_t routine, std::uint32_t self, const std::vector<std::uint32_t>& args, std::uint32_t& out) {
            result = f.run(routine, self, args);
            out = result.eax;
            return true;
        };
        test_support::run_twin_case(c, kNetObjects, f.memory, call, true, faults);
        for (const std::string& text : faults) ADD_FAILURE() << text;
        EXPECT_EQ(result.removed, c.popped) << c.name;
        std::vector<std::uint32_t> made;
        for (const PcRaceCall& p : f.calls) made.push_back(p.address);
        EXPECT_EQ(made, c.calls) << c.name;
    }
}

}  // namespace
}  // namespace velora::test::lan_session_twin_tests
