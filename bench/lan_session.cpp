// The LAN session update of a host with nine guests over the in-memory back
// end, one frame each: every guest's datagram received, the players kept
// current, the own state block rebuilt and queued to the nine (it changes
// every frame here), and the nine outputs flushed.
// BM_LanHostTickNineGuests: us_per_tick and frame_share_60hz (a share of a
// 16.67 ms frame). BM_LanHostUpdateFiveGuests: the same frame with five
// guests, the native update against the translated one in turn: native_us,
// translated_us, ratio (translated over native) and the translated frame's
// frame_share_60hz.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_class_table.h"
#include "support/memory_lan.h"
#include "support/synthetic_image.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::MemoryLan;
using u32 = std::uint32_t;

constexpr u32 kPlayers = 0x7D6958;
constexpr u32 kLanListener = 0x830BEC;
constexpr u32 kStateWriter = 0x63D930;

struct HostBench {
    NativeRuntimeContext* context = new NativeRuntimeContext();  // kept for the run, its module with it
    MemoryLan net;
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(16, 0);
    std::vector<std::string> addresses;
    u32 session = 0;
    u32 players = 10;

    explicit HostBench(u32 count = 10) : players(count) {
        // The session update reads the game's constants from the image.
        std::string error;
        velora::test_support::ensure_default_synthetic_image(&error);
        lan::State& s = lan::state(*context);
        lan::map_state(*context, s);
        velora::test_support::lend_stream_class_table(s, table);
        lan::map_state(*context, s);
        native_network_set_platform(net.platform("10.0.0.2"));
        PcRaceMemory& m = s.memory;
        lan::N n(*context, s);
        for (u32 w : {0x65B51Cu, 0x65B520u, 0x65B524u}) m.put32(w, 0xFFFFFFFF);
        // The player-state writer of the stream class whose write marks a change.
        const u32 stream = s.heap->alloc(4);
        m.put32(stream, 0x491940);
        n.new_writer(kStateWriter, kStateWriter + 24, 1304);
        m.put32(kStateWriter, stream);
        n.clear_event_48f8e0(kLanListener + 4);
        m.put8(kLanListener + 20, 0);
        m.put32(0x659944, 0);
        session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        for (u32 k = 0; k < players; ++k) {
            addresses.push_back("10.0.0." + std::to_string(k + 2));
            const u32 p = kPlayers + 2160 * k;
            n.player_reset_4f4bd0(p);
            n.new_writer(p + 664, p + 684, 1304);
            m.put16(p, static_cast<std::uint16_t>(4 * (k + 1)));
            m.put32(p + 8, 2);
            m.put32(p + 12, 0);
            m.put32(p + 24, 1);
            m.put32(p + 580, MemoryLan::ip(addresses[k].c_str()));
            m.put16(p + 584, 41455);
            m.put32(p + 588, MemoryLan::ip(addresses[k].c_str()));
            m.put32(session + 24 + 4 * k, p);
            if (k > 0) net.platform(addresses[k].c_str()).open(41455, false);
        }
        m.put32(session + 20, players);
        m.put32(session + 84, 0xFFFFFFFF);
        m.put32(session + 88, kPlayers);
        m.put32(session + 92, kPlayers);
        m.put8(session + 5, 1);
        m.put8(session + 7, 1);
        m.put32(lan::kSessionWord, session);
        n.open_socket_491990(0);
    }

    // Each guest's datagram of one flag record reaches the host; whatever
    // the host sent is taken off the guests' queues.
    void guests_send() {
        MemoryLan::Datagram d;
        for (u32 k = 1; k < players; ++k) {
            const unsigned from = MemoryLan::ip(addresses[k].c_str());
            while (net.take(from, 41455, d)) {
            }
            net.inject(MemoryLan::ip("10.0.0.2"), 41455, {0, static_cast<std::uint8_t>(4 * (k + 1)), 19, 1}, from,
                       41455);
        }
    }
};

void BM_LanHostTickNineGuests(benchmark::State& state) {
    static HostBench* b = nullptr;  // kept for the run, with its context's module
    if (b == nullptr || !velora::bench::lan_module_over(*b->context)) b = new HostBench();
    lan::N n(*b->context, lan::state(*b->context));
    PcRaceMemory& m = lan::state(*b->context).memory;
    const std::uint32_t faults = native_network_stats().faults;
    std::uint64_t ticks = 0;
    u32 value = 0;
    double us = 0.0;
    for (auto _ : state) {
        b->guests_send();
        m.put32(0x659A54, ++value);  // the own block changes every frame
        const auto start = std::chrono::steady_clock::now();
        n.update_490940(kLanListener);
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
    }
    const double per = ticks != 0 ? us / static_cast<double>(ticks) : 0.0;
    state.counters["us_per_tick"] = per;
    state.counters["frame_share_60hz"] = per / 16667.0;
    if (native_network_stats().faults != faults || m.u32(b->session + 20) != 10)
        state.SkipWithError("the session lost a player or faulted");
}
BENCHMARK(BM_LanHostTickNineGuests);

void BM_LanHostUpdateFiveGuests(benchmark::State& state) {
    static HostBench* b = nullptr;  // kept for the run, with its context's module
    if (b == nullptr || !velora::bench::lan_module_over(*b->context)) b = new HostBench(6);
    lan::N n(*b->context, lan::state(*b->context));
    PcRaceMemory& m = lan::state(*b->context).memory;
    const std::uint32_t faults = native_network_stats().faults;
    std::uint64_t ticks = 0;
    u32 value = 0;
    double native_us = 0.0, translated_us = 0.0;
    for (auto _ : state) {
        b->guests_send();
        m.put32(0x659A54, ++value);
        auto start = std::chrono::steady_clock::now();
        n.update_490940(kLanListener);
        native_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        b->guests_send();
        m.put32(0x659A54, ++value);
        start = std::chrono::steady_clock::now();
        velora::bench::translated_lan_call(*b->context, 0x490940, kLanListener, {});
        translated_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
    }
    const double native = ticks != 0 ? native_us / static_cast<double>(ticks) : 0.0;
    const double translated = ticks != 0 ? translated_us / static_cast<double>(ticks) : 0.0;
    state.counters["native_us"] = native;
    state.counters["translated_us"] = translated;
    state.counters["ratio"] = native > 0 ? translated / native : 0.0;
    state.counters["frame_share_60hz"] = translated / 16667.0;
    if (native_network_stats().faults != faults || m.u32(b->session + 20) != 6)
        state.SkipWithError("the session lost a player or faulted");
}
BENCHMARK(BM_LanHostUpdateFiveGuests);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
