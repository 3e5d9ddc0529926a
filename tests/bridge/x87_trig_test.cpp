// The x87 sine and cosine: bit for bit against a separate implementation of
// the 66-bit-pi reduction (one 128-bit integer division instead of the
// production code's bit-by-bit long division), and close to the host's own
// FSIN and FCOS, whose reduction uses the same pi.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>

#include "bridge/x87.h"
#include "tests/bridge/x87_oracle.h"

namespace velora::test_x87 {
namespace {

using driving::X87;
using driving::x87_cos;
using driving::x87_sin;

// The reduced angle rho = R * 2^-65 in [0, pi/4] split into a part of at
// most 52 bits and the 13 bits below it, then sin and cos of the head and a
// first-order correction by the tail, in the quadrant q.
double reference(double x, bool cosine) {
    using u128 = unsigned __int128;
    const u128 half = kPi66 / 2;
    Reduction red = reduce_66(x);
    u128 R = red.remainder;
    unsigned q = red.quadrant;
    double s = 1.0;
    if (R > half) {
        R = kPi66 - R;
        q = (q + 1) % 4;
        s = -1.0;
    }
    const double head = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(R >> 13)), 13 - 65);
    const double tail = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(R % 8192)), -65);
    const double sign = x < 0.0 ? -s : s;
    const double h = sign * head;
    const double t = sign * tail;
    unsigned quadrant = x < 0.0 ? (4 - q) % 4 : q;
    if (cosine) quadrant = (quadrant + 1) % 4;
    const double S = std::sin(h);
    const double C = std::cos(h);
    const double ct = C * t;
    const double st = S * t;
    const double sin_r = S + ct;
    const double cos_r = C - st;
    const double results[4] = {sin_r, cos_r, -sin_r, -cos_r};
    return results[quadrant];
}

// Angles for the reduction path: spread over every exponent, and close to
// multiples of pi/2, where the reduced angle is tiny and the tail counts.
double angle(Rng& g) {
    const int e = g.range(8, 62);
    double x;
    if (g.chance(30)) {
        const long double half_pi = 1.5707963267948966192313216916397514L;
        const std::uint64_t k = (g.next() >> 1) >> (63 - (e - 1));
        x = static_cast<double>(static_cast<long double>(k) * half_pi);
        for (int i = g.range(-3, 3); i > 0; --i) x = std::nextafter(x, 0x1p70);
        if (!(x >= 256.0 && x < 0x1p63)) x = 256.0;
    } else {
        const std::uint64_t m = (g.next() >> 11) | (std::uint64_t{1} << 52);
        x = std::ldexp(static_cast<double>(m), e - 52);
    }
    return g.chance(50) ? -x : x;
}

TEST(X87Trig, ReductionPathMatchesIndependentReduction) {
    Rng g(0x7819u);
    int failures = 0;
    int tiny = 0;  // results near a zero of the function, where the tail of the reduced angle decides
    for (int i = 0; i < 1'000'000; ++i) {
        const double x = angle(g);
        for (const bool cosine : {false, true}) {
            const double got = cosine ? x87_cos(X87(x)) : x87_sin(X87(x));
            const double want = reference(x, cosine);
            if (std::fabs(want) < 0x1p-40) ++tiny;
            if (bits(got) != bits(want) && ++failures <= 10)
                ADD_FAILURE() << (cosine ? "cos " : "sin ") << hex(x) << " got " << hex(got) << " want " << hex(want);
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(tiny, 1000);
}

// The host unit keeps its reduced angle and its result in 64-bit precision;
// ours carries the reduced angle exactly and the platform's double sine and
// cosine of its head, so the two agree to within a few double units.
constexpr double kUlpTolerance = 2.0;

double ulps_apart(double ours, long double unit) {
    const double u = static_cast<double>(unit);
    const int e = std::ilogb(u == 0.0 ? ours : u);
    return static_cast<double>(std::fabs(static_cast<long double>(ours) - unit)) / std::ldexp(1.0, e - 52);
}

TEST(X87Trig, CloseToHostUnitOnReductionPath) {
    Rng g(0xF51Bu);
    double worst = 0.0;
    int failures = 0;
    for (int i = 0; i < 200'000; ++i) {
        const double x = angle(g);
        const double d_sin = ulps_apart(x87_sin(X87(x)), host_fsin(x));
        const double d_cos = ulps_apart(x87_cos(X87(x)), host_fcos(x));
        worst = std::max(worst, std::max(d_sin, d_cos));
        if ((d_sin > kUlpTolerance || d_cos > kUlpTolerance) && ++failures <= 10)
            ADD_FAILURE() << hex(x) << " apart from the unit by " << d_sin << " (sin) and " << d_cos << " (cos) units";
    }
    std::printf("largest distance from the host unit: %.3f double units\n", worst);
    EXPECT_EQ(failures, 0);
}

TEST(X87Trig, RangesAndPassThrough) {
    // Below 256 the platform's functions are the answer as they are.
    for (const double x : {0.0, -0.0, 1.0, -3.0, 255.9, -255.9, 0x1.fffffffffffffp7}) {
        EXPECT_EQ(bits(x87_sin(X87(x))), bits(std::sin(x))) << hex(x);
        EXPECT_EQ(bits(x87_cos(X87(x))), bits(std::cos(x))) << hex(x);
    }
    // From 256 on, the reduction.
    for (const double x : {256.0, -256.0, 1e6, 0x1.fffffffffffffp62}) {
        EXPECT_EQ(bits(x87_sin(X87(x))), bits(reference(x, false))) << hex(x);
        EXPECT_EQ(bits(x87_cos(X87(x))), bits(reference(x, true))) << hex(x);
    }
    // 2^63 and beyond, infinities and NaN: the argument itself.
    const double nan = std::bit_cast<double>(std::uint64_t{0x7FF8000000012345});
    for (const double x : {0x1p63, -0x1p63, 1e300, HUGE_VAL, -HUGE_VAL, nan}) {
        EXPECT_EQ(bits(x87_sin(X87(x))), bits(x)) << hex(x);
        EXPECT_EQ(bits(x87_cos(X87(x))), bits(x)) << hex(x);
    }
}

TEST(X87Trig, SineOddCosineEvenOnReductionPath) {
    Rng g(0x0DDu);
    for (int i = 0; i < 100'000; ++i) {
        const double x = std::fabs(angle(g));
        ASSERT_EQ(bits(x87_sin(X87(-x))), bits(-x87_sin(X87(x)))) << hex(x);
        ASSERT_EQ(bits(x87_cos(X87(-x))), bits(x87_cos(X87(x)))) << hex(x);
    }
}

TEST(X87Trig, TangentAndArctangentArePlatformFunctionsUnrounded) {
    const struct {
        double y, x;
    } cases[] = {{0.1, 1.0}, {-1.0, -1.0}, {1e-30, -1.0}, {300.0, 7.0}, {0.0, -0.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(bits(driving::x87_tan(X87(c.y))), bits(std::tan(c.y))) << hex(c.y);
        EXPECT_EQ(bits(driving::x87_atan2(X87(c.y), X87(c.x))), bits(std::atan2(c.y, c.x))) << hex(c.y);
    }
    // A finite angle from 2^63 up is refused by the unit and left in place;
    // an infinity or a NaN is the platform's answer.
    for (const double x : {0x1p63, -0x1p63, 1e300}) EXPECT_EQ(bits(driving::x87_tan(X87(x))), bits(x)) << hex(x);
    EXPECT_EQ(bits(driving::x87_tan(X87(0x1.fffffffffffffp62))), bits(std::tan(0x1.fffffffffffffp62)));
    EXPECT_TRUE(std::isnan(driving::x87_tan(X87(HUGE_VAL))));
    // Transcendental results keep their double bits until the next
    // arithmetic operation rounds them.
    const double t = driving::x87_tan(X87(0.1));
    EXPECT_NE(bits(t), bits(static_cast<double>(static_cast<float>(t))));
    EXPECT_EQ(bits((X87(t) + X87(0.0)).value), bits(static_cast<double>(static_cast<float>(t))));
}

}  // namespace
}  // namespace velora::test_x87
