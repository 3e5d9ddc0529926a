// Plane and spline heights of a course polygon. The hex goldens were worked
// out with exact rational arithmetic, rounding every step to single as the
// routines' order of operations says; a change of grouping or a fused step
// changes their bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "vehicle/course_surface.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

std::vector<std::uint8_t> vertex_bytes(const CourseQuad& q) {
    std::vector<std::uint8_t> out(48);
    std::memcpy(out.data(), q.data(), 48);
    return out;
}

float quad_plane(const CourseQuad& q, float x, float z) {
    auto b = vertex_bytes(q);
    return course_quad_plane_y(Bytes(b.data(), b.size()), x, z);
}

float triangle_plane(const CourseQuad& q, float x, float z) {
    auto b = vertex_bytes(q);
    return course_triangle_plane_y(Bytes(b.data(), 36), x, z);
}

const CourseQuad kFlat2 = {{{0, 2, 0}, {4, 2, 0}, {4, 2, 4}, {0, 2, 4}}};
const CourseQuad kUp = {{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}};

TEST(CourseSpline, PlaneHeights) {
    // y = 1 + 0.5 x + 0.25 z through all four corners.
    const CourseQuad tilted = {{{0, 1, 0}, {2, 2, 0}, {2, 2.5f, 2}, {0, 1.5f, 2}}};
    // V3 sits above the diagonal V0-V2: the triangle V0, V2, V3 is vertical.
    const CourseQuad folded = {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0.5f, 5, 0.5f}}};
    struct Case {
        const CourseQuad* quad;
        float x, z, quad_y, triangle_y;
    };
    const Case cases[] = {
        {&kFlat2, 1.0f, 3.0f, 2.0f, 2.0f},
        {&kFlat2, 3.5f, 0.5f, 2.0f, 2.0f},
        {&tilted, 1.5f, 0.5f, 1.875f, 1.875f},  // split value < 0: triangle V0, V2, V3 (same plane)
        {&tilted, 0.5f, 1.5f, 1.625f, 1.625f},  // split value > 0: triangle V0, V1, V2
        {&folded, 0.5f, 0.5f, 0.0f, 0.0f},      // on the diagonal: triangle V0, V1, V2
        {&folded, 0.25f, 0.75f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quad_plane(*c.quad, c.x, c.z), c.quad_y) << c.x << ", " << c.z;
        EXPECT_EQ(triangle_plane(*c.quad, c.x, c.z), c.triangle_y) << c.x << ", " << c.z;
    }
    // Where the split value is negative the vertical triangle V0, V2, V3
    // gives no number, unguarded, as the game has it.
    EXPECT_FALSE(std::isfinite(quad_plane(folded, 0.75f, 0.25f)));
    std::vector<std::uint8_t> shorter(35);
    EXPECT_THROW(course_triangle_plane_y(Bytes(shorter.data(), shorter.size()), 0, 0), std::out_of_range);
}

TEST(CourseSpline, SplineHeightGoldens) {
    const float r = 0.99503719f, q = 0.099503719f, h = 0.70710677f;
    const CourseQuad square = {{{0, 0, 0}, {1, 0, 0}, {1, 0.4f, 1}, {0, 0.2f, 1}}};
    const CourseQuad slope = {{{-6, 0.4f, -12}, {-2, 0.4f, -12}, {-2, 0, -8}, {-6, 0, -8}}};
    const CourseQuad slope_n = {{{0, r, q}, {0, r, q}, {0, r, q}, {0, r, q}}};
    const CourseQuad trapezoid = {{{0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {0, 1, 1}}};
    const CourseQuad parallelogram = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}};
    const CourseQuad y_is_z_n = {{{0, h, -h}, {0, h, -h}, {0, h, -h}, {0, h, -h}}};
    // A parallelogram whose cross direction is as long in x as in z at every
    // row, under bent normals, so that the two sides' curves differ and the
    // axis the row is measured along shows in the last bit.
    const CourseQuad tie = {{{0, 0, 0}, {1, 1, 1}, {1.375f, 1.5f, 2}, {0.375f, 0.5f, 1}}};
    const CourseQuad tie_n = {{{0.6f, 0.8f, 0}, {0, 0.8f, 0.6f}, {-0.6f, 0.8f, 0}, {0, 0.6f, -0.8f}}};
    struct Case {
        const char* what;
        const CourseQuad* v;
        const CourseQuad* n;
        float x, z;
        std::uint32_t height;
    };
    const Case cases[] = {
        {"flat at 2", &kFlat2, &kUp, 1.3f, 0.7f, 0x40000000},
        {"flat at 2, centre", &kFlat2, &kUp, 2.0f, 2.0f, 0x40000000},
        {"square, t = 0.25, s = 0.5", &square, &kUp, 0.5f, 0.25f, 0x3D400000},
        {"1 in 10 slope", &slope, &slope_n, -4.0f, -10.0f, 0x3E4CCCCD},
        {"1 in 10 slope, near the front", &slope, &slope_n, -5.5f, -11.7f, 0x3EBD70A4},
        {"1 in 10 slope, near the back", &slope, &slope_n, -2.1f, -8.3f, 0x3CF5C27E},
        {"quadratic path, 1.0005 clamps to 1", &trapezoid, &y_is_z_n, 0.5f, 1.0005f, 0x3F800000},
        {"quadratic path, 1.002 falls back to 0.5", &trapezoid, &y_is_z_n, 0.5f, 1.002f, 0x3EFFFFFE},
        {"quadratic path inside", &trapezoid, &y_is_z_n, 0.5f, 0.5f, 0x3EFFFFFE},
        {"linear path, t = 0.25", &parallelogram, &y_is_z_n, 0.5f, 0.25f, 0x3E7FFFFF},
        {"linear path, 1.0005 clamps to 1", &parallelogram, &y_is_z_n, 0.5f, 1.0005f, 0x3F800000},
        {"linear path, 1.002 still clamps", &parallelogram, &y_is_z_n, 0.5f, 1.002f, 0x3F800000},
        {"linear path, 1.02 falls back", &parallelogram, &y_is_z_n, 0.5f, 1.02f, 0x3EFFFFFF},
        // The linear root's bounds themselves give the centre; the floats
        // next to them inside are clamped.
        {"linear path, 1.01 falls back", &parallelogram, &y_is_z_n, 0.5f, 1.01f, 0x3EFFFFFF},
        {"linear path, below 1.01 clamps to 1", &parallelogram, &y_is_z_n, 0.5f, 0x1.028f5ap+0f, 0x3F800000},
        {"linear path, -0.01 falls back", &parallelogram, &y_is_z_n, 0.5f, -0.01f, 0x3EFFFFFF},
        {"linear path, above -0.01 clamps to 0", &parallelogram, &y_is_z_n, 0.5f, -0x1.47ae12p-7f, 0x00000000},
        // |dx| = |dz|: the row is measured along z (along x it would be
        // 0x3F39E776).
        {"linear path, a tie measured along z", &tie, &tie_n, 0x1.a2c2cep-1f, 0x1.d3d366p-1f, 0x3F39E779},
    };
    for (const Case& c : cases) {
        const float y = calc_y_pos_spl(c.x, c.z, *c.v, *c.n, CourseSplineNeighbors{}, CourseSplineTuning{});
        EXPECT_EQ(bits(y), c.height) << c.what << ": " << y;
    }
}

TEST(CourseSpline, EdgePointGroupings) {
    // Each component pairs two terms that cancel with two that survive only
    // in the game's grouping.
    const HermiteBasis h{0.5f, 0.25f, 2.0f, 1.0f};
    const CourseQuad v = {
        {{0.5f, -2e8f, 6e7f}, {-200000016.0f, 2e8f, -1e8f}, {16.0f, -4e8f, 2e8f}, {4e8f, 4e8f, -1.2e8f}}};
    CourseTangents t{};
    t[4] = {0.75f, 0.75f, 0.625f};
    t[5] = {-1e8f, 0.25f, 0.125f};
    t[6] = {5e7f, 0.75f, 0.875f};
    t[7] = {0.0f, 0.25f, 0.375f};
    CourseVec3 pl, pr;
    hermite_edge_points(h, v, t, pl, pr);
    struct Case {
        const char* what;
        float value;
        std::uint32_t golden;
    };
    const Case cases[] = {
        {"PL.x", pl.x, 0x3E800000}, {"PL.y", pl.y, 0x3FE00000}, {"PL.z", pl.z, 0x3FB00000},
        {"PR.x", pr.x, 0xC1000000}, {"PR.y", pr.y, 0x3FE00000}, {"PR.z", pr.z, 0x40080000},
    };
    for (const Case& c : cases) EXPECT_EQ(bits(c.value), c.golden) << c.what << " = " << c.value;
}

TEST(CourseSpline, PatchWeightIsNotClamped) {
    // y = x; the edge tangents run straight along z.
    const CourseQuad v = {{{0, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 0, 1}}};
    CourseTangents t{};
    for (int i = 4; i < 8; ++i) t[i] = {0, 0, 1};
    struct Case {
        float x, y;
    };
    // Beyond either edge the height runs on along the line through the edge
    // points.
    const Case cases[] = {{0.25f, 0.25f}, {2.0f, 2.0f}, {-1.0f, -1.0f}};
    for (const Case& c : cases) {
        CourseVec3 out;
        solve_hermite(out, {c.x, 0, 0.5f}, 1.0f, 0.5f, v, t);
        EXPECT_EQ(out.y, c.y) << c.x;
        EXPECT_EQ(out.z, 0.5f) << c.x;
    }
}

// The flat line from the left edge point to the right one, run along x or
// along z: a direction shorter than 2^-23 on both axes leaves the left
// point, one of 2^-23 on either axis is followed, and a NaN direction on
// either axis is not too short: it carries into the point.
TEST(CourseSpline, PatchLineTooShortOrNaN) {
    struct Case {
        const char* what;
        float a;     // the right edge's bent tangent component, 8 times the line
        float want;  // out.y
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"no line", 0.0f, 0.0f},
        {"a line of 2^-24", 0x1p-21f, 0.0f},
        {"a line of 2^-23", 0x1p-20f, 0.5f},
        {"a NaN line", nan, nan},
    };
    // Edges along z (the line along x), and the same turned (edges along x,
    // the line along z); the right edge 1 above the left one.
    const CourseQuad along_z = {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}};
    const CourseQuad along_x = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}};
    for (const Case& c : cases) {
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (turned ? ", the line along z" : ", the line along x"));
            CourseTangents t{};
            for (int i = 4; i < 8; ++i) t[i] = turned ? CourseVec3{1, 0, 0} : CourseVec3{0, 0, 1};
            (turned ? t[6].z : t[6].x) = c.a;
            const CourseVec3 point = turned ? CourseVec3{0.5f, 0, 0x1p-24f} : CourseVec3{0x1p-24f, 0, 0.5f};
            CourseVec3 out;
            solve_hermite(out, point, 1.0f, 0.5f, turned ? along_x : along_z, t);
            if (std::isnan(c.want)) {
                EXPECT_TRUE(std::isnan(out.y)) << out.y;
            } else {
                EXPECT_EQ(out.y, c.want);
            }
        }
    }
}

TEST(CourseSpline, CarryVariable) {
    struct Case {
        float t;
        std::array<float, 3> k;
        float u;
    };
    const Case cases[] = {
        {0.3f, {0.0f, 0.5f, 0.5f}, 0.3f},       // a3 = 0: the linear fraction itself
        {0.25f, {1.0f, -1.5f, 1.0f}, 0.5f},     // inflection at 0.5 and t the curve's value there
        {0.3f, {1.0f, 0.0f, 1.0f}, 0.3f},       // inflection at 0: no search
        {0.3f, {-0.1f, 0.6f, 0.5f}, 0.3f},      // inflection at 2: no search
    };
    for (const Case& c : cases) EXPECT_EQ(calc_carry_variable(c.t, c.k), c.u) << c.t;
    // A curve with its inflection inside: u lands where the curve reaches t.
    const std::array<float, 3> k{1.0f, -1.2f, 1.2f};  // inflection at 0.4
    const float u = calc_carry_variable(0.7f, k);
    EXPECT_NEAR(k[0] * u * u * u + k[1] * u * u + k[2] * u, 0.7f, 1e-6f);
    EXPECT_NE(u, 0.7f);
}

TEST(CourseSpline, NeighbourTangentsAndAnUnsetOne) {
    // V0 and V1 coincide: with no left neighbour the across candidate A0 is
    // V1 - V0, of length 0.
    const CourseQuad wedge = {{{0, 0, 0}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
    const CourseQuad back = {{{0, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}}};
    const CourseQuad forward = {{{0, 0, -1}, {0, 0, -1}, {0, 0, 0}, {0, 0, 0}}};
    CourseTangents t{};
    t[0] = {9, 9, 9};
    CourseSplineNeighbors both{&back, &forward, nullptr, nullptr};
    const std::uint8_t mask = calc_hermite_tangent2(t, wedge, both, CourseSplineTuning{});
    EXPECT_EQ(mask & 1, 0);
    EXPECT_EQ(t[0].x, 9.0f);  // a refused tangent is left as it was
    // The patch over it takes that tangent as zero: the height of the patch
    // solved with the record the neighbours leave over a cleared one.
    CourseTangents cleared{};
    calc_hermite_tangent2(cleared, wedge, both, CourseSplineTuning{});
    EXPECT_EQ(cleared[0].x, 0.0f);
    CourseVec3 patch;
    solve_hermite(patch, {0.3f, 0.0f, 0.7f}, 0.25f, 0.5f, wedge, cleared);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(calc_hermite2({0.3f, 0.0f, 0.7f}, 0.25f, 0.5f, wedge, kUp, both, CourseSplineTuning{})),
              std::bit_cast<std::uint32_t>(patch.y));
    EXPECT_NO_THROW(calc_y_pos_spl(0.3f, 0.7f, wedge, kUp, both, CourseSplineTuning{}));
    CourseSplineNeighbors no_forward{&back, nullptr, nullptr, nullptr};
    EXPECT_TRUE(std::isfinite(calc_y_pos_spl(0.3f, 0.7f, wedge, kUp, no_forward, CourseSplineTuning{})));

    // A full set: along tangents take the edge length, across tangents the
    // front and back widths, each scaled by the tuning.
    const CourseQuad cell = {{{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}}};
    const CourseQuad behind = {{{0, 0, 3}, {2, 0, 3}, {2, 0, 6}, {0, 0, 6}}};
    const CourseQuad ahead = {{{0, 0, -3}, {2, 0, -3}, {2, 0, 0}, {0, 0, 0}}};
    CourseTangents full{};
    EXPECT_EQ(calc_hermite_tangent2(full, cell, {&behind, &ahead, nullptr, nullptr}, CourseSplineTuning{0.5f, 2.0f}),
              0xFF);
    EXPECT_EQ(full[0].x, 1.0f);   // |V0 - V1| x 0.5 along +x
    EXPECT_EQ(full[4].z, 6.0f);   // |V0 - V3| x 2 along +z
    EXPECT_EQ(full[7].z, 6.0f);
}

TEST(CourseSpline, NormalTangentsBendTheChord) {
    CourseVec3 tp, tq;
    // Level ends: the chord itself; a tilted end bends it into its plane at
    // the same horizontal length.
    calc_normal_to_delta({0, 0, 0}, {0, 0, 4}, {0, 1, 0}, {0, 0.6f, -0.8f}, 1.0f, tp, tq);
    EXPECT_EQ(tp.x, 0.0f);
    EXPECT_EQ(tp.z, 4.0f);
    EXPECT_NEAR(tq.y, 3.2f, 1e-5f);
    EXPECT_NEAR(std::sqrt(tq.y * tq.y + tq.z * tq.z), 4.0f, 1e-5f);
    // A zero chord: zero tangents, not NaN.
    calc_normal_to_delta({1, 0, 1}, {1, 5, 1}, {0, 1, 0}, {0, 1, 0}, 1.0f, tp, tq);
    EXPECT_EQ(tp.z, 0.0f);
    EXPECT_FALSE(std::isnan(tq.y));
}

TEST(CourseSpline, DistanceTwins) {
    struct Case {
        CourseVec3 a, b;
        double x87;
        float plain;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {{3, 0, 0}, {0, 0, 4}, 5.0, 5.0f},
        {{1, 2, 3}, {1, 2, 3}, 0.0, 0.0f},
        // Beyond the single range the extended value lives on; narrowed it
        // is infinite.
        {{3e38f, 0, 0}, {-3e38f, 0, 0}, 6e38, inf},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(course_vec3_distance_x87(c.a, c.b).value, c.x87, c.x87 * 1e-7);
        EXPECT_EQ(course_vec3_distance(c.a, c.b), c.plain);
    }
    EXPECT_EQ(course_vec3_length_squared({1, 2, 2}), 9.0f);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
