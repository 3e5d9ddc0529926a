// Mode 10 end to end through the menus: the arcade chain in slot 4 from fn1
// through the option list fn5, the course choice fn6, the music list fn9,
// the three-way choice fn10 and the closing fn11, with scripted pads, until
// mode 11 is requested.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "race/race_end.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "arcade_chain.h"
#include "race_end_fixture.h"
#include "runtime/mode_control.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::ArcadeChain;
using velora::test_support::SyntheticImage;
using u32 = std::uint32_t;

// fn5, fn6, fn9 (which moves the script on by two), fn10 (which moves it
// back by one), then fn11 at entry 3.
constexpr u32 kScriptCodes[] = {4, 5, 8, 10, 9, 0};

void place_menu_tables(SyntheticImage& image) {
    for (u32 i = 0; i < std::size(kScriptCodes); ++i) image.put32(kArcadeScript + 4 * i, kScriptCodes[i]);
    // Sprite rows of bank 0x2E playing frames 0 to 1, for every row index a
    // zero table word names, and the menus' own codes.
    for (u32 r = 0; r < 200; ++r) {
        image.put32(arcade_row(r), 0x2E0000 + r % 100);
        image.put32(arcade_row(r) + 8, 1);
    }
    for (u32 a : {0x5C82A4u, 0x5C8310u}) {
        image.put32(a, 0x2E0010);
        image.put32(a + 8, 1);
    }
    for (u32 i = 0; i < 4; ++i) image.put32(0x689E60 + 4 * i, 0x2E0001);  // fn5's taken codes
    for (u32 i = 0; i < 2; ++i) image.put32(0x689E58 + 4 * i, 0x2E0002);  // and overlays
    for (u32 i = 0; i < 2; ++i) image.put32(0x689E50 + 4 * i, 0x2E0003);  // its list codes
    // fn6: ten course records and variant tables of one entry; fn9: sixteen tracks.
    for (u32 r = 0; r < 10; ++r) {
        image.put32(0x5C91DC + 4 * r, 0x5C9700);
        image.put32(0x5C9204 + 4 * r, 0x5C9740);
    }
    image.put32(0x5C9700, 0x0101);
    image.put32(0x5C9740, 0x7001);
    for (u32 t = 0; t < 16; ++t) image.put32(0x5C8D00 + 4 * t, 0x5C9780);
    image.put32(0x5C9780 + 4, 9);  // the track
    for (u32 c = 0; c < 3; ++c) image.put32(0x5C9328 + 4 * c, 0x5C97C0);
    image.put32(0x6898D8, 0x5C8E00);  // the voice table
    image.put32(0x689FB8, static_cast<u32>(-40));
    image.put32(0x689FB4, 40);
    image.put32(0x689FA4, 10);
    image.putf(0x689FA0, 0.5f);
    image.putf(0x6280B0, 1.0f);
}

struct MenusModeTen : ArcadeChain {
    void SetUp() override {
        install(place_menu_tables);
        ArcadeChain::SetUp();
        start_chain();
        arm({1, 5, 6, 9, 10, 11});
        // The robots' motion tables the course choice waits for.
        context.race.robots.motion.tables.assign(0x500, 0);
        // The courses' models are requested already: their requests do nothing.
        for (auto& entry : context.screen_entries.resources.entries) entry.state = 0;
    }

    // Decide on every menu screen once it runs; the loader has done what
    // was asked.
    void pads() override {
        context.frontend.loader.busy = 0;
        RaceInputState& input = context.race.car_world.input;
        input.switches.pressed = 0;
        input.analog.previous = input.analog.current;
        input.analog.current.steer = 0;
        const u32 event = record().u32(4);
        if ((record().u16(8) & 3) != 0) return;
        if (event == 4 || event == 5 || event == 8 || event == 9) input.switches.pressed = 1;
    }
};

TEST_F(MenusModeTen, TheChainRunsThroughTheMenusToTheRaceSetUp) {
    int frames = 0;
    while (context.mode.requested != 11 && frames < 3000 && !end().latched()) {
        frame();
        ++frames;
    }
    ASSERT_FALSE(end().latched()) << std::hex << end().fault_address << " " << end().fault_text;
    EXPECT_EQ(context.mode.requested, 11u) << frames << " frames";
    EXPECT_EQ(opened, (std::vector<u32>{0, 4, 5, 8, 9, 10}));
    const std::uint8_t* result = end().guest(0x6898C9, 7);
    ASSERT_NE(result, nullptr);
    // The course choice's row 0 and its variant kind 0, the music list's
    // track row 0, +31 as the closing screen leaves it, nothing backed out.
    EXPECT_EQ(std::vector<std::uint8_t>(result, result + 7),
              (std::vector<std::uint8_t>{0, 0xFF, 0, 0xFF, 1, 0, 0xFF}));
    // The option list told the game its results and loaded course 0; the
    // course choice queued its preview car; the three-way choice took the
    // centre; the music list asked for its first row's track, 9.
    EXPECT_GE(end().call_histogram[0x44DA00], 1u);
    EXPECT_GE(end().call_histogram[0x4406A0], 1u);
    EXPECT_EQ(end().block_780440[33], 1u);
    EXPECT_EQ(velora::driving::Bytes(end().block_844928.data(), 408).u32(0x844A00 - 0x844928), 9u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
