/*
 * Checks the matrix, projection, view and vector functions mostly bit for bit, because rounding
 * steps, signed zeros and NaN payloads are part of the expected results. References are evaluated
 * with the X87 type, while fixed cases and geometric properties such as depths 0 and 1 check the
 * formulas themselves. Destinations are usually filled with a marker value first, so an element
 * left unwritten, or written on a refusal, shows up. The large random loops count every mismatch
 * but print just the first five, then require a count of zero.
 */
#include "bridge/d3dx_math.h"

#include "tests/bridge/matrix_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

using namespace velora::driving;
using namespace vlr_test;

namespace {

// The fill serves as a marker in destinations, so callers pick a value that the result under test
// wouldn't hold in every element.
PcMatrix16 filled(float v) {
    PcMatrix16 m;
    m.fill(v);
    return m;
}

// ---- inverse ----

TEST(D3dxInverse, EdgeCases) {
    struct Case {
        const char* what;
        PcMatrix16 m;
        bool ok;
        float determinant;
    };
    PcMatrix16 zero_row = identity();
    zero_row[4] = zero_row[5] = zero_row[6] = zero_row[7] = 0.0f;
    PcMatrix16 tiny = identity();
    // Four factors of 2^-40 give 2^-160, below the smallest single 2^-149, so the expected
    // determinant is stored as 0.
    for (int i : {0, 5, 10, 15}) tiny[i] = 0x1p-40f;
    PcMatrix16 scaled = identity();
    for (int i : {0, 5, 10}) scaled[i] = 4.0f;
    const Case cases[] = {
        {"identity", identity(), true, 1.0f},
        {"zero row", zero_row, false, 0.0f},
        // The x87 determinant 2^-160 is not zero, but its reciprocal does
        // not fit a single; the delivered determinant is 2^-160 as a single.
        {"diagonal 2^-40", tiny, false, 0.0f},
        {"scaling by 4", scaled, true, 64.0f},
        {"NaN element", filled(kNaN), false, kNaN},
    };
    for (const Case& c : cases) {
        PcMatrix16 m = c.m;
        PcMatrix16 out = filled(-9.0f);
        // A marker as well: the determinant must be written even when the inverse is refused, so
        // -1 may not survive in any row.
        float det = -1.0f;
        const bool ok = pc_d3dx_matrix_inverse(view(out), &det, view(m));
        EXPECT_EQ(ok, c.ok) << c.what;
        // A plain equality would fail the NaN row, whose expected determinant is itself a NaN.
        EXPECT_TRUE(same(det, c.determinant)) << c.what << " det " << hex(det);
        if (!c.ok) {
            EXPECT_TRUE(same(out, filled(-9.0f))) << c.what;
        }
        // The array form agrees and also leaves out alone on false.
        PcMatrix16 out2 = filled(-9.0f);
        EXPECT_EQ(pc_d3dx_matrix_inverse(out2, c.m), c.ok) << c.what;
        EXPECT_TRUE(same(out2, out)) << c.what;
    }
    PcMatrix16 id = identity(), out{};
    // The determinant pointer is optional, and null just means that it isn't delivered.
    ASSERT_TRUE(pc_d3dx_matrix_inverse(view(out), nullptr, view(id)));
    EXPECT_TRUE(same(out, identity()));
}

TEST(D3dxInverse, SameBytesInAndOut) {
    PcMatrix16 m = {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 5, 6, 7, 1};
    PcMatrix16 separate{};
    float d1 = 0, d2 = 0;
    ASSERT_TRUE(pc_d3dx_matrix_inverse(view(separate), &d1, view(m)));
    // Runs after the separate call because it overwrites its own source. Storing elements before
    // all of the source has been read would corrupt the later ones and show against the separate
    // result.
    ASSERT_TRUE(pc_d3dx_matrix_inverse(view(m), &d2, view(m)));
    EXPECT_TRUE(same(m, separate));
    EXPECT_EQ(bits(d1), bits(d2));
}

TEST(D3dxInverse, IsTheInverse) {
    // Well-conditioned random matrices: M x inverse is the identity to
    // within single-precision rounding, whichever path computed it.
    FloatSource src(41);
    for (int i = 0; i < 2000; ++i) {
        PcMatrix16 m;
        // Elements lie within 1000/256, about 3.91, of zero. After the 20 is added, each diagonal
        // element is at least 16.09, more than the 11.72 its row's other three can sum to, so no
        // matrix here is singular.
        for (float& f : m) f = static_cast<float>(static_cast<int>(src.next() % 2001) - 1000) / 256.0f;
        for (int d = 0; d < 4; ++d) m[5 * d] += 20.0f;  // diagonally dominant
        PcMatrix16 inv{};
        float det = 0;
        ASSERT_TRUE(pc_d3dx_matrix_inverse(view(inv), &det, view(m)));
        const PcMatrix16 p = ref_multiply(m, inv);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(p[k], k % 5 == 0 ? 1.0f : 0.0f, 1e-4f) << i << " element " << k;
    }
}

TEST(D3dxInverse, ExactPathWhereMinorsLeaveTheSingleRange) {
    // The minors of the first two rows are 2^-140 (subnormal as singles),
    // yet the determinant is 1 and the inverse is exact.
    PcMatrix16 m = identity();
    m[0] = m[5] = 0x1p-70f;
    // The last two rows multiply to 2^140, which overflows a single just as the 2^-140 of the
    // first two underflows. Only a wider evaluation lets them cancel to a determinant of 1.
    m[10] = m[15] = 0x1p70f;
    m[1] = 0x1p-71f;  // an off-diagonal term: inverse element 1 is -2^69
    PcMatrix16 inv{};
    float det = 0;
    ASSERT_TRUE(pc_d3dx_matrix_inverse(view(inv), &det, view(m)));
    EXPECT_EQ(det, 1.0f);
    // Element 1 is -2^-71 / (2^-70 x 2^-70) = -2^69. All values are powers of two, so no rounding
    // is involved and equality is exact.
    const PcMatrix16 want = {0x1p70f, -0x1p69f, 0, 0, 0, 0x1p70f, 0, 0, 0, 0, 0x1p-70f, 0, 0, 0, 0, 0x1p-70f};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(inv[k], want[k]) << k;
}

TEST(D3dxInverse, ShortcutGivesTheX87BitsOnRandomAndEdgeInputs) {
    FloatSource src(1234);
    int bad = 0;
    for (int i = 0; i < 30000; ++i) {
        PcMatrix16 m = src.matrix(i % 4);
        // 5 shares no factor with the 4 input kinds, so the nearly singular rows are tried with
        // each kind in turn.
        if (i % 5 == 0) {
            // Nearly singular: two rows almost equal, so minors cancel.
            for (int k = 0; k < 4; ++k) m[4 + k] = src.near(m[k]);
        }
        // Both sides start from the same markers, so a matrix refused by both compares equal,
        // while a write by just one side is caught.
        PcMatrix16 got = filled(3.0f), want = filled(3.0f);
        float got_det = 7.0f, want_det = 7.0f;
        const bool got_ok = pc_d3dx_matrix_inverse(view(got), &got_det, view(m));
        const bool want_ok = inverse_impl<X87>(m, want, want_det);
        // The counter is raised only after a mismatch, since it stands last in the condition.
        // Every mismatch therefore counts, though only five are printed.
        if ((got_ok != want_ok || !same(got_det, want_det) || !same(got, want)) && bad++ < 5)
            ADD_FAILURE() << "m " << hex(m) << "\n ok " << got_ok << "/" << want_ok << " det " << hex(got_det) << "/"
                          << hex(want_det) << "\n got  " << hex(got) << "\n want " << hex(want);
    }
    EXPECT_EQ(bad, 0);
}

TEST(D3dxInverse, PlainSingleEvaluationAgreesWhereNothingRounds) {
    // Small integers: every minor, cofactor and the determinant are exact,
    // so the single-precision and x87 evaluations must agree bit for bit.
    const PcMatrix16 cases[] = {
        {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 5, 6, 7, 1},
        {1, 2, 3, 4, 0, 1, 2, 3, 0, 0, 1, 2, 0, 0, 0, 1},
        {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1},
        {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 1, 0},  // singular
    };
    for (const PcMatrix16& m : cases) {
        PcMatrix16 a = filled(1.0f), b = filled(1.0f);
        float da = 0, db = 0;
        // Both evaluations run here, before their outputs are compared below. For the singular
        // matrix both must return the same answer too, and the equal starting fills keep the
        // comparison meaningful.
        EXPECT_EQ(inverse_impl<float>(m, a, da), inverse_impl<X87>(m, b, db));
        EXPECT_EQ(bits(da), bits(db));
        EXPECT_TRUE(same(a, b)) << hex(a) << "\n" << hex(b);
    }
}

// ---- products and element copies ----

TEST(D3dxMatrix, MultiplyMatchesTheGameOrder) {
    FloatSource src(77);
    int bad = 0;
    for (int i = 0; i < 20000; ++i) {
        // Dividing i by 4 for the second operand runs through all sixteen pairs of input kinds.
        const PcMatrix16 a = src.matrix(i % 4), b = src.matrix((i / 4) % 4);
        const PcMatrix16 got = pc_d3dx_matrix_multiply(a, b);
        if (!same(got, ref_multiply(a, b)) && bad++ < 5) ADD_FAILURE() << hex(a) << "\n" << hex(b) << "\n" << hex(got);
    }
    EXPECT_EQ(bad, 0);
    for (int i = 0; i < 200; ++i) {
        PcMatrix16 a = src.matrix(i % 2 ? 0 : 2);  // finite values only
        // A negative zero times 1 plus the positive zeros of the other products gives +0, so the
        // check below uses equality, which treats both zeros alike.
        a[i % 16] = -0.0f;
        const PcMatrix16 r = pc_d3dx_matrix_multiply(a, identity());
        for (int k = 0; k < 16; ++k) EXPECT_EQ(r[k], a[k]) << k;  // -0 may come back as +0
    }
}

TEST(D3dxMatrix, TransposeAndScalingCopyBits) {
    PcMatrix16 m;
    // The payload names the source position, so a swapped element is visible, and the values must
    // be compared as bits because NaNs are never equal.
    for (int i = 0; i < 16; ++i) m[i] = fbits(0x7FC00000u + static_cast<std::uint32_t>(i));  // distinct NaN payloads
    const PcMatrix16 t = pc_d3dx_matrix_transpose(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(bits(t[4 * r + c]), bits(m[4 * c + r]));

    PcMatrix16 out = filled(5.0f);
    // A negative zero, a NaN and the smallest subnormal: each would be altered by some arithmetic
    // or by flushing to zero, so the bit test proves that the factors are copied.
    pc_d3dx_matrix_scaling(view(out), -0.0f, kNaN, 0x1p-149f);
    for (int i = 0; i < 16; ++i) {
        const float want = i == 0 ? -0.0f : i == 5 ? kNaN : i == 10 ? 0x1p-149f : i == 15 ? 1.0f : 0.0f;
        EXPECT_EQ(bits(out[i]), bits(want)) << i;
    }
}

// ---- projections and views ----

TEST(D3dxProjection, ShortDestinationsAreRefusedBeforeWriting) {
    const PcVec3 eye{0, 0, 5}, at{0, 0, 0}, up{0, 1, 0};
    PcMatrix16 m = identity();
    // The lambdas that capture do so by reference, so the vectors and the source matrix must stay
    // alive for the whole loop.
    const std::function<void(Bytes)> ops[] = {
        [](Bytes b) { pc_d3dx_matrix_scaling(b, 1, 2, 3); },
        [](Bytes b) { pc_d3dx_perspective_fov_rh(b, 1, 1, 1, 10); },
        [](Bytes b) { pc_d3dx_perspective_off_center_rh(b, -1, 1, -1, 1, 1, 10); },
        [](Bytes b) { pc_d3dx_ortho_off_center_rh(b, -1, 1, -1, 1, 1, 10); },
        [&](Bytes b) { pc_d3dx_look_at_rh(b, eye, at, up); },
        [&](Bytes b) { pc_d3dx_matrix_inverse(b, nullptr, view(m)); },
    };
    for (const auto& op : ops) {
        PcMatrix16 out = filled(8.0f);
        // One byte short of a matrix. The text names offset 0 and width 64, which shows the whole
        // destination is tested at once and not element by element, where the first fifteen would
        // fit.
        EXPECT_EQ(thrown<std::out_of_range>([&] { op(view(out, 63)); }), range_text(0, 64, 63));
        EXPECT_TRUE(same(out, filled(8.0f)));
        EXPECT_EQ(thrown<std::out_of_range>([&] { op(Bytes()); }), range_text(0, 64, 0));
    }
    // The inverse tests its source before its destination.
    PcMatrix16 out = filled(8.0f);
    // Both views are too short, with different sizes, so the 20 in the text tells that the source
    // was the one refused.
    EXPECT_EQ(thrown<std::out_of_range>([&] { pc_d3dx_matrix_inverse(view(out, 10), nullptr, view(m, 20)); }),
              range_text(0, 64, 20));
}

TEST(D3dxProjection, PerspectiveFov) {
    const float fovy = std::numbers::pi_v<float> / 2;
    PcMatrix16 out = filled(9.0f);
    pc_d3dx_perspective_fov_rh(view(out), fovy, 4.0f / 3.0f, 1.0f, 1000.0f);
    // The depth factor is zf / (zn - zf), here 1000 / -999. Element 14 is this times zn, and with
    // zn = 1 the two have the same bits.
    const float q = single(X87(1000.0f) / X87(-999.0f));
    EXPECT_EQ(bits(out[10]), bits(q));
    EXPECT_EQ(bits(out[14]), bits(q));
    EXPECT_EQ(out[11], -1.0f);
    EXPECT_EQ(bits(out[15]), 0u);
    // Comparing bits with 0 also rejects a negative zero, which an ordinary equality would let
    // through.
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(bits(out[i]), 0u) << i;
    // cot(pi/4) is about 1, and element 0 that over the aspect.
    EXPECT_NEAR(out[5], 1.0f, 1e-6f);
    EXPECT_NEAR(out[0], 0.75f, 1e-6f);
    // The near and far planes land on depths 0 and 1.
    const PcVec3 near_pt = pc_d3dx_vec3_transform_coord({0.3f, 0.2f, -1.0f}, out);
    const PcVec3 far_pt = pc_d3dx_vec3_transform_coord({10.0f, -5.0f, -1000.0f}, out);
    EXPECT_NEAR(near_pt[2], 0.0f, 1e-6f);
    EXPECT_NEAR(far_pt[2], 1.0f, 1e-5f);
}

TEST(D3dxProjection, PerspectiveFovOutsideTheSineDomain) {
    struct Case {
        const char* what;
        float fovy;
        bool nan_expected;
    };
    const Case cases[] = {
        {"infinite", kInf, true},
        {"negative infinite", -kInf, true},
        {"NaN", kNaN, true},
        {"half angle 2^63", 0x1p64f, true},
        {"half angle just below 2^63", 0x1.fffffep63f, false},
    };
    for (const Case& c : cases) {
        PcMatrix16 out{};
        pc_d3dx_perspective_fov_rh(view(out), c.fovy, 1.0f, 1.0f, 10.0f);
        EXPECT_EQ(std::isnan(out[0]) && std::isnan(out[5]), c.nan_expected) << c.what;
    }
    PcMatrix16 out{};
    pc_d3dx_perspective_fov_rh(view(out), kInf, 1.0f, 1.0f, 10.0f);
    // An infinite angle must give the default NaN with its sign bit set, not just any NaN.
    EXPECT_EQ(bits(out[0]), 0xFFC00000u);
    EXPECT_EQ(bits(out[5]), 0xFFC00000u);
}

TEST(D3dxProjection, OffCenterPerspective) {
    PcMatrix16 out = filled(9.0f);
    pc_d3dx_perspective_off_center_rh(view(out), -2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 100.0f);
    // 2 x 0.5 / (2 - -2) is 0.25, and over the height of 2 the same numerator gives 0.5. The
    // window is symmetric, so the offsets in elements 8 and 9 are 0.
    EXPECT_EQ(out[0], 0.25f);  // 2 zn / (r - l)
    EXPECT_EQ(out[5], 0.5f);
    EXPECT_EQ(out[8], 0.0f);
    EXPECT_EQ(out[9], 0.0f);
    PcMatrix16 fov{};
    pc_d3dx_perspective_fov_rh(view(fov), 1.0f, 1.0f, 0.5f, 100.0f);
    // These three depend on the near and far distances alone, so the angle and aspect passed to
    // the other projection don't matter.
    for (int i : {10, 11, 14}) EXPECT_EQ(bits(out[i]), bits(fov[i])) << i;
    for (int i : {1, 2, 3, 4, 6, 7, 12, 13, 15}) EXPECT_EQ(bits(out[i]), 0u) << i;

    // Off centre: the centre of the window maps to the middle of the view.
    pc_d3dx_perspective_off_center_rh(view(out), 1.0f, 3.0f, 2.0f, 6.0f, 1.0f, 50.0f);
    // The window spans 1 to 3 and 2 to 6, so its centre is (2, 4), taken on the near plane at z =
    // -1.
    const PcVec3 centre = pc_d3dx_vec3_transform_coord({2.0f, 4.0f, -1.0f}, out);
    EXPECT_NEAR(centre[0], 0.0f, 1e-6f);
    EXPECT_NEAR(centre[1], 0.0f, 1e-6f);

    // Degenerate windows are not refused: they give infinities or NaN.
    pc_d3dx_perspective_off_center_rh(view(out), 1.0f, 1.0f, 2.0f, 6.0f, 1.0f, 50.0f);
    EXPECT_TRUE(std::isinf(out[0]));
    pc_d3dx_perspective_off_center_rh(view(out), -1.0f, 1.0f, -1.0f, 1.0f, 5.0f, 5.0f);
    EXPECT_TRUE(std::isinf(out[10]));
}

TEST(D3dxProjection, OrthoOffCenterScreen) {
    PcMatrix16 out = filled(9.0f);
    // Bottom 480 and top 0 put y downward as on a screen, which makes the height -480 and element
    // 5 negative.
    pc_d3dx_ortho_off_center_rh(view(out), 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
    const X87 iw = X87(1.0f) / X87(640.0f);
    // The reciprocal of the height is rounded to a single before it is doubled, while that of the
    // width stays in extended precision.
    const X87 ih = single(X87(1.0f) / X87(-480.0f));
    EXPECT_EQ(bits(out[0]), bits(single(iw + iw)));
    EXPECT_EQ(bits(out[5]), bits(single(ih + ih)));
    EXPECT_EQ(out[10], -1.0f);
    EXPECT_EQ(out[12], -1.0f);
    EXPECT_EQ(out[13], 1.0f);
    // The near distance 0 times the depth factor -1 gives a negative zero, and the sign is part of
    // the expected bits.
    EXPECT_EQ(bits(out[14]), bits(-0.0f));
    EXPECT_EQ(out[15], 1.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11}) EXPECT_EQ(bits(out[i]), 0u) << i;
    // Screen corners map to the corners of clip space.
    const PcVec3 tl = pc_d3dx_vec3_transform_coord({0.0f, 0.0f, 0.0f}, out);
    const PcVec3 br = pc_d3dx_vec3_transform_coord({640.0f, 480.0f, -1.0f}, out);
    EXPECT_EQ(tl[0], -1.0f);
    EXPECT_EQ(tl[1], 1.0f);
    EXPECT_NEAR(br[0], 1.0f, 1e-6f);
    EXPECT_NEAR(br[1], -1.0f, 1e-6f);
    EXPECT_EQ(br[2], 1.0f);
}

TEST(D3dxView, LookAt) {
    PcMatrix16 out = filled(9.0f);
    pc_d3dx_look_at_rh(view(out), {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    const PcMatrix16 id = identity();
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(bits(out[i]), bits(id[i])) << i;
    // The translation is a dot product whose sign is flipped afterwards, so a zero sum comes out
    // as -0.
    EXPECT_EQ(bits(out[12]), bits(-0.0f));
    EXPECT_EQ(bits(out[13]), bits(-0.0f));
    EXPECT_EQ(out[14], -5.0f);
    EXPECT_EQ(out[15], 1.0f);

    // For any camera: the eye goes to the origin, the target straight ahead
    // on -z, and the rows are orthonormal.
    FloatSource src(8);
    for (int i = 0; i < 500; ++i) {
        const PcVec3 eye{src.tame() / 0x1p20f, src.tame() / 0x1p20f, src.tame() / 0x1p20f};
        // The offset (3, -1, 2) has length sqrt(14), which is the distance expected on -z below.
        // Its sideways part keeps the view direction from being parallel to the up vector.
        const PcVec3 at{eye[0] + 3.0f, eye[1] - 1.0f, eye[2] + 2.0f};
        pc_d3dx_look_at_rh(view(out), eye, at, {0, 1, 0});
        const PcVec3 e = pc_d3dx_vec3_transform_coord(eye, out);
        const PcVec3 t = pc_d3dx_vec3_transform_coord(at, out);
        // Rounding errors in the translation grow with the eye's coordinates, so the tolerance
        // follows the largest of them, but never drops below that for 1.
        const float scale = std::max({std::fabs(eye[0]), std::fabs(eye[1]), std::fabs(eye[2]), 1.0f});
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(e[k], 0.0f, 4e-6f * scale) << i;
        EXPECT_NEAR(t[0], 0.0f, 4e-6f * scale);
        EXPECT_NEAR(t[1], 0.0f, 4e-6f * scale);
        EXPECT_NEAR(t[2], -std::sqrt(14.0f), 4e-6f * scale);
    }
}

// The projections and the view matrix on arbitrary inputs, against their
// formulas evaluated with X87 operations alone: each single-precision store
// and each order of operations shows in some bit once inputs leave the
// tidy values of the cases above.
TEST(D3dxProjection, FormulasHoldBitForBitOnArbitraryInputs) {
    // Rounds to a single and widens again, as a store followed by a load would. Where it is used,
    // later steps see the rounded value.
    auto stored = [](X87 v) { return X87(single(v)); };
    // Rounds first and then flips the sign bit, so zeros and NaNs change sign as well.
    auto negated = [](X87 v) { return fbits(bits(single(v)) ^ 0x80000000u); };
    const float default_nan = fbits(0xFFC00000u);
    FloatSource src(91);
    int bad = 0;
    auto check = [&](const char* what, const PcMatrix16& got, const PcMatrix16& want) {
        if (!same(got, want) && bad++ < 5) ADD_FAILURE() << what << "\n got  " << hex(got) << "\n want " << hex(want);
    };
    for (int i = 0; i < 20000; ++i) {
        const int kind = i % 4;
        const float l = src.pick(kind), r = src.pick(kind), b = src.pick(kind), t = src.pick(kind);
        const float zn = src.pick(kind), zf = src.pick(kind), fovy = src.pick(kind), aspect = src.pick(kind);
        // Kept in extended precision for both perspectives. Element 14 multiplies this unrounded
        // value, not the single stored in element 10.
        const X87 q = X87(zf) / (X87(zn) - X87(zf));
        // Filled once and reused by all four calls of the round, so each call must also write its
        // constant zeros and ones, or values of the call before would remain.
        PcMatrix16 got = filled(5.0f);

        pc_d3dx_perspective_off_center_rh(view(got), l, r, b, t, zn, zf);
        {
            const X87 iw = X87(1.0f) / (X87(r) - X87(l)), ih = X87(1.0f) / (X87(t) - X87(b));
            const X87 p = iw * X87(zn), p2 = ih * X87(zn);
            PcMatrix16 want{};
            // The doubling is an addition after the product with zn. Changing where rounding or
            // overflow happens would show on extreme inputs.
            want[0] = single(p + p);
            want[5] = single(p2 + p2);
            want[8] = single(iw * (X87(l) + X87(r)));
            want[9] = single(ih * (X87(b) + X87(t)));
            want[10] = single(q);
            want[11] = -1.0f;
            want[14] = single(q * X87(zn));
            check("off-centre perspective", got, want);
        }

        pc_d3dx_ortho_off_center_rh(view(got), l, r, b, t, zn, zf);
        {
            const X87 iw = X87(1.0f) / (X87(r) - X87(l));
            const X87 ih = stored(X87(1.0f) / (X87(t) - X87(b)));
            // The height and depth reciprocals are rounded before further use and the width's
            // isn't, so the three can't share one helper.
            const X87 dz = stored(X87(1.0f) / (X87(zn) - X87(zf)));
            PcMatrix16 want{};
            want[0] = single(iw + iw);
            want[5] = single(ih + ih);
            want[10] = single(dz);
            want[12] = negated(iw * (X87(l) + X87(r)));
            want[13] = negated((X87(b) + X87(t)) * ih);
            want[14] = single(X87(zn) * dz);
            want[15] = 1.0f;
            check("orthographic", got, want);
        }

        pc_d3dx_perspective_fov_rh(view(got), fovy, aspect, zn, zf);
        {
            // The half angle is rounded to a single before it is classified, so an angle that
            // overflows or vanishes here is judged by its stored value.
            const float h = single(X87(fovy) * X87(0.5f));
            float sine = default_nan, cosine = default_nan;
            if (std::isnan(h)) {
                // A NaN angle passes through to both. An infinite one takes the empty branch below
                // and leaves both at the default NaN.
                sine = cosine = h;
            } else if (std::isinf(h)) {
            } else if (std::fabs(h) >= 0x1p63f) {
                // From 2^63 on the cosine stays the angle itself and the sine remains the default
                // NaN, so the quotient is a NaN either way.
                cosine = h;
            } else {
                // Sine and cosine are cut to singles before the division, which then runs in
                // extended precision again.
                sine = static_cast<float>(x87_sin(X87(h)));
                cosine = static_cast<float>(x87_cos(X87(h)));
            }
            const X87 y = X87(cosine) / X87(sine);
            PcMatrix16 want{};
            want[0] = single(y / X87(aspect));
            want[5] = single(y);
            want[10] = single(q);
            want[11] = -1.0f;
            want[14] = single(q * X87(zn));
            check("field-of-view perspective", got, want);
        }

        const PcVec3 eye{src.pick(kind), src.pick(kind), src.pick(kind)};
        const PcVec3 at{src.pick(kind), src.pick(kind), src.pick(kind)};
        const PcVec3 up{src.pick(kind), src.pick(kind), src.pick(kind)};
        pc_d3dx_look_at_rh(view(got), eye, at, up);
        {
            // One component of a cross product: both products and their difference are extended,
            // with a single rounding at the end.
            auto cross = [](float p, float q2, float r2, float s) { return single(X87(p) * X87(q2) - X87(r2) * X87(s)); };
            // The z axis points from the target back to the eye, since the view looks along -z.
            // The differences are rounded to singles before they are normalized.
            const CourseProbe z = pc_normalize_vector_40ef00({single(X87(eye[0]) - X87(at[0])),
                                                              single(X87(eye[1]) - X87(at[1])),
                                                              single(X87(eye[2]) - X87(at[2]))});
            // The x axis is up cross z and is normalized. The y axis is z cross x and is left as
            // it comes, so any rounding error in its length stays.
            const CourseProbe x = pc_normalize_vector_40ef00(
                {cross(z.z, up[1], z.y, up[2]), cross(z.x, up[2], z.z, up[0]), cross(z.y, up[0], z.x, up[1])});
            const CourseProbe y{cross(z.y, x.z, z.z, x.y), cross(z.z, x.x, z.x, x.z), cross(z.x, x.y, z.y, x.x)};
            auto eye_dot = [&](CourseProbe v) {
                return negated((X87(v.x) * X87(eye[0]) + X87(v.y) * X87(eye[1])) + X87(v.z) * X87(eye[2]));
            };
            // The axes stand in the columns, and the last row holds the negated dot products of
            // the eye with each axis.
            const PcMatrix16 want{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, eye_dot(x), eye_dot(y), eye_dot(z), 1};
            check("look-at", got, want);
        }
    }
    EXPECT_EQ(bad, 0);
}

// ---- vector forms ----

TEST(D3dxVector, Vec3FormsAreTheVectorTransforms) {
    FloatSource src(61);
    for (int i = 0; i < 5000; ++i) {
        PcMatrix16 m = src.matrix(i % 4);
        const CourseProbe p = src.probe(i % 4);
        const PcVec3 v{p.x, p.y, p.z};
        const PcVec3 coord = pc_d3dx_vec3_transform_coord(v, m);
        const PcVec3 normal = pc_d3dx_vec3_transform_normal(v, m);
        const PcVec3 unit = pc_d3dx_vec3_normalize(v);
        EXPECT_TRUE(same(CourseProbe{coord[0], coord[1], coord[2]}, ref_transform_point(m, p)));
        EXPECT_TRUE(same(CourseProbe{normal[0], normal[1], normal[2]}, ref_direction(m, p)));
        // This compares with the same normalize routine that the look-at reference uses, so it
        // checks agreement between the two forms, not the routine's own results.
        EXPECT_TRUE(same(CourseProbe{unit[0], unit[1], unit[2]}, pc_normalize_vector_40ef00(p)));
    }
}

TEST(D3dxVector, Vec4TransformOrder) {
    using velora::platform::pc_d3dx_vec4_transform;
    EXPECT_TRUE(same(pc_d3dx_vec4_transform({1, 2, 3, 1}, identity()), PcVec4{1, 2, 3, 1}));
    FloatSource src(4);
    int bad = 0;
    for (int i = 0; i < 20000; ++i) {
        const PcMatrix16 m = src.matrix(i % 4);
        // Braces fix the order of the four picks from left to right, so a given seed yields the
        // same vectors everywhere.
        const PcVec4 v{src.pick(i % 4), src.pick(i % 4), src.pick(i % 4), src.pick(i % 4)};
        const X87 x = v[0], y = v[1], z = v[2], w = v[3];
        auto M = [&](int k) { return X87(m[k]); };
        // Addition in floating point depends on order: the first element adds the z term before
        // the x term, the other three add x before z. Making them uniform would change low bits.
        const PcVec4 want{single(((w * M(12) + y * M(4)) + z * M(8)) + x * M(0)),
                          single(((w * M(13) + y * M(5)) + x * M(1)) + z * M(9)),
                          single(((w * M(14) + y * M(6)) + x * M(2)) + z * M(10)),
                          single(((w * M(15) + y * M(7)) + x * M(3)) + z * M(11))};
        const PcVec4 got = pc_d3dx_vec4_transform(v, m);
        if (!same(got, want) && bad++ < 5) ADD_FAILURE() << hex(m) << " v " << hex(v) << " got " << hex(got);
    }
    EXPECT_EQ(bad, 0);
}

}  // namespace
