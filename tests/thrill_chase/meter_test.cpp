// The thrill meter, the screen effects and the banner's animation as logs
// of the sprite calls they make (create, release, place with the matrix's
// scale and translation, speed, colour), frame by frame.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "support/guest_ranges.h"
#include "thrill_chase/thrill_fixture.h"

namespace {

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;
using s32 = std::int32_t;

constexpr u32 kRecords = 0x7F1A08;

// A frame's whole guest difference but the scratch stack's (the sprites'
// matrices are built there).
GuestDiff outside_scratch(const ThrillScene& s) {
    namespace tm = velora::platform::traffic_module;
    return GuestDiff::writable_but(s.f.memory, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
}

// What the meter scene's first running frame writes whatever the score
// does: the meter's position (100, 50), kept in the main sprite's record
// too; the result timer run down from 0; the frame's colour (-1, not
// tinted); the 19 icon offsets of the flat arc (10, 0), computed once.
GuestWrites first_running_frame() {
    GuestWrites w;
    w.f32(0x7F19FC, 100.0f).f32(0x7F1A00, 50.0f).f32(kRecords + 12, 100.0f).f32(kRecords + 16, 50.0f);
    w.u32(0x7F8B28, 0xFFFFFFFF).u32(0x7F8B68, 0xFFFFFFFF);
    for (u32 i = 0; i < 19; ++i) w.f32(0x7F8BD0 + 8 * i, 10.0f);
    return w.u32(0x7F8C70, 1);
}

// A meter scene: at its default point (100, 50), one icon per whole thrill
// level, the icon arc a flat row 10 to the right of the anchor (200, 20).
struct Meter {
    ThrillScene s;
    Meter() {
        auto& m = s.f.memory;
        m.putf(0x5B0210, 100.0f);
        m.putf(0x5B020C, 50.0f);
        m.putf(0x628088, 1.0f);
        m.putf(0x5B0200, 1.0f);
        m.putf(0x5B01FC, 0.0f);
        m.putf(0x6281D4, 10.0f);
        m.putf(0x5B01F8, 3.0f);
        m.putf(0x7F8BBC, 200.0f);
        m.putf(0x7F8BC0, 20.0f);
        m.put32(0x7F8B54, 9);  // the banner frame
        for (u32 v = 0; v < 7; ++v) m.put32(0x5A9468 + 4 * v, 0x2B0100 + v);
        m.put32(0x7F19F8, 1);
        m.put32(0x7F2428, 2);
        for (u32 r = 0; r < 20; ++r) m.put32(kRecords + 28 * r + 20, 0xFFFFFFFF);
        m.put32(0x7F8C74, 0);
    }
    // The main sprite shown with handle 50, and icons 1..n lit (handles 51..).
    void shown(u32 icons, s32 previous) {
        auto& m = s.f.memory;
        m.put32(kRecords, 1);
        m.put32(kRecords + 20, 50);
        for (u32 k = 1; k <= icons; ++k) {
            m.put32(kRecords + 28 * k, 1);
            m.put32(kRecords + 28 * k + 20, 50 + k);
            m.put16(kRecords + 28 * k + 24, 7);
        }
        m.put32(0x7F1C3C, static_cast<u32>(previous));
    }
    // The guest taken after the frame's score was put, before the frame.
    std::optional<GuestDiff> taken;
    std::string frame(s32 score) {
        s.f.memory.put32(0x7F8AFC, static_cast<u32>(score));
        taken.emplace(outside_scratch(s));
        s.take_screen();
        s.sounds.clear();
        s.f.t.thrill_meter_45fb80();
        return s.take_screen();
    }
};

// Icon k lit this frame with sprite `handle`, at the flat arc's place.
void icon_lit(GuestWrites& w, u32 k, u32 handle) {
    const u32 icon = kRecords + 28 * k;
    w.u32(icon, 1).f32(icon + 12, 210.0f).f32(icon + 16, -20.0f).u32(icon + 20, handle).u16(icon + 24, 7);
}

TEST(ThrillMeter, WholeThrillsGainAndFall) {
    {
        // 9,999 to 10,000: one whole thrill gained, variant 2, the gain
        // sound and a flight of five to the arc; icon 2 lights.
        Meter t;
        t.shown(1, 9999);
        EXPECT_EQ(t.frame(10000),
                  "colour 9 ffffffff\nplace 50 [1 1 @ 100,50]\nrelease 32\ncreate 428460 2b0102 1 0 1f 3c -> 100\n"
                  "place 100 [1 1 @ 100,50]\ncreate 428460 2b0015 4 1 3d 69 -> 101\nplace 101 [1 1 @ 210,-20]\n");
        EXPECT_EQ(t.s.sounds, (std::vector<u32>{82, 215}));
        // The main sprite rebuilt in variant 2; icon 2 lit at (210, -20);
        // the score, the level, both cooldowns; and the flight of five
        // from the meter to the arc's anchor in record 0.
        GuestWrites w = first_running_frame();
        w.u32(kRecords + 20, 100).u16(kRecords + 24, 2);
        const u32 icon = kRecords + 28 * 2;
        w.u32(icon, 1).f32(icon + 12, 210.0f).f32(icon + 16, -20.0f).u32(icon + 20, 101).u16(icon + 24, 7);
        w.u32(0x7F1C3C, 10000).u16(0x7F1CA8, 2).u32(0x7F2510, 20).u32(0x7F8C74, 10);
        const u32 e = 0x7F2038;  // the flight
        w.u32(e, 1).f32(e + 12, 100.0f).f32(e + 16, 50.0f).f32(e + 20, 200.0f).f32(e + 24, -20.0f);
        w.f32(e + 28, 100.0f).f32(e + 32, 50.0f).u32(e + 36, 0xFFFFFFFF).u32(e + 40, 2).u32(e + 44, 5);
        w.f32(e + 48, 1.0f).u32(0x7F8B20, 1).u32(0x7F8B24, 1);
        EXPECT_TRUE(t.taken->wrote(w));
    }
    {
        // 15,000 to 14,000: a fall although no whole thrill is lost.
        Meter t;
        t.shown(2, 15000);
        t.s.f.memory.put32(0x7F1978, 5);
        EXPECT_EQ(t.frame(14000),
                  "colour 9 ffffffff\nplace 50 [1 1 @ 100,50]\ncreate 428320 2b000e 4 3 -> 100\nspeed 64 40200000\n"
                  "place 100 [1 1 @ 100,50]\nrelease 32\ncreate 428460 2b0102 1 0 1f 3c -> 101\n"
                  "place 101 [1 1 @ 100,50]\n");
        EXPECT_TRUE(t.s.sounds.empty());
        // The main sprite rebuilt in variant 2 (the fall sprite's handle is
        // not kept) and 0x7F1978 cleared; the icons stay; the score, the
        // level, the gain sound cooldown run down, and the fall cooldown
        // 20 less this frame's step.
        GuestWrites w = first_running_frame();
        w.u32(0x7F1978, 0).u32(kRecords + 20, 101).u16(kRecords + 24, 2);
        w.u32(0x7F1C3C, 14000).u16(0x7F1CA8, 2).u32(0x7F8C74, 0xFFFFFFFF).u16(0x7F8C78, 19);
        EXPECT_TRUE(t.taken->wrote(w));
        // A second fall within the cooldown rebuilds without a fall sprite.
        t.s.f.memory.put32(0x7F1C3C, 15000);
        EXPECT_EQ(t.frame(14000).find("2b000e"), std::string::npos);
    }
    {
        // A negative score tints the banner frame.
        Meter t;
        auto& m = t.s.f.memory;
        m.putf(0x6280C4, 1.0f);
        m.putf(0x5B0208, -10.0f);
        m.putf(0x62806C, 1.0f);
        m.putf(0x5B0204, 0.5f);
        m.putf(0x5A91B8, 0.5f);
        t.shown(0, -50);
        m.put32(0x7F1978, 5);
        // I = -60: J = 1 + 30 = 31, O' = 15: 0xFF0000FF | 15 << 16 | 15 * 256.
        EXPECT_EQ(t.frame(-60).substr(0, 18), "colour 9 ff0f0fff\n");
        // The whole difference: the tint; a fall below the last score: the
        // fall sprite (its handle not kept) and its cooldown less this
        // frame's step, the main sprite rebuilt in variant 1 and 0x7F1978
        // cleared; icon 1 lit; the score, the level, the gain sound
        // cooldown run down.
        GuestWrites w = first_running_frame();
        w.u32(0x7F8B68, 0xFF0F0FFF).u32(0x7F1978, 0).u32(kRecords + 20, 101).u16(kRecords + 24, 1);
        icon_lit(w, 1, 102);
        w.u32(0x7F1C3C, static_cast<u32>(-60)).u16(0x7F1CA8, 1).u32(0x7F8C74, 0xFFFFFFFF).u16(0x7F8C78, 19);
        EXPECT_TRUE(t.taken->wrote(w));
        // O' beyond 64 bits: the plain tint; the rest runs down.
        m.putf(0x5A91B8, std::numeric_limits<float>::infinity());
        EXPECT_EQ(t.frame(-60).substr(0, 18), "colour 9 ff0000ff\n");
        EXPECT_TRUE(t.taken->wrote(
            GuestWrites().u32(0x7F8B68, 0xFF0000FF).u32(0x7F8B28, 0xFFFFFFFE).u32(0x7F8C74, 0xFFFFFFFE).u16(0x7F8C78, 18)));
        // I at or above the floor: J = 0; a rise within the same whole
        // thrill: no gain.
        EXPECT_EQ(t.frame(-5).substr(0, 18), "colour 9 ff0000ff\n");
        EXPECT_TRUE(t.taken->wrote(GuestWrites()
                                       .u32(0x7F1C3C, static_cast<u32>(-5))
                                       .u32(0x7F8B28, 0xFFFFFFFD)
                                       .u32(0x7F8C74, 0xFFFFFFFD)
                                       .u16(0x7F8C78, 17)));
    }
}

TEST(ThrillMeter, IconsLightUpToNAndStop) {
    struct Case {
        const char* name;
        s32 score;
        u32 lit;       // icons lit before
        u32 mishaps[5];  // 7F24EC .. 7F24FC
        u32 want_lit;
        u32 level;  // 7F1CA8 after the frame
    };
    const Case cases[] = {
        {"n = 5 with 1..3 lit: 4 and 5 light", 40000, 3, {0, 0, 0, 0, 0}, 5, 5},
        {"cap 0: s = 7 - 3 = 4, nothing stays", 40000, 3, {1, 0, 0, 1, 1}, 0, 5},
        {"cap of 2 mishap steps", 40000, 3, {1, 1, 1, 0, 0}, 4, 5},
        // The two weights apart: a clear second word counts 2, the first 1.
        {"n = 6 capped at s = 4 + 2 = 6", 50000, 3, {1, 1, 0, 0, 0}, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Meter t;
        auto& m = t.s.f.memory;
        for (u32 k = 0; k < 5; ++k) m.put32(0x7F24EC + 4 * k, c.mishaps[k]);
        t.shown(c.lit, c.score);
        m.put32(kRecords + 28 * 8, 1);  // icon 8 lit, past the first unlit icon
        m.put32(kRecords + 28 * 8 + 20, 58);
        t.frame(c.score);
        // The icons past those lit light up to n, each with the next
        // sprite handle; the lit ones past n go out (their fall sprites'
        // handles not kept); the walk stops at the first unlit icon past n,
        // before icon 8, which stays lit.
        GuestWrites w = first_running_frame();
        w.u16(0x7F1CA8, static_cast<std::uint16_t>(c.level)).u32(0x7F8C74, 0xFFFFFFFF);
        for (u32 k = c.lit + 1; k <= c.want_lit; ++k) icon_lit(w, k, 100 + (k - c.lit - 1));
        for (u32 k = c.want_lit + 1; k <= c.lit; ++k) w.u32(kRecords + 28 * k, 0).u32(kRecords + 28 * k + 20, 0xFFFFFFFF);
        EXPECT_TRUE(t.taken->wrote(w));
        EXPECT_EQ(t.s.f.count(0x428460), c.want_lit > c.lit ? c.want_lit - c.lit : 0u);
    }
}

TEST(ThrillMeter, GainCooldownOfTheQuietKinds) {
    for (u32 kind : {0u, 6u, 8u, 23u, 2u}) {
        SCOPED_TRACE(kind);
        Meter t;
        t.s.f.memory.put32(0x7F2428, kind);
        t.s.f.memory.put32(0x7F2510, 5);
        t.shown(2, 19999);
        const std::string log = t.frame(20000);
        const bool quiet = kind != 2;
        EXPECT_EQ(log.find("release 32") == std::string::npos, quiet);
        // The quiet kinds' cooldown runs down and nothing is rebuilt; the
        // others rebuild the main sprite in variant 3, start the cooldown
        // and the gain sound's, and a flight of five. Icon 3 lights.
        GuestWrites w = first_running_frame();
        w.u32(0x7F1C3C, 20000).u16(0x7F1CA8, 3);
        if (quiet) {
            w.u32(0x7F2510, 4).u32(0x7F8C74, 0xFFFFFFFF);
            icon_lit(w, 3, 100);
        } else {
            w.u32(kRecords + 20, 100).u16(kRecords + 24, 3).u32(0x7F2510, 20).u32(0x7F8C74, 10);
            icon_lit(w, 3, 101);
            const u32 e = 0x7F2038;
            w.u32(e, 1).f32(e + 12, 100.0f).f32(e + 16, 50.0f).f32(e + 20, 200.0f).f32(e + 24, -20.0f);
            w.f32(e + 28, 100.0f).f32(e + 32, 50.0f).u32(e + 36, 0xFFFFFFFF).u32(e + 40, 2).u32(e + 44, 5);
            w.f32(e + 48, 1.0f).u32(0x7F8B20, 1).u32(0x7F8B24, 1);
        }
        EXPECT_TRUE(t.taken->wrote(w));
    }
    // A spent cooldown stays at 0 on a frame without a gain; icon 2 lights.
    Meter t;
    t.s.f.memory.put32(0x7F2510, 0);
    t.shown(1, 15000);
    t.frame(15000);
    GuestWrites w = first_running_frame();
    w.u16(0x7F1CA8, 2).u32(0x7F8C74, 0xFFFFFFFF);
    icon_lit(w, 2, 100);
    EXPECT_TRUE(t.taken->wrote(w));
}

TEST(ThrillMeter, EndOfARequest) {
    for (u32 level : {6u, 7u}) {
        SCOPED_TRACE(level);
        Meter t;
        auto& m = t.s.f.memory;
        m.putf(0x6282D4, 4.0f);
        m.putf(0x6280E4, 0.5f);
        m.putf(0x628064, 1.0f);
        m.putf(0x5B01F0, -30.0f);
        m.putf(0x5B01F4, 300.0f);
        m.put32(0x5A94D0, 0x00020103);
        t.shown(2, 1234);  // the last frame's score, cleared
        m.put32(0x7F19F8, 2);
        m.put16(0x7F1CA8, static_cast<std::uint16_t>(level));
        m.put16(kRecords + 24, 4);
        // Each record at its own place, where its flight starts.
        for (u32 r = 0; r < 3; ++r) {
            m.putf(kRecords + 28 * r + 12, 10.0f + static_cast<float>(r));
            m.putf(kRecords + 28 * r + 16, 20.0f + static_cast<float>(r));
        }
        EXPECT_EQ(t.frame(0), "release 32\nrelease 33\nrelease 34\n");
        // The meter's position, the three records put out (inactive, no
        // handle, -1), the meter's level, score and state cleared, the
        // result timer run down; above level 6 a flight from each record's
        // place to the end point, of the record's kind, count (at most 6)
        // and speed.
        GuestWrites w;
        w.f32(0x7F19FC, 100.0f).f32(0x7F1A00, 50.0f);
        for (u32 r = 0; r < 3; ++r)
            w.u32(kRecords + 28 * r, 0).u32(kRecords + 28 * r + 20, 0xFFFFFFFF).u16(kRecords + 28 * r + 24, 0xFFFF);
        w.u32(0x7F19F8, 0).u16(0x7F1CA8, 0).u32(0x7F1C3C, 0).u32(0x7F8B28, 0xFFFFFFFF);
        if (level > 6) {
            const struct {
                u32 kind, variant;
                float speed;
            } flights[3] = {{3, 4, 3.0f}, {1, 6, 2.5f}, {2, 6, 2.0f}};
            for (u32 r = 0; r < 3; ++r) {
                const u32 e = 0x7F2038 + 56 * r;
                const float x = 10.0f + static_cast<float>(r), y = 20.0f + static_cast<float>(r);
                w.u32(e, 1).f32(e + 12, x).f32(e + 16, y).f32(e + 20, -30.0f).f32(e + 24, 300.0f);
                w.f32(e + 28, x).f32(e + 32, y).u32(e + 36, 0xFFFFFFFF).u32(e + 40, flights[r].kind);
                w.u32(e + 44, flights[r].variant).f32(e + 48, flights[r].speed);
            }
            w.u32(0x7F8B20, 3).u32(0x7F8B24, 3);
        }
        EXPECT_TRUE(t.taken->wrote(w));
    }
}

// The screen effects: sixteen records, four paths.
struct Flights {
    ThrillScene s;
    Flights() {
        auto& m = s.f.memory;
        m.putf(0x5AFD38, 0.5f);
        m.putf(0x5A9254, 0.25f);
        m.putf(0x5AFD2C, 99.0f);
        m.putf(0x6282CC, 10.0f);
        m.putf(0x5AFD34, 0.5f);
        m.putf(0x5AFD30, 1.0f);
        for (u32 v = 0; v < 7; ++v) m.put32(0x5A9468 + 4 * v, 0x2B0200 + v);
        s.f.putv(0x7F8E00, 0.0f, 0.0f, 0.0f);    // start
        s.f.putv(0x7F8E10, 100.0f, 40.0f, 0.0f);  // target
    }
    void start(u32 kind, u32 count, float speed = 1.0f) { s.f.t.effect_45b860(0x7F8E10, 0x7F8E00, kind, count, speed); }
    float x(u32 i) const { return s.f.memory.f32(0x7F2038 + 56 * i + 28); }
    float y(u32 i) const { return s.f.memory.f32(0x7F2038 + 56 * i + 32); }
};

TEST(ScreenEffects, SixteenRecordsAndTheVariantCap) {
    Flights t;
    auto& m = t.s.f.memory;
    // A free record 0 left by an earlier flight; the start point off 0.
    const u32 e = 0x7F2038;
    m.put32(e + 4, 5);
    m.put32(e + 8, 6);
    m.put16(e + 52, 7);
    t.s.f.putv(0x7F8E00, 3.0f, 4.0f, 0.0f);
    {
        const GuestDiff diff = GuestDiff::writable(m);
        t.start(1, 9);
        // The record whole: active, stage and frames 0, from the start point
        // (also its current point) to the target, no sprite, the kind,
        // variant 6 for count 9, the speed, no delay; one more active, the
        // next record to try.
        GuestWrites w;
        w.u32(e, 1).u32(e + 4, 0).u32(e + 8, 0).f32(e + 12, 3.0f).f32(e + 16, 4.0f).f32(e + 20, 100.0f);
        w.f32(e + 24, 40.0f).f32(e + 28, 3.0f).f32(e + 32, 4.0f).u32(e + 36, 0xFFFFFFFF).u32(e + 40, 1);
        w.u32(e + 44, 6).f32(e + 48, 1.0f).u16(e + 52, 0).u32(0x7F8B20, 1).u32(0x7F8B24, 1);
        EXPECT_TRUE(diff.wrote(w));
    }
    for (u32 i = 1; i < 16; ++i) t.start(1, 2);
    EXPECT_EQ(m.u32(0x7F8B20), 16u);
    EXPECT_EQ(m.u32(0x7F8B24), 0u);
    {
        const GuestDiff diff = GuestDiff::writable(m);
        t.start(2, 3);  // the 17th: nothing anywhere
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    // Kind 0 starts at the path's own point.
    Flights z;
    z.start(0, 1);
    EXPECT_EQ(z.x(0), 99.0f);
    EXPECT_EQ(z.y(0), 0.0f);
}

TEST(ScreenEffects, EachPathsPositionsAndTheLifeOfARecord) {
    using velora::test_support::StatedWrites;
    Flights t;
    auto& m = t.s.f.memory;
    const auto record = [](u32 i) { return 0x7F2038 + 56 * i; };
    for (u32 kind = 0; kind < 4; ++kind) t.start(kind, kind);
    // Stages 0 (the delay runs out, to -1), 1, then the first sprite
    // (frames 76..90): each frame's whole difference.
    for (u32 stage = 1; stage <= 3; ++stage) {
        const GuestDiff diff = outside_scratch(t.s);
        t.s.f.t.effects_45b950();
        StatedWrites w(m, diff);
        for (u32 i = 0; i < 4; ++i) {
            w.u32(record(i) + 4, stage);
            if (stage == 1) w.writes().u16(record(i) + 52, 0xFFFF);
            if (stage == 3) w.u32(record(i) + 36, 100 + i);
        }
        EXPECT_TRUE(diff.wrote(w.writes())) << stage;
    }
    EXPECT_EQ(t.s.take_screen(),
              "create 428460 2b0200 3 1 4c 5a -> 100\nspeed 64 3f800000\nplace 100 [1 1 @ 99,0]\n"
              "create 428460 2b0201 3 1 4c 5a -> 101\nspeed 65 3f800000\nplace 101 [1 1 @ 0,0]\n"
              "create 428460 2b0202 3 1 4c 5a -> 102\nspeed 66 3f800000\nplace 102 [1 1 @ 0,0]\n"
              "create 428460 2b0203 3 1 4c 5a -> 103\nspeed 67 3f800000\nplace 103 [1 1 @ 0,0]\n");
    // Moving: b = 0.25 x frames, a = 0.5; the frames counted and the
    // current point stored, nothing else.
    const float want[3][4][2] = {{{51, 0}, {0, 20}, {0, 0}, {50, 0}},
                                 {{1, 10}, {25, 30}, {25, 10}, {75, 10}},
                                 {{51, 20}, {50, 35}, {50, 20}, {87.5f, 20}}};
    for (u32 f = 0; f < 3; ++f) {
        const GuestDiff diff = outside_scratch(t.s);
        t.s.f.t.effects_45b950();
        StatedWrites w(m, diff);
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_EQ(t.x(i), want[f][i][0]) << f << " " << i;
            EXPECT_EQ(t.y(i), want[f][i][1]) << f << " " << i;
            w.u32(record(i) + 8, f + 1);
            w.u32(record(i) + 28, std::bit_cast<u32>(want[f][i][0]));
            w.u32(record(i) + 32, std::bit_cast<u32>(want[f][i][1]));
        }
        EXPECT_TRUE(diff.wrote(w.writes())) << f;
    }
    // The others keep moving (their frames and points, as the rows above
    // state them); record 1 takes its own way.
    const auto moving = [&](StatedWrites& w, u32 frames) {
        for (u32 i : {0u, 2u, 3u}) {
            w.u32(record(i) + 8, frames);
            w.u32(record(i) + 28, m.u32(record(i) + 28));
            w.u32(record(i) + 32, m.u32(record(i) + 32));
        }
    };
    // The first animation ends: the second sprite (frames 91..105) at once.
    t.s.take_screen();
    t.s.status[101] = 3;
    {
        const GuestDiff diff = outside_scratch(t.s);
        t.s.f.t.effects_45b950();
        StatedWrites w(m, diff);
        moving(w, 4);
        w.u32(record(1) + 4, 5);
        w.u32(record(1) + 36, 104);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
    EXPECT_NE(t.s.take_screen().find("release 65\ncreate 428460 2b0201 3 1 5b 69 -> 104\n"), std::string::npos);
    // It ends: the record frees (no handle) and is tried first next.
    t.s.status[104] = 3;
    {
        const GuestDiff diff = outside_scratch(t.s);
        t.s.f.t.effects_45b950();
        StatedWrites w(m, diff);
        moving(w, 5);
        w.u32(record(1), 0);
        w.u32(record(1) + 36, 0xFFFFFFFF);
        w.u32(0x7F8B20, 3);
        w.u32(0x7F8B24, 1);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
}

TEST(ScreenEffects, AStepOutOfRangeTruncatesToTheIndefinite) {
    Flights t;
    t.start(2, 1, std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < 4; ++i) t.s.f.t.effects_45b950();
    EXPECT_EQ(t.x(0), -2147483648.0f);
    EXPECT_EQ(t.y(0), -2147483648.0f);
}

// The banner's animation: opening steps, holds, text, close and bob.
struct Speech {
    ThrillScene s;
    Speech() {
        auto& m = s.f.memory;
        m.put32(0x5A93F0 + 4 * 4, 0x2B0034);
        m.put32(0x5A9484 + 4 * 2, 0x2B0042);
        m.put32(0x5A9484, 0x2B0040);
        m.putf(0x5B02A4, 12.0f);
        m.putf(0x5B02A0, 34.0f);
        m.putf(0x5B029C, 56.0f);
        m.putf(0x5B02A8, 40.0f);
        m.putf(0x5B02B8, 30.0f);
        m.putf(0x6281D4, 10.0f);
        m.putf(0x5B02B4, 0.25f);
        m.putf(0x5B0068, 0.2f);
        m.putf(0x628138, 5.0f);
        m.putf(0x62806C, 1.0f);
        m.putf(0x5B02AC, 2.0f);
        m.putf(0x5B02B0, 3.0f);
    }
    std::string frames(int n) {
        s.take_screen();
        for (int i = 0; i < n; ++i) s.f.t.banner_460ad0();
        return s.take_screen();
    }
};

TEST(BannerAnimation, OpeningHoldsTextAndClose) {
    {
        // With its text and a second hold of 30: closes when its timer reaches 40.
        Speech b;
        auto& m = b.s.f.memory;
        b.s.f.t.banner_open_460970(1, 4, 2, 0xFFFFFFFF, 30);
        const std::string opening = b.frames(11);
        // Step A at timer 0: g = (30 - (10 - 34)) x 0.25 = 13.5, x = 0: no
        // height yet, so the lift of 64 does not show.
        EXPECT_EQ(opening.substr(0, 56), "place 100 [13.5 0 @ 12,-34]\nplace 101 [13.5 0 @ 12,-34]\n");
        // Step B at timer 10: x = 1, the full size, 64 up from -160.
        EXPECT_NE(opening.find("place 100 [1 1 @ 12,-96]\nplace 101 [1 1 @ 12,-96]\nfirst word 65 0\n"),
                  std::string::npos);
        EXPECT_NE(opening.find("first word 65 0\n"), std::string::npos);
        EXPECT_EQ(m.f32(0x7F8B70), 40.0f);
        EXPECT_EQ(m.u32(0x7F8B50), 11u);
        {
            // Holding: the timer alone moves, 11 .. 38 -> 39, then 40.
            const GuestDiff diff = outside_scratch(b.s);
            EXPECT_EQ(b.frames(28), "");
            EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7F8B50, 39)));
        }
        {
            const GuestDiff diff = outside_scratch(b.s);
            EXPECT_EQ(b.frames(1), "");
            EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7F8B50, 40)));
        }
        {
            // The close: phase, timer, both handles, the first hold, the
            // number, the style, the offsets, the bob countdown, 0x7F8BB6
            // and the colour (already -1) as a closed banner holds them.
            m.put16(0x7F8BB4, 3);
            m.put16(0x7F8BB6, 0x5A5A);
            const GuestDiff diff = outside_scratch(b.s);
            EXPECT_EQ(b.frames(1), "release 64\nrelease 65\n");
            EXPECT_TRUE(diff.wrote(GuestWrites()
                                       .u32(0x7F8B4C, 0)
                                       .u32(0x7F8B50, 0)
                                       .u32(0x7F8B54, 0xFFFFFFFF)
                                       .u32(0x7F8B58, 0xFFFFFFFF)
                                       .u16(0x7F8B5C, 0)
                                       .u32(0x7F8B60, 0)
                                       .u32(0x7F8B64, 0)
                                       .f32(0x7F8B6C, 0.0f)
                                       .f32(0x7F8B70, 0.0f)
                                       .u16(0x7F8BB4, 0)
                                       .u16(0x7F8BB6, 0)));
        }
        {
            // Closed: nothing runs.
            const GuestDiff diff = outside_scratch(b.s);
            EXPECT_EQ(b.frames(3), "");
            EXPECT_TRUE(diff.wrote(GuestWrites()));
        }
    }
    {
        // Without its text and a negative first hold: never shows the text.
        Speech b;
        b.s.f.t.banner_open_460970(0, 4, 2, 0xFFFFFFFF, 30);
        b.frames(11);
        const GuestDiff diff = outside_scratch(b.s);
        EXPECT_EQ(b.frames(500), "");
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7F8B50, 11 + 500)));  // the timer alone; phase 0 still
    }
    {
        // Without its text and a first hold of 30: the text at timer 50,
        // the banner number kept, the style not.
        Speech b;
        auto& m = b.s.f.memory;
        b.s.f.t.banner_open_460970(0, 4, 2, 30, 0xFFFFFFFF);
        b.frames(11 + 39);
        const GuestDiff diff = outside_scratch(b.s);
        EXPECT_EQ(b.frames(1),
                  "release 64\nrelease 65\ncreate 428320 2b0040 2 0 -> 102\ncreate 428320 2b0034 3 2 -> 103\n"
                  "colour 66 ffffffff\nplace 102 [0 0 @ 176,78]\nplace 103 [0 0 @ 176,78]\n");
        EXPECT_EQ(m.u32(0x7F8B4C), 1u);
        EXPECT_EQ(m.u32(0x7F8B60), 4u);
        EXPECT_EQ(m.u32(0x7F8B50), 0u);
        // The whole difference: the close's words the show does not take
        // again (the first hold, the style), the new handles, phase 1,
        // timer 0, the text's offset y (x is 12 already), and the
        // passenger's animation.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u32(0x7F8B4C, 1)
                                   .u32(0x7F8B50, 0)
                                   .u32(0x7F8B54, 102)
                                   .u32(0x7F8B58, 103)
                                   .u16(0x7F8B5C, 0)
                                   .u32(0x7F8B64, 0)
                                   .f32(0x7F8B70, 34.0f)
                                   .u32(ThrillScene::kRobotWork + 0x68, 0x25000C)
                                   .u32(ThrillScene::kRobotWork + 0x78, 2)));
    }
}

TEST(BannerAnimation, TheBobOnlyOnTheMainRoad) {
    for (u32 branch : {0u, 1u}) {
        SCOPED_TRACE(branch);
        Speech b;
        auto& m = b.s.f.memory;
        b.s.f.t.banner_open_460970(1, 4, 2, 0xFFFFFFFF, 0xFFFFFFFF);
        b.frames(12);
        m.put32(b.s.player() + 0x5C, branch);
        m.put16(0x7F8BB4, 2);
        m.put16(0x7F8BB8, 1);
        m.put16(0x7F8BBA, 4);
        const u32 timer = m.u32(0x7F8B50);
        const GuestDiff diff = outside_scratch(b.s);
        const std::string log = b.frames(2);
        if (branch != 0) {
            // On a branch the timer alone moves (the text holds for ever).
            EXPECT_EQ(log, "");
            EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7F8B50, timer + 2)));
            continue;
        }
        // Two bob frames: the timer, the offsets (2p, 3p) of the last phase
        // 5, the countdown spent, the phase 1 + 4 + 4, and the anchors: x
        // the offset past 12, y 56 less the offset.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u32(0x7F8B50, timer + 2)
                                   .f32(0x7F8B6C, 10.0f)
                                   .f32(0x7F8B70, 15.0f)
                                   .u16(0x7F8BB4, 0)
                                   .u16(0x7F8BB8, 9)
                                   .f32(0x7F8BBC, 22.0f)
                                   .f32(0x7F8BC0, 41.0f)));
        // Phases 1 and 5: offsets (2p, 3p) over the last opening matrix,
        // whose translation is (12, -96).
        EXPECT_EQ(log,
                  "place 101 [1 1 @ 14,-93]\nplace 100 [1 1 @ 14,-93]\n"
                  "place 101 [1 1 @ 22,-81]\nplace 100 [1 1 @ 22,-81]\n");
    }
}

}  // namespace
