// The LAN finish of the own car through the race end's call hook row and the
// bulk set's body, one case table: the clocks stamped, the finish time fixed
// at the first call from the goal countdown and the race's frames, the
// finished byte. The race end's countdown step runs in the traffic module's
// network run, which needs a course world; the case table gives it one.
// Outside a LAN session the finish message of both goes to nobody. A
// network module stopped at its faults ends the network play, not the
// finish: both go on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "race_end/race_end_hook.h"
#include "race_end_fixture.h"
#include "tests/race_end/lan_finish_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "support/guest_ranges.h"
#include "support/translated_fixture.h"

namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;
namespace driving = velora::driving;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RaceEndFixture;
using u32 = std::uint32_t;

namespace lf = velora::test_support::lan_finish;
using Finish = lf::Finish;

struct Case {
    const char* what;
    Finish finish;
    // The network module stopped at its faults: the finish goes on, the
    // same in both.
    bool stopped = false;
};

struct LanFinishTwins : RaceEndFixture {
    void course_world() {
        std::string error;
        ASSERT_TRUE(lf::course_world(context, error)) << error;
    }
    // The race end's row over the context's table.
    std::vector<std::uint8_t> race_end(const Finish& c, std::string& fault) {
        testing::internal::CaptureStderr();
        std::vector<std::uint8_t> table = lf::race_end(context, c, fault);
        testing::internal::GetCapturedStderr();
        return table;
    }
    // The bulk set's body over the same words.
    static std::vector<std::uint8_t> bulk(const Finish& c, u32& frame_calls) {
        velora::test::TranslatedFixture f(bulk_functions, bulk_pops_table());
        lf::bulk_blocks(f);
        f.stand_in(lf::kFrameCount, 0, [&c](velora::test::TranslatedFixture&, const PcRaceCall&) { return c.frames; });
        lf::bulk_lay(f, c);
        f.run(0x457940, 0, {});
        frame_calls = static_cast<u32>(f.calls_to(lf::kFrameCount).size());
        return f.read(lf::kTable, lf::kTableBytes);
    }
};

TEST_F(LanFinishTwins, TheOwnFinishThroughTheRaceEndRowAndTheBulkBody) {
    course_world();
    // The network module set up, outside a LAN session: the finish message
    // of either body goes to nobody.
    ASSERT_TRUE(native_network_tick_454670(context)) << native_network_stats().last_fault;
    ASSERT_EQ(native_network_u32(0x7D68AC), 0u);
    const Case cases[] = {
        {"no goal stamp: the frames alone", {3, 0, 400, 5000, {0, 0, 0}, 0}},
        {"the earliest goal stamp counts down", {3, 1, 400, 5000, {500, 300, 0}, 0}},
        {"a countdown run out below 0", {3, 2, 1000, 5000, {0, 300, 0}, 0}},
        {"the first finish time kept", {3, 1, 400, 5000, {500, 300, 0}, 77}},
        {"an empty table: no countdown", {0, 0, 400, 6000, {500, 300, 0}, 0}},
        {"entries past the count are not looked at", {1, 0, 400, 6000, {0, 300, 0}, 0}},
        {"the frames wrap with the countdown", {3, 0, 400, 0xFFFFFFF0u, {0, 500, 0}, 0}},
        {"the network module stopped", {3, 1, 400, 5000, {500, 300, 0}, 0}, true},
        {"the network module stopped, the first finish time kept", {3, 2, 400, 5000, {0, 300, 0}, 91}, true},
    };
    const u32 faults = native_network_stats().faults;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const Finish& c = row.finish;
        std::string fault;
        native_network_stats().faults = row.stopped ? lan::kFaultLimit : faults;
        ASSERT_EQ(native_network_mapped(), !row.stopped);
        const std::vector<std::uint8_t> native = race_end(c, fault);
        native_network_stats().faults = faults;
        EXPECT_EQ(fault, "");
        u32 frame_calls = 0;
        const std::vector<std::uint8_t> translated = bulk(c, frame_calls);
        EXPECT_EQ(frame_calls, 1u);
        EXPECT_EQ(native, translated);
        // What both leave: the own entry's three clocks, finished, the time.
        const u32 e = 4 + 108 * c.own;
        for (u32 o : {36u, 40u, 84u}) EXPECT_EQ(driving::Bytes::load32(native.data() + e + o), c.clock) << o;
        EXPECT_EQ(native[e + 88], 1u);
        u32 left = 0;
        for (u32 i = 0; i < c.count && i < 3; ++i)
            if (c.goals[i] != 0 && (left == 0 || c.goals[i] < left)) left = c.goals[i];
        const u32 countdown = left == 0 ? 0 : left - c.clock + 598;
        const u32 want = c.finish_before != 0 ? c.finish_before : countdown + c.frames;
        EXPECT_EQ(driving::Bytes::load32(native.data() + e + 60), want);
    }
}

// One finish's whole difference, stated for each twin, since both could
// make the same stray write: the own entry's three clocks, its finished
// byte and its finish time from the earliest goal stamp; nothing else in
// the table and, for the bulk body, nothing else in guest memory.
TEST_F(LanFinishTwins, AFinishStatesItsWholeDifferenceInEachTwin) {
    course_world();
    ASSERT_TRUE(native_network_tick_454670(context)) << native_network_stats().last_fault;
    const Finish c{3, 1, 400, 5000, {500, 300, 0}, 0};
    const u32 e = lf::kTable + 4 + lf::kEntryBytes * c.own;
    GuestWrites want;
    for (u32 o : {36u, 40u, 84u}) want.u32(e + o, c.clock);
    want.u8(e + 88, 1).u32(e + 60, 300 - c.clock + 598 + c.frames);

    // The race end's row: the table before it, then as it leaves it.
    std::vector<std::uint8_t> table = lf::table_of(c);
    const GuestDiff row(std::span<const std::uint8_t>(table), lf::kTable);
    std::string fault;
    const std::vector<std::uint8_t> native = race_end(c, fault);
    EXPECT_EQ(fault, "");
    ASSERT_EQ(native.size(), table.size());
    std::copy(native.begin(), native.end(), table.begin());
    EXPECT_TRUE(row.wrote(want));

    velora::test::TranslatedFixture f(bulk_functions, bulk_pops_table());
    lf::bulk_blocks(f);
    f.stand_in(lf::kFrameCount, 0, [&c](velora::test::TranslatedFixture&, const PcRaceCall&) { return c.frames; });
    lf::bulk_lay(f, c);
    const auto body = GuestDiff::writable(f.memory);
    f.run(0x457940, 0, {});
    EXPECT_TRUE(body.wrote(want));
}

}  // namespace VLR_UNITY_ID
}  // namespace
