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
//            that comes out zero (see any_outside_watch_range). While
//            nothing is flagged, every operation rounded once to a normal
//            single, which is what the x87 unit at single precision gives
//            too.
//   Exact    X87 arithmetic, the reference.
//
// Every operation is a separate call so that nothing can be fused or
// regrouped.
#pragma once

#include "bridge/x87.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include <emmintrin.h>

namespace velora::driving::math_detail {

inline std::uint32_t bits_of(float v) { return std::bit_cast<std::uint32_t>(v); }
inline float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }
inline float flip_sign(float v) { return from_bits(bits_of(v) ^ 0x80000000u); }

// Zero or a magnitude from 2^-30 to below 2^31 (biased exponent 97 to 157):
// products of two such values and sums of such products stay normal.
inline bool tame(float v) {
    const std::uint32_t b = bits_of(v);
    return (b & 0x7FFFFFFFu) == 0 || ((b >> 23) & 0xFFu) - 97u <= 60u;
}

// Branch-free, so the compiler may test several values at once.
inline bool all_tame(const float* v, int n) {
    std::uint32_t bad = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t mag = bits_of(v[i]) & 0x7FFFFFFFu;
        bad |= static_cast<std::uint32_t>(mag != 0) & static_cast<std::uint32_t>((mag >> 23) - 97u > 60u);
    }
    return bad == 0;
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

// The watched path records its inputs and every intermediate and tests
// them all at the end, four at a time. A recorded value passes when it is
// zero or its magnitude lies from 2^-74 to the single maximum: then every
// operation on recorded values rounded once to a normal single (as the x87
// does), and a product of two non-zero recorded values is at least 2^-148,
// so it cannot vanish to zero unseen. Values between the smallest normal
// single and 2^-74 fail the test too; that only sends a few more cases down
// the exact path, which gives the same bits.
inline bool any_outside_watch_range(const float* v, unsigned n) {
    const __m128i abs_mask = _mm_set1_epi32(0x7FFFFFFF);
    const __m128i low = _mm_set1_epi32(0x1A800000);   // 2^-74
    const __m128i high = _mm_set1_epi32(0x7F7FFFFF);  // the single maximum
    const __m128i zero = _mm_setzero_si128();
    __m128i bad = zero;
    unsigned i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i mag = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), abs_mask);
        const __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(low, mag), _mm_cmpgt_epi32(mag, high));
        bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_cmpeq_epi32(mag, zero), outside));
    }
    std::uint32_t tail = 0;
    for (; i < n; ++i) {
        const std::uint32_t mag = bits_of(v[i]) & 0x7FFFFFFFu;
        tail |= static_cast<std::uint32_t>(mag != 0) & static_cast<std::uint32_t>(mag - 0x1A800000u > 0x64FFFFFFu);
    }
    return (_mm_movemask_epi8(bad) != 0) | (tail != 0);
}

// Room for the largest evaluation (the inverse: 16 inputs and 140
// intermediates).
struct WatchLog {
    static constexpr unsigned kCapacity = 256;
    float values[kCapacity];
};

struct Watched {
    using T = float;
    float* log;
    unsigned n = 0;
    bool bad = false;

    explicit Watched(WatchLog& l) : log(l.values) {}

    // Records the inputs of an evaluation.
    void watch(const float* v, unsigned count) {
        for (unsigned i = 0; i < count; ++i) note(v[i]);
    }
    T note(T r) {
        log[n++ & (WatchLog::kCapacity - 1)] = r;
        return r;
    }
    static T in(float v) { return v; }
    static float out(T v) { return v; }
    static T single(T v) { return v; }
    static double value(T v) { return v; }
    T mul(T a, T b) { return note(a * b); }
    T add(T a, T b) { return note(a + b); }
    T sub(T a, T b) { return note(a - b); }
    T div(T a, T b) {
        const T r = a / b;
        bad |= (r == 0.0f) & (a != 0.0f);
        return note(r);
    }
    bool flagged() const {
        // A log that wrapped lost values: count it as flagged, before
        // reading past its end.
        if (n > WatchLog::kCapacity) return true;
        return bad | any_outside_watch_range(log, n);
    }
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

template <int E, class A>
inline float product_element(A& a, const float* m, const float* c) {
    constexpr int r = E >> 2;
    constexpr int col = E & 3;
    constexpr int k0 = kProductOrder[E][0], k1 = kProductOrder[E][1], k2 = kProductOrder[E][2],
                  k3 = kProductOrder[E][3];
    const auto p0 = a.mul(a.in(m[4 * r + k0]), a.in(c[4 * k0 + col]));
    const auto p1 = a.mul(a.in(m[4 * r + k1]), a.in(c[4 * k1 + col]));
    const auto p2 = a.mul(a.in(m[4 * r + k2]), a.in(c[4 * k2 + col]));
    const auto p3 = a.mul(a.in(m[4 * r + k3]), a.in(c[4 * k3 + col]));
    return a.out(a.add(a.add(a.add(p0, p1), p2), p3));
}

// Unrolled at compile time, so every index is a constant.
template <class A, int... E>
inline void multiply_elements(A& policy, const float* m, const float* c, float* out, std::integer_sequence<int, E...>) {
    // A local copy keeps the policy's flag in a register, not in memory.
    A a = policy;
    ((out[E] = product_element<E>(a, m, c)), ...);
    policy = a;
}

template <class A>
void multiply_body(A& a, const float* m, const float* c, float* out) {
    multiply_elements(a, m, c, out, std::make_integer_sequence<int, 16>{});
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
    WatchLog log;
    Watched w(log);
    w.watch(m, 16);
    w.watch(c, 16);
    multiply_body(w, m, c, out);
    if (w.flagged()) {
        Exact x;
        multiply_body(x, m, c, out);
    }
}

}  // namespace velora::driving::math_detail
