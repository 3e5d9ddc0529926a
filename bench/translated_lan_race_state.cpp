// The race progress message of a LAN race in the bulk set's translation
// beside LAN play's native reader, on the network module's memory: one
// 68-byte payload (both blocks) from a peer of three, taken whole each time
// (the peer's clock reset so that the entry is fed, not only the history).
// BM_RaceProgressRead/<which>: 0 native, 1 translated, as ns_per_payload.
// BM_RaceProgressPack: the translated packing of one payload for one peer,
// as ns_per_peer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "timed_calls.h"
#include "translated/bulk/bulk_set.h"

namespace {
namespace translated_lan_race_state_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kOwnHistory = 0x7DF350, kOwnIndex = 0x7DD138;

// Sets up a three-entry race in which entry 0 supplies the outgoing progress and entries 1 and 2
// stand for peers 0x41 and 0x42. The constructor packs one payload for 0x41, and read() then feeds
// those same bytes back as if they came from 0x42, so no payload is written by hand.
struct ProgressBench {
    NativeRuntimeContext& context = velora::bench::ticked_lan_context();
    u32 payload = 0, length = 0, players = 0;
    TranslatedModule module;
    // The measured routines must finish within the bulk set. A call to any other address throws,
    // so no service time can slip into the figures.
    PcCallService service = [](const PcRaceCall& c) -> u32 {
        throw std::runtime_error("race progress bench: call leaves the set at " + std::to_string(c.address));
    };

    ProgressBench() {
        lan::State& s = lan::state(context);
        lan::map_state(context, s);
        PcRaceMemory& m = s.memory;
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        players = s.heap->alloc(3 * 16);
        // Each 108-byte entry is cleared, then linked to its own 16-byte player record. The id
        // 0x40 + i is stored in both.
        for (u32 i = 0; i < 3; ++i) {
            const u32 e = entry(i), p = players + 16 * i;
            for (u32 b = 0; b < 108; ++b) m.put8(e + b, 0);
            m.put32(p, 0x40 + i);
            m.put32(p + 8, 3);
            m.put32(e, p);
            m.put32(e + 4, 0x40 + i);
            m.put8(e + 8, 1);
        }
        m.put32(kTable, 3);
        m.put8(kOwnIndex, 0);
        m.put32(kClock, 400);
        // Four 36-byte history records with clocks 396 to 399, just below the current clock of
        // 400. The values that depend on j make the records differ from one another.
        for (u32 j = 0; j < 4; ++j) {
            const u32 r = kOwnHistory + 36 * j;
            m.put32(r, 396 + j);
            m.putf(r + 4, 100.0f + static_cast<float>(j));
            m.putf(r + 8, -50.0f);
            m.putf(r + 12, 0.75f);
            m.putf(r + 16, -0.5f);
            m.putf(r + 20, 1200.0f);
            m.putf(r + 24, 3.0f);
            m.put32(r + 28, j & 1);
            m.put32(r + 32, 0x123400 + j);
        }
        m.putf(entry(0) + 100, 12.5f);
        m.put32(entry(0) + 44, 390);
        m.put32(entry(0) + 76, 395);
        m.put32(entry(1) + 40, 300);
        // pack() reads the table, clock and history from memory, so it has to come after all the
        // writes above and after the module's tables are set. The buffer has 80 bytes for the 68
        // expected.
        payload = s.heap->alloc(80);
        length = pack(0x41);
        // read() passes this length on, so a payload of another size stops the bench before
        // anything is timed.
        if (length != 68) throw std::runtime_error("race progress bench: the payload is not 68 bytes");
    }
    // Entries start after the count word, so entry(2) is 0x7DE418 + 4 + 216 = 0x7DE4F4.
    static u32 entry(u32 i) { return kTable + 4 + 108 * i; }
    PcRaceMemory& memory() { return lan::state(context).memory; }
    u32 call(u32 address, std::initializer_list<u32> args) {
        TranslatedRegisters registers;
        return translated_call_list(memory(), service, module, address, registers, {args.begin(), args.size()});
    }
    // Returns the payload's length. Each call overwrites the same buffer.
    u32 pack(u32 peer) { return call(0x457600, {peer, payload, kOwnHistory}); }
    // The reset comes before the branch, so both readers start from the same entry and both
    // timings include that write. The native side also includes building its lan::N.
    void read(bool translated) {
        memory().put32(entry(2) + 36, 0);
        if (translated) {
            call(0x457210, {payload, length, 0x42});
            return;
        }
        lan::State& s = lan::state(context);
        lan::N n(context, s);
        n.unpack_race_457210(payload, length, 0x42);
    }
};

void BM_RaceProgressRead(benchmark::State& state) {
    ProgressBench b;
    const bool translated = state.range(0) != 0;
    state.counters["ns_per_payload"] = velora::bench::mean_ns_per_call(state, [&] { b.read(translated); });
}
BENCHMARK(BM_RaceProgressRead)->Arg(0)->Arg(1);

// The constructor's own pack() call runs before the timing starts, so the mean covers repeated
// packs only.
void BM_RaceProgressPack(benchmark::State& state) {
    ProgressBench b;
    state.counters["ns_per_peer"] = velora::bench::mean_ns_per_call(state, [&] { benchmark::DoNotOptimize(b.pack(0x41)); });
}
BENCHMARK(BM_RaceProgressPack);

}  // namespace translated_lan_race_state_bench
}  // namespace
