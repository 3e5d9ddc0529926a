// The routine the session's service reaches that LAN play does not build
// yet reports itself as unported and answers 0; the table of the players
// recently met and the edited name's check run in the set, so neither is
// one of them.
#include "lan_rig.h"

#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

namespace lan_test {
namespace {

using velora::platform::PcRaceCall;

TEST(LanAnnounceHoles, TheUnbuiltRoutinesReportThemselves) {
    velora::platform::lan::State& s = started();
    struct Case {
        u32 address;
        const char* name;  // null: not a stand-in
        u32 ecx;
    };
    const Case cases[] = {
        {0x4920C0, "F_4920c0", 0x830D48},
        {0x454550, nullptr, 0x7DCBE0},
        {0x48F970, nullptr, 0x659930},
    };
    for (const Case& c : cases) {
        PcRaceCall call;
        call.address = c.address;
        call.ecx = c.ecx;
        u32 result = 0xFFFFFFFF;
        if (c.name == nullptr) {
            EXPECT_FALSE(velora::platform::lan::unbuilt_network_call(s, call, result)) << std::hex << c.address;
            continue;
        }
        const auto before = velora::driving::service_hole_count(c.name, "network-set translation");
        const auto diff = velora::test_support::GuestDiff::writable(s.memory);
        ASSERT_TRUE(velora::platform::lan::unbuilt_network_call(s, call, result)) << std::hex << c.address;
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites())) << c.name;  // it answers, and writes nothing
        EXPECT_EQ(result, 0u) << c.name;
        EXPECT_EQ(velora::driving::service_hole_count(c.name, "network-set translation"), before + 1) << c.name;
    }
}

}  // namespace
}  // namespace lan_test
