// A reply of arbitrary bytes read by the network set's result list reader
// and by its record inbox. Input: a flags byte (bit 0: the inbox, else the
// list; bits 1 to 3: the number of results announced to the list), then the
// reply's bytes, whose first bit is the stream's typed flag. The registry's
// register slot, the factories and the records' own readers stand in with
// their contracts: a factory's record counts 0 and carries its number; a
// record reads two typed words as its id and a typed flag bit. The work is
// bounded; nothing is written past a result record's buffer (a canary after
// each); every reference taken is released: the stream is gone in the end,
// every record is held once by the list or inbox or destroyed, and the
// inbox never holds two records of one nonzero id.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <set>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kHeap = 0x0C000000, kHeapSize = 0x40000, kObjects = 0x0B000000;
constexpr u32 kImage = 0x5EA000, kImageSize = 0x3000;
constexpr u32 kImageBytes = kObjects, kStream = kObjects + 0x400, kList = kObjects + 0x440,
              kInbox = kObjects + 0x460, kServices = kObjects + 0x480, kRecordVtable = kObjects + 0x4A0,
              kObjectsSize = 0x500;
// The stand-ins' slots, at addresses no game routine has.
constexpr u32 kDeleter = 0x400210, kRegister = 0x400240, kCreate = 0x400230, kRead = 0x400220;
constexpr u32 kCanary = 16, kMaxBuffer = 0x800, kMaxReads = 16;
constexpr std::uint8_t kFill = 0xA5;

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x80, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, 0);
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(kImageSize, 0);
    std::vector<std::uint8_t> load_floor = std::vector<std::uint8_t>(4, 0), load_ceiling = std::vector<std::uint8_t>(8, 0);
    u32 next = kHeap + 16;
    std::set<u32> destroyed, records, buffers;
    std::vector<std::pair<u32, u32>> canaries;  // buffer end, record
    TranslatedModule module;
    PcCallService service;

    velora::fuzz::QuietLibraryLog quiet_log;

    Run() {
        quiet_log.map(memory);
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kImage, image.data(), image.size());
        memory.map(0x619A34, load_floor.data(), load_floor.size());
        memory.map(0x62806C, load_ceiling.data(), load_ceiling.size());
        memory.put32(0x62806C, 0x3F800000);  // 1.0f
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        memory.put32(0x5EA4E4, kDeleter);  // the stream's slot 0
        memory.put32(0x5EBB60, kDeleter);  // the result record's
        memory.put32(0x5EC36C, kDeleter);  // the registry's, then its register slot
        memory.put32(0x5EC370, kRegister);
        for (u32 n = 0; n < 29; ++n) memory.put32(0x5EB7E8 + 12 * n + 4, kCreate);
        memory.put32(kRecordVtable, kDeleter);
        memory.put32(kRecordVtable + 4, kRead);
        // The set's lines, then the stand-ins' (the set's line answering
        // an address both hold), in address order and registered, made once.
        static const std::vector<TranslatedPops> pops = [] {
            std::vector<TranslatedPops> t;
            for (const TranslatedPops* p = network_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
            t.insert(t.end(), {{kDeleter, 4}, {kRead, 4}, {kRegister, 8}, {kCreate, 0}});
            std::stable_sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
            t.push_back({0, 0});
            return t;
        }();
        static const TranslatedPops* const indexed = velora::fuzz::registered_pops(pops);
        quiet_log.point(memory);
        module.functions = network_functions;
        module.pops = indexed;
        service = [this](const PcRaceCall& c) -> u32 { return answer(c); };
    }

    u32 answer(const PcRaceCall& c) {
        switch (c.address) {
        case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
        case 0x523580: return tag_check(c.ecx, c.args[0]);
        case 0x52B9F0: return typed_text(c.ecx, c.args[0], c.args[1]);
        case 0x52C1B0: return result_record(c.ecx, c.args[0]);
        case 0x437A00: release_run(c.args[0], c.args[1]); return 0;
        case 0x438C60: return kServices;
        case 0x525140: memory.put32(c.ecx, 0x627FF8); return 0;
        case 0x580F62:  // the log's calls out (QuietLibraryLog)
        case 0x580265:
        case 0x5810D0:
        case 0x525170: return 0;
        case kDeleter:
            if (!destroyed.insert(c.ecx).second) __builtin_trap();  // destroyed twice
            return 0;
        case kRegister: enter(c.ecx + 4, c.args[0], c.args[1]); return 0;
        case kCreate: return create(c.ecx);
        case kRead: return record_read(c.ecx, c.args[0]);
        default: throw std::runtime_error("unexpected callee");
        }
    }
    bool take(u32 s, u32 n, std::uint64_t& v) {
        const u32 pos = memory.u32(s + 28);
        if (memory.u32(s + 24) < pos + n || n > 64) {
            memory.put8(s + 32, 1);
            return false;
        }
        v = 0;
        for (u32 b = 0; b < n; ++b)
            v |= std::uint64_t{(memory.u8(memory.u32(s + 8) + (pos + b) / 8) >> ((pos + b) % 8)) & 1u} << b;
        memory.put32(s + 28, pos + n);
        return true;
    }
    bool typed(u32 s, u32 tag) {
        std::uint64_t v = 0;
        return memory.u8(s + 33) != 1 || (take(s, 5, v) && v == tag);
    }
    u32 tag_check(u32 s, u32 expected) { return typed(s, expected) ? 1 : 0; }
    u32 typed_text(u32 s, u32 destination, u32 room) {
        if (!typed(s, 16)) return 0;
        for (u32 i = 0; i < room; ++i) {
            std::uint64_t v = 0;
            if (!take(s, 8, v)) return 0;
            memory.put8(destination + i, static_cast<std::uint8_t>(v));
            if (v == 0) break;
        }
        return 1;
    }
    void release(u32 o) {
        const u32 refs = memory.u32(o + 4);
        if (refs == 0) __builtin_trap();  // released more often than taken
        memory.put32(o + 4, refs - 1);
        if (refs == 1 && !destroyed.insert(o).second) __builtin_trap();
    }
    void release_run(u32 first, u32 n) {
        for (u32 i = 0; i < n; ++i) {
            const u32 o = memory.u32(first + 4 * i);
            if (o == 0) continue;
            const bool last = memory.u32(o + 4) == 1;
            release(o);
            if (last) memory.put32(first + 4 * i, 0);
        }
    }
    // A result record: the base part, the size, a buffer of that many bytes
    // with a canary after it (a large size is refused as the allocator
    // would).
    u32 result_record(u32 r, u32 size) {
        memory.put32(r, 0x5EBB60);
        for (u32 o = 4; o < 168; o += 4) memory.put32(r + o, 0);
        memory.put32(r + 24, 2);
        memory.put32(r + 28, 2);
        memory.put32(r + 168, size);
        memory.put32(r + 176, 0);
        records.insert(r);
        if (size != 0 && size <= kMaxBuffer) {
            const u32 b = velora::fuzz::bump_block(next, kHeap + kHeapSize, size + kCanary);
            if (b != 0) {
                for (u32 i = 0; i < kCanary; ++i) memory.put8(b + size + i, kFill);
                canaries.push_back({b + size, r});
                memory.put32(r + 176, b);
                memory.put8(r + 180, 1);
            }
        }
        return r;
    }
    void enter(u32 map, u32 key, u32 factory) {
        u32 h = 0;
        for (int i = 0; i < 4; ++i) h = h * 31 + ((key >> (8 * i)) & 0xFF);
        const u32 head = memory.u32(map + 16) + 4 * (h & (memory.u32(map + 4) - 1));
        for (u32 n = memory.u32(head); n != 0; n = memory.u32(n + 8))
            if (memory.u32(n + 4) == key) {
                memory.put32(n, factory);
                return;
            }
        const u32 node = velora::fuzz::bump_block(next, kHeap + kHeapSize, 12);
        if (node == 0) return;
        memory.put32(node, factory);
        memory.put32(node + 4, key);
        memory.put32(node + 8, memory.u32(head));
        memory.put32(head, node);
        memory.put32(map, memory.u32(map) + 1);
    }
    u32 create(u32 factory) {
        const u32 r = velora::fuzz::bump_block(next, kHeap + kHeapSize, 32);
        if (r == 0) return 0;
        memory.put32(r, kRecordVtable);
        memory.put8(r + 8, static_cast<std::uint8_t>((memory.u32(factory) - 0x5EB7E8) / 12 + 1));
        records.insert(r);
        return r;
    }
    u32 record_read(u32 r, u32 s) {
        bool ok = true;
        for (u32 o : {24u, 28u}) {
            std::uint64_t v = 0;
            ok = ok && typed(s, 8) && take(s, 32, v);
            if (ok) memory.put32(r + o, static_cast<u32>(v));
        }
        std::uint64_t flag = 0;
        ok = ok && typed(s, 1) && take(s, 1, flag);
        release(s);
        return ok ? 1 : 0;
    }
    u32 call(u32 address, u32 ecx, std::vector<u32> args) {
        return velora::fuzz::network_call(memory, service, module, address, ecx, args);
    }
    std::vector<u32> held(u32 array) const {
        std::vector<u32> e;
        for (u32 i = 0; i < memory.u32(array + 8); ++i) e.push_back(memory.u32(memory.u32(array) + 4 * i));
        return e;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 0x300) return 0;
    const bool inbox = (data[0] & 1) != 0;
    const u32 announced = (data[0] >> 1) & 7;
    const u32 length = static_cast<u32>(size - 1);
    Run r;
    std::memcpy(r.objects.data(), data + 1, length);
    u32 array = 0;
    try {
        r.call(0x523B00, kStream, {kImageBytes, 8 * length, 1});
        r.memory.put32(kStream + 4, 1);  // the fuzzer's own reference
        if (inbox) {
            array = kInbox + 8;
            r.call(0x52A2E0, kInbox, {0});
            for (u32 reads = 0; reads < kMaxReads && r.memory.u32(kStream + 28) < r.memory.u32(kStream + 24); ++reads) {
                const u32 before = r.memory.u32(kStream + 28);
                r.memory.put32(kStream + 4, r.memory.u32(kStream + 4) + 1);
                const u32 al = r.call(0x52A800, kInbox, {kStream}) & 0xFF;
                if (al > 1) __builtin_trap();
                if (r.memory.u32(kStream + 28) == before) break;  // nothing consumed: the reply is spent
            }
        } else {
            array = kList + 4;
            r.memory.put32(kStream + 4, 2);
            const u32 al = r.call(0x52BA40, kList, {announced, kStream}) & 0xFF;
            if (al > 1 || (al == 1 && r.memory.u32(kList + 12) != announced)) __builtin_trap();
        }
        if (r.memory.u32(kStream + 4) != 1) __builtin_trap();  // the readers gave back what they took
        r.release(kStream);
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if (r.destroyed.count(kStream) == 0) __builtin_trap();
    for (const auto& [end, record] : r.canaries)
        for (u32 i = 0; i < kCanary; ++i)
            if (r.memory.u8(end + i) != kFill) __builtin_trap();
    const std::vector<u32> held = r.held(array);
    if (r.memory.u32(array + 8) > r.memory.u32(array + 4)) __builtin_trap();
    std::set<std::uint64_t> ids;
    for (u32 rec : held) {
        if (r.memory.u32(rec + 4) != 1 || r.destroyed.count(rec) != 0) __builtin_trap();
        const std::uint64_t id = std::uint64_t{r.memory.u32(rec + 28)} << 32 | r.memory.u32(rec + 24);
        if (inbox && id != 0 && !ids.insert(id).second) __builtin_trap();
        if (!inbox && r.memory.u32(rec + 168) > 0 && r.memory.u32(rec + 176) == 0) __builtin_trap();
    }
    // Every other record made was destroyed.
    for (u32 rec : r.records)
        if (std::find(held.begin(), held.end(), rec) == held.end() && r.destroyed.count(rec) == 0) __builtin_trap();
    return 0;
}
