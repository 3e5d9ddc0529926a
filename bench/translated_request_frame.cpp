// The request manager's frame as the bulk set runs it every frame of a
// request race: the step (main step, event pick, dispatcher inside a course
// event, two race event objects' updates, the HUD steps) and the display
// (the objects' draws, the course band and the road markers), with every
// routine outside the set answered at once by the call service. The frame
// services (marker, incident step, icon, HUD timers, resource ticks) run
// translated.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kManager = 0x7F9460, kCar = 0x900000, kEvents = 0x920000, kKinds = 0x921000, kLists = 0x930000,
              kVtables = 0x940000;

struct Race : velora::bench::TranslatedRig {

    // A list of the items: its 28-byte record, then one 12-byte node each.
    u32 list(u32 at, const std::vector<u32>& items) {
        const u32 first = at + 32;
        memory.put32(at + 8, 0);
        memory.put32(at + 12, items.empty() ? 0 : first);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const u32 node = first + 12 * static_cast<u32>(i);
            memory.put32(node, items[i]);
            memory.put32(node + 4, i + 1 < items.size() ? node + 12 : 0);
        }
        memory.put32(at + 16, items.empty() ? 0 : first + 12 * static_cast<u32>(items.size() - 1));
        return at;
    }

    Race() {
        block(kManager, 0x7700);
        block(0x780200, 0x100);
        block(0x79FB00, 0x100);
        block(0x799D00, 0x100);
        block(kCar, 0x2000);
        block(kEvents, 0x1000);
        block(kKinds, 0x1000);
        block(kLists, 0x1000);
        block(kVtables, 0x100);
        // The image's constants and tables the frame services read, and the
        // code bytes of their case tables (zero: the first case).
        block(0x5A0000, 0x20000);
        block(0x5E0000, 0x1000);
        block(0x628000, 0x400);
        block(0x4FB800, 0x100);
        block(0x4FED00, 0x100);
        block(0x64A9E8, 0x30);  // the road markers' models by language
        block(0x79F500, 0x100);  // the view word
        block(0x850B00, 0x100);  // the icon's penalty-marker count
        const u32 view = block(0x950000, 0x3000);  // the view work, then the car's parameter view
        memory.put32(0x79F574, view);
        memory.put8(view + 0x34A, 2);
        memory.put32(kCar + 0x2B4, view + 0x400);
        for (u32 i = 0; i < 4; ++i) memory.put32(kCar + 0x24C + 4 * i, 0x2);  // allowed surfaces
        memory.putf(0x62812C, 0.001f);
        memory.putf(0x5B0320, 0.05f);
        memory.put32(0x78026C, 16);
        memory.put8(0x79FB50, 2);
        memory.put32(0x799D18, kCar);
        memory.put16(kCar + 0x64, 150);
        // Three course events, the middle one holding the car (kind 1,
        // inside), and two race event objects.
        memory.put32(kKinds, 1);
        for (u32 i = 0; i < 3; ++i) {
            const u32 r = kEvents + 0x80 * i;
            memory.put16(r, static_cast<std::uint16_t>(100 * i + 30));
            memory.put16(r + 2, static_cast<std::uint16_t>(100 * i + 180));
            memory.put32(r + 8, 4);
            memory.put32(r + 0x58, kKinds);
        }
        for (u32 slot = 0; slot < 8; ++slot) memory.put32(kVtables + 4 * slot, 0x4C0000 + 0x10 * slot);
        const u32 objects[] = {kLists + 0x800, kLists + 0x810};
        for (u32 o : objects) {
            memory.put32(o, kVtables);
            memory.put32(o + 8, 5);
        }
        memory.put32(kManager + 0x78, list(kLists, {objects[0], objects[1]}));
        memory.put32(kManager + 0x7C, list(kLists + 0x100, {kEvents, kEvents + 0x80, kEvents + 0x100}));
        memory.put32(kManager + 0x15C, 0xFFFFFFFF);

        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x4AF500: pc_answer_st0(c, 1000.0); return c.eax;
                case 0x449360: pc_answer_st0(c, 0.5); return c.eax;
                case 0x449940: pc_answer_st0(c, 1.0); return c.eax;
                case 0x4A6CF0: pc_answer_st0(c, 2.0); return 0x40000000;
                default: return 0;
            }
        };
    }
};

void BM_RequestFrameStep(benchmark::State& state) {
    Race race;
    for (auto _ : state)
        benchmark::DoNotOptimize(translated_call_list(race.memory, race.service, race.module, 0x482140, {0, kManager}, {}));
}
BENCHMARK(BM_RequestFrameStep);

void BM_RequestDisplay(benchmark::State& state) {
    Race race;
    for (auto _ : state)
        benchmark::DoNotOptimize(translated_call_list(race.memory, race.service, race.module, 0x481810, {0, kManager}, {}));
}
BENCHMARK(BM_RequestDisplay);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
