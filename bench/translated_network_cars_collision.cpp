// The LAN race's car-to-car collision pass 0x4F9EA0 over seven cars driven
// into each other (sixty poses, one per iteration, in turn): the network-car
// set's pass with every routine it calls within the set, against the native
// pass that traffic_network_call answers, on the same LAN contact course.
// Reported: microseconds per frame and the frame's share of 16.67 ms; the
// ratio is the set's time over the native one.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/traffic_lan.h"
#include "translated/network_cars/network_cars_set.h"

namespace {

using velora::test_support::LanCars;
using namespace velora::platform;
using u32 = std::uint32_t;

// Both benchmarks build their own Pass, so each starts at pose 0 and walks the same sequence:
// pose() writes the cars, the pass runs, and count_contacts() reads what it left in guest memory.
// The module points into lan, seed and code_data, and the service captures this, so a Pass must
// stay where it was built, with lan and seed declared before module.
struct Pass {
    LanCars lan{7};
    u32 seed = 0;
    TranslatedModule module = network_cars_module(&lan.stack, &seed);
    std::array<std::uint8_t, 0x100> trace{};
    std::array<TranslatedCodeData, 2> code_data{};
    PcCallService service = [this](const PcRaceCall& c) -> u32 { return lan.pass_service(c); };
    struct Pose {
        float x, z, px, pz;
    };
    std::vector<std::array<Pose, 7>> poses;
    std::size_t next = 0;
    u32 contacts = 0;

    Pass() {
        trace.fill(2);
        trace[6] = 0;
        code_data = {{{0x4F76D0, 0x100, trace.data()}, {0, 0, nullptr}}};
        module.code_data = code_data.data();
        lan.block(kGuestStackBase, kGuestStackSize);
        lan.block(0x89B560, 0x20);
        for (const u32 x86 : {0x55A930u, 0x476260u}) lan.answer(x86, 0);
        lan.answer(0x45C440, 20);
        lan.memory.putf(0x5B440C, 0.05f);
        lan.memory.put32(0x680AD4, 7);
        // The angle step 0.8975979 is 2π/7, which spreads the cars evenly round a circle, while
        // each radius swings between 0.5 and 4.5 out of step with the others, bringing cars
        // together. Each pose keeps its own previous point, so going from pose 59 back to pose 0
        // still gives a one-frame movement, not a jump.
        for (u32 frame = 0; frame < 60; ++frame) {
            std::array<Pose, 7> at{};
            for (u32 k = 0; k < 7; ++k) {
                const auto p = [&](u32 f) {
                    const float a = 0.8975979f * static_cast<float>(k) + 0.013f * static_cast<float>(f);
                    const float r = 2.5f + 2.0f * std::sin(0.07f * static_cast<float>(f) + static_cast<float>(k));
                    return std::array<float, 2>{r * std::cos(a), r * std::sin(a)};
                };
                const auto now = p(frame + 1), before = p(frame);
                at[k] = {now[0], now[1], before[0], before[1]};
            }
            poses.push_back(at);
        }
        for (u32 k = 0; k < 7; ++k) {
            const u32 w = LanCars::work(k);
            lan.memory.put8(w + 821, 1);
            lan.memory.put16(w + 4144, static_cast<std::uint16_t>(k % 2));
        }
    }
    // Rewrites the position, movement and state fields before each run, so one pass's results
    // don't carry into the next through them.
    void pose() {
        const std::array<Pose, 7>& at = poses[next];
        next = (next + 1) % poses.size();
        for (u32 k = 0; k < 7; ++k) {
            const u32 w = LanCars::work(k);
            lan.putv(w + 364, at[k].px, 0.0f, at[k].pz);
            lan.putv(w + 20, at[k].x, 0.0f, at[k].z);
            lan.putv(w + 32, at[k].x - at[k].px, 0.0f, at[k].z - at[k].pz);
            lan.memory.putf(w + 452, 0.05f + std::hypot(at[k].x - at[k].px, at[k].z - at[k].pz));
            // Cars 0, 3 and 6 get 1, cars 1 and 4 get 3, cars 2 and 5 get 0. None of these holds
            // bit 0x100000, so this also clears the mark count_contacts() tests.
            lan.memory.put32(w + 4, k % 3 == 0 ? 1u : k % 3 == 1 ? 3u : 0u);
            lan.memory.putf(w + 712, 0.0f);
        }
    }
    // Counts marked cars, not pairs, so one frame adds at most 7.
    void count_contacts() {
        for (u32 k = 0; k < 7; ++k) contacts += (lan.memory.u32(LanCars::work(k) + 4) & 0x100000u) != 0;
    }
};

void report(benchmark::State& state, u32 contacts) {
    const double runs = static_cast<double>(state.iterations());
    // An inverted rate is elapsed seconds over the value: 1000 runs in 0.002 s give 0.002 / 0.001
    // = 2 microseconds.
    state.counters["us_per_frame"] =
        benchmark::Counter(runs * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // A fraction, not a percentage: the same 1000 runs give 0.002 * 60 / 1000 = 0.00012.
    state.counters["frame_share_60hz"] =
        benchmark::Counter(runs / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["contacts_per_frame"] = static_cast<double>(contacts) / runs;
}

void BM_NetworkCarsCollisionPassInSet(benchmark::State& state) {
    Pass p;
    for (auto _ : state) {
        // Posing and counting are timed too, equally in both benchmarks.
        p.pose();
        benchmark::DoNotOptimize(translated_call_list(p.lan.memory, p.service, p.module, 0x4F9EA0, {}, {}));
        p.count_contacts();
    }
    report(state, p.contacts);
}
BENCHMARK(BM_NetworkCarsCollisionPassInSet);

void BM_NetworkCarsCollisionPassNative(benchmark::State& state) {
    Pass p;
    for (auto _ : state) {
        p.pose();
        u32 result = 0;
        benchmark::DoNotOptimize(traffic_network_call(p.lan.race, 0x4F9EA0, 0, nullptr, 0, result));
        p.count_contacts();
    }
    report(state, p.contacts);
}
BENCHMARK(BM_NetworkCarsCollisionPassNative);

}  // namespace
