// Frames handed to the window on the GPU, under SDL's offscreen video driver
// (an OpenGL window on Mesa without a display) with the GPU executor asked
// for, both set by each test: the window's context becomes the GPU executor's,
// the 3D frame is copied into the window renderer's texture and the 2D
// layers are drawn over it there, and no frame is read back on the way.
// What the window shows is read from its default framebuffer.
#include "mac/mac_renderer.h"
#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "mac/sdl_display.h"
#include "metal/gl_context.h"
#include "metal/gl_executor.h"
#include "metal_gpu_fixture.h"
#include "metal_scene_fixture.h"
#include "tests/app/renderer_fixture.h"
#include "tests/mac/audio_sdl_session.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace velora::mac_runtime {
namespace {

namespace scene = test_support::metal_scene;

// SDL's offscreen driver for the life of the object (the test environment
// sets the dummy one, which has no OpenGL).
class OffscreenDriver {
public:
    OffscreenDriver() {
        if (const char* old = std::getenv("SDL_VIDEODRIVER")) saved_ = old;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    ~OffscreenDriver() {
        if (saved_) setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }
    OffscreenDriver(const OffscreenDriver&) = delete;
    OffscreenDriver& operator=(const OffscreenDriver&) = delete;

private:
    std::optional<std::string> saved_;
};

std::uint64_t downloads(mac::MetalD3D9Device& d) { return d.metal().device->gl_executor()->counts().downloads; }

bool fill_from(void* device, unsigned int name, std::string& error) {
    return static_cast<mac::MetalD3D9Device*>(device)->present_to_gl(name, error);
}

// The shared scene at the window's own size, then a 2D layer drawn by the
// window's renderer over its right half: left of it the window holds the
// device's pixels exactly, under it their blend with the layer.
TEST(GpuFrames, TheSceneAndALayerOverItReachTheWindowWithoutARead_back) {
    const OffscreenDriver driver;
    const test_support::gpu::ExecutorSwitch on_gpu("gpu");
    test::SdlSession sdl{SDL_INIT_VIDEO | SDL_INIT_EVENTS};
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SdlDisplay display;
    std::string error;
    ASSERT_TRUE(display.open(scene::kWidth, scene::kHeight, error, true)) << error;
    ASSERT_TRUE(display.gpu_frames()) << "no OpenGL window under " << SDL_GetCurrentVideoDriver();
    const scene::SceneBlobs blobs;
    ASSERT_TRUE(blobs.decoded);
    mac::MetalD3D9Device d(scene::kWidth, scene::kHeight, 1, 2);
    ASSERT_TRUE(d.on_gpu()) << d.device_name();
    d.gpu_presentation = 1;

    std::uint64_t before = downloads(d);
    for (int frame = 0; frame < 2; ++frame) {  // the second finds the window's texture made
        d.begin_frame();
        scene::draw_scene(d, [&] { d.finish_scene(); });
        d.end_frame();
        ASSERT_TRUE(d.errors().empty()) << d.errors().front();
        display.clear();
        display.gpu_frame(&d, scene::kWidth, scene::kHeight, 0, 0, scene::kWidth, scene::kHeight, fill_from, &d);
        const unsigned char layer[4] = {255, 0, 0, 128};  // half-transparent red
        display.rgba(layer, layer, 1, 1, 32, 0, 32, 48, false);
        std::vector<unsigned char> window;
        ASSERT_TRUE(display.read_pixels(window, error)) << error;
        ASSERT_TRUE(display.present(error)) << error;
        EXPECT_EQ(downloads(d), before) << "frame " << frame << " was read back";

        // The device's own pixels, read back now to compare.
        d.readback();
        EXPECT_EQ(downloads(d), before + 1);
        const std::vector<std::uint8_t>& drawn = d.presentation_pixels();
        ASSERT_EQ(window.size(), drawn.size());
        std::size_t exact = 0, blended = 0, distinct = 0;
        for (std::size_t p = 0; p < drawn.size() / 4; ++p) {
            const unsigned char* w = &window[4 * p];
            const std::uint8_t* s = &drawn[4 * p];
            distinct += s[0] != drawn[0] || s[1] != drawn[1] || s[2] != drawn[2] ? 1 : 0;
            if (p % scene::kWidth < 32) {
                exact += w[0] == s[0] && w[1] == s[1] && w[2] == s[2] ? 1 : 0;
                continue;
            }
            // Source over: red weighs 128/255 over the frame's colour.
            bool close = true;
            const int red[3] = {255, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const int want = (red[k] * 128 + s[k] * 127 + 127) / 255;
                close = close && std::abs(int{w[k]} - want) <= 2;
            }
            blended += close ? 1 : 0;
        }
        const std::size_t half = drawn.size() / 8;
        EXPECT_GT(distinct, half / 2) << "the scene drew next to nothing";
        EXPECT_EQ(exact, half);
        EXPECT_EQ(blended, half);
        before = before + 1;
    }
}

// A fill that writes one colour into the window's texture by GL, keeping
// the renderer's binding.
struct SolidFill {
    std::uint8_t rgba[4];
    unsigned width, height;
    std::vector<unsigned> names;
    static bool fill(void* user, unsigned int name, std::string&) {
        auto* f = static_cast<SolidFill*>(user);
        f->names.push_back(name);
        GLint was = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &was);
        glBindTexture(GL_TEXTURE_2D, name);
        std::vector<std::uint8_t> px(std::size_t{f->width} * f->height * 4);
        for (std::size_t k = 0; k < px.size(); ++k) px[k] = f->rgba[k % 4];
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(f->width), static_cast<GLsizei>(f->height),
                        GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(was));
        return true;
    }
};

// A GPU frame of no width or height, or one an int cannot hold, is refused;
// a fill's failure is the frame's, with its text; a key whose texture was
// made for another size, or by a plain upload, gets a new one that the
// fill writes and the window shows.
TEST(GpuFrames, RefusalsAndTexturesMadeAgainForAKey) {
    const OffscreenDriver driver;
    test::SdlSession sdl{SDL_INIT_VIDEO | SDL_INIT_EVENTS};
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SdlDisplay display;
    std::string error;
    ASSERT_TRUE(display.open(scene::kWidth, scene::kHeight, error, true)) << error;
    ASSERT_TRUE(display.gpu_frames()) << "no OpenGL window under " << SDL_GetCurrentVideoDriver();
    int key = 0;
    SolidFill green{{0, 255, 0, 255}, 4, 4, {}};
    const std::pair<unsigned, unsigned> sizes[] = {{0, 4}, {4, 0}, {0x80000000u, 4}, {4, 0x80000000u}};
    for (const auto& [w, h] : sizes) {
        try {
            display.gpu_frame(&key, w, h, 0, 0, 8, 8, SolidFill::fill, &green);
            ADD_FAILURE() << w << "x" << h << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "invalid display texture") << w << "x" << h;
        }
    }
    EXPECT_TRUE(green.names.empty());
    try {
        display.gpu_frame(
            &key, 4, 4, 0, 0, 8, 8,
            [](void*, unsigned, std::string& e) {
                e = "the frame could not be copied";
                return false;
            },
            nullptr);
        ADD_FAILURE() << "a failed fill was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the frame could not be copied");
    }

    auto centre = [&] {
        std::vector<unsigned char> window;
        EXPECT_TRUE(display.read_pixels(window, error)) << error;
        const std::size_t at = (std::size_t{scene::kHeight / 2} * scene::kWidth + scene::kWidth / 2) * 4;
        return window.size() >= at + 4 ? std::vector<unsigned char>(window.begin() + at, window.begin() + at + 3)
                                       : std::vector<unsigned char>{};
    };
    const int full[4] = {0, 0, static_cast<int>(scene::kWidth), static_cast<int>(scene::kHeight)};
    // A plain upload under the key first: its texture has no GL name.
    const unsigned char red[4] = {255, 0, 0, 255};
    display.upload(&key, red, 1, 1, false);
    display.clear();
    display.gpu_frame(&key, 4, 4, full[0], full[1], full[2], full[3], SolidFill::fill, &green);
    EXPECT_EQ(centre(), (std::vector<unsigned char>{0, 255, 0}));
    ASSERT_EQ(green.names.size(), 1u);
    EXPECT_GT(green.names[0], 0u);
    // Another height, then another width: made again each time.
    SolidFill blue{{0, 0, 255, 255}, 4, 2, {}};
    display.clear();
    display.gpu_frame(&key, 4, 2, full[0], full[1], full[2], full[3], SolidFill::fill, &blue);
    EXPECT_EQ(centre(), (std::vector<unsigned char>{0, 0, 255}));
    SolidFill white{{255, 255, 255, 255}, 2, 2, {}};
    display.clear();
    display.gpu_frame(&key, 2, 2, full[0], full[1], full[2], full[3], SolidFill::fill, &white);
    EXPECT_EQ(centre(), (std::vector<unsigned char>{255, 255, 255}));
    EXPECT_EQ(display.cached_textures(), 1u);
}

// The renderer with its window: the GPU line names GL, the window says
// frames are handed over, and the scene's clear colour reaches the 4:3
// frame between black bars with no read-back.
struct GpuFramesRenderer : renderer_test::RendererFixture {
    // Before SDL starts in the fixture's SetUp.
    const OffscreenDriver driver;
    const test_support::gpu::ExecutorSwitch on_gpu{"gpu"};
};

TEST_F(GpuFramesRenderer, HandsItsFrameOverOnTheGpu) {
    ::testing::internal::CaptureStdout();
    initialize(nullptr, nullptr, nullptr);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(", frames handed over on the GPU\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Metal GPU: CPU"), std::string::npos) << printed;
    auto* d = dynamic_cast<mac::MetalD3D9Device*>(mac_renderer_pc_device(renderer));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->on_gpu());
    mac_renderer_set_frontend_visible(renderer, false);
    mac_renderer_set_pc_scene(renderer, [](platform::PcD3D9Device& device) {
        device.clear(1, 0xFF2060A0u, 1.0f, 0);
    });
    const std::uint64_t before = downloads(*d);
    const std::vector<unsigned char> pixels = frame();
    EXPECT_EQ(downloads(*d), before);
    ASSERT_EQ(pixels.size(), std::size_t{1280} * 720 * 4);
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 4;
        return renderer_test::Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    EXPECT_EQ(at(640, 360), (renderer_test::Rgb{0x20, 0x60, 0xA0}));
    EXPECT_EQ(at(170, 10), (renderer_test::Rgb{0x20, 0x60, 0xA0}));
    EXPECT_EQ(at(100, 360), (renderer_test::Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace velora::mac_runtime
