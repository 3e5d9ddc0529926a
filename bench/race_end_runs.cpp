// The race end's runner and its last-resort event offer. An empty run builds
// the whole map of a run (the image's ranges, the neighbours' blocks, the 39
// blocks, the tables), installs the call service, runs nothing and copies
// the camera record back: reported as us_per_run and, for the 40 runs a
// busy result screen may make in one frame, frame_share_40 (of 16.7 ms). An
// event routine that the bulk set does not hold, offered last as the host
// does each tick: ns_per_offer.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "bridge/pc_matrix_stack.h"
#include "race/race_end.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;

void BM_RaceEndEmptyRun(benchmark::State& state) {
    if (!velora::test_support::ensure_default_synthetic_image()) {
        state.SkipWithError("no synthetic image");
        return;
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    native_race_end(*context);
    std::uint64_t runs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const bool ok = run_end(*context, [](PcRaceContext& race) { benchmark::DoNotOptimize(&race); });
        benchmark::DoNotOptimize(ok);
        ++runs;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per_run = runs != 0 ? us / static_cast<double>(runs) : 0.0;
    state.counters["us_per_run"] = per_run;
    state.counters["frame_share_40"] = 40.0 * per_run / 16700.0;
}
BENCHMARK(BM_RaceEndEmptyRun);

void BM_RaceEndUnclaimedBulkOffer(benchmark::State& state) {
    auto context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    constexpr std::uint32_t kUnclaimed = 0x401001;  // inside a routine: never a translation's start
    std::uint64_t offers = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const bool taken = native_bulk_event_invoke(*context, kUnclaimed, 0, stack);
        benchmark::DoNotOptimize(taken);
        ++offers;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_offer"] = offers != 0 ? ns / static_cast<double>(offers) : 0.0;
}
BENCHMARK(BM_RaceEndUnclaimedBulkOffer);

}  // namespace
