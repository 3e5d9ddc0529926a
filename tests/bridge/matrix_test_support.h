// Helpers of the vector, matrix-stack and D3DX tests: bit-level comparison,
// generators of awkward singles, and reference evaluations written straight
// from the game's formulas with X87 operations only (no shortcut), against
// which the library's fast paths are compared.
#pragma once

#include "bridge/course_probe.h"
#include "bridge/x87.h"
#include "tests/support/thrown.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace vlr_test {

using velora::driving::Bytes;
using velora::driving::CourseProbe;
using velora::driving::PcMatrix16;
using velora::driving::X87;

inline constexpr float kInf = std::numeric_limits<float>::infinity();
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A view of the first n bytes of a matrix.
inline Bytes view(PcMatrix16& m, std::size_t n = 64) { return Bytes(m.data(), n); }

inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
inline float fbits(std::uint32_t b) { return std::bit_cast<float>(b); }
inline float single(X87 v) { return static_cast<float>(v.value); }

// Bit-identical, or both NaN (the sign of a NaN made from NaN operands is
// not something the game can tell apart).
inline bool same(float a, float b) { return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b)); }

inline std::string hex(float v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", bits(v));
    return buf;
}

template <std::size_t N>
std::string hex(const std::array<float, N>& v) {
    std::string s;
    for (float f : v) s += hex(f) + " ";
    return s;
}
inline std::string hex(CourseProbe p) { return hex(std::array<float, 3>{p.x, p.y, p.z}); }

template <std::size_t N>
bool same(const std::array<float, N>& a, const std::array<float, N>& b) {
    for (std::size_t i = 0; i < N; ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}
inline bool same(CourseProbe a, CourseProbe b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }

// Singles that sit on every boundary the shortcuts care about.
inline const std::array<float, 26>& edge_values() {
    static const std::array<float, 26> v = {
        0.0f, -0.0f, 1.0f, -1.0f, 0x1p-30f, -0x1p-30f, 0x1.fffffep30f, 0x1p31f, -0x1p31f, 0x1.fffffep-31f,
        0x1p-126f, 0x1p-127f, -0x1p-140f, std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), 0x1p63f, 0x1p-63f, 1e30f, -1e-30f, 3.0f, 0.1f, 1.0f + 0x1p-23f,
    };
    return v;
}

// Random singles of three kinds: tame (magnitude 2^-30 to 2^30), wide
// (any finite magnitude, subnormals included) and edge values.
class FloatSource {
public:
    explicit FloatSource(std::uint32_t seed) : rng_(seed) {}

    float tame() {
        const int e = static_cast<int>(rng_() % 61) - 30;
        const float m = 1.0f + static_cast<float>(rng_() & 0x7FFFFF) * 0x1p-23f;
        return (rng_() & 1 ? -1.0f : 1.0f) * std::ldexp(m, e);
    }
    float wide() {
        float f;
        do f = fbits(static_cast<std::uint32_t>(rng_())); while (!std::isfinite(f));
        return f;
    }
    float edge() { return edge_values()[rng_() % edge_values().size()]; }

    // Mostly tame, with a sprinkling of the others, so one matrix usually
    // mixes paths.
    float mixed() {
        const unsigned k = rng_() % 16;
        if (k < 11) return tame();
        if (k < 14) return wide();
        return edge();
    }
    // Values near one another in size, so that sums cancel and round.
    float near(float base) { return base * (1.0f + static_cast<float>(rng_() % 4096) * 0x1p-20f); }

    // A matrix of one kind: 0 tame, 1 mixed, 2 wide, 3 edge-heavy.
    PcMatrix16 matrix(int kind) {
        PcMatrix16 m{};
        for (float& f : m) f = pick(kind);
        return m;
    }
    CourseProbe probe(int kind) { return {pick(kind), pick(kind), pick(kind)}; }
    float pick(int kind) {
        switch (kind) {
            case 0: return tame();
            case 1: return mixed();
            case 2: return wide();
            default: return (rng_() & 1) ? edge() : tame();
        }
    }
    std::uint32_t next() { return static_cast<std::uint32_t>(rng_()); }

private:
    std::mt19937 rng_;
};

// ---- Reference evaluations, exact x87 in the game's written order ----

inline CourseProbe ref_direction(const PcMatrix16& m, CourseProbe v) {
    const X87 x = v.x, y = v.y, z = v.z;
    return {single((z * X87(m[8]) + y * X87(m[4])) + x * X87(m[0])),
            single((z * X87(m[9]) + y * X87(m[5])) + x * X87(m[1])),
            single((z * X87(m[10]) + y * X87(m[6])) + x * X87(m[2]))};
}

inline CourseProbe ref_inverse_direction_x87(const PcMatrix16& m, X87 x, X87 y, X87 z) {
    return {single((z * X87(m[2]) + y * X87(m[1])) + x * X87(m[0])),
            single((z * X87(m[6]) + y * X87(m[5])) + x * X87(m[4])),
            single((z * X87(m[10]) + y * X87(m[9])) + x * X87(m[8]))};
}

inline CourseProbe ref_inverse_direction(const PcMatrix16& m, CourseProbe v) {
    return ref_inverse_direction_x87(m, v.x, v.y, v.z);
}

inline CourseProbe ref_inverse_point(const PcMatrix16& m, CourseProbe p) {
    return ref_inverse_direction_x87(m, X87(p.x) - X87(m[12]), X87(p.y) - X87(m[13]), X87(p.z) - X87(m[14]));
}

inline CourseProbe ref_transform_point(const PcMatrix16& m, CourseProbe p) {
    const X87 x = p.x, y = p.y, z = p.z;
    float q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = single(((x * X87(m[i]) + y * X87(m[4 + i])) + z * X87(m[8 + i])) + X87(m[12 + i]));
    const X87 w = q[3];
    if (std::fabs((w - X87(1.0f)).value) <= 0x1p-23) return {q[0], q[1], q[2]};
    const X87 r = X87(1.0f) / w;
    return {single(r * X87(q[0])), single(r * X87(q[1])), single(r * X87(q[2]))};
}

// M x C, each element four products added as ((p1 + p2) + p3) + p4 in the
// game's k order.
inline PcMatrix16 ref_multiply(const PcMatrix16& m, const PcMatrix16& c) {
    static constexpr int order[16][4] = {
        {3, 0, 2, 1}, {1, 3, 2, 0}, {3, 0, 2, 1}, {3, 2, 0, 1}, {3, 0, 1, 2}, {2, 3, 1, 0},
        {1, 3, 0, 2}, {1, 3, 2, 0}, {3, 0, 1, 2}, {3, 2, 1, 0}, {1, 0, 3, 2}, {3, 2, 1, 0},
        {3, 2, 0, 1}, {3, 1, 2, 0}, {2, 1, 0, 3}, {3, 1, 0, 2},
    };
    PcMatrix16 out{};
    for (int e = 0; e < 16; ++e) {
        const int r = e / 4, col = e % 4;
        X87 p[4];
        for (int j = 0; j < 4; ++j) {
            const int k = order[e][j];
            p[j] = X87(m[4 * r + k]) * X87(c[4 * k + col]);
        }
        out[e] = single(((p[0] + p[1]) + p[2]) + p[3]);
    }
    return out;
}

inline PcMatrix16 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The byte view's range message for an access of `width` at `offset`.
inline std::string range_text(std::size_t offset, std::size_t width, std::size_t size) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "PC field outside view (+%zx/%zx of %zx)", offset, width, size);
    return buf;
}

using velora::test_support::thrown;

}  // namespace vlr_test
