// A peer's 25-byte endpoint wire form read by the network set's reader, into
// an empty endpoint, with no host endpoint and with one built from the
// input; then an address record read from arbitrary bytes at an arbitrary
// size and position. Everything the routines may write is mapped exactly
// (the endpoint, the heap, the position word, the record): a write anywhere
// else is an unmapped access, and the bytes around the endpoint and the
// record's two unwritten bytes must stay as they were. Bit 1 of the first
// byte reads the address record through the bulk set's copy instead, the
// network set behind it (the wire form's reader is the network set's alone).
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "lan/lan_crypt.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kHeap = 0x0C000000, kHeapSize = 0x8000, kObjects = 0x0B000000;
constexpr u32 kEndpoint = kObjects + 0x100, kHost = kObjects + 0x200, kWire = kObjects + 0x300;
constexpr u32 kVtable = kObjects + 0x400, kPublic = kObjects + 0x410;
constexpr std::uint8_t kFill = 0xA5;

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x500, kFill);
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(lan::kHashSlots * lan::kHashDescriptorSize, 0);
    std::vector<std::uint8_t> descriptor = std::vector<std::uint8_t>(100, 0);
    std::vector<std::uint8_t> name = {'t', 'i', 'g', 'e', 'r', 0};
    u32 next = kHeap + 16;
    TranslatedModule module, network;
    PcCallService service;

    velora::fuzz::QuietLibraryLog quiet_log;

    explicit Run(bool bulk) {
        quiet_log.map(memory);
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(lan::kHashTable, table.data(), table.size());
        const u32 words[4] = {0x5EB048, 1, 24, 64};
        std::memcpy(descriptor.data(), words, sizeof words);
        memory.map_const(0x5ED498, descriptor.data(), descriptor.size());
        memory.map_const(0x5EB048, name.data(), name.size());
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        memory.put32(kVtable, 0x5235A0);
        quiet_log.point(memory);
        network.functions = network_functions;
        module.functions = bulk ? bulk_functions : network_functions;
        module.next = bulk ? &network : nullptr;
        module.pops = bulk ? bulk_pops_table() : network_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            // The digests' hash runs over the crypto library's native rows.
            if (u32 answer = 0; velora::fuzz::crypt_hash_rows(memory, c, answer)) return answer;
            switch (c.address) {
            case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
            case 0x534A20: memory.put32(c.ecx, 0xFF00FF00); return c.ecx;
            case 0x580F62:  // the log's calls out (QuietLibraryLog)
            case 0x580265:
            case 0x5810D0:
            case 0x525170:
            case 0x5235A0: return 0;
            default: throw std::runtime_error("unexpected callee");
            }
        };
    }
    u32 call(u32 address, u32 ecx, std::vector<u32> args) {
        return velora::fuzz::network_call(memory, service, module, address, ecx, args);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + 25 + 6) return 0;
    const bool with_host = (data[0] & 1) != 0, bulk = (data[0] & 2) != 0;
    for (int pass = 0; pass < 2; ++pass) {
        Run r(false);
        std::memcpy(r.objects.data() + (kWire - kObjects), data + 1, 25);
        const std::vector<std::uint8_t> before = r.objects;
        u32 host = 0;
        try {
            r.call(0x524810, kEndpoint, {});
            if (pass == 1 && with_host) {
                std::memcpy(r.objects.data() + (kPublic - kObjects), data + 26, 6);
                r.call(0x524A10, kHost, {kPublic});
                r.memory.put32(kHost, kVtable);
                r.memory.put32(kHost + 4, 1);
                host = kHost;
            }
            r.call(0x524B20, kEndpoint, {host, kWire});
        } catch (const std::exception&) {
        }
        // Outside the endpoint (and the host endpoint, when there is one),
        // the objects block is as it was.
        for (u32 i = 0; i < r.objects.size(); ++i) {
            const u32 a = kObjects + i;
            if (a >= kEndpoint && a < kEndpoint + 40) continue;
            if (host != 0 && a >= kHost && a < kHost + 40) continue;
            if (a >= kPublic && a < kPublic + 8) continue;
            if (r.objects[i] != before[i]) __builtin_trap();
        }
        // The endpoint's locals are valid records, at most three.
        const u32 count = r.memory.u32(kEndpoint + 16);
        if (count > 3) __builtin_trap();
    }

    // An address record from the rest of the input, at a size and position
    // taken from it.
    u32 buffer_size, position;
    std::memcpy(&buffer_size, data + 26, 4);
    position = data[30] | (static_cast<u32>(data[31]) << 8);
    std::vector<std::uint8_t> bytes(data + 32, data + size);
    std::vector<std::uint8_t> record(8, kFill), next(4, 0);
    Run r(bulk);
    if (!bytes.empty()) r.memory.map(0x0D000000, bytes.data(), bytes.size());
    r.memory.map(0x0D100000, record.data(), record.size());
    r.memory.map(0x0D200000, next.data(), next.size());
    try {
        const u32 ok = r.call(0x524FA0, 0x0D100000, {0x0D000000, buffer_size, position, 0x0D200000}) & 0xFF;
        u32 moved;
        std::memcpy(&moved, next.data(), 4);
        if (ok != 0 && moved != position + 6) __builtin_trap();
        if (ok == 0 && moved != position) __builtin_trap();
    } catch (const std::exception&) {
    }
    if (record[6] != kFill || record[7] != kFill) __builtin_trap();
    return 0;
}
