// One frame of the race sound (0x424700) in a race (mode 16) with 23 other
// cars running: engine, road, skid, wall, the near-car choice over all 23,
// the two enemy engines, passing and the flushes. The services only count.
// "share_60hz" is the fraction of a 60 Hz frame one call takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "tests/race_core/race_sound_fixture.h"

namespace {

using namespace velora::platform;
using velora::platform::race_sound_test::World;

// Drives the sound control with a scripted player in slot 8 passing a row of other cars, so that
// its choices change from frame to frame. The services give fixed answers and have no sound
// output, which leaves the control's own work as the cost measured. The tables are filled and the
// world bound before the init call, and the sound state then carries over between frames.
struct Quiet final : RaceSoundServices {
    std::uint32_t sent = 0;
    std::uint32_t pc_44dc50(std::uint32_t) override { return 17; }
    std::uint32_t pc_44c940(std::uint32_t) override { return 0; }
    std::uint32_t pc_44dd60(std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t pc_44dd90(std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t pc_44b7b0(std::uint32_t) override { return 0; }
    std::uint32_t pc_44b800() override { return 0; }
    std::uint32_t pc_450570() override { return 0; }
    std::uint32_t pc_48b310() override { return 0; }
    std::uint32_t pc_48b350() override { return 0; }
    std::uint32_t pc_48b1c0() override { return 1; }
    std::uint32_t pc_43f9c0() override { return 0; }
    std::uint32_t pc_55a930() override { return 0; }
    // Counting gives the sends a visible result, which the benchmark reads after the loop.
    void pc_42eff0(std::uint32_t, std::uint32_t, std::uint32_t) override { ++sent; }
    void pc_42f0d0(std::uint32_t) override { ++sent; }
    void pc_427630() override {}
};

void BM_RaceSoundControl(benchmark::State& state) {
    race_sound_test::fill_tables();
    auto sound = std::make_unique<RaceSoundState>();
    auto world = std::make_unique<World>();
    World& w = *world;
    Quiet services;
    w.world.mode = 16;
    // Sized once: the timed loop overwrites elements without resizing, so the buffer stays in
    // place. Element 0 stays 0, as the loop starts at element 1.
    w.distances.assign(24, 0.0f);
    for (std::uint32_t slot = 9; slot < 32; ++slot) {
        w.flags[slot] = 2;
        w.put(slot, 0x00, slot - 8);
        w.car(slot)[0x04] = 1;
        // Spreads the cars on both sides of zero, from -11 in slot 9 to 11 in slot 31.
        w.putf(slot, 0x14, static_cast<float>(slot) - 20.0f);
        w.putf(slot, 0x28, 0.4f);
        w.put(slot, 0x34, 200);
        w.put(slot, 0x48, 3000 + 200 * slot);
        w.put16(slot, 0x260, 5);
    }
    w.bind();
    race_sound_init_424650(*sound, w.world, services);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // The script repeats every 600 frames, so a long run keeps its values in range: t * 0.5
        // ends at 299.5 and the word at 0x48 at 7990.
        const float t = static_cast<float>(frame % 600);
        w.putf(8, 0x1C, t * 0.5f);
        w.putf(8, 0x28, 0.5f);
        w.putf(8, 0x1C4, 0.2f);
        w.put(8, 0x34, (frame * 3) % 256);
        w.put(8, 0x48, 2000 + (frame % 600) * 10);
        w.put(8, 0x24C, frame % 200 < 100 ? 1 : 2);
        // Car k stands at 10k, so its distance is 0 at frame 20k: slot 13 at frame 100, slot 31 at
        // frame 460. The nearest car therefore keeps changing.
        for (std::uint32_t slot = 9; slot < 32; ++slot)
            w.distances[slot - 8] = std::fabs(t * 0.5f - 10.0f * static_cast<float>(slot - 8));
        race_sound_control_424700(*sound, w.world, services);
        ++frame;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(services.sent);
    state.counters["share_60hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.0166667,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceSoundControl);

}  // namespace
