// The race events' per-frame table work in the bulk set: the shared spawn
// table's driver over a full table of 250 entries (every object opened and
// still ahead of its close), and the pair pass's pair upkeep over twenty
// live pairs with traffic ahead to walk. Every routine outside the set is
// answered at once by a thin service, which counts its calls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kManager = 0x7F9460, kObject = 0x900000, kEvent = 0x901000, kCars = 0xA00000;

struct EventTable : velora::bench::TranslatedRig {
    const TranslatedPops* pops = bulk_pops_table();
    unsigned long long service_calls = 0;

    EventTable() {
        block(0x590000, 0x310000);  // the image's data, the event records and states, the tables
        block(kObject, 0x1000);
        block(kEvent, 0x100);
        block(kCars, 0x1000 * 32);
        for (u32 a = 0x628000; a < 0x628400; a += 4) memory.putf(a, 1.0f);
        memory.putf(0x6B2034, 100.0f);
        memory.putf(0x5B0074, 1000.0f);
        memory.putf(0x59943C, 100.0f);
        memory.put32(kObject + 4, kManager);
        memory.put32(kManager + 0x7660, kCars + 0x1000 * 8);
        memory.put16(kEvent, 100);
        memory.put16(kEvent + 2, 400);
        // The car works of event slots 8 to 31, all running, in one traffic
        // order behind the player's at slot 8.
        for (u32 s = 8; s < 32; ++s) {
            const u32 w = kCars + 0x1000 * s;
            memory.put32(0x799B38 + 60 * s, w);
            memory.put8(0x79FB48 + s, 2);
            memory.put32(w, s);
            memory.put16(w + 0x64, static_cast<std::uint16_t>(150 + s));
            memory.put32(w + 0x314, s + 1 < 32 ? w + 0x1000 : 0);
            for (u32 t = 8; t < 32; ++t) memory.putf(0x802AF0 + 4 * (24 * s + t), 1.0f);
        }
        module.functions = bulk_functions;
        module.pops = pops;
        service = [this](const PcRaceCall& c) -> u32 {
            ++service_calls;
            const TranslatedPops* line = translated_pops_line(pops, c.address);
            if (line != nullptr && (line->shape & pops_line::kGivesSt0) != 0) {
                pc_answer_st0(c, 1.0);
                return c.eax;
            }
            if (c.address == 0x4493A0) {
                pc_answer_st0(c, static_cast<double>(static_cast<std::int32_t>(c.ecx)));
                return c.eax;
            }
            return c.address == 0x43F370 ? 0xFFFFu : 0u;  // every object far ahead
        };
    }

    // A full table, every entry's object opened in its event slot.
    void full_table() {
        memory.put32(0x85B350, 250);
        for (u32 i = 0; i < 250; ++i) {
            const u32 e = 0x85B358 + 44 * i;
            memory.put32(e + 4, 100 + i);
            memory.put32(e + 0x10, i % 11);
            memory.put32(e + 0x14, 32 + i);
            memory.put32(0x799B38 + 60 * (32 + i), kCars);
        }
        memory.put16(kCars + 0x1000 * 8 + 0x64, 300);
    }
    // Twenty live pairs of the traffic cars.
    void twenty_pairs() {
        for (u32 i = 0; i < 20; ++i) {
            const u32 p = kObject + 0x0C + 56 * i;
            memory.put32(p, 9 + i % 10);
            memory.put32(p + 4, 19 + (i % 10 + i / 10) % 10);
        }
    }
};

void BM_TranslatedSpawnTableDriver(benchmark::State& state) {
    EventTable t;
    t.full_table();
    try {
        translated_call(t.memory, t.service, t.module, 0x521AE0, kObject, {kEvent});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    t.service_calls = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x521AE0, kObject, {kEvent}));
    const double calls = static_cast<double>(state.iterations());
    state.counters["ns_per_drive"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["service_calls"] = static_cast<double>(t.service_calls) / calls;
    state.counters["frame_share_pct"] =
        benchmark::Counter(calls * 16.67e-3 / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TranslatedSpawnTableDriver);

void BM_TranslatedPairUpkeep(benchmark::State& state) {
    EventTable t;
    t.twenty_pairs();
    try {
        translated_call(t.memory, t.service, t.module, 0x50A190, kObject, {kEvent});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    t.service_calls = 0;
    for (auto _ : state) {
        t.twenty_pairs();
        benchmark::DoNotOptimize(translated_call(t.memory, t.service, t.module, 0x50A190, kObject, {kEvent}));
    }
    const double calls = static_cast<double>(state.iterations());
    state.counters["ns_per_upkeep"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["service_calls"] = static_cast<double>(t.service_calls) / calls;
    state.counters["frame_share_pct"] =
        benchmark::Counter(calls * 16.67e-3 / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TranslatedPairUpkeep);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
