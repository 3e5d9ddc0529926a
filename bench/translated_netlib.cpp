// The network library's base layer, translated against its native rows:
// BM_NetlibString* makes a 20-character counted string and releases it
// (an allocation and a free each time), BM_NetlibChildLookup* finds a child
// by name in a channel's 4-bucket map. Each reports ns_per_call; the
// translated runs go through the bridge with the allocator and the free
// hook answered at once by the call service.
#include <benchmark/benchmark.h>

#include <cstring>
#include <cstdint>
#include <vector>

#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace netlib_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHeap = 0x0C000000, kHeapSize = 0x10000, kObjects = 0x0B000000;

// The network set over its own memory: a heap whose freed blocks of one size
// are taken again, so a make-and-release loop stays in place.
struct Translated {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> empty = std::vector<std::uint8_t>(0x20, 0);
    // The guest stack mapped once, as the network module's memory has it, so
    // a call maps nothing.
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<u32> free_blocks;
    u32 next = kHeap + 16;
    TranslatedModule module;
    PcCallService service;

    Translated() {
        memory.map(0x85DE80, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(0x7246A0, empty.data(), empty.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        free_blocks.reserve(16);
        module.functions = network_functions;
        module.pops = network_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            if (c.address == 0x5231D0) {
                if (!free_blocks.empty()) {
                    const u32 b = free_blocks.back();
                    free_blocks.pop_back();
                    return b;
                }
                const u32 b = next;
                next += (c.args[0] + 15) & ~15u;
                return b;
            }
            if (c.address == 0x525170) free_blocks.push_back(c.args[0]);
            return 0;
        };
    }
    u32 call(u32 address, u32 ecx, std::initializer_list<u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        const u32 words[4] = {args.size() > 0 ? args.begin()[0] : 0, args.size() > 1 ? args.begin()[1] : 0, 0, 0};
        return translated_call_list(memory, service, module, address, registers,
                                    std::span<const u32>(words, args.size()));
    }
    u32 text(u32 at, const char* t) {
        for (u32 i = 0;; ++i) {
            memory.put8(at + i, static_cast<std::uint8_t>(t[i]));
            if (t[i] == 0) break;
        }
        return at;
    }
};

const char kTwenty[] = "twenty-character-txt";

void BM_NetlibStringTranslated(benchmark::State& state) {
    Translated t;
    const u32 cell = kObjects, source = t.text(kObjects + 0x10, kTwenty);
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] {
        t.call(0x523D60, cell, {source});
        t.call(0x523DF0, cell, {});
    });
}
BENCHMARK(BM_NetlibStringTranslated);

void BM_NetlibStringNative(benchmark::State& state) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    lan::State& s = lan::state(c);
    lan::N n(c, s);
    const u32 cell = s.heap->alloc(4), source = s.heap->alloc(32);
    for (u32 i = 0; i < sizeof kTwenty; ++i) s.memory.put8(source + i, static_cast<std::uint8_t>(kTwenty[i]));
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] {
        n.string_523d60(cell, source);
        n.string_free_523df0(cell);
    });
}
BENCHMARK(BM_NetlibStringNative);

void BM_NetlibChildLookupTranslated(benchmark::State& state) {
    Translated t;
    t.memory.put32(0x85DEA4, 0);
    // The load factor's floor (0.0) and ceiling words of the image.
    std::vector<std::uint8_t> floor_word(8, 0);
    t.memory.map_const(0x619A30, floor_word.data(), 8);
    const float ceiling = 10.0f;
    std::vector<std::uint8_t> ceiling_word(8, 0);
    std::memcpy(ceiling_word.data(), &ceiling, 4);
    t.memory.map_const(0x62806C, ceiling_word.data(), 8);
    const u32 parent = kObjects + 0x100, child = kObjects + 0x200;
    t.call(0x525860, parent, {t.text(kObjects + 0x300, "root")});
    t.call(0x525860, child, {t.text(kObjects + 0x340, "child")});
    const u32 node = kObjects + 0x400;
    t.memory.put32(node, child);
    t.call(0x523CF0, node + 4, {child});
    const u32 bucket = t.call(0x5254A0, 0, {child}) & 3;
    t.memory.put32(t.memory.u32(parent + 20) + 4 * bucket, node);
    t.memory.put32(parent + 4, 1);
    const u32 key = kObjects + 0x500;
    t.call(0x523D60, key, {t.text(kObjects + 0x380, "child")});
    if (t.call(0x5254E0, parent + 4, {key}) != node) state.SkipWithError("the child is not found");
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] { benchmark::DoNotOptimize(t.call(0x5254E0, parent + 4, {key})); });
}
BENCHMARK(BM_NetlibChildLookupTranslated);

void BM_NetlibChildLookupNative(benchmark::State& state) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    lan::State& s = lan::state(c);
    lan::N n(c, s);
    PcRaceMemory& m = s.memory;
    auto text = [&](const char* t) {
        const u32 at = s.heap->alloc(16);
        for (u32 i = 0;; ++i) {
            m.put8(at + i, static_cast<std::uint8_t>(t[i]));
            if (t[i] == 0) break;
        }
        return at;
    };
    const u32 parent = n.channel_525860(s.heap->alloc(40), text("root"));
    const u32 child = n.channel_525860(s.heap->alloc(40), text("child"));
    const u32 node = s.heap->alloc(12);
    m.put32(node, child);
    n.string_copy_523cf0(node + 4, child);
    m.put32(node + 8, 0);
    m.put32(m.u32(parent + 20) + 4 * (n.string_hash_5254a0(child) & 3), node);
    m.put32(parent + 4, 1);
    const u32 key = s.heap->alloc(4);
    n.string_523d60(key, text("child"));
    if (n.hashmap_find_5254e0(parent + 4, key) != node) state.SkipWithError("the child is not found");
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] { benchmark::DoNotOptimize(n.hashmap_find_5254e0(parent + 4, key)); });
}
BENCHMARK(BM_NetlibChildLookupNative);

}  // namespace netlib_bench
