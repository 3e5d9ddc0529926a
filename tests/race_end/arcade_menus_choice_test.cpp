// The arcade three-way choice and the music change: the start choice by the
// steering, moves and their ends, taking by time-up and backing out by the
// channel-2 edge with the save block, and the music's 20-frame gap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "arcade_rig.h"
#include "support/guest_ranges.h"
#include "race_end/arcade_menus.h"
#include "race_end/race_end_arcade.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;

struct Choice : test_support::ArcadeRig {
    static constexpr u32 kLooping = 0x8449A4, kMoving = 0x8449A8;
    u32 status = 3;

    void SetUp() override {
        ArcadeRig::SetUp();
        for (u32 c = 0; c < 3; ++c) {
            const u32 record = 0x5C9500 + 0x20 * c;
            m.put32(0x5C9328 + 4 * c, record);
            m.put32(record + 8, 10 + c);
            m.put32(record + 12, 20 + c);
            m.put32(record + 16, 30 + c);
            row(10 + c, 0x2E0100 + c, 100 * c, 100 * c + 20);
            row(20 + c, 0x2E0200 + c, 5, 9);
            row(30 + c, 0x2E0300 + c, 40, 59);
        }
        m.putf(0x6898D0, 1.5f);
        m.put32(0x689FB8, static_cast<u32>(-40));
        m.put32(0x689FB4, 40);
        m.put32(0x844A00, 30);  // the music as playing: no change
        m.put32(0x8449FC, 30);
        rig.answers[0x428880] = [this](const PcRaceCall&) { return status; };
        steer(0, 0);
    }
    // The init, then the first frame that brings up the looping animation.
    void open(int steering = 0) {
        steer(steering, steering);
        arcade_fn10_init_4c2330(rig.race, E);
        steer(0, 0);
        m.put32(kMoving, 99);  // the step's sprite, done
        m.put16(E + 16, 900);
        arcade_fn10_ctrl_4c26d0(rig.race, E);
    }
    // The sprites the screen made (group 9; the banner makes its own).
    std::vector<std::vector<u32>> made() const {
        std::vector<std::vector<u32>> out;
        for (const auto& c : rig.of(0x428460))
            if (c.args[1] == 9) out.push_back(c.args);
        return out;
    }
    // A frame with the stick pushed one way from rest; the transition still plays: no looping animation comes back.
    void push(int side) {
        status = 1;
        steer(127 * side, 0);
        m.put32(0x84A9F4, 0xFFFF);
        fresh();
        arcade_fn10_ctrl_4c26d0(rig.race, E);
        steer(0, 0);
    }
};

TEST_F(Choice, StartChoiceFollowsTheSteeringHeldAtTheStart) {
    const struct {
        int owner, steering;
        u32 choice;
    } cases[] = {{0, 0, 1}, {0, 100, 1}, {0, -100, 1}, {0, 101, 2}, {0, 127, 2}, {0, -101, 0}, {1, 127, 1}};
    for (const auto& c : cases) {
        m.put32(kOwner + 0x518, static_cast<u32>(c.owner));
        steer(c.steering, c.steering);
        arcade_fn10_init_4c2330(rig.race, E);
        for (u32 offset : {60u, 61u, 25u, 26u}) EXPECT_EQ(u8(offset), c.choice) << c.steering << " +" << offset;
        EXPECT_EQ(m.u32(0x844958), 1u);
        EXPECT_EQ(m.u32(0x8449F4), 3u);
    }
}

TEST_F(Choice, MovesPlayTransitionsAndStopAtTheEnds) {
    open();
    EXPECT_EQ(m.u32(0x844958), 0u);
    EXPECT_EQ(m.u32(0x8449F4), 3u);
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made()[0], (std::vector<u32>{0x2E0201, 9, 0, 5, 9}));
    const struct {
        int side;
        u32 choice;      // after the push
        u32 transition;  // the 0x428460 arguments, empty when nothing moved
        std::vector<u32> args;
        float speed;
    } cases[] = {
        {1, 2, 1, {0x2E0102, 9, 1, 200, 220}, 1.5f},   // right: the new choice's transition
        {1, 2, 0, {}, 0.0f},                           // right at 2: nothing
        {-1, 1, 1, {0x2E0102, 9, 1, 220, 200}, -1.5f}, // left: the old choice's, reversed
        {-1, 0, 1, {0x2E0101, 9, 1, 120, 100}, -1.5f},
        {-1, 0, 0, {}, 0.0f},                          // left at 0: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const u32 before = u8(60);
        push(c.side);
        EXPECT_EQ(u8(60), c.choice);
        if (c.transition == 0) {
            EXPECT_TRUE(sounds().empty());
            EXPECT_TRUE(made().empty());
            EXPECT_EQ(u8(24), 0u);
            continue;
        }
        EXPECT_EQ(u8(61), before);
        EXPECT_EQ(u8(25), c.choice);
        EXPECT_EQ(u8(24), 1u);
        ASSERT_EQ(made().size(), 1u);
        EXPECT_EQ(made()[0], c.args);
        EXPECT_EQ(rig.of(0x428800)[0].args[1], bits(c.speed));
        EXPECT_EQ(sounds(), (std::vector<u32>{3}));
        EXPECT_EQ(m.u32(kLooping), kNone);
    }
}

// The input delay holds the stick off for its frames, one a frame, then
// the move goes.
TEST_F(Choice, TheInputDelayCountsDownBeforeAMove) {
    open();
    m.put8(E + 76, 2);
    push(1);
    EXPECT_EQ(u8(76), 1u);
    EXPECT_EQ(u8(60), 1u);
    EXPECT_TRUE(made().empty());
    push(1);
    EXPECT_EQ(u8(76), 0u);
    EXPECT_EQ(u8(60), 1u);
    EXPECT_EQ(u8(24), 0u);
    push(1);
    EXPECT_EQ(u8(60), 2u);
    EXPECT_EQ(u8(24), 1u);
    EXPECT_EQ(made().size(), 1u);
}

TEST_F(Choice, TimeUpTakesTheChoiceAndTheCloseSavesIt) {
    open(127);
    m.put16(E + 16, 0);  // the countdown below 1
    m.put8(E + 21, 6);
    fresh();
    arcade_fn10_ctrl_4c26d0(rig.race, E);
    EXPECT_EQ(m.u16(E + 8) & 3u, 2u);
    EXPECT_EQ(u8(33), 2u);
    EXPECT_EQ(m.u32(0x84A2C8), 1u);
    EXPECT_EQ(sounds(), (std::vector<u32>{64}));
    EXPECT_EQ(made().at(0), (std::vector<u32>{0x2E0302, 9, 1, 40, 59}));
    // Closing: waits for the taken animation, then saves and steps back.
    status = 1;
    fresh();
    arcade_fn10_ctrl_4c26d0(rig.race, E);
    EXPECT_EQ(u8(21), 6u);
    // The words saved: the choice, the one before and the rest of E+60..E+79
    // each a byte of its own; the save block filled.
    for (u32 k = 2; k < 20; ++k) m.put8(E + 60 + k, static_cast<std::uint8_t>(0x40 + k));
    for (u32 k = 0; k < 22; ++k) m.put8(0x84A220 + k, 0xA5);
    const u32 flags10 = u8(10);
    status = 3;
    const auto diff = test_support::GuestDiff::writable(m);
    arcade_fn10_ctrl_4c26d0(rig.race, E);
    // The five words as E+60..E+79 hold them (the choice 2 and the one
    // before, 2, first), the two cursor copies, the closed bit and the step
    // back.
    std::vector<std::uint8_t> saved = {2, 2};
    for (u32 k = 2; k < 20; ++k) saved.push_back(static_cast<std::uint8_t>(0x40 + k));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(0x84A220, saved)
                               .u8(0x84A234, 2)
                               .u8(0x84A235, 2)
                               .u8(E + 10, static_cast<std::uint8_t>(flags10 | 1u))
                               .u8(E + 21, 5)));
    // The next visit starts from the save block's words (the start choice
    // then follows the steering).
    m.put8(0x84A220 + 16, 7);
    arcade_fn10_init_4c2330(rig.race, E);
    EXPECT_EQ(u8(76), 7u);
}

TEST_F(Choice, ChannelTwoEdgeBacksOutWithoutSaving) {
    open();
    rig.answer_with(0x453780, 1);
    fresh();
    arcade_fn10_ctrl_4c26d0(rig.race, E);
    EXPECT_EQ(made().at(0), (std::vector<u32>{0x2E0050, 9, 1, 13, 0}));
    EXPECT_EQ(rig.of(0x428800)[0].args[1], bits(-1.0f));
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(m.u32(0x84A2C8), 0u);
    // The close saves nothing: the closed bit and the step back only.
    for (u32 k = 0; k < 22; ++k) m.put8(0x84A220 + k, 0xA5);
    const u32 flags10 = u8(10), step = u8(21);
    const auto diff = test_support::GuestDiff::writable(m);
    arcade_fn10_ctrl_4c26d0(rig.race, E);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u8(E + 10, static_cast<std::uint8_t>(flags10 | 1u))
                               .u8(E + 21, static_cast<std::uint8_t>(step - 1))));
}

TEST_F(Choice, MusicChangeWaitsTwentyFramesFromTheLastStart) {
    rig.answer_with(0x427AA0, 0x3F000000);
    const struct {
        u32 wanted, playing;
        int frames;
        std::vector<u32> calls;
        u32 playing_after;
        int frames_after;
    } cases[] = {
        {7, 30, 19, {0x42E020}, 30, 20},                     // too soon: silence, counted
        {7, 30, 20, {0x401000, 0x427AA0, 0x42E020}, 7, 0},   // started
        {7, 7, 3, {}, 7, 3},                                 // already playing
        {kNone, 30, 5, {0x42E020}, kNone, 6},                // none wanted: silence
        {kNone, 30, 20, {}, 30, 20},
    };
    for (const auto& c : cases) {
        m.put32(0x844A00, c.wanted);
        m.put32(0x8449FC, c.playing);
        m.put32(0x844A04, static_cast<u32>(c.frames));
        fresh();
        arcade_music_4bf970(rig.race);
        EXPECT_EQ(rig.addresses(), c.calls) << c.wanted << " " << c.frames;
        EXPECT_EQ(m.u32(0x8449FC), c.playing_after);
        EXPECT_EQ(m.i32(0x844A04), c.frames_after);
        if (c.calls.size() == 3) {
            EXPECT_EQ(rig.of(0x401000)[0].args, (std::vector<u32>{0, 7, 1}));
            EXPECT_EQ(rig.of(0x42E020)[0].args, (std::vector<u32>{0, 0x3F000000, 1}));
        }
    }
}

TEST_F(Choice, AutoRepeatActsAtOnceThenEveryTwentyFrames) {
    rig.answer_with(0x453720, 0);
    EXPECT_EQ(arcade_repeat_4bfac0(rig.race), 0);
    EXPECT_EQ(m.u32(0x84A9AC), 18u);
    std::vector<int> steps;
    rig.answer_with(0x453720, static_cast<u32>(-64));
    for (int frame = 0; frame < 45; ++frame)
        if (int r = arcade_repeat_4bfac0(rig.race)) steps.push_back(frame * r);
    EXPECT_EQ(steps, (std::vector<int>{0, -20, -40}));
    m.put32(kOwner + 0x518, 1);
    EXPECT_EQ(arcade_repeat_4bfac0(rig.race), 0);
}

}  // namespace
}  // namespace velora::platform
