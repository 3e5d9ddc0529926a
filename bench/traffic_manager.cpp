// The traffic's whole tick on the traffic course at the full car count: the
// manager's control 0x47EC00 (rankings, the traffic step with its contact
// pass and pair table, pass counting, culling, run length, the live list)
// and the 23 cars' control callbacks 0x47E780, each through its entry; and a
// LAN tick: seven network cars' control 0x4A60D0 fed from their histories
// and the network contact pass 0x4F9EA0. Each tick starts from the same
// guest state (restored outside the timing). Reported: us_per_tick and
// tick_share_60hz (its part of a 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/synthetic_image.h"
#include "support/traffic_context_race.h"
#include "support/traffic_lan.h"
#include "support/traffic_race.h"
#include "traffic/traffic_wrappers.h"

namespace {

using u32 = std::uint32_t;

template <class Fixture>
struct Saved {
    std::vector<std::vector<std::uint8_t>> blocks;
    explicit Saved(const Fixture& f) {
        for (const auto& b : f.blocks) blocks.push_back(b);
    }
    void restore(Fixture& f) const {
        std::size_t i = 0;
        for (auto& b : f.blocks) b = blocks[i++];
    }
};

template <class Fixture, class Body>
void run(benchmark::State& state, Fixture& f, Body&& body) {
    const Saved<Fixture> saved(f);
    double us = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        saved.restore(f);
        f.calls.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        body();
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
    }
    const double per_tick = ticks != 0 ? us / static_cast<double>(ticks) : 0.0;
    state.counters["us_per_tick"] = per_tick;
    state.counters["tick_share_60hz"] = per_tick / (1.0e6 / 60.0);
}

void BM_TrafficWholeTick(benchmark::State& state) {
    velora::test_support::TrafficRace r;
    run(state, r, [&] { r.tick(); });
}
BENCHMARK(BM_TrafficWholeTick)->Unit(benchmark::kMicrosecond);

// The same first tick on a runtime context through the entries: the hook's
// control 0x47EC00, then the event pass with each car's control through the
// car callback (each run rebuilding the traffic's map). Every tick starts
// from a fresh set-up, made outside the timing.
void BM_TrafficContextTick(benchmark::State& state) {
    double us = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto r = std::make_unique<velora::test_support::TrafficContextRace>();
        {
            velora::test_support::TrafficRace source;
            if (!r->load(source)) state.SkipWithError(r->error.c_str());
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        r->tick();
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
    }
    const double per_tick = ticks != 0 ? us / static_cast<double>(ticks) : 0.0;
    state.counters["us_per_tick"] = per_tick;
    state.counters["tick_share_60hz"] = per_tick / (1.0e6 / 60.0);
}
BENCHMARK(BM_TrafficContextTick)->Unit(benchmark::kMicrosecond)->Iterations(40);

void BM_TrafficLanTick(benchmark::State& state) {
    std::string error;
    if (!velora::test_support::ensure_default_synthetic_image(&error))
        state.SkipWithError(error.c_str());
    velora::test_support::LanCars l(7);
    run(state, l, [&] { l.tick(); });
}
BENCHMARK(BM_TrafficLanTick)->Unit(benchmark::kMicrosecond);

}  // namespace
