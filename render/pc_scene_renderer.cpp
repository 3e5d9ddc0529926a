/*
 * Builds the scene renderer by connecting its queues, matrix stack, model banks and globals
 * through two context objects, and empties the alpha queue on request. The contexts hold plain
 * pointers to members and to the renderer itself, so it must stay at one address while they are in
 * use. Start-up runs last in the constructor because it works through both contexts.
 */
#include "render/pc_scene_renderer.h"

#include "bridge/perf_zone.h"
#include "render/pc_renderer_init.h"
// The vehicle colour table comes with its one image copy.
#include "runtime/event_metadata.h"

namespace velora::platform {
namespace {

// Room for 64 matrices of 16 floats (64 * 64 = 4096), in step with the depth limit below.
constexpr std::size_t kMatrixArenaBytes = 4096;
constexpr std::int32_t kMatrixDepthLimit = 64;
constexpr std::array<std::size_t, 3> kCameraTableBytes = {1612, 1080, 21600};

void flush_opaque(void* user) {
    auto& renderer = *static_cast<PcSceneRenderer*>(user);
    render_queue_flush_4052c0(*renderer.flush_context, *renderer.render_context);
}

}  // namespace

PcSceneRenderer::PcSceneRenderer(PcD3D9Device& d)
    : banks(d, shader_cache, shader_globals),
      device(d),
      matrix_arena(kMatrixArenaBytes, 0) {
    matrix_stack.arena = matrix_arena.data();
    matrix_stack.size = matrix_arena.size();
    matrix_stack.offset = 0;
    matrix_stack.depth = 0;
    matrix_stack.limit = kMatrixDepthLimit;

    flush_context = std::make_unique<PcFlushContext>();
    flush_context->device = &device;
    flush_context->globals = &globals;
    flush_context->bank_resources = &PcModelBanks::resources_lookup;
    flush_context->bank_resources_user = &banks;
    flush_context->colour_list = &pc_colour_list_lookup;
    flush_context->matrix_cache_tag = 1;

    // Needs the arena, size and limit set above, since it writes through the stack.
    driving::pc_matrix_identity(matrix_stack);

    render_context = std::make_unique<PcRenderContext>();
    render_context->opaque = &opaque_queue;
    render_context->alpha = &alpha_queue;
    render_context->view = &render_view;
    render_context->matrix_stack = &matrix_stack;
    render_context->bank_lookup = &PcModelBanks::model_lookup;
    render_context->bank_lookup_user = &banks;
    render_context->detail_threshold = 7;
    render_context->immediate = 0;

    // Each camera table needs its own entry in kCameraTableBytes, which is read with the same
    // index.
    for (std::size_t i = 0; i < camera_tables.size(); ++i) camera_tables[i].assign(kCameraTableBytes[i], 0);

    render_context->immediate = 1;
    render_context->flush_owner = &flush_opaque;
    render_context->flush_owner_user = this;

    // Failures do not throw: their bits stay in init_result, and the renderer is marked
    // initialised either way.
    init_result = renderer_init_404250(*flush_context, *render_context, frame_state.current_pass);
    frame_state.initialised = 1;
}

PcSceneRenderer::~PcSceneRenderer() = default;

void PcSceneRenderer::flush_alpha() {
    static PcPerfZone flush_zone("405830 alpha flush");
    static PcPerfZone sort_zone("4499E0 alpha sort");
    PcPerfScope timed(flush_zone);
    const std::uint32_t n = alpha_queue.count;
    // Kept between frames so that the flush allocates nothing once warm.
    static thread_local std::vector<std::uint32_t> order;
    order.resize(n);
    // Sorting works on indices, so the queue entries stay where they are. The whole list is
    // rewritten because it still holds the previous flush's order.
    for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
    // The sort takes an inclusive last index, 2 for three entries; an empty queue has none and
    // skips it.
    if (n > 0) {
        PcPerfScope sorting(sort_zone);
        render_queue_sort_4499e0(alpha_queue, order, 0, static_cast<std::int32_t>(n - 1));
    }
    render_queue_flush_405890(*flush_context, alpha_queue, order);
    // Emptied after the flush, which still reads the entries.
    alpha_queue.count = 0;
    alpha_queue.matrix_count = 0;
    ++alpha_flushes;
}

}  // namespace velora::platform
