// Traffic car control (0x47E780) on the traffic course: one tick of the 23
// traffic cars' callbacks, a column over three lanes, each car's turn every
// fourth tick as in a race. The ground query and the game's bookkeeping
// routines answer from the fixture, so the figure is the control, the AI
// step with the speed and lateral steps, the movement, the body and the
// matrices. Each tick starts the cars where they were set up. Reported: the time per tick,
// us_per_car and tick_share_60hz (the tick's part of a 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "support/traffic_cars.h"

namespace {

using velora::test_support::Cars;
using velora::test_support::DriveCourse;
using u32 = std::uint32_t;

void BM_TrafficCarControlTick(benchmark::State& state) {
    Cars c;
    u32 tick = 0;
    const auto run = [&] {
        c.calls.clear();
        c.memory.put32(0x802E08, tick++);
        for (u32 i = 0; i < 23; ++i) c.start(i);
        for (u32 i = 0; i < 23; ++i) velora::platform::traffic_car_control_47e780(c.race, DriveCourse::car(i));
    };
    run();
    std::uint64_t ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(c.memory.u32(DriveCourse::car(0) + 72));
        ++ticks;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per_tick = ticks != 0 ? us / static_cast<double>(ticks) : 0.0;
    state.counters["us_per_car"] = per_tick / 23.0;
    state.counters["tick_share_60hz"] = per_tick / (1.0e6 / 60.0);
}
BENCHMARK(BM_TrafficCarControlTick)->Unit(benchmark::kMicrosecond);

}  // namespace
