// The navigation HUD's rank marks (0x4B99E0) over six present racers, as
// the HUD frame step calls them once a frame: the racer count and the
// scene draws answered at once by a thin service, the race records' mark
// frames read within the set.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kCars = 0x0C600000;

struct Marks : velora::bench::TranslatedRig {
    unsigned long long draws = 0;

    Marks() {
        block(0x5C6D00, 0x200);   // the marks' scene ids
        block(0x780200, 0x100);   // the race kind word
        block(0x799D00, 0x200);   // the racers' car works
        block(0x79FB40, 0x20);    // their event slots' kind bytes
        block(0x7DE400, 0x300);   // the race records
        block(kCars, 0x2000 * 6);
        for (u32 s = 0; s < 6; ++s) {
            const u32 car = kCars + 0x2000 * s;
            memory.put32(0x799D18 + 60 * s, car);
            memory.put8(0x79FB50 + s, 2);
            memory.put8(car + 0x12, 1);
            memory.put32(car + 0x1054, s);
            memory.put32(0x5C6DDC + 4 * s, 0x2D0010 + s);
        }
        memory.put8(0x7DE418, 6);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            if (c.address == 0x429530) ++draws;
            return c.address == 0x456D60 ? 6u : 0u;
        };
    }
    u32 frame() { return translated_call(memory, service, module, 0x4B99E0, 0, {kCars}); }
};

void BM_TranslatedRankMarks(benchmark::State& state) {
    Marks marks;
    try {
        marks.frame();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (marks.draws != 7) {
        state.SkipWithError("the rank marks did not draw the bar and six marks");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(marks.frame());
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TranslatedRankMarks);

}  // namespace VLR_UNITY_ID
}  // namespace
