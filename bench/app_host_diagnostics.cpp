// The host's developer switches of one input poll: with no switch set (the
// stall detector alone, as in every run) and with the trace block on, over
// a title screen that does not change. Reported as the time per poll.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/game_host.h"
#include "app/host_diagnostics.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora;

void run(benchmark::State& state, const runtime::HostDiagnosticSettings& settings) {
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    context->mode.current = 32;
    runtime::GameHost host;
    host.context = context.get();
    runtime::HostDiagnostics diagnostics;
    std::string out;
    out.reserve(4096);
    for (auto _ : state) {
        out.clear();
        diagnostics.poll(host, settings, 0, false, out);
        ++host.input_polls;
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_HostDiagnosticsStallOnly(benchmark::State& state) { run(state, runtime::HostDiagnosticSettings{}); }
BENCHMARK(BM_HostDiagnosticsStallOnly);

void BM_HostDiagnosticsTrace(benchmark::State& state) {
    runtime::HostDiagnosticSettings settings;
    settings.trace = true;
    run(state, settings);
}
BENCHMARK(BM_HostDiagnosticsTrace);

}  // namespace
