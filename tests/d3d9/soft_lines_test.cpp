// Segments one pixel wide: which pixels each covers, their clipping and the
// values they carry.
#include "soft_raster_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::test_soft_raster;

struct LineCase {
    const char* name;
    bool clip_space;
    Vertex a, b;
    std::vector<std::pair<int, int>> pixels;  // each covered once
};

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, Pixels) {
    const LineCase& c = GetParam();
    SoftDrawDevice d(8, 6);
    count_coverage(d);
    if (c.clip_space) {
        d.segment(c.a, c.b);
    } else {
        d.screen_space(true);
        d.raster_segment(c.a, c.b);
    }
    std::vector<std::string> expected(6, std::string(8, '.'));
    for (auto [x, y] : c.pixels) expected[y][x] = '1';
    EXPECT_EQ(stencil_rows(d), expected);
    EXPECT_EQ(d.triangles(), 0u);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Segments, Lines,
    ::testing::Values(
        LineCase{"x_major", false, vertex(0.5f, 1), vertex(5.5f, 3), {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}}},
        LineCase{"y_major", false, vertex(2, 0), vertex(3, 4), {{2, 0}, {2, 1}, {3, 2}, {3, 3}}},
        LineCase{"diagonal", false, vertex(0, 0), vertex(4, 4), {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"reversed", false, vertex(4, 4), vertex(0, 0), {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"reversed_x_major", false, vertex(5.5f, 3), vertex(0.5f, 1), {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}}},
        LineCase{"zero_length", false, vertex(2, 2), vertex(2, 2), {}},
        LineCase{"beyond_the_target", false, vertex(-1e30f, 2), vertex(1e30f, 2),
                 {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
        LineCase{"minor_axis_outside", false, vertex(0, -3), vertex(7, -2), {}},
        LineCase{"nan_end", false, vertex(kNaN, 2), vertex(4, 2), {}},
        // Clip space on 8 x 6: x -1..1 to columns 0..8, y 1..-1 to rows 0..6.
        LineCase{"clip_space", true, vertex(-0.5f, 0), vertex(0.5f, 0), {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        // The end behind the camera moves to z = 0, halfway.
        LineCase{"crossing_near_plane", true, vertex(-0.5f, 0, -1), vertex(0.5f, 0, 1), {{4, 3}, {5, 3}}},
        LineCase{"wholly_behind", true, vertex(-0.5f, 0, -1), vertex(0.5f, 0, -0.5f), {}},
        LineCase{"beyond_far", true, vertex(-0.5f, 0, 2), vertex(0.5f, 0, 1.5f), {}},
        LineCase{"reciprocal_w_zero", true, vertex(0, 0, 0.5f), vertex(0.5f, 0, 0, 0), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Segments, PerspectiveColourAndLinearDepth) {
    SoftDrawDevice d(4, 1);
    d.set_render_state(23, 8);
    d.screen_space(true);
    // Red 0 at 1/w = 1 to red 1 at 1/w = 3: halfway the weights are 1/2 and
    // 3/2, so red is 3/4; depth halfway is 1/2.
    d.raster_segment(coloured(vertex(0, 0, 0, 1), 0, 0, 0, 1), coloured(vertex(4, 0, 1, 3), 1, 0, 0, 1));
    EXPECT_EQ(d.colour_buffer()[2 * 4], 191);
    EXPECT_EQ(d.depth_buffer()[2], 0.5f);
    EXPECT_EQ(d.depth_buffer()[0], 0.0f);
    EXPECT_EQ(d.debug_shaded(), 4u);
}

TEST(Segments, TakeThePerPixelStepsOfTriangles) {
    SoftDrawDevice d(8, 1);
    d.screen_space(true);
    d.set_render_state(23, 2);  // less
    d.set_render_state(22, 3);  // culling does not apply to segments
    d.depth()[3] = 0.25f;
    d.raster_segment(vertex(0, 0, 0.5f), vertex(8, 0, 0.5f));
    EXPECT_EQ(d.depth_rejected(), 1u);
    EXPECT_EQ(d.colour_buffer()[3 * 4], 0);
    EXPECT_EQ(d.colour_buffer()[4 * 4], 255);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
