// The per-frame control of the current screen: the selector finds the gate
// screen's class in the handle table and steps its cursor.
#include <benchmark/benchmark.h>

#include <memory>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;

void BM_SelectorGateControl(benchmark::State& state) {
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeEventFunction36State& s = context->frontend;
    s.context = context.get();
    // Build the screens of the first frontend frames; the gate is found last.
    native_stage12_callback(&s, 0x441450, 0);
    native_stage12_callback(&s, 0x4414B0, 1);
    native_stage12_callback(&s, 0x441510, 2);
    native_stage12_callback(&s, 0x441F90, 22);
    unsigned action = 4;
    for (auto _ : state) {
        s.event.requested_action = static_cast<std::int32_t>(action);
        benchmark::DoNotOptimize(native_state2_selector_virtual(&s, screen_handle::kGate, 8));
        action ^= 6;  // forward, then back
    }
    if (native_frontend_screen_store(s).counters.gate_moves == 0) state.SkipWithError("the gate did not move");
}
BENCHMARK(BM_SelectorGateControl);

}  // namespace
