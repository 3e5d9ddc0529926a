// The frontend owner's message queue (0x445A50), which the owner runs every
// frame of mode 32, over the network module's memory: its record gathered
// from the lobby query and written back. BM_FrontendQueueIdle: nothing
// waits (the query's 20 entries empty). BM_FrontendQueuePassOver20: every
// entry holds a message of a kind not shown, all taken in one pass (the
// entries made ready again outside the timing).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "frontend/frontend_glue.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace frontend_message_queue_bench {
namespace {

using namespace velora::platform;
using u32 = std::uint32_t;
namespace ol = velora::driving::owner_layout;

constexpr u32 kEntries = 0x988F40 + 24;

// The owner in its running phase over a mapped network memory with no
// session, no request out and a message fetch done; the entries as `kind`
// leaves them (0: empty).
NativeRuntimeContext& queue_context(u32 kind) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    lan::State& s = lan::state(c);
    for (u32 a : {0x7D68ACu, 0x7D68B0u, 0x836130u, 0x988F44u, 0x98A610u, 0x98A614u, 0x98A618u}) s.memory.put32(a, 0);
    for (u32 a : {0x7D68D4u, 0x7D68D2u, 0x7D68D0u, 0x98A5F4u}) s.memory.put8(a, 0);
    s.memory.put8(0x98A5F5, 1);
    for (u32 i = 0; i < 20; ++i) {
        s.memory.put32(kEntries + 48 * i, kind);
        s.memory.put8(kEntries + 48 * i + 41, kind == 0 ? 1 : 0);
    }
    const velora::driving::Bytes owner = frontend_owner_bytes(c.frontend);
    owner.put32(ol::kPhase, 2);
    owner.data[ol::kChildUp] = 0;
    owner.put32(ol::kOverlay, 0);
    return c;
}

void BM_FrontendQueueIdle(benchmark::State& state) {
    NativeRuntimeContext& c = queue_context(0);
    lan::State& s = lan::state(c);
    if (!native_network_mapped()) {
        state.SkipWithError("the network memory is not mapped");
        return;
    }
    for (auto _ : state) {
        native_event36_owner_call(&c.frontend, 0x445A50, frontend_owner_bytes(c.frontend), 0);
        benchmark::DoNotOptimize(s.memory.u8(0x98A5F4));
    }
    if (s.memory.u8(0x98A5F4) != 0) state.SkipWithError("an empty queue marked the box busy");
}
BENCHMARK(BM_FrontendQueueIdle)->Unit(benchmark::kMicrosecond);

void BM_FrontendQueuePassOver20(benchmark::State& state) {
    NativeRuntimeContext& c = queue_context(3);
    lan::State& s = lan::state(c);
    for (auto _ : state) {
        native_event36_owner_call(&c.frontend, 0x445A50, frontend_owner_bytes(c.frontend), 0);
        state.PauseTiming();
        if (s.memory.u8(kEntries + 48 * 19 + 41) != 1) {
            state.SkipWithError("the pass left an entry");
            break;
        }
        s.memory.put8(0x98A5F4, 0);
        for (u32 i = 0; i < 20; ++i) s.memory.put8(kEntries + 48 * i + 41, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FrontendQueuePassOver20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace frontend_message_queue_bench
