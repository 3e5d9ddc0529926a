// The session layer's hot paths as the network set runs them:
// BM_NetlibAssociationTag computes one 10-byte tag (the HMAC wrapper built,
// fed sixteen bytes and finished over the host hash), BM_NetlibSessionOffer
// builds one session offer over a session record and writes its 209 bytes
// into a datagram buffer; each reports us_per_call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bridge/translated_bridge.h"
#include "lan/lan_crypt.h"
#include "lan/lan_crypt_wrappers.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace netlib_sessions_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kObjects = 0x0B000000;

// A rig that owns the bytes behind the guest addresses: the memory maps pointers to these vectors,
// and the service lambda captures this object, so neither a copy nor a moved rig could stand in
// for it. The memory is declared ahead of the wrappers because they take it by reference on
// construction.
struct Sessions {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x4000, 0);
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(0x2000, 0);
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(0x10000, 0);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    lan::CryptWrappers wrappers{memory};
    TranslatedModule module;
    PcCallService service;

    Sessions() {
        memory.map(0x85DE80, hooks.data(), hooks.size());
        // The ranges meet without overlapping: the hooks run from 0x85DE80 for 0x40 bytes, which
        // ends at 0x85DEC0, where the tables begin. Growing the hooks here would run into the
        // tables.
        memory.map(0x85DEC0, tables.data(), tables.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(0x60A000, image.data(), image.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        // A two-word table of routine addresses; the offer benchmark points the first word of its
        // session record at it.
        memory.put32(0x60C1F4, 0x570600);
        memory.put32(0x60C1F8, 0x570760);
        // The hash descriptor and its name.
        const char* name = "sha1";
        // Five bytes for four letters, so the terminating zero is copied too.
        for (u32 i = 0; i < 5; ++i) memory.put8(0x60AB14 + i, static_cast<std::uint8_t>(name[i]));
        memory.put32(0x616348, 0x60AB14);
        module.functions = network_functions;
        module.pops = network_pops_table();
        // The wrappers get each call first, and a true return means the answer is already in r.
        // What they decline goes to the two hash registry routines, and any other address is
        // answered with 0.
        service = [this](const PcRaceCall& c) -> u32 {
            u32 r = 0;
            if (wrappers.call(c.address, c.args, r)) return r;
            switch (c.address) {
            case 0x5361C0:
                return lan::crypt_register_hash_5361c0(memory, c.args[0]);
            case 0x536140:
                return lan::crypt_find_hash_536140(memory, c.args[0]);
            default:
                return 0;
            }
        };
    }
    u32 call(u32 address, u32 ecx, std::initializer_list<u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        // The span only views the caller's braced list, which lives until the call expression
        // ends.
        return translated_call_list(memory, service, module, address, registers,
                                    std::span<const u32>(args.begin(), args.size()));
    }
};

void BM_NetlibAssociationTag(benchmark::State& state) {
    Sessions s;
    const u32 stage = kObjects, first = kObjects + 0x100, second = kObjects + 0x108, out = kObjects + 0x110;
    // The cast wraps the pattern at 256: i = 20 gives 265, stored as 9. The 130 bytes end at stage
    // + 0xC2, short of the first pair at + 0x100.
    for (u32 i = 0; i < 130; ++i) s.memory.put8(stage + 0x40 + i, static_cast<std::uint8_t>(i * 13 + 5));
    s.memory.put32(first, 0x0A000001);
    s.memory.put32(first + 4, 3074);
    s.memory.put32(second, 0x0A000002);
    s.memory.put32(second + 4, 3075);
    state.counters["us_per_call"] = 1e-3 * velora::bench::mean_ns_per_call(state, [&] {
                                        // The result is read from the low byte alone, so the upper
                                        // bits of the returned word cannot fail the check.
                                        if ((s.call(0x5691E0, stage, {0x12345678, first, second, out}) & 0xFF) != 1)
                                            state.SkipWithError("no tag");
                                    });
}
BENCHMARK(BM_NetlibAssociationTag);

void BM_NetlibSessionOffer(benchmark::State& state) {
    Sessions s;
    // The spacing leaves room for each fill below: 140 key bytes from 0x280 end at 0x30C, before
    // the offer at 0x400, and 25 block bytes from 0x240 end at 0x259, before the value at 0x260.
    const u32 record = kObjects + 0x200, block = kObjects + 0x240, value = kObjects + 0x260, key = kObjects + 0x280,
              offer = kObjects + 0x400, buffer = kObjects + 0x600, end = kObjects + 0x20;
    s.memory.put32(record, 0x60C1F4);
    s.memory.put8(record + 4, 7);
    s.memory.put8(record + 5, 2);
    for (u32 i = 0; i < 140; ++i) s.memory.put8(key + i, static_cast<std::uint8_t>(i));
    for (u32 i = 0; i < 25; ++i) s.memory.put8(block + i, static_cast<std::uint8_t>(i + 1));
    s.memory.put32(value, 0x01010101);
    state.counters["us_per_call"] =
        1e-3 * velora::bench::mean_ns_per_call(state, [&] {
            // Each pass reuses the same offer storage, and all three calls are inside the timed
            // lambda, so us_per_call covers them together.
            s.call(0x570A30, offer, {0x5678, record, block, value, key});
            if ((s.call(0x5708A0, offer, {buffer, 1328, 0, end}) & 0xFF) != 1 || s.memory.u32(end) != 209)
                state.SkipWithError("no offer");
            s.call(0x570890, offer, {});
        });
}
BENCHMARK(BM_NetlibSessionOffer);

}  // namespace netlib_sessions_bench
