// Game arithmetic as the game's x87 unit does it with precision control set
// to single: every +, -, *, / and square root delivers the exact result
// rounded once to a 24-bit significand, while the exponent keeps the width
// of the host double (values are narrowed to IEEE single only when the game
// stores them). The common case costs one double operation, one conversion
// to float and back, and two integer tests; everything else (results
// outside the single normal range, and double results that sit exactly
// halfway between two 24-bit values while the exact result does not) goes
// out of line to x87_detail::resolve together with the operation's exact
// error term.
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

// `f` (the float narrowing of a result) is a normal single: biased
// exponent 1 to 254, read from the doubled bit pattern so that the sign
// drops out and one unsigned compare covers both ends.
inline bool normal_single(float f) {
    return (std::bit_cast<std::uint32_t>(f) << 1) - 0x01000000u < 0xFE000000u;
}

// The quick test: when `r` narrowed to float is a normal single and `r` is
// not an exact 24-bit midpoint, the narrowed value is the answer. Just below
// 2^-126 the narrowing rounds up to the smallest normal single, and that is
// the answer too (the game's code behaves so through its single stores).
inline bool settles(double r, float f) {
    return normal_single(f) && (std::bit_cast<std::uint64_t>(r) & 0x1FFFFFFFu) != 0x10000000u;
}

// Neither operand has a set bit among the `low` lowest fraction bits, so
// each holds at most 53 - popcount(low) significant bits.
inline bool both_narrow(double a, double b, std::uint64_t low) {
    return ((std::bit_cast<std::uint64_t>(a) | std::bit_cast<std::uint64_t>(b)) & low) == 0;
}

// Operands of at most 24 significant bits (every single, every rounded
// result). Their double sum is inexact only when their exponents are 29 or
// more apart; the smaller is then below 1/32 of the larger's 24-bit unit,
// so the sum stays that close to the larger, a 24-bit value, while every
// 24-bit midpoint is half a unit away (a quarter below a power of two). So
// a double sum that is a midpoint is exact, and the narrowing's ties-to-even
// is the answer whenever it gives a normal single (just below 2^-126 the
// one midpoint, 2^-126 - 2^-151, ties up to 2^-126 either way).
inline constexpr std::uint64_t kSumNarrow = 0x1FFFFFFFu;
// Operands of at most 26 significant bits: their product has at most 52
// and, for a result near the single range, is exact in double.
inline constexpr std::uint64_t kProductNarrow = 0x07FFFFFFu;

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

    // Sums of 24-bit operands are settled by the narrowing alone (see
    // kSumNarrow), midpoints included: about half of all sums of two
    // singles of like size are 24-bit midpoints, every one of them exact.
    // The operand test comes first as it need not wait for the sum.
    friend X87 operator+(X87 a, X87 b) {
        const double r = a.value + b.value;
        const float f = static_cast<float>(r);
        if (x87_detail::both_narrow(a.value, b.value, x87_detail::kSumNarrow) && x87_detail::normal_single(f))
            [[likely]] return X87(static_cast<double>(f));
        if (x87_detail::settles(r, f)) return X87(static_cast<double>(f));
        if (r == 0.0) return X87(r);
        return X87(x87_detail::add_slow(a.value, b.value, r));
    }
    // The difference is the sum with the subtrahend's sign changed, but
    // taken as one subtraction: the operand test reads the same low bits
    // of b as of -b, so the sign change is only needed for the error term
    // on the out-of-line path and costs nothing on the common one.
    friend X87 operator-(X87 a, X87 b) {
        const double r = a.value - b.value;
        const float f = static_cast<float>(r);
        if (x87_detail::both_narrow(a.value, b.value, x87_detail::kSumNarrow) && x87_detail::normal_single(f))
            [[likely]] return X87(static_cast<double>(f));
        if (x87_detail::settles(r, f)) return X87(static_cast<double>(f));
        if (r == 0.0) return X87(r);
        return X87(x87_detail::add_slow(a.value, -b.value, r));
    }
    // Product midpoints are rare among products of singles but common
    // against small constants (x * 3, x * 1.5); with narrow operands the
    // product is exact and needs no residual.
    friend X87 operator*(X87 a, X87 b) {
        const double r = a.value * b.value;
        const float f = static_cast<float>(r);
        if (x87_detail::settles(r, f)) return X87(static_cast<double>(f));
        if (x87_detail::normal_single(f) && x87_detail::both_narrow(a.value, b.value, x87_detail::kProductNarrow))
            return X87(static_cast<double>(f));
        if (r == 0.0) return X87(r);
        return X87(x87_detail::mul_slow(a.value, b.value, r));
    }
    // No such shortcut for quotients and roots: a quotient of two 24-bit
    // values is never a 24-bit midpoint exactly (the midpoint times the
    // divisor has too many bits to be the dividend), nor is the root of a
    // 24-bit value, so their midpoints always need the residual's sign.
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
// the argument itself, which the x87 leaves in place. Tangent: the
// platform's, and a finite argument from 2^63 up itself, as for the sine.
double x87_sin(X87 x);
double x87_cos(X87 x);
double x87_tan(X87 x);
double x87_atan2(X87 y, X87 x);

} // namespace velora::driving
