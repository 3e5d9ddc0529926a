// The session service's peer data in the network set. Input: a mode byte
// (0: a reply stream, 1: probe datagrams, 2: a name slot), a parameter
// byte, then the bytes.
// - Mode 0: the bytes are a typed reply stream read through the reply
//   reader (0x526340) into a reply list (its read, slot 1 of 0x627FB8, the
//   image-bound routine), each record it kept then added to the host table
//   (0x433320). The list never counts more than its 50 records, nothing is
//   written past the list, a name field or the host table, and the table
//   never holds more than 25 entries.
// - Mode 1: the bytes are datagrams (a length byte, then the bytes) taken
//   by the session search in its probe phase (0x432D50), one a frame: no
//   fault, only `answered` marks of the listed hosts change in the table,
//   and the guest stack comes back where it was.
// - Mode 2: the bytes are a UTF-8 text set into a name slot (0x430F00):
//   bounded work, and nothing written outside the slot's record and its
//   32-byte text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "bridge/translated_crt.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHeap = 0x0C000000, kHeapSize = 0x40000, kObjects = 0x0B000000, kObjectsSize = 0x4000;
constexpr u32 kList = kObjects, kListBytes = 6408, kListGuard = kList + kListBytes;
constexpr u32 kHandle = kObjects + 0x1A00, kSender = kObjects + 0x1A10, kDecoder = kObjects + 0x1A20,
              kContext = kObjects + 0x1B00, kService = kObjects + 0x1C00, kClient = kObjects + 0x1C80,
              kConnectionVtable = kObjects + 0x1D00, kStream = kObjects + 0x1E00;
constexpr u32 kTib = 0x0EFB8000;
constexpr u32 kDeleter = 0x5235A0, kListRead = 0x437DB0, kReceive = 0x400210, kState = 0x400230;
constexpr u32 kRecvThunk = 0xFA10008, kSendThunk = 0xFA10004, kSwapThunk = 0xFA1000C;
constexpr u32 kHosts = 0x7DBDB8, kHostCount = 0x659930;
constexpr std::size_t kMaxStream = 0x2000, kMaxDatagrams = 16;
constexpr std::uint8_t kFill = 0xA5;

const TranslatedPops* pops() {
    static const std::vector<TranslatedPops> table = network_pops_with({{kReceive, 4}, {kState, 0}, {kRecvThunk, 24}, {kSendThunk, 24}, {kSwapThunk, 4}});
    static const TranslatedPops* const indexed = velora::fuzz::registered_pops(table);
    return indexed;
}

// The set's table with the reply list's read at the address the image
// gives it.
const TranslatedFunction* functions() {
    static const TranslatedFunction* const table =
        velora::fuzz::registered_table(network_functions, {{kListRead, &vlrx86::tr_network::V_627fb8_1}});
    return table;
}

struct Block {
    u32 at;
    std::vector<std::uint8_t> bytes;
};

struct Run {
    PcRaceMemory memory;
    std::vector<Block> blocks;
    GuestHeap crt_heap{0x0D000000, 0x1000};
    u32 next = kHeap + 16;
    std::vector<std::vector<std::uint8_t>> inbox;
    TranslatedModule module;
    PcCallService service;

    void map(u32 at, u32 size, std::uint8_t fill = 0) { blocks.push_back({at, std::vector<std::uint8_t>(size, fill)}); }
    Block& block(u32 at) {
        for (Block& b : blocks)
            if (b.at == at) return b;
        throw std::logic_error("no block");
    }
    velora::fuzz::QuietLibraryLog quiet_log;

    Run() {
        quiet_log.map(memory);
        map(0x85DE80, 0x60);
        map(kHeap, kHeapSize);
        map(kObjects, kObjectsSize, kFill);
        map(kTib, 64);
        map(0x735700, 0x304);
        map(0x95AD00, 0x200, kFill);
        map(0x7D6880, 0x80);
        map(0x7D6900, 0x1400);
        map(0x7DBD00, 0x1000, kFill);
        map(0x659900, 0x180);
        map(0x988D00, 0x300);
        map(0x98A600, 0x600);
        map(0x65B510, 0x20);
        map(0x5961F0, 0x20);
        map(0x627C40, 0x10);
        map(0x627FB0, 0x20);
        map(0x5EA9C0, 0x10);
        map(0x77C320, 0x20);
        for (Block& b : blocks) memory.map(b.at, b.bytes.data(), b.bytes.size());
        velora::fuzz::map_type_names(memory);
        memory.put32(kTib, 0xFFFFFFFF);
        memory.put32(0x627C48, 0x491900);
        memory.put32(0x627FB8, kDeleter);
        memory.put32(0x627FBC, kListRead);
        memory.put32(0x5EA9C4, kDeleter);
        memory.put32(0x5961FC, kSendThunk);
        memory.put32(0x596200, kRecvThunk);
        memory.put32(0x596204, kSwapThunk);
        memory.put32(0x85DE90, 0x525170);
        for (u32 i = 0; i < 9; ++i) memory.put16(0x77C32C + 2 * i, static_cast<std::uint16_t>(i & 1));
        quiet_log.point(memory);
        module.functions = functions();
        module.pops = pops();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            u32 result = 0;
            if (translated_crt_call(memory, crt_heap, c, result)) return result;
            switch (c.address) {
            case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
            case 0x45AC10: return kDecoder;
            case kDeleter:
            case 0x525170:
            case 0x580F62:  // the log's calls out (QuietLibraryLog)
            case 0x580265:
            case 0x5810D0:
            case 0x58165D:
            case 0x433270:
            case kReceive: return 0;
            case kState: return 2;
            case 0x43FA00: return 1;
            case 0x491990: return 7;
            case kSwapThunk: return ((c.args[0] & 0xFF) << 8) | ((c.args[0] >> 8) & 0xFF);
            case kSendThunk: return c.args[2];
            case kRecvThunk: {
                if (inbox.empty()) return 0xFFFFFFFF;
                const std::vector<std::uint8_t> d = inbox.back();
                inbox.pop_back();
                const u32 n = std::min<u32>(static_cast<u32>(d.size()), c.args[2]);
                for (u32 i = 0; i < n; ++i) memory.put8(c.args[1] + i, d[i]);
                memory.put16(c.args[4], 2);
                memory.put32(c.args[4] + 4, 0x0A000001 + (n & 3));
                return n;
            }
            default: throw std::runtime_error("unexpected callee");
            }
        };
        // The library's context: a ready client, this machine's connection
        // with one own address, the decoding client with a connection of
        // its own.
        memory.put32(0x98A6FC, kContext);
        memory.put32(kContext + 140, kClient);
        memory.put32(kContext + 8, kService);
        memory.put32(kClient + 44, kClient + 0x40);
        memory.put32(kClient + 0x40, kConnectionVtable);
        memory.put32(kConnectionVtable + 12, kReceive);
        memory.put32(kConnectionVtable + 16, kState);
        memory.put32(kService + 44, connection(0x01020304));
        memory.put32(kDecoder + 44, connection(0x05060708));
        memory.put32(memory.u32(kDecoder + 44) + 28, 0x1234);
    }
    u32 connection(u32 ip) {
        const u32 c = velora::fuzz::bump_block(next, kHeap + kHeapSize, 48);
        call(0x524810, c, {});
        memory.put32(c + 4, 1);
        const u32 data = velora::fuzz::bump_block(next, kHeap + kHeapSize, 16);
        memory.put32(data, 0x0A00000A);
        memory.put32(c + 8, data);
        memory.put32(c + 12, 1);
        memory.put32(c + 16, 1);
        memory.put32(c + 20, ip);
        return c;
    }
    u32 call(u32 address, u32 ecx, std::vector<u32> args, u32 esi = 0) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        registers.esi = esi;
        return translated_call_list(memory, service, module, address, registers, args);
    }
};

int reply(Run& r, const std::uint8_t* data, std::size_t size) {
    const std::size_t length = std::min(size, kMaxStream);
    const u32 bytes = velora::fuzz::bump_block(r.next, kHeap + kHeapSize, static_cast<u32>(length) + 16);
    for (std::size_t i = 0; i < length; ++i) r.memory.put8(bytes + static_cast<u32>(i), data[i]);
    try {
        r.call(0x523B00, kStream, {bytes, static_cast<u32>(8 * length), 1});
        // The list built as the runtime's array construction builds it.
        r.call(0x5272B0, kList, {});
        r.memory.put32(kList + 4, 0);
        for (u32 i = 0; i < 50; ++i) r.call(0x431C70, kList + 8 + 128 * i, {});
        r.memory.put32(kList, 0x627FB8);
    } catch (const std::exception&) {
        __builtin_trap();
    }
    r.memory.put32(kStream + 4, 2);
    r.memory.put32(kHandle, 2);
    r.memory.put32(kHandle + 4, kStream);
    r.memory.put32(kSender + 4, 0);
    r.memory.put32(kListGuard, 0xCAFEF00D);
    try {
        r.call(0x526340, kSender, {kHandle, kList});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    const u32 count = r.memory.u32(kList + 4);
    if (count > 50) __builtin_trap();
    if (r.memory.u32(kListGuard) != 0xCAFEF00D) __builtin_trap();
    if (r.memory.u32(kStream + 4) != 2) __builtin_trap();
    r.memory.put32(kHostCount, 0);
    const u32 table_end = kHosts + 25 * 144;
    r.memory.put32(table_end, 0xCAFEF00D);
    for (u32 i = 0; i < count; ++i) {
        try {
            r.call(0x433320, kList + 8 + 128 * i, {});
        } catch (const std::exception&) {
            __builtin_trap();
        }
        if (r.memory.u32(kHostCount) > 25) __builtin_trap();
    }
    if (r.memory.u32(table_end) != 0xCAFEF00D) __builtin_trap();
    return 0;
}

int probes(Run& r, const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (at < size && r.inbox.size() < kMaxDatagrams) {
        const std::size_t n = std::min<std::size_t>(data[at], size - at - 1);
        r.inbox.insert(r.inbox.begin(), std::vector<std::uint8_t>(data + at + 1, data + at + 1 + n));
        at += 1 + n;
    }
    constexpr u32 kSearch = 0x988F1C;
    r.memory.put32(kHostCount, 4);
    for (u32 i = 0; i < 4; ++i) {
        r.memory.put32(kHosts + 144 * i + 32, 0x0A000001 + i);
        r.memory.put8(kHosts + 144 * i + 136, 0);
    }
    const std::vector<std::uint8_t> before = r.block(0x7DBD00).bytes;
    r.memory.put32(kSearch + 4, 1);
    r.memory.put32(kSearch + 32, 2);
    const std::size_t frames = r.inbox.size();
    for (std::size_t i = 0; i < frames; ++i) {
        r.memory.put32(kSearch + 28, 0);
        r.memory.put32(kSearch + 24, 0);
        try {
            r.call(0x432D50, kSearch, {});
        } catch (const std::exception&) {
            __builtin_trap();
        }
        if (r.memory.u32(kSearch + 32) != 2) __builtin_trap();
    }
    const std::vector<std::uint8_t>& after = r.block(0x7DBD00).bytes;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const u32 a = 0x7DBD00 + static_cast<u32>(i);
        const bool mark = a >= kHosts && a < kHosts + 4 * 144 && (a - kHosts) % 144 == 136;
        if (before[i] != after[i] && !(mark && after[i] == 1)) __builtin_trap();
    }
    return 0;
}

int name_slot(Run& r, const std::uint8_t* data, std::size_t size, std::uint8_t parameter) {
    const std::size_t length = std::min<std::size_t>(size, 0x400);
    const u32 text = velora::fuzz::bump_block(r.next, kHeap + kHeapSize, static_cast<u32>(length) + 1);
    for (std::size_t i = 0; i < length; ++i) r.memory.put8(text + static_cast<u32>(i), data[i]);
    r.memory.put8(text + static_cast<u32>(length), 0);
    const bool second = (parameter & 1) != 0;
    const u32 slot = second ? 0x95ADA8 : 0x95AD98, buffer = second ? 0x95AE8C : 0x95AD5C;
    // Each slot's text holds 15 units and its terminator, as after an
    // earlier update.
    r.memory.put16(0x95AD5C + 30, 0);
    r.memory.put16(0x95AE8C + 30, 0);
    const std::vector<std::uint8_t> before = r.block(0x95AD00).bytes;
    u32 changed = 0;
    try {
        changed = r.call(0x430F00, 0, {text, parameter & 1u, (parameter >> 1) & 1u});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if (changed > 1) __builtin_trap();
    const std::vector<std::uint8_t>& after = r.block(0x95AD00).bytes;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const u32 a = 0x95AD00 + static_cast<u32>(i);
        const bool own = (a >= slot && a < slot + 12) || (a >= buffer && a < buffer + 32);
        if (!own && before[i] != after[i]) __builtin_trap();
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = data[0] % 3, parameter = data[1];
    Run r;
    if (mode == 0) return reply(r, data + 2, size - 2);
    if (mode == 1) return probes(r, data + 2, size - 2);
    return name_slot(r, data + 2, size - 2, parameter);
}
