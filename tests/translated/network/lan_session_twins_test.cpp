// The LAN game session's twin table through the three runners: the native
// rows of the network module, the translations in a child whose VLR_NET_TR
// lists every address of the table, and the fixture with the outside
// callees stood in.
#include <optional>

#include "../../lan/lan_rig.h"
#include "fixture_twin_run.h"
#include "lan_session_cases.h"
#include "lan_session_fixture.h"
#include "lan_twins_module.h"
#include "support/guest_ranges.h"

namespace velora::test::lan_session_twin_tests {
namespace {

using namespace lan_session_cases;
using lan_session_fixture::kReceiveImport;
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

// The frontend's three choice readers answer their byte in AL over a busy
// upper EAX, so that only AL may reach the slot; the random race draws from
// the fixture's own generator word.
class LanSessionTwinFixture : public LanSessionTest {
protected:
    std::uint32_t seed = 0;

    void SetUp() override {
        LanSessionTest::SetUp();
        f.module.rand_seed = &seed;
        f.block(0x655B50, 0x10);
        f.block(0x830370, 0x8);
        f.block(0x7F1930, 0x10);  // the LAN clock the race entries' liveness reads
        f.block(0x780258, 0x20);   // the game mode and race state words the rank reads
        f.block(0x7DF118, 0x200);  // the rank table
        f.block(0x85AFB8, 76 * 3);  // the interface table's first three entries
        f.block(0x84B7E0, 0x10);   // the missions' stage-record words
        f.block(0x7DCBE0, 0x560);  // the name slots and their count, which the names' marks read
        f.block(0x65B510, 0x20);   // the socket words a drained frame reads
        f.block(0x830BE0, 0x40);   // the frame counter and the link listener
        f.block(0x84B370, 0x40);   // the race set-up's option words and name
        // The C runtime's strncpy, which the set-up's name goes through: up
        // to the count, the source's bytes to its zero, zeros after.
        f.stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            bool ended = false;
            for (std::uint32_t i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                ended = ended || b == 0;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
        // The socket's receive import, which a drained frame asks until it
        // has nothing: it never has.
        f.image32(0x5961F8, {0, 0, kReceiveImport});
        f.stand_in(kReceiveImport, 24, [](TranslatedFixture&, const PcRaceCall&) { return 0xFFFFFFFFu; });
        f.image32(0x5CE954, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4});  // a stage's request categories
        const std::pair<std::uint32_t, std::uint32_t> readers[] = {
            {0x48B140, 0x655B59}, {0x48B160, 0x655B5A}, {0x48B180, 0x830374}};
        for (const auto& [routine, byte] : readers)
            f.stand_in(routine, 0, [byte = byte](TranslatedFixture& x, const PcRaceCall&) { return 0x5A00u | x.u8(byte); });
    }
};

// Writes of three cases that the table's expected bytes leave out, as the
// routines make them: a message queued to a player leaves its writer's
// position behind the two-byte head and marks the player (+1988 = 2, as
// the start question's case states for the host), and a guest's fresh
// answer stores its ask counter as the newest answered.
std::vector<test_support::TwinBytes> unlisted_writes(const std::string& name) {
    using test_support::TwinBytes;
    if (name == "the start question queued to the host") return {TwinBytes::words(kPlayer + 664 + 16, {2})};
    if (name == "averages truncate toward zero") return {TwinBytes::words(0x850B28, {108})};
    if (name == "the host answers an ask of its race") return {TwinBytes::words(kOther + 1988, {2})};
    return {};
}

TEST_F(LanSessionTwinFixture, TheTranslationsAnswerTheTableInTheFixture) {
    for (const TwinCase& c : lan_session_twin_cases()) {
        for (std::uint32_t i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(kNetObjects + i, 0);
        run_twin_in_fixture_whole(c, kNetObjects, f, unlisted_writes(c.name));
    }
}

}  // namespace
}  // namespace velora::test::lan_session_twin_tests
