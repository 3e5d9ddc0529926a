// Cost of the frame profiling on the hot paths: a profile scope in a race
// frame with live mode on (the hitch table is fixed, so no allocation after
// the first sight of a key), and a performance zone outside counted frames.
#include "app/profile.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velora::runtime;

void BM_ProfileScopeLiveRaceFrame(benchmark::State& state) {
    frame_profile_live() = true;
    frame_profile().frame_start(true, 16);
    const std::uint64_t keys[] = {routine_zone_key(true, 0x4AE5F0), routine_zone_key(false, 0x4B00D0),
                                  event_zone_key(true, 36, 0x49E4A0), host_zone_key(kHostZoneAudioMix)};
    std::size_t i = 0;
    for (auto _ : state) {
        ProfileScope scope(keys[i++ & 3]);
        benchmark::DoNotOptimize(&scope);
    }
    frame_profile_live() = false;
}
BENCHMARK(BM_ProfileScopeLiveRaceFrame);

void BM_PerfZoneOutsideCountedFrames(benchmark::State& state) {
    static velora::platform::PcPerfZone zone("bench zone");
    pc_perf_enabled() = false;
    for (auto _ : state) {
        velora::platform::PcPerfScope scope(zone);
        benchmark::DoNotOptimize(&scope);
    }
}
BENCHMARK(BM_PerfZoneOutsideCountedFrames);

void BM_FrameStartWithWindow(benchmark::State& state) {
    for (auto _ : state) frame_profile().frame_start(true, 16);
}
BENCHMARK(BM_FrameStartWithWindow);

}  // namespace
