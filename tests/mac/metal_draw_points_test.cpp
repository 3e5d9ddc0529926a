// Point lists on the executor device, widened into quads of the clamped
// size around centres inside the view volume, with sprite coordinates; and
// the segments of a line list reaching the image.
#include "mac/metal_d3d9_device.h"
#include "metal_scene_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::mac::MetalD3D9Device;
namespace scene = velora::test_support::metal_scene;

constexpr std::uint32_t kClear = 0xFF000000;

// Line lists before the transforms and in screen space, from pixel (8, 24)
// to (56, 24).
class MetalLines : public ::testing::TestWithParam<bool> {};

TEST_P(MetalLines, ALineListReachesTheImage) {
    const bool screen = GetParam();
    MetalD3D9Device d(scene::kWidth, scene::kHeight, 1, 1);
    d.begin_frame();
    d.clear(7, kClear, 1.0f, 0);
    if (screen) {
        const scene::ScreenVertex line[2] = {{8, 24, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0},
                                             {56, 24, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0}};
        d.set_fvf(0x144);
        d.draw_primitive_up(2, 1, line, sizeof(scene::ScreenVertex));
    } else {
        float rows[16];
        scene::projection_rows(rows);
        d.set_transform(velora::platform::kPcTransformProjection, rows);
        // At eye depth 2.
        const scene::LineVertex line[2] = {{-1, 0, 2, 0xFFFFFFFF}, {1, 0, 2, 0xFFFFFFFF}};
        d.set_fvf(0x42);
        d.draw_primitive_up(2, 1, line, sizeof(scene::LineVertex));
    }
    EXPECT_EQ(d.pending_pretransformed, 0u);
    d.end_frame();
    EXPECT_TRUE(d.errors().empty());
    std::size_t lit = 0;
    std::uint32_t top = scene::kHeight, bottom = 0, left = scene::kWidth, right = 0;
    for (std::uint32_t y = 0; y < scene::kHeight; ++y)
        for (std::uint32_t x = 0; x < scene::kWidth; ++x) {
            if (d.colour_buffer()[(std::size_t{y} * scene::kWidth + x) * 4] != 255) continue;
            ++lit;
            top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
        }
    EXPECT_EQ(lit, 48u);
    EXPECT_EQ(top, 24u);
    EXPECT_EQ(bottom, 24u);
    EXPECT_EQ(left, 8u);
    EXPECT_EQ(right, 55u);
}

INSTANTIATE_TEST_SUITE_P(Spaces, MetalLines, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "screen" : "transformed");
                         });

// ---- point lists ----

struct PointRecord {
    float x, y, z;
    std::uint32_t colour;
};

std::uint32_t bits(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Pixels of the read-back image that are not the clear colour, and their
// bounding box.
struct Coverage {
    std::size_t lit = 0;
    std::uint32_t left = ~0u, top = ~0u, right = 0, bottom = 0;
};

Coverage coverage(const MetalD3D9Device& d) {
    Coverage c;
    const auto& rgba = d.colour_buffer();
    for (std::uint32_t y = 0; y < scene::kHeight; ++y)
        for (std::uint32_t x = 0; x < scene::kWidth; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t{y} * scene::kWidth + x) * 4];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            ++c.lit;
            c.left = std::min(c.left, x), c.right = std::max(c.right, x);
            c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
        }
    return c;
}

// One point at pixel (px, py) of the 64 x 48 target at depth z, through
// the identity transforms.
PointRecord point_at(float px, float py, float z = 0.5f, std::uint32_t colour = 0xFFFFFFFF) {
    return {px / 32.0f - 1.0f, 1.0f - py / 24.0f, z, colour};
}

// `projection`, when given, replaces the identity projection.
Coverage draw_points(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& states,
                     const std::vector<PointRecord>& points, const float* projection = nullptr) {
    MetalD3D9Device d(scene::kWidth, scene::kHeight, 1, 1);
    d.begin_frame();
    d.clear(7, kClear, 1.0f, 0);
    for (auto [state, value] : states) d.set_render_state(state, value);
    if (projection != nullptr) d.set_transform(3, projection);
    d.set_fvf(0x42);
    d.draw_primitive_up(1, static_cast<std::uint32_t>(points.size()), points.data(), sizeof(PointRecord));
    d.end_frame();
    EXPECT_TRUE(d.errors().empty());
    return coverage(d);
}

struct PointSizeCase {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> states;
    std::uint32_t edge;  // pixels a side of the square drawn
};

class MetalPointSizes : public ::testing::TestWithParam<PointSizeCase> {};

TEST_P(MetalPointSizes, DrawsASquareOfTheClampedSize) {
    const PointSizeCase& c = GetParam();
    const Coverage drawn = draw_points(c.states, {point_at(20, 20)});
    EXPECT_EQ(drawn.lit, std::size_t{c.edge} * c.edge);
    EXPECT_EQ(drawn.right - drawn.left + 1, c.edge);
    EXPECT_EQ(drawn.bottom - drawn.top + 1, c.edge);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MetalPointSizes,
    ::testing::Values(PointSizeCase{"default_size", {}, 1}, PointSizeCase{"size_6", {{154, bits(6.0f)}}, 6},
                      PointSizeCase{"below_default_minimum", {{154, bits(0.25f)}}, 1},
                      PointSizeCase{"above_maximum", {{154, bits(12.0f)}, {166, bits(8.0f)}}, 8},
                      PointSizeCase{"below_minimum", {{154, bits(2.0f)}, {155, bits(4.0f)}}, 4},
                      // A = 4 alone: 48 / sqrt(4) = 24, clamped to the maximum 12.
                      PointSizeCase{"scaled", {{154, bits(1.0f)}, {157, 1}, {158, bits(4.0f)}, {166, bits(12.0f)}}, 12},
                      PointSizeCase{"scaled_without_terms_takes_the_maximum", {{154, bits(1.0f)}, {157, 1}, {166, bits(4.0f)}}, 4}),
    [](const ::testing::TestParamInfo<PointSizeCase>& info) { return std::string(info.param.name); });

TEST(MetalPoints, TheDefaultMaximumIsSixtyFour) {
    // A size of 100 clamped to 64 around pixel (8, 8): columns and rows -24
    // to 39 fall on the target.
    const Coverage drawn = draw_points({{154, bits(100.0f)}}, {point_at(8, 8)});
    EXPECT_EQ(drawn.right, 39u);
    EXPECT_EQ(drawn.bottom, 39u);
}

TEST(MetalPoints, OnlyPointsWhoseCentreIsInsideTheViewVolumeAreDrawn) {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> size4 = {{154, bits(4.0f)}};
    EXPECT_EQ(draw_points(size4, {point_at(20, 20, 1.0f)}).lit, 16u);     // on the far plane
    EXPECT_EQ(draw_points(size4, {point_at(20, 20, -0.01f)}).lit, 0u);    // behind the near plane
    EXPECT_EQ(draw_points(size4, {point_at(20, 20, 1.01f)}).lit, 0u);     // beyond the far plane
    EXPECT_EQ(draw_points(size4, {point_at(65, 20, 0.5f)}).lit, 0u);      // centre right of the target
    EXPECT_EQ(draw_points(size4, {point_at(63.5f, 20, 0.5f)}).lit, 8u);   // centre inside, half the square
    EXPECT_EQ(draw_points(size4, {point_at(-1, 20, 0.5f)}).lit, 0u);      // centre left of the target
    EXPECT_EQ(draw_points(size4, {point_at(20, -1, 0.5f)}).lit, 0u);      // centre above it
    EXPECT_EQ(draw_points(size4, {point_at(20, 49, 0.5f)}).lit, 0u);      // centre below it
    EXPECT_EQ(draw_points(size4, {point_at(20, 0, 0.5f)}).lit, 8u);       // centre on the top edge, half the square
    // A projection of everything onto the eye: x, y and z of 0 are within
    // -w..w for w = 0, but a point there is not drawn.
    const float onto_the_eye[16] = {};
    EXPECT_EQ(draw_points(size4, {point_at(20, 20, 0.5f)}, onto_the_eye).lit, 0u);
    const float ahead[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(draw_points(size4, {point_at(20, 20, 0.5f)}, ahead).lit, 16u);
}

// A point list of no points, or without its bytes, draws nothing and is not
// refused, whatever its layout; one drawn through a vertex shader is.
TEST(MetalPoints, APointListOfNothingIsNoErrorAndAVertexShaderIsRefused) {
    MetalD3D9Device d(scene::kWidth, scene::kHeight, 1, 1);
    d.begin_frame();
    const PointRecord point = point_at(20, 20);
    d.set_fvf(0x44);
    EXPECT_NO_THROW(d.draw_primitive_up(1, 0, &point, sizeof point));
    EXPECT_NO_THROW(d.draw_primitive_up(1, 1, nullptr, sizeof point));
    EXPECT_EQ(d.triangles(), 0u);
    d.set_fvf(0x42);
    const scene::SceneBlobs blobs;
    const auto tokens = velora::test_support::shader_words::stream(
        velora::platform::kPcVs11, {scene::inputs_body(), scene::short_body(velora::platform::kPcVs11, 0)});
    const std::uint32_t shader = d.create_vertex_shader(tokens.data());
    ASSERT_NE(shader, 0u);
    d.set_vertex_shader(shader);
    try {
        d.draw_primitive_up(1, 1, &point, sizeof point);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unsupported point sprite vertex layout");
    }
    d.set_vertex_shader(0);
    EXPECT_NO_THROW(d.draw_primitive_up(1, 1, &point, sizeof point));
    EXPECT_EQ(d.triangles(), 2u);
}

TEST(MetalPoints, SpriteCornersSpanTheWholeTextureOnlyWhenSpritesAreOn) {
    for (const bool sprites : {true, false}) {
        MetalD3D9Device d(scene::kWidth, scene::kHeight, 1, 1);
        d.begin_frame();
        d.clear(7, kClear, 1.0f, 0);
        // 2 x 2 texels: red, green / blue, white (B, G, R, A in memory).
        const std::uint32_t texture = d.create_texture(2, 2, 1, 0, 21, 0);
        const std::uint32_t surface = d.get_surface_level(texture, 0);
        std::uint32_t pitch = 0;
        auto* texels = static_cast<std::uint8_t*>(d.lock_rect(surface, pitch));
        ASSERT_NE(texels, nullptr);
        const std::uint8_t colours[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
        for (int k = 0; k < 4; ++k) std::memcpy(texels + (k / 2) * pitch + (k % 2) * 4, colours[k], 4);
        d.unlock_rect(surface);
        d.set_texture(0, texture);
        d.set_sampler_state(0, 5, 1);
        d.set_sampler_state(0, 6, 1);
        d.set_sampler_state(0, 7, 1);
        d.set_render_state(154, bits(8.0f));
        d.set_render_state(156, sprites ? 1 : 0);
        const PointRecord point = point_at(20, 20);
        d.set_fvf(0x42);
        d.draw_primitive_up(1, 1, &point, sizeof point);
        d.end_frame();
        ASSERT_TRUE(d.errors().empty());
        auto pixel = [&](std::uint32_t x, std::uint32_t y) {
            const std::uint8_t* p = &d.colour_buffer()[(std::size_t{y} * scene::kWidth + x) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        const std::vector<int> red = {255, 0, 0}, white = {255, 255, 255};
        EXPECT_EQ(pixel(17, 17), red) << sprites;
        EXPECT_EQ(pixel(22, 22), sprites ? white : red) << sprites;
    }
}

struct PointErrorCase {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> states;
    std::uint32_t fvf;
    std::uint32_t stride;
    const char* text;
};

class MetalPointErrors : public ::testing::TestWithParam<PointErrorCase> {};

TEST_P(MetalPointErrors, RaisesItsText) {
    const PointErrorCase& c = GetParam();
    MetalD3D9Device d(scene::kWidth, scene::kHeight, 1, 1);
    d.begin_frame();
    for (auto [state, value] : c.states) d.set_render_state(state, value);
    const std::uint32_t cull = d.get_render_state(22);
    const PointRecord points[2] = {point_at(20, 20), point_at(30, 30)};
    d.set_fvf(c.fvf);
    try {
        d.draw_primitive_up(1, 2, points, c.stride);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.text);
    }
    EXPECT_EQ(d.get_render_state(22), cull);
}

const float kNan = std::nanf("");
const float kInfinity = INFINITY;

INSTANTIATE_TEST_SUITE_P(
    Errors, MetalPointErrors,
    ::testing::Values(
        PointErrorCase{"other_format", {}, 0x44, 16, "Unsupported point sprite vertex layout"},
        PointErrorCase{"short_stride", {}, 0x42, 12, "Unsupported point sprite vertex layout"},
        PointErrorCase{"maximum_below_minimum", {{155, bits(8.0f)}, {166, bits(4.0f)}}, 0x42, 16,
                       "Invalid point sprite size limits"},
        PointErrorCase{"negative_minimum", {{155, bits(-1.0f)}}, 0x42, 16, "Invalid point sprite size limits"},
        PointErrorCase{"minimum_not_finite", {{155, bits(kNan)}}, 0x42, 16, "Invalid point sprite size limits"},
        PointErrorCase{"maximum_not_finite", {{166, bits(kInfinity)}}, 0x42, 16, "Invalid point sprite size limits"},
        PointErrorCase{"size_not_finite", {{154, bits(kNan)}}, 0x42, 16, "Invalid point sprite size"},
        PointErrorCase{"scaled_size_not_finite", {{157, 1}, {158, bits(1.0f)}, {154, bits(kInfinity)}}, 0x42, 16,
                       "Invalid point sprite size"}),
    [](const ::testing::TestParamInfo<PointErrorCase>& info) { return std::string(info.param.name); });

TEST(MetalPoints, PointListsKeepTheCullModeAndDrawNothingWhenSuppressed) {
    MetalD3D9Device d(scene::kWidth, scene::kHeight, 1, 1);
    d.suppress_draws = 1;
    d.begin_frame();
    d.set_render_state(154, bits(6.0f));
    const PointRecord point = point_at(20, 20);
    d.set_fvf(0x44);  // refused only when drawing is not suppressed
    d.draw_primitive_up(1, 1, &point, sizeof point);
    EXPECT_EQ(d.triangles(), 0u);
    d.suppress_draws = 0;
    d.set_fvf(0x42);
    d.set_render_state(22, 3);
    d.begin_frame();
    d.draw_primitive_up(1, 1, &point, sizeof point);
    EXPECT_EQ(d.triangles(), 2u);
    EXPECT_EQ(d.get_render_state(22), 3u);
    d.end_frame();
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
