// Whole frames of the renderer read back from the window under the dummy
// video driver: the START loading scenes and the title-movie band.
#include "install/preview_pack.h"
#include "mac/mac_renderer.h"
#include "renderer_fixture.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace velora;
using namespace velora::mac_runtime;

using renderer_test::Rgb;

// A 4 x 4 DXT1 block of one opaque colour (RGB 5:6:5).
std::vector<std::uint8_t> solid_dxt1(std::uint16_t colour) {
    return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>(colour >> 8), 0, 0, 0, 0, 0, 0};
}

// The nine START scenes, 19 draws each (171 together), over five solid 4 x 4
// textures: red, green, blue, white, yellow (or the first `textures` of them).
// Scene s shows texture s % textures as a 200 x 200 square at (100, 100) of
// the menu canvas.
const std::uint16_t kColours[5] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0xFFE0};
const Rgb kRgb[5] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {255, 255, 0}};

std::vector<unsigned char> start_pack(std::uint32_t textures = 5) {
    test_support::PreviewPackPlan plan = test_support::preview_plan("VLRLDP2");
    plan.textures.clear();
    plan.scenes.clear();
    plan.draws.clear();
    for (std::uint32_t t = 0; t < textures; ++t) {
        platform::FrontendPreviewTexture texture;
        texture.id = t;
        texture.width = 4;
        texture.height = 4;
        texture.format = 1;
        texture.data = solid_dxt1(kColours[t]);
        plan.textures.push_back(texture);
    }
    test_support::SprAniPlan animation;
    animation.pointer_count = 9;
    constexpr std::uint32_t kDraws = 19;
    for (std::uint32_t s = 0; s < 9; ++s) {
        plan.scenes.push_back(platform::FrontendPreviewScene{0x2F0000 + s, 640, 480, s * kDraws, kDraws});
        test_support::SprAniScene scene = test_support::simple_scene(s % textures, 4, 4, {0, 0, 4, 4});
        test_support::SprAniLayer layer = scene.components[0].layers[0];
        layer.position_x = 100;
        layer.position_y = 100;
        layer.scale_x = 5000;
        layer.scale_y = 5000;
        scene.components[0].layers.assign(kDraws, layer);
        animation.scenes.push_back(scene);
        for (std::uint32_t k = 0; k < kDraws; ++k) {
            platform::FrontendPreviewDraw d;
            d.texture_id = s % textures;
            d.x1 = 4;
            d.y1 = 4;
            d.corners = {100, 100, 300, 100, 300, 300, 100, 300};
            d.index = k;
            plan.draws.push_back(d);
        }
    }
    plan.animation_source = test_support::sprani_body(animation);
    return test_support::write_preview_pack(plan);
}

// A frontend preview pack whose two scenes have the tokens 0x440005 (a green
// square at (100, 100)) and 0x440009 (a blue one at (350, 100)), both 200 x 200
// canvas units, neither animated. The animation's other scenes show red
// squares at (100, 300), so a scene looked up at the wrong place shows red.
std::vector<unsigned char> preview_pack() {
    test_support::PreviewPackPlan plan = test_support::preview_plan("VLRFEP6");
    plan.textures.clear();
    plan.scenes.clear();
    plan.draws.clear();
    for (std::uint32_t t = 0; t < 3; ++t) {
        platform::FrontendPreviewTexture texture;
        texture.id = t;
        texture.width = 4;
        texture.height = 4;
        texture.format = 1;
        texture.data = solid_dxt1(kColours[t]);
        plan.textures.push_back(texture);
    }
    auto square = [](std::uint32_t texture, float x, float y) {
        test_support::SprAniScene scene = test_support::simple_scene(texture, 4, 4, {0, 0, 4, 4});
        test_support::SprAniLayer& layer = scene.components[0].layers[0];
        layer.position_x = x;
        layer.position_y = y;
        layer.scale_x = 5000;
        layer.scale_y = 5000;
        layer.end_frame = 1;  // shown from the start, not animated
        return scene;
    };
    test_support::SprAniPlan animation;
    animation.pointer_count = 224;
    for (std::uint32_t s = 0; s < 10; ++s) animation.scenes.push_back(square(0, 100, 300));
    animation.scenes[5] = square(1, 100, 100);
    animation.scenes[9] = square(2, 350, 100);
    plan.animation_source = test_support::sprani_body(animation);
    const std::uint32_t tokens[2] = {0x440005, 0x440009};
    for (std::uint32_t i = 0; i < 2; ++i) {
        plan.scenes.push_back(platform::FrontendPreviewScene{tokens[i], 640, 480, i, 1});
        platform::FrontendPreviewDraw d;
        d.texture_id = i + 1;
        d.x1 = 4;
        d.y1 = 4;
        plan.draws.push_back(d);
    }
    return test_support::write_preview_pack(plan);
}

struct RendererFrame : renderer_test::RendererFixture {
    void start(const std::vector<unsigned char>* start_loading = nullptr, const char* preview = nullptr) {
        initialize(preview, start_loading, nullptr);
    }
    // The pixel at (x, y) of the 1280 x 720 logical window.
    Rgb pixel(const std::vector<unsigned char>& pixels, int x, int y) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(mac_renderer_display(renderer)->renderer(), &w, &h);
        const auto px = static_cast<std::size_t>(x * w / 1280), py = static_cast<std::size_t>(y * h / 720);
        const std::size_t i = (py * static_cast<std::size_t>(w) + px) * 4;
        if (i + 3 >= pixels.size()) return {-1, -1, -1};
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // The window pixel under a point of the 640 x 480 menu canvas.
    Rgb canvas(const std::vector<unsigned char>& pixels, float cx, float cy) {
        return pixel(pixels, static_cast<int>(208.0f + cx * 1.35f), static_cast<int>(36.0f + cy * 1.35f));
    }
};

// The START archive holds five textures: a well-formed pack of four is
// another archive.
TEST_F(RendererFrame, StartLoadingPackOfFourTexturesIsRefused) {
    const std::vector<unsigned char> pack = start_pack(4);
    EXPECT_FALSE(mac_renderer_initialize(renderer, nullptr, error, &pack, nullptr, nullptr, nullptr));
    EXPECT_EQ(error, "START loading scene pack does not match original 2F/2 archive");
}

TEST_F(RendererFrame, StartLoadingScenesShowAloneWithTheirTextures) {
    const std::vector<unsigned char> pack = start_pack();
    start(&pack);
    const MacRendererStats loaded = mac_renderer_stats(renderer);
    EXPECT_EQ(loaded.start_scenes, 9u);
    EXPECT_EQ(loaded.start_textures, 5u);
    EXPECT_EQ(loaded.start_draws, 171u);
    EXPECT_EQ(loaded.bank_textures, 6u);

    // A movie frame behind the START screen is not shown.
    const std::vector<unsigned char> grey(4 * 4 * 4, 90);
    ASSERT_TRUE(mac_renderer_set_movie_frame(renderer, grey.data(), 4, 4));
    ASSERT_TRUE(mac_renderer_set_start_loading_visible(renderer, true));
    for (unsigned scene : {0u, 2u, 8u}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(mac_renderer_set_start_loading_scene(renderer, scene));
        const std::vector<unsigned char> pixels = frame();
        EXPECT_EQ(canvas(pixels, 200, 200), kRgb[scene % 5]);
        EXPECT_EQ(canvas(pixels, 101, 299), kRgb[scene % 5]);
        EXPECT_EQ(canvas(pixels, 99, 200), (Rgb{0, 0, 0}));
        EXPECT_EQ(canvas(pixels, 200, 301), (Rgb{0, 0, 0}));
        EXPECT_EQ(pixel(pixels, 170, 700), (Rgb{0, 0, 0}));  // the movie band stays empty
    }
    EXPECT_FALSE(mac_renderer_set_start_loading_scene(renderer, 9));
    // Each START frame advances the scene's frame time; a new scene restarts it.
    ASSERT_TRUE(mac_renderer_draw(renderer));
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.start_frames, 4u);
    EXPECT_EQ(stats.start_updates, 4u);
    EXPECT_EQ(stats.start_frame, 1.0f);
}

TEST_F(RendererFrame, MovieFrameFillsTheFourByThreeBandInEitherAspect) {
    start();
    std::vector<unsigned char> movie(2 * 2 * 4);
    for (std::size_t i = 0; i < movie.size(); i += 4) {
        movie[i] = 10;
        movie[i + 1] = 200;
        movie[i + 2] = 30;
        movie[i + 3] = 255;
    }
    ASSERT_TRUE(mac_renderer_set_movie_frame(renderer, movie.data(), 2, 2));
    for (bool widescreen : {false, true}) {
        SCOPED_TRACE(widescreen ? "widescreen" : "4:3");
        mac_renderer_set_video(renderer, 1280, 720, widescreen, 1, false);
        const std::vector<unsigned char> pixels = frame();
        EXPECT_EQ(pixel(pixels, 159, 360), (Rgb{0, 0, 0}));
        EXPECT_EQ(pixel(pixels, 160, 0), (Rgb{10, 200, 30}));
        EXPECT_EQ(pixel(pixels, 1119, 719), (Rgb{10, 200, 30}));
        EXPECT_EQ(pixel(pixels, 1120, 360), (Rgb{0, 0, 0}));
    }
    ASSERT_TRUE(mac_renderer_set_movie_frame(renderer, nullptr, 0, 0));
    EXPECT_EQ(pixel(frame(), 640, 360), (Rgb{0, 0, 0}));
}

TEST_F(RendererFrame, PreviewScenesAndOverlaysAreDrawnFromTheirTokensSceneInTheAnimation) {
    test_support::TempDir dir;
    const std::string path = dir.path() + "/preview.pack";
    test_support::write_bytes(path, preview_pack());
    start(nullptr, path.c_str());
    const Rgb black{0, 0, 0}, green = kRgb[1], blue = kRgb[2];

    // Without a token, and without the menu's first scene in the pack, the
    // bank's first scene shows; it reaches the statistics only once chosen.
    std::vector<unsigned char> pixels = frame();
    EXPECT_EQ(canvas(pixels, 200, 200), green);
    EXPECT_EQ(canvas(pixels, 450, 200), black);
    EXPECT_EQ(mac_renderer_stats(renderer).animation_complete, 1u);
    EXPECT_EQ(mac_renderer_stats(renderer).scene_token, 0u);

    ASSERT_TRUE(mac_renderer_set_frontend_token(renderer, 0x440009));
    pixels = frame();
    EXPECT_EQ(canvas(pixels, 450, 200), blue);
    EXPECT_EQ(canvas(pixels, 200, 200), black);
    EXPECT_EQ(canvas(pixels, 200, 400), black);  // no other scene of the animation

    ASSERT_TRUE(mac_renderer_set_frontend_overlay(renderer, 0x440005, 0));
    pixels = frame();
    EXPECT_EQ(canvas(pixels, 450, 200), blue);
    EXPECT_EQ(canvas(pixels, 200, 200), green);
    EXPECT_EQ(canvas(pixels, 200, 400), black);
    MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.overlay_frames, 1u);
    EXPECT_EQ(stats.overlay_token, 0x440005u);
    EXPECT_EQ(stats.overlay_draws, 1u);
    EXPECT_EQ(stats.scene_token, 0x440009u);
    EXPECT_EQ(stats.preview_scenes, 2u);
    EXPECT_EQ(stats.preview_textures, 3u);

    ASSERT_TRUE(mac_renderer_set_frontend_token(renderer, 0x440005));
    ASSERT_TRUE(mac_renderer_set_frontend_overlay(renderer, 0, 0));
    pixels = frame();
    EXPECT_EQ(canvas(pixels, 200, 200), green);
    EXPECT_EQ(canvas(pixels, 450, 200), black);
    stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.scene_changes, 2u);
    EXPECT_EQ(stats.overlay_frames, 1u);
    EXPECT_EQ(stats.animation_complete, 1u);  // a static scene

    // Hidden, the frontend leaves the window black.
    ASSERT_TRUE(mac_renderer_set_frontend_visible(renderer, false));
    EXPECT_EQ(canvas(frame(), 200, 200), black);
}

}  // namespace
