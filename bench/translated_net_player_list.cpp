// One frame of the network player list screen (kind 32) as the bulk set
// runs it over guest memory: its control and its display with ten entries
// shown three at a time, no input, both windows at rest and every service
// answered at once. Read against BM_KitCallWithinSet of the same run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "net_screen_rig.h"

namespace net_player_list_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

struct Translated : velora::bench::NetScreenRig {
    Translated() {
        // Every other entry with its flag; the screen's own entry count.
        for (u32 n = 0; n < 10; ++n) memory.put8(entry(n) + 0x1C, n & 1);
        memory.put32(kObj + 0x38, 10);
        memory.put32(0x7D68AC, 0x98A650);
    }
};

void BM_NetPlayerListFrameTranslated(benchmark::State& state) {
    Translated t;
    for (auto _ : state) {
        benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x4E4150, Translated::kObj, {}));
        benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x4E4060, Translated::kObj, {}));
    }
}
BENCHMARK(BM_NetPlayerListFrameTranslated);

}  // namespace net_player_list_bench
