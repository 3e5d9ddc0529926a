// Reference answers for the x87 arithmetic tests, built independently of
// bridge/x87.cpp:
//  - exact_* : the rounding rule worked out on exact big-integer values
//    (libtommath), with no host floating-point arithmetic on the values;
//  - host_x87_* : the host's own x87 unit with precision control set to
//    single (FLDCW), which rounds the exact result once to 24 bits with its
//    wide exponent range;
//  - reduce_66 : the x87 argument reduction by its 66-bit pi, done as one
//    128-bit integer division.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "bridge/x87.h"

namespace velora::test_x87 {

enum class Op { add, sub, mul, div, sqrt };

// The operation as the system under test computes it (bridge/x87.h); the
// references below never use it.
inline double x87_apply(Op op, double a, double b) {
    using driving::X87;
    switch (op) {
    case Op::add: return (X87(a) + X87(b)).value;
    case Op::sub: return (X87(a) - X87(b)).value;
    case Op::mul: return (X87(a) * X87(b)).value;
    case Op::div: return (X87(a) / X87(b)).value;
    case Op::sqrt: return driving::x87_sqrt(X87(a)).value;
    }
    return 0.0;
}

// pi * 2^64 truncated to 66 bits: the x87's internal pi.
inline constexpr unsigned __int128 kPi66 = (static_cast<unsigned __int128>(3) << 64) | 0x243F6A8885A308D3u;

// The operation in the host's IEEE double arithmetic.
double host_double(Op op, double a, double b);

// The exact result rounded once to `bits` significant bits, on the double
// grid (spacing never below 2^-1074), ties to even; infinite at or beyond
// 2^1024. Operands must be finite; a zero exact result gives +0 or -0 as
// IEEE double arithmetic signs it.
double exact_round(Op op, double a, double b, int bits);

// The whole rule of the arithmetic: the double result r of the operation
// decides the band just below 2^-126 (there the single narrowing of r is
// the answer unless r is an exact 24-bit midpoint); everywhere else the
// exact result rounded once to 24 bits. Any operand may be non-finite.
struct Reference {
    double expected;       // what the operation must give
    double double_result;  // the exact result rounded to a double
    bool decided_by_error; // the double result is an exact 24-bit midpoint
                           // and the exact result is not: only the error
                           // term can settle it
};
Reference exact_reference(Op op, double a, double b);

// The host x87 unit at single precision, round to nearest; the result is
// read back as an 80-bit value, so nothing is rounded a second time.
long double host_x87(Op op, double a, double b);
long double host_fsin(long double x);
long double host_fcos(long double x);

struct Reduction {
    unsigned __int128 remainder;  // 2^65 * (|x| - Q * pi66 / 2), below pi66 * 2^63
    unsigned quadrant;            // Q mod 4
};
// |x| reduced by the x87's pi/2 (66-bit pi * 2^64 truncated); 256 <= |x| < 2^63.
Reduction reduce_66(double x);

inline std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A double for failure messages: "%a (0x<its 16 hex digits>)".
std::string hex(double v);

// Small deterministic generator (splitmix64).
struct Rng {
    std::uint64_t state;
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) {  // inclusive
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool chance(int percent) { return static_cast<int>(next() % 100) < percent; }
};

}  // namespace velora::test_x87
