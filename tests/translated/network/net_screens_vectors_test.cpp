// The network set's vector, angle and float helpers: element-wise updates
// with a destination that is an input, the rounded dot, cross and length
// forms, the normalisation through the import, the set length's threshold,
// the angle interpolation across the seam and its bounded wrap, the foot on
// a line, and the x87 single-operand helpers.
#include <cmath>
#include <limits>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"
#include "vehicle/camera.h"

namespace velora::test::net_screens_vectors {
namespace {

constexpr std::uint32_t A = kScreensRecords, B = A + 0x10, O = A + 0x20, Q = A + 0x30, D = A + 0x40;
constexpr float kPi = 3.14159274f, kTwoPi = 6.28318548f;

class NetScreensVectorTest : public NetScreensTest {
protected:
    void SetUp() override {
        NetScreensTest::SetUp();
        f.image32(0x6280C8, {bits(kPi)});
        f.image32(0x5A29D8, {bits(-kPi), bits(kTwoPi)});
        f.image32(0x6281F0, {bits(1e-6f)});
        f.block(0x6282A8, 8);
        f.image32(0x62806C, {bits(1.0f)});  // the foot's weight, as the image holds it
        threshold(1.0);
    }
    void threshold(double v) {
        const std::uint64_t b = std::bit_cast<std::uint64_t>(v);
        f.put32(0x6282A8, static_cast<std::uint32_t>(b)), f.put32(0x6282AC, static_cast<std::uint32_t>(b >> 32));
    }
    std::vector<float> at(std::uint32_t a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    // A vector's three floats as one write, so that a component left as it
    // was still belongs to it.
    static test_support::GuestWrites vector_write(std::uint32_t a, const std::vector<float>& v) {
        std::vector<std::uint8_t> b;
        for (const float x : v)
            for (std::uint32_t i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(std::bit_cast<std::uint32_t>(x) >> (8 * i)));
        return test_support::GuestWrites().bytes(a, b);
    }
    // Every writable byte, to be compared after a call that writes nothing
    // or one vector.
    test_support::GuestDiff watch_all() const { return test_support::GuestDiff::writable(f.memory); }
    double angle(float a, float b, float t) {
        const auto all = watch_all();
        const auto r = f.run(0x449580, 0, {bits(a), bits(b), bits(t)}, 0x1234);
        EXPECT_TRUE(all.wrote(test_support::GuestWrites())) << "the angle is answered on the stack alone";
        EXPECT_EQ(r.eax, 0x1234u);
        EXPECT_EQ(r.fpu_top, 7u);
        return r.st0;
    }
};

TEST_F(NetScreensVectorTest, ElementWiseFormsRoundEachComponentAndAllowAnAliasedDestination) {
    struct Case {
        std::uint32_t routine;
        std::vector<std::uint32_t> args;
        std::uint32_t written, eax;
        std::vector<float> want;
    };
    const Case cases[] = {
        {0x40EF10, {A, B}, A, A, {1.5f, 2.25f, 7.0f}},
        {0x40EF70, {A, B}, A, A, {0.5f, 1.75f, -1.0f}},
        {0x40EFA0, {O, A, B}, O, A, {0.5f, 1.75f, -1.0f}},
        {0x40EFA0, {A, A, B}, A, A, {0.5f, 1.75f, -1.0f}},
        {0x40F050, {A, A, bits(0.1f)}, A, A, {0.1f * 1.0f, 0.1f * 2.0f, 0.1f * 3.0f}},
        {0x40EFF0, {O, A, B}, O, O, {2.0f * 4.0f - 3.0f * 0.25f, 3.0f * 0.5f - 1.0f * 4.0f, 1.0f * 0.25f - 2.0f * 0.5f}},
        {0x40EFF0, {A, A, B}, A, A, {2.0f * 4.0f - 3.0f * 0.25f, 3.0f * 0.5f - 1.0f * 4.0f, 1.0f * 0.25f - 2.0f * 0.5f}},
        {0x40F180, {O, A, bits(2.0f), B, bits(-1.0f)}, O, O, {1.5f, 3.75f, 2.0f}},
    };
    for (const Case& c : cases) {
        vec(A, 1.0f, 2.0f, 3.0f);
        vec(B, 0.5f, 0.25f, 4.0f);
        vec(O, 9.0f, 9.0f, 9.0f);
        const auto all = watch_all();
        const auto r = f.run(c.routine, 0, c.args);
        EXPECT_EQ(r.eax, c.eax) << std::hex << c.routine;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(all.wrote(vector_write(c.written, c.want))) << std::hex << c.routine << ": the destination alone";
    }
}

TEST_F(NetScreensVectorTest, DotLengthAndDistanceLeaveOneValueOnTheStack) {
    vec(A, 1.0f, 2.0f, 3.0f);
    vec(B, 4.0f, 6.0f, 3.0f);
    const auto all = watch_all();
    auto r = f.run(0x40EFD0, 0, {A, B});
    EXPECT_EQ(r.st0, 25.0);
    EXPECT_EQ(r.eax, A);
    EXPECT_EQ(r.fpu_top, 7u);
    r = f.run(0x40F110, 0, {A});
    EXPECT_EQ(r.st0, 14.0);
    EXPECT_EQ(r.eax, A);
    r = f.run(0x40F140, 0, {A, B});
    EXPECT_EQ(r.st0, 5.0);
    EXPECT_EQ(r.eax, A);
    EXPECT_TRUE(all.wrote(test_support::GuestWrites())) << "the three answer on the stack alone";
    // Each product rounds before the sum: 0.1 squared three times.
    vec(A, 0.1f, 0.1f, 0.1f);
    const float p = 0.1f * 0.1f;
    EXPECT_EQ(f.run(0x40F110, 0, {A}).st0, static_cast<double>((p + p) + p));
}

TEST_F(NetScreensVectorTest, NormaliseThroughTheImportKeepsUnitVectorsAndClearsTinyOnes) {
    vec(A, 3.0f, 0.0f, 4.0f);
    auto all = watch_all();
    EXPECT_EQ(f.run(0x40EF00, 0, {A}).eax, A);
    const float r = 1.0f / std::sqrt(25.0f);
    EXPECT_TRUE(all.wrote(vector_write(A, {3.0f * r, 0.0f, 4.0f * r})));
    vec(A, 0.0f, 0.0f, 0.0f);
    all = watch_all();
    f.run(0x40EF00, 0, {A});
    EXPECT_TRUE(all.wrote(test_support::GuestWrites())) << "cleared: zero already";
    vec(A, 0.6f, 0.8f, 0.0f);  // squared length within 2^-23 of 1
    all = watch_all();
    f.run(0x40EF00, 0, {A});
    EXPECT_TRUE(all.wrote(test_support::GuestWrites())) << "a unit vector kept";
}

TEST_F(NetScreensVectorTest, SetLengthWritesOnlyAboveTheThreshold) {
    vec(A, 0.0f, 3.0f, 4.0f);
    vec(O, 9.0f, 9.0f, 9.0f);
    auto all = watch_all();
    EXPECT_EQ(f.run(0x40F080, 0, {O, A, bits(10.0f)}).eax, O);
    EXPECT_TRUE(all.wrote(vector_write(O, {0.0f, 6.0f, 8.0f})));
    threshold(5.0);  // the length is not above it
    vec(O, 9.0f, 9.0f, 9.0f);
    // Unscaled, EAX holds what the length compare left in it: only "nothing
    // written" is the routine's answer here.
    all = watch_all();
    f.run(0x40F080, 0, {O, A, bits(10.0f)});
    EXPECT_TRUE(all.wrote(test_support::GuestWrites())) << "not above the threshold";
    threshold(std::numeric_limits<double>::quiet_NaN());
    all = watch_all();
    f.run(0x40F080, 0, {O, A, bits(10.0f)});
    EXPECT_TRUE(all.wrote(test_support::GuestWrites())) << "a threshold that is not a number";
}

TEST_F(NetScreensVectorTest, AngleInterpolationWrapsAcrossTheSeam) {
    const float d = (-3.0f - 3.0f) + kTwoPi;
    EXPECT_EQ(angle(3.0f, -3.0f, 0.5f), static_cast<double>(d * 0.5f + 3.0f));
    EXPECT_NEAR(angle(3.0f, -3.0f, 0.5f), 3.1416, 1e-4);
    const float a7 = 7.0f - kTwoPi;
    EXPECT_EQ(angle(7.0f, 0.0f, 0.0f), static_cast<double>(a7));
    EXPECT_EQ(angle(kPi, -kPi, 0.0f), static_cast<double>(kPi));  // pi itself stays
    EXPECT_TRUE(std::isnan(angle(std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.5f)));
}

TEST_F(NetScreensVectorTest, AngleInterpolationEndsForAnglesATurnNoLongerMoves) {
    // An angle no whole turn can move (infinite, or above 2^27, where 2 pi
    // is below half its spacing) has no angle in range: NaN, as the native
    // interpolation answers; 2^27 itself still walks.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(angle(inf, 0.0f, 0.5f)));
    EXPECT_TRUE(std::isnan(angle(0.0f, -inf, 0.5f)));
    EXPECT_TRUE(std::isnan(angle(268435456.0f, 268435456.0f, 0.0f)));
    EXPECT_FALSE(std::isnan(angle(134217728.0f, 0.0f, 0.0f)));
}

// The same interpolations through the native twin, bit for bit: the seam,
// a product in the subnormal range (rounded once, with the sum, as the x87
// steps do), angles no turn moves, a NaN.
TEST_F(NetScreensVectorTest, AngleInterpolationMatchesTheNativeTwin) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float a, b, t;
    };
    for (const Case& c : {Case{3.0f, -3.0f, 0.5f}, Case{7.0f, 0.0f, 0.0f}, Case{std::bit_cast<float>(0x5C00u), 0.0f, -2.5f},
                          Case{std::bit_cast<float>(0x3Fu), 0.0f, -2.5f}, Case{inf, 0.0f, 0.5f},
                          Case{0.0f, 268435456.0f, 0.25f}, Case{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
        const float native = driving::camera_angle_lerp_449580(c.a, c.b, c.t);
        const float translated = static_cast<float>(angle(c.a, c.b, c.t));
        if (std::isnan(native)) {
            EXPECT_TRUE(std::isnan(translated));
            continue;
        }
        EXPECT_EQ(std::bit_cast<std::uint32_t>(translated), std::bit_cast<std::uint32_t>(native));
    }
}

TEST_F(NetScreensVectorTest, VectorAngleInterpolationStoresEachComponent) {
    vec(A, 3.0f, 7.0f, 0.0f);
    vec(B, -3.0f, 0.0f, 1.0f);
    vec(O, 9.0f, 9.0f, 9.0f);
    const auto all = watch_all();
    f.run(0x40F480, 0, {O, A, B, bits(0.5f)});
    const float d = (-3.0f - 3.0f) + kTwoPi;
    const float a7 = 7.0f - kTwoPi;
    EXPECT_TRUE(all.wrote(vector_write(O, {d * 0.5f + 3.0f, (0.0f - a7) * 0.5f + a7, 0.5f})));
}

TEST_F(NetScreensVectorTest, FootOnALine) {
    vec(A, 1.0f, 5.0f, 0.0f);
    vec(Q, 0.0f, 0.0f, 0.0f);
    vec(D, 2.0f, 0.0f, 0.0f);
    vec(O, 9.0f, 9.0f, 9.0f);
    auto all = watch_all();
    auto r = f.run(0x449860, 0, {0, A, Q, D});
    EXPECT_EQ(r.st0, 0.5);
    EXPECT_TRUE(all.wrote(test_support::GuestWrites())) << "no record: nothing written";
    all = watch_all();
    r = f.run(0x449860, 0, {O, A, Q, D});
    EXPECT_EQ(r.eax, O);
    EXPECT_TRUE(all.wrote(vector_write(O, {1.0f, 0.0f, 0.0f})));
    // A direction below the bound on every axis: q copied, t 0.
    vec(D, 0.0f, 0.0f, 0.0f);
    vec(Q, 4.0f, 5.0f, 6.0f);
    all = watch_all();
    r = f.run(0x449860, 0, {O, A, Q, D});
    EXPECT_EQ(r.st0, 0.0);
    EXPECT_EQ(r.fpu_top, 7u);
    EXPECT_TRUE(all.wrote(vector_write(O, {4.0f, 5.0f, 6.0f})));
}

// EAX answers the foot's record, 0 without one, on the line and on the
// zero direction alike, whatever the caller or the helpers left there.
TEST_F(NetScreensVectorTest, FootOnALineAnswersItsRecordInEax) {
    struct Case {
        const char* name;
        float dx;
        std::uint32_t out;
        double t;
    };
    const Case cases[] = {
        {"on the line, with a record", 2.0f, O, 0.5},
        {"on the line, without one", 2.0f, 0, 0.5},
        {"a zero direction, with a record", 0.0f, O, 0.0},
        {"a zero direction, without one", 0.0f, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vec(A, 1.0f, 5.0f, 0.0f);
        vec(Q, 0.0f, 0.0f, 0.0f);
        vec(D, c.dx, 0.0f, 0.0f);
        vec(O, 9.0f, 9.0f, 9.0f);
        const auto all = watch_all();
        const auto r = f.run(0x449860, 0, {c.out, A, Q, D}, 0x0EAA0EAAu);
        // The foot on the line, or the line's point for a zero direction,
        // into the record alone; nothing without one.
        test_support::GuestWrites foot;
        if (c.out != 0) foot = vector_write(O, c.dx != 0.0f ? std::vector<float>{1.0f, 0.0f, 0.0f} : std::vector<float>{0.0f, 0.0f, 0.0f});
        EXPECT_TRUE(all.wrote(foot));
        EXPECT_EQ(r.eax, c.out);
        EXPECT_EQ(r.st0, c.t);
        EXPECT_EQ(r.fpu_top, 7u);
    }
}

TEST_F(NetScreensVectorTest, SingleOperandHelpers) {
    struct Case {
        std::uint32_t routine;
        std::vector<std::uint32_t> args;
        double want;
    };
    const Case cases[] = {
        {0x449330, {bits(1.0f), bits(1.0f)}, std::atan2(1.0, 1.0)},
        {0x449330, {bits(1.0f), bits(-1.0f)}, std::atan2(1.0, -1.0)},
        {0x449350, {bits(1.0f)}, std::atan2(1.0, 1.0)},
        {0x449360, {bits(0.0f)}, 0.0},
        {0x449370, {bits(0.0f)}, 1.0},
        {0x449380, {bits(2.0f)}, static_cast<double>(std::sqrt(2.0f))},
        {0x449390, {bits(-2.5f)}, 2.5},
    };
    for (const Case& c : cases) {
        const auto r = f.run(c.routine, 0, c.args, 0x55);
        EXPECT_NEAR(r.st0, c.want, 1e-15) << std::hex << c.routine;
        EXPECT_EQ(r.fpu_top, 7u);
        EXPECT_EQ(r.eax, 0x55u);
    }
    for (const std::uint32_t n : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
        const auto r = f.run(0x4493A0, n, {}, 0x77);
        EXPECT_EQ(r.st0, static_cast<double>(static_cast<std::int32_t>(n)));
        EXPECT_EQ(r.ecx, n);
        EXPECT_EQ(r.eax, 0x77u);
    }
}

}  // namespace
}  // namespace velora::test::net_screens_vectors
