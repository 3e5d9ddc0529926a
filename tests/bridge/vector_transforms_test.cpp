#include "bridge/course_probe.h"

#include "tests/bridge/matrix_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace velora::driving;
using namespace vlr_test;

namespace {

// The four matrix transforms, each with its reference.
struct Transform {
    const char* name;
    CourseProbe (*run)(Bytes, CourseProbe);
    CourseProbe (*ref)(const PcMatrix16&, CourseProbe);
    std::size_t width;
};

CourseProbe run_direction(Bytes m, CourseProbe v) {
    float f[16];
    vector_detail::read_floats(m, 44, f);
    return vector_detail::direction(f, v);
}

const Transform kTransforms[] = {
    {"direction", run_direction, ref_direction, 44},
    {"inverse direction", pc_inverse_vector, ref_inverse_direction, 44},
    {"inverse point", pc_inverse_point, ref_inverse_point, 64},
    {"point", pc_transform_point, ref_transform_point, 64},
};

TEST(VectorTransforms, IdentityLeavesFiniteInputsUnchanged) {
    const CourseProbe inputs[] = {
        {1.0f, 2.0f, 3.0f}, {-0.5f, 1e30f, -1e-30f}, {0x1p-140f, -0x1p100f, 7.0f}, {0.0f, 0.0f, 0.0f}, {-0.0f, 5.0f, -0.0f},
    };
    PcMatrix16 id = identity();
    for (const Transform& t : kTransforms)
        for (CourseProbe p : inputs) {
            const CourseProbe r = t.run(view(id), p);
            // == rather than bits: a -0 component may come back as +0.
            EXPECT_TRUE(r.x == p.x && r.y == p.y && r.z == p.z) << t.name << " " << hex(p) << "-> " << hex(r);
        }
}

TEST(VectorTransforms, ShortViewsAreRefusedWithTheRangeError) {
    PcMatrix16 m = identity();
    for (const Transform& t : kTransforms) {
        const std::string text = thrown<std::out_of_range>([&] { t.run(view(m, t.width - 1), {1, 2, 3}); });
        EXPECT_EQ(text, range_text(0, t.width, t.width - 1)) << t.name;
        EXPECT_NO_THROW(t.run(view(m, t.width), {1, 2, 3})) << t.name;
    }
}

TEST(VectorTransforms, InversePointUndoesARigidTransform) {
    // A quarter turn about z (exact elements) with a translation.
    PcMatrix16 m = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const CourseProbe p{5, 7, 9};
    const CourseProbe local = pc_inverse_point(view(m), p);
    // (p - t) x R^T: (4, 5, 6) turned back by a quarter turn.
    EXPECT_TRUE(same(local, CourseProbe{5, -4, 6})) << hex(local);
    // And the forward transform takes it back to p.
    EXPECT_TRUE(same(pc_transform_point(view(m), local), p));
    // With no rotation it is a plain subtraction.
    PcMatrix16 shift = identity();
    shift[12] = 0.25f, shift[13] = -8.0f, shift[14] = 1e-3f;
    const CourseProbe d = pc_inverse_point(view(shift), {1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(same(d, CourseProbe{0.75f, 10.0f, single(X87(3.0f) - X87(1e-3f))})) << hex(d);
}

TEST(VectorTransforms, PointDividesByWOnlyBeyondOneUlpOfOne) {
    struct Case {
        float w;
        bool divides;
    };
    const Case cases[] = {
        {1.0f - 0x1p-23f, false}, {1.0f - 0x1p-24f, false}, {1.0f, false},           {1.0f + 0x1p-23f, false},
        {1.0f + 0x1p-22f, true},  {1.0f - 3 * 0x1p-24f, true}, {2.0f, true},         {0.5f, true},
    };
    const CourseProbe p{3.0f, 5.0f, 7.0f};
    for (const Case& c : cases) {
        PcMatrix16 m = identity();
        m[15] = c.w;
        const CourseProbe r = pc_transform_point(view(m), p);
        const X87 inv = X87(1.0f) / X87(c.w);
        const CourseProbe divided{single(inv * X87(3.0f)), single(inv * X87(5.0f)), single(inv * X87(7.0f))};
        EXPECT_TRUE(same(r, c.divides ? divided : p)) << "w " << hex(c.w) << " gave " << hex(r);
        if (c.divides) {
            EXPECT_FALSE(same(divided, p)) << "case does not tell the two apart";
        }
    }
}

TEST(VectorTransforms, PointWithZeroWGivesSignedInfinities) {
    struct Case {
        CourseProbe p;
        float m15;
        std::array<float, 3> expect;
    };
    const Case cases[] = {
        // w = +0: 1/w = +inf; the zero component becomes 0 x inf = NaN.
        {{1.0f, -2.0f, 0.0f}, 0.0f, {kInf, -kInf, kNaN}},
        // Every term -0, so w = -0 and 1/w = -inf.
        {{-1.0f, -1.0f, -1.0f}, -0.0f, {kInf, kInf, kInf}},
    };
    for (const Case& c : cases) {
        PcMatrix16 m = identity();
        m[15] = c.m15;
        const CourseProbe r = pc_transform_point(view(m), c.p);
        EXPECT_TRUE(same(std::array<float, 3>{r.x, r.y, r.z}, c.expect)) << hex(r);
    }
}

TEST(VectorTransforms, UnitVectorCases) {
    // A y with y*y just above 2^-23 makes the squared length 1 + 2^-23 after
    // rounding; the test checks that premise first.
    const float y = 0x1.6a09e8p-12f;
    ASSERT_EQ(single((X87(1.0f) * X87(1.0f) + X87(y) * X87(y)) + X87(0.0f) * X87(0.0f)), 1.0f + 0x1p-23f);

    struct Case {
        CourseProbe in;
        std::array<float, 3> expect;
    };
    const Case cases[] = {
        {{1.0f, y, 0.0f}, {1.0f, y, 0.0f}},                         // within one ulp of unit length: unchanged
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},                   // nothing to scale
        {{0x1p-65f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},               // squared length 2^-130: too short
        {{0x1p-63f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},               // exactly 2^-126 is still too short...
        {{0x1p-62f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},               // ...and this one scales
        {{3.0f, 0.0f, 4.0f}, {fbits(0x3F19999A), 0.0f, fbits(0x3F4CCCCD)}},
        {{kNaN, 1.0f, 2.0f}, {0.0f, 0.0f, 0.0f}},                   // NaN length
        {{1e30f, 1e30f, 0.0f}, {0.0f, 0.0f, 0.0f}},                 // length stored as single is inf, 1/inf = 0
        {{-2.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const CourseProbe r = pc_normalize_vector_40ef00(c.in);
        EXPECT_TRUE(same(std::array<float, 3>{r.x, r.y, r.z}, c.expect)) << "case " << i << ": " << hex(r);
    }
}

TEST(VectorTransforms, UnitVectorMatchesTheX87Evaluation) {
    FloatSource src(7);
    int bad = 0;
    for (int i = 0; i < 50000; ++i) {
        const CourseProbe v = src.probe(i % 4);
        const X87 x = v.x, y = v.y, z = v.z;
        const float l = single((x * x + y * y) + z * z);
        CourseProbe expect;
        if (std::isfinite(l) && std::fabs(l - 1.0f) <= 0x1p-23f) {
            expect = v;
        } else if (!(l > 0x1p-126f)) {
            expect = {0, 0, 0};
        } else {
            const X87 r = X87(1.0f) / x87_sqrt(X87(l));
            expect = {single(r * x), single(r * y), single(r * z)};
        }
        const CourseProbe got = pc_normalize_vector_40ef00(v);
        if (!same(got, expect) && bad++ < 5) ADD_FAILURE() << hex(v) << "gave " << hex(got) << "expected " << hex(expect);
    }
    EXPECT_EQ(bad, 0);
}

// The single-precision shortcuts must give the x87 bits: random matrices of
// every kind (tame ones take the plain path, the others the watched path
// and, where something leaves the single normal range, the exact one).
TEST(VectorTransforms, ShortcutsGiveTheX87BitsOnRandomAndEdgeInputs) {
    FloatSource src(20261216);
    for (const Transform& t : kTransforms) {
        int bad = 0;
        for (int i = 0; i < 40000; ++i) {
            const int kind = i % 4;
            PcMatrix16 m = src.matrix(kind);
            if (i % 8 == 1) m[15] = 1.0f + (static_cast<int>(src.next() % 5) - 2) * 0x1p-23f;  // near the w test
            const CourseProbe p = src.probe(kind);
            const CourseProbe got = t.run(view(m), p);
            const CourseProbe want = t.ref(m, p);
            if (!same(got, want) && bad++ < 5)
                ADD_FAILURE() << t.name << " m " << hex(m) << " p " << hex(p) << "gave " << hex(got) << "want " << hex(want);
        }
        EXPECT_EQ(bad, 0) << t.name;
    }
}

// Cases built so that a single-precision result leaves the normal range
// while the x87 result does not, or the reverse.
TEST(VectorTransforms, ShortcutsFallBackAtTheSingleRangeEdges) {
    struct Case {
        const char* what;
        PcMatrix16 m;
        CourseProbe p;
    };
    // Two products beyond the single range that cancel: the x87 sum is 0,
    // single precision would give inf - inf.
    PcMatrix16 cancel = identity();
    cancel[0] = -0x1p100f;
    cancel[4] = 0x1p100f;
    // Two products below the smallest subnormal: the x87 sum is 2^-149,
    // single precision would flush both to 0 first.
    PcMatrix16 tiny = identity();
    tiny[0] = tiny[4] = 0x1p-100f;
    // A subnormal w: 1/w is inf as a single but 2^140 on the x87, and the
    // quotients come back into range.
    PcMatrix16 w_tiny = identity();
    w_tiny[15] = 0x1p-140f;
    const Case cases[] = {
        {"cancelling overflow", cancel, {0x1p50f, 0x1p50f, 1.0f}},
        {"summed underflow", tiny, {0x1p-50f, 0x1p-50f, 0.0f}},
        {"subnormal w", w_tiny, {0x1p-20f, 0x1p-30f, 3.0f}},
        {"infinite input", identity(), {kInf, 1.0f, -kInf}},
        {"NaN input", identity(), {kNaN, 1.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        PcMatrix16 m = c.m;
        for (const Transform& t : kTransforms) {
            const CourseProbe got = t.run(view(m), c.p);
            const CourseProbe want = t.ref(m, c.p);
            EXPECT_TRUE(same(got, want)) << c.what << " / " << t.name << ": " << hex(got) << "want " << hex(want);
        }
    }
}

}  // namespace
