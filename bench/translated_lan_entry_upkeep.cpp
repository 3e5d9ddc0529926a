// The race entries' per-frame upkeep of a LAN race, six connected peers on
// the network module's memory: the oldest state clock and the lost-player
// sweep (nobody lost), natively, in the bulk set and in the network-car set.
// BM_EntryUpkeep/<which>: 0 native, 1 bulk set, 2 network-car set, as
// ns_per_frame (both routines once).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>

#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "timed_calls.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network_cars/network_cars_set.h"

namespace {
namespace translated_lan_entry_upkeep_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kVersus = 0x850B04, kEntries = 6;

struct UpkeepBench {
    NativeRuntimeContext& context = velora::bench::ticked_lan_context();
    TranslatedModule bulk, cars;
    // The bulk set asks for the versus flag outside itself.
    PcCallService service = [this](const PcRaceCall& c) -> u32 {
        if (c.address == 0x4F53B0) return memory().u8(kVersus);
        throw std::runtime_error("entry upkeep bench: call leaves the set at " + std::to_string(c.address));
    };

    UpkeepBench() {
        lan::State& s = lan::state(context);
        lan::map_state(context, s);
        PcRaceMemory& m = s.memory;
        bulk.functions = bulk_functions;
        bulk.pops = bulk_pops_table();
        cars.functions = network_cars_functions;
        cars.pops = network_cars_pops_table();
        const u32 players = s.heap->alloc(kEntries * 16);
        for (u32 i = 0; i < kEntries; ++i) {
            const u32 e = kTable + 4 + 108 * i, p = players + 16 * i;
            for (u32 b = 0; b < 108; ++b) m.put8(e + b, 0);
            m.put32(p, 0x40 + i);
            m.put32(p + 8, 3);
            m.put32(e, p);
            m.put32(e + 4, 0x40 + i);
            m.put8(e + 8, 1);
            m.put32(e + 36, 390 + i);
            m.put32(e + 84, 398);
        }
        m.put32(kTable, kEntries);
        m.put32(kClock, 400);
        m.put8(kVersus, 1);
    }
    PcRaceMemory& memory() { return lan::state(context).memory; }
    u32 frame(u32 which) {
        if (which == 0) {
            lan::State& s = lan::state(context);
            lan::N n(context, s);
            const u32 oldest = n.oldest_459bb0(kTable);
            n.drop_lost_459f60(kTable);
            return oldest;
        }
        const TranslatedModule& module = which == 1 ? bulk : cars;
        TranslatedRegisters registers;
        registers.ecx = kTable;
        const u32 oldest = translated_call_list(memory(), service, module, 0x459BB0, registers, {});
        translated_call_list(memory(), service, module, 0x459F60, registers, {});
        return oldest;
    }
};

void BM_EntryUpkeep(benchmark::State& state) {
    UpkeepBench b;
    const u32 which = static_cast<u32>(state.range(0));
    if (b.frame(which) != 390) throw std::runtime_error("entry upkeep bench: the oldest clock is not 390");
    state.counters["ns_per_frame"] = velora::bench::mean_ns_per_call(state, [&] { benchmark::DoNotOptimize(b.frame(which)); });
}
BENCHMARK(BM_EntryUpkeep)->Arg(0)->Arg(1)->Arg(2);

}  // namespace translated_lan_entry_upkeep_bench
}  // namespace
