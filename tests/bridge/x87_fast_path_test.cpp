// The inline operations against the full path they shortcut: the double
// result narrowed only where it is a normal single and not a 24-bit
// midpoint, zero passed through, and everything else settled by the
// operation's error term. Sums and products of narrow operands now take the
// narrowing at midpoints too; these tests drive many millions of operands at
// the places where that could differ (midpoints, exact and inexact, the
// operand-width limits, the edges of the single range, the band below
// 2^-126, double subnormals, huge exponents, zeros, infinities and NaN
// payloads) and demand the same bits. A sample is also held against the
// exact big-integer rule.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

#include "bridge/x87.h"
#include "tests/bridge/x87_oracle.h"

namespace velora::test_x87 {
namespace {

using driving::X87;
namespace xd = driving::x87_detail;

// Every midpoint and every result outside the single normal range through
// the error term; the narrowing only for a normal single that is not a
// midpoint (which includes the band below 2^-126).
double full_path(Op op, double a, double b) {
    const double r = host_double(op, a, b);
    const float f = static_cast<float>(r);
    const std::uint32_t biased = (std::bit_cast<std::uint32_t>(f) >> 23) & 0xFFu;
    const bool midpoint = (bits(r) & 0x1FFFFFFFu) == 0x10000000u;
    if (biased >= 1 && biased <= 254 && !midpoint) return static_cast<double>(f);
    if (r == 0.0) return r;
    switch (op) {
    case Op::add: return xd::add_slow(a, b, r);
    case Op::sub: return xd::add_slow(a, -b, r);
    case Op::mul: return xd::mul_slow(a, b, r);
    case Op::div: return xd::div_slow(a, b, r);
    case Op::sqrt: return xd::sqrt_slow(a, r);
    }
    return r;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A value with at most `width` significant bits, its leading bit at
// 2^exponent (a double subnormal when the exponent is below -1022).
double value_of(Rng& g, int exponent, int width) {
    std::uint64_t m = (g.next() >> 11) | (std::uint64_t{1} << 52);
    if (width < 53) m &= ~((std::uint64_t{1} << (53 - width)) - 1);
    const double v = std::ldexp(static_cast<double>(m), exponent - 52);
    return g.chance(50) ? -v : v;
}

// Widths around the limits that matter: 24 bits for sums, 26 for products.
int width_of(Rng& g) {
    switch (g.range(0, 5)) {
    case 0: return g.range(1, 8);
    case 1: return 24;
    case 2: return g.range(22, 28);
    case 3: return 53;
    default: return g.range(1, 53);
    }
}

// Exponents: everyday magnitudes, the single-range edges, the double edges.
int exponent_of(Rng& g) {
    switch (g.range(0, 7)) {
    case 0:
    case 1:
    case 2: return g.range(-30, 30);
    case 3: return g.range(-130, -120);
    case 4: return g.range(122, 129);
    case 5: return g.range(-1074, -1000);
    case 6: return g.range(990, 1023);
    default: return g.range(-1074, 1023);
    }
}

double special(Rng& g) {
    static const double values[] = {
        0.0, -0.0, HUGE_VAL, -HUGE_VAL, kNaN,
        std::bit_cast<double>(std::uint64_t{0x7FF8000000ABCDEF}),   // quiet, payload in the low bits
        std::bit_cast<double>(std::uint64_t{0xFFF0000010000001}),   // signalling
        FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, DBL_MAX, -DBL_MAX, DBL_MIN, 0x1p-1074, -0x1p-1074,
        0x1p-126 - 0x1p-150, 0x1p-126 - 0x1p-151, 0x1p128 - 0x1p103, 0x1p128, 1.0, -1.0, 3.0, 0.75};
    return values[g.range(0, static_cast<int>(std::size(values)) - 1)];
}

struct Case {
    double a, b;
};

Case sum_case(Rng& g) {
    switch (g.range(0, 5)) {
    case 0: {  // narrow operands of like size: half the sums are midpoints
        const int e = exponent_of(g);
        return {value_of(g, e, 24), value_of(g, e - g.range(0, 3), 24)};
    }
    case 1: {  // exponent gaps around where a narrow sum stops being exact
        const int e = exponent_of(g);
        return {value_of(g, e, width_of(g)), value_of(g, e - g.range(20, 60), width_of(g))};
    }
    case 2: {  // a power of two less a small amount: the sum drops a binade
        const int e = exponent_of(g);
        const double p = std::ldexp(g.chance(50) ? 1.0 : -1.0, e);
        return {p, -std::copysign(std::fabs(value_of(g, e - g.range(1, 60), width_of(g))), p)};
    }
    case 3: {  // a 24-bit midpoint plus a tiny amount, or a sum landing on one
        const int e = exponent_of(g);
        const double mid = std::ldexp(static_cast<double>(((g.next() >> 40) | (std::uint64_t{1} << 24)) | 1u),
                                      e - 24);
        if (g.chance(50)) return {g.chance(50) ? mid : -mid, value_of(g, e - g.range(25, 80), width_of(g))};
        const double a = value_of(g, e - g.range(0, 40), width_of(g));
        return {a, mid - a};
    }
    case 4: {  // anything
        return {value_of(g, g.range(-1074, 1023), g.range(1, 53)), value_of(g, g.range(-1074, 1023), g.range(1, 53))};
    }
    default: {  // specials against anything, and exact cancellation
        const double s = special(g);
        if (g.chance(20)) return {s, -s};
        const double o = g.chance(50) ? special(g) : value_of(g, exponent_of(g), width_of(g));
        return g.chance(50) ? Case{s, o} : Case{o, s};
    }
    }
}

// Operands of 27 significant bits, one past what the inline product
// trusts, whose exact 54-bit product lies one unit beyond or before a
// 24-bit midpoint of its double rounding: A * B = 2^29 +- 1 modulo 2^30.
Case inexact_27_bit_product(Rng& g) {
    for (;;) {
        const std::uint64_t A = (g.next() >> 37) | (std::uint64_t{1} << 26) | 1u;
        std::uint64_t inverse = A;  // Newton's iteration for A^-1 modulo 2^64
        for (int i = 0; i < 6; ++i) inverse *= 2 - A * inverse;
        const std::uint64_t target = (std::uint64_t{1} << 29) + (g.chance(50) ? 1 : std::uint64_t{0x3FFFFFFF});
        const std::uint64_t B = (target * inverse) & 0x3FFFFFFFu;
        if (B < (std::uint64_t{1} << 26) || B >= (std::uint64_t{1} << 27)) continue;
        if (static_cast<unsigned __int128>(A) * B < (static_cast<unsigned __int128>(1) << 53)) continue;
        const int ea = g.range(-80, 40), eb = g.range(-80, 40);
        const double a = std::ldexp(static_cast<double>(A), ea), b = std::ldexp(static_cast<double>(B), eb);
        return {g.chance(50) ? a : -a, g.chance(50) ? b : -b};
    }
}

Case product_case(Rng& g) {
    if (g.chance(5)) return inexact_27_bit_product(g);
    switch (g.range(0, 5)) {
    case 0: {  // ordinary singles
        return {value_of(g, g.range(-30, 30), 24), value_of(g, g.range(-30, 30), 24)};
    }
    case 1: {  // against small constants: many exact midpoints
        const double k = std::ldexp(static_cast<double>(g.range(1, 255)), g.range(-8, 8));
        return {value_of(g, exponent_of(g) - 3, 24), g.chance(50) ? k : -k};
    }
    case 2: {  // widths around 26 bits, results near the single-range edges
        const int er = g.chance(50) ? g.range(-131, -120) : g.range(120, 129);
        const int ea = g.range(-60, 60);
        return {value_of(g, ea, width_of(g)), value_of(g, er - ea, width_of(g))};
    }
    case 3: {  // aimed at a midpoint with operands of any width
        const int e = exponent_of(g);
        const double mid = std::ldexp(static_cast<double>(((g.next() >> 40) | (std::uint64_t{1} << 24)) | 1u),
                                      e - 24);
        const int lo = std::max(-1022, e - 1023), hi = std::min(1023, e + 1022);
        const double a = value_of(g, g.range(lo, hi), width_of(g));
        return {a, mid / a};
    }
    case 4: {
        return {value_of(g, g.range(-1074, 1023), g.range(1, 53)), value_of(g, g.range(-1074, 1023), g.range(1, 53))};
    }
    default: {
        const double s = special(g);
        const double o = g.chance(50) ? special(g) : value_of(g, exponent_of(g), width_of(g));
        return g.chance(50) ? Case{s, o} : Case{o, s};
    }
    }
}

Case quotient_case(Rng& g) {
    switch (g.range(0, 4)) {
    case 0: return {value_of(g, g.range(-30, 30), 24), value_of(g, g.range(-30, 30), 24)};
    case 1: {  // aimed at a midpoint: exact when the divisor is narrow enough
        const int e = exponent_of(g);
        const double mid = std::ldexp(static_cast<double>(((g.next() >> 40) | (std::uint64_t{1} << 24)) | 1u),
                                      e - 24);
        const int lo = std::max(-1022, -1022 - e), hi = std::min(1023, 1023 - e);
        const double b = value_of(g, g.range(lo, hi), g.chance(50) ? g.range(1, 28) : g.range(29, 53));
        const double a = mid * b;
        return {g.chance(70) ? a : std::nextafter(a, g.chance(50) ? HUGE_VAL : -HUGE_VAL), b};
    }
    case 2: {
        const int er = exponent_of(g);
        const int eb = g.range(-60, 60);
        return {value_of(g, er + eb, width_of(g)), value_of(g, eb, width_of(g))};
    }
    case 3: {
        return {value_of(g, g.range(-1074, 1023), g.range(1, 53)), value_of(g, g.range(-1074, 1023), g.range(1, 53))};
    }
    default: {
        const double s = special(g);
        const double o = g.chance(50) ? special(g) : value_of(g, exponent_of(g), width_of(g));
        return g.chance(50) ? Case{s, o} : Case{o, s};
    }
    }
}

Case root_case(Rng& g) {
    switch (g.range(0, 3)) {
    case 0: {  // ordinary, and roots at the single-range edges
        const int e = g.chance(50) ? g.range(-60, 60) : (g.chance(50) ? g.range(-254, -250) : g.range(252, 258));
        return {std::fabs(value_of(g, e, width_of(g))), 0.0};
    }
    case 1: {  // squares of midpoints (exact midpoint roots) and their neighbours
        const int e = g.range(-537, 511);
        const double mid = std::ldexp(static_cast<double>(((g.next() >> 40) | (std::uint64_t{1} << 24)) | 1u),
                                      e - 24);
        double a = mid * mid;
        if (g.chance(50)) a = std::nextafter(a, g.chance(50) ? HUGE_VAL : 0.0);
        return {a, 0.0};
    }
    case 2: return {std::fabs(value_of(g, g.range(-1074, 1023), g.range(1, 53))), 0.0};
    default: return {g.chance(20) ? -std::fabs(value_of(g, exponent_of(g), 24)) : special(g), 0.0};
    }
}

Case generate(Op op, Rng& g) {
    switch (op) {
    case Op::add: return sum_case(g);
    case Op::sub: {
        const Case c = sum_case(g);
        return {c.a, -c.b};
    }
    case Op::mul: return product_case(g);
    case Op::div: return quotient_case(g);
    case Op::sqrt: return root_case(g);
    }
    return {0.0, 0.0};
}

bool same_bits(double x, double y) { return bits(x) == bits(y); }

struct OpCase {
    Op op;
    const char* name;
};

void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

class X87FastPath : public ::testing::TestWithParam<OpCase> {};

TEST_P(X87FastPath, SameBitsAsTheFullPath) {
    constexpr int kCases = 8'000'000;
    constexpr int kOracleEvery = 97;
    const Op op = GetParam().op;
    Rng g(0xFA57u + static_cast<unsigned>(op));
    int failures = 0, oracle_failures = 0;
    long exact_midpoints = 0, error_midpoints = 0, edges = 0, specials = 0;
    for (int i = 0; i < kCases; ++i) {
        const Case c = generate(op, g);
        const double got = x87_apply(op, c.a, c.b);
        const double want = full_path(op, c.a, c.b);
        if (!same_bits(got, want) && ++failures <= 10)
            ADD_FAILURE() << GetParam().name << " a=" << hex(c.a) << " b=" << hex(c.b) << " inline " << hex(got)
                          << " full path " << hex(want);

        const double r = host_double(op, c.a, c.b);
        const double m = std::fabs(r);
        if (!std::isfinite(r) || r == 0.0) ++specials;
        if ((m >= 0x1p-127 && m < 0x1p-125) || (m >= 0x1p127 && m < 0x1p129)) ++edges;
        if ((bits(r) & 0x1FFFFFFFu) == 0x10000000u && std::isfinite(r)) {
            // Only finite operands can have a midpoint result; the oracle
            // tells whether the double result is exact.
            if (i % 8 == 0) {
                const Reference ref = exact_reference(op, c.a, c.b);
                ++(ref.decided_by_error ? error_midpoints : exact_midpoints);
            }
        }
        if (i % kOracleEvery == 0 && std::isfinite(c.a) && std::isfinite(c.b)) {
            const double exact = exact_reference(op, c.a, c.b).expected;
            const bool match = std::isnan(exact) ? std::isnan(got) : same_bits(got, exact);
            if (!match && ++oracle_failures <= 10)
                ADD_FAILURE() << GetParam().name << " a=" << hex(c.a) << " b=" << hex(c.b) << " inline " << hex(got)
                              << " exact rule " << hex(exact);
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(oracle_failures, 0);
    // The sample reaches what it is for (midpoints counted on one case in
    // eight): exact midpoints, inexact ones, both range edges and specials.
    EXPECT_GT(exact_midpoints, 20'000) << "exact midpoints";
    if (op != Op::sqrt) {
        EXPECT_GT(error_midpoints, 5'000) << "midpoints that need the error term";
    } else {
        EXPECT_GT(error_midpoints, 1'000) << "midpoints that need the error term";
    }
    EXPECT_GT(edges, kCases / 100) << "results at the edges of the single range";
    EXPECT_GT(specials, kCases / 100) << "zero, infinite and NaN results";
    std::printf("%s: %d cases, %ld exact and %ld inexact midpoints (one case in eight), %ld at the single-range "
                "edges, %ld zero, infinite or NaN\n",
                GetParam().name, kCases, exact_midpoints, error_midpoints, edges, specials);
}

INSTANTIATE_TEST_SUITE_P(Ops, X87FastPath,
                         ::testing::Values(OpCase{Op::add, "sum"}, OpCase{Op::sub, "difference"},
                                           OpCase{Op::mul, "product"}, OpCase{Op::div, "quotient"},
                                           OpCase{Op::sqrt, "root"}),
                         [](const ::testing::TestParamInfo<OpCase>& info) { return std::string(info.param.name); });

// Midpoints at the limits of the operand widths the inline path trusts,
// each held against the exact rule: 24 bits for a sum, 26 for a product.
TEST(X87FastPath, MidpointsAtTheOperandWidthLimits) {
    const double half = 0x1p-24;
    const struct {
        Op op;
        double a, b;
    } cases[] = {
        {Op::add, 1.0, half},                          // narrow, exact midpoint: ties to even, down
        {Op::add, 1 + 0x1p-23, half},                  // narrow, exact midpoint: ties to even, up
        {Op::add, -(1 + 0x1p-23), -half},
        {Op::add, 1 + half, 0x1p-80},                  // 25-bit operand: an inexact midpoint, up
        {Op::add, 1 + half, -0x1p-80},                 // down
        {Op::add, 0x1p-126 - 0x1p-151, -0x1p-220},     // inexact midpoint in the band below 2^-126
        {Op::add, 0x1p-126 - 0x1p-150, 0x1p-151},      // exact midpoint in the band: 2^-126
        {Op::add, 1.0, -0x1p-54},                      // narrow, gap past the exact range
        {Op::add, FLT_MAX, 0x1p103},                   // exact midpoint just past the single maximum
        {Op::sub, 2.0, 3 * 0x1p-25},                   // a binade lower
        {Op::mul, 3.0, 1 + 0x1p-23},
        {Op::mul, 1 + 0x1p-23, 1 + 0x1p-24},           // 25 bits: the product is exact
        {Op::mul, 1 + 0x1p-25, 1 + 0x1p-25},           // 26 bits each: exact, 52 bits
        {Op::mul, 1 + 0x1p-26, 1 + 0x1p-26},           // 27 bits each: not narrow
        {Op::mul, 0x1p-126 - 0x1p-151, 1.0},           // band midpoint, exact: 2^-126
        {Op::mul, 0x1p-126 - 0x1p-151, 1 + 0x1p-52},   // wide: the residual decides
        {Op::div, 3 * (1 + 0x1p-23), 3.0},             // an exact quotient that is no midpoint
        {Op::div, 1 + half, 1.0},                      // exact midpoint from a 25-bit dividend
    };
    for (const auto& c : cases) {
        const Reference ref = exact_reference(c.op, c.a, c.b);
        EXPECT_EQ(bits(x87_apply(c.op, c.a, c.b)), bits(ref.expected)) << hex(c.a) << " " << hex(c.b);
        EXPECT_EQ(bits(x87_apply(c.op, c.a, c.b)), bits(full_path(c.op, c.a, c.b))) << hex(c.a) << " " << hex(c.b);
    }
}

// The difference is taken as one subtraction, not as a sum with a negated
// operand; its inline test reads the subtrahend's low bits directly. Each
// row gives the answer worked out by hand, which must also be the exact
// rule's, the full path's, and the sum's with the sign of b changed.
TEST(X87FastPath, DifferencesAtTheBoundaries) {
    const double half = 0x1p-24;
    const struct {
        double a, b, expected;
    } cases[] = {
        {1.0, -half, 1.0},                                  // narrow, exact midpoint: ties to even, down
        {1 + 0x1p-23, -half, 1 + 0x1p-22},                  // narrow, exact midpoint: ties to even, up
        {1 + 3 * half - 0x1p-52, -(0x1p-53 + 0x1p-76), 1 + 0x1p-23},  // wide: inexact midpoint, truly below
        {1 + half + 0x1p-52, 0x1p-53 + 0x1p-76, 1 + 0x1p-23},         // wide: inexact midpoint, truly above
        {1 + half, -0x1p-80, 1 + 0x1p-23},                  // 25-bit operand, one bit too wide: inexact, up
        {1 + half, 0x1p-80, 1.0},                           // and down
        {1.0, -(0x1p-29 + 0x1p-52), 1.0},                   // exponent gap 29: the double result is exact
        {1.0, -(0x1p-30 + 0x1p-53), 1.0},                   // gap 30: inexact, far from any midpoint
        {1.0, 0x1p-30 + 0x1p-53, 1.0},                      // gap 30 across the binade below
        {0.0, 0.0, 0.0},
        {-0.0, 0.0, -0.0},
        {0.0, -0.0, 0.0},
        {-0.0, -0.0, 0.0},
        {1.5, 1.5, 0.0},
        {-1.5, -1.5, 0.0},
        {0x1p-126, 0x1p-126 + 0x1p-149, -0x1p-149},         // below the single range: kept, not subnormal
        {0x1p-126, 0x1p-150, 0x1p-126},                     // the band just below 2^-126
        {0x1p-126, 0x1p-149, 0x1p-126 - 0x1p-149},          // just under the band: kept
        {0x1p-140, 0x1p-141, 0x1p-141},
        {FLT_MAX, -0x1p103, 0x1p128},                       // exact midpoint past the single maximum: even, finite
        {FLT_MAX, -(0x1p103 - 0x1p80), FLT_MAX},
        {-FLT_MAX, 0x1p103, -0x1p128},
        {0x1p200, 0x1p176, 0x1p200 - 0x1p176},              // wide exponent range
        {DBL_MAX, -DBL_MAX, HUGE_VAL},                      // beyond the double range
        {HUGE_VAL, 1.0, HUGE_VAL},
        {1.0, HUGE_VAL, -HUGE_VAL},
        {-HUGE_VAL, HUGE_VAL, -HUGE_VAL},
        {HUGE_VAL, HUGE_VAL, kNaN},
        {kNaN, 1.0, kNaN},
        {1.0, kNaN, kNaN},
    };
    for (const auto& c : cases) {
        const double got = x87_apply(Op::sub, c.a, c.b);
        const double exact = exact_reference(Op::sub, c.a, c.b).expected;
        const double full = full_path(Op::sub, c.a, c.b);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << hex(c.a) << " " << hex(c.b) << " gave " << hex(got);
            EXPECT_TRUE(std::isnan(exact)) << hex(c.a) << " " << hex(c.b);
            EXPECT_TRUE(std::isnan(full)) << hex(c.a) << " " << hex(c.b);
            continue;
        }
        EXPECT_EQ(bits(got), bits(c.expected)) << hex(c.a) << " " << hex(c.b) << " gave " << hex(got);
        EXPECT_EQ(bits(exact), bits(c.expected)) << hex(c.a) << " " << hex(c.b);
        EXPECT_EQ(bits(full), bits(c.expected)) << hex(c.a) << " " << hex(c.b);
        EXPECT_EQ(bits(got), bits(x87_apply(Op::add, c.a, -c.b))) << hex(c.a) << " " << hex(c.b);
    }
}

}  // namespace
}  // namespace velora::test_x87
