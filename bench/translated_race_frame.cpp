// One frame of a request race as its runners call the bulk set: the request
// manager's frame step and display (0x46C200, 0x46C210) over the 24 race
// event objects as the builder leaves them, with one request of kind 18
// running inside its stretch; the arcade flow's frame in its steady body
// with the four-car order and the HUD frame (0x4B7D20 reaching 0x4BEAD0);
// and three recorded-car ticks (0x4A7C50). Every routine outside the set is
// answered at once by a thin service (EAX 0, or an x87 1.0 where its line
// says so), which counts its calls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <exception>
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

constexpr u32 kManager = 0x7F9460, kCar = 0x900000, kEvents = 0x920000, kKindRecord = 0x921000, kLists = 0x930000,
              kObjects = 0x934000, kOthers = 0x960000;

// The 24 kinds: vtable, destroy slot, start, step, display, phase slot, object bytes.
struct Kind {
    u32 vtable, destroy, start, step, display, phase, bytes;
};
constexpr Kind kKinds[24] = {
    {0x5E6174, 0x513220, 0, 0x512F80, 0, 0, 12},
    {0x5E6144, 0, 0, 0x512CC0, 0, 0, 12},
    {0x5E6118, 0x512C70, 0, 0x512980, 0, 0, 16},
    {0x5E60EC, 0x512930, 0, 0x512760, 0, 0, 12},
    {0x5E60C0, 0x512710, 0, 0x5124F0, 0, 0, 16},
    {0x5E6094, 0x5123C0, 0, 0x5123E0, 0, 0x5121D0, 20},
    {0x5E6068, 0x512040, 0, 0x512060, 0, 0x511EE0, 36},
    {0x5E603C, 0x511D80, 0, 0x511DA0, 0, 0x511BA0, 28},
    {0x5E6010, 0x511970, 0x5113A0, 0x511990, 0x5113D0, 0x511530, 5020},
    {0x5E5FE4, 0x5112A0, 0, 0x5112C0, 0, 0x511010, 20},
    {0x5E5FB8, 0x510BC0, 0, 0x510BE0, 0x510A10, 0, 28},
    {0x5E5F88, 0x5109C0, 0, 0x510630, 0, 0, 16},
    {0x5E5F28, 0x510000, 0x50FAF0, 0x510020, 0x50FB00, 0, 68},
    {0x5E5E68, 0x50F570, 0, 0x50F590, 0x50F910, 0, 16},
    {0x5E5DC4, 0x50F060, 0x50EDB0, 0x50F080, 0, 0x50EE60, 20},
    {0x5E5D64, 0x50DB30, 0, 0x50E9F0, 0x50DB50, 0, 6240},
    {0x5E5B34, 0x50BB10, 0x50B760, 0x50BCB0, 0, 0, 32},
    {0x5E5B04, 0x50B710, 0x50B4D0, 0x50B4F0, 0, 0, 16},
    {0x5E5AA8, 0x50B380, 0, 0x50B3A0, 0x50ADA0, 0x50AFF0, 20},
    {0x5E5A6C, 0x50A120, 0x509D00, 0x50AB80, 0x50A140, 0, 1140},
    {0x5E5A34, 0x5099A0, 0x5096A0, 0x5099C0, 0, 0, 28},
    {0x5E58DC, 0, 0x508AC0, 0x5094C0, 0x5092A0, 0, 56},
    {0x5E589C, 0x508750, 0x5084D0, 0x508770, 0, 0x508590, 8024},
    {0x5E5858, 0x508320, 0x507100, 0x508340, 0x507620, 0x507950, 132},
};

struct Race : velora::bench::TranslatedRig {
    const TranslatedPops* pops = bulk_pops_table();
    unsigned long long service_calls = 0;
    bool kind_step_reached = false, hud_frame_reached = false, in_flow = false;
    u32 others[3] = {};

    // A list of the items: its 28-byte record, then one 12-byte node each.
    u32 list(u32 at, const std::vector<u32>& items, u32 owns) {
        const u32 first = at + 32;
        memory.put32(at + 8, owns);
        memory.put32(at + 12, items.empty() ? 0 : first);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const u32 node = first + 12 * static_cast<u32>(i);
            memory.put32(node, items[i]);
            memory.put32(node + 4, i + 1 < items.size() ? node + 12 : 0);
            memory.put32(node + 8, owns);
        }
        memory.put32(at + 16, items.empty() ? 0 : first + 12 * static_cast<u32>(items.size() - 1));
        return at;
    }

    Race() {
        // The game's data area, writable here (its image constants zero but
        // for those set below), and the race's own blocks.
        block(0x590000, 0x310000);
        block(kCar, 0x2000);
        block(kEvents, 0x1000);
        block(kKindRecord, 0x1000);
        block(kLists, 0x4000);
        block(kObjects, 0x2C000);
        block(kOthers, 0x6000);
        block(0x950000, 0x3000);
        block(0x4FB800, 0x100);
        block(0x4FED00, 0x100);
        for (u32 a = 0x628000; a < 0x628400; a += 4) memory.putf(a, 1.0f);
        memory.putf(0x6ADDC4, 100.0f);
        memory.putf(0x62812C, 0.001f);
        memory.putf(0x5B0320, 0.05f);
        // The race area's stage word (stage 0), which kind 18's placement
        // test reads within the set.
        memory.put32(0x7D3188, 0x952000);
        memory.put32(0x952000 + 0x14, 0x952100);
        memory.putf(0x650500 + 24, 1.5f);  // the model record the contact pass reads
        // A request race (state 16), the player's car live at road point 150.
        memory.put32(0x78026C, 16);
        memory.put8(0x79FB50, 2);
        memory.put32(0x799D18, kCar);
        memory.put16(kCar + 0x64, 150);
        memory.putf(kCar + 0x1F8, 180.0f);
        const u32 view = 0x950000;
        memory.put32(0x79F574, view);
        memory.put8(view + 0x34A, 2);
        memory.put32(kCar + 0x2B4, view + 0x400);
        for (u32 i = 0; i < 4; ++i) memory.put32(kCar + 0x24C + 4 * i, 0x2);
        // Three course events, the middle one holding the car, of kind 18 and
        // running (state 4).
        memory.put32(kKindRecord, 18);
        for (u32 i = 0; i < 3; ++i) {
            const u32 r = kEvents + 0x80 * i;
            memory.put16(r, static_cast<std::uint16_t>(100 * i + 30));
            memory.put16(r + 2, static_cast<std::uint16_t>(100 * i + 180));
            memory.put32(r + 8, 4);
            memory.put32(r + 0x58, kKindRecord);
        }
        // The 24 objects in kind order, as the builder leaves them.
        std::vector<u32> objects;
        u32 at = kObjects;
        for (u32 n = 0; n < 24; ++n) {
            const Kind& k = kKinds[n];
            const u32 slots[9] = {k.destroy, k.start ? k.start : 0x49A650, 0, k.step,
                                  k.display ? k.display : 0x49A650, 0, n == 23 ? 0x507DE0u : 0x49A650u, 0,
                                  k.phase};
            for (u32 i = 0; i < 9; ++i) memory.put32(k.vtable + 4 * i, slots[i]);
            memory.put32(at, k.vtable);
            memory.put32(at + 4, kManager);
            memory.put32(at + 8, n + 1);
            if (n == 23) memory.put32(at + 0x10, 0xFFFFFFFF);
            objects.push_back(at);
            at += (k.bytes + 15) & ~15u;
        }
        memory.put32(kManager + 0x78, list(kLists, objects, 1));
        memory.put32(kManager + 0x7C, list(kLists + 0x400, {kEvents, kEvents + 0x80, kEvents + 0x100}, 0));
        memory.put32(kManager + 0x15C, 0xFFFFFFFF);
        // The arcade flow in its steady body; three recorded cars beside the
        // player's.
        memory.put32(0x842840, 22);
        memory.put32(0x842824, 0x842A00);
        for (u32 i = 0; i < 4; ++i) memory.put8(0x79FB50 + i, 2);
        for (u32 i = 0; i < 5; ++i) {
            const u32 c = kOthers + 0x1000 * i;
            memory.put32(0x799D18 + 60 * (i + 1), c);
            memory.put32(c, 9 + i);
            memory.put32(c + 692, kOthers + 0x5000);
            memory.put16(c + 608, static_cast<std::uint16_t>(140 + 10 * i));
            if (i < 3) others[i] = c;
        }

        module.functions = bulk_functions;
        module.pops = pops;
        service = [this](const PcRaceCall& c) -> u32 {
            ++service_calls;
            // Kind 18's placement test (0x505510, within the set) asks the
            // stage gate first.
            if (c.address == 0x44F0F0) kind_step_reached = true;
            // The HUD frame's rank marks (within the set) ask for the racer
            // count, which the arcade flow itself does not: four racers, so
            // the bar and the player's mark are drawn.
            if (c.address == 0x456D60 && in_flow) {
                hud_frame_reached = true;
                return 4u;
            }
            const TranslatedPops* line = translated_pops_line(pops, c.address);
            if (line != nullptr && (line->shape & pops_line::kGivesSt0) != 0) {
                pc_answer_st0(c, 1.0);
                return c.eax;
            }
            // The event close gives the slot back in ECX, as every set's line
            // for it says.
            if (c.address == 0x4401D0) pc_answer_ecx(c, c.args[0]);
            if (c.address == 0x4866C0) return 0x650500u;  // the contact pass's model record
            return c.address == 0x49EED0 ? 4u : 0u;  // the race's kind: the four-car flow
        };
    }

    // One frame's translated calls, as the runners make them.
    u32 frame() {
        u32 r = translated_call(memory, service, module, 0x46C200, 0, {});
        r ^= translated_call(memory, service, module, 0x46C210, 0, {});
        in_flow = true;
        r ^= translated_call(memory, service, module, 0x4B7D20, 0, {});
        in_flow = false;
        for (const u32 c : others) r ^= translated_call(memory, service, module, 0x4A7C50, 0, {c});
        return r;
    }
    static constexpr double kTranslatedCalls = 6;
};

void BM_TranslatedRaceFrame(benchmark::State& state) {
    Race race;
    try {
        race.frame();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (!race.kind_step_reached || !race.hud_frame_reached) {
        state.SkipWithError("the frame did not reach kind 18's step and the HUD frame");
        return;
    }
    race.service_calls = 0;
    for (auto _ : state) benchmark::DoNotOptimize(race.frame());
    const double frames = static_cast<double>(state.iterations());
    const double service = static_cast<double>(race.service_calls) / frames;
    state.counters["ns_per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["translated_calls"] = Race::kTranslatedCalls;
    state.counters["service_calls"] = service;
    // The share of a 60 Hz frame (16.67 ms), in percent.
    state.counters["frame_share_pct"] =
        benchmark::Counter(frames * 16.67e-3 / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_call"] = benchmark::Counter(frames * (Race::kTranslatedCalls + service),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TranslatedRaceFrame);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
