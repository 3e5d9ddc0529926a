// The race event kinds' steps as the request manager's step walks them every
// frame of a request race: the objects of kinds 1 to 14 in the manager's
// list, an active event of the benchmark's kind inside its window (phase 4)
// with eight live traffic cars and twenty shared event table entries, and
// every routine outside the set answered at once by the call service.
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

constexpr u32 kManager = 0x7F9460, kCar = 0x900000, kEvent = 0x920000, kData = 0x920400, kLists = 0x930000,
              kObjects = 0x931000, kCars = 0x940000, kCourseObjects = 0x960000,
              kEventWorks = 0x980000;

struct Kind {
    u32 vtable, destroy, step, restart, display, phase;
};
constexpr Kind kKinds[14] = {
    {0x5E6174, 0x513220, 0x512F80, 0, 0, 0},
    {0x5E6144, 0, 0x512CC0, 0, 0, 0},
    {0x5E6118, 0x512C70, 0x512980, 0, 0, 0},
    {0x5E60EC, 0x512930, 0x512760, 0, 0, 0},
    {0x5E60C0, 0x512710, 0x5124F0, 0, 0, 0},
    {0x5E6094, 0x5123C0, 0x5123E0, 0, 0, 0x5121D0},
    {0x5E6068, 0x512040, 0x512060, 0, 0, 0x511EE0},
    {0x5E603C, 0x511D80, 0x511DA0, 0, 0, 0x511BA0},
    {0x5E6010, 0x511970, 0x511990, 0x5113A0, 0x5113D0, 0x511530},
    {0x5E5FE4, 0x5112A0, 0x5112C0, 0, 0, 0x511010},
    {0x5E5FB8, 0x510BC0, 0x510BE0, 0, 0x510A10, 0},
    {0x5E5F88, 0x5109C0, 0x510630, 0, 0, 0},
    {0x5E5F28, 0x510000, 0x510020, 0x50FAF0, 0x50FB00, 0},
    {0x5E5E68, 0x50F570, 0x50F590, 0, 0x50F910, 0},
};
constexpr u32 kObjectBytes = 0x1400;  // kind 9's is the largest, 5,020 bytes

struct Race : velora::bench::TranslatedRig {


    explicit Race(u32 kind) {
        block(kManager, 0x7700);
        block(kCar, 0x2000);
        block(kEvent, 0x1000);
        block(kLists, 0x1000);
        block(kObjects, 14 * kObjectBytes);
        block(kCars, 32 * 0x1000);
        block(0x5A0000, 0x30000);
        block(0x5E5000, 0x6000);
        block(0x619000, 0x1000);
        block(0x628000, 0x400);
        block(0x6AD000, 0x1000);
        block(0x6B4000, 0x1000);
        block(0x799000, 0x6000);
        block(0x79F000, 0x1000);
        block(0x780100, 0x200);
        block(0x5DA000, 0x100);
        block(0x599000, 0x1000);
        // The kinds' object lists, which the attack race's step walks.
        block(0x84D000, 0x1000);
        block(0x857000, 0x7000);
        memory.putf(0x6ADDC4, 100.0f);
        for (u32 a = 0x628000; a < 0x628400; a += 4) memory.putf(a, 1.0f);
        // The kinds' vtables.
        for (const Kind& k : kKinds) {
            const u32 slots[9] = {k.destroy, k.restart ? k.restart : 0x49A650, 0, k.step,
                                  k.display ? k.display : 0x49A650, 0, 0, 0, k.phase};
            for (u32 i = 0; i < 9; ++i) memory.put32(k.vtable + 4 * i, slots[i]);
        }
        // The player car inside the event's window, eight live traffic cars
        // around it.
        memory.put16(kCar + 0x64, 150);
        memory.putf(kCar + 0x1C4, 180.0f);
        memory.putf(kCar + 0x1F8, 180.0f);
        memory.put32(0x799B38 + 60 * 8, kCar);
        for (u32 n = 9; n < 17; ++n) {
            const u32 c = kCars + 0x1000 * n;
            memory.put32(0x799B38 + 60 * n, c);
            memory.put8(0x79FB48 + n, 2);
            memory.put16(c + 0x64, static_cast<std::uint16_t>(150 + 7 * (n - 12)));
            memory.put32(c + 0xD14, n % 2 ? 2 : 3);
            memory.put32(c + 0xD18, n % 3);
        }
        // Object work 0 and its course object list, which the spawn table's
        // driver opens entries from: without it every unopened entry walks
        // all 250 event slots each frame and opens nothing.
        block(kCourseObjects, 0x10 + 0x1C + 250 * 40);
        memory.put32(0x84D6CC, kCourseObjects);
        memory.put32(kCourseObjects, kCourseObjects + 0x10);
        // The event slots from 32 the driver opens objects in, each with its
        // work as the arming leaves it; kind 0's slots start there.
        block(kEventWorks, 20 * 0x1000);
        for (u32 j = 0; j < 20; ++j) memory.put32(0x799B38 + 60 * (32 + j), kEventWorks + 0x1000 * j);
        memory.put32(0x5DA050, 32);
        // Twenty table entries of every type on closed slots, spread along
        // the road from behind the player (opened once, then closed) to
        // ahead of its opening distance.
        memory.put32(0x85B350, 20);
        for (u32 i = 0; i < 20; ++i) {
            memory.put32(0x85B358 + 44 * i + 0x04, 100 + 10 * i);
            memory.put32(0x85B358 + 44 * i + 0x10, i % 8);
            memory.put32(0x85B358 + 44 * i + 0x14, 0xFFFFFFFF);
        }
        // The event and its data, and the objects in the manager's list.
        memory.put16(kEvent, 100);
        memory.put16(kEvent + 2, 200);
        memory.put32(kEvent + 8, 4);
        memory.put32(kEvent + 0x58, kData);
        memory.put32(kData, kind);
        memory.put8(kData + 0x9A, 3);
        memory.put8(kData + 0x98, 4);
        memory.put32(kManager + 0x80, kEvent);
        memory.put32(kManager + 0x7660, kCar);
        memory.putf(kManager + 0x7690, 2.0f);
        const u32 first = kLists + 32;
        for (u32 i = 0; i < 14; ++i) {
            const u32 o = kObjects + kObjectBytes * i;
            memory.put32(o, kKinds[i].vtable);
            memory.put32(o + 4, kManager);
            memory.put32(o + 8, i + 1);
            const u32 node = first + 12 * i;
            memory.put32(node, o);
            memory.put32(node + 4, i + 1 < 14 ? node + 12 : 0);
        }
        memory.put32(kLists + 12, first);
        memory.put32(kLists + 16, first + 12 * 13);
        memory.put32(kManager + 0x78, kLists);

        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        // The arming and closing of an event slot mark it running and free
        // again, so that the driver opens its next object in the next slot.
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x440110:
                    if (c.args[0] >= 32 && c.args[0] < 52) memory.put8(0x79FB48 + c.args[0], 2);
                    return 0;
                case 0x4401D0:
                    if (c.args[0] >= 32 && c.args[0] < 52) memory.put8(0x79FB48 + c.args[0], 0);
                    // The slot back in ECX, as every set's line for the close says.
                    pc_answer_ecx(c, c.args[0]);
                    return 0;
                case 0x40F140: pc_answer_st0(c, 50.0); return c.eax;
                case 0x40EEB0: pc_answer_st0(c, 1.0); return c.eax;  // a vector's length
                default: return 0;
            }
        };
    }
};

// One frame of the objects' steps, the manager's walk over its list.
void BM_RaceEventKindSteps(benchmark::State& state) {
    Race race(static_cast<u32>(state.range(0)));
    const u32 first = race.memory.u32(kLists + 12);
    for (auto _ : state) {
        for (u32 node = first; node != 0; node = race.memory.u32(node + 4)) {
            const u32 object = race.memory.u32(node);
            const u32 step = race.memory.u32(race.memory.u32(object) + 12);
            benchmark::DoNotOptimize(translated_call_list(race.memory, race.service, race.module, step, {0, object}, {}));
        }
    }
    // The table entries the kinds that drive the shared table have opened
    // (still open or closed since): 0 for the other kinds.
    u32 opened = 0;
    for (u32 i = 0; i < 20; ++i) opened += race.memory.u32(0x85B358 + 44 * i + 0x14) != 0xFFFFFFFF;
    state.counters["entries_opened"] = opened;
}
BENCHMARK(BM_RaceEventKindSteps)->DenseRange(1, 14);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
