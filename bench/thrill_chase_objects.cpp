// The course objects' callbacks per tick and per drawn frame, through the
// dispatch the object entries run (each entry run adds the module's own run
// cost, BM_TrafficEntryRun). BM_MovablesAfterHit: 100 movables in their
// control after a hit (0x4ACBC0: the cars' test, the physics step on a
// ground plane, the lifetime), their works put back before each tick so
// that every tick steps awake bodies. BM_ObjectsDisplay: 300 objects drawn
// into a recorded list, 100 each by the model display (0x4A8A90), the
// blended display (0x4A9DF0) and the movable display (0x4A9030). Each
// reports us_per_tick (or us_per_frame) and frame_share_60hz.
// BM_ObjectsDisplayEntry: the same 300 displays, each through the object
// display entry of a fresh runtime context (map rebuild, run, list handed
// on) on a renderer over a device that draws nothing.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "support/render_fixture.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"
#include "thrill_chase/callback_fixture.h"
#include "traffic/traffic_rig.h"
#include "traffic/traffic_wrappers.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::ObjectWorld;
using u32 = std::uint32_t;
namespace body = velora::platform::traffic_module::body;

constexpr u32 kMany = 0x25000000, kCount = 100;

template <class Step>
void timed(benchmark::State& state, const char* name, Step&& step) {
    double total = 0.0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++n;
    }
    const double per = n != 0 ? total / static_cast<double>(n) : 0.0;
    state.counters[name] = per;
    state.counters["frame_share_60hz"] = per / (1e6 / 60.0);
}

void BM_MovablesAfterHit(benchmark::State& state) {
    ObjectWorld s;
    s.car(8, 5000.0f, 0.0f, 5000.0f);
    s.ground = 0.0f;
    s.segment = 0;
    s.f.block(kMany, ObjectWorld::kWorkBytes * kCount);
    const auto bits = std::bit_cast<std::uint64_t>(1e-12);
    s.f.memory.put32(0x5C4028, static_cast<u32>(bits));
    s.f.memory.put32(0x5C402C, static_cast<u32>(bits >> 32));
    for (u32 i = 0; i < kCount; ++i) {
        const u32 work = kMany + ObjectWorld::kWorkBytes * i, slot = 100 + i;
        s.f.memory.put32(0x799B38 + 60 * slot, work);
        s.f.memory.put8(0x79FB48 + slot, 2);
        s.f.memory.put32(work + 0x5C, 5);
        s.f.memory.put32(work + 0x64, 0x570040);
        s.f.memory.put32(work + 0x54, 1);
        s.f.memory.put32(work + 0x400, 1);
        const u32 r = work + body::kInWork;
        velora::platform::vehicle_rigid_body_516e10(s.f.memory.bytes(r, body::kBytes), s.f.stack);
        s.f.memory.put32(r, 1);
        s.f.memory.putf(r + body::kMass, 2.0f);
        s.f.memory.putf(r + body::kInverseMass, 0.5f);
        s.f.putv(r + body::kInertia, 1, 1, 1);
        s.f.putv(r + body::kInverseInertia, 1, 1, 1);
        s.f.putv(r + body::kPosition, static_cast<float>(i), 0.4f, 0.0f);
        s.f.putv(r + body::kVelocity, 0.5f, -1.0f, 0.25f);
        s.f.putv(r + body::kSpin, 0.1f, 0.2f, 0.0f);
        s.f.memory.put32(work + body::kPointsInWork, 8);
        for (u32 k = 0; k < 8; ++k)
            s.f.putv(work + body::kPointsInWork + 4 + 12 * k, (k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f,
                     (k & 4) ? 0.5f : -0.5f);
    }
    std::uint8_t* host = s.f.memory.at(kMany, ObjectWorld::kWorkBytes * kCount, true);
    const std::vector<std::uint8_t> saved(host, host + ObjectWorld::kWorkBytes * kCount);
    timed(state, "us_per_tick", [&] {
        std::memcpy(host, saved.data(), saved.size());
        s.f.calls.clear();
        for (u32 i = 0; i < kCount; ++i) {
            s.event = 100 + i;
            benchmark::DoNotOptimize(velora::platform::traffic_object_callback(
                s.f.race, 0x4ACBC0, kMany + ObjectWorld::kWorkBytes * i));
        }
    });
}
BENCHMARK(BM_MovablesAfterHit);

void BM_ObjectsDisplay(benchmark::State& state) {
    ObjectWorld s;
    s.f.block(kMany, ObjectWorld::kWorkBytes * 3 * kCount);
    const u32 displays[3] = {0x4A8A90, 0x4A9DF0, 0x4A9030};
    for (u32 i = 0; i < 3 * kCount; ++i) {
        const u32 work = kMany + ObjectWorld::kWorkBytes * i;
        const float k = static_cast<float>(i);
        s.identity(work, k, 1.0f, -k);
        s.identity(work + 0xE0, k - 0.5f, 1.0f, -k);
        s.f.memory.put32(work + 0x54, 1);
        s.f.memory.put32(work + 0x60, 0x570010 + i % 7);
        s.f.memory.put32(work + 0x64, i % 11 == 0 ? 0x1EE000D : 0x570010 + i % 7);
    }
    s.f.race.draws = &s.draws;
    s.draws.reserve(16 * kCount);
    timed(state, "us_per_frame", [&] {
        s.draws.clear();
        s.f.calls.clear();
        for (u32 i = 0; i < 3 * kCount; ++i)
            benchmark::DoNotOptimize(velora::platform::traffic_object_callback(
                s.f.race, displays[i / kCount], kMany + ObjectWorld::kWorkBytes * i));
    });
    state.counters["draws_per_frame"] = static_cast<double>(s.draws.size());
}
BENCHMARK(BM_ObjectsDisplay);

void BM_ObjectsDisplayEntry(benchmark::State& state) {
    velora::test_support::SyntheticImage image;
    velora::test_support::place_scene_render_words(image);
    std::string error;
    if (!velora::test_support::replace_synthetic_image(image.bytes, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    velora::test_support::KeepingRenderDevice device;
    std::unique_ptr<velora::platform::PcSceneRenderer> renderer;
    try {
        renderer = std::make_unique<velora::platform::PcSceneRenderer>(device);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    velora::test_support::TrafficRig rig;
    constexpr u32 kArena = 0x5F000000, kSlotBytes = 1280;
    const velora::driving::Bytes arena(rig.traffic.event_arena.data(), rig.traffic.event_arena.size());
    const u32 displays[3] = {0x4A8A90, 0x4A9DF0, 0x4A9030};
    for (u32 i = 0; i < 3 * kCount; ++i) {
        const u32 at = kSlotBytes * (i + 8);
        for (u32 k = 0; k < 16; ++k) {
            arena.putf(at + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
            arena.putf(at + 0xE0 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
        }
        arena.putf(at + 0x30, static_cast<float>(i));
        arena.put32(at + 0x54, 1);
        arena.put32(at + 0x60, 0x570010 + i % 7);
        arena.put32(at + 0x64, 0x570010 + i % 7);
    }
    for (u32 i = 0; i < 3 * kCount; ++i)
        velora::platform::native_race_objects_display(rig.context, *renderer, displays[i / kCount],
                                                      kArena + kSlotBytes * (i + 8));
    if (rig.traffic.objects.latched) {
        state.SkipWithError(rig.traffic.objects.text.c_str());
        return;
    }
    timed(state, "us_per_frame", [&] {
        for (u32 i = 0; i < 3 * kCount; ++i)
            benchmark::DoNotOptimize(velora::platform::native_race_objects_display(
                rig.context, *renderer, displays[i / kCount], kArena + kSlotBytes * (i + 8)));
    });
    state.counters["draws_last_list"] = static_cast<double>(rig.traffic.object_draws.size());
}
BENCHMARK(BM_ObjectsDisplayEntry);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
