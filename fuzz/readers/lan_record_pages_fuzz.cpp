// The record request's completions in the network set over a received
// page of records, and the sign-on's completion poll over a service-8
// reply. Input: the step (first byte: 0x4368D0, 0x436560, 0x436D40 or
// 0x4388A0), flags (the compare and attachment flags, the board), the slot
// count the record manager starts from (two bytes), the page's count word
// (four bytes), then the bytes the page's read leaves in its entries (names
// without a NUL, ids, values) or the reply's stream. The step ends its
// request, writes no record slot past those before the record manager's
// counters and no name past its 16 bytes, moves nothing outside the record
// manager's slots and counters, the record request and the attachment
// object, and gives back every reference it took; its work is bounded by
// the page's 16 entries.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kHeap = 0x0C000000, kHeapSize = 0x10000, kObjects = 0x0B000000,
              kObjectsSize = 0x400;
constexpr u32 kManager = 0x65F0C0, kManagerSize = 121664, kStatics = 0x98A500, kStaticsSize = 0x700;
constexpr u32 kService = kObjects, kContext = kObjects + 0x100, kContext8 = kObjects + 0x110,
              kHandle = kObjects + 0x120, kStream = kObjects + 0x140;
constexpr u32 kTib = 0x0EFB8000, kSlotPair = 0x400240, kPageVtable = 0x627D38;
constexpr u32 kSlotRoom = 81180 / 64, kMaxEntryBytes = 16 * 128;

const TranslatedPops* pops() {
    static const std::vector<TranslatedPops> table = network_pops_with({{kSlotPair, 8}});
    static const TranslatedPops* const indexed = velora::fuzz::registered_pops(table);
    return indexed;
}

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x60, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, 0);
    std::vector<std::uint8_t> manager = std::vector<std::uint8_t>(kManagerSize, 0x5A);
    std::vector<std::uint8_t> statics = std::vector<std::uint8_t>(kStaticsSize, 0);
    std::vector<std::uint8_t> lobby = std::vector<std::uint8_t>(0x80, 0);
    std::vector<std::uint8_t> tib = std::vector<std::uint8_t>(64, 0);
    std::vector<std::uint8_t> page_vtable = std::vector<std::uint8_t>(8, 0);
    std::vector<std::uint8_t> entries;  // what the page's read writes
    u32 count = 0;
    u32 next = kHeap + 16;
    u32 reads = 0;
    TranslatedModule module;
    PcCallService service;
    velora::fuzz::QuietLibraryLog quiet_log;

    Run() {
        quiet_log.map(memory);
        // The page's class (its read in slot 1), over the log's texts.
        const u32 slots[2] = {0x5235A0, kSlotPair};
        std::memcpy(page_vtable.data(), slots, 8);
        memory.map_const(kPageVtable, page_vtable.data(), page_vtable.size());
        memory.map_const(0x5EA4E4, page_vtable.data(), 4);  // the stream's class: its deleter
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kManager, manager.data(), manager.size());
        memory.map(kStatics, statics.data(), statics.size());
        memory.map(0x7D6880, lobby.data(), lobby.size());
        memory.map(kTib, tib.data(), tib.size());
        memory.put32(kTib, 0xFFFFFFFF);
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        velora::fuzz::map_type_names(memory);
        quiet_log.point(memory);
        memory.put32(0x98A6FC, kService);
        memory.put32(kService + 152, kContext);
        memory.put32(kService + 144, kContext8);
        module.functions = network_functions;
        module.pops = pops();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
            case 0x523580: return velora::fuzz::netlib_tag_check(memory, c.ecx, c.args[0]);
            case 0x5816BD:
            case 0x58165D:
            case 0x525170:
            case 0x580F62:
            case 0x580265:
            case 0x5810D0: return 0;
            case 0x5235A0: return 0;
            case kSlotPair: {
                // The page's read: its count word and entry bytes as they
                // came, the stream's reference given back.
                if (++reads > 1) throw std::runtime_error("a page read twice");
                memory.put32(c.args[1] + 4, memory.u32(c.args[1] + 4) - 1);
                memory.put32(c.ecx + 8, count);
                for (u32 i = 0; i < entries.size(); ++i) {
                    const u32 entry = i / 128, at = i % 128;
                    memory.put8(c.ecx + 16 + 232 * entry + 104 + at, entries[i]);
                }
                return 1;
            }
            default: throw std::runtime_error("unexpected callee " + std::to_string(c.address));
            }
        };
    }
    u32 call(u32 address, u32 ecx, std::vector<u32> args, u32 esi = 0) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        registers.esi = esi;
        return translated_call_list(memory, service, module, address, registers, args);
    }
    // A typed reply of status 0, kind 1 and value 1.
    void written_reply() {
        call(0x523A50, kStream, {0, 1});
        const u32 word = velora::fuzz::bump_block(next, kHeap + kHeapSize, 4);
        for (const auto& [tag, value, bits] : {std::tuple<u32, u32, u32>{8, 0, 32}, {3, 1, 8}, {8, 1, 32}}) {
            call(0x523CD0, kStream, {tag});
            memory.put32(word, value);
            call(0x5236E0, kStream, {word, bits});
        }
        memory.put32(kStream + 28, 1);
        memory.put32(kStream + 4, 1);
        memory.put32(kHandle, 2);
        memory.put32(kHandle + 4, kStream);
    }
    // A stream of the given bytes, typed, held by the handle alone.
    void reply(const std::vector<std::uint8_t>& bytes) {
        const u32 data = velora::fuzz::bump_block(next, kHeap + kHeapSize, static_cast<u32>(bytes.size()) + 4);
        if (!bytes.empty()) std::memcpy(memory.at(data, bytes.size(), true), bytes.data(), bytes.size());
        call(0x523B00, kStream, {data, static_cast<u32>(8 * bytes.size()), 1});
        memory.put32(kStream + 4, 1);
        memory.put32(kHandle, 2);
        memory.put32(kHandle + 4, kStream);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    const std::uint8_t step = data[0] % 4, flags = data[1];
    const u32 start = (u32{data[2]} | u32{data[3]} << 8) % (kSlotRoom + 8);
    u32 count;
    std::memcpy(&count, data + 4, 4);
    const std::vector<std::uint8_t> rest(data + 8, data + std::min<std::size_t>(size, 8 + kMaxEntryBytes));
    Run r;
    constexpr u32 kRequest = 0x98A708;
    try {
        r.memory.put32(kRequest + 4, 1);
        r.memory.put32(kRequest + 20, 2);
        r.memory.put32(kRequest + 868, (flags & 4) != 0 ? 40 : 5);
        r.memory.put8(kRequest + 918, (flags & 1) != 0 ? 1 : 0);
        r.memory.put8(kManager + 81204, (flags & 2) != 0 ? 1 : 0);
        r.memory.put32(kManager + 81180, start);
        r.memory.put32(kManager + 81188, 0);
        r.memory.put32(kManager + 121632, 0);
        if (step == 3) {
            r.reply(rest.empty() ? std::vector<std::uint8_t>{0} : rest);
        } else {
            r.count = count;
            r.entries = rest;
            // A reply of status 0 and kind 1 whose value hands the page on,
            // written with the set's own stream routines.
            r.written_reply();
        }
    } catch (const std::exception&) {
        __builtin_trap();
    }
    const std::vector<std::uint8_t> manager_before = r.manager, objects_before = r.objects;
    const u32 fields[3] = {36, 40, 44};
    try {
        if (step == 3) {
            r.call(0x4388A0, 0, {0}, kHandle);
        } else {
            r.memory.put32(kRequest + fields[step], kHandle);
            const u32 routine = step == 0 ? 0x4368D0 : step == 1 ? 0x436560 : 0x436D40;
            r.call(routine, 0, {kRequest});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        __builtin_trap();
    }
    if (step != 3) {
        // Ended: idle, or told to submit by the record waiting in the manager.
        const u32 state = r.memory.u32(kRequest + 20);
        if (r.memory.u32(kRequest + fields[step]) != 0 || (state != 9 && state != 7)) __builtin_trap();
        const u32 after = r.memory.u32(kManager + 81180);
        if (start <= kSlotRoom && after > kSlotRoom) __builtin_trap();
        if (after < start || after - start > 16) __builtin_trap();
        // Slots from the start to the new count hold NUL-terminated names;
        // past them, and past the room, nothing moved but the counters and
        // the queue.
        for (u32 s = start; s < after; ++s) {
            bool ended = false;
            for (u32 i = 0; i < 16 && !ended; ++i) ended = r.memory.u8(kManager + 64 * s + 4 + i) == 0;
            if (!ended) __builtin_trap();
        }
        const u32 first = std::min(start, kSlotRoom);
        for (u32 i = 0; i < 15 * 64; ++i) {
            const u32 slot = i / 64;
            if (slot >= first && slot < after) continue;
            if ((i % 64) >= 20 && (i % 64) < 24) continue;  // slot 0's value 1 on an empty page
            if (r.manager[i] != manager_before[i]) __builtin_trap();
        }
        // Past the first fifteen slots the same bounds as whole ranges: the
        // new slots (below the counters at 81180), the counters and the
        // queue, and everything from 121332 on.
        const auto moved = [&](u32 from, u32 to) {
            return from < to && std::memcmp(r.manager.data() + from, manager_before.data() + from, to - from) != 0;
        };
        const u32 slots_from = std::max<u32>(15 * 64, 64 * first), slots_to = std::min<u32>(64 * after, 81180);
        if (slots_from < slots_to ? moved(15 * 64, slots_from) || moved(slots_to, 81180) : moved(15 * 64, 81180))
            __builtin_trap();
        if (moved(81224, 121332)) __builtin_trap();
    } else if (r.memory.u32(kHandle) != 0) {
        __builtin_trap();
    }
    // The stream's reference went back with the handle's release.
    if (r.memory.u32(kStream + 4) != 0 && r.memory.u32(kStream + 4) != 1) __builtin_trap();
    for (u32 i = 0; i < kObjectsSize; ++i) {
        const u32 a = kObjects + i;
        if (a >= kContext && a < kContext + 16) continue;     // the result codes
        if (a >= kContext8 && a < kContext8 + 16) continue;
        if (a >= kHandle && a < kHandle + 8) continue;
        if (a >= kStream && a < kStream + 40) continue;
        if (r.objects[i] != objects_before[i]) __builtin_trap();
    }
    return 0;
}
