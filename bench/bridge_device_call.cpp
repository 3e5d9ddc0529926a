// The device object's bridge: SetRenderState through the proxy at the game's
// device word, from translated code, against the same call made on the
// device directly. The counter `ratio` is the proxy's time per call over the
// direct call's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bridge/translated_bridge.h"
#include "d3d9/pc_d3d9_com.h"
#include "tests/support/null_state_device.h"
#include "translated/routines/render/render_device_state.h"

namespace {

using namespace velora::platform;
using vlrx86::Cpu;
using vlrx86::u32;
using vlrx86::kit::Ctx;

constexpr u32 kDeviceBenchCalls = 64;

struct DeviceBenchSet {};

// Sixty-four render states set through the device word, as the renderer's
// routines set them.
void device_bench_states(Ctx<DeviceBenchSet>& k) {
    for (u32 i = 0; i < kDeviceBenchCalls; ++i) vlrx86::body::render::device(k, vlrx86::body::render::kSetRenderState, i, i + 1);
}
void DeviceBench_405000(Cpu& c) { vlrx86::kit::plain<DeviceBenchSet, 0x405000, 0>(c, device_bench_states); }
const TranslatedFunction kDeviceBenchTable[] = {{0x405000, DeviceBench_405000}, {0, nullptr}};

void BM_DeviceBridgeCall(benchmark::State& state) {
    velora::test_support::NullStateDevice device;
    PcD3D9Bridge bridge(device);
    PcRaceMemory memory;
    std::vector<std::uint8_t> word(4);
    memory.map(kGameDeviceWord, word.data(), word.size());
    bridge.install(memory);
    TranslatedModule module;
    module.functions = kDeviceBenchTable;
    module.com = &bridge.bridge;
    const PcCallService service = [](const PcRaceCall&) { return 0u; };

    using Clock = std::chrono::steady_clock;
    Clock::duration proxied{}, direct{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(translated_call(memory, service, module, 0x405000, 0, {}));
        const auto t1 = Clock::now();
        PcD3D9Device& d = device;
        for (u32 i = 0; i < kDeviceBenchCalls; ++i) d.set_render_state(i, i + 1);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        proxied += t1 - t0;
        direct += t2 - t1;
    }
    const double calls = static_cast<double>(state.iterations()) * kDeviceBenchCalls;
    state.counters["proxy_ns"] = std::chrono::duration<double, std::nano>(proxied).count() / calls;
    state.counters["direct_ns"] = std::chrono::duration<double, std::nano>(direct).count() / calls;
    state.counters["ratio"] = std::chrono::duration<double>(proxied).count() / std::chrono::duration<double>(direct).count();
}
BENCHMARK(BM_DeviceBridgeCall);

}  // namespace
