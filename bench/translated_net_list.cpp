// One frame of the network list screen (kind 33) as the bulk set runs it
// over guest memory: its control and its display slot (the routine the
// image places, V_5cdd84_3) with ten entries shown three at a time, no
// input, both windows at rest and every service answered at once. Read
// beside BM_NetPlayerListFrameTranslated, the sister screen's frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace net_list_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kObj = 0x0B000000, kOwner = 0x0EF00000, kVtable = 0x0B300000, kWindowVtable = 0x0B300100,
              kTextVtable = 0x0B300200, kSlots = 0x0B310000, kTexts = 0x0B330000;
constexpr u32 kRows = 0x13E0, kRowBytes = 2532;
// Where the display slot stands in this run.
constexpr u32 kDisplay = 0x4E5200;

const TranslatedFunction kDisplayTable[] = {{kDisplay, vlrx86::tr_bulk::V_5cdd84_3}, {0, nullptr}};

struct Translated : velora::bench::TranslatedRig {
    TranslatedModule display;
    Translated() {
        block(kObj, 0x8000);
        block(kVtable, 0x1000);
        block(kTexts, 0x1000);
        block(kOwner, 0x1000);
        block(0x830000, 0x7000);
        for (u32 a : {0x5B4000u, 0x5CD000u, 0x628000u, 0x659000u, 0x699000u, 0x7D6000u}) block(a, 0x1000);
        block(0x988000, 0x3000);
        for (u32 s = 0; s < 6; ++s) {
            memory.put32(kWindowVtable + 4 * s, kSlots + 4 * s);
            memory.put32(kTextVtable + 4 * s, kSlots + 0x100 + 4 * s);
        }
        memory.put32(kVtable + 20, 0x48F5F0);
        memory.put32(kObj, kVtable);
        memory.put32(kObj + 0x130, kWindowVtable);
        memory.put32(kObj + 0x3194, kWindowVtable);
        for (u32 r = 0; r < 3; ++r) {
            const u32 row = kObj + kRows + kRowBytes * r;
            memory.put32(row, kTextVtable);
            memory.put32(row + 0x48C, kTextVtable);
            memory.put8(row + 0x9E0, 1);
        }
        // Ten received entries, every other one with its first flag; the
        // cursor on the fifth.
        for (u32 n = 0; n < 10; ++n) {
            const u32 e = 0x830E0C + 184 * n;
            memory.put32(e, kTexts + 16 * n);
            memory.put8(kTexts + 16 * n, static_cast<std::uint8_t>('a' + n));
            memory.put8(e + 0x20, n & 1);
            memory.put8(e + 0x2B, static_cast<std::uint8_t>('A' + n));
        }
        memory.put32(0x98A5F0, 10);
        memory.put32(kObj + 0x34, 4);
        memory.put32(kObj + 0x3C, 2);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        display = module;
        display.functions = kDisplayTable;
        display.next = &module;
        service = [](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x4035F0: return kOwner;
                case 0x48F5F0: return 12;  // nothing pressed
                default: return 0;
            }
        };
    }
};

void BM_NetListFrameTranslated(benchmark::State& state) {
    Translated t;
    for (auto _ : state) {
        benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x4E5330, kObj, {}));
        benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.display, kDisplay, kObj, {}));
    }
}
BENCHMARK(BM_NetListFrameTranslated);

}  // namespace net_list_bench
