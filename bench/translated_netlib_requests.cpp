// The server requests' hot paths in the network set: BM_NetlibProbeDrain
// runs one probe update that drains 256 well-formed reply headers of a type
// the probe does not take (each received, built, parsed and destroyed),
// the most one call reads (us_per_poll); BM_NetlibReplyHeader parses one
// padded 18-byte reply header (ns_per_header).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "timed_calls.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace netlib_requests_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kObjects = 0x0B000000, kProbe = kObjects, kVtable = kObjects + 0x100, kHeader = kObjects + 0x140,
              kBuffer = kObjects + 0x180, kNext = kObjects + 0x1C0;
// The socket's receive slot, answered by the call service.
constexpr u32 kReceive = 0x400250;
constexpr std::uint8_t kReply[18] = {20, 0, 1, 0, 10, 0, 0, 1, 0x0B, 0x0C, 0, 0, 10, 0, 0, 2, 0x0D, 0x0E};

struct Translated {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x400, 0);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<std::uint8_t> thread = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> cookie = std::vector<std::uint8_t>(4, 0);
    std::vector<TranslatedPops> pops;
    TranslatedModule module;
    PcCallService service;

    Translated() {
        memory.map(0x85DE80, hooks.data(), hooks.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.map(0x735A00, cookie.data(), cookie.size());
        memory.map(0xEFA0000, thread.data(), thread.size());
        module.tib = 0xEFA0000;
        memory.put32(0xEFA0000, 0xFFFFFFFF);
        pops.push_back({kReceive, 12});
        for (const TranslatedPops* p = network_pops_table(); p->x86 != 0; ++p) pops.push_back(*p);
        pops.push_back({0, 0});
        module.functions = network_functions;
        module.pops = pops.data();
        service = [](const PcRaceCall&) -> u32 { return 0; };
        memory.put32(kVtable + 20, kReceive);
        memory.put32(kProbe + 8, kVtable);
        memory.put32(kProbe + 48, 4);
        for (u32 i = 0; i < 18; ++i) memory.put8(kBuffer + i, kReply[i]);
    }
    u32 call(u32 address, u32 ecx, std::span<const u32> args) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers, args);
    }
};

void BM_NetlibProbeDrain(benchmark::State& state) {
    Translated t;
    // Every receive a packed header of type 20 from the same sender; the
    // probe has finished, so none is taken and no resend step runs.
    static const std::uint8_t packed[15] = {20, 2, 0, 10, 0, 0, 1, 0x0B, 0x0C, 10, 0, 0, 2, 0x0D, 0x0E};
    t.service = [&t](const PcRaceCall& c) -> u32 {
        if (c.address != kReceive) return 0;
        t.memory.put32(c.args[0], 0x0100000A);
        t.memory.put16(c.args[0] + 4, 3075);
        for (u32 i = 0; i < 15; ++i) t.memory.put8(c.args[1] + i, packed[i]);
        return 15;
    };
    const double ns = velora::bench::mean_ns_per_call(state, [&] { t.call(0x535430, kProbe, {}); });
    state.counters["us_per_poll"] = ns / 1000.0;
}
BENCHMARK(BM_NetlibProbeDrain);

void BM_NetlibReplyHeader(benchmark::State& state) {
    Translated t;
    const u32 args[4] = {kBuffer, 18, 0, kNext};
    u32 parsed = 0;
    const double ns = velora::bench::mean_ns_per_call(state, [&] { parsed += t.call(0x535D30, kHeader, args) & 0xFF; });
    benchmark::DoNotOptimize(parsed);
    state.counters["ns_per_header"] = ns;
}
BENCHMARK(BM_NetlibReplyHeader);

}  // namespace netlib_requests_bench
