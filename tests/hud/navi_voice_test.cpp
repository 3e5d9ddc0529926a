// The navigation voice queue: starting, queueing by priority, the ring's
// wrap, the clock conversion at its edges; and the runtime's voice entry
// with its sound drain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "hud/navi_voice.h"
#include "hud/race_hud_runtime.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

// A voice queue whose guest addresses are backed by its own fields, so a difference taken over the
// memory shows what the queue functions wrote. An entry is 12 bytes: id, length, a 16-bit priority
// and two spare bytes.
struct Voices {
    NaviVoiceQueue q;
    std::vector<std::uint32_t> sounds;
    // The queue at the guest words the race maps it to.
    PcRaceMemory memory;
    Voices() {
        memory.map(0x7F1994, reinterpret_cast<std::uint8_t*>(&q.write), 4);
        memory.map(0x7F1998, q.entries.data(), q.entries.size());
        memory.map(0x7F1C64, reinterpret_cast<std::uint8_t*>(&q.read), 4);
        memory.map(0x7F8B40, reinterpret_cast<std::uint8_t*>(&q.start), 4);
    }
    // The mappings point into this object's q, so a copy's memory would still show the first
    // object's queue.
    Voices(const Voices&) = delete;
    NaviVoiceServices at(float clock) {
        NaviVoiceServices s;
        s.clock = clock;
        s.sounds = &sounds;
        return s;
    }
    std::int32_t id(std::uint32_t slot) const {
        std::int32_t v;
        std::memcpy(&v, q.entries.data() + 12 * slot, 4);
        return v;
    }
};

// A voice is over once the clock minus its start is strictly greater than its length. The fresh
// queue holds a voice of length 0 started at 0, so at clock 0 the request must wait in slot 1, and
// at clock 1 the pump may start it.
TEST(NaviVoice, FreshQueueQueuesAtClockZeroAndThePumpStartsItLater) {
    Voices v;
    // Each call's whole difference at the queue's guest words.
    {
        // Each step takes its own snapshot, so an earlier step's writes do not count again.
        const GuestDiff diff = GuestDiff::writable(v.memory);
        EXPECT_TRUE(navi_voice_request_45bd30(v.q, v.at(0.0f), 77, 30, 1));
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7F1994, 1).u32(0x7F1998 + 12, 77).u32(0x7F1998 + 16, 30).u16(
            0x7F1998 + 20, 1)));
    }
    EXPECT_TRUE(v.sounds.empty());
    {
        const GuestDiff diff = GuestDiff::writable(v.memory);
        navi_voice_pump_45bcd0(v.q, v.at(0.0f));  // 0 is not beyond the silent entry's 0
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    EXPECT_TRUE(v.sounds.empty());
    {
        const GuestDiff diff = GuestDiff::writable(v.memory);
        navi_voice_pump_45bcd0(v.q, v.at(1.0f));
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7F1C64, 1).u32(0x7F8B40, 1)));
    }
    EXPECT_EQ(v.sounds, std::vector<std::uint32_t>{77});
    {
        const GuestDiff diff = GuestDiff::writable(v.memory);
        // 99 have passed of a length of 30, so it is the empty ring, read equal to write, that
        // keeps the pump still.
        navi_voice_pump_45bcd0(v.q, v.at(100.0f));  // nothing pending
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    EXPECT_EQ(v.sounds.size(), 1u);
}

TEST(NaviVoice, WithoutASoundListTheQueueStillRuns) {
    Voices v;
    NaviVoiceServices quiet = v.at(0.0f);
    quiet.sounds = nullptr;
    EXPECT_TRUE(navi_voice_request_45bd30(v.q, quiet, 77, 30, 1));
    quiet.clock = 1.0f;
    navi_voice_pump_45bcd0(v.q, quiet);  // started with nowhere to tell
    EXPECT_EQ(v.q.read, 1u);
    EXPECT_EQ(v.q.start, 1u);
    quiet.clock = 40.0f;  // past its 30: a new voice starts at once
    // 40 - 1 = 39 is beyond 30, so the voice does not wait: it overwrites the current slot, which
    // is why id(1) becomes 78.
    EXPECT_TRUE(navi_voice_request_45bd30(v.q, quiet, 78, 30, 1));
    EXPECT_EQ(v.q.start, 40u);
    EXPECT_EQ(v.id(1), 78);
    EXPECT_TRUE(v.sounds.empty());
}

TEST(NaviVoice, RequestsByPriorityAndBlockWords) {
    struct Case {
        const char* what;
        std::int16_t last_priority, priority;
        std::uint32_t block_a, block_b;
        bool queued;
    };
    const Case cases[] = {
        {"higher priority waits", 3, 4, 0, 0, true},
        {"equal priority refused", 3, 3, 0, 0, false},
        {"lower priority refused", 3, 2, 0, 0, false},
        {"one block word alone", 3, 4, 1, 0, true},
        {"both block words", 3, 4, 1, 1, false},
    };
    for (const Case& c : cases) {
        Voices v;
        // Started at 10 and asked at 50, the current voice has played 40 of its 100. No request
        // can start at once, which leaves only queueing or refusal.
        v.q.start = 10;
        std::memcpy(v.q.entries.data() + 4, "\x64\0\0\0", 4);  // current voice: 100 long
        std::memcpy(v.q.entries.data() + 8, &c.last_priority, 2);
        NaviVoiceServices s = v.at(50.0f);
        s.block_a = c.block_a;
        s.block_b = c.block_b;
        // The filler must go in before the snapshot. On a zeroed slot, the zero upper bytes of the
        // id and length would not show as changes, nor would a stray zero in the last two bytes.
        std::memset(v.q.entries.data() + 12, 0xEE, 12);  // the slot a waiting voice takes
        const GuestDiff diff = GuestDiff::writable(v.memory);
        EXPECT_EQ(navi_voice_request_45bd30(v.q, s, 9, 60, c.priority), c.queued) << c.what;
        // Queued: the write index and slot 1's id, length and priority
        // (its last two bytes left); refused: nothing.
        GuestWrites w;
        if (c.queued)
            w.u32(0x7F1994, 1).u32(0x7F1998 + 12, 9).u32(0x7F1998 + 16, 60).u16(0x7F1998 + 20,
                                                                                   static_cast<std::uint16_t>(c.priority));
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        EXPECT_TRUE(v.sounds.empty()) << c.what;
    }
}

TEST(NaviVoice, AFullRingDropsItsWaitingEntries) {
    Voices v;
    // 5 - 0 is beyond the fresh entry's length 0, so this one starts in slot 0 and leaves both
    // indices where they are.
    ASSERT_TRUE(navi_voice_request_45bd30(v.q, v.at(5.0f), 1, 100, 0));  // plays now
    // The priorities rise from 1 to 8 so that none is refused by rank. The eighth brings write
    // round to read again, and equal indices mean an empty ring.
    for (std::int16_t i = 0; i < 8; ++i) EXPECT_TRUE(navi_voice_request_45bd30(v.q, v.at(6.0f), 10 + i, 5, 1 + i));
    EXPECT_EQ(v.q.write, v.q.read);
    // 495 is well past the first voice's 100, yet the eight waiting voices are gone and nothing
    // more sounds.
    navi_voice_pump_45bcd0(v.q, v.at(500.0f));
    EXPECT_EQ(v.sounds, std::vector<std::uint32_t>{1});
}

TEST(NaviVoice, SilenceHoldsItsSlotWithoutASound) {
    Voices v;
    // The id -1 asks for no sound but still takes up its length of 20 from clock 5.
    ASSERT_TRUE(navi_voice_request_45bd30(v.q, v.at(5.0f), -1, 20, 0));
    EXPECT_TRUE(v.sounds.empty());
    EXPECT_TRUE(navi_voice_request_45bd30(v.q, v.at(20.0f), 4, 20, 1));  // 15 not beyond 20: waits
    // 26 - 5 = 21 is the first whole clock beyond 20, so the waiting voice starts here.
    navi_voice_pump_45bcd0(v.q, v.at(26.0f));
    EXPECT_EQ(v.sounds, std::vector<std::uint32_t>{4});
}

TEST(NaviVoice, ClockConversionEdges) {
    // The clock is cut toward zero to a 64-bit integer and its low 32 bits are kept: -2.5 becomes
    // -2, or 0xFFFFFFFE. Values that 64 bits cannot hold, NaN and infinity give 0.
    const struct {
        float clock;
        std::uint32_t now;
    } cases[] = {
        {9.99f, 9},
        {-2.5f, 0xFFFFFFFEu},
        {4294967296.0f * 3.0f + 4096.0f, 4096},  // the low 32 bits
        {9.3e18f, 0},                            // 2^63 and above
        {-9.3e18f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases) {
        Voices v;
        // Length 0 lets any later clock start a new voice. Both requests have priority 0, and an
        // equal priority may not wait, so the second is accepted only by starting at once.
        ASSERT_TRUE(navi_voice_request_45bd30(v.q, v.at(1.0f), 5, 0, 0));
        // Started at 1; a request at `clock` starts when now - 1 > 0.
        EXPECT_TRUE(navi_voice_request_45bd30(v.q, v.at(c.clock), 6, 0, 0) || c.now - 1 == 0) << c.clock;
        // The subtraction is unsigned: a clock of 0 gives 0 - 1 = 0xFFFFFFFF, which counts as long
        // past, so the voice starts and start becomes 0.
        EXPECT_EQ(v.q.start, c.now - 1 > 0 ? c.now : 1u) << c.clock;
    }
}

TEST(RaceHudVoice, EntryNotesTheBlockWordAndDrainsIntoTheSoundRing) {
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRaceSound& sound = context->race.sound;
    sound.ring_gate = 2;         // open
    sound.ring_indices[0] = 31;  // drained up to 31, writing at 0: room
    const float clock = 50.0f;
    // The entry takes its clock from this float in the context, so it must be set before the call.
    std::memcpy(context->race.g_84210c.data() + 4, &clock, 4);
    EXPECT_EQ(native_race_hud_voice_45bd30(*context, 200, 60, 5), 1u);
    NativeRaceHudRuntime& hud = native_race_hud(*context);
    EXPECT_EQ(hud.sounds_enqueued, 1u);
    EXPECT_EQ(hud.sound_counts.at(200), 1u);
    EXPECT_TRUE(hud.sound_requests.empty());
    int held = 0;
    // 0xC8 is 200 in the ring's 4-byte little-endian entries; exactly one may hold it.
    for (std::size_t i = 0; i < sound.ring.size(); i += 4) held += std::memcmp(sound.ring.data() + i, "\xC8\0\0\0", 4) == 0;
    EXPECT_EQ(held, 1);
    EXPECT_TRUE(hud.missing.empty());

    // A closed gate drops the started voice; the block word is noted and the
    // request still runs.
    sound.ring_gate = 0;
    // One block word alone does not refuse a request, but its use is noted under 0x46C530.
    context->start.g_7f94c0[0] = 1;
    const float later = 200.0f;
    // 200 - 50 = 150 is beyond the first voice's 60, so 201 starts at once despite its equal
    // priority.
    std::memcpy(context->race.g_84210c.data() + 4, &later, 4);
    EXPECT_EQ(native_race_hud_voice_45bd30(*context, 201, 60, 5), 1u);
    EXPECT_EQ(hud.sounds_dropped, 1u);
    EXPECT_EQ(hud.missing.at(0x46C530), 1u);
    // Nothing pending: the pump plays nothing.
    EXPECT_EQ(navi_voice_pump_45bcd0(*context), 0u);
    // The dropped 201 is counted beside 200: the counts follow what was requested, not what
    // reached the ring.
    EXPECT_EQ(hud.sound_counts.size(), 2u);
}

TEST(RaceHudNotes, FirstFramesAndPerFrameCounts) {
    NativeRaceHudRuntime hud;
    // Address 0 stands for nothing missing and must leave no entry.
    note(hud, 0);
    EXPECT_TRUE(hud.missing.empty());
    hud.frame = 7;
    note(hud, 0x4BCC40);
    note(hud, 0x4BCC40);
    // An address is listed once, with the frame in the upper 32 bits and the address in the lower,
    // however often it is noted.
    EXPECT_EQ(hud.first_frame, std::vector<std::uint64_t>{std::uint64_t{7} << 32 | 0x4BCC40});
    EXPECT_EQ(hud.missing_this_frame.at(0x4BCC40), 2u);
    hud.frame = 8;
    // The first note in a new frame restarts the per-frame count at 1, while the total goes on
    // from 2 to 3.
    note(hud, 0x4BCC40);
    EXPECT_EQ(hud.missing.at(0x4BCC40), 3u);
    EXPECT_EQ(hud.missing_this_frame.at(0x4BCC40), 1u);
    EXPECT_EQ(hud.missing_frame, 8u);
    EXPECT_EQ(hud.first_frame.size(), 1u);
}

}  // namespace
