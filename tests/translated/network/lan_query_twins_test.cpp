// The LAN query object's twin table through the three runners: the native
// rows of the network module, the translations in a child whose VLR_NET_TR
// lists every address of the table, and the fixture; and the constructor's
// bytes beside the module's own construction of the object.
#include <optional>

#include "../../lan/lan_rig.h"
#include "fixture_twin_run.h"
#include "support/guest_ranges.h"
#include "lan_query_cases.h"
#include "lan_query_fixture.h"
#include "lan_twins_module.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace velora::test::lan_query_twin_tests {
namespace {

using namespace lan_query_cases;
using lan_query_fixture::QueryTest;

std::vector<std::string> run_on_module(bool translated) { return run_twins_on_module(query_twin_cases(), translated); }

TEST(LanQueryTwins, TheNativeRowsAnswerTheTable) {
    for (const std::string& f : run_on_module(false)) ADD_FAILURE() << f;
}

TEST(LanQueryChild, TheTranslationsAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    for (const std::string& f : run_on_module(true)) ADD_FAILURE() << f;
}

TEST(LanQueryTwins, TheTranslationsAnswerTheTableInAChild) {
    const auto r = lan_test::child("LanQueryChild.TheTranslationsAnswerTheTable", {"VLR_NET_TR=" + query_twin_addresses()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

class LanQueryTwinFixture : public QueryTest {};

// A write of one case that the table's expected bytes leave out, as the
// settings copy makes it: the record's +0 and +4 from the signed bytes at
// 0x65A7B1 and 0x65A7B2, which the case before states.
std::vector<test_support::TwinBytes> unlisted_writes(const std::string& name) {
    if (name == "settings: a 20-character room keeps 16 and no NUL")
        return {test_support::TwinBytes::words(lan_query_cases::kSettings, {0xFFFFFFFE, 3})};
    return {};
}

TEST_F(LanQueryTwinFixture, TheTranslationsAnswerTheTableInTheFixture) {
    for (const TwinCase& c : query_twin_cases()) {
        for (std::uint32_t i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(kNetObjects + i, 0);
        run_twin_in_fixture_whole(c, kNetObjects, f, unlisted_writes(c.name));
    }
}

// The module builds the object natively at its first tick; the translated
// constructor leaves the same bytes.
TEST_F(LanQueryTwinFixture, TheConstructorLeavesTheModulesBytes) {
    platform::lan::State& s = lan_test::started();
    std::vector<std::uint8_t> native(5864);
    for (std::uint32_t i = 0; i < native.size(); ++i) native[i] = s.memory.u8(0x988F40 + i);
    f.write(0x988F40, std::vector<std::uint8_t>(5864, 0));
    f.run(0x433AD0, 0, {0x988F40});
    EXPECT_EQ(f.read(0x988F40, 5864), native);
}

// The leave with no session and bit 0 clear: the game session made current
// with a plain store, nothing selected, and its slot 4 asked with (-1, 0).
TEST_F(LanQueryTwinFixture, LeaveWithoutSessionMakesTheGameSessionCurrent) {
    f.put32(lan_query_fixture::kCurrent, 0);
    f.put32(lan_query_fixture::kSelected, 3);
    f.put32(lan_query_fixture::kHostCount, 0);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x434E00, 0, {});
    EXPECT_EQ(r.removed, 0u);
    // The current session and the selection: nothing else, no listener
    // chained onto the game session.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(lan_query_fixture::kCurrent, lan_query_fixture::kGameSession)
                               .u32(lan_query_fixture::kSelected, 0xFFFFFFFFu)));
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].first, 4u);
    EXPECT_EQ(slots[0].second, (std::vector<std::uint32_t>{lan_query_fixture::kGameSession, 0xFFFFFFFF, 0}));
    EXPECT_EQ(f.u32(lan_query_fixture::kGameSession + 12), 0u) << "no listener chained onto the game session";
    // The menu's answer for action 1 is slot 4's.
    slots.clear();
    f.put32(lan_query_fixture::kSelected, 0xFFFFFFFF);
    EXPECT_EQ(f.run(0x454180, 0, {1, 0}).eax, 0x4444u);
    EXPECT_EQ(slots.size(), 1u);
}

// The tick's listener walk over a chain the test builds: the game session
// current with the query object its one listener, whose class's slot 2 is
// the query machine. Without a library context only its time-out counts.
TEST(LanQueryTwins, TheTicksListenerWalkRunsTheMachine) {
    platform::lan::State& s = lan_test::started();
    s.memory.put32(0x7D68AC, 0x98A650);
    s.memory.put32(0x98A650 + 12, 0x988F40);
    s.memory.put32(0x988F40 + 16, 0);
    s.memory.put32(0x98A6FC, 0);
    s.memory.put32(0x988F40 + 4, 1);
    s.memory.put32(0x988F40 + 0x16DC, 1201);
    EXPECT_TRUE(platform::native_network_tick_454670(lan_test::context())) << platform::native_network_stats().last_fault;
    EXPECT_EQ(s.memory.u32(0x988F40 + 0x16DC), 1202u);
    EXPECT_EQ(s.memory.u32(0x988F40 + 4), 2u);
    EXPECT_EQ(s.memory.u32(0x988F40 + 8), 33u);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

// The native leave's same case: the store, not the lobby's listeners.
TEST(LanQueryTwins, NativeLeaveStoresTheGameSession) {
    platform::lan::State& s = lan_test::started();
    s.memory.put32(0x7D68AC, 0);
    s.memory.put32(0x659944, 0);
    s.memory.put32(0x659930, 0);
    const std::uint32_t chain = s.memory.u32(0x98A650 + 12);
    std::uint32_t out = 0;
    platform::native_network_invoke(lan_test::context(), 0x434E00, 0, nullptr, 0, out);
    EXPECT_EQ(s.memory.u32(0x7D68AC), 0x98A650u);
    EXPECT_EQ(s.memory.u32(0x659934), 0xFFFFFFFFu);
    EXPECT_EQ(s.memory.u32(0x98A650 + 12), chain);
}

// The leave and the menu action are ruled where a class table slot they
// call names a stand-in that reads more words than the call hands it (the
// leave's session slot 1 with one, the menu's session slot 4 with two and
// the join object's slot 3 with none), and only there.
TEST(LanTwinRulings, AQuerySlotNamingARoutineOfMoreWordsThanItsCallIsRuled) {
    platform::lan::State& s = lan_test::started();
    platform::PcRaceMemory& m = s.memory;
    const std::uint32_t session = s.heap->alloc(16), join = s.heap->alloc(16), table = s.heap->alloc(32);
    const std::uint32_t kept_session = m.u32(kCurrent), kept_join = m.u32(kJoinTarget);
    m.put32(session, table);
    m.put32(join, table);
    m.put32(kCurrent, session);
    m.put32(kJoinTarget, join);
    const struct {
        std::uint32_t routine, slot, stand_in;
        bool ruled;
    } rows[] = {
        {0x434E00, 1, 0x4306D0, false}, {0x434E00, 1, 0x491860, true},  {0x434E00, 1, 0x48F900, false},
        {0x434E00, 4, 0x491860, false}, {0x454180, 4, 0x491860, false}, {0x454180, 3, 0x48F900, false},
        {0x454180, 3, 0x4306D0, true},  {0x454180, 3, 0x491860, true},  {0x454180, 1, 0x491860, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.routine << " slot " << row.slot << " " << row.stand_in);
        for (std::uint32_t k = 0; k < 8; ++k) m.put32(table + 4 * k, 0);
        m.put32(table + 4 * row.slot, row.stand_in);
        const std::uint32_t args[] = {1, 0};
        const unsigned what = test_support::lan_twin_ruled({row.routine, 0, args, 2, &m});
        EXPECT_EQ((what & test_support::kTwinRuledRefusal) != 0, row.ruled);
    }
    // A session without its table, and no session, call nothing.
    m.put32(table + 4, 0x491860);
    m.put32(session, 0);
    EXPECT_EQ(test_support::lan_twin_ruled({0x434E00, 0, nullptr, 0, &m}), 0u);
    m.put32(kCurrent, 0);
    EXPECT_EQ(test_support::lan_twin_ruled({0x434E00, 0, nullptr, 0, &m}), 0u);
    m.put32(kCurrent, kept_session);
    m.put32(kJoinTarget, kept_join);
}

}  // namespace
}  // namespace velora::test::lan_query_twin_tests
