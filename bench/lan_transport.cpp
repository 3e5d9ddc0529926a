// The LAN datagram path over the in-memory back end.
// BM_LanNineRecords: nine 24-byte records queued for one player, flushed,
// received and parsed by the receive loop, as ns_per_record.
// BM_LanRaceState: one race state to five recipients, as us_per_call.
// BM_LanSevenPlayerFrame: one frame of a seven-player race on the busiest
// frame (race state to six, a ping, a state record to each, six flushes and
// six datagrams received), as us_per_frame and frame_share_60hz (a share of
// a 16.67 ms frame).
// BM_LanStrangerFlood/<kind>: the receive loop of a hosting copy over 256
// datagrams of 2,048 bytes from a stranger, the most one loop takes: kind 0
// of 169 host-location requests each naming a third address, kind 1 of
// nine (the most any writer sends), kind 2 of one record of a type nobody
// takes; as ms_per_loop.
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

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::MemoryLan;
using u32 = std::uint32_t;

constexpr u32 kPlayers = 0x7D6958;
constexpr u32 kEntries = 0x7DE418;

struct LanBench {
    NativeRuntimeContext* context = new NativeRuntimeContext();  // kept for the run, its module with it
    MemoryLan net;
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(16, 0);
    std::vector<std::uint8_t> scale = std::vector<std::uint8_t>(8, 0);
    u32 session = 0, message = 0, frames = 0;

    LanBench() {
        lan::State& s = lan::state(*context);
        lan::map_state(*context, s);
        // Without an installed image: the writers' class table and the
        // distance scale (1.0).
        if (s.memory.find(0x627C48, 4) == nullptr) {
            const u32 write = 0x491900;
            std::memcpy(table.data() + 8, &write, 4);
            const float one = 1.0f;
            std::memcpy(scale.data() + 4, &one, 4);
            s.memory.truncate(static_cast<std::size_t>(s.base_mappings));
            s.memory.map_const(0x627C40, table.data(), table.size());
            s.memory.map_const(0x5A9210, scale.data(), scale.size());
            s.base_mappings = s.memory.count();
            lan::map_state(*context, s);
        }
        native_network_set_platform(net.platform("10.0.0.2"));
        PcRaceMemory& m = s.memory;
        lan::N n(*context, s);
        for (u32 w : {0x65B51Cu, 0x65B520u, 0x65B524u}) m.put32(w, 0xFFFFFFFF);
        session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        m.put32(kEntries, 7);
        const char* addresses[7] = {"10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5",
                                    "10.0.0.6", "10.0.0.7", "10.0.0.8"};
        for (u32 k = 0; k < 7; ++k) {
            const u32 p = kPlayers + 2160 * k;
            std::memset(m.at(p, 2160, true), 0, 2160);
            m.put16(p, static_cast<std::uint16_t>(4 * (k + 1)));
            m.put32(p + 8, 3);
            m.put32(p + 24, 1);
            m.put32(p + 580, MemoryLan::ip(addresses[k]));
            m.put16(p + 584, 41455);
            n.new_writer(p + 664, p + 684, 1304);
            m.put32(session + 24 + 4 * k, p);
            const u32 e = kEntries + 4 + 108 * k;
            std::memset(m.at(e, 108, true), 0, 108);
            m.put32(e, p);
            m.put32(e + 4, 4 * (k + 1));
            if (k > 0) net.platform(addresses[k]).open(41455, false);
        }
        m.put32(session + 20, 7);
        m.put32(session + 88, kPlayers);
        m.put32(session + 92, kPlayers);
        m.put8(session + 7, 1);
        m.put32(session + 144, 1000);
        m.put32(lan::kSessionWord, session);
        m.put32(0x7F1938, 1000);
        message = s.heap->alloc(24);
        const u32 buffer = s.heap->alloc(32);
        n.new_writer(message, buffer, 32);
        m.put8(buffer, 19);
        m.put32(message + 8, 24);
        frames = s.heap->alloc(144);
        std::memset(m.at(frames, 144, true), 0, 144);
        n.open_socket_491990(0);
    }
    lan::N n() { return lan::N(*context, lan::state(*context)); }
    u32 player(u32 k) const { return kPlayers + 2160 * k; }
    // Every datagram the peers got goes back to the own socket, as if each
    // had sent one.
    void echo() {
        MemoryLan::Datagram d;
        for (u32 k = 1; k < 7; ++k) {
            const unsigned from = lan::state(*context).memory.u32(player(k) + 580);
            while (net.take(from, 41455, d)) {
                d.bytes[0] = 0;
                d.bytes[1] = static_cast<std::uint8_t>(4 * (k + 1));
                net.inject(MemoryLan::ip("10.0.0.2"), 41455, d.bytes, from, 41455);
            }
        }
    }
};

LanBench& bench() {
    static LanBench* b = nullptr;  // kept for the run, with its context's module
    if (b == nullptr || !velora::bench::lan_module_over(*b->context)) b = new LanBench();
    return *b;
}

void BM_LanNineRecords(benchmark::State& state) {
    LanBench& b = bench();
    lan::N n = b.n();
    const u32 p = b.player(1);
    std::uint64_t records = 0;
    const std::uint32_t faults = native_network_stats().faults;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) n.queue_4f4ed0(p, b.message);
        n.flush_4f4d80(p);
        b.echo();
        n.receive_all_490690(0);
        records += 9;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_record"] = records != 0 ? ns / static_cast<double>(records) : 0.0;
    if (native_network_stats().faults != faults) state.SkipWithError("fault");
}
BENCHMARK(BM_LanNineRecords);

void BM_LanRaceState(benchmark::State& state) {
    LanBench& b = bench();
    lan::N n = b.n();
    PcRaceMemory& m = lan::state(*b.context).memory;
    m.put32(kEntries, 6);  // the own entry and five racers
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        n.race_state_4f5a60(b.frames);
        for (u32 k = 1; k < 6; ++k) n.new_writer(b.player(k) + 664, b.player(k) + 684, 1304);
        ++calls;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_call"] = calls != 0 ? us / static_cast<double>(calls) : 0.0;
    m.put32(kEntries, 7);
}
BENCHMARK(BM_LanRaceState);

void BM_LanSevenPlayerFrame(benchmark::State& state) {
    LanBench& b = bench();
    lan::N n = b.n();
    const u32 block = lan::state(*b.context).heap->alloc(24);
    const u32 buffer = lan::state(*b.context).heap->alloc(256);
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        n.race_state_4f5a60(b.frames);
        n.ping_4f5b90();
        n.new_writer(block, buffer, 256);
        n.write_byte(block, 19);  // read back as a flag record: the block stays the own player's
        n.write_state_4f4790(b.player(0), block);
        for (u32 k = 1; k < 7; ++k) n.queue_4f4ed0(b.player(k), block);
        for (u32 k = 0; k < 7; ++k)
            if (n.may_send_4f4b90(b.player(k)) != 0) n.flush_4f4d80(b.player(k));
        b.echo();
        n.receive_all_490690(0);
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["frame_share_60hz"] = per / 16667.0;
}
BENCHMARK(BM_LanSevenPlayerFrame);

// A datagram of `records` host-location requests naming 10.0.0.20, laid out
// as a flush lays out its records, padded to 2,048 bytes by the last one.
std::vector<std::uint8_t> where_datagram(u32 records) {
    std::vector<std::uint8_t> d = {0, 0};
    std::vector<std::uint8_t> trailers;
    const unsigned named = MemoryLan::ip("10.0.0.20");
    for (u32 i = 0; i < records; ++i) {
        std::vector<std::uint8_t> r = {18};
        for (int k = 0; k < 4; ++k) r.push_back(static_cast<std::uint8_t>(named >> (8 * k)));
        r.insert(r.end(), {0xEF, 0xA1, 0, 0, 0, 0});
        if (i + 1 < records) {
            r[0] |= 0x20;
            trailers.insert(trailers.begin(), static_cast<std::uint8_t>(r.size()));
        } else {
            r.resize(2048 - d.size() - (records - 1));
        }
        d.insert(d.end(), r.begin(), r.end());
    }
    d.insert(d.end(), trailers.begin(), trailers.end());
    return d;
}

void BM_LanStrangerFlood(benchmark::State& state) {
    LanBench& b = bench();
    lan::N n = b.n();
    const u32 kind = static_cast<u32>(state.range(0));
    std::vector<std::uint8_t> d;
    if (kind == 2) {
        d.assign(2048, 0x55);
        d[0] = d[1] = 0;
        d[2] = 7;
    } else {
        d = where_datagram(kind == 0 ? 169 : 9);
    }
    for (const char* a : {"10.0.0.9", "10.0.0.20"}) b.net.platform(a).open(41455, false);
    std::uint64_t loops = 0;
    double ns = 0;
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i) b.net.inject(MemoryLan::ip("10.0.0.2"), 41455, d, MemoryLan::ip("10.0.0.9"), 41455);
        const auto start = std::chrono::steady_clock::now();
        n.receive_all_490690(0);
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        MemoryLan::Datagram got;
        for (const char* a : {"10.0.0.9", "10.0.0.20"})
            while (b.net.take(MemoryLan::ip(a), 41455, got)) {
            }
        ++loops;
    }
    state.counters["ms_per_loop"] = loops != 0 ? ns / 1e6 / static_cast<double>(loops) : 0.0;
}
BENCHMARK(BM_LanStrangerFlood)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
