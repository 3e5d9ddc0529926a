// The Metal device's construction and frame cycle, read through its Metal
// record: which command buffers and targets exist after each step and what
// the presentation texture holds when read back. The picture is made with
// clears and by writing the presentation texture directly, so these cases
// need no draw.
#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "tests/support/thrown.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velora::mac {
namespace {

using test_support::thrown;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;
constexpr std::uint32_t kOwnColour = platform::PcSoftD3D9Device::kOwnColour;

std::array<std::uint8_t, 4> pixel(const MetalD3D9Device& d, std::uint32_t x, std::uint32_t y) {
    const std::vector<std::uint8_t>& p = d.presentation_pixels();
    const std::size_t at = (std::size_t{y} * d.presentation_width() + x) * 4;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

using Rgba = std::array<std::uint8_t, 4>;

// Writes the presentation texture: white where x > y, black elsewhere, so
// the picture has a staircase edge for FXAA to soften.
void write_staircase(MetalD3D9Device& d) {
    const std::uint32_t w = d.presentation_width(), h = d.presentation_height();
    std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t v = x > y ? 255 : 0;
            std::uint8_t* p = &bytes[(std::size_t{y} * w + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    ASSERT_TRUE(d.metal().colour_target->replace_region(metal::Region{{0, 0}, {w, h}}, 0, 0, bytes.data(), w * 4));
}

TEST(MetalDeviceConstruction, ScaleOutsideOneToFourIsRefusedFirst) {
    struct Case {
        std::uint32_t width, height, scale;
    };
    // A zero size with a bad scale shows the scale is checked before the
    // back buffers are made (a zero size has its own text).
    for (const Case c : {Case{kWidth, kHeight, 0}, Case{kWidth, kHeight, 5}, Case{0, 0, 0},
                         Case{kWidth, kHeight, 0xFFFFFFFFu}}) {
        EXPECT_EQ(thrown<std::runtime_error>([&] { MetalD3D9Device device(c.width, c.height, c.scale, 1); }),
                  "Metal render scale must be between 1 and 4")
            << c.scale;
    }
    EXPECT_EQ(thrown<std::runtime_error>([] { MetalD3D9Device device(0, kHeight, 1, 1); }),
              "Invalid Metal back buffer size");
}

TEST(MetalDeviceConstruction, PresentationIsTheLogicalSizeTimesTheScale) {
    for (const std::uint32_t scale : {1u, 2u, 3u, 4u}) {
        MetalD3D9Device device(kWidth, kHeight, scale, 1);
        EXPECT_EQ(device.presentation_width(), kWidth * scale);
        EXPECT_EQ(device.presentation_height(), kHeight * scale);
        // The software side keeps the logical target.
        EXPECT_EQ(device.target_width(), kWidth);
        EXPECT_EQ(device.target_height(), kHeight);
        EXPECT_EQ(device.metal().command_buffer, nullptr);
        // Opaque black placeholders, every cube face included.
        std::array<std::uint8_t, 4> texel{};
        ASSERT_TRUE(device.metal().placeholder_2d->get_bytes(texel.data(), 4, {{0, 0}, {1, 1}}, 0, 0));
        EXPECT_EQ(texel, (Rgba{0, 0, 0, 255}));
        ASSERT_TRUE(device.metal().placeholder_cube->get_bytes(texel.data(), 4, {{0, 0}, {1, 1}}, 0, 5));
        EXPECT_EQ(texel, (Rgba{0, 0, 0, 255}));
    }
}

TEST(MetalDeviceFrame, ClearColourWordBecomesTheReadBackPixel) {
    struct Case {
        std::uint32_t word;
        Rgba expected;
    };
    for (const Case c : {Case{0x80FF0000u, {255, 0, 0, 128}}, Case{0xFF000000u, {0, 0, 0, 255}},
                         Case{0x00123456u, {0x12, 0x34, 0x56, 0}}}) {
        MetalD3D9Device device(kWidth, kHeight, 2, 1);
        device.begin_frame();
        EXPECT_EQ(device.gpu_nanoseconds(), 0u);
        device.clear(1, c.word, 1.0f, 0);
        device.end_frame();
        EXPECT_GT(device.gpu_nanoseconds(), 0u);
        ASSERT_EQ(device.presentation_pixels().size(), std::size_t{kWidth} * 2 * kHeight * 2 * 4);
        EXPECT_EQ(pixel(device, 0, 0), c.expected);
        EXPECT_EQ(pixel(device, kWidth * 2 - 1, kHeight * 2 - 1), c.expected);
    }
}

TEST(MetalDeviceFrame, ClearOfDepthOrStencilNeedsADepthSurface) {
    struct Case {
        std::uint32_t flags;
        const char* error;
    };
    for (const Case c : {Case{2, "Clear requests missing Metal depth/stencil surface"},
                         Case{4, "Clear requests missing Metal depth/stencil surface"},
                         Case{7, "Clear requests missing Metal depth/stencil surface"}, Case{1, "<no exception>"}}) {
        MetalD3D9Device device(kWidth, kHeight, 1, 1);
        device.set_depth_stencil_surface(0);
        device.begin_frame();
        EXPECT_EQ(thrown<std::runtime_error>([&] { device.clear(c.flags, 0xFF00FF00u, 1.0f, 0); }), c.error)
            << c.flags;
    }
}

TEST(MetalDeviceFrame, MultisampledSceneIsResolvedByEndFrameWithoutFinishScene) {
    for (const std::uint32_t samples : {2u, 4u}) {
        MetalD3D9Device device(kWidth, kHeight, 1, 1);
        device.msaa_samples = samples;
        device.begin_frame();
        ASSERT_EQ(device.msaa_active, 1);
        ASSERT_NE(device.metal().msaa_colour, nullptr);
        EXPECT_EQ(device.metal().msaa_colour->sample_count(), samples);
        EXPECT_NE(device.metal().command_buffer, nullptr);
        // The clear goes to the multisampled target only.
        device.clear(3, 0xFF00FF00u, 1.0f, 0);
        device.end_frame();
        EXPECT_EQ(device.msaa_active, 0);
        EXPECT_EQ(device.scene_finished, 1);
        EXPECT_EQ(pixel(device, 10, 10), (Rgba{0, 255, 0, 255})) << samples;
        EXPECT_EQ(device.colour_target(), kOwnColour);
    }
}

// Without a depth surface the multisampled scene draws its colour alone.
TEST(MetalDeviceFrame, MultisampledSceneWithoutADepthSurfaceDrawsItsColour) {
    MetalD3D9Device device(kWidth, kHeight, 1, 1);
    device.set_depth_stencil_surface(0);
    device.msaa_samples = 4;
    device.begin_frame();
    EXPECT_EQ(thrown<std::runtime_error>([&] { device.clear(1, 0xFF0000FFu, 1.0f, 0); }), "<no exception>");
    device.end_frame();
    EXPECT_EQ(pixel(device, 7, 9), (Rgba{0, 0, 255, 255}));
}

// A frame for GL presentation is read back only where the processor drew
// it; presenting to GL answers only where GL drew it.
TEST(MetalDeviceFrame, FramesForGlPresentationAreReadBackOnlyFromTheProcessor) {
    MetalD3D9Device device(kWidth, kHeight, 1, 1);
    device.begin_frame();
    device.clear(1, 0xFFFF0000u, 1.0f, 0);
    device.end_frame();
    ASSERT_EQ(pixel(device, 3, 4), (Rgba{255, 0, 0, 255}));
    device.gpu_presentation = 1;
    device.begin_frame();
    device.clear(1, 0xFF0000FFu, 1.0f, 0);
    device.end_frame();
    EXPECT_EQ(pixel(device, 3, 4), device.on_gpu() ? (Rgba{255, 0, 0, 255}) : (Rgba{0, 0, 255, 255}));
    // Name 0 attaches nothing: GL finds the framebuffer missing its
    // attachment.
    std::string error;
    EXPECT_FALSE(device.present_to_gl(0, error));
    EXPECT_EQ(error, device.on_gpu() ? "GPU executor: the frame cannot be presented (GL 0x8CD7)"
                                     : "the frame is drawn on the processor");
}

// A frame that ends drawing into a texture level reads back the back
// buffer, which the level's draws leave as it was.
TEST(MetalDeviceFrame, FrameEndingOnATextureLevelReadsBackTheBackBuffer) {
    MetalD3D9Device device(kWidth, kHeight, 1, 1);
    const std::uint32_t texture = device.create_texture(16, 16, 1, 1, 21, 0);
    const std::uint32_t surface = device.get_surface_level(texture, 0);
    device.begin_frame();
    device.clear(1, 0xFF00FF00u, 1.0f, 0);
    device.set_render_target(0, surface);
    device.clear(1, 0xFFFF0000u, 1.0f, 0);
    device.end_frame();
    EXPECT_EQ(pixel(device, 5, 5), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(device, kWidth - 1, kHeight - 1), (Rgba{0, 255, 0, 255}));
    device.set_render_target(0, kOwnColour);
}

TEST(MetalDeviceFrame, MultisampledSceneRefusesASeparateDepthSurface) {
    MetalD3D9Device device(kWidth, kHeight, 1, 1);
    const std::uint32_t depth = device.create_depth_stencil_surface(kWidth, kHeight, 75, 0, 0, 0);
    ASSERT_NE(depth, 0u);
    device.set_depth_stencil_surface(depth);
    device.msaa_samples = 4;
    device.begin_frame();
    EXPECT_EQ(thrown<std::runtime_error>([&] { device.clear(3, 0, 1.0f, 0); }),
              "MSAA scene with a separate depth surface");
}

TEST(MetalDeviceFrame, FxaaRunsOnlyThroughFinishScene) {
    struct Case {
        bool finish;
        bool changed;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        MetalD3D9Device device(kWidth, kHeight, 1, 1);
        device.fxaa = 1;
        device.begin_frame();
        write_staircase(device);
        if (c.finish) {
            device.finish_scene();
            EXPECT_EQ(device.scene_finished, 1);
            EXPECT_NE(device.metal().fxaa_source, nullptr);
        }
        device.end_frame();
        int changed = 0, far_changed = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const Rgba p = pixel(device, x, y);
                const std::uint8_t v = x > y ? 255 : 0;
                EXPECT_EQ(p[3], 255);
                if (p[0] != v) {
                    ++changed;
                    // Far from the edge the picture is flat and stays.
                    if (x > y + 3 || y > x + 3) ++far_changed;
                }
            }
        EXPECT_EQ(changed > 0, c.changed);
        EXPECT_EQ(far_changed, 0);
    }
}

// FXAA leaves a pixel only when the luma range over it and its diagonals is
// under the threshold, the larger of a least range and an eighth of the
// brightest. The pixel and its south-east diagonal are one colour, the other
// three diagonals another, its four sides green (which the softened pixel
// takes some of). Bytes are chosen so that the range equals the threshold to
// the bit: red 240 over red 210 is an eighth of the brightest, blue 254 over
// grey 21 the least range; one byte nearer is under it.
TEST(MetalDeviceFrame, FxaaSoftensAPixelWhoseRangeMeetsTheThresholdExactly) {
    struct Case {
        const char* name;
        Rgba bright;  // the pixel and its south-east diagonal
        Rgba dark;    // its other three diagonals
        bool softened;
    };
    const Case cases[] = {
        {"an eighth of the brightest, met", {240, 0, 0, 255}, {210, 0, 0, 255}, true},
        {"an eighth of the brightest, one byte under", {240, 0, 0, 255}, {211, 0, 0, 255}, false},
        {"the least range, met", {0, 0, 254, 255}, {21, 21, 21, 255}, true},
        {"the least range, one byte under", {0, 0, 253, 255}, {21, 21, 21, 255}, false},
    };
    constexpr std::uint32_t kSide = 16, kAt = 8;
    for (const Case& c : cases) {
        // A side of a power of two keeps every texel centre exact in the
        // filter's coordinates, so the pixel and its diagonals read unblended.
        MetalD3D9Device device(kSide, kSide, 1, 1);
        device.fxaa = 1;
        device.begin_frame();
        std::vector<std::uint8_t> bytes(std::size_t{kSide} * kSide * 4);
        const auto put = [&](std::uint32_t x, std::uint32_t y, const Rgba& v) {
            std::memcpy(&bytes[(std::size_t{y} * kSide + x) * 4], v.data(), 4);
        };
        for (std::uint32_t y = 0; y < kSide; ++y)
            for (std::uint32_t x = 0; x < kSide; ++x) put(x, y, Rgba{0, 255, 0, 255});
        put(kAt, kAt, c.bright);
        put(kAt + 1, kAt + 1, c.bright);
        put(kAt - 1, kAt - 1, c.dark);
        put(kAt + 1, kAt - 1, c.dark);
        put(kAt - 1, kAt + 1, c.dark);
        ASSERT_TRUE(device.metal().colour_target->replace_region(metal::Region{{0, 0}, {kSide, kSide}}, 0, 0,
                                                                 bytes.data(), kSide * 4));
        device.finish_scene();
        device.end_frame();
        const Rgba p = pixel(device, kAt, kAt);
        EXPECT_EQ(p[3], 255) << c.name;
        if (c.softened) {
            EXPECT_NE(p, c.bright) << c.name;
            EXPECT_GT(p[1], 0) << c.name;  // some of the green sides
        } else {
            EXPECT_EQ(p, c.bright) << c.name;
        }
    }
}

TEST(MetalDeviceFrame, FinishSceneActsOncePerFrameAndOnlyOnTheBackBuffer) {
    MetalD3D9Device device(kWidth, kHeight, 1, 1);
    device.fxaa = 1;
    device.begin_frame();
    device.finish_scene();
    ASSERT_EQ(device.scene_finished, 1);
    // A second call adds no pass: the texture being read is not made again.
    device.metal().fxaa_source.reset();
    device.finish_scene();
    EXPECT_EQ(device.metal().fxaa_source, nullptr);
    device.end_frame();

    // With a texture level bound as colour target nothing is finished.
    const std::uint32_t texture = device.create_texture(16, 16, 1, 1, 21, 0);
    const std::uint32_t surface = device.get_surface_level(texture, 0);
    device.begin_frame();
    device.set_render_target(0, surface);
    device.finish_scene();
    EXPECT_EQ(device.scene_finished, 0);
    device.set_render_target(0, kOwnColour);
    device.finish_scene();
    EXPECT_EQ(device.scene_finished, 1);
}

TEST(MetalDeviceFrame, SuppressedFrameEncodesNothingButIsStillReadBack) {
    MetalD3D9Device device(kWidth, kHeight, 1, 1);
    device.begin_frame();
    device.clear(1, 0xFF0000FFu, 1.0f, 0);
    device.end_frame();

    device.suppress_draws = 1;
    device.msaa_samples = 4;
    device.begin_frame();
    EXPECT_EQ(device.metal().command_buffer, nullptr);
    EXPECT_EQ(device.msaa_active, 0);
    EXPECT_EQ(device.metal().msaa_colour, nullptr);
    device.clear(1, 0xFFFF0000u, 1.0f, 0);
    EXPECT_EQ(device.metal().command_buffer, nullptr);
    device.finish_scene();
    EXPECT_EQ(device.scene_finished, 0);
    device.end_frame();
    // The last drawn frame, read back again.
    EXPECT_EQ(pixel(device, 5, 5), (Rgba{0, 0, 255, 255}));
}

TEST(MetalDeviceFrame, ResizeKeepsOrDropsTheFrameTargetsAndReadbackFollowsTheSize) {
    MetalD3D9Device device(kWidth, kHeight, 2, 1);
    device.fxaa = 1;
    device.msaa_samples = 2;
    device.begin_frame();
    device.clear(1, 0xFFFFFFFFu, 1.0f, 0);
    device.end_frame();
    ASSERT_EQ(device.presentation_pixels().size(), std::size_t{128} * 96 * 4);

    // The same size: the open command buffer is not finished.
    device.begin_frame();
    const auto open = device.metal().command_buffer;
    device.resize_back_buffer(128, 96);
    EXPECT_EQ(device.metal().command_buffer, open);
    EXPECT_NE(device.metal().msaa_colour, nullptr);

    // A smaller size: everything is finished, the MSAA targets dropped and
    // the read-back buffer shrinks to the new size.
    device.resize_back_buffer(32, 24);
    EXPECT_EQ(device.metal().command_buffer, nullptr);
    EXPECT_EQ(device.metal().msaa_colour, nullptr);
    EXPECT_EQ(device.metal().fxaa_source, nullptr);
    EXPECT_EQ(device.presentation_width(), 32u);
    device.msaa_samples = 1;
    device.begin_frame();
    device.end_frame();
    EXPECT_EQ(device.presentation_pixels().size(), std::size_t{32} * 24 * 4);
    // The logical target does not change.
    EXPECT_EQ(device.target_width(), kWidth);

    // 16384 is the widest and highest back buffer; zero and one past are refused.
    for (const auto& [w, h] : {std::pair{16385u, 24u}, std::pair{32u, 16385u}, std::pair{0u, 24u}, std::pair{32u, 0u}}) {
        EXPECT_EQ(thrown<std::runtime_error>([&, w = w, h = h] { device.resize_back_buffer(w, h); }),
                  "Invalid Metal back buffer size")
            << w << " x " << h;
    }
    for (const auto& [w, h] : {std::pair{16384u, 8u}, std::pair{8u, 16384u}}) {
        device.resize_back_buffer(w, h);
        EXPECT_EQ(device.presentation_width(), w);
        EXPECT_EQ(device.presentation_height(), h);
    }
}

TEST(MetalDeviceQueries, CountLogicalPixelsAndAnswerOnceTheirCommandBufferFinished) {
    struct Case {
        double samples_per_pixel;
        std::uint64_t samples;
        std::uint32_t expected;
    };
    // Scale 3 without MSAA (9 samples a pixel), scale 2 with MSAA 4, scale 1.
    for (const Case c : {Case{9.0, 900, 100}, Case{16.0, 1600, 100}, Case{1.0, 100, 100}}) {
        MetalD3D9Device device(kWidth, kHeight, 1, 1);
        const std::uint32_t query = device.create_occlusion_query();
        device.begin_frame();
        device.query_issue(query, 2);
        const std::uint32_t slot = device.metal().reserve_visibility(c.samples_per_pixel);
        std::memcpy(device.metal().visibility->contents() + 8u * slot, &c.samples, 8);
        device.query_issue(query, 1);
        std::uint32_t value = 7;
        EXPECT_EQ(device.query_get_data(query, value), 1u);
        device.end_frame();
        EXPECT_EQ(device.query_get_data(query, value), 0u);
        EXPECT_EQ(value, c.expected);
        // The shaded-pixel count takes the samples themselves.
        EXPECT_EQ(device.debug_shaded(), c.samples);
    }
}

TEST(MetalDeviceQueries, VisibilitySlotsRunOutAfterTheLastOne) {
    MetalD3D9Device device(kWidth, kHeight, 1, 1);
    device.begin_frame();
    device.metal().visibility_count = 0xFFFF;
    EXPECT_EQ(device.metal().reserve_visibility(1.0), 0xFFFFu);
    EXPECT_EQ(thrown<std::runtime_error>([&] { device.metal().reserve_visibility(1.0); }),
              "Metal visibility query capacity exceeded");
}

TEST(MetalDeviceErrors, AFailedCommandBufferIsReportedAndTheNextFrameDrawsAgain) {
    MetalD3D9Device device(kWidth, kHeight, 1, 1);
    device.begin_frame();
    // A draw without a pipeline fails the command buffer at its commit.
    device.metal().render_encoder().draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
    const std::string error = thrown<std::runtime_error>([&] { device.end_frame(); });
    EXPECT_EQ(error.rfind("D3D9 Metal command: ", 0), 0u) << error;
    EXPECT_EQ(device.metal().command_buffer, nullptr);
    EXPECT_EQ(device.metal().encoder, nullptr);

    device.begin_frame();
    device.clear(1, 0xFFFF00FFu, 1.0f, 0);
    device.end_frame();
    EXPECT_EQ(pixel(device, 1, 1), (Rgba{255, 0, 255, 255}));
}

TEST(MetalDeviceErrors, MetalErrorAppendsTheDescriptionOrNil) {
    const metal::Error error{"bad thing"};
    EXPECT_EQ(thrown<std::runtime_error>([&] { metal_error(&error, "FXAA pipeline"); }), "FXAA pipeline: bad thing");
    EXPECT_EQ(thrown<std::runtime_error>([] { metal_error(nullptr, "D3D9 Metal command"); }),
              "D3D9 Metal command: Metal returned nil");
    EXPECT_EQ(thrown<std::runtime_error>([] { require(false, "Cannot create FXAA sampler"); }),
              "Cannot create FXAA sampler");
    EXPECT_EQ(thrown<std::runtime_error>([] { require(true, "unused"); }), "<no exception>");
}

}  // namespace
}  // namespace velora::mac
