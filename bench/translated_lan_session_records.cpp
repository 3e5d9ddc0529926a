// The LAN session's player lookup and packet word read in the bulk set's
// translation beside LAN play's native rows, on the network module's
// memory: a session of ten players looked up by the last one's id, and a
// word read from a received packet record (its cursor put back each time).
// BM_BulkPlayerById/<which>: 0 native, 1 translated, as ns_per_lookup.
// BM_BulkPacketWord/<which>: 0 native, 1 translated, as ns_per_word.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "timed_calls.h"
#include "translated/bulk/bulk_set.h"

namespace {
namespace translated_lan_session_records_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kPlayers = 0x7D6958, kPlayerBytes = 2160;

// Builds one session and one packet reader, and checks that both implementations agree on them
// before a benchmark times either. lookup() and word() pick the side through call() or native(),
// which take the same address, object and arguments.
struct RecordsBench {
    NativeRuntimeContext& context = velora::bench::ticked_lan_context();
    u32 session = 0, reader = 0;
    TranslatedModule module;
    // Neither routine may call outside the bulk set; one that does ends the bench with an
    // exception.
    PcCallService service = [](const PcRaceCall& c) -> u32 {
        throw std::runtime_error("session records bench: call leaves the set at " + std::to_string(c.address));
    };

    RecordsBench() {
        lan::State& s = lan::state(context);
        lan::map_state(context, s);
        PcRaceMemory& m = s.memory;
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        // Ids run 4, 8 and so on up to 40, and the session's list keeps the records in that order.
        // Only the id is written in each player record; its other bytes stay as they were.
        for (u32 k = 0; k < 10; ++k) {
            m.put16(kPlayers + kPlayerBytes * k, static_cast<std::uint16_t>(4 * (k + 1)));
            m.put32(session + 24 + 4 * k, kPlayers + kPlayerBytes * k);
        }
        m.put32(session + 20, 10);
        // The reader and its data share one block: 24 bytes of header, then 16 bytes of packet
        // that the word at +0 points to.
        reader = s.heap->alloc(24 + 16);
        std::memset(m.at(reader, 40, true), 0, 40);
        m.put32(reader, reader + 24);
        m.put32(reader + 4, 16);
        // Each byte holds its own offset, so a read from the wrong place yields a different value.
        for (u32 i = 0; i < 16; ++i) m.put8(reader + 24 + i, static_cast<std::uint8_t>(i));
        // Id 40 belongs to the tenth record, at 0x7D6958 + 2160 * 9 = 0x7DB548. Testing against
        // that address also catches both sides returning the same wrong answer. These calls need
        // the module, session and reader set up above.
        if (lookup(true) != lookup(false) || lookup(true) != kPlayers + kPlayerBytes * 9)
            throw std::runtime_error("session records bench: the lookups disagree");
        // The word reads are compared only with each other, not with a fixed value.
        if (word(true) != word(false)) throw std::runtime_error("session records bench: the word reads disagree");
    }
    PcRaceMemory& memory() { return lan::state(context).memory; }
    // The object goes in ecx and the remaining arguments in the list. The registers are fresh for
    // each call, so nothing carries over from the last one.
    u32 call(u32 address, u32 ecx, std::initializer_list<u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory(), service, module, address, registers, {args.begin(), args.size()});
    }
    // The result starts at 0, which is what comes back if the row writes none.
    u32 native(u32 address, u32 ecx, std::initializer_list<u32> args) {
        u32 out = 0;
        lan::network_native_row(context, lan::state(context), address, ecx, args.begin(), static_cast<u32>(args.size()),
                                out);
        return out;
    }
    u32 lookup(bool translated) {
        return translated ? call(0x453E70, session, {40}) : native(0x453E70, session, {40});
    }
    // Reading starts at offset 4 each time, however far the previous call moved the cursor. Both
    // sides pay for this write, so it does not favour either.
    u32 word(bool translated) {
        memory().put32(reader + 12, 4);
        return translated ? call(0x48FFD0, reader, {}) : native(0x48FFD0, reader, {});
    }
};

// Building the bench, including its agreement checks, happens before the timed calls.
void BM_BulkPlayerById(benchmark::State& state) {
    RecordsBench b;
    const bool translated = state.range(0) != 0;
    state.counters["ns_per_lookup"] =
        velora::bench::mean_ns_per_call(state, [&] { benchmark::DoNotOptimize(b.lookup(translated)); });
}
BENCHMARK(BM_BulkPlayerById)->Arg(0)->Arg(1);

void BM_BulkPacketWord(benchmark::State& state) {
    RecordsBench b;
    const bool translated = state.range(0) != 0;
    state.counters["ns_per_word"] =
        velora::bench::mean_ns_per_call(state, [&] { benchmark::DoNotOptimize(b.word(translated)); });
}
BENCHMARK(BM_BulkPacketWord)->Arg(0)->Arg(1);

}  // namespace translated_lan_session_records_bench
}  // namespace
