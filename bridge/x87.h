// Game arithmetic as the game's x87 unit does it with precision control set
// to single: every +, -, *, / and square root delivers the exact result
// rounded once to a 24-bit significand, while the exponent keeps the width
// of the host double (values are narrowed to IEEE single only when the game
// stores them). The common case costs one double operation, one conversion
// to float and two integer tests; everything else (results outside the
// single normal range, and double results that sit exactly halfway between
// two 24-bit values) goes out of line to x87_detail::resolve together with
// the operation's exact error term.
//
// Nothing here may be contracted into a fused multiply-add: the project
// builds with -ffp-contract=off, and the error terms call std::fma
// explicitly.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace velora::driving {

namespace x87_detail {

// `value` rounded to 24 significant bits, to nearest. At an exact midpoint
// only the sign of `error` counts: positive picks the neighbour above in
// value, negative or NaN the neighbour below, zero rounds to even. Zeros,
// infinities and NaNs pass through unchanged.
double resolve(double value, double error);

// The out-of-line halves of the operations: `r` is the double result the
// inline part already computed. Each forms the error term of `r` (only its
// sign where the exact term could underflow) and calls resolve.
double add_slow(double a, double b, double r);
double mul_slow(double a, double b, double r);
double div_slow(double a, double b, double r);
double sqrt_slow(double a, double r);

// The quick test: when `r` narrowed to float is a normal single and `r` is
// not an exact 24-bit midpoint, the narrowed value is the answer. Just below
// 2^-126 the narrowing rounds up to the smallest normal single, and that is
// the answer too (the game's code behaves so through its single stores).
inline bool settles(double r, float f) {
    const std::uint32_t biased = (std::bit_cast<std::uint32_t>(f) >> 23) & 0xFFu;
    const std::uint64_t low = std::bit_cast<std::uint64_t>(r) & 0x1FFFFFFFu;
    return biased - 1u < 254u && low != 0x10000000u;
}

} // namespace x87_detail

struct X87 {
    double value = 0.0;

    // Loading is exact, as on the x87: nothing is rounded until an
    // arithmetic operation.
    constexpr X87() = default;
    constexpr X87(float f) : value(f) {}
    constexpr X87(double d) : value(d) {}
    // Integers up to 32 bits, as FILD loads them (exact in a double).
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && sizeof(I) <= 4)
    constexpr X87(I i) : value(static_cast<double>(i)) {}

    // Stored as single: the ordinary IEEE narrowing (subnormal below 2^-126,
    // infinite above the single maximum).
    explicit operator float() const { return static_cast<float>(value); }
    float stored() const { return static_cast<float>(value); }

    friend X87 operator+(X87 a, X87 b) {
        const double r = a.value + b.value;
        const float f = static_cast<float>(r);
        if (x87_detail::settles(r, f)) return X87(static_cast<double>(f));
        if (r == 0.0) return X87(r);
        return X87(x87_detail::add_slow(a.value, b.value, r));
    }
    friend X87 operator-(X87 a, X87 b) { return a + X87(-b.value); }
    friend X87 operator*(X87 a, X87 b) {
        const double r = a.value * b.value;
        const float f = static_cast<float>(r);
        if (x87_detail::settles(r, f)) return X87(static_cast<double>(f));
        if (r == 0.0) return X87(r);
        return X87(x87_detail::mul_slow(a.value, b.value, r));
    }
    friend X87 operator/(X87 a, X87 b) {
        const double r = a.value / b.value;
        const float f = static_cast<float>(r);
        if (x87_detail::settles(r, f)) return X87(static_cast<double>(f));
        if (r == 0.0) return X87(r);
        return X87(x87_detail::div_slow(a.value, b.value, r));
    }
    // Sign change is exact on the x87 (FCHS).
    friend X87 operator-(X87 a) { return X87(-a.value); }
    friend X87 operator+(X87 a) { return a; }

    X87& operator+=(X87 b) { return *this = *this + b; }
    X87& operator-=(X87 b) { return *this = *this - b; }
    X87& operator*=(X87 b) { return *this = *this * b; }
    X87& operator/=(X87 b) { return *this = *this / b; }

    // Plain comparisons of the held doubles; a NaN compares false (and
    // unequal).
    friend bool operator==(X87 a, X87 b) { return a.value == b.value; }
    friend bool operator!=(X87 a, X87 b) { return a.value != b.value; }
    friend bool operator<(X87 a, X87 b) { return a.value < b.value; }
    friend bool operator<=(X87 a, X87 b) { return a.value <= b.value; }
    friend bool operator>(X87 a, X87 b) { return a.value > b.value; }
    friend bool operator>=(X87 a, X87 b) { return a.value >= b.value; }
};

// Square root rounded by the same rule as the four operations.
inline X87 x87_sqrt(X87 a) {
    const double r = std::sqrt(a.value);
    const float f = static_cast<float>(r);
    if (x87_detail::settles(r, f)) return X87(static_cast<double>(f));
    if (r == 0.0) return X87(r);
    return X87(x87_detail::sqrt_slow(a.value, r));
}

// `x` rounded to `bits` significant bits, ties to even; zero, infinities and
// NaN unchanged.
long double x87_round_bits(long double x, int bits);
double x87_round_bits_d(double x, int bits);

// True when the precision-control field (bits 8 and 9) of an x87 control
// word selects single precision, the only setting this arithmetic models.
bool x87_set_control(std::uint16_t control);

// The process-wide precision setting: zero at start and never written by
// the system; the arithmetic ignores it.
int& x87_precision();

// The x87 transcendental results are full doubles (the unit ignores
// precision control for them); they are rounded by the next operation or
// store.
//
// Sine and cosine: the platform's below 256; from 256 up to 2^63 the x87's
// own reduction by its 66-bit pi; beyond that (and for infinities and NaN)
// the argument itself, which the x87 leaves in place.
double x87_sin(X87 x);
double x87_cos(X87 x);
double x87_tan(X87 x);
double x87_atan2(X87 y, X87 x);

} // namespace velora::driving
