// The arcade music list: the gear selector's taps and holds, the second
// page's tracks, taking a track by time-up or the back button, and the
// network wait before the sequence goes on.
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

struct Music : test_support::ArcadeRig {
    static constexpr u32 kList = 0x8449C4, kRowSprite = 0x8449CC;
    u32 status = 0;
    bool gear_button = false;
    u32 pad_pressed = 0;

    void SetUp() override {
        ArcadeRig::SetUp();
        for (u32 t = 0; t < 16; ++t) {
            const u32 record = 0x5C9200 + 0x20 * t;  // track records
            m.put32(0x5C8D00 + 4 * t, record);
            m.put32(record + 4, 40 + t);  // the music track
            m.put32(record + 8, 100 + t);
            m.put32(record + 12, 120 + t);
            m.put32(record + 16, 140 + t);
            row(100 + t, 0x2E2000 + t, t, t + 10);
            row(120 + t, 0x2E2100 + t, t, t + 20);
            row(140 + t, 0x2E2200 + t, t, t + 30);
        }
        m.put32(0x6898D8, 0x5C8E00);
        for (u32 t = 0; t < 16; ++t) m.put32(0x5C8E00 + 4 * t + 172, 200 + t);  // voices
        m.put32(E, 0x5C8BE0);
        rig.answers[0x428880] = [this](const PcRaceCall&) { return status; };
        rig.answers[0x4536C0] = [this](const PcRaceCall& c) { return c.args[0] == 16 && gear_button ? 16u : 0u; };
        rig.answers[0x4536F0] = [this](const PcRaceCall& c) { return c.args[0] & pad_pressed; };
        rig.answer_with(0x456D60, 1);
    }
    void open() {
        arcade_fn9_init_4c04d0(rig.race, E);
        m.put32(0x8449E8, 1);  // the selector is active once the row animation is up
    }
    void frame() { arcade_fn9_ctrl_4c4880(rig.race, E); }
};

TEST_F(Music, GearTapsStepTheValueAndHoldsHandItToTheStick) {
    open();
    EXPECT_EQ(m.u32(0x84A21C), 2u);
    std::vector<u32> values;
    for (int tap = 0; tap < 3; ++tap) {
        gear_button = true;
        arcade_gear_4c0340(rig.race, E);
        gear_button = false;
        arcade_gear_4c0340(rig.race, E);
        values.push_back(u8(33));
    }
    EXPECT_EQ(values, (std::vector<u32>{2, 0, 1}));
    // Nine frames held are still a tap; the tenth hands the value over.
    gear_button = true;
    for (int i = 0; i < 9; ++i) arcade_gear_4c0340(rig.race, E);
    EXPECT_EQ(m.u32(0x84A238), 0u);
    arcade_gear_4c0340(rig.race, E);
    EXPECT_EQ(m.u32(0x84A238), 1u);
    EXPECT_EQ(m.u8(kHoldFlag), 1);
    const struct {
        u32 pad;
        std::int32_t stick;
        u32 value;
    } steps[] = {{1024, 0, 0}, {1024, 0, 2}, {2048, 0, 0}, {0, 100, 2}, {1024 | 2048, 0, 2}};
    for (const auto& s : steps) {
        pad_pressed = s.pad;
        rig.answer_with(0x453720, static_cast<u32>(s.stick));
        m.put32(0x84A9AC, 18);
        arcade_gear_4c0340(rig.race, E);
        EXPECT_EQ(u8(33), s.value) << s.pad << " " << s.stick;
    }
    pad_pressed = 0;
    gear_button = false;
    const u32 before = u8(33);
    arcade_gear_4c0340(rig.race, E);
    EXPECT_EQ(u8(33), before) << "a long hold's release is no tap";
    EXPECT_EQ(m.u8(0x84A248), 0);
    m.put32(0x8449E8, 0);
    gear_button = true;
    arcade_gear_4c0340(rig.race, E);
    EXPECT_EQ(m.u8(0x84A248), 0) << "inactive selector";
}

// The list runs with the page toggle E+74 choosing the alternative offset
// and with the channel-2 check of the hold flag.
TEST_F(Music, TheListTakesThePageToggleAsItsOffsetAndChecksChannelTwo) {
    for (std::uint8_t toggle : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(toggle));
        open();
        m.put32(0x8449E8, 0);  // the gear selector would clear the hold flag itself
        m.put8(kInputDelay, 0);
        m.put8(E + 74, toggle);
        m.put8(kHoldFlag, 1);
        rig.answers[0x453720] = [](const PcRaceCall& c) { return c.args[0] == 2 ? 200u : 0u; };
        fresh();
        frame();
        ASSERT_FALSE(rig.of(0x4288C0).empty());
        EXPECT_EQ(rig.of(0x4288C0).back().args[1], toggle ? 740u : 0u);
        EXPECT_EQ(m.u8(kHoldFlag), 1);
    }
}

TEST_F(Music, TimeUpTakesTheTrackUnderTheCursorOnEitherPage) {
    const struct {
        u32 page, cursor, track, voice;
    } cases[] = {{0, 3, 3, 203}, {1, 3, 11, 211}, {1, 0, 8, 208}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        m.put32(E + 84, 0);
        open();
        m.put8(E + 72, static_cast<std::uint8_t>(c.page));
        m.put8(E + 25, static_cast<std::uint8_t>(c.cursor));
        m.put16(E + 16, 0);
        m.put8(E + 21, 4);
        // A row sprite up and the marker words holding handles, so the
        // frame's -1s show.
        m.put32(kRowSprite, 0x77), m.put32(0x8449BC, 0x78), m.put32(0x8449C0, 0x79);
        m.put8(E + 33, 2);  // a gear value chosen, which taking keeps
        const u32 flags = m.u16(E + 8), counter = m.u32(0x844A04), handle = next_handle;
        fresh();
        const auto diff = test_support::GuestDiff::writable(m);
        frame();
        // Taken: the closing state and the track; the row sprite given up, the
        // taken row's animation made; the selector off; the markers none; the
        // music change counts a frame; the list's step counts its delay down
        // (and marks row 0 as the first).
        test_support::GuestWrites w;
        w.u16(E + 8, static_cast<std::uint16_t>((flags & ~3u) | 2u)).u8(E + 32, static_cast<std::uint8_t>(c.track));
        w.u32(kList, handle).u32(kRowSprite, kNone).u32(0x8449E8, 0);
        w.u32(0x8449BC, kNone).u32(0x8449C0, kNone).u32(0x844A04, counter + 1).u8(kInputDelay, 9);
        if (c.cursor == 0) w.u8(kAtFirst, 1);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(sounds(), (std::vector<u32>{c.voice, 64}));
        bool taken_row = false;
        for (const auto& k : rig.of(0x428460)) taken_row |= k.args[0] == 0x2E2200 + c.track && k.args[2] == 1;
        EXPECT_TRUE(taken_row);
        // Closing: the closing animation by page, then with one player slot
        // the finish: the sequence two steps on.
        status = 3;
        fresh();
        frame();
        const u32 closing_row = c.track < 8 ? 0x5C82A4 : 0x5C8310;
        ASSERT_FALSE(rig.of(0x428460).empty());
        EXPECT_EQ(rig.of(0x428460)[0].args[0], m.u32(closing_row));
        frame();
        status = 0;
        EXPECT_EQ(u8(21), 6u);
        EXPECT_EQ(u8(10) & 1u, 1u);
        EXPECT_EQ(m.u32(0x8449FC), 30u);
    }
}

TEST_F(Music, ThePageButtonWaitsForTheInputDelayAndPageTwoPlaysTheTrackEightOn) {
    open();
    m.put32(0x844958, 0);
    m.put8(E + 25, 2);
    pad_pressed = 0x40000;
    auto made = [&] {
        std::vector<std::vector<u32>> out;
        for (const auto& k : rig.of(0x428460))
            if (k.args[0] == 0x2E0028 || k.args[0] == 0x2E0027) out.push_back(k.args);
        return out;
    };
    const struct {
        int ignored;  // frames the button is held before it is taken
        std::uint8_t moved, page;
        u32 music;  // the track word of cursor 2 on that page
        u32 first, last;
    } flips[] = {{9, 3, 1, 40 + 10, 780, 799}, {8, 4, 0, 40 + 2, 1520, 1539}};
    for (const auto& f : flips) {
        SCOPED_TRACE(static_cast<int>(f.moved));
        for (int i = 0; i < f.ignored; ++i) {
            frame();
            ASSERT_EQ(u8(24), 0u) << i;
        }
        fresh();
        frame();
        EXPECT_EQ(u8(24), f.moved);
        EXPECT_EQ(u8(72), f.page);
        EXPECT_EQ(m.u8(kInputDelay), 9);
        EXPECT_EQ(m.u8(kFlipPlaying), 1);
        EXPECT_EQ(m.u32(0x844A00), f.music);
        EXPECT_EQ(made(), (std::vector<std::vector<u32>>{{0x2E0028, 7, 1, f.first, f.last},
                                                         {0x2E0027, 4, 1, f.first, f.last}}));
        EXPECT_EQ(sounds(), (std::vector<u32>{3}));
        // The flip plays to its end; the list does not count its delay meanwhile.
        frame();
        EXPECT_EQ(m.u8(kFlipPlaying), 1);
        status = 3;
        frame();
        status = 0;
        EXPECT_EQ(m.u8(kFlipPlaying), 0);
        EXPECT_EQ(m.u8(kInputDelay), 9);
    }
}

TEST_F(Music, TheBackButtonStepsTheSequenceBackWithoutTheVoice) {
    open();
    m.put8(E + 21, 6);
    m.put8(E + 25, 2);
    pad_pressed = 8;
    m.put8(E + 33, 2);
    const u32 flags = m.u16(E + 8), counter = m.u32(0x844A04), handle = next_handle;
    fresh();
    const auto diff = test_support::GuestDiff::writable(m);
    frame();
    pad_pressed = 0;
    // Taken by the back button: the back state, the screen to be made anew,
    // the countdown ended; as a time-up's otherwise.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u16(E + 8, static_cast<std::uint16_t>(flags | 3u))
                               .u32(E + 84, 0)
                               .u16(E + 16, 0)
                               .u8(E + 32, 2)
                               .u32(kList, handle)
                               .u32(kRowSprite, kNone)
                               .u32(0x8449E8, 0)
                               .u32(0x8449BC, kNone)
                               .u32(0x8449C0, kNone)
                               .u32(0x844A04, counter + 1)
                               .u8(kInputDelay, 9)));
    EXPECT_EQ(sounds(), (std::vector<u32>{64}));
    status = 3;
    frame();
    frame();
    EXPECT_EQ(u8(21), 4u);
    EXPECT_EQ(u8(32), 0xFFu);
    EXPECT_EQ(u8(35), 0xFFu);
}

TEST_F(Music, NetworkWaitPollsTheSlotsAndWaitsForTheNetwork) {
    rig.answer_with(0x456D60, 3);
    rig.answer_with(0x455AD0, 1);
    std::vector<u32> polled;
    u32 stop_at = 99;
    rig.answers[0x48F970] = [&](const PcRaceCall& c) {
        polled.push_back(c.args[0]);
        return c.args[0] == stop_at ? 0xFFu : 0u;
    };
    open();
    m.put16(E + 16, 0);
    frame();  // taken
    status = 3;
    frame();  // the closing animation
    // The poll skips the own slot; a slot answering 0xFF stops it.
    stop_at = 2;
    m.put32(0x84A2AC, 1);
    frame();
    EXPECT_EQ(polled, (std::vector<u32>{0, 2}));
    EXPECT_EQ(m.u32(0x84A2AC), 0u);
    EXPECT_EQ(m.u32(E + 60), 1u) << "the waiting animation started";
    // Thirty frames of the first waiting animation, then the loop.
    for (int i = 0; i < 31; ++i) frame();
    EXPECT_EQ(m.u32(E + 60), 2u);
    // The network keeps the wait until it may go on; nothing times it out.
    for (int i = 0; i < 500; ++i) frame();
    EXPECT_EQ(m.u32(E + 60), 2u);
    rig.answer_with(0x45AA50, 1);
    frame();
    EXPECT_EQ(m.u32(E + 60), 3u);
    for (int i = 0; i < 31; ++i) frame();
    EXPECT_EQ(m.u32(E + 60), 4u);
    EXPECT_EQ(u8(10) & 1u, 0u);
    frame();
    EXPECT_EQ(u8(10) & 1u, 1u);
    // A poll reaching the last slot ends the first wait at once.
    polled.clear();
    stop_at = 99;
    rig.answer_with(0x45AA50, 0);
    m.put16(E + 8, 2);
    m.put8(E + 75, 1);
    m.put32(E + 60, 0);
    m.put32(0x84A2AC, 1);
    frame();
    EXPECT_EQ(polled, (std::vector<u32>{0, 2}));
    EXPECT_EQ(m.u32(E + 60), 2u);
}

}  // namespace
}  // namespace velora::platform
