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

#include "support/traffic_drive.h"
#include "traffic/traffic_wrappers.h"

namespace {

using velora::test_support::DriveCourse;
using u32 = std::uint32_t;

struct Cars : DriveCourse {
    Cars() {
        block(0x650000, 0x1000);
        block(0x680000, 0x1000);
        memory.put32(0x650500, 0x650800);
        memory.put32(0x650800, 0x650900);
        memory.put32(0x650904, 0x650940);  // a rear section: the hitch runs too
        memory.put32(0x650504, 1);
        memory.putf(0x650508, 2.0f);
        memory.putf(0x5A460C, 100.0f);
        for (u32 k = 0; k < 6; ++k) {
            memory.putf(0x5B3E08 + 20 * k, 1.0f);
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
        for (u32 t = 0; t < 7; ++t) {
            speed_word(14 + 2 * t, 40);
            speed_word(28 + 2 * t, 60);
        }
        memory.put32(kPlayer + 52, 1000);
        memory.put8(kPlayer + 102, 0xFF);
        for (u32 x86 : {0x4A4010u, 0x4A25F0u, 0x4A2400u, 0x4A2650u, 0x4A2910u, 0x4A2130u, 0x4A2EE0u, 0x4A45F0u,
                        0x4B00D0u, 0x440BD0u, 0x450680u, 0x483E90u})
            answer(x86, 0);
        answer(0x43D440, 0);
        answer(0x4A3F80, 0);
        answer(0x5041B0, 0);
        answer(0x43E570, 0);  // no course sample: the radius stays
        memory.putf(0x628324, 1.0f);  // cars tilt rather than settle
        memory.put32(0x780228, 0x781000);
        for (u32 i = 0; i < 64; ++i) memory.put16(0x781000 + 2 * i, static_cast<std::uint16_t>(20 + i));
        answers[0x43EB60] = [this](const velora::platform::PcRaceCall& k) {
            if (k.args[0] == 0x100) {
                memory.put32(k.args[2], 4);
                memory.put32(k.args[4], 0);
            }
            return 0u;
        };
        answer(0x4EFB90, kSection);
        answer(0x4F0030, kSpeed);
        for (u32 i = 0; i < 23; ++i) {
            const u32 w = car(i);
            velora::platform::traffic_car_init(race, 0x4704A0, w);
            const std::int8_t lane = static_cast<std::int8_t>(1 + i % 3);
            place(w, lane, kW * lane + 0.25f, 6.0f * static_cast<float>(i + 1), 8.0f + static_cast<float>(i % 5));
            memory.put32(w + 804, i % 4 == 0 ? 0 : 3);
            memory.put32(w + 788, i + 1 < 23 ? car(i + 1) : 0);
            memory.put32(w + 792, i > 0 ? car(i - 1) : 0);
            memory.putf(w + 3192, -12.0f);
            memory.put32(w + 800, 2);
        }
    }
};

void BM_TrafficCarControlTick(benchmark::State& state) {
    Cars c;
    u32 tick = 0;
    const auto run = [&] {
        c.calls.clear();
        c.memory.put32(0x802E08, tick++);
        for (u32 i = 0; i < 23; ++i) {
            const u32 w = DriveCourse::car(i);
            c.place(w, static_cast<std::int8_t>(1 + i % 3), DriveCourse::kW * static_cast<float>(1 + i % 3) + 0.25f,
                    6.0f * static_cast<float>(i + 1), 8.0f + static_cast<float>(i % 5));
            c.memory.put32(w + 8, 0);
        }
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
