// The renderer's 3D device under the dummy video driver: the scene callback
// draws on it, what it drew reaches the window, and a frame is judged by the
// errors its own scene added; and the checks on the window icons it takes.
#include "mac/mac_renderer.h"
#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "mac/sdl_display.h"
#include "runtime/frontend_records.h"
#include "tests/app/renderer_fixture.h"
#include "tests/support/pack_writers_frontend.h"
#include "tests/support/synthetic_image.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

namespace velora::mac_runtime {
namespace {

struct RendererDevice : renderer_test::RendererFixture {
    void SetUp() override {
        RendererFixture::SetUp();
        initialize(nullptr, nullptr, nullptr);
        mac_renderer_set_frontend_visible(renderer, false);
    }
    platform::PcD3D9Device& device() { return *mac_renderer_pc_device(renderer); }
    // The renderer made again with the screenshot of frame 1 asked into
    // `folder`, on the test clock, the display's own record cleared.
    void reopen_with_screenshot(const std::string& folder) {
        mac_renderer_shutdown(renderer);
        setenv("VLR_MAC_SCREENSHOT_DIR", folder.c_str(), 1);
        setenv("VLR_MAC_SCREENSHOT_FRAME", "1", 1);
        const bool opened = mac_renderer_initialize(renderer, nullptr, error, nullptr, nullptr, nullptr, nullptr);
        unsetenv("VLR_MAC_SCREENSHOT_DIR");
        unsetenv("VLR_MAC_SCREENSHOT_FRAME");
        ASSERT_TRUE(opened) << error;
        mac_renderer_set_clock(renderer, DisplayClock{nullptr, renderer_test::fake_now, renderer_test::fake_sleep});
        sdl_display_reset_for_tests();
    }
};

TEST_F(RendererDevice, IsMadeAtTheLogicalSizeTimesTheScaleOfTheEnvironment) {
    mac_renderer_shutdown(renderer);
    ::testing::internal::CaptureStdout();
    initialize(nullptr, nullptr, nullptr);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Metal GPU: CPU tile renderer ("), std::string::npos) << printed;
    EXPECT_NE(printed.find("; 3D resolution 640x480\n"), std::string::npos) << printed;
    auto* d = dynamic_cast<mac::MetalD3D9Device*>(mac_renderer_pc_device(renderer));
    ASSERT_NE(d, nullptr);
    // Tests run at render scale 1.
    EXPECT_EQ(d->presentation_width(), 640u);
    EXPECT_EQ(d->presentation_height(), 480u);
    EXPECT_EQ(d->target_width(), 640u);
}

// The window asks for a GL context of its own unless the executor is set
// to something other than the GPU: unset or "gpu" the display says how the
// context went (made, or why not and that frames are read back); set to
// "cpu", or set empty, it says neither.
TEST_F(RendererDevice, AsksForAGlWindowUnlessAnotherExecutorIsSet) {
    const char* const was = std::getenv("VLR_MAC_EXECUTOR");
    const std::string kept = was != nullptr ? was : "";
    struct Case {
        const char* executor;  // nullptr: unset
        bool asked;
    };
    const Case cases[] = {{nullptr, true}, {"gpu", true}, {"cpu", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executor != nullptr ? c.executor : "unset");
        mac_renderer_shutdown(renderer);
        if (c.executor != nullptr) setenv("VLR_MAC_EXECUTOR", c.executor, 1);
        else unsetenv("VLR_MAC_EXECUTOR");
        ::testing::internal::CaptureStdout();
        initialize(nullptr, nullptr, nullptr);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        const bool told = printed.find("macOS display: no OpenGL window (") != std::string::npos ||
                          printed.find(", frames handed over on the GPU\n") != std::string::npos;
        EXPECT_EQ(told, c.asked) << printed;
    }
    if (was != nullptr) setenv("VLR_MAC_EXECUTOR", kept.c_str(), 1);
    else unsetenv("VLR_MAC_EXECUTOR");
}

// The host's diagnostic switches reach the device it makes: the drawing
// threads of the executor, and the draw hash, on only while the dump
// variable is set, with the frame to dump numbered as the presents are.
TEST_F(RendererDevice, TakesItsDrawThreadsAndDrawHashFromTheEnvironment) {
    struct Case {
        const char* dump;
        std::uint8_t enabled;
    };
    for (const Case c : {Case{"2", 1}, Case{nullptr, 0}}) {
        SCOPED_TRACE(c.dump != nullptr ? c.dump : "(unset)");
        mac_renderer_shutdown(renderer);
        setenv("VLR_MAC_DRAW_THREADS", "2", 1);
        if (c.dump != nullptr)
            setenv("VLR_HOST_DRAWHASH_DUMP", c.dump, 1);
        else
            unsetenv("VLR_HOST_DRAWHASH_DUMP");
        ::testing::internal::CaptureStdout();
        initialize(nullptr, nullptr, nullptr);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        unsetenv("VLR_MAC_DRAW_THREADS");
        unsetenv("VLR_HOST_DRAWHASH_DUMP");
        EXPECT_NE(printed.find("Metal GPU: CPU tile renderer (2 threads)"), std::string::npos) << printed;
        mac_renderer_set_frontend_visible(renderer, false);
        std::vector<std::uint32_t> frames;
        std::vector<std::uint8_t> switches;
        mac_renderer_set_pc_scene(renderer, [&](platform::PcD3D9Device& d) {
            auto& soft = dynamic_cast<platform::PcSoftD3D9Device&>(d);
            frames.push_back(soft.dump_frame);
            switches.push_back(soft.draw_hash_enabled);
        });
        for (int f = 0; f < 3; ++f) ASSERT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
        EXPECT_EQ(frames, (std::vector<std::uint32_t>{1, 2, 3}));
        EXPECT_EQ(switches, std::vector<std::uint8_t>(3, c.enabled));
    }
}

TEST_F(RendererDevice, AnErrorAddedByTheSceneFailsItsFrame) {
    int scenes = 0;
    mac_renderer_set_pc_scene(renderer, [&](platform::PcD3D9Device& d) {
        ++scenes;
        d.set_render_target(1, 0xB0000001u);  // only target 0 exists
    });
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(mac_renderer_draw(renderer));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(scenes, 1);
    EXPECT_EQ(mac_renderer_pc_error(renderer), "SetRenderTarget: only target 0");
    EXPECT_NE(printed.find("macOS renderer: SetRenderTarget: only target 0\n"), std::string::npos) << printed;
}

TEST_F(RendererDevice, AnErrorAddedBetweenFramesIsPrintedOnceAndFailsNoFrame) {
    int scenes = 0;
    mac_renderer_set_pc_scene(renderer, [&](platform::PcD3D9Device&) { ++scenes; });
    ASSERT_TRUE(mac_renderer_draw(renderer));

    // As a texture refused while a bank loads in a game tick.
    device().set_render_target(1, 0xB0000001u);
    struct Frame {
        bool printed;
    };
    for (const Frame f : {Frame{true}, Frame{false}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.find("SetRenderTarget: only target 0") != std::string::npos, f.printed) << printed;
        EXPECT_EQ(printed.find("macOS renderer:"), std::string::npos) << printed;
    }
    EXPECT_EQ(scenes, 3);
    EXPECT_EQ(mac_renderer_pc_error(renderer), "");

    // A later scene error still fails its frame, and is judged alone.
    mac_renderer_set_pc_scene(renderer, [](platform::PcD3D9Device& d) { d.set_render_target(0, 0); });
    EXPECT_FALSE(mac_renderer_draw(renderer));
    EXPECT_EQ(mac_renderer_pc_error(renderer), "SetRenderTarget(0, NULL)");

    // Every error counts at shutdown, printed or judged.
    ::testing::internal::CaptureStdout();
    mac_renderer_shutdown(renderer);
    const std::string line = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(line.rfind("macOS raster: presented=3 total_us=", 0), 0u) << line;
    EXPECT_NE(line.find(" errors=2\n"), std::string::npos) << line;
}

TEST_F(RendererDevice, UnselectedFramesRunTheSceneWithDrawingSuppressed) {
    mac_renderer_shutdown(renderer);
    setenv("VLR_MAC_RENDER_EVERY", "2", 1);
    initialize(nullptr, nullptr, nullptr);
    unsetenv("VLR_MAC_RENDER_EVERY");
    int suppressed = -1;
    mac_renderer_set_pc_scene(renderer, [&](platform::PcD3D9Device& d) {
        suppressed = dynamic_cast<mac::MetalD3D9Device&>(d).suppress_draws;
        d.clear(1, 0xFFFFFFFFu, 1.0f, 0);
    });
    // Frames count from 1; every second one is drawn.
    for (const int expected : {1, 0, 1}) {
        ASSERT_TRUE(mac_renderer_draw(renderer));
        EXPECT_EQ(suppressed, expected);
        // A suppressed frame leaves no command buffer behind.
        EXPECT_EQ(dynamic_cast<mac::MetalD3D9Device&>(device()).metal().command_buffer, nullptr);
    }
}

TEST_F(RendererDevice, SceneToFrameFinishesTheSceneBeforeThe2dOverlay) {
    struct Case {
        unsigned samples;
        bool fxaa;
        std::uint8_t finished;
    };
    // MSAA is resolved and FXAA applied by the hook; with neither there is
    // nothing to finish.
    for (const Case c : {Case{4, false, 1}, Case{2, false, 1}, Case{1, true, 1}, Case{1, false, 0}}) {
        mac_renderer_set_video(renderer, 640, 480, false, c.samples, c.fxaa);
        std::uint8_t multisampled = 9, finished = 9, still_multisampled = 9;
        mac_renderer_set_pc_scene(renderer, [&](platform::PcD3D9Device& d) {
            auto& metal_device = dynamic_cast<mac::MetalD3D9Device&>(d);
            multisampled = metal_device.msaa_active;
            mac_renderer_scene_to_frame(renderer);
            finished = metal_device.scene_finished;
            still_multisampled = metal_device.msaa_active;
        });
        ASSERT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
        EXPECT_EQ(multisampled, c.samples > 1 ? 1 : 0) << c.samples;
        EXPECT_EQ(finished, c.finished) << c.samples << c.fxaa;
        EXPECT_EQ(still_multisampled, 0);
    }
}

// A screen-space triangle (x, y, z, 1/w, colour) of the logical 640 x 480
// frame, drawn by the scene callback.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
};
constexpr ScreenVertex kTriangle[3] = {
    {200.0f, 100.0f, 0.5f, 1.0f, 0xFFFF2000u},
    {420.0f, 100.0f, 0.5f, 1.0f, 0xFFFF2000u},
    {310.0f, 380.0f, 0.5f, 1.0f, 0xFFFF2000u},
};

renderer_test::Rgb window_pixel(const std::vector<unsigned char>& pixels, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

TEST_F(RendererDevice, SceneTriangleIsSeenInTheWindow) {
    mac_renderer_set_pc_scene(renderer, [](platform::PcD3D9Device& d) {
        d.clear(1, 0xFF0000FFu, 1.0f, 0);
        d.set_render_state(22, 1);  // no culling
        d.set_fvf(0x44);            // screen position and diffuse colour
        d.draw_primitive_up(4, 1, kTriangle, sizeof(ScreenVertex));
    });
    const renderer_test::Rgb red{255, 32, 0}, blue{0, 0, 255}, black{0, 0, 0};
    struct Case {
        const char* name;
        bool widescreen;
        unsigned width, height;
        renderer_test::Rgb left_edge;  // window (100, 300)
    };
    // In 4:3 the picture fills x 160 to 1120 of the window; in widescreen
    // the whole window, and the screen-space triangle keeps 4:3 in its
    // middle: logical (310, 200) lands near window (625, 300) either way,
    // and window (800, 180), inside the triangle were it stretched to the
    // whole width, stays outside it.
    for (const Case c : {Case{"4:3", false, 640, 480, black}, Case{"widescreen", true, 854, 480, blue}}) {
        SCOPED_TRACE(c.name);
        mac_renderer_set_video(renderer, c.width, c.height, c.widescreen, 1, false);
        const std::vector<unsigned char> pixels = frame();
        ASSERT_EQ(pixels.size(), std::size_t{1280} * 720 * 4);
        EXPECT_EQ(window_pixel(pixels, 625, 300), red);
        EXPECT_EQ(window_pixel(pixels, 625, 650), blue);
        EXPECT_EQ(window_pixel(pixels, 800, 180), blue);
        EXPECT_EQ(window_pixel(pixels, 100, 300), c.left_edge);
        auto* d = dynamic_cast<mac::MetalD3D9Device*>(mac_renderer_pc_device(renderer));
        EXPECT_EQ(d->presentation_width(), c.width);
        EXPECT_TRUE(d->errors().empty()) << d->errors().front();
    }
}

// Window icons are taken only from the shared UI pack (tag 44), on layers 0
// to 20, at a frame of 0 or more and a finite place; a list with one icon
// outside that is refused whole and the icons shown stay.
TEST_F(RendererDevice, WindowIconsAreTakenOnlyFromTheSharedPackWithinTheirRanges) {
    mac_renderer_shutdown(renderer);
    test_support::GuiPackPlan plan;
    for (std::uint32_t i = 0; i < 11; ++i) plan.textures.push_back(platform::GameUiTexture{16, 8, i % 2 ? 3u : 1u, {}});
    test_support::SprAniPlan animation;
    animation.scenes.push_back(test_support::simple_scene(1, 16, 8, {2, 0, 16, 8}));
    animation.pointer_count = 319;
    plan.animation = test_support::sprani_body(animation);
    test_support::TempFolder folder;
    const std::string path = folder.file("shared.gui1");
    test_support::write_bytes(path, test_support::write_gui_pack(plan));
    ASSERT_TRUE(mac_renderer_initialize(renderer, nullptr, error, nullptr, path.c_str(), nullptr, nullptr)) << error;

    platform::FrontendWindowIcon good;
    good.layer = 20;
    good.x = 10.0f;
    ASSERT_TRUE(mac_renderer_set_frontend_icons(renderer, {good}));
    EXPECT_EQ(mac_renderer_stats(renderer).icons, 1u);
    struct Case {
        const char* what;
        void (*change)(platform::FrontendWindowIcon&);
    };
    const Case refused[] = {
        {"tag 43", [](platform::FrontendWindowIcon& i) { i.tag = 43; }},
        {"tag 45", [](platform::FrontendWindowIcon& i) { i.tag = 45; }},
        {"layer 21", [](platform::FrontendWindowIcon& i) { i.layer = 21; }},
        {"frame -1", [](platform::FrontendWindowIcon& i) { i.frame = -1; }},
        {"x NaN", [](platform::FrontendWindowIcon& i) { i.x = std::nanf(""); }},
        {"y infinite", [](platform::FrontendWindowIcon& i) { i.y = INFINITY; }},
        {"scene 319", [](platform::FrontendWindowIcon& i) { i.scene = 319; }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        platform::FrontendWindowIcon bad = good;
        c.change(bad);
        EXPECT_FALSE(mac_renderer_set_frontend_icons(renderer, {good, bad, good}));
        EXPECT_EQ(mac_renderer_stats(renderer).icons, 1u);
    }
    EXPECT_TRUE(mac_renderer_set_frontend_icons(renderer, {good, good}));
    EXPECT_EQ(mac_renderer_stats(renderer).icons, 2u);
}

// Window icons are painted from the shared UI pack on their layer while
// the frontend shows with sprites attached: a red 16 x 8 scene placed at
// canvas (100, 100) covers window x 343 to 364, y 171 to 182 (the canvas
// fills 864 x 648 from window (208, 36)); with the game's own text on, the
// renderer leaves icons to the game.
TEST_F(RendererDevice, WindowIconsArePaintedAtTheirPlaceUnlessTheGameDrawsText) {
    mac_renderer_shutdown(renderer);
    test_support::GuiPackPlan plan;
    platform::GameUiTexture red{16, 8, 1u, {}};
    for (int block = 0; block < 8; ++block) red.blocks.insert(red.blocks.end(), {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
    plan.textures.assign(11, red);
    test_support::SprAniPlan animation;
    animation.scenes.push_back(test_support::simple_scene(0, 16, 8, {0, 0, 16, 8}));
    animation.pointer_count = 319;
    plan.animation = test_support::sprani_body(animation);
    test_support::TempFolder folder;
    const std::string path = folder.file("shared.gui1");
    test_support::write_bytes(path, test_support::write_gui_pack(plan));
    ASSERT_TRUE(mac_runtime::mac_renderer_initialize(renderer, nullptr, error, nullptr, path.c_str(), nullptr, nullptr))
        << error;
    mac_renderer_set_clock(renderer, DisplayClock{nullptr, renderer_test::fake_now, renderer_test::fake_sleep});
    platform::FrontendSprites sprites;
    ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, sprites));
    platform::FrontendWindowIcon icon;
    icon.layer = 3;
    icon.x = 100.0f;
    icon.y = 100.0f;
    ASSERT_TRUE(mac_renderer_set_frontend_icons(renderer, {icon}));
    const renderer_test::Rgb painted{255, 0, 0}, black{0, 0, 0};
    struct Case {
        bool pc_text;
        renderer_test::Rgb inside;
    };
    for (const Case c : {Case{false, painted}, Case{true, black}}) {
        SCOPED_TRACE(c.pc_text);
        mac_renderer_set_pc_text(renderer, c.pc_text);
        const std::vector<unsigned char> pixels = frame();
        ASSERT_EQ(pixels.size(), std::size_t{1280} * 720 * 4);
        EXPECT_EQ(window_pixel(pixels, 345, 173), c.inside);
        EXPECT_EQ(window_pixel(pixels, 362, 180), c.inside);
        EXPECT_EQ(window_pixel(pixels, 341, 176), black);
        EXPECT_EQ(window_pixel(pixels, 354, 185), black);
    }
    mac_renderer_set_pc_text(renderer, false);
}

// A preview pack of one scene, token 0x440005, whose one draw shows the
// green 4 x 4 texture 1 as a 200 x 200 square at canvas (100, 100) until
// `end_frame`; with the animation the renderer evaluates, or in the older
// layout that has none. A keyed draw moves along x by its keys; the scenes'
// frame count is the float of `frame_count_bits`.
std::vector<unsigned char> preview_pack(bool with_animation, std::int16_t end_frame, std::uint32_t token = 0x440005,
                                        std::uint32_t drawn_texture = 1, bool keyed = false,
                                        std::uint32_t frame_count_bits = 0) {
    test_support::PreviewPackPlan plan = test_support::preview_plan(with_animation ? "VLRFEP6" : "VLRFEP4");
    plan.textures.clear();
    plan.scenes.clear();
    plan.draws.clear();
    plan.animation_source.clear();
    for (std::uint32_t t = 0; t < 2; ++t) {
        platform::FrontendPreviewTexture texture;
        texture.id = t;
        texture.width = 4;
        texture.height = 4;
        texture.format = 1;
        const std::uint8_t low = t == 0 ? 0x00 : 0xE0, high = t == 0 ? 0xF8 : 0x07;  // red, green
        texture.data = {low, high, low, high, 0, 0, 0, 0};
        plan.textures.push_back(texture);
    }
    if (with_animation) {
        test_support::SprAniPlan animation;
        animation.pointer_count = 224;
        test_support::SprAniScene square = test_support::simple_scene(1, 4, 4, {0, 0, 4, 4});
        test_support::SprAniLayer& layer = square.components[0].layers[0];
        layer.position_x = 100;
        layer.position_y = 100;
        layer.scale_x = 5000;
        layer.scale_y = 5000;
        layer.end_frame = end_frame;
        if (keyed) {
            test_support::SprAniChannel x;
            x.keys = {{0, 100 << 8, 0, 0}, {1, 120 << 8, 0, 0}};
            layer.channels[test_support::kPosX] = x;
        }
        square.components[0].head[2] = frame_count_bits;
        for (std::uint32_t s = 0; s < 6; ++s) animation.scenes.push_back(square);
        plan.animation_source = test_support::sprani_body(animation);
    }
    plan.scenes.push_back(platform::FrontendPreviewScene{token, 640, 480, 0, 1});
    platform::FrontendPreviewDraw d;
    d.texture_id = drawn_texture;
    d.x1 = 4;
    d.y1 = 4;
    plan.draws.push_back(d);
    return test_support::write_preview_pack(plan);
}

struct RendererPreview : renderer_test::RendererFixture {
    test_support::TempFolder folder;
    void start(bool with_animation, std::int16_t end_frame, bool keyed = false) {
        const std::string path = folder.file("preview.pack");
        test_support::write_bytes(path, preview_pack(with_animation, end_frame, 0x440005, 1, keyed));
        initialize(path.c_str(), nullptr, nullptr);
        ASSERT_TRUE(mac_renderer_set_frontend_token(renderer, 0x440005));
    }
};

// An animated scene is evaluated at the token's frame time, which advances
// one a frame until the scene's end frame and holds there; the scene is
// complete from the frame that reaches the end.
TEST_F(RendererPreview, AnAnimatedSceneRunsToItsEndFrameAndHoldsThere) {
    start(true, 3);
    struct Step {
        float frame;
        std::uint32_t complete;
    };
    const Step steps[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 1}, {3, 1}};
    std::uint32_t updates = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(updates);
        ASSERT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
        const MacRendererStats stats = mac_renderer_stats(renderer);
        EXPECT_EQ(stats.animation_end, 3.0f);
        EXPECT_EQ(stats.animation_frame, step.frame);
        EXPECT_EQ(stats.animation_complete, step.complete);
        EXPECT_EQ(stats.animation_updates, ++updates);
    }
    // The bank's first scene was current from the start: choosing it is
    // no change, and the time holds at the end.
    ASSERT_TRUE(mac_renderer_set_frontend_token(renderer, 0x440005));
    ASSERT_TRUE(mac_renderer_draw(renderer));
    EXPECT_EQ(mac_renderer_stats(renderer).animation_frame, 3.0f);
    EXPECT_EQ(mac_renderer_stats(renderer).scene_changes, 0u);
}

// A scene is animated, and so advanced frame by frame, when one of its
// draws has keys or ends after frame 1; a scene of one unkeyed draw ending
// at frame 1 is complete at once and is not evaluated again.
TEST_F(RendererPreview, ASceneIsAnimatedByKeysOrAnEndAfterTheFirstFrame) {
    struct Case {
        const char* what;
        std::int16_t end_frame;
        bool keyed;
        std::uint32_t updates, complete;
        float end;
    };
    const Case cases[] = {
        {"unkeyed, ending at frame 1", 1, false, 0, 1, 1.0f},
        {"unkeyed, ending at frame 2", 2, false, 1, 0, 2.0f},
        {"keyed, ending at frame 1", 1, true, 1, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mac_renderer_shutdown(renderer);
        ASSERT_NO_FATAL_FAILURE(start(true, c.end_frame, c.keyed));
        ASSERT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
        const MacRendererStats stats = mac_renderer_stats(renderer);
        EXPECT_EQ(stats.animation_updates, c.updates);
        EXPECT_EQ(stats.animation_complete, c.complete);
        EXPECT_EQ(stats.animation_frame, 0.0f);
        EXPECT_EQ(stats.animation_end, c.end);
    }
}

// Without the animation the bank's scenes have nothing to evaluate: the
// scene counts as complete, an overlay is taken but neither counted nor
// drawn, and the frontend leaves the window black.
TEST_F(RendererPreview, WithoutTheAnimationTheSceneIsCompleteAndNothingIsDrawn) {
    start(false, 1);
    ASSERT_TRUE(mac_renderer_set_frontend_overlay(renderer, 0x440005, 0));
    const std::vector<unsigned char> pixels = frame();
    ASSERT_EQ(pixels.size(), std::size_t{1280} * 720 * 4);
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.animation_complete, 1u);
    EXPECT_EQ(stats.animation_updates, 0u);
    EXPECT_EQ(stats.overlay_frames, 0u);
    EXPECT_EQ(stats.frontend_frames, 1u);
    EXPECT_EQ(stats.scene_token, 0x440005u);
    EXPECT_EQ(window_pixel(pixels, 208 + 270, 36 + 270), (renderer_test::Rgb{0, 0, 0}));
}

// With the animation the same scene shows its green square.
TEST_F(RendererPreview, WithTheAnimationTheSceneShowsItsDraw) {
    start(true, 1);
    const std::vector<unsigned char> pixels = frame();
    EXPECT_EQ(window_pixel(pixels, 208 + 270, 36 + 270), (renderer_test::Rgb{0, 255, 0}));
    EXPECT_EQ(mac_renderer_stats(renderer).animation_complete, 1u);
}

// A movie frame is taken from 1 x 1 to 1920 x 1080; a refused size keeps
// the frame shown before.
TEST_F(RendererDevice, MovieFramesOutsideTheirSizesAreRefused) {
    struct Case {
        unsigned width, height;
        bool taken;
    };
    const Case cases[] = {{1, 1, true},      {1920, 1080, true}, {0, 1, false},
                          {1, 0, false},     {1921, 1, false},   {1, 1081, false}};
    const std::vector<unsigned char> pixels(std::size_t{1920} * 1080 * 4, 7);
    for (const Case& c : cases) {
        EXPECT_EQ(mac_renderer_set_movie_frame(renderer, pixels.data(), c.width, c.height), c.taken)
            << c.width << "x" << c.height;
    }
    // Only the taken frames are drawn as movie frames.
    ASSERT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
    EXPECT_EQ(mac_renderer_stats(renderer).movie_frames, 1u);
    ASSERT_TRUE(mac_renderer_set_movie_frame(renderer, nullptr, 0, 0));
    ASSERT_TRUE(mac_renderer_draw(renderer));
    EXPECT_EQ(mac_renderer_stats(renderer).movie_frames, 1u);
}

// A texture of no width or height gives texture coordinates of 0 rather
// than a division by zero; the block decoder takes only DXT1 to DXT5 of a
// size and with blocks, and leaves the output alone otherwise.
TEST(RendererQuads, ATextureOfNoSideGivesZeroCoordinatesAndTheDecoderRefusesWhatItCannotRead) {
    const std::array<float, 8> corners = {0, 0, 640, 0, 640, 480, 0, 480};
    const auto flat = animated_frontend_quad(corners, 1, 2, 3, 4, 0, 0, true, 1.0f);
    for (const platform::MeshPreviewVertex& c : flat) {
        EXPECT_EQ(c.u, 0.0f);
        EXPECT_EQ(c.v, 0.0f);
    }
    const auto wide = animated_frontend_quad(corners, 1, 2, 3, 4, 4, 0, true, 1.0f);
    EXPECT_EQ(wide[1].u, 0.75f);
    EXPECT_EQ(wide[1].v, 0.0f);
    const auto tall = animated_frontend_quad(corners, 1, 2, 3, 4, 0, 8, true, 1.0f);
    EXPECT_EQ(tall[2].u, 0.0f);
    EXPECT_EQ(tall[2].v, 0.5f);

    const std::uint8_t block[16] = {0x00, 0xF8, 0x00, 0xF8};
    struct Case {
        const char* what;
        const std::uint8_t* blocks;
        unsigned width, height, format;
    };
    const Case refused[] = {{"format 0", block, 4, 4, 0},   {"format 4", block, 4, 4, 4},
                            {"no width", block, 0, 4, 1},   {"no height", block, 4, 0, 1},
                            {"no blocks", nullptr, 4, 4, 1}};
    for (const Case& c : refused) {
        std::vector<std::uint8_t> rgba(3, 9);
        EXPECT_FALSE(decode_dxt_rgba(c.blocks, sizeof block, c.width, c.height, c.format, rgba)) << c.what;
        EXPECT_EQ(rgba, std::vector<std::uint8_t>(3, 9)) << c.what;
    }
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(decode_dxt_rgba(block, 8, 4, 4, 1, rgba));
    ASSERT_EQ(rgba.size(), 64u);
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

// The menu's first scene (token 0x440094), when the pack holds it, is the
// current scene from the start and its figures are in the statistics
// before any token is chosen.
TEST_F(RendererPreview, TheMenusFirstSceneIsCurrentFromTheStart) {
    const std::string path = folder.file("preview.pack");
    test_support::write_bytes(path, preview_pack(true, 1, 0x440094));
    initialize(path.c_str(), nullptr, nullptr);
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.scene_token, 0x440094u);
    EXPECT_EQ(stats.scene_draws, 1u);
    EXPECT_EQ(stats.scene_width, 640u);
    EXPECT_EQ(stats.scene_height, 480u);
    EXPECT_EQ(window_pixel(frame(), 208 + 270, 36 + 270), (renderer_test::Rgb{0, 255, 0}));
}

// A present that fails (here the screenshot the display is asked for
// cannot be written: its file name is taken by a folder) fails the frame
// with the display's error.
TEST_F(RendererDevice, AFailedPresentFailsTheFrameWithTheDisplaysError) {
    test_support::TempFolder shots;
    std::filesystem::create_directories(shots.path() + "/frame-0001.bmp");
    ASSERT_NO_FATAL_FAILURE(reopen_with_screenshot(shots.path()));
    EXPECT_FALSE(mac_renderer_draw(renderer));
    const std::string failed = mac_renderer_pc_error(renderer);
    EXPECT_NE(failed.find("frame-0001.bmp"), std::string::npos) << failed;
    EXPECT_EQ(mac_renderer_stats(renderer).frames, 1u);
    // The next present is not the one asked for and goes through.
    EXPECT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
}

// A screenshot folder that cannot be made (its parent is a file) throws
// from the display's present: the renderer reports it as a failed frame,
// prints it and stays usable, and the next frame, not the one asked for,
// is presented.
TEST_F(RendererDevice, AScreenshotFolderThatCannotBeMadeFailsTheFrameOnly) {
    test_support::TempFolder shots;
    const std::string blocker = shots.path() + "/taken";
    test_support::write_bytes(blocker, {0x42});
    const std::string folder = blocker + "/shots";
    ASSERT_NO_FATAL_FAILURE(reopen_with_screenshot(folder));
    ::testing::internal::CaptureStderr();
    bool drawn = true;
    EXPECT_NO_THROW(drawn = mac_renderer_draw(renderer));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(drawn);
    const std::string failed = mac_renderer_pc_error(renderer);
    EXPECT_NE(failed.find("taken/shots"), std::string::npos) << failed;
    EXPECT_NE(printed.find("macOS renderer: " + failed + "\n"), std::string::npos) << printed;
    EXPECT_EQ(mac_renderer_stats(renderer).frames, 1u);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(test_support::read_bytes(blocker), (std::vector<std::uint8_t>{0x42}));
    EXPECT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
    EXPECT_EQ(mac_renderer_stats(renderer).frames, 2u);
}

// The scene is laid on the window opaque, whatever alpha it leaves: a
// clear of alpha 0 still shows its colour, in either aspect.
TEST_F(RendererDevice, TheSceneIsShownOpaqueWhateverItsAlpha) {
    mac_renderer_set_pc_scene(renderer, [](platform::PcD3D9Device& d) { d.clear(1, 0x000000FFu, 1.0f, 0); });
    for (const bool widescreen : {false, true}) {
        SCOPED_TRACE(widescreen);
        mac_renderer_set_video(renderer, widescreen ? 854 : 640, 480, widescreen, 1, false);
        const std::vector<unsigned char> pixels = frame();
        ASSERT_EQ(pixels.size(), std::size_t{1280} * 720 * 4);
        EXPECT_EQ(window_pixel(pixels, 625, 300), (renderer_test::Rgb{0, 0, 255}));
    }
}

// The sprite table is bound to each pack the renderer holds scenes of, the
// preview pack's animation and the shared UI pack, and is refused whole
// when either pack's scene timings are not numbers (here the frame count);
// a renderer holding neither takes the table as it is.
TEST_F(RendererDevice, SpritesAreBoundToEachPackWithScenesAndRefusedWhenOneCannotBind) {
    const std::uint32_t kNan = 0x7FC00000, kTen = 0x41200000;
    test_support::TempFolder folder;
    auto shared_pack = [&](std::uint32_t frame_count_bits) {
        test_support::GuiPackPlan plan;
        for (std::uint32_t i = 0; i < 11; ++i)
            plan.textures.push_back(platform::GameUiTexture{16, 8, i % 2 ? 3u : 1u, {}});
        test_support::SprAniPlan animation;
        animation.scenes.push_back(test_support::simple_scene(1, 16, 8, {2, 0, 16, 8}));
        animation.scenes[0].components[0].head[2] = frame_count_bits;
        animation.pointer_count = 319;
        plan.animation = test_support::sprani_body(animation);
        const std::string path = folder.file("shared.gui1");
        test_support::write_bytes(path, test_support::write_gui_pack(plan));
        return path;
    };
    auto preview = [&](std::uint32_t frame_count_bits) {
        const std::string path = folder.file("preview.pack");
        test_support::write_bytes(path, preview_pack(true, 1, 0x440005, 1, false, frame_count_bits));
        return path;
    };
    struct Case {
        const char* what;
        std::uint32_t preview_frames, shared_frames;  // 0: no such pack
        bool bound;
    };
    const Case cases[] = {
        {"neither pack", 0, 0, true},
        {"a preview pack that binds", kTen, 0, true},
        {"a preview pack that does not", kNan, 0, false},
        {"a shared pack that binds", 0, kTen, true},
        {"a shared pack that does not", 0, kNan, false},
        {"both packs binding", kTen, kTen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mac_renderer_shutdown(renderer);
        const std::string preview_path = c.preview_frames != 0 ? preview(c.preview_frames) : "";
        const std::string shared_path = c.shared_frames != 0 ? shared_pack(c.shared_frames) : "";
        ASSERT_TRUE(mac_renderer_initialize(renderer, c.preview_frames != 0 ? preview_path.c_str() : nullptr, error,
                                            nullptr, c.shared_frames != 0 ? shared_path.c_str() : nullptr, nullptr,
                                            nullptr))
            << error;
        platform::FrontendSprites sprites;
        EXPECT_EQ(mac_renderer_attach_frontend_sprites(renderer, sprites), c.bound);
        if (c.preview_frames == kTen && c.shared_frames == kTen) {
            // A slot of each pack drawn: only the current scene's slot is
            // the one whose frame the statistics follow.
            ASSERT_TRUE(mac_renderer_set_frontend_token(renderer, 0x440005));
            ASSERT_NE(sprites.create(0x2C0000, 0, 0, 3, 5, true, 0), platform::FrontendSprites::kNone);
            ASSERT_NE(sprites.create(0x440005, 1, 0, 2, 7, true, 0), platform::FrontendSprites::kNone);
            ASSERT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
            const MacRendererStats stats = mac_renderer_stats(renderer);
            EXPECT_EQ(stats.sprite_instances, 2u);
            EXPECT_EQ(stats.animation_updates, 1u);
            EXPECT_EQ(stats.animation_frame, 2.0f);
            EXPECT_EQ(stats.animation_end, 7.0f);
        }
    }
}

// A sprite slot of tag 68 is drawn from the preview pack's animation, and
// only for a scene the pack's bank holds: a scene of the animation alone,
// or a pack without the animation, fails the frame. The slot of the
// current scene is the one whose frame the statistics follow.
TEST_F(RendererPreview, PreviewSlotsAreDrawnOnlyForScenesOfTheBankWithTheAnimation) {
    struct Case {
        const char* what;
        bool with_animation;
        std::uint32_t token;
        bool drawn;
    };
    const Case cases[] = {
        {"the bank's scene", true, 0x440005, true},
        {"a scene of the animation alone", true, 0x440003, false},
        {"a pack without the animation", false, 0x440005, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mac_renderer_shutdown(renderer);
        ASSERT_NO_FATAL_FAILURE(start(c.with_animation, 4));
        platform::FrontendSprites sprites;
        ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, sprites));
        const std::vector<platform::FrontendSpriteTiming> timings(6, {1, 0, 4, 4, 0});
        if (!c.with_animation) {
            ASSERT_TRUE(sprites.bind_timing(68, timings));
        }
        // Frames 2 to 7 of the scene.
        const std::uint32_t slot = sprites.create(c.token, 0, 0, 2, 7, true, 0);
        ASSERT_NE(slot, platform::FrontendSprites::kNone);
        EXPECT_EQ(mac_renderer_draw(renderer), c.drawn);
        const MacRendererStats stats = mac_renderer_stats(renderer);
        if (c.drawn) {
            EXPECT_EQ(stats.sprite_instances, 1u);
            EXPECT_EQ(stats.animation_updates, 1u);
            EXPECT_EQ(stats.animation_frame, 2.0f);
            EXPECT_EQ(stats.animation_end, 7.0f);
        } else {
            EXPECT_EQ(mac_renderer_pc_error(renderer), "frontend unsupported instance token");
            EXPECT_EQ(stats.sprite_instances, 0u);
        }
    }
}

// The loading screen's pack in the shape it ships in: five 4 x 4 textures and
// nine scenes from token `first_token`, 19 draws each but the last, which
// has `last_draws`; the loading layout carries the animation, any other
// layout `tag` names goes without.
std::vector<unsigned char> loading_pack(const char* tag, std::uint32_t last_draws,
                                        std::uint32_t first_token = 0x2F0000) {
    test_support::PreviewPackPlan plan = test_support::preview_plan(tag);
    plan.textures.clear();
    plan.scenes.clear();
    plan.draws.clear();
    plan.animation_source.clear();
    for (std::uint32_t t = 0; t < 5; ++t) {
        platform::FrontendPreviewTexture texture;
        texture.id = t;
        texture.width = 4;
        texture.height = 4;
        texture.format = 1;
        const auto colour = static_cast<std::uint8_t>(0x11 * (t + 1));
        texture.data = {colour, static_cast<std::uint8_t>(0xF8 - t), 0, 0, 0, 0, 0, 0};
        plan.textures.push_back(texture);
    }
    test_support::SprAniPlan animation;
    animation.pointer_count = 9;
    std::uint32_t first = 0;
    for (std::uint32_t s = 0; s < 9; ++s) {
        const std::uint32_t count = s == 8 ? last_draws : 19;
        plan.scenes.push_back(platform::FrontendPreviewScene{first_token + s, 640, 480, first, count});
        test_support::SprAniScene scene = test_support::simple_scene(s % 5, 4, 4, {0, 0, 4, 4});
        const test_support::SprAniLayer layer = scene.components[0].layers[0];
        scene.components[0].layers.assign(count, layer);
        animation.scenes.push_back(scene);
        for (std::uint32_t k = 0; k < count; ++k) {
            platform::FrontendPreviewDraw d;
            d.texture_id = s % 5;
            d.x1 = 4;
            d.y1 = 4;
            d.index = k;
            plan.draws.push_back(d);
        }
        first += count;
    }
    if (std::string(tag) == "VLRLDP2") plan.animation_source = test_support::sprani_body(animation);
    return test_support::write_preview_pack(plan);
}

// The loading screen's pack is taken only whole and in its own layout: 171
// draws exactly; a well-formed pack of the menu's layout in the same shape
// (its texture ids may run to 128, its scenes are the menu's), or bytes
// that do not parse, are refused with the same reason, and the handle
// stays without a renderer.
TEST_F(RendererDevice, TheLoadingPackIsTakenOnlyInItsOwnLayoutAndShape) {
    const std::vector<unsigned char> whole = loading_pack("VLRLDP2", 19);
    const std::vector<unsigned char> cut(whole.begin(), whole.end() - 1);
    struct Case {
        const char* what;
        std::vector<unsigned char> pack;
        bool taken;
    };
    const Case cases[] = {
        {"171 draws", whole, true},
        {"170 draws", loading_pack("VLRLDP2", 18), false},
        {"172 draws", loading_pack("VLRLDP2", 20), false},
        {"the menu's layout", loading_pack("VLRFEP4", 19, 0x440000), false},
        {"one byte short", cut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mac_renderer_shutdown(renderer);
        error.clear();
        EXPECT_EQ(mac_renderer_initialize(renderer, nullptr, error, &c.pack, nullptr, nullptr, nullptr), c.taken);
        if (c.taken) {
            EXPECT_EQ(mac_renderer_stats(renderer).start_scenes, 9u);
            EXPECT_EQ(mac_renderer_stats(renderer).start_draws, 171u);
            EXPECT_TRUE(mac_renderer_set_start_loading_visible(renderer, true));
        } else {
            EXPECT_EQ(error, "START loading scene pack does not match original 2F/2 archive");
            EXPECT_EQ(mac_renderer_pc_device(renderer), nullptr);
        }
    }
}

// A preview pack whose animation does not match its draws is refused with
// the view's reason, and the handle stays without a renderer.
TEST_F(RendererPreview, APackWhoseAnimationDisagreesWithItsDrawsIsRefused) {
    // The pack's one draw names texture 0; its scene's animation draws 1.
    const std::string path = folder.file("preview.pack");
    test_support::write_bytes(path, preview_pack(true, 1, 0x440005, 0));
    std::string why;
    EXPECT_FALSE(mac_renderer_initialize(renderer, path.c_str(), why, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(why, "KOVA_FE animated layer order mismatch");
    EXPECT_EQ(mac_renderer_pc_device(renderer), nullptr);
    EXPECT_EQ(mac_renderer_pc_error(renderer), "macOS renderer not initialized");
}

// A handle before initialisation (and after a refused one): every operation
// does nothing and answers false, null, zero or the not-initialised text.
TEST(RendererHandle, OperationsOnAHandleWithoutARendererRefuseAndChangeNothing) {
    MacRenderer renderer;
    std::string error;
    const std::string missing = "/nonexistent-vlr-folder/pack.bin";
    // Refused sources leave the handle null as well.
    EXPECT_FALSE(mac_renderer_initialize(renderer, missing.c_str(), error, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(mac_renderer_initialize(renderer, nullptr, error, nullptr, missing.c_str(), nullptr, nullptr));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(mac_renderer_pc_device(renderer), nullptr);

    const unsigned char pixel[4] = {1, 2, 3, 4};
    platform::FrontendSprites sprites;
    EXPECT_FALSE(mac_renderer_set_start_loading_scene(renderer, 0));
    EXPECT_FALSE(mac_renderer_set_start_loading_visible(renderer, false));
    EXPECT_FALSE(mac_renderer_set_frontend_visible(renderer, true));
    EXPECT_FALSE(mac_renderer_set_frontend_game_backdrop(renderer, true));
    EXPECT_FALSE(mac_renderer_set_frontend_glyphs(renderer, {}));
    EXPECT_FALSE(mac_renderer_set_frontend_images(renderer, {}));
    EXPECT_FALSE(mac_renderer_set_frontend_icons(renderer, {}));
    EXPECT_FALSE(mac_renderer_set_frontend_token(renderer, 0));
    EXPECT_FALSE(mac_renderer_set_frontend_overlay(renderer, 0, 0.0f));
    EXPECT_FALSE(mac_renderer_set_movie_frame(renderer, pixel, 1, 1));
    EXPECT_FALSE(mac_renderer_set_movie_frame(renderer, nullptr, 0, 0));
    EXPECT_FALSE(mac_renderer_set_pc_scene(renderer, [](platform::PcD3D9Device&) {}));
    EXPECT_FALSE(mac_renderer_attach_frontend_sprites(renderer, sprites));
    g_widescreen = false;
    mac_renderer_set_video(renderer, 800, 600, true, 4, true);
    mac_renderer_set_clock(renderer, DisplayClock{nullptr, renderer_test::fake_now, renderer_test::fake_sleep});
    mac_renderer_scene_to_frame(renderer);
    EXPECT_FALSE(mac_renderer_draw(renderer));
    EXPECT_EQ(mac_renderer_pc_device(renderer), nullptr);
    EXPECT_EQ(mac_renderer_frontend_fonts(renderer), nullptr);
    EXPECT_EQ(mac_renderer_display(renderer), nullptr);
    EXPECT_EQ(mac_renderer_pc_error(renderer), "macOS renderer not initialized");
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.frames, 0u);
    EXPECT_EQ(stats.gpu_ns, 0u);
    EXPECT_EQ(stats.bank_textures, 0u);
    // The widescreen switch is the renderer's to write: a null handle leaves it.
    EXPECT_FALSE(g_widescreen);
    mac_renderer_shutdown(renderer);
    EXPECT_EQ(mac_renderer_pc_device(renderer), nullptr);
}

}  // namespace
}  // namespace velora::mac_runtime
