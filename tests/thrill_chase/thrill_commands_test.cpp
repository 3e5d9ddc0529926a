// Quest commands and request set-up: each command's words, the passenger's
// announcements, road frames on a synthetic road, the set-up of request
// kinds, the speed-record overrides and the event-object count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/guest_ranges.h"
#include "thrill_chase/thrill_fixture.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;
using s16 = std::int16_t;

constexpr u32 kEntry = 0x5A94D8 + 40 * 320;  // quest 40's first entry

// Every byte of the mode's two blocks holds a pattern byte that no set-up
// writes (0xA0..0xAF by the address's low nibble), so each written field,
// zeros included, shows in the whole difference.
void fill_mode_blocks(ThrillScene& s) {
    for (auto [from, to] : {std::pair<u32, u32>{0x7F1900, 0x7F2700}, {0x7F89A0, 0x7F8E00}})
        for (u32 a = from; a < to; ++a) s.f.memory.put8(a, static_cast<std::uint8_t>(0xA0 | (a & 0xF)));
}

// A command's whole guest difference but the scratch stack's (the banner
// and the layouts leave their blocks' words there).
::testing::AssertionResult command_wrote(ThrillScene& s, const GuestWrites& w, s16 code, s16 index, s16 first = 0,
                                         s16 second = 0) {
    namespace tm = velora::platform::traffic_module;
    s.entry(40, 0, 1, code, index, first, second);
    const auto diff = GuestDiff::writable_but(s.f.memory, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
    s.f.t.quest_command(kEntry);
    return diff.wrote(w);
}

// The banner words an open writes over a closed banner (the close's own
// words the open does not take again: 0x7F8BB6).
GuestWrites banner_opened(u32 text, u32 frame_handle, std::uint16_t d, std::uint16_t e, u32 banner, u32 style,
                          float x, float y, float anchor) {
    GuestWrites w;
    w.u32(0x7F8B48, text).u32(0x7F8B4C, text).u32(0x7F8B50, 0).u32(0x7F8B54, frame_handle);
    w.u32(0x7F8B58, frame_handle + 1).u16(0x7F8B5C, d).u16(0x7F8B5E, e).u32(0x7F8B60, banner).u32(0x7F8B64, style);
    w.u32(0x7F8B68, 0xFFFFFFFF).f32(0x7F8B6C, x).f32(0x7F8B70, y).u16(0x7F8BB4, 0).u16(0x7F8BB6, 0);
    return w.f32(0x7F8BBC, x).f32(0x7F8BC0, anchor);
}

TEST(QuestCommands, EachCodesWords) {
    ThrillScene s;
    auto& m = s.f.memory;
    EXPECT_TRUE(command_wrote(s, GuestWrites().u8(0x7F8A64, 0x34), -19, 0x1234));
    m.put32(0x7F2528, 5);
    m.put32(0x7F2524, 6);
    EXPECT_TRUE(command_wrote(s, GuestWrites().u32(0x7F2528, 0).u32(0x7F2524, 0), -16, 0));
    EXPECT_TRUE(command_wrote(s, GuestWrites().u32(0x64E08C, 1), -2, 0));
    EXPECT_TRUE(command_wrote(s, GuestWrites().u32(0x64E08C, 0), -1, 0));
    // The gate, escort and banner commands reach their routines.
    m.put16(0x64AAD8 + 120 * 3, 0x8000);  // escort table 3 ends at once
    m.put32(0x7F8A50, 7);
    EXPECT_TRUE(command_wrote(s, GuestWrites().u32(0x7F8A50, 0), -12, 3));
    EXPECT_TRUE(command_wrote(s, GuestWrites().u32(0x7F8A50, 1).u32(0x7F250C, 1), -18, 3));
    m.put32(0x7F250C, 0);
    EXPECT_TRUE(command_wrote(s, GuestWrites().u32(0x7F250C, 1), -17, 3));
    s.take_screen();
    // The 40 hoops' set-up records, each first holding a pattern, take the
    // block: the position three times, zero angles, the words 18, 8, 7, 0;
    // then open, the kind and the word of 0x84D8F0.
    for (u32 a = 0x84CEA0; a < 0x84CEA0 + 52 * 40; ++a) m.put8(a, static_cast<std::uint8_t>(0xC0 | (a & 0xF)));
    m.putf(0x5B0060, 2.5f);
    m.put32(0x84D8F0, 0x00135700);
    GuestWrites hoops;
    for (u32 i = 0; i < 40; ++i) {
        const u32 r = 0x84CEA0 + 52 * i;
        hoops.f32(r, 2.5f).f32(r + 4, 2.5f).f32(r + 8, 2.5f).u32(r + 12, 0).u32(r + 16, 0).u32(r + 20, 0);
        hoops.u32(r + 24, 18).u32(r + 28, 8).u32(r + 32, 7).u32(r + 36, 0).u32(r + 40, 1).u32(r + 44, 97);
        hoops.u32(r + 48, 0x00135700);
    }
    EXPECT_TRUE(command_wrote(s, hoops, -10, 19));
    EXPECT_EQ(s.f.count(0x440110), 40u);
    EXPECT_TRUE(command_wrote(s, GuestWrites(), -13, 19));
    EXPECT_EQ(s.f.count(0x4401D0), 40u);
    // The kind-17 layout clears the pair table and the post count; no post
    // lies between the frames.
    for (u32 a = 0x7F1CC8; a < 0x7F2038; ++a) m.put8(a, static_cast<std::uint8_t>(0xC0 | (a & 0xF)));
    GuestWrites pairs;
    for (u32 a = 0x7F1CC8; a < 0x7F2038; a += 4) pairs.u32(a, 0);
    m.put32(0x7F8A74, 5);
    m.put32(0x7F24D0, 0x7F8C80);
    m.put32(0x7F24D4, 0x7F8CBC);
    EXPECT_TRUE(command_wrote(s, pairs.u32(0x7F8A74, 0), -11, 17));
    // The banners: the close before each open leaves 0x7F8BB6 cleared.
    m.putf(0x5B02A4, 12.25f);
    m.putf(0x5B02A0, -3.5f);
    m.putf(0x5B029C, 96.75f);
    m.put32(0x7F8B50, 0x1111);
    m.put16(0x7F8BB4, 0x2222);
    m.put16(0x7F8BB6, 0x3333);
    EXPECT_TRUE(command_wrote(s, banner_opened(1, s.next_handle, 0xFFFF, 120, 3, 2, 12.25f, -3.5f, 96.75f), -4, 3));
    m.put32(0x7F8B50, 0x1111);
    m.put16(0x7F8BB4, 0x2222);
    m.put16(0x7F8BB6, 0x3333);
    m.putf(0x5B02A4, 13.25f);
    m.putf(0x5B02A0, -4.5f);
    m.putf(0x5B029C, 97.75f);
    m.put32(0x7F8B64, 9);        // as a frame tinted in another style
    m.put32(0x7F8B68, 0x4455);
    EXPECT_TRUE(command_wrote(s, banner_opened(0, s.next_handle, 30, 0xFFFF, 5, 2, 13.25f, -4.5f, 97.75f), -3, 5));
    EXPECT_EQ(s.f.count(0x428320), 4u);
    // Codes without an action touch nothing.
    for (s16 code : {-9, -8, -7, -20, -32768}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(command_wrote(s, GuestWrites(), code, 7, 8, 9));
    }
    EXPECT_TRUE(s.voices.empty());
}

TEST(QuestCommands, CallbackSetUpsOfKinds19And17) {
    ThrillScene s;
    auto& m = s.f.memory;
    fill_mode_blocks(s);
    m.putf(s.player() + 20, 1.5f);
    m.putf(s.player() + 24, 0.125f);
    m.putf(s.player() + 28, -2.5f);
    // Kind 19: its state with a target of 50 and a floor of 40, no object
    // of kind 18 counted, and the mode callback.
    EXPECT_TRUE(command_wrote(s,
                              GuestWrites()
                                  .u16(0x7F8AD8, 100)
                                  .u16(0x7F8ADA, 200)
                                  .u16(0x7F8ADC, 0)
                                  .u16(0x7F8ADE, 40)
                                  .u16(0x7F8AE0, 50)
                                  .u16(0x7F8AE2, 0)
                                  .u32(0x7F8AF0, 0)
                                  .u32(0x7F8AF4, 0xFFFFFFFF)
                                  .u32(0x7F8AF8, 1)
                                  .u32(0x7F2528, 0x461940),
                              -15, 19, 100, 200));
    // Kind 17: its range, 14, the car's position and the display callback.
    EXPECT_TRUE(command_wrote(s,
                              GuestWrites()
                                  .u16(0x7F8A78, 300)
                                  .u16(0x7F8A7A, 400)
                                  .u8(0x7F8A7C, 0)
                                  .u32(0x7F8A80, 14)
                                  .f32(0x7F8A84, 1.5f)
                                  .f32(0x7F8A88, 0.125f)
                                  .f32(0x7F8A8C, -2.5f)
                                  .f32(0x7F8B44, 0.0f)
                                  .u32(0x7F2524, 0x45CA70),
                              -15, 17, 300, 400));
    // Another kind sets up nothing; both callbacks stay set until command -16.
    EXPECT_TRUE(command_wrote(s, GuestWrites(), -15, 5, 1, 2));
}

TEST(QuestCommands, SpawnTablesByCourseSet) {
    const struct {
        u32 set, n, table;
    } cases[] = {{0, 2, 0x63EE68 + 1600}, {1, 2, 0x644C28 + 1600}, {2, 2, 0x63EE68 + 1600}, {0, 0x41, 0x63EE68 + 800}};
    for (const auto& c : cases) {
        ThrillScene s;
        s.f.memory.put32(0x78024C, c.set);
        s.f.memory.put32(0x7F250C, 9);
        s.f.memory.put32(0x7F24C4, 9);
        s.f.memory.put32(0x7F24BC, 9);
        EXPECT_TRUE(command_wrote(s,
                                  GuestWrites()
                                      .u32(0x7F24B8, c.table)
                                      .u32(0x7F24BC, 0)
                                      .u32(0x7F24C0, c.n)
                                      .u32(0x7F24C4, 0)
                                      .u32(0x7F250C, 0),
                                  -14, static_cast<s16>(c.n)));
    }
    // Bit 7: spawned at once up to the end mark, stopping at the first
    // entry the spawn refuses. Lane 5 places on a lane the main road lacks,
    // so each placement fails and advances the cursor by itself.
    const struct {
        const char* name;
        bool busy;
        u32 end, cursor, slot_queries;
        bool lane_mark = false;  // the end marked by bit 7 of the lane byte
    } at_once[] = {{"every entry to the end mark", false, 3, 3, 3},
                   {"the table ends at once", false, 0, 0, 0},
                   {"one slot running, the other being destroyed", true, 3, 0, 1},
                   {"an entry whose lane byte has bit 7 ends it", false, 2, 2, 2, true},
                   {"the lane byte's bit 7 on the first entry", false, 0, 0, 0, true}};
    for (const auto& c : at_once) {
        ThrillScene s;
        s.f.memory.put32(0x680AD4, 15);
        s.f.memory.put32(0x680AD8, 2);
        if (c.busy) s.f.memory.put8(0x79FB48 + 23, 2);
        const bool busy = c.busy;
        s.f.answers[0x440370] = [busy](const PcRaceCall& k) { return busy && k.args[0] == 24 ? 1u : 0u; };
        for (u32 k = 0; k < 4; ++k) {
            const bool mark = k == c.end && !c.lane_mark, lane_mark = k == c.end && c.lane_mark;
            s.f.memory.put16(0x63EE68 + 8 * k + 4, static_cast<std::uint16_t>(mark ? 0x8000 : 0x7F00 + 40 + k));
            s.f.memory.put16(0x63EE68 + 8 * k + 6, lane_mark ? 0xFF85 : 0xFF05);
        }
        s.f.memory.put32(0x7F24BC, 9);
        s.f.memory.put32(0x7F24C4, 9);
        s.f.memory.put32(0x7F250C, 9);
        // The refused placements write nothing; the cursor alone tells how
        // far the spawn went.
        EXPECT_TRUE(command_wrote(s,
                                  GuestWrites()
                                      .u32(0x7F24B8, 0x63EE68)
                                      .u32(0x7F24BC, c.cursor)
                                      .u32(0x7F24C0, 0x80)
                                      .u32(0x7F24C4, 0)
                                      .u32(0x7F250C, 0),
                                  -14, 0x80))
            << c.name;
        EXPECT_EQ(s.f.count(0x440370), c.slot_queries) << c.name;
        EXPECT_EQ(s.f.count(0x440110), 0u) << c.name;
    }
}

TEST(QuestCommands, Announcements) {
    const struct {
        s16 kind, first;
        u32 voice;  // 0: none
    } cases[] = {{0, 0, 229},  {2, 0, 231},  {6, 0, 230},  {7, 0, 233},  {24, 0, 233}, {8, 0, 234},
                 {8, 1, 235},  {23, 1, 235}, {23, 2, 234}, {9, 0, 222},  {11, 0, 221}, {14, 0, 226},
                 {15, 0, 224}, {16, 0, 227}, {25, 0, 227}, {19, 0, 225}, {20, 0, 228}, {22, 0, 223},
                 {1, 0, 0},    {3, 0, 0},    {17, 0, 0},   {18, 0, 0},   {21, 0, 0},   {26, 0, 0}};
    for (const auto& c : cases) {
        ThrillScene s;
        // The announcement is a voice only: no guest byte changes.
        EXPECT_TRUE(command_wrote(s, GuestWrites(), -6, c.kind, c.first)) << c.kind;
        if (c.voice == 0) {
            EXPECT_TRUE(s.voices.empty()) << c.kind;
        } else {
            ASSERT_EQ(s.voices.size(), 1u) << c.kind;
            EXPECT_EQ(s.voices[0], (std::vector<u32>{c.voice, 60, 10})) << c.kind;
        }
    }
}

// A synthetic road: the geometry routine answers a point and four corners
// turned by the position index.
void synthetic_road(ThrillScene& s, std::vector<std::vector<u32>>& asked) {
    s.f.answers[0x43E570] = [&s, &asked](const PcRaceCall& c) {
        auto& m = s.f.memory;
        const u32 out = c.args[0];
        const float i = static_cast<float>(m.u16(c.args[1] + 8));
        asked.push_back({m.u16(c.args[1] + 8), c.args[2], m.u32(c.args[1]), m.u32(c.args[1] + 4)});
        s.f.putv(out + 8, i, 2.0f, -i);
        s.f.putv(out + 36, 0.0f, 0.0f, 0.0f);
        s.f.putv(out + 48, 1.0f, 0.5f, 10.0f);
        s.f.putv(out + 60, 4.0f, 0.0f, 0.3f);
        s.f.putv(out + 72, 5.0f, 0.5f, 10.3f);
        return 0u;
    };
}

TEST(QuestCommands, RoadFramesOnASyntheticRoad) {
    ThrillScene s;
    auto& m = s.f.memory;
    std::vector<std::vector<u32>> asked;
    synthetic_road(s, asked);
    m.putf(0x6280C0, 0.75f);
    m.put32(0x7D2698, 1);
    m.put32(0x64A9E8 + 4, 0xAAAA);
    m.put32(0x64AA00 + 4, 0xBBBB);
    s.f.answer(0x450380, 6);
    // A second road at B's position only.
    s.f.answers[0x44DDC0] = [](const PcRaceCall& c) { return c.args[1] == 70 ? 3u : 0xFFFFFFFFu; };
    // The angles of the rows along, up, across, made first by hand through
    // the game's vector routines in free room.
    auto& t = s.f.t;
    const u32 w = 0x7F8E00;
    s.f.putv(w, 0, 0, 0);
    s.f.putv(w + 12, 1.0f, 0.5f, 10.0f);
    s.f.putv(w + 24, 4.0f, 0.0f, 0.3f);
    s.f.putv(w + 36, 5.0f, 0.5f, 10.3f);
    t.blend_40f180(w + 48, w, w + 24, 0.5f, 0.5f);
    t.blend_40f180(w + 60, w + 12, w + 36, 0.5f, 0.5f);
    t.blend_40f180(w + 72, w, w + 12, 0.5f, 0.5f);
    t.blend_40f180(w + 84, w + 24, w + 36, 0.5f, 0.5f);
    const u32 r = w + 96;
    for (u32 k = 0; k < 64; k += 4) m.put32(r + k, 0);
    t.sub_40efa0(r, w + 60, w + 48);
    t.unit_40eeb0(r);
    t.sub_40efa0(r + 32, w + 84, w + 72);
    t.unit_40eeb0(r + 32);
    t.cross_40eff0(r + 16, r + 32, r);
    t.euler_449640(w + 160, r);
    EXPECT_NE(m.f32(w + 160 + 4), 0.0f);  // the road is turned
    m.put32(0x7F24D8, 0x1234);           // A2's pointer, cleared
    // The command's whole difference: the frame pointers, and each frame's
    // model, position, raised point and angles; B2 marked on a second road.
    GuestWrites want;
    want.u32(0x7F24D0, 0x7F8C80).u32(0x7F24D4, 0x7F8CBC).u32(0x7F24D8, 0).u32(0x7F24DC, 0x7F8D34);
    const struct {
        u32 at, position, model;
    } frames[] = {{0x7F8C80, 60, 0xAAAA}, {0x7F8CBC, 70, 0xBBBB}, {0x7F8D34, 70, 0xBBBB}};
    for (const auto& f : frames) {
        const float i = static_cast<float>(f.position);
        want.u16(f.at + 4, static_cast<std::uint16_t>(f.position)).f32(f.at + 8, i).f32(f.at + 12, 2.75f);
        want.f32(f.at + 16, -i).u32(f.at + 44, f.model);
        // The angles over a pattern, so the one about x (0) shows too.
        for (u32 k = 0; k < 12; k += 4) {
            m.put32(f.at + 20 + k, 0x55555555);
            want.u32(f.at + 20 + k, m.u32(w + 160 + k));
        }
    }
    want.u32(0x7F8D34, 1);
    s.entry(40, 0, 1, -5, 60, 70, 0);
    namespace tm = velora::platform::traffic_module;
    const auto diff = GuestDiff::writable_but(m, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
    s.f.t.quest_command(kEntry);
    EXPECT_TRUE(diff.wrote(want));
    for (u32 k = 0; k < 12; k += 4)
        for (const auto& f : frames) EXPECT_EQ(m.u32(f.at + 20 + k), m.u32(w + 160 + k)) << k;
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], (std::vector<u32>{60, 0xFFFFFFFF, 0, 0}));
    EXPECT_EQ(asked[1], (std::vector<u32>{70, 0xFFFFFFFF, 0, 0}));
    EXPECT_EQ(asked[2], (std::vector<u32>{70, 3, 0, 0}));
}

// An object work of kind `kind` in slot `slot`, section 0 under it.
u32 object(ThrillScene& s, u32 slot, u32 kind) {
    const u32 w = s.car(slot);
    s.f.memory.put32(w + 92, kind);
    return w;
}

TEST(RequestSetup, KindsAsByteImages) {
    struct Word {
        u32 at, value, bytes;
    };
    struct Case {
        s16 kind, start, end, first, second;
        std::vector<Word> words;  // besides the common reset
    };
    const auto se = [](u32 at, s16 start, s16 end) {
        return Word{at, static_cast<std::uint16_t>(start) | (u32{static_cast<std::uint16_t>(end)} << 16), 4};
    };
    const Case cases[] = {
        {0, 10, 50, 0, 0,
         {{0x7F8A90, 1, 4}, {0x7F8A94, 0, 4}, {0x7F8A98, 0, 4}, {0x7F8A9C, 0, 4}, {0x7F8AA0, 0, 4},
          {0x7F8AA4, 0, 4}, {0x7F8AA8, 0, 4}, {0x7F8AAC, 0, 2}, {0x7F8AB0, 0, 4}, se(0x7F8AB4, 10, 50)}},
        {6, 11, 51, 0, 0, {se(0x7F23BC, 11, 51), {0x7F23C0, 0, 4}, {0x7F8B3C, 0, 4}}},
        {7, 12, 52, 4, 3, {se(0x7F1C88, 12, 52), {0x7F1C8C, 3, 2}, {0x7F1C8E, 0, 2}, {0x7F1C90, 4, 4}}},
        {8, 13, 53, -1, 0,
         {se(0x7F2530, 13, 53), {0x7F2534, 0, 4}, {0x7F2538, 0xFFFF, 4}, {0x7F253C, 0xFFFF, 2},
          {0x7F2540, 0, 4}}},
        {16, 14, 54, 9, 0x105, {se(0x7F1C6C, 14, 54), {0x7F1C70, 0x05, 1}, {0x7F1C71, 0, 1}, {0x7F1C74, 9, 4}}},
        {18, 15, 55, 0, 0,
         {{0x7F8AC0, 0, 4}, {0x7F8AC4, 0, 4}, {0x7F8AC8, 0, 4}, se(0x7F8ACC, 15, 55), {0x7F8AD2, 0, 1}}},
        {1, 16, 56, 0, 0, {}},  // nothing at all
        {26, 16, 56, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ThrillScene s;
        fill_mode_blocks(s);
        s.entry(40, 0, c.start, c.end, c.kind, c.first, c.second);
        const auto diff = GuestDiff::writable(s.f.memory);
        s.f.t.request_setup(kEntry);
        GuestWrites w;
        if (c.kind != 1 && c.kind != 26) w.u32(0x7F1978, 0).u32(0x7F8AFC, 0).u32(0x7F1C3C, 0).u32(0x7F19F8, 1);
        for (const Word& x : c.words) {
            if (x.bytes == 4) w.u32(x.at, x.value);
            else if (x.bytes == 2) w.u16(x.at, static_cast<std::uint16_t>(x.value));
            else w.u8(x.at, static_cast<std::uint8_t>(x.value));
        }
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST(RequestSetup, PassCountsAndTheSpeedOverrides) {
    for (s16 kind : {2, 22, 9}) {
        SCOPED_TRACE(kind);
        ThrillScene s;
        auto& m = s.f.memory;
        m.put32(0x84DF00, 7);
        m.put32(0x84DF0C, 5);
        // The speed record of the player's position: 17 words and a half word.
        const u32 record = 0x7F8F00;
        for (u32 k = 0; k < 70; ++k) m.put8(record + k, static_cast<std::uint8_t>(k + 1));
        s.f.answers[0x4F0030] = [&](const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], s.player() + 92);
            EXPECT_EQ(c.args[1], 0u);
            return record;
        };
        fill_mode_blocks(s);
        s.entry(40, 0, 100, 200, kind, 8, 12);
        const auto diff = GuestDiff::writable(m);
        s.f.t.request_setup(kEntry);
        GuestWrites w;
        w.u32(0x7F1978, 0).u32(0x7F8AFC, 0).u32(0x7F1C3C, 0).u32(0x7F19F8, 1);
        if (kind != 9) {
            w.u16(0x7F1C48, 100).u16(0x7F1C4A, 200).u32(0x7F1C4C, 0).u16(0x7F1C50, 8).u16(0x7F1C52, 12);
            w.u32(0x7F2988, 12).u32(0x7F8B38, 12);  // the two pass counters at the start
        } else {
            w.u16(0x7F23CC, 100).u16(0x7F23CE, 200).u16(0x7F23D0, 8).u16(0x7F23D2, 0).u16(0x7F23D4, 12);
            w.u32(0x7F23D8, 0);
        }
        if (kind != 2) {
            // The record copied whole, its seven words +14..+26 the speed.
            const u32 speed = kind == 22 ? 300 : 280;
            std::vector<std::uint8_t> copy(70);
            for (u32 k = 0; k < 70; ++k) {
                const bool overridden = k >= 14 && k < 28;
                copy[k] = overridden ? static_cast<std::uint8_t>(k % 2 == 0 ? speed & 0xFF : speed >> 8)
                                     : static_cast<std::uint8_t>(k + 1);
            }
            w.bytes(0x7F23E0, copy).u32(0x84CC18, 0x7F23E0);
        }
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST(RequestSetup, ObjectCountsAndKind19State) {
    ThrillScene s;
    auto& m = s.f.memory;
    // The ground query finds no segment: every object's section is 0.
    s.f.answers[0x43EB60] = [&](const PcRaceCall& c) {
        m.put32(c.args[2], 0xFFFFFFFF);
        return 0u;
    };
    for (u32 slot = 32; slot < 32 + 200; ++slot) object(s, slot, 18);
    for (u32 slot = 232; slot < 240; ++slot) object(s, slot, 10);
    object(s, 282, 10);  // past the 250 counted slots
    m.put8(0x79FB48 + 239, 0);  // not running
    EXPECT_EQ(s.f.t.count_45c8e0(0, 5, 10), 7u);
    EXPECT_EQ(s.f.t.count_45c8e0(1, 5, 10), 0u);  // section 0 outside 1..5
    // 200 objects: the 8-bit count is sign-extended into the kind-19 word.
    // Each set-up's whole difference over patterned mode blocks.
    const auto common = [] { return GuestWrites().u32(0x7F1978, 0).u32(0x7F8AFC, 0).u32(0x7F1C3C, 0).u32(0x7F19F8, 1); };
    fill_mode_blocks(s);
    s.entry(40, 0, 0, 90, 19, 33, 44);
    {
        const auto diff = GuestDiff::writable(m);
        s.f.t.request_setup(kEntry);
        EXPECT_TRUE(diff.wrote(common()
                                   .u16(0x7F8AD8, 0)
                                   .u16(0x7F8ADA, 90)
                                   .u16(0x7F8ADC, 0xFFC8)
                                   .u16(0x7F8ADE, 33)
                                   .u16(0x7F8AE0, 44)
                                   .u16(0x7F8AE2, 0)
                                   .u32(0x7F8AF0, 0)
                                   .u32(0x7F8AF4, 0xFFFFFFFF)
                                   .u32(0x7F8AF8, 1)));
    }
    fill_mode_blocks(s);
    s.entry(40, 0, 0, 90, 15, 0, 0x0203);
    {
        const auto diff = GuestDiff::writable(m);
        s.f.t.request_setup(kEntry);
        EXPECT_TRUE(diff.wrote(common()
                                   .u16(0x7F1C9C, 0)
                                   .u16(0x7F1C9E, 90)
                                   .u8(0x7F1CA0, 3)
                                   .u8(0x7F1CA1, 0)
                                   .u8(0x7F1CA2, 7)
                                   .u8(0x7F1CA3, 0)));
    }
}

TEST(RequestSetup, EscortListAndRequestCars) {
    ThrillScene s;
    auto& m = s.f.memory;
    const u32 p = s.player();
    m.put16(p + 0x64, 321);
    m.put8(p + 810, 4);
    for (u32 slot : {9u, 12u, 32u, 33u}) m.put32(s.car(slot) + 804, 6);
    m.put32(s.car(10) + 804, 5);
    m.put8(0x79FB48 + 12, 1);  // not running
    // The escorts take the player's speed, raised to the floor, and its
    // integer form by the factor; their release words were other values.
    m.putf(p + 452, 75.0f);
    m.putf(0x5AFD28, 50.0f);
    m.putf(0x5A460C, 2.0f);
    for (u32 slot : {9u, 12u, 32u, 33u}) m.put32(ThrillScene::work(slot) + 2904, 0x77);
    fill_mode_blocks(s);
    s.entry(40, 0, 5, 6, 14);
    const auto diff = GuestDiff::writable(m);
    s.f.t.request_setup(kEntry);
    GuestWrites w;
    w.u32(0x7F1978, 0).u32(0x7F8AFC, 0).u32(0x7F1C3C, 0).u32(0x7F19F8, 1);
    w.u16(0x7F8A48, 0).u16(0x7F8A4A, 321).u16(0x7F8A4C, 5).u16(0x7F8A4E, 6);
    w.u32(0x7F89A8, 9).u32(0x7F89AC, 32).u16(0x7F8A54, 2);  // the running escorts, 12 not running, 33 past 32
    w.u16(0x7F8A56, 3).u16(0x7F8A58, 3).u16(0x7F8A5A, 0).u16(0x7F8A5C, 0).u16(0x7F8A5E, 0).u16(0x7F8A60, 4);
    w.u16(0x7F8A62, 3);
    w.u32(0x7F8A50, 1).u32(0x7F250C, 1);  // kind 14 matches the escorts' speeds
    for (u32 slot : {9u, 32u}) {
        const u32 car = ThrillScene::work(slot);
        w.f32(car + 452, 75.0f).u32(car + 500, 150).u32(car + 2904, 0);
    }
    EXPECT_TRUE(diff.wrote(w));
    // Kind 20: the cars inside the stretch 40..60, its ends included, lose
    // their recovery word; a car marked out of the race keeps it.
    ThrillScene k;
    auto& n = k.f.memory;
    k.f.answer(0x429780, 0);
    struct Car {
        u32 slot;
        std::int16_t position;
        std::uint8_t flags;
        bool reset;
    };
    const Car cars[] = {
        {11, 50, 0, true}, {13, 500, 0, false}, {14, 50, 1, false}, {15, 39, 0, false},
        {16, 40, 0, true}, {17, 60, 0, true},   {18, 61, 0, false}, {19, -40, 0, false},
    };
    for (const Car& c : cars) {
        const u32 w = k.car(c.slot);
        n.put16(w + 0x64, static_cast<std::uint16_t>(c.position));
        n.put8(w + 4, c.flags);
        n.put16(w + 2918, 9);
    }
    fill_mode_blocks(k);
    k.entry(40, 0, 40, 60, 20, 2, 3);
    const auto diff20 = GuestDiff::writable(n);
    k.f.t.request_setup(kEntry);
    // The sprite timing's stand-in writes neither of its two words.
    GuestWrites w20;
    w20.u32(0x7F1978, 0).u32(0x7F8AFC, 0).u32(0x7F1C3C, 0).u32(0x7F19F8, 1);
    w20.u16(0x7F197C, 40).u16(0x7F197E, 60).u32(0x7F1988, 0).u16(0x7F198C, 0).u16(0x7F198E, 2).u16(0x7F1990, 3);
    for (const Car& c : cars)
        if (c.reset) w20.u16(ThrillScene::work(c.slot) + 2918, 0);
    EXPECT_TRUE(diff20.wrote(w20));
    EXPECT_EQ(k.f.count(0x429780), 1u);
    EXPECT_EQ(k.f.calls.back().args[0], 0x002C00E5u);
}

}  // namespace

namespace {

// The byte ranges [from, to) of the mode's blocks that a set-up changed,
// every byte having been 0xEE before.
std::vector<std::pair<u32, u32>> changed_by_setup(s16 kind) {
    ThrillScene s;
    auto& m = s.f.memory;
    const std::pair<u32, u32> blocks[] = {{0x7F1900, 0x7F2700}, {0x7F89A0, 0x7F8E00}};
    for (auto [from, to] : blocks)
        for (u32 a = from; a < to; ++a) m.put8(a, 0xEE);
    s.entry(40, 0, 0x0102, 0x0304, kind, 0x0506, 0x0708);
    s.f.t.request_setup(kEntry);
    std::vector<std::pair<u32, u32>> ranges;
    for (auto [from, to] : blocks)
        for (u32 a = from; a < to; ++a) {
            if (m.u8(a) == 0xEE) continue;
            if (!ranges.empty() && ranges.back().second == a)
                ranges.back().second = a + 1;
            else
                ranges.push_back({a, a + 1});
        }
    return ranges;
}

TEST(RequestSetup, BytesEachKindWrites) {
    using R = std::vector<std::pair<u32, u32>>;
    // The common reset and the meter word.
    const R common = {{0x7F1978, 0x7F197C}, {0x7F19F8, 0x7F19FC}, {0x7F1C3C, 0x7F1C40}};
    auto with = [&](R own, R more = {}) {
        R r = common;
        r.insert(r.end(), own.begin(), own.end());
        r.insert(r.end(), more.begin(), more.end());
        std::sort(r.begin(), r.end());
        return r;
    };
    const R score = {{0x7F8AFC, 0x7F8B00}};
    const struct {
        s16 kind;
        R want;
    } cases[] = {
        {0, with({{0x7F8A90, 0x7F8AAE}, {0x7F8AB0, 0x7F8AB8}}, score)},
        {6, with({{0x7F23BC, 0x7F23C4}}, {{0x7F8AFC, 0x7F8B00}, {0x7F8B3C, 0x7F8B40}})},
        {7, with({{0x7F1C88, 0x7F1C94}}, score)},
        {24, with({{0x7F1C88, 0x7F1C94}}, score)},
        {8, with({{0x7F2530, 0x7F253E}, {0x7F2540, 0x7F2544}}, score)},
        {16, with({{0x7F1C6C, 0x7F1C72}, {0x7F1C74, 0x7F1C78}}, score)},
        {18, with({{0x7F8AC0, 0x7F8AD0}, {0x7F8AD2, 0x7F8AD3}}, score)},
        {21, with({{0x7F8A68, 0x7F8A6F}}, score)},
        {1, {}},
        {13, {}},
        {26, {}},
    };
    for (const auto& c : cases) {
        const R got = changed_by_setup(c.kind);
        ASSERT_EQ(got.size(), c.want.size()) << c.kind;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.want[i].first) << c.kind << " range " << i;
            EXPECT_EQ(got[i].second, c.want[i].second) << c.kind << " range " << i;
        }
    }
}

}  // namespace
