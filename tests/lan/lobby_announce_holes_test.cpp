// The routines the host's announcement, the session search and the static
// initialisers reach that LAN play does not build yet: each reports itself
// as unported and hands its object back.
#include "lan_rig.h"

#include "runtime/service_hole.h"

namespace lan_test {
namespace {

using velora::platform::PcRaceCall;

TEST(LanAnnounceHoles, ConstructorsAndThePlayerResetReportThemselves) {
    velora::platform::lan::State& s = started();
    struct Case {
        u32 address;
        const char* name;
        enum { ecx, esi, stack } passed;
    };
    const Case cases[] = {
        {0x454550, "F_454550", Case::ecx},
    };
    for (const Case& c : cases) {
        PcRaceCall call;
        call.address = c.address;
        call.ecx = c.passed == Case::ecx ? 0x7D6958 : 0;
        call.esi = c.passed == Case::esi ? 0x98A650 : 0;
        call.args[0] = c.passed == Case::stack ? 0x98A708 : 0;
        call.count = c.passed == Case::stack ? 1 : 0;
        const auto before = velora::driving::service_hole_count(c.name, "network-set translation");
        u32 result = 0;
        ASSERT_TRUE(velora::platform::lan::unbuilt_network_call(s, call, result)) << std::hex << c.address;
        EXPECT_EQ(result, c.passed == Case::ecx ? 0x7D6958u : c.passed == Case::esi ? 0x98A650u : 0x98A708u);
        EXPECT_EQ(velora::driving::service_hole_count(c.name, "network-set translation"), before + 1) << c.name;
    }
}

}  // namespace
}  // namespace lan_test
