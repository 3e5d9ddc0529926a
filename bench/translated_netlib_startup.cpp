// What the network library's start-up reaches, translated against its
// native rows: BM_NetlibPush* appends a word to a pointer list with room,
// BM_NetlibMap* constructs a 4-bucket hash map (its bucket array allocated
// and given back each time); each reports ns_per_call. BM_NetlibCryptoStartUp
// runs the whole crypto start-up (Yarrow seeded with 128 bytes, a 1024-bit
// key pair over the host libraries) on the calling thread and reports
// ms_per_call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/translated_bridge.h"
#include "lan/lan_crypt_keys.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "runtime/native_runtime_context.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace netlib_startup_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kObjects = 0x0B000000, kHeap = 0x0C000000, kHeapSize = 0x40000;

constexpr u32 kRandomThunk = 0xFA20004;

// The system's random bytes: a fixed pattern, for the entropy draw.
bool random_bytes(vlrx86::Cpu& cpu, u32 target) {
    if (target != kRandomThunk) return false;
    const u32 count = translated_arg(cpu, 1), buffer = translated_arg(cpu, 2);
    for (u32 i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, static_cast<std::uint8_t>(i * 29 + 7));
    translated_return(cpu, 1, 12);
    return true;
}

// The network set over its own memory, the allocator and the free hook
// answered by a guest heap, the crypto entries by the host libraries.
struct Translated {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x4000, 0);
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(0x2000, 0);
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(0x10000, 0);
    std::vector<std::uint8_t> cookie = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> constants = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<std::uint8_t> random_slot = std::vector<std::uint8_t>(4, 0);
    GuestHeap heap{kHeap, kHeapSize};
    lan::CryptKeys keys{memory, heap};
    TranslatedModule module;
    PcCallService service;

    Translated() {
        memory.map(0x85DE80, hooks.data(), hooks.size());
        memory.map(0x85DEC0, tables.data(), tables.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(0x60A000, image.data(), image.size());
        memory.map(0x735A00, cookie.data(), cookie.size());
        memory.map(0x628000, constants.data(), constants.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        heap.map(memory);
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        // 0.0 and 1.0: the hash maps' load-factor bounds.
        memory.put32(0x619A34, 0);
        memory.put32(0x62806C, 0x3F800000);
        // The entropy through the set's own random source (made already)
        // and fill, from the system's random bytes behind the import slot.
        memory.put32(0x85DEB8, kObjects);
        memory.map(0x596004, random_slot.data(), random_slot.size());
        memory.put32(0x596004, kRandomThunk);
        module.import_hook = &random_bytes;
        module.functions = network_functions;
        module.pops = network_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            u32 r = 0;
            if (keys.call(c.address, c.args, r)) return r;
            switch (c.address) {
            case 0x5231D0: return heap.alloc(c.args[0]);
            case 0x525170: heap.free(c.args[0]); return 0;
            default: return 0;
            }
        };
    }
    void text(u32 at, const char* t) {
        for (u32 i = 0;; ++i) {
            memory.put8(at + i, static_cast<std::uint8_t>(t[i]));
            if (t[i] == 0) break;
        }
    }
    // The descriptors and a group of at least 128 bytes as the image holds
    // them: 2 over the Mersenne prime 2^1279 - 1, so the modular power is of
    // a real key's size.
    void crypto_image() {
        text(0x60A594, "yarrow");
        memory.put32(0x60D708, 0x60A594);
        text(0x60D6B0, "2");
        const std::string prime = "1" + std::string(213, '/');
        text(0x60E000, prime.c_str());
        memory.put32(0x60D668, 128);
        memory.put32(0x60D668 + 4, 0x60D6B0);
        memory.put32(0x60D668 + 8, 0x60D6B0);
        memory.put32(0x60D668 + 12, 0x60E000);
    }
    u32 call(u32 address, u32 ecx, std::initializer_list<u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers,
                                    std::span<const u32>(args.begin(), args.size()));
    }
};

constexpr u32 kRoom = 1024;

void BM_NetlibPushTranslated(benchmark::State& state) {
    Translated t;
    const u32 list = kObjects, data = kObjects + 0x100;
    t.memory.put32(list, data);
    t.memory.put32(list + 4, kRoom);
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] {
        if (t.memory.u32(list + 8) == kRoom) t.memory.put32(list + 8, 0);
        t.call(0x534090, list, {0x1234});
    });
}
BENCHMARK(BM_NetlibPushTranslated);

void BM_NetlibPushNative(benchmark::State& state) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    lan::State& s = lan::state(c);
    lan::N n(c, s);
    const u32 list = s.heap->alloc(12), data = s.heap->alloc(4 * kRoom);
    s.memory.put32(list, data);
    s.memory.put32(list + 4, kRoom);
    s.memory.put32(list + 8, 0);
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] {
        if (s.memory.u32(list + 8) == kRoom) s.memory.put32(list + 8, 0);
        n.ptr_push_534090(list, 0x1234);
    });
    s.heap->free(data);
    s.heap->free(list);
}
BENCHMARK(BM_NetlibPushNative);

void BM_NetlibMapTranslated(benchmark::State& state) {
    Translated t;
    const u32 map = kObjects + 0x40;
    float three_quarters = 0.75f;
    u32 bits;
    std::memcpy(&bits, &three_quarters, 4);
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] {
        t.call(0x52FD20, map, {4, bits});
        t.heap.free(t.memory.u32(map + 16));
    });
}
BENCHMARK(BM_NetlibMapTranslated);

void BM_NetlibMapNative(benchmark::State& state) {
    NativeRuntimeContext& c = velora::bench::ticked_lan_context();
    lan::State& s = lan::state(c);
    lan::N n(c, s);
    const u32 map = s.heap->alloc(20);
    state.counters["ns_per_call"] = velora::bench::mean_ns_per_call(state, [&] {
        n.hashmap(map, 4, 0x3F400000, 0x5EC4F8);
        s.heap->free(s.memory.u32(map + 16));
    });
    s.heap->free(map);
}
BENCHMARK(BM_NetlibMapNative);

void BM_NetlibCryptoStartUp(benchmark::State& state) {
    Translated t;
    t.crypto_image();
    const u32 object = kObjects + 0x80;
    state.counters["ms_per_call"] = 1e-6 * velora::bench::mean_ns_per_call(state, [&] {
        t.call(0x5656B0, object, {});
        if ((t.call(0x565940, object, {}) & 0xFF) != 1) state.SkipWithError("no key pair");
        t.heap.free(t.memory.u32(object + 12 + 12));
        t.heap.free(t.memory.u32(object + 28 + 12));
    });
}
BENCHMARK(BM_NetlibCryptoStartUp)->Unit(benchmark::kMillisecond);

}  // namespace netlib_startup_bench
