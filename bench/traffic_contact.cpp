// One tick of the traffic's per-car passes on the traffic course with its 24
// cars: the contact pass 0x4F9450 (three touching pairs, one of them with
// the player's car, and a leaning car; each tick starts from the same
// positions), the culling and detail levels 0x479500 (eight cars in view,
// over the budget), the pass counting 0x4791B0 over the 23 other cars and
// the run length ahead 0x479580 (50 positions). Reported per routine: the
// time per tick (microseconds) and tick_share_60hz (its part of a 16.67 ms
// frame); the contact pass also reports contacts_per_tick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "support/traffic_contact.h"

namespace {

using velora::test_support::ContactCourse;
using u32 = std::uint32_t;

constexpr u32 kCamera = 0x7F9800;

struct Tick : ContactCourse {
    struct Start {
        u32 work;
        float px, pz, x, z;
    };
    std::vector<Start> starts;

    static u32 work(u32 k) { return k == 0 ? kPlayer : car(k - 1); }

    Tick() {
        memory.put32(0x78026C, 16);
        memory.put32(kPlayer + 4, 1);
        for (u32 k = 0; k < 24; ++k) {
            const u32 w = work(k);
            memory.put32(w + 3540, 410);
            memory.put32(w + 2792, 410);
            memory.put32(w + 3168, 410);
        }
        // Three touching pairs and a leaning car.
        starts = {{work(0), 4.0f, 0.0f, 4.0f, 0.0f},       {work(1), 4.0f, 4.5f, 4.2f, 3.5f},
                  {work(6), 4.0f, 60.0f, 4.0f, 60.0f},     {work(7), 5.5f, 64.0f, 4.5f, 63.0f},
                  {work(14), 4.0f, 140.0f, 4.0f, 140.0f},  {work(15), 6.5f, 140.5f, 5.5f, 140.5f}};
        for (u32 k = 0; k < 24; ++k) {
            bool placed = false;
            for (const Start& s : starts) placed = placed || s.work == work(k);
            if (!placed) starts.push_back({work(k), 4.0f, 10.0f * k, 4.0f, 10.0f * k});
        }
        velocity(work(1), 0.0f, 0.0f, -6.0f);
        velocity(work(7), -3.0f, 0.0f, -3.0f);
        memory.putf(work(10) + 3364, 2.0f);

        // The camera looks down -z from z 100: the cars at z 20..90 are in
        // view; model 0 costs 500 at level 0 against a budget of 3,000.
        memory.put32(0x79F574, kCamera);
        matrix(kCamera + 320, 0.0f, 0.0f, -100.0f);
        memory.putf(kCamera + 180, 100.0f);
        memory.putf(kCamera + 188, 1.0f);
        memory.putf(kCamera + 192, 1000.0f);
        const struct {
            u32 at;
            float v;
        } constants[] = {{0x5DA2D4, -320.0f}, {0x6281C8, 320.0f}, {0x5C6FC8, -240.0f}, {0x6281CC, 240.0f},
                         {0x5B4350, 1e6f},    {0x628138, 100.0f}, {0x5B4354, 1000.0f}, {0x5B4358, 2000.0f},
                         {0x5B435C, 3000.0f}, {0x5B4360, 4000.0f}};
        for (const auto& k : constants) memory.putf(k.at, k.v);
        for (u32 level = 0; level < 5; ++level)
            memory.put16(0x650530 + 4 * level, static_cast<std::uint16_t>(500 - 100 * level));
        answer(0x44C520, static_cast<u32>(-14000));
        answers[0x43E6C0] = [this](const velora::platform::PcRaceCall& call) {
            memory.putf(call.args[0] + 84, 20.0f);
            return 1u;
        };
        memory.put32(0x680AD8, 24);
        for (u32 k = 0; k < 24; ++k) {
            const u32 w = work(k);
            for (u32 at : {92u, 388u}) memory.put32(w + at, 0);
            memory.put32(w + 400, piece);
            memory.put16(w + 396, memory.u16(w + 100));
        }
        reset();
    }

    void reset() {
        calls.clear();
        for (const Start& s : starts) at(s.work, s.px, s.pz, s.x, s.z);
    }
};

void report(benchmark::State& state, std::uint64_t ticks, double us) {
    const double per_tick = ticks != 0 ? us / static_cast<double>(ticks) : 0.0;
    state.counters["us_per_tick"] = per_tick;
    state.counters["tick_share_60hz"] = per_tick / (1.0e6 / 60.0);
}

template <class Body>
void run(benchmark::State& state, Tick& c, Body&& body) {
    std::uint64_t ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::DoNotOptimize(c.memory.u32(Tick::work(1) + 20));
        ++ticks;
    }
    report(state, ticks, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
}

void BM_TrafficContactPass(benchmark::State& state) {
    Tick c;
    c.t.collide_4f9450();
    double contacts = 0;
    for (u32 k = 0; k < 24; ++k) contacts += (c.memory.u32(Tick::work(k) + 4) & 0x100000u) != 0 ? 1 : 0;
    state.counters["contacts_per_tick"] = contacts;
    run(state, c, [&] {
        c.reset();
        c.t.collide_4f9450();
    });
}
BENCHMARK(BM_TrafficContactPass)->Unit(benchmark::kMicrosecond);

void BM_TrafficCullingAndDetail(benchmark::State& state) {
    Tick c;
    run(state, c, [&] {
        c.calls.clear();
        c.t.lod_479500();
    });
}
BENCHMARK(BM_TrafficCullingAndDetail)->Unit(benchmark::kMicrosecond);

void BM_TrafficPassCounting(benchmark::State& state) {
    Tick c;
    run(state, c, [&] {
        c.calls.clear();
        c.t.pass_4791b0();
    });
}
BENCHMARK(BM_TrafficPassCounting)->Unit(benchmark::kMicrosecond);

void BM_TrafficRunLength(benchmark::State& state) {
    Tick c;
    run(state, c, [&] {
        c.calls.clear();
        c.t.gap_479580();
    });
}
BENCHMARK(BM_TrafficRunLength)->Unit(benchmark::kMicrosecond);

}  // namespace
