// One frame of the course board's control as the bulk set runs it over
// guest memory: ten local rows, the carousel ticking, no input, every
// service answered at once. Read against BM_CourseBoardFrameTenEntries (the
// native course rankings board) of the same run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace course_board_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kBoard = 0x0B000000, kOwner = 0x0EF00000, kVtable = 0x5CADE4;

struct Translated : velora::bench::TranslatedRig {
    Translated() {
        block(kBoard, 0x28000);
        block(kOwner, 0x1000);
        block(0x5CA000, 0x1000);
        for (u32 a : {0x65F000u, 0x672000u, 0x691000u, 0x7C2000u, 0x7D6000u, 0x84B000u, 0x85B000u}) block(a, 0x1000);
        memory.put32(kBoard, kVtable);
        memory.put32(kVtable + 20, 0x48F5F0);
        for (u32 r : {0x150u, 0x1F0u, 0x290u, 0x330u, 0x3D0u, 0x470u}) memory.put32(kBoard + r + 8, 0xFFFFFFFF);
        memory.put32(kBoard + 0x290 + 8, 1);  // the carousel mark open
        memory.put32(kBoard + 0x470 + 8, 1);  // the course set mark open
        memory.put32(kBoard + 0xEC, 3);
        memory.put32(kBoard + 0x51C, 10);  // ten rows in use
        memory.put32(0x691C3C, 5);
        memory.put32(kOwner + 0x20C, 3u << 12);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x4035F0: return kOwner;
                case 0x48F5F0: return 12;  // nothing pressed
                default: return 0;
            }
        };
    }
};

void BM_CourseBoardControlFrameTranslated(benchmark::State& state) {
    Translated t;
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x4D2820, kBoard, {}));
}
BENCHMARK(BM_CourseBoardControlFrameTranslated);

}  // namespace course_board_bench
