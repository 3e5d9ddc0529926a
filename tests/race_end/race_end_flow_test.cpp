// Whole roads after a race through the runtime's mode control, with the
// race end's native modes over a scripted race manager, bound sprite banks
// ticked between frames and the race input: a single-player race from the
// goal (19) through modes 33, 34, 35 and 28 to the course-loading mode 32,
// with the licence's miles, frames and goal bits and a record insert; the
// return with a due reward through mode 36, alone and on the same road
// from the goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "bridge/bytes.h"
#include "hud/race_hud_runtime.h"
#include "race/race_hud_sprites.h"
#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race_end/goal_camera.h"
#include "race_end_fixture.h"
#include "runtime/mode_control.h"
#include "support/synthetic_game.h"

namespace {

using namespace velora::platform;
using velora::test_support::RaceEndFixture;
using velora::test_support::RecordingFallbacks;
using u32 = std::uint32_t;

constexpr u32 kEmpty = 0x49A650;

struct RaceEndFlow : RaceEndFixture {
    RecordingFallbacks fb;
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    velora::test_support::SyntheticInstall files;
    velora::test_support::TempDir cache{"vlr-race-end-flow-"};
    RetailAssetStore store;
    std::vector<u32> visited;
    u32 stopped = 0xFFFFFFFF;  // the mode whose phase could not run

    void SetUp() override {
        install([](velora::test_support::SyntheticImage& image) {
            image.put32(kScriptTable + 4 * 3, 0x651758);
            image.put32(0x651758, 30);
            image.put32(0x651758 + 36, 1);
            image.put32(0x651758 + kScriptRecordBytes, 31);
            image.put32(0x651758 + kScriptRecordBytes + 36, 0x8000);
            // Reward 2: one sprite of bank 0x42, no animated one.
            for (u32 offset = 0; offset < 72; offset += 4) image.put32(0x5C1E58 + 72 * 2 + offset, 0xFFFFFFFF);
            image.put32(0x5C1E58 + 72 * 2, 0x420000);
        });
        RaceEndFixture::SetUp();
        native_race_area(context);
        PcRaceMemory& area = native_race_area_memory(context);
        area.put32(0x7D3188, 0x7D3190);
        area.put32(0x7D3190 + 36, 0xFFFFFFFF);
        area.put32(0x7D3190 + 40, 0xFFFFFFFF);
        fb.manager = {{0x451180, 83000}, {0x450320, 3}, {0x450380, 0}, {0x44DC50, 0}, {0x4505D0, 4000},
                      {0x44FF10, 0}, {0x450240, 2},  {0x450230, 0}, {0x451350, 0}, {0x4505A0, 0}};
        context.frontend.event.race_variant = 1;
        context.words.game_byte_43f870 = 1;
        end().game.selection = 0;
        context.frontend.profiles.active[0] = 'Z';
        profile().put32(268, 1000);
        velora::driving::Bytes(context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size()).put32(3704, 600);
        // The synthetic game's installation: its sprite banks and its miles
        // file, whose tables the first entry of mode 32 loaded.
        velora::test_support::write_synthetic_game(files.root(), cache.path());
        std::string error;
        ASSERT_TRUE(retail_asset_store_open(store, files.root(), &error)) << error;
        context.frontend.retail_store = &store;
        native_race_end_miles_init(context);
        ASSERT_FALSE(end().latched()) << end().fault_text;
        // The sprite banks of the boards and pictures: two frames each.
        for (u32 bank : {0x2Bu, 0x33u, 0x42u, 0x48u})
            ASSERT_TRUE(context.frontend.sprites.bind_timing(bank, std::vector<FrontendSpriteTiming>(128, {2, 0, 64, 64, 0})));
        auto& table = context.mode_table;
        table[19] = {0, 0x49C9C0, 0x49CC50, 0x49CFD0};
        table[33] = {0, 0x49D4A0, 0x49D850, kEmpty};
        table[34] = {0, 0x49B470, 0x49B570, 0x49B7C0};
        table[35] = {0, 0x49B7E0, 0x49D9C0, 0x49DAE0};
        table[28] = {0, 0x49B170, 0x49AF90, kEmpty};
        table[36] = {0, 0x4981A0, 0x4981F0, 0x4983D0};
    }
    velora::driving::Bytes profile() { return velora::driving::Bytes(context.frontend.profiles.active.data(), 1036); }

    // Mode-control passes from `mode` until mode 32 is entered (whose enter
    // this table leaves out) or `limit` passes went by.
    std::function<void()> between;
    void drive(u32 mode, int limit) {
        native_runtime_request_mode(context, mode);
        NativeModeServices services;
        services.invoke = [](void*, u32, u32, NativeModePhase) {};
        for (int pass = 0; pass < limit; ++pass) {
            if (visited.empty() || visited.back() != context.mode.requested) visited.push_back(context.mode.requested);
            if (context.mode.current == 19) {
                native_race_end_camera_4874a0(context, stack);
                // The goal's 1200 frames cut short.
                if (context.race_mode.countdown > 3) context.race_mode.countdown = 3;
            }
            context.frontend.sprites.tick({1, 0, 0});
            if (between) between();
            if (!native_runtime_mode_control(context, services)) {
                stopped = context.mode.current;
                break;
            }
            ASSERT_FALSE(end().latched()) << end().fault_text << " in mode " << context.mode.current;
        }
    }
};

TEST_F(RaceEndFlow, ASinglePlayerRaceFromTheGoalToTheCourseLoading) {
    // Cancel pressed throughout: the board and the continue screen go on at once.
    context.race.car_world.input.switches.pressed = 8;
    context.race_mode.countdown = 0;
    drive(19, 400);
    EXPECT_EQ(visited, (std::vector<u32>{19, 33, 34, 35, 28, 32})) << "stopped in " << stopped << " after "
                                                                   << context.mode.passes << " passes, last routine "
                                                                   << std::hex << context.mode.last_routine;
    EXPECT_EQ(context.mode.current, 32u);
    // The goal's leave: the race frames, the goal bit of route 3, the insert.
    EXPECT_EQ(profile().u32(268), 5000u);
    EXPECT_EQ(context.frontend.profiles.active[288 + 19 / 8], 1u << (19 % 8));
    EXPECT_EQ(end().records, 1u);
    // The miles: 600 frames / 60 x 5 (the insert was not a first place, so
    // no bonus), counted into the lifetime total.
    EXPECT_EQ(profile().f32(36), 50.0f);
    EXPECT_EQ(velora::driving::Bytes(context.frontend.g_7804b0.data(), 4336).u32(3704), 0u);
    EXPECT_EQ(context.frontend.profiles.active[1012] & 2, 2);
    EXPECT_EQ(end().rewards, 0u);
}

TEST_F(RaceEndFlow, ADueRewardGoesThroughModeThirtySix) {
    // A mission race (variant 5) whose reload has finished when the return
    // chooses its target, with reward 2 due.
    native_race_hud(context).gad.put32(0x67EE4C, 2);
    between = [this] {
        if (velora::driving::Bytes::load32(end().guest(0x836D10, 4)) == 3) context.frontend.event.race_variant = 5;
    };
    context.race.car_world.input.switches.pressed = 4;
    drive(28, 600);
    ASSERT_GE(visited.size(), 2u) << "stopped in " << stopped << " after " << context.mode.passes
                                  << " passes, last routine " << std::hex << context.mode.last_routine << " "
                                  << end().fault_text;
    EXPECT_EQ(visited.front(), 28u);
    EXPECT_EQ(visited.back(), 32u);
    EXPECT_EQ(visited.at(visited.size() - 2), 36u);
    EXPECT_EQ(end().call_histogram[0x428320], 1u);  // the one reward sprite
    EXPECT_EQ(native_race_hud(context).gad.u32(0x67EE4C), 0xFFFFFFFFu);
}

// The whole single-player road in one run: from the goal through the
// board, the continue screen and the return, which finds reward 2 due and
// shows it in mode 36 before the course loading; the licence gets the
// race's frames, goal bit and miles on the way.
TEST_F(RaceEndFlow, ASinglePlayerRaceFromTheGoalThroughTheReward) {
    native_race_hud(context).gad.put32(0x67EE4C, 2);
    context.race.car_world.input.switches.pressed = 8;
    context.race_mode.countdown = 0;
    u32 sprites_before_reward = 0;
    between = [&] {
        // The return waits for the decide key; the reload it starts is a
        // mission race's.
        if (context.mode.current == 28) {
            context.race.car_world.input.switches.pressed = 4;
            sprites_before_reward = end().call_histogram[0x428320];
        }
        if (velora::driving::Bytes::load32(end().guest(0x836D10, 4)) == 3) context.frontend.event.race_variant = 5;
    };
    drive(19, 1000);
    EXPECT_EQ(visited, (std::vector<u32>{19, 33, 34, 35, 28, 36, 32}))
        << "stopped in " << stopped << " after " << context.mode.passes << " passes, last routine " << std::hex
        << context.mode.last_routine << " " << end().fault_text;
    EXPECT_EQ(context.mode.current, 32u);
    EXPECT_EQ(profile().u32(268), 5000u);
    EXPECT_EQ(context.frontend.profiles.active[288 + 19 / 8], 1u << (19 % 8));
    EXPECT_EQ(end().records, 1u);
    EXPECT_EQ(profile().f32(36), 50.0f);
    EXPECT_EQ(end().call_histogram[0x428320] - sprites_before_reward, 1u);  // the one reward sprite
    EXPECT_EQ(native_race_hud(context).gad.u32(0x67EE4C), 0xFFFFFFFFu);
}

}  // namespace
