// The library's pumps as the network set runs them on a running client:
// BM_NetlibOnlineTick runs the client pump and the service pump of a client
// whose connection manager is the one the start-up builds, with no peer
// (us_per_frame, and frame_share: the part of a 16.7 ms frame it takes);
// BM_NetlibIntakeDatagram has the manager's intake (0x55D1F0) drain one
// waiting datagram through the chain's receive, which drops it
// (ns_per_datagram).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/translated_bridge.h"
#include "lan/lan_crypt_wrappers.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace netlib_pumps_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

// Builds a running client in hand-mapped guest memory, then times its frame pumps and its
// manager's intake. Online owns the buffers and a function table made of the network set plus the
// chain's receive. Calls that leave the set are answered by the import hook (clock and random
// bytes) or by the service lambda (crypt wrappers, allocator, socket). The constructor needs all
// of this in place before it runs the set's own start-up routines. The clock is a global that the
// benchmarks move and the hook reads.
constexpr u32 kObjects = 0x0B000000, kHeap = 0x0C000000, kHeapSize = 0x80000;
constexpr u32 kSendSlot = 0x400250, kSocketReceive = 0x400260, kChainReceive = 0x568FF0;
constexpr u32 kCounterThunk = 0xFA40000, kFrequencyThunk = 0xFA40004, kRandomThunk = 0xFA40008;
// Counter ticks. The frequency thunk answers 1,000,000, so one tick is a microsecond. It is a
// global because the hook is a plain function that gets just the cpu and the target.
std::uint64_t g_pumps_now = 0;

// Returns true once it has answered the call and popped its arguments, and false for a target it
// does not know.
bool pumps_bench_imports(vlrx86::Cpu& cpu, u32 target) {
    if (target == kRandomThunk) {
        const u32 count = translated_arg(cpu, 1), buffer = translated_arg(cpu, 2);
        // A fixed pattern in place of random bytes, so that runs repeat: 3, 32, 61 and so on, cut
        // to a byte, which makes index 9 (264) come out as 8.
        for (u32 i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, static_cast<std::uint8_t>(i * 29 + 3));
        translated_return(cpu, 1, 12);
        return true;
    }
    if (target != kCounterThunk && target != kFrequencyThunk) return false;
    const u32 at = translated_arg(cpu, 0);
    const std::uint64_t v = target == kCounterThunk ? g_pumps_now : 1000000;
    // The 64-bit answer goes out as two words, low half first, through the pointer in the single
    // argument; hence the 4 bytes popped.
    vlrx86::wr32(cpu, at, static_cast<u32>(v));
    vlrx86::wr32(cpu, at + 4, static_cast<u32>(v >> 32));
    translated_return(cpu, 1, 4);
    return true;
}

const TranslatedPops* pumps_bench_pops() {
    static const std::vector<TranslatedPops> table =
        network_pops_with({{kSendSlot, 12}, {kSocketReceive, 12}});
    return table.data();
}

void put_float(PcRaceMemory& m, u32 at, float v) {
    u32 w;
    // Copies the bit pattern, not the numeric value: 1.0f is stored as 0x3F800000.
    std::memcpy(&w, &v, 4);
    m.put32(at, w);
}

struct Online {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(0x2000, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x10000, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> texts = std::vector<std::uint8_t>(0x10000, 0);
    std::vector<std::uint8_t> imports = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> limits = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> lobby = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<std::uint8_t> thread = std::vector<std::uint8_t>(0x40, 0);
    std::vector<TranslatedFunction> functions;
    // Built from memory, which must therefore stay declared above it: members are initialised in
    // declaration order.
    lan::CryptWrappers wrappers{memory};
    TranslatedModule module;
    PcCallService service;
    u32 heap_next = kHeap;
    u32 waiting = 0;  // datagrams the socket holds
    const u32 client = kObjects, manager = kObjects + 0x400, socket = kObjects + 0x1020;

    Online() {
        memory.map(0x85DE80, hooks.data(), hooks.size());
        memory.map(0x85DEC0, tables.data(), tables.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(0x60A000, texts.data(), texts.size());
        memory.map(0x596000, imports.data(), imports.size());
        memory.map(0x5B0000, data.data(), data.size());
        memory.map(0x628000, limits.data(), limits.size());
        memory.map(0x5EC000, lobby.data(), lobby.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.map(0xEFA0000, thread.data(), thread.size());
        module.tib = 0xEFA0000;
        memory.put32(0x5960FC, kCounterThunk);
        memory.put32(0x596104, kFrequencyThunk);
        memory.put32(0x596004, kRandomThunk);
        memory.put32(0x85DEB8, kObjects + 0x1080);  // the shared random source, made already
        memory.put32(0x616348, 0x60AB14);
        put_float(memory, 0x6282B8, 2.0f);
        put_float(memory, 0x6282D4, 5.0f);
        put_float(memory, 0x6280F0, 0.5f);
        put_float(memory, 0x5B0068, 0.25f);
        put_float(memory, 0x628070, 4294967296.0f);
        put_float(memory, 0x6282CC, 100.0f);
        put_float(memory, 0x62806C, 1.0f);
        const char* name = "sha1";
        // Five bytes for a four-letter name: the last is the terminating zero.
        for (u32 i = 0; i < 5; ++i) memory.put8(0x60AB14 + i, static_cast<std::uint8_t>(name[i]));
        // The set's table ends at a null routine. That end mark is left out of the copy so that
        // another entry can be added.
        for (const TranslatedFunction* f = network_functions; f->routine != nullptr; ++f) functions.push_back(*f);
        functions.push_back({kChainReceive, vlrx86::tr_network::V_60b3c4_4});
        std::sort(functions.begin(), functions.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        // The end mark goes in after the sort. With address 0 it would otherwise move to the
        // front, and the table would end before its first function.
        functions.push_back({0, nullptr});
        // Taken after the last push_back, since growth could move the storage and leave the module
        // with a stale pointer.
        module.functions = functions.data();
        module.pops = pumps_bench_pops();
        module.import_hook = &pumps_bench_imports;
        service = [this](const PcRaceCall& c) -> u32 {
            u32 r = 0;
            if (wrappers.call(c.address, c.args, r)) return r;
            switch (c.address) {
            case 0x5231D0: {
                const u32 at = heap_next;
                heap_next += (c.args[0] + 15) & ~15u;
                if (heap_next > kHeap + kHeapSize) heap_next = kHeap;  // the idle tick's blocks are short-lived
                return at;
            }
            case kSendSlot: return c.args[2];
            case kSocketReceive:
                // As a signed word this is -2, the socket's answer when no datagram waits.
                if (waiting == 0) return 0xFFFFFFFE;
                --waiting;
                // Reports a length of 64 but writes nothing, so the receive buffer keeps whatever
                // it held.
                return 64;
            default: return 0;  // the log, the free hook's absence
            }
        };
        // Set before the start-up calls below, and again for each Online, so a benchmark does not
        // inherit the clock an earlier one moved. At a million ticks a second this is 10 seconds.
        g_pumps_now = 10'000'000;
        // The chain's receive in its vtable; the socket's send and receive.
        const u32 chain_vtable = kObjects + 0x1100, socket_vtable = kObjects + 0x1000;
        memory.put32(chain_vtable + 16, kChainReceive);
        memory.put32(socket_vtable + 16, kSendSlot);
        memory.put32(socket_vtable + 20, kSocketReceive);
        memory.put32(socket, socket_vtable);
        memory.put32(socket + 4, 1);
        // A running client: its task manager and the manager the start-up
        // builds, with no servers.
        const u32 servers = kObjects + 0x1040;
        // The object at client + 80 is made first because the next call is given its address.
        call(0x534080, client + 80, {});
        call(0x533510, client + 92, {client + 80});
        call(0x55DCB0, manager, {socket, 0, client + 52, 0, servers});
        // Written after the manager's start-up routine, so this table replaces whatever that left
        // in the first word. Its one filled slot is +16, the chain's receive.
        memory.put32(manager, chain_vtable);
        memory.put32(client + 76, manager);
        memory.put32(client + 160, 2);
    }
    u32 call(u32 address, u32 ecx, std::initializer_list<u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers,
                                    std::span<const u32>(args.begin(), args.size()));
    }
};

void BM_NetlibOnlineTick(benchmark::State& state) {
    Online t;
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        // One frame at 60 per second: 16,667 ticks are 16.667 ms. Without the step, the pumps
        // would read the same time in each call.
        g_pumps_now += 16'667;
        t.call(0x531720, t.client, {});
        t.call(0x52FAE0, t.client, {});
    });
    state.counters["us_per_frame"] = ns / 1000.0;
    // Both counters come from the mean in nanoseconds: 16,700 ns gives 16.7 us per frame and a
    // share of 0.001.
    state.counters["frame_share"] = ns / 16.7e6;
}
BENCHMARK(BM_NetlibOnlineTick);

void BM_NetlibIntakeDatagram(benchmark::State& state) {
    Online t;
    const u32 report = kObjects + 0x1200;
    const double ns = velora::bench::mean_ns_per_call(state, [&] {
        // The receive uses this up, so it is set again for each call; a further receive in the
        // same call gets the empty answer. The clock stands still here, unlike in the tick
        // benchmark.
        t.waiting = 1;
        benchmark::DoNotOptimize(t.call(0x55D1F0, t.manager, {report}));
    });
    state.counters["ns_per_datagram"] = ns;
}
BENCHMARK(BM_NetlibIntakeDatagram);

}  // namespace netlib_pumps_bench
