// The LAN session records' twin table through the three runners of the
// network module: the native rows, the network set's translations in a
// child whose VLR_NET_TR lists the table's addresses, and the fixture.
#include "../../lan/lan_rig.h"
#include "lan_records_runner.h"
#include "lan_twins_module.h"
#include "network_fixture.h"

namespace velora::test::lan_records_twin_tests {
namespace {

using namespace lan_records_cases;

TEST(LanRecordsTwins, TheNativeRowsAnswerTheTable) {
    for (const std::string& f : run_twins_on_module(with_native_rows(lan_records_twin_cases()), false))
        ADD_FAILURE() << f;
}

TEST(LanRecordsTwinsChild, TheTranslationsAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    for (const std::string& f : run_twins_on_module(with_native_rows(lan_records_twin_cases()), true))
        ADD_FAILURE() << f;
}

TEST(LanRecordsTwins, TheTranslationsAnswerTheTableInAChild) {
    const auto cases = with_native_rows(lan_records_twin_cases());
    const auto r = lan_test::child("LanRecordsTwinsChild.TheTranslationsAnswerTheTable",
                                   {"VLR_NET_TR=" + lan_records_twin_addresses(cases)});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanRecordsTwins, TheNetworkSetAnswersTheTableInTheFixture) {
    TranslatedFixture f{platform::network_functions, pops_with_output()};
    map_records(f);
    run_records_cases(f, lan_records_twin_cases());
}

}  // namespace
}  // namespace velora::test::lan_records_twin_tests
