// The network module's per-call costs. BM_LanInlineRow: a row answered in
// the dispatch (0x48B140) through native_network_invoke, as ns_per_call,
// allocations_per_call (operator new calls of 1,000 calls after a warm-up)
// and index_builds_per_call (lookup table builds of the same calls).
// BM_LanNestedCall: a native rewrite's call by address that the dispatch
// forwards to another row (0x4541F0 to 0x4F5270), as ns_per_call.
// BM_LanIdleTick: the tick without a session, as us_per_tick and
// tick_share_60hz (a share of a 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

std::uint64_t vlr_bench_allocations();  // bench/traffic_runs.cpp

namespace {

using namespace velora::platform;

void BM_LanInlineRow(benchmark::State& state) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    PcRaceMemory& m = lan::state(c).memory;
    std::uint32_t out = 0;
    auto once = [&] { return native_network_invoke(c, 0x48B140, 0, nullptr, 0, out); };
    if (once() == 0) state.SkipWithError(native_network_stats().last_fault.c_str());
    const std::uint64_t news = vlr_bench_allocations();
    const std::size_t slot = m.next_slot();
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(once());
    state.counters["allocations_per_call"] = static_cast<double>(vlr_bench_allocations() - news) / 1000.0;
    state.counters["index_builds_per_call"] =
        static_cast<double>((m.next_slot() + PcRaceMemory::kSlots - slot) % PcRaceMemory::kSlots) / 1000.0;
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(once());
        ++calls;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_call"] = calls != 0 ? ns / static_cast<double>(calls) : 0.0;
}
BENCHMARK(BM_LanInlineRow);

void BM_LanNestedCall(benchmark::State& state) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    lan::State& s = lan::state(c);
    lan::map_state(c, s);
    lan::N n(c, s);
    const std::vector<std::uint32_t> args = {1, 2};
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(n.call_list(0x4541F0, args, 0x700000));
        ++calls;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_call"] = calls != 0 ? ns / static_cast<double>(calls) : 0.0;
}
BENCHMARK(BM_LanNestedCall);

void BM_LanIdleTick(benchmark::State& state) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    std::uint64_t ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(native_network_tick_454670(c));
        ++ticks;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per = ticks != 0 ? us / static_cast<double>(ticks) : 0.0;
    state.counters["us_per_tick"] = per;
    state.counters["tick_share_60hz"] = per / (1e6 / 60.0);
}
BENCHMARK(BM_LanIdleTick);

}  // namespace
