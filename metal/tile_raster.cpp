// The pixel work of the primitives in one tile, run on a worker thread:
// the triangle scans for one and for several samples, segments, shading
// and the depth, stencil, blend and write of each covered sample. The
// pixel loop and all it calls sit in this one file so that they inline.
#include "metal/tile_executor_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velora::metal::tile {

namespace {

using rules::Weights;

struct Perspective {
    float p[3];
    float s;
    float inv_s;
};

inline Perspective perspective(const Weights& w, float ra, float rb, float rc) {
    Perspective out{{w.a * ra, w.b * rb, w.c * rc}, 0.0f, 0.0f};
    out.s = out.p[0] + out.p[1] + out.p[2];
    out.inv_s = 1.0f / out.s;
    return out;
}

// Four lanes at a time: each lane does exactly the scalar operations in the
// same order, so the values are those of the one-at-a-time form.
using Lanes = rules::Lanes4;
using LaneMask = rules::LaneInts4;

inline Lanes splat(float v) { return Lanes{v, v, v, v}; }

inline Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void interpolate(const Perspective& p, const float* a, const float* b, const float* c, std::uint32_t first,
                        std::uint32_t count, float* out) {
    std::uint32_t i = first;
    const std::uint32_t end = first + count;
    const Lanes p0 = {p.p[0], p.p[0], p.p[0], p.p[0]};
    const Lanes p1 = {p.p[1], p.p[1], p.p[1], p.p[1]};
    const Lanes p2 = {p.p[2], p.p[2], p.p[2], p.p[2]};
    const Lanes inv = {p.inv_s, p.inv_s, p.inv_s, p.inv_s};
    for (; i + 4 <= end; i += 4) {
        const Lanes v = (p0 * load(a + i) + p1 * load(b + i) + p2 * load(c + i)) * inv;
        std::memcpy(out + i, &v, sizeof v);
    }
    for (; i < end; ++i) out[i] = (p.p[0] * a[i] + p.p[1] * b[i] + p.p[2] * c[i]) * p.inv_s;
}

// out = a - b over the same range.
inline void difference(const float* a, const float* b, std::uint32_t first, std::uint32_t count, float* out) {
    std::uint32_t i = first;
    const std::uint32_t end = first + count;
    for (; i + 4 <= end; i += 4) {
        const Lanes v = load(a + i) - load(b + i);
        std::memcpy(out + i, &v, sizeof v);
    }
    for (; i < end; ++i) out[i] = a[i] - b[i];
}

const float* varyings_of(const Vertex& v) { return &v.diffuse[0]; }

struct PixelContext {
    const Pass& pass;
    const Draw& draw;
    const detail::DrawPlan& plan;
    const detail::SetupPrimitive& prim;
    const SamplePosition* positions;
    // Counters of the tile's thread, kept off the shared arrays while the
    // primitive is drawn.
    std::uint64_t& visible;
    std::uint64_t& fragments;
};

inline void stencil_write(std::uint32_t op, std::uint8_t& s, std::uint32_t reference, std::uint8_t write_mask) {
    const std::uint8_t next = rules::stencil_operation(op, s, reference);
    s = static_cast<std::uint8_t>((next & write_mask) | (s & ~write_mask));
}

// The tests and writes of one covered sample, with the colour the fragment
// function gave (or none).
[[gnu::always_inline]] inline void sample_steps(const PixelContext& c, std::size_t index, std::size_t depth_index,
                                                float depth, const float* colour) {
    const detail::DrawPlan& plan = c.plan;
    const DepthStencilPlane& ds = c.pass.depth;
    std::uint8_t* s = plan.stencil ? ds.stencil + depth_index : nullptr;
    if (plan.stencil) {
        const float value = static_cast<float>(*s & plan.stencil_read_mask);
        if (!rules::compare(plan.stencil_compare, plan.stencil_reference_read, value)) {
            stencil_write(plan.stencil_fail, *s, plan.stencil_reference, plan.stencil_write_mask);
            return;
        }
    }
    if (plan.depth) {
        const float z = rules::unit_clamp(depth + c.prim.depth_offset);
        float& stored = ds.depth[depth_index];
        if (!rules::compare(plan.depth_compare, z, stored)) {
            if (plan.stencil) stencil_write(plan.stencil_depth_fail, *s, plan.stencil_reference, plan.stencil_write_mask);
            return;
        }
        if (plan.depth_write) stored = z;
    }
    if (plan.stencil) stencil_write(plan.stencil_pass, *s, plan.stencil_reference, plan.stencil_write_mask);
    if (plan.count_visibility) ++c.visible;
    if (colour == nullptr || !plan.colour) return;
    std::uint8_t* px = c.pass.colour.rgba + index * 4;
    Lanes out{};
    switch (plan.blend) {
        case detail::BlendKind::none:
            out = load(colour);
            break;
        case detail::BlendKind::source_alpha_over:
            // Held in [0, 1] by the byte conversion, as the general blend
            // holds it.
            out = rules::source_alpha_over(load(colour), rules::stored_units(px));
            break;
        case detail::BlendKind::general: {
            const float dst[4] = {rules::byte_unit(px[0]), rules::byte_unit(px[1]), rules::byte_unit(px[2]),
                                  rules::byte_unit(px[3])};
            // No constant-colour factor reaches a pipeline here.
            static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            for (int i = 0; i < 3; ++i)
                out[i] = rules::blend_channel(plan.source_rgb, plan.destination_rgb, plan.rgb_operation, colour, dst, i,
                                              kWhite);
            out[3] = rules::blend_channel(plan.source_alpha, plan.destination_alpha, plan.alpha_operation, colour, dst, 3,
                                          kWhite);
            break;
        }
    }
    rules::to_bytes(out, px, plan.write_mask);
}

// Calls the fragment function; false when it discards. The colour comes
// back clamped to [0, 1] (NaN as 0), as a unorm target takes it.
inline bool shade(const PixelContext& c, const float4& position, const float* varyings, const float* ddx,
                  const float* ddy, float colour[4]) {
    FragmentIn in;
    in.position = position;
    in.varyings = varyings;
    in.ddx = ddx;
    in.ddy = ddy;
    in.resources = c.draw.fragment_resources;
    in.specialised = c.draw.fragment_specialised;
    float4 out{};
    if (!c.draw.fragment(in, out)) return false;
    ++c.fragments;
    // rules::unit_clamp on four lanes.
    const Lanes v = {out.x, out.y, out.z, out.w};
    const Lanes below_one = v <= splat(1.0f) ? v : splat(1.0f);
    const Lanes held = v >= splat(0.0f) ? below_one : splat(0.0f);
    std::memcpy(colour, &held, sizeof held);
    return true;
}

// One edge function split so that a row's part is worked out once per
// row: e(x, y) = (y - oy) kx - (x - ox) ky, the operations of the rules'
// edge functions in their order (a product's two factors may trade places:
// the rounded result is the same). Lanes 0 to 2 hold edges BC, CA and AB.
struct Edges {
    Lanes ox, oy, kx, ky;
    Lanes area;
    Lanes rw;  // 1 / w of A, B and C
    LaneMask own;
};

inline Edges edges_of(const rules::TriangleSetup& t) {
    Edges e;
    e.ox = Lanes{t.B.x, t.C.x, t.A.x, 0.0f};
    e.oy = Lanes{t.B.y, t.C.y, t.A.y, 0.0f};
    e.kx = Lanes{t.C.x - t.B.x, t.A.x - t.C.x, t.B.x - t.A.x, 0.0f};
    e.ky = Lanes{t.C.y - t.B.y, t.A.y - t.C.y, t.B.y - t.A.y, 0.0f};
    e.area = Lanes{t.area, t.area, t.area, t.area};
    e.rw = Lanes{t.A.rw, t.B.rw, t.C.rw, 0.0f};
    e.own = LaneMask{t.own_bc ? -1 : 0, t.own_ca ? -1 : 0, t.own_ab ? -1 : 0, -1};
    return e;
}

inline Lanes row_of(const Edges& e, float fy) { return (splat(fy) - e.oy) * e.kx; }

inline Lanes edge_values(const Edges& e, const Lanes& row, float fx) { return row - (splat(fx) - e.ox) * e.ky; }

// The rules' coverage test on the three values: each positive, or zero on
// an edge the triangle owns (NaN fails).
inline bool inside(const Edges& e, const Lanes& v) {
    const LaneMask ok = (v > splat(0.0f)) | ((v == splat(0.0f)) & e.own);
    return (ok[0] & ok[1] & ok[2]) != 0;
}

// Barycentric weights and their perspective at one pixel centre.
struct Point {
    std::int32_t row;  // the row this entry is for (a cache stamp)
    Weights w;
    Perspective p;
};

inline void point_from(const Edges& e, const Lanes& values, Point& out) {
    const Lanes w = values / e.area;
    const Lanes pw = w * e.rw;
    const float sum = pw[0] + pw[1] + pw[2];
    out.w.a = w[0], out.w.b = w[1], out.w.c = w[2];
    out.p.p[0] = pw[0], out.p.p[1] = pw[1], out.p.p[2] = pw[2];
    out.p.s = sum;
    out.p.inv_s = 1.0f / sum;
}

// What both triangle scans work out once per primitive and tile: the
// corners' varyings, the part of the box within the tile, the edges and
// the groups of four varyings whose derivatives are asked for, among those
// interpolated.
struct TriangleScan {
    const float* va;
    const float* vb;
    const float* vc;
    std::uint32_t count;
    std::uint32_t groups;
    std::uint32_t width, depth_width;
    std::int32_t top, bottom, left, right;
    Edges e;
    bool shading, derivatives;
    // The varyings in runs of whole groups: not read (left at 0), read, or
    // read with derivatives; the values of a run with derivatives are those
    // worked out as the right-hand neighbour of the pixel before, when there
    // was one.
    enum class Kind : std::uint8_t { unread, read, neighbour };
    struct Run {
        std::uint32_t first, count;
        Kind kind;
    };
    Run runs[(kMaxVaryings + 3) / 4];
    std::uint32_t run_count;
    bool all_read;  // no run unread: the values are worked out in one sweep
};

// False when the box misses the tile.
[[gnu::always_inline]] inline bool scan_of(const PixelContext& c, const std::vector<Vertex>& vertices,
                                           const Bounds& area, TriangleScan& s) {
    const detail::SetupPrimitive& p = c.prim;
    const Draw& d = c.draw;
    s.top = std::max(p.box.top, area.top), s.bottom = std::min(p.box.bottom, area.bottom);
    s.left = std::max(p.box.left, area.left), s.right = std::min(p.box.right, area.right);
    if (s.top > s.bottom || s.left > s.right) return false;
    s.va = varyings_of(vertices[p.vertex[0]]);
    s.vb = varyings_of(vertices[p.vertex[1]]);
    s.vc = varyings_of(vertices[p.vertex[2]]);
    s.count = std::min(d.varying_count, kMaxVaryings);
    const std::uint32_t group_count = (s.count + 3) / 4;
    s.groups = d.derivative_mask & (group_count >= 32 ? ~0u : (1u << group_count) - 1u);
    s.width = c.pass.colour.width, s.depth_width = c.pass.depth.width;
    s.e = edges_of(p.triangle);
    s.shading = d.fragment != nullptr;
    s.derivatives = s.shading && d.derivative_mask != 0;
    s.run_count = 0;
    for (std::uint32_t g = 0; g < group_count; ++g) {
        using Kind = TriangleScan::Kind;
        const Kind kind = ((s.groups >> g) & 1u) != 0            ? Kind::neighbour
                          : g >= 32 || ((d.varying_mask >> g) & 1u) != 0 ? Kind::read
                                                                  : Kind::unread;
        const std::uint32_t first = g * 4, count = std::min(4u, s.count - first);
        if (s.run_count > 0 && s.runs[s.run_count - 1].kind == kind) s.runs[s.run_count - 1].count += count;
        else s.runs[s.run_count++] = {first, count, kind};
    }
    s.all_read = true;
    for (std::uint32_t r = 0; r < s.run_count; ++r)
        if (s.runs[r].kind == TriangleScan::Kind::unread) s.all_read = false;
    return true;
}

// The varyings at a pixel centre, at its neighbours right and below, and
// their differences. Kept apart from the scan: the fragment function is
// handed pointers into them. Only what a pixel may read without writing
// it first starts at zero (the values not interpolated, the derivatives
// not asked for): the neighbours are scratch, written before they are
// read.
struct CentreVaryings {
    // `right` holds the values at this pixel (x, y) of the asked-for groups.
    std::int32_t right_x = -1, right_y = -1;
    CentreVaryings() {
        std::fill(value, value + kMaxVaryings, 0.0f);
        std::fill(ddx, ddx + kMaxVaryings, 0.0f);
        std::fill(ddy, ddy + kMaxVaryings, 0.0f);
    }
    float value[kMaxVaryings];
    float right[kMaxVaryings];
    float below[kMaxVaryings];
    float ddx[kMaxVaryings];
    float ddy[kMaxVaryings];
};

// The weights and perspective of each pixel centre, worked out once and
// kept by column for the two rows in use: a pixel's right-hand neighbour
// is the next pixel, and its neighbour below is the same column of the
// next row, so most pixels find all three. Columns left .. right + 1 for
// rows y (slot y & 1) and y + 1.
class Centres {
public:
    explicit Centres(const TriangleScan& s) : e_(s.e), left_(s.left) {
        const std::int32_t columns = s.right - s.left + 2;
        for (int r = 0; r < 2; ++r)
            for (std::int32_t i = 0; i < columns; ++i) points_[r][i].row = -1;
    }

    const Point& at(std::int32_t x, std::int32_t y, const Lanes& row) {
        Point& q = points_[y & 1][x - left_];
        if (q.row != y) {
            point_from(e_, edge_values(e_, row, static_cast<float>(x)), q);
            q.row = y;
        }
        return q;
    }

private:
    const Edges& e_;
    std::int32_t left_;
    Point points_[2][kTileSize + 1];
};

// The values of a pixel run by run: a run not read is left at 0; a run
// with derivatives takes, when the pixel before was shaded, the values
// worked out as its right-hand neighbour, from the same cached point by the
// same operations (the same bits); the others are interpolated as
// interpolate() does, with the weights splatted once a pixel.
[[gnu::always_inline]] inline void varyings_by_run(const TriangleScan& s, CentreVaryings& v, std::int32_t x,
                                                   std::int32_t y, const Perspective& hp) {
    const bool from_left = s.derivatives && v.right_x == x && v.right_y == y;
    const Lanes p0 = splat(hp.p[0]), p1 = splat(hp.p[1]), p2 = splat(hp.p[2]), inv = splat(hp.inv_s);
    for (std::uint32_t r = 0; r < s.run_count; ++r) {
        const TriangleScan::Run& run = s.runs[r];
        if (run.kind == TriangleScan::Kind::unread) continue;
        std::uint32_t i = run.first;
        const std::uint32_t end = run.first + run.count;
        if (from_left && run.kind == TriangleScan::Kind::neighbour) {
            for (; i + 4 <= end; i += 4) std::memcpy(v.value + i, v.right + i, 4 * sizeof(float));
            for (; i < end; ++i) v.value[i] = v.right[i];
            continue;
        }
        for (; i + 4 <= end; i += 4) {
            const Lanes l = (p0 * load(s.va + i) + p1 * load(s.vb + i) + p2 * load(s.vc + i)) * inv;
            std::memcpy(v.value + i, &l, sizeof l);
        }
        for (; i < end; ++i) v.value[i] = (hp.p[0] * s.va[i] + hp.p[1] * s.vb[i] + hp.p[2] * s.vc[i]) * hp.inv_s;
    }
}

// Shades pixel (x, y) at its centre: the varyings there and, where asked
// for, their derivatives towards the neighbours right and below; `depth`
// is the centre's. False when the fragment function discards.
// `centre`, when known, holds the edge values at the centre: without
// derivatives no neighbour shares the point, which is then worked out from
// them as the cache would.
[[gnu::always_inline]] inline bool shade_centre(const PixelContext& c, const TriangleScan& s, Centres& centres,
                                                CentreVaryings& v, std::int32_t x, std::int32_t y, const Lanes& row,
                                                const Lanes& row_below, const Lanes* centre, float& depth,
                                                float colour[4]) {
    const rules::TriangleSetup& t = c.prim.triangle;
    Point own;
    const bool direct = !s.derivatives && centre != nullptr;
    if (direct) point_from(s.e, *centre, own);
    const Point& here = direct ? own : centres.at(x, y, row);
    const Weights& w = here.w;
    depth = w.a * t.A.z + w.b * t.B.z + w.c * t.C.z;
    const Perspective& hp = here.p;
    if (s.all_read) {
        interpolate(hp, s.va, s.vb, s.vc, 0, s.count, v.value);
    } else {
        varyings_by_run(s, v, x, y, hp);
    }
    if (s.derivatives) {
        const Perspective& pr = centres.at(x + 1, y, row).p;
        const Perspective& pb = centres.at(x, y + 1, row_below).p;
        for (std::uint32_t m = s.groups; m != 0; m &= m - 1) {
            const auto g = static_cast<std::uint32_t>(__builtin_ctz(m));
            const std::uint32_t k = std::min(4u, s.count - g * 4);
            interpolate(pr, s.va, s.vb, s.vc, g * 4, k, v.right);
            interpolate(pb, s.va, s.vb, s.vc, g * 4, k, v.below);
            difference(v.right, v.value, g * 4, k, v.ddx);
            difference(v.below, v.value, g * 4, k, v.ddy);
        }
        v.right_x = x + 1;
        v.right_y = y;
    }
    const float4 position{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, depth, here.p.s};
    return shade(c, position, v.value, v.ddx, v.ddy, colour);
}

// One sample a pixel. Rows are scanned only over the covered run: the
// three edge values are monotonic along a row, so the covered pixels of a
// row are consecutive.
void draw_triangle_single(const PixelContext& c, const std::vector<Vertex>& vertices, const Bounds& area) {
    const rules::TriangleSetup& t = c.prim.triangle;
    TriangleScan s;
    if (!scan_of(c, vertices, area, s)) return;
    const Edges& e = s.e;
    CentreVaryings v;
    Centres centres(s);
    for (std::int32_t y = s.top; y <= s.bottom; ++y) {
        const float fy = static_cast<float>(y);
        const Lanes row = row_of(e, fy);
        const Lanes row_below = s.derivatives ? row_of(e, fy + 1.0f) : row;
        bool entered = false;
        for (std::int32_t x = s.left; x <= s.right; ++x) {
            const Lanes values = edge_values(e, row, static_cast<float>(x));
            if (!inside(e, values)) {
                if (entered) break;
                continue;
            }
            entered = true;
            const std::size_t index = static_cast<std::size_t>(y) * s.width + static_cast<std::size_t>(x);
            const std::size_t depth_index = static_cast<std::size_t>(y) * s.depth_width + static_cast<std::size_t>(x);
            if (!s.shading) {
                Point q;
                point_from(e, values, q);
                const float depth = q.w.a * t.A.z + q.w.b * t.B.z + q.w.c * t.C.z;
                sample_steps(c, index, depth_index, depth, nullptr);
                continue;
            }
            float depth;
            float colour[4];
            if (!shade_centre(c, s, centres, v, x, y, row, row_below, &values, depth, colour)) continue;
            sample_steps(c, index, depth_index, depth, colour);
        }
    }
}

// Two or four samples a pixel: each sample's edge values keep their row
// part, and a sample's covered pixels along a row are consecutive, so a
// row ends once every sample has been covered and left behind. The
// fragment function runs once a pixel, at its centre, as for one sample.
void draw_triangle_samples(const PixelContext& c, const std::vector<Vertex>& vertices, const Bounds& area) {
    const rules::TriangleSetup& t = c.prim.triangle;
    const std::uint32_t n = std::min(c.draw.sample_count, 4u);
    TriangleScan s;
    if (!scan_of(c, vertices, area, s)) return;
    const Edges& e = s.e;
    float offset_x[4], offset_y[4];
    for (std::uint32_t k = 0; k < n; ++k) {
        offset_x[k] = c.positions[k].x - 0.5f;
        offset_y[k] = c.positions[k].y - 0.5f;
    }
    const std::uint32_t all_samples = (1u << n) - 1u;
    CentreVaryings v;
    Centres centres(s);
    for (std::int32_t y = s.top; y <= s.bottom; ++y) {
        const float fy = static_cast<float>(y);
        Lanes sample_rows[4];
        for (std::uint32_t k = 0; k < n; ++k) sample_rows[k] = row_of(e, fy + offset_y[k]);
        const Lanes row = row_of(e, fy);
        const Lanes row_below = s.derivatives ? row_of(e, fy + 1.0f) : row;
        std::uint32_t entered = 0, passed = 0;
        for (std::int32_t x = s.left; x <= s.right; ++x) {
            const float fx = static_cast<float>(x);
            Lanes values[4];
            std::uint32_t mask = 0;
            for (std::uint32_t k = 0; k < n; ++k) {
                values[k] = edge_values(e, sample_rows[k], fx + offset_x[k]);
                if (inside(e, values[k])) mask |= 1u << k;
            }
            passed |= entered & ~mask;
            entered |= mask;
            if (passed == all_samples) break;
            if (mask == 0) continue;
            float colour[4];
            bool coloured = false;
            if (s.shading) {
                float centre_depth;
                if (!shade_centre(c, s, centres, v, x, y, row, row_below, nullptr, centre_depth, colour)) continue;
                coloured = true;
            }
            const std::size_t base = (static_cast<std::size_t>(y) * s.width + static_cast<std::size_t>(x)) * n;
            const std::size_t depth_base = (static_cast<std::size_t>(y) * s.depth_width + static_cast<std::size_t>(x)) * n;
            for (std::uint32_t k = 0; k < n; ++k) {
                if ((mask >> k & 1u) == 0) continue;
                const Lanes ws = values[k] / e.area;
                const float depth = ws[0] * t.A.z + ws[1] * t.B.z + ws[2] * t.C.z;
                sample_steps(c, base + k, depth_base + k, depth, coloured ? colour : nullptr);
            }
        }
    }
}

void draw_triangle(const PixelContext& c, const std::vector<Vertex>& vertices, const Bounds& area) {
    if (c.draw.sample_count == 1) draw_triangle_single(c, vertices, area);
    else draw_triangle_samples(c, vertices, area);
}

void draw_segment(const PixelContext& c, const std::vector<Vertex>& vertices, const Bounds& area) {
    const detail::SetupPrimitive& p = c.prim;
    const Draw& d = c.draw;
    const ScreenVertex& sa = p.triangle.A;
    const ScreenVertex& sb = p.triangle.B;
    const float* va = varyings_of(vertices[p.vertex[0]]);
    const float* vb = varyings_of(vertices[p.vertex[1]]);
    const std::uint32_t count = std::min(d.varying_count, kMaxVaryings);
    const std::uint32_t n = d.sample_count;
    const std::uint32_t width = c.pass.colour.width, depth_width = c.pass.depth.width;
    const Bounds bounds{std::max(c.plan.bounds.left, area.left), std::max(c.plan.bounds.top, area.top),
                        std::min(c.plan.bounds.right, area.right), std::min(c.plan.bounds.bottom, area.bottom)};
    if (bounds.left > bounds.right || bounds.top > bounds.bottom) return;
    float varyings[kMaxVaryings] = {};
    const float zeros[kMaxVaryings] = {};
    rules::scan_segment(sa, sb, bounds, [&](std::int32_t x, std::int32_t y, float t) {
        const float depth = sa.z + t * (sb.z - sa.z);
        float colour[4];
        bool coloured = false;
        if (d.fragment != nullptr) {
            const Perspective pw = perspective({1.0f - t, t, 0.0f}, sa.rw, sb.rw, 0.0f);
            interpolate(pw, va, vb, vb, 0, count, varyings);
            const float4 position{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, depth, pw.s};
            if (!shade(c, position, varyings, zeros, zeros, colour)) return;
            coloured = true;
        }
        // A segment's pixel covers every sample of it.
        const std::size_t base = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * n;
        const std::size_t depth_base = (static_cast<std::size_t>(y) * depth_width + static_cast<std::size_t>(x)) * n;
        for (std::uint32_t s = 0; s < n; ++s)
            sample_steps(c, base + s, depth_base + s, depth, coloured ? colour : nullptr);
    });
}

}  // namespace

void Executor::draw_tile(const Pass& pass, std::size_t tile) {
    const std::uint32_t width = pass.colour.rgba != nullptr ? pass.colour.width : pass.depth.width;
    const std::uint32_t height = pass.colour.rgba != nullptr ? pass.colour.height : pass.depth.height;
    const auto tx = static_cast<std::uint32_t>(tile % tiles_x_);
    const auto ty = static_cast<std::uint32_t>(tile / tiles_x_);
    const Bounds area{static_cast<std::int32_t>(tx * kTileSize), static_cast<std::int32_t>(ty * kTileSize),
                      static_cast<std::int32_t>(std::min(width, (tx + 1) * kTileSize)) - 1,
                      static_cast<std::int32_t>(std::min(height, (ty + 1) * kTileSize)) - 1};
    detail::TileTotals& totals = totals_[tile];
    std::fill(totals.visible.begin(), totals.visible.end(), 0u);
    std::uint64_t fragments = 0;
    for (const std::uint32_t i : bins_[tile]) {
        const detail::SetupPrimitive& prim = primitives_[i];
        const Draw& draw = pass.draws[prim.draw];
        std::uint64_t visible = 0;
        const PixelContext c{pass, draw, plans_[prim.draw], prim, sample_positions(draw.sample_count), visible,
                             fragments};
        if (prim.segment) draw_segment(c, vertices_, area);
        else draw_triangle(c, vertices_, area);
        totals.visible[prim.draw] += visible;
    }
    totals.fragments = fragments;
}

}  // namespace velora::metal::tile
