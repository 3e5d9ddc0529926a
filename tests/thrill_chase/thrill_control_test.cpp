// The mode's frame: which check or penalty a request kind runs, the thrill
// total's display, the voice queue's drain, the counting rule, the result
// countdown, the per-request speed mean, the statistics and the passenger's
// reactions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "hud/navi_voice.h"
#include "support/guest_ranges.h"
#include "thrill_chase/thrill_fixture.h"

namespace {

using velora::test_support::ThrillScene;
using u32 = std::uint32_t;

constexpr u32 kControl = 0x464D20;

using velora::test_support::GuestDiff;
using velora::test_support::StatedWrites;

// A frame's whole guest difference but the scratch stack's (the banner's
// matrices are built there).
GuestDiff outside_scratch(const ThrillScene& s) {
    namespace tm = velora::platform::traffic_module;
    return GuestDiff::writable_but(s.f.memory, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
}

void state_f32(StatedWrites& w, u32 at, float v) { w.u32(at, std::bit_cast<u32>(v)); }

// What the `n`th frame of the bare scene writes besides a row's own
// fields: the phase stepped to `phase` and its sine; the meter's result
// timer run down from 0; the level's class chosen (`cls`, 0 for level 0)
// over its 0xFF on the first (no level: on a branch, with no quest step); the frames of the idle phase counted; and the banner, whose text
// handle is not -1, takes an opening step: its timer, and its last matrix
// the collapsed scaling's (1.0 at z and w only, the game's factors being 0
// here), from the seventh frame (step B) translated to y -160. The frames
// a row runs stay within the first ten.
void bare_frame(StatedWrites& w, float phase, u32 n = 1, int level = 0, std::uint8_t cls = 0) {
    state_f32(w, 0x7F1C38, phase);
    state_f32(w, 0x7F1C40, static_cast<float>(velora::driving::x87_sin(velora::driving::X87(phase))));
    w.u32(0x7F8B28, 0u - n);
    if (n == 1 && level >= 0) w.writes().u8(0x7F2548 + 68 * static_cast<u32>(level), cls);
    w.u32(0x7F2470, n);
    w.u32(0x7F8B50, n);
    state_f32(w, 0x7F8B74 + 4 * 10, 1.0f);
    state_f32(w, 0x7F8B74 + 4 * 15, 1.0f);
    if (n >= 7) state_f32(w, 0x7F8B74 + 4 * 13, -160.0f);
}

// The n-th bare frame with the voice queue's line going: its whole guest
// difference is the queue's read index and start clock besides the bare
// frame's words.
::testing::AssertionResult voice_frame(ThrillScene& s, u32 n, u32 read, u32 start) {
    const auto diff = outside_scratch(s);
    s.run(kControl);
    StatedWrites w(s.f.memory, diff);
    bare_frame(w, 0.25f * static_cast<float>(n), n);
    w.u32(0x7F1C64, read);
    w.u32(0x7F8B40, start);
    return diff.wrote(w.writes());
}

// The level's shown thrills one frame on toward `target` (steps of 3).
std::int32_t counted_toward(std::int32_t from, std::int32_t target) {
    if (from < target) return target - from > 3 ? from + 3 : target;
    return from - target > 3 ? from - 3 : target;
}

// A crash with hit code `code` (bit 0 of the hit word set).
void hit(ThrillScene& s, u32 code) { s.f.memory.put32(s.player() + 0x2F0, (code << 2) | 1); }

TEST(ThrillControl, EachKindRunsItsCheckOrTheHitPenalties) {
    struct Case {
        u32 kind;
        const char* check;  // nullptr: the hit penalties run
    };
    const Case cases[] = {{0, "T::request_45e610"},  {1, ""},
                          {2, "T::request_45f3d0"},  {3, nullptr},
                          {4, nullptr},              {5, nullptr},
                          {6, "T::request_45f540"},  {7, "T::request_45e8a0"},
                          {8, "T::request_45eeb0"},  {9, "T::request_45efb0"},
                          {10, nullptr},             {11, "T::request_45f180"},
                          {12, nullptr},             {13, nullptr},
                          {14, "T::request_45f7f0"}, {15, "T::request_4617a0"},
                          {16, "T::request_461850"}, {17, "T::request_45cca0"},
                          {18, "T::request_462410"}, {19, "T::request_461940"},
                          {20, "T::request_4626e0"}, {21, "T::request_45d2a0"},
                          {22, "T::request_45f3d0"}, {23, "T::request_45eeb0"},
                          {24, "T::request_45e8a0"}, {25, "T::request_461850"},
                          {26, nullptr},             {0xFFFF, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ThrillScene s;
        s.f.memory.put32(0x7F2428, c.kind);
        s.f.memory.put32(0x7F23C4, 1000000);
        s.f.memory.put32(0x7F1C80, 1000000);
        s.f.memory.put32(0x7F2548 + 52, 100);
        hit(s, 1);
        s.f.memory.put32(0x7F24E4, 99);  // past any entry: the quest bank reads zeros
        s.f.memory.put32(0x7F8AFC, 0xDEAD);
        const auto diff = outside_scratch(s);
        s.run(kControl);
        // The frame without a check: the bare frame's words, and for a
        // request other than the idle one its frame counted.
        StatedWrites w(s.f.memory, diff);
        bare_frame(w, 0.25f);
        if (c.kind != 3) w.u32(0x7F2520, 1);
        const std::string check = c.check == nullptr ? "" : c.check;
        const bool built = check == "T::request_45f540" || check == "T::request_45e8a0" ||
                           check == "T::request_4617a0" || check == "T::request_461850" ||
                           check == "T::request_45d2a0" || check == "T::request_45f3d0" ||
                           check == "T::request_45eeb0" || check == "T::request_45e610" ||
                           check == "T::request_45f180" || check == "T::request_462410" ||
                           check == "T::request_45f7f0" || check == "T::request_45cca0" ||
                           check == "T::request_45efb0" || check == "T::request_461940";
        if (check == "T::request_4626e0") {
            // With no hit car the score keeps its value; the sound clock moves on.
            EXPECT_EQ(s.f.memory.u32(0x7F8AFC), 0xDEADu);
            EXPECT_EQ(s.f.memory.u32(0x7F1988), 1u);
            EXPECT_EQ(s.total(), 1000000);
            EXPECT_EQ(ThrillScene::holes(c.check), 0u);
        } else if (built) {
            // The check itself ran: it wrote the request score, and its
            // penalty table (all zeros here) took nothing from the total.
            EXPECT_NE(s.f.memory.u32(0x7F8AFC), 0xDEADu);
            EXPECT_EQ(s.total(), 1000000);
            EXPECT_EQ(ThrillScene::holes(c.check), 0u);
        } else if (c.check == nullptr) {
            // 50 thrills from the total and level 0's record; the shown
            // total glides a 32nd toward it, the level's thrills follow.
            w.u32(0x7F23C4, 500000);
            w.u32(0x7F2548 + 52, 50);
            w.u32(0x7F1C80, 1000000 - 500000 / 32);
            w.u32(0x7F1CAC, 0xFFFFFFFF);
            w.u32(0x7F2460, (1000000 - 500000 / 32) / 10000);
            w.u32(0x7F2464, 3);
            EXPECT_TRUE(diff.wrote(w.writes()));
            ASSERT_EQ(s.voices.size(), 1u);
            EXPECT_EQ(s.voices[0], (std::vector<u32>{336, 60, 5}));
        } else {
            // Kind 1: neither a check nor the penalties; the shown total
            // as it was, the level's thrills following it.
            w.u32(0x7F2460, 100);
            w.u32(0x7F2464, 3);
            EXPECT_TRUE(diff.wrote(w.writes()));
            EXPECT_TRUE(s.voices.empty());
            if (*c.check != '\0') { EXPECT_EQ(ThrillScene::holes(c.check), 1u); }
        }
    }
}

TEST(ThrillControl, HitClassesAndTheContactRule) {
    struct Case {
        u32 code, flags;
        float mine, theirs;
        std::int32_t lost;       // thrills
        std::vector<u32> voices; // in order
        u32 partner = 12;        // 410: none
    };
    const Case cases[] = {
        {2, 0, 10, 20, 50, {336}},            // crash
        {3, 0, 30, 20, 20, {332}},            // contact, the player faster
        {3, 0, 10, 20, 0, {}},                // contact, the player slower
        {3, 1u << 26, 10, 20, 30, {332, 331}},// reversed: the partner faster, and the independent rule
        {8, 0, 30, 20, 0, {}},                // class 2
        {15, 0, 30, 20, 0, {}},               // outside the table
        {0, 0, 30, 20, 0, {}},                // code 0: h wraps
        {3, 0, 30, 20, 0, {}, 410},           // contact without a partner
        {8, 1u << 26, 10, 20, 10, {331}},     // reversed, the partner faster
        {8, 1u << 26, 20, 20, 0, {}},         // reversed, as fast
        {8, 1u << 26, 10, 20, 0, {}, 410},    // reversed without a partner
        {3, 1u << 26, 20, 20, 0, {}},         // reversed contact, as fast
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ThrillScene s;
        const u32 other = s.car(12);
        s.f.memory.put32(s.player() + 0xDD4, c.partner);
        // The record past the last slot leads to the same car, so a partner
        // read without the test of "none" shows.
        s.f.memory.put32(0x799B38 + 60 * 410, other);
        s.f.memory.put32(s.player() + 0x4, c.flags);
        s.f.memory.putf(s.player() + 0x1C4, c.mine);
        s.f.memory.putf(other + 0x1C4, c.theirs);
        s.f.memory.put32(0x7F23C4, 1000000);
        s.f.memory.put32(0x7F1C80, 1000000);
        s.f.memory.put32(0x7F24E4, 99);
        hit(s, c.code);
        const auto diff = outside_scratch(s);
        s.run(kControl);
        // The loss from the total and from level 0's record; the shown
        // total glides a 32nd of the difference toward it, and the level's
        // thrills follow the shown total.
        const std::int32_t total = 1000000 - 10000 * c.lost, step = (total - 1000000) / 32;
        const std::int32_t shown = step > -625 ? total : 1000000 + step;
        StatedWrites w(s.f.memory, diff);
        bare_frame(w, 0.25f);
        w.u32(0x7F23C4, static_cast<u32>(total));
        w.u32(0x7F2548 + 52, static_cast<u32>(-c.lost));
        w.u32(0x7F1C80, static_cast<u32>(shown));
        w.u32(0x7F1CAC, c.lost != 0 ? 0xFFFFFFFFu : 0u);
        w.u32(0x7F2460, static_cast<u32>(shown / 10000));
        w.u32(0x7F2464, 3);
        EXPECT_TRUE(diff.wrote(w.writes()));
        ASSERT_EQ(s.voices.size(), c.voices.size());
        for (std::size_t i = 0; i < c.voices.size(); ++i) EXPECT_EQ(s.voices[i][0], c.voices[i]);
    }
}

TEST(ThrillControl, ModeCallbackRunsKind19OrFaults) {
    ThrillScene s;
    s.f.memory.put32(0x7F24E4, 99);
    s.f.memory.put32(0x7F2528, 0x461940);
    s.f.memory.put32(0x7F8AFC, 0xDEAD);
    {
        const auto diff = outside_scratch(s);
        s.run(kControl);
        // The check ran: its penalty events counted the four wheels (whose
        // words have none of the bits), and wrote its score, 0 of 0 objects
        // required being the indefinite integer.
        StatedWrites w(s.f.memory, diff);
        bare_frame(w, 0.25f);
        w.u32(0x7F2500, 4);
        w.u32(0x7F8AFC, 0x80000000u);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
    EXPECT_EQ(ThrillScene::holes("T::request_461940"), 0u);
    s.f.memory.put32(0x7F2528, 0x461941);
    try {
        s.run(kControl);
        FAIL() << "no fault";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "race traffic: Thrill Chase callback [7F2528] not ported");
    }
}

TEST(ThrillControl, ThrillTotalDisplay) {
    struct Case {
        std::int32_t total, shown, total_after, shown_after, direction;
    };
    const Case cases[] = {
        {19999, 0, 19999, 19999, 1},              // step 624: at once
        {20000, 0, 20000, 625, 1},                // step 625: glides
        {0, 20000, 0, 20000 - 625, -1},           // down
        {-50000, 0, 0, 0, -1},                    // negative: both reset
        {INT32_MIN, INT32_MAX, 0, 0, -1},         // the difference wraps, no overflow
        {7, 7, 7, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        ThrillScene s;
        s.f.memory.put32(0x7F24E4, 99);
        s.f.memory.put32(0x7F23C4, static_cast<u32>(c.total));
        s.f.memory.put32(0x7F1C80, static_cast<u32>(c.shown));
        const auto diff = outside_scratch(s);
        s.run(kControl);
        // The shown total moves, the level's thrills follow it.
        StatedWrites w(s.f.memory, diff);
        bare_frame(w, 0.25f);
        w.u32(0x7F23C4, static_cast<u32>(c.total_after));
        w.u32(0x7F1C80, static_cast<u32>(c.shown_after));
        w.u32(0x7F1CAC, static_cast<u32>(c.direction));
        w.u32(0x7F2460, static_cast<u32>(c.shown_after / 10000));
        w.u32(0x7F2464, static_cast<u32>(counted_toward(0, c.shown_after / 10000)));
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
}

TEST(ThrillControl, VoiceQueueDrainsOneLineAFrameAndWraps) {
    ThrillScene s;
    s.f.memory.put32(0x7F24E4, 99);
    auto entry = [&](u32 i, u32 sound) {
        s.f.memory.put32(0x7F1998 + 12 * i, sound);
        s.f.memory.put32(0x7F1998 + 12 * i + 4, 60);
    };
    entry(7, 100);
    entry(0, 101);
    entry(1, 0xFFFFFFFF);
    entry(2, 102);
    s.f.memory.put32(0x7F1C64, 7);
    s.f.memory.put32(0x7F1994, 2);
    s.f.memory.putf(0x842110, 100.0f);
    s.f.memory.put32(0x7F8B40, 40);  // 60 frames: not past the duration
    u32 n = 0;
    const auto frame = [&](u32 read, u32 start) { return voice_frame(s, ++n, read, start); };
    EXPECT_TRUE(frame(7, 40));
    EXPECT_TRUE(s.sounds.empty());
    s.f.memory.putf(0x842110, 100.9f);  // truncates to 100 still
    EXPECT_TRUE(frame(7, 40));
    EXPECT_TRUE(s.sounds.empty());
    s.f.memory.putf(0x842110, 101.0f);
    EXPECT_TRUE(frame(0, 101));  // 7 wrapped to 0
    EXPECT_EQ(s.sounds, std::vector<u32>{101});
    s.f.memory.putf(0x842110, 162.0f);
    EXPECT_TRUE(frame(1, 162));  // silence: the read index and the clock move, no sound
    EXPECT_EQ(s.sounds, std::vector<u32>{101});
    s.f.memory.putf(0x842110, 1e30f);  // outside 2^63's range: the clock reads 0
    EXPECT_TRUE(frame(2, 0));
    EXPECT_EQ(s.sounds, (std::vector<u32>{101, 102}));
    EXPECT_TRUE(frame(2, 0));  // caught up with the write index
    EXPECT_EQ(s.sounds.size(), 2u);
}

TEST(ThrillControl, VoiceGoesToTheOneBodyWithLength60) {
    ThrillScene s;
    s.f.t.voice_45bd30(198, 7, 123);
    ASSERT_EQ(s.voices.size(), 1u);
    EXPECT_EQ(s.voices[0], (std::vector<u32>{198, 60, 7}));
}

// The passenger's voices over the HUD's queue, mapped at its guest words as
// the HUD maps it for the mode: the request is the HUD's body, the drain
// the mode's own step.
TEST(ThrillControl, VoicesOverTheHudQueue) {
    ThrillScene s;
    s.f.memory.put32(0x7F24E4, 99);
    velora::platform::NaviVoiceQueue q;
    s.f.memory.map(0x7F1994, reinterpret_cast<std::uint8_t*>(&q.write), 4);
    s.f.memory.map(0x7F1998, q.entries.data(), q.entries.size());
    s.f.memory.map(0x7F1C64, reinterpret_cast<std::uint8_t*>(&q.read), 4);
    s.f.memory.map(0x7F8B40, reinterpret_cast<std::uint8_t*>(&q.start), 4);
    std::vector<u32> started;
    s.f.answers[0x45BD30] = [&](const velora::platform::PcRaceCall& c) {
        velora::platform::NaviVoiceServices v;
        v.clock = s.f.memory.f32(0x842110);
        v.sounds = &started;
        return velora::platform::navi_voice_request_45bd30(q, v, static_cast<std::int16_t>(c.args[0]),
                                                           static_cast<std::int16_t>(c.args[1]),
                                                           static_cast<std::int16_t>(c.args[2]))
                   ? 1u
                   : 0u;
    };
    u32 n = 0;
    const auto frame = [&](u32 read, u32 start) { return voice_frame(s, ++n, read, start); };
    s.f.memory.putf(0x842110, 100.0f);
    EXPECT_EQ(s.f.t.voice_45bd30(300, 5), 1u);  // nothing playing: starts now
    EXPECT_EQ(s.f.t.voice_45bd30(301, 5), 0u);  // equal to the newest entry's priority
    EXPECT_EQ(s.f.t.voice_45bd30(302, 6), 1u);  // waits in slot 1
    EXPECT_EQ(started, std::vector<u32>{300});
    EXPECT_EQ(q.write, 1u);
    EXPECT_TRUE(frame(0, 100));  // 60 frames not yet past
    EXPECT_TRUE(s.sounds.empty());
    s.f.memory.putf(0x842110, 161.0f);
    EXPECT_TRUE(frame(1, 161));  // the queue's words are the HUD's, mapped where the mode reads them
    EXPECT_EQ(s.sounds, std::vector<u32>{302});
    // Eight more while 302 plays: the write index comes round to the read
    // index and the waiting lines are never played.
    for (u32 i = 0; i < 8; ++i) EXPECT_EQ(s.f.t.voice_45bd30(310 + i, 10 + i), 1u);
    EXPECT_EQ(q.write, q.read);
    s.f.memory.putf(0x842110, 400.0f);
    EXPECT_TRUE(frame(1, 161));
    EXPECT_EQ(s.sounds, std::vector<u32>{302});
    EXPECT_EQ(started, std::vector<u32>{300});
}

TEST(ThrillControl, CountingRuleAndLevelCounters) {
    // The current level's shown thrills toward their target; then levels 1..level.
    struct Case {
        std::int32_t from, target;
        std::vector<std::int32_t> steps;
    };
    const Case cases[] = {{0, -10, {-3, -6, -9, -10, -10}},
                          {0, 7, {3, 6, 7, 7}},
                          {5, 5, {5}},
                          {0, INT32_MIN, {-3, -6}},
                          {INT32_MAX - 1, INT32_MAX, {INT32_MIN + 1, INT32_MIN + 4}}};  // the game's wrap
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ThrillScene s;
        s.f.memory.put32(0x7F24E4, 99);
        s.f.memory.put32(0x7F2464, static_cast<u32>(c.from));
        s.f.memory.put32(0x7F1C80, 0);
        u32 n = 0;
        for (std::int32_t want : c.steps) {
            // The scheduler recomputes 0x7F2460 from the shown total; keep it at the target.
            // Negated in 32-bit words, as the guest does: INT32_MIN stays itself.
            s.f.memory.put32(0x7F2468, 0u - static_cast<u32>(c.target));
            const auto diff = outside_scratch(s);
            s.run(kControl);
            ++n;
            StatedWrites w(s.f.memory, diff);
            bare_frame(w, 0.25f * static_cast<float>(n), n);
            w.u32(0x7F2460, static_cast<u32>(c.target));
            w.u32(0x7F2464, static_cast<u32>(want));
            EXPECT_TRUE(diff.wrote(w.writes())) << n;
        }
    }
    ThrillScene s;
    s.f.memory.put32(0x7F24E4, 99);
    s.level = 2;
    s.f.memory.put32(0x7F2438, 4);  // level 1 target
    s.f.memory.put32(0x7F243C, 0);  // level 2 target 0: skipped
    s.f.memory.put32(0x7F2440, 9);  // level 3: beyond the level
    s.f.memory.put32(0x7F2450, 5);  // level 2 shown
    const auto diff = outside_scratch(s);
    s.run(kControl);
    // Level 1 counted 3 toward its 4; level 2's target 0 leaves its 5;
    // level 3 is beyond. Level 2 takes class 1: no earlier level has a
    // result of grade 0..4.
    StatedWrites w(s.f.memory, diff);
    bare_frame(w, 0.25f, 1, 2, 1);
    w.u32(0x7F244C, 3);
    EXPECT_TRUE(diff.wrote(w.writes()));
}

TEST(ThrillControl, ResultCountdownAndSpeedMean) {
    ThrillScene s;
    s.f.memory.put32(0x7F24E4, 99);
    s.f.memory.put32(0x7F8B30, 20);
    s.f.memory.put32(0x7F2428, 1);  // a request runs, no check
    s.f.memory.putf(0x7F24E0, 500.0f);
    s.f.memory.putf(s.player() + 0x1F8, 90.0f);
    // The countdown, the lowest speed, the sum, the count and the mean.
    const auto frame = [&](u32 n, u32 countdown, float low, float sum, u32 count) {
        const auto diff = outside_scratch(s);
        s.run(kControl);
        StatedWrites w(s.f.memory, diff);
        bare_frame(w, 0.25f * static_cast<float>(n), n);
        w.u32(0x7F8B30, countdown);
        state_f32(w, 0x7F24E0, low);
        state_f32(w, 0x7F251C, sum);
        w.u32(0x7F2520, count);
        state_f32(w, 0x7F2518, sum / static_cast<float>(count));
        return diff.wrote(w.writes());
    };
    EXPECT_TRUE(frame(1, 19, 90.0f, 90.0f, 1));
    EXPECT_EQ(s.sounds, std::vector<u32>{213});
    s.f.memory.putf(s.player() + 0x1F8, 120.0f);
    EXPECT_TRUE(frame(2, 18, 90.0f, 210.0f, 2));
    EXPECT_EQ(s.sounds.size(), 1u);
    // Idle: no mean taken.
    s.f.memory.put32(0x7F2428, 3);
    EXPECT_TRUE(frame(3, 17, 90.0f, 210.0f, 2));
}

TEST(ThrillControl, StatisticsCountHitsSlidesAndWheelSections) {
    ThrillScene s;
    s.f.memory.put32(0x7F24E4, 99);
    s.f.memory.putf(0x5B0304, 200.0f);
    s.f.memory.putf(0x5B0074, 150.0f);
    s.f.memory.putf(0x5AFD30, 100.0f);
    const u32 p = s.player();
    const u32 a = s.car(40), b = s.car(307), c = s.car(308);
    for (u32 w : {a, b, c}) {
        s.f.memory.put32(w + 0x5C, 4);
        s.f.memory.put32(w + 0x3F8, 1);
        s.f.memory.put32(w + 0x3FC, 8);
    }
    s.f.memory.put32(p + 0x5C, 1);
    s.f.memory.put16(0x7F1C5A, 0xFFFF);
    s.f.memory.put16(0x7F1C5E, 0xFFFF);
    s.f.memory.put16(0x7F1C62, 0xFFFF);
    // A frame on the branch: the bare frame's words, the branch frames,
    // and the statistics' four words (points; hits and the first index;
    // the slide's sections and last index; the wheels' sections and last
    // index).
    u32 n = 0;
    const auto frame = [&](u32 points, u32 hits, u32 slides, u32 slide_last, u32 wheels, u32 wheel_last) {
        const auto diff = outside_scratch(s);
        s.run(kControl);
        ++n;
        StatedWrites w(s.f.memory, diff);
        bare_frame(w, 0.25f * static_cast<float>(n), n, -1);
        w.u32(0x7F8B34, n);
        w.u32(0x7F1C54, points);
        w.u32(0x7F1C58, hits | 100u << 16);
        w.u32(0x7F1C5C, slides | slide_last << 16);
        w.u32(0x7F1C60, wheels | wheel_last << 16);
        return diff.wrote(w.writes());
    };
    const struct {
        float speed;
        u32 points;
    } speeds[] = {{250, 10}, {200, 10}, {199.99f, 8}, {150, 8}, {100, 4}, {99.9f, 2}};
    u32 points = 0, hits = 0, sections = 0;
    std::uint16_t index = 100;
    for (const auto& v : speeds) {
        s.f.memory.putf(p + 0x1F8, v.speed);
        s.f.memory.put16(p + 0x260, index);
        s.f.memory.put8(p + 0xD36, 5);  // sliding
        s.f.memory.put32(p + 0x250, 0x100);  // a wheel in the flagged state
        points += 2 * v.points;  // slots 40 and 307; 308 is not an object slot
        hits += 2;
        EXPECT_TRUE(frame(points, hits, sections, index, sections, index)) << v.speed;
        sections += 7;  // five steps of 7 in all
        index = static_cast<std::uint16_t>(index + 7);
    }
    // Crashed and not sliding: both last indexes -1, the hits counted.
    s.f.memory.put8(p + 0xD36, 0);
    s.f.memory.put32(p + 0x4, 1u << 19);
    points += 2 * 2;
    hits += 2;
    EXPECT_TRUE(frame(points, hits, 35, 0xFFFF, 35, 0xFFFF));
    // Not racing: nothing counted.
    s.f.memory.put32(0x78026C, 15);
    s.f.memory.put32(p + 0x4, 0);
    EXPECT_TRUE(frame(points, hits, 35, 0xFFFF, 35, 0xFFFF));
}

TEST(ThrillControl, ThrillsLostWrapAndReactions) {
    using velora::test_support::GuestWrites;
    ThrillScene s;
    auto& m = s.f.memory;
    s.level = 1;
    m.put32(0x7F23C4, 0x80000000u);
    m.put32(0x7F2548 + 68 + 52, 0);
    // Each call's whole guest difference.
    const auto wrote = [&](auto&& call, const GuestWrites& w) {
        const auto diff = GuestDiff::writable(m);
        call();
        return diff.wrote(w);
    };
    EXPECT_TRUE(wrote([&] { s.f.t.thrills_lost_45afb0(1); },
                      GuestWrites().u32(0x7F23C4, 0x80000000u - 10000u).u32(0x7F2548 + 68 + 52, 0xFFFFFFFFu)));
    const u32 robot = ThrillScene::kRobotWork;
    m.put32(robot + 0x78, 7);
    EXPECT_TRUE(wrote([&] { s.f.t.rob_face_487d90(4); },
                      GuestWrites().u32(robot + 0x70, 4).u32(robot + 0x78, 0).u32(robot + 0x7C, 1)));
    EXPECT_TRUE(wrote([&] { s.f.t.rob_anim_487d60(0x6003D); },
                      GuestWrites().u32(robot + 0x68, 0x6003D).u32(robot + 0x78, 2)));
    // A network race with the request manager's word set: nothing.
    s.f.answer(0x55A930, 1);
    s.f.block(0x7F95C4, 4);
    m.put32(0x7F95C4, 1);
    EXPECT_TRUE(wrote([&] { s.f.t.rob_anim_487d60(0x11); }, GuestWrites()));
    EXPECT_TRUE(wrote([&] { s.f.t.rob_face_487d90(9); }, GuestWrites()));
    // The gate's upper half alone holds them too; the word set with the gate
    // clear lets them through.
    m.put32(0x7F95C4, 0x10000);
    EXPECT_TRUE(wrote([&] { s.f.t.rob_anim_487d60(0x12); }, GuestWrites()));
    EXPECT_TRUE(wrote([&] { s.f.t.rob_face_487d90(10); }, GuestWrites()));
    m.put32(0x7F95C4, 0);
    m.put32(robot + 0x78, 5);
    EXPECT_TRUE(wrote([&] { s.f.t.rob_anim_487d60(0x13); }, GuestWrites().u32(robot + 0x68, 0x13).u32(robot + 0x78, 2)));
    m.put32(robot + 0x7C, 0);
    EXPECT_TRUE(wrote([&] { s.f.t.rob_face_487d90(11); },
                      GuestWrites().u32(robot + 0x70, 11).u32(robot + 0x78, 0).u32(robot + 0x7C, 1)));
}

// The fixture's limits are -3.5 and 3.5 with a turn of 7 and a step of 0.25.
// A phase that no turn can move (infinite, NaN, or so large that a turn is
// below its precision) is stored as the step leaves it and the frame ends.
TEST(ThrillControl, PhaseWaveWrapsWithinTheLimits) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float before, after;
    } cases[] = {
        {3.375f, -3.375f},   // one turn down
        {0.5f, 0.75f},       // inside: the step only
        {3.25f, 3.5f},       // on the upper limit: kept
        {-3.75f, -3.5f},     // on the lower limit: kept
        {-10.0f, -2.75f},    // one turn up
        {20.0f, -0.75f},     // three turns down
        {-25.0f, 3.25f},     // four turns up
        {1e30f, 1e30f},      // a turn changes nothing
        {-1e30f, -1e30f},
        {inf, inf},
        {-inf, -inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        ThrillScene s;
        s.f.memory.put32(0x7F24E4, 99);
        s.f.memory.putf(0x7F1C38, c.before);
        const auto diff = outside_scratch(s);
        s.run(kControl);
        StatedWrites w(s.f.memory, diff);
        bare_frame(w, c.after);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
    ThrillScene s;
    s.f.memory.put32(0x7F24E4, 99);
    s.f.memory.putf(0x7F1C38, std::numeric_limits<float>::quiet_NaN());
    s.run(kControl);
    EXPECT_TRUE(std::isnan(s.f.memory.f32(0x7F1C38)));
    EXPECT_TRUE(std::isnan(s.f.memory.f32(0x7F1C40)));
}

TEST(ThrillControl, SettlingDropsObjectsOntoTheGround) {
    ThrillScene s;
    auto& m = s.f.memory;
    m.put32(0x7F24E4, 99);
    m.putf(0x5B0084, 1000.0f);
    m.put32(0x7D39F0, 2);
    s.level = 1;
    m.put8(0x7F2548 + 56, 1);  // level 0 has a grade-0 result: no level bonus
    const u32 w = s.car(50);
    m.put32(w + 0x5C, 57);
    m.putf(w + 0x44, 3.0f);
    // Words the level change clears, holding other values.
    const u32 robot = ThrillScene::kRobotWork;
    const std::pair<u32, u32> cleared[] = {{0x7F24C8, 3}, {0x7F24D0, 0x7F8C80}, {0x7F24D4, 0x7F8CBC},
                                           {0x7F8B34, 4}, {0x7F1C94, 5},        {robot + 124, 6},
                                           {0x7F1C54, 7}, {0x7F1C5C, 8},        {0x7F1C60, 9},
                                           {0x7F2464, 2}};
    for (const auto& [at, v] : cleared) m.put32(at, v);
    std::vector<float> asked;
    s.f.answers[0x43EB60] = [&](const velora::platform::PcRaceCall& c) {
        asked.push_back(s.f.memory.f32(c.args[1] + 4));
        s.f.memory.putf(c.args[1] + 4, -12.5f);
        return 0u;
    };
    {
        const auto diff = outside_scratch(s);
        s.run(kControl);
        // The stage's first frame: the object dropped, the level change's
        // words (the traffic gate on, the quest's entries from 0, the
        // statistics anew) and level 1's class chosen.
        StatedWrites want(m, diff);
        bare_frame(want, 0.25f, 1, 1, 0);
        state_f32(want, w + 0x44, -12.5f);
        for (const auto& [at, v] : cleared) want.u32(at, 0);
        want.u32(0x64E08C, 1);
        want.u32(0x7F24E4, 0);
        want.u32(0x7F1C58, 0xFFFF0000u);
        EXPECT_TRUE(diff.wrote(want.writes()));
    }
    EXPECT_EQ(asked, std::vector<float>{1000.0f});
    // The second course set settles nothing.
    m.put32(0x78024C, 1);
    m.put32(0x7F2428, 1);
    {
        const auto diff = outside_scratch(s);
        s.run(kControl);
        // A level change again (its words as they were) and a request
        // running without a check: its frames counted.
        StatedWrites want(m, diff);
        bare_frame(want, 0.5f, 2);
        want.u32(0x7F2520, 1);
        EXPECT_TRUE(diff.wrote(want.writes()));
    }
    EXPECT_EQ(asked.size(), 1u);
}

namespace driving = velora::driving;

// The road under the object: four corners of a turned, tilted segment.
void tilted_road(ThrillScene& s, std::vector<u32>& segments) {
    s.f.answers[0x43EB60] = [&s](const velora::platform::PcRaceCall& c) {
        s.f.memory.put32(c.args[2], 3);  // segment 3
        return 0u;
    };
    s.f.answers[0x43E570] = [&s, &segments](const velora::platform::PcRaceCall& c) {
        segments.push_back(c.args[2]);
        segments.push_back(s.f.memory.u16(c.args[1] + 8));
        const u32 out = c.args[0];
        s.f.putv(out + 36, 0.0f, 0.1f, 0.0f);
        s.f.putv(out + 48, 1.3f, 0.7f, 9.9f);
        s.f.putv(out + 60, 3.9f, 0.2f, -0.6f);
        s.f.putv(out + 72, 5.1f, 0.9f, 9.4f);
        return 0u;
    };
}

TEST(ThrillControl, SettlingAlignsObjectsWithTheRoadBitForBit) {
    for (u32 type : {5u, 11u}) {
        SCOPED_TRACE(type);
        ThrillScene s;
        auto& m = s.f.memory;
        auto& t = s.f.t;
        driving::PcMatrixStack& stack = s.f.stack;
        m.put32(0x7F24E4, 99);
        m.put32(0x7D39F0, 2);
        s.level = 1;
        m.put8(0x7F2548 + 56, 1);
        // The course table's attribute of segment 3 and the object offset.
        m.put32(0x780228, 0x7F8F00);
        m.put16(0x7F8F00 + 6, 0x1234);
        m.putf(0x5B0078, 0.25f);
        m.putf(0x5B007C, 1.5f);
        m.putf(0x5B0080, -0.75f);
        // The base matrix: a turn about y.
        driving::pc_matrix_push_unit(stack);
        driving::pc_matrix_rotate_y(stack, 0.3f);
        driving::pc_matrix_get(stack, m.bytes(0x7D2DA0, 64));
        driving::pc_matrix_pop(stack);
        const u32 w = s.car(60);
        m.put32(w + 0x5C, type);
        s.f.putv(w + 0x40, 12.5f, 3.25f, -7.125f);
        std::vector<u32> segments;
        tilted_road(s, segments);
        // The frame's whole difference but the scratch stack's and the free
        // room the steps below are made in.
        namespace tm = velora::platform::traffic_module;
        const GuestDiff diff(
            m, velora::test_support::without(
                   velora::test_support::without(velora::test_support::GuestRanges::writable(m), tm::kScratchFloor,
                                                 tm::kScratchTop - tm::kScratchFloor),
                   0x7F8E00, 0x160));
        s.run(kControl);
        EXPECT_EQ(segments, (std::vector<u32>{3, 0x1234}));
        EXPECT_EQ(stack.depth, 0);

        // The same steps made by hand with the game's vector routines.
        const u32 c = 0x7F8E00, v = 0x7F8E80, r = 0x7F8EC0, a = 0x7F8F40;
        s.f.putv(c, 0.0f, 0.1f, 0.0f);
        s.f.putv(c + 12, 1.3f, 0.7f, 9.9f);
        s.f.putv(c + 24, 3.9f, 0.2f, -0.6f);
        s.f.putv(c + 36, 5.1f, 0.9f, 9.4f);
        t.blend_40f180(v, c, c + 24, 0.5f, 0.5f);
        t.blend_40f180(v + 12, c + 12, c + 36, 0.5f, 0.5f);
        t.blend_40f180(v + 24, c, c + 12, 0.5f, 0.5f);
        t.blend_40f180(v + 36, c + 24, c + 36, 0.5f, 0.5f);
        for (u32 k = 0; k < 64; k += 4) m.put32(r + k, 0);
        t.sub_40efa0(r, v + 12, v);
        t.unit_40eeb0(r);
        t.sub_40efa0(r + 32, v + 36, v + 24);
        t.unit_40eeb0(r + 32);
        t.cross_40eff0(r + 16, r + 32, r);
        t.euler_449640(a, r);
        driving::pc_matrix_push_load(stack, m.bytes(0x7D2DA0, 64));
        driving::pc_matrix_rotate_y(stack, m.f32(a + 4));
        driving::pc_matrix_rotate_x(stack, m.f32(a));
        driving::pc_matrix_rotate_z(stack, m.f32(a + 8));
        driving::pc_matrix_get(stack, m.bytes(r, 64));
        driving::pc_matrix_pop(stack);
        t.euler_449640(a + 16, r);
        for (u32 k = 0; k < 12; k += 4) EXPECT_EQ(m.u32(w + 0x68 + k), m.u32(a + 16 + k)) << k;
        driving::pc_matrix_push_unit(stack);
        driving::pc_matrix_translate_vector(stack, {12.5f, 3.25f, -7.125f});
        driving::pc_matrix_rotate_y(stack, m.f32(a + 20));
        driving::pc_matrix_rotate_x(stack, m.f32(a + 16));
        driving::pc_matrix_rotate_z(stack, m.f32(a + 24));
        driving::CourseProbe at{12.5f, 3.25f, -7.125f};
        if (type == 5) {
            const driving::CourseProbe off{0.25f, 1.5f, -0.75f};
            driving::pc_matrix_translate_vector(stack, off);
            at = driving::pc_matrix_point(stack, off);
        }
        driving::pc_matrix_get(stack, m.bytes(r, 64));
        driving::pc_matrix_pop(stack);
        for (u32 k = 0; k < 64; k += 4) EXPECT_EQ(m.u32(w + k), m.u32(r + k)) << k;
        EXPECT_EQ(m.f32(w + 0x40), at.x);
        EXPECT_EQ(m.f32(w + 0x44), at.y);
        EXPECT_EQ(m.f32(w + 0x48), at.z);
        EXPECT_NE(m.f32(w + 0x6C), 0.0f);
        // The stage's first frame (the level change's words and level 1's
        // class) and of the object its matrix, its angles and (type 5) its
        // place, as the steps made by hand give them: nothing else.
        StatedWrites want(m, diff);
        bare_frame(want, 0.25f, 1, 1, 0);
        want.u32(0x64E08C, 1);
        want.u32(0x7F24E4, 0);
        want.u32(0x7F1C58, 0xFFFF0000u);
        for (u32 k = 0; k < 64; k += 4) want.u32(w + k, m.u32(r + k));
        for (u32 k = 0; k < 12; k += 4) want.u32(w + 0x68 + k, m.u32(a + 16 + k));
        state_f32(want, w + 0x40, at.x);
        state_f32(want, w + 0x44, at.y);
        state_f32(want, w + 0x48, at.z);
        EXPECT_TRUE(diff.wrote(want.writes()));
    }
}

}  // namespace

namespace {

// Which objects the stage's first frame settles and how: the three dropped
// onto the ground, the eight aligned with the road, the three of those that
// keep their place, and every other type (the word's upper half included)
// left alone.
TEST(ThrillControl, SettlingTakesEachTypeItsWay) {
    enum Way { kNone, kDrop, kAlignMoved, kAlignKept };
    struct Case {
        u32 type;
        Way way;
    };
    const Case cases[] = {{0, kNone},       {4, kNone},       {5, kAlignMoved},  {6, kAlignMoved},
                          {7, kAlignMoved}, {8, kAlignMoved}, {9, kAlignMoved},  {10, kDrop},
                          {11, kAlignKept}, {12, kNone},      {13, kNone},       {14, kAlignKept},
                          {15, kNone},      {21, kNone},      {22, kAlignKept},  {23, kNone},
                          {33, kNone},      {34, kDrop},      {35, kNone},       {56, kNone},
                          {57, kDrop},      {58, kNone},      {0x1000A, kNone},  {0x10016, kNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ThrillScene s;
        auto& m = s.f.memory;
        m.put32(0x7F24E4, 99);
        m.put32(0x7D39F0, 2);
        s.level = 1;
        m.put8(0x7F2548 + 56, 1);
        m.putf(0x5B0084, 1000.0f);
        m.put32(0x780228, 0x7F8F00);
        m.putf(0x5B0078, 0.25f);
        m.putf(0x5B007C, 1.5f);
        m.putf(0x5B0080, -0.75f);
        const u32 w = s.car(60);
        m.put32(w + 0x5C, c.type);
        s.f.putv(w + 0x40, 12.5f, 3.25f, -7.125f);
        std::vector<float> dropped;
        u32 aligned = 0;
        s.f.answers[0x43EB60] = [&](const velora::platform::PcRaceCall& call) {
            if (call.args[2] == 0) {
                dropped.push_back(m.f32(call.args[1] + 4));
                m.putf(call.args[1] + 4, -12.5f);
            } else {
                m.put32(call.args[2], 3);
            }
            return 0u;
        };
        s.f.answers[0x43E570] = [&](const velora::platform::PcRaceCall& call) {
            ++aligned;
            const u32 out = call.args[0];
            s.f.putv(out + 36, 0.0f, 0.1f, 0.0f);
            s.f.putv(out + 48, 1.3f, 0.7f, 9.9f);
            s.f.putv(out + 60, 3.9f, 0.2f, -0.6f);
            s.f.putv(out + 72, 5.1f, 0.9f, 9.4f);
            return 0u;
        };
        const auto diff = outside_scratch(s);
        s.run(kControl);
        // The whole difference: the stage's first frame (the level
        // change's words and level 1's class), and of the object only what
        // its way writes: its y dropped, or its matrix and angles aligned
        // (their values are the bit-for-bit row's) with its position for
        // the types that move.
        StatedWrites want(m, diff);
        bare_frame(want, 0.25f, 1, 1, 0);
        want.u32(0x64E08C, 1);
        want.u32(0x7F24E4, 0);
        want.u32(0x7F1C58, 0xFFFF0000u);
        if (c.way == kDrop) state_f32(want, w + 0x44, -12.5f);
        if (c.way == kAlignMoved || c.way == kAlignKept) {
            for (u32 k = 0; k < 64; k += 4) want.u32(w + k, m.u32(w + k));
            for (u32 k = 0x68; k < 0x74; k += 4) want.u32(w + k, m.u32(w + k));
        }
        if (c.way == kAlignMoved)
            for (u32 k = 0x40; k < 0x4C; k += 4) want.u32(w + k, m.u32(w + k));
        EXPECT_TRUE(diff.wrote(want.writes()));
        EXPECT_EQ(dropped, c.way == kDrop ? std::vector<float>{1000.0f} : std::vector<float>{});
        EXPECT_EQ(aligned, c.way == kAlignMoved || c.way == kAlignKept ? 1u : 0u);
        if (c.way != kAlignMoved) { EXPECT_EQ(m.f32(w + 0x44), c.way == kDrop ? -12.5f : 3.25f); }
        const bool kept = c.way != kAlignMoved;
        EXPECT_EQ(m.f32(w + 0x40) == 12.5f && m.f32(w + 0x48) == -7.125f, kept);
    }
}

}  // namespace

namespace {

// The statistics' scene: racing on the branch, one object at slot 40, the
// player at 250 (10 points a hit).
struct Statistics : ThrillScene {
    Statistics() {
        auto& m = f.memory;
        m.put32(0x7F24E4, 99);
        m.putf(0x5B0304, 200.0f);
        m.putf(0x5B0074, 150.0f);
        m.putf(0x5AFD30, 100.0f);
        m.put32(player() + 0x5C, 1);
        m.putf(player() + 0x1F8, 250.0f);
        m.put16(0x7F1C5A, 0xFFFF);
        m.put16(0x7F1C5E, 0xFFFF);
        m.put16(0x7F1C58, 0x0300);
        m.put32(0x7F1C54, 0x00020000);
        m.put16(0x7F1C60, 0x1000);
    }
};

// The statistics scene's frame besides its counters: the bare frame on a
// branch, the frame on the branch counted, and no slide running (0x7F1C5E
// stays -1).
void statistics_frame(StatedWrites& w) {
    bare_frame(w, 0.25f, 1, -1);
    w.u32(0x7F8B34, 1);
    w.u32(0x7F1C5C, 0xFFFF0000u);
}

TEST(ThrillControl, StatisticsCountEachHitOfTheCarOnly) {
    struct Case {
        const char* what;
        u32 type, tick, by;
        std::uint8_t flags;
        bool counted;
    };
    const Case cases[] = {
        {"hit by the player", 4, 1, 8, 0, true},
        {"a tick with its upper half set", 4, 0x10000, 8, 0, true},
        {"not hit", 4, 0, 8, 0, false},
        {"hit by another car", 4, 1, 9, 0, false},
        {"hit by a slot of a wider word", 4, 1, 0x108, 0, false},
        {"not of type 4", 0x10004, 1, 8, 0, false},
        {"the player's flag 8", 4, 1, 8, 8, false},
        {"the player's other flags", 4, 1, 8, 0xF7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Statistics s;
        auto& m = s.f.memory;
        const u32 w = s.car(40);
        m.put32(w + 0x5C, c.type);
        m.put32(w + 0x3F8, c.tick);
        m.put32(w + 0x3FC, c.by);
        m.put8(s.player() + 0x4, c.flags);
        const auto diff = outside_scratch(s);
        s.run(kControl);
        // Counting begins at the player's index 0 and the wheels are not
        // in the flagged state; with the player's flag 8 nothing is counted.
        StatedWrites want(m, diff);
        statistics_frame(want);
        const bool counting = (c.flags & 8) == 0;
        want.u32(0x7F1C54, c.counted ? 0x0002000Au : 0x00020000u);
        want.u32(0x7F1C58, (c.counted ? 0x0301u : 0x0300u) | (counting ? 0u : 0xFFFF0000u));
        want.u32(0x7F1C60, 0x1000u | (counting ? 0xFFFF0000u : 0u));
        EXPECT_TRUE(diff.wrote(want.writes()));
    }
}

TEST(ThrillControl, StatisticsCountWheelSectionsOnce) {
    struct Case {
        const char* what;
        u32 flags, wheel, at, state;
        std::int16_t last;
        std::uint16_t index;
        std::uint16_t sections, now_last;
    };
    const Case cases[] = {
        {"a flagged wheel, sections on", 0, 0x0800, 0, 0, 5, 9, 0x1004, 9},
        {"the fourth wheel", 0, 0x2000, 3, 0, 5, 9, 0x1004, 9},
        {"each flagged bit alone", 0, 0x0100, 1, 0, 5, 9, 0x1004, 9},
        {"no flagged bit", 0, 0xFFFFC4FF, 2, 0, 5, 9, 0x1000, 0xFFFF},
        {"crashed", 1u << 19, 0x0800, 0, 0, 5, 9, 0x1000, 0xFFFF},
        {"a state flag, high", 0, 0x0800, 0, 0x01000000, 5, 9, 0x1000, 0xFFFF},
        {"a state flag, low", 0, 0x0800, 0, 0x4, 5, 9, 0x1000, 0xFFFF},
        {"every other state flag", 0, 0x0800, 0, ~0x10F407Cu, 5, 9, 0x1004, 9},
        {"the section already counted", 0, 0x0800, 0, 0, 9, 9, 0x1000, 9},
        {"behind it", 0, 0x0800, 0, 0, 9, 8, 0x1000, 9},
        {"one past it", 0, 0x0800, 0, 0, 9, 10, 0x1001, 10},
        {"the first section 1, still on it", 0, 0x0800, 0, 0, 1, 1, 0x1000, 1},
        {"behind the first section 1", 0, 0x0800, 0, 0, 1, 0, 0x1000, 1},
        {"no section yet (0)", 0, 0x0800, 0, 0, 0, 9, 0x1000, 9},
        {"no section yet (-1)", 0, 0x0800, 0, 0, -1, 9, 0x1000, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Statistics s;
        auto& m = s.f.memory;
        const u32 p = s.player();
        m.put32(p + 0x4, c.flags);
        m.put32(p + 0x24C + 4 * c.at, c.wheel);
        m.put32(p + 0x2A8, c.state);
        m.put16(0x7F1C62, static_cast<std::uint16_t>(c.last));
        m.put16(p + 0x260, c.index);
        const auto diff = outside_scratch(s);
        s.run(kControl);
        // Counting begins at the player's index; no point is counted.
        StatedWrites w(m, diff);
        statistics_frame(w);
        w.u32(0x7F1C54, 0x00020000u);
        w.u32(0x7F1C58, 0x0300u | u32{c.index} << 16);
        w.u32(0x7F1C60, c.sections | u32{c.now_last} << 16);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
}

}  // namespace
