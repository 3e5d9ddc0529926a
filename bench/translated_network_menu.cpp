// Network menu kind 8's control in its menu phase, once a game tick: the
// bulk set's routine over guest memory (every service answered at once,
// the overlay ready, nothing pressed) against the native slot over its
// own object. Read the two as a ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/translated_bridge.h"
#include "frontend/frontend_network_menus.h"
#include "runtime/frontend_records.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace network_menu_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kScreen = 0x0B000000, kVtable = 0x5C97A8;

struct Translated : velora::bench::TranslatedRig {
    Translated() {
        block(kScreen, 0x1000);
        block(0x5C9000, 0x1000);
        block(0x84A000, 0x1000);
        memory.put32(kVtable + 20, 0x48F5F0);
        memory.put32(kScreen, kVtable);
        memory.put32(kScreen + 0x154, 0xFFFFFFFF);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x4652E0: return 1;   // the overlay has ended
                case 0x48F5F0: return 12;  // nothing pressed
                default: return 0;
            }
        };
    }
};

void BM_NetworkMenu8ControlTranslated(benchmark::State& state) {
    Translated t;
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x4C61A0, kScreen, {}));
}
BENCHMARK(BM_NetworkMenu8ControlTranslated);

void BM_NetworkMenu8ControlNative(benchmark::State& state) {
    auto sprites = std::make_unique<FrontendSprites>();
    sprites->bind_timing(0x44, std::vector<FrontendSpriteTiming>(0x100, {100, 0, 64, 48, 0}));
    FrontendUiResources ui;
    ui.sprites = sprites.get();
    ui.step = 1.0f / 60;
    std::vector<std::uint8_t> object(network_menu::kLargeSize, 0), owner(4096, 0);
    FrontendInputSnapshot input;
    u32 input_word = 0;
    NetworkMenuServices s;
    s.ui = &ui;
    s.step = 1.0f / 60;
    s.input = &input;
    s.input_word = &input_word;
    s.owner = velora::driving::Bytes(owner.data(), owner.size());
    s.ready = [](void*) { return true; };
    s.read8 = [](void*, u32, std::uint8_t& v) {
        v = 0;
        return true;
    };
    s.copy_name = [](void*) { return true; };
    s.copy_entered_name = [](void*) { return true; };
    s.call = [](void*, u32, u32, const u32*, std::size_t, u32& eax) {
        eax = 1;
        return true;
    };
    s.put32 = [](void*, u32, u32) { return true; };
    s.put8 = [](void*, u32, std::uint8_t) { return true; };
    u32 result = 0;
    network_menu_construct(object.data(), object.size(), 8, input_word);
    network_menu_slot(object.data(), object.size(), 8, 4, s, result);
    // Play the intro to its end: the menu phase.
    for (int i = 0; i < 200; ++i) {
        sprites->tick({1, 0, 0});
        network_menu_slot(object.data(), object.size(), 8, 8, s, result);
    }
    for (auto _ : state) {
        const bool ok = network_menu_slot(object.data(), object.size(), 8, 8, s, result);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(result);
    }
    if (s.missing != 0) state.SkipWithError("the native menu refused a call");
}
BENCHMARK(BM_NetworkMenu8ControlNative);

}  // namespace network_menu_bench
