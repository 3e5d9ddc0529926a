// The network game option screen's frame (control, then display, under
// actions that step the course, car and entry rows) through the bulk set's
// copies against the network set's, each on the same translated fixture
// with the same answers for the routines outside both sets (argument 0
// network, 1 bulk).
// BM_TranslatedNetOptionsFrame/<set>: us_per_frame and frame_share_60hz.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "support/net_options_rig.h"

namespace {
namespace VLR_UNITY_ID {

using velora::test_support::NetOptionsRig;

void BM_TranslatedNetOptionsFrame(benchmark::State& state) {
    NetOptionsRig rig(state.range(0) == 0 ? NetOptionsRig::Set::network : NetOptionsRig::Set::bulk);
    std::uint8_t record[40] = {};
    for (std::uint32_t i = 16; i < 20; ++i) record[i] = 0xFF;
    rig.record(record, sizeof record);
    rig.open();
    constexpr std::uint32_t kActions[] = {5, 4, 5, 4, 5, 4, 3, 2, 3, 2, 12, 2};
    std::uint32_t frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        rig.f.calls.clear();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.frame(kActions[frame++ % std::size(kActions)]));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double us = seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = us;
    state.counters["frame_share_60hz"] = us / 16666.7;
}
BENCHMARK(BM_TranslatedNetOptionsFrame)->Arg(0)->Arg(1);

}  // namespace VLR_UNITY_ID
}  // namespace
