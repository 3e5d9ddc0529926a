// The network library client's hot paths in the network set:
// BM_NetlibRangedValues writes 20 ranged integers of assorted widths into an
// untyped stream and reads them back (ns_per_value; the stream's storage is
// kept, so no allocation once it has grown). The pumps' idle tick is
// translated_netlib_pumps.cpp's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace netlib_client_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHeap = 0x0C000000, kHeapSize = 0x10000, kObjects = 0x0B000000;
constexpr u32 kStream = kObjects, kOut = kObjects + 0x40;

struct Translated {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<std::uint8_t> thread = std::vector<std::uint8_t>(0x40, 0);
    u32 next = kHeap + 16;
    TranslatedModule module;
    PcCallService service;

    Translated() {
        memory.map(0x85DE80, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        // The thread block: the client pump links its exception record there.
        memory.map(0xEFA0000, thread.data(), thread.size());
        module.tib = 0xEFA0000;
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        module.functions = network_functions;
        module.pops = network_pops_table();
        // The allocator, the free hook and an idle library: the manager has
        // received nothing, the walk of the empty table ends at once.
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: {
                const u32 b = next;
                next += (c.args[0] + 15) & ~15u;
                return b;
            }
            default: return 0;
            }
        };
    }
    u32 call(u32 address, u32 ecx, std::span<const u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers, args);
    }
};

struct Ranged {
    u32 value, min, max;
};
constexpr Ranged kValues[20] = {{1, 0, 1},       {5, 0, 7},         {200, 0, 255},   {3, 1, 8},
                                {256, 0, 256},   {70000, 0, 99999}, {42, 42, 42},    {9, 0, 31},
                                {0, 0, 3},       {1000, 0, 1023},   {12, 10, 20},    {0xBEEF, 0, 0xFFFF},
                                {7, 0, 15},      {30, 0, 100},      {2, 0, 2},       {0x12345678, 0, 0xFFFFFFFF},
                                {600, 500, 700}, {1, 0, 1},         {63, 0, 63},     {100, 0, 127}};

void BM_NetlibRangedValues(benchmark::State& state) {
    Translated t;
    const u32 build[2] = {256, 0};
    t.call(0x523A50, kStream, build);
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        // The stream emptied in place: its header bit kept, its storage reused.
        t.memory.put32(kStream + 16, 1);
        t.memory.put32(kStream + 20, 1);
        t.memory.put32(kStream + 24, 1);
        for (const Ranged& v : kValues) {
            const u32 args[4] = {v.value, v.min, v.max, 0};
            t.call(0x523BD0, kStream, args);
        }
        t.memory.put32(kStream + 28, 1);
        u32 sum = 0;
        for (const Ranged& v : kValues) {
            const u32 args[4] = {kOut, v.min, v.max, 0};
            t.call(0x523840, kStream, args);
            sum += t.memory.u32(kOut);
        }
        benchmark::DoNotOptimize(sum);
    });
    state.counters["ns_per_value"] = ns / 20.0;
}
BENCHMARK(BM_NetlibRangedValues);


}  // namespace netlib_client_bench
