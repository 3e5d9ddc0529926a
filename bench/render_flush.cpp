// Queueing 200 cube objects and flushing them: the object walk, then the
// opaque flush with its matrix uploads, material and draws, on a device
// that keeps its buffers and draws nothing. The counter frame_share is the
// CPU time of one queue-and-flush as a fraction of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "support/pmt_bank_writer.h"
#include "support/render_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

void BM_QueueAndFlushCubes(benchmark::State& state) {
    velora::test_support::install_stand_in_render_words();
    velora::test_support::KeepingRenderDevice device;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks(device, cache, shader_globals);
    velora::test_support::PmtBankPlan plan;
    plan.objects.push_back(velora::test_support::pmt_cube_object());
    std::string error;
    if (!banks.load_bank(1, velora::test_support::write_pmt(plan), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    velora::test_support::RenderFixture r(device, banks);

    float place[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::uint64_t queued = 0;
    for (auto _ : state) {
        r.context.immediate = 0;
        for (int i = 0; i < 200; ++i) {
            place[12] = static_cast<float>(i % 20) * 3.0f - 30.0f;
            place[14] = -10.0f - static_cast<float>(i / 20) * 3.0f;
            velora::driving::pc_matrix_push(r.stack);
            velora::driving::pc_matrix_multiply_current(r.stack, Bytes(place, sizeof place));
            render_object_405360(r.context, 0x10000, 1, Bytes(), 0, 0, 0);
            velora::driving::pc_matrix_pop(r.stack);
        }
        queued = r.opaque.count;
        render_queue_flush_4052c0(r.flush, r.context);
    }
    if (queued != 200 || device.draws != 200 * static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("not every cube was queued and drawn");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200);
    state.counters["frame_share"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueAndFlushCubes);

}  // namespace
