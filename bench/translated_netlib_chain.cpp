// The processing chain's step as the network set runs it, once per network
// tick: BM_NetlibChainStepEmpty runs one step of a chain whose tables and
// session map are empty (ns_per_call); BM_NetlibChainStepDue runs one step
// with 32 handshake entries due for a peer probe and 32 answer entries due
// for an answer (us_per_call, and share_of_frame: the part of a 16.7 ms
// frame it takes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <vector>

#include "bridge/translated_bridge.h"
#include "lan/lan_crypt.h"
#include "lan/lan_crypt_wrappers.h"
#include "support/quiet_library_log.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace netlib_chain_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

// The send slot and the thunks are addresses the guest code calls but the bench answers:
// chain_bench_imports recognises the four thunks, and the service lambda in Chain answers
// kSendSlot.
constexpr u32 kObjects = 0x0B000000, kHeap = 0x0C000000, kSendSlot = 0x400250;
constexpr u32 kCounterThunk = 0xFA40000, kFrequencyThunk = 0xFA40004, kRandomThunk = 0xFA40008,
              kAddressTextThunk = 0xFA4000C;
// The clock in ticks, a global because the import hook is a plain function with no object to reach
// it through. Nothing here advances it, so time stands still while steps are measured.
std::uint64_t g_chain_bench_now = 0;

// Returns true when the target was one of the four thunks and has been answered, false to leave it
// to the bridge. The last number given to translated_return is the bytes of arguments to drop,
// four per argument, and must match what the guest caller pushed.
bool chain_bench_imports(vlrx86::Cpu& cpu, u32 target) {
    if (target == kRandomThunk) {
        const u32 count = translated_arg(cpu, 1), buffer = translated_arg(cpu, 2);
        // A fixed pattern in place of random bytes, so that runs repeat: 3, 32, 61 and so on,
        // wrapping at 256 (i = 9 gives 264, stored as 8).
        for (u32 i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, static_cast<std::uint8_t>(i * 29 + 3));
        translated_return(cpu, 1, 12);
        return true;
    }
    if (target == kAddressTextThunk) {  // the logs' address texts: none
        translated_return(cpu, 0, 4);
        return true;
    }
    if (target != kCounterThunk && target != kFrequencyThunk) return false;
    // Both queries take one pointer and receive a 64-bit value there, low word first. At a
    // frequency of 1,000,000, the counter's 10,000,000 reads as 10 seconds.
    const u32 at = translated_arg(cpu, 0);
    const std::uint64_t v = target == kCounterThunk ? g_chain_bench_now : 1000000;
    vlrx86::wr32(cpu, at, static_cast<u32>(v));
    vlrx86::wr32(cpu, at + 4, static_cast<u32>(v >> 32));
    translated_return(cpu, 1, 4);
    return true;
}

// The table is static because modules keep a bare pointer to it; it is built on the first call and
// outlives every Chain. The send slot is added with 12 bytes, three arguments.
const TranslatedPops* chain_bench_pops() {
    static const std::vector<TranslatedPops> table = network_pops_with({{kSendSlot, 12}});
    return table.data();
}

void put_float(PcRaceMemory& m, u32 at, float v) {
    u32 w;
    std::memcpy(&w, &v, 4);
    m.put32(at, w);
}

// Runs the network set over memory of its own, with one processing chain built at kObjects. The
// service lambda captures this and wrappers is built on memory, so a Chain must not be copied or
// moved.
struct Chain {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(0x2000, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x10000, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(0x40000, 0);
    std::vector<std::uint8_t> texts = std::vector<std::uint8_t>(0x10000, 0);
    std::vector<std::uint8_t> imports = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> limits = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    // Declared after memory, which it is constructed from; members are initialised in order of
    // declaration.
    lan::CryptWrappers wrappers{memory};
    TranslatedModule module;
    PcCallService service;
    // Next unused heap address. Blocks are never taken back one by one; the benchmarks rewind this
    // mark before each step, and what is allocated in between has to fit in the 0x40000 bytes.
    u32 heap_next = kHeap;
    u32 chain = kObjects;

    velora::test::QuietLibraryLog quiet_log;

    Chain() {
        quiet_log.map(memory);
        memory.map(0x85DE80, hooks.data(), hooks.size());
        quiet_log.point(memory);
        memory.map(0x85DEC0, tables.data(), tables.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(0x60A000, texts.data(), texts.size());
        memory.map(0x596000, imports.data(), imports.size());
        memory.map(0x5B0000, data.data(), data.size());
        memory.map(0x628000, limits.data(), limits.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.put32(0x5960FC, kCounterThunk);
        memory.put32(0x596104, kFrequencyThunk);
        memory.put32(0x596004, kRandomThunk);
        memory.put32(0x596230, kAddressTextThunk);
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
        // Five bytes for four letters: the ending zero is copied too.
        for (u32 i = 0; i < 5; ++i) memory.put8(0x60AB14 + i, static_cast<std::uint8_t>(name[i]));
        module.functions = network_functions;
        module.pops = chain_bench_pops();
        module.import_hook = &chain_bench_imports;
        service = [this](const PcRaceCall& c) -> u32 {
            u32 r = 0;
            // The wrappers are asked first and fill r when they know the address; the switch sees
            // what they decline.
            if (wrappers.call(c.address, c.args, r)) return r;
            switch (c.address) {
            case 0x5231D0: {
                const u32 at = heap_next;
                // Rounds the size up to 16 bytes: 20 takes 32, and 32 stays 32. A size of 0 does
                // not move the mark, so the next block would get the same address.
                heap_next += (c.args[0] + 15) & ~15u;
                return at;
            }
            case kSendSlot:
                // The third and last argument is handed back as the result.
                return c.args[2];
            case 0x5361C0:
                return lan::crypt_register_hash_5361c0(memory, c.args[0]);
            case 0x536140:
                return lan::crypt_find_hash_536140(memory, c.args[0]);
            default:
                return 0;  // the log's calls out, the free hook's absence
            }
        };
        // Set again by each Chain, before the guest constructor runs below.
        g_chain_bench_now = 10'000'000;
        // The socket, its send slot answered here.
        const u32 vtable = kObjects + 0x1000, socket = kObjects + 0x1020;
        memory.put32(vtable + 16, kSendSlot);
        memory.put32(socket, vtable);
        memory.put32(socket + 4, 1);
        const u32 contacts = kObjects + 0x1040;
        // Builds the chain in place, and comes last because it runs guest code that relies on the
        // mappings, module, service and socket above.
        call(0x568F60, chain, {socket, 0, 0, contacts});
    }
    u32 call(u32 address, u32 ecx, std::initializer_list<u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers,
                                    std::span<const u32>(args.begin(), args.size()));
    }
    // A node at the head of its bucket in a table keyed by 32-bit keys.
    void link(u32 map, u32 node, u32 key, u32 next_at) {
        // The hash has to agree with the guest map's own, or its lookups would search another
        // bucket. Bytes go in low first: key 1 gives 31 * 31 * 31 = 29791, which is bucket 7 of 8.
        // The mask needs a bucket count that is a power of two.
        u32 h = 0;
        for (u32 i = 0; i < 4; ++i) h = h * 31 + ((key >> (8 * i)) & 0xFF);
        const u32 head = memory.u32(map + 16) + 4 * (h & (memory.u32(map + 4) - 1));
        // The old head is saved in the node before the head is replaced, otherwise the rest of the
        // bucket would be lost. Duplicate keys are not looked for, and the map does not grow.
        memory.put32(node + next_at, memory.u32(head));
        memory.put32(head, node);
        memory.put32(map, memory.u32(map) + 1);
    }
};

void BM_NetlibChainStepEmpty(benchmark::State& state) {
    Chain c;
    // Taken after construction, so rewinding keeps the chain's own blocks and reuses just those of
    // the previous step.
    const u32 mark = c.heap_next;
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] {
        c.heap_next = mark;
        c.call(0x568A30, c.chain, {});
    });
}
BENCHMARK(BM_NetlibChainStepEmpty);

void BM_NetlibChainStepDue(benchmark::State& state) {
    Chain c;
    const u32 stage = c.chain + 8, answer = c.chain + 0x110;
    std::vector<u32> handshakes, answers;
    const u32 listener_vtable = kObjects + 0x1100, listener = kObjects + 0x1110;
    c.memory.put32(listener, listener_vtable);
    for (u32 i = 0; i < 32; ++i) {
        // Each kind of object has its own range of kObjects: 32 targets at a stride of 0x40 end at
        // 0x2800, well before the sources at 0x3000. The nodes and answers are spaced the same
        // way.
        const u32 target = kObjects + 0x2000 + 0x40 * i, source = kObjects + 0x3000 + 0x40 * i;
        for (const u32 e : {target, source}) {
            c.memory.put32(e + 4, 1);
            c.memory.put32(e + 8, e + 0x28);  // a one-address list
            c.memory.put32(e + 12, 1);
            c.memory.put32(e + 16, e == source ? 1 : 0);
            c.memory.put32(e + 0x28, 0x0A000001 + i);
            c.memory.put32(e + 0x14, 0x0B000001 + i);
            c.memory.put32(e + 0x1C, 100 + i);
        }
        const u32 node = kObjects + 0x4000 + 0x40 * i;
        c.memory.put32(node, 1);
        c.memory.put32(node + 4, source);
        c.memory.put32(node + 8, target);
        c.memory.put32(node + 0x0C, listener);
        c.memory.put32(node + 0x30, i + 1);
        // The key given to link repeats the one stored at node + 0x30, and 0x34 is where this node
        // keeps its next pointer; answers keep theirs at 0x44.
        c.link(stage + 0x18, node, i + 1, 0x34);
        handshakes.push_back(node);
        const u32 a = kObjects + 0x6000 + 0x50 * i;
        // The guest routine sets up the entry first, and the fields below are then written over
        // what it leaves.
        c.call(0x56DEA0, a, {});
        c.memory.put32(a + 0x1C, listener);
        c.memory.put32(a + 0x20, 0x0C000001 + i);
        c.memory.put32(a + 0x40, i + 1);
        c.link(answer + 0x74, a, i + 1, 0x44);
        answers.push_back(a);
    }
    const u32 mark = c.heap_next;
    double ns = velora::bench::mean_ns_per_call(state, [&] {
        c.heap_next = mark;
        // A step marks the entries it handles, so their words are cleared before every pass;
        // without that, later passes would measure a step with less to do. These writes are part
        // of the measured call.
        for (const u32 h : handshakes) {
            c.memory.put32(h + 0x14, 0);
            c.memory.put32(h + 0x18, 0);
        }
        for (const u32 a : answers) c.memory.put32(a + 0x28, 0);
        c.memory.put32(c.chain + 0xD8, 1000000);
        c.call(0x568A30, c.chain, {});
        // The step has turned these words from 0 to 1 if it handled the entries. The first of each
        // table is looked at, as its neighbours are prepared alike.
        if (c.memory.u32(answers[0] + 0x28) != 1 || c.memory.u32(handshakes[0] + 0x14) != 1)
            state.SkipWithError("not every entry was due");
    });
    state.counters["us_per_call"] = 1e-3 * ns;
    // 16.7 ms is 16.7e6 ns, so a step of 167,000 ns reports 167 us and a share of 0.01.
    state.counters["share_of_frame"] = ns / 16.7e6;
}
BENCHMARK(BM_NetlibChainStepDue);

}  // namespace netlib_chain_bench
