// The Thrill Chase display as golden draw lists (routine, arguments, the
// matrix's translation and diagonal) and 2D logs: each request kind's own
// drawing, the face, the road props, the goal-model table over both course
// sets, the pair links, the gates' frame counters, and the entries the
// control-part dispatcher reaches.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/pc_vehicle_draw.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"
#include "thrill_chase/thrill_fixture.h"

namespace {

using velora::platform::PcVehicleDrawCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ThrillScene;
using velora::test_support::thrown;
using u32 = std::uint32_t;

struct Display {
    ThrillScene s;
    std::vector<PcVehicleDrawCall> draws;
    Display() {
        auto& m = s.f.memory;
        s.f.race.draws = &draws;
        m.put32(0x78026C, 0);  // not racing unless a test says so
        m.putf(0x62806C, 1.0f);
        m.putf(0x6281F0, 0.01f);
        m.put8(0x7F2548, 0);   // level 0's quest class 0
        m.put32(s.player() + 0x68, 3);  // stage 3: quest 3, no goal model
        for (u32 k = 0; k < 32; ++k) m.put32(0x8037C8 + 92 * k, 410);
        for (u32 k = 0; k < 10; ++k) m.put32(0x800AF8 + 56 * k + 4, 410);
        // The camera: identity, unit projection scales.
        for (u32 i = 0; i < 16; ++i) m.putf(ThrillScene::kView + 320 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        m.putf(ThrillScene::kView + 176, 1.0f);
        m.putf(ThrillScene::kView + 180, 1.0f);
        for (u32 i = 0; i < 16; ++i) m.putf(0x7D2DA0 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        m.putf(0x7D2DA0 + 48, 1000.0f);
    }
    std::string list() {
        std::ostringstream o;
        for (const PcVehicleDrawCall& d : draws) {
            o << std::hex << d.routine;
            for (u32 i = 0; i < d.count && i < 6; ++i) o << " " << d.args[i];
            o << std::dec << " @ " << d.matrix[12] << "," << d.matrix[13] << "," << d.matrix[14] << " d "
              << d.matrix[0] << "," << d.matrix[5] << "," << d.matrix[10] << "\n";
        }
        draws.clear();
        return o.str();
    }
    // Every writable guest byte but the scratch stack's temporaries.
    GuestDiff outside_scratch() const {
        return GuestDiff::writable_but(s.f.memory, velora::platform::traffic_module::kScratchFloor,
                                   velora::platform::traffic_module::kScratchTop -
                                       velora::platform::traffic_module::kScratchFloor);
    }
    std::string run() {
        s.take_screen();
        s.f.t.thrill_display_462cd0();
        return list() + "--\n" + s.take_screen();
    }
};

constexpr const char* kBracket = "4052b0 @ 0,0,0 d 1,1,1\n4052c0 @ 0,0,0 d 1,1,1\n";

TEST(ThrillDisplay, EachKindsOwnDrawing) {
    struct Case {
        const char* name;
        u32 kind, callback;
        std::string want;
    };
    const Case cases[] = {
        {"no request, no callback", 3, 0, std::string(kBracket) + "--\nstage key 8\n"},
        {"kind 11: one marker", 11, 0,
         "4044a0 @ 0,0,0 d 1,1,1\n4044e0 9 @ 0,0,0 d 1,1,1\n4052b0 @ 0,0,0 d 1,1,1\n"
         "405360 57002f 0 0 0 ffffffff 0 @ 1,3,3 d 1,1,1\n4052c0 @ 1,3,3 d 1,1,1\n4044c0 @ 0,0,0 d 1,1,1\n" +
             std::string(kBracket) + "--\nstage key 8\n"},
        {"kind 14: the place among the escorts", 14, 0,
         std::string(kBracket) + "--\nstage key 8\nsprite 2b0005 0 41f00000 1 0\nsprite 2b0006 0 41f00000 1 2\n"},
        {"kind 20: an icon over a car", 20, 0,
         std::string(kBracket) + "--\nstage key 8\nicon 2c00e5 20009914 ffffffff 1a 3f400000 bca3d70a 0 0 0\n"},
        {"kinds without a drawing", 9, 0, std::string(kBracket) + "--\nstage key 8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d;
        auto& m = d.s.f.memory;
        m.put32(0x7F2428, c.kind);
        m.put32(0x7F2524, c.callback);
        m.put16(0x7F8A56, 3);
        // A marker record with its first marker at (1, 2, 3), angle 0.
        m.put32(0x8037C8, 9);
        d.s.f.putv(0x8037C8 + 40, 1.0f, 2.0f, 3.0f);
        m.put32(0x8037C8 + 76, 1);
        // A car of kind 20 within reach, its icon at frame 26 of 27.
        const u32 car = d.s.car(9);
        m.putf(0x619A34, -999.0f);
        m.putf(car + 712, -999.0f);
        m.put16(car + 2918, 26);
        m.put32(0x7F1984, 27);
        m.putf(0x5B006C, 1.0f);
        m.putf(0x5B0068, 0.25f);
        const auto diff = d.outside_scratch();
        EXPECT_EQ(d.run(), c.want);
        // Drawing leaves guest memory as it was but for the quest the goal
        // models look up, kept in level 0's record once chosen; an icon at
        // its last frame holds it.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7F2548 + 4, 3)));
        if (c.kind == 20) {
            EXPECT_EQ(m.u16(car + 2918), 26u);  // holds its last frame
            d.run();
            EXPECT_EQ(m.u16(car + 2918), 26u);
        }
    }
}

// A kind 20 icon goes over a car only while it is in the race: a car whose
// flag bit 0 is set or whose byte 2924 is set gets none.
TEST(ThrillDisplay, AKindTwentyIconOnlyOverACarInTheRace) {
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::uint8_t out;
        bool icon;
    };
    const Case cases[] = {
        {"in the race", 0xFE, 0, true},
        {"flag bit 0", 0x01, 0, false},
        {"byte 2924", 0xFE, 0x80, false},
    };
    const std::string icon = "icon 2c00e5 20009914 ffffffff 19 3f600000 bca3d70a 0 0 0\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d;
        auto& m = d.s.f.memory;
        m.put32(0x7F2428, 20);
        m.put16(0x7F8A56, 3);
        const u32 car = d.s.car(9);
        m.putf(0x619A34, -999.0f);
        m.putf(car + 712, -999.0f);
        m.put8(car + 4, c.flags);
        m.put8(car + 2924, c.out);
        m.put16(car + 2918, 25);
        m.put32(0x7F1984, 27);
        m.putf(0x5B006C, 0.875f);
        m.putf(0x5B0068, 0.25f);
        EXPECT_EQ(d.run(), std::string(kBracket) + "--\nstage key 8\n" + (c.icon ? icon : ""));
        EXPECT_EQ(m.u16(car + 2918), c.icon ? 26u : 25u);
    }
}

TEST(ThrillDisplay, ACallbackOtherThanTheGatesIsRefused) {
    Display d;
    d.s.f.memory.put32(0x7F2524, 0x45CA71);
    EXPECT_EQ(thrown<std::logic_error>([&] { d.s.f.t.thrill_display_462cd0(); }),
              "462CD0: display callback not ported");
}

TEST(ThrillDisplay, GatesPassedPlayOnceAndPendingLoopWithoutASprite) {
    Display d;
    auto& m = d.s.f.memory;
    m.put32(0x7F2428, 17);
    m.put32(0x7F8A74, 6);
    m.putf(0x5B0058, 2.0f);
    m.putf(0x5B005C, 1.5f);
    m.putf(0x6282D8, 3.0f);
    const u32 pending = d.s.car(308), passed = d.s.car(309);
    m.put32(pending + 84, 1);
    d.s.f.putv(pending + 64, 4.0f, 0.0f, -10.0f);
    m.putf(pending + 116, 2.0f);
    m.put32(0x7F1CC8 + 44 + 40, 2);
    d.s.f.putv(d.s.player() + 20, 0.0f, 0.5f, -20.0f);
    m.putf(passed + 116, 2.0f);
    // A third gate whose word has bit 0 set stands aside, passed bit or not.
    const u32 aside = ThrillScene::work(20);  // gate object 310's work
    m.put32(0x799B38 + 60 * 310, aside);
    m.put8(0x79FB48 + 310, 2);
    m.put32(aside + 84, 1);
    m.put32(0x7F1CC8 + 88 + 40, 3);
    m.putf(aside + 116, 2.0f);
    // A fourth, neither passed nor flagged pending (its word 84 without bit
    // 0), shows nothing; a fifth, passed, has no live object and is passed
    // over without its work being read.
    m.put32(0x7F8A74, 10);
    const u32 idle = ThrillScene::work(21);
    m.put32(0x799B38 + 60 * 311, idle);
    m.put8(0x79FB48 + 311, 2);
    m.put32(idle + 84, 0xFFFFFFFE);
    m.putf(idle + 116, 2.0f);
    m.put32(0x7F1CC8 + 44 * 4 + 40, 2);
    m.put32(0x799B38 + 60 * 312, 0x7FFFFFF0);  // unmapped: read, it would throw
    std::string screens;
    std::vector<float> counters;
    for (int frame = 0; frame < 4; ++frame) {
        screens += d.run();
        counters.push_back(m.f32(pending + 116));
        counters.push_back(m.f32(passed + 116));
    }
    // The pending gate wraps 2, 3, 0, 1; the passed one plays frames 2 and 3
    // and holds at the frame count, 4. Its sprite: the player's point raised,
    // projected by 1 / 20: (0, 0.1); size 2 x 1 / 20 x 3.
    EXPECT_EQ(counters, (std::vector<float>{3, 3, 0, 4, 1, 4, 2, 4}));
    EXPECT_EQ(m.f32(aside + 116), 2.0f);
    EXPECT_EQ(m.f32(idle + 116), 2.0f);
    const std::string sprite2 = "sprite3d 2c0004 5 7ffc3fb0 2 3e99999a [1 1 @ 0,-0.1]\n";
    const std::string sprite3 = "sprite3d 2c0004 5 7ffc3fb0 3 3e99999a [1 1 @ 0,-0.1]\n";
    const std::string frame = std::string(kBracket) + "--\nstage key 8\n";
    EXPECT_EQ(screens, frame + sprite2 + frame + sprite3 + frame + frame);
}

TEST(ThrillDisplay, RacingAddsFacePropsAndTheSheetOnlyThen) {
    for (u32 state : {16u, 15u}) {
        for (bool both_frames : {true, false}) {
            SCOPED_TRACE(std::to_string(state) + (both_frames ? " both frames" : " one frame"));
            Display d;
            auto& m = d.s.f.memory;
            m.put32(0x78026C, state);
            m.put32(0x7F8B28, 100);  // the face slides in
            m.put16(0x7F8B2C, 2);
            m.put32(0x5AFD40 + 8, 0x2C0070);
            m.putf(0x5AFD64, 0.1f);
            m.putf(0x5AFD60, 20.0f);
            m.putf(0x6281C8, 1.0f);
            m.putf(0x5AFD3C, 2.0f);
            // Road frames whose props are set: model 0x300001 at (5, 0, -7).
            for (u32 f : {0x7F8E00u, 0x7F8E40u}) {
                m.put32(f, 1);
                d.s.f.putv(f + 8, 5.0f, 0.0f, -7.0f);
                m.put32(f + 44, 0x300001);
            }
            m.put32(0x7F24D0, 0x7F8E00);
            m.put32(0x7F24D4, both_frames ? 0x7F8E40 : 0);
            m.putf(0x7F1C40, 0.5f);
            const std::string got = d.run();
            std::string want;
            if (state == 16 && both_frames)
                want = "4052b0 @ 0,0,0 d 1,1,1\n405360 300001 0 0 0 ffffffff 0 @ 1005,0.5,-7 d 1,1,1\n"
                       "405360 300001 0 0 0 ffffffff 0 @ 1005,0.5,-7 d 1,1,1\n4052c0 @ 0,0,0 d 1,1,1\n";
            want += std::string(kBracket) + "--\nstage key 8\n";
            // Timer 100: f = (1 - 0.1 x 10) x 20 = 0: x0 = -156; half extents (8, 4):
            // x = -156 - 1 + 8, y = 4 - 2.
            if (state == 16) want += "sprite 2c0070 c3150000 40000000 9 0\n";
            EXPECT_EQ(got, want);
        }
    }
}

TEST(ThrillDisplay, FaceSlideOfAStepOutOfRangeWrapsAsTheGamesIntegers) {
    struct Case {
        float scale;
        u32 x;  // bits of the sprite's x
    };
    // f = (1 - 0.1 x 10) x scale; x0 = -trunc(f) - 156, then x0 - 1 + 8.
    const Case cases[] = {{20.0f, 0xC3150000},
                          // NaN: trunc gives -2^31, whose negation wraps: x0 = 2^31 - 156,
                          // as a single 2^31 - 128, where the 7 added is lost.
                          {std::numeric_limits<float>::quiet_NaN(), 0x4EFFFFFF}};
    for (const Case& c : cases) {
        Display d;
        auto& m = d.s.f.memory;
        m.put32(0x78026C, 16);
        m.put32(0x7F8B28, 100);
        m.putf(0x5AFD64, 0.1f);
        m.putf(0x5AFD60, c.scale);
        m.putf(0x6281C8, 1.0f);
        d.s.f.t.face_45bdf0();
        std::ostringstream want;
        want << "sprite 0 " << std::hex << c.x << " 40800000 9 0\n";
        EXPECT_EQ(d.s.take_screen(), want.str());
    }
}

// The quest of each goal-model row: its quest class and stage, with 0x44DC50
// answering the stage itself (or `unique` below quest 15).
struct QuestAt {
    u32 quest_class, stage;
};
QuestAt quest_at(int q) {
    if (q < 15) return {0, static_cast<u32>(q)};
    if (q <= 21) return {1, static_cast<u32>(q - 12)};
    if (q <= 25) return {2, static_cast<u32>(q - 16)};
    if (q <= 30) return {1, static_cast<u32>(q - 16)};
    if (q <= 35) return {2, static_cast<u32>(q - 21)};
    return {3, static_cast<u32>(q - 26)};
}

TEST(ThrillDisplay, GoalModelTableOverBothCourseSets) {
    struct Row {
        int quest;
        u32 unique;  // what 0x44DC50 answers below quest 15
        bool second_set;
        std::vector<u32> models;
        bool bracket;
    };
    const Row rows[] = {
        {3, 20, false, {0xF40001}, true},          {4, 25, false, {0xFA0001}, true},
        {5, 29, false, {0x1020003}, true},         {6, 21, false, {}, true},
        {15, 0, false, {0xFB0001}, true},          {16, 0, false, {0xF50001}, true},
        {17, 0, false, {0xF40002}, true},          {18, 0, false, {0xF80001}, true},
        {20, 0, false, {0xFC0001}, true},          {26, 0, false, {0x1020001}, true},
        {28, 0, false, {0x100000A}, true},         {31, 0, false, {0x1020002}, true},
        {32, 0, false, {0xFA0002}, true},          {29, 0, false, {0x1010003, 0x1010004}, true},
        {19, 0, false, {}, true},                  {23, 0, false, {}, true},
        {40, 0, false, {}, true},                  {15, 0, true, {0x5E0004, 0x5E0003}, true},
        {17, 0, true, {0x610003, 0x610004}, true}, {19, 0, true, {0x5A0004, 0x5A0003}, true},
        {21, 0, true, {0x5F0003}, true},           {27, 0, true, {0x630004}, true},
        {28, 0, true, {0x640003}, true},           {38, 0, true, {0x640003}, true},
        {29, 0, true, {0x660003, 0x660004}, true}, {30, 0, true, {0x650006, 0x650007}, true},
        {40, 0, true, {0x650006, 0x650007}, true}, {31, 0, true, {0x620005}, true},
        {34, 0, true, {0x660004}, true},           {35, 0, true, {0x650006, 0x650008}, true},
        {37, 0, true, {0x630005}, true},           {16, 0, true, {}, false},
        {36, 0, true, {}, false},                  {3, 20, true, {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.quest) + (r.second_set ? " second set" : " first set"));
        for (u32 entry : {0x45E9B0u, 0x45ECA0u}) {
            if ((entry == 0x45E9B0) != r.second_set) continue;
            Display d;
            auto& m = d.s.f.memory;
            const QuestAt at = quest_at(r.quest);
            m.put8(0x7F2548, static_cast<std::uint8_t>(at.quest_class));
            m.put32(d.s.player() + 0x68, at.stage);
            if (r.quest < 15) {
                const u32 unique = r.unique;
                d.s.f.answers[0x44DC50] = [unique](const velora::platform::PcRaceCall&) { return unique; };
            }
            ASSERT_EQ(d.s.f.t.stage_quest(at.stage), r.quest < 15 ? static_cast<int>(r.unique % 15) : r.quest);
            // Through the dispatcher's entry, as the HUD reaches it.
            velora::platform::traffic_control_part(d.s.f.race, entry, 0, 0, 0);
            std::string want;
            if (r.bracket) {
                want = "4052b0 @ 0,0,0 d 1,1,1\n";
                for (u32 model : r.models) {
                    std::ostringstream o;
                    o << "405360 " << std::hex << model << " 0 0 0 ffffffff 0 @ 1000,0.1,0 d 1,1,1\n";
                    want += o.str();
                }
                want += "4052c0 @ 0,0,0 d 1,1,1\n";
            }
            EXPECT_EQ(d.list(), want);
        }
    }
}

TEST(ThrillDisplay, PairLinksOfKindNine) {
    Display d;
    auto& m = d.s.f.memory;
    m.putf(0x628088, 0.5f);
    m.putf(0x5B005C, 1.5f);
    m.putf(0x804384, 0.0f);
    const u32 r = 0x800AF8 + 56 * 3;
    m.put32(r, 9);
    m.put32(r + 4, 10);
    d.s.f.putv(r + 8, 2.0f, 0.0f, -4.0f);
    d.s.f.putv(r + 20, 6.0f, 1.0f, -8.0f);
    m.putf(r + 44, 5.0f);
    m.putf(r + 48, 3.0f);
    m.put32(0x800AF8 + 56 * 4, 9);  // half a pair: passed over
    m.put32(0x800AF8 + 56 * 4 + 4, 410);
    m.put32(0x800AF8 + 56 * 5, 410);  // the other half missing: passed over too
    m.put32(0x800AF8 + 56 * 5 + 4, 11);
    m.put32(0x7F2428, 8);
    d.s.f.t.pairs_46ed20();
    EXPECT_EQ(d.list(), "");  // only while kind 9 runs
    m.put32(0x7F2428, 9);
    velora::platform::traffic_control_part(d.s.f.race, 0x46ED20, 0, 0, 0);
    // The link at the first car, scaled (1, 2, 5); the icon at the midpoint
    // (4, 0.5, -6) raised by 1.5, scaled (3 + 1) x 0.5 = 2.
    EXPECT_EQ(d.list(),
              "4044a0 @ 0,0,0 d 1,1,1\n4044e0 9 @ 0,0,0 d 1,1,1\n409df0 6 @ 0,0,0 d 1,1,1\n4052b0 @ 0,0,0 d 1,1,1\n"
              "405360 570038 0 0 0 ffffffff 0 @ 2,0,-4 d 1,2,5\n405360 57002f 0 0 0 ffffffff 0 @ 4,2,-6 d 2,2,2\n"
              "4052c0 @ 4,2,-6 d 2,2,2\n4044c0 @ 4,2,-6 d 2,2,2\n");
}

}  // namespace
