// The hook's game-state rows that now have storage: the mode timer with its
// hold byte, the course preset, the stage word, the result block's words and
// grade flag, and the time split, each through the hook.
#include <gtest/gtest.h>

#include "bridge/bytes.h"
#include "race_end/race_end_hook.h"
#include "race_end_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::RaceEndFixture;
using u32 = std::uint32_t;

struct GameRows : RaceEndFixture {
    u32 hook(u32 x86, std::initializer_list<u32> args = {}) {
        u32 eax = 0xDEAD;
        EXPECT_TRUE(run([&](PcRaceContext& race) { eax = call(race, x86, args); })) << end().fault_text;
        return eax;
    }
};

TEST_F(GameRows, TheyAnswerAndAreNoLongerStandIns) {
    for (u32 x86 : {0x43F900u, 0x43F910u, 0x43F920u, 0x43FA90u, 0x43F950u, 0x43F960u, 0x4EF710u, 0x48B320u, 0x48B350u,
                    0x495820u, 0x495830u, 0x495890u, 0x495B80u, 0x495C10u, 0x449AC0u, 0x447750u, 0x4478F0u, 0x447A60u,
                    0x447C10u, 0x48B430u, 0x4959E0u, 0x495A20u, 0x495A60u, 0x495B10u, 0x495B20u})
        EXPECT_FALSE(race_end_hook_row_is_standin(x86)) << std::hex << x86;
}

TEST_F(GameRows, ModeTimerAndItsHold) {
    EXPECT_EQ(hook(0x43F900, {1200}), 0u);
    EXPECT_EQ(context.race_mode.countdown, 1200);
    EXPECT_EQ(hook(0x43F910), 1200u);
    EXPECT_EQ(hook(0x43F920, {200}), 1000u);
    context.race_mode.countdown = 2;
    EXPECT_EQ(hook(0x43FA90), 0u);  // 1: not below 1
    EXPECT_EQ(hook(0x43FA90), 1u);  // 0
    context.start.owned.hold_43f9c0 = 1;
    EXPECT_EQ(hook(0x43FA90), 1u);  // held: still reports below 1
    EXPECT_EQ(context.race_mode.countdown, 0);
    context.start.owned.hold_43f9c0 = 0;
    EXPECT_EQ(hook(0x43FA90), 1u);
    EXPECT_EQ(hook(0x43F910), 0xFFFFFFFFu);  // -1, sign-extended
}

TEST_F(GameRows, PresetStageAndResultBlock) {
    struct Preset {
        u32 preset, long_course, count;
    };
    for (const Preset p : {Preset{0, 0, 4}, Preset{1, 0, 4}, Preset{2, 1, 14}, Preset{3, 1, 14}, Preset{6, 0, 4}}) {
        hook(0x43F950, {p.preset});
        EXPECT_EQ(hook(0x43F960), p.long_course) << p.preset;
        EXPECT_EQ(hook(0x4EF710), p.count) << p.preset;
    }
    for (const auto& [stage, below] : {std::pair<u32, u32>{59, 1}, {60, 0}, {0, 1}}) {
        end().game.stage = stage;
        EXPECT_EQ(hook(0x48B320), stage);
        EXPECT_EQ(hook(0x48B350), below);
    }
    end().game.byte_495820 = 7;
    end().game.word_495830 = 0x2B0001;
    end().game.word_495890 = 3;
    EXPECT_EQ(hook(0x495820), 7u);
    EXPECT_EQ(hook(0x495830), 0x2B0001u);
    EXPECT_EQ(hook(0x495890), 3u);
    EXPECT_EQ(hook(0x495B80), 0u);
    hook(0x495C10);
    EXPECT_EQ(hook(0x495B80), 1u);
}

TEST_F(GameRows, TimeSplitThroughTheHook) {
    // The block holds what the split never writes, so each word and a word
    // beside them shows.
    std::fill(end().block_836d08.begin(), end().block_836d08.end(), 0xA5);
    EXPECT_TRUE(run([&](PcRaceContext& race) {
        const auto diff = velora::test_support::GuestDiff::writable(race.memory);
        call(race, 0x449AC0, {0x836D08, 0x836D0A, 0x836D0C, 0x836D0E, 3723456});
        // The four words over the run's whole map, nothing else.
        EXPECT_TRUE(diff.wrote(
            velora::test_support::GuestWrites().u16(0x836D08, 1).u16(0x836D0A, 2).u16(0x836D0C, 3).u16(0x836D0E, 456)));
    })) << end().fault_text;
    const velora::driving::Bytes block(end().block_836d08.data(), 16);
    EXPECT_EQ(block.u16(6), 456u);
}

}  // namespace
