// The LAN query object's per-frame work, translated, over guest memory with
// its library stood in. BM_LanQueryIdleFrame: the query machine's frame with
// nothing to do but its idle poll of an empty queue (0x434000).
// BM_LanQueryPass20: one dispatch pass of the message poll over 20 queued
// messages, each taken into its entry (0x433C40; the queue refilled outside
// the timing). Counters: us per call and share of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace lan_query_bench {
namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kQuery = 0x988F40, kHeap = 0x0C000000, kHeapSize = 0x20000, kObjects = 0x0B000000;
constexpr u32 kCtx = kObjects, kClient = kObjects + 0x100, kDispatcher = kObjects + 0x140, kChannel = kObjects + 0x180,
              kQueryClient = kObjects + 0x220, kList = kObjects + 0x300, kMessages = kObjects + 0x400;
constexpr u32 kTib = 0x0EFB8000, kLobbyHold = 0x5269B0;

const TranslatedPops* bench_pops() {
    static const std::vector<TranslatedPops> table = [] {
        std::vector<TranslatedPops> t;
        bool hold = false;
        for (const TranslatedPops* p = network_pops_table(); p->x86 != 0; ++p) {
            t.push_back(*p);
            hold = hold || p->x86 == kLobbyHold;
        }
        if (!hold) t.push_back({kLobbyHold, 4});
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

struct QueryBench {
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::uint8_t> kinds = std::vector<std::uint8_t>(0x100, 0);
    std::vector<std::uint8_t> message_vtable = {0xA0, 0x35, 0x52, 0x00};
    TranslatedModule module;
    PcCallService service;
    u32 next = kHeap + 16;

    void map(u32 at, u32 size) {
        blocks.emplace_back(size, 0);
        memory.map(at, blocks.back().data(), size);
    }
    QueryBench() {
        blocks.reserve(16);
        map(0x85DE80, 0x60);
        map(kHeap, kHeapSize);
        map(kObjects, 0x4000);
        map(kTib, 64);
        map(0x735A00, 4);
        map(0x988D00, 0x2000);
        map(0x7D6880, 0x80);
        map(0x8360C0, 0x60);
        memory.put32(kTib, 0xFFFFFFFF);
        memory.map_const(0x433FD8, kinds.data(), kinds.size());
        memory.map_const(0x60822C, message_vtable.data(), message_vtable.size());
        memory.put32(0x98A6FC, kCtx);
        memory.put32(kCtx + 140, kClient);
        memory.put32(kCtx + 164, kDispatcher);
        memory.put32(kClient + 12, kDispatcher);
        memory.put32(kClient + 28, kQueryClient);
        memory.put32(kQueryClient + 4, kChannel);
        memory.put32(kDispatcher + 4, kChannel);
        // Every request slot busy: a fetch or list start sends nothing.
        for (u32 i = 0; i < 10; ++i) memory.put32(kChannel + 4 + 12 * i, 1);
        module.functions = network_functions;
        module.pops = bench_pops();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: {
                // The bench's blocks are never kept: the heap starts over.
                const u32 size = (c.args[0] + 15) & ~15u;
                if (size > kHeapSize - 16) return 0;
                if (next + size > kHeap + kHeapSize) next = kHeap + 16;
                const u32 block = next;
                next += size;
                return block;
            }
            case 0x5240C0:
                memory.put32(c.ecx, 0x01010101);
                memory.put32(c.ecx + 4, 0x01010101);
                return c.ecx;
            case 0x5265C0: return memory.u32(c.ecx + 12);
            case 0x526810: return memory.u32(c.ecx + 28);
            case 0x526D10: return 2;
            case kLobbyHold:
            case 0x5235A0:
            case 0x525170:
            case 0x525F80:
            case 0x523FB0: return 0;
            default: throw std::runtime_error("lan query bench: unexpected callee");
            }
        };
        call(0x433AD0, 0, {kQuery});
    }
    u32 call(u32 address, u32 ecx, std::vector<u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers, args);
    }
    // Twenty messages of kind 1, each held once by the dispatcher's list.
    void queue20() {
        for (u32 i = 0; i < 20; ++i) {
            const u32 m = kMessages + 128 * i;
            memory.put32(m, 0x60822C);
            memory.put32(m + 4, 1);
            memory.put8(m + 8, 1);
            memory.put32(m + 40, i);
            memory.put32(m + 48, 0x00656D61);  // "ame"
            memory.put32(kList + 4 * i, m);
        }
        memory.put32(kDispatcher + 8, kList);
        memory.put32(kDispatcher + 12, 32);
        memory.put32(kDispatcher + 16, 20);
    }
};

// Microseconds per call and the share of a 16.7 ms frame, from the timed
// calls alone.
void lanq_report(benchmark::State& state, double seconds) {
    const double us = 1e6 * seconds / static_cast<double>(state.iterations());
    state.counters["us"] = us;
    state.counters["frame_share_pct"] = 100.0 * us / 16700.0;
}

void BM_LanQueryIdleFrame(benchmark::State& state) {
    QueryBench b;
    b.memory.put8(0x7D68BC, 1);
    b.memory.put8(kQuery + 0x16B5, 1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) b.call(0x434000, kQuery, {});
    lanq_report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_LanQueryIdleFrame);

void BM_LanQueryPass20(benchmark::State& state) {
    QueryBench b;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.queue20();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        b.call(0x433C40, kQuery, {0});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    lanq_report(state, seconds);
}
BENCHMARK(BM_LanQueryPass20);

}  // namespace
}  // namespace lan_query_bench
