// Three arithmetics for one written-out formula: the host's own x87 unit at
// control word 0x007F (the reference), plain single precision (the fast
// path), and the X87 value with a record of whether any step was special
// (outside the single normal range, or an exact 24-bit midpoint in double).
// The vehicle's vector routines are checked against the first, and every
// difference between the fast path and the routines must come with a
// special step of the third.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "bridge/x87.h"
#include "tests/bridge/x87_oracle.h"

namespace velora::test_vehicle {

using driving::X87;
using test_x87::Op;

// Host x87 results that land in the band just below 2^-126, where the
// arithmetic's rule settles on the smallest normal on purpose.
inline bool& host_band() {
    static thread_local bool band = false;
    return band;
}

struct HostFpu {
    long double v = 0.0L;
    HostFpu() = default;
    HostFpu(float f) : v(f) {}
    HostFpu(double d) : v(d) {}
    static HostFpu raw(long double r) {
        HostFpu h;
        h.v = r;
        const long double m = std::fabs(r);
        if (m < 0x1p-126L && m >= 0x1p-127L) host_band() = true;
        return h;
    }
    static HostFpu op(Op o, HostFpu a, HostFpu b) {
        return raw(test_x87::host_x87(o, static_cast<double>(a.v), static_cast<double>(b.v)));
    }
    friend HostFpu operator+(HostFpu a, HostFpu b) { return op(Op::add, a, b); }
    friend HostFpu operator-(HostFpu a, HostFpu b) { return op(Op::sub, a, b); }
    friend HostFpu operator*(HostFpu a, HostFpu b) { return op(Op::mul, a, b); }
    friend HostFpu operator/(HostFpu a, HostFpu b) { return op(Op::div, a, b); }
    friend HostFpu operator-(HostFpu a) { return raw(-a.v); }
    friend HostFpu sqrt_of(HostFpu a) { return op(Op::sqrt, a, a); }
    // fstp m32: the store the game makes into a float variable.
    friend float narrow(HostFpu a) {
        float f;
        asm volatile("fldt %[x]\n\tfstps %[f]" : [f] "=m"(f) : [x] "m"(a.v) : "st");
        return f;
    }
    friend double wide(HostFpu a) { return static_cast<double>(a.v); }
};

struct FastFloat {
    float v = 0.0f;
    FastFloat() = default;
    FastFloat(float f) : v(f) {}
    FastFloat(double d) : v(static_cast<float>(d)) {}
    friend FastFloat operator+(FastFloat a, FastFloat b) { return FastFloat(a.v + b.v); }
    friend FastFloat operator-(FastFloat a, FastFloat b) { return FastFloat(a.v - b.v); }
    friend FastFloat operator*(FastFloat a, FastFloat b) { return FastFloat(a.v * b.v); }
    friend FastFloat operator/(FastFloat a, FastFloat b) { return FastFloat(a.v / b.v); }
    friend FastFloat operator-(FastFloat a) { return FastFloat(-a.v); }
    friend FastFloat sqrt_of(FastFloat a) { return FastFloat(std::sqrt(a.v)); }
    friend float narrow(FastFloat a) { return a.v; }
    friend double wide(FastFloat a) { return a.v; }
};

inline bool& special_seen() {
    static thread_local bool seen = false;
    return seen;
}

// The step classification: s = d narrowed; special when s is not a normal
// single while d is not zero (for a root: while the radicand is not zero),
// or when d is an exact 24-bit midpoint.
inline bool special_step(double d, bool nonzero) {
    const float s = static_cast<float>(d);
    const std::uint32_t biased = (std::bit_cast<std::uint32_t>(s) >> 23) & 0xFFu;
    const bool midpoint = (std::bit_cast<std::uint64_t>(d) & 0x1FFFFFFFull) == 0x10000000ull;
    return ((biased < 1 || biased > 254) && nonzero) || midpoint;
}

struct Tracked {
    X87 v;
    Tracked() = default;
    Tracked(float f) : v(f) {}
    Tracked(double d) : v(d) {}
    Tracked(X87 x) : v(x) {}
    static Tracked note(double d, bool nonzero, X87 r) {
        if (special_step(d, nonzero)) special_seen() = true;
        return Tracked(r);
    }
    friend Tracked operator+(Tracked a, Tracked b) {
        const double d = a.v.value + b.v.value;
        return note(d, d != 0.0, a.v + b.v);
    }
    friend Tracked operator-(Tracked a, Tracked b) {
        const double d = a.v.value - b.v.value;
        return note(d, d != 0.0, a.v - b.v);
    }
    friend Tracked operator*(Tracked a, Tracked b) {
        const double d = a.v.value * b.v.value;
        return note(d, d != 0.0, a.v * b.v);
    }
    friend Tracked operator/(Tracked a, Tracked b) {
        const double d = a.v.value / b.v.value;
        return note(d, d != 0.0, a.v / b.v);
    }
    friend Tracked operator-(Tracked a) { return Tracked(-a.v); }
    friend Tracked sqrt_of(Tracked a) {
        const double d = std::sqrt(a.v.value);
        return note(d, a.v.value != 0.0, driving::x87_sqrt(a.v));
    }
    friend float narrow(Tracked a) { return a.v.stored(); }
    friend double wide(Tracked a) { return a.v.value; }
};

inline std::uint32_t fbits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline std::uint64_t dbits(double d) { return std::bit_cast<std::uint64_t>(d); }

}  // namespace velora::test_vehicle
