// The per-frame crash advance of a crashing car (six Hermite channels of
// eight keys sampled each frame) and the wall impact angle. The counter
// "share_8_cars_60hz" is the fraction of a 60 Hz frame that eight cars'
// calls take: 8 t / 16.67 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "vehicle/crash_keys.h"
#include "vehicle/wall_response.h"

namespace {

using namespace velora::driving;

void share(benchmark::State& state) {
    state.counters["share_8_cars_60hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.0166667 / 8.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CrashAdvanceFrame(benchmark::State& state) {
    std::array<float, 32> keys{};
    for (int i = 0; i < 8; ++i) {
        keys[i * 4] = 0.3f * static_cast<float>(i);
        keys[i * 4 + 1] = static_cast<float>(i % 3);
        keys[i * 4 + 2] = 0.5f;
        keys[i * 4 + 3] = -0.5f;
    }
    std::array<std::uint8_t, 160> durations{};
    std::array<std::uint8_t, 240> recoveries{};
    PcCrashTables tables{Bytes(durations.data(), 160), Bytes(recoveries.data(), 240), {}};
    tables.poses.resize(1);
    tables.poses[0].fill(PcCrashChannel{8, Bytes(keys.data(), sizeof keys)});
    std::vector<std::uint8_t> car(kCrashAdvanceCarBytes, 0);
    const Bytes c(car.data(), car.size());
    c.putf(724, 1.0f);
    c.put32(752, 3u | 1u << 7);
    for (auto _ : state) {
        c.putf(712, 1.0f);
        c.putf(720, 0.9f);
        pc_advance_crash_state(c, tables);
        benchmark::DoNotOptimize(car.data());
    }
    share(state);
}
BENCHMARK(BM_CrashAdvanceFrame);

void BM_WallImpactAngle(benchmark::State& state) {
    std::array<std::uint8_t, 256> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    CourseVec3 v{12.0f, 0.5f, 30.0f};
    const CourseVec3 d{0.6f, 0.0f, -0.8f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(calc_wall_impact_angle(v, d, stack, 0));
    }
    share(state);
}
BENCHMARK(BM_WallImpactAngle);

}  // namespace
