// The vector and matrix library on guest operands, against results worked
// out with exact rational arithmetic and one rounding to 24 bits per step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame_fixture.h"
#include "support/guest_ranges.h"
#include "vehicle/camera.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::driving::X87;
using velora::platform::traffic_module::fild_u32;
using velora::test_support::FrameFixture;
using u32 = std::uint32_t;

constexpr u32 kA = 0x100000, kB = 0x100010, kC = 0x100020, kOut = 0x100030, kM = 0x100100, kM2 = 0x100140,
              kM3 = 0x100180;

struct VectorTest : ::testing::Test {
    FrameFixture f;
    VectorTest() { f.block(0x100000, 0x400); }
    float h(u32 b) { return FrameFixture::from_bits(b); }
    void putv_bits(u32 at, u32 x, u32 y, u32 z) { f.putv(at, h(x), h(y), h(z)); }
};

TEST_F(VectorTest, SumsFollowTheGameGroupings) {
    // The dot adds the z and y products first: an x-first sum loses 2^-24
    // twice and answers 1.
    f.putv(kA, 1.0f, 0x1p-24f, 0x1p-24f);
    f.putv(kB, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(f.t.dot_40efd0(kA, kB).value, 1.0 + 0x1p-23);

    // Length sums (x^2 + y^2) + z^2, distance (dz^2 + dx^2) + dy^2: one unit
    // in the last place apart on the same vector.
    f.putv(kA, 0.1f, 0.2f, 0.3f);
    f.putv(kB, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(FrameFixture::bits_of(f.t.len_40f0e0(kA).stored()), 0x3EBF92A8u);
    EXPECT_EQ(FrameFixture::bits_of(f.t.dist_40f140(kA, kB).stored()), 0x3EBF92A7u);

    // The projection's squared length sums n.y^2 + n.z^2 before n.x^2; the
    // x-first grouping gives 0x3DB3A361, 0x3F0E8CA9, 0x3F88FA0E.
    putv_bits(kA, 0x3FAAA170, 0x3FE7E625, 0x3EA153A7);
    putv_bits(kB, 0x3E1ED523, 0x3F7C1430, 0x3FF2396F);
    f.t.project_40f1f0(kOut, kA, kB);
    EXPECT_EQ(f.bits(kOut), 0x3DB3A360u);
    EXPECT_EQ(f.bits(kOut + 4), 0x3F0E8CA8u);
    EXPECT_EQ(f.bits(kOut + 8), 0x3F88FA0Du);
}

TEST_F(VectorTest, UnitVectorLeavesShortVectorsUnwritten) {
    // Read-only operands: a write would fault.
    static const float zero[3] = {0.0f, 0.0f, 0.0f};
    static const float short_one[3] = {1.0e-4f, 0.0f, 0.0f};
    f.memory.map_const(0x200000, reinterpret_cast<const std::uint8_t*>(zero), 12);
    f.memory.map_const(0x200010, reinterpret_cast<const std::uint8_t*>(short_one), 12);
    EXPECT_EQ(f.t.unit_40eeb0(0x200000).value, 0.0);
    // The single 1.0E-4 lies below the double the game compares with.
    EXPECT_EQ(FrameFixture::bits_of(f.t.unit_40eeb0(0x200010).stored()), 0x38D1B717u);

    f.putv(kA, 3.0f, 0.0f, 4.0f);
    EXPECT_EQ(f.t.unit_40eeb0(kA).value, 5.0);
    EXPECT_EQ(f.memory.f32(kA), 0.6f);
    EXPECT_EQ(f.memory.f32(kA + 8), 0.8f);
}

TEST_F(VectorTest, EulerTakesEachBranchAndNormalisesItsRows) {
    struct Case {
        const char* name;
        float m[12];
        u32 out[3];
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        // |m5| above the threshold; rows of length 2 come back as unit rows.
        {"first", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}, {0, 0, 0}},
        // A pitch that is not a number turns the heading round with 0 - x:
        // atan2(+0, -1) is +pi.
        {"first, pitch NaN", {1, 0, 0, 0, 0, 1, 0, 0, 0, nan, 1, 0}, {0x7FC00000, 0x40490FDB, 0}},
        // |m5| small, |m1| not: the roll is the image's pi/2.
        {"second", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0x3FC90FDB}},
        // Both small: -pi/2 for m9 > 0, +pi/2 otherwise; roll 0.
        {"third, m9 > 0", {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}, {0xBFC90FDB, 0, 0}},
        {"third, m9 < 0", {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0}, {0x3FC90FDB, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 i = 0; i < 12; ++i) f.memory.putf(kM + 4 * i, c.m[i]);
        f.t.euler_449640(kOut, kM);
        for (u32 i = 0; i < 3; ++i) {
            if (c.out[i] == 0x7FC00000)
                EXPECT_TRUE(std::isnan(f.memory.f32(kOut + 4 * i)));
            else
                EXPECT_EQ(f.bits(kOut + 4 * i), c.out[i]) << i;
        }
    }
    // The first case's rows were written back normalised.
    for (u32 i = 0; i < 12; ++i) f.memory.putf(kM + 4 * i, cases[0].m[i]);
    f.t.euler_449640(kOut, kM);
    EXPECT_EQ(f.memory.f32(kM), 1.0f);
    EXPECT_EQ(f.memory.f32(kM + 20), 1.0f);
    EXPECT_EQ(f.memory.f32(kM + 40), 1.0f);
}

TEST_F(VectorTest, AngleLerpTakesTheShortWayAndEndsOnHugeAngles) {
    // From 3 to -3 the difference -6 wraps to 0.2831855 before it is halved:
    // the path passes pi, not 0.
    EXPECT_EQ(FrameFixture::bits_of(f.t.lerp_449580(3.0f, -3.0f, 0.5f)), 0x40490FDBu);
    // Product rounded before the sum (the build never fuses them).
    const float d = 1.0f - 0.7f;
    EXPECT_EQ(f.t.lerp_449580(0.7f, 1.0f, 0.1f), 0.1f * d + 0.7f);
    // The wrap loops would never end for these; the body answers NaN.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(f.t.lerp_449580(inf, 0.0f, 0.5f)));
    EXPECT_TRUE(std::isnan(f.t.lerp_449580(0.0f, 1e30f, 0.5f)));
    EXPECT_EQ(f.t.lerp_449580(1.0f, 2.0f, 0.5f), velora::driving::camera_angle_lerp_449580(1.0f, 2.0f, 0.5f));
}

TEST_F(VectorTest, HeadingAndPitchOfADirection) {
    f.putv(kA, 0.0f, 0.0f, 1.0f);
    f.t.angles_449800(kOut, kA);
    EXPECT_EQ(f.bits(kOut), 0x80000000u);  // -atan2(0, 1): minus zero
    EXPECT_EQ(f.bits(kOut + 4), 0u);
    EXPECT_EQ(f.bits(kOut + 8), 0u);
    f.putv(kA, 0.0f, 1.0f, 0.0f);
    f.t.angles_449800(kOut, kA);
    EXPECT_EQ(f.bits(kOut), 0xBFC90FDBu);
    EXPECT_EQ(f.bits(kOut + 4), 0u);
    // The horizontal length: 3 and 4 give 5, the pitch of (3, 5, 4) is -pi/4.
    f.putv(kA, 3.0f, 5.0f, 4.0f);
    f.t.angles_449800(kOut, kA);
    EXPECT_EQ(f.bits(kOut), 0xBF490FDBu);
}

// A vector whose words lie in two neighbouring mappings reads and writes
// as one.
TEST_F(VectorTest, AVectorAcrossTwoMappings) {
    f.block(0x210000, 8);
    f.block(0x210008, 8);
    f.putv(0x210000, 1.0f, 2.0f, 3.0f);
    f.putv(kB, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(f.t.dot_40efd0(0x210000, kB).value, 6.0);
    f.t.add3_40ef40(0x210000, kB, kB);
    EXPECT_EQ(f.memory.f32(0x210008), 2.0f);
}

TEST(TrafficFild, UnsignedWordsLoadAsTheX87LoadsThem) {
    EXPECT_EQ(fild_u32(0x7FFFFFFF).value, 2147483647.0);
    EXPECT_EQ(fild_u32(0xFFFFFFFF).value, 4294967296.0);
    EXPECT_EQ(fild_u32(0x80000001).value, 2147483648.0);
    EXPECT_EQ(fild_u32(5).value, 5.0);
}

// Every member whose result may land on an operand gives the same bits as
// with a separate destination.
TEST_F(VectorTest, DestinationMayBeAnOperand) {
    using T = velora::platform::traffic_module::T;
    struct Op {
        const char* name;
        void (*run)(T&, u32 dst, u32 a, u32 b);
    };
    const Op ops[] = {
        {"add3", [](T& t, u32 d, u32 a, u32 b) { t.add3_40ef40(d, a, b); }},
        {"sub", [](T& t, u32 d, u32 a, u32 b) { t.sub_40efa0(d, a, b); }},
        {"scale", [](T& t, u32 d, u32 a, u32) { t.scale_40f050(d, a, 1.7f); }},
        {"blend", [](T& t, u32 d, u32 a, u32 b) { t.blend_40f180(d, a, b, 0.3f, -1.9f); }},
        {"cross", [](T& t, u32 d, u32 a, u32 b) { t.cross_40eff0(d, a, b); }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        f.putv(kA, 1.1f, -2.3f, 0.7f);
        f.putv(kB, 0.4f, 5.5f, -3.3f);
        op.run(f.t, kOut, kA, kB);
        const std::vector<std::uint8_t> apart(reinterpret_cast<std::uint8_t*>(f.memory.at(kOut, 12, false)),
                                              reinterpret_cast<std::uint8_t*>(f.memory.at(kOut, 12, false)) + 12);
        op.run(f.t, kA, kA, kB);
        EXPECT_EQ(std::memcmp(f.memory.at(kA, 12, false), apart.data(), 12), 0);
        f.putv(kA, 1.1f, -2.3f, 0.7f);
        op.run(f.t, kB, kA, kB);
        EXPECT_EQ(std::memcmp(f.memory.at(kB, 12, false), apart.data(), 12), 0);
    }
    for (u32 i = 0; i < 16; ++i) {
        f.memory.putf(kM + 4 * i, 0.25f * static_cast<float>(i) - 1.0f);
        f.memory.putf(kM2 + 4 * i, 0.5f - 0.125f * static_cast<float>(i));
    }
    f.t.mul_439394(kM3, kM, kM2);
    f.t.mul_439394(kM, kM, kM2);
    EXPECT_EQ(std::memcmp(f.memory.at(kM, 64, false), f.memory.at(kM3, 64, false), 64), 0);
}

// The scale goes component by component, each read and written before the
// next: a destination a word or two past its source reads the components
// the earlier steps wrote, where a whole-vector read would scale the old
// ones. Scaled by 3 over (1, 2, 4, 8).
TEST_F(VectorTest, AScaleOverlappingItsSourceReadsWhatItWrote) {
    struct Row {
        const char* name;
        u32 dst, src;
        float factor, want[3];
    };
    const Row rows[] = {
        {"a word past", kA + 4, kA, 3.0f, {3.0f, 9.0f, 27.0f}},
        {"two words past", kA + 8, kA, 3.0f, {3.0f, 6.0f, 9.0f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (u32 i = 0; i < 4; ++i) f.memory.putf(kA + 4 * i, static_cast<float>(1u << i));
        f.t.scale_40f050(r.dst, r.src, r.factor);
        for (u32 i = 0; i < 3; ++i) EXPECT_EQ(f.memory.f32(r.dst + 4 * i), r.want[i]) << i;
    }
}

TEST_F(VectorTest, ScreenProjectionAndTheWrittenMatrices) {
    f.block(0x628000, 0x400);
    f.memory.putf(0x6281F0, 0x1p-23f);
    f.memory.putf(0x62806C, 1.0f);
    f.putv(kA, 2.0f, 4.0f, -8.0f);
    f.t.project_449940(kA, kOut, 1.0f, 2.0f);  // the current matrix is the identity
    EXPECT_EQ(f.memory.f32(kOut), 0.25f);
    EXPECT_EQ(f.memory.f32(kOut + 4), 1.0f);
    EXPECT_EQ(f.memory.f32(kOut + 8), -8.0f);
    EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
    f.putv(kA, 2.0f, 4.0f, 0.0f);  // at the eye plane
    f.t.project_449940(kA, kOut, 1.0f, 2.0f);
    EXPECT_EQ(f.t.vec(kOut).x, 0.0f);
    EXPECT_EQ(f.t.vec(kOut).z, 0.0f);

    for (u32 i = 0; i < 16; ++i) f.memory.putf(kM + 4 * i, 9.0f);
    f.t.unit_40a060(kM);
    f.t.translation_4393a6(kM2, 1.0f, 2.0f, 3.0f);
    for (u32 i = 0; i < 16; ++i) {
        const float diagonal = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(f.memory.f32(kM + 4 * i), diagonal) << i;
        if (i < 12) { EXPECT_EQ(f.memory.f32(kM2 + 4 * i), diagonal) << i; }
    }
    EXPECT_EQ(f.memory.f32(kM2 + 52), 2.0f);
    EXPECT_EQ(f.memory.f32(kM2 + 60), 1.0f);
}

TEST_F(VectorTest, ProjectionOntoALineAndItsDegenerateDirection) {
    f.block(0x6281F0, 4);
    f.memory.putf(0x6281F0, 0x1p-23f);
    f.putv(kA, 3.0f, 7.0f, -2.0f);  // p
    f.putv(kB, 1.0f, 1.0f, 1.0f);   // o
    f.putv(kC, 2.0f, 0.0f, 0.0f);   // n
    EXPECT_EQ(f.t.project_449860(kOut, kA, kB, kC), 1.0f);
    EXPECT_EQ(f.t.vec(kOut).x, 3.0f);
    EXPECT_EQ(f.t.vec(kOut).y, 1.0f);
    EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
    // A dot product past the single range (4e38) divides as it stands, as
    // the game's x87 quotient takes it: t = 4e38 / 4e38 = 1.
    f.putv(kA, 2e19f, 0.0f, 0.0f);
    f.putv(kB, 0.0f, 0.0f, 0.0f);
    f.putv(kC, 2e19f, 0.0f, 0.0f);
    EXPECT_EQ(f.t.project_449860(kOut, kA, kB, kC), 1.0f);
    EXPECT_EQ(f.t.vec(kOut).x, 2e19f);
    f.putv(kA, 3.0f, 7.0f, -2.0f);
    f.putv(kB, 1.0f, 1.0f, 1.0f);
    // A direction below the threshold: the foot is o itself, no scratch taken.
    f.putv(kC, 1e-8f, 0.0f, 1e-8f);
    f.putv(kOut, 9.0f, 9.0f, 9.0f);
    EXPECT_EQ(f.t.project_449860(kOut, kA, kB, kC), 0.0f);
    EXPECT_EQ(f.t.vec(kOut).z, 1.0f);
    // Without scratch room the projection refuses.
    f.putv(kC, 2.0f, 0.0f, 0.0f);
    f.t.scratch = 0x7FFC0008;
    EXPECT_THROW(f.t.project_449860(kOut, kA, kB, kC), std::logic_error);
}


// Each axis of the direction alone decides whether the projection runs:
// at the threshold itself (either sign) it projects, half below it the
// foot is o. The threshold is a power of two and the other axes zero, so
// t = w/n and the foot's axis is o + w exactly.
TEST_F(VectorTest, EachAxisOfTheDirectionAtTheThresholdProjects) {
    constexpr float e = 0x1p-23f;
    f.block(0x6281F0, 4);
    f.memory.putf(0x6281F0, e);
    struct Case {
        int axis;
        float n;       // the axis's component; the others are zero
        bool projects;
        float t;
    };
    // p - o = (2, 6, -3).
    const Case cases[] = {
        {0, e, true, 0x1p24f},      {0, -e, true, -0x1p24f},     {0, 0.5f * e, false, 0.0f},
        {1, e, true, 6 * 0x1p23f},  {1, -e, true, -6 * 0x1p23f}, {1, -0.5f * e, false, 0.0f},
        {2, e, true, -3 * 0x1p23f}, {2, -e, true, 3 * 0x1p23f},  {2, -0.5f * e, false, 0.0f},
    };
    const float p[3] = {3.0f, 7.0f, -2.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axis " << c.axis << " n " << c.n);
        f.putv(kA, p[0], p[1], p[2]);
        f.putv(kB, 1.0f, 1.0f, 1.0f);
        float n[3] = {0.0f, 0.0f, 0.0f};
        n[c.axis] = c.n;
        f.putv(kC, n[0], n[1], n[2]);
        f.putv(kOut, 9.0f, 9.0f, 9.0f);
        f.t.scratch = 0x7FFC4000;
        velora::test_support::GuestDiff diff(f.memory, {{{0x100000, 0x400}}});
        EXPECT_EQ(f.t.project_449860(kOut, kA, kB, kC), c.t);
        velora::test_support::GuestWrites w;
        for (u32 i = 0; i < 3; ++i) w.f32(kOut + 4 * i, c.projects && int(i) == c.axis ? p[i] : 1.0f);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
