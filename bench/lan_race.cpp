// One host frame of a six-car LAN race over the in-memory back end: the
// race step (the own entry, its race state sent every fourth frame), the
// five guests' race states received and unpacked, the session update (host
// messages, each guest's sending, the own state block) and every output
// flushed.
// BM_LanHostRaceFrameSixCars: us_per_frame and frame_share_60hz (a share of
// a 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_class_table.h"
#include "support/memory_lan.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using velora::test_support::MemoryLan;
using u32 = std::uint32_t;

constexpr u32 kPlayers = 0x7D6958;
constexpr u32 kLanListener = 0x830BEC;
constexpr u32 kStateWriter = 0x63D930;
constexpr u32 kCars = 6;

struct RaceBench {
    NativeRuntimeContext* context = new NativeRuntimeContext();  // kept for the run, its module with it
    MemoryLan net;
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(16, 0);
    std::vector<std::string> addresses;
    std::vector<std::vector<std::uint8_t>> states;  // each guest's race state datagram
    u32 session = 0;

    RaceBench() {
        // The race step reads the game's constants from the image.
        std::string error;
        velora::test_support::ensure_default_synthetic_image(&error);
        lan::State& s = lan::state(*context);
        // The own car's event holds the player car work, as in a race: the
        // module's car slot 0 word, mapped below, copies it.
        context->events.slots[8].argument = 0x7804B0;
        lan::map_state(*context, s);
        velora::test_support::lend_stream_class_table(s, table);
        lan::map_state(*context, s);
        native_network_set_platform(net.platform("10.0.0.2"));
        PcRaceMemory& m = s.memory;
        lan::N n(*context, s);
        for (u32 w : {0x65B51Cu, 0x65B520u, 0x65B524u}) m.put32(w, 0xFFFFFFFF);
        // The writers of the stream class whose write marks a change.
        const u32 stream = s.heap->alloc(4);
        m.put32(stream, 0x491940);
        n.new_writer(kStateWriter, kStateWriter + 24, 1304);
        m.put32(kStateWriter, stream);
        for (u32 k = 0; k < 7; ++k) {
            const u32 w = 0x63AFB0 + 1328 * k;
            n.new_writer(w, w + 24, 1304);
            m.put32(w, stream);
        }
        n.clear_event_48f8e0(kLanListener + 4);
        m.put8(kLanListener + 20, 0);
        session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        n.race_start_init_4f52e0(6);
        for (u32 k = 0; k < kCars; ++k) {
            addresses.push_back("10.0.0." + std::to_string(k + 2));
            const u32 p = kPlayers + 2160 * k;
            n.player_reset_4f4bd0(p);
            n.new_writer(p + 664, p + 684, 1304);
            m.put16(p, static_cast<std::uint16_t>(4 * (k + 1)));
            m.put32(p + 8, 3);
            m.put32(p + 24, 1);
            m.put32(p + 580, MemoryLan::ip(addresses[k].c_str()));
            m.put16(p + 584, 41455);
            m.put32(p + 588, MemoryLan::ip(addresses[k].c_str()));
            m.put32(session + 24 + 4 * k, p);
            if (k > 0) net.platform(addresses[k].c_str()).open(41455, false);
        }
        m.put32(session + 20, kCars);
        m.put32(session + 84, 0xFFFFFFFF);
        m.put32(session + 88, kPlayers);
        m.put32(session + 92, kPlayers);
        m.put32(session + 108, 5);
        m.put8(session + 5, 1);
        m.put8(session + 7, 1);
        m.put32(lan::kSessionWord, session);
        // The line-up and its entries; the race is on.
        n.new_race_4f50d0();
        n.host_message_5162f0(4);
        n.block_4566c0(0x7DE418);
        n.histories_455ef0();
        m.put32(0x659944, 1);
        m.put8(0x850B04, 1);
        m.put32(0x78026C, 16);
        m.put8(0x7DD138, 0);
        // The own car's stage word (0) with its level (0), as the race area's
        // stage lookup last answered it.
        context->network.stage_lookup.fill(0);
        n.open_socket_491990(0);
        for (u32 k = 1; k < kCars; ++k) states.push_back(race_state(k));
    }

    // A guest's datagram of one race state record for frame o (patched per
    // frame).
    static std::vector<std::uint8_t> race_state(u32 k) {
        std::vector<std::uint8_t> d = {0, static_cast<std::uint8_t>(4 * (k + 1)), 23};
        d.resize(d.size() + 59, 0);
        d.push_back(0);  // flags
        d.push_back(0);  // checksum
        return d;
    }

    void guests_send(u32 frame) {
        MemoryLan::Datagram d;
        for (u32 k = 1; k < kCars; ++k) {
            const unsigned from = MemoryLan::ip(addresses[k].c_str());
            while (net.take(from, 41455, d)) {
            }
            std::vector<std::uint8_t>& b = states[k - 1];
            for (u32 i = 0; i < 4; ++i) b[3 + i] = static_cast<std::uint8_t>(frame >> (8 * i));
            u32 sum = 0;
            for (std::size_t i = 2; i + 1 < b.size(); ++i) sum += b[i];
            b.back() = static_cast<std::uint8_t>(sum);
            net.inject(MemoryLan::ip("10.0.0.2"), 41455, b, from, 41455);
        }
    }
};

void BM_LanHostRaceFrameSixCars(benchmark::State& state) {
    static RaceBench* b = nullptr;  // kept for the run, with its context's module
    if (b == nullptr || !velora::bench::lan_module_over(*b->context)) b = new RaceBench();
    lan::N n(*b->context, lan::state(*b->context));
    PcRaceMemory& m = lan::state(*b->context).memory;
    const std::uint32_t faults = native_network_stats().faults;
    std::uint64_t frames = 0;
    double us = 0.0;
    for (auto _ : state) {
        b->guests_send(m.u32(0x7F1938) + 1);
        const auto start = std::chrono::steady_clock::now();
        n.race_frame_45a280();
        n.update_490940(kLanListener);
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    const double per = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["frame_share_60hz"] = per / 16667.0;
    if (native_network_stats().faults != faults || m.u32(b->session + 20) != kCars ||
        n.connected_456b40(0x7DE418) != kCars)
        state.SkipWithError("the race lost a car or faulted");
}
BENCHMARK(BM_LanHostRaceFrameSixCars);

// The same host frame alternately through the native rows and through the
// network set's translations of its race step (0x45A0C0) and session update
// (0x490940), their calls out answered by the module's call service as
// under VLR_NET_TR=all; one iteration runs one frame of each on the same
// race. BM_LanHostRaceFrameSixCarsTranslated: native_us, translated_us (per
// frame) and ratio (translated over native).
void BM_LanHostRaceFrameSixCarsTranslated(benchmark::State& state) {
    static RaceBench* b = nullptr;  // kept for the run, with its context's module
    if (b == nullptr || !velora::bench::lan_module_over(*b->context)) b = new RaceBench();
    lan::N n(*b->context, lan::state(*b->context));
    PcRaceMemory& m = lan::state(*b->context).memory;
    // The translated race step finds the local car through car work 0.
    m.put32(0x799D18, 0x7804B0);
    const std::uint32_t faults = native_network_stats().faults;
    std::uint64_t frames = 0;
    double native_us = 0.0, translated_us = 0.0;
    bool failed = false;
    for (auto _ : state) {
        b->guests_send(m.u32(0x7F1938) + 1);
        auto start = std::chrono::steady_clock::now();
        n.race_frame_45a280();
        n.update_490940(kLanListener);
        native_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        b->guests_send(m.u32(0x7F1938) + 1);
        start = std::chrono::steady_clock::now();
        try {
            velora::bench::translated_lan_call(*b->context, 0x45A0C0, 0, {});
            velora::bench::translated_lan_call(*b->context, 0x490940, kLanListener, {});
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            failed = true;
            break;
        }
        translated_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    if (failed) return;
    const double per_native = frames != 0 ? native_us / static_cast<double>(frames) : 0.0;
    const double per_translated = frames != 0 ? translated_us / static_cast<double>(frames) : 0.0;
    state.counters["native_us"] = per_native;
    state.counters["translated_us"] = per_translated;
    state.counters["ratio"] = per_native > 0.0 ? per_translated / per_native : 0.0;
    if (native_network_stats().faults != faults || m.u32(b->session + 20) != kCars ||
        n.connected_456b40(0x7DE418) != kCars)
        state.SkipWithError("the race lost a car or faulted");
}
BENCHMARK(BM_LanHostRaceFrameSixCarsTranslated);

}  // namespace
