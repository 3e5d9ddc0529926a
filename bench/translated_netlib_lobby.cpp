// The lobby's requests and counted references in the network set:
// BM_NetlibQueryAndReply builds one per-id query (0x52ABB0) into a submit
// that hands back a handle, then reads a list reply of three items through
// the query client's reader (0x52B0A0) into a reply target (ns_per_round);
// BM_NetlibLeafTranslated and BM_NetlibLeafNative run the word getter
// 0x56EE70 on the module's memory, the first as the runner runs a
// translation (its module and call service), the second through the runner
// on its native row (ns_per_call each; the native benchmark also reports
// translated_ratio, the translated cost over the native one).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

namespace netlib_lobby_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHeap = 0x0C000000, kHeapSize = 0x10000, kObjects = 0x0B000000;
constexpr u32 kClient = kObjects, kHandle = kObjects + 0x20, kReply = kObjects + 0x40, kTarget = kObjects + 0x80,
              kVtable = kObjects + 0x90, kReplyBits = kObjects + 0x100, kChannel = kObjects + 0x200,
              kConnection = kObjects + 0x300, kConnectionVtable = kObjects + 0x320;
constexpr u32 kSlotBare = 0x400230, kSlotPair = 0x400240, kSlotSend = 0x400250;

const TranslatedPops* pops() {
    static const std::vector<TranslatedPops> table = network_pops_with({{kSlotBare, 0}, {kSlotPair, 8}, {kSlotSend, 8}});
    return table.data();
}

struct Translated {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<std::uint8_t> thread = std::vector<std::uint8_t>(0x40, 0);
    u32 next = kHeap + 16;
    TranslatedModule module;
    PcCallService service;
    u32 items = 0;

    Translated() {
        memory.map(0x85DE80, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.map(0xEFA0000, thread.data(), thread.size());
        memory.put32(0xEFA0000, 0xFFFFFFFF);
        module.tib = 0xEFA0000;
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        module.functions = network_functions;
        module.pops = pops();
        // The allocator (a bump that starts over each round), the request
        // channel's sending connection that takes every message, the tag
        // check of a typed stream, and a target that takes its items and
        // gives its reference back. The submit is the set's own and runs.
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: {
                const u32 b = next;
                next += (c.args[0] + 15) & ~15u;
                return b;
            }
            case kSlotSend: return 1;
            case 0x523580: return tag_check(c.ecx, c.args[0]);
            case kSlotPair:
                items += c.args[0];
                memory.put32(c.args[1] + 4, memory.u32(c.args[1] + 4) - 1);
                return 1;
            default: return 0;
            }
        };
    }
    u32 tag_check(u32 s, u32 expected) {
        const u32 pos = memory.u32(s + 28);
        u32 tag = 0;
        for (u32 b = 0; b < 5; ++b) tag |= ((memory.u8(memory.u32(s + 8) + (pos + b) / 8) >> ((pos + b) % 8)) & 1) << b;
        memory.put32(s + 28, pos + 5);
        return tag == expected ? 1 : 0;
    }
    u32 call(u32 address, u32 ecx, std::span<const u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers, args);
    }
};

void BM_NetlibQueryAndReply(benchmark::State& state) {
    Translated t;
    // The reply: typed mark, status 0, kind 5, a count of 3.
    u32 pos = 0;
    auto put = [&](u32 v, u32 n) {
        for (u32 b = 0; b < n; ++b, ++pos)
            if ((v >> b) & 1) t.memory.put8(kReplyBits + pos / 8, t.memory.u8(kReplyBits + pos / 8) | (1u << (pos % 8)));
    };
    put(1, 1), put(8, 5), put(0, 32), put(3, 5), put(5, 8), put(8, 5), put(3, 32);
    const u32 image[3] = {kReplyBits, pos, 1};
    t.call(0x523B00, kReply, image);
    t.memory.put32(kReply + 4, 1);
    t.memory.put32(kHandle + 4, kReply);
    t.memory.put32(kVtable, kSlotBare);
    t.memory.put32(kVtable + 4, kSlotPair);
    t.memory.put32(kTarget, kVtable);
    t.memory.put32(kClient + 4, kChannel);
    t.memory.put32(kChannel + 124, kConnection);
    t.memory.put32(kConnection, kConnectionVtable);
    t.memory.put32(kConnectionVtable + 8, kSlotSend);
    const u32 query[3] = {0, 2, 1}, read[2] = {kHandle, kTarget};
    const u32 heap_start = t.next;
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        t.next = heap_start;
        benchmark::DoNotOptimize(t.call(0x52ABB0, kClient, query));
        t.memory.put32(kReply + 28, 1);
        benchmark::DoNotOptimize(t.call(0x52B0A0, kClient, read));
    });
    if (t.items == 0) state.SkipWithError("the reply was not read");
    state.counters["ns_per_round"] = ns;
}
BENCHMARK(BM_NetlibQueryAndReply);

double g_translated_leaf_ns = 0;

void BM_NetlibLeafTranslated(benchmark::State& state) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    lan::State& s = lan::state(c);
    lan::map_state(c, s);
    const TranslatedModule module = lan::network_module(c, s);
    const PcCallService service = [&c, &s](const PcRaceCall& call) { return lan::network_external(c, s, call); };
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        TranslatedRegisters registers;
        registers.ecx = 0x659930;
        benchmark::DoNotOptimize(translated_call_list(s.memory, service, module, 0x56EE70, registers, {}));
    });
    g_translated_leaf_ns = ns;
    state.counters["ns_per_call"] = ns;
}
BENCHMARK(BM_NetlibLeafTranslated);

void BM_NetlibLeafNative(benchmark::State& state) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        benchmark::DoNotOptimize(lan::run(c, 0x56EE70, 0x659930, {}));
    });
    state.counters["ns_per_call"] = ns;
    if (ns > 0 && g_translated_leaf_ns > 0) state.counters["translated_ratio"] = g_translated_leaf_ns / ns;
}
BENCHMARK(BM_NetlibLeafNative);

}  // namespace netlib_lobby_bench
