// The LAN finish of the own car through the race end's call hook row and the
// bulk set's body, one case table: the clocks stamped, the finish time fixed
// at the first call from the goal countdown and the race's frames, the
// finished byte. The race end's countdown step runs in the traffic module's
// network run, which needs a course world; the case table gives it one.
// Outside a LAN session the finish message of both goes to nobody.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "install/course_world.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "race_end/race_end_hook.h"
#include "race_end/race_end_runner.h"
#include "race_end_fixture.h"
#include "support/pack_writers_world.h"
#include "translated/bulk/bulk_set.h"
#include "support/translated_fixture.h"

namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;
namespace driving = velora::driving;
using velora::test_support::RaceEndFixture;
using velora::test_support::RecordingFallbacks;
using u32 = std::uint32_t;

constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kOwnIndex = 0x7DD138, kFrameCount = 0x4505D0;
constexpr u32 kTableBytes = 4 + 108 * 8;

struct Case {
    const char* what;
    u32 count, own, clock, frames;
    std::array<u32, 3> goals;
    u32 finish_before;
};

struct LanFinishTwins : RaceEndFixture {
    // A course world of one loaded lane with its transform: the traffic
    // module's network run lends its windows.
    void course_world() {
        using namespace velora::test_support;
        ColiPlan plan;
        plan.polygons.assign(1, flat_quad(0, 0, 0));
        plan.lengths.assign(1, 0);
        plan.primary_count = 1;
        const std::vector<std::uint8_t> block = write_coli0200(plan);
        std::string error;
        CourseWorldRuntime& world = context.game_mode.world;
        ASSERT_TRUE(world.admit_lane(0, block.data(), block.size(), CourseWorldSourceIdentity{}, &error)) << error;
        ASSERT_TRUE(world.set_transform(0, course_world_identity_transform(), &error)) << error;
        ASSERT_TRUE(world.query_ready());
    }
    // The table a case starts from: its count, goal stamps, the own entry's
    // section and earlier finish time, marks in the words the finish leaves.
    static std::vector<std::uint8_t> table_of(const Case& c) {
        std::vector<std::uint8_t> t(kTableBytes, 0);
        auto put = [&t](u32 at, u32 v) { driving::Bytes::store32(t.data() + at, v); };
        put(0, c.count);
        for (u32 i = 0; i < 8; ++i) {
            const u32 e = 4 + 108 * i;
            put(e + 4, 100 + i);
            put(e + 36, 0x11110000 + i);
            put(e + 64, 7 + i);
            if (i < 3) put(e + 56, c.goals[i]);
        }
        put(4 + 108 * c.own + 60, c.finish_before);
        return t;
    }

    // The race end's row over the context's table.
    std::vector<std::uint8_t> race_end(const Case& c, std::string& fault) {
        RecordingFallbacks fallbacks;
        fallbacks.manager[kFrameCount] = c.frames;
        const std::vector<std::uint8_t> t = table_of(c);
        std::copy(t.begin(), t.end(), context.race.car_world.car_block_7de418.begin());
        context.race.g_7dd138[0] = static_cast<std::uint8_t>(c.own);
        driving::Bytes::store32(context.race.g_7f1938.data(), c.clock);
        testing::internal::CaptureStderr();
        const bool ok = run([&](PcRaceContext& race) {
            PcRaceCall call;
            call.address = 0x457940;
            race.service(call);
        });
        testing::internal::GetCapturedStderr();
        if (!ok) {
            fault = end().fault_text;
            end().fault_latched = false;
        }
        const auto& b = context.race.car_world.car_block_7de418;
        return {b.begin(), b.begin() + kTableBytes};
    }

    // The bulk set's body over the same words.
    static std::vector<std::uint8_t> bulk(const Case& c, u32& frame_calls) {
        velora::test::TranslatedFixture f(bulk_functions, bulk_pops_table());
        f.block(0x7DE400, 0x400);
        f.block(0x7DD100, 0x100);
        f.block(0x7F1900, 0x100);
        f.block(0x7D6800, 0x100);  // no LAN session: the finish message goes to nobody
        f.stand_in(kFrameCount, 0, [&c](velora::test::TranslatedFixture&, const PcRaceCall&) { return c.frames; });
        f.write(kTable, table_of(c));
        f.put8(kOwnIndex, static_cast<std::uint8_t>(c.own));
        f.put32(kClock, c.clock);
        f.run(0x457940, 0, {});
        frame_calls = static_cast<u32>(f.calls_to(kFrameCount).size());
        return f.read(kTable, kTableBytes);
    }
};

TEST_F(LanFinishTwins, TheOwnFinishThroughTheRaceEndRowAndTheBulkBody) {
    course_world();
    // The network module set up, outside a LAN session: the finish message
    // of either body goes to nobody.
    ASSERT_TRUE(native_network_tick_454670(context)) << native_network_stats().last_fault;
    ASSERT_EQ(native_network_u32(0x7D68AC), 0u);
    const Case cases[] = {
        {"no goal stamp: the frames alone", 3, 0, 400, 5000, {0, 0, 0}, 0},
        {"the earliest goal stamp counts down", 3, 1, 400, 5000, {500, 300, 0}, 0},
        {"a countdown run out below 0", 3, 2, 1000, 5000, {0, 300, 0}, 0},
        {"the first finish time kept", 3, 1, 400, 5000, {500, 300, 0}, 77},
        {"an empty table: no countdown", 0, 0, 400, 6000, {500, 300, 0}, 0},
        {"entries past the count are not looked at", 1, 0, 400, 6000, {0, 300, 0}, 0},
        {"the frames wrap with the countdown", 3, 0, 400, 0xFFFFFFF0u, {0, 500, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fault;
        const std::vector<std::uint8_t> native = race_end(c, fault);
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

}  // namespace VLR_UNITY_ID
}  // namespace
