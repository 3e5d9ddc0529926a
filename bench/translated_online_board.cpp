// One control frame of the online rankings board as the bulk set's routine
// over guest memory, every service answered at once: connected, the cursor
// on a shown row, a request under way with its waiting dots stepping every
// frame. Read against BM_ListBoardFrame of the same run as a ratio.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace online_board_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kOwner = 0x0EF00000, kTib = 0x0EFB8000, kBoard = 0x0B000000, kVtable = 0x5CD81C;
constexpr u32 kTextVtable = 0x0B100000;

struct Translated : velora::bench::TranslatedRig {
    double now = 0;
    Translated() {
        block(kOwner, 0x1000);
        block(kTib, 64);
        memory.put32(kTib, 0xFFFFFFFF);
        block(kBoard, 0x28000);
        block(kTextVtable, 0x100);
        block(0x65F000, 0x1E000);
        for (u32 a : {0x5CD000u, 0x628000u, 0x694000u, 0x7D6000u, 0x98A000u}) block(a, 0x1000);
        memory.put32(kBoard, kVtable);
        memory.put32(kVtable + 20, 0x48F5F0);
        memory.put32(kBoard + 0x27144, kTextVtable);
        memory.put32(kBoard + 0x270A8, 5);        // the hint panel showing
        memory.put8(kBoard + 0x34, 4);            // the cursor on a row
        memory.put8(kBoard + 0x27140, 1);         // a request under way
        memory.put8(0x694099, 2);
        memory.put8(0x7D68BC, 1);
        memory.putf(0x6282D4, 0.5f);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x4035F0: return kOwner;
                case 0x48F5F0: return 12;
                case 0x4AF500:
                    now += 1.0;
                    pc_answer_st0(c, now);
                    return c.eax;
                default: return 0;
            }
        };
    }
};

void BM_OnlineBoardFrameTranslated(benchmark::State& state) {
    Translated t;
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x4DB740, kBoard, {}));
}
BENCHMARK(BM_OnlineBoardFrameTranslated);

}  // namespace online_board_bench
