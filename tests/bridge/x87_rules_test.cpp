// The rounding rule at its edges: resolve's midpoint decisions, the band
// just below the smallest normal single, the wide exponent range, special
// values, the precision helpers, and midpoints that only the error term can
// settle (including results so small that an unscaled residual underflows).
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

#include "bridge/x87.h"
#include "bridge/x87_pow.h"
#include "tests/bridge/x87_oracle.h"

namespace velora::test_x87 {
namespace {

using driving::X87;
using driving::x87_detail::resolve;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint32_t fbits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(X87Resolve, MidpointsFollowTheErrorSign) {
    const double up = 0x1p-23, half = 0x1p-24;
    const double sub = 0x1p-1030;  // a subnormal double still holding 25 bits
    const struct {
        double value, error, expected;
    } cases[] = {
        {1 + half, 0.0, 1.0},
        {1 + half, 1.0, 1 + up},
        {1 + half, -1.0, 1.0},
        {1 + half, kNaN, 1.0},
        {1 + 3 * half, 0.0, 1 + 2 * up},  // ties to even
        {-(1 + half), -1.0, -(1 + up)},
        {-(1 + half), 1.0, -1.0},
        {-(1 + half), kNaN, -(1 + up)},
        {-(1 + half), 0.0, -1.0},
        {2 - half, 0.0, 2.0},  // the carry runs into the exponent
        {2 - half, -1.0, 2 - 2 * half},
        {1 + half + 0x1p-52, -1.0, 1 + up},  // not a midpoint: the error is not read
        {1 + half - 0x1p-52, 1.0, 1.0},
        {DBL_MAX, 0.0, HUGE_VAL},  // rounds up past the largest double
        {-DBL_MAX, 0.0, -HUGE_VAL},
        {sub * (1 + half), 0.0, sub},
        {sub * (1 + half), 1.0, sub * (1 + up)},
        {sub * (1 + half), -1.0, sub},
        {sub * (1 + half), kNaN, sub},
        {-sub * (1 + half), -1.0, -sub * (1 + up)},
        {-sub * (1 + half), 1.0, -sub},
        {sub * (1 + 3 * half), 0.0, sub * (1 + 2 * up)},
        {sub * (1 + half + 0x1p-40), -1.0, sub * (1 + up)},
        {0x1p-1074, -1.0, 0x1p-1074},  // fewer than 24 bits: nothing to round
        {3 * 0x1p-1074, 1.0, 3 * 0x1p-1074},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bits(resolve(c.value, c.error)), bits(c.expected)) << hex(c.value) << " error " << c.error;
}

TEST(X87Resolve, SpecialValuesPassThrough) {
    const double payload_nan = std::bit_cast<double>(std::uint64_t{0xFFF8000000ABCDEF});
    for (const double v : {0.0, -0.0, HUGE_VAL, -HUGE_VAL, payload_nan})
        for (const double e : {0.0, 1.0, -1.0, kNaN}) EXPECT_EQ(bits(resolve(v, e)), bits(v)) << hex(v);
}

TEST(X87Operations, WideExponentRangeUntilStoredAsSingle) {
    const X87 tiny = X87(0x1p-100) * X87(0x1p-100);
    EXPECT_EQ(tiny.value, 0x1p-200);
    EXPECT_EQ(fbits(tiny.stored()), 0u);
    const X87 huge = X87(0x1p100) * X87(0x1p100);
    EXPECT_EQ(huge.value, 0x1p200);
    EXPECT_EQ(fbits(static_cast<float>(huge)), fbits(HUGE_VALF));
    // Only beyond the double range does a result become infinite.
    EXPECT_EQ((X87(0x1p1000) * X87(0x1p100)).value, HUGE_VAL);
    // A value below the single range keeps 24 bits rather than becoming
    // subnormal; stored, it does become subnormal.
    const X87 third = X87(1.0) / X87(3.0 * 0x1p140);
    EXPECT_EQ(third.value, static_cast<double>(1.0f / 3.0f) * 0x1p-140);
    EXPECT_EQ(static_cast<float>(third), static_cast<float>(static_cast<double>(1.0f / 3.0f) * 0x1p-140));
}

TEST(X87Operations, BandBelowSmallestNormalSingle) {
    const double below = 0x1p-126 - 0x1p-150;  // the largest 24-bit value below 2^-126
    const struct {
        double a, b, expected;
    } products[] = {
        {below, 1.0, 0x1p-126},         // the single narrowing decides
        {-below, 1.0, -0x1p-126},
        {0x1p-127, 1.0, 0x1p-127},      // outside the band: 24 bits kept
        {0x1p-126 - 0x1p-149, 1.0, 0x1p-126 - 0x1p-149},
        // 2^-126 - 2^-151 is a 24-bit midpoint, so the narrowing does not
        // settle it; with an exact operand it ties to even, upwards
        {0x1p-126 - 0x1p-151, 1.0, 0x1p-126},
    };
    for (const auto& c : products)
        EXPECT_EQ(bits((X87(c.a) * X87(c.b)).value), bits(c.expected)) << hex(c.a);
    // The same midpoint reached by an inexact sum goes to the side of the
    // exact result, which here is below 2^-126.
    const X87 sum = X87(0x1p-126 - 0x1p-151) + X87(-0x1p-220);
    EXPECT_EQ(bits(sum.value), bits(below));
}

TEST(X87Operations, LoadingIsExactArithmeticRounds) {
    EXPECT_EQ(X87(0.1).value, 0.1);
    EXPECT_EQ(X87(0.1f).value, static_cast<double>(0.1f));
    EXPECT_EQ(X87(-7).value, -7.0);
    EXPECT_EQ(X87(0xFFFFFFFFu).value, 4294967295.0);
    EXPECT_EQ(X87(std::int16_t{-32768}).value, -32768.0);
    EXPECT_EQ((X87(0.1) + X87(0)).value, static_cast<double>(0.1f));
    EXPECT_EQ((X87(0.1) * X87(1)).value, static_cast<double>(0.1f));
    EXPECT_EQ((-X87(0.1)).value, -0.1);  // sign change is exact
    X87 acc = 1.0f;
    acc += 0x1p-30;
    acc -= 0x1p-25;
    acc *= 3;
    acc /= 3;
    EXPECT_EQ(acc.value, static_cast<double>(static_cast<float>(1.0 - 0x1p-25)));
}

TEST(X87Operations, InvalidAndInfiniteFollowIeee) {
    EXPECT_TRUE(std::isnan((X87(0.0) / X87(0.0)).value));
    EXPECT_TRUE(std::isnan((X87(HUGE_VAL) - X87(HUGE_VAL)).value));
    EXPECT_TRUE(std::isnan(driving::x87_sqrt(X87(-1.0)).value));
    EXPECT_EQ((X87(1.0) / X87(0.0)).value, HUGE_VAL);
    EXPECT_EQ((X87(-1.0) / X87(0.0)).value, -HUGE_VAL);
    EXPECT_EQ((X87(HUGE_VAL) + X87(1.0)).value, HUGE_VAL);
    EXPECT_EQ(bits((X87(-0.0) + X87(-0.0)).value), bits(-0.0));
    EXPECT_EQ(bits((X87(1.0) - X87(1.0)).value), bits(0.0));
    EXPECT_EQ(bits(driving::x87_sqrt(X87(-0.0)).value), bits(-0.0));
}

TEST(X87Operations, ComparisonsArePlainDoubleComparisons) {
    const X87 one = 1.0f, two = 2.0f, nan = kNaN;
    EXPECT_TRUE(one < two && one <= two && two > one && two >= one && one != two && one == X87(1.0));
    EXPECT_FALSE(nan < one || nan <= one || nan > one || nan >= one || nan == nan);
    EXPECT_TRUE(nan != nan);
    // Held values compare unrounded.
    EXPECT_TRUE(X87(0.1) != X87(0.1f));
}

// Searches generated operands for a midpoint that only the error term
// settles and whose ties-to-even answer would be wrong; checks it against
// the exact rule.
void check_error_decides(Op op, int result_exponent, std::uint64_t seed) {
    Rng g(seed);
    int found = 0;
    for (int i = 0; i < 200'000 && found < 50; ++i) {
        const std::uint64_t m25 = ((g.next() >> 40) | (std::uint64_t{1} << 24)) | 1u;
        const double t = std::ldexp(static_cast<double>(m25), result_exponent - 24);
        const double other = std::ldexp(static_cast<double>((g.next() >> 11) | (std::uint64_t{1} << 52)),
                                         g.range(-40, 40) - 52 + (result_exponent < -900 ? (op == Op::mul ? -60 : 100) : 0));
        const double a = op == Op::mul ? other : t * other;
        const double b = op == Op::mul ? t / other : other;
        const double r = op == Op::mul ? a * b : a / b;
        if (r != t) continue;
        const Reference ref = exact_reference(op, a, b);
        if (!ref.decided_by_error || ref.expected == driving::x87_round_bits_d(r, 24)) continue;
        ++found;
        const double got = op == Op::mul ? (X87(a) * X87(b)).value : (X87(a) / X87(b)).value;
        EXPECT_EQ(bits(got), bits(ref.expected)) << hex(a) << (op == Op::mul ? " * " : " / ") << hex(b);
    }
    EXPECT_GE(found, 50) << "too few midpoints found at 2^" << result_exponent;
}

TEST(X87Operations, ProductMidpointsRoundTowardsExactResult) {
    check_error_decides(Op::mul, 3, 11);
    check_error_decides(Op::mul, -140, 12);  // below the single range
    check_error_decides(Op::mul, -1000, 13); // where the direct residual underflows
    check_error_decides(Op::mul, -1040, 14); // double subnormal result
}

TEST(X87Operations, QuotientMidpointsRoundTowardsExactResult) {
    check_error_decides(Op::div, 3, 21);
    check_error_decides(Op::div, -140, 22);
    check_error_decides(Op::div, -1000, 23);
    check_error_decides(Op::div, -1040, 24);
}

TEST(X87Precision, ControlWordAndSetting) {
    const struct {
        std::uint16_t control;
        bool single;
    } words[] = {{0x037F, false}, {0x007F, true}, {0x027F, false}, {0x017F, false}, {0x0C7F, true}, {0x0000, true}};
    for (const auto& w : words) EXPECT_EQ(driving::x87_set_control(w.control), w.single) << std::hex << w.control;

    EXPECT_EQ(driving::x87_precision(), 0);
    EXPECT_EQ(&driving::x87_precision(), &driving::x87_precision());
    // The arithmetic is single precision whatever the setting holds.
    driving::x87_precision() = 2;
    EXPECT_EQ((X87(0.1) + X87(0.0)).value, static_cast<double>(0.1f));
    driving::x87_precision() = 0;
}

TEST(X87Precision, RoundBits) {
    EXPECT_EQ(driving::x87_round_bits_d(1 + 0x1p-24, 24), 1.0);
    EXPECT_EQ(driving::x87_round_bits_d(1 + 3 * 0x1p-24, 24), 1 + 0x1p-22);
    EXPECT_EQ(driving::x87_round_bits_d(-(1 + 3 * 0x1p-24), 24), -(1 + 0x1p-22));
    EXPECT_EQ(driving::x87_round_bits_d(0x1.fffffffp0, 24), 2.0);
    EXPECT_EQ(driving::x87_round_bits(1.0L + 0x1p-63L, 64), 1.0L + 0x1p-63L);
    EXPECT_EQ(driving::x87_round_bits(1.0L + 0x1p-64L, 63), 1.0L);
    EXPECT_EQ(driving::x87_round_bits(1.0L + 3 * 0x1p-64L, 63), 1.0L + 0x1p-62L);
    for (const double v : {0.0, -0.0, HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(bits(driving::x87_round_bits_d(v, 24)), bits(v));
        EXPECT_EQ(driving::x87_round_bits(static_cast<long double>(v), 24), static_cast<long double>(v));
    }
    EXPECT_TRUE(std::isnan(driving::x87_round_bits_d(kNaN, 24)));
    EXPECT_TRUE(std::isnan(driving::x87_round_bits(static_cast<long double>(kNaN), 24)));

    // Normal doubles against the exact reference, for every width.
    Rng g(0xB175u);
    for (int i = 0; i < 100'000; ++i) {
        const int n = g.range(1, 53);
        std::uint64_t m = (g.next() >> 11) | (std::uint64_t{1} << 52);
        if (n < 53 && g.chance(30)) m = (m & ~((std::uint64_t{1} << (53 - n)) - 1)) | (std::uint64_t{1} << (52 - n));
        double x = std::ldexp(static_cast<double>(m), g.range(-1000, 1000));
        if (g.chance(50)) x = -x;
        ASSERT_EQ(bits(driving::x87_round_bits_d(x, n)), bits(exact_round(Op::add, x, 0.0, n))) << hex(x) << " " << n;
        ASSERT_EQ(static_cast<double>(driving::x87_round_bits(x, n)), driving::x87_round_bits_d(x, n)) << hex(x) << " " << n;
    }
}

// The runtime's power: a zero base gives 0, a domain fault unless the
// exponent is above 0; a negative, infinite or NaN base, or an infinite or
// NaN exponent, a fault and NaN; otherwise 2 to the power e * log2(b) with
// its fraction's power rounded to single precision.
TEST(X87Power, DomainAndTheSinglePrecisionFraction) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        double b, e;
        bool domain;
        double want;  // NaN: a NaN result
    };
    const Case cases[] = {
        {0.0, 2.0, false, 0.0},
        {0.0, 0.0, true, 0.0},
        {0.0, -1.0, true, 0.0},
        {-0.0, 1.0, false, 0.0},
        {-2.0, 2.0, true, nan},
        {inf, 1.0, true, nan},
        {nan, 1.0, true, nan},
        {2.0, inf, true, nan},
        {2.0, -inf, true, nan},
        {2.0, nan, true, nan},
        {2.0, 10.0, false, 1024.0},
        {10.0, 2.0, false, 100.0},
        {4.0, 0.5, false, 2.0},
        {2.0, -3.0, false, 0.125},
        {2.0, 5000.0, false, inf},  // the scale held at 2^4096
        {0.5, 5000.0, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b << " ^ " << c.e);
        bool domain = !c.domain;
        const double r = driving::x87_pow_5826d0(c.b, c.e, domain);
        EXPECT_EQ(domain, c.domain);
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(r)) << r;
        else
            EXPECT_EQ(r, c.want);
    }
}

}  // namespace
}  // namespace velora::test_x87
