// The race manager's entries. BM_RaceManagerAccessor: one accessor call on
// a map built this frame, a state rule (0x4505D0) and a world rule
// (0x450380, which fills the world first), as ns_per_call.
// BM_RaceManagerControl: the control event entry with its fill over the
// race area's map (built once for the frame), as us_per_entry, on the
// traffic course's race (the traffic tests' runtime-context set-up: its
// image with the per-course traffic arrays, its course world, its 23 cars
// and the camera the objects' visibility reads), so that the traffic and
// score parts the control calls run their whole paths. The control fails
// when the manager, the traffic or the score latched during the run.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "race/race_area_manager.h"
#include "race/race_traffic.h"
#include "race_area/race_manager_runtime.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "support/synthetic_image.h"
#include "support/traffic_context_race.h"
#include "support/traffic_race.h"

namespace {

using namespace velora;
using platform::NativeRuntimeContext;

// The start stage record is current and the last one.
void last_stage(NativeRuntimeContext& c) {
    platform::PcRaceMemory& m = platform::native_race_area_memory(c);
    m.put32(0x7D3188, 0x7D30A8);
    m.put32(0x7D30A8 + 20, 0x7D33D8);
    m.put32(0x7D30A8 + 44, 0xFFFFFFFF);
    m.put32(0x7D30A8 + 48, 0xFFFFFFFF);
    m.put32(0x7D2DF4, 0x7D33D8);
}

// A race on the last stage.
std::unique_ptr<NativeRuntimeContext> race_context() {
    std::string error;
    test_support::ensure_default_synthetic_image(&error);
    auto c = std::make_unique<NativeRuntimeContext>();
    // Every car's work in its event slot, as the image's event descriptors
    // place them: the player's in slot 8, the others after it.
    for (std::uint32_t k = 0; k < 24; ++k) c->events.slots[8 + k].argument = 0x7804B0 + 4336 * k;
    last_stage(*c);
    return c;
}

void BM_RaceManagerAccessor(benchmark::State& state) {
    auto c = race_context();
    const std::uint32_t routine = state.range(0) == 0 ? 0x4505D0 : 0x450380;
    const std::uint32_t args[1] = {8};
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::uint32_t out = 0;
        benchmark::DoNotOptimize(platform::native_race_manager_call(*c, routine, args, 1, out, true));
        benchmark::DoNotOptimize(out);
        ++calls;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_call"] = calls != 0 ? ns / static_cast<double>(calls) : 0.0;
    state.SetLabel(state.range(0) == 0 ? "state rule 0x4505D0" : "world rule 0x450380");
}
BENCHMARK(BM_RaceManagerAccessor)->Arg(0)->Arg(1);

// The set-up's image goes with the case: the cases after it find the
// default one, as they would alone.
struct DefaultImageAfter {
    benchmark::State& state;
    ~DefaultImageAfter() {
        const test_support::SyntheticImage image;
        std::string error;
        if (!test_support::replace_synthetic_image(image.bytes, &error) && !state.error_occurred())
            state.SkipWithError(error.c_str());
    }
};

void BM_RaceManagerControl(benchmark::State& state) {
    const DefaultImageAfter image_after{state};
    // The rig outlives the context it holds: the course records and the
    // driving data the context points at are its own.
    const auto rig = std::make_unique<test_support::TrafficContextRace>();
    {
        const test_support::TrafficSpawning source;
        if (!rig->load(source)) {
            state.SkipWithError(rig->error.c_str());
            return;
        }
    }
    NativeRuntimeContext& c = rig->context;
    // The course's one stage record, current through the course's own copy
    // of it, is the last stage (no branch on either side).
    for (std::uint8_t* record : {rig->stages.data(), c.game_mode.course.first_copy})
        for (const std::uint32_t branch : {44u, 48u}) driving::Bytes::store32(record + branch, 0xFFFFFFFF);
    driving::PcMatrixStack& stack = rig->stack;
    // The race starts on a frame after the set-up, whose map (built while
    // the set-up lent its bytes) knew no course yet.
    ++c.frame_number;
    platform::native_race_manager_invoke(c, 0x450790, stack, nullptr);
    std::uint64_t entries = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::native_race_manager_invoke(c, 0x4515B0, stack, nullptr));
        ++entries;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_entry"] = entries != 0 ? us / static_cast<double>(entries) : 0.0;
    const platform::NativeRaceManager& m = c.race.manager;
    state.SetLabel(m.latched ? "latched: " + m.first_message : "control with fill");
    // A figure over a latched module is that of a skipped call, not the
    // control's: such a run fails with the first latch's text.
    const platform::NativeRaceTraffic& t = platform::native_race_traffic(c);
    if (m.latched) {
        state.SkipWithError(m.first_message.c_str());
        return;
    }
    for (const platform::TrafficLatch* latch : {&t.traffic, &t.score})
        if (latch->latched) {
            state.SkipWithError(latch->text.c_str());
            break;
        }
}

BENCHMARK(BM_RaceManagerControl);

}  // namespace
