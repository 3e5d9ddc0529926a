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

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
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
// the colour samples on its own width. It may be larger than the colour
// level (a texture level drawn with the back buffer's depth), never
// smaller. Either array may be missing.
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
    std::uint32_t varying_mask = ~0u;            // bit n: varyings 4n to 4n + 3 read (others read 0)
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

// How a draw blends: not at all, the usual source-alpha-over (source
// alpha and one minus it, added, for colour and alpha alike), or by the
// general factor and operation codes.
enum class BlendKind : std::uint8_t { none, source_alpha_over, general };

// What each draw needs while the tiles run, worked out once: its bounds
// and the codes of its per-sample tests and writes, so that a sample reads
// one small record instead of the draw's descriptors.
struct DrawPlan {
    rules::Bounds bounds{};
    bool stencil = false;  // stencil tested (enabled, and a stencil array present)
    bool depth = false;    // a depth array present
    bool depth_write = false;
    bool count_visibility = false;
    bool colour = false;  // a colour array present
    BlendKind blend = BlendKind::none;
    std::uint8_t stencil_read_mask = 0xFF, stencil_write_mask = 0xFF;
    std::uint32_t stencil_reference = 0;
    float stencil_reference_read = 0.0f;  // the reference under the read mask, as compared
    std::uint32_t stencil_compare = 8, stencil_fail = 1, stencil_depth_fail = 1, stencil_pass = 1;
    std::uint32_t depth_compare = 8;
    std::uint32_t write_mask = 15;
    std::uint32_t source_rgb = 2, destination_rgb = 1, rgb_operation = 1;
    std::uint32_t source_alpha = 2, destination_alpha = 1, alpha_operation = 1;
};

// One tile's counts, a cache line of its own.
struct alignas(64) TileTotals {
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

}  // namespace velora::metal
