// The LAN transport's translations beside their native rows, over the
// in-memory back end (argument 0 native, 1 translated).
// BM_TranslatedLanNineRecords/<which>: nine 24-byte records queued for one
// player, flushed, received and parsed by the receive loop, as
// ns_per_record.
// BM_TranslatedLanHostFrame/<which>: one host frame for a racing guest that
// is due a forwarded state and its status record, as ns_per_frame.
// BM_BulkLanNineRecordsQueued/<which>: nine 24-byte records queued for one
// player and one flush, the native rows (0) against the bulk set's copies
// with the network set behind them (1), as ns_per_record.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/memory_lan.h"
#include "translated/bulk/bulk_set.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::MemoryLan;
using u32 = std::uint32_t;

constexpr u32 kPlayers = 0x7D6958;

struct TransportBench {
    NativeRuntimeContext& context = velora::bench::ticked_lan_context();
    MemoryLan net;
    u32 session = 0, message = 0;

    TransportBench() {
        lan::State& s = lan::state(context);
        lan::map_state(context, s);
        native_network_set_platform(net.platform("10.0.0.2"));
        PcRaceMemory& m = s.memory;
        lan::N n(context, s);
        for (u32 w : {0x65B51Cu, 0x65B520u, 0x65B524u}) m.put32(w, 0xFFFFFFFF);
        session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        const char* addresses[3] = {"10.0.0.2", "10.0.0.3", "10.0.0.4"};
        for (u32 k = 0; k < 3; ++k) {
            const u32 p = player(k);
            std::memset(m.at(p, 2160, true), 0, 2160);
            m.put16(p, static_cast<std::uint16_t>(4 * (k + 1)));
            m.put32(p + 8, 3);
            m.put32(p + 24, 1);
            m.put32(p + 580, MemoryLan::ip(addresses[k]));
            m.put16(p + 584, 41455);
            n.new_writer(p + 664, p + 684, 1304);
            m.put32(session + 24 + 4 * k, p);
            if (k > 0) net.platform(addresses[k]).open(41455, false);
        }
        m.put32(session + 20, 3);
        m.put32(session + 88, kPlayers);
        m.put32(session + 92, kPlayers);
        m.put8(session + 7, 1);
        m.put32(session + 144, 0xFFFFFFFF);
        m.put32(session + 152, 100);
        m.put32(lan::kSessionWord, session);
        message = s.heap->alloc(24);
        const u32 buffer = s.heap->alloc(32);
        n.new_writer(message, buffer, 32);
        m.put8(buffer, 19);
        m.put32(message + 8, 24);
        n.open_socket_491990(0);
    }
    ~TransportBench() { native_network_set_platform(PcNetworkPlatform{}); }
    static u32 player(u32 k) { return kPlayers + 2160 * k; }
    lan::State& s() { return lan::state(context); }
    // Player 1's datagrams back at the own socket, as if it had sent them.
    void echo() {
        MemoryLan::Datagram d;
        const unsigned from = s().memory.u32(player(1) + 580);
        while (net.take(from, 41455, d)) {
            d.bytes[0] = 0;
            d.bytes[1] = 8;
            net.inject(MemoryLan::ip("10.0.0.2"), 41455, d.bytes, from, 41455);
        }
    }
    // A routine of the network set, native or translated; inside a run, as
    // the runner enters one, so the rows it reaches keep its windows.
    u32 call(bool translated, u32 address, u32 ecx, std::initializer_list<u32> args) {
        if (!translated) {
            u32 out = 0;
            lan::network_native_row(context, s(), address, ecx, args.begin(), static_cast<u32>(args.size()), out);
            return out;
        }
        ++s().depth;
        const u32 out = velora::bench::translated_lan_call(context, address, ecx, {args.begin(), args.size()});
        --s().depth;
        return out;
    }
};

void BM_TranslatedLanNineRecords(benchmark::State& state) {
    const bool translated = state.range(0) != 0;
    TransportBench b;
    const u32 p = TransportBench::player(1);
    std::uint64_t records = 0;
    const std::uint32_t faults = native_network_stats().faults;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) b.call(translated, 0x4F4ED0, p, {b.message});
        b.call(translated, 0x4F4D80, p, {});
        b.echo();
        b.call(translated, 0x490690, 0x830BEC, {0});
        records += 9;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_record"] = records != 0 ? ns / static_cast<double>(records) : 0.0;
    if (native_network_stats().faults != faults) state.SkipWithError("fault");
}
BENCHMARK(BM_TranslatedLanNineRecords)->Arg(0)->Arg(1);

// A routine of the bulk set, the network set behind it, on the module's
// memory and call service.
u32 bulk_call(TransportBench& b, u32 address, u32 ecx, std::initializer_list<u32> args) {
    lan::State& s = b.s();
    const TranslatedModule network = lan::network_module(b.context, s);
    TranslatedModule bulk = network;
    bulk.functions = velora::platform::bulk_functions;
    bulk.pops = velora::platform::bulk_pops_table();
    bulk.next = &network;
    const PcCallService service = [&](const PcRaceCall& call) { return lan::network_external(b.context, s, call); };
    TranslatedRegisters registers;
    registers.ecx = ecx;
    ++s.depth;
    const u32 out = translated_call_list(s.memory, service, bulk, address, registers, {args.begin(), args.size()});
    --s.depth;
    return out;
}

void BM_BulkLanNineRecordsQueued(benchmark::State& state) {
    const bool bulk = state.range(0) != 0;
    TransportBench b;
    const u32 p = TransportBench::player(1);
    const unsigned to = b.s().memory.u32(p + 580);
    MemoryLan::Datagram d;
    std::uint64_t records = 0;
    const std::uint32_t faults = native_network_stats().faults;
    double ns = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 9; ++i) bulk ? bulk_call(b, 0x4F4ED0, p, {b.message}) : b.call(false, 0x4F4ED0, p, {b.message});
        bulk ? bulk_call(b, 0x4F4D80, p, {}) : b.call(false, 0x4F4D80, p, {});
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        records += 9;
        while (b.net.take(to, 41455, d)) {
        }
    }
    state.counters["ns_per_record"] = records != 0 ? ns / static_cast<double>(records) : 0.0;
    if (native_network_stats().faults != faults) state.SkipWithError("fault");
}
BENCHMARK(BM_BulkLanNineRecordsQueued)->Arg(0)->Arg(1);

void BM_TranslatedLanHostFrame(benchmark::State& state) {
    const bool translated = state.range(0) != 0;
    TransportBench b;
    PcRaceMemory& m = b.s().memory;
    lan::N n(b.context, b.s());
    const u32 p = TransportBench::player(1);
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        m.put32(p + 0x254, 0);
        m.put32(p + 0x288, 8);
        m.put32(p + 0x290, 11);
        m.put16(p + 0x264, 12);
        b.call(translated, 0x5165F0, 0, {p, 1});
        n.new_writer(p + 664, p + 684, 1304);
        m.put32(p + 0x7E8, 0);
        ++frames;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_frame"] = frames != 0 ? ns / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_TranslatedLanHostFrame)->Arg(0)->Arg(1);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
