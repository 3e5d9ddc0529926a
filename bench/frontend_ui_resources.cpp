// The UI resource service's per-frame work: the tick of resources whose
// sprites move (a step and the matrix each), the embedded hints' tick, and
// the input action of a screen.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <memory>
#include <vector>

#include "frontend/frontend_base.h"
#include "frontend/frontend_ui_resources.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

constexpr std::uint32_t kResources = 64;

// 64 resources, each with a sprite and a position move that never ends.
void BM_UiResourceTickMoving(benchmark::State& state) {
    auto sprites = std::make_unique<FrontendSprites>();
    sprites->bind_timing(0x2C, {{1.0e6f, 0, 64, 48, 0}});
    FrontendUiResources ui;
    ui.sprites = sprites.get();
    ui.step = 1.0e-6f;
    std::vector<std::array<std::uint8_t, 160>> records(kResources);
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < kResources; ++i) {
        const Bytes r(records[i].data(), 160);
        const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
        const std::uint32_t configure[11] = {0x2C0000, 0xFFFFFFFF, 0xFFFFFFFF, i % 21, 0, 0, 0, one, one, one, 0};
        const std::uint32_t move[4] = {std::bit_cast<std::uint32_t>(1.0e6f), std::bit_cast<std::uint32_t>(-1.0e6f),
                                       one, 0};
        ui.call(0x465860, r, configure, 11, result);
        ui.call(0x465970, r, nullptr, 0, result);
        ui.call(0x4653C0, r, move, 4, result);
    }
    for (auto _ : state) {
        for (auto& record : records) ui.call(0x4659F0, Bytes(record.data(), 160), nullptr, 0, result);
        benchmark::DoNotOptimize(records[kResources - 1][0x40]);
    }
    if (ui.error != 0) state.SkipWithError("a request was refused");
    state.counters["ns_per_resource"] = benchmark::Counter(static_cast<double>(state.iterations() * kResources),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UiResourceTickMoving);

// The hints block with four shown hints, ticked once a frame.
void BM_UiHintsTick(benchmark::State& state) {
    auto sprites = std::make_unique<FrontendSprites>();
    sprites->bind_timing(0x2C, std::vector<FrontendSpriteTiming>(0x13C, {1.0e6f, 0, 32, 32, 0}));
    FrontendUiResources ui;
    ui.sprites = sprites.get();
    velora::driving::PcUiNotifyGlobals globals;
    std::vector<std::uint8_t> block(1676);
    const Bytes view(block.data(), block.size());
    std::uint32_t result = 0;
    const std::uint32_t shown[2] = {1, 0};
    const std::uint32_t hints[8] = {4, 0x295, 0x8000, 0x297, 0x4000, 0x29A, 8, 0x296};
    ui.commands(0x442AC0, view, nullptr, 0, globals, result);
    ui.commands(0x447000, view, shown, 2, globals, result);
    ui.commands(0x440EA0, view, hints, 8, globals, result);
    for (auto _ : state) {
        ui.commands(0x446CF0, view, nullptr, 0, globals, result);
        benchmark::DoNotOptimize(block[1036 + 8]);
    }
    if (ui.error != 0) state.SkipWithError("a request was refused");
}
BENCHMARK(BM_UiHintsTick);

// A screen's input action with an axis held, so it pulses now and then.
void BM_InputAction(benchmark::State& state) {
    std::array<std::uint8_t, 52> screen{};
    std::uint32_t previous = 0;
    title_base_construct_48f480(screen.data(), screen.size(), previous);
    FrontendInputSnapshot input;
    input.axes[1] = 200;
    std::uint32_t action = 0;
    auto feedback = [](void*, std::uint32_t, std::int32_t) { return true; };
    for (auto _ : state) {
        frontend_input_action_48f5f0(screen.data(), screen.size(), input, 1, previous, nullptr, feedback, action);
        benchmark::DoNotOptimize(action);
    }
}
BENCHMARK(BM_InputAction);

}  // namespace
