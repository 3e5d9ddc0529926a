// The body wall check of the bulk set (0x504CE0) as a car's collision with a
// branch course runs it: eight body contact points, each carried into the
// world and the branch-course ground asked for, ending in the wall response.
// Every routine outside the set is answered at once by a thin service (the
// ground query writes its flags, wall-kind ground under every point), which
// counts its calls. Compare ns per call with BM_KitCallWithinSet.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

struct WallCheck : velora::bench::TranslatedRig {
    static constexpr u32 kWork = 0x7804B0, kPhysical = 0x82E7F0;
    unsigned long long service_calls = 0;

    WallCheck() {
        block(0x780000, 0x20000);
        block(0x82E000, 0x1000);
        memory.put32(kWork + 4, 0x80000001u);  // branch course, extra yaw
        memory.putf(kWork + 744, 0.1f);
        memory.put32(kPhysical + 1676, 8);
        for (u32 i = 0; i < 8; ++i) memory.putf(kPhysical + 1680 + 12 * i, static_cast<float>(i));
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            ++service_calls;
            if (c.address == 0x43EEE0) {
                memory.put32(c.args[2], 7);
                memory.put32(c.args[4], 0x40);
                return 1;
            }
            return 0;
        };
    }
};

void BM_BulkBodyWallCheck(benchmark::State& state) {
    WallCheck w;
    for (auto _ : state)
        benchmark::DoNotOptimize(translated_call(w.memory, w.service, w.module, 0x504CE0, 0, {WallCheck::kWork, WallCheck::kPhysical}));
    const double runs = static_cast<double>(state.iterations());
    state.counters["ns_per_call"] = benchmark::Counter(runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["service_calls"] = runs > 0 ? static_cast<double>(w.service_calls) / runs : 0.0;
}
BENCHMARK(BM_BulkBodyWallCheck);

}  // namespace
