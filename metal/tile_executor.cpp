#include "metal/tile_executor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "metal/raster_rules.h"

namespace velora::metal::tile {

namespace {

using rules::Bounds;
using rules::ScreenVertex;
using rules::Vertex;
using rules::Weights;

constexpr SamplePosition kOne[1] = {{0.5f, 0.5f}};
constexpr SamplePosition kTwo[2] = {{0.75f, 0.75f}, {0.25f, 0.25f}};
constexpr SamplePosition kFour[4] = {{0.375f, 0.125f}, {0.875f, 0.375f}, {0.125f, 0.625f}, {0.625f, 0.875f}};

// The API's enumerators carry the rules' codes.
template <class E>
std::uint32_t code_of(E e) {
    return static_cast<std::uint32_t>(e);
}

// A float kept within [lo, hi] (NaN to lo) before it becomes an integer.
std::int32_t to_index(float v, std::int32_t lo, std::int32_t hi) {
    if (!(v >= static_cast<float>(lo))) return lo;
    if (!(v <= static_cast<float>(hi))) return hi;
    return static_cast<std::int32_t>(v);
}

float4 fetch(const Draw& d, std::uint32_t attribute, std::uint32_t vertex_id) {
    const float4 none{0.0f, 0.0f, 0.0f, 1.0f};
    const VertexAttributeDescriptor& a = d.vertex_descriptor.attributes[attribute];
    if (a.format == VertexFormat::Invalid || a.buffer_index >= kVertexBufferSlots || d.vertex_resources == nullptr)
        return none;
    const VertexBufferLayoutDescriptor& layout = d.vertex_descriptor.layouts[a.buffer_index];
    const BufferView& buffer = d.vertex_resources->buffers[a.buffer_index];
    if (buffer.bytes == nullptr) return none;
    const std::uint64_t element = layout.step_function == VertexStepFunction::Constant ? 0 : vertex_id;
    const std::uint64_t at = element * layout.stride + a.offset;
    std::uint64_t size = 4;
    switch (a.format) {
        case VertexFormat::Float2: size = 8; break;
        case VertexFormat::Float3: size = 12; break;
        case VertexFormat::Float4: size = 16; break;
        default: break;
    }
    if (at > buffer.length || size > buffer.length - at) return none;
    const std::uint8_t* p = buffer.bytes + at;
    float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    switch (a.format) {
        case VertexFormat::Float:
        case VertexFormat::Float2:
        case VertexFormat::Float3:
        case VertexFormat::Float4: std::memcpy(f, p, size); break;
        case VertexFormat::UChar4Normalized_BGRA:
            f[0] = p[2] / 255.0f, f[1] = p[1] / 255.0f, f[2] = p[0] / 255.0f, f[3] = p[3] / 255.0f;
            break;
        case VertexFormat::UChar4: f[0] = p[0], f[1] = p[1], f[2] = p[2], f[3] = p[3]; break;
        default: break;
    }
    return {f[0], f[1], f[2], f[3]};
}

// The draw's pixel bounds: the scissor within the target, inclusive.
Bounds scissor_bounds(const ScissorRect& s, std::uint32_t width, std::uint32_t height) {
    const std::uint64_t right = std::min<std::uint64_t>(std::uint64_t{s.x} + s.width, width);
    const std::uint64_t bottom = std::min<std::uint64_t>(std::uint64_t{s.y} + s.height, height);
    const std::uint64_t left = std::min<std::uint64_t>(s.x, width);
    const std::uint64_t top = std::min<std::uint64_t>(s.y, height);
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right) - 1,
            static_cast<std::int32_t>(bottom) - 1};
}

// Screen position in the rules' coordinates, whose pixel centres are the
// integers.
ScreenVertex to_rules_screen(const Vertex& v, const rules::Viewport& viewport) {
    ScreenVertex s = rules::map_to_screen(v, viewport);
    s.x -= 0.5f;
    s.y -= 0.5f;
    return s;
}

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

// The draw's per-sample codes, read from its descriptors once.
void plan_pixels(const Pass& pass, const Draw& d, detail::DrawPlan& plan) {
    const DepthStencilDescriptor& state = d.depth_stencil;
    const StencilDescriptor& face = state.stencil;
    plan.stencil = state.stencil_enabled && pass.depth.stencil != nullptr;
    plan.depth = pass.depth.depth != nullptr;
    plan.depth_write = state.depth_write_enabled;
    plan.count_visibility = d.count_visibility;
    plan.colour = pass.colour.rgba != nullptr;
    plan.stencil_reference = d.stencil_reference & 0xFF;
    plan.stencil_read_mask = static_cast<std::uint8_t>(face.read_mask & 0xFF);
    plan.stencil_write_mask = static_cast<std::uint8_t>(face.write_mask & 0xFF);
    plan.stencil_reference_read = static_cast<float>(plan.stencil_reference & face.read_mask & 0xFF);
    plan.stencil_compare = code_of(face.stencil_compare_function);
    plan.stencil_fail = code_of(face.stencil_failure_operation);
    plan.stencil_depth_fail = code_of(face.depth_failure_operation);
    plan.stencil_pass = code_of(face.depth_stencil_pass_operation);
    plan.depth_compare = code_of(state.depth_compare_function);
    const ColorAttachmentDescriptor& a = d.colour;
    plan.write_mask = a.write_mask;
    plan.source_rgb = code_of(a.source_rgb_blend_factor);
    plan.destination_rgb = code_of(a.destination_rgb_blend_factor);
    plan.rgb_operation = code_of(a.rgb_blend_operation);
    plan.source_alpha = code_of(a.source_alpha_blend_factor);
    plan.destination_alpha = code_of(a.destination_alpha_blend_factor);
    plan.alpha_operation = code_of(a.alpha_blend_operation);
    const std::uint32_t source_alpha = code_of(BlendFactor::SourceAlpha);
    const std::uint32_t one_minus_source_alpha = code_of(BlendFactor::OneMinusSourceAlpha);
    const std::uint32_t add = code_of(BlendOperation::Add);
    if (!a.blending_enabled) plan.blend = detail::BlendKind::none;
    else if (plan.source_rgb == source_alpha && plan.source_alpha == source_alpha &&
             plan.destination_rgb == one_minus_source_alpha && plan.destination_alpha == one_minus_source_alpha &&
             plan.rgb_operation == add && plan.alpha_operation == add)
        plan.blend = detail::BlendKind::source_alpha_over;
    else plan.blend = detail::BlendKind::general;
}

}  // namespace

const SamplePosition* sample_positions(std::uint32_t samples) {
    switch (samples) {
        case 1: return kOne;
        case 2: return kTwo;
        case 4: return kFour;
        default: return nullptr;
    }
}

void resolve_samples(const ColourPlane& from, const ColourPlane& to) {
    if (from.rgba == nullptr || to.rgba == nullptr || from.samples == 0) return;
    const std::uint32_t width = std::min(from.width, to.width);
    const std::uint32_t height = std::min(from.height, to.height);
    const std::uint32_t n = from.samples;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* s = from.rgba + (std::size_t{y} * from.width + x) * n * 4;
            std::uint8_t* d = to.rgba + ((std::size_t{y} * to.width + x) * to.samples) * 4;
            for (int c = 0; c < 4; ++c) {
                std::uint32_t sum = 0;
                for (std::uint32_t k = 0; k < n; ++k) sum += s[k * 4 + c];
                d[c] = static_cast<std::uint8_t>((sum + n / 2) / n);
            }
        }
    }
}

// Vertices, primitives, clipping, viewport and set-up of one draw.
void Executor::geometry(const Pass& pass, std::uint32_t index, PassResult& result) {
    const Draw& d = pass.draws[index];
    detail::DrawPlan& plan = plans_[index];
    const std::uint32_t width = pass.colour.rgba != nullptr ? pass.colour.width : pass.depth.width;
    const std::uint32_t height = pass.colour.rgba != nullptr ? pass.colour.height : pass.depth.height;
    plan.bounds = scissor_bounds(d.scissor, width, height);
    plan_pixels(pass, d, plan);

    const SamplePosition* positions = sample_positions(d.sample_count);
    if (d.vertex == nullptr || positions == nullptr || plan.bounds.left > plan.bounds.right ||
        plan.bounds.top > plan.bounds.bottom)
        return;
    float off_min_x = 1.0f, off_max_x = -1.0f, off_min_y = 1.0f, off_max_y = -1.0f;
    for (std::uint32_t s = 0; s < d.sample_count; ++s) {
        off_min_x = std::fmin(off_min_x, positions[s].x - 0.5f);
        off_max_x = std::fmax(off_max_x, positions[s].x - 0.5f);
        off_min_y = std::fmin(off_min_y, positions[s].y - 0.5f);
        off_max_y = std::fmax(off_max_y, positions[s].y - 0.5f);
    }

    // Vertex ids of the draw, in order: the index (the cache key) and the
    // id it names.
    const std::uint64_t count = d.indexed ? d.index_count : d.vertex_count;
    auto vertex_id = [&](std::uint64_t i, std::uint32_t& key, std::uint32_t& id) {
        if (!d.indexed) {
            const std::uint64_t v = std::uint64_t{d.vertex_start} + i;
            if (v > 0xFFFFFFFFu) return false;
            key = static_cast<std::uint32_t>(i);
            id = static_cast<std::uint32_t>(v);
            return true;
        }
        const std::uint64_t at = i * 2;
        if (d.indices == nullptr || at + 2 > d.index_bytes) return false;
        std::uint16_t raw;
        std::memcpy(&raw, d.indices + at, 2);
        const std::int64_t v = std::int64_t{raw} + d.base_vertex;
        if (v < 0 || v > 0xFFFFFFFF) return false;
        key = raw;
        id = static_cast<std::uint32_t>(v);
        return true;
    };

    // Each vertex is shaded once per draw, into a slot of `vertices_`.
    ++generation_;
    if (generation_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        generation_ = 1;
    }
    auto shaded = [&](std::uint64_t i, std::uint32_t& slot) {
        std::uint32_t key, id;
        if (!vertex_id(i, key, id)) return false;
        if (key >= stamps_.size()) {
            stamps_.resize(std::max<std::size_t>(std::size_t{key} + 1, std::max<std::size_t>(stamps_.size() * 2, 1024)),
                           0u);
            slots_.resize(stamps_.size());
        }
        if (stamps_[key] == generation_) {
            slot = slots_[key];
            return true;
        }
        VertexIn in;
        in.vertex_id = id;
        for (std::uint32_t a = 0; a < kVertexAttributes; ++a) in.attributes[a] = fetch(d, a, id);
        in.resources = d.vertex_resources;
        in.specialised = d.vertex_specialised;
        VertexOut out{};
        d.vertex(in, out);
        Vertex v;
        std::memcpy(v.position, &out.position, sizeof v.position);
        static_assert(sizeof out.varyings == sizeof(Vertex) - sizeof v.position);
        std::memcpy(&v.diffuse[0], out.varyings.data(), sizeof out.varyings);
        slot = static_cast<std::uint32_t>(vertices_.size());
        vertices_.push_back(v);
        stamps_[key] = generation_;
        slots_[key] = slot;
        return true;
    };

    const std::uint32_t cull_positive = 2, cull_negative = 3;
    std::uint32_t cull_mode = 1;
    // Clockwise on screen (y down) is a positive area in the rules.
    if (d.cull == CullMode::Front) cull_mode = d.winding == Winding::Clockwise ? cull_positive : cull_negative;
    if (d.cull == CullMode::Back) cull_mode = d.winding == Winding::Clockwise ? cull_negative : cull_positive;

    auto add_segment = [&](std::uint32_t ia, std::uint32_t ib) {
        Vertex a, b;
        if (!rules::clip_segment(vertices_[ia], vertices_[ib], a, b)) return;
        const ScreenVertex sa = to_rules_screen(a, d.viewport);
        const ScreenVertex sb = to_rules_screen(b, d.viewport);
        if (rules::has_nan(sa) || rules::has_nan(sb)) return;
        detail::SetupPrimitive p;
        p.draw = index;
        p.segment = true;
        p.triangle.A = sa;
        p.triangle.B = sb;
        p.vertex[0] = static_cast<std::uint32_t>(vertices_.size());
        vertices_.push_back(a);
        p.vertex[1] = static_cast<std::uint32_t>(vertices_.size());
        vertices_.push_back(b);
        const Bounds& r = plan.bounds;
        p.box = {to_index(std::floor(std::fmin(sa.x, sb.x)), r.left, r.right),
                 to_index(std::floor(std::fmin(sa.y, sb.y)), r.top, r.bottom),
                 to_index(std::ceil(std::fmax(sa.x, sb.x)), r.left, r.right),
                 to_index(std::ceil(std::fmax(sa.y, sb.y)), r.top, r.bottom)};
        p.depth_offset = d.depth_bias;
        primitives_.push_back(p);
    };

    auto add_triangle = [&](std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        rules::ClippedPolygon polygon;
        rules::clip_triangle(vertices_[i0], vertices_[i1], vertices_[i2], polygon);
        if (polygon.count < 3) return;
        const std::uint32_t first = static_cast<std::uint32_t>(vertices_.size());
        ScreenVertex screen[8];
        for (std::size_t k = 0; k < polygon.count; ++k) {
            vertices_.push_back(polygon.v[k]);
            screen[k] = to_rules_screen(polygon.v[k], d.viewport);
        }
        for (std::size_t k = 1; k + 1 < polygon.count; ++k) {
            const std::uint32_t fan[3] = {first, first + static_cast<std::uint32_t>(k),
                                          first + static_cast<std::uint32_t>(k) + 1};
            detail::SetupPrimitive p;
            p.draw = index;
            const rules::TriangleStart start =
                rules::setup_triangle(screen[0], screen[k], screen[k + 1], cull_mode, plan.bounds, p.triangle);
            if (start == rules::TriangleStart::skipped) continue;
            ++result.triangles;
            if (d.fill == TriangleFillMode::Lines) {
                const std::uint32_t order[3] = {fan[p.triangle.ia], fan[p.triangle.ib], fan[p.triangle.ic]};
                add_segment(order[0], order[1]);
                add_segment(order[1], order[2]);
                add_segment(order[2], order[0]);
                continue;
            }
            const rules::TriangleSetup& t = p.triangle;
            p.vertex[0] = fan[t.ia];
            p.vertex[1] = fan[t.ib];
            p.vertex[2] = fan[t.ic];
            if (d.sample_count == 1) {
                if (start == rules::TriangleStart::counted_empty) continue;
                p.box = t.box;
            } else {
                // Samples away from the centre reach pixels whose centre
                // the triangle misses: widen the box by the offsets, in
                // floating point, before converting.
                const float min_x = std::fmin(std::fmin(t.A.x, t.B.x), t.C.x);
                const float max_x = std::fmax(std::fmax(t.A.x, t.B.x), t.C.x);
                const float min_y = std::fmin(std::fmin(t.A.y, t.B.y), t.C.y);
                const float max_y = std::fmax(std::fmax(t.A.y, t.B.y), t.C.y);
                const float left = std::fmax(static_cast<float>(plan.bounds.left), std::ceil(min_x - off_max_x));
                const float right = std::fmin(static_cast<float>(plan.bounds.right), std::floor(max_x - off_min_x));
                const float top = std::fmax(static_cast<float>(plan.bounds.top), std::ceil(min_y - off_max_y));
                const float bottom = std::fmin(static_cast<float>(plan.bounds.bottom), std::floor(max_y - off_min_y));
                if (!(left <= right) || !(top <= bottom)) continue;
                p.box = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                         static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
            }
            // The depth plane's steepest slope, for the slope-scaled bias.
            float offset = d.depth_bias;
            if (d.slope_scale != 0.0f) {
                const float e1x = t.B.x - t.A.x, e1y = t.B.y - t.A.y, e2x = t.C.x - t.A.x, e2y = t.C.y - t.A.y;
                const float dz1 = t.B.z - t.A.z, dz2 = t.C.z - t.A.z;
                const float det = e1x * e2y - e2x * e1y;
                const float dzdx = (dz1 * e2y - dz2 * e1y) / det;
                const float dzdy = (dz2 * e1x - dz1 * e2x) / det;
                const float slope = std::fmax(std::fabs(dzdx), std::fabs(dzdy));
                if (std::isfinite(slope)) offset += d.slope_scale * slope;
            }
            if (d.bias_clamp > 0.0f) offset = std::fmin(offset, d.bias_clamp);
            if (d.bias_clamp < 0.0f) offset = std::fmax(offset, d.bias_clamp);
            p.depth_offset = offset;
            primitives_.push_back(p);
        }
    };

    switch (d.primitive) {
        case PrimitiveType::Triangle:
            for (std::uint64_t i = 0; i + 2 < count; i += 3) {
                std::uint32_t a, b, c;
                if (!shaded(i, a) || !shaded(i + 1, b) || !shaded(i + 2, c)) continue;
                add_triangle(a, b, c);
            }
            break;
        case PrimitiveType::TriangleStrip:
            // Every second triangle swaps its first two vertices, so that
            // all of them wind as the first.
            for (std::uint64_t i = 0; i + 2 < count; ++i) {
                std::uint32_t a, b, c;
                const std::uint64_t first = (i & 1u) == 0 ? i : i + 1;
                const std::uint64_t second = (i & 1u) == 0 ? i + 1 : i;
                if (!shaded(first, a) || !shaded(second, b) || !shaded(i + 2, c)) continue;
                add_triangle(a, b, c);
            }
            break;
        case PrimitiveType::Line:
            for (std::uint64_t i = 0; i + 1 < count; i += 2) {
                std::uint32_t a, b;
                if (!shaded(i, a) || !shaded(i + 1, b)) continue;
                add_segment(a, b);
            }
            break;
    }
}

namespace {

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

struct TileJob {
    static void run(void* context, std::size_t tile) {
        auto& job = *static_cast<TileJob*>(context);
        job.executor->draw_tile(*job.pass, tile);
    }
    Executor* executor;
    const Pass* pass;
};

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

PassResult Executor::execute(const Pass& pass) {
    PassResult result;
    const bool has_colour = pass.colour.rgba != nullptr;
    const bool has_depth = pass.depth.depth != nullptr;
    const std::uint32_t width = has_colour ? pass.colour.width : pass.depth.width;
    const std::uint32_t height = has_colour ? pass.colour.height : pass.depth.height;
    const std::uint32_t samples = has_colour ? pass.colour.samples : pass.depth.samples;

    // A depth-stencil plane smaller than the colour level, or of another
    // sample count, would be addressed beyond its end: nothing is drawn.
    const bool has_stencil = pass.depth.stencil != nullptr;
    if ((has_depth || has_stencil) &&
        (pass.depth.width < width || pass.depth.height < height || pass.depth.samples != samples))
        return result;

    // Load actions.
    const std::size_t sample_total = std::size_t{width} * height * samples;
    if (has_colour && pass.colour_load == LoadAction::Clear) {
        const std::uint8_t c[4] = {rules::to_byte(pass.clear_colour.x), rules::to_byte(pass.clear_colour.y),
                                   rules::to_byte(pass.clear_colour.z), rules::to_byte(pass.clear_colour.w)};
        for (std::size_t i = 0; i < sample_total; ++i) std::memcpy(pass.colour.rgba + i * 4, c, 4);
    }
    // Depth and stencil clear their whole level, which may be larger than
    // the colour level drawn.
    const std::size_t depth_total = std::size_t{pass.depth.width} * pass.depth.height * pass.depth.samples;
    if (has_depth && pass.depth_load == LoadAction::Clear)
        std::fill(pass.depth.depth, pass.depth.depth + depth_total, pass.clear_depth);
    if (has_stencil && pass.stencil_load == LoadAction::Clear)
        std::fill(pass.depth.stencil, pass.depth.stencil + depth_total, pass.clear_stencil);

    // Geometry, once per primitive, in draw order. A draw whose sample
    // count is not the attachments' draws nothing.
    vertices_.clear();
    primitives_.clear();
    plans_.assign(pass.draws.size(), detail::DrawPlan{});
    if (width > 0 && height > 0) {
        for (std::uint32_t i = 0; i < pass.draws.size(); ++i) {
            if (pass.draws[i].sample_count != samples) continue;
            geometry(pass, i, result);
        }
    }

    // Binning.
    tiles_x_ = (width + kTileSize - 1) / kTileSize;
    tiles_y_ = (height + kTileSize - 1) / kTileSize;
    const std::size_t tiles = std::size_t{tiles_x_} * tiles_y_;
    if (bins_.size() < tiles) bins_.resize(tiles);
    for (std::size_t t = 0; t < tiles; ++t) bins_[t].clear();
    if (totals_.size() < tiles) totals_.resize(tiles);
    for (std::size_t t = 0; t < tiles; ++t) totals_[t].visible.resize(pass.draws.size());
    for (std::uint32_t i = 0; i < primitives_.size(); ++i) {
        const Bounds& b = primitives_[i].box;
        if (b.left > b.right || b.top > b.bottom) continue;
        const auto x0 = static_cast<std::uint32_t>(b.left) / kTileSize, x1 = static_cast<std::uint32_t>(b.right) / kTileSize;
        const auto y0 = static_cast<std::uint32_t>(b.top) / kTileSize, y1 = static_cast<std::uint32_t>(b.bottom) / kTileSize;
        for (std::uint32_t y = y0; y <= y1; ++y)
            for (std::uint32_t x = x0; x <= x1; ++x) bins_[std::size_t{y} * tiles_x_ + x].push_back(i);
    }

    if (!primitives_.empty()) {
        TileJob job{this, &pass};
        pool_.run(tiles, &TileJob::run, &job);
    }

    // Counts, summed tile by tile.
    for (std::size_t t = 0; t < tiles && !primitives_.empty(); ++t) result.fragments += totals_[t].fragments;
    for (std::uint32_t i = 0; i < pass.draws.size(); ++i) {
        const Draw& d = pass.draws[i];
        if (!d.count_visibility || pass.visibility == nullptr) continue;
        if (d.visibility_offset > pass.visibility_size || pass.visibility_size - d.visibility_offset < 8) continue;
        std::uint64_t sum = 0;
        if (!primitives_.empty())
            for (std::size_t t = 0; t < tiles; ++t) sum += totals_[t].visible[i];
        std::uint64_t stored;
        std::memcpy(&stored, pass.visibility + d.visibility_offset, 8);
        stored += sum;
        std::memcpy(pass.visibility + d.visibility_offset, &stored, 8);
    }

    // Store actions.
    if (has_colour && pass.colour_store == StoreAction::MultisampleResolve) resolve_samples(pass.colour, pass.resolve);
    return result;
}

}  // namespace velora::metal::tile

namespace velora::metal {

TileExecutor::TileExecutor(unsigned threads) : pool_(threads), executor_(pool_) {}

TileExecutor::~TileExecutor() = default;

namespace {

float4 clear_colour_of(const ClearColor& c) {
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
            static_cast<float>(c.alpha)};
}

// Depth and stencil clear values as the attachments store them: depth held
// in [0, 1] (NaN as 1, the far plane), stencil its low byte.
using rules::clear_depth_of;

}  // namespace

bool TileExecutor::run(const RenderPass& pass, std::string& error) {
    const RenderPassDescriptor& r = pass.descriptor;
    // A fresh pass that keeps the draw list's room from the last one.
    std::vector<tile::Draw> draws = std::move(pass_.draws);
    draws.clear();
    tile::Pass& p = pass_;
    p = tile::Pass{};
    p.draws = std::move(draws);

    const RenderPassColorAttachment& ca = r.color_attachment;
    std::uint32_t samples = 0, width = 0, height = 0;
    if (ca.texture) {
        const TexturePlane plane = ca.texture->plane(ca.level, ca.slice);
        if (plane.rgba == nullptr) {
            error = "render pass colour attachment has no such level or slice";
            return false;
        }
        p.colour = {plane.rgba, plane.width, plane.height, plane.samples};
        p.colour_load = ca.load_action;
        p.colour_store = ca.store_action;
        p.clear_colour = clear_colour_of(ca.clear_color);
        samples = plane.samples, width = plane.width, height = plane.height;
        if (ca.store_action == StoreAction::MultisampleResolve) {
            const TexturePlane resolve =
                ca.resolve_texture ? ca.resolve_texture->plane(ca.resolve_level, ca.resolve_slice) : TexturePlane{};
            if (resolve.rgba == nullptr || resolve.samples != 1 || resolve.width != plane.width ||
                resolve.height != plane.height) {
                error = "multisample resolve without a single-sample texture of the attachment's size";
                return false;
            }
            p.resolve = {resolve.rgba, resolve.width, resolve.height, 1};
        }
    }
    const RenderPassDepthAttachment& da = r.depth_attachment;
    const RenderPassStencilAttachment& sa = r.stencil_attachment;
    TexturePlane depth, stencil;
    if (da.texture) depth = da.texture->plane(da.level, da.slice);
    if (sa.texture) stencil = sa.texture->plane(sa.level, sa.slice);
    for (const TexturePlane* plane : {&depth, &stencil}) {
        if (plane->depth == nullptr && plane->stencil == nullptr) continue;
        if (samples == 0) samples = plane->samples, width = plane->width, height = plane->height;
        // A depth-stencil level smaller than the colour level would be
        // written beyond its end.
        if (plane->samples != samples || plane->width < width || plane->height < height) {
            error = "render pass depth or stencil attachment does not match the colour attachment";
            return false;
        }
    }
    // Depth and stencil share one plane's layout: two textures of
    // different sizes cannot be addressed as one.
    if (depth.depth != nullptr && stencil.stencil != nullptr &&
        (depth.width != stencil.width || depth.height != stencil.height)) {
        error = "render pass depth and stencil attachments differ in size";
        return false;
    }
    const TexturePlane& ds = depth.depth != nullptr ? depth : stencil;
    p.depth = {depth.depth, stencil.stencil, ds.width, ds.height, samples == 0 ? 1 : samples};
    p.depth_load = da.load_action;
    p.stencil_load = sa.load_action;
    p.clear_depth = clear_depth_of(da.clear_depth);
    p.clear_stencil = static_cast<std::uint8_t>(sa.clear_stencil & 0xFF);
    if (r.visibility_result_buffer) {
        p.visibility = r.visibility_result_buffer->contents();
        p.visibility_size = r.visibility_result_buffer->length();
    }

    vertex_resources_.assign(pass.draws.size(), VertexResources{});
    fragment_resources_.assign(pass.draws.size(), FragmentResources{});
    p.draws.reserve(pass.draws.size());
    for (std::size_t i = 0; i < pass.draws.size(); ++i) {
        const DrawCommand& command = pass.draws[i];
        const DrawState* state = command.state.get();
        if (state == nullptr || !state->pipeline || !state->pipeline->descriptor().vertex_function) {
            error = "draw without a render pipeline";
            return false;
        }
        const RenderPipelineDescriptor& pipeline = state->pipeline->descriptor();
        if (pipeline.raster_sample_count != (samples == 0 ? 1 : samples)) {
            error = "render pipeline sample count differs from the attachments'";
            return false;
        }
        tile::Draw d;
        VertexResources& vr = vertex_resources_[i];
        for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b) vr.buffers[b] = state->vertex_buffers[b].view();
        FragmentResources& fr = fragment_resources_[i];
        for (std::uint32_t t = 0; t < kFragmentTextures; ++t) fr.textures[t] = state->fragment_textures[t].get();
        for (std::uint32_t s = 0; s < kFragmentSamplers; ++s) fr.samplers[s] = state->fragment_samplers[s].get();
        for (std::uint32_t b = 0; b < kFragmentBufferSlots; ++b) fr.buffers[b] = state->fragment_buffers[b].view();
        fr.target = ca.texture.get();
        fr.target_level = ca.level;
        fr.target_slice = ca.slice;

        const Function& vf = *pipeline.vertex_function;
        d.vertex = vf.entry().vertex;
        d.vertex_resources = &vr;
        d.vertex_specialised = vf.specialised();
        d.varying_count = std::min(vf.entry().varying_count, kMaxVaryings);
        if (pipeline.fragment_function) {
            const Function& ff = *pipeline.fragment_function;
            d.fragment = ff.entry().fragment;
            d.fragment_specialised = ff.specialised();
            d.derivative_mask = ff.entry().derivative_mask;
            if (ff.entry().draw_derivatives != nullptr)
                d.derivative_mask &= ff.entry().draw_derivatives(ff.specialised(), fr);
            d.varying_mask = ff.entry().varying_mask;
        }
        d.fragment_resources = &fr;
        d.vertex_descriptor = pipeline.vertex_descriptor;
        d.colour = pipeline.color_attachment;
        d.sample_count = pipeline.raster_sample_count;
        if (state->depth_stencil) d.depth_stencil = state->depth_stencil->descriptor();
        d.stencil_reference = state->stencil_reference;
        d.winding = state->front_facing;
        d.cull = state->cull_mode;
        d.fill = state->fill_mode;
        const Viewport& v = state->viewport;
        d.viewport = {static_cast<float>(v.origin_x), static_cast<float>(v.origin_y), static_cast<float>(v.width),
                      static_cast<float>(v.height), static_cast<float>(v.znear), static_cast<float>(v.zfar)};
        d.scissor = state->scissor;
        d.depth_bias = state->depth_bias;
        d.slope_scale = state->slope_scale;
        d.bias_clamp = state->depth_bias_clamp;
        d.count_visibility = state->visibility_mode == VisibilityResultMode::Counting;
        d.visibility_offset = state->visibility_offset;
        d.primitive = command.primitive;
        d.vertex_start = command.vertex_start;
        d.vertex_count = command.vertex_count;
        d.indexed = command.indexed;
        if (command.indexed) {
            const Buffer* indices = command.index_buffer.get();
            if (indices == nullptr || command.index_offset > indices->length()) {
                error = "indexed draw without its index bytes";
                return false;
            }
            d.indices = indices->contents() + command.index_offset;
            d.index_bytes = indices->length() - command.index_offset;
            d.index_count = command.index_count;
            d.base_vertex = command.base_vertex;
        }
        p.draws.push_back(d);
    }
    // A function that throws (a shading hook missing, say) fails the pass
    // with its text rather than escaping the command buffer.
    try {
        last_ = executor_.execute(p);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace velora::metal
