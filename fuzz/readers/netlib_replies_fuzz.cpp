// A received reply of the network library's services as a stream of the
// network set, read by one of its typed reply readers: the query client's
// and the dispatcher's, the record service's, service 10's and service 8's,
// the typed string reader and the session record's reader. Input: the
// reader (first byte), a parameter (the string's maximum, the dispatcher's
// message answers), then the stream's bytes. The reader answers 0 or 1, gives
// back every reference it took, writes nothing outside its object, its
// destination and the stream, stores no blob beyond its field, and its work
// is bounded by the stream.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kHeap = 0x0C000000, kHeapSize = 0x8000, kObjects = 0x0B000000;
constexpr u32 kImage = kObjects, kStream = kObjects + 0x100, kHandle = kObjects + 0x140, kTarget = kObjects + 0x150,
              kVtable = kObjects + 0x160, kSelf = kObjects + 0x180, kSelfSize = 40, kClient = kObjects + 0x1C0,
              kObjectsSize = 0x200;
constexpr u32 kTib = 0x0EFB8000, kGuard = 0x735A00, kKindTable = 0x52C1A0;
constexpr u32 kSlotBare = 0x400230, kSlotPair = 0x400240;
constexpr std::size_t kMaxImage = 0x100;
constexpr std::uint8_t kFill = 0xA5;
constexpr u32 kMaxMessages = 64;

const TranslatedPops* pops() {
    static const std::vector<TranslatedPops> table = network_pops_with({{kSlotBare, 0}, {kSlotPair, 8}});
    static const TranslatedPops* const indexed = velora::fuzz::registered_pops(table);
    return indexed;
}

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x60, 0);
    std::vector<std::uint8_t> zero = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> map_floats = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x4F};
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, kFill);
    std::vector<std::uint8_t> tib = std::vector<std::uint8_t>(64, 0), guard = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> kinds = std::vector<std::uint8_t>(16, 2);
    u32 next = kHeap + 16;
    u32 messages = 0, message_answers = 0;
    TranslatedModule module;
    PcCallService service;

    velora::fuzz::QuietLibraryLog quiet_log;

    Run() {
        quiet_log.map(memory);
        memory.map(kHooks, hooks.data(), hooks.size());
        // The record type registry (its word at 0x85DECC, past the hooks)
        // builds its map from the image's 0.0, load ceiling 1.0 and 2^32.
        memory.map_const(0x619A34, zero.data(), zero.size());
        memory.map_const(0x62806C, map_floats.data(), map_floats.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kTib, tib.data(), tib.size());
        memory.map(kGuard, guard.data(), guard.size());
        memory.put32(kTib, 0xFFFFFFFF);
        const std::uint8_t table[8] = {0, 1, 2, 1, 0, 2, 2, 0};
        std::memcpy(kinds.data() + 4, table, 8);
        memory.map(kKindTable, kinds.data(), kinds.size());
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        // The client the LAN start-up made: the set's own getter (0x45AC10)
        // answers it, as in a running game, instead of building one over
        // image texts this map does not hold.
        memory.put32(0x85DED0, kClient);
        velora::fuzz::map_type_names(memory);
        quiet_log.point(memory);
        module.functions = network_functions;
        module.pops = pops();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
            case 0x523580: return tag_check(c.ecx, c.args[0]);
            case 0x527310: return blob(c.ecx, c.args[0], c.args[1]);
            case 0x52A800:
                // The message reader owns its reference; it reads until the
                // parameter's answers run out.
                release(c.args[0]);
                if (++messages > kMaxMessages) throw std::runtime_error("unbounded message reads");
                return (message_answers >> (messages % 8)) & 1;
            case kSlotPair: release(c.args[1]); return 1;
            case 0x5240C0:
            case 0x524120:
            case 0x52F920:
            case 0x5272C0: return c.ecx;
            case 0x525140: memory.put32(c.ecx, 0x627FF8); return 0;
            case 0x5361C0:
            case 0x536140:
            case 0x536040:
            case 0x580F62:  // the log's calls out (QuietLibraryLog)
            case 0x580265:
            case 0x5810D0:
            case 0x525170: return 0;
            default: throw std::runtime_error("unexpected callee");
            }
        };
    }
    void release(u32 stream) { memory.put32(stream + 4, memory.u32(stream + 4) - 1); }
    bool take(u32 s, u32 n, u32& v) {
        const u32 pos = memory.u32(s + 28);
        if (pos + n > memory.u32(s + 24) || n > 32) {
            memory.put8(s + 32, 1);
            return false;
        }
        v = 0;
        for (u32 b = 0; b < n; ++b) v |= ((memory.u8(memory.u32(s + 8) + (pos + b) / 8) >> ((pos + b) % 8)) & 1u) << b;
        memory.put32(s + 28, pos + n);
        return true;
    }
    u32 tag_check(u32 s, u32 expected) {
        if (memory.u8(s + 33) != 1) return 1;
        u32 tag = 0;
        return take(s, 5, tag) && tag == expected ? 1 : 0;
    }
    // The blob reader as its module gives it: it stores what the length says.
    u32 blob(u32 s, u32 destination, u32 length_at) {
        u32 tag = 0, length = 0;
        if (memory.u8(s + 33) == 1 && (!take(s, 5, tag) || tag != 19 || !take(s, 5, tag) || tag != 8)) return 0;
        if (!take(s, 32, length)) return 0;
        memory.put32(length_at, length);
        for (u32 i = 0; i < length; ++i) {
            u32 b = 0;
            if (!take(s, 8, b)) return 0;
            memory.put8(destination + i, static_cast<std::uint8_t>(b));
        }
        return 1;
    }
    u32 call(u32 address, u32 ecx, std::vector<u32> args) {
        return velora::fuzz::network_call(memory, service, module, address, ecx, args);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t reader = data[0] % 7, parameter = data[1];
    const std::size_t length = std::min(size - 2, kMaxImage);
    Run r;
    std::vector<std::uint8_t> image(data + 2, data + 2 + length);
    const u32 bytes = r.next;
    r.next += static_cast<u32>((length + 15) & ~std::size_t{15});
    for (std::size_t i = 0; i < length; ++i) r.memory.put8(bytes + static_cast<u32>(i), image[i]);
    // The session record and the client's words for the record's reader.
    u32 record = 0;
    try {
        r.call(0x523B00, kStream, {bytes, static_cast<u32>(8 * length), 1});
        r.memory.put32(kStream + 4, 2);  // the handle's and the reader's
        r.memory.put32(kHandle + 4, kStream);
        r.memory.put32(kVtable, kSlotBare);
        r.memory.put32(kVtable + 4, kSlotPair);
        r.memory.put32(kTarget, kVtable);
        std::memset(r.objects.data() + (kClient - kObjects), 0, 64);
        std::memset(r.objects.data() + (kSelf - kObjects), 0, kSelfSize);
        if (reader == 6) {
            record = r.call(0x5276B0, kSelf, {});
            if (record != kSelf) __builtin_trap();
        }
    } catch (const std::exception&) {
        __builtin_trap();
    }
    r.message_answers = parameter;
    const std::vector<std::uint8_t> before = r.objects;
    const u32 kDestination = kSelf;  // the string reader's destination
    const u32 maximum = parameter % (kSelfSize + 1);
    u32 answer = 0;
    try {
        switch (reader) {
        case 0: answer = r.call(0x52B0A0, kSelf, {kHandle, kTarget}); break;
        case 1: answer = r.call(0x52AA30, kSelf, {kHandle}); break;
        case 2: answer = r.call(0x52B9F0, kStream, {kDestination, maximum}); break;
        case 3: answer = r.call(0x52B850, kSelf, {kHandle, parameter & 1 ? kTarget : 0}); break;
        case 4: answer = r.call(0x52C030, kSelf, {kHandle, parameter & 1 ? kTarget : 0}); break;
        case 5: answer = r.call(0x52E380, kSelf, {kHandle, parameter & 1 ? kTarget : 0}); break;
        default: answer = r.call(0x5278C0, kSelf, {kStream}); break;
        }
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if ((answer & 0xFF) > 1) __builtin_trap();
    // Every reference taken went back; the record's reader owned one of the
    // two and gave it up.
    const u32 refs = r.memory.u32(kStream + 4);
    if (refs != (reader == 6 ? 1u : 2u)) __builtin_trap();
    // Outside the reader's object (its first words: status, a message count
    // at +16, the record's 36 bytes, the string's maximum) nothing moved.
    const u32 written = reader == 6 ? 36 : reader == 2 ? std::max<u32>(maximum, 1) : 20;
    for (u32 i = 0; i < kObjectsSize; ++i) {
        const u32 a = kObjects + i;
        if (a >= kSelf && a < kSelf + written) continue;
        if (a >= kStream && a < kStream + 36) continue;
        if (r.objects[i] != before[i]) __builtin_trap();
    }
    if (r.memory.u32(kStream + 28) > r.memory.u32(kStream + 24)) __builtin_trap();
    return 0;
}
