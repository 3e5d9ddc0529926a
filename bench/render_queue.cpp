// 200 cube objects of one bank, each under its own matrix, the way a course
// pass queues its props: queued through the object walk alone, and queued
// then flushed on a device that keeps its buffers and counts its draws. The
// counter frame_share is the CPU time of one such batch as a fraction of a
// 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "support/pmt_bank_writer.h"
#include "support/render_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// One loaded bank holding the cube, over the stand-in renderer words.
struct CubeBank {
    velora::test_support::KeepingRenderDevice device;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks{device, cache, shader_globals};
    std::string error;
    bool loaded = false;

    CubeBank() {
        velora::test_support::install_stand_in_render_words();
        velora::test_support::PmtBankPlan plan;
        plan.objects.push_back(velora::test_support::pmt_cube_object());
        loaded = banks.load_bank(1, velora::test_support::write_pmt(plan), error);
    }
};

// Walks the cube 200 times into the opaque queue, on a 20 x 10 grid.
void queue_cubes(velora::test_support::RenderFixture& r) {
    float place[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 200; ++i) {
        place[12] = static_cast<float>(i % 20) * 3.0f - 30.0f;
        place[14] = -10.0f - static_cast<float>(i / 20) * 3.0f;
        velora::driving::pc_matrix_push(r.stack);
        velora::driving::pc_matrix_multiply_current(r.stack, Bytes(place, sizeof place));
        render_object_405360(r.context, 0x10000, 1, Bytes(), 0, 0, 0);
        velora::driving::pc_matrix_pop(r.stack);
    }
}

void report(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200);
    state.counters["frame_share"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_QueueCubes(benchmark::State& state) {
    CubeBank bank;
    if (!bank.loaded) {
        state.SkipWithError(bank.error.c_str());
        return;
    }
    velora::test_support::RenderFixture r(bank.device, bank.banks);
    for (auto _ : state) {
        r.opaque.count = 0;
        r.opaque.matrix_count = 0;
        queue_cubes(r);
        benchmark::DoNotOptimize(r.opaque.count);
    }
    if (r.opaque.count != 200) state.SkipWithError("not every cube was queued");
    report(state);
}
BENCHMARK(BM_QueueCubes);

void BM_QueueAndFlushCubes(benchmark::State& state) {
    CubeBank bank;
    if (!bank.loaded) {
        state.SkipWithError(bank.error.c_str());
        return;
    }
    velora::test_support::RenderFixture r(bank.device, bank.banks);
    std::uint64_t queued = 0;
    for (auto _ : state) {
        r.context.immediate = 0;
        queue_cubes(r);
        queued = r.opaque.count;
        render_queue_flush_4052c0(r.flush, r.context);
    }
    if (queued != 200 || bank.device.draws != 200 * static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("not every cube was queued and drawn");
    report(state);
}
BENCHMARK(BM_QueueAndFlushCubes);

}  // namespace
