// The arithmetic of the processor rasteriser over plain values: clipping in
// clip space, viewport mapping, triangle and segment coverage with their
// interpolation weights, and the per-pixel steps after shading (alpha test,
// fog, stencil, depth, blending, write mask) on caller-owned buffers. The
// device supplies the colour of each pixel; another executor can drive the
// same functions with its own.
#pragma once

#include "metal/float4.h"

#include <emmintrin.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace velora::metal::rules {

using V4 = float4;

// The vertex of the processor path: position (clip space, or screen x, y,
// depth and 1/w for vertices already mapped), diffuse and specular colour,
// eight texture coordinates, fog.
struct Vertex {
    float position[4];
    float diffuse[4];
    float specular[4];
    float tex[8][4];
    float fog;
};
static_assert(sizeof(Vertex) == 45 * sizeof(float));

// A polygon made by clipping a triangle. Exact arithmetic adds at most one
// vertex a plane; the room beyond that only bounds what rounding near a
// plane could make.
struct ClippedPolygon {
    std::array<Vertex, 8> v;
    std::size_t count = 0;
};

// Clips a triangle against z >= 0 and then z <= w. The polygon is left
// empty when fewer than three vertices remain or any has w <= 1e-6.
void clip_triangle(const Vertex& a, const Vertex& b, const Vertex& c, ClippedPolygon& out);

// Clips a segment the same way; false when nothing remains.
bool clip_segment(const Vertex& a, const Vertex& b, Vertex& out_a, Vertex& out_b);

struct ScreenVertex {
    float x, y, z, rw;
};

struct Viewport {
    float x, y, width, height, min_depth, max_depth;
};

// Drawing bounds, inclusive on all four sides.
struct Bounds {
    std::int32_t left, top, right, bottom;
};

ScreenVertex map_to_screen(const Vertex& v, const Viewport& viewport);
ScreenVertex take_screen(const Vertex& v);
Bounds target_bounds(std::uint32_t width, std::uint32_t height);
// The viewport rectangle within the target (for vertices already on screen).
Bounds viewport_bounds(const Viewport& viewport, std::uint32_t width, std::uint32_t height);

// Whether a clipped vertex has a place on the screen: a NaN or infinite
// x, y or depth has none, and a segment or triangle with such a corner is
// dropped, whatever its other corners. (1/w is finite once clipping has
// kept w above its least value.)
inline bool on_screen(const ScreenVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Barycentric weights at a point: of A, B and C.
struct Weights {
    float a, b, c;
};

// A triangle set up for scanning: A, B, C wound the same way whatever the
// screen winding, with the vertex each came from (0, 1 or 2).
struct TriangleSetup {
    ScreenVertex A, B, C;
    int ia, ib, ic;
    float area;  // |area|
    bool own_bc, own_ca, own_ab;
    Bounds box;
};

enum class TriangleStart { skipped, counted_empty, scan };

// Steps 1 to 5: area, culling (mode 2 skips positive, 3 negative), winding,
// fill ownership and the clamped box. `counted_empty` is a triangle that
// counts but covers no pixel. A corner off the screen (`on_screen`) or a
// NaN area skips the triangle.
TriangleStart setup_triangle(const ScreenVertex& p0, const ScreenVertex& p1, const ScreenVertex& p2,
                             std::uint32_t cull_mode, const Bounds& bounds, TriangleSetup& out);

inline float edge_bc(const TriangleSetup& t, float x, float y) {
    return (y - t.B.y) * (t.C.x - t.B.x) - (x - t.B.x) * (t.C.y - t.B.y);
}
inline float edge_ca(const TriangleSetup& t, float x, float y) {
    return (y - t.C.y) * (t.A.x - t.C.x) - (x - t.C.x) * (t.A.y - t.C.y);
}
inline float edge_ab(const TriangleSetup& t, float x, float y) {
    return (t.B.x - t.A.x) * (y - t.A.y) - (x - t.A.x) * (t.B.y - t.A.y);
}

inline bool covered(const TriangleSetup& t, float x, float y, Weights& w) {
    const float bc = edge_bc(t, x, y);
    const float ca = edge_ca(t, x, y);
    const float ab = edge_ab(t, x, y);
    if (!(bc >= 0.0f && ca >= 0.0f && ab >= 0.0f)) return false;
    if ((bc == 0.0f && !t.own_bc) || (ca == 0.0f && !t.own_ca) || (ab == 0.0f && !t.own_ab)) return false;
    w = {bc / t.area, ca / t.area, ab / t.area};
    return true;
}

inline Weights weights_at(const TriangleSetup& t, float x, float y) {
    return {edge_bc(t, x, y) / t.area, edge_ca(t, x, y) / t.area, edge_ab(t, x, y) / t.area};
}

// Scans the box; `pixel`(x, y, weights) for each covered pixel, with the
// values `covered` gives. Each edge function's row part is worked out once
// a row (the same operations in the same order). Along a row every edge
// value is monotonic, so the covered pixels of a row are consecutive: the
// row ends at the first pixel past them.
template <class Pixel>
void scan_triangle(const TriangleSetup& t, Pixel&& pixel) {
    const float bc_x = t.C.x - t.B.x, bc_y = t.C.y - t.B.y;
    const float ca_x = t.A.x - t.C.x, ca_y = t.A.y - t.C.y;
    const float ab_x = t.B.x - t.A.x, ab_y = t.B.y - t.A.y;
    for (std::int32_t y = t.box.top; y <= t.box.bottom; ++y) {
        const auto fy = static_cast<float>(y);
        const float row_bc = (fy - t.B.y) * bc_x;
        const float row_ca = (fy - t.C.y) * ca_x;
        const float row_ab = ab_x * (fy - t.A.y);
        bool entered = false;
        for (std::int32_t x = t.box.left; x <= t.box.right; ++x) {
            const auto fx = static_cast<float>(x);
            const float bc = row_bc - (fx - t.B.x) * bc_y;
            const float ca = row_ca - (fx - t.C.x) * ca_y;
            const float ab = row_ab - (fx - t.A.x) * ab_y;
            const bool inside = bc >= 0.0f && ca >= 0.0f && ab >= 0.0f &&
                                !((bc == 0.0f && !t.own_bc) || (ca == 0.0f && !t.own_ca) || (ab == 0.0f && !t.own_ab));
            if (!inside) {
                if (entered) break;
                continue;
            }
            entered = true;
            pixel(x, y, Weights{bc / t.area, ca / t.area, ab / t.area});
        }
    }
}

// A one-pixel-wide segment: `pixel`(x, y, t) for each pixel, t the position
// along the segment from a (0) to b (1). Nothing for an end off the screen
// (`on_screen`) or a zero length.
template <class Pixel>
void scan_segment(const ScreenVertex& a, const ScreenVertex& b, const Bounds& bounds, Pixel&& pixel) {
    if (!on_screen(a) || !on_screen(b)) return;
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const bool x_major = std::fabs(dx) >= std::fabs(dy);
    const double a0 = x_major ? a.x : a.y;
    const double a1 = x_major ? b.x : b.y;
    const double m0 = x_major ? a.y : a.x;
    const double m1 = x_major ? b.y : b.x;
    const double major_lo = x_major ? bounds.left : bounds.top;
    const double major_hi = x_major ? bounds.right : bounds.bottom;
    const double minor_lo = x_major ? bounds.top : bounds.left;
    const double minor_hi = x_major ? bounds.bottom : bounds.right;
    // Every integer c with min <= c < max, kept within the bounds before
    // any conversion.
    double first = std::ceil(std::fmin(a0, a1));
    double last = std::ceil(std::fmax(a0, a1)) - 1.0;
    if (!(first <= last)) return;
    first = std::fmax(first, major_lo);
    last = std::fmin(last, major_hi);
    if (!(first <= last)) return;
    const double span = a1 - a0;
    for (auto c = static_cast<std::int64_t>(first); c <= static_cast<std::int64_t>(last); ++c) {
        const double t = (static_cast<double>(c) - a0) / span;
        const double m = std::floor(m0 + t * (m1 - m0) + 0.5);
        if (!(m >= minor_lo && m <= minor_hi)) continue;
        const auto mi = static_cast<std::int32_t>(m);
        const auto ci = static_cast<std::int32_t>(c);
        if (x_major) pixel(ci, mi, static_cast<float>(t));
        else pixel(mi, ci, static_cast<float>(t));
    }
}

// The render states that the per-pixel steps read, taken once per draw.
struct PixelRules {
    bool alpha_test;
    std::uint32_t alpha_function, alpha_ref;
    bool fog;
    std::uint32_t fog_mode;
    float fog_start, fog_end, fog_density;
    V4 fog_colour;
    bool stencil;
    std::uint32_t stencil_function, stencil_fail, stencil_depth_fail, stencil_pass;
    std::uint32_t stencil_ref, stencil_mask, stencil_write_mask;
    bool depth;
    std::uint32_t depth_function;
    bool depth_write;
    float depth_bias;
    bool blend;
    std::uint32_t source_blend, destination_blend, blend_operation;
    float blend_colour[4];  // the constant of factors 14 and 15, r, g, b, a in [0, 1]
    std::uint32_t write_mask;
};

// The buffers one pixel is written into.
struct PixelTarget {
    std::uint8_t* colour;  // RGBA bytes
    float* depth;
    std::uint8_t* stencil;
};

enum class PixelOutcome { alpha_rejected, stencil_rejected, depth_rejected, written };

// Steps 3 to 10 for one shaded pixel at buffer index `index`. `eye_depth` is
// 1 / the sum of perspective weights; `vertex_fog` the interpolated fog.
PixelOutcome pixel_steps(const PixelRules& rules, V4 colour, float depth, float eye_depth, float vertex_fog,
                         const PixelTarget& target, std::size_t index);

// The small steps below run for every pixel of both devices: they live
// here, inline, so that a caller that knows its codes at draw set-up has
// its switches folded away.

// [0, 1], NaN to 0.
[[gnu::always_inline]] inline float unit_clamp(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

// b / 255 for every byte b, worked out once: the same quotients a division
// gives, read instead of divided.
struct ByteUnits {
    float of[256];
    constexpr ByteUnits() : of() {
        for (int i = 0; i < 256; ++i) of[i] = static_cast<float>(i) / 255.0f;
    }
};
inline constexpr ByteUnits kByteUnits{};
[[gnu::always_inline]] inline float byte_unit(std::uint8_t b) { return kByteUnits.of[b]; }

// The stencil operation codes on one byte.
[[gnu::always_inline]] inline std::uint8_t stencil_operation(std::uint32_t op, std::uint8_t s, std::uint32_t ref) {
    switch (op) {
        case 2: return 0;
        case 3: return static_cast<std::uint8_t>(ref & 0xFF);
        case 4: return s == 255 ? s : static_cast<std::uint8_t>(s + 1);
        case 5: return s == 0 ? s : static_cast<std::uint8_t>(s - 1);
        case 6: return static_cast<std::uint8_t>(~s);
        case 7: return static_cast<std::uint8_t>(s + 1);
        case 8: return static_cast<std::uint8_t>(s - 1);
        default: return s;
    }
}

// The comparison codes: 1 never, 2 less, ... 8 and any other always.
[[gnu::always_inline]] inline bool compare(std::uint32_t function, float value, float stored) {
    switch (function) {
        case 1: return false;
        case 2: return value < stored;
        case 3: return value == stored;
        case 4: return value <= stored;
        case 5: return value > stored;
        case 6: return value != stored;
        case 7: return value >= stored;
        default: return true;
    }
}

// round(clamp(v, 0, 1) x 255), halves away from zero, NaN as 0.
[[gnu::always_inline]] inline std::uint8_t to_byte(float v) {
    // round(x) for x in [0, 255], halves away from zero, without a library
    // call: below 256 the whole part and the fraction are both exact.
    const float x = unit_clamp(v) * 255.0f;
    const auto whole = static_cast<std::int32_t>(x);
    const std::int32_t up = x - static_cast<float>(whole) >= 0.5f ? 1 : 0;
    return static_cast<std::uint8_t>(whole + up);
}

// Four floats handled as one value: each lane does the scalar form's
// operations in its order, so lane results equal the scalar results.
typedef float Lanes4 __attribute__((vector_size(16)));
typedef std::int32_t LaneInts4 __attribute__((vector_size(16)));

// to_byte on four channels, written to `px` where `mask` has their bit
// (bit 0 red .. bit 3 alpha). A zero may lose its sign in the clamp, which
// no byte shows.
[[gnu::always_inline]] inline void to_bytes(const Lanes4& v, std::uint8_t* px, std::uint32_t mask) {
    const Lanes4 zero = {0.0f, 0.0f, 0.0f, 0.0f}, one = {1.0f, 1.0f, 1.0f, 1.0f};
    const Lanes4 half = {0.5f, 0.5f, 0.5f, 0.5f}, scale = {255.0f, 255.0f, 255.0f, 255.0f};
    Lanes4 c = v > zero ? v : zero;
    c = c < one ? c : one;
    const Lanes4 x = c * scale;
    const LaneInts4 whole = __builtin_convertvector(x, LaneInts4);
    const LaneInts4 up = x - __builtin_convertvector(whole, Lanes4) >= half;  // -1 where rounding up
    const LaneInts4 bytes = whole - up;
    // Narrowed in registers (every lane is within 0 to 255, so the
    // saturating packs keep it).
    const __m128i words = _mm_packs_epi32(reinterpret_cast<__m128i>(bytes), reinterpret_cast<__m128i>(bytes));
    const std::int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::uint8_t all[4];
    __builtin_memcpy(all, &packed, 4);
    if (mask == 15) {
        __builtin_memcpy(px, &packed, 4);
    } else {
        for (int i = 0; i < 4; ++i)
            if ((mask >> i & 1u) != 0) px[i] = all[i];
    }
}

// The four channels of a stored RGBA pixel in [0, 1].
[[gnu::always_inline]] inline Lanes4 stored_units(const std::uint8_t* px) {
    std::uint8_t b[4];
    __builtin_memcpy(b, px, 4);
    return Lanes4{byte_unit(b[0]), byte_unit(b[1]), byte_unit(b[2]), byte_unit(b[3])};
}

// The blend of source alpha and one minus it, added, on all four channels:
// blend_channel's operations for those codes (5, 6 and 1), before its clamp.
[[gnu::always_inline]] inline Lanes4 source_alpha_over(const Lanes4& source, const Lanes4& destination) {
    const float a = source[3], keep = 1.0f - source[3];
    return source * Lanes4{a, a, a, a} + destination * Lanes4{keep, keep, keep, keep};
}

// The depth a clear stores: held in [0, 1], NaN as 1 (the far plane).
inline float clear_depth_of(double d) {
    if (!(d >= 0.0)) return d < 0.0 ? 0.0f : 1.0f;
    return d <= 1.0 ? static_cast<float>(d) : 1.0f;
}

namespace detail {

// Blend factor for red, green and blue (index 0 to 2) or alpha (3).
[[gnu::always_inline]] inline float blend_factor(std::uint32_t code, const float src[4], const float dst[4],
                                                 const float constant[4], int i) {
    const bool alpha = i == 3;
    switch (code) {
        case 1: return 0.0f;
        case 2: return 1.0f;
        case 3: return src[i];
        case 4: return 1.0f - src[i];
        case 5: return src[3];
        case 6: return 1.0f - src[3];
        case 7: return dst[3];
        case 8: return 1.0f - dst[3];
        case 9: return dst[i];
        case 10: return 1.0f - dst[i];
        case 11: return alpha ? 1.0f : std::fmin(src[3], 1.0f - dst[3]);
        case 14: return constant[i];
        case 15: return 1.0f - constant[i];
        default: return 1.0f;
    }
}

}  // namespace detail

// One channel (0 red .. 3 alpha) of the colour blend: the factor codes
// and the operation code as the render states give them, source and
// destination colours in [0, 1], the blend factor's constant colour; the
// result clamped to [0, 1]. Separate alpha blending calls it with other
// codes for channel 3.
[[gnu::always_inline]] inline float blend_channel(std::uint32_t source_factor, std::uint32_t destination_factor,
                                                  std::uint32_t operation, const float source[4],
                                                  const float destination[4], int channel,
                                                  const float constant[4]) {
    const float s = source[channel] * detail::blend_factor(source_factor, source, destination, constant, channel);
    const float d =
        destination[channel] * detail::blend_factor(destination_factor, source, destination, constant, channel);
    float v;
    switch (operation) {
        case 2: v = s - d; break;
        case 3: v = d - s; break;
        case 4: v = std::fmin(source[channel], destination[channel]); break;
        case 5: v = std::fmax(source[channel], destination[channel]); break;
        default: v = s + d; break;
    }
    return unit_clamp(v);
}

}  // namespace velora::metal::rules
