// The lobby client's pump and a typed field in the network set:
// BM_NetlibPumpEmpty runs the pump (0x526D10) over a connection with
// nothing waiting (ns_per_pump); BM_NetlibPumpTen over ten waiting
// messages of kind 1, each handed to the submitter and logged
// (ns_per_message); BM_NetlibTypedWord writes a typed 32-bit field (tag
// 0x523CD0, bits 0x5236E0) and reads it back (0x523690) (ns_per_round).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "bridge/translated_bridge.h"
#include "support/quiet_library_log.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

namespace netlib_pump_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

// Times routines of the network set in a guest address space built by hand, reached through the
// bridge. Translated owns the mapped buffers, the module and a service lambda that answers calls
// leaving the set. Guest objects reach that lambda through vtable words holding slot addresses the
// switch recognises. State lasts between calls, so the timed bodies refill the message count or
// put the heap cursor back themselves.
constexpr u32 kHeap = 0x0C000000, kHeapSize = 0x10000, kObjects = 0x0B000000;
constexpr u32 kClient = kObjects, kConnection = kObjects + 0x80, kConnectionVtable = kObjects + 0xC0,
              kSubmitter = kObjects + 0x100, kSubmitterVtable = kObjects + 0x140, kMessages = kObjects + 0x200,
              kStream = kObjects + 0x400, kCell = kObjects + 0x440;
constexpr u32 kReceive = 0x400210, kIntake = 0x400220, kState = 0x400230;

const TranslatedPops* pops() {
    // The number beside a slot is the bytes of arguments its call takes off the guest stack: 4 for
    // one word, 0 for none. The table is static because the module keeps the bare pointer returned
    // here.
    static const std::vector<TranslatedPops> table = network_pops_with({{kReceive, 4}, {kIntake, 4}, {kState, 0}});
    return table.data();
}

struct Translated {
    velora::test::QuietLibraryLog quiet_log;  // the log runs in the set
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<std::uint8_t> thread = std::vector<std::uint8_t>(0x40, 0);
    u32 next = kHeap + 16;
    u32 waiting = 0, taken = 0;
    TranslatedModule module;
    // The lambda captures this and the memory maps the vectors' storage, so a Translated must stay
    // where it was built and its buffers must not be resized.
    PcCallService service;

    Translated() {
        quiet_log.map(memory);
        memory.map(0x85DE80, hooks.data(), hooks.size());
        quiet_log.point(memory);
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.map(0xEFA0000, thread.data(), thread.size());
        // On 32-bit Windows the first word of the thread block heads the exception record chain,
        // and all ones marks its end.
        memory.put32(0xEFA0000, 0xFFFFFFFF);
        module.tib = 0xEFA0000;
        module.functions = network_functions;
        module.pops = pops();
        // The connection hands out the waiting messages by counted
        // assignment; the submitter drops what it is given; the log goes to
        // a logger that no one listens to (answered as the call service).
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: {
                const u32 b = next;
                // Rounds the size up to 16 so that blocks stay aligned: a request for 20 bytes
                // moves the cursor by 32.
                next += (c.args[0] + 15) & ~15u;
                return b;
            }
            case kReceive: {
                if (waiting == 0) return 0;
                // Messages go out from the last to the first: with ten waiting, the first answer
                // is index 9, at kMessages + 144.
                const u32 m = kMessages + 16 * (--waiting);
                const u32 old = memory.u32(c.args[0]);
                // The output cell may still hold an earlier message, which gives up its reference
                // (the count at +4) before the cell is overwritten.
                if (old != 0) memory.put32(old + 4, memory.u32(old + 4) - 1);
                memory.put32(c.args[0], m);
                memory.put32(m + 4, memory.u32(m + 4) + 1);
                return 1;
            }
            case kIntake:
                ++taken;
                memory.put32(c.args[0] + 4, memory.u32(c.args[0] + 4) - 1);
                return 0;
            case kState: return 2;
            default: return 0;
            }
        };
        memory.put32(kClient + 4, kSubmitter);
        memory.put32(kClient + 44, kConnection);
        memory.put32(kConnection, kConnectionVtable);
        memory.put32(kConnectionVtable + 12, kReceive);
        memory.put32(kConnectionVtable + 16, kState);
        memory.put32(kSubmitter, kSubmitterVtable);
        memory.put32(kSubmitterVtable + 4, kIntake);
        // Ten messages of 16 bytes fill 0xA0 bytes, well below kStream. The starting count of 1 is
        // a reference that the service's paired additions and releases must leave in place.
        for (u32 i = 0; i < 10; ++i) {
            memory.put32(kMessages + 16 * i + 4, 1);  // held by the connection
            memory.put8(kMessages + 16 * i + 8, 1);
        }
    }
    u32 call(u32 address, u32 ecx, std::span<const u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers, args);
    }
};

void BM_NetlibPumpEmpty(benchmark::State& state) {
    Translated t;
    const double ns = velora::bench::mean_ns_per_call(state, [&] { benchmark::DoNotOptimize(t.call(0x526D10, kClient, {})); });
    state.counters["ns_per_pump"] = ns;
}
BENCHMARK(BM_NetlibPumpEmpty);

void BM_NetlibPumpTen(benchmark::State& state) {
    Translated t;
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        // Refilled inside the timed body because the receive counts it down to zero. The same ten
        // message objects serve again.
        t.waiting = 10;
        benchmark::DoNotOptimize(t.call(0x526D10, kClient, {}));
    });
    // The count runs over all calls, so this catches a pump that took nothing at all, not one that
    // took fewer than ten.
    if (t.taken == 0) state.SkipWithError("no message was taken");
    state.counters["ns_per_message"] = ns / 10;
}
BENCHMARK(BM_NetlibPumpTen);

void BM_NetlibTypedWord(benchmark::State& state) {
    Translated t;
    const u32 make[2] = {0, 1}, tag[1] = {8}, value[2] = {kCell, 32}, read[1] = {kCell + 4};
    const u32 heap_start = t.next;
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        // Puts the bump cursor back, so storage for the stream made next comes from the same place
        // in each round.
        t.next = heap_start;
        t.call(0x523A50, kStream, make);
        t.memory.put32(kCell, 0xC0FFEE);
        t.call(0x523CD0, kStream, tag);
        t.call(0x5236E0, kStream, value);
        benchmark::DoNotOptimize(t.call(0x523690, kStream, read));
    });
    // The read goes to kCell + 4, apart from the source word, so a match cannot come from the
    // value written at kCell.
    if (t.memory.u32(kCell + 4) != 0xC0FFEE) state.SkipWithError("the word did not come back");
    state.counters["ns_per_round"] = ns;
}
BENCHMARK(BM_NetlibTypedWord);

}  // namespace netlib_pump_bench
