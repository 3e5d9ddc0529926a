// Coverage, clipping and the per-pixel steps of the software rasteriser,
// checked pixel by pixel on small targets.
#include "d3d9/pc_soft_stages.h"
#include "soft_raster_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::test_soft_raster;
namespace soft = velora::platform::soft;

// Copies the bytes with memcpy rather than casting the pointer, which would break the aliasing
// rules. Render states and viewport words are plain 32-bit integers, so a float setting such as a
// fog start or a depth bias has to be handed over as its bit pattern.
std::uint32_t float_bits(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// Three corners in screen pixels. Depth and the fourth position value are left to the defaults of
// vertex(), 0.5 and 1, since these cases look at coverage alone.
struct Tri {
    float x0, y0, x1, y1, x2, y2;
};

// One row of the coverage table. The triangles are drawn in list order on one device, so the
// digits in rows add up over all of them, and counted is the device's total after the last one.
struct CoverageCase {
    const char* name;
    std::vector<Tri> triangles;
    std::uint32_t cull;
    std::vector<std::string> rows;  // 8 x 6
    std::uint64_t counted;          // triangles past culling
};

class Coverage : public ::testing::TestWithParam<CoverageCase> {};

// Draws each triangle on its own and reads the stencil back as a count. A pixel claimed by both
// triangles of a shared edge shows as 2 and one claimed by neither as a dot, so a single string
// comparison catches overlaps and gaps alike.
TEST_P(Coverage, CoversExactlyTheseOnce) {
    const CoverageCase& c = GetParam();
    SoftDrawDevice d(8, 6);
    count_coverage(d);
    // Has to come after count_coverage, which sets state 22 to 1 itself and would otherwise undo
    // the culling value of the case.
    d.set_render_state(22, c.cull);
    // Positions are now pixel coordinates, with y growing downwards, and take no part in the
    // viewport mapping.
    d.screen_space(true);
    for (const Tri& t : c.triangles) {
        const Vertex v[3] = {vertex(t.x0, t.y0), vertex(t.x1, t.y1), vertex(t.x2, t.y2)};
        d.raster(v, 3);
    }
    EXPECT_EQ(stencil_rows(d), c.rows);
    // Checked apart from the rows because the two can disagree: the "huge" case counts one
    // triangle yet covers nothing, while NaN, infinite and zero-area triangles are not counted at
    // all.
    EXPECT_EQ(d.triangles(), c.counted);
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Pixel centres lie on whole coordinates. In "centres" the hypotenuse runs along x + y = 6, and
// pixels on it are left out: row 1 holds columns 1 to 4, as column 5 gives 5 + 1 = 6, and row 4
// holds column 1 alone. The corners (1, 1), (5, 1), (1, 5) run clockwise on screen, so culling
// value 2 drops them and 3 keeps them; swapping the last two corners turns both answers round.
INSTANTIATE_TEST_SUITE_P(
    Rasteriser, Coverage,
    ::testing::Values(
        // Vertices on pixel centres: the top and left edges own their
        // pixels, the bottom and right (here the hypotenuse) do not.
        CoverageCase{"centres", {{1, 1, 5, 1, 1, 5}}, 1,
                     {"........", ".1111...", ".111....", ".11.....", ".1......", "........"}, 1},
        CoverageCase{"square_split_on_diagonal", {{0, 0, 4, 0, 4, 4}, {0, 0, 4, 4, 0, 4}}, 1,
                     {"1111....", "1111....", "1111....", "1111....", "........", "........"}, 2},
        // The row on the horizontal shared edge goes to the lower triangle,
        // whose top edge it is.
        CoverageCase{"horizontal_shared_edge", {{2, 0, 4, 2, 0, 2}, {0, 2, 4, 2, 2, 4}}, 1,
                     {"........", ".11.....", "1111....", ".11.....", "........", "........"}, 2},
        CoverageCase{"clockwise_culled_by_2", {{1, 1, 5, 1, 1, 5}}, 2,
                     {"........", "........", "........", "........", "........", "........"}, 0},
        CoverageCase{"clockwise_kept_by_3", {{1, 1, 5, 1, 1, 5}}, 3,
                     {"........", ".1111...", ".111....", ".11.....", ".1......", "........"}, 1},
        CoverageCase{"counter_clockwise_kept_by_2", {{1, 1, 1, 5, 5, 1}}, 2,
                     {"........", ".1111...", ".111....", ".11.....", ".1......", "........"}, 1},
        CoverageCase{"counter_clockwise_culled_by_3", {{1, 1, 1, 5, 5, 1}}, 3,
                     {"........", "........", "........", "........", "........", "........"}, 0},
        CoverageCase{"both_windings_with_1", {{1, 1, 5, 1, 1, 5}, {6, 1, 6, 4, 8, 1}}, 1,
                     {"........", ".1111.11", ".111..11", ".11...1.", ".1......", "........"}, 2},
        CoverageCase{"zero_area", {{1, 1, 3, 3, 5, 5}}, 1,
                     {"........", "........", "........", "........", "........", "........"}, 0},
        // Beyond the 32-bit range: the box is clamped before conversion.
        CoverageCase{"beyond_integer_range", {{-3e9f, -3e9f, 3e9f, -3e9f, 0, 3e9f}}, 1,
                     {"11111111", "11111111", "11111111", "11111111", "11111111", "11111111"}, 1},
        // Edge values overflow to infinity and NaN: counted, nothing covered.
        CoverageCase{"huge", {{-1e30f, -1e30f, 1e30f, -1e30f, 0, 1e30f}}, 1,
                     {"........", "........", "........", "........", "........", "........"}, 1},
        CoverageCase{"nan_vertex", {{kNaN, 1, 5, 1, 1, 5}}, 1,
                     {"........", "........", "........", "........", "........", "........"}, 0},
        CoverageCase{"infinite_vertex", {{-kInf, 1, 5, 1, 1, 5}}, 1,
                     {"........", "........", "........", "........", "........", "........"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The six viewport words are x, y, width, height and the depth range as float bits. Vertices
// already on screen are not moved by the viewport, but it still limits which pixels they may
// touch: {2, 1, 3, 2} leaves columns 2 to 4 of rows 1 and 2.
TEST(Rasteriser, ScreenVerticesAreClippedToTheViewportRectangle) {
    struct Case {
        const char* name;
        std::uint32_t words[6];
        std::vector<std::string> rows;
    };
    // The depth range travels in the same integer array as the rectangle, so 0 and 1 go in as bit
    // patterns.
    const std::uint32_t zero = float_bits(0.0f), one = float_bits(1.0f);
    const Case cases[] = {
        {"inside", {2, 1, 3, 2, zero, one},
         {"........", "..111...", "..111...", "........", "........", "........"}},
        {"wider_than_the_target", {5, 4, 0xFFFFFFF0u, 0xFFFFFFF0u, zero, one},
         {"........", "........", "........", "........", ".....111", ".....111"}},
        {"starting_beyond_32_bits", {0xFFFFFF00u, 0, 0xFFFFFFFFu, 6, zero, one},
         {"........", "........", "........", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        SoftDrawDevice d(8, 6);
        count_coverage(d);
        d.set_viewport(c.words);
        d.screen_space(true);
        // The square reaches well past the target on all sides, so whatever edge shows in the rows
        // comes from the viewport or the target and not from the polygon.
        const Vertex v[4] = {vertex(-10, -10), vertex(20, -10), vertex(20, 20), vertex(-10, 20)};
        // Four vertices in one call make one polygon. A seam inside it that was drawn twice would
        // show as a 2 in the rows.
        d.raster(v, 4);
        EXPECT_EQ(stencil_rows(d), c.rows) << c.name;
    }
}

// Leaves screen_space off, so the positions go through the full path of clipping, division and
// viewport mapping. No viewport is set, and the default one spans the target: clip x = 0 lands on
// column (0 + 1) / 2 * 8 = 4.
TEST(Rasteriser, ClipSpaceMapsThroughTheViewport) {
    SoftDrawDevice d(8, 6);
    count_coverage(d);
    // Clip x -1..1 to columns 0..8, y 1..-1 to rows 0..6; the right half
    // of the target.
    d.triangle(vertex(0, 1), vertex(1, 1), vertex(1, -1));
    // Shares the diagonal from (0, 1) to (1, -1) with the triangle before it. The expected rows
    // hold nothing but ones in the right half, so the mapping must leave the shared edge identical
    // for both.
    d.triangle(vertex(0, 1), vertex(1, -1), vertex(0, -1));
    EXPECT_EQ(stencil_rows(d),
              (std::vector<std::string>{"....1111", "....1111", "....1111", "....1111", "....1111", "....1111"}));
}

// Only a lies behind the plane z = 0. The edges a-b and c-a run from z = -1 to 1 and are cut at
// their middle, which turns the triangle into four vertices: the cut on a-b, then b, c, and the
// cut on c-a. The order matters, because it keeps the winding that culling later depends on.
TEST(Clipping, NearPlaneCutsAtZeroAndInterpolatesEveryField) {
    Vertex a = coloured(vertex(0, 0, -1, 1), 0, 0, 0, 0);
    Vertex b = coloured(vertex(1, 0, 1, 1), 1, 1, 1, 1);
    Vertex c = coloured(vertex(0, 1, 1, 1), 1, 1, 1, 1);
    soft::ClippedPolygon p;
    soft::clip_triangle(a, b, c, p);
    // Stops the test here on a wrong count, as the loop below reads four entries of p.v.
    ASSERT_EQ(p.count, 4u);
    const float expected[4][3] = {{0.5f, 0, 0}, {1, 0, 1}, {0, 1, 1}, {0, 0.5f, 0}};  // x, y, z
    for (std::size_t i = 0; i < 4; ++i) {
        // Exact comparison is sound here: the cuts sit at one half, and every value involved is
        // represented exactly in a float.
        EXPECT_EQ(p.v[i].position[0], expected[i][0]) << i;
        EXPECT_EQ(p.v[i].position[1], expected[i][1]) << i;
        EXPECT_EQ(p.v[i].position[2], expected[i][2]) << i;
    }
    // Diffuse goes from 0 at a to 1 at b and c, so both cuts must carry 0.5. One cut is checked on
    // red and the other on alpha, to show that the colour is interpolated along with the position.
    EXPECT_EQ(p.v[0].diffuse[0], 0.5f);
    EXPECT_EQ(p.v[3].diffuse[3], 0.5f);
}

// Each triangle must vanish for a reason of its own: all z below 0, all z above w, every w zero,
// or a single w of 1e-7. The last one shows that one vertex with too small a w drops the whole
// triangle, even though its other two vertices are in view.
TEST(Clipping, WhatDrawsNothing) {
    struct Case {
        const char* name;
        Vertex a, b, c;
    };
    const Case cases[] = {
        {"behind_near", vertex(0, 0, -1), vertex(1, 0, -0.5f), vertex(0, 1, -2)},
        {"beyond_far", vertex(0, 0, 2), vertex(1, 0, 3), vertex(0, 1, 1.5f)},
        {"reciprocal_w_zero", vertex(0, 0, 0, 0), vertex(1, 0, 0, 0), vertex(0, 1, 0, 0)},
        {"one_w_below_limit", vertex(0, 0, 0, 1e-7f), vertex(1, 0, 0.5f), vertex(0, 1, 0.5f)},
    };
    for (const Case& c : cases) {
        soft::ClippedPolygon p;
        soft::clip_triangle(c.a, c.b, c.c, p);
        EXPECT_EQ(p.count, 0u) << c.name;
        // The same triangle again through the device, to show that an empty clip result reaches
        // neither the triangle counter nor the stencil.
        SoftDrawDevice d(8, 6);
        count_coverage(d);
        d.triangle(c.a, c.b, c.c);
        EXPECT_EQ(d.triangles(), 0u) << c.name;
        EXPECT_EQ(d.debug_stencil_nonzero(), 0u) << c.name;
    }
}

// Takes both shapes a near cut can give. The first triangle has one vertex behind the plane and
// becomes a quad, the second has two behind and stays a triangle. Clip x = 0 maps to column 4, so
// together they must fill columns 4 to 7 exactly once.
TEST(Rasteriser, CrossingTheNearPlaneDrawsOnlyTheFrontPart) {
    SoftDrawDevice d(8, 6);
    count_coverage(d);
    // The left column of vertices is behind the camera; the cut runs
    // where z reaches 0, halfway to the right ones, at clip x = 0.
    d.triangle(vertex(-1, 1, -1), vertex(1, 1, 1), vertex(1, -1, 1));
    d.triangle(vertex(-1, 1, -1), vertex(1, -1, 1), vertex(-1, -1, -1));
    EXPECT_EQ(stencil_rows(d),
              (std::vector<std::string>{"....1111", "....1111", "....1111", "....1111", "....1111", "....1111"}));
}

// For vertices given on screen the fourth position value is 1/w, not w. Colour is weighted by it,
// while depth is interpolated straight across the screen.
TEST(Rasteriser, PerspectiveAttributesAndLinearDepth) {
    SoftDrawDevice d(4, 1);
    d.set_render_state(22, 1);
    // Comparison 8 passes for any depth, so the interpolated value is stored whatever the buffer
    // held before.
    d.set_render_state(23, 8);
    d.screen_space(true);
    // Red 0 at x = 0 (1/w = 1) to red 1 at x = 4 (1/w = 3); depth 0 to 1.
    const Vertex v[3] = {coloured(vertex(0, -1, 0, 1), 0, 0, 0, 1), coloured(vertex(4, -1, 1, 3), 1, 0, 0, 1),
                         coloured(vertex(0, 3, 0, 1), 0, 0, 0, 1)};
    // At the pixel checked below, red is 1.5 / 2 = 0.75, and 0.75 * 255 = 191.25 gives 191; plain
    // screen interpolation would give 0.5 and so 128. Depth takes only the middle weight, 1/2 * 1
    // = 0.5.
    d.raster(v, 3);
    // At x = 2, y = 0: weights (1/4, 1/2, 1/4); red = 1.5 / (0.25 + 1.5 + 0.25).
    EXPECT_EQ(d.colour_buffer()[2 * 4], 191);
    EXPECT_EQ(d.depth_buffer()[2], 0.5f);
}

// Attributes are the weighted sum divided by s. A coordinate of 0.5 at
// every vertex is exactly half of s at every pixel, so its quotient is 0.5
// everywhere and always samples texel 1 of a two-texel row; the product
// with 1 / s falls just below 0.5 at some pixels and samples texel 0.
TEST(Rasteriser, AttributesAreDividedBySNotMultipliedByItsReciprocal) {
    SoftDrawDevice d(16, 16);
    d.set_render_state(22, 1);
    d.set_render_state(7, 0);
    d.screen_space(true);
    const std::uint32_t tex = d.create_texture(2, 1, 1, 0, 21, 0);
    ASSERT_NE(tex, 0u);
    const std::uint32_t surface = d.get_surface_level(tex, 0);
    std::uint32_t pitch = 0;
    auto* texels = static_cast<std::uint8_t*>(d.lock_rect(surface, pitch));
    ASSERT_NE(texels, nullptr);
    // Texture memory is ordered B, G, R, A, whereas the colour buffer read back below starts with
    // red. The red texel therefore has its 255 in the third byte here and in the first byte there.
    const std::uint8_t row[8] = {0, 0, 0, 255, 0, 0, 255, 255};  // B G R A: black, then red
    std::memcpy(texels, row, sizeof row);
    d.unlock_rect(surface);
    d.release(surface);
    d.set_texture(0, tex);
    // Three different 1/w, so s takes many values over the triangle.
    const Vertex v[3] = {textured(vertex(0, 0, 0.5f, 1.0f), 0.5f, 0.5f), textured(vertex(16, 0, 0.5f, 3.0f), 0.5f, 0.5f),
                         textured(vertex(0, 16, 0.5f, 7.0f), 0.5f, 0.5f)};
    d.raster(v, 3);
    std::size_t covered = 0, black = 0;
    for (std::uint32_t i = 0; i < 16 * 16; ++i) {
        const std::uint8_t* px = d.colour_buffer().data() + 4 * std::size_t{i};
        // Both texels have alpha 255, so a pixel whose alpha is still 0 was never drawn and must
        // not count as black.
        if (px[3] == 0) continue;  // not drawn
        ++covered;
        if (px[0] != 255) ++black;
    }
    // Keeps the next check from passing on an empty draw. The triangle covers the pixels with x +
    // y below 16, which is 16 + 15 + ... + 1 = 136.
    EXPECT_GT(covered, 100u);
    EXPECT_EQ(black, 0u) << "of " << covered << " pixels";
}

// The steps after shading, on one pixel.
struct StepCase {
    // One pixel's inputs, the states that differ from the device defaults, and what must be left
    // in each of the three buffers. The "before" values are what the target holds when the shaded
    // colour arrives, so a rejected pixel is expected to show them again, apart from the stencil.
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> states;
    float r, g, b, a;
    std::uint8_t stencil_before;
    float depth, depth_before;
    std::array<std::uint8_t, 4> colour_before;
    soft::PixelOutcome outcome;
    std::array<std::uint8_t, 4> colour_after;
    std::uint8_t stencil_after;
    float depth_after;
};

class PixelSteps : public ::testing::TestWithParam<StepCase> {};

// Calls the per-pixel steps directly on three local values, with no triangle involved. The device
// serves only to supply default render states for pixel_rules.
TEST_P(PixelSteps, Outcome) {
    const StepCase& c = GetParam();
    SoftDrawDevice d(1, 1);
    // Depth testing is off unless the case asks for it. This must precede the loop, so that a
    // case's own {7, 1} wins.
    d.set_render_state(7, 0);
    for (auto [state, value] : c.states) d.set_render_state(state, value);
    const soft::PixelRules rules = soft::pixel_rules(d.render_states());
    std::array<std::uint8_t, 4> colour = c.colour_before;
    float depth = c.depth_before;
    std::uint8_t stencil = c.stencil_before;
    const soft::PixelTarget target{colour.data(), &depth, &stencil};
    // The fixed arguments are eye depth 2, vertex fog 0.5 and pixel index 0. The fog cases are
    // worked out from the first two.
    EXPECT_EQ(soft::pixel_steps(rules, {c.r, c.g, c.b, c.a}, c.depth, 2.0f, 0.5f, target, 0), c.outcome);
    EXPECT_EQ(colour, c.colour_after);
    // Checked for rejected pixels too, because a failed stencil or depth test may still write the
    // stencil.
    EXPECT_EQ(stencil, c.stencil_after);
    EXPECT_EQ(depth, c.depth_after);
}

using Outcome = soft::PixelOutcome;
// Four different bytes, so that a swapped or wrongly masked channel cannot go unnoticed.
constexpr std::array<std::uint8_t, 4> kGrey{10, 20, 30, 40};

INSTANTIATE_TEST_SUITE_P(
    Rasteriser, PixelSteps,
    ::testing::Values(
        StepCase{"plain", {}, 1, 0.5f, 0, 1, 0, 0.5f, 1, kGrey, Outcome::written, {255, 128, 0, 255}, 0, 1},
        // Alpha 128/255 scales to 128, not above the reference 0x80.
        StepCase{"alpha_greater_128", {{15, 1}, {25, 5}, {24, 0x180}}, 1, 1, 1, 128 / 255.0f, 0, 0.5f, 1, kGrey,
                 Outcome::alpha_rejected, kGrey, 0, 1},
        StepCase{"alpha_greater_129", {{15, 1}, {25, 5}, {24, 0x180}}, 1, 1, 1, 129 / 255.0f, 0, 0.5f, 1, kGrey,
                 Outcome::written, {255, 255, 255, 129}, 0, 1},
        StepCase{"alpha_never", {{15, 1}, {25, 1}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey, Outcome::alpha_rejected, kGrey, 0,
                 1},
        StepCase{"alpha_unknown_function_passes", {{15, 1}, {25, 9}, {24, 0xFF}}, 1, 1, 1, 0, 0, 0.5f, 1, kGrey,
                 Outcome::written, {255, 255, 255, 0}, 0, 1},
        // A program's colour outside [0, 1] or NaN: every channel clamped,
        // NaN as 0, alpha included.
        StepCase{"colour_clamped_nan_zero", {}, kNaN, 1.5f, -2, kNaN, 0, 0.5f, 1, kGrey, Outcome::written,
                 {0, 255, 0, 0}, 0, 1},
        StepCase{"nan_alpha_tested_as_zero", {{15, 1}, {25, 3}, {24, 0}}, 1, 1, 1, kNaN, 0, 0.5f, 1, kGrey,
                 Outcome::written, {255, 255, 255, 0}, 0, 1},
        StepCase{"alpha_over_one_blends_as_one", {{27, 1}, {19, 5}, {20, 6}}, 0.5f, 0, 0, 1.5f, 0, 0.5f, 1, kGrey,
                 Outcome::written, {128, 0, 0, 255}, 0, 1},
        StepCase{"stencil_equal_passes", {{52, 1}, {56, 3}, {57, 1}, {58, 0xFF}, {53, 6}, {55, 7}}, 1, 1, 1, 1, 1,
                 0.5f, 1, kGrey, Outcome::written, {255, 255, 255, 255}, 2, 1},
        StepCase{"stencil_equal_fails", {{52, 1}, {56, 3}, {57, 1}, {58, 0xFF}, {53, 6}, {55, 7}}, 1, 1, 1, 1, 0,
                 0.5f, 1, kGrey, Outcome::stencil_rejected, kGrey, 0xFF, 1},
        StepCase{"stencil_write_mask", {{52, 1}, {56, 8}, {55, 2}, {59, 0x0F}}, 1, 1, 1, 1, 0xAB, 0.5f, 1, kGrey,
                 Outcome::written, {255, 255, 255, 255}, 0xA0, 1},
        StepCase{"stencil_increment_saturates", {{52, 1}, {56, 8}, {55, 4}}, 1, 1, 1, 1, 0xFF, 0.5f, 1, kGrey,
                 Outcome::written, {255, 255, 255, 255}, 0xFF, 1},
        StepCase{"stencil_decrement_wraps", {{52, 1}, {56, 8}, {55, 8}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey,
                 Outcome::written, {255, 255, 255, 255}, 0xFF, 1},
        StepCase{"stencil_replace_low_byte", {{52, 1}, {56, 8}, {55, 3}, {57, 0x1C3}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey,
                 Outcome::written, {255, 255, 255, 255}, 0xC3, 1},
        // Depth at exactly 1.0 against a cleared 1.0.
        StepCase{"depth_less_equal_at_one", {{7, 1}, {23, 4}, {14, 1}}, 1, 1, 1, 1, 0, 1.0f, 1, kGrey,
                 Outcome::written, {255, 255, 255, 255}, 0, 1},
        StepCase{"depth_less_at_one", {{7, 1}, {23, 2}, {14, 1}, {52, 1}, {56, 8}, {54, 7}, {55, 2}}, 1, 1, 1, 1, 5,
                 1.0f, 1, kGrey, Outcome::depth_rejected, kGrey, 6, 1},
        StepCase{"depth_write_off_keeps_depth", {{7, 1}, {23, 8}, {14, 0}}, 1, 1, 1, 1, 0, 0.25f, 1, kGrey,
                 Outcome::written, {255, 255, 255, 255}, 0, 1},
        StepCase{"depth_bias_and_clamp", {{7, 1}, {23, 8}, {14, 1}, {195, float_bits(0.75f)}}, 1, 1, 1, 1, 0, 0.5f, 0,
                 kGrey, Outcome::written, {255, 255, 255, 255}, 0, 1},
        StepCase{"depth_nan_stored_as_zero", {{7, 1}, {23, 8}, {14, 1}}, 1, 1, 1, 1, 0, kNaN, 1, kGrey,
                 Outcome::written, {255, 255, 255, 255}, 0, 0},
        StepCase{"write_mask_alpha_only", {{168, 8}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey, Outcome::written,
                 {10, 20, 30, 255}, 0, 1},
        // Fog: eye depth 2, vertex fog 0.5, fog colour blue.
        StepCase{"fog_vertex", {{28, 1}, {34, 0x0000FF}, {35, 0}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey, Outcome::written,
                 {128, 128, 255, 255}, 0, 1},
        StepCase{"fog_linear", {{28, 1}, {34, 0x0000FF}, {35, 3}, {36, float_bits(1)}, {37, float_bits(5)}}, 1, 1, 1,
                 1, 0, 0.5f, 1, kGrey, Outcome::written, {191, 191, 255, 255}, 0, 1},
        StepCase{"fog_linear_start_equals_end_before", {{28, 1}, {34, 0x0000FF}, {35, 3}, {36, float_bits(3)},
                 {37, float_bits(3)}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey, Outcome::written, {255, 255, 255, 255}, 0, 1},
        StepCase{"fog_linear_start_equals_end_at", {{28, 1}, {34, 0x0000FF}, {35, 3}, {36, float_bits(2)},
                 {37, float_bits(2)}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey, Outcome::written, {0, 0, 255, 255}, 0, 1},
        StepCase{"fog_exp", {{28, 1}, {34, 0x0000FF}, {35, 1}, {38, float_bits(0.5f)}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey,
                 Outcome::written, {94, 94, 255, 255}, 0, 1},
        StepCase{"fog_exp2", {{28, 1}, {34, 0x0000FF}, {35, 2}, {38, float_bits(0.25f)}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey,
                 Outcome::written, {199, 199, 255, 255}, 0, 1},
        // Blending over (10, 20, 30, 40).
        StepCase{"blend_source_alpha", {{27, 1}, {19, 5}, {20, 6}}, 1, 1, 1, 0.25f, 0, 0.5f, 1, kGrey,
                 Outcome::written, {71, 79, 86, 46}, 0, 1},
        StepCase{"blend_reverse_subtract", {{27, 1}, {19, 2}, {20, 2}, {171, 3}}, 0.02f, 0.5f, 0, 0, 0, 0.5f, 1,
                 kGrey, Outcome::written, {5, 0, 30, 40}, 0, 1},
        StepCase{"blend_max_ignores_factors", {{27, 1}, {19, 1}, {20, 1}, {171, 5}}, 0.02f, 0.5f, 0, 0, 0, 0.5f, 1,
                 kGrey, Outcome::written, {10, 128, 30, 40}, 0, 1},
        StepCase{"blend_saturate_factor", {{27, 1}, {19, 11}, {20, 1}}, 1, 1, 1, 1, 0, 0.5f, 1, kGrey,
                 Outcome::written, {215, 215, 215, 255}, 0, 1},
        StepCase{"blend_unknown_factor_is_one", {{27, 1}, {19, 99}, {20, 99}}, 0.25f, 0, 0, 0, 0, 0.5f, 1, kGrey,
                 Outcome::written, {74, 20, 30, 40}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Shading is counted before the depth test, so a pixel that is then rejected counts in both
// totals. The counters run on from draw to draw and are not reset between them.
TEST(Rasteriser, DepthRejectionsAreCounted) {
    SoftDrawDevice d(4, 4);
    d.set_render_state(22, 1);
    // Comparison 2 is strictly less. The quad lies at depth 1, the same as the untouched buffer,
    // so all 16 pixels fail.
    d.set_render_state(23, 2);
    d.screen_space(true);
    const Vertex v[4] = {vertex(0, 0, 1), vertex(4, 0, 1), vertex(4, 4, 1), vertex(0, 4, 1)};
    d.raster(v, 4);
    EXPECT_EQ(d.debug_shaded(), 16u);
    EXPECT_EQ(d.depth_rejected(), 16u);
    EXPECT_EQ(d.debug_colour_sum(), 0u);
    // With less-or-equal the same quad passes everywhere: the rejections stay at 16 while the
    // shaded count goes from 16 to 32.
    d.set_render_state(23, 4);
    d.raster(v, 4);
    EXPECT_EQ(d.depth_rejected(), 16u);
    EXPECT_EQ(d.debug_shaded(), 32u);
}

// Issue value 2 starts the count and 1 ends it, so both draws have to sit between the two calls.
// The left half gives 2 * 4 = 8 pixels; the second draw fails there, 0.75 against 0.5, and adds
// the 8 on the right, which makes 16.
TEST(Rasteriser, ActiveQueriesCountPixelsPastStencilAndDepth) {
    SoftDrawDevice d(4, 4);
    d.set_render_state(22, 1);
    d.set_render_state(23, 4);
    d.screen_space(true);
    const std::uint32_t q = d.create_occlusion_query();
    const std::uint32_t idle = d.create_occlusion_query();
    d.query_issue(q, 2);
    // Left half at depth 0.5, then the whole target at 0.75: only the right
    // half of the second passes.
    const Vertex left[4] = {vertex(0, 0, 0.5f), vertex(2, 0, 0.5f), vertex(2, 4, 0.5f), vertex(0, 4, 0.5f)};
    const Vertex all[4] = {vertex(0, 0, 0.75f), vertex(4, 0, 0.75f), vertex(4, 4, 0.75f), vertex(0, 4, 0.75f)};
    d.raster(left, 4);
    d.raster(all, 4);
    d.query_issue(q, 1);
    std::uint32_t value = 0;
    EXPECT_EQ(d.query_get_data(q, value), 0u);
    EXPECT_EQ(value, 16u);
    // The variable still holds 16 from the first query, so reading 0 shows that a query never
    // issued really reports zero.
    EXPECT_EQ(d.query_get_data(idle, value), 0u);
    EXPECT_EQ(value, 0u);
}

// A draw whose colour, depth or stencil array holds less than the target
// (one byte or value short is enough) is refused whole, triangles and
// segments alike: none of its pixels is shaded, not even those the arrays
// would hold.
TEST(Rasteriser, ADrawIsRefusedWhenAnArrayFallsShortOfTheTarget) {
    struct Case {
        const char* name;
        std::size_t colour_short, depth_short, stencil_short;
        bool draws;
    };
    const Case cases[] = {
        {"arrays_exactly_the_target", 0, 0, 0, true},
        {"colour_a_byte_short", 1, 0, 0, false},
        {"depth_a_value_short", 0, 1, 0, false},
        {"stencil_a_byte_short", 0, 0, 1, false},
    };
    for (const bool segment : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (segment ? " segment" : " triangle");
            SoftDrawDevice d(4, 2);
            d.set_render_state(22, 1);
            // With depth testing off the draw would not need the depth values, yet a short depth
            // array must still refuse it.
            d.set_render_state(7, 0);
            d.screen_space(true);
            // A 4 x 2 target needs 8 pixels: 32 colour bytes, 8 depth values and 8 stencil bytes.
            // Shrinking the arrays leaves their first entries in place, so the colour check below
            // can always read index 0.
            d.colour().resize(4 * 8 - c.colour_short);
            d.depth().resize(8 - c.depth_short);
            d.stencil().resize(8 - c.stencil_short);
            // Each covers pixel (0, 0) alone, which every array still holds.
            if (segment) {
                // The segment's last pixel, (1, 1), is not drawn, which leaves (0, 0) as the only
                // one.
                d.raster_segment(vertex(0, 0), vertex(1, 1));
            } else {
                // The long edge runs along x + y = 0.5, so of all pixel centres on the target only
                // (0, 0) lies inside.
                const Vertex v[3] = {vertex(-0.5f, -0.5f), vertex(1, -0.5f), vertex(-0.5f, 1)};
                d.raster(v, 3);
            }
            EXPECT_EQ(d.debug_shaded(), c.draws ? 1u : 0u) << name;
            // Segments are shaded but do not add to the triangle count, so this stays 0 for them
            // even when they draw.
            EXPECT_EQ(d.triangles(), c.draws && !segment ? 1u : 0u) << name;
            EXPECT_EQ(d.colour()[0], c.draws ? 255 : 0) << name;
        }
    }
}

// A polygon needs three vertices; none at all reads nothing.
TEST(Rasteriser, APolygonOfFewerThanThreeVerticesOrOfNoneDrawsNothing) {
    const Vertex v[3] = {vertex(-0.5f, -0.5f), vertex(1, -0.5f), vertex(-0.5f, 1)};
    struct Case {
        const char* name;
        const Vertex* vertices;
        std::size_t count;
        std::uint64_t shaded;
    };
    // The last case claims three vertices with a null pointer, so the count alone cannot decide
    // whether the array may be read. The full triangle covers one pixel, which is why a single
    // number serves as both the shaded and the triangle count.
    const Case cases[] = {{"three", v, 3, 1}, {"two", v, 2, 0}, {"none_given", nullptr, 3, 0}};
    for (const Case& c : cases) {
        SoftDrawDevice d(4, 2);
        d.set_render_state(22, 1);
        d.screen_space(true);
        d.raster(c.vertices, c.count);
        EXPECT_EQ(d.debug_shaded(), c.shaded) << c.name;
        EXPECT_EQ(d.triangles(), c.shaded) << c.name;
    }
}

}  // namespace

namespace {

// The incoming value is the first argument and the stored one the second, so code 2 passes when
// the new value is smaller. Codes outside 1 to 8, here 0 and 99, pass in all three positions just
// as 8 does.
TEST(Rasteriser, ComparisonCodes) {
    // Each code against a value below, equal to and above the stored one.
    struct Case {
        std::uint32_t code;
        bool below, equal, above;
    };
    const Case cases[] = {{1, false, false, false}, {2, true, false, false}, {3, false, true, false},
                          {4, true, true, false},   {5, false, false, true}, {6, true, false, true},
                          {7, false, true, true},   {8, true, true, true},   {0, true, true, true},
                          {99, true, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(soft::compare(c.code, 0.25f, 0.5f), c.below) << c.code;
        EXPECT_EQ(soft::compare(c.code, 0.5f, 0.5f), c.equal) << c.code;
        EXPECT_EQ(soft::compare(c.code, 0.75f, 0.5f), c.above) << c.code;
    }
}

// The three bytes separate operations that agree on most inputs. Codes 4 and 7 both turn 5 into 6,
// but at 255 the first stays and the second wraps to 0; codes 5 and 8 differ in the same way at 0.
TEST(Rasteriser, StencilOperationCodes) {
    // On the bytes 0, 5 and 255 with reference 0x1C3.
    struct Case {
        std::uint32_t op;
        std::uint8_t zero, five, full;
    };
    // The reference is wider than a byte, so replacing (code 3) stores its low byte, 0xC3. Code 6
    // inverts the bits, 5 becoming 250, and the unlisted codes 0 and 9 keep the byte as code 1
    // does.
    const Case cases[] = {{1, 0, 5, 255},     {2, 0, 0, 0},       {3, 0xC3, 0xC3, 0xC3}, {4, 1, 6, 255},
                          {5, 0, 4, 254},     {6, 255, 250, 0},   {7, 1, 6, 0},          {8, 255, 4, 254},
                          {0, 0, 5, 255},     {9, 0, 5, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(soft::stencil_operation(c.op, 0, 0x1C3), c.zero) << c.op;
        EXPECT_EQ(soft::stencil_operation(c.op, 5, 0x1C3), c.five) << c.op;
        EXPECT_EQ(soft::stencil_operation(c.op, 255, 0x1C3), c.full) << c.op;
    }
}

}  // namespace

namespace {

// Source (0.25, 0.75, 1, 0.25) over the stored bytes (40, 100, 200, 160).
struct BlendCase {
    // These go into states 19, 20 and 171 in this order.
    std::uint32_t source, destination, operation;
    std::array<std::uint8_t, 4> expected;
};

class BlendCodes : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendCodes, Result) {
    const BlendCase& c = GetParam();
    SoftDrawDevice d(1, 1);
    // No depth test may reject the pixel, as the outcome that pixel_steps returns is not looked at
    // here.
    d.set_render_state(7, 0);
    d.set_render_state(27, 1);
    d.set_render_state(19, c.source);
    d.set_render_state(20, c.destination);
    d.set_render_state(171, c.operation);
    // The stored alpha, 160 / 255 or about 0.63, differs from the source alpha of 0.25, so a
    // factor that reads the wrong one of the two gives another result.
    std::array<std::uint8_t, 4> colour{40, 100, 200, 160};
    float depth = 1;
    std::uint8_t stencil = 0;
    const soft::PixelTarget target{colour.data(), &depth, &stencil};
    soft::pixel_steps(soft::pixel_rules(d.render_states()), {0.25f, 0.75f, 1.0f, 0.25f}, 0.5f, 1, 1, target, 0);
    EXPECT_EQ(colour, c.expected);
}

// Factor 1 is zero and 2 is one, which isolates the other side of the sum. For red, source 0.25 is
// 63.75 on the byte scale: factor 5 gives 63.75 * 0.25, hence 16, and adding the stored 40 with
// both factors one gives 103.75, hence 104. Operation 2 gives 63.75 - 40, hence 24, and 3 the
// reverse, held at 0. Factor 11 uses the smaller of source alpha and one minus stored alpha for
// colour, but one for alpha. Unknown factors count as one and unknown operations as addition.
INSTANTIATE_TEST_SUITE_P(
    Rasteriser, BlendCodes,
    ::testing::Values(
        // Source factors, destination zero.
        BlendCase{1, 1, 1, {0, 0, 0, 0}}, BlendCase{2, 1, 1, {64, 191, 255, 64}},
        BlendCase{3, 1, 1, {16, 143, 255, 16}}, BlendCase{4, 1, 1, {48, 48, 0, 48}},
        BlendCase{5, 1, 1, {16, 48, 64, 16}}, BlendCase{6, 1, 1, {48, 143, 191, 48}},
        BlendCase{7, 1, 1, {40, 120, 160, 40}}, BlendCase{8, 1, 1, {24, 71, 95, 24}},
        BlendCase{9, 1, 1, {10, 75, 200, 40}}, BlendCase{10, 1, 1, {54, 116, 55, 24}},
        BlendCase{11, 1, 1, {16, 48, 64, 64}}, BlendCase{99, 1, 1, {64, 191, 255, 64}},
        // Destination factors, source zero.
        BlendCase{1, 2, 1, {40, 100, 200, 160}}, BlendCase{1, 3, 1, {10, 75, 200, 40}},
        BlendCase{1, 4, 1, {30, 25, 0, 120}}, BlendCase{1, 5, 1, {10, 25, 50, 40}},
        BlendCase{1, 6, 1, {30, 75, 150, 120}}, BlendCase{1, 7, 1, {25, 63, 125, 100}},
        BlendCase{1, 8, 1, {15, 37, 75, 60}}, BlendCase{1, 9, 1, {6, 39, 157, 100}},
        BlendCase{1, 10, 1, {34, 61, 43, 60}}, BlendCase{1, 11, 1, {10, 25, 50, 160}},
        BlendCase{1, 99, 1, {40, 100, 200, 160}},
        // Operations with both factors one; min and max ignore the factors.
        BlendCase{2, 2, 1, {104, 255, 255, 224}}, BlendCase{2, 2, 2, {24, 91, 55, 0}},
        BlendCase{2, 2, 3, {0, 0, 0, 96}}, BlendCase{1, 1, 4, {40, 100, 200, 64}},
        BlendCase{1, 1, 5, {64, 191, 255, 160}}, BlendCase{2, 2, 9, {104, 255, 255, 224}}));

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
