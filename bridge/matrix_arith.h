// Arithmetic policies shared by the vector transforms, the matrix stack and
// the D3DX maths. Each formula is written once, as a template over a policy,
// so the single-precision shortcut and the exact x87 evaluation can never
// drift apart in their order of operations:
//
//   Plain    single precision, nothing watched; only for inputs whose
//            magnitudes keep every product and sum inside the single normal
//            range, where it gives the x87 bits as they are.
//   Watched  single precision, flagging any result that is infinite, NaN or
//            subnormal, and any product or quotient of non-zero operands
//            that comes out zero. While nothing is flagged, every operation
//            rounded once to a normal single, which is what the x87 unit at
//            single precision gives too.
//   Exact    X87 arithmetic, the reference.
//
// Every operation is a separate call so that nothing can be fused or
// regrouped.
#pragma once

#include "bridge/x87.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace velora::driving::math_detail {

inline std::uint32_t bits_of(float v) { return std::bit_cast<std::uint32_t>(v); }
inline float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }
inline float flip_sign(float v) { return from_bits(bits_of(v) ^ 0x80000000u); }

// Zero or a normal single.
inline bool normal_or_zero(float v) {
    const std::uint32_t b = bits_of(v);
    return (b & 0x7FFFFFFFu) == 0 || ((b >> 23) & 0xFFu) - 1u < 254u;
}

// Zero or a magnitude from 2^-30 to below 2^31 (biased exponent 97 to 157):
// products of two such values and sums of such products stay normal.
inline bool tame(float v) {
    const std::uint32_t b = bits_of(v);
    return (b & 0x7FFFFFFFu) == 0 || ((b >> 23) & 0xFFu) - 97u <= 60u;
}

inline bool all_tame(const float* v, int n) {
    bool ok = true;
    for (int i = 0; i < n; ++i) ok &= tame(v[i]);
    return ok;
}

inline double value_of(X87 v) { return v.value; }
inline float single_of(X87 v) { return static_cast<float>(v.value); }

struct Plain {
    using T = float;
    static T in(float v) { return v; }
    static float out(T v) { return v; }
    static T single(T v) { return v; }
    static double value(T v) { return v; }
    T mul(T a, T b) { return a * b; }
    T add(T a, T b) { return a + b; }
    T sub(T a, T b) { return a - b; }
    T div(T a, T b) { return a / b; }
    bool flagged() const { return false; }
};

struct Watched {
    using T = float;
    bool bad = false;
    static T in(float v) { return v; }
    static float out(T v) { return v; }
    static T single(T v) { return v; }
    static double value(T v) { return v; }
    T mul(T a, T b) {
        const T r = a * b;
        bad |= (!normal_or_zero(r)) | ((r == 0.0f) & (a != 0.0f) & (b != 0.0f));
        return r;
    }
    T add(T a, T b) {
        const T r = a + b;
        bad |= !normal_or_zero(r);
        return r;
    }
    T sub(T a, T b) {
        const T r = a - b;
        bad |= !normal_or_zero(r);
        return r;
    }
    T div(T a, T b) {
        const T r = a / b;
        bad |= (!normal_or_zero(r)) | ((r == 0.0f) & (a != 0.0f));
        return r;
    }
    bool flagged() const { return bad; }
};

struct Exact {
    using T = X87;
    static T in(float v) { return X87(v); }
    static float out(T v) { return single_of(v); }
    static T single(T v) { return X87(single_of(v)); }
    static double value(T v) { return value_of(v); }
    T mul(T a, T b) { return a * b; }
    T add(T a, T b) { return a + b; }
    T sub(T a, T b) { return a - b; }
    T div(T a, T b) { return a / b; }
    bool flagged() const { return false; }
};

// The policy whose arithmetic type is T.
template <class T>
struct PolicyFor;
template <>
struct PolicyFor<float> {
    using type = Plain;
};
template <>
struct PolicyFor<X87> {
    using type = Exact;
};

// The game's order of products for a 4 x 4 product: for each result element,
// the k of the four products M(r, k) x C(k, c), added as ((p1 + p2) + p3) + p4.
inline constexpr unsigned char kProductOrder[16][4] = {
    {3, 0, 2, 1}, {1, 3, 2, 0}, {3, 0, 2, 1}, {3, 2, 0, 1},  //
    {3, 0, 1, 2}, {2, 3, 1, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},  //
    {3, 0, 1, 2}, {3, 2, 1, 0}, {1, 0, 3, 2}, {3, 2, 1, 0},  //
    {3, 2, 0, 1}, {3, 1, 2, 0}, {2, 1, 0, 3}, {3, 1, 0, 2},
};

template <class A>
void multiply_body(A& a, const float* m, const float* c, float* out) {
    for (int e = 0; e < 16; ++e) {
        const int r = e >> 2;
        const int col = e & 3;
        const unsigned char* k = kProductOrder[e];
        auto p = [&](int j) { return a.mul(a.in(m[4 * r + k[j]]), a.in(c[4 * k[j] + col])); };
        out[e] = a.out(a.add(a.add(a.add(p(0), p(1)), p(2)), p(3)));
    }
}

// m x C with the shortcut: plain single precision for tame inputs, else
// watched single precision with an exact evaluation when anything leaves the
// single normal range. `m`, `c` and `out` must not overlap.
inline void multiply_fast(const float* m, const float* c, float* out) {
    if (all_tame(m, 16) & all_tame(c, 16)) {
        Plain a;
        multiply_body(a, m, c, out);
        return;
    }
    Watched w;
    multiply_body(w, m, c, out);
    if (w.flagged()) {
        Exact x;
        multiply_body(x, m, c, out);
    }
}

}  // namespace velora::driving::math_detail
