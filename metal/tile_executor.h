// The processor executor of a render pass: the draws a pass recorded run
// when its command buffer is committed, in tiles on the device's worker
// threads, giving the same bytes and the same visibility counts for any
// number of threads.
//
// Geometry runs once, in draw order, on the committing thread: vertices are
// fetched and shaded, primitives assembled, clipped against 0 <= z <= w (and
// w > 1e-6), mapped through the viewport and set up, each exactly once. The
// set-up primitives are then sorted into the tiles they touch. Each tile
// draws its own primitives in their order and writes only its own pixels,
// so no two threads write the same byte and the result cannot depend on
// which thread took which tile. Visibility counts are kept per tile and
// summed after.
//
// Pixel rules are those of the processor rasteriser (metal/raster_rules.h):
// y down, the top-left fill rule, linear depth, perspective attributes with
// derivatives from the neighbouring pixel centres, the stencil and depth
// comparisons and operations, the blend, round(x 255) writes. Pixel centres
// sit at half-integers here: the geometry is moved by half a pixel onto the
// rules' integer centres before coverage is found.
#pragma once

#include "metal/float4.h"
#include "metal/metal_api.h"
#include "metal/raster_rules.h"
#include "metal/worker_pool.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace velora::metal::tile {

inline constexpr std::uint32_t kTileSize = 32;

// The sample positions within a pixel (0 to 1, y down) for 1, 2 and 4
// samples; null for any other count.
struct SamplePosition {
    float x, y;
};
const SamplePosition* sample_positions(std::uint32_t samples);

// A colour attachment level: RGBA bytes, sample s of pixel (x, y) at byte
// ((y width + x) samples + s) 4.
struct ColourPlane {
    std::uint8_t* rgba = nullptr;
    std::uint32_t width = 0, height = 0, samples = 1;
};

// A depth-stencil attachment: one float and one byte a sample, laid out as
// the colour samples. Either array may be missing.
struct DepthStencilPlane {
    float* depth = nullptr;
    std::uint8_t* stencil = nullptr;
    std::uint32_t width = 0, height = 0, samples = 1;
};

// One recorded draw with everything the encoder held when it was made,
// flattened: what the objects and shared records it came from held.
struct Draw {
    // Functions, with their resources and specialised data.
    VertexFunction vertex = nullptr;
    const VertexResources* vertex_resources = nullptr;
    const void* vertex_specialised = nullptr;
    FragmentFunction fragment = nullptr;  // null: no colour is written
    const FragmentResources* fragment_resources = nullptr;
    const void* fragment_specialised = nullptr;
    VertexDescriptor vertex_descriptor{};
    std::uint32_t varying_count = kMaxVaryings;  // floats interpolated, from the first
    std::uint32_t derivative_mask = ~0u;         // bit n: derivatives of varyings 4n to 4n + 3
    ColorAttachmentDescriptor colour{};          // write mask and blending
    std::uint32_t sample_count = 1;              // must be the attachments'
    // Encoder state.
    DepthStencilDescriptor depth_stencil{};
    std::uint32_t stencil_reference = 0;
    Winding winding = Winding::Clockwise;
    CullMode cull = CullMode::None;
    TriangleFillMode fill = TriangleFillMode::Fill;
    rules::Viewport viewport{};
    ScissorRect scissor{};
    float depth_bias = 0.0f, slope_scale = 0.0f, bias_clamp = 0.0f;
    // Visibility: counting at byte `visibility_offset` of the pass's buffer.
    bool count_visibility = false;
    std::uint64_t visibility_offset = 0;
    // The primitives.
    PrimitiveType primitive = PrimitiveType::Triangle;
    std::uint32_t vertex_start = 0, vertex_count = 0;  // without indices
    bool indexed = false;
    const std::uint8_t* indices = nullptr;  // 16-bit
    std::size_t index_bytes = 0;            // bytes from `indices` that may be read
    std::uint32_t index_count = 0;
    std::int32_t base_vertex = 0;
};

// A render pass: attachments with their actions, the draws in encoding
// order and the visibility buffer.
struct Pass {
    ColourPlane colour;
    LoadAction colour_load = LoadAction::Load;
    StoreAction colour_store = StoreAction::Store;
    float4 clear_colour{0, 0, 0, 0};
    ColourPlane resolve;  // single-sampled, for a multisample resolve

    DepthStencilPlane depth;  // null arrays: no depth or no stencil attachment
    LoadAction depth_load = LoadAction::Load;
    LoadAction stencil_load = LoadAction::Load;
    float clear_depth = 1.0f;
    std::uint8_t clear_stencil = 0;

    std::uint8_t* visibility = nullptr;
    std::size_t visibility_size = 0;

    std::vector<Draw> draws;
};

// What the pass did, for the caller's counters.
struct PassResult {
    std::uint64_t triangles = 0;  // set up and not culled
    std::uint64_t fragments = 0;  // fragment function calls that kept their fragment
};

namespace detail {

// A primitive set up once, before the tiles run: a triangle (its set-up in
// the rules' integer-centre coordinates) or a segment (its two screen
// ends), with the box of pixels it can touch.
struct SetupPrimitive {
    std::uint32_t draw = 0;
    bool segment = false;
    rules::TriangleSetup triangle{};
    std::uint32_t vertex[3] = {0, 0, 0};  // slots of A, B, C (or the two ends) in the executor's vertices
    rules::Bounds box{};
    float depth_offset = 0.0f;
};

// What each draw needs while the tiles run, worked out once.
struct DrawPlan {
    rules::Bounds bounds{};
};

struct TileTotals {
    std::vector<std::uint64_t> visible;  // per draw
    std::uint64_t fragments = 0;
};

}  // namespace detail

// The executor keeps its working arrays between passes, so a steady frame
// allocates nothing. One pass at a time.
class Executor {
public:
    explicit Executor(WorkerPool& pool) : pool_(pool) {}
    PassResult execute(const Pass& pass);

private:
    friend struct TileJob;
    void geometry(const Pass& pass, std::uint32_t draw, PassResult& result);
    void draw_tile(const Pass& pass, std::size_t tile);

    WorkerPool& pool_;
    std::vector<rules::Vertex> vertices_;
    std::vector<detail::SetupPrimitive> primitives_;
    std::vector<detail::DrawPlan> plans_;
    std::vector<std::vector<std::uint32_t>> bins_;
    std::vector<detail::TileTotals> totals_;
    std::vector<std::uint32_t> stamps_;
    std::vector<std::uint32_t> slots_;
    std::uint32_t generation_ = 0;
    std::uint32_t tiles_x_ = 0, tiles_y_ = 0;
};

// The average of each channel over the samples, halves rounded up.
void resolve_samples(const ColourPlane& from, const ColourPlane& to);

}  // namespace velora::metal::tile

namespace velora::metal {

// The device's executor: its worker pool and the pass executor, fed with
// the passes a command buffer commits.
class TileExecutor {
public:
    explicit TileExecutor(unsigned threads);
    ~TileExecutor();
    unsigned threads() const { return pool_.threads(); }
    // The whole pass: load actions, the draws in order, store actions and
    // the visibility counts. False with a description when the pass cannot
    // be drawn (a draw without a pipeline, sample counts that differ).
    bool run(const RenderPass& pass, std::string& error);
    // The counts of the last pass run.
    const tile::PassResult& last_result() const { return last_; }

private:
    WorkerPool pool_;
    tile::Executor executor_;
    tile::Pass pass_;
    std::vector<VertexResources> vertex_resources_;
    std::vector<FragmentResources> fragment_resources_;
    tile::PassResult last_;
};

namespace tile::detail {

inline float4 clear_colour_of(const ClearColor& c) {
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
            static_cast<float>(c.alpha)};
}

// Depth and stencil clear values as the attachments store them: depth held
// in [0, 1] (NaN as 1, the far plane), stencil its low byte.
inline float clear_depth_of(double d) {
    if (!(d >= 0.0)) return d < 0.0 ? 0.0f : 1.0f;
    return d <= 1.0 ? static_cast<float>(d) : 1.0f;
}

}  // namespace tile::detail

// Inline so that the layer links before its objects' own code is in:
// only the command buffer calls it.
inline bool TileExecutor::run(const RenderPass& pass, std::string& error) {
    const RenderPassDescriptor& r = pass.descriptor;
    tile::Pass& p = pass_;
    p = tile::Pass{};
    p.draws.clear();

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
        p.clear_colour = tile::detail::clear_colour_of(ca.clear_color);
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
    // The depth-stencil planes are laid out on their own width; the
    // executor addresses them with the colour's, so they must be equal.
    if ((depth.depth != nullptr && depth.width != width) || (stencil.stencil != nullptr && stencil.width != width)) {
        error = "render pass depth or stencil attachment is wider than the colour attachment";
        return false;
    }
    p.depth = {depth.depth, stencil.stencil, width, height, samples == 0 ? 1 : samples};
    p.depth_load = da.load_action;
    p.stencil_load = sa.load_action;
    p.clear_depth = tile::detail::clear_depth_of(da.clear_depth);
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
