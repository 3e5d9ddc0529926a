// The HUD's display entry: which callbacks it claims and counts, the race
// end's displays drawn through the executor, the race-attack rank markers,
// the navigation display's readiness, and how the 2D runtime's faults and
// an element's exception reach the HUD's bookkeeping without ending the
// frame.
#include <bit>
#include <cstring>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "hud/race_hud_display.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race/sprite_2d_runtime.h"
#include "race_core/race_variants.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "tests/race_end/race_end_fixture.h"
#include "race/race_traffic.h"
#include "tests/render/recording_device.h"

namespace velora::platform {
namespace {

using Notes = std::map<std::uint32_t, std::uint32_t>;

struct HudDisplay : test_support::RaceEndFixture {
    test_support::LoggingDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;

    void SetUp() override {
        RaceEndFixture::SetUp();
        renderer = std::make_unique<PcSceneRenderer>(device);
        // No bank is loaded from files here.
        for (std::uint32_t b = 0; b < kSpriteBankCount; ++b) native_sprite2d(context).bank_status[b] = "test";
    }
    bool display(std::uint32_t callback) { return native_race_hud_display(context, *renderer, callback, 0, 0); }
    NativeRaceHudRuntime& hud() { return native_race_hud(context); }
    PcSprite2dState& s() { return native_sprite2d(context).sprite_state; }
    // Variant 9's race in state `state` with a record selected, race state 16.
    void attack(std::uint32_t state) {
        Variant9& v = variant9(context);
        v.image.assign(76, 0);
        v.records = v.selected = Variant9::kImageBase;
        v.count = 1;
        context.race.manager.variant9_state = state;
        context.mode.current = 16;
    }
};

TEST_F(HudDisplay, ClaimedCallbacksAndTheirCounters) {
    const struct {
        std::uint32_t callback;
        bool claimed;
        std::uint32_t gad, arcade, navi;
        Notes notes;
    } cases[] = {
        {0x4998C0, true, 1, 0, 0, {}},
        {0x498010, true, 0, 1, 0, {}},  // the reward text while mode 36 shows none: nothing
        // The panel before any arcade screen opened reads its script at
        // guest 0: the fault latches and the display is noted.
        {0x4C2420, true, 0, 1, 0, {{0x4C2420, 1}}},
        {0x4B0790, true, 0, 0, 0, {}},
        {0x4BEB00, true, 0, 0, 1, {{0x4BEB00, 1}}},  // before a NAVI init
        {0x4BEB01, false, 0, 0, 0, {}},
        {0x42D710, false, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.callback);
        context.race_hud.reset();
        context.mode.current = 18;  // the race end's pause display: drawn, no fault
        EXPECT_EQ(display(c.callback), c.claimed);
        if (!c.claimed) {
            EXPECT_EQ(context.race_hud, nullptr);  // not even created
            continue;
        }
        EXPECT_EQ(hud().gad_displays, c.gad);
        EXPECT_EQ(hud().arcade_displays, c.arcade);
        EXPECT_EQ(hud().navi_displays, c.navi);
        EXPECT_EQ(hud().missing, c.notes);
    }
    for (std::uint32_t callback : {0x498010u, 0x4AEF60u, 0x4AF100u, 0x4AF220u, 0x4AF280u, 0x4B4550u, 0x4B4F20u,
                                   0x4BEE80u, 0x4BF3F0u, 0x4C1E80u, 0x4C1FA0u, 0x4C22C0u, 0x4C22E0u, 0x4C2420u})
        EXPECT_TRUE(native_arcade_display_callback(callback)) << std::hex << callback;
    for (std::uint32_t callback : {0x4998C0u, 0x4BEB00u, 0x4C2421u, 0u}) EXPECT_FALSE(native_arcade_display_callback(callback));
}

TEST_F(HudDisplay, TheGaugeDisplaysRecordsAreExecutedWithTheirSceneDraws) {
    // The pause display records one 0x4289B0 draw of scene 0x2C00E3; the
    // sprite table knows it, the 2D state holds no animation for it.
    std::vector<FrontendSpriteTiming> timings(0xE4, FrontendSpriteTiming{10, 0, 64, 32, 0});
    ASSERT_TRUE(context.frontend.sprites.bind_timing(0x2C, timings));
    context.mode.current = 18;
    ASSERT_TRUE(display(0x4998C0));
    ASSERT_EQ(hud().draws.size(), 1u);
    EXPECT_EQ(hud().draws[0].kind, 0x4289B0u);
    ASSERT_EQ(hud().sprani_draws.size(), 1u);  // resolved as its emitter would have
    EXPECT_EQ(hud().sprani_draws[0].scene, 0x2C00E3u);
    EXPECT_EQ(hud().draws_executed, (Notes{{0x4289B0, 1}}));
    EXPECT_EQ(hud().missing, (Notes{{0x429460, 1}}));  // paired, but no root to render
    EXPECT_EQ(hud().race_end_glyphs, nullptr);

    // Mode 33 without its word: refused before any record; noted under the
    // race end's fault word, the draws of the last drawing call kept.
    context.mode.current = 33;
    ASSERT_TRUE(display(0x4998C0));
    EXPECT_EQ(hud().missing.count(0x48C5F0), 1u);
    EXPECT_EQ(hud().draws.size(), 1u);
    EXPECT_EQ(hud().gad_displays, 2u);
}

TEST_F(HudDisplay, ADisplayFailingHalfWayStillHasItsEarlierRecordsDrawn) {
    context.mode.current = 13;
    context.words.game_byte_43f870 = 1;
    driving::Bytes::store32(native_race_end(context).block_836ce4.data(), 100);
    native_race_end(context).block_8367f0[0] = 2;
    context.race.car_world.car_block_7de418[0] = 3;
    ASSERT_TRUE(display(0x4998C0));
    EXPECT_EQ(hud().missing.count(0x45A2B0), 1u);
    ASSERT_EQ(hud().draws.size(), 1u);
    EXPECT_EQ(hud().draws_executed, (Notes{{0x429530, 1}}));
}

TEST_F(HudDisplay, RankMarkersOfTheRaceAttackDisplay) {
    const struct {
        const char* name;
        std::uint32_t state;
        std::uint8_t ready, failed;
        Notes notes;
    } cases[] = {
        {"state 6 draws no markers", 6, 0, 0, {}},
        {"state 5 before a NAVI init", 5, 0, 0, {{0x4B04D0, 1}}},
        {"state 5 after a failed init", 5, 1, 1, {{0x4B04D0, 1}}},
        // The event slots hold no car works here, so the markers' first car
        // read lies outside the map: noted as an unmapped read, nothing drawn.
        {"state 5 with the services but no cars", 5, 1, 0, {{kNaviUnmapped, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        context.race_hud.reset();
        attack(c.state);
        hud().navi_ready = c.ready;
        hud().navi_failed = c.failed;
        hud().draws.resize(3);  // a previous call's records
        const std::int64_t offset = renderer->matrix_stack.offset;
        EXPECT_TRUE(display(0x4B0790));
        EXPECT_EQ(hud().missing, c.notes);
        EXPECT_TRUE(hud().draws.empty());
        EXPECT_EQ(renderer->matrix_stack.offset, offset);
        EXPECT_TRUE(hud().fault.empty()) << hud().fault;
    }
}

TEST_F(HudDisplay, AnElementsRangeErrorBecomesTheFaultTextAndTheFrameGoesOn) {
    attack(3);
    native_race_end(context).word_4493c0 = 6;  // a language past the marker tables
    s().rotation = 0.25f;
    s().scale_x = 2.0f;
    s().depth_write_flag = 1;
    const std::int64_t offset = renderer->matrix_stack.offset;
    const std::int32_t depth = renderer->matrix_stack.depth;
    EXPECT_TRUE(display(0x4B0790));
    EXPECT_EQ(hud().fault, "4b0790: 4B0490: language outside the marker tables");
    EXPECT_EQ(hud().missing, (Notes{{0x4B0790, 1}}));
    EXPECT_EQ(renderer->matrix_stack.offset, offset);
    EXPECT_EQ(renderer->matrix_stack.depth, depth);
    EXPECT_EQ(s().rotation, 0.25f);
    EXPECT_EQ(s().scale_x, 2.0f);
    EXPECT_EQ(s().depth_write_flag, 0u);
    // The next frame runs as usual.
    attack(6);
    EXPECT_TRUE(display(0x4B0790));
    EXPECT_EQ(hud().missing, (Notes{{0x4B0790, 1}}));
}

TEST_F(HudDisplay, TheFoldInNotesThe2dFaultsAndKeepsAnEarlierFaultText) {
    latch(s(), 0x42C324, 0x50001);
    latch(s(), 0x42C324, 0x50002);
    latch(s(), 0x42DE2B, 7);
    context.mode.current = 18;
    EXPECT_TRUE(display(0x4998C0));
    EXPECT_EQ(hud().missing.at(0x42C324), 2u);
    EXPECT_EQ(hud().missing.at(0x42DE2B), 1u);
    EXPECT_EQ(hud().fault, "2D 42c324 at 50001");
    EXPECT_TRUE(s().faults.empty());
    EXPECT_EQ(s().first_fault_x86, 0u);
    EXPECT_EQ(s().first_fault_address, 0u);
    // A fault text already kept stays.
    latch(s(), 0x42DE2B, 8);
    EXPECT_TRUE(display(0x4998C0));
    EXPECT_EQ(hud().fault, "2D 42c324 at 50001");
    EXPECT_EQ(hud().missing.at(0x42DE2B), 2u);
}

TEST_F(HudDisplay, TheNavigationDisplayWaitsForASuccessfulInit) {
    hud().navi_ready = 1;
    hud().navi_failed = 1;
    EXPECT_TRUE(display(0x4BEB00));
    EXPECT_EQ(hud().missing, (Notes{{0x4BEB00, 1}}));
    EXPECT_EQ(hud().navi_displays, 1u);
}

}  // namespace
}  // namespace velora::platform

namespace velora::platform {
namespace {

// What the traffic runtime queued: the text layer's calls go to the draw
// execution in order, a HUD text is played at once.
TEST_F(HudDisplay, QueuedTextCallsReachTheDrawExecution) {
    hud().navi_ready = 1;
    hud().navi_failed = 0;
    NativeRaceTraffic& t = native_race_traffic(context);
    ASSERT_EQ(context.traffic.get(), &t);
    RaceHudDraw font;
    font.kind = 0x42CA60;
    font.params[0] = 3;
    RaceHudDraw print;
    print.kind = 0x42CCE0;
    print.params[1] = '-';
    RaceHudDraw digits;
    digits.kind = 0x4BC990;
    digits.params[0] = 10;
    std::memcpy(digits.data, "42", 3);
    const auto kinds = [&](std::vector<RaceHudDraw> queued) {
        t.pending_draws = std::move(queued);
        display(0x4BEB00);
        EXPECT_TRUE(t.pending_draws.empty());
        std::vector<std::uint32_t> out;
        for (const RaceHudDraw& d : hud().draws) out.push_back(d.kind);
        return out;
    };
    const std::vector<std::uint32_t> texts = kinds({font, print});
    EXPECT_EQ(texts, (std::vector<std::uint32_t>{0x42CA60, 0x42CCE0}));
    // The HUD text's two digits are drawn right after the queued texts.
    const std::vector<std::uint32_t> with_digits = kinds({font, print, digits});
    ASSERT_EQ(with_digits.size(), texts.size() + 2);
    EXPECT_EQ(std::vector<std::uint32_t>(with_digits.begin(), with_digits.begin() + 2), texts);
    EXPECT_EQ(hud().missing.count(0x4BC990), 0u);
    // Every text-layer kind keeps its place; a sprite record is kept too,
    // and nothing of the texts is resolved as a scene sprite.
    std::vector<RaceHudDraw> layer;
    for (const std::uint32_t kind : {0x42CC00u, 0x42CC60u, 0x42CCB0u, 0x42CA60u, 0x42CCE0u}) {
        RaceHudDraw d;
        d.kind = kind;
        layer.push_back(d);
    }
    EXPECT_EQ(kinds(layer), (std::vector<std::uint32_t>{0x42CC00, 0x42CC60, 0x42CCB0, 0x42CA60, 0x42CCE0}));
    EXPECT_TRUE(hud().sprani_draws.empty());
    RaceHudDraw scene;
    scene.kind = 0x429530;
    scene.params[0] = 0x2C0031;
    const std::vector<std::uint32_t> with_scene = kinds({font, scene});
    ASSERT_GE(with_scene.size(), 2u);
    EXPECT_EQ(with_scene[0], 0x42CA60u);
    EXPECT_EQ(with_scene[1], 0x429530u);
}

// A 3D sprite a request's display queued is played through the navigation
// display's sprite routine, whose first act is to store the depth offset at
// 0x780068: without a race area that word is the image's, read-only, so the
// display fails there, naming it, rather than drawing the record as a
// scene sprite.
TEST_F(HudDisplay, QueuedSpritesPlayThroughTheNavigationSprite) {
    hud().navi_ready = 1;
    hud().navi_failed = 0;
    NativeRaceTraffic& t = native_race_traffic(context);
    RaceHudDraw sprite;
    sprite.kind = 0x4295D0;
    sprite.params[0] = 0x4C0002;
    sprite.params[1] = 0xFFFFFFFF;
    sprite.params[3] = std::bit_cast<std::uint32_t>(1.5f);
    sprite.params[4] = std::bit_cast<std::uint32_t>(0.75f);
    sprite.params[6] = 1;
    sprite.matrix[2] = 20.0f;
    sprite.matrix[3] = 0.2f;
    t.pending_draws = {sprite};
    EXPECT_TRUE(display(0x4BEB00));
    EXPECT_EQ(hud().fault, "4beb00: race area: PC address 0x780068 (+4) is not mapped (read-only)");
    EXPECT_TRUE(hud().sprani_draws.empty()) << "not resolved as a scene sprite";
}

}  // namespace
}  // namespace velora::platform
