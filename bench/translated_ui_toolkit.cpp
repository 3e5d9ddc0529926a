// The UI toolkit's hot translated routines as the bulk set runs them: a
// numeric speed display drawn (the request manager draws fifteen a frame)
// and the scrolling text box laying out a 1,000-character text. Every
// routine outside the set is answered at once by the call service; the
// text width answers 6 pixels a character. Compare with
// BM_KitCallWithinSet of the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace ui_toolkit_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kRecord = 0x900000, kWidget = 0x910000, kText = 0x920000;

struct Toolkit : velora::bench::TranslatedRig {


    Toolkit() {
        block(kRecord, 0x100);
        block(kWidget, 0x500);
        block(kText, 0x800);
        block(0x5B0000, 0x1000);  // format, factors, offsets
        block(0x5C6000, 0x1000);  // digit advances
        block(0x626000, 0x3000);  // box strings, centre constants
        block(0x64B000, 0x1000);  // HUD offsets
        block(0x688000, 0x1000);  // digit fonts
        block(0x7C2000, 0x1000);  // unit flag
        memory.putf(0x62806C, 1.0f);
        memory.putf(0x6281C8, 320.0f);
        memory.putf(0x6281CC, 240.0f);
        memory.put32(0x5C6F30, 9);
        for (u32 d = 0; d < 10; ++d) memory.put32(0x688E30 + 4 * d, 0x300D0 + d);
        memory.put32(0x626468, 0x7325);  // "%s"
        memory.put32(0x62646C, 0x20);    // " "
        memory.put32(kRecord + 0x24, 3);
        memory.put32(kRecord + 0x08, 0);
        memory.put32(kRecord, 123);
        memory.put32(kWidget + 0x484, 14);
        // 1,000 characters of words of 2 to 9 letters.
        std::string text;
        for (u32 i = 0; text.size() < 1000; ++i) text += std::string(2 + i % 8, static_cast<char>('a' + i % 26)) + ' ';
        text.resize(1000);
        for (u32 i = 0; i < 1000; ++i) memory.put8(kText + i, static_cast<std::uint8_t>(text[i]));
        memory.put8(kText + 1000, 0);

        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x42C480: {
                    u32 n = 0;
                    while (memory.u8(c.eax + n) != 0) ++n;
                    return 6 * n;
                }
                case 0x5802DD:  // "%03d" of a small value
                    memory.put32(c.args[0], 0x00333231);
                    return 3;
                default: return 0;
            }
        };
    }
};

void BM_NumericDisplayKind3(benchmark::State& state) {
    Toolkit t;
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x465AA0, kRecord, {}));
}
BENCHMARK(BM_NumericDisplayKind3);

void BM_ScrollTextBox1000Characters(benchmark::State& state) {
    Toolkit t;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            translated_call(t.memory, t.service, t.module, 0x48E6D0, kWidget, {kText, 20, 40, 420, 440, 0}));
}
BENCHMARK(BM_ScrollTextBox1000Characters);

}  // namespace ui_toolkit_bench
