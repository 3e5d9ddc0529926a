// The arcade option list: three or five rows, the variant flip and its
// input delay, the results of taken rows and the back button's results and
// sequence step.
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
using namespace arcade_list;

struct Options : test_support::ArcadeRig {
    static constexpr u32 kRowSprite = 0x8449CC, kList = 0x8449C4;
    u32 status = 0;

    void SetUp() override {
        ArcadeRig::SetUp();
        m.put32(0x844944, 1);               // the list kind
        m.put32(0x689E50 + 4, 0x2E0030);    // its list code
        m.put32(0x84A23C, 0x2E0031);        // the row animation code
        m.put32(0x84A24C + 8 + 4, 0x2E0032);  // taken animation code, kind 1, variant 1
        m.put32(0x689E58 + 4, 0x2E0033);    // taken overlay code, variant 1
        for (u32 d = 0; d < 2; ++d) {
            for (u32 c = 0; c < 5; ++c) {
                for (u32 w = 0; w < 3; ++w) m.put32(0x689DA8 + 84 * d + 12 * c + 4 * w, 40 + 20 * d + 3 * c + w);
                m.put32(0x689DE4 + 84 * d + 4 * c, 80 + 10 * d + c);
            }
            m.put32(0x689DF8 + 84 * d, 99 + d);
        }
        for (u32 index = 40; index < 101; ++index) row(index, 0x2E1000 + index, 10 * index, 10 * index + 9);
        m.put32(0x6898D8, 0x5C9000);
        m.put32(0x5C9000 + 60, 70);  // voices: rows 0 and 3, row 1, rows 2 and 4
        m.put32(0x5C9000 + 64, 71);
        m.put32(0x5C9000 + 68, 72);
        m.put32(E, 0x5C8BE0);  // the script, ending at every entry
        rig.answers[0x428880] = [this](const PcRaceCall&) { return status; };
        buttons(false, false);
    }
    void open(u32 mode) {
        m.put32(0x8449E0, mode);
        arcade_fn5_init_4c01e0(rig.race, E);
        m.put32(0x844958, 0);
    }
    void frame() { arcade_fn5_ctrl_4c3dc0(rig.race, E); }
};

TEST_F(Options, RowsByTheModeWord) {
    const struct {
        u32 mode;
        bool started;
        int rows;
    } cases[] = {{0, true, 3}, {1, true, 5}, {2, true, 5}, {3, false, 0}};
    for (const auto& c : cases) {
        m.put8(kRows, 0);
        m.put8(kInputDelay, 0);
        open(c.mode);
        EXPECT_EQ(m.u8(kInputDelay), c.started ? 10 : 0) << c.mode;
        EXPECT_EQ(static_cast<int>(m.u8(kRows)), c.rows) << c.mode;
        EXPECT_EQ(m.u16(E + 16), 900u);
        EXPECT_EQ(u8(31), 255u);
    }
    // Mode 1 forces five rows and the list code every frame.
    open(1);
    m.put8(kRows, 3);
    m.put32(kCodeWanted, 0);
    frame();
    EXPECT_EQ(m.u8(kRows), 5);
    EXPECT_EQ(m.u32(kCodeWanted), 0x2E0030u);
}

// The list runs with the flip toggle E+64 choosing the alternative offset
// and without the channel-2 check of the hold flag.
TEST_F(Options, TheListTakesTheFlipToggleAsItsOffsetAndNoChannelCheck) {
    for (std::uint8_t toggle : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(toggle));
        open(0);
        m.put8(kInputDelay, 0);
        m.put8(E + 64, toggle);
        m.put8(kHoldFlag, 1);
        rig.answers[0x453720] = [](const PcRaceCall& c) { return c.args[0] == 2 ? 200u : 0u; };
        fresh();
        frame();
        ASSERT_FALSE(rig.of(0x4288C0).empty());
        EXPECT_EQ(rig.of(0x4288C0).back().args[1], toggle ? 1080u : 0u);
        EXPECT_EQ(m.u8(kHoldFlag), 0);
    }
}

TEST_F(Options, FlipPlaysItsFramesAndWaitsForTheInputDelay) {
    open(0);
    rig.answers[0x4536F0] = [](const PcRaceCall& c) { return c.args[0] == 0x40000 ? 1u : 0u; };
    // The list's input delay ignores the flip button: the list counts it
    // down before the button is asked, so the tenth frame takes it.
    for (int i = 0; i < 9; ++i) {
        fresh();
        frame();
        EXPECT_EQ(u8(24), 0u) << i;
    }
    const struct {
        u32 variant, moved;
        std::vector<u32> row, overlay;
        float speed;
    } flips[] = {{1, 3, {0x2E0031, 4, 1, 1110, 1139}, {0x2E0024, 9, 1, 1110, 1139}, 1.0f},
                 {0, 4, {0x2E0031, 4, 1, 1139, 1110}, {0x2E0024, 9, 1, 1139, 1110}, -1.0f}};
    for (const auto& f : flips) {
        SCOPED_TRACE(f.moved);
        m.put8(kFlipPlaying, 0);
        m.put8(kInputDelay, 0);
        fresh();
        frame();
        EXPECT_EQ(u8(24), f.moved);
        EXPECT_EQ(u8(62), f.variant);
        EXPECT_EQ(m.u8(kInputDelay), 9);
        EXPECT_EQ(m.u8(kFlipPlaying), 1);
        std::vector<test_support::RecordingRig::Call> made;
        for (const auto& k : rig.of(0x428460))
            if (k.args[1] == 4 || k.args[1] == 9 || k.args[1] == 7) made.push_back(k);  // not the banner's
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(made[0].args, f.row);
        EXPECT_EQ(made[1].args, f.overlay);
        EXPECT_EQ(made[2].args, (std::vector<u32>{0x2E0030, 7, 1, 1110, 1139}));
        EXPECT_EQ(rig.of(0x428800)[0].args[1], bits(f.speed));
        EXPECT_EQ(sounds(), (std::vector<u32>{1}));
        // While the flip plays the list waits; when it ends, the list sprite
        // is made again, driven, and the row animation returns.
        fresh();
        frame();
        EXPECT_TRUE(rig.of(0x4288C0).empty());
        status = 3;
        fresh();
        frame();
        status = 0;
        EXPECT_EQ(m.u8(kFlipPlaying), 0);
        ASSERT_FALSE(rig.of(0x4288C0).empty());
        bool list_made = false;
        for (const auto& k : rig.of(0x428460)) list_made |= k.args[0] == 0x2E0030 && k.args[1] == 7 && k.args[2] == 2;
        EXPECT_TRUE(list_made);
    }
}

TEST_F(Options, TakenRowsGiveTheirResults) {
    const struct {
        u32 row, variant;
        bool back;
        u32 first, second;  // E+31, E+39 after the close
        int step;           // E+21 after the close, from 5
        std::vector<u32> course;  // 0x44DA00's first argument
    } cases[] = {
        {0, 0, false, 1, 0, 6, {0}},  {1, 1, false, 2, 1, 6, {1}}, {2, 0, false, 0, 0, 6, {0}},
        {3, 1, false, 1, 3, 6, {6}},  {4, 1, false, 0, 3, 6, {6}}, {4, 0, false, 0, 2, 6, {5}},
        {1, 0, true, 2, 0, 4, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row * 10 + c.variant);
        open(1);
        m.put8(E + 25, static_cast<std::uint8_t>(c.row));
        m.put8(E + 62, static_cast<std::uint8_t>(c.variant));
        m.put8(E + 21, 5);
        buttons(!c.back, c.back);
        fresh();
        frame();
        EXPECT_EQ(m.u16(E + 8) & 3u, c.back ? 3u : 2u);
        if (c.back) {
            EXPECT_EQ(u8(34), 0xFFu);
            EXPECT_EQ(u8(31), 0xFFu);
            EXPECT_EQ(u8(39), 0xFFu);
            EXPECT_EQ(sounds(), (std::vector<u32>{64}));
        } else {
            const u32 voice = c.row == 1 ? 71 : (c.row == 0 || c.row == 3) ? 70 : 72;
            EXPECT_EQ(sounds(), (std::vector<u32>{64, voice}));
        }
        buttons(false, false);
        status = 3;
        frame();  // closing animation
        fresh();
        // The results go over what the bytes hold (a value of neither kind);
        // the two taken sprites are given up; the closed bit and the step.
        // The frame's banner, its sprite done, takes its next row (the rig's
        // next handle) and then, its kind set, is made again: the second
        // handle, its partner none as it was.
        m.put8(E + 31, 0xEE), m.put8(E + 39, 0xEE);
        const u32 flags10 = u8(10), banner = next_handle + 1;
        const auto diff = test_support::GuestDiff::writable(m);
        frame();  // the results
        status = 0;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u8(E + 31, static_cast<std::uint8_t>(c.first))
                                   .u8(E + 39, static_cast<std::uint8_t>(c.second))
                                   .u8(E + 10, static_cast<std::uint8_t>(flags10 | 1u))
                                   .u8(E + 21, static_cast<std::uint8_t>(c.step))
                                   .u32(kRowSprite, kNone)
                                   .u32(0x8449D8, kNone)
                                   .u32(0x844968, banner)));
        ASSERT_EQ(rig.of(0x44DA00).size(), 1u);
        EXPECT_EQ(rig.of(0x44DA00)[0].args, (std::vector<u32>{c.course[0], 0}));
        EXPECT_EQ(rig.of(0x43F940)[0].args, (std::vector<u32>{c.first}));
        EXPECT_EQ(rig.of(0x43F950)[0].args, (std::vector<u32>{c.second}));
        EXPECT_FALSE(rig.of(0x44C0B0).empty());
        m.put16(E + 8, 0);
        m.put8(E + 65, 0);
    }
}

// The screen's countdown (a signed word) running out takes the row under
// the cursor as the button does; a countdown still running takes nothing.
TEST_F(Options, TheCountdownRunningOutTakesTheRow) {
    const struct {
        std::uint16_t countdown;
        bool taken;
    } cases[] = {{0, true}, {1, false}, {0xFFFF, true}, {0x8000, true}, {0x7FFF, false}, {0x100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.countdown);
        open(0);
        m.put8(E + 25, 1);
        m.put16(E + 8, 0);
        m.put16(E + 16, c.countdown);
        buttons(false, false);
        fresh();
        frame();
        EXPECT_EQ(m.u16(E + 8) & 3u, c.taken ? 2u : 0u);
        EXPECT_EQ(sounds(), c.taken ? (std::vector<u32>{64, 71}) : (std::vector<u32>{}));
        m.put16(E + 8, 0);
        m.put8(E + 65, 0);
    }
    // A row already taken stays taken when the countdown then runs out: the
    // close is not turned into the back button's.
    open(0);
    m.put8(E + 25, 1);
    buttons(true, false);
    frame();
    ASSERT_EQ(m.u16(E + 8) & 3u, 2u);
    buttons(false, false);
    m.put16(E + 16, 0);
    fresh();
    frame();
    EXPECT_EQ(m.u16(E + 8) & 3u, 2u);
}

TEST_F(Options, BackStepSkipsAnEndOfScriptWord) {
    open(0);
    m.put32(0x5C8BE0 + 4 * 4, 0xFFFFFFFF);
    m.put8(E + 21, 5);
    buttons(false, true);
    frame();
    buttons(false, false);
    status = 3;
    frame();
    frame();
    EXPECT_EQ(u8(21), 3u);
}

}  // namespace
}  // namespace velora::platform
