/*
 * Takes triangles and segments from clip space to stored pixels. Vertices are clipped against the
 * near and far planes, then divided by w onto the screen, or taken as they are when already
 * mapped. Triangle set-up then fixes winding, edge ownership and a clamped integer box for the
 * scan to walk. Each shaded pixel last goes through the alpha, fog, stencil, depth and blend
 * steps. No state is held between calls: results go into the caller's structures and buffers.
 * Clipping must come before mapping, because the mapping divides by w without testing it.
 */
#include "metal/raster_rules.h"

#include <algorithm>
#include <cstring>

namespace velora::metal::rules {

namespace {

// Clipped vertices need w strictly above this, which keeps the later 1 / w at or below about 1e6.
constexpr float kMinW = 1e-6f;

[[gnu::always_inline]] inline float clamp01(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

// Treats a vertex as 45 consecutive floats, so position, colours, texture coordinates and fog are
// all cut at the same t. A field added to Vertex needs this count changed too.
void lerp_vertex(const Vertex& p, const Vertex& q, float t, Vertex& out) {
    const auto* a = reinterpret_cast<const float*>(&p);
    const auto* b = reinterpret_cast<const float*>(&q);
    auto* o = reinterpret_cast<float*>(&out);
    for (std::size_t i = 0; i < 45; ++i) o[i] = a[i] + t * (b[i] - a[i]);
}

float near_distance(const Vertex& v) { return v.position[2]; }
float far_distance(const Vertex& v) { return v.position[3] - v.position[2]; }

// One pass of the polygon clip against the plane whose signed distance
// `distance` gives; a polygon of one vertex pairs it with itself. Each
// input vertex yields at most two, so an output twice the input's size
// always has room.
template <class Distance, std::size_t In, std::size_t Out>
void clip_pass(const std::array<Vertex, In>& in, std::size_t count, Distance distance, std::array<Vertex, Out>& out,
               std::size_t& out_count) {
    static_assert(Out >= 2 * In);
    out_count = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Vertex& p = in[i];
        const Vertex& q = in[(i + 1) % count];
        const float dp = distance(p);
        const float dq = distance(q);
        const bool p_in = dp >= 0.0f;
        const bool q_in = dq >= 0.0f;
        if (p_in) out[out_count++] = p;
        // The signs differ here, so the divisor is not zero: distances 1 and -3 cut at t = 1 / 4.
        // Pushing p before the cut keeps the polygon's vertices in order.
        if (p_in != q_in) lerp_vertex(p, q, dp / (dp - dq), out[out_count++]);
    }
}

// Works in place: the end outside the plane is replaced by the cut, and a segment wholly inside is
// left untouched.
bool clip_segment_pass(Vertex& a, Vertex& b, float (*distance)(const Vertex&)) {
    const float da = distance(a);
    const float db = distance(b);
    const bool a_in = da >= 0.0f;
    const bool b_in = db >= 0.0f;
    if (!a_in && !b_in) return false;
    if (a_in && b_in) return true;
    Vertex cut;
    lerp_vertex(a, b, da / (da - db), cut);
    if (a_in) b = cut;
    else a = cut;
    return true;
}

std::int32_t to_bound(float v) {
    // Only called with values already within the int32 range.
    return static_cast<std::int32_t>(v);
}

}  // namespace

void clip_triangle(const Vertex& a, const Vertex& b, const Vertex& c, ClippedPolygon& out) {
    const std::array<Vertex, 3> first = {a, b, c};
    // Three vertices change sides at most twice: four remain at most.
    std::array<Vertex, 6> middle;
    std::size_t count = 0;
    clip_pass(first, 3, near_distance, middle, count);
    // Cleared before the early returns, so a rejected triangle reads as empty even if out.v
    // already holds vertices.
    out.count = 0;
    if (count < 3) return;
    std::array<Vertex, 4> second;
    std::copy_n(middle.begin(), std::min<std::size_t>(count, 4), second.begin());
    std::size_t final_count = 0;
    clip_pass(second, std::min<std::size_t>(count, 4), far_distance, out.v, final_count);
    if (final_count < 3) return;
    // The negated test also catches a NaN w. One bad vertex drops the whole polygon.
    for (std::size_t i = 0; i < final_count; ++i)
        if (!(out.v[i].position[3] > kMinW)) return;
    out.count = final_count;
}

bool clip_segment(const Vertex& a, const Vertex& b, Vertex& out_a, Vertex& out_b) {
    out_a = a;
    out_b = b;
    if (!clip_segment_pass(out_a, out_b, near_distance)) return false;
    if (!clip_segment_pass(out_a, out_b, far_distance)) return false;
    return out_a.position[3] > kMinW && out_b.position[3] > kMinW;
}

// The y axis flips: after the division, y = 1 lands on the viewport's top edge and y = -1 on its
// bottom. The reciprocal of w is kept as the fourth value.
ScreenVertex map_to_screen(const Vertex& v, const Viewport& vp) {
    const float r = 1.0f / v.position[3];
    return {vp.x + vp.width * (v.position[0] * r + 1.0f) * 0.5f, vp.y + vp.height * (1.0f - v.position[1] * r) * 0.5f,
            vp.min_depth + (vp.max_depth - vp.min_depth) * v.position[2] * r, r};
}

ScreenVertex take_screen(const Vertex& v) { return {v.position[0], v.position[1], v.position[2], v.position[3]}; }

Bounds target_bounds(std::uint32_t width, std::uint32_t height) {
    // Targets are far below 2^31 pixels a side; a zero size gives an
    // empty box.
    return {0, 0, static_cast<std::int32_t>(width) - 1, static_cast<std::int32_t>(height) - 1};
}

Bounds viewport_bounds(const Viewport& vp, std::uint32_t width, std::uint32_t height) {
    // Truncation done in floating point and clamped before converting: a
    // viewport word read from outside can be any float.
    auto trunc_within = [](float v, double hi) {
        const double t = std::trunc(static_cast<double>(v));
        if (!(t >= 0.0)) return 0.0;
        return t < hi ? t : hi;
    };
    const double w = width, h = height;
    const double left = trunc_within(vp.x, w);
    const double top = trunc_within(vp.y, h);
    // The far edges are exclusive until the 1 is taken off. With x 10.7 and width 100 on a
    // 64-pixel target, left is 10 and right is 63. A rectangle wholly to the left gives right =
    // -1, an empty box.
    const double right = trunc_within(vp.x + vp.width, w) - 1.0;
    const double bottom = trunc_within(vp.y + vp.height, h) - 1.0;
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
            static_cast<std::int32_t>(bottom)};
}

TriangleStart setup_triangle(const ScreenVertex& p0, const ScreenVertex& p1, const ScreenVertex& p2,
                             std::uint32_t cull_mode, const Bounds& bounds, TriangleSetup& t) {
    if (!on_screen(p0) || !on_screen(p1) || !on_screen(p2)) return TriangleStart::skipped;
    // Twice the signed area: (0,0), (4,0), (0,4) gives 16. With y growing downwards, positive
    // means clockwise on the screen.
    const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::isnan(area) || area == 0.0f) return TriangleStart::skipped;
    if (cull_mode == 2 && area > 0.0f) return TriangleStart::skipped;
    if (cull_mode == 3 && area < 0.0f) return TriangleStart::skipped;
    t.A = p0;
    t.ia = 0;
    // Swapping B and C for a negative area makes all three edge functions non-negative inside. ib
    // and ic remember the source vertices, so attributes can follow the swap.
    if (area > 0.0f) {
        t.B = p1, t.C = p2, t.ib = 1, t.ic = 2;
    } else {
        t.B = p2, t.C = p1, t.ib = 2, t.ic = 1;
    }
    t.area = std::fabs(area);
    // An edge owns the pixels exactly on it when it runs upwards, or level and to the right.
    // Neighbours with the same winding run along a shared edge in opposite directions, so just one
    // of them draws those pixels.
    auto owns = [](const ScreenVertex& s, const ScreenVertex& e) { return e.y < s.y || (e.y == s.y && e.x > s.x); };
    t.own_bc = owns(t.B, t.C);
    t.own_ca = owns(t.C, t.A);
    t.own_ab = owns(t.A, t.B);
    // The box in floating point, clamped to the bounds before any
    // conversion: coordinates can be huge or infinite.
    const float min_x = std::fmin(std::fmin(p0.x, p1.x), p2.x);
    const float max_x = std::fmax(std::fmax(p0.x, p1.x), p2.x);
    const float min_y = std::fmin(std::fmin(p0.y, p1.y), p2.y);
    const float max_y = std::fmax(std::fmax(p0.y, p1.y), p2.y);
    // Pixels are sampled at integer coordinates, so x from 2.3 to 5.8 covers columns 3 to 5, while
    // 2.3 to 2.8 covers none and ends as counted_empty.
    const float left = std::fmax(static_cast<float>(bounds.left), std::ceil(min_x));
    const float right = std::fmin(static_cast<float>(bounds.right), std::floor(max_x));
    const float top = std::fmax(static_cast<float>(bounds.top), std::ceil(min_y));
    const float bottom = std::fmin(static_cast<float>(bounds.bottom), std::floor(max_y));
    if (!(left <= right) || !(top <= bottom)) return TriangleStart::counted_empty;
    t.box = {to_bound(left), to_bound(top), to_bound(right), to_bound(bottom)};
    return TriangleStart::scan;
}

namespace {

// Only bits set in the write mask change: with mask 0x0F, old 0xA5 and new 0x3C store 0xAC.
[[gnu::always_inline]] inline void apply_stencil(const PixelRules& r, std::uint32_t op, std::uint8_t& s) {
    const std::uint8_t next = stencil_operation(op, s, r.stencil_ref);
    const auto mask = static_cast<std::uint8_t>(r.stencil_write_mask & 0xFF);
    s = static_cast<std::uint8_t>((next & mask) | (s & ~mask));
}

}  // namespace

PixelOutcome pixel_steps(const PixelRules& r, V4 colour, float depth, float eye_depth, float vertex_fog,
                         const PixelTarget& target, std::size_t index) {
    // Programs can leave any value, NaN included: every channel is held in
    // [0, 1] before the alpha test, fog and blending see it.
    float c[4] = {clamp01(colour.x), clamp01(colour.y), clamp01(colour.z), clamp01(colour.w)};
    if (r.alpha_test) {
        // Alpha is compared as a whole number from 0 to 255, on the reference's scale: 0.5 becomes
        // 128.
        const auto a = static_cast<std::uint32_t>(std::round(c[3] * 255.0f));
        if (!compare(r.alpha_function, static_cast<float>(a), static_cast<float>(r.alpha_ref)))
            return PixelOutcome::alpha_rejected;
    }
    if (r.fog) {
        float f;
        switch (r.fog_mode) {
            case 3: {
                // fmax with a positive bound, without the library call
                // (NaN takes the bound).
                const float range = r.fog_end - r.fog_start;
                // Linear fog gives the share of the pixel's own colour that stays: start 10, end
                // 50 and eye depth 20 give 0.75.
                f = (r.fog_end - eye_depth) / (range >= 1e-20f ? range : 1e-20f);
                break;
            }
            case 2: {
                const float k = eye_depth * r.fog_density;
                f = std::exp(-(k * k));
                break;
            }
            case 1: f = std::exp(-(eye_depth * r.fog_density)); break;
            default: f = vertex_fog; break;
        }
        f = clamp01(f);
        const float fog[3] = {r.fog_colour.x, r.fog_colour.y, r.fog_colour.z};
        // Alpha is left out of the fog mix, so blending still sees the shaded alpha.
        for (int i = 0; i < 3; ++i) c[i] = fog[i] + f * (c[i] - fog[i]);
    }
    std::uint8_t* stencil = target.stencil + index;
    if (r.stencil) {
        const float ref = static_cast<float>(r.stencil_ref & r.stencil_mask & 0xFF);
        const float value = static_cast<float>(r.stencil_mask & *stencil & 0xFF);
        // The reference is the left operand, so code 2 passes when the masked reference is less
        // than the masked stored value.
        if (!compare(r.stencil_function, ref, value)) {
            apply_stencil(r, r.stencil_fail, *stencil);
            return PixelOutcome::stencil_rejected;
        }
    }
    if (r.depth) {
        // Bias is added before the clamp, so both the test and the stored depth use a value in [0,
        // 1].
        const float z = clamp01(depth + r.depth_bias);
        float& stored = target.depth[index];
        if (!compare(r.depth_function, z, stored)) {
            // A pixel that fails the depth test still updates the stencil, through its own
            // operation.
            if (r.stencil) apply_stencil(r, r.stencil_depth_fail, *stencil);
            return PixelOutcome::depth_rejected;
        }
        if (r.stencil) apply_stencil(r, r.stencil_pass, *stencil);
        if (r.depth_write) stored = z;
    } else if (r.stencil) {
        // With the depth test off, passing the stencil test counts as a full pass, and the depth
        // buffer is not touched.
        apply_stencil(r, r.stencil_pass, *stencil);
    }
    std::uint8_t* px = target.colour + index * 4;
    Lanes4 out = {c[0], c[1], c[2], c[3]};
    if (r.blend) {
        if (r.source_blend == 5 && r.destination_blend == 6 && r.blend_operation == 1) {
            // to_bytes holds the sum in [0, 1] as blend_channel would.
            out = source_alpha_over(out, stored_units(px));
        } else {
            // The destination is copied and results go to `out`, not `c`, so every channel's
            // factors read unblended colours.
            const float dst[4] = {byte_unit(px[0]), byte_unit(px[1]), byte_unit(px[2]), byte_unit(px[3])};
            for (int i = 0; i < 4; ++i)
                out[i] = blend_channel(r.source_blend, r.destination_blend, r.blend_operation, c, dst, i, r.blend_colour);
        }
    }
    // Channels masked off keep their bytes. Depth and stencil are already updated by now, so a
    // zero mask still leaves their changes in place.
    to_bytes(out, px, r.write_mask);
    return PixelOutcome::written;
}

}  // namespace velora::metal::rules
