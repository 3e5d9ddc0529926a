// The host's publisher and the session search, one frame each, in the
// network set: BM_LanPublisherAdvertising runs the publisher's frame
// (0x4313C0) while it advertises a started session whose settings have not
// changed since 60 frames, so every frame refreshes the published slots,
// compares the counts and sends nothing (ns_per_frame, frame_share of
// 16.7 ms); BM_LanSearchProbing runs the search's frame (0x432D50) in its
// probe phase with 25 listed hosts and no datagram waiting (ns_per_frame,
// frame_share).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/translated_bridge.h"
#include "bridge/translated_crt.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

namespace lan_announce_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr double kFrameNs = 16.7e6;
constexpr u32 kPublisher = 0x988ED4, kSearch = 0x988F1C, kSession = 0x98A650;
constexpr u32 kObjects = 0x0B000000, kContext = kObjects, kClient = kObjects + 0x100, kConnection = kObjects + 0x180,
              kConnectionVtable = kObjects + 0x1C0;
constexpr u32 kReceive = 0x400210, kState = 0x400230;
constexpr u32 kRecvThunk = 0xFA10008;

const TranslatedPops* pops() {
    static const std::vector<TranslatedPops> table = network_pops_with({{kReceive, 4}, {kState, 0}, {kRecvThunk, 24}});
    return table.data();
}

struct Block {
    u32 at;
    std::vector<std::uint8_t> bytes;
};

struct Translated {
    PcRaceMemory memory;
    std::vector<Block> blocks;
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    GuestHeap heap{0x0C000000, 0x1000};
    TranslatedModule module;
    PcCallService service;

    void map(u32 at, u32 size) {
        blocks.push_back({at, std::vector<std::uint8_t>(size, 0)});
    }
    Translated() {
        map(0x735700, 0x304);   // the diagnostic buffer and the stack guard
        map(0x95AD00, 0x200);   // name texts, what was published, the slots
        map(0x77FF80, 0x140);   // the host's settings and the setting kinds
        map(0x830C00, 0x60);    // the host's name
        map(0x988D00, 0x300);   // the listeners
        map(0x98A600, 0x600);   // the game session and its context word
        map(0x7D6880, 0x80);    // the session globals
        map(0x7DBD00, 0x1000);  // the host table
        map(0x659900, 0x180);   // the LAN state
        map(0x65A780, 0x80);    // race settings and room text
        map(0x65B510, 0x20);    // the socket words
        map(0x596000, 0x400);   // the import slots
        map(0x627C40, 0x10);    // the writer's class
        map(kObjects, 0x400);
        map(0xEFA0000, 0x40);
        for (Block& b : blocks) memory.map(b.at, b.bytes.data(), b.bytes.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.put32(0xEFA0000, 0xFFFFFFFF);
        module.tib = 0xEFA0000;
        module.functions = network_functions;
        module.pops = pops();
        service = [this](const PcRaceCall& c) -> u32 {
            u32 result = 0;
            if (translated_crt_call(memory, heap, c, result)) return result;
            switch (c.address) {
            case kReceive: return 0;
            case kState: return 2;
            case kRecvThunk: return 0xFFFFFFFF;
            case 0x43FA00: return 1;
            case 0x491990: return 7;
            default: return 0;
            }
        };
        memory.put32(0x627C48, 0x491900);
        memory.put32(0x596200, kRecvThunk);
        memory.put32(0x98A6FC, kContext);
        memory.put32(kContext + 140, kClient);
        memory.put32(kClient + 44, kConnection);
        memory.put32(kConnection, kConnectionVtable);
        memory.put32(kConnectionVtable + 12, kReceive);
        memory.put32(kConnectionVtable + 16, kState);
        // Names and settings as a host publishes them.
        const char* name = "Host";
        for (u32 i = 0; i < 5; ++i) memory.put8(0x830C20 + i, static_cast<std::uint8_t>(name[i]));
        const char* room = "Room";
        for (u32 i = 0; i < 5; ++i) memory.put8(0x65A7B8 + i, static_cast<std::uint8_t>(room[i]));
        memory.put8(0x830C40, 1);
        memory.put8(0x830C38, 1);
        for (u32 i = 0; i < 13; ++i) memory.put8(0x65A7A4 + i, static_cast<std::uint8_t>(i));
        memory.put8(0x65A7B1, 6);
        memory.put8(0x65A7B2, 2);
    }
    u32 call(u32 address, u32 ecx, std::span<const u32> args = {}, u32 ebx = 0) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        registers.ebx = ebx;
        return translated_call_list(memory, service, module, address, registers, args);
    }
};

void BM_LanPublisherAdvertising(benchmark::State& state) {
    Translated t;
    // Published once by force, then advertising a started, hosting session.
    t.memory.put32(0x77FF98, 1);
    t.call(0x431010, 0, {}, 1);
    t.memory.put32(0x95AD84, 1);
    t.memory.put32(0x95AD80, 3);
    t.memory.put32(0x95AD7C, 2);
    t.memory.put8(kSession + 5, 1);
    t.memory.put8(kSession + 7, 1);
    t.memory.put8(kPublisher + 36, 1);
    t.memory.put32(kPublisher + 12, 0xFFFFFFFF);
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        t.memory.put32(kPublisher + 28, 60);
        t.call(0x4313C0, kPublisher);
    });
    if (t.memory.u32(kPublisher + 24) != 0) state.SkipWithError("an update went out");
    state.counters["ns_per_frame"] = ns;
    state.counters["frame_share"] = ns / kFrameNs;
}
BENCHMARK(BM_LanPublisherAdvertising);

void BM_LanSearchProbing(benchmark::State& state) {
    Translated t;
    t.memory.put32(0x659930, 25);
    for (u32 i = 0; i < 25; ++i) t.memory.put32(0x7DBDB8 + 144 * i + 32, 0x0A000001 + i);
    t.memory.put32(kSearch + 4, 1);
    t.memory.put32(kSearch + 32, 2);
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        t.memory.put32(kSearch + 24, 0);
        t.memory.put32(kSearch + 28, 0);
        t.call(0x432D50, kSearch);
    });
    if (t.memory.u32(kSearch + 32) != 2) state.SkipWithError("the probe phase ended");
    state.counters["ns_per_frame"] = ns;
    state.counters["frame_share"] = ns / kFrameNs;
}
BENCHMARK(BM_LanSearchProbing);

}  // namespace lan_announce_bench
