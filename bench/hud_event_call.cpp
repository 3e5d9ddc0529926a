// One event call of the NAVI_PUB control (0x4BCC40) through the race HUD's
// event entry: the guest map rebuilt from the context (the executable's
// read-only ranges first) with its 24,600-byte event table copy, the
// control tick on it, and the sound drain. Reported
// as us_per_call (wall time) and frame_share_percent (its part of a
// 16.67 ms frame); control_ok tells whether the tick ran to its end.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "hud/race_hud_runtime.h"
#include "install/exe_image.h"
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;

void BM_HudEventControlCall(benchmark::State& state) {
    // The executable's read-only ranges join the map as in a real run.
    static std::string error;
    static const bool installed = exe_image_loaded() || velora::test_support::install_default_synthetic_image(&error);
    if (!installed) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRuntimeContext& c = *context;
    // A race in progress: the player's car in slot 8 (its first word names
    // the slot), the camera in 385.
    c.events.slots[8].argument = 0x7804B0;
    velora::driving::Bytes::store32(c.frontend.g_7804b0.data(), 8);
    c.events.slots[385].argument = 0x79FE10;
    c.mode.current = 16;
    c.race.sound.ring_gate = 2;
    c.race.sound.ring_indices[0] = 31;
    NativeRaceHudRuntime& hud = native_race_hud(c);
    hud.navi_ready = 1;
    std::array<std::uint8_t, 8 * 64> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    std::uint64_t ok = 0, calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::uint32_t before = hud.missing.empty() ? 0 : hud.missing.begin()->second;
        benchmark::DoNotOptimize(native_race_hud_event_invoke(c, 0x4BCC40, 0, 0, stack, nullptr));
        ok += hud.missing.empty() || hud.missing.begin()->second == before ? 1 : 0;
        ++calls;
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
    state.counters["us_per_call"] = us;
    state.counters["frame_share_percent"] = 100.0 * us / 16667.0;
    state.counters["control_ok"] = static_cast<double>(ok) / static_cast<double>(calls);
    state.counters["mappings"] = static_cast<double>(hud.memory.regions().size());
    if (!hud.unmapped_reads.empty()) state.counters["first_unmapped"] = hud.unmapped_reads.begin()->first;
}
BENCHMARK(BM_HudEventControlCall);

}  // namespace
