// The lobby's request objects idle in the network set, on the LAN module's
// memory as the runner runs them (its module and call service):
// BM_TranslatedLobbyIdleUpdates runs the per-frame updates of the entry
// request, sign-on, client close, record request and attachment objects
// once each, as the session's listener walk reaches them while nothing is
// requested (us_per_walk, and share_of_frame_pct of a 16.7 ms frame);
// BM_TranslatedSignOnTick runs the sign-on tick the guest's update calls
// (ns_per_tick). BM_GameSessionIdleListenerWalk chains the game session's
// eleven listeners and walks the chain, running each one's per-frame method
// while nothing is requested and no session is open (us_per_walk,
// share_of_frame_pct).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network.h"
#include "timed_calls.h"
#include "translated/network/network_set.h"

namespace lan_signon_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

struct Runner {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    lan::State& s = lan::state(c);
    TranslatedModule module;
    PcCallService service;
    Runner() {
        lan::map_state(c, s);
        module = lan::network_module(c, s);
        service = [this](const PcRaceCall& call) { return lan::network_external(c, s, call); };
    }
    u32 run(u32 address, u32 ecx) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(s.memory, service, module, address, registers, {});
    }
};

void BM_TranslatedLobbyIdleUpdates(benchmark::State& state) {
    Runner r;
    // Idle: no event running, the record request in state 9.
    for (const u32 o : {0x98AB70u, 0x98AB00u, 0x98AAE0u, 0x98AAA0u}) r.s.memory.put32(o + 4, 0);
    r.s.memory.put32(0x98AB00 + 28, 0);
    r.s.memory.put32(0x98A708 + 20, 9);
    const struct {
        u32 update, object;
    } walk[] = {{0x438DE0, 0x98AB70}, {0x438140, 0x98AB00}, {0x437E90, 0x98AAE0},
                {0x436090, 0x98A708}, {0x4373E0, 0x98AAA0}};
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        for (const auto& w : walk) benchmark::DoNotOptimize(r.run(w.update, w.object));
    });
    state.counters["us_per_walk"] = ns / 1000.0;
    state.counters["share_of_frame_pct"] = ns / 16.7e6 * 100.0;
}
BENCHMARK(BM_TranslatedLobbyIdleUpdates);

void BM_TranslatedSignOnTick(benchmark::State& state) {
    Runner r;
    const double ns = velora::bench::mean_ns_per_call(state, [&] { benchmark::DoNotOptimize(r.run(0x438510, 0x98AB00)); });
    if (r.s.memory.u32(0x98AB00 + 92) > 60) state.SkipWithError("the tick did not wrap");
    state.counters["ns_per_tick"] = ns;
}
BENCHMARK(BM_TranslatedSignOnTick);

void BM_GameSessionIdleListenerWalk(benchmark::State& state) {
    constexpr u32 kGameSession = 0x98A650;
    // The game session's eleven listeners in their registration order, each
    // with the per-frame method its class table gives slot 2 (this image has
    // no class tables, so the walk calls them by address).
    const struct {
        u32 object, update;
    } listeners[] = {{0x98AB70, 0x438DE0}, {0x98AB00, 0x438140}, {0x98AAE0, 0x437E90}, {0x988ED4, 0x4313C0},
                     {0x988EFC, 0x432AD0}, {0x988F1C, 0x432D50}, {0x988F40, 0x434000}, {0x98A708, 0x436090},
                     {0x98AAA0, 0x4373E0}, {0x98A628, 0x435600}, {0x830BEC, 0x490940}};
    Runner r;
    PcRaceMemory& m = r.s.memory;
    m.put32(kGameSession + 12, 0);
    for (const auto& l : listeners) {
        m.put32(l.object + 16, 0);
        lan::run(r.c, 0x453C10, kGameSession, {l.object});
    }
    u32 chained = 0;
    for (u32 l = m.u32(kGameSession + 12); l != 0 && chained < 32; l = m.u32(l + 16)) {
        if (l != listeners[chained].object) break;
        ++chained;
    }
    if (chained != 11) {
        state.SkipWithError("the chain does not hold the eleven listeners");
        return;
    }
    // Idle: no session open, no event running, the record request in state 9.
    m.put32(lan::kSessionWord, 0);
    for (const auto& l : listeners) m.put32(l.object + 4, 0);
    m.put32(0x98AB00 + 28, 0);
    m.put32(0x98A708 + 20, 9);
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        for (u32 l = m.u32(kGameSession + 12), i = 0; l != 0; l = m.u32(l + 16), ++i)
            benchmark::DoNotOptimize(r.run(listeners[i].update, l));
    });
    if (r.s.stats.faults != 0) state.SkipWithError(r.s.stats.last_fault.c_str());
    state.counters["listeners"] = chained;
    state.counters["us_per_walk"] = ns / 1000.0;
    state.counters["share_of_frame_pct"] = ns / 16.7e6 * 100.0;
}
BENCHMARK(BM_GameSessionIdleListenerWalk);

}  // namespace lan_signon_bench
