// The race area's event costs. BM_RaceAreaControlFrame: one control event
// (0x44F7C0) in the idle state 20 with its map rebuild, the stage-change
// flag answered clear, as us_per_frame and frame_share (of 16.67 ms).
// BM_RaceAreaFrame: one whole race-area frame (control and sky control,
// the area and sky displays with their draw lists on a recording device);
// BM_RaceAreaStageDisplay: the area display alone; both the same units.
// BM_RaceAreaDrawList: a 256-record draw list of render-state, word,
// immediate and skipped-object leaves executed on a renderer with a recording device, as ns_per_record.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "race_area/race_area_events.h"
#include "render/embedded_shader_data.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "render/recording_device.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using platform::NativeRuntimeContext;

// The renderers here start from the image's renderer words. An earlier
// benchmark of the same run may have installed the image and then bound
// stand-in words over its ranges: they are bound to the image again.
bool install_image() {
    if (!test_support::ensure_default_synthetic_image()) return false;
    platform::bind_embedded_render_ranges();
    return true;
}

void BM_RaceAreaControlFrame(benchmark::State& state) {
    if (!install_image()) {
        state.SkipWithError("synthetic image refused");
        return;
    }
    auto c = std::make_unique<NativeRuntimeContext>();
    platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    r.area_ready = true;
    r.manager_hook = [](const platform::PcRaceCall&, std::uint32_t& eax) {
        eax = 0;  // no stage change
        return true;
    };
    driving::Bytes::store32(c->race.g_7d2e80.data(), 20);
    driving::Bytes::store32(r.area.globals.data() + (0x7D3188 - 0x7D2D80), 0x7D30A8);
    c->events.slots[8].argument = 0x7804B0;  // the player's car work for the statistics
    test_support::LoggingDevice device;
    device.logging = false;
    platform::PcSceneRenderer renderer(device);
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++c->frame_number;
        platform::native_race_area_event_invoke(*c, 0x44F7C0, 0, 0, renderer.matrix_stack, &renderer);
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["frame_share"] = per / (1e6 / 60.0);
    if (r.control_count != frames) state.SkipWithError("control refused");
}
BENCHMARK(BM_RaceAreaControlFrame)->Unit(benchmark::kMicrosecond);

// A racing area on the start record whose layout lies in a window: two
// scenery ids, a geometry table of one object, the stage step idle, the
// sky initialised.
struct RacingArea {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    test_support::LoggingDevice device;
    platform::PcSceneRenderer renderer{device};
    platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);

    RacingArea() {
        device.logging = false;
        r.area_ready = true;
        r.manager_hook = [](const platform::PcRaceCall&, std::uint32_t& eax) {
            eax = 0;
            return true;
        };
        constexpr std::uint32_t kWindow = 0x42000000;
        std::vector<std::uint8_t> window(0x4000);
        auto put = [&window](std::uint32_t at, std::uint32_t v) { driving::Bytes::store32(window.data() + at, v); };
        put(0, 5);                  // layout word
        put(4, 0x30);               // scenery bank
        put(8, kWindow + 0x100);    // scenery ids
        put(92, 100);               // fork window 100..200
        put(94, 200);
        put(0x100, 0x300001);
        put(0x104, 0x300002);
        put(0x108, 0xFFFFFFFF);
        put(0x200, kWindow + 0x300);  // the geometry work: its table
        put(0x300, 1);                // one object
        for (std::uint32_t p = 1; p < 0x400; ++p) put(0x300 + 4 * p, 0x1000 + 4 * (p % 8));
        r.windows[kWindow] = window;
        std::uint8_t* globals = r.area.globals.data();
        auto global = [globals](std::uint32_t address, std::uint32_t v) {
            driving::Bytes::store32(globals + (address - 0x7D2D80), v);
        };
        global(0x7D3188, 0x7D30A8);
        global(0x7D31DC, 0x7D30A8);
        global(0x7D306C, kWindow + 0x200);
        global(0x7D3184, 0x3F800000);  // fade 1.0
        driving::Bytes::store32(c->game_mode.course.first_copy + 20, kWindow);
        driving::Bytes::store32(c->race.g_7d2e80.data(), 20);
        driving::Bytes::store32(c->race.g_7d2e88.data(), 20);
        c->events.slots[8].argument = 0x7804B0;
        c->events.slots[391].argument = 0x7D3B00;
        ++c->frame_number;
        platform::native_race_area_event_invoke(*c, 0x451A30, 0x7D3B00, 0, renderer.matrix_stack, &renderer);
    }
};

void frame_counters(benchmark::State& state, std::uint64_t frames, std::chrono::steady_clock::time_point start) {
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["frame_share"] = per / (1e6 / 60.0);
}

void BM_RaceAreaFrame(benchmark::State& state) {
    if (!install_image()) {
        state.SkipWithError("synthetic image refused");
        return;
    }
    RacingArea a;
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++a.c->frame_number;
        platform::native_race_area_event_invoke(*a.c, 0x44F7C0, 0, 0, a.renderer.matrix_stack, &a.renderer);
        platform::native_race_area_event_invoke(*a.c, 0x451B40, 0x7D3B00, 0, a.renderer.matrix_stack, &a.renderer);
        platform::native_race_area_display(*a.c, a.renderer, 0x44F120, 0, 0);
        platform::native_race_area_display(*a.c, a.renderer, 0x4521C0, 0x7D3B00, 0);
        ++frames;
    }
    frame_counters(state, frames, start);
    state.counters["area_draws"] = a.r.area_draws;
    if (!a.r.aborts.empty()) state.SkipWithError(a.r.aborts.begin()->first.c_str());
}
BENCHMARK(BM_RaceAreaFrame)->Unit(benchmark::kMicrosecond);

void BM_RaceAreaStageDisplay(benchmark::State& state) {
    if (!install_image()) {
        state.SkipWithError("synthetic image refused");
        return;
    }
    RacingArea a;
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++a.c->frame_number;
        platform::native_race_area_display(*a.c, a.renderer, 0x44F120, 0, 0);
        ++frames;
    }
    frame_counters(state, frames, start);
    if (!a.r.aborts.empty()) state.SkipWithError(a.r.aborts.begin()->first.c_str());
}
BENCHMARK(BM_RaceAreaStageDisplay)->Unit(benchmark::kMicrosecond);

void BM_RaceAreaDrawList(benchmark::State& state) {
    if (!install_image()) {
        state.SkipWithError("synthetic image refused");
        return;
    }
    auto c = std::make_unique<NativeRuntimeContext>();
    test_support::LoggingDevice device;
    device.logging = false;
    platform::PcSceneRenderer renderer(device);
    std::vector<platform::PcVehicleDrawCall> list(256);
    const std::uint32_t leaves[] = {0xE4, 0x4044A0, 0x4044E0, 0x4044C0, 0x4052B0, 0x405360};
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].routine = leaves[i % 6];
        list[i].args = {7, 1, 0, 0, 0, 0};
        if (list[i].routine == 0x405360) list[i].args[0] = 0xFFFFFFFF;  // no object: skipped
    }
    std::uint64_t records = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::native_race_draw_list_execute(*c, renderer, list));
        records += list.size();
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_record"] = records != 0 ? ns / static_cast<double>(records) : 0.0;
}
BENCHMARK(BM_RaceAreaDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
