// The network library's connection layer as the network set runs it:
// BM_NetlibConnectionMapFind/N finds one of N peer links' connections in the
// connection hash map (a counted reference written into an output each
// time), BM_NetlibConnectionMapInsert/N inserts one more entry into a map of
// N and erases it again (one node allocated and freed per call, the pair
// timed as one),
// BM_NetlibLinkStatus asks the status of an established link whose session
// is complete. Each reports ns_per_call through the bridge, the allocator and
// the free hook answered at once by the call service.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"
#include "translated_rig.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace netlib_connections_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHeap = 0x0C000000, kHeapSize = 0x40000, kObjects = 0x0B000000, kObjectsSize = 0x40000;

// The set over the shared rig, the allocator and the free hook answered by a
// guest heap that takes freed blocks again, so an insert-and-erase loop
// stays in place.
struct Rig : velora::bench::TranslatedRig {
    GuestHeap heap{kHeap, kHeapSize};
    u32 next_object = kObjects + 0x100;

    Rig() {
        block(0x85DE80, 0x40);
        block(0x85EB80, 0x40);
        block(kObjects, kObjectsSize);
        block(kGuestStackBase, kGuestStackSize);
        heap.map(memory);
        const float ceiling = 1.0f;
        blocks.emplace_back(8, 0);
        memory.map_const(0x619A30, blocks.back().data(), 8);
        blocks.emplace_back(8, 0);
        std::memcpy(blocks.back().data(), &ceiling, 4);
        memory.map_const(0x62806C, blocks.back().data(), 8);
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        module.functions = network_functions;
        module.pops = network_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: return heap.alloc(c.args[0]);
            case 0x525170: heap.free(c.args[0]); return 0;
            default: return 0;
            }
        };
    }
    u32 call(u32 address, u32 ecx, std::initializer_list<u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        u32 words[4] = {};
        u32 n = 0;
        for (const u32 a : args) words[n++] = a;
        return translated_call_list(memory, service, module, address, registers, std::span<const u32>(words, n));
    }
    u32 object(u32 size) {
        const u32 o = next_object;
        next_object += (size + 15) & ~15u;
        return o;
    }
    // A counted object whose slot 0 is never reached (its count stays above 0).
    u32 counted(u32 hash) {
        const u32 o = object(0x24);
        memory.put32(o, kObjects);
        memory.put32(o + 4, 1);
        memory.put32(o + 0x20, hash);
        return o;
    }
    u32 cell(u32 value) {
        const u32 c = object(4);
        memory.put32(c, value);
        return c;
    }
    static u32 bits(float v) {
        u32 b;
        std::memcpy(&b, &v, 4);
        return b;
    }
};

// A connection map of n entries, keyed by hash words 0 .. n-1 (each a
// pseudo-random spread, so chains stay short as they do for peer links).
struct MapOf {
    Rig& rig;
    u32 map = 0;
    std::vector<u32> keys;
    MapOf(Rig& r, u32 n) : rig(r) {
        map = r.object(24);
        r.call(0x55C9E0, map, {4, Rig::bits(0.75f)});
        for (u32 i = 0; i < n; ++i) {
            keys.push_back(r.cell(r.counted(i * 0x9E3779B1u)));
            r.call(0x55D010, map, {keys.back(), r.cell(r.counted(0))});
        }
    }
};

void BM_NetlibConnectionMapFind(benchmark::State& state) {
    Rig rig;
    const u32 n = static_cast<u32>(state.range(0));
    MapOf m(rig, n);
    const u32 out = rig.cell(0);
    u32 i = 0;
    if ((rig.call(0x55CE60, m.map, {m.keys[0], out}) & 0xFF) == 0) state.SkipWithError("a key is not found");
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] {
        benchmark::DoNotOptimize(rig.call(0x55CE60, m.map, {m.keys[i], out}));
        i = i + 1 == n ? 0 : i + 1;
    });
}
BENCHMARK(BM_NetlibConnectionMapFind)->Arg(1)->Arg(64)->Arg(1024);

void BM_NetlibConnectionMapInsert(benchmark::State& state) {
    Rig rig;
    const u32 n = static_cast<u32>(state.range(0));
    MapOf m(rig, n);
    // One more key, in a map sized so that the insert does not grow it.
    const u32 key = rig.cell(rig.counted(0xFFFFFFFFu)), value = rig.cell(rig.counted(0));
    rig.call(0x55D0C0, m.map, {4 * (n + 1)});
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] {
        benchmark::DoNotOptimize(rig.call(0x55D010, m.map, {key, value}));
        benchmark::DoNotOptimize(rig.call(0x55D910, m.map, {key}));
    });
    if (rig.memory.u32(m.map) != n) state.SkipWithError("the map did not come back to its entries");
}
BENCHMARK(BM_NetlibConnectionMapInsert)->Arg(1)->Arg(64)->Arg(1024);

void BM_NetlibLinkStatus(benchmark::State& state) {
    Rig rig;
    rig.memory.put32(0x85EBA8, rig.object(28));  // the registry made already
    const u32 chain = rig.object(0x100);
    rig.call(0x567A10, chain + 0xE0, {4, Rig::bits(0.75f)});
    // An established link: state 3, its peer address in the session map, the
    // session complete.
    const u32 link = rig.counted(0);
    rig.memory.put32(link + 8, 3);
    rig.memory.put32(link + 0x0C, 0xFF00FF00);
    rig.memory.put16(link + 0x10, 7000);
    const u32 session = rig.object(0x40);
    rig.memory.put32(session + 0x38, 3);
    const u32 node = rig.object(16);
    rig.memory.put32(node, session);
    rig.memory.put32(node + 4, 0xFF00FF00);
    rig.memory.put16(node + 8, 7000);
    const u32 h = rig.call(0x525050, link + 0x0C, {});
    rig.memory.put32(rig.memory.u32(chain + 0xE0 + 16) + 4 * (h & 3), node);
    rig.memory.put32(chain + 0xE0, 1);
    const u32 ref = rig.cell(link);
    if (rig.call(0x5690A0, chain, {ref}) != 2) state.SkipWithError("the link is not established");
    state.counters["ns_per_call"] =
        velora::bench::mean_ns_per_call(state, [&] { benchmark::DoNotOptimize(rig.call(0x5690A0, chain, {ref})); });
}
BENCHMARK(BM_NetlibLinkStatus);

}  // namespace netlib_connections_bench
