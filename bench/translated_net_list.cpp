// One frame of the network list screen (kind 33) as the bulk set runs it
// over guest memory: its control and its display slot (the routine the
// image places, V_5cdd84_3) with ten entries shown three at a time, no
// input, both windows at rest and every service answered at once. Read
// beside BM_NetPlayerListFrameTranslated, the sister screen's frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "net_screen_rig.h"

namespace net_list_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

// Where the display slot stands in this run.
constexpr u32 kDisplay = 0x4E5200;

const TranslatedFunction kDisplayTable[] = {{kDisplay, vlrx86::tr_bulk::V_5cdd84_3}, {0, nullptr}};

struct Translated : velora::bench::NetScreenRig {
    TranslatedModule display;
    Translated() {
        // Each row's name text; every other entry with its first flag, each
        // with its status letter; the received entries' count.
        for (u32 r = 0; r < 3; ++r) memory.put32(row(r) + 0x48C, kTextVtable);
        for (u32 n = 0; n < 10; ++n) {
            memory.put8(entry(n) + 0x20, n & 1);
            memory.put8(entry(n) + 0x2B, static_cast<std::uint8_t>('A' + n));
        }
        memory.put32(0x98A5F0, 10);
        display = module;
        display.functions = kDisplayTable;
        display.next = &module;
    }
};

void BM_NetListFrameTranslated(benchmark::State& state) {
    Translated t;
    for (auto _ : state) {
        benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x4E5330, Translated::kObj, {}));
        benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.display, kDisplay, Translated::kObj, {}));
    }
}
BENCHMARK(BM_NetListFrameTranslated);

}  // namespace net_list_bench
