// One frame of the HUD's speed read-outs: a NAVI_PUB control tick in a
// running race (stage tracking, split timer, countdown beeps), then the
// speedometer cluster (speed with its highlight, needle, gear with the
// player gauges and shift light) with every animated record resolved into a
// sprite-animation draw on the matrix stack. Reported as us_per_frame (wall time) and
// frame_share_percent (its part of a 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "hud/navi_n.h"
#include "race/sprani_draw.h"
#include "runtime/frontend_records.h"
#include "support/hud_race_frame.h"

namespace {

using namespace velora::platform;

void BM_HudSpeedometerCluster(benchmark::State& state) {
    constexpr std::uint32_t kCar = 0x900000, kLimits = 0xA00000;
    auto globals = std::make_unique<NaviPubGlobals>();
    auto sprites = std::make_unique<FrontendSprites>();
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> owned;
    const auto block = [&](std::uint32_t guest, std::uint32_t length) {
        owned.emplace_back(length, 0);
        memory.map(guest, owned.back().data(), length);
    };
    globals->map(memory);
    block(0x5C6C00, 1216);
    for (std::uint32_t g : {0x755100u, 0x956B00u, 0x7C2400u, 0x95AF00u, 0x635F00u, 0x836300u}) block(g, 0x100);
    block(0x780000, 0x400);
    block(0x799B00, 0x4A00);
    block(0x7D2D00, 0xD00);
    block(0xB00000, 0x2000);
    block(kCar, 0x1000);
    block(kLimits, 0x1100);
    // The player in object slot 8, on stage 6 of a one-stage course table,
    // in a running race with the countdown under way.
    velora::test_support::place_player_car(memory, kCar, kLimits);
    memory.put32(0xB00008, 1);
    memory.put32(0x7D3188, 0xB01000);
    memory.put32(0x78026C, 16);
    memory.put32(0x7D394C, 300);
    memory.put32(0x7D39F0, 2);
    sprites->bind_timing(0x2C, std::vector<FrontendSpriteTiming>(0x120, {30.0f, 0.0f, 64.0f, 32.0f, 0.0f}));
    for (std::uint32_t st : {2u, 11u}) {
        memory.put32(0x5C6DF8 + 16 * st, 0x2C0100 + st);
        memory.put32(0x5C6DF8 + 16 * st + 4, 12);
    }
    for (std::uint32_t k = 0; k < 8; ++k) memory.put32(0x5C6C00 + 4 * k, 0x2C0050 + k);
    for (std::uint32_t k = 0; k <= 6; ++k) memory.put32(0x5C6DA8 + 4 * k, 0x2C0060 + k);
    memory.put32(0x844700, 0xFFFFFFFFu);
    memory.put32(kCar + 0x48, 8000);
    memory.put32(0x95AF0C, 8);

    std::vector<std::uint8_t> arena(64 * 64, 0);
    velora::driving::PcMatrixStack stack;
    stack.arena = arena.data();
    stack.size = arena.size();
    stack.limit = 64;
    SpraniGlobals sprani_globals;
    SpraniTransform transform{};
    std::vector<RaceHudDraw> draws;
    std::vector<SpraniDraw> sprani;
    std::vector<std::uint32_t> sounds;
    sounds.reserve(8);
    draws.reserve(64);
    sprani.reserve(64);
    NaviPubServices s;
    s.memory = &memory;
    s.sprites = sprites.get();
    s.matrix_stack = &stack;
    s.draws = &draws;
    s.sprani_draws = &sprani;
    s.sprani_globals = &sprani_globals;
    s.sprani_transform = &transform;
    s.sounds = &sounds;
    N n(s, memory);

    std::uint64_t frames = 0;
    std::size_t resolved = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        draws.clear();
        sprani.clear();
        velora::driving::pc_matrix_identity(stack);
        sounds.clear();
        memory.put32(0x844844, 0xFFFFFFFFu);  // a stage change every tick
        const bool ok = navi_pub_control_4bcc40_impl(s) && speed_4bcf10(n, kCar) && needle_4b8f30(n, kCar) &&
                        gear_4b9010(n, kCar);
        benchmark::DoNotOptimize(ok);
        resolved = sprani.size();
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_frame"] = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["frame_share_percent"] = frames != 0 ? us / static_cast<double>(frames) / 16670.0 * 100.0 : 0.0;
    state.counters["sprani_draws"] = static_cast<double>(resolved);
    if (s.missing != 0) state.SkipWithError("the cluster latched a fault");
}
BENCHMARK(BM_HudSpeedometerCluster);

}  // namespace
