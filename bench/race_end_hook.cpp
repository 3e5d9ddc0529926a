// The race end's call hook: a word row found in the sorted table and
// answered (ns_per_call), an address no row, race manager, guest C runtime
// or translation answers, walked to its refusal and the refusal caught
// (ns_per_refusal), and the formatting of a 20-character line of the text
// draw with two conversions (us_per_format).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bridge/pc_matrix_stack.h"
#include "race/race_end.h"
#include "race_end/race_end_format.h"
#include "race_end/race_end_hook.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;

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

void BM_RaceEndFormatLine(benchmark::State& state) {
    std::array<std::uint8_t, 64> text{};
    const char* format = "LAP %d/%d  %s";
    std::memcpy(text.data(), format, std::strlen(format) + 1);
    std::memcpy(text.data() + 32, "BEST 1:02", 10);
    PcRaceMemory memory;
    memory.map(0x10000, text.data(), text.size());
    const std::uint32_t args[4] = {0x10000, 2, 3, 0x10020};
    std::uint64_t lines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::string line = race_end_guest_format(memory, args, 4, 1);  // "LAP 2/3  BEST 1:02" and more
        benchmark::DoNotOptimize(line.data());
        ++lines;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_format"] = lines != 0 ? us / static_cast<double>(lines) : 0.0;
}
BENCHMARK(BM_RaceEndFormatLine);

}  // namespace
