// The network library's request and record paths in the network set:
// BM_NetlibRequestSend sends one kind-5 request without a body through
// 0x526200 and 0x52E620 to a connection that takes it and drops it at once
// (us_per_request); BM_NetlibPushedRecord reads one pushed message's record
// through 0x52A940 into an inbox holding 50 records, and takes it out again
// by index so the inbox stays at 50 (us_per_record). The call service
// answers the allocator from per-size free lists, so a loop stays in place.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace netlib_records_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHeap = 0x0C000000, kHeapSize = 0x20000, kObjects = 0x0B000000;
constexpr u32 kService = kObjects, kChannel = kObjects + 0x10, kConnection = kObjects + 0x100,
              kConnectionVtable = kObjects + 0x110, kInbox = kObjects + 0x140, kMessage = kObjects + 0x160,
              kRecordVtable = kObjects + 0x180, kServices = kObjects + 0x1A0;
constexpr u32 kDeleter = 0x400210, kRead = 0x400220, kCreate = 0x400230, kPair = 0x400240;

struct Rig {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x80, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x400, 0);
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(0x3000, 0);
    std::vector<std::uint8_t> message_vtable = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> floor = std::vector<std::uint8_t>(4, 0), ceiling = std::vector<std::uint8_t>(8, 0);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<TranslatedPops> pops;
    // Freed blocks by size class (16-byte steps), and each block's class.
    std::array<std::vector<u32>, 64> free_lists;
    std::vector<std::uint8_t> classes = std::vector<std::uint8_t>(kHeapSize / 16, 0);
    u32 next = kHeap + 16;
    u32 next_id = 1000;
    TranslatedModule module;
    PcCallService service;

    Rig() {
        memory.map(0x85DE80, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(0x5EA000, image.data(), image.size());
        memory.map(0x60822C, message_vtable.data(), message_vtable.size());
        memory.map(0x619A34, floor.data(), floor.size());
        memory.map(0x62806C, ceiling.data(), ceiling.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.put32(0x62806C, 0x3F800000);
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        memory.put32(0x60822C, kDeleter);
        memory.put32(0x5EA4E4, kDeleter);
        memory.put32(0x5EC36C, kDeleter);
        memory.put32(0x5EC370, kPair);
        for (u32 n = 0; n < 29; ++n) memory.put32(0x5EB7E8 + 12 * n + 4, kCreate);
        for (auto& l : free_lists) l.reserve(64);
        for (const TranslatedPops* p = network_pops_table(); p->x86 != 0; ++p) pops.push_back(*p);
        pops.push_back({kDeleter, 4});
        pops.push_back({kRead, 4});
        pops.push_back({kCreate, 0});
        pops.push_back({kPair, 8});
        pops.push_back({0, 0});
        module.functions = network_functions;
        module.pops = pops.data();
        service = [this](const PcRaceCall& c) -> u32 { return answer(c); };
    }
    u32 alloc(u32 n) {
        const u32 k = (n + 15) / 16;
        if (k < free_lists.size() && !free_lists[k].empty()) {
            const u32 b = free_lists[k].back();
            free_lists[k].pop_back();
            for (u32 i = 0; i < 16 * k; i += 4) memory.put32(b + i, 0);
            return b;
        }
        const u32 b = next;
        next += 16 * (k == 0 ? 1 : k);
        classes[(b - kHeap) / 16] = static_cast<std::uint8_t>(k);
        return b;
    }
    void release(u32 b) {
        if (b == 0) return;
        const u32 k = classes[(b - kHeap) / 16];
        if (k < free_lists.size()) free_lists[k].push_back(b);
    }
    void drop(u32 o) {
        if (o == 0) return;
        const u32 refs = memory.u32(o + 4) - 1;
        memory.put32(o + 4, refs);
        if (refs == 0) destroy(o);
    }
    // The destructors the image's vtables would run: a message drops its
    // streams, a stream frees its storage, and each block goes back.
    void destroy(u32 o) {
        const u32 vtable = memory.u32(o);
        if (vtable == 0x60822C) {
            drop(memory.u32(o + 12));
            drop(memory.u32(o + 16));
        } else if (vtable == 0x5EA4E4) {
            release(memory.u32(o + 8));
        }
        release(o);
    }
    u32 answer(const PcRaceCall& c) {
        switch (c.address) {
        case 0x5231D0: return alloc(c.args[0]);
        case 0x525170: release(c.args[0]); return 0;
        case 0x525140: memory.put32(c.ecx, 0x627FF8); return 0;
        case 0x4F1CE0: memory.put32(c.ecx, c.args[0]); return c.args[0];
        case 0x438C60: return kServices;
        case 0x523580: return 1;  // untyped streams: the check passes at once
        case 0x437A00:
            for (u32 i = 0; i < c.args[1]; ++i) drop(memory.u32(c.args[0] + 4 * i));
            return 0;
        case kDeleter: destroy(c.ecx); return 0;
        case kPair:
            if (c.ecx == kConnection) {
                drop(c.args[0]);  // taken, and done with at once
                return 1;
            }
            enter(c.ecx + 4, c.args[0], c.args[1]);
            return 0;
        case kCreate: {
            const u32 r = alloc(32);
            memory.put32(r, kRecordVtable);
            memory.put8(r + 8, 5);
            return r;
        }
        case kRead:
            memory.put32(c.ecx + 24, next_id++);
            drop(c.args[0]);
            return 1;
        default: return 0;
        }
    }
    void enter(u32 map, u32 key, u32 factory) {
        u32 h = 0;
        for (int i = 0; i < 4; ++i) h = h * 31 + ((key >> (8 * i)) & 0xFF);
        const u32 head = memory.u32(map + 16) + 4 * (h & (memory.u32(map + 4) - 1));
        const u32 node = alloc(12);
        memory.put32(node, factory);
        memory.put32(node + 4, key);
        memory.put32(node + 8, memory.u32(head));
        memory.put32(head, node);
        memory.put32(map, memory.u32(map) + 1);
    }
    u32 call(u32 address, u32 ecx, std::span<const u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers, args);
    }
};

void BM_NetlibRequestSend(benchmark::State& state) {
    Rig r;
    r.memory.put32(kService, kChannel);
    r.memory.put32(kChannel + 124, kConnection);
    r.memory.put32(kConnection, kConnectionVtable);
    r.memory.put32(kConnectionVtable + 8, kPair);
    const u32 args[3] = {0x11, 0, 2};
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        const u32 slot = r.call(0x526200, kService, args);
        benchmark::DoNotOptimize(slot);
        r.memory.put32(kChannel + 4, 0);  // the reply came: the slot is free again
    });
    state.counters["us_per_request"] = ns / 1000.0;
}
BENCHMARK(BM_NetlibRequestSend);

void BM_NetlibPushedRecord(benchmark::State& state) {
    Rig r;
    r.memory.put32(kRecordVtable, kDeleter);
    r.memory.put32(kRecordVtable + 4, kRead);
    r.call(0x52A2E0, kInbox, std::span<const u32>(std::array<u32, 1>{0}.data(), 1));
    // A message whose untyped payload holds the record number 5.
    const u32 kinds[2] = {3, 0};
    r.call(0x55C690, kMessage, kinds);
    const u32 payload = r.memory.u32(kMessage + 12);
    const u32 number = r.alloc(4);
    r.memory.put32(number, 5);
    const u32 bits[2] = {number, 32};
    r.call(0x5236E0, payload, bits);
    const u32 message[1] = {kMessage};
    auto push = [&] {
        r.memory.put32(kMessage + 4, 2);  // the rig's own reference and the one handed over
        r.memory.put32(payload + 28, 1);
        return r.call(0x52A940, kInbox, message);
    };
    for (int i = 0; i < 50; ++i) push();
    const u32 last[1] = {50};
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        benchmark::DoNotOptimize(push());
        r.call(0x52A9B0, kInbox + 8, last);
    });
    state.counters["us_per_record"] = ns / 1000.0;
    state.counters["held"] = r.memory.u32(kInbox + 16);
}
BENCHMARK(BM_NetlibPushedRecord);

}  // namespace netlib_records_bench
