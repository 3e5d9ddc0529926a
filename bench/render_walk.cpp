// Queueing 200 cube objects of one bank through the object walk, each
// under its own matrix, the way a course pass queues its props. The
// counter frame_share is the CPU time of one such batch as a fraction of a
// 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_d3d9_state.h"
#include "render/pc_model_bank.h"
#include "render/pc_render_queue.h"
#include "support/pmt_bank_writer.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// Times the queueing of 200 cubes through the object walk, with a device that draws nothing. The
// device only has to hold the buffers that loading a bank fills. The bank is loaded and the
// queues, view and matrix stack are set up once; each timed iteration then empties the opaque
// queue and walks the same cube under 200 matrices. The walk reaches the bank, queues, view and
// stack through one context of pointers, so these must outlive the loop.
class QuietDevice : public PcD3D9StateDevice {
public:
    std::vector<std::vector<std::uint8_t>> buffers;
    std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t, std::uint32_t, std::uint32_t) override {
        // A handle is the buffer's index plus one, so the first buffer is 1 and no buffer has
        // handle 0.
        buffers.emplace_back(length);
        return static_cast<std::uint32_t>(buffers.size());
    }
    std::uint32_t create_index_buffer(std::uint32_t length, std::uint32_t, std::uint32_t, std::uint32_t) override {
        // Index buffers share the vertex buffers' numbering, so lock finds either kind by handle
        // alone.
        return create_vertex_buffer(length, 0, 0, 0);
    }
    void* lock(std::uint32_t buffer, std::uint32_t, std::uint32_t, std::uint32_t) override {
        // Handle 0 wraps to 0xFFFFFFFF when 1 is subtracted, so the one comparison refuses both
        // zero and handles past the end. The offset is ignored: the pointer is to the buffer's
        // start.
        return buffer - 1 < buffers.size() ? buffers[buffer - 1].data() : nullptr;
    }
    void unlock(std::uint32_t) override {}
    void release(std::uint32_t) override {}
    std::uint32_t create_texture_from_file(const PcTextureFileRequest&) override { return 0; }
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        return 0;
    }
    std::uint32_t get_declaration(std::uint32_t, PcVertexElement*) override { return 0; }
    std::uint32_t create_vertex_declaration(const PcVertexElement*) override { return 1; }
    std::uint32_t create_vertex_shader(const std::uint32_t*) override { return 1; }
    std::uint32_t create_pixel_shader(const std::uint32_t*) override { return 1; }
};

// A cube: one node under its own matrix, a bounding sphere of radius 1.7.
velora::test_support::PmtBankSpec cube_bank() {
    velora::test_support::PmtObjectSpec cube = velora::test_support::pmt_node_chain_object(1);
    cube.nodes[0].matrix = 0;
    cube.nodes[0].radius = 1.7f;
    cube.nodes[0].flags = 0x11;
    cube.nodes[0].meshes = {0, 0, 0, 0};
    cube.matrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // Room for 24 vertices of 20 bytes, 480 in all, and 36 indices that are all zero.
    cube.parts.push_back(velora::test_support::pmt_part(1, 24 * 20, std::vector<std::uint16_t>(36, 0)));
    velora::test_support::PmtBankSpec spec;
    spec.objects.push_back(cube);
    return spec;
}

void BM_QueueCubes(benchmark::State& state) {
    QuietDevice device;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks(device, cache, shader_globals);
    std::string error;
    if (!banks.load_bank(1, velora::test_support::write_pmt(cube_bank()), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PcRenderQueue opaque, alpha;
    render_queues_reset_405160(opaque, alpha);
    PcRenderView view;
    view.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    view.projection[3] = 1.0f;
    view.near_distance = 0.5f;
    view.far_distance = 1000.0f;
    std::vector<std::uint8_t> arena(4096);
    // 4096 bytes hold 64 matrices of 64 bytes, matching the last field.
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    velora::driving::pc_matrix_identity(stack);
    PcRenderContext context;
    context.opaque = &opaque;
    context.alpha = &alpha;
    context.view = &view;
    context.matrix_stack = &stack;
    context.bank_lookup = &PcModelBanks::model_lookup;
    context.bank_lookup_user = &banks;
    context.immediate = 0;

    float place[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (auto _ : state) {
        // Without this reset the entries of earlier iterations would pile up and the count of 200
        // checked below would not hold.
        opaque.count = 0;
        opaque.matrix_count = 0;
        for (int i = 0; i < 200; ++i) {
            // Twenty columns by ten rows, 3 units apart: cube 0 lies at x -30, z -10 and cube 199
            // at x 27, z -37.
            place[12] = static_cast<float>(i % 20) * 3.0f - 30.0f;
            place[14] = -10.0f - static_cast<float>(i / 20) * 3.0f;
            // Push and pop stay paired, so each cube starts from the identity; 200 unpaired pushes
            // would overrun a stack of 64.
            velora::driving::pc_matrix_push(stack);
            velora::driving::pc_matrix_multiply_current(stack, Bytes(place, sizeof place));
            // The upper half of 0x10000 is bank 1, loaded above, and the lower half is object 0.
            render_object_405360(context, 0x10000, 1, Bytes(), 0, 0, 0);
            velora::driving::pc_matrix_pop(stack);
        }
        benchmark::DoNotOptimize(opaque.count);
    }
    // Looks at the last batch only; a lower count would mean less work was timed than the item
    // rate claims.
    if (opaque.count != 200) state.SkipWithError("not every cube was queued");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200);
    // The rate is iterations / 60 over CPU seconds, then inverted: a batch of 0.5 ms gives 0.0005
    // x 60 = 0.03.
    state.counters["frame_share"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueCubes);

}  // namespace
