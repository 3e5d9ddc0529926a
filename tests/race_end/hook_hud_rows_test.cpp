// The call hook's rows over the race HUD runtime (its words, car table,
// banner sprite, digits and sector banners) and the ending's light rows,
// which run over a memory of their own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hud/navi_pub.h"
#include "hud/race_hud_runtime.h"
#include "race/race_hud_sprites.h"
#include "race_core/race_accessors.h"
#include "race_core/race_manager.h"
#include "race_end/race_end_hook.h"
#include "race_end_fixture.h"
#include "render/pc_scene_renderer.h"
#include "render/recording_device.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::RaceEndFixture;
using u32 = std::uint32_t;

struct HudRows : RaceEndFixture {
    struct Outcome {
        bool ok = true;
        u32 eax = 0;
        u32 fault_address = 0;
        std::string fault;
    };
    // One call in a run of its own, inside a display when `draws` is given;
    // `before` runs first in the same run.
    Outcome call_one(u32 address, std::initializer_list<u32> args, std::vector<RaceHudDraw>* draws = nullptr,
                     const std::function<void(PcRaceContext&)>& before = {}) {
        Outcome o;
        std::size_t mappings_before = 0, mappings_after = 0;
        testing::internal::CaptureStderr();
        o.ok = run([&](PcRaceContext& race) {
            end().display_list = draws;
            if (before) before(race);
            mappings_before = race.memory.count();
            try {
                o.eax = call(race, address, args);
            } catch (...) {
                mappings_after = race.memory.count();
                end().display_list = nullptr;
                throw;
            }
            mappings_after = race.memory.count();
            end().display_list = nullptr;
        });
        testing::internal::GetCapturedStderr();
        // A row's own mappings never outlive it, however it ends.
        EXPECT_EQ(mappings_after, mappings_before) << std::hex << address;
        if (!o.ok) {
            o.fault_address = end().fault_address;
            o.fault = end().fault_text;
            end().fault_latched = false;
        }
        return o;
    }
    NativeRaceHudRuntime& hud() { return native_race_hud(context); }
    // The guest word the car-id rows read: a word of the text buffer.
    static constexpr u32 kCarWord = 0x5EF00000;
    void car_id(u32 id) { velora::driving::Bytes::store32(end().text_buffer.data(), id); }
};

TEST_F(HudRows, NoneIsAStandInAnyMore) {
    for (u32 address : {0x45B820u, 0x45B830u, 0x4B8E20u, 0x4B8E30u, 0x4B99D0u, 0x4B9C80u, 0x4BC990u, 0x4BEA50u,
                        0x407CF0u, 0x407D60u, 0x407DD0u, 0x407F40u, 0x408030u, 0x4080A0u, 0x408390u, 0x4083C0u,
                        0x451800u})
        EXPECT_FALSE(race_end_hook_row_is_standin(address)) << std::hex << address;
}

TEST_F(HudRows, WordsAndTheCarTable) {
    hud().word_45b820 = 123456;
    hud().word_45b830 = 77;
    hud().word_4b8e20 = 5;
    hud().car_table[0] = 11;
    hud().car_table[31] = 4000;
    EXPECT_EQ(call_one(0x45B820, {}).eax, 123456u);
    EXPECT_EQ(call_one(0x45B830, {}).eax, 77u);
    EXPECT_TRUE(call_one(0x4B8E20, {}).ok);
    EXPECT_EQ(hud().word_4b8e20, 0u);
    EXPECT_TRUE(call_one(0x4B8E30, {0xABCD}).ok);
    EXPECT_EQ(hud().word_4b8e30, 0xABCDu);

    struct Case {
        u32 id;
        bool ok;
        u32 eax;
        u32 released;  // the row's released count after the call
    };
    const Case cases[] = {{0, true, 11, 1}, {31, true, 4000, 2}, {32, false, 0, 2}, {0xFFFFFFFF, false, 0, 2}};
    for (const Case& c : cases) {
        car_id(c.id);
        const Outcome o = call_one(0x4B99D0, {kCarWord});
        EXPECT_EQ(o.ok, c.ok) << c.id;
        EXPECT_EQ(o.eax, c.eax) << c.id;
        if (!c.ok) { EXPECT_EQ(o.fault, "PC 4B99D0: car id") << c.id; }
        EXPECT_EQ(end().released[0x4B99D0], c.released) << c.id;
    }
    // The word at an unmapped address is the memory's fault.
    EXPECT_EQ(call_one(0x4B99D0, {0x10}).fault_address, 0x10u);
}

TEST_F(HudRows, BannerSpriteIsMadeOnceAndReleasedOnce) {
    FrontendSprites& sprites = context.frontend.sprites;
    ASSERT_TRUE(sprites.bind_timing(0x2D, {FrontendSpriteTiming{4, 0, 64.0f, 32.0f, 0}}));
    // Not shown: a release asks nothing.
    EXPECT_TRUE(call_one(0x4B9C80, {0}).ok);
    EXPECT_EQ(hud().kept_sprite_flag, 0u);
    const Outcome shown = call_one(0x4B9C80, {1});
    ASSERT_TRUE(shown.ok) << shown.fault;
    EXPECT_EQ(hud().kept_sprite_flag, 1u);
    const u32 id = hud().kept_sprite;
    ASSERT_LT(id, FrontendSprites::kSlots);
    ASSERT_NE(sprites.get(id), nullptr);
    EXPECT_EQ(sprites.get(id)->in_use, 1);
    // Shown: a second request makes no second sprite; other values do nothing.
    EXPECT_TRUE(call_one(0x4B9C80, {1}).ok);
    EXPECT_TRUE(call_one(0x4B9C80, {2}).ok);
    EXPECT_EQ(hud().kept_sprite, id);
    EXPECT_TRUE(call_one(0x4B9C80, {0}).ok);
    EXPECT_EQ(hud().kept_sprite_flag, 0u);
    EXPECT_EQ(sprites.get(id)->in_use, 0);
    // A kept id of 0x540 or more is not a slot: the flag alone is cleared.
    hud().kept_sprite = 0x540;
    hud().kept_sprite_flag = 1;
    EXPECT_TRUE(call_one(0x4B9C80, {0}).ok);
    EXPECT_EQ(hud().kept_sprite_flag, 0u);
}

TEST_F(HudRows, BannerSpriteBindsItsBankFirst) {
    // Without an installation the bank cannot be bound: the guarantee's fault.
    const Outcome o = call_one(0x4B9C80, {1});
    EXPECT_EQ(o.fault, "PC 42DEB0: SPRANI bank 2D: no retail store");
    EXPECT_EQ(hud().kept_sprite_flag, 0u);
}

TEST_F(HudRows, DigitsOverTheNavigationBlock) {
    std::vector<RaceHudDraw> draws;
    EXPECT_EQ(call_one(0x4BC990, {3, 284, 270, 0x5EF00000}).fault, "PC 4BC990: digits outside a display");
    // Style 3 of the layout table: image digits whose sprite ids are words
    // of the HUD's navigation block at 0x688B00 (0x688DE0 + 40 x style).
    std::memcpy(end().text_buffer.data(), "07", 3);
    std::uint8_t* navi = hud().navi.bytes() + NaviPubGlobals::kBlocks[1].offset;
    velora::driving::Bytes::store32(navi + (0x688DE0 - 0x688B00) + 40 * 3 + 4 * 7, 0x2D0007);
    velora::driving::Bytes::store32(navi + (0x688DE0 - 0x688B00) + 40 * 3 + 4 * 0, 0x2D0000);
    std::array<std::uint8_t, 16> style{};
    velora::driving::Bytes::store32(style.data(), 0xFFFFFFFF);  // no animated sprite
    velora::driving::Bytes::store32(style.data() + 4, 16);      // advance
    std::array<std::uint8_t, 4> colour{0x56, 0x34, 0x12, 0x80};
    const auto map_tables = [&](PcRaceContext& race) {
        race.memory.map(0x5C6DF8 + 16 * 3, style.data(), style.size());
        race.memory.map(0x7551B4, colour.data(), colour.size());
    };
    const Outcome o = call_one(0x4BC990, {3, 284, 270, 0x5EF00000}, &draws, map_tables);
    ASSERT_TRUE(o.ok) << o.fault;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].kind, 0x42D280u);
    EXPECT_EQ(draws[0].params[0], 0x2D0000u);
    EXPECT_EQ(draws[0].params[1], 284u);
    EXPECT_EQ(draws[0].params[2], 270u);
    EXPECT_EQ(draws[0].params[4], std::bit_cast<u32>(9.0f));            // the count 9 as the depth
    EXPECT_EQ(draws[0].params[5], 0xFF123456u);                          // scale 1.0: opaque
    EXPECT_EQ(draws[1].params[0], 0x2D0007u);
    EXPECT_EQ(draws[1].params[1], 300u);
    // A style past the table: the writer's refusal faults at 0x4BA9D0.
    const Outcome refused = call_one(0x4BC990, {44, 0, 0, 0x5EF00000}, &draws, map_tables);
    EXPECT_EQ(refused.fault_address, 0x4BA9D0u);
    EXPECT_EQ(refused.fault, "PC 4BA9D0: digits 4BA9D0");
    // Without the mapped style the image's own zero record is read: sprite 0
    // animated, one record a digit.
    draws.clear();
    ASSERT_TRUE(call_one(0x4BC990, {3, 10, 20, 0x5EF00000}, &draws).ok);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].kind, 0x429580u);
    EXPECT_EQ(draws[1].params[4], 7u);
    // The digits draw and leave the run's whole map as it was: the text,
    // the style and the navigation block are read only.
    draws.clear();
    EXPECT_TRUE(run([&](PcRaceContext& race) {
        end().display_list = &draws;
        map_tables(race);
        const auto diff = velora::test_support::GuestDiff::writable(race.memory);
        call(race, 0x4BC990, {3, 284, 270, 0x5EF00000});
        end().display_list = nullptr;
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    })) << end().fault_text;
    EXPECT_EQ(draws.size(), 2u);
}

TEST_F(HudRows, SectorBannersFromTheirCounter) {
    RaceManagerState& manager = context.race.manager.state;
    std::vector<RaceHudDraw> draws;
    // Below 120 nothing is asked, not even a display.
    const Outcome early = call_one(0x4BEA50, {});
    EXPECT_TRUE(early.ok) << early.fault;
    EXPECT_EQ(early.eax, 0u);
    manager.put32(RaceManagerState::kBase + race_manager::kBanner, 120);
    EXPECT_EQ(call_one(0x4BEA50, {}).fault, "PC 4BEA50: sector banners outside a display");
    // In a display the banners run over the mapped blocks (a banner block
    // of zeros shows nothing) and answer 1; the mappings go with the call.
    const Outcome o = call_one(0x4BEA50, {}, &draws);
    EXPECT_TRUE(o.ok) << o.fault;
    EXPECT_EQ(o.eax, 1u);
}

TEST_F(HudRows, MotionTablesWordFromTheRobotsBlock) {
    std::vector<std::uint8_t>& tables = context.race.robots.motion.tables;
    struct Case {
        std::size_t bytes;
        u32 word;  // at byte 0x4F4
        bool ok;
        u32 eax;
    };
    const Case cases[] = {{1284, 0, true, 1}, {1284, 1, true, 0}, {1284, 2, true, 1}, {0x4F8, 1, true, 0},
                          {0x4F7, 1, false, 0}, {0, 0, false, 0}};
    for (const Case& c : cases) {
        tables.assign(c.bytes, 0);
        if (c.bytes >= 0x4F8) velora::driving::Bytes::store32(tables.data() + 0x4F4, c.word);
        const Outcome o = call_one(0x4F21B0, {});
        EXPECT_EQ(o.ok, c.ok) << c.bytes << " " << c.word;
        EXPECT_EQ(o.eax, c.eax) << c.bytes << " " << c.word;
        if (!c.ok) { EXPECT_EQ(o.fault, "PC 4F21B0: motion tables not loaded"); }
    }
}

struct LightRows : HudRows {
    velora::test_support::LoggingDevice device;
};

TEST_F(LightRows, TheEndingsLightRoutinesNeedTheRendererAndAreTheGhostModules) {
    const u32 lights[] = {0x407CF0, 0x407D60, 0x407DD0, 0x407F40, 0x408030, 0x4080A0, 0x408390, 0x4083C0, 0x451800};
    context.renderer_links = {};
    for (u32 address : lights) {
        const Outcome o = call_one(address, {0, 1, 2});
        EXPECT_EQ(o.fault_address, address);
        char text[64];
        std::snprintf(text, sizeof text, "PC %X: no renderer for the light records", address);
        EXPECT_EQ(o.fault, text);
    }
    auto renderer = std::make_unique<PcSceneRenderer>(device);
    context.renderer_links.renderer = renderer.get();
    for (u32 address : lights) {
        const Outcome o = call_one(address, {0, 1, 2});
        EXPECT_EQ(o.fault_address, address);
        char text[64];
        std::snprintf(text, sizeof text, "PC %X: ghost: %06X not ported", address, address);
        EXPECT_EQ(o.fault, text);
    }
}

}  // namespace
