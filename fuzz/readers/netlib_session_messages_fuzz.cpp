// Bytes of arbitrary content read by the network set's session message
// readers (the header's, the session record's and the session offer's) at
// claimed sizes and offsets about every edge of the bytes and the message,
// and a size and an offset the bytes' first two pick. The bytes
// lie at the very end of their mapping, so a read past them faults. On
// success the end offset is the offset plus the message's length and within
// the claimed size; on failure it is 0 (the header) or the offset; the
// objects read into keep their neighbours' bytes.
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kObjects = 0x0B000000, kObjectsSize = 0x400, kWire = 0x0E000000;
constexpr u32 kRecordVtable = 0x60C1F4, kOfferVtable = 0x60D658, kBaseVtable = 0x60BBF0;
constexpr u32 kObject = kObjects + 0x40, kEnd = kObjects + 0x10, kCanary = 0x40;
constexpr std::uint8_t kFill = 0xA5;
constexpr std::size_t kLongest = 600;

struct Reader {
    u32 address, bytes, length, vtable;
    bool header;
};
constexpr Reader kReaders[] = {
    {0x56F720, 0x0C, 6, kBaseVtable, true},
    {0x570760, 0x28, 30, kRecordVtable, false},
    {0x570940, 0xE1, 209, kOfferVtable, false},
};

struct SessionRun {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x80, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, 0);
    std::vector<std::uint8_t> vtable = std::vector<std::uint8_t>(8, 0);
    std::vector<std::uint8_t> wire;
    TranslatedModule module;
    PcCallService service;

    explicit SessionRun(const std::uint8_t* data, std::size_t size) : wire(data, data + size) {
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kRecordVtable, vtable.data(), vtable.size());
        memory.put32(kRecordVtable, 0x570600);
        memory.put32(kRecordVtable + 4, 0x570760);
        if (!wire.empty()) memory.map(kWire, wire.data(), wire.size());
        module.functions = network_functions;
        module.pops = network_pops_table();
        // Every callee of the readers is in the set.
        service = [](const PcRaceCall&) -> u32 { throw std::runtime_error("unexpected callee"); };
    }

    void read(const Reader& r, u32 size, u32 offset) {
        std::memset(objects.data(), kFill, objects.size());
        memory.put32(kObject, r.vtable);
        if (r.vtable == kOfferVtable) memory.put32(kObject + 0x0C, kRecordVtable);
        memory.put32(kEnd, 0x5555);
        const u32 buffer = wire.empty() ? 0x0E000000u : kWire;
        const u32 al =
            velora::fuzz::network_call(memory, service, module, r.address, kObject, {buffer, size, offset, kEnd}) &
            0xFF;
        const u32 end = memory.u32(kEnd);
        if (al == 1) {
            if (end != offset + r.length || end > size) __builtin_trap();
        } else if (end != (r.header ? 0 : offset)) {
            __builtin_trap();
        }
        // Nothing outside the object's own bytes.
        for (u32 i = 0x20; i < 0x40; ++i)
            if (objects[i] != kFill) __builtin_trap();
        for (u32 i = 0x40 + r.bytes; i < 0x40 + r.bytes + kCanary; ++i)
            if (objects[i] != kFill) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kLongest) return 0;
    SessionRun run(data, size);
    const u32 n = static_cast<u32>(size);
    // The claimed sizes the whole bytes, one short and one the bytes pick;
    // at each, the offsets where the message starts the bytes, ends just
    // short of, at or just past the claim, starts at or past the claim, and
    // one the bytes pick: every edge a reader's bound checks meet, at a few
    // dozen reads an input rather than the whole grid's thousands.
    const u32 picked_size = n == 0 ? 0 : data[0] % (n + 1);
    const u32 picked_offset = size < 2 ? 0 : data[1];
    try {
        for (const Reader& r : kReaders) {
            u32 claims[3] = {n, n == 0 ? 0 : n - 1, picked_size};
            for (std::size_t ci = 0; ci < 3; ++ci) {
                const u32 claimed = claims[ci];
                if ((ci == 1 && n == 0) || (ci == 2 && (picked_size == n || picked_size + 1 == n))) continue;
                const u32 fit = claimed >= r.length ? claimed - r.length : 0;
                u32 offsets[8] = {0, 1, fit == 0 ? 0 : fit - 1, fit, fit + 1, claimed, claimed + 1,
                                  picked_offset % (claimed + 2)};
                for (std::size_t i = 0; i < 8; ++i) {
                    bool seen = false;
                    for (std::size_t j = 0; j < i; ++j) seen = seen || offsets[j] == offsets[i];
                    if (!seen && offsets[i] <= claimed + 1) run.read(r, claimed, offsets[i]);
                }
            }
        }
    } catch (const std::exception&) {
        __builtin_trap();  // a read past the bytes or an unexpected callee
    }
    return 0;
}
