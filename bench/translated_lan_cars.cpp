// The bulk set's LAN cars per frame: the remote control of 16 cars another
// machine drives (one tick each), and the course following of one LAN
// opponent, with every callee outside the set answered at once (the
// following through its snap onto the tracks: no course is loaded, so the
// set's road height finds no lane grid and answers the no-road height).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"

namespace {
namespace translated_lan_cars_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

// The stride must cover the highest car field written below, the word at 4180, and 0x1200 is 4608
// bytes.
constexpr u32 kCars = 0x0C400000, kCarSize = 0x1200, kRemoteCars = 16;

// Holds the guest memory both benchmarks run on. The buffers start as zeros, so a guest word the
// constructor does not set reads as zero at first, and later calls see what earlier ones left
// behind.
struct World {
    PcRaceMemory memory;
    std::vector<std::uint8_t> cars = std::vector<std::uint8_t>(kCarSize * kRemoteCars, 0);
    std::vector<std::uint8_t> lan = std::vector<std::uint8_t>(0x14F00, 0);
    std::vector<std::uint8_t> words = std::vector<std::uint8_t>(0x300, 0);
    std::vector<std::uint8_t> slots = std::vector<std::uint8_t>(0x800, 0);
    std::vector<std::uint8_t> models = std::vector<std::uint8_t>(0x2000, 0);
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(0x400, 0);
    std::vector<std::uint8_t> constants = std::vector<std::uint8_t>(0x28000, 0);
    std::vector<std::uint8_t> sign = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> heights = std::vector<std::uint8_t>(0x100, 0);
    TranslatedModule module;
    // The first group of routines returns a float, which an x87 caller takes from st0, so the 1.0
    // has to be placed there; the integer result alone would not supply it.
    PcCallService service = [this](const PcRaceCall& c) -> u32 {
        switch (c.address) {
            case 0x40F0E0: case 0x40EFD0: case 0x40EEB0: case 0x4493A0: case 0x449360: case 0x449370:
            case 0x457480:
                pc_answer_st0(c, 1.0);
                return 0;
            default: return 0;
        }
    };

    World() {
        memory.map(kCars, cars.data(), cars.size());
        memory.map(0x7DD100, lan.data(), lan.size());
        memory.map(0x780100, words.data(), words.size());
        memory.map(0x799B00, slots.data(), slots.size());
        memory.map(0x650000, models.data(), models.size());
        memory.map(0x628000, image.data(), image.size());
        memory.map(0x5A0000, constants.data(), constants.size());
        memory.map(0x619000, sign.data(), sign.size());
        memory.map(0x599400, heights.data(), heights.size());
        memory.putf(0x599440, -10000.0f);  // the height of no road
        memory.putf(0x628064, 0.5f), memory.putf(0x62806C, 1.0f), memory.putf(0x6282C0, 10430.378f);
        memory.putf(0x628254, 9.58738e-5f), memory.putf(0x6281F0, 0.1f), memory.putf(0x628248, 4.0f);
        memory.putf(0x5A29E0, 0.5f), memory.putf(0x5A460C, 100.0f), memory.putf(0x5A91BC, 1.0f / 30.0f);
        memory.putf(0x5B3E08, 2.0f), memory.putf(0x5B4398, 1.0f), memory.putf(0x5C1C70, 0.5f);
        memory.putf(0x5C3688, 1.0f), memory.putf(0x5C368C, -0.25f), memory.putf(0x6280EC, 0.25f);
        // A chain of two pointers, 0x650500 to 0x651000 to 0x651100, that stays inside the 0x2000
        // bytes mapped at 0x650000.
        memory.put32(0x650500, 0x651000), memory.put32(0x651000, 0x651100);
        memory.put32(0x650504, 30), memory.putf(0x650508, 0.5f);
        // With the 60-byte slots counted from 0x799B38, this word is the start of slot 8, since 60
        // * 8 = 0x1E0.
        memory.put32(0x799D18, car(0));
        for (u32 i = 0; i < kRemoteCars; ++i) {
            const u32 w = car(i);
            memory.putf(w + 20, static_cast<float>(i)), memory.putf(w + 32, 0.75f), memory.putf(w + 40, 1.0f);
            memory.putf(w + 3548, 1.0f), memory.putf(w + 3544, 1.0f), memory.putf(w + 3516, 1.0f);
            memory.put32(w + 92, 1);
            // The remainder keeps the index within the six LAN cars filled in below, so car 7
            // shares index 1 with cars 1 and 13.
            memory.put32(w + 4180, i % 6);
        }
        // Every LAN car's newest state, and the clock.
        for (u32 c = 0; c < 6; ++c) {
            // Each LAN car has 64 states of 36 bytes, which makes the 2304-byte stride. All of
            // them first get 0x7FFF, far past the clock's 100; entry 3 is then set to 99, one
            // behind it. The order matters, as the fill would overwrite the 99.
            for (u32 s = 0; s < 64; ++s) memory.put32(0x7EE240 + 2304 * c + 36 * s, 0x7FFF);
            memory.put32(0x7EE240 + 2304 * c + 36 * 3, 99);
        }
        memory.put32(0x7F1938, 100);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
    }
    // There is no range check: i must stay below kRemoteCars, or the address falls beyond the
    // mapped cars.
    static u32 car(u32 i) { return kCars + kCarSize * i; }
    // Passes the car's address as the single stack argument, with fresh registers for each call,
    // and drops the result.
    void call(u32 x86, u32 w) {
        TranslatedRegisters registers;
        const u32 args[1] = {w};
        translated_call_list(memory, service, module, x86, registers, args);
    }
};

// One iteration is a whole tick of 16 calls, so the reported time is per tick and not per car. The
// benchmark does not advance the clock between ticks.
void BM_RemoteCarControl16Cars(benchmark::State& state) {
    World world;
    for (auto _ : state)
        for (u32 i = 0; i < kRemoteCars; ++i) world.call(0x4758C0, World::car(i));
    const double per_tick = static_cast<double>(state.iterations());
    // An inverted rate is elapsed time divided by the value. For 1000 ticks in 0.05 s the value is
    // 0.001, giving 50 us per tick; the share below is then 0.05 / 16.7, about 0.003, a fraction
    // and not a percentage.
    state.counters["us_per_tick"] = benchmark::Counter(per_tick * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["share_of_16.7ms"] =
        benchmark::Counter(per_tick * 16.7e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemoteCarControl16Cars);

void BM_LanOpponentFollowPerFrame(benchmark::State& state) {
    World world;
    // Car 1 is followed because car 0 already occupies slot 8. Each iteration is one call, so the
    // counter gives microseconds for a single opponent.
    for (auto _ : state) world.call(0x457DB0, World::car(1));
    state.counters["us_per_opponent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LanOpponentFollowPerFrame);

}  // namespace translated_lan_cars_bench
}  // namespace
