// The per-frame calls of the boards' entries, the welcome call service and
// the title pause service: a latched board's control (answered before any
// routine runs), the welcome screen's action query and the pause service's
// game byte and rating rows.
#include <benchmark/benchmark.h>

#include <memory>

#include "frontend/frontend_glue.h"
#include "runtime/native_runtime_context.h"

namespace {

using velora::platform::NativeRuntimeContext;

std::unique_ptr<NativeRuntimeContext> attached() {
    auto context = std::make_unique<NativeRuntimeContext>();
    context->frontend.context = context.get();
    return context;
}

void BM_BoardEntryLatchedControl(benchmark::State& state) {
    auto context = attached();
    context->frontend.welcome.board_fault[0] = 0x4CB300;
    for (auto _ : state) benchmark::DoNotOptimize(velora::platform::native_rankings_virtual(context->frontend, 8));
}
BENCHMARK(BM_BoardEntryLatchedControl);

void BM_WelcomeActionQuery(benchmark::State& state) {
    auto context = attached();
    context->frontend.event.requested_action = 0;
    const unsigned argument = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(velora::platform::native_welcome_call(&context->frontend, 0x4536C0, &argument, 1));
}
BENCHMARK(BM_WelcomeActionQuery);

void BM_TitlePauseGameByte(benchmark::State& state) {
    auto context = attached();
    unsigned out = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(velora::platform::native_title_pause_service(&context->frontend, 0x43F860, 0, 0, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TitlePauseGameByte);

void BM_TitlePauseLowerRating(benchmark::State& state) {
    auto context = attached();
    velora::driving::Bytes(context->frontend.object_arena.data(), 16).put32(8, 1);
    unsigned out = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(velora::platform::native_title_pause_service(&context->frontend, 0x4EEF20, 0, 0, out));
    }
}
BENCHMARK(BM_TitlePauseLowerRating);

}  // namespace
