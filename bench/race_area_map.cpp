// The race area's per-entry costs. BM_RaceAreaRebuild: one rebuild of the
// race memory map over a synthetic image, a context with its player car and
// sky work and one synthetic window, as us_per_rebuild and
// four_a_frame_share (four rebuilds as a share of a 16.67 ms frame).
// BM_RaceAreaServiceCall: a call the service answers natively (0x448980)
// and one that falls to the C runtime on the traffic heap (malloc 0x580253
// with its free 0x5801A7), as ns_per_call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "race/race_area_manager.h"
#include "race/race_traffic.h"
#include "race_area/race_area_service.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using platform::NativeRuntimeContext;

bool install_image() {
    return test_support::ensure_default_synthetic_image();
}

std::unique_ptr<NativeRuntimeContext> race_context() {
    auto c = std::make_unique<NativeRuntimeContext>();
    c->events.slots[8].argument = 0x4B000000;
    c->events.slots[391].argument = 0x4C000000;
    platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    r.windows[0x42000000] = std::vector<std::uint8_t>(0x10000);
    return c;
}

void BM_RaceAreaRebuild(benchmark::State& state) {
    if (!install_image()) {
        state.SkipWithError("synthetic image refused");
        return;
    }
    auto c = race_context();
    platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    platform::race_area::rebuild(*c, r, nullptr);
    std::uint64_t rebuilds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        platform::race_area::rebuild(*c, r, nullptr);
        benchmark::DoNotOptimize(r.memory.count());
        ++rebuilds;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per = rebuilds != 0 ? us / static_cast<double>(rebuilds) : 0.0;
    state.counters["us_per_rebuild"] = per;
    state.counters["four_a_frame_share"] = 4.0 * per / (1e6 / 60.0);
}
BENCHMARK(BM_RaceAreaRebuild)->Unit(benchmark::kMicrosecond);

void BM_RaceAreaServiceCall(benchmark::State& state) {
    if (!install_image()) {
        state.SkipWithError("synthetic image refused");
        return;
    }
    auto c = race_context();
    platform::NativeRaceTraffic& traffic = platform::native_race_traffic(*c);
    traffic.request_heap = std::make_unique<platform::GuestHeap>(0xD000000, 0x800000);
    platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    platform::race_area::rebuild(*c, r, nullptr);
    platform::race_area::Service service;
    service.context = c.get();
    service.runtime = &r;
    const bool crt = state.range(0) != 0;
    platform::PcRaceCall call;
    call.address = crt ? 0x580253 : 0x448980;
    call.count = 1;
    call.args[0] = 32;
    platform::PcRaceCall release;
    release.address = 0x5801A7;
    release.count = 1;
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::uint32_t eax = service(call);
        if (crt) {
            release.args[0] = eax;
            service(release);
        }
        benchmark::DoNotOptimize(eax);
        calls += crt ? 2 : 1;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_call"] = calls != 0 ? ns / static_cast<double>(calls) : 0.0;
    state.SetLabel(crt ? "C runtime 0x580253/0x5801A7" : "native 0x448980");
}
BENCHMARK(BM_RaceAreaServiceCall)->Arg(0)->Arg(1);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
