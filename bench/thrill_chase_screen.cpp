// The Thrill Chase screen per displayed frame. BM_ThrillScreen: the display
// callback (0x462CD0) with 32 course markers of kind 11 (both markers of
// each lit), then the pair links (0x46ED20) over ten pairs and the thrill
// icons over 23 cars (0x45D190), all recorded into one draw list emptied
// between frames, while racing with two road frames' props and the goal
// models; then the thrill meter (0x45FB80) with 12 of its icons lit. It
// reports us_per_frame and frame_share_60hz (that time as a share of a
// 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "render/pc_vehicle_draw.h"
#include "thrill_chase/thrill_fixture.h"

namespace {

using velora::test_support::ThrillScene;
using u32 = std::uint32_t;

void BM_ThrillScreen(benchmark::State& state) {
    ThrillScene s;
    auto& m = s.f.memory;
    std::vector<velora::platform::PcVehicleDrawCall> draws;
    draws.reserve(512);
    s.f.race.draws = &draws;
    m.putf(0x62806C, 1.0f);
    m.putf(0x628064, 0.5f);
    m.putf(0x628254, 0.0001f);
    m.putf(0x628088, 1.0f);
    m.putf(0x5B0200, 1.0f);
    m.put8(0x7F2548, 0);
    m.put32(s.player() + 0x68, 3);
    for (u32 k = 0; k < 32; ++k) {
        const u32 r = 0x8037C8 + 92 * k;
        m.put32(r, 9 + k % 23);
        s.f.putv(r + 40, static_cast<float>(k), 1.0f, -5.0f * static_cast<float>(k));
        s.f.putv(r + 52, static_cast<float>(k) + 2.0f, 1.0f, -5.0f * static_cast<float>(k));
        m.put32(r + 76, 1);
        m.put32(r + 80, 1);
        m.put16(r + 88, static_cast<std::uint16_t>(k * 3));
    }
    for (u32 k = 0; k < 10; ++k) {
        const u32 r = 0x800AF8 + 56 * k;
        m.put32(r, 9 + 2 * k);
        m.put32(r + 4, 10 + 2 * k);
        s.f.putv(r + 8, 1.0f, 0.0f, -10.0f * static_cast<float>(k));
        s.f.putv(r + 20, 4.0f, 0.0f, -10.0f * static_cast<float>(k) - 3.0f);
        m.putf(r + 32, 0.1f);
        m.putf(r + 36, 0.2f);
        m.putf(r + 44, 3.0f);
        m.putf(r + 48, 0.5f);
    }
    m.putf(0x619A34, -999.0f);
    m.put32(0x7F1984, 40);
    for (u32 slot = 9; slot <= 31; ++slot) {
        const u32 car = s.car(slot);
        m.putf(car + 712, -999.0f);
        s.f.putv(car + 20, static_cast<float>(slot), 0.0f, -3.0f * static_cast<float>(slot));
    }
    for (u32 f : {0x7F8E00u, 0x7F8E40u}) {
        m.put32(f, 1);
        m.put32(f + 44, 0x300001);
    }
    m.put32(0x7F24D0, 0x7F8E00);
    m.put32(0x7F24D4, 0x7F8E40);
    m.put32(0x7F2428, 11);
    m.put32(0x7F19F8, 1);
    m.put32(0x7F8AFC, 110000);
    m.put32(0x7F1C3C, 110000);
    for (u32 r = 0; r <= 12; ++r) {
        m.put32(0x7F1A08 + 28 * r, 1);
        m.put32(0x7F1A08 + 28 * r + 20, 100 + r);
    }
    s.f.answers[0x45C440] = [](const velora::platform::PcRaceCall&) { return 9u; };
    double total = 0.0;
    std::int64_t n = 0;
    std::size_t recorded = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        velora::platform::traffic_control_part(s.f.race, 0x462CD0, 0, 0, 0);
        velora::platform::traffic_control_part(s.f.race, 0x46ED20, 0, 0, 0);
        velora::platform::traffic_control_part(s.f.race, 0x45D190, 0, 0, 0);
        velora::platform::traffic_control_part(s.f.race, 0x45FB80, 0, 0, 0);
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++n;
        benchmark::DoNotOptimize(draws.data());
        recorded = draws.size();
        draws.clear();
        s.screen.str("");
        s.f.calls.clear();
    }
    const double per = n != 0 ? total / static_cast<double>(n) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["frame_share_60hz"] = per / (1e6 / 60.0);
    state.counters["draw_records"] = static_cast<double>(recorded);
}
BENCHMARK(BM_ThrillScreen);

}  // namespace
