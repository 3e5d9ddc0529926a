// The LAN query object over a dispatcher queue from the input: the message
// poll in dispatch or check mode, the query machine's intake of a finished
// fetch, or its step over a finished list reply whose records come from the
// input. Input: the mode (first byte), the message count or the record
// count, then per message its kind, its sender words, its name bytes (no NUL
// on purpose) and its session id. Whatever the bytes: no fault, the work
// bounded, every name field terminated inside its entry, at most 100 list
// records, the box texts inside their buffers, and nothing written outside
// the object, its list and the buffers the routines own.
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

constexpr u32 kQuery = 0x988F40, kQueryBytes = 5864, kNetContext = 0x98A6FC;
constexpr u32 kLobby = 0x988D00, kLobbySize = 0x2000;
constexpr u32 kHooks = 0x85DE80, kHeap = 0x0C000000, kHeapSize = 0x10000, kObjects = 0x0B000000, kObjectsSize = 0x400;
constexpr u32 kCtx = kObjects, kClient = kObjects + 0x100, kDispatcher = kObjects + 0x140, kChannel = kObjects + 0x180,
              kHandle = kObjects + 0x200, kQueryClient = kObjects + 0x220, kConnection = kObjects + 0x240,
              kConnectionVtable = kObjects + 0x260;
// The connection's receive (one argument) and state slots.
constexpr u32 kSlotReceive = 0x400210, kSlotState = 0x400230;
constexpr u32 kTib = 0x0EFB8000, kGuard = 0x735A00, kKindTable = 0x433FD8, kTexts = 0x0D000000;
constexpr u32 kNetText = 0x65D00C, kSlotPair = 0x400240, kLobbyHold = 0x5269B0;
constexpr u32 kMaxMessages = 40, kMaxRecords = 300, kMaxCalls = 200000;

const TranslatedPops* pops() {
    static const std::vector<TranslatedPops> table = [] {
        std::vector<TranslatedPops> t{{kSlotReceive, 4}, {kSlotState, 0}, {kSlotPair, 8}};
        bool hold = false;
        for (const TranslatedPops* p = network_pops_table(); p->x86 != 0; ++p) {
            t.push_back(*p);
            hold = hold || p->x86 == kLobbyHold;
        }
        for (const TranslatedPops* p = FrontendCalls; p->x86 != 0; ++p) t.push_back(*p);
        if (!hold) t.push_back({kLobbyHold, 4});
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    static const TranslatedPops* const indexed = velora::fuzz::registered_pops(table);
    return indexed;
}

struct Block {
    u32 at;
    std::vector<std::uint8_t> bytes;
};

struct Run {
    PcRaceMemory memory;
    std::vector<Block> blocks;
    std::vector<std::uint8_t> kinds = std::vector<std::uint8_t>(0x100, 0);
    std::vector<std::uint8_t> reply_vtable = std::vector<std::uint8_t>(8, 0);
    std::vector<std::uint8_t> message_vtable = {0xA0, 0x35, 0x52, 0x00};
    std::vector<std::uint8_t> stream_vtable = {0xA0, 0x35, 0x52, 0x00};
    u32 next = kHeap + 16;
    u32 calls = 0;
    const std::uint8_t* records = nullptr;
    std::size_t record_bytes = 0;
    u32 record_count = 0;
    TranslatedModule module;
    PcCallService service;

    std::vector<std::uint8_t>& map(u32 at, u32 size) {
        blocks.push_back({at, std::vector<std::uint8_t>(size, 0)});
        memory.map(at, blocks.back().bytes.data(), size);
        return blocks.back().bytes;
    }
    velora::fuzz::QuietLibraryLog quiet_log;

    Run() {
        quiet_log.map(memory);
        blocks.reserve(16);
        map(kHooks, 0x60);
        map(kHeap, kHeapSize);
        map(kObjects, kObjectsSize);
        map(kTib, 64);
        map(kGuard, 4);
        map(kLobby, kLobbySize);
        map(0x7D6880, 0x80);
        map(0x7DBD00, 0x1000);
        map(0x659900, 0x80);
        map(0x65D000, 0x1020);
        map(0x8360C0, 0x60);
        map(kTexts, 0x100);
        memory.put32(kTib, 0xFFFFFFFF);
        // Kinds 1 to 29: handlers 0 to 6 in turn, kind 29 the stop.
        for (u32 k = 1; k <= 29; ++k) kinds[k - 1] = static_cast<std::uint8_t>(k == 29 ? 5 : (k - 1) % 7);
        memory.map_const(kKindTable, kinds.data(), kinds.size());
        const u32 slots[2] = {0x5235A0, kSlotPair};
        std::memcpy(reply_vtable.data(), slots, 8);
        memory.map_const(0x5EB7CC, reply_vtable.data(), reply_vtable.size());
        // The messages' class: slot 0 the deleter the service answers.
        memory.map_const(0x60822C, message_vtable.data(), message_vtable.size());
        // The reply streams' class: the handle's release drops a stream's last
        // reference through its slot 0, the same deleter.
        memory.map_const(0x5EA4E4, stream_vtable.data(), stream_vtable.size());
        const char* texts[2] = {"%s asks", "%s declines"};
        for (u32 t = 0; t < 2; ++t)
            for (u32 i = 0; i <= std::strlen(texts[t]); ++i) memory.put8(kTexts + 0x40 * t + i, texts[t][i]);
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        // The library: a client with its dispatcher, no query client (a
        // builder then sends nothing), and a channel whose ten request slots
        // are all busy (a fetch then starts nothing).
        memory.put32(kNetContext, kCtx);
        memory.put32(kCtx + 140, kClient);
        memory.put32(kClient + 12, kDispatcher);
        memory.put32(kClient + 28, kQueryClient);
        memory.put32(kClient + 36, kObjects + 0x2E0);  // its lobby client, made already
        memory.put32(kClient + 44, kConnection);
        memory.put32(kConnection, kConnectionVtable);
        memory.put32(kConnectionVtable + 12, kSlotReceive);
        memory.put32(kConnectionVtable + 16, kSlotState);
        memory.put32(kQueryClient + 4, kChannel);
        memory.put32(kDispatcher + 4, kChannel);
        for (u32 i = 0; i < 10; ++i) memory.put32(kChannel + 4 + 12 * i, 1);
        quiet_log.point(memory);
        module.functions = network_functions;
        module.pops = pops();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            if (++calls > kMaxCalls) throw std::runtime_error("unbounded work");
            switch (c.address) {
            case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
            case 0x523580: return velora::fuzz::netlib_tag_check(memory, c.ecx, c.args[0]);
            case 0x5265C0: return memory.u32(c.ecx + 12);
            case kLobbyHold: memory.put32(c.ecx + 16, c.args[0]); return 0;
            case 0x526810: return memory.u32(c.ecx + 28);
            case 0x526D10: return 2;
            case kSlotReceive: return 0;  // nothing waiting
            case kSlotState: return 2;    // ready
            case 0x465EB0: return kTexts + (c.args[0] == 654 ? 0x40 : 0);
            case 0x580265: return format(c.args[0], c.args[1], c.args[2], c.args[3]);
            case 0x4035F0: return 0xEF00000;
            case 0x4459F0: return 1;
            case 0x581780: return strncpy(c.args[0], c.args[1], c.args[2]);
            case 0x5235A0: return 0;  // a message or the list deleted
            case kSlotPair: return list(c.ecx, c.args[1]);
            case 0x580F62:  // the log's calls out (QuietLibraryLog; its print is the one above)
            case 0x5810D0:
            case 0x525170: return 0;
            default: throw std::runtime_error("unexpected callee");
            }
        };
    }
    // The bounded formatter as the guest C runtime gives it, %s only.
    u32 format(u32 buffer, u32 count, u32 fmt, u32 args) {
        u32 n = 0;
        const auto put = [&](std::uint8_t b) {
            if (n < count) memory.put8(buffer + n, b);
            ++n;
        };
        for (u32 p = fmt; memory.u8(p) != 0; ++p) {
            if (memory.u8(p) == '%' && memory.u8(p + 1) == 's') {
                for (u32 q = memory.u32(args), i = 0; memory.u8(q) != 0 && i < 0x1000; ++q, ++i) put(memory.u8(q));
                args += 4;
                ++p;
            } else {
                put(memory.u8(p));
            }
        }
        if (n < count) memory.put8(buffer + n, 0);
        return n <= count ? n : 0xFFFFFFFF;
    }
    u32 strncpy(u32 d, u32 s, u32 n) {
        bool ended = false;
        // Both runs inside one block each, as the query's fields are: the
        // same bytes in the same order through one view of each.
        if (n != 0 && memory.find(s, n) != nullptr && memory.find(d, n) != nullptr) {
            const std::uint8_t* from = memory.at(s, n, false);
            std::uint8_t* to = memory.at(d, n, true);
            for (u32 i = 0; i < n; ++i) {
                const std::uint8_t b = ended ? 0 : from[i];
                ended = ended || b == 0;
                to[i] = b;
            }
            return d;
        }
        for (u32 i = 0; i < n; ++i) {
            const std::uint8_t b = ended ? 0 : memory.u8(s + i);
            ended = ended || b == 0;
            memory.put8(d + i, b);
        }
        return d;
    }
    // The list reader: `record_count` records of 80 bytes from the input
    // (names without a NUL), the stream's reference the reader's.
    u32 list(u32 target, u32 stream) {
        const u32 data = velora::fuzz::bump_block(next, kHeap + kHeapSize, 80 * record_count + 4);
        if (data == 0) throw std::runtime_error("fuzz heap too small");
        std::uint8_t* out = memory.at(data, 80 * record_count + 4, true);
        for (u32 i = 0; i < 80 * record_count; ++i)
            out[i] = record_bytes != 0 ? std::max<std::uint8_t>(records[i % record_bytes], 1) : 1;
        memory.put32(target + 4, data);
        memory.put32(target + 8, record_count);
        memory.put32(target + 12, record_count);
        memory.put32(stream + 4, memory.u32(stream + 4) - 1);
        return 1;
    }
    u32 call(u32 address, u32 ecx, std::vector<u32> args, u32 edi = 0) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        registers.edi = edi;
        return translated_call_list(memory, service, module, address, registers, args);
    }
    // A finished request slot holding a reply stream of (tag, value) fields.
    u32 reply(const std::vector<std::pair<u32, u32>>& fields) {
        const u32 s = velora::fuzz::bump_block(next, kHeap + kHeapSize, 36);
        call(0x523A50, s, {0, 1});
        memory.put32(s + 4, 1);
        for (auto [tag, value] : fields) {
            call(0x523CD0, s, {tag});
            const u32 src = velora::fuzz::bump_block(next, kHeap + kHeapSize, 4);
            memory.put32(src, value);
            call(0x5236E0, s, {src, tag == 8 ? 32u : 8u});
        }
        memory.put32(s + 28, 1);
        memory.put32(kHandle, 2);
        memory.put32(kHandle + 4, s);
        return kHandle;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const u32 mode = data[0] % 4;
    Run r;
    std::size_t at = 2;
    const auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    u32 queued = 0;
    try {
        r.call(0x433AD0, 0, {kQuery});
        if (mode == 3) {
            r.record_count = data[1] * kMaxRecords / 255;
            r.records = data + 2;
            r.record_bytes = size - 2;
            r.memory.put32(kQuery + 984, r.reply({{8, 0}, {3, 5}, {8, r.record_count}}));
            r.memory.put32(kQuery + 4, 1);
        } else {
            queued = data[1] % (kMaxMessages + 1);
            const u32 list = velora::fuzz::bump_block(r.next, kHeap + kHeapSize, 4 * queued + 4);
            for (u32 i = 0; i < queued; ++i) {
                const u32 m = velora::fuzz::bump_block(r.next, kHeap + kHeapSize, 128);
                r.memory.put32(m, 0x60822C);
                r.memory.put32(m + 4, 1);
                std::uint8_t* message = r.memory.at(m, 128, true);
                message[8] = byte();
                for (u32 b = 40; b < 48; ++b) message[b] = byte();
                for (u32 b = 48; b < 120; ++b) message[b] = std::max<std::uint8_t>(byte(), 1);
                for (u32 b = 120; b < 128; ++b) message[b] = byte();
                r.memory.put32(list + 4 * i, m);
            }
            r.memory.put32(kDispatcher + 8, list);
            r.memory.put32(kDispatcher + 12, queued);
            r.memory.put32(kDispatcher + 16, queued);
            if (mode == 2) {
                r.memory.put32(kCtx + 164, kDispatcher);
                r.memory.put32(kQuery + 0x16D8, r.reply({{8, 0}, {3, 1}, {8, 0}}));
            }
        }
    } catch (const std::exception&) {
        __builtin_trap();
    }
    const std::uint8_t* lobby = r.memory.at(kLobby, kLobbySize, false);
    const std::vector<std::uint8_t> before(lobby, lobby + kLobbySize);
    try {
        switch (mode) {
        case 0: r.call(0x433C40, kQuery, {0}); break;
        case 1: r.call(0x433C40, kQuery, {1}); break;
        default: r.call(0x434000, kQuery, {}); break;
        }
    } catch (const std::exception&) {
        // The table here has no handler past the switch: nothing may fault.
        __builtin_trap();
    }
    // Outside the object nothing in the lobby block moved.
    for (u32 i = 0; i < kLobbySize; ++i) {
        const u32 a = kLobby + i;
        if (a >= kQuery && a < kQuery + kQueryBytes) continue;
        if (lobby[i] != before[i]) __builtin_trap();
    }
    // Names terminated inside their entries, the list within its table.
    for (u32 e = 0; e < 20; ++e) {
        bool ended = false;
        for (u32 b = 0; b < 17 && !ended; ++b) ended = r.memory.u8(kQuery + 24 + 48 * e + 16 + b) == 0;
        if (!ended && r.memory.u8(kQuery + 24 + 48 * e + 41) == 0) __builtin_trap();
    }
    const u32 count = r.memory.u32(kQuery + 0x16B0);
    if (count > 100) __builtin_trap();
    for (u32 e = 0; e < count; ++e) {
        bool ended = false;
        for (u32 b = 0; b < 16 && !ended; ++b) ended = r.memory.u8(kQuery + 0x3F0 + 48 * e + 32 + b) == 0;
        if (!ended) __builtin_trap();
    }
    // The network message's text ends inside the box's buffer's length.
    bool ended = false;
    for (u32 b = 0; b < 256 && !ended; ++b) ended = r.memory.u8(kNetText + b) == 0;
    if (!ended) __builtin_trap();
    // At most 20 messages removed per pass; the rest still queued.
    const u32 left = r.memory.u32(kDispatcher + 16);
    if (mode != 3 && left + std::min<u32>(queued, 20) < queued) __builtin_trap();
    return 0;
}
