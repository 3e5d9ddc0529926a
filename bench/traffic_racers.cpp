// A rival racer's lane choice (0x47AD30) and target speed (0x47A7C0) on the
// traffic course: eight racers in one column over the lanes, each walking
// the cars around it, once per tick as in a race. Reported: the time per
// tick, us_per_racer and tick_share_60hz (the tick's part of a 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "support/traffic_drive.h"

namespace {

using velora::test_support::DriveCourse;
using u32 = std::uint32_t;

// Vehicle record shared by all eight racers: each car's word at +692 is set to this address. The
// 0x3000 bytes mapped there must reach past offset 9272, which the set-up writes.
constexpr u32 kRacers = 8, kVehicle = 0x690000;

void BM_RacerLanesAndSpeedTick(benchmark::State& state) {
    DriveCourse c;
    c.block(kVehicle, 0x3000);
    c.countdown = 2000;
    c.answer(0x450380, 7);
    c.memory.putf(0x5B4444, 10.0f);
    c.memory.putf(0x5B4438, 1.0f);
    c.memory.putf(0x628244, 1.0f);
    c.memory.putf(0x628178, 50.0f);
    c.memory.putf(kVehicle + 9272, 1.0f);
    c.memory.putf(0x5A460C, 1.0f);
    c.memory.putf(0x5B4448, 1.0f);
    c.memory.putf(0x5B444C, 1000.0f);
    c.memory.put32(0x80FB00, 0x80F000);
    c.speed_word(28, 40);
    u32 previous = 0;
    for (u32 i = 0; i < kRacers; ++i) {
        const u32 car = DriveCourse::car(i);
        // Lanes run 0 to 5 and then wrap, so cars 6 and 7 take lanes 0 and 1 again. Car 7 stands
        // at 2.0 across and 35.0 along, with a speed value of 17.0.
        const auto lane = static_cast<std::int8_t>(i % 6);
        c.place(car, lane, 2.0f * lane, 5.0f * static_cast<float>(i), 10.0f + static_cast<float>(i));
        c.memory.put8(car + 3122, static_cast<std::uint8_t>(lane));
        // The mirror of the car's lane, still within 0 to 5: a car in lane 1 gets 4 here.
        c.memory.put8(car + 3120, static_cast<std::uint8_t>(5 - lane));
        c.memory.put32(car + 4, 0x20);
        c.memory.put32(car + 12, 0x20000);
        c.memory.put32(car + 692, kVehicle);
        c.memory.putf(car + 2936, 1.0f);
        c.memory.putf(car + 3008, 1.0f);
        c.memory.putf(car + 2940, 1.0f);
        c.memory.putf(car + 2944, 300.0f);
        c.memory.putf(car + 2960, 300.0f);
        c.memory.putf(car + 2996, 30.0f);
        c.memory.putf(car + 2900, 30.0f);
        // Links the column both ways, +792 to the car before and +788 to the car after. The first
        // car has no predecessor and gets 0, and nothing is written through it.
        c.memory.put32(car + 792, previous);
        if (previous != 0) c.memory.put32(previous + 788, car);
        // The indices are unsigned, so the larger comes first to keep the difference from
        // wrapping: i = 5 and j = 2 give 3, hence 15.0. A car paired with itself gets 0.
        for (u32 j = 0; j < kRacers; ++j) c.table(car, DriveCourse::car(j), 5.0f * static_cast<float>(j > i ? j - i : i - j));
        previous = car;
    }
    const auto run = [&] {
        c.calls.clear();
        for (u32 i = 0; i < kRacers; ++i) {
            const u32 car = DriveCourse::car(i);
            // The lane byte goes back to its starting value before the lane choice runs, so a
            // change made in one tick does not move the next tick's start. Other fields the two
            // routines write carry over.
            c.memory.put8(car + 102, static_cast<std::uint8_t>(i % 6));
            c.t.racer_lanes_47ad30(car);
            c.t.racer_47a7c0(car, DriveCourse::kSpeed);
        }
    };
    // One untimed tick, so that first-use costs fall before the clock starts.
    run();
    std::uint64_t ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(c.memory.u32(DriveCourse::car(0) + 4316));
        ++ticks;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per_tick = ticks != 0 ? us / static_cast<double>(ticks) : 0.0;
    // A tick of 8 microseconds would give 1 per racer here and a share of about 0.0005 below.
    state.counters["us_per_racer"] = per_tick / kRacers;
    state.counters["tick_share_60hz"] = per_tick / (1.0e6 / 60.0);
}
BENCHMARK(BM_RacerLanesAndSpeedTick)->Unit(benchmark::kMicrosecond);

}  // namespace
