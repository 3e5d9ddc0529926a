// Traffic driving on the traffic course: one tick of the ordinary car's speed
// (0x472450) and the lateral step (0x47E110, with the lane decision, the
// safety test and the sidestep rule) for the 23 traffic cars, driving in a
// column over three lanes with the player among them. Every other car stands
// more than a lane width off its lane's line and the first of the others
// wishes for a less busy lane, so the decision runs its safety test and
// starts changes; each tick begins from the same lanes. Reported: the time per tick
// (microseconds), us_per_car, changes_per_tick (lane changes started) and
// tick_share_60hz (the tick's part of a 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>

#include "support/traffic_drive.h"

namespace {

using velora::test_support::DriveCourse;
using u32 = std::uint32_t;

struct Column : DriveCourse {
    Column() {
        for (u32 k = 0; k < 6; ++k) {
            memory.putf(0x5B3E08 + 20 * k + 4, 0.25f);
            memory.putf(0x5B3E08 + 20 * k + 8, 0.5f);
            memory.putf(0x5B3E08 + 20 * k + 12, 1.0f);
            memory.putf(0x5B3E08 + 20 * k + 16, 2.0f);
        }
        speed_word(2, 2);
        speed_word(3, 2);
        speed_word(4, 30);
        speed_word(6, 10);
        speed_word(8, 12);
        speed_word(10, 4);
        for (u32 t = 0; t < 7; ++t) {
            speed_word(14 + 2 * t, 40);
            speed_word(28 + 2 * t, 60);
            speed_word(42 + 2 * t, 1);
            speed_word(56 + 2 * t, 2);
        }
        memory.put32(kPlayer + 52, 1000);
        memory.putf(0x5A29EC, 1000.0f);       // no car near: a free lane is free
        memory.put16(0x800D2C + 10, 50);      // lane 5 busy: the wish is one lane down
        // Cars every 6 units along the road, lanes 1, 2 and 3 in turn, every
        // other one off its lane's line; the player sits in the middle.
        u32 order[24];
        for (u32 k = 0; k < 24; ++k) order[k] = k == 12 ? kPlayer : car(k < 12 ? k : k - 1);
        for (u32 k = 0; k < 24; ++k) {
            const u32 w = order[k];
            const std::int8_t lane = static_cast<std::int8_t>(1 + k % 3);
            place(w, lane, kW * lane + (k % 2 != 0 ? 2.25f : 0.25f), 6.0f * static_cast<float>(k),
                  8.0f + static_cast<float>(k % 5));
            memory.put32(w + 804, k % 4 == 0 ? 0 : 3);
            memory.put32(w + 788, k + 1 < 24 ? order[k + 1] : 0);
            memory.put32(w + 792, k > 0 ? order[k - 1] : 0);
        }
        for (u32 a = 0; a < 24; ++a)
            for (u32 b = 0; b < 24; ++b) table(order[a], order[b], 6.0f * std::fabs(float(int(a) - int(b))) + 0.5f);
    }
};

void BM_TrafficDriveTick(benchmark::State& state) {
    Column c;
    const auto tick = [&] {
        c.calls.clear();
        c.memory.put32(0x804350, 1000);
        for (u32 i = 0; i < 23; ++i) {
            const u32 w = DriveCourse::car(i);
            const u32 k = i < 12 ? i : i + 1;
            c.memory.put8(w + 102, static_cast<std::uint8_t>(1 + k % 3));
            c.memory.put32(w + 3164, 0);
            c.memory.put32(w + 2836, 0);
            c.memory.putf(w + 2824, 0.0f);
            c.memory.putf(w + 452, 8.0f + static_cast<float>(k % 5));
        }
        for (u32 i = 0; i < 23; ++i) {
            const u32 w = DriveCourse::car(i);
            c.t.traffic_472450(w, DriveCourse::kSection, DriveCourse::kSpeed);
            c.t.lanes_47e110(w, DriveCourse::kSection, DriveCourse::kSpeed);
        }
    };
    tick();
    double starts = 0;
    for (u32 i = 0; i < 23; ++i) starts += (c.memory.u32(DriveCourse::car(i) + 3164) & 0x600u) != 0 ? 1 : 0;
    state.counters["changes_per_tick"] = starts;
    std::uint64_t ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        tick();
        benchmark::DoNotOptimize(c.memory.u32(DriveCourse::car(0) + 452));
        ++ticks;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per_tick = ticks != 0 ? us / static_cast<double>(ticks) : 0.0;
    state.counters["us_per_car"] = per_tick / 23.0;
    state.counters["tick_share_60hz"] = per_tick / (1.0e6 / 60.0);
}
BENCHMARK(BM_TrafficDriveTick)->Unit(benchmark::kMicrosecond);

}  // namespace
