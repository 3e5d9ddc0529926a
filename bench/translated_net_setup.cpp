// The network race settings screen's frame (control, then display, under a
// down-and-right input) through the bulk set's copies against the network
// set's, each on the same translated fixture with the same answers for the
// routines outside both sets (argument 0 network, 1 bulk).
// BM_TranslatedNetSetupFrame/<set>: us_per_frame and frame_share_60hz.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "support/net_setup_rig.h"

namespace {
namespace VLR_UNITY_ID {

using velora::test_support::NetSetupRig;

void BM_TranslatedNetSetupFrame(benchmark::State& state) {
    NetSetupRig rig(state.range(0) == 0 ? NetSetupRig::Set::network : NetSetupRig::Set::bulk);
    rig.open(12, 1);
    constexpr std::uint32_t kCodes[] = {4, 5, 4, 3, 2, 12};
    std::uint32_t frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        rig.f.calls.clear();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.frame(kCodes[frame++ % std::size(kCodes)]));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double us = seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = us;
    state.counters["frame_share_60hz"] = us / 16666.7;
}
BENCHMARK(BM_TranslatedNetSetupFrame)->Arg(0)->Arg(1);

}  // namespace VLR_UNITY_ID
}  // namespace
