// The arcade display entry under the race end's runner (the reward text,
// the queued HUD draws, a latched module), the display layers the scene
// binding reads, and mode 10 end to end: the arcade chain in slot 4 from
// fn1 to fn11 with scripted pads, until mode 11 is requested.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_text.h"
#include "hud/race_hud_runtime.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "arcade_chain.h"
#include "race_end_fixture.h"
#include "render/pc_scene_pass_entries.h"
#include "runtime/mode_control.h"
#include "support/pack_writers_frontend.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;
using velora::test_support::ArcadeChain;
using velora::test_support::RaceEndFixture;
using velora::test_support::SyntheticImage;
using u32 = std::uint32_t;

constexpr u32 E = 0x780440;
constexpr u32 kRewards = 0x5C1E58;

struct ArcadeDisplay : RaceEndFixture {
    std::vector<RaceHudDraw> draws;
    std::vector<FrontendGlyph> glyphs;
    unsigned int failed = 0xDEAD;

    bool display(u32 callback) { return native_race_end_arcade_display(context, callback, draws, glyphs, failed); }
    GadPubState& gad() { return native_race_hud(context).gad; }
};

// Reward 1: two lines, texts 0 and 2 at y 100 and 300; reward 2: none;
// reward 3: a text number past the table.
void place_rewards(SyntheticImage& image) {
    const struct {
        u32 index;
        int first, first_y, second, second_y;
    } records[] = {{1, 0, 100, 2, 300}, {2, -1, 100, -5, 300}, {3, 0, 100, 9, 200}};
    for (const auto& r : records) {
        const u32 at = kRewards + 72 * r.index;
        image.put32(at + 48, static_cast<u32>(r.first));
        image.put32(at + 52, static_cast<u32>(r.first_y));
        image.put32(at + 60, static_cast<u32>(r.second));
        image.put32(at + 64, static_cast<u32>(r.second_y));
    }
}

struct RewardText : ArcadeDisplay {
    void SetUp() override {
        install(place_rewards);
        ArcadeDisplay::SetUp();
    }
};

TEST_F(RewardText, DrawsWhileModeThirtySixShowsItsReward) {
    std::vector<std::vector<std::uint16_t>> strings(3);
    const std::string texts[3] = {"GOLD", "SILVER", "BONUS CAR"};
    for (std::size_t i = 0; i < 3; ++i) strings[i].assign(texts[i].begin(), texts[i].end());
    const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
    FrontendTextTable table;
    ASSERT_TRUE(table.parse(file.data(), file.size()));
    FrontendFontPack fonts = velora::widget_fixture::font_pack({3});

    const struct {
        const char* what;
        int state, index;
        bool fonts, table;
        bool ok;
        u32 failed;
        std::size_t glyphs;
    } cases[] = {
        {"state 1", 1, 1, true, true, true, 0, 0},
        {"state -1, nothing loaded", -1, 1, false, false, true, 0, 0},
        {"two lines", 2, 1, true, true, true, 0, 4 + 8},  // spaces draw no glyph
        {"both text numbers negative", 2, 2, true, true, true, 0, 0},
        {"no font pack", 2, 1, false, true, false, 0x498010, 0},
        {"no text table", 2, 1, true, false, false, 0x498010, 0},
        {"no reward record", 2, 9, true, true, false, 0x498010, 0},
        {"a text past the table", 2, 3, true, true, false, 0x465EB0, 4},  // the first line stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        glyphs.clear();
        draws.clear();
        gad().put32(0x67EE50, static_cast<u32>(c.state));
        gad().put32(0x67EE4C, static_cast<u32>(c.index));
        context.frontend.font_pack = c.fonts ? &fonts : nullptr;
        context.session.text_table = c.table ? &table : nullptr;
        EXPECT_EQ(display(0x498010), c.ok);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(glyphs.size(), c.glyphs);
        EXPECT_TRUE(draws.empty());
        EXPECT_FALSE(end().latched());  // served outside the runner
    }
    // Both lines from x 320, each at its own y, in font 3, white.
    gad().put32(0x67EE4C, 1);
    glyphs.clear();
    context.frontend.font_pack = &fonts;
    context.session.text_table = &table;
    ASSERT_TRUE(display(0x498010));
    ASSERT_EQ(glyphs.size(), 12u);
    EXPECT_EQ(glyphs[0].font, 3u);
    EXPECT_EQ(glyphs[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(glyphs[0].x, 320.0f);
    EXPECT_EQ(glyphs[4].x, 320.0f);
    EXPECT_LT(glyphs[0].y, glyphs[4].y);
    EXPECT_EQ(glyphs[4].y - glyphs[0].y, 200.0f);
}

TEST_F(ArcadeDisplay, QueuedHudDrawsGoFirstAndTheListsAreLentForTheRun) {
    ASSERT_TRUE(run([](PcRaceContext& race) { arcade_fn1_init_4bfe00(race, E); }));
    RaceHudDraw queued;
    queued.kind = 0x429530;
    queued.params[0] = 0x2E0042;
    end().deferred.push_back(queued);
    // A selection so that the panel draws one line.
    end().block_780440[35] = 1;
    EXPECT_TRUE(display(0x4C2420));
    EXPECT_EQ(failed, 0u);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].params[0], 0x2E0042u);
    EXPECT_EQ(draws[1].kind, 0x429530u);
    EXPECT_EQ(draws[1].params[0], 0x2E0015u);
    EXPECT_TRUE(end().deferred.empty());
    EXPECT_EQ(end().display_list, nullptr);
    EXPECT_EQ(end().glyph_list, nullptr);
    // The entry screen's display with the entry flag set: nothing, and success.
    draws.clear();
    end().block_84a208[0x84A210 - 0x84A208] = 1;
    EXPECT_TRUE(display(0x4BEE80));
    EXPECT_TRUE(draws.empty());
    // A list that already holds draws keeps them first: the queued records
    // go to its end.
    RaceHudDraw earlier;
    earlier.kind = 0x429530;
    earlier.params[0] = 0x2E0001;
    draws.push_back(earlier);
    end().deferred.push_back(queued);
    EXPECT_TRUE(display(0x4BEE80));
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].params[0], 0x2E0001u);
    EXPECT_EQ(draws[1].params[0], 0x2E0042u);
    EXPECT_TRUE(end().deferred.empty());
    draws.clear();
    // An address that is no display reaches the dispatch, which ignores it.
    EXPECT_TRUE(display(0x4C0000));
    EXPECT_FALSE(end().latched());
}

TEST_F(ArcadeDisplay, TheFourteenDisplaysAfterTheStartScreen) {
    const struct {
        u32 callback;
        // False for the ghost module's two boards, not rewritten yet, and for
        // the logo caption, whose text table the default image leaves empty
        // (its text address 0 is unmapped).
        bool ok;
    } cases[] = {{0x498010, true},  {0x4AEF60, true}, {0x4AF100, true}, {0x4AF220, false}, {0x4AF280, true},
                 {0x4B4550, false}, {0x4B4F20, false}, {0x4BEE80, true}, {0x4BF3F0, true}, {0x4C1E80, true},
                 {0x4C1FA0, true},  {0x4C22C0, true}, {0x4C22E0, true}, {0x4C2420, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.callback);
        EXPECT_TRUE(native_arcade_display_callback(c.callback));
        auto made = std::make_unique<NativeRuntimeContext>();
        NativeRuntimeContext& fresh = *made;
        fresh.frontend.save_folder = saves.path();
        ASSERT_TRUE(run_end(fresh, [](PcRaceContext& race) { arcade_fn1_init_4bfe00(race, E); }));
        testing::internal::CaptureStderr();
        EXPECT_EQ(native_race_end_arcade_display(fresh, c.callback, draws, glyphs, failed), c.ok);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(native_race_end(fresh).latched(), !c.ok);
        EXPECT_EQ(failed, c.ok ? 0u : native_race_end(fresh).fault_address);
    }
}

TEST_F(ArcadeDisplay, AFaultLatchesAndEveryLaterDisplayAnswersItsAddress) {
    // The record's script word is 0 before fn1: the panel's hint reads guest 0.
    EXPECT_FALSE(display(0x4C2420));
    ASSERT_TRUE(end().latched());
    const u32 address = end().fault_address;
    EXPECT_EQ(failed, address);
    const std::string text = end().fault_text;
    for (u32 callback : {0x4C2420u, 0x4BF3F0u, 0x4BEE80u, 0x4AEF60u}) {
        draws.clear();
        failed = 0;
        EXPECT_FALSE(display(callback)) << std::hex << callback;
        EXPECT_EQ(failed, address);
        EXPECT_TRUE(draws.empty());
    }
    EXPECT_EQ(end().fault_text, text);
    // The second name entry's board is not rewritten yet: its fault latches too.
    auto fresh = std::make_unique<NativeRuntimeContext>();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(native_race_end_arcade_display(*fresh, 0x4B4550, draws, glyphs, failed));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(native_race_end(*fresh).latched());
    EXPECT_EQ(failed, native_race_end(*fresh).fault_address);
}

// ---- The display layers -------------------------------------------------------------------

TEST_F(ArcadeDisplay, TheLayersBeforeAnyRunCreateNothing) {
    for (u32 layer = 0; layer < 12; ++layer) EXPECT_EQ(native_race_end_layer_callback(context, layer), 0u);
    EXPECT_FALSE(native_race_end_layer_invoke(context, 0x4BFA20));
    EXPECT_TRUE(native_race_end_layer_invoke(context, 0x49A650));
    EXPECT_FALSE(native_race_end_layer_invoke(context, 0x4BFA21));
    EXPECT_EQ(native_race_end_84a318(context), 0u);
    EXPECT_EQ(context.race_end, nullptr);
}

TEST_F(ArcadeDisplay, LayersAreRegisteredByMaskAndTheLayerEightRoutineSetsItsFlag) {
    ASSERT_TRUE(run([](PcRaceContext& race) { call(race, 0x448FD0, {0x1FF, 0x4BFA20}); }));
    for (u32 layer = 0; layer < 9; ++layer) EXPECT_EQ(native_race_end_layer_callback(context, layer), 0x4BFA20u);
    EXPECT_EQ(native_race_end_layer_callback(context, 9), 0u);
    ASSERT_TRUE(run([](PcRaceContext& race) {
        call(race, 0x448FD0, {0x200, 0x49A650});
        call(race, 0x448FD0, {0x0A, 0x49A650});
    }));
    for (u32 layer = 0; layer < 9; ++layer)
        EXPECT_EQ(native_race_end_layer_callback(context, layer), layer == 1 || layer == 3 ? 0x49A650u : 0x4BFA20u);
    // The layer-8 routine: mode 10, slot 4 running fn6 on a cursor whose word is 2.
    context.mode.current = 10;
    context.events.slots[4].flags = 2;
    velora::driving::Bytes record(end().block_780440.data(), 112);
    record.put32(4, 5);
    end().block_780440[25] = 1;
    velora::driving::Bytes(end().block_84a208.data(), 2040).put32(0x84A2E8 + 4 - 0x84A208, 2);
    EXPECT_TRUE(native_race_end_layer_invoke(context, 0x4BFA20));
    EXPECT_EQ(native_race_end_84a318(context), 2u);
    context.mode.current = 11;
    EXPECT_TRUE(native_race_end_layer_invoke(context, 0x4BFA20));
    EXPECT_EQ(native_race_end_84a318(context), 0u);
    // Latched: true, and nothing runs.
    context.mode.current = 10;
    race_end_latch(end(), 0x1234, "earlier");
    EXPECT_TRUE(native_race_end_layer_invoke(context, 0x4BFA20));
    EXPECT_EQ(native_race_end_84a318(context), 0u);
}

// ---- Mode 10 end to end -------------------------------------------------------------------

// fn4, fn2, fn8, fn7, then fn3 (which fn7 skips with one race entry) and fn11.
constexpr u32 kScriptCodes[] = {3, 1, 7, 6, 2, 10, 0};
constexpr u32 kCourseRecord = 0x5C9700;
constexpr u32 kMusicEntry = 0x5C9720;

void place_arcade_tables(SyntheticImage& image) {
    for (u32 i = 0; i < std::size(kScriptCodes); ++i) image.put32(kArcadeScript + 4 * i, kScriptCodes[i]);
    // Every sprite row used: a code of bank 0x2E playing frames 0 to 1.
    for (u32 r : {60u, 61u, 109u, 110u, 111u, 112u, 114u, 115u, 178u}) {
        image.put32(arcade_row(r), 0x2E0000 + r % 100);
        image.put32(arcade_row(r) + 4, 0);
        image.put32(arcade_row(r) + 8, 1);
    }
    image.put32(0x5C94FC + 4, 60);        // fn2's closing row for row 1
    image.put32(0x5C91D8, kCourseRecord);  // the course record of row -1 (none taken)
    image.put32(kCourseRecord, 7);
    image.put32(kCourseRecord + 20, 61);
    image.put32(0x5C8D00 + 4 * 255, kMusicEntry);
    image.put8(kMusicEntry, 0x33);
    image.put8(0x5C9290 + 4 * 6, 0x21);   // fn2's value for (1, 0)
    image.put32(0x6898D8, 0x5C8E00);      // the voice table
    image.put32(0x689FB8, static_cast<u32>(-40));
    image.put32(0x689FB4, 40);
    image.put32(0x689FA4, 10);
    image.putf(0x689FA0, 0.5f);
}

struct ModeTen : ArcadeChain {
    void SetUp() override {
        install(place_arcade_tables);
        ArcadeChain::SetUp();
        start_chain();
        arm({1, 2, 4, 7, 8, 11});
    }
    u32 byte(u32 offset) { return end().block_780440.at(offset); }

    // The pads for this frame, by the screen that is open.
    void pads() override {
        RaceInputState& input = context.race.car_world.input;
        input.switches.pressed = 0;
        input.analog.previous = input.analog.current;
        input.analog.current.steer = 0;
        const u32 event = record().u32(4);
        const u32 state = record().u16(8) & 3;
        if (state != 0) return;
        switch (event) {
        case 3:  // fn4 and fn8: decide at once
        case 7: input.switches.pressed = 1; break;
        case 1:  // fn2: one step down, then decide twice
            if (byte(62) == 0 && byte(60) == 0)
                input.analog.current.steer = 127;
            else
                input.switches.pressed = 1;
            break;
        case 6:  // fn7: toggle to the second option, then decide
            if (byte(62) == 0)
                input.analog.current.steer = 127;
            else
                input.switches.pressed = 1;
            break;
        default: break;
        }
    }
};

TEST_F(ModeTen, TheArcadeChainRunsToTheRaceSetUp) {
    int frames = 0;
    while (context.mode.requested != 11 && frames < 2000 && !end().latched()) {
        frame();
        ++frames;
    }
    ASSERT_FALSE(end().latched()) << std::hex << end().fault_address << " " << end().fault_text;
    EXPECT_EQ(context.mode.requested, 11u) << frames << " frames";
    // The two timed waits each hold their closing delay of 60 frames.
    EXPECT_GT(frames, 120);
    // fn2: its step's row, the two closing sprites and the closing row; fn7:
    // the toggle, the confirmation and the closing sprite.
    EXPECT_EQ(end().call_histogram[0x428460], 7u);
    // fn4: 64; fn2: 356, 64 and a voice, 64 (the second voice held back);
    // fn7: 356, a voice, 64.
    EXPECT_EQ(end().call_histogram[0x424940], 8u);
    // fn1, fn4, fn2, fn8, fn7 and fn11 (fn3 passed over by fn7's move of 2).
    EXPECT_EQ(opened, (std::vector<u32>{0, 3, 1, 7, 6, 10}));
    // The choices: fn2 row 1 (value 0x21), fn7 option 1, nothing else chosen.
    EXPECT_EQ(byte(37), 1u);
    EXPECT_EQ(byte(38), 0u);
    EXPECT_EQ(byte(36), 0x21u);
    EXPECT_EQ(byte(34), 1u);
    const std::uint8_t* result = end().guest(0x6898C9, 7);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(result, result + 7),
              (std::vector<std::uint8_t>{0xFF, 1, 0xFF, 0x21, 1, 1, 0xFF}));
    // The hand-over reached the race set-up: the course byte and the music entry.
    EXPECT_EQ(context.start.g_655b59[0], 7u);
    EXPECT_EQ(context.frontend.g_830364[0], 0x33u);
}

}  // namespace
