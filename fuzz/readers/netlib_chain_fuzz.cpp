// Datagrams from the input reach the processing chain's receive through the
// socket class's own receive slot over the in-memory back end. Input: a
// flags byte (bit 0: a socket that is not open; bit 1: the bulk set's
// connection manager intake over the chain), then datagrams as {sender
// selector, length byte, bytes}; a selector's high nibble repeats its
// datagram. Each call reads at most 256 datagrams and answers -2 (or the
// socket's own error), hands nothing on (the sender slot keeps its word),
// writes nothing outside the caller's buffer, and nothing faults. In the
// bulk mode the bulk set's intake runs on a manager with no connections,
// the network set chained behind it for the chain's receive and the map
// lookup: each call reads at most 256 datagrams, reports no connection and
// writes nothing in the objects.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "bridge/guest_heap.h"
#include "bridge/translated_crt.h"
#include "support/memory_lan.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using velora::test_support::MemoryLan;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kObjects = 0x0B000000, kObjectsSize = 0x800;
constexpr u32 kChain = kObjects + 0x40, kSocket = kObjects + 0x20, kSender = kObjects + 0x10,
              kBuffer = kObjects + 0x200, kCapacity = 1304;
constexpr u32 kThunks = 0xFA40000;  // recvfrom, ntohs, last error
constexpr u32 kReceiveSlot = 0x565D60, kChainReceive = 0x568FF0;
// The bulk mode's manager (the chain with its connection map at +444) and
// its thread block; the log's texts read as empty ones.
constexpr u32 kManager = kObjects + 0x600, kMapCount = 444, kMapBuckets = 448, kMapHeads = 460;
constexpr u32 kTib = 0x0EFB8000, kIntake = 0x55D1F0;
constexpr u32 kCrtHeap = 0x0C000000, kCrtHeapSize = 0x10000, kAllocEntry = 0x5231D0;
constexpr std::uint8_t kFill = 0xA5;
constexpr unsigned short kOwnPort = 3074;

struct ChainRun {
    PcRaceMemory memory;
    MemoryLan lan;
    PcNetworkPlatform own = lan.platform("10.0.0.2");
    int fd = -1;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, kFill);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<std::uint8_t> vtable = std::vector<std::uint8_t>(32, 0);
    std::vector<std::uint8_t> chain_vtable = std::vector<std::uint8_t>(32, 0);
    std::vector<std::uint8_t> imports = std::vector<std::uint8_t>(0x60, 0);
    TranslatedModule module;
    PcCallService service;
    u32 receives = 0;
    // The bulk mode's own.
    TranslatedModule bulk_module;
    std::vector<std::uint8_t> tib = std::vector<std::uint8_t>(0x10, 0);
    std::vector<std::uint8_t> texts = std::vector<std::uint8_t>(0x4000, 0);
    std::vector<std::uint8_t> manager_texts = std::vector<std::uint8_t>(0x1000, 0);
    std::vector<std::uint8_t> empty_string = std::vector<std::uint8_t>(0x20, 0);
    std::vector<std::uint8_t> timer_zero = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> load_words = std::vector<std::uint8_t>(8, 0);
    GuestHeap crt_heap{kCrtHeap, kCrtHeapSize};

    static void put(std::vector<std::uint8_t>& b, u32 at, u32 v) { std::memcpy(b.data() + at, &v, 4); }

    explicit ChainRun(bool closed, bool over_bulk) {
        fd = own.open(kOwnPort, true);
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        put(vtable, 20, kReceiveSlot);
        memory.map_const(0x60A2F8, vtable.data(), vtable.size());
        put(chain_vtable, 16, kChainReceive);
        memory.map_const(0x60B3C4, chain_vtable.data(), chain_vtable.size());
        const u32 words[3] = {0x596200, 0x596204, 0x596240};
        const u32 first = 0x5961F8;
        for (u32 i = 0; i < 3; ++i) put(imports, words[i] - first, kThunks + 4 * i);
        memory.map_const(first, imports.data(), imports.size());
        static const TranslatedFunction* const functions = velora::fuzz::registered_table(
            network_functions, {{kReceiveSlot, vlrx86::tr_network::V_60a2f8_5},
                                {kChainReceive, vlrx86::tr_network::V_60b3c4_4}});
        module.functions = functions;
        module.pops = network_pops_table();
        module.import_hook = &chain_imports_hook;
        module.import_user = this;
        service = [](const PcRaceCall&) -> u32 { throw std::runtime_error("unexpected callee"); };
        memory.put32(kSocket, 0x60A2F8);
        memory.put32(kSocket + 4, closed ? 0xFFFFFFFF : static_cast<u32>(fd));
        memory.put32(kChain, 0x60B3C4);
        memory.put32(kChain + 4, kSocket);
        if (over_bulk) chain_behind_bulk();
    }

    // The bulk set in front, the network set behind it; the C runtime's
    // formatting, which the intake's log reaches, answered natively.
    void chain_behind_bulk() {
        bulk_module.functions = bulk_functions;
        bulk_module.pops = bulk_pops_table();
        bulk_module.import_hook = &chain_imports_hook;
        bulk_module.import_user = this;
        bulk_module.next = &module;
        tib[0] = tib[1] = tib[2] = tib[3] = 0xFF;
        memory.map(kTib, tib.data(), tib.size());
        bulk_module.tib = kTib;
        module.tib = kTib;
        memory.map_const(0x5EA000, texts.data(), texts.size());
        memory.map_const(0x608000, manager_texts.data(), manager_texts.size());
        crt_heap.map(memory);
        // The library's shared empty string: its count and its text word.
        memory.map(0x7246A0, empty_string.data(), empty_string.size());
        memory.put32(0x7246A4, 1);
        memory.put32(0x7246B4, 0x7246B8);
        // What a timer not started answers, and the maps' ceiling and
        // unsigned correction (1.0 and 2^32).
        memory.map_const(0x619A34, timer_zero.data(), timer_zero.size());
        put(load_words, 0, 0x3F800000);
        put(load_words, 4, 0x4F800000);
        memory.map_const(0x62806C, load_words.data(), load_words.size());
        service = [this](const PcRaceCall& call) -> u32 {
            u32 result = 0;
            if (translated_crt_call(memory, crt_heap, call, result)) return result;
            // The library's allocation entry, for the log's record.
            if (call.address == kAllocEntry && call.count >= 1) return crt_heap.alloc(call.args[0]);
            throw std::runtime_error("unexpected callee");
        };
        memory.put32(kManager, 0x60B3C4);
        memory.put32(kManager + 4, kSocket);
        for (u32 o = kMapCount; o <= kMapHeads + 16; o += 4) memory.put32(kManager + o, 0);
        memory.put32(kManager + kMapBuckets, 4);
    }

    static bool chain_imports_hook(vlrx86::Cpu& cpu, u32 target) {
        if (target < kThunks || target >= kThunks + 12) return false;
        ChainRun& r = *static_cast<ChainRun*>(translated_import_user(cpu));
        auto arg = [&](u32 i) { return translated_arg(cpu, i); };
        switch ((target - kThunks) / 4) {
        case 0: {  // recvfrom(handle, buffer, capacity, flags, address, length)
            ++r.receives;
            std::vector<unsigned char> host(arg(2));
            unsigned address = 0;
            unsigned short port = 0;
            const int n = r.own.receive(static_cast<int>(arg(0)), host.data(), arg(2), address, port);
            if (n < 0) {
                translated_return(cpu, 0xFFFFFFFF, 24);
                return true;
            }
            // One copy where the buffer lies in one block, as it does here;
            // elsewhere a byte at a time, each write checked.
            if (r.memory.find(arg(1), static_cast<std::size_t>(n)) != nullptr)
                std::memcpy(r.memory.at(arg(1), static_cast<std::size_t>(n), true), host.data(), static_cast<std::size_t>(n));
            else
                for (int i = 0; i < n; ++i) vlrx86::wr8(cpu, arg(1) + i, host[i]);
            vlrx86::wr16(cpu, arg(4), 2);
            vlrx86::wr16(cpu, arg(4) + 2, port);
            vlrx86::wr32(cpu, arg(4) + 4, address);
            translated_return(cpu, static_cast<u32>(n), 24);
            return true;
        }
        case 1: translated_return(cpu, ((arg(0) & 0xFF) << 8) | ((arg(0) >> 8) & 0xFF), 4); return true;
        default: translated_return(cpu, 10035, 0); return true;  // would block
        }
    }
    // One intake call: AL 1 when a connection was reported into kSender.
    u32 intake() {
        TranslatedRegisters registers;
        registers.ecx = kManager;
        const u32 args[1] = {kSender};
        return translated_call_list(memory, service, bulk_module, kIntake, registers, std::span<const u32>(args, 1));
    }
    u32 receive() {
        TranslatedRegisters registers;
        registers.ecx = kChain;
        const u32 args[3] = {kSender, kBuffer, kCapacity};
        return translated_call_list(memory, service, module, kChainReceive, registers, std::span<const u32>(args, 3));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool over_bulk = (data[0] & 2) != 0;
    ChainRun r((data[0] & 1) != 0, over_bulk);
    if (r.fd < 0) return 0;
    const u32 own_ip = MemoryLan::ip("10.0.0.2");
    std::size_t queued = 0;
    for (std::size_t at = 1; at + 2 <= size && queued < 700;) {
        const std::uint8_t from = data[at];
        std::size_t length = data[at + 1];
        at += 2;
        length = std::min(length, size - at);
        const unsigned sender = MemoryLan::ip(from % 2 == 0 ? "10.0.0.7" : "10.0.0.9");
        for (u32 n = 0; n <= (from >> 4) && queued < 700; ++n, ++queued)
            r.lan.inject(own_ip, kOwnPort, {data + at, data + at + length}, sender, 3075);
        at += length;
    }
    const std::vector<std::uint8_t> before = r.objects;
    for (int call = 0; call < 4; ++call) {
        r.receives = 0;
        u32 answer = 0;
        try {
            answer = over_bulk ? r.intake() : r.receive();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "netlib chain: %s\n", e.what());
            __builtin_trap();
        }
        if (r.receives > 256) __builtin_trap();
        if (over_bulk) {
            if ((answer & 0xFF) != 0) __builtin_trap();  // no connection to report
        } else if (answer != 0xFFFFFFFE && answer != 0xFFFFFFFF && answer != 0xFFFFFFF6) {
            __builtin_trap();
        }
        for (u32 i = 0; i < kObjectsSize; ++i) {
            const u32 a = kObjects + i;
            if (a >= kBuffer && a < kBuffer + kCapacity) continue;
            if (r.objects[i] != before[i]) __builtin_trap();
        }
    }
    return 0;
}
