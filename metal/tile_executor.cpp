// The tile executor itself: a pass's load actions, its draws' geometry in
// draw order, the binning of the set-up primitives to tiles, the tiles run
// on the worker threads, the counts summed and the store actions; and the
// device's render pass turned into such a pass.
#include "metal/tile_executor_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace velora::metal::tile {

namespace {

// Offsets run from the pixel's top-left corner, so a single sample sits at the pixel centre.
constexpr SamplePosition kOne[1] = {{0.5f, 0.5f}};
constexpr SamplePosition kTwo[2] = {{0.75f, 0.75f}, {0.25f, 0.25f}};
// No two of the four samples share an x or a y, so a nearly upright or nearly level edge crosses
// them one at a time and gives in-between coverage.
constexpr SamplePosition kFour[4] = {{0.375f, 0.125f}, {0.875f, 0.375f}, {0.125f, 0.625f}, {0.625f, 0.875f}};

}  // namespace

// The returned pointer is to a static array holding exactly `samples` entries. A caller must test
// for null before indexing it.
const SamplePosition* sample_positions(std::uint32_t samples) {
    switch (samples) {
        case 1: return kOne;
        case 2: return kTwo;
        case 4: return kFour;
        default: return nullptr;
    }
}

// Works on the overlap of the two planes, from the top-left corner. Pixels of the larger plane
// outside it are left as they were.
void resolve_samples(const ColourPlane& from, const ColourPlane& to) {
    // A sample count of zero would divide by zero in the average below.
    if (from.rgba == nullptr || to.rgba == nullptr || from.samples == 0) return;
    const std::uint32_t width = std::min(from.width, to.width);
    const std::uint32_t height = std::min(from.height, to.height);
    const std::uint32_t n = from.samples;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Each plane is stepped by its own width and sample count. With width 4 and 2 samples,
            // pixel (1, 1) starts at byte (4 + 1) * 2 * 4 = 40.
            const std::uint8_t* s = from.rgba + (std::size_t{y} * from.width + x) * n * 4;
            std::uint8_t* d = to.rgba + ((std::size_t{y} * to.width + x) * to.samples) * 4;
            for (int c = 0; c < 4; ++c) {
                std::uint32_t sum = 0;
                for (std::uint32_t k = 0; k < n; ++k) sum += s[k * 4 + c];
                // Adding n / 2 first turns the truncating division into rounding: 255, 255, 0, 0
                // sum to 510, and 512 / 4 gives 128. The result cannot pass 255, and with one
                // sample it is a plain copy.
                d[c] = static_cast<std::uint8_t>((sum + n / 2) / n);
            }
        }
    }
}

// Carries execute's arguments through the pool's plain function pointer and context pointer. It is
// a friend of Executor because draw_tile is private.
struct TileJob {
    static void run(void* context, std::size_t tile) {
        auto& job = *static_cast<TileJob*>(context);
        job.executor->draw_tile(*job.pass, tile);
    }
    Executor* executor;
    const Pass* pass;
};

// The order matters: clears come before any drawing, geometry fills primitives_ before binning,
// the tiles finish before their counts are summed, and the resolve reads the finished samples. A
// pass without draws still clears and resolves.
PassResult Executor::execute(const Pass& pass) {
    PassResult result;
    const bool has_colour = pass.colour.rgba != nullptr;
    const bool has_depth = pass.depth.depth != nullptr;
    // The colour level decides the drawn size when there is one. A depth-only or stencil-only pass
    // takes the size of its depth-stencil plane instead.
    const std::uint32_t width = has_colour ? pass.colour.width : pass.depth.width;
    const std::uint32_t height = has_colour ? pass.colour.height : pass.depth.height;
    const std::uint32_t samples = has_colour ? pass.colour.samples : pass.depth.samples;

    // A depth-stencil plane smaller than the colour level, or of another
    // sample count, would be addressed beyond its end: nothing is drawn.
    const bool has_stencil = pass.depth.stencil != nullptr;
    // Returning here comes before the clears, so no plane, visibility count or resolve target is
    // touched. For a 64 x 64 colour level, a 128 x 64 depth plane is accepted and a 32 x 64 one is
    // refused.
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
    // Plans are indexed by draw number, like the visibility totals. A draw skipped below therefore
    // keeps a default entry rather than shifting those after it.
    plans_.assign(pass.draws.size(), detail::DrawPlan{});
    if (width > 0 && height > 0) {
        for (std::uint32_t i = 0; i < pass.draws.size(); ++i) {
            if (pass.draws[i].sample_count != samples) continue;
            geometry(pass, i, result);
        }
    }

    // Binning.
    tiles_x_ = (width + kTileSize - 1) / kTileSize;
    // Rounds up so that a partial last row still gets a tile: height 100 gives (100 + 31) / 32 = 4
    // rows, the last covering 4 pixel rows.
    tiles_y_ = (height + kTileSize - 1) / kTileSize;
    const std::size_t tiles = std::size_t{tiles_x_} * tiles_y_;
    // The outer list only grows, because shrinking it would free the inner lists' storage. Entries
    // past `tiles` are left over from a larger pass and are not read in this one.
    if (bins_.size() < tiles) bins_.resize(tiles);
    for (std::size_t t = 0; t < tiles; ++t) bins_[t].clear();
    if (totals_.size() < tiles) totals_.resize(tiles);
    for (std::size_t t = 0; t < tiles; ++t) totals_[t].visible.resize(pass.draws.size());
    for (std::uint32_t i = 0; i < primitives_.size(); ++i) {
        const Bounds& b = primitives_[i].box;
        // Box edges are inclusive, so left equal to right is still one pixel wide, and only a
        // crossed pair means an empty box. Skipping it also keeps crossed values out of the
        // unsigned casts below.
        if (b.left > b.right || b.top > b.bottom) continue;
        // A box from x = 30 to x = 70 covers tile columns 0 to 2. The bins are indexed without a
        // further check, so a box that is not empty must already lie within the target.
        const auto x0 = static_cast<std::uint32_t>(b.left) / kTileSize, x1 = static_cast<std::uint32_t>(b.right) / kTileSize;
        const auto y0 = static_cast<std::uint32_t>(b.top) / kTileSize, y1 = static_cast<std::uint32_t>(b.bottom) / kTileSize;
        // Primitives are visited in ascending index, so each bin lists its own in draw order,
        // which blending and depth results depend on.
        for (std::uint32_t y = y0; y <= y1; ++y)
            for (std::uint32_t x = x0; x <= x1; ++x) bins_[std::size_t{y} * tiles_x_ + x].push_back(i);
    }

    if (!primitives_.empty()) {
        TileJob job{this, &pass};
        // The job lives on this stack frame and the totals are read straight afterwards, so this
        // relies on the pool returning only once every tile is done.
        pool_.run(tiles, &TileJob::run, &job);
    }

    // Counts, summed tile by tile.
    for (std::size_t t = 0; t < tiles && !primitives_.empty(); ++t) result.fragments += totals_[t].fragments;
    for (std::uint32_t i = 0; i < pass.draws.size(); ++i) {
        const Draw& d = pass.draws[i];
        if (!d.count_visibility || pass.visibility == nullptr) continue;
        // Comparing the offset first keeps the unsigned subtraction from wrapping. In a 16-byte
        // buffer, offset 8 leaves exactly the 8 bytes needed, while offset 12 leaves 4 and the
        // count is dropped.
        if (d.visibility_offset > pass.visibility_size || pass.visibility_size - d.visibility_offset < 8) continue;
        std::uint64_t sum = 0;
        // With no primitives the tiles did not run, and the totals may still hold an earlier
        // pass's counts. The sum then stays 0.
        if (!primitives_.empty())
            for (std::size_t t = 0; t < tiles; ++t) sum += totals_[t].visible[i];
        std::uint64_t stored;
        // Copied bytewise because the offset need not be a multiple of 8. The sum is added to what
        // the buffer holds, so draws sharing an offset accumulate and nothing here resets the
        // counter.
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

// executor_ keeps a reference to pool_, so pool_ must stay declared first: it is then built
// earlier and destroyed later.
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

// Checks and flattens the whole pass before execute writes to an attachment, so one bad draw stops
// the good ones ahead of it as well. `error` is set only when the result is false.
bool TileExecutor::run(const RenderPass& pass, std::string& error) {
    const RenderPassDescriptor& r = pass.descriptor;
    // A fresh pass that keeps the draw list's room from the last one.
    std::vector<tile::Draw> draws = std::move(pass_.draws);
    draws.clear();
    tile::Pass& p = pass_;
    // Resets every field, since a pass without, say, a colour attachment would otherwise keep the
    // previous pass's pointers.
    p = tile::Pass{};
    p.draws = std::move(draws);

    const RenderPassColorAttachment& ca = r.color_attachment;
    // A sample count of zero means that no attachment has set the pass's size yet.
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
            // Equal sizes are required because resolve_samples covers only the overlap, and a
            // larger target would be left partly unwritten.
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
        // Without a colour attachment, the first plane present sets the size and sample count, and
        // the other is then checked against it.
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
    // When both arrays exist their sizes are equal by now, so either plane can describe the
    // layout. Otherwise the one that is present must be chosen.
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

    // Both lists get their full size before the loop because each draw keeps pointers to its
    // entries. Growing them inside the loop could move the entries and leave those pointers
    // dangling.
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
        // Stricter than execute, which passes over a draw with another sample count: here it fails
        // the pass. With no attachments the count is taken as 1, matching the value given to the
        // depth plane above.
        if (pipeline.raster_sample_count != (samples == 0 ? 1 : samples)) {
            error = "render pipeline sample count differs from the attachments'";
            return false;
        }
        tile::Draw d;
        VertexResources& vr = vertex_resources_[i];
        for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b) vr.buffers[b] = state->vertex_buffers[b].view();
        FragmentResources& fr = fragment_resources_[i];
        // These are borrowed pointers. The recorded draw state owns the objects, so the render
        // pass must outlive the execute call.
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
        // Cuts a larger declared count down to the limit.
        d.varying_count = std::min(vf.entry().varying_count, kMaxVaryings);
        // Without a fragment function the draw keeps its defaults: a null function and both masks
        // all ones.
        if (pipeline.fragment_function) {
            const Function& ff = *pipeline.fragment_function;
            d.fragment = ff.entry().fragment;
            d.fragment_specialised = ff.specialised();
            d.derivative_mask = ff.entry().derivative_mask;
            // The callback receives this draw's resources, so `fr` must be filled in before this
            // point. It can only clear bits: a mask of 0110 combined with an answer of 0011 leaves
            // 0010, derivatives for varyings 4 to 7 alone.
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
            // An offset equal to the length passes and leaves zero readable bytes. A larger one
            // would wrap the subtraction below.
            if (indices == nullptr || command.index_offset > indices->length()) {
                error = "indexed draw without its index bytes";
                return false;
            }
            d.indices = indices->contents() + command.index_offset;
            // A 100-byte buffer with offset 40 leaves 60 bytes, room for 30 indices of 16 bits,
            // whatever index_count asks for.
            d.index_bytes = indices->length() - command.index_offset;
            d.index_count = command.index_count;
            d.base_vertex = command.base_vertex;
        }
        p.draws.push_back(d);
    }
    // A function that throws (a shading hook missing, say) fails the pass
    // with its text rather than escaping the command buffer.
    try {
        // last_ changes only on a normal return. After a throw, last_result() still gives the
        // earlier pass's counts, although the attachments may already have been cleared.
        last_ = executor_.execute(p);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace velora::metal
