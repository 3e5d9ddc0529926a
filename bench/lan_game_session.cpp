// The LAN game session's hot paths, each native body beside its
// translation, on one module. BM_LanRaceStateRecords: the race state
// records of one race frame to seven connected players (0x4F5A60).
// BM_LanHostUpdates: the host's update builds of types 0 to 4 over
// unchanged content (0x5162F0 with its writers). Counters: native_ns and
// translated_ns per call, and ratio (translated over native).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network.h"
#include "runtime/native_runtime_context.h"

namespace lan_game_session_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

// The player records lie back to back, so player 1 starts at 0x7D6958 + 2160 = 0x7D71C8. The entry
// table at kEntries is a count word followed by entries of 108 bytes.
constexpr u32 kPlayers = 0x7D6958, kPlayerBytes = 2160, kEntries = 0x7DE418, kSession = 0x98A650;

// Both benchmarks work on this one state, and the native and translated bodies read and write the
// same memory, so whatever one call leaves behind is there for the next.
struct SessionBench {
    NativeRuntimeContext& context = velora::bench::ticked_lan_context();
    // Address of the 144-byte block taken from the emulated heap; zero means it has not been
    // allocated yet.
    u32 frames = 0;

    lan::State& state() { return lan::state(context); }
    // The game session with eight players in the race, the first this
    // machine's own; every race entry connected.
    void players() {
        PcRaceMemory& m = state().memory;
        m.put32(lan::kSessionWord, kSession);
        m.put32(kSession + 20, 8);
        m.put32(kSession + 88, kPlayers);
        m.put8(kSession + 7, 1);
        m.put32(kEntries, 8);
        for (u32 i = 0; i < 8; ++i) {
            const u32 p = kPlayers + kPlayerBytes * i;
            // Ids run 4, 8, ... 32. The same id goes into the player's race entry below, beside
            // the pointer to the player, so the two must change together.
            m.put16(p, static_cast<std::uint16_t>(4 * (i + 1)));
            m.put32(p + 8, 3);
            m.put32(p + 24, 1);
            m.put32(kSession + 24 + 4 * i, p);
            m.put32(kEntries + 4 + 108 * i, p);
            m.put32(kEntries + 8 + 108 * i, 4 * (i + 1));
        }
        // Each benchmark calls players() again: the words above are simply rewritten, but the
        // block is allocated once and reused.
        if (frames == 0) frames = state().heap->alloc(144);
    }
    // Each player's outgoing queue emptied, so no packet is flushed.
    void queues_empty() {
        PcRaceMemory& m = state().memory;
        for (u32 i = 0; i < 8; ++i) {
            const u32 p = kPlayers + kPlayerBytes * i;
            m.put32(p + 664 + 8, 0);
            m.put32(p + 664 + 16, 0);
            m.put32(p + 672, 0);
        }
    }
    // Runs the translated routine at `address` with `ebx` preset and `args` as its argument list.
    // The module and the service are set up inside the call, so the translated time includes them.
    u32 translated(u32 address, u32 ebx, std::span<const u32> args) {
        lan::State& s = state();
        const TranslatedModule module = lan::network_module(context, s);
        const PcCallService service = [&](const PcRaceCall& call) { return lan::network_external(context, s, call); };
        TranslatedRegisters registers;
        registers.ebx = ebx;
        return translated_call_list(s.memory, service, module, address, registers, args);
    }
};

SessionBench& session_bench() {
    // Built on first use and never deleted, so no destructor runs at exit.
    static SessionBench* b = new SessionBench();
    return *b;
}

// Mean time over the whole callable, so the resetting and checking done in the lambdas counts
// towards both sides' figures.
template <class Call>
double session_ns_per_call(int calls, Call call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) call();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / calls;
}

void session_report(benchmark::State& state, double native, double translated) {
    state.counters["native_ns"] = native;
    state.counters["translated_ns"] = translated;
    // Above 1 the native body is faster: 200 ns against 500 ns gives 2.5. A zero native time
    // reports 0 instead of dividing by it.
    state.counters["ratio"] = native > 0 ? translated / native : 0.0;
}

void BM_LanRaceStateRecords(benchmark::State& state) {
    SessionBench& b = session_bench();
    b.players();
    PcRaceMemory& m = b.state().memory;
    lan::N n(b.context, b.state());
    bool ok = true;
    auto queued = [&] {
        u32 records = 0;
        // Starts at 1 because player 0 is this machine's own; the seven others should each hold a
        // record.
        for (u32 i = 1; i < 8; ++i) records += m.u32(kPlayers + kPlayerBytes * i + 672) != 0 ? 1 : 0;
        return records;
    };
    auto native = [&] {
        // Emptying first also keeps the check honest: records left by the previous call would
        // otherwise count as queued by this one.
        b.queues_empty();
        n.race_state_4f5a60(b.frames);
        ok = ok && queued() == 7;
    };
    const u32 args[2] = {b.frames, 144};
    auto translated = [&] {
        b.queues_empty();
        b.translated(0x4F5A60, 0, args);
        ok = ok && queued() == 7;
    };
    double native_ns = 0, translated_ns = 0;
    for (auto _ : state) {
        // Each pass overwrites the last, so the counters show the fifth pass's mean over 2,000
        // calls.
        native_ns = session_ns_per_call(2000, native);
        translated_ns = session_ns_per_call(2000, translated);
    }
    if (!ok) state.SkipWithError("a record was not queued");
    session_report(state, native_ns, translated_ns);
}
BENCHMARK(BM_LanRaceStateRecords)->Iterations(5);

void BM_LanHostUpdates(benchmark::State& state) {
    SessionBench& b = session_bench();
    b.players();
    lan::N n(b.context, b.state());
    PcRaceMemory& m = b.state().memory;
    m.put32(0x7D68A4, 1);
    // Indexed by update type: the translated builder gets the type in ebx and its writer's address
    // as the argument, while the native one takes the type alone.
    constexpr u32 writers[5] = {0x515EC0, 0x515EE0, 0x515EF0, 0x515F70, 0x5162B0};
    auto native = [&] {
        for (u32 t = 0; t < 5; ++t) n.host_message_5162f0(t);
    };
    auto translated = [&] {
        for (u32 t = 0; t < 5; ++t) {
            const u32 args[1] = {writers[t]};
            b.translated(0x5162F0, t, args);
        }
    };
    // Built once each way first, so the measured builds compare alike.
    native();
    translated();
    // Read after the two warm-up builds, so any sequence they spend is not held against the timed
    // ones.
    const u32 sequences = m.u32(kSession + 104) + m.u32(kSession + 116);
    double native_ns = 0, translated_ns = 0;
    for (auto _ : state) {
        native_ns = session_ns_per_call(2000, native);
        translated_ns = session_ns_per_call(2000, translated);
    }
    if (m.u32(kSession + 104) + m.u32(kSession + 116) != sequences) state.SkipWithError("an unchanged build spent a sequence");
    session_report(state, native_ns, translated_ns);
}
BENCHMARK(BM_LanHostUpdates)->Iterations(5);

}  // namespace lan_game_session_bench
