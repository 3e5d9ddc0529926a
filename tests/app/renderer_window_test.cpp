// The window's renderer under the dummy video driver: the refusals of its
// setters, the render scale and frame selection rules, the texture decoding
// and quad placement of the 2D layers, and whole frames.
#include "frontend/frontend_toolkit.h"
#include "mac/mac_renderer.h"
#include "mac/presenter.h"
#include "renderer_fixture.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace velora;
using namespace velora::mac_runtime;

// start() leaves the third argument of the base's initialize() null. Cases that expect a refusal,
// or need the shared UI pack, call mac_renderer_initialize directly so they can look at its result
// and error text.
struct Renderer : renderer_test::RendererFixture {
    void start(const char* preview = nullptr, const std::vector<unsigned char>* start_pack = nullptr) {
        initialize(preview, start_pack, nullptr);
    }
};

// The handle is only default constructed. The queries still have to give usable answers: a null
// device, a fixed error text and zero frames.
TEST(RendererHandle, EveryOperationOnAnUninitialisedHandleAnswersFalse) {
    MacRenderer renderer;
    const unsigned char pixel[4] = {};
    EXPECT_FALSE(mac_renderer_draw(renderer));
    EXPECT_FALSE(mac_renderer_set_start_loading_scene(renderer, 0));
    EXPECT_FALSE(mac_renderer_set_start_loading_visible(renderer, false));
    EXPECT_FALSE(mac_renderer_set_frontend_visible(renderer, true));
    EXPECT_FALSE(mac_renderer_set_frontend_token(renderer, 0));
    EXPECT_FALSE(mac_renderer_set_frontend_overlay(renderer, 0, 0));
    EXPECT_FALSE(mac_renderer_set_movie_frame(renderer, pixel, 1, 1));
    EXPECT_FALSE(mac_renderer_set_pc_scene(renderer, {}));
    EXPECT_EQ(mac_renderer_pc_device(renderer), nullptr);
    EXPECT_EQ(mac_renderer_pc_error(renderer), "macOS renderer not initialized");
    EXPECT_EQ(mac_renderer_stats(renderer).frames, 0u);
    // The two switches are process-wide and act without a renderer.
    mac_renderer_set_pc_sprites(renderer, true);
    mac_renderer_set_pc_text(renderer, true);
    EXPECT_TRUE(mac_renderer_pc_sprites());
    EXPECT_TRUE(mac_renderer_pc_text());
}

TEST(RendererRules, RenderScaleIsOneDigitFromOneToFour) {
    // An unset variable is valid and gives 3. Otherwise the digit has to stand alone: a letter
    // after it or a space before it is refused, and 5 lies just past the top.
    const struct {
        const char* value;
        bool ok;
        unsigned scale;
    } cases[] = {{nullptr, true, 3}, {"1", true, 1}, {"4", true, 4}, {"5", false, 0},
                 {"0", false, 0},    {"2x", false, 0}, {"", false, 0}, {" 2", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        unsigned scale = 0;
        std::string error;
        EXPECT_EQ(mac_render_scale(c.value, scale, error), c.ok);
        if (c.ok) { EXPECT_EQ(scale, c.scale); }
        else EXPECT_EQ(error, "VLR_MAC_RENDER_SCALE must be 1, 2, 3 or 4");
    }
}

// Unlike the render scale, an unusable value is no error here: it gives 0, the same answer as an
// unset variable. 64 is the highest count taken, so 65 already falls back to 0.
TEST(RendererRules, DrawThreadsSwitch) {
    struct Case {
        const char* value;
        unsigned threads;
    };
    // Anything but a plain count up to 64 leaves the choice to the executor.
    const Case cases[] = {{nullptr, 0}, {"1", 1}, {"4", 4}, {"64", 64}, {"65", 0},
                          {"0", 0},     {"", 0},  {"4x", 0}, {"-1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        EXPECT_EQ(mac_draw_threads(c.value), c.threads);
    }
}

TEST(RendererRules, FrameSelection) {
    // Collects which of frames 1 to 15 pass, so a result of size 15 means that nothing was
    // filtered out.
    auto selected = [](const RenderSelection& s) {
        std::vector<std::uint32_t> frames;
        for (std::uint32_t f = 1; f <= 15; ++f)
            if (render_frame_selected(s, f)) frames.push_back(f);
        return frames;
    };
    EXPECT_EQ(selected(render_selection(nullptr, nullptr, nullptr)).size(), 15u);
    EXPECT_EQ(selected(render_selection("3", nullptr, nullptr)), (std::vector<std::uint32_t>{3, 6, 9, 12, 15}));
    EXPECT_EQ(selected(render_selection("0", nullptr, nullptr)).size(), 15u);  // taken as 1
    EXPECT_EQ(selected(render_selection(nullptr, "10", "12")), (std::vector<std::uint32_t>{10, 11, 12}));
    // The begin replaces the every test; an end without a begin is ignored.
    EXPECT_EQ(selected(render_selection("3", "13", nullptr)), (std::vector<std::uint32_t>{13, 14, 15}));
    EXPECT_EQ(selected(render_selection(nullptr, nullptr, "2")).size(), 15u);
}

TEST(RendererRules, AnimatedQuadMapsTheMenuCanvasIntoTheCentredFourByThreeArea) {
    // Four x, y pairs around the whole 640 by 480 canvas, clockwise from the top left. In clip
    // space the area reaches 0.9 above and below the centre and 0.675 to either side; 0.675 is 0.9
    // times 3/4, the ratio of 4:3 to 16:9. Canvas y grows downwards, so y 0 lands at +0.9.
    const std::array<float, 8> corners = {0, 0, 640, 0, 640, 480, 0, 480};
    const auto q = animated_frontend_quad(corners, 0, 0, 32, 16, 64, 32, true, 0.5f);
    EXPECT_FLOAT_EQ(q[0].x, -0.675f);
    EXPECT_FLOAT_EQ(q[0].y, 0.9f);
    EXPECT_FLOAT_EQ(q[2].x, 0.675f);
    EXPECT_FLOAT_EQ(q[2].y, -0.9f);
    // Corners take the crop's left-top, right-top, right-bottom, left-bottom;
    // texture rows run upwards.
    EXPECT_FLOAT_EQ(q[0].u, 0.0f);
    // The crop is 32 by 16 texels of a 64 by 32 texture: u ends at 32/64 = 0.5, and v runs from 1
    // at the top down to 1 - 16/32 = 0.5.
    EXPECT_FLOAT_EQ(q[1].u, 0.5f);
    EXPECT_FLOAT_EQ(q[0].v, 1.0f);
    EXPECT_FLOAT_EQ(q[2].v, 0.5f);
    EXPECT_FLOAT_EQ(q[1].a, 0.5f);
    EXPECT_FLOAT_EQ(q[3].r, 1.0f);
    EXPECT_FLOAT_EQ(q[3].spare_w, 8.0f);
    // A hidden quad is still produced; its alpha becomes 0 although 0.5 is passed.
    const auto hidden = animated_frontend_quad(corners, 0, 0, 1, 1, 1, 1, false, 0.5f);
    EXPECT_FLOAT_EQ(hidden[0].a, 0.0f);
}

TEST(RendererRules, DxtBlocksDecodeToTheirPaletteAndShortDataIsRefused) {
    // DXT1: colour 0 pure red, colour 1 pure blue; pixel 0 takes colour 0,
    // pixel 1 colour 1, pixel 2 the two-thirds mix, the rest colour 0.
    const std::uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0b00'10'01'00, 0, 0, 0};
    std::vector<std::uint8_t> rgba;
    // Indices take two bits a pixel, lowest first: 0b00100100 gives 0, 1, 2, 0 for the first row.
    // Colour 0, 0xF800, is greater than colour 1, 0x001F, which selects the palette with two mixed
    // colours.
    ASSERT_TRUE(decode_dxt_rgba(dxt1, sizeof dxt1, 4, 4, 1, rgba));
    ASSERT_EQ(rgba.size(), 64u);
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + 4, rgba.begin() + 8),
              (std::vector<std::uint8_t>{0, 0, 255, 255}));
    // Index 2 is (2 * colour 0 + colour 1) / 3 in each channel: red 2 * 255 / 3 = 170, blue 255 /
    // 3 = 85.
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + 8, rgba.begin() + 12),
              (std::vector<std::uint8_t>{170, 0, 85, 255}));
    // Channels widen by repeating their top bits: 5-bit 16 is 132, 6-bit 32
    // is 130.
    const std::uint8_t mid[8] = {0x10, 0x84, 0, 0, 0, 0, 0, 0};
    // 0x8410 holds red 16, green 32 and blue 16. Widening gives 16 * 8 + 16 / 4 = 132 and 32 * 4 +
    // 32 / 16 = 130.
    ASSERT_TRUE(decode_dxt_rgba(mid, sizeof mid, 4, 4, 1, rgba));
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4),
              (std::vector<std::uint8_t>{132, 130, 132, 255}));
    // A 2 x 2 image still needs its whole block; a 5 x 4 image two.
    ASSERT_TRUE(decode_dxt_rgba(dxt1, sizeof dxt1, 2, 2, 1, rgba));
    EXPECT_EQ(rgba.size(), 16u);
    EXPECT_FALSE(decode_dxt_rgba(dxt1, sizeof dxt1, 5, 4, 1, rgba));
    EXPECT_FALSE(decode_dxt_rgba(dxt1, sizeof dxt1, 4, 4, 2, rgba));  // DXT3 blocks are 16 bytes
    EXPECT_FALSE(decode_dxt_rgba(dxt1, sizeof dxt1, 4, 4, 0, rgba));
    // DXT3: explicit 4-bit alpha before the colour block.
    std::uint8_t dxt3[16] = {0x0F, 0xF0};
    std::copy(std::begin(dxt1), std::end(dxt1), dxt3 + 8);
    ASSERT_TRUE(decode_dxt_rgba(dxt3, sizeof dxt3, 4, 4, 2, rgba));
    // Alpha nibbles are read low one first and multiplied by 17: 0x0F gives pixel 0 255 and pixel
    // 1 0, then 0xF0 gives pixel 2 0 and pixel 3 255.
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(rgba[7], 0);
    EXPECT_EQ(rgba[15], 255);
}

TEST_F(Renderer, RenderScaleFromTheEnvironmentIsCheckedAtInitialisation) {
    const char* saved = std::getenv("VLR_MAC_RENDER_SCALE");
    // The text is copied because later setenv calls may invalidate what getenv returned;
    // afterwards the pointer only tells whether the variable was set.
    const std::string restore = saved != nullptr ? saved : "";
    for (const char* bad : {"5", "2x"}) {
        SCOPED_TRACE(bad);
        setenv("VLR_MAC_RENDER_SCALE", bad, 1);
        error.clear();
        EXPECT_FALSE(mac_renderer_initialize(renderer, nullptr, error, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(error, "VLR_MAC_RENDER_SCALE must be 1, 2, 3 or 4");
        // Nothing of the partly built renderer is left behind.
        EXPECT_EQ(mac_renderer_pc_error(renderer), "macOS renderer not initialized");
    }
    setenv("VLR_MAC_RENDER_SCALE", "2", 1);
    error.clear();
    // The same handle has to build normally after two failed attempts. EXPECT rather than ASSERT
    // lets the test go on to restore the environment for later ones.
    EXPECT_TRUE(mac_renderer_initialize(renderer, nullptr, error, nullptr, nullptr, nullptr, nullptr)) << error;
    if (saved != nullptr) setenv("VLR_MAC_RENDER_SCALE", restore.c_str(), 1);
    else unsetenv("VLR_MAC_RENDER_SCALE");
}

TEST_F(Renderer, MovieFrameSizesAndClearing) {
    start();
    // The buffer is large enough for the biggest frame tried, 1921 by 1080 at 4 bytes a pixel, so
    // the refusals rest on the dimensions and not on missing data.
    std::vector<unsigned char> pixels(1921 * 1080 * 4, 7);
    EXPECT_FALSE(mac_renderer_set_movie_frame(renderer, pixels.data(), 1921, 1080));
    EXPECT_FALSE(mac_renderer_set_movie_frame(renderer, pixels.data(), 0, 10));
    EXPECT_FALSE(mac_renderer_set_movie_frame(renderer, pixels.data(), 10, 1081));
    EXPECT_TRUE(mac_renderer_set_movie_frame(renderer, pixels.data(), 1920, 1080));
    ASSERT_TRUE(mac_renderer_draw(renderer));
    EXPECT_EQ(mac_renderer_stats(renderer).movie_frames, 1u);
    // Null pixels with a zero size clear the movie frame and succeed, while a zero width with
    // pixels was refused above.
    EXPECT_TRUE(mac_renderer_set_movie_frame(renderer, nullptr, 0, 0));
    ASSERT_TRUE(mac_renderer_draw(renderer));
    EXPECT_EQ(mac_renderer_stats(renderer).movie_frames, 1u);
    EXPECT_EQ(mac_renderer_stats(renderer).frames, 2u);
}

TEST_F(Renderer, WithoutPreviewScenesTokensAndOverlaysAreTakenAndNothingElseChanges) {
    start();
    // With no preview pack the token has nothing to be checked against, so it is accepted; with a
    // pack this same token is refused.
    EXPECT_TRUE(mac_renderer_set_frontend_token(renderer, 0x12345678));
    EXPECT_TRUE(mac_renderer_set_frontend_overlay(renderer, 0x440001, 2.0f));
    for (float bad : {-1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(mac_renderer_set_frontend_overlay(renderer, 0, bad));
    EXPECT_FALSE(mac_renderer_set_start_loading_visible(renderer, true));  // no START scenes
    EXPECT_TRUE(mac_renderer_set_start_loading_visible(renderer, false));
    EXPECT_FALSE(mac_renderer_set_start_loading_scene(renderer, 0));
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.scene_changes, 0u);
    EXPECT_EQ(stats.scene_token, 0u);
    EXPECT_EQ(stats.bank_textures, 1u);
    // The 3D device is made whatever the 2D material.
    EXPECT_NE(mac_renderer_pc_device(renderer), nullptr);
}

TEST_F(Renderer, FramesCountByWhatIsVisible) {
    start();
    ASSERT_TRUE(mac_renderer_draw(renderer));  // the frontend shows after initialisation
    mac_renderer_set_frontend_visible(renderer, false);
    ASSERT_TRUE(mac_renderer_draw(renderer));
    ASSERT_TRUE(mac_renderer_draw(renderer));
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.frames, 3u);
    // Each of the three draws falls in one of the two counts: one with the frontend shown, two
    // after hiding it.
    EXPECT_EQ(stats.frontend_frames, 1u);
    EXPECT_EQ(stats.frames_without_2d, 2u);
    EXPECT_EQ(stats.animation_complete, 1u);  // nothing to animate
}

TEST_F(Renderer, StartLoadingPackOfAnotherShapeIsRefused) {
    // The pack is built from the preview plan under the tag VLRLDP2, so the tag alone does not get
    // it accepted. It is passed as bytes in memory, where the preview and shared packs are passed
    // as paths.
    const std::vector<unsigned char> pack =
        test_support::write_preview_pack(test_support::preview_plan("VLRLDP2"));
    EXPECT_FALSE(mac_renderer_initialize(renderer, nullptr, error, &pack, nullptr, nullptr, nullptr));
    EXPECT_EQ(error, "START loading scene pack does not match original 2F/2 archive");
    EXPECT_EQ(mac_renderer_pc_error(renderer), "macOS renderer not initialized");
}

TEST_F(Renderer, PreviewPackScenesAreChosenByTokenAndDrawn) {
    test_support::TempDir dir;
    const std::string path = dir.path() + "/preview.pack";
    test_support::write_bytes(path, test_support::write_preview_pack(test_support::preview_plan("VLRFEP6")));
    start(path.c_str());
    MacPresenter presenter(renderer);
    EXPECT_FALSE(presenter.set_frontend_token(0x12345678));
    ASSERT_TRUE(presenter.set_frontend_token(0x440000));
    EXPECT_FALSE(presenter.set_frontend_overlay(0x12345678, 0));
    ASSERT_TRUE(presenter.draw()) << mac_renderer_pc_error(renderer);
    ASSERT_TRUE(presenter.draw()) << mac_renderer_pc_error(renderer);
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.scene_token, 0x440000u);
    // The pack's only scene is the bank's first, current from the start:
    // choosing it is no change.
    EXPECT_EQ(stats.scene_changes, 0u);
    EXPECT_EQ(stats.preview_scenes, 1u);
    EXPECT_EQ(stats.frontend_frames, 2u);
    EXPECT_EQ(presenter.frontend_animation_complete(), stats.animation_complete != 0);
    ASSERT_TRUE(presenter.set_frontend_token(0x440000));
    EXPECT_EQ(mac_renderer_stats(renderer).scene_changes, 0u);
}

TEST_F(Renderer, WindowIconsNeedASceneOfTheSharedUiPackAndSaneValues) {
    // Without a shared UI pack no icon names a scene.
    start();
    platform::FrontendWindowIcon icon;
    icon.x = 10;
    icon.y = 20;
    icon.layer = 3;
    // This icon is refused only for want of a pack: the same values are accepted once the shared
    // pack is loaded below. An empty list names no scene, so it is taken.
    EXPECT_FALSE(mac_renderer_set_frontend_icons(renderer, {icon}));
    EXPECT_TRUE(mac_renderer_set_frontend_icons(renderer, {}));
    mac_renderer_shutdown(renderer);

    // Eleven atlases and 319 scenes, each one draw of atlas 1.
    test_support::GuiPackPlan plan;
    for (std::uint32_t i = 0; i < 11; ++i) plan.textures.push_back(platform::GameUiTexture{16, 8, 1, {}});
    test_support::SprAniPlan animation;
    animation.scenes.push_back(test_support::simple_scene(1, 16, 8, {2, 0, 16, 8}));
    // One scene body is written and the pointer count stretches it to 319 scenes, the number the
    // statistics report below.
    animation.pointer_count = 319;
    plan.animation = test_support::sprani_body(animation);
    test_support::TempDir dir;
    const std::string path = dir.path() + "/shared.pack";
    test_support::write_bytes(path, test_support::write_gui_pack(plan));
    ASSERT_TRUE(mac_renderer_initialize(renderer, nullptr, error, nullptr, path.c_str(), nullptr, nullptr)) << error;
    MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.shared_scenes, 319u);
    // The 11 atlases plus the one texture that is there without a pack.
    EXPECT_EQ(stats.bank_textures, 12u);

    ASSERT_TRUE(mac_renderer_set_frontend_icons(renderer, {icon, icon}));
    const struct {
        const char* name;
        void (*change)(platform::FrontendWindowIcon&);
    } cases[] = {
        {"layer 21", [](platform::FrontendWindowIcon& i) { i.layer = 21; }},
        {"frame -1", [](platform::FrontendWindowIcon& i) { i.frame = -1; }},
        {"x not a number", [](platform::FrontendWindowIcon& i) { i.x = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite y", [](platform::FrontendWindowIcon& i) { i.y = -std::numeric_limits<float>::infinity(); }},
        {"preview tag", [](platform::FrontendWindowIcon& i) { i.tag = 68; }},
        {"scene past the pack", [](platform::FrontendWindowIcon& i) { i.scene = 319; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the accepted icon and spoils one field, so the refusal can be put
        // down to that field.
        platform::FrontendWindowIcon bad = icon;
        c.change(bad);
        // The bad icon follows a good one, so the list is refused as a whole: the two icons
        // accepted earlier stay in place, as the counts after the loop show.
        EXPECT_FALSE(mac_renderer_set_frontend_icons(renderer, {icon, bad}));
    }
    stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.icons, 2u);  // the last accepted list
    EXPECT_EQ(stats.sprite_draws, 2u);

    // This icon sits at the upper limits: layer 20 where 21 fails, scene 318 where 319 fails. With
    // 559 ordinary ones the list reaches 560, the largest size taken; one more is refused and the
    // 560 remain.
    platform::FrontendWindowIcon last = icon;
    last.layer = 20;
    last.scene = 318;
    last.frame = 5;
    std::vector<platform::FrontendWindowIcon> icons(559, icon);
    icons.push_back(last);
    EXPECT_TRUE(mac_renderer_set_frontend_icons(renderer, icons));
    EXPECT_EQ(mac_renderer_stats(renderer).icons, 560u);
    icons.push_back(icon);
    EXPECT_FALSE(mac_renderer_set_frontend_icons(renderer, icons));
    EXPECT_EQ(mac_renderer_stats(renderer).icons, 560u);
    // Attaching the sprite table binds the shared UI pack's scenes under tag 44.
    const auto sprites = std::make_unique<platform::FrontendSprites>();
    EXPECT_TRUE(mac_renderer_attach_frontend_sprites(renderer, *sprites));
    platform::FrontendSpriteTiming timing;
    // The token carries the tag in its upper 16 bits, 0x2C = 44, and the scene in the lower ones.
    // 318 is the last of 319 scenes, so 319 finds nothing.
    EXPECT_TRUE(sprites->bank_scene(0x2C0000 + 318, timing));
    EXPECT_FALSE(sprites->bank_scene(0x2C0000 + 319, timing));
}

}  // namespace
