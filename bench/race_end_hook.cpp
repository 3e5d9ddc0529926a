// The race end's call hook: a word row found in the sorted table and
// answered (ns_per_call), an address no row, race manager, guest C runtime
// or translation answers, walked to its refusal and the refusal caught
// (ns_per_refusal), and a 20-character formatted text draw (0x42CDD0) laid
// out into the display's glyphs with its marker (us_per_draw).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bridge/pc_matrix_stack.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_items.h"
#include "race/race_end.h"
#include "race_end/race_end_hook.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;

// Everything one hook call needs, wired together once. The frame holds raw pointers to the other
// members, and stack points into arena, so an instance must stay where it was built: after a move,
// frame.stack would still point at the old object.
struct HookBench {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::unique_ptr<PcRaceMemory> memory = std::make_unique<PcRaceMemory>();
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    RaceEndHookFrame frame;
    HookBench() {
        frame.context = context.get();
        frame.end = &native_race_end(*context);
        frame.memory = memory.get();
        frame.stack = &stack;
    }
};

// Repeats one identical call, so the figure is the cost of a single row's lookup and answer, not
// an average over the table.
void BM_RaceEndHookWordRow(benchmark::State& state) {
    HookBench b;
    PcRaceCall call;
    call.address = 0x43F8E0;  // the requested mode
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(race_end_hook(b.frame, call));
        ++calls;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_call"] = calls != 0 ? ns / static_cast<double>(calls) : 0.0;
}
BENCHMARK(BM_RaceEndHookWordRow);

// The timed part includes the throw, the unwinding and the catch as well as the walk through the
// hook's sources. An exception of another type would leave the benchmark.
void BM_RaceEndHookRefusal(benchmark::State& state) {
    HookBench b;
    PcRaceCall call;
    call.address = 0x401001;  // inside a routine: nobody's entry
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        try {
            race_end_hook(b.frame, call);
        } catch (const EndUnported& e) {
            benchmark::DoNotOptimize(e.address);
        }
        ++calls;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_refusal"] = calls != 0 ? ns / static_cast<double>(calls) : 0.0;
}
BENCHMARK(BM_RaceEndHookRefusal);

// Places the format and its string argument in mapped memory, then issues the same draw repeatedly
// into two local lists.
void BM_RaceEndTextDraw(benchmark::State& state) {
    HookBench b;
    FrontendFontPack fonts = velora::widget_fixture::font_pack();
    b.context->frontend.font_pack = &fonts;
    std::array<std::uint8_t, 64> text{};
    const char* format = "LAP %d/%d  %s";
    // The extra byte copies the terminating zero. Format and zero take 14 bytes, so they end well
    // before the string stored at offset 32.
    std::memcpy(text.data(), format, std::strlen(format) + 1);
    std::memcpy(text.data() + 32, "BEST 1:02", 10);  // "LAP 12/13  BEST 1:02": 20 characters
    b.memory->map(0x10000, text.data(), text.size());
    std::vector<RaceHudDraw> draws;
    std::vector<FrontendGlyph> glyphs;
    NativeRaceEnd& end = *b.frame.end;
    // The hook's draws go to the lists installed here, so both must be set before the first draw.
    end.display_list = &draws;
    end.glyph_list = &glyphs;
    PcRaceCall select;
    select.address = 0x42CA60;
    select.count = 1;
    select.args[0] = 9;
    // Made once, ahead of the clock: the timed draws run with whatever this call has set, and its
    // cost is not in us_per_draw.
    race_end_hook(b.frame, select);
    PcRaceCall draw;
    draw.address = 0x42CDD0;
    draw.count = 4;
    // Arguments follow the format: its address, the two %d values, then the address of the %s
    // text. 0x10020 is the mapped base plus 32, where the second copy went.
    draw.args[0] = 0x10000;
    draw.args[1] = 12;
    draw.args[2] = 13;
    draw.args[3] = 0x10020;
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Clearing keeps the capacity, so later draws can reuse the storage. Without it the lists
        // would grow with every iteration and the final glyph count would cover the whole run.
        draws.clear();
        glyphs.clear();
        race_end_hook(b.frame, draw);
        benchmark::DoNotOptimize(glyphs.data());
        ++calls;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_draw"] = calls != 0 ? us / static_cast<double>(calls) : 0.0;
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
    // The lists are destroyed before b, which is declared first, so the pointers are dropped while
    // their targets still exist.
    end.display_list = nullptr;
    end.glyph_list = nullptr;
}
BENCHMARK(BM_RaceEndTextDraw);

}  // namespace
