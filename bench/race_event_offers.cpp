// An event routine that no module claims, offered to the mission events and
// then to the car events (with the system's claim order of robots, race
// variants, ghost, traffic and course-object cars and race effects) as the
// host offers every unclaimed event routine each tick. Reported as
// ns_per_offer (wall time of both offers).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "bridge/pc_matrix_stack.h"
#include "race/race_car_events.h"
#include "race/race_mission_events.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;

void BM_UnclaimedEventOffer(benchmark::State& state) {
    auto context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    const PcEnvironmentRunner runner = [](velora::driving::Bytes, velora::driving::Bytes, const PcEnvironmentStep&) {};
    constexpr std::uint32_t kUnclaimed = 0x4A0000;
    std::uint64_t offers = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bool claimed = native_mission_event_invoke(*context, kUnclaimed);
        claimed = claimed || native_car_event_invoke(*context, kUnclaimed, runner, stack);
        benchmark::DoNotOptimize(claimed);
        ++offers;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_offer"] = offers != 0 ? ns / static_cast<double>(offers) : 0.0;
}
BENCHMARK(BM_UnclaimedEventOffer);

}  // namespace
