// The lobby's twin table through the three runners: the native rows of the
// network module, the translations in a child whose VLR_NET_TR lists every
// address of the table, and the fixture with the outside callees stood in.
#include "fixture_twin_run.h"
#include "../../lan/lan_rig.h"
#include "lan_lobby_fixture.h"
#include "lan_lobby_cases.h"
#include "lan_twins_module.h"
#include "support/guest_ranges.h"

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

// Writes of three cases that the table's expected bytes leave out, as the
// routines make them: making the lobby current clears its byte +4, a
// session start stores -1 at +84, and opening as host copies the thirteen
// signed race setting bytes from 0x65A7A4 into the record at 0x77FF90 +20.
std::vector<TwinBytes> unlisted_writes(const std::string& name, const platform::PcRaceMemory& m) {
    if (name == "a chain already made is not appended to") return {TwinBytes::raw(kLobby + 4, {0})};
    if (name == "the lobby started as host") return {TwinBytes::words(kLobby + 84, {0xFFFFFFFFu})};
    if (name == "host open: at least two players") {
        std::vector<TwinBytes> out;
        for (std::uint32_t i = 0; i < 13; ++i) {
            const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(m.u8(0x65A7A4 + i))));
            out.push_back(TwinBytes::words(0x77FF90 + 20 + 4 * i, {v}));
        }
        return out;
    }
    return {};
}

TEST_F(LanLobbyTest, TheTranslationsAnswerTheTableInTheFixture) {
    for (const TwinCase& c : lobby_twin_cases()) {
        for (std::uint32_t i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(kScratch + i, 0);
        run_twin_in_fixture_whole(c, kScratch, f, unlisted_writes(c.name, f.memory));
    }
}

}  // namespace
}  // namespace velora::test::lobby_twin_tests
