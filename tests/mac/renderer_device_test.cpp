// The renderer's 3D device under the dummy video driver: the scene callback
// draws on it, what it drew reaches the window, and a frame is judged by the
// errors its own scene added.
#include "mac/mac_renderer.h"
#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "tests/app/renderer_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velora::mac_runtime {
namespace {

struct RendererDevice : renderer_test::RendererFixture {
    void SetUp() override {
        RendererFixture::SetUp();
        initialize(nullptr, nullptr, nullptr);
        mac_renderer_set_frontend_visible(renderer, false);
    }
    platform::PcD3D9Device& device() { return *mac_renderer_pc_device(renderer); }
};

TEST_F(RendererDevice, IsMadeAtTheLogicalSizeTimesTheScaleOfTheEnvironment) {
    auto* d = dynamic_cast<mac::MetalD3D9Device*>(mac_renderer_pc_device(renderer));
    ASSERT_NE(d, nullptr);
    // Tests run at render scale 1.
    EXPECT_EQ(d->presentation_width(), 640u);
    EXPECT_EQ(d->presentation_height(), 480u);
    EXPECT_EQ(d->target_width(), 640u);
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

}  // namespace
}  // namespace velora::mac_runtime
