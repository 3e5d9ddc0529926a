// Clipping, rasterising and texturing of the software device: the device's
// state and objects handed to the plain rules of metal/raster_rules and
// metal/sampling_rules.
#include "d3d9/d3d9_local.h"
#include "d3d9/pc_soft_device.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace velora::platform {

using pc_shader::V4;

namespace {

using d3d9_local::bits_float;

// The attributes of one pixel, interpolated with perspective weights.
struct PixelAttributes {
    V4 diffuse, specular;
    // The coordinates at this pixel, at the one to its right and at the one below. Their
    // differences are the screen-space derivatives handed to the sampler.
    std::array<V4, 8> at, right, below;
    float fog;
};

// Attribute sum (p0 a0 + p1 a1 + p2 a2) / s over up to three vertices. A
// division, not a product with 1 / s: the two differ in the last bit, and
// a coordinate on a texel boundary would then fall to the texel before it.
struct Perspective {
    // The three vertices, each one's screen weight times its reciprocal w in p, and the sum of
    // those products in s. All attributes of a pixel share these values.
    const soft::Vertex* v[3];
    float p[3];
    float s;

    V4 of(const float* a, const float* b, const float* c) const {
        return {(p[0] * a[0] + p[1] * b[0] + p[2] * c[0]) / s, (p[0] * a[1] + p[1] * b[1] + p[2] * c[1]) / s,
                (p[0] * a[2] + p[1] * b[2] + p[2] * c[2]) / s, (p[0] * a[3] + p[1] * b[3] + p[2] * c[3]) / s};
    }
    V4 tex(int set) const { return of(v[0]->tex[set], v[1]->tex[set], v[2]->tex[set]); }
};

// Builds the weights for one pixel and also hands the sum back through s, whose reciprocal is the
// eye depth. Halfway between vertices with reciprocal w of 1 and 0.25, p is 0.5 and 0.125 and s is
// 0.625. An attribute running from 0 to 1 is then 0.2 there, not 0.5, and the eye depth is 1.6.
Perspective perspective(const soft::Vertex* a, const soft::Vertex* b, const soft::Vertex* c, float ra, float rb,
                        float rc, float la, float lb, float lc, float& s) {
    Perspective w{{a, b, c}, {la * ra, lb * rb, lc * rc}, 0.0f};
    s = w.p[0] + w.p[1] + w.p[2];
    w.s = s;
    return w;
}

// What the sampling callbacks of a pixel program need. It only borrows its pointers, so it must
// not outlive the shade call that builds it.
struct SamplingContext {
    PcSoftD3D9Device* device;
    const PixelAttributes* pixel;
    const std::array<std::array<std::uint32_t, PcD3D9StateDevice::kStageStates>, PcD3D9StateDevice::kStages>* stages;
};

// The coordinate is the one the program passes, which it may have computed itself, but the
// derivatives come from the interpolated set with the stage's number. Stages above 7 borrow those
// of set 7, while the sampler number stays as given.
V4 program_sample(void* context, std::uint32_t stage, const V4& coordinate) {
    const auto& c = *static_cast<SamplingContext*>(context);
    const std::uint32_t set = std::min(stage, 7u);
    const V4& at = c.pixel->at[set];
    return c.device->sample(stage, coordinate, c.pixel->right[set].x - at.x, c.pixel->right[set].y - at.y,
                            c.pixel->below[set].x - at.x, c.pixel->below[set].y - at.y);
}

// Stage states 7 to 10 hold the four bump matrix entries as the bit patterns of floats, so they
// are reinterpreted and not converted. A stage past the table gives zeros.
std::array<float, 4> program_bump_matrix(void* context, std::uint32_t stage) {
    const auto& c = *static_cast<SamplingContext*>(context);
    if (stage >= c.stages->size()) return {};
    const auto& s = (*c.stages)[stage];
    return {bits_float(s[7]), bits_float(s[8]), bits_float(s[9]), bits_float(s[10])};
}

// Luminance scale and offset, kept in stage states 22 and 23 as float bits in the same way.
std::array<float, 2> program_bump_luminance(void* context, std::uint32_t stage) {
    const auto& c = *static_cast<SamplingContext*>(context);
    if (stage >= c.stages->size()) return {};
    const auto& s = (*c.stages)[stage];
    return {bits_float(s[22]), bits_float(s[23])};
}

// Gives the fixed-function stages a plain function to call. Here the context is the device itself,
// unlike the callbacks above, which expect a SamplingContext.
V4 stage_sample(void* context, std::uint32_t stage, const V4& coordinate, float dudx, float dvdx, float dudy,
                float dvdy) {
    return static_cast<PcSoftD3D9Device*>(context)->sample(stage, coordinate, dudx, dvdx, dudy, dvdy);
}

// Looks up one mip level for the sampler. A face or level that does not exist gives an empty
// record; one that exists without enough texel data gives its size and a null pointer.
soft::TexelLevel object_level(const void* context, std::uint32_t face, std::uint32_t level) {
    const auto& o = *static_cast<const PcSoftD3D9Device::Object*>(context);
    if (face >= o.texture.faces.size() || level >= o.texture.faces[face].size()) return {};
    const auto& record = o.texture.faces[face][level];
    soft::TexelLevel out{nullptr, record.width, record.height};
    // A level bound as the colour target has lent its array to the device
    // and holds none here; it reads as no texture.
    if (face < o.rgba.size() && level < o.rgba[face].size()) {
        const auto& bytes = o.rgba[face][level];
        // Four bytes per texel are required, so a 64 by 64 level needs 16384. Testing this here
        // keeps the sampler from reading past a short array.
        if (bytes.size() >= std::uint64_t{record.width} * record.height * 4) out.rgba = bytes.data();
    }
    return out;
}

}  // namespace

V4 PcSoftD3D9Device::sample(std::uint32_t sampler, const V4& coordinate, float dudx, float dvdx, float dudy,
                            float dvdy) {
    // The two fallbacks differ in alpha: a sampler number out of range reads as all zeros, while a
    // sampler with no usable texture reads as opaque black.
    if (sampler >= kSamplers) return {0.0f, 0.0f, 0.0f, 0.0f};
    const Object* o = live(textures_[sampler]);
    if (o == nullptr || o->kind != kTexture || o->texture.faces.empty()) return {0.0f, 0.0f, 0.0f, 1.0f};
    soft::TextureView view;
    view.cube = o->texture.cube != 0;
    view.faces = static_cast<std::uint32_t>(o->texture.faces.size());
    // The level count comes from the first face; object_level checks each face separately, so a
    // cube face with fewer levels does not lead to a read out of range.
    view.levels = static_cast<std::uint32_t>(o->texture.faces[0].size());
    view.context = o;
    view.level = object_level;
    // The device's row of sampler states is passed as it is, which works only while both types are
    // the same array.
    static_assert(std::is_same_v<soft::SamplerWords, std::array<std::uint32_t, kSamplerStates>>);
    return soft::sample_texture(view, sampler_states_[sampler], coordinate, dudx, dvdx, dudy, dvdy);
}

V4 PcSoftD3D9Device::fixed_function(const V4& diffuse, const V4& specular, const V4* at, const V4* right,
                                    const V4* below) {
    soft::StageTextures textures;
    textures.context = this;
    // The bit is set from the handle alone. Textures on stages 0 and 2 give a mask of 5, and a
    // handle whose object is gone still counts as bound and then samples as opaque black.
    for (std::uint32_t stage = 0; stage < kStages; ++stage)
        if (textures_[stage] != 0) textures.bound_mask |= 1u << stage;
    textures.sample = stage_sample;
    // Render state 60 is the texture factor and 29 the switch for adding the specular colour.
    return soft::fixed_function_stages(stage_states_, render_states_[60], render_states_[29] != 0, textures, diffuse,
                                       specular, at, right, below);
}

// The pixel pipeline after coverage: colour, counts, and the per-pixel
// steps. A member so that it reaches the counters and queries.
struct PcSoftPixelSink {
    // Computes the colour of one covered pixel and then applies the tests and writes. The index
    // addresses colour, depth and stencil alike, so the caller must have checked the buffers and
    // kept the pixel inside the target.
    static void shade(PcSoftD3D9Device& d, const PcShaderProgram* program, const soft::PixelRules& rules,
                      const soft::PixelTarget& target, std::size_t index, const PixelAttributes& px, float depth,
                      float eye_depth) {
        V4 colour;
        // With no program, or one of another version, the pixel goes through the fixed-function
        // stages.
        if (program != nullptr && (program->version == kPcPs11 || program->version == kPcPs14)) {
            SamplingContext context{&d, &px, &d.stage_states_};
            pc_shader::PsSampling sampling;
            sampling.context = &context;
            sampling.sample = program_sample;
            sampling.bump_matrix = program_bump_matrix;
            sampling.bump_luminance = program_bump_luminance;
            if (program->version == kPcPs11) {
                pc_shader::Ps11State state(d.ps_constants_, sampling);
                // Four coordinate sets for this version and six for the other; coordinate_sets
                // must name at least these, or the program would read zeros.
                for (int i = 0; i < 4; ++i) state.TC[i] = px.at[i];
                state.VC[0] = px.diffuse;
                state.VC[1] = px.specular;
                pc_shader_run_ps11(*program, state);
                colour = state.R[0];
            } else {
                pc_shader::Ps14State state(d.ps_constants_, sampling);
                for (int i = 0; i < 6; ++i) state.T[i] = px.at[i];
                state.VC[0] = px.diffuse;
                state.VC[1] = px.specular;
                pc_shader_run_ps14(*program, state);
                colour = state.R[0];
            }
        } else {
            colour = d.fixed_function(px.diffuse, px.specular, px.at.data(), px.right.data(), px.below.data());
        }
        // Counted before the depth test, so pixels that are then rejected are included. The test
        // has to wait for the colour because pixel_steps takes both.
        ++d.shaded_pixels_;
        switch (soft::pixel_steps(rules, colour, depth, eye_depth, px.fog, target, index)) {
            case soft::PixelOutcome::depth_rejected:
                ++d.depth_rejected_;
                break;
            case soft::PixelOutcome::written:
                // The running queries count written pixels, not rejected ones. The device's count
                // of active queries spares the walk through the list for each pixel when none is
                // running.
                if (d.active_queries_ > 0)
                    for (auto& q : d.queries_)
                        if (q.active != 0) ++q.counter;
                break;
            default:
                break;
        }
    }
};

namespace {

// Colour takes four bytes per pixel, depth and stencil one element each. The product is formed in
// 64 bits so that it cannot wrap.
bool buffers_hold(std::size_t colour, std::size_t depth, std::size_t stencil, std::uint32_t w, std::uint32_t h) {
    const std::uint64_t pixels = std::uint64_t{w} * h;
    return colour >= pixels * 4 && depth >= pixels && stencil >= pixels;
}

soft::Viewport viewport_of(const std::array<float, 6>& v) { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }

}  // namespace

// The texture coordinate sets a pixel's colour can read: the program's
// registers, or the set of each enabled stage. The others are never
// interpolated (they stay zero).
std::uint32_t PcSoftD3D9Device::coordinate_sets(const PcShaderProgram* program) const {
    if (program != nullptr && program->version == kPcPs11) return 0x0Fu;
    if (program != nullptr && program->version == kPcPs14) return 0x3Fu;
    std::uint32_t sets = 0;
    for (const auto& stage : stage_states_) {
        // Stage state 1 is the colour operation, and a value below 2 disables the stage. The first
        // disabled stage ends the chain, so coordinate sets named by later stages are not counted.
        if (stage[1] < 2) break;
        // The low three bits of state 11 select the coordinate set; the higher bits are flags and
        // are masked off. Stages using sets 0 and 1 give 0x3, and two stages sharing set 0 give
        // 0x1.
        sets |= 1u << (stage[11] & 7u);
    }
    return sets;
}

// Without a depth-stencil surface a draw has no depth or stencil test and
// writes neither; its buffers are scratch of the target's size.
soft::PixelRules PcSoftD3D9Device::draw_rules() const {
    soft::PixelRules rules = soft::pixel_rules(render_states_);
    if (depth_stencil_ == 0) rules.depth = rules.depth_write = rules.stencil = false;
    return rules;
}

void PcSoftD3D9Device::hold_no_depth_surface() {
    const std::size_t pixels = std::size_t{target_width_} * target_height_;
    // Refilled only when the size differs, so repeated draws on one target do not pay for it. What
    // the buffers hold does not matter while draw_rules switches the depth and stencil steps off.
    if (depth_.size() != pixels) depth_.assign(pixels, 1.0f);
    if (stencil_.size() != pixels) stencil_.assign(pixels, 0);
}

void PcSoftD3D9Device::triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    soft::ClippedPolygon polygon;
    soft::clip_triangle(a, b, c, polygon);
    // Clipping can leave nothing, or a polygon with more than three corners, which raster() splits
    // again.
    if (polygon.count >= 3) raster(polygon.v.data(), polygon.count);
}

void PcSoftD3D9Device::segment(const Vertex& a, const Vertex& b) {
    Vertex ca, cb;
    if (soft::clip_segment(a, b, ca, cb)) raster_segment(ca, cb);
}

// Draws a convex polygon as a fan around its first vertex: four corners give the triangles 0, 1, 2
// and 0, 2, 3. The pixel program and the pretransformed flag must already be set by the draw.
void PcSoftD3D9Device::raster(const Vertex* vertices, std::size_t count) {
    if (vertices == nullptr || count < 3) return;
    if (!buffers_hold(colour_.size(), depth_.size(), stencil_.size(), target_width_, target_height_)) return;
    const soft::Viewport vp = viewport_of(viewport_f_);
    // Pretransformed vertices were not clipped, so the viewport has to limit them here. For the
    // others the clip came first, and the target's edges are the limit.
    const soft::Bounds bounds = pretransformed_ != 0 ? soft::viewport_bounds(vp, target_width_, target_height_)
                                                     : soft::target_bounds(target_width_, target_height_);
    auto screen = [&](const Vertex& v) { return pretransformed_ != 0 ? soft::take_screen(v) : soft::map_to_screen(v, vp); };
    const soft::PixelRules rules = draw_rules();
    const soft::PixelTarget target{colour_.data(), depth_.data(), stencil_.data()};
    const PcShaderProgram* program = pixel_program_;
    const std::uint32_t width = target_width_;

    // Found once per polygon, since the states cannot change while it is drawn.
    const std::uint32_t sets = coordinate_sets(program);
    const soft::ScreenVertex s0 = screen(vertices[0]);
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const soft::ScreenVertex s[3] = {s0, screen(vertices[i]), screen(vertices[i + 1])};
        const Vertex* v[3] = {&vertices[0], &vertices[i], &vertices[i + 1]};
        soft::TriangleSetup t;
        // Render state 22 is the cull mode. A skipped triangle is not counted, whereas
        // counted_empty raises the triangle counter and shades no pixels.
        const soft::TriangleStart start = soft::setup_triangle(s[0], s[1], s[2], render_states_[22], bounds, t);
        if (start == soft::TriangleStart::skipped) continue;
        ++triangles_;
        if (start == soft::TriangleStart::counted_empty) continue;
        // The setup may reorder the corners. These indices lead back to the matching vertices, so
        // that the attributes go with the weights of t.A, t.B and t.C.
        const Vertex* va = v[t.ia];
        const Vertex* vb = v[t.ib];
        const Vertex* vc = v[t.ic];
        // One record serves all pixels of the triangle; the sets not in the mask keep the zeros
        // given here.
        PixelAttributes px{};
        soft::scan_triangle(t, [&](std::int32_t x, std::int32_t y, const soft::Weights& w) {
            float sum;
            const Perspective p = perspective(va, vb, vc, t.A.rw, t.B.rw, t.C.rw, w.a, w.b, w.c, sum);
            // Depth is linear across the screen, so it uses the plain weights and not the
            // perspective ones.
            const float depth = w.a * t.A.z + w.b * t.B.z + w.c * t.C.z;
            px.diffuse = p.of(va->diffuse, vb->diffuse, vc->diffuse);
            px.specular = p.of(va->specular, vb->specular, vc->specular);
            px.fog = (p.p[0] * va->fog + p.p[1] * vb->fog + p.p[2] * vc->fog) / p.s;
            if (sets != 0) {
                const float fx = static_cast<float>(x);
                const float fy = static_cast<float>(y);
                // The neighbours' weights are evaluated even where those pixels lie outside the
                // triangle, so derivatives also exist along its edges. Without coordinate sets to
                // interpolate, this work is skipped.
                const soft::Weights wr = soft::weights_at(t, fx + 1.0f, fy);
                const soft::Weights wb = soft::weights_at(t, fx, fy + 1.0f);
                float unused;
                const Perspective pr = perspective(va, vb, vc, t.A.rw, t.B.rw, t.C.rw, wr.a, wr.b, wr.c, unused);
                const Perspective pb = perspective(va, vb, vc, t.A.rw, t.B.rw, t.C.rw, wb.a, wb.b, wb.c, unused);
                for (int k = 0; k < 8; ++k) {
                    if ((sets >> k & 1u) == 0) continue;
                    px.at[k] = p.tex(k);
                    px.right[k] = pr.tex(k);
                    px.below[k] = pb.tex(k);
                }
            }
            const std::size_t index = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            PcSoftPixelSink::shade(*this, program, rules, target, index, px, depth, 1.0f / sum);
        });
    }
}

// The line counterpart of raster(): the same buffers, bounds and pixel steps, with t running from
// a to b. Segments do not add to the triangle counter.
void PcSoftD3D9Device::raster_segment(const Vertex& a, const Vertex& b) {
    if (!buffers_hold(colour_.size(), depth_.size(), stencil_.size(), target_width_, target_height_)) return;
    const soft::Viewport vp = viewport_of(viewport_f_);
    const soft::Bounds bounds = pretransformed_ != 0 ? soft::viewport_bounds(vp, target_width_, target_height_)
                                                     : soft::target_bounds(target_width_, target_height_);
    const soft::ScreenVertex sa = pretransformed_ != 0 ? soft::take_screen(a) : soft::map_to_screen(a, vp);
    const soft::ScreenVertex sb = pretransformed_ != 0 ? soft::take_screen(b) : soft::map_to_screen(b, vp);
    const soft::PixelRules rules = draw_rules();
    const soft::PixelTarget target{colour_.data(), depth_.data(), stencil_.data()};
    const PcShaderProgram* program = pixel_program_;
    const std::uint32_t width = target_width_;
    const std::uint32_t sets = coordinate_sets(program);
    PixelAttributes px{};
    soft::scan_segment(sa, sb, bounds, [&](std::int32_t x, std::int32_t y, float t) {
        float sum;
        // A segment has two ends, so b fills the third place with weight 0 and adds nothing. At t
        // = 0.25 the weights are 0.75, 0.25 and 0.
        const Perspective p = perspective(&a, &b, &b, sa.rw, sb.rw, 0.0f, 1.0f - t, t, 0.0f, sum);
        px.diffuse = p.of(a.diffuse, b.diffuse, b.diffuse);
        px.specular = p.of(a.specular, b.specular, b.specular);
        px.fog = (p.p[0] * a.fog + p.p[1] * b.fog) / p.s;
        // The neighbours get the pixel's own coordinate, which makes all derivatives zero on
        // lines.
        for (int k = 0; k < 8; ++k)
            if ((sets >> k & 1u) != 0) px.at[k] = px.right[k] = px.below[k] = p.tex(k);
        const float depth = sa.z + t * (sb.z - sa.z);
        const std::size_t index = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
        PcSoftPixelSink::shade(*this, program, rules, target, index, px, depth, 1.0f / sum);
    });
}

}  // namespace velora::platform
