// The ending's scene display: the two claimed addresses, the counters of
// drawn, failed and skipped displays, the draw list handed to the routine
// through the run's context word, a fault counted but never latched, and a
// list the renderer refuses.
#include <gtest/gtest.h>

#include <memory>

#include "race/race_end.h"
#include "race_end/race_end_runner.h"
#include "race_end/scene_display.h"
#include "race_end_fixture.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "render/recording_device.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

std::vector<PcVehicleDrawCall>* g_seen = nullptr;
u32 g_runs = 0;

void records_nothing(PcRaceContext& race) {
    g_seen = race.draws;
    ++g_runs;
}
void records_an_unknown_leaf(PcRaceContext& race) {
    PcVehicleDrawCall call;
    call.routine = 0x123456;
    race.draws->push_back(call);
}
void faults_with_an_address(PcRaceContext&) { throw EndUnported(0x44B8F0, "test fault"); }

struct SceneDisplay : velora::test_support::RaceEndFixture {
    velora::test_support::LoggingDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    RaceEndSceneRoutines saved = race_end_scene_routines();

    // The renderer reads the image's shader data: made once it is installed.
    void SetUp() override {
        RaceEndFixture::SetUp();
        renderer = std::make_unique<PcSceneRenderer>(device);
    }
    void TearDown() override { race_end_scene_routines() = saved; }
    bool display(u32 address) { return native_race_end_scene_display(context, *renderer, address); }
    struct Counts {
        u32 drawn, failed, address, skipped;
        bool operator==(const Counts&) const = default;
    };
    Counts counts() {
        return {end().scene_displays, end().scene_display_faults, end().scene_display_fault_address,
                end().scene_displays_skipped};
    }
};

TEST_F(SceneDisplay, OnlyTheTwoEndingRoutinesAreClaimed) {
    const Counts before = counts();
    for (u32 address : {0x4522D1u, 0x44B880u, 0u}) EXPECT_FALSE(display(address)) << std::hex << address;
    EXPECT_EQ(counts(), before);
}

TEST_F(SceneDisplay, AnEmptyListStillCountsAsDrawn) {
    race_end_scene_routines() = {&records_nothing, &records_nothing};
    g_runs = 0;
    EXPECT_TRUE(display(0x4522D0));
    EXPECT_TRUE(display(0x44B890));
    EXPECT_EQ(g_runs, 2u);
    EXPECT_NE(g_seen, nullptr);
    EXPECT_EQ(end().context_word, nullptr);
    EXPECT_EQ(counts(), (Counts{2, 0, 0, 0}));
}

TEST_F(SceneDisplay, FaultsAreCountedNotLatched) {
    // The ending routines themselves answer as unported: another kind.
    EXPECT_TRUE(display(0x4522D0));
    EXPECT_EQ(counts(), (Counts{0, 1, 0x4998C0, 0}));
    race_end_scene_routines().area_44b890 = &faults_with_an_address;
    EXPECT_TRUE(display(0x44B890));
    EXPECT_EQ(counts(), (Counts{0, 2, 0x44B8F0, 0}));
    EXPECT_FALSE(end().latched());
    EXPECT_EQ(end().context_word, nullptr);
    // A list the renderer refuses: counted, with its text.
    race_end_scene_routines().area_44b890 = &records_an_unknown_leaf;
    EXPECT_TRUE(display(0x44B890));
    EXPECT_EQ(end().scene_display_faults, 3u);
    EXPECT_EQ(end().scene_display_fault_text, "race draw list leaf 123456 not handled");
    EXPECT_FALSE(end().latched());
}

TEST_F(SceneDisplay, ALatchedModuleSkipsEveryDisplay) {
    race_end_scene_routines() = {&records_nothing, &records_nothing};
    g_runs = 0;
    testing::internal::CaptureStderr();
    race_end_latch(end(), 0x1000, "earlier");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(display(0x4522D0));
    EXPECT_TRUE(display(0x44B890));
    EXPECT_EQ(g_runs, 0u);
    EXPECT_EQ(counts(), (Counts{0, 0, 0, 2}));
}

}  // namespace
