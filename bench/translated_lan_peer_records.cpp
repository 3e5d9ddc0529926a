// The lobby records between a LAN host and its guests, translated beside
// lan/'s bodies (argument 0 native, 1 translated), each record read through
// its dispatcher.
// BM_TranslatedLanGuestRecords/<which>: a guest applying the host's updates
// 0 to 6 and its sync record, as they come in one datagram, as
// us_per_datagram.
// BM_TranslatedLanHostRecords/<which>: the host reading a guest's
// acknowledgement and its state record, as us_per_pair.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;
using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;

constexpr u32 kPlayers = 0x7D6958;

// Holds one two-player session and the records read in it. The constructor lays out the session,
// add() stores each record behind a reader, and call() hands a reader to the dispatcher. The
// benchmark must set the word at reader + 12 before each call, because the same readers serve
// every iteration.
struct PeerRecordsBench {
    NativeRuntimeContext& context = velora::bench::ticked_lan_context();
    u32 session = 0;
    std::vector<std::pair<u32, u32>> records;  // {type, reader}

    explicit PeerRecordsBench(bool hosting) {
        lan::State& s = lan::state(context);
        lan::map_state(context, s);
        PcRaceMemory& m = s.memory;
        lan::N n(context, s);
        session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        // Player 0 gets id 4 and player 1 gets id 8. Each record is cleared first, so fields not
        // set here read as zero. The writer's buffer starts at 684 and ends at 684 + 1304 = 1988,
        // inside the 2160-byte record.
        for (u32 k = 0; k < 2; ++k) {
            const u32 p = player(k);
            std::memset(m.at(p, 2160, true), 0, 2160);
            m.put16(p, static_cast<std::uint16_t>(4 * (k + 1)));
            m.put32(p + 8, k == 0 ? 3 : 1);
            m.put32(p + 24, 1);
            n.new_writer(p + 664, p + 684, 1304);
            m.put32(session + 24 + 4 * k, p);
        }
        m.put32(session + 20, 2);
        // The word at +88 and the byte at +7 follow the side being measured: player 0 and 1 when
        // hosting, player 1 and 0 as a guest. The word at +92 is player 0 on both sides.
        m.put32(session + 88, hosting ? player(0) : player(1));
        m.put32(session + 92, player(0));
        m.put8(session + 7, hosting ? 1 : 0);
        m.put32(lan::kSessionWord, session);
        // The length at 0x63AA80 has to match the size of the block that 0x63AA78 points to.
        // Neither block is cleared here.
        const u32 stored = s.heap->alloc(256), table = s.heap->alloc(192);
        m.put32(0x63AA78, stored);
        m.put32(0x63AA80, 256);
        m.put32(0x850B1C, table);
    }
    // Records lie 2160 bytes apart, so player(1) is 0x7D6958 + 0x870 = 0x7D71C8. The constructor
    // fills only k = 0 and 1.
    static u32 player(u32 k) { return kPlayers + 2160 * k; }
    lan::State& s() { return lan::state(context); }
    // Copies the bytes into module memory and builds a 24-byte reader over them: the buffer
    // address at +0 and the byte count at both +4 and +8, with the rest zero. The type must equal
    // the record's first byte, since the dispatcher is given it separately. Records are read back
    // in the order they were added.
    void add(u32 type, const Bytes& bytes) {
        const u32 rd = s().heap->alloc(24), buffer = s().heap->alloc(static_cast<u32>(bytes.size()));
        PcRaceMemory& m = s().memory;
        std::memset(m.at(rd, 24, true), 0, 24);
        std::memcpy(m.at(buffer, bytes.size(), true), bytes.data(), bytes.size());
        m.put32(rd, buffer);
        m.put32(rd + 4, static_cast<u32>(bytes.size()));
        m.put32(rd + 8, static_cast<u32>(bytes.size()));
        records.push_back({type, rd});
    }
    // Both paths take the same address and arguments, with 0 as the object. The translated path
    // raises the state's depth around the call and lowers it again afterwards. On the native path
    // a row that writes no result returns 0.
    u32 call(bool translated, u32 address, std::initializer_list<u32> args) {
        if (!translated) {
            u32 out = 0;
            lan::network_native_row(context, s(), address, 0, args.begin(), static_cast<u32>(args.size()), out);
            return out;
        }
        ++s().depth;
        const u32 out = velora::bench::translated_lan_call(context, address, 0, {args.begin(), args.size()});
        --s().depth;
        return out;
    }
};

// Puts a five-byte header before the payload: the type, then 1 as a little-endian 32-bit word. For
// example, update(6, {1}) gives 6, 1, 0, 0, 0, 1.
Bytes update(std::uint8_t type, const Bytes& payload) {
    Bytes b(5 + payload.size(), 0);
    b[0] = type;
    b[1] = 1;
    std::copy(payload.begin(), payload.end(), b.begin() + 5);
    return b;
}

void BM_TranslatedLanGuestRecords(benchmark::State& state) {
    const bool translated = state.range(0) != 0;
    PeerRecordsBench b(false);
    b.add(0, update(0, Bytes(20, 1)));
    b.add(1, update(1, Bytes(40, 2)));
    // The payload repeats what the constructor stored for both players: id 4 with 3, then id 8
    // with 1, each id as two little-endian bytes.
    b.add(2, update(2, {4, 0, 3, 8, 0, 1}));
    b.add(3, update(3, {5, 0, 1, 2, 3, 4}));
    b.add(4, update(4, Bytes(60, 3)));
    // resize() keeps the leading 9 and appends 64 bytes of 4, so the payload is 65 bytes and the
    // whole record 70.
    Bytes five = {9};
    five.resize(1 + 64, 4);
    b.add(5, update(5, five));
    b.add(6, update(6, {1}));
    b.add(15, {15, 7, 0, 0, 0, 0x10, 0});
    PcRaceMemory& m = b.s().memory;
    std::uint64_t datagrams = 0;
    // Only the change in the fault count matters, so faults counted before this run do not spoil
    // the result.
    const std::uint32_t faults = native_network_stats().faults;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // One word for each update type 0 to 6. Zeroing them starts every datagram from the same
        // state, below the 1 that update() writes in each header.
        for (u32 t = 0; t < 7; ++t) m.put32(b.session + 104 + 4 * t, 0);
        for (const auto& [type, rd] : b.records) {
            // Starts reading at offset 1, past the type byte that is passed as an argument.
            m.put32(rd + 12, 1);
            benchmark::DoNotOptimize(b.call(translated, 0x515C30, {type, rd}));
        }
        ++datagrams;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_datagram"] = datagrams != 0 ? us / static_cast<double>(datagrams) : 0.0;
    if (native_network_stats().faults != faults) state.SkipWithError(native_network_stats().last_fault.c_str());
}
BENCHMARK(BM_TranslatedLanGuestRecords)->Arg(0)->Arg(1);

void BM_TranslatedLanHostRecords(benchmark::State& state) {
    const bool translated = state.range(0) != 0;
    PeerRecordsBench b(true);
    // The record is 1 + 7 * 4 + 4 = 33 bytes: the type, seven little-endian words of 3, and four
    // closing bytes.
    Bytes ack = {8};
    for (u32 t = 0; t < 7; ++t) ack.insert(ack.end(), {3, 0, 0, 0});
    ack.insert(ack.end(), {12, 0, 16, 0});
    b.add(8, ack);
    b.add(16, {16, 0x03, 0x41, 1, 2, 0x05, 7});
    PcRaceMemory& m = b.s().memory;
    const u32 guest = PeerRecordsBench::player(1);
    // Replaces the 1 the constructor stored for player 1. The loop writes 2 again after each pair,
    // so every pair starts from the same value whatever the readers left there.
    m.put32(guest + 8, 2);
    std::uint64_t pairs = 0;
    const std::uint32_t faults = native_network_stats().faults;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto& [type, rd] : b.records) {
            m.put32(rd + 12, 1);
            benchmark::DoNotOptimize(b.call(translated, 0x516C10, {type, rd, guest, 0}));
        }
        m.put32(guest + 8, 2);
        ++pairs;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_pair"] = pairs != 0 ? us / static_cast<double>(pairs) : 0.0;
    if (native_network_stats().faults != faults) state.SkipWithError(native_network_stats().last_fault.c_str());
}
BENCHMARK(BM_TranslatedLanHostRecords)->Arg(0)->Arg(1);

}  // namespace VLR_UNITY_ID
}  // namespace
