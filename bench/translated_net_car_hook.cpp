// The network car hook of the player-car routines over 24 cars none of
// which the network drives, through the bulk set (0x45ABC0, one call per
// car), against the same flag test read natively from guest memory (the
// hook has no native row: the player-car routines run only in the set).
// Each reports ns_per_frame (24 cars).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace net_car_hook_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kFlags = 0x7DD41C, kRecord = 2140, kWork = 0x0C000000, kWorkSize = 0x400, kCars = 24;
constexpr u32 kFlagsBase = 0x7DD000, kFlagsBytes = 0xD000;

struct Cars {
    PcRaceMemory memory;
    std::vector<std::uint8_t> flags = std::vector<std::uint8_t>(kFlagsBytes), work = std::vector<std::uint8_t>(kCars * kWorkSize),
                              stack = std::vector<std::uint8_t>(kGuestStackSize);
    Cars() {
        memory.map(kFlagsBase, flags.data(), flags.size());
        memory.map(kWork, work.data(), work.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        for (u32 i = 0; i < kCars; ++i) {
            memory.put32(kWork + kWorkSize * i, i);
            memory.put8(kFlags + kRecord * i, 0xFE);  // every bit but the network's
        }
    }
};

template <class F>
void timed(benchmark::State& state, F&& once) {
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        once();
        ++frames;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_frame"] = frames != 0 ? ns / static_cast<double>(frames) : 0.0;
}

void BM_NetCarHookTranslated(benchmark::State& state) {
    Cars c;
    TranslatedModule module;
    module.functions = bulk_functions;
    module.pops = bulk_pops_table();
    PcCallService service = [](const PcRaceCall& call) -> u32 { return call.eax; };
    TranslatedRegisters registers;
    timed(state, [&] {
        u32 moved = 0;
        for (u32 i = 0; i < kCars; ++i) {
            const u32 work = kWork + kWorkSize * i;
            moved += translated_call_list(c.memory, service, module, 0x45ABC0, registers, std::span<const u32>(&work, 1));
        }
        benchmark::DoNotOptimize(moved);
    });
}
BENCHMARK(BM_NetCarHookTranslated);

void BM_NetCarHookNative(benchmark::State& state) {
    Cars c;
    timed(state, [&] {
        u32 moved = 0;
        for (u32 i = 0; i < kCars; ++i) moved += c.memory.u8(kFlags + kRecord * c.memory.u32(kWork + kWorkSize * i)) & 1;
        benchmark::DoNotOptimize(moved);
    });
}
BENCHMARK(BM_NetCarHookNative);

}  // namespace net_car_hook_bench
