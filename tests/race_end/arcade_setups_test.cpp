// The arcade flow's set-ups and leave as the game's routine tables reach
// them under the race end: translated in the bulk set, their callees
// answered by the race end's own rows (the race selection word among them),
// over the arcade flow block the race end keeps.
#include <gtest/gtest.h>

#include "bridge/bytes.h"
#include "race_end_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::RaceEndFixture;
using u32 = std::uint32_t;

struct ArcadeSetups : RaceEndFixture {
    u32 flow(u32 address) { return Bytes::load32(end().block_842820.data() + (address - 0x842820)); }
    void put_flow(u32 address, u32 v) { Bytes::store32(end().block_842820.data() + (address - 0x842820), v); }
    bool enter(u32 callback) {
        testing::internal::CaptureStderr();
        const bool taken = native_race_end_mode(context, 2, callback, NativeModePhase::enter);
        testing::internal::GetCapturedStderr();
        return taken;
    }
};

// The set-ups run translated with every callee before the race area's
// course table set-up answered by the race end's rows, the race selection
// word among them; that set-up (0x4EFB50) has no answer under this runner
// yet, and the run latches there.
TEST_F(ArcadeSetups, SetUpsRunTranslatedUpToTheCourseTableSetUp) {
    for (const u32 callback : {0x4B7450u, 0x4B7380u}) {
        SCOPED_TRACE(callback);
        end().fault_latched = false;
        Bytes::store32(end().block_83dae0.data() + 0x14, 4);  // the race selection word 0x83DAF4
        put_flow(0x842840, 9);
        ASSERT_TRUE(enter(callback));
        EXPECT_TRUE(end().latched());
        EXPECT_EQ(end().fault_address, 0x4EFB50u);
        EXPECT_EQ(end().fault_text, "PC 4EFB50: race end: PC service not ported");
        EXPECT_EQ(flow(0x842840), 9u);  // flow state 0 comes after it
    }
}

TEST_F(ArcadeSetups, LeaveRunsTranslatedWithTheRaceEndsAnswers) {
    // The common animation's bank, its two scenes bound.
    ASSERT_TRUE(context.frontend.sprites.bind_timing(
        0x33, {FrontendSpriteTiming{10, 0, 101.0f, 51.0f, 0}, FrontendSpriteTiming{10, 0, 101.0f, 51.0f, 0}}));
    end();
    put_flow(0x842830, 0);
    put_flow(0x842820, 7);
    ASSERT_TRUE(enter(0x4B7660));
    ASSERT_FALSE(end().latched()) << std::hex << end().fault_address << " " << end().fault_text;
    EXPECT_EQ(flow(0x842830), 1u);
    EXPECT_EQ(flow(0x842820), 0u);
    EXPECT_EQ(Bytes::load32(end().block_842888.data()), 1u);  // common animation kind 1
    // Both common sprites made anew.
    EXPECT_LT(Bytes::load32(end().block_687774.data()), 1344u);
    EXPECT_LT(Bytes::load32(end().block_687774.data() + 4), 1344u);
}

}  // namespace
