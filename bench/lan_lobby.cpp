// The lobby's hot paths, each native row beside its translation, on one
// module over the in-memory LAN. BM_LanSearchAnswer: a search tick that
// takes one whole answer from a new host into an emptied table (0x430B40).
// BM_LanQueryAnswered: a hosting lobby's answer to a search query
// (0x4307B0). Counters: native_ns and translated_ns per call, and ratio
// (translated over native).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_class_table.h"
#include "support/memory_lan.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using velora::test_support::MemoryLan;
using u32 = std::uint32_t;

constexpr u32 kLobby = 0x988DC8, kSearch = 0x988E8C, kHostCount = 0x659930;

struct LobbyBench {
    NativeRuntimeContext* context = new NativeRuntimeContext();  // kept for the run, its module with it
    MemoryLan net;
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(16, 0);
    u32 packet = 0;

    LobbyBench() {
        velora::test_support::ensure_default_synthetic_image();
        lan::State& s = lan::state(*context);
        lan::map_state(*context, s);
        velora::test_support::lend_stream_class_table(s, table);
        native_network_set_platform(net.platform("10.0.0.2"));
        PcRaceMemory& m = s.memory;
        lan::N n(*context, s);
        for (u32 w : {0x65B51Cu, 0x65B520u, 0x65B524u}) m.put32(w, 0xFFFFFFFF);
        const u32 own = 0x7D6958;
        m.put16(own, 4);
        m.put32(own + 8, 2);
        m.put32(own + 24, 1);
        m.put32(own + 580, MemoryLan::ip("10.0.0.2"));
        m.put16(own + 584, 41455);
        m.put32(kLobby + 20, 1);
        m.put32(kLobby + 24, own);
        m.put32(kLobby + 88, own);
        m.put32(lan::kSessionWord, kLobby);
        m.put32(kSearch, 0x627C4C);
        n.open_socket_491990(0);
        n.open_socket_491990(1);
        packet = s.heap->alloc(64);
    }
    lan::State& state() { return lan::state(*context); }
};

LobbyBench& bench() {
    static LobbyBench* b = new LobbyBench();
    return *b;
}

std::vector<std::uint8_t> answer() {
    std::vector<std::uint8_t> a = {61, 0, 27, 10, 0, 0, 3, 0xEF, 0xA1, 10, 0, 0, 3, 5, 1};
    a.resize(a.size() + 34, 'h');
    a.resize(63, 1);
    return a;
}

template <class Call>
double ns_per_call(int calls, Call call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) call();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / calls;
}

void report(benchmark::State& state, double native, double translated) {
    state.counters["native_ns"] = native;
    state.counters["translated_ns"] = translated;
    state.counters["ratio"] = native > 0 ? translated / native : 0.0;
}

void BM_LanSearchAnswer(benchmark::State& state) {
    LobbyBench& b = bench();
    PcRaceMemory& m = b.state().memory;
    lan::N n(*b.context, b.state());
    const std::vector<std::uint8_t> bytes = answer();
    u32 host = 0;
    // One answer waiting, from a host not listed, into a table the answer
    // empties; 14 ticks left, so no query goes out.
    auto ready = [&] {
        m.put32(kSearch + 20, 14);
        m.put8(kSearch + 24, 0);
        host = (host + 1) & 0xFF;
        b.net.inject(MemoryLan::ip("10.0.0.2"), 41455, bytes, MemoryLan::ip("10.0.1.0") + (host << 24), 41455);
    };
    bool ok = true;
    auto native = [&] {
        ready();
        n.search_430b40(kSearch);
        ok = ok && m.i32(kHostCount) == 1;
    };
    auto translated = [&] {
        ready();
        velora::bench::translated_lan_call(*b.context, 0x430B40, kSearch, {});
        ok = ok && m.i32(kHostCount) == 1;
    };
    double native_ns = 0, translated_ns = 0;
    for (auto _ : state) {
        native_ns = ns_per_call(2000, native);
        translated_ns = ns_per_call(2000, translated);
    }
    if (!ok) state.SkipWithError("an answer was not listed");
    report(state, native_ns, translated_ns);
}
BENCHMARK(BM_LanSearchAnswer)->Iterations(5);

void BM_LanQueryAnswered(benchmark::State& state) {
    LobbyBench& b = bench();
    PcRaceMemory& m = b.state().memory;
    lan::N n(*b.context, b.state());
    m.put8(kLobby + 5, 1);
    m.put8(kLobby + 7, 1);
    const u32 p = b.packet, data = p + 24;
    const u32 sent = native_network_stats().sent;
    // A query from a machine with no socket open: the answer is sent and
    // nobody keeps it.
    auto ready = [&] {
        m.put8(data, 1);
        m.put8(data + 1, 0);
        m.put8(data + 2, 26);
        m.put32(p, data);
        m.put32(p + 4, 3);
        m.put32(p + 8, 32);
        m.put32(p + 12, 2);
        m.put32(p + 16, MemoryLan::ip("10.0.0.99"));
        m.put16(p + 20, 41456);
    };
    bool ok = true;
    auto native = [&] {
        ready();
        ok = n.reply_4307b0(p) == 1 && ok;
    };
    const u32 args[1] = {p};
    auto translated = [&] {
        ready();
        ok = (velora::bench::translated_lan_call(*b.context, 0x4307B0, p, std::span<const u32>(args, 0)) & 0xFF) == 1 && ok;
    };
    double native_ns = 0, translated_ns = 0;
    for (auto _ : state) {
        native_ns = ns_per_call(2000, native);
        translated_ns = ns_per_call(2000, translated);
    }
    if (!ok) state.SkipWithError("a query went unanswered");
    (void)sent;
    report(state, native_ns, translated_ns);
}
BENCHMARK(BM_LanQueryAnswered)->Iterations(5);

}  // namespace
