#include "bridge/x87.h"

#include <cmath>

namespace velora::driving {

namespace {

constexpr std::uint64_t kLowMask = 0x1FFFFFFFu;  // the 29 fraction bits below a 24-bit significand
constexpr std::uint64_t kHalf = 0x10000000u;     // half a 24-bit unit in those bits
constexpr std::uint64_t kUnit = 0x20000000u;     // one 24-bit unit

// Below this magnitude a residual computed directly can fall under the
// smallest subnormal and come out as zero, losing the one thing resolve
// needs: its sign, so that an inexact midpoint would wrongly round to even.
// Above it every non-zero residual is representable; below it the residual
// is taken on operands scaled to about one. resolve gets the sign as +-1:
// a scaled stand-in such as |r| * 2^-80 would underflow for tiny r too.
constexpr double kSafeMagnitude = 0x1p-900;

double sign_of(double e) { return e > 0.0 ? 1.0 : (e < 0.0 ? -1.0 : 0.0); }

// Ties to even without consulting the dynamic rounding mode.
template <class F>
F round_half_even(F y) {
    const F f = std::floor(y);
    const F d = y - f;  // exact: y has at most as many bits as its type
    if (d > F(0.5)) return f + F(1);
    if (d < F(0.5)) return f;
    return std::fmod(f, F(2)) == F(0) ? f : f + F(1);
}

template <class F>
F round_bits(F x, int bits) {
    if (x == F(0) || !std::isfinite(x)) return x;
    int k = 0;
    const F m = std::frexp(x, &k);
    const F r = round_half_even(std::ldexp(m, bits));
    return std::ldexp(r, k - bits);
}

}  // namespace

namespace x87_detail {

double resolve(double a, double b) {
    if (a == 0.0 || !std::isfinite(a)) return a;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
    if (((bits >> 52) & 0x7FFu) != 0) {
        const std::uint64_t low = bits & kLowMask;
        const std::uint64_t t = bits & ~kLowMask;
        // A carry out of the fraction runs into the exponent: the next power
        // of two, or infinity after the largest finite double.
        if (low > kHalf) return std::bit_cast<double>(t + kUnit);
        if (low < kHalf) return std::bit_cast<double>(t);
        bool away;
        if (b == 0.0) {
            away = ((bits >> 29) & 1u) != 0;
        } else {
            // b > 0 moves up in value, b < 0 (and NaN) down in value.
            away = (a > 0.0) == (b > 0.0);
        }
        return std::bit_cast<double>(away ? t + kUnit : t);
    }
    // Subnormal double: 24 bits counted from its own leading bit.
    int k = 0;
    const double m = std::frexp(a, &k);
    const double d = m * 0x1p24;
    const double f = std::floor(d);
    double r;
    if (d - f == 0.5 && b != 0.0) {
        r = b > 0.0 ? f + 1.0 : f;
    } else {
        r = round_half_even(d);
    }
    return std::ldexp(r, k - 24);
}

double add_slow(double a, double b, double r) {
    if (!std::isfinite(r)) return r;
    // The exact error of the double sum; a sum's error never underflows.
    const double s = r;
    const double t = s - a;
    const double e = (b - t) + (a - (s - t));
    return resolve(r, e);
}

double mul_slow(double a, double b, double r) {
    if (!std::isfinite(r)) return r;
    double e;
    if (std::fabs(r) >= kSafeMagnitude) {
        e = std::fma(a, b, -r);
    } else {
        // Tiny product: compare on operands scaled to about one, where the
        // residual is far from underflow. Scaling by powers of two is exact.
        int ea = 0, eb = 0;
        const double ma = std::frexp(a, &ea);
        const double mb = std::frexp(b, &eb);
        e = std::fma(ma, mb, -std::ldexp(r, -(ea + eb)));
    }
    return resolve(r, sign_of(e));
}

double div_slow(double a, double b, double r) {
    if (r == 0.0 || !std::isfinite(r)) return resolve(r, 0.0);
    double j;
    double bs = b;
    if (std::fabs(a) >= kSafeMagnitude) {
        j = std::fma(-r, b, a);
    } else {
        int ea = 0, eb = 0;
        const double ma = std::frexp(a, &ea);
        const double mb = std::frexp(b, &eb);
        j = std::fma(-std::ldexp(r, eb - ea), mb, ma);
        bs = mb;
    }
    // The true quotient lies above r exactly when the remainder and the
    // divisor have the same sign.
    double e = 0.0;
    if (j != 0.0) e = (j > 0.0) == (bs > 0.0) ? 1.0 : -1.0;
    return resolve(r, e);
}

// A root that is an exact 24-bit midpoint turns out to have a residual that
// cannot underflow, but the scaled form costs nothing on this path and does
// not rest on that argument.
double sqrt_slow(double a, double r) {
    if (r == 0.0 || !std::isfinite(r)) return resolve(r, 0.0);
    double h;
    if (a >= kSafeMagnitude) {
        h = std::fma(-r, r, a);
    } else {
        int ea = 0;
        std::frexp(a, &ea);
        const int half = ea / 2;  // a scaled by an even power of two
        h = std::fma(-std::ldexp(r, -half), std::ldexp(r, -half), std::ldexp(a, -2 * half));
    }
    return resolve(r, sign_of(h));
}

}  // namespace x87_detail

long double x87_round_bits(long double x, int bits) { return round_bits(x, bits); }

double x87_round_bits_d(double x, int bits) { return round_bits(x, bits); }

bool x87_set_control(std::uint16_t control) { return ((control >> 8) & 3u) == 0; }

int& x87_precision() {
    static int precision = 0;
    return precision;
}

namespace {

// The reduction path, for 256 <= |x| < 2^63.
double x87_sin_large(double x, bool cosine) {
    using u128 = unsigned __int128;
    // pi * 2^64 truncated to 66 bits: the x87's internal pi.
    const u128 P = (u128{0x3} << 64) | u128{0x243F6A8885A308D3u};
    const u128 H = P >> 1;

    int k = 0;
    const double m = std::frexp(std::fabs(x), &k);
    const auto N = static_cast<std::uint64_t>(m * 0x1p53);

    // Long division by pi/2, one quotient bit per step; R ends as
    // 2^65 * (|x| - Q * pi66 / 2) with q = Q mod 4.
    u128 R = N;
    unsigned q = 0;
    for (int i = 0; i < k + 12; ++i) {
        if (R > H) {
            R = 2 * R - P;
            q = (q * 2 + 1) & 3u;
        } else {
            R = 2 * R;
            q = (q * 2) & 3u;
        }
    }
    double s = 1.0;
    if (R > H) {  // beyond pi/4: work from the next quadrant backwards
        R = P - R;
        q = (q + 1) & 3u;
        s = -1.0;
    }
    const double hi = static_cast<double>(static_cast<std::uint64_t>(R >> 13)) * 0x1p-52;
    const double lo = static_cast<double>(static_cast<std::uint64_t>(R & 8191u)) * 0x1p-65;

    double hs, ls;
    unsigned qs;
    if (x < 0.0) {
        hs = -s * hi;
        ls = -s * lo;
        qs = (4u - q) & 3u;
    } else {
        hs = s * hi;
        ls = s * lo;
        qs = q;
    }
    if (cosine) qs = (qs + 1) & 3u;

    const double S = std::sin(hs);
    const double C = std::cos(hs);
    const double cl = C * ls;
    const double sinr = S + cl;
    const double sl = S * ls;
    const double cosr = C - sl;
    switch (qs) {
    case 0: return sinr;
    case 1: return cosr;
    case 2: return -sinr;
    default: return -cosr;
    }
}

}  // namespace

double x87_sin(X87 x) {
    const double a = std::fabs(x.value);
    if (a < 256.0) return std::sin(x.value);
    if (a < 0x1p63) return x87_sin_large(x.value, false);
    return x.value;
}

double x87_cos(X87 x) {
    const double a = std::fabs(x.value);
    if (a < 256.0) return std::cos(x.value);
    if (a < 0x1p63) return x87_sin_large(x.value, true);
    return x.value;
}

double x87_tan(X87 x) {
    // The unit's FPTAN refuses a finite operand from 2^63 up (C2 set) and
    // leaves it in place, as the translation kit's FPTAN does.
    if (std::isfinite(x.value) && std::fabs(x.value) >= 0x1p63) return x.value;
    return std::tan(x.value);
}

double x87_atan2(X87 y, X87 x) { return std::atan2(y.value, x.value); }

}  // namespace velora::driving
