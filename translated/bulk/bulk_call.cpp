/*
 * Runs one routine of the bulk set on guest memory. bulk_call fills a module description from the
 * set's tables and the caller's matrix stack, seed and next module, maps the blocks the memory
 * does not hold yet, runs the routine through translated_call_list and cuts the mappings back on
 * both the normal and the throwing path. The COM bridge and the call statistics are shared by the
 * whole process; a bridge stored through bulk_set_device_bridge serves every later call, and with
 * none stored the COM block and device word are not mapped here.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "bridge/pc_com_bridge.h"
#include "translated/bulk/bulk_set.h"

namespace velora::platform {

BulkStats& bulk_stats() {
    static BulkStats stats;
    return stats;
}

bool bulk_translated(std::uint32_t x86) { return translated_find(bulk_functions, x86) != nullptr; }

// The first word, 0xFFFFFFFF, is how 32-bit Windows ends the exception handler chain at the start
// of a thread block; the other 60 bytes are zero. The array is static, so what a routine writes
// there stays for the next call.
std::uint8_t* bulk_tib() {
    static std::uint8_t tib[64] = {0xFF, 0xFF, 0xFF, 0xFF};
    return tib;
}

namespace {
std::atomic<PcComBridge*> g_device_bridge{nullptr};
constexpr std::uint32_t kDeviceWord = 0x89BD60;
// The game's device word as the bridge maps it: the device's proxy.
constexpr std::uint8_t kDeviceWordBytes[4] = {kComDeviceProxy & 0xFF, (kComDeviceProxy >> 8) & 0xFF,
                                              (kComDeviceProxy >> 16) & 0xFF, kComDeviceProxy >> 24};
}  // namespace

void bulk_set_device_bridge(PcComBridge* bridge) { g_device_bridge.store(bridge); }
PcComBridge* bulk_device_bridge() { return g_device_bridge.load(); }

std::uint32_t bulk_call(PcRaceMemory& memory, const PcCallService& service, const PcRaceCall& call,
                        driving::PcMatrixStack* matrices, std::uint32_t* rand_seed, const TranslatedModule* next) {
    TranslatedModule module;
    module.functions = bulk_functions;
    module.pops = bulk_pops_table();
    module.code_data = bulk_code_data;
    module.matrix_stack = matrices;
    module.rand_seed = rand_seed;
    module.next = next;
    module.tib = kBulkTib;

    // Taken before the first mapping: both exits truncate to this count, so mappings added here or
    // by the run do not outlive the call.
    const std::size_t n0 = memory.count();
    // Each mapping is made only when the address is not held yet, so a nested call reuses the
    // blocks of the outer one.
    if (memory.find(kBulkTib, 4) == nullptr) memory.map(kBulkTib, bulk_tib(), 64);
    if (PcComBridge* com = bulk_device_bridge()) {
        module.com = com;
        if (memory.find(kComBlock, 4) == nullptr) com->map(memory);
        if (memory.find(kDeviceWord, 4) == nullptr) memory.map_const(kDeviceWord, kDeviceWordBytes, 4);
    }

    BulkStats& stats = bulk_stats();
    // The counter is raised whatever the test says, so the line is printed for the first call of
    // an address and not again.
    if (stats.calls[call.address]++ == 0)
        std::fprintf(stderr, "[bulk] first call %06X (translated fallback: to port)\n", call.address);

    // At most 12 argument words go through; a call with 14 hands over its first 12.
    const std::uint32_t count = std::min<std::uint32_t>(call.count, 12);
    TranslatedRegisters registers;
    registers.eax = call.eax;
    registers.ecx = call.ecx;
    std::uint32_t eax;
    try {
        eax = translated_call_list(memory, service, module, call.address, registers, {call.args, count});
    } catch (...) {
        // Tested before the counter below is raised, so a routine that keeps faulting is reported
        // once.
        if (std::getenv("VLR_BULK_DEBUG") != nullptr && stats.faults[call.address] == 0)
            std::fprintf(stderr, "[bulk] %06X faulted\n", call.address);
        ++stats.faults[call.address];
        // The mappings must be cut back before the rethrow, or a caller that catches the fault
        // would go on with them still in its memory.
        memory.truncate(n0);
        throw;
    }
    memory.truncate(n0);
    return eax;
}

}  // namespace velora::platform
