// The traffic module's per-run costs. BM_TrafficEntryRun: one entry run of a
// routine that does nothing (map rebuild, racer block fill, copy-back),
// reported as us_per_run, allocations_per_rebuild (operator new calls of
// 1,000 runs after a warm-up run) and tick_share_60hz (24 runs, one
// tick's worth, as a share of a 16.67 ms frame). BM_TrafficRouterCall: a
// router call answered inline (0x440B80) and one passed to the bulk set
// (0x523170, which stores one word), as ns_per_call.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "traffic/traffic_rig.h"

namespace {

std::atomic<std::uint64_t> g_news{0};

}  // namespace

// The replacement pair below allocates with malloc and frees with free; the
// compiler's new/delete pairing check cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// The no-throw form too, so that what it gives is freed by the delete
// above and not by another allocator's.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// The count of the replacement above, for the other benchmarks of this
// executable (there is one operator new per program).
std::uint64_t vlr_bench_allocations() { return g_news.load(); }

namespace {

using namespace velora::platform;

void BM_TrafficEntryRun(benchmark::State& state) {
    velora::test_support::TrafficRig rig;
    TrafficLatch latch;
    auto once = [&] {
        return traffic_module::run_in_frame(rig.context, rig.traffic, rig.stack, latch, 0x47EC00, rig.run, nullptr,
                                            [] {}, [](PcRaceContext&) {});
    };
    if (!once()) state.SkipWithError(latch.text.c_str());
    // Allocations of 1,000 runs after the warm-up, counted outside the
    // timed loop.
    const std::uint64_t news = g_news.load();
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(once());
    state.counters["allocations_per_rebuild"] = static_cast<double>(g_news.load() - news) / 1000.0;
    std::uint64_t runs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(once());
        ++runs;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per = runs != 0 ? us / static_cast<double>(runs) : 0.0;
    state.counters["us_per_run"] = per;
    state.counters["tick_share_60hz"] = 24.0 * per / (1e6 / 60.0);
}
BENCHMARK(BM_TrafficEntryRun);



void BM_TrafficRouterCall(benchmark::State& state) {
    velora::test_support::TrafficRig rig;
    rig.block(0x85DE8C, 4);
    const bool bulk = state.range(0) != 0;
    const std::uint32_t address = bulk ? 0x523170 : 0x440B80;
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.call(address, {0x401000}));
        ++calls;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_call"] = calls != 0 ? ns / static_cast<double>(calls) : 0.0;
    state.SetLabel(bulk ? "bulk set 0x523170" : "inline 0x440B80");
}
BENCHMARK(BM_TrafficRouterCall)->Arg(0)->Arg(1);

}  // namespace
