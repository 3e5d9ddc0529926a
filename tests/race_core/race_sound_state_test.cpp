#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "race_sound_fixture.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

using namespace race_sound_test;
using namespace race_sound;
using Entry = std::tuple<u32, u32, u32>;
using test_support::GuestDiff;
using test_support::GuestWrites;

// The mirror's bytes before a step, to state its whole difference after it.
GuestDiff mirror_diff(const RaceSoundState& s) {
    return GuestDiff(std::span<const std::uint8_t>(s.bytes), RaceSoundState::kBase);
}

struct RaceSoundStateTest : ::testing::Test {
    std::unique_ptr<RaceSoundState> state = std::make_unique<RaceSoundState>();
    RaceSoundState& s = *state;
    World w;
    Recorder r;
    void SetUp() override { fill_tables(); }
};

// After a start every parameter differs from the 0x7FFF it was set to, so
// the voices queue all 85 entries: the ICS ids, then volume, parameter 2,
// parameter 1 and parameter 4 of each channel. Frames send them in that
// order, 16 at a time.
TEST_F(RaceSoundStateTest, StartQueuesTheEightyFiveVoiceEntriesSentSixteenAFrame) {
    s.bytes.fill(0xA5);  // so that every word the start writes shows, its zeros too
    const GuestDiff d = mirror_diff(s);
    race_sound_init_424650(s, w.world, r);
    EXPECT_EQ(r.clears, 1u);
    std::vector<Entry> expected;
    expected.emplace_back(0, 5, 512);
    expected.emplace_back(1, 5, 513);
    for (u32 c = 2; c < 17; ++c) expected.emplace_back(c, 5, 0x200 + c);
    for (u32 c = 0; c < 17; ++c)
        for (u32 p : {0u, 2u, 1u, 4u}) expected.emplace_back(c, p, 0);
    ASSERT_EQ(pending(s), expected);
    {
        // The start's whole difference: the balance set chosen (all 1.0
        // here); every channel parameter 0x7FFF but those the voices queue,
        // which hold their values, and the 85 queue entries; the queue's,
        // the sound-effect ring's and the fade-in words; the car-sound
        // state cleared, the wall index none; the once-flags clear.
        GuestWrites want;
        for (u32 k = 0; k < 7; ++k) want.f32(kSelectedSet + 4 * k, 1.0f).f32(kActiveSet + 4 * k, 1.0f);
        for (u32 c = 0; c < 17; ++c)
            for (u32 p = 0; p < 6; ++p) want.u32(kChannels + 24 * c + 4 * p, p == 5 ? 0x200 + c : p == 3 ? 0x7FFF : 0);
        for (u32 i = 0; i < expected.size(); ++i) {
            const auto& [channel, parameter, value] = expected[i];
            want.u32(kIcsQueue + 12 * i, channel).u32(kIcsQueue + 12 * i + 4, parameter).u32(kIcsQueue + 12 * i + 8, value);
        }
        want.u32(kIcsWrite, 85).u32(kActive, 1).u32(kIcsRead, 87).u32(kIcsRead + 4, 0xFFFFFFFF).u32(kFadeFrames, 70);
        want.u32(kSeRead, 31).u32(kSeRead + 4, 0).u32(kCarFrames, 0).f32(kFadeFactor, 0.09f);
        for (u32 k = 0; k < kSeEntries; ++k) want.u32(kSeSlots + 4 * k, 0xFFFFFFFF);
        want.u32(kSeWrite, 0).u32(0x95610C, 0);
        for (const u32 at : {0x956168u, 0x95619Cu, 0x9561B4u, 0x9561CCu, 0x9561E4u}) want.u32(at, 0);
        for (u32 k = 0; k < 8; ++k) want.u32(kNearRecords + 44 * k, 0);
        want.bytes(0x956378, std::vector<std::uint8_t>(96, 0));
        want.u32(kWall, 0xFFFFFFFF).bytes(kWall + 4, std::vector<std::uint8_t>(12, 0));
        for (u32 k = 0; k < 4; ++k) want.u32(0x956114 + 4 * k, 0);
        EXPECT_TRUE(d.wrote(want));
    }

    std::vector<Entry> sent;
    for (int frame = 0; frame < 6; ++frame) {
        const std::size_t before = r.ics.size();
        race_sound_control_424700(s, w.world, r);
        EXPECT_EQ(r.ics.size() - before, frame < 5 ? 16u : 5u) << frame;
    }
    for (const auto& [channel, value, command] : r.ics) sent.emplace_back(channel, command - 0x100, value);
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(pending(s).empty());
}

// 87 unread entries fill the queue: the next parameter is dropped and its
// table value stays, so it is queued again later. A value already in the
// table queues nothing.
TEST_F(RaceSoundStateTest, IcsQueueIsFullAtEightySevenAndQueuesOnlyChanges) {
    race_sound_init_424650(s, w.world, r);  // 85 waiting
    {
        const GuestDiff d = mirror_diff(s);
        race_sound_set_ics_4247b0(s, 7, 2, 0);  // unchanged: nothing
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_EQ(pending(s).size(), 85u);
    race_sound_set_ics_4247b0(s, 7, 2, 9);
    race_sound_set_ics_4247b0(s, 8, 2, 9);
    EXPECT_EQ(pending(s).size(), 87u);
    {
        const GuestDiff d = mirror_diff(s);
        race_sound_set_ics_4247b0(s, 9, 2, 9);  // full: dropped, the table as it was
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    race_sound_flush_ics_424820(s, r);
    race_sound_set_ics_4247b0(s, 9, 2, 9);
    EXPECT_EQ(std::get<0>(pending(s).back()), 9u);
    EXPECT_EQ(channel_value(s, 9, 2), 9u);
}

// The volume scale is the active set's word by channel; the product
// becomes a level: 0 for NaN or below 0, 127 at most.
TEST_F(RaceSoundStateTest, VolumeScalesByChannelGroupAndClampsTheLevel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (u32 word = 1; word <= 5; ++word) s.putf(kActiveSet + 4 * word, static_cast<float>(word));
    const u32 word_of[17] = {1, 1, 5, 2, 5, 5, 4, 5, 3, 3, 3, 3, 3, 3, 3, 5, 5};
    for (u32 c = 0; c < 17; ++c) EXPECT_EQ(race_sound_volume_427a20(s, c, 10), 10 * word_of[c]) << c;

    const struct {
        float scale;
        std::int32_t value;
        u32 level;
    } cases[] = {{nan, 10, 0}, {200.7f, 1, 127}, {1.0f, -3, 0}, {1e30f, 1, 0}, {0.5f, 127, 63}};
    for (const auto& k : cases) {
        s.putf(kActiveSet + 4, k.scale);
        EXPECT_EQ(race_sound_volume_427a20(s, 0, k.value), k.level) << k.scale << " " << k.value;
    }
}

// The preview takes the balance set of its option (-1: words 1 to 7) and
// sets the engine channels; an option outside the table is refused.
TEST_F(RaceSoundStateTest, PreviewTakesTheOptionsSetAndRefusesOptionThree) {
    start(s, w, r);
    RaceSoundTables& t = race_sound_tables();
    for (u32 k = 0; k < 29; ++k) t.balance[k] = k;
    t.balance[2] = bits(2.0f);  // word 1 of the set that option -1 takes
    race_sound_preview_427b10(s, -1, true);
    for (u32 k = 0; k < 7; ++k)
        if (k != 1) { EXPECT_EQ(s.u32(kActiveSet + 4 * k), 1 + k); }
    EXPECT_EQ(pending(s), (std::vector<Entry>{{0, 2, 115}, {1, 2, 115}, {0, 0, 38}}));
    race_sound_preview_427b10(s, 2, false);
    EXPECT_EQ(s.u32(kActiveSet), 22u);
    EXPECT_EQ(channel_value(s, 0, 2), 0u);
    EXPECT_EQ(channel_value(s, 0, 0), 0u);
    try {
        race_sound_preview_427b10(s, 3, true);
        FAIL() << "option 3 accepted";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "427B10 option outside 624238 table");
    }
}

// The start and the frame choose the balance set by mode and token.
TEST_F(RaceSoundStateTest, BalanceSetFollowsModeAndToken) {
    RaceSoundTables& t = race_sound_tables();
    for (u32 k = 0; k < 29; ++k) t.balance[k] = 1000 + k;
    const struct {
        u32 mode, token, first;
    } cases[] = {{16, 0, 8}, {16, 1, 15}, {13, 2, 22}, {13, 255, 15}, {12, 2, 0}};
    for (const auto& k : cases) {
        w.world.mode = k.mode;
        r.token = k.token;
        // The chosen set's seven words, as the selected set and as the
        // active one.
        const GuestDiff d = mirror_diff(s);
        race_sound_balance_4279c0(s, w.world, r);
        GuestWrites want;
        for (u32 i = 0; i < 7; ++i) want.u32(kSelectedSet + 4 * i, 1000 + k.first + i).u32(kActiveSet + 4 * i, 1000 + k.first + i);
        EXPECT_TRUE(d.wrote(want)) << k.mode << " " << k.token;
    }
}

// The effect ring holds 31 waiting commands; a waiting command is not
// queued twice, a played slot holds 0xFFFFFFFF and blocks nothing, a closed
// gate drops the command; a frame plays at most six.
TEST_F(RaceSoundStateTest, EffectRingHoldsThirtyOneWaitingAndDropsDuplicates) {
    start(s, w, r);
    for (u32 k = 0; k < 40; ++k) race_sound_set_se_424940(s, w.world, 0x500 + k);
    race_sound_set_se_424940(s, w.world, 0x500);
    u32 waiting = 0;
    for (u32 k = 0; k < 32; ++k) waiting += s.u32(kSeSlots + 4 * k) != 0xFFFFFFFF;
    EXPECT_EQ(waiting, 31u);
    race_sound_flush_se_4249a0(s, r);
    ASSERT_EQ(r.effects, (std::vector<u32>{0x500, 0x501, 0x502, 0x503, 0x504, 0x505}));
    race_sound_set_se_424940(s, w.world, 0x501);  // played: may wait again
    {
        const GuestDiff d = mirror_diff(s);
        race_sound_set_se_424940(s, w.world, 0x506);  // still waiting: dropped
        w.flags[383] = 0x12;                          // gate closed
        race_sound_set_se_424940(s, w.world, 0x600);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    for (int frame = 0; frame < 6; ++frame) race_sound_flush_se_4249a0(s, r);
    ASSERT_EQ(r.effects.size(), 32u);
    EXPECT_EQ(r.effects[30], 0x51Eu);
    EXPECT_EQ(r.effects[31], 0x501u);
}

// The cheer of mode 19 tests the stage once per start; later frames leave
// its intensity and level; the cheer channel moves on odd frames only.
TEST_F(RaceSoundStateTest, ModeNineteenCheerRunsItsTestOnce) {
    start(s, w, r);
    w.world.mode = 19;
    w.put(8, 0x68, 77);
    r.kinds[77] = 3;  // not a quiet stage: the crowd cheers
    race_sound_cheer_targets_424c80(s, w.world, r);
    EXPECT_EQ(s.cheer_intensity, 127u);
    EXPECT_EQ(s.cheer_level, 80u);
    r.kinds[77] = 12;  // now quiet, but the test has run
    s.cheer_intensity = 5;
    race_sound_cheer_targets_424c80(s, w.world, r);
    EXPECT_EQ(s.cheer_intensity, 5u);
    race_sound_init_424650(s, w.world, r);  // a new start runs it again
    race_sound_cheer_targets_424c80(s, w.world, r);
    EXPECT_EQ(s.cheer_intensity, 0u);
    EXPECT_EQ(s.cheer_level, 0u);

    start(s, w, r);
    s.cheer_intensity = 100;
    s.cheer_level = 80;
    w.world.mode = 12;
    race_sound_cheer_424f80(s, w.world, r);  // frame 0: even, nothing
    EXPECT_TRUE(pending(s).empty());
    race_sound_cheer_424f80(s, w.world, r);
    const std::vector<Entry> queued = pending(s);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(std::get<1>(queued[0]), 2u);
    EXPECT_NEAR(static_cast<double>(std::get<2>(queued[0])), 100.0, 9.0);
    EXPECT_NEAR(static_cast<double>(std::get<2>(queued[1])), 80.0, 11.0);
}

// Mode 16's cheer on a course record whose value word is 0: a loud stage
// kind ramps with the position, the stage frames fade it from 1201 on.
TEST_F(RaceSoundStateTest, ModeSixteenCheerRampsAndFades) {
    w.world.mode = 16;
    w.put(8, 0x68, 5);
    r.kinds[5] = 15;
    w.put16(8, 0x64, 40);
    race_sound_cheer_targets_424c80(s, w.world, r);
    EXPECT_EQ(s.cheer_intensity, 63u);  // int(40 x 1.5875)
    r.stage_frames = 1350;
    race_sound_cheer_targets_424c80(s, w.world, r);
    EXPECT_EQ(s.cheer_intensity, 31u);  // int(150 x 0.0033333334 x 63)
    r.kinds[5] = 3;
    race_sound_cheer_targets_424c80(s, w.world, r);
    EXPECT_EQ(s.cheer_intensity, 0u);
    EXPECT_EQ(s.cheer_level, 0u);
    // A record with a value word, stage kind 30, second side at position 2.
    r.value_44c940 = 1;
    r.kinds[5] = 30;
    w.put(8, 0x5C, 1);
    w.put16(8, 0x64, 2);
    race_sound_cheer_targets_424c80(s, w.world, r);
    EXPECT_EQ(s.cheer_intensity, 76u);  // int(3 x 0.2 x 127)
    EXPECT_EQ(s.cheer_level, 80u);
}

// The cheer targets of each mode and each branch of mode 16, one row each:
// the stage kind r, the record value (0x44C940), the trigger (0x44B7B0),
// both-zero (0x44B800), the side, the position e and the two offsets of
// 0x44DD60 and 0x44DD90. A row run twice shows its once-flag; 99/99 is the
// mark of a target left alone.
TEST_F(RaceSoundStateTest, CheerTargetsOfEachModeAndBranch) {
    struct Case {
        const char* what;
        u32 mode, r, value, trigger, both_zero, side;
        std::int16_t e;
        u32 dd60, dd90, stage_test, runs;
        u32 intensity, level;
    };
    const Case cases[] = {
        {"13 on a loud kind", 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 127, 80},
        {"13 once", 13, 15, 0, 0, 0, 0, 0, 0, 0, 0, 2, 99, 99},
        {"13 on another kind", 13, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {"19 with the first-stage test", 19, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0},
        {"24 on a quiet kind", 24, 12, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {"24 on kind 28", 24, 28, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {"24 on another kind", 24, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 63, 80},
        {"24 once", 24, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 99, 99},
        {"24 with the first-stage test", 24, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0},
        {"16.1 kind 45, side 0", 16, 45, 1, 0, 0, 0, 10, 14, 0, 0, 1, 76, 80},  // (10 - 4) x 0.1 x 127
        {"16.1 kind 30, side 0, behind", 16, 30, 1, 0, 0, 0, 10, 30, 0, 0, 1, 0, 80},
        {"16.1 kind 45, side 1, past 4", 16, 45, 1, 0, 0, 1, 5, 0, 0, 0, 1, 0, 80},
        {"16.1 another kind", 16, 3, 1, 0, 0, 0, 10, 0, 0, 0, 1, 0, 0},
        {"16.2 ahead", 16, 3, 1, 1, 0, 0, 10, 55, 0, 0, 1, 12, 80},  // (10 - 5) x 0.02 x 127
        {"16.2 behind", 16, 3, 1, 1, 0, 0, 10, 70, 0, 0, 1, 0, 80},
        {"16.2 on a quiet kind", 16, 12, 1, 1, 0, 0, 10, 55, 0, 0, 1, 0, 0},
        {"16.3 past 79", 16, 15, 0, 0, 0, 0, 80, 0, 0, 0, 1, 0, 80},
        {"16.3 side 1 ahead", 16, 15, 0, 0, 1, 1, 10, 0, 25, 0, 1, 31, 80},  // (10 - 5) x 0.05 x 127
        {"16.3 side 1 behind", 16, 15, 0, 0, 1, 1, 10, 0, 40, 0, 1, 0, 80},
        {"16.3 side 2", 16, 15, 0, 0, 1, 2, 10, 0, 25, 0, 1, 0, 80},
        {"18 does nothing", 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 99, 99},
        {"25 does nothing", 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 99, 99},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto fresh = std::make_unique<RaceSoundState>();
        Recorder rec;
        w.world.mode = k.mode;
        w.put(8, 0x68, 5);
        w.put(8, 0x5C, k.side);
        w.put16(8, 0x64, static_cast<std::uint16_t>(k.e));
        rec.kinds[5] = k.r;
        rec.value_44c940 = k.value;
        rec.trigger = k.trigger;
        rec.both_zero = k.both_zero;
        rec.word_44dd60 = k.dd60;
        rec.word_44dd90 = k.dd90;
        rec.flag_48b310 = k.stage_test;
        rec.counter_48b350 = k.stage_test;
        for (u32 n = 1; n < k.runs; ++n) race_sound_cheer_targets_424c80(*fresh, w.world, rec);
        fresh->cheer_intensity = 99;
        fresh->cheer_level = 99;
        race_sound_cheer_targets_424c80(*fresh, w.world, rec);
        EXPECT_EQ(fresh->cheer_intensity, k.intensity);
        EXPECT_EQ(fresh->cheer_level, k.level);
    }
}

// The course ambience of kind 22 peaks in the middle of its stretch.
TEST_F(RaceSoundStateTest, AmbienceOfKindTwentyTwo) {
    start(s, w, r);
    w.world.mode = 16;
    w.put(8, 0x68, 9);
    r.kinds[9] = 22;
    const struct {
        std::int16_t e;
        u32 m;
    } cases[] = {{170, 63}, {149, 0}, {190, 127}, {229, 3}, {300, 0}};
    for (const auto& k : cases) {
        w.put16(8, 0x64, static_cast<std::uint16_t>(k.e));
        race_sound_environment_427110(s, w.world, r);
        EXPECT_EQ(channel_value(s, 15, 2), k.m) << k.e;
        EXPECT_EQ(channel_value(s, 15, 5), 12u);
    }
    r.kinds[9] = 17;
    w.put16(8, 0x64, 387);
    race_sound_environment_427110(s, w.world, r);
    EXPECT_EQ(channel_value(s, 15, 2), 65u);  // 100 x 0.005 x 70 + 30
    EXPECT_EQ(channel_value(s, 15, 5), 13u);
}

// Pause silences once (parameter 2 zeroed in the table, nothing queued);
// without audio the frame does nothing at all, not even the flushes.
TEST_F(RaceSoundStateTest, PauseAndMissingAudio) {
    start(s, w, r);
    race_sound_set_ics_4247b0(s, 4, 2, 50);
    r.paused = 1;
    {
        // Parameter 2 zeroed in the table alone, nothing pushed; the sound
        // no longer active; the entry queued before the pause sent, which
        // moves the read index on.
        const u32 read = s.u32(kIcsRead);
        const GuestDiff d = mirror_diff(s);
        race_sound_control_424700(s, w.world, r);
        EXPECT_TRUE(d.wrote(GuestWrites()
                                .u32(kChannels + 24 * 4 + 4 * 2, 0)
                                .u32(kActive, 0)
                                .u32(kIcsRead, read + 1 == kIcsEntries ? 0 : read + 1)));
    }
    EXPECT_EQ(r.clears, 2u);
    EXPECT_EQ(r.ics.size(), 1u);  // the entry queued before the pause
    {
        const GuestDiff d = mirror_diff(s);
        race_sound_control_424700(s, w.world, r);
        EXPECT_TRUE(d.wrote(GuestWrites()));  // silenced once
    }
    EXPECT_EQ(r.clears, 2u);

    w.world.audio_ready = 0;
    race_sound_set_se_424940(s, w.world, 0x77);
    {
        const GuestDiff d = mirror_diff(s);
        race_sound_control_424700(s, w.world, r);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_TRUE(r.effects.empty());
    const RaceSoundState before = s;
    race_sound_init_424650(s, w.world, r);
    EXPECT_EQ(s.bytes, before.bytes);
}

TEST_F(RaceSoundStateTest, MirrorAndViewsRefuseOutsideAccesses) {
    EXPECT_THROW(s.u32(0x956465), std::out_of_range);
    EXPECT_THROW(s.put32(0x955ADC, 1), std::out_of_range);
    EXPECT_NO_THROW(s.u32(0x956464));
    w.world.event_flags = nullptr;
    EXPECT_THROW(race_sound_cheer_targets_424c80(s, w.world, r), std::out_of_range);
    w.bind();
    w.world.mode = 16;
    w.world.cars[8].length = 0;
    try {
        race_sound_environment_427110(s, w.world, r);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "race sound: player work 799D18 not provided");
    }
    w.bind();
    try {
        race_sound_stage_424bf0(w.world, r, World::car_address(31) + 4300);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "race sound: PC object not provided by the integrator");
    }
    const RaceSoundObj o = race_sound_object(w.world, World::kPlayer + 4334);
    EXPECT_THROW(o.u32(0), std::out_of_range);
    EXPECT_THROW(race_sound_tables().word(101), std::out_of_range);
}

// An object is found in the first view that holds it, cars before the
// physical work before the parameter block, at its offset there; an
// address no view holds is refused, not read from the last view tried.
TEST_F(RaceSoundStateTest, ObjectsAreFoundInTheFirstViewThatHoldsThem) {
    const struct {
        const char* name;
        u32 address;
        const std::uint8_t* host;
        std::uint64_t left;
    } found[] = {
        {"player's first byte", World::kPlayer, w.player.data(), World::kCarBytes},
        {"car 31's last byte", World::car_address(31) + World::kCarBytes - 1,
         w.cars.data() + 23 * World::kCarBytes - 1, 1},
        {"physical work's last byte", 0x82E7F0 + 2303, w.physical.data() + 2303, 1},
        {"parameter block at 0x10A0", World::kParams + 0x10A0, w.params.data() + 0x10A0, 9808 - 0x10A0},
    };
    for (const auto& f : found) {
        const RaceSoundObj o = race_sound_object(w.world, f.address);
        EXPECT_EQ(o.data, f.host) << f.name;
        EXPECT_EQ(o.left, f.left) << f.name;
    }
    // A parameter block laid over car 12 does not take its bytes.
    w.world.params = {World::car_address(12), w.params.data(), w.params.size()};
    EXPECT_EQ(race_sound_object(w.world, World::car_address(12) + 8).data, w.car(12) + 8);
    w.bind();
    for (const u32 address : {World::kParams + 9808u, 0x82E7F0u - 1, 0x82E7F0u + 2304, 0x100u})
        EXPECT_THROW(race_sound_object(w.world, address), std::out_of_range) << std::hex << address;
}

TEST(RaceSoundConversions, IntAndLevelGiveZeroOutsideTheSignedRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(race_sound_int(nan), 0);
    EXPECT_EQ(race_sound_int(9.3e18), 0);
    EXPECT_EQ(race_sound_int(-9.3e18), 0);
    EXPECT_EQ(race_sound_int(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(race_sound_int(-2.9), -2);
    EXPECT_EQ(race_sound_level(9.2e18), 127u);
    EXPECT_EQ(race_sound_level(-1e10), 0u);
    EXPECT_EQ(race_sound_level(126.99), 126u);
}

TEST(CommTransControl, AnswersByKindConnectionsAndState) {
    const struct {
        CommTransWorld world;
        u32 answer;
    } cases[] = {{{0, 1, 1, 3}, 2}, {{1, 1, 1, 7}, 0}, {{1, 1, 1, 3}, 1}, {{1, 0, 1, 3}, 0},
                 {{1, 1, 0, 3}, 0}, {{1, 1, 1, 0}, 0}, {{2, 0, 0, 0}, 2}};
    for (const auto& k : cases) EXPECT_EQ(comm_trans_control_45a280(k.world), k.answer);
}

}  // namespace
}  // namespace velora::platform
