// One frame of the lobby login screen's control as the bulk set runs it over
// guest memory, with the name keyboard open on the login name: the input,
// the window's motion step, the keyboard's step (still typing), the typed
// name compared with its label and the row's hint; every service answered
// at once. ns per frame; read against BM_KitCallWithinSet of the same run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace lobby_login_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kScreen = 0x0B000000, kOwner = 0x0EF00000, kVtable = 0x5CDB44, kTable = 0x0B300000;

struct Translated : velora::bench::TranslatedRig {
    Translated() {
        block(kScreen, 0x2000);
        block(kOwner, 0x1000);
        block(kTable, 0x100);
        for (u32 a : {0x5CD000u, 0x7D6000u, 0x84B000u}) block(a, 0x1000);
        memory.put32(kScreen, kVtable);
        memory.put32(kVtable + 20, 0x48F5F0);
        for (u32 s = 0; s < 6; ++s) memory.put32(kTable + 4 * s, 0x0B310000 + 4 * s);
        memory.put32(kScreen + 0x74, kTable);   // the keyboard
        memory.put32(kScreen + 0x780, kTable);  // the window
        memory.put8(kScreen + 0x1B61, 1);       // the name open on the keyboard
        const char name[] = "Racer77";
        for (u32 i = 0; i < sizeof name; ++i) {
            memory.put8(kScreen + 0x1B48 + i, static_cast<std::uint8_t>(name[i]));
            memory.put8(kScreen + 0x1A30 + 0x24 + i, static_cast<std::uint8_t>(name[i]));
        }
        memory.put32(kScreen + 0x1B64, 2);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x4035F0: return kOwner;
                case 0x48F5F0: return 12;  // nothing pressed
                case 0x581090: return 0;   // no space in the name
                default: return 0;
            }
        };
    }
};

void BM_LobbyLoginControlTypingTranslated(benchmark::State& state) {
    Translated t;
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x4E03A0, kScreen, {}));
}
BENCHMARK(BM_LobbyLoginControlTypingTranslated);

}  // namespace lobby_login_bench
