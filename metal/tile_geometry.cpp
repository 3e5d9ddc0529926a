// The geometry of one draw, run once per draw on the committing thread:
// vertices fetched and shaded once each, primitives assembled, clipped,
// mapped through the viewport and set up, and the per-sample codes its
// pixels will use. The tiles then draw what it leaves.
#include "metal/tile_executor_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velora::metal::tile {

namespace {

// The API's enumerators carry the rules' codes.
template <class E>
std::uint32_t code_of(E e) {
    return static_cast<std::uint32_t>(e);
}

// A float kept within [lo, hi] (NaN to lo) before it becomes an integer.
std::int32_t to_index(float v, std::int32_t lo, std::int32_t hi) {
    // Both tests are negated because every comparison with NaN is false, so NaN leaves here with
    // lo. Past them v lies between lo and hi, and the cast cannot meet an out-of-range float,
    // whose conversion would be undefined.
    if (!(v >= static_cast<float>(lo))) return lo;
    if (!(v <= static_cast<float>(hi))) return hi;
    return static_cast<std::int32_t>(v);
}

// Reads one attribute of one vertex. An unset attribute, an absent buffer or an element that runs
// past the buffer's end gives (0, 0, 0, 1) instead of an error, so a bad vertex id never reads
// outside the buffer.
float4 fetch(const Draw& d, std::uint32_t attribute, std::uint32_t vertex_id) {
    const float4 none{0.0f, 0.0f, 0.0f, 1.0f};
    const VertexAttributeDescriptor& a = d.vertex_descriptor.attributes[attribute];
    if (a.format == VertexFormat::Invalid || a.buffer_index >= kVertexBufferSlots || d.vertex_resources == nullptr)
        return none;
    const VertexBufferLayoutDescriptor& layout = d.vertex_descriptor.layouts[a.buffer_index];
    const BufferView& buffer = d.vertex_resources->buffers[a.buffer_index];
    if (buffer.bytes == nullptr) return none;
    // A constant step reads element 0 for every vertex; any other step function indexes by the
    // vertex id.
    const std::uint64_t element = layout.step_function == VertexStepFunction::Constant ? 0 : vertex_id;
    // The element is 64 bits wide, so a large id times the stride does not wrap before the range
    // check. Vertex 3 with stride 20 and offset 12 starts at byte 72.
    const std::uint64_t at = element * layout.stride + a.offset;
    // Four bytes serve the formats the switch does not list: one float, or four bytes of UChar4 in
    // either form.
    std::uint64_t size = 4;
    switch (a.format) {
        case VertexFormat::Float2: size = 8; break;
        case VertexFormat::Float3: size = 12; break;
        case VertexFormat::Float4: size = 16; break;
        default: break;
    }
    // The first test keeps the subtraction from wrapping below zero. With a length of 100, an
    // 8-byte element at 96 has 4 bytes left and is refused.
    if (at > buffer.length || size > buffer.length - at) return none;
    const std::uint8_t* p = buffer.bytes + at;
    float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    switch (a.format) {
        case VertexFormat::Float:
        case VertexFormat::Float2:
        case VertexFormat::Float3:
        // Copying bytes puts no alignment demand on the offset or stride. Only `size` bytes are
        // overwritten, so Float2 keeps z = 0 and w = 1 from the initialiser.
        case VertexFormat::Float4: std::memcpy(f, p, size); break;
        case VertexFormat::UChar4Normalized_BGRA:
            // Memory holds blue, green, red, alpha; bytes 0 and 2 trade places so that the shader
            // sees red first, each scaled to [0, 1].
            f[0] = p[2] / 255.0f, f[1] = p[1] / 255.0f, f[2] = p[0] / 255.0f, f[3] = p[3] / 255.0f;
            break;
        // Not normalised: a byte of 255 arrives as 255.0.
        case VertexFormat::UChar4: f[0] = p[0], f[1] = p[1], f[2] = p[2], f[3] = p[3]; break;
        default: break;
    }
    return {f[0], f[1], f[2], f[3]};
}

// The draw's pixel bounds: the scissor within the target, inclusive.
Bounds scissor_bounds(const ScissorRect& s, std::uint32_t width, std::uint32_t height) {
    // The sum is taken in 64 bits, so a scissor with a huge width is cut to the target instead of
    // wrapping round to a small right edge.
    const std::uint64_t right = std::min<std::uint64_t>(std::uint64_t{s.x} + s.width, width);
    const std::uint64_t bottom = std::min<std::uint64_t>(std::uint64_t{s.y} + s.height, height);
    const std::uint64_t left = std::min<std::uint64_t>(s.x, width);
    const std::uint64_t top = std::min<std::uint64_t>(s.y, height);
    // The exclusive right and bottom become inclusive by taking one off. An empty scissor
    // therefore ends before it starts: x = 5 with width 0 gives left 5, right 4, which geometry()
    // tests for.
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right) - 1,
            static_cast<std::int32_t>(bottom) - 1};
}

// Screen position in the rules' coordinates, whose pixel centres are the
// integers.
ScreenVertex to_rules_screen(const Vertex& v, const rules::Viewport& viewport) {
    ScreenVertex s = rules::map_to_screen(v, viewport);
    // The viewport puts the centre of pixel 3 at 3.5; after the shift it is at 3, which is why the
    // scans can pass plain integer x and y to the edge functions.
    s.x -= 0.5f;
    s.y -= 0.5f;
    return s;
}

// The draw's per-sample codes, read from its descriptors once.
void plan_pixels(const Pass& pass, const Draw& d, detail::DrawPlan& plan) {
    const DepthStencilDescriptor& state = d.depth_stencil;
    const StencilDescriptor& face = state.stencil;
    // sample_steps() touches the stencil, depth and colour planes on the strength of these flags
    // alone, so each must be false when its plane is null.
    plan.stencil = state.stencil_enabled && pass.depth.stencil != nullptr;
    plan.depth = pass.depth.depth != nullptr;
    plan.depth_write = state.depth_write_enabled;
    plan.count_visibility = d.count_visibility;
    plan.colour = pass.colour.rgba != nullptr;
    plan.stencil_reference = d.stencil_reference & 0xFF;
    plan.stencil_read_mask = static_cast<std::uint8_t>(face.read_mask & 0xFF);
    plan.stencil_write_mask = static_cast<std::uint8_t>(face.write_mask & 0xFF);
    // The reference is masked once here and kept as a float, the form in which sample_steps()
    // compares it with the masked stored value. Reference 0xF3 with read mask 0x0F gives 3.0.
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
    // The source-alpha-over path is taken only if the factors and operations of both colour and
    // alpha match it. A different alpha factor alone sends the draw to the general path, which
    // works channel by channel.
    if (!a.blending_enabled) plan.blend = detail::BlendKind::none;
    else if (plan.source_rgb == source_alpha && plan.source_alpha == source_alpha &&
             plan.destination_rgb == one_minus_source_alpha && plan.destination_alpha == one_minus_source_alpha &&
             plan.rgb_operation == add && plan.alpha_operation == add)
        plan.blend = detail::BlendKind::source_alpha_over;
    else plan.blend = detail::BlendKind::general;
}

}  // namespace

// Vertices, primitives, clipping, viewport and set-up of one draw.
void Executor::geometry(const Pass& pass, std::uint32_t index, PassResult& result) {
    // Appends to `vertices_` and `primitives_`, and fills this draw's entry of `plans_`, which
    // must already exist. Primitives refer to vertices by position in `vertices_`, never by
    // pointer, because the vector may move as it grows.
    const Draw& d = pass.draws[index];
    detail::DrawPlan& plan = plans_[index];
    // The colour plane gives the size when there is one, otherwise the depth plane. draw_tile()
    // chooses in the same way, and the two must agree for bounds and tiles to describe the same
    // pixels.
    const std::uint32_t width = pass.colour.rgba != nullptr ? pass.colour.width : pass.depth.width;
    const std::uint32_t height = pass.colour.rgba != nullptr ? pass.colour.height : pass.depth.height;
    plan.bounds = scissor_bounds(d.scissor, width, height);
    plan_pixels(pass, d, plan);

    const SamplePosition* positions = sample_positions(d.sample_count);
    if (d.vertex == nullptr || positions == nullptr || plan.bounds.left > plan.bounds.right ||
        plan.bounds.top > plan.bounds.bottom)
        return;
    // Smallest and largest sample offsets from the pixel centre. The starting values lie beyond
    // the half pixel an offset can reach, so the first sample replaces them.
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
    // Turns position i of the draw into a cache key and a vertex id. The key leaves out
    // vertex_start and base_vertex, which keeps the cache tables small when those are large. False
    // means that the index lies outside its buffer or the id does not fit in 32 bits: raw index 10
    // with base_vertex -12 is refused.
    auto vertex_id = [&](std::uint64_t i, std::uint32_t& key, std::uint32_t& id) {
        if (!d.indexed) {
            const std::uint64_t v = std::uint64_t{d.vertex_start} + i;
            if (v > 0xFFFFFFFFu) return false;
            key = static_cast<std::uint32_t>(i);
            id = static_cast<std::uint32_t>(v);
            return true;
        }
        // Indices are 16 bits wide. Six index bytes hold positions 0 to 2; position 3 would end at
        // byte 8 and fails the check.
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
    // A stamp counts as valid when it equals the current generation, so a new draw empties the
    // cache without touching it. When the counter wraps, old stamps could match again, hence the
    // clearing; 0 is skipped because it marks entries never filled.
    if (generation_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        generation_ = 1;
    }
    // Gives the slot of the shaded vertex at position i, running the vertex function only on the
    // key's first use in this draw. On false the caller drops the primitive.
    auto shaded = [&](std::uint64_t i, std::uint32_t& slot) {
        std::uint32_t key, id;
        if (!vertex_id(i, key, id)) return false;
        // Grows to the largest of key + 1, twice the old size and 1024: from 1024 entries, key
        // 1500 gives 2048 and key 5000 gives 5001. New stamps are 0, which no live generation
        // equals. `slots_` must keep the same size.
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
        // The varyings are copied as one block starting at `diffuse`, so they must fill exactly
        // what follows the position in Vertex.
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
    // Back faces wind against the front: with clockwise fronts they have negative area and get
    // mode 3. Mode 1 remains when no face is culled.
    if (d.cull == CullMode::Back) cull_mode = d.winding == Winding::Clockwise ? cull_negative : cull_positive;

    // Serves line primitives and the edges of triangles filled as lines. The clipped ends are
    // written to locals first, since appending to `vertices_` may invalidate references into it.
    auto add_segment = [&](std::uint32_t ia, std::uint32_t ib) {
        Vertex a, b;
        if (!rules::clip_segment(vertices_[ia], vertices_[ib], a, b)) return;
        const ScreenVertex sa = to_rules_screen(a, d.viewport);
        const ScreenVertex sb = to_rules_screen(b, d.viewport);
        if (!rules::on_screen(sa) || !rules::on_screen(sb)) return;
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
        // Rounded outwards, then held within the scissor: x from 2.3 to 7.6 gives 2 to 8. A
        // segment wholly to one side collapses onto the border column or row; draw_segment() scans
        // against the draw's bounds, not this box.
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
        // The clipped polygon is cut into a fan round its first corner, which keeps the winding.
        // Five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
        for (std::size_t k = 1; k + 1 < polygon.count; ++k) {
            const std::uint32_t fan[3] = {first, first + static_cast<std::uint32_t>(k),
                                          first + static_cast<std::uint32_t>(k) + 1};
            detail::SetupPrimitive p;
            p.draw = index;
            const rules::TriangleStart start =
                rules::setup_triangle(screen[0], screen[k], screen[k + 1], cull_mode, plan.bounds, p.triangle);
            // A skipped triangle is not counted in the result. One reported as counted_empty is,
            // and with several samples it goes on, since it may still cover a sample away from a
            // centre.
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
            // Set-up may reorder the corners, so the vertex indices follow ia, ib and ic. The
            // weights worked out in the tiles belong to A, B and C, and any other order would
            // blend the wrong corners' varyings.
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
                // A sample at x + offset reaches min_x once x is at least min_x minus the largest
                // offset. With offsets up to 0.25 and min_x = 3.2 the box starts at ceil(2.95) =
                // 3, where the centre alone would start at 4.
                const float left = std::fmax(static_cast<float>(plan.bounds.left), std::ceil(min_x - off_max_x));
                const float right = std::fmin(static_cast<float>(plan.bounds.right), std::floor(max_x - off_min_x));
                const float top = std::fmax(static_cast<float>(plan.bounds.top), std::ceil(min_y - off_max_y));
                const float bottom = std::fmin(static_cast<float>(plan.bounds.bottom), std::floor(max_y - off_min_y));
                // Empty boxes go before the casts; what remains lies within the scissor and so
                // fits an integer.
                if (!(left <= right) || !(top <= bottom)) continue;
                p.box = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                         static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
            }
            // The depth plane's steepest slope, for the slope-scaled bias.
            float offset = d.depth_bias;
            // Solves the plane through the corners for dz/dx and dz/dy. For A (0, 0), B (4, 0) and
            // C (0, 4) with z of 0, 0.2 and 0.4, det is 16 and the slopes are 0.05 and 0.1; the
            // larger, 0.1, is scaled.
            if (d.slope_scale != 0.0f) {
                const float e1x = t.B.x - t.A.x, e1y = t.B.y - t.A.y, e2x = t.C.x - t.A.x, e2y = t.C.y - t.A.y;
                const float dz1 = t.B.z - t.A.z, dz2 = t.C.z - t.A.z;
                const float det = e1x * e2y - e2x * e1y;
                const float dzdx = (dz1 * e2y - dz2 * e1y) / det;
                const float dzdy = (dz2 * e1x - dz1 * e2x) / det;
                const float slope = std::fmax(std::fabs(dzdx), std::fabs(dzdy));
                // A zero det makes the slope infinite or NaN; the constant bias then stands alone.
                if (std::isfinite(slope)) offset += d.slope_scale * slope;
            }
            // A positive clamp is an upper limit, a negative one a lower limit, and zero leaves
            // the offset as it is.
            if (d.bias_clamp > 0.0f) offset = std::fmin(offset, d.bias_clamp);
            if (d.bias_clamp < 0.0f) offset = std::fmax(offset, d.bias_clamp);
            p.depth_offset = offset;
            primitives_.push_back(p);
        }
    };

    switch (d.primitive) {
        case PrimitiveType::Triangle:
            // Vertices left over after the last whole triangle are ignored: 7 vertices give two
            // triangles.
            for (std::uint64_t i = 0; i + 2 < count; i += 3) {
                std::uint32_t a, b, c;
                // A vertex that cannot be resolved costs only the triangle that uses it; the draw
                // goes on.
                if (!shaded(i, a) || !shaded(i + 1, b) || !shaded(i + 2, c)) continue;
                add_triangle(a, b, c);
            }
            break;
        case PrimitiveType::TriangleStrip:
            // Every second triangle swaps its first two vertices, so that
            // all of them wind as the first.
            for (std::uint64_t i = 0; i + 2 < count; ++i) {
                std::uint32_t a, b, c;
                // Triangle 1 takes vertices 2, 1, 3. Neighbouring triangles share two positions,
                // which the cache in `shaded` returns without running the vertex function again.
                const std::uint64_t first = (i & 1u) == 0 ? i : i + 1;
                const std::uint64_t second = (i & 1u) == 0 ? i + 1 : i;
                if (!shaded(first, a) || !shaded(second, b) || !shaded(i + 2, c)) continue;
                add_triangle(a, b, c);
            }
            break;
        case PrimitiveType::Line:
            // An odd last vertex is ignored: 5 vertices give two segments.
            for (std::uint64_t i = 0; i + 1 < count; i += 2) {
                std::uint32_t a, b;
                if (!shaded(i, a) || !shaded(i + 1, b)) continue;
                add_segment(a, b);
            }
            break;
    }
}

}  // namespace velora::metal::tile
