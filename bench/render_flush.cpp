// Queueing 200 cube objects and flushing them: the object walk, then the
// opaque flush with its matrix uploads, material and draws, on a device
// that records state and draws nothing. The counter frame_share is the CPU
// time of one queue-and-flush as a fraction of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_d3d9_state.h"
#include "render/embedded_shader_data.h"
#include "render/pc_flush.h"
#include "render/pc_model_bank.h"
#include "render/pc_render_globals.h"
#include "render/pc_render_queue.h"
#include "support/pmt_bank_writer.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

class RecordingDevice : public PcD3D9StateDevice {
public:
    std::vector<std::vector<std::uint8_t>> buffers;
    std::uint64_t draws = 0;
    std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t, std::uint32_t, std::uint32_t) override {
        buffers.emplace_back(length);
        return static_cast<std::uint32_t>(buffers.size());
    }
    std::uint32_t create_index_buffer(std::uint32_t length, std::uint32_t, std::uint32_t, std::uint32_t) override {
        return create_vertex_buffer(length, 0, 0, 0);
    }
    void* lock(std::uint32_t buffer, std::uint32_t, std::uint32_t, std::uint32_t) override {
        return buffer - 1 < buffers.size() ? buffers[buffer - 1].data() : nullptr;
    }
    void unlock(std::uint32_t) override {}
    void release(std::uint32_t) override {}
    std::uint32_t create_texture_from_file(const PcTextureFileRequest&) override { return 0; }
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        ++draws;
        return 0;
    }
    // Every declaration: one 12-byte position at offset 8, a 20-byte vertex.
    std::uint32_t get_declaration(std::uint32_t, PcVertexElement* out) override {
        if (out) {
            out[0] = PcVertexElement{0, 8, 2, 0, 0, 0};
            out[1] = kPcDeclEnd;
        }
        return 2;
    }
    std::uint32_t create_vertex_declaration(const PcVertexElement*) override { return 1; }
    std::uint32_t create_vertex_shader(const std::uint32_t*) override { return 1; }
    std::uint32_t create_pixel_shader(const std::uint32_t*) override { return 2; }
};

// The executable words loading and the flush read, from local zeroed
// copies of the renderer's ranges: empty vertex shader fragments, the
// pixel program's prologue, epilogue and one texture fragment list.
void stand_in_image() {
    static std::vector<std::vector<std::uint8_t>> copies;
    if (!copies.empty()) return;
    for (auto& r : EmbeddedRenderRanges::table) {
        copies.emplace_back(r.size, 0);
        r.bytes = copies.back().data();
    }
    auto put = [](std::uint32_t address, std::uint32_t value) {
        for (std::size_t i = 0; i < EmbeddedRenderRanges::table.size(); ++i) {
            auto& r = EmbeddedRenderRanges::table[i];
            if (address >= r.address && address - r.address + 4 <= r.size)
                for (int b = 0; b < 4; ++b) copies[i][address - r.address + b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
    };
    // The vertex shader linker's fragments and stored shaders: empty ones.
    put(0x625404, 0x0000FFFF);
    for (std::uint32_t at = 0x73F000; at < 0x73F110; at += 4) put(at, 0x625400);
    put(0x62164C, 0x0000FFFF);
    put(0x625410, 0xFFFE0101);
    put(0x625414, 0x0000FFFF);
    for (std::uint32_t at = 0x74209C; at < 0x7420DC; at += 4) put(at, 0x625410);
    for (std::uint32_t at : {0x625BE0u, 0x625C10u}) {
        put(at, 0x000000FF);
        put(at + 4, 17);
    }
    put(0x61E9CC, 0x0000FFFF);
    put(0x61EDC8, 0x0000FFFF);
    put(0x61F560 + 8, 0x625300);
    put(0x625304, 0x0000FFFF);
    put(0x6280BC, 0x3B808081);  // 1 / 255
}

velora::test_support::PmtBankSpec cube_bank() {
    velora::test_support::PmtObjectSpec cube = velora::test_support::pmt_node_chain_object(1);
    cube.nodes[0].matrix = 0;
    cube.nodes[0].radius = 1.7f;
    cube.nodes[0].flags = 0x11;
    cube.nodes[0].meshes = {0, 0, 0, 0};
    cube.matrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    cube.parts.push_back(velora::test_support::pmt_part(1, 24 * 20, std::vector<std::uint16_t>(36, 0)));
    cube.meshes = {{0, 1}};
    cube.batches = {{0, 0, 0, 1, 0}};
    cube.draw_calls = {{0, 0, 0}};
    cube.index_ranges = {{5, 0, 34}};
    std::array<std::uint8_t, 88> material{};
    for (int layer = 0; layer < 3; ++layer)
        for (int b = 0; b < 4; ++b) material[8 + 20 * layer + 16 + b] = 0xFF;
    cube.materials = {material};
    cube.colour_materials = {std::array<std::uint8_t, 72>{}};
    velora::test_support::PmtBankSpec spec;
    spec.objects.push_back(cube);
    return spec;
}

PcPmtResources* resources_of(void* banks, std::uint32_t bank) {
    return PcModelBanks::resources_lookup(banks, bank);
}

void BM_QueueAndFlushCubes(benchmark::State& state) {
    stand_in_image();
    RecordingDevice device;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks(device, cache, shader_globals);
    std::string error;
    if (!banks.load_bank(1, velora::test_support::write_pmt(cube_bank()), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PcRenderGlobals globals;
    render_pass_defaults_404540(globals, 0);
    PcFlushContext flush;
    flush.device = &device;
    flush.globals = &globals;
    flush.bank_resources = &resources_of;
    flush.bank_resources_user = &banks;
    PcRenderQueue opaque, alpha;
    render_queues_reset_405160(opaque, alpha);
    PcRenderView view;
    view.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    view.projection[3] = 1.0f;
    view.near_distance = 0.5f;
    view.far_distance = 1000.0f;
    std::vector<std::uint8_t> arena(4096);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    velora::driving::pc_matrix_identity(stack);
    PcRenderContext context;
    context.opaque = &opaque;
    context.alpha = &alpha;
    context.view = &view;
    context.matrix_stack = &stack;
    context.bank_lookup = &PcModelBanks::model_lookup;
    context.bank_lookup_user = &banks;

    float place[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::uint64_t queued = 0;
    for (auto _ : state) {
        context.immediate = 0;
        for (int i = 0; i < 200; ++i) {
            place[12] = static_cast<float>(i % 20) * 3.0f - 30.0f;
            place[14] = -10.0f - static_cast<float>(i / 20) * 3.0f;
            velora::driving::pc_matrix_push(stack);
            velora::driving::pc_matrix_multiply_current(stack, Bytes(place, sizeof place));
            render_object_405360(context, 0x10000, 1, Bytes(), 0, 0, 0);
            velora::driving::pc_matrix_pop(stack);
        }
        queued = opaque.count;
        render_queue_flush_4052c0(flush, context);
    }
    if (queued != 200 || device.draws != 200 * static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("not every cube was queued and drawn");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200);
    state.counters["frame_share"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueAndFlushCubes);

}  // namespace
