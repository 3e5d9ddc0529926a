// Small numeric helpers of the game: float to integer by truncation, the
// interval between two 64-bit counters as a float, the side of a point
// against a segment's line and the straddle test built on it, and a routine
// that only reports success.
#pragma once

#include <cmath>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;

namespace numeric {
inline constexpr u32 kCounterFactor = 0x7D2688;  // f64
inline constexpr u32 kCounterNow = 0x7D2690;     // s64
inline constexpr u32 kCounterThen = 0x7D26A0;    // s64
inline constexpr u32 kCounterScale = 0x628098;   // f64, game image
inline constexpr u32 kSide = 0x449C40;

// FILD of a 64-bit integer followed by FMUL of a double, with the product
// rounded to single precision: the integer is loaded exactly (64 bits do not
// always fit a double) and the product rounded once. Extended precision
// holds the integer and rounds the product to 64 bits; only a product that
// lands there on a 24-bit midpoint it did not lie on needs the sign of the
// part rounded away.
inline double fild64_mul(i64 value, double factor) {
    using velora::driving::X87;
    if (value >= -(i64{1} << 53) && value <= (i64{1} << 53)) return (X87(static_cast<double>(value)) * X87(factor)).value;
    const long double a = static_cast<long double>(value);
    const long double b = factor;
    const long double p = a * b;
    long double r = velora::driving::x87_round_bits(p, 24);
    if (std::isfinite(p) && p != 0 && velora::driving::x87_round_bits(p, 25) == p && r != p) {
        const long double rest = std::fmal(a, b, -p);  // exact: the product's part below 64 bits
        if (rest != 0) {
            const long double other = 2 * p - r;  // the midpoint's other neighbour
            const bool up = rest > 0;
            const long double above = r > other ? r : other, below = r > other ? other : r;
            r = up ? above : below;
        }
    }
    return static_cast<double>(r);
}
}  // namespace numeric

// 0x4493B0: x truncated toward zero; 0x80000000 for NaN and everything
// outside -2^31 <= x < 2^31. Removes its argument.
template <class S>
u32 F_4493b0(Ctx<S>&, float x) {
    return static_cast<u32>(velora::driving::truncate_or(x));
}

// 0x449E30: (now - then) x factor x scale, each product in single
// precision, in ST(0); EAX and ECX the low and high words of the difference.
template <class S>
float F_449e30(Ctx<S>& k) {
    using velora::driving::X87;
    const u32 low = k.r32(numeric::kCounterNow) - k.r32(numeric::kCounterThen);
    const u32 borrow = k.r32(numeric::kCounterNow) < k.r32(numeric::kCounterThen) ? 1 : 0;
    const u32 high = k.r32(numeric::kCounterNow + 4) - k.r32(numeric::kCounterThen + 4) - borrow;
    const auto read_double = [&](u32 a) {
        return std::bit_cast<double>((u64{k.r32(a + 4)} << 32) | k.r32(a));
    };
    const i64 difference = static_cast<i64>((u64{high} << 32) | low);
    const X87 scaled = X87(numeric::fild64_mul(difference, read_double(numeric::kCounterFactor))) *
                       X87(read_double(numeric::kCounterScale));
    k.c.eax = low;
    k.c.ecx = high;
    return static_cast<float>(scaled.value);
}

// 0x449C40: the side of P against the line through the segment's ends A and
// B: the sign of (B - A) x (P - A) as -1, 0 or 1 (0 for NaN).
template <class S>
u32 F_449c40(Ctx<S>& k, kit::Eax segment, kit::Ecx point) {
    using velora::driving::X87;
    const X87 ax = k.rf(segment), ay = k.rf(segment + 4), bx = k.rf(segment + 8), by = k.rf(segment + 12);
    const X87 px = k.rf(point), py = k.rf(point + 4);
    const X87 cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return cross > X87(0.0) ? 1u : cross < X87(0.0) ? 0xFFFFFFFFu : 0u;
}

// 0x449CD0: 1 when P and Q do not lie strictly on one side of the segment's
// line (the signed product of their sides below 1), else 0.
template <class S>
u32 F_449cd0(Ctx<S>& k, kit::Esi segment, kit::Ecx p, u32 q) {
    const u32 side_p = k.template call<numeric::kSide>(kit::Eax{segment}, kit::Ecx{p});
    const u32 side_q = k.template call<numeric::kSide>(kit::Eax{segment}, kit::Ecx{q});
    return static_cast<i32>(side_p * side_q) < 1 ? 1u : 0u;
}

// 0x4164F0: reports success in AL.
template <class S>
Al F_4164f0(Ctx<S>&) {
    return {1};
}

}  // namespace vlrx86::body
