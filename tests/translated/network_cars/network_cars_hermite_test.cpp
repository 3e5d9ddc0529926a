// The network-car set's curved road patch: the edge tangents from normals
// and from the neighbours' directions, the normalised edge cubic and its
// parameter, the patch point, the patch height and the spline height of a
// polygon, each beside its native twin on the same bytes.
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <stdexcept>

#include "bridge/x87.h"
#include "network_cars_course_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kPoly = kNcData + 0x100, kNormals = kNcData + 0x140, kTangents = kNcData + 0x180;
constexpr std::uint32_t kCubic = kNcData + 0x200, kPoint = kNcData + 0x210, kOut = kNcData + 0x220;
constexpr std::uint32_t kNeighbours = kNcData + 0x300;  // four polygon records, 64 bytes apart
using driving::CourseQuad;
using driving::CourseVec3;
using V3 = std::array<std::uint32_t, 3>;

V3 vb(const CourseVec3& v) { return {nc_bits(v.x), nc_bits(v.y), nc_bits(v.z)}; }
class NetworkCarsHermiteTest : public NetworkCarsCourseTest {
protected:
    void put_polygon(std::uint32_t at, const CourseQuad& q) {
        for (std::uint32_t i = 0; i < 4; ++i) put_vec(at + 12 * i, q[i].x, q[i].y, q[i].z);
    }
    CourseVec3 vec(std::uint32_t a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    driving::CourseTangents tangents() const {
        driving::CourseTangents t;
        for (std::uint32_t i = 0; i < 8; ++i) t[i] = vec(kTangents + 12 * i);
        return t;
    }
    float xmm(const TranslatedFixture::Result& r) const { return r.xmm0; }
};

// A bent quad: V0 V1 along x, V3 V2 one step further in z, the far corner
// raised; with tilted normals.
const CourseQuad kBent = {{{0, 0, 0}, {10, 1, 0}, {10, 3, 8}, {0, 1, 8}}};
const CourseQuad kTilted = {{{0.1f, 0.99f, 0}, {0, 0.98f, 0.2f}, {-0.1f, 0.97f, 0.1f}, {0, 1, 0}}};

TEST_F(NetworkCarsHermiteTest, EdgeTangentsFromNormals) {
    struct Case {
        CourseVec3 a, b, na, nb;
        float s;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {3, 5, 4}, {0, 1, 0}, {0, 1, 0}, 0.5f},
        {{1, 0, 1}, {1, 7, 1}, {0, 1, 0}, {0, 1, 0}, 2.0f},  // vertical: zero tangents
        {{0, 0, 0}, {5, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f},  // a normal along the perpendicular
        {{-2, 1, 3}, {4, 0.5f, -1}, {0.1f, 0.9f, 0.2f}, {-0.3f, 0.8f, 0.1f}, 0.75f},
        {{0, 0, 0}, {5, 2, 0}, {0, 1, 0}, {0, 0, 1}, 1.0f},  // x of a zero product: +0
        // A raw tangent whose squared length passes the float range, stored
        // as infinity: the scale is 0.
        {{0, 0, 0}, {-1e17f, 0, 0}, {1000, 1, 0}, {0, 1, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        put_vec(kNcData, c.a.x, c.a.y, c.a.z);
        put_vec(kNcData + 12, c.b.x, c.b.y, c.b.z);
        put_vec(kNcData + 24, c.na.x, c.na.y, c.na.z);
        put_vec(kNcData + 36, c.nb.x, c.nb.y, c.nb.z);
        // The two tangents and the word after them patterned, so a zero
        // tangent and a write past them show.
        for (std::uint32_t o = 0; o < 28; o += 4) f.put32(kOut + o, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(0x494B90, {kNcData, kNcData + 12, kNcData + 24, kNcData + 36, nc_bits(c.s), kOut, kOut + 12});
        EXPECT_EQ(r.fpu_top, 0u);
        CourseVec3 ta, tb;
        driving::calc_normal_to_delta(c.a, c.b, c.na, c.nb, c.s, ta, tb);
        // The two tangents alone: the corners and normals are only read.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .f32(kOut, ta.x).f32(kOut + 4, ta.y).f32(kOut + 8, ta.z)
                                   .f32(kOut + 12, tb.x).f32(kOut + 16, tb.y).f32(kOut + 20, tb.z)));
    }
    // A vertical edge: both tangents +0 in every component.
    put_vec(kNcData, 1, 0, 1), put_vec(kNcData + 12, 1, 7, 1);
    leaf(0x494B90, {kNcData, kNcData + 12, kNcData + 24, kNcData + 36, nc_bits(2.0f), kOut, kOut + 12});
    EXPECT_EQ(vec_bits(kOut), (V3{0, 0, 0}));
    // The first case by hand: (1.5, -0.0, 2) at both ends.
    put_vec(kNcData, 0, 0, 0), put_vec(kNcData + 12, 3, 5, 4);
    put_vec(kNcData + 24, 0, 1, 0), put_vec(kNcData + 36, 0, 1, 0);
    leaf(0x494B90, {kNcData, kNcData + 12, kNcData + 24, kNcData + 36, nc_bits(0.5f), kOut, kOut + 12});
    EXPECT_EQ(vec_bits(kOut), (V3{nc_bits(1.5f), 0x80000000u, nc_bits(2.0f)}));
}

TEST_F(NetworkCarsHermiteTest, TangentRecordFromNormalsMatchesItsTwin) {
    put_polygon(kPoly, kBent);
    put_polygon(kNormals, kTilted);
    const auto r = leaf(0x495340, {kTangents, kPoly, kNormals});
    EXPECT_EQ(r.fpu_top, 0u);
    driving::CourseTangents want{};
    driving::calc_hermite_tangent(want, kBent, kTilted, tuning());
    const driving::CourseTangents got = tangents();
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(vb(got[i]), vb(want[i])) << i;
    // The v edges of this quad run along z: dx is 0 and x is +0.
    EXPECT_EQ(nc_bits(got[4].x), 0u);
}

// The neighbour path reaches the directions through the neighbours outside
// the set, with the two direction records, the polygon and the four
// neighbours; a refusal there ends the call with nothing written.
TEST_F(NetworkCarsHermiteTest, TangentRecordFromTheNeighbours) {
    put_polygon(kPoly, kBent);
    std::array<CourseQuad, 4> around;
    for (std::uint32_t i = 0; i < 4; ++i) {
        around[i] = kBent;
        for (auto& v : around[i]) v.x += 10.0f * static_cast<float>(i + 1), v.y += 0.5f;
        put_polygon(kNeighbours + 64 * i, around[i]);
    }
    const driving::CourseSplineNeighbors links{&around[0], &around[1], &around[2], &around[3]};
    const std::vector<std::uint32_t> args = {kTangents, kPoly, kNeighbours, kNeighbours + 64, kNeighbours + 128, kNeighbours + 192};
    leaf(0x4951D0, args);
    driving::CourseTangents want{};
    driving::calc_hermite_tangent2(want, kBent, links, tuning());
    const driving::CourseTangents got = tangents();
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(vb(got[i]), vb(want[i])) << i;

    // The directions alone, with each neighbour in turn missing (its corner
    // then the polygon's own).
    constexpr std::uint32_t kAcross = kNcData + 0x500, kAlong = kNcData + 0x540;
    for (std::uint32_t missing = 0; missing < 5; ++missing) {
        SCOPED_TRACE(missing);
        std::array<const CourseQuad*, 4> p = {&around[0], &around[1], &around[2], &around[3]};
        std::vector<std::uint32_t> at = {kNeighbours, kNeighbours + 64, kNeighbours + 128, kNeighbours + 192};
        if (missing < 4) p[missing] = nullptr, at[missing] = 0;
        leaf(0x494A70, {kAcross, kAlong, kPoly, at[0], at[1], at[2], at[3]});
        std::array<CourseVec3, 4> du, dv;
        driving::calc_hermite_direction_vector2(du, dv, kBent, {p[0], p[1], p[2], p[3]});
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(vec_bits(kAcross + 12 * k), vb(du[k])) << k;
            EXPECT_EQ(vec_bits(kAlong + 12 * k), vb(dv[k])) << k;
        }
    }
}

TEST_F(NetworkCarsHermiteTest, EdgeCubicAndItsParameter) {
    struct Edge {
        CourseVec3 s, e, ts, te;
    };
    for (const Edge& c : std::vector<Edge>{{{0, 0, 0}, {2, 0, 1}, {2, 0, 1}, {2, 0, 1}},
                                          {{1, 0, 1}, {1.5f, 2, 9}, {0.5f, 1, 6}, {-0.5f, 0, 9}},
                                          {{0, 0, 0}, {0, 0, 0}, {1, 0, 1}, {1, 0, 1}}}) {
        put_vec(kNcData, c.s.x, c.s.y, c.s.z), put_vec(kNcData + 12, c.e.x, c.e.y, c.e.z);
        put_vec(kNcData + 24, c.ts.x, c.ts.y, c.ts.z), put_vec(kNcData + 36, c.te.x, c.te.y, c.te.z);
        f.registers.edi = kNcData + 24;
        f.registers.esi = kNcData + 36;
        const auto r = leaf(0x494E20, {kCubic}, kNcData, kNcData + 12);
        EXPECT_EQ(r.fpu_top, 0u);
        const auto want = driving::calc_hermite_coefficients(c.s, c.e, c.ts, c.te);
        EXPECT_EQ(vec_bits(kCubic), (V3{nc_bits(want[0]), nc_bits(want[1]), nc_bits(want[2])}));
    }
    f.registers.edi = 0xD1D1D1D1, f.registers.esi = 0x51515151;
    // The straight edge of the first case: w(t) = t.
    put_vec(kNcData, 0, 0, 0), put_vec(kNcData + 12, 2, 0, 1), put_vec(kNcData + 24, 2, 0, 1);
    f.registers.edi = kNcData + 24, f.registers.esi = kNcData + 24;
    leaf(0x494E20, {kCubic}, kNcData, kNcData + 12);
    EXPECT_EQ(vec_bits(kCubic), (V3{0, 0, nc_bits(1.0f)}));
    f.registers.edi = 0xD1D1D1D1, f.registers.esi = 0x51515151;

    struct Solve {
        float c3, c2, c1, x, want;
    };
    for (const Solve& c : std::vector<Solve>{{0, 5, -2, 0.3f, 0.3f},
                                            {1, 0, 0, 0.4f, 0.4f},
                                            {1, -1.5f, 1.5f, 0.5f, 0.5f},
                                            {2, -3.6f, 2.4f, 0.3f, NAN},
                                            {-1.5f, 1.2f, 1.3f, 0.8f, NAN}}) {
        put_vec(kCubic, c.c3, c.c2, c.c1);
        f.xmm0 = c.x;
        const auto r = leaf(0x494D30, {}, 0, kCubic);
        const float twin = driving::calc_carry_variable(c.x, {c.c3, c.c2, c.c1});
        EXPECT_EQ(nc_bits(r.xmm0), nc_bits(twin)) << c.c3;
        if (!std::isnan(c.want)) {
            EXPECT_EQ(r.xmm0, c.want);
        }
        EXPECT_EQ(r.edx, 0xD0D0D0D0u);
    }
}

TEST_F(NetworkCarsHermiteTest, PatchPointAndHeight) {
    // The flat unit square: both cubics w(t) = t, the point (0.25, 0, 0.5).
    const CourseQuad square = {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
    put_polygon(kPoly, square);
    for (std::uint32_t i = 4; i < 8; ++i) put_vec(kTangents + 12 * i, 0, 0, 1);
    put_vec(kPoint, 0.25f, 7.0f, 0.5f);
    auto r = leaf(0x494EE0, {kOut, kPoint, nc_bits(0.25f), nc_bits(0.5f), kPoly, kTangents});
    EXPECT_EQ(r.fpu_top, 0u);
    EXPECT_EQ(vec_bits(kOut), (V3{nc_bits(0.25f), 0, nc_bits(0.5f)}));

    // A line from the left edge point to the right one shorter than 2^-23,
    // of 2^-23, and NaN, along x and along z, beside the native solve: a NaN
    // line is not too short.
    const CourseQuad along_z = {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}};
    const CourseQuad along_x = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}};
    for (const float a : {0x1p-21f, 0x1p-20f, std::numeric_limits<float>::quiet_NaN()}) {
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(std::to_string(a) + (turned ? " along z" : " along x"));
            driving::CourseTangents t{};
            for (std::uint32_t i = 4; i < 8; ++i) {
                t[i] = turned ? CourseVec3{1, 0, 0} : CourseVec3{0, 0, 1};
                if (i == 6) (turned ? t[i].z : t[i].x) = a;
                put_vec(kTangents + 12 * i, t[i].x, t[i].y, t[i].z);
            }
            const CourseQuad& q = turned ? along_x : along_z;
            put_polygon(kPoly, q);
            const CourseVec3 point = turned ? CourseVec3{0.5f, 0, 0x1p-24f} : CourseVec3{0x1p-24f, 0, 0.5f};
            put_vec(kPoint, point.x, point.y, point.z);
            leaf(0x494EE0, {kOut, kPoint, nc_bits(1.0f), nc_bits(0.5f), kPoly, kTangents});
            CourseVec3 want;
            driving::solve_hermite(want, point, 1.0f, 0.5f, q, t);
            EXPECT_EQ(vec_bits(kOut), vb(want));
            EXPECT_EQ(std::isnan(want.y), std::isnan(a));
        }
    }

    // The bent quad with its normals' tangents, beside the native solve, and
    // a point beyond the far edge (s above 1).
    put_polygon(kPoly, kBent);
    put_polygon(kNormals, kTilted);
    leaf(0x495340, {kTangents, kPoly, kNormals});
    for (const auto& [x, z, u, v] : std::vector<std::array<float, 4>>{{3, 2, 0.3f, 0.25f}, {14, 7, 1.0f, 0.9f}}) {
        put_vec(kPoint, x, 0.0f, z);
        leaf(0x494EE0, {kOut, kPoint, nc_bits(u), nc_bits(v), kPoly, kTangents});
        CourseVec3 want;
        driving::solve_hermite(want, {x, 0.0f, z}, u, v, kBent, tangents());
        EXPECT_EQ(vec_bits(kOut), vb(want));
    }

    // The patch height: the y of that point, through either tangent path.
    put_vec(kPoint, 3, 0, 2);
    r = leaf(0x4953F0, {kPoint, nc_bits(0.3f), nc_bits(0.25f), kPoly, kNormals, 0, kNeighbours, kNeighbours, kNeighbours});
    EXPECT_EQ(r.fpu_top, 7u);
    const float height = driving::calc_hermite2({3, 0, 2}, 0.3f, 0.25f, kBent, kTilted, {}, tuning());
    EXPECT_EQ(r.st0, static_cast<double>(height));
    // Back without forward: the normals' path; both: the neighbours' path.
    put_polygon(kNeighbours, kBent);
    r = leaf(0x4953F0, {kPoint, nc_bits(0.3f), nc_bits(0.25f), kPoly, kNormals, kNeighbours, 0, kNeighbours, kNeighbours});
    EXPECT_EQ(r.st0, static_cast<double>(height));
    r = leaf(0x4953F0, {kPoint, nc_bits(0.3f), nc_bits(0.25f), kPoly, kNormals, kNeighbours, kNeighbours, 0, 0});
    const driving::CourseSplineNeighbors both{&kBent, &kBent, nullptr, nullptr};
    EXPECT_EQ(r.st0, static_cast<double>(driving::calc_hermite2({3, 0, 2}, 0.3f, 0.25f, kBent, kTilted, both, tuning())));
}

// The spline height of a polygon: its patch parameters, the centre when the
// root lies off the patch or the equation degenerates, then the patch.
TEST_F(NetworkCarsHermiteTest, SplineHeightCentreBoundsAndLinearCases) {
    put_polygon(kNormals, kTilted);
    const CourseQuad trapezoid = {{{0, 0, 0}, {10, 1, 0}, {8, 3, 8}, {2, 1, 8}}};
    struct Case {
        const char* what;
        CourseQuad q;
        float x, z;
    };
    const std::vector<Case> cases = {
        {"quadratic, inside", trapezoid, 5, 3},
        {"quadratic, far outside: the centre", trapezoid, 5, 40},
        {"parallelogram: linear, inside", kBent, 4, 6},
        {"parallelogram: linear, outside: the centre", kBent, 4, 20},
        {"degenerate: the centre", {{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}}}, 1, 1},
        // I = 0 in the quadratic case takes the root (X - I) / Q.
        {"quadratic with I = 0", {{{0, 0, -1}, {1, 1, -2}, {1, 2, 1}, {-1, 3, 2}}}, 0, 1},
        // A parallelogram with I = 0 takes the centre, here for a point off it.
        {"parallelogram with I = 0: the centre", {{{0, 0, -1}, {1, 1, -2}, {1, 2, 1}, {0, 3, 3}}}, 4, 0},
        // The linear root's bounds give the centre; the floats inside them
        // are clamped. Then a cross direction as long in x as in z.
        {"linear, at 1.01: the centre", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}}, 0.5f, 1.01f},
        {"linear, below 1.01", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}}, 0.5f, 0x1.028f5ap+0f},
        {"linear, at -0.01: the centre", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}}, 0.5f, -0.01f},
        {"linear, above -0.01", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}}, 0.5f, -0x1.47ae12p-7f},
        {"linear, a tie of the cross direction", {{{0, 0, 0}, {1, 1, 1}, {1.375f, 1.5f, 2}, {0.375f, 0.5f, 1}}},
         0x1.a2c2cep-1f, 0x1.d3d366p-1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_polygon(kPoly, c.q);
        f.registers.esi = kPoly;
        const auto r = leaf(0x43CD50, {nc_bits(c.x), nc_bits(c.z), kNormals, 0, 0, 0, 0});
        f.registers.esi = 0x51515151;
        EXPECT_EQ(r.fpu_top, 7u);
        const float want = driving::calc_y_pos_spl(c.x, c.z, c.q, kTilted, {}, tuning());
        EXPECT_EQ(nc_bits(static_cast<float>(r.st0)), nc_bits(want));
    }
    // The centre: the same height as the patch at (0.5, 0.5).
    put_polygon(kPoly, trapezoid);
    f.registers.esi = kPoly;
    const double centre = leaf(0x43CD50, {nc_bits(5.0f), nc_bits(40.0f), kNormals, 0, 0, 0, 0}).st0;
    f.registers.esi = 0x51515151;
    put_vec(kPoint, 5, 0, 40);
    EXPECT_EQ(leaf(0x4953F0, {kPoint, nc_bits(0.5f), nc_bits(0.5f), kPoly, kNormals, 0, 0, 0, 0}).st0, centre);
}

// The spline height beside its twin at coordinates of a course's size,
// where the grouping of each sum shows in the last bit: quads twelve by ten
// with their corners moved, the V0 V3 edge along z (u from the x numerator)
// or along x (u from the z numerator), and the tie of the two roots, which
// takes the second root.
class NetworkCarsSplineTest : public NetworkCarsHermiteTest {
protected:
    struct Spline {
        std::uint32_t translated, native;
    };
    Spline spline(const CourseQuad& q, float x, float z) {
        put_polygon(kPoly, q);
        f.registers.esi = kPoly;
        const auto r = leaf(0x43CD50, {nc_bits(x), nc_bits(z), kNormals, 0, 0, 0, 0});
        f.registers.esi = 0x51515151;
        return {nc_bits(static_cast<float>(r.st0)), nc_bits(driving::calc_y_pos_spl(x, z, q, kTilted, {}, tuning()))};
    }
    // A quad of the course's size from its first corner: V0 V3 along z
    // (or along x), each corner moved by its own (dx, dz).
    static CourseQuad course_quad(float x0, float z0, bool v_along_x, const std::array<std::array<float, 2>, 4>& moved,
                                  const std::array<float, 4>& y) {
        const std::array<std::array<float, 2>, 4> along_z = {{{0, 0}, {12, 0}, {12, 10}, {0, 10}}};
        const std::array<std::array<float, 2>, 4> along_x = {{{0, 0}, {0, 12}, {10, 12}, {10, 0}}};
        const auto& corner = v_along_x ? along_x : along_z;
        CourseQuad q;
        for (std::size_t i = 0; i < 4; ++i)
            q[i] = {x0 + (corner[i][0] + moved[i][0]), y[i], z0 + (corner[i][1] + moved[i][1])};
        return q;
    }
};

TEST_F(NetworkCarsSplineTest, HeightAgreesInEveryBitAtCourseCoordinates) {
    put_polygon(kNormals, kTilted);
    struct Case {
        const char* what;
        CourseQuad q;
        float x, z;
    };
    const std::vector<Case> cases = {
        {"V0 V3 along z, u over x",
         course_quad(-2360.21338f, 111.685303f, false,
                     {{{-1.13393319f, -0.18825388f}, {0.869600296f, -0.887842119f}, {1.28036165f, 0.752032757f},
                       {-0.465144157f, -0.0726985931f}}},
                     {-4.91332579f, -3.64640355f, -4.16826773f, -1.33839488f}),
         -2351.7854f, 115.062248f},
        {"V0 V3 along x, u over z",
         course_quad(1873.5542f, -2290.7717f, true, {{{-0.93f, 0.27f}, {1.18f, -0.66f}, {0.35f, 1.49f}, {-1.27f, 0.84f}}},
                     {-1.4f, -0.9f, -2.3f, -1.7f}),
         1878.2913f, -2285.0969f},
        // Roots 1 and 0 at one distance from one half: the second root, 0,
        // puts the point on the V0 V1 edge (y 0 and 1), not on V3 V2 (y 2, 3).
        {"a tie of the roots", {{{0, 0, -1}, {0, 1, -2}, {0, 2, 0}, {-1, 3, 0}}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Spline s = spline(c.q, c.x, c.z);
        EXPECT_EQ(s.native, s.translated);
    }
    // The tie's height is the one at v = 0: the patch between V0 and V1.
    const Spline tie = spline(cases[2].q, 0, 0);
    put_vec(kPoint, 0, 0, 0);
    EXPECT_EQ(nc_bits(static_cast<float>(leaf(0x4953F0, {kPoint, nc_bits(0.0f), nc_bits(0.0f), kPoly, kNormals, 0, 0, 0, 0}).st0)),
              tie.translated);
}

// Two thousand quads of a course's size, either way round, at random
// corners, heights and points inside: every native height has the
// translation's bits.
TEST_F(NetworkCarsSplineTest, TwoThousandRandomQuadsAgreeInEveryBit) {
    put_polygon(kNormals, kTilted);
    std::mt19937 random(225);
    // A float in [lo, hi) from the generator's top 24 bits, the same on any
    // library.
    const auto draw = [&random](float lo, float hi) {
        return lo + (hi - lo) * (static_cast<float>(random() >> 8) * 0x1p-24f);
    };
    int differ = 0;
    std::string first;
    for (int n = 0; n < 2000; ++n) {
        std::array<std::array<float, 2>, 4> moved;
        std::array<float, 4> y;
        for (std::size_t i = 0; i < 4; ++i) moved[i] = {draw(-1.5f, 1.5f), draw(-1.5f, 1.5f)}, y[i] = draw(-5, 5);
        const float x0 = draw(-3000, 3000), z0 = draw(-3000, 3000);
        const CourseQuad q = course_quad(x0, z0, n % 2 == 1, moved, y);
        const float u = draw(0, 1), v = draw(0, 1);
        const float x = (q[0].x + (q[3].x - q[0].x) * v) + ((q[1].x + (q[2].x - q[1].x) * v) - (q[0].x + (q[3].x - q[0].x) * v)) * u;
        const float z = (q[0].z + (q[3].z - q[0].z) * v) + ((q[1].z + (q[2].z - q[1].z) * v) - (q[0].z + (q[3].z - q[0].z) * v)) * u;
        const Spline s = spline(q, x, z);
        if (s.native == s.translated) continue;
        if (differ++ == 0) first = "quad " + std::to_string(n);
    }
    EXPECT_EQ(differ, 0) << "first: " << first;
}

// Inputs the differential target found, as found: a patch whose sizes lie
// near the float range's bottom, where each stored step of the game's
// vector routines shows in the last bits, and degenerate corners that leave
// a tangent of the neighbours' path unset (zero in both).
TEST_F(NetworkCarsSplineTest, FoundPatchesAgreeInEveryBit) {
    struct Found {
        const char* what;
        std::uint32_t x86, given;
        float x, z, u, v;
        std::array<float, 12> polygon, normals;
        std::array<std::array<float, 12>, 4> around;
    };
    const std::vector<Found> found = {
        {"the spline height of a patch some 1e-38 across, the foot stored as the game stores it", 0x43CD50, 0u, 0x1.01p-133f, 0x1.ep-146f, 0x1.36p+10f, -0x1.b1p+9f,
         {0x1.333334p-2f, 0x1.333334p-1f, 0x1.3498p+10f, 0x1.4p+1f, -0x1.b3ap+9f, 0x1.37ap+10f, 0x1.8p+1f, -0x1.b36p+9f, 0x1.3778p-126f, 0, 0, 0},
         {0x1.1p-135f, 0x1.00811p-63f, 0x1.c457p-133f, 0x1.1144p-127f, 0x1.02p-127f, 0x1.88ae9p-126f, 0x1.12753p-127f, 0x1.01p-127f, 0x1.88b3ap-126f, 0x1.127b4p-127f, 0x1.5ep-134f, -0x1p-31f},
         {{{-0x1.00008p-63f, -0x1.00007ep-79f, -0x1.8p-142f, 0x1.f8p-144f, -0x1p-63f, -0x1.00008p+17f, 0x1.000084p+17f, 0x1.020286p-125f, 0x1.028p-135f, 0x1.0b2p-135f, 0x1.02869p-125f, 0x1.01f002p-125f}, {0x1.020202p-125f, 0x1.360002p+10f, -0x1.b1p+9f, 0x1.333334p-2f, 0x1.333334p-1f, 0x1.3498p+10f, -0x1.4p-33f, 0, 0x1.02cp-127f, 0x1.fdp-128f, 0x1.813p-126f, 0x1.fcp-128f}, {-0x1.008p+33f, 0x1.0188b2p+33f, 0x1.128p-135f, -0x1.0080cp-31f, 0x1.0188b2p-7f, 0x1.128p-135f, -0x1.00813p+45f, -0x1.018948p-15f, 0x1.1278p-135f, 0x1.0081p+17f, 0x1.0188aep+25f, 0x1.128p-135f}, {0, 0x1.02p-125f, 0x1.ep-138f, -0x1p-73f, 0x1.000088p+50f, -0x1.333588p-76f, 0x1.33347cp-76f, -0x1.98007ep-75f, 0x1.000088p-63f, 0x1.a0008p+52f, -0x1.a00188p-72f, 0x1.000088p+1f}}}},
        {"the tangents through two side neighbours, a length in the subnormal range passed as a float", 0x4951D0, 12u, 0x1.008p-127f, 0x1.88b3ap-126f, 0x1.126f4p-127f, 0x1.01p-127f,
         {0x1.88b36p-126f, 0x1.126efp-127f, 0x1.022p-127f, 0x1.88ae4p-126f, 0x1.1268ep-127f, 0x1.018p-127f, -0x1.88ae9p+28f, -0x1.7b9998p-55f, 0x1.fbeb8p-128f, 0, 0x1p+17f, -0x1.7ef5c2p+27f},
         {-0x1.7c9998p+27f, -0x1.7b9998p+90f, -0x1.7ef0a2p+27f, 0x1.ee666p-128f, 0, 0x1.99p-3f, -0x1.99999ap-4f, 0x1.f0a3d8p-1f, 0x1.99999ap-4f, 0, 0x1p+0f, 0},
         {{{0x1.3798p+10f, 0x1.8p+1f, -0x1.b3ap+9f, 0x1.3aap+10f, 0x1.cp+1f, -0x1.b36p+9f, 0x1.3a78p+10f, 0x1.3p+2f, -0x1.ae4p+9f, 0x1.377p+10f, 0x1p+2f, -0x1.ae9p+9f}, {0x1.3a98p+10f, 0x1.8p+1f, -0x1.b3ap+9f, 0x1.3dap+10f, 0x1.cp+1f, -0x1.b36p+9f, 0x1.3d78p+10f, 0x1.3p+2f, -0x1.ae4p+9f, 0x1.3a7p+10f, 0x1p+2f, -0x1.ae9p+9f}, {0x1.3d98p+10f, 0x1.8p+1f, -0x1.b3ap+9f, 0x1.40ap+10f, 0x1.cp+1f, -0x1.b36p+9f, 0x1.4078p+10f, 0x1.3p+2f, -0x1.ae4p+9f, 0x1.3d7p+10f, 0x1p+2f, -0x1.ae9p+9f}, {0x1.4098p+10f, 0x1.8p+1f, -0x1.b3ap+9f, 0x1.43ap+10f, 0x1.cp+1f, -0x1.b36p+9f, 0x1.4378p+10f, 0x1.3p+2f, -0x1.ae4p+9f, 0x1.407p+10f, 0x1p+2f, -0x1.ae9p+9f}}}},
        {"the spline height with every neighbour, a tangent left unset: zero", 0x43CD50, 15u, 0x1.fffep-134f, 0, 0, 0,
         {0, 0x1.1268p-127f, 0x1.0081p-127f, 0x1.88b3ap-126f, 0x1.126f4p-127f, 0x1.01p-127f, 0x1.88b36p-126f, 0x1.126efp-127f, 0x1.022p-127f, 0x1.88ae4p-126f, 0x1.377p+10f, 0x1p+2f},
         {-0x1.ae9p+9f, 0x1.3a98p+10f, 0x1.8p+1f, -0x1.b3ap+9f, 0x1.3dap+10f, 0x1.cp+1f, -0x1.b36p+9f, 0x1.3d78p+10f, 0x1.3p+2f, -0x1.ae4p+9f, 0x1.3a72p+10f, 0},
         {{{0, 0, 0, 0, 0, 0x1p+2f, -0x1.ae9p+9f, 0x1.3d98p+10f, 0x1.8p+51f, -0x1.01a08p+9f, 0x1.40ap+10f, 0x1.cp+1f}, {-0x1.b36p+9f, 0x1.4078p+10f, 0x1.3p+2f, -0x1.ae4p+9f, 0x1.3d7p+10f, 0x1p+2f, -0x1.ae9p+9f, 0x1.4098p+10f, 0x1.8p+1f, -0x1.b3ap+9f, 0x1.43ap+10f, 0x1.cp+1f}, {-0x1.b36p+9f, 0x1.4378p+10f, 0x1.3p+2f, -0x1.ae4p+9f, 0x1.407p+10f, 0x1p+2f, -0x1.ae9p+9f, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
    };
    const auto quad = [](const std::array<float, 12>& w) {
        CourseQuad q;
        for (std::size_t i = 0; i < 4; ++i) q[i] = {w[3 * i], w[3 * i + 1], w[3 * i + 2]};
        return q;
    };
    for (const Found& c : found) {
        SCOPED_TRACE(c.what);
        const CourseQuad q = quad(c.polygon), n = quad(c.normals);
        std::array<CourseQuad, 4> around;
        std::vector<std::uint32_t> at(4, 0);
        for (std::uint32_t i = 0; i < 4; ++i) {
            around[i] = quad(c.around[i]);
            put_polygon(kNeighbours + 64 * i, around[i]);
            if ((c.given >> i & 1) != 0) at[i] = kNeighbours + 64 * i;
        }
        const driving::CourseSplineNeighbors links{at[0] ? &around[0] : nullptr, at[1] ? &around[1] : nullptr,
                                                   at[2] ? &around[2] : nullptr, at[3] ? &around[3] : nullptr};
        put_polygon(kPoly, q);
        put_polygon(kNormals, n);
        if (c.x86 == 0x43CD50) {
            f.registers.esi = kPoly;
            const auto r = leaf(0x43CD50, {nc_bits(c.x), nc_bits(c.z), kNormals, at[0], at[1], at[2], at[3]});
            f.registers.esi = 0x51515151;
            EXPECT_EQ(nc_bits(static_cast<float>(r.st0)), nc_bits(driving::calc_y_pos_spl(c.x, c.z, q, n, links, tuning())));
        } else {
            // Tangents the path leaves unwritten keep what the record held.
            driving::CourseTangents want;
            for (std::uint32_t i = 0; i < 8; ++i) {
                want[i] = {static_cast<float>(i), -1.0f, 0.5f};
                put_vec(kTangents + 12 * i, want[i].x, want[i].y, want[i].z);
            }
            leaf(0x4951D0, {kTangents, kPoly, at[0], at[1], at[2], at[3]});
            driving::calc_hermite_tangent2(want, q, links, tuning());
            const driving::CourseTangents got = tangents();
            for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(vb(got[i]), vb(want[i])) << i;
        }
    }
}

}  // namespace
}  // namespace velora::test
