// Every basic X87 operation against two independent references on a
// million generated cases each: the exact big-integer rule, and the host's
// own x87 unit at single precision (where the two must agree: results in
// the double normal range outside the band just below 2^-126).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "bridge/x87.h"
#include "tests/bridge/x87_oracle.h"

namespace velora::test_x87 {
namespace {

using driving::X87;

constexpr int kCases = 1'000'000;

// The arithmetic as it would be with the error terms taken directly from
// the residuals (and the quotient's and root's as |r| * 2^-80): what the
// scaled residuals mend. Used only to show that the sample reaches the
// cases where that difference shows.
double direct_residuals(Op op, double a, double b) {
    double r = 0.0, e = 0.0;
    switch (op) {
    case Op::mul:
        r = a * b;
        e = std::fma(a, b, -r);
        break;
    case Op::div: {
        r = a / b;
        const double j = std::fma(-r, b, a);
        e = j == 0.0 ? 0.0 : std::copysign(std::fabs(r) * 0x1p-80, (j > 0.0) == (b > 0.0) ? 1.0 : -1.0);
        break;
    }
    case Op::sqrt: {
        r = std::sqrt(a);
        const double h = std::fma(-r, r, a);
        e = h == 0.0 ? 0.0 : std::copysign(r * 0x1p-80, h);
        break;
    }
    default: return x87_apply(op, a, b);
    }
    const float f = static_cast<float>(r);
    if (driving::x87_detail::settles(r, f)) return f;
    if (r == 0.0 || !std::isfinite(r)) return r;
    return driving::x87_detail::resolve(r, e);
}

// Where results are aimed: the exponent of the target's leading bit.
struct Zone {
    int lo, hi;
};
constexpr Zone kZones[] = {
    {-30, 30},      // the game's everyday magnitudes
    {-132, -120},   // around the smallest normal single
    {120, 131},     // around the largest single
    {-1074, -1023}, // double subnormals
    {-1022, -940},  // where unscaled residuals underflow
    {990, 1023},    // near the double maximum
    {-1074, 1023},  // anywhere
};

double random_value(Rng& g, int exponent, int significant_bits) {
    std::uint64_t m = (g.next() >> 11) | (std::uint64_t{1} << 52);
    if (significant_bits < 53) m &= ~((std::uint64_t{1} << (53 - significant_bits)) - 1);
    const double v = std::ldexp(static_cast<double>(m), exponent - 52);
    return g.chance(50) ? -v : v;
}

int random_bits(Rng& g) {
    switch (g.range(0, 3)) {
    case 0: return 24;  // a single
    case 1: return g.range(1, 8);
    default: return 53;
    }
}

// A 24-bit midpoint (25 significant bits, the last one set) with its
// leading bit at 2^e, or a value in the band just below 2^-126.
double target(Rng& g, int e) {
    if (g.chance(5)) return 0x1p-126 - std::ldexp(static_cast<double>(g.next() >> 34), -180);
    const std::uint64_t m25 = ((g.next() >> 40) | (std::uint64_t{1} << 24)) | 1u;
    return std::ldexp(static_cast<double>(m25), e - 24);
}

double nudge(Rng& g, double v) {
    const int k = g.range(-2, 2);
    for (int i = 0; i < k; ++i) v = std::nextafter(v, INFINITY);
    for (int i = 0; i > k; --i) v = std::nextafter(v, -INFINITY);
    return v;
}

struct Case {
    double a, b;
};

Case generate(Op op, Rng& g) {
    const Zone z = kZones[g.range(0, static_cast<int>(std::size(kZones)) - 1)];
    const int e = g.range(z.lo, z.hi);
    if (g.chance(25)) {  // independent operands
        const int ea = g.range(z.lo, z.hi);
        const int eb = g.chance(50) ? g.range(-30, 30) : g.range(z.lo, z.hi);
        Case c{random_value(g, ea, random_bits(g)), random_value(g, eb, random_bits(g))};
        if (op == Op::sqrt) c.a = std::fabs(c.a);
        return c;
    }
    double t = target(g, e);
    if (g.chance(50)) t = -t;
    switch (op) {
    case Op::add:
    case Op::sub: {
        Case c;
        if (g.chance(40)) {
            // the target plus something below half its last double bit, or
            // exactly half of it: the double sum lands on the midpoint
            const int k = g.range(54, 120);
            double tiny = g.chance(20) ? std::ldexp(1.0, std::ilogb(t) - 53) : random_value(g, std::ilogb(t) - k, 53);
            if (g.chance(50)) tiny = -tiny;
            c = {t, tiny};
        } else {
            const double a = random_value(g, e - g.range(-2, 60), random_bits(g));
            c = {a, nudge(g, t - a)};
        }
        if (op == Op::sub) c.b = -c.b;
        if (g.chance(50)) std::swap(c.a, c.b);
        if (op == Op::sub && g.chance(50)) c = {-c.a, -c.b};
        return c;
    }
    case Op::mul: {
        const int lo = std::max(-1022, e - 1023), hi = std::min(1023, e + 1022);
        const double a = random_value(g, g.range(lo, hi), random_bits(g));
        return {a, nudge(g, t / a)};
    }
    case Op::div: {
        const int lo = std::max(-1022, -1022 - e), hi = std::min(1023, 1023 - e);
        const double b = random_value(g, g.range(lo, hi), random_bits(g));
        return {nudge(g, t * b), b};
    }
    case Op::sqrt: {
        // roots reach down to 2^-537; aim there often, where the unscaled
        // residual of the root underflows
        const int er = g.chance(40) ? g.range(-537, -470) : g.range(-537, 511);
        const double r = std::fabs(target(g, er));
        return {nudge(g, r * r), 0.0};
    }
    }
    return {0.0, 0.0};
}

bool same(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    return bits(x) == bits(y);
}

bool unit_comparable(double r, double result) {
    const double m = std::fabs(result);
    const double rm = std::fabs(r);
    if (!(m >= 0x1p-1022 && m <= 0x1.fffffffffffffp1023)) return false;
    return !(rm >= 0x1p-126 - 0x1p-150 && rm < 0x1p-126);
}

struct OpCase {
    Op op;
    const char* name;
};

void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

class X87AgainstReferences : public ::testing::TestWithParam<OpCase> {};

TEST_P(X87AgainstReferences, MatchesExactRuleAndHostUnit) {
    const Op op = GetParam().op;
    Rng g(0x5EED0000u + static_cast<unsigned>(op));
    int exact_failures = 0, unit_failures = 0;
    long decided_by_error = 0, unit_checked = 0, direct_would_fail = 0, band = 0, subnormal = 0;
    for (int i = 0; i < kCases; ++i) {
        const Case c = generate(op, g);
        const double got = x87_apply(op, c.a, c.b);
        const Reference ref = exact_reference(op, c.a, c.b);
        const double want = ref.expected;
        if (!same(got, want) && ++exact_failures <= 10)
            ADD_FAILURE() << GetParam().name << " a=" << hex(c.a) << " b=" << hex(c.b) << " got " << hex(got)
                          << " exact rule " << hex(want);
        if (ref.decided_by_error) ++decided_by_error;
        if (op != Op::add && op != Op::sub && !same(direct_residuals(op, c.a, c.b), want)) ++direct_would_fail;

        const double r = ref.double_result;
        if (!same(r, host_double(op, c.a, c.b)) && ++exact_failures <= 10)
            ADD_FAILURE() << "reference double result disagrees with the host for a=" << hex(c.a) << " b=" << hex(c.b);
        if (std::fabs(r) >= 0x1p-126 - 0x1p-150 && std::fabs(r) < 0x1p-126) ++band;
        if (want != 0.0 && std::fabs(want) < 0x1p-1022) ++subnormal;
        if (unit_comparable(r, want)) {
            ++unit_checked;
            const auto unit = static_cast<double>(host_x87(op, c.a, c.b));
            if (!same(got, unit) && ++unit_failures <= 10)
                ADD_FAILURE() << GetParam().name << " a=" << hex(c.a) << " b=" << hex(c.b) << " got " << hex(got)
                              << " host x87 " << hex(unit);
        }
    }
    EXPECT_EQ(exact_failures, 0);
    EXPECT_EQ(unit_failures, 0);
    // The sample must reach what it is for: midpoints that only the error
    // term settles, the band, double subnormals, and a good share checked
    // against the unit.
    EXPECT_GT(decided_by_error, kCases / 50) << "midpoints decided by the error term";
    EXPECT_GT(band, 1000) << "cases in the band below 2^-126";
    if (op != Op::sqrt) {
        EXPECT_GT(subnormal, 1000) << "double subnormal results";
    }
    EXPECT_GT(unit_checked, kCases / 2) << "cases compared with the host unit";
    // A root that is an exact 24-bit midpoint has a residual that cannot
    // underflow (the midpoint's square is an odd multiple of a power of two
    // too coarse for that), so only products and quotients can show it.
    if (op == Op::mul || op == Op::div) {
        EXPECT_GT(direct_would_fail, 100) << "cases where an underflowing residual would lose its sign";
    }
    std::printf("%s: %d cases, %ld settled by the error term, %ld against the host unit, %ld in the band, "
                "%ld subnormal, %ld need the scaled residual\n",
                GetParam().name, kCases, decided_by_error, unit_checked, band, subnormal, direct_would_fail);
}

INSTANTIATE_TEST_SUITE_P(Ops, X87AgainstReferences,
                         ::testing::Values(OpCase{Op::add, "sum"}, OpCase{Op::sub, "difference"},
                                           OpCase{Op::mul, "product"}, OpCase{Op::div, "quotient"},
                                           OpCase{Op::sqrt, "root"}),
                         [](const ::testing::TestParamInfo<OpCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velora::test_x87
