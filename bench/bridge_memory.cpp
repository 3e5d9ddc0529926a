// Guest memory map lookups: the hot span (the common case of
// translated code), the warm span (two alternating spans), a bisection
// over a large table, and the pending scan of mappings added since a build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bridge/pc_race_memory.h"

using velora::platform::PcRaceMemory;

namespace {

// A map of `count` disjoint 256-byte mappings at 4 KiB steps.
struct Layout {
    std::vector<std::uint8_t> store;
    PcRaceMemory memory;
    explicit Layout(std::size_t count) : store(count * 256) {
        for (std::size_t i = 0; i < count; ++i)
            memory.map(0x400000 + static_cast<std::uint32_t>(i) * 0x1000, store.data() + i * 256, 256);
        memory.build();
    }
    static std::uint32_t address(std::size_t index, std::uint32_t offset) {
        return 0x400000 + static_cast<std::uint32_t>(index) * 0x1000 + offset;
    }
};

void BM_MemoryHot(benchmark::State& state) {
    Layout l(static_cast<std::size_t>(state.range(0)));
    std::uint32_t offset = 0;
    const std::uint32_t base = Layout::address(3, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.memory.at(base + offset, 4, false));
        offset = (offset + 4) & 0xFC;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryHot)->Arg(16)->Arg(1024);

void BM_MemoryWarm(benchmark::State& state) {
    Layout l(static_cast<std::size_t>(state.range(0)));
    const std::uint32_t a = Layout::address(1, 0x10), b = Layout::address(7, 0x20);
    l.memory.u32(a);
    l.memory.u32(b);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.memory.at(flip ? a : b, 4, false));
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryWarm)->Arg(16)->Arg(1024);

void BM_MemoryBisection(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Layout l(count);
    std::mt19937 rng(7);
    std::vector<std::uint32_t> addresses(4096);
    for (auto& a : addresses) a = Layout::address(rng() % count, (rng() % 63) * 4);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.memory.at(addresses[i], 4, false));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryBisection)->Arg(16)->Arg(256)->Arg(4096);

// Accesses to one of eight mappings added after the build (the bridge's
// guest stack and call mappings), found by the newest-first pending scan.
void BM_MemoryPending(benchmark::State& state) {
    Layout l(256);
    std::vector<std::uint8_t> extra(8 * 64);
    for (std::uint32_t i = 0; i < 8; ++i) l.memory.map(0xFF00000 + i * 0x100, extra.data() + i * 64, 64);
    std::uint32_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.memory.at(0xFF00000 + (k & 7) * 0x100, 4, true));
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryPending);

// A runner's per-call pattern: nine additions, a lookup (reselecting a
// cached table), truncation and a lookup of the base layout.
void BM_MemoryCachedRebuild(benchmark::State& state) {
    Layout l(256);
    std::vector<std::uint8_t> extra(9 * 64);
    const std::size_t n0 = l.memory.count();
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < 9; ++i) l.memory.map(0xFF00000 + i * 0x100, extra.data() + i * 64, 64);
        benchmark::DoNotOptimize(l.memory.at(0xFF00000, 4, true));
        l.memory.truncate(n0);
        benchmark::DoNotOptimize(l.memory.at(Layout::address(5, 0), 4, false));
    }
}
BENCHMARK(BM_MemoryCachedRebuild);

}  // namespace
