// The requests screen's display as the bulk set's routine over guest memory,
// every service answered at once: every stage graded, the four category
// rows of the stage under the cursor, and either the map's description or
// three request captions. Read against BM_RequestsDisplayMap and
// BM_RequestsDisplayCategory as ratios.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace requests_display_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kOwner = 0x0EF00000, kScreen = 0x0B000000, kStages = 0x0B300000, kRecords = 0x0B310000;
constexpr u32 kWidgetVtable = 0x0B200000, kWidgetDisplay = 0x0B210000;

struct Translated : velora::bench::TranslatedRig {
    explicit Translated(bool category_mode) {
        block(kOwner, 0x1000);
        block(kScreen, 0x4000);
        block(kStages, 0x1000);
        block(kRecords, 0x1000);
        block(kWidgetVtable, 0x100);
        for (u32 a : {0x5CE000u, 0x626000u, 0x628000u, 0x64F000u, 0x69E000u, 0x7C2000u, 0x84B000u}) block(a, 0x1000);
        memory.put32(kOwner + 524, 4u << 8);
        memory.put32(0x84B7D0 + 16, kStages);
        memory.put32(0x84B7F8, 5);  // stage 4, course 34
        for (u32 i = 0; i < 15; ++i) {
            memory.put32(kStages + 120 * i + 28, 30 + i);
            memory.put32(0x5CE954 + 4 * i, 4);
            u32 word = 0;
            for (u32 k = 0; k < 4; ++k) word |= ((i + k) % 7) << (4 * k);
            memory.put32(0x7C23E0 + 878 + 2 * (30 + i), word);  // the next course's word is written over in turn
        }
        for (u32 e = 0; e < 3; ++e) {
            memory.put32(kRecords + 116 * e + 88, kRecords + 0x800 + 8 * e);
            memory.put32(kRecords + 0x800 + 8 * e, 16);
            memory.put32(kRecords + 0x804 + 8 * e, 3);
        }
        memory.put32(kWidgetVtable + 12, kWidgetDisplay);
        memory.put32(kScreen + 8060, kWidgetVtable);
        if (category_mode) {
            memory.put8(kScreen + 52, 1);
            memory.put32(kScreen + 56, 2);
        }
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x4035F0: return kOwner;
                case 0x4F1BA0: return 3;
                case 0x4F1A90: return kRecords;
                default: return 0;
            }
        };
    }
};

void display_frames(benchmark::State& state, bool category_mode) {
    Translated t(category_mode);
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x4EA610, kScreen, {}));
}

void BM_RequestsDisplayMapTranslated(benchmark::State& state) { display_frames(state, false); }
void BM_RequestsDisplayCategoryTranslated(benchmark::State& state) { display_frames(state, true); }
BENCHMARK(BM_RequestsDisplayMapTranslated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestsDisplayCategoryTranslated)->Unit(benchmark::kMicrosecond);

}  // namespace requests_display_bench
