// The lobby client's typed reply reader and its message pump in the network
// set. Input: a mode byte (0: a reply read with a target, 1: without one,
// 2: a pump), a parameter byte, then the reply stream's bytes or the kinds
// of the waiting messages (one a byte). The reader answers 0 or 1, gives
// back every reference it took and writes nothing but the sender's status
// and the stream's read state; the pump takes at most 256 messages, hands
// each of kind 1 to the submitter, holds no reference after it ends and
// writes nothing outside its frame.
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
constexpr u32 kStream = kObjects, kHandle = kObjects + 0x40, kSender = kObjects + 0x50, kTarget = kObjects + 0x60,
              kVtable = kObjects + 0x70, kClient = kObjects + 0x100, kConnection = kObjects + 0x140,
              kSubmitter = kObjects + 0x150, kDispatcher = kObjects + 0x160, kMessages = kObjects + 0x200;
constexpr u32 kObjectsSize = 0x200 + 16 * 300;
constexpr u32 kTib = 0x0EFB8000;
constexpr u32 kReceive = 0x400210, kIntake = 0x400220, kState = 0x400230, kRead = 0x400240;
constexpr std::size_t kMaxImage = 0x100, kMaxMessages = 300;
constexpr std::uint8_t kFill = 0xA5;

const TranslatedPops* pops() {
    static const std::vector<TranslatedPops> table = network_pops_with({{kReceive, 4}, {kIntake, 4}, {kState, 0}, {kRead, 8}});
    static const TranslatedPops* const indexed = velora::fuzz::registered_pops(table);
    return indexed;
}

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x60, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, kFill);
    std::vector<std::uint8_t> tib = std::vector<std::uint8_t>(64, 0);
    u32 next = kHeap + 16;
    u32 waiting = 0, handed = 0, receives = 0, intake = 0, state = 2, read_answer = 1;
    TranslatedModule module;
    PcCallService service;

    velora::fuzz::QuietLibraryLog quiet_log;

    Run() {
        quiet_log.map(memory);
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kTib, tib.data(), tib.size());
        memory.put32(kTib, 0xFFFFFFFF);
        velora::fuzz::map_type_names(memory);
        quiet_log.point(memory);
        module.functions = network_functions;
        module.pops = pops();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
            case kReceive: {
                ++receives;
                if (handed == waiting) return 0;
                const u32 m = kMessages + 16 * handed++;
                const u32 old = memory.u32(c.args[0]);
                if (old != 0) release(old);
                memory.put32(c.args[0], m);
                memory.put32(m + 4, memory.u32(m + 4) + 1);
                return 1;
            }
            case kIntake:
                ++intake;
                release(c.args[0]);
                return 0;
            case kState: return state;
            case kRead: release(c.args[1]); return read_answer;
            case 0x580F62:  // the log's calls out (QuietLibraryLog)
            case 0x580265:
            case 0x5810D0:
            case 0x525170: return 0;
            default: throw std::runtime_error("unexpected callee");
            }
        };
    }
    // The objects here are never the last holder's: a count that reaches 0
    // is a reference given back twice.
    void release(u32 object) {
        const u32 refs = memory.u32(object + 4);
        if (refs <= 1) throw std::runtime_error("a reference given back twice");
        memory.put32(object + 4, refs - 1);
    }
    u32 call(u32 address, u32 ecx, std::vector<u32> args) {
        return velora::fuzz::network_call(memory, service, module, address, ecx, args);
    }
};

bool unchanged(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after, u32 from, u32 to) {
    for (u32 i = 0; i < before.size(); ++i) {
        const u32 a = kObjects + i;
        if (a >= from && a < to) continue;
        if (before[i] != after[i]) return false;
    }
    return true;
}

int reply(Run& r, const std::uint8_t* data, std::size_t size, bool with_target, std::uint8_t parameter) {
    const std::size_t length = std::min(size, kMaxImage);
    const u32 bytes = r.next;
    r.next += static_cast<u32>((length + 15) & ~std::size_t{15});
    for (std::size_t i = 0; i < length; ++i) r.memory.put8(bytes + static_cast<u32>(i), data[i]);
    try {
        r.call(0x523B00, kStream, {bytes, static_cast<u32>(8 * length), 1});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    // The handle's reference and one the test keeps, so a reference given
    // back twice shows.
    r.memory.put32(kStream + 4, 2);
    r.memory.put32(kHandle, 2);
    r.memory.put32(kHandle + 4, kStream);
    r.memory.put32(kSender, 0);
    r.memory.put32(kSender + 4, 0x5A5A5A5A);
    r.memory.put32(kVtable + 4, kRead);
    r.memory.put32(kTarget, kVtable);
    r.read_answer = parameter & 1;
    const std::vector<std::uint8_t> before = r.objects;
    u32 answer = 0;
    try {
        answer = r.call(0x526340, kSender, {kHandle, with_target ? kTarget : 0});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if ((answer & 0xFF) > 1) __builtin_trap();
    if (r.memory.u32(kStream + 4) != 2) __builtin_trap();
    if (r.memory.u32(kStream + 28) > r.memory.u32(kStream + 24)) __builtin_trap();
    // A read reply with a status other than 0 is never a success.
    if ((answer & 0xFF) == 1 && r.memory.u32(kSender + 4) != 0) __builtin_trap();
    // Only the sender's status and the stream's read state may move.
    std::vector<std::uint8_t> expected = before;
    std::memcpy(expected.data() + (kSender - kObjects) + 4, r.objects.data() + (kSender - kObjects) + 4, 4);
    if (!unchanged(expected, r.objects, kStream, kStream + 36)) __builtin_trap();
    return 0;
}

int pump(Run& r, const std::uint8_t* data, std::size_t size, std::uint8_t parameter) {
    const std::size_t count = std::min(size, kMaxMessages);
    u32 kind_one = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const u32 m = kMessages + 16 * static_cast<u32>(i);
        r.memory.put32(m, 0);
        r.memory.put32(m + 4, 1);  // the connection's own reference
        r.memory.put32(m + 8, data[i] & 7);
        r.memory.put32(m + 12, 0);  // no payload: the dispatcher reads nothing
        if ((data[i] & 7) == 1 && i < 256) ++kind_one;
    }
    r.waiting = static_cast<u32>(count);
    r.state = (parameter >> 1) & 3;
    const u32 receive_vtable = kConnection + 4;  // the connection's vtable inside its own record
    std::memset(r.objects.data() + (kClient - kObjects), 0, 0x80);
    r.memory.put32(kClient + 4, kSubmitter);
    r.memory.put32(kClient + 12, kDispatcher);
    r.memory.put32(kClient + 16, parameter & 1);
    r.memory.put32(kClient + 44, kConnection);
    r.memory.put32(kConnection, receive_vtable - 12);
    r.memory.put32(receive_vtable, kReceive);
    r.memory.put32(receive_vtable + 4, kState);
    r.memory.put32(kSubmitter, kSubmitter);  // its own vtable: slot 1 is the word after it
    r.memory.put32(kSubmitter + 4, kIntake);
    const std::vector<std::uint8_t> before = r.objects;
    u32 answer = 0;
    try {
        answer = r.call(0x526D10, kClient, {});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if (answer != r.state) __builtin_trap();
    if (r.handed > 256 || r.receives > 257) __builtin_trap();
    if (r.intake != kind_one) __builtin_trap();
    for (std::size_t i = 0; i < count; ++i)
        if (r.memory.u32(kMessages + 16 * static_cast<u32>(i) + 4) != 1) __builtin_trap();
    if (!unchanged(before, r.objects, 0, 0)) __builtin_trap();
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = data[0] % 3, parameter = data[1];
    Run r;
    if (mode == 2) return pump(r, data + 2, size - 2, parameter);
    return reply(r, data + 2, size - 2, mode == 0, parameter);
}
