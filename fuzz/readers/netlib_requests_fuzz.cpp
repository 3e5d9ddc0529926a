// Datagrams from the input reach the server requests through the socket
// class's own receive slot over the in-memory back end: the address
// request's poll and the probe request's update, the probe in any state
// with any addresses. Input: a flags byte (bit 0: the probe, else the
// address request; bit 1: every resend interval run out; bits 2-4: the
// probe's state; bits 5-7: the tries byte), a set byte (bit 0: the bulk
// set's copies with the network set behind them, else the network set), 16
// bytes of the probe's two recorded addresses, then datagrams as {sender
// selector, length byte, bytes}. Each call reads at most 256 datagrams;
// nothing faults; outside the request nothing of the guest's objects
// changes.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "support/memory_lan.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using velora::test_support::MemoryLan;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kObjects = 0x0B000000, kObjectsSize = 0x200;
constexpr u32 kRequest = kObjects + 0x40, kSocket = kObjects + 0x100, kServer = kObjects + 0x110;
constexpr u32 kThunks = 0xFA40000;  // recvfrom, ntohs, last error, sendto, htons, address text, counter, frequency
constexpr u32 kReceiveSlot = 0x565D60, kSendSlot = 0x565D00;
constexpr std::uint8_t kFill = 0xA5;
constexpr unsigned short kServerPort = 3075, kOwnPort = 3074;

struct Run {
    PcRaceMemory memory;
    MemoryLan lan;
    PcNetworkPlatform own = lan.platform("10.0.0.2");
    PcNetworkPlatform server = lan.platform("10.0.0.9");
    int fd = -1, server_fd = -1;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, kFill);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<std::uint8_t> thread = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> cookie = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> outcomes = std::vector<std::uint8_t>(7, 0);
    std::vector<std::uint8_t> vtable = std::vector<std::uint8_t>(32, 0);
    std::vector<std::uint8_t> imports = std::vector<std::uint8_t>(0x60, 0);
    std::vector<std::uint8_t> clock_imports = std::vector<std::uint8_t>(12, 0);
    std::uint64_t now = 5000;
    std::vector<std::uint8_t> floats = std::vector<std::uint8_t>(4, 0), floor = std::vector<std::uint8_t>(4, 0);
    TranslatedModule module, network;
    PcCallService service;
    u32 receives = 0;

    static void put(std::vector<std::uint8_t>& b, u32 at, u32 v) { std::memcpy(b.data() + at, &v, 4); }

    velora::fuzz::QuietLibraryLog quiet_log;

    Run(bool timed_out, bool bulk) {
        quiet_log.map(memory);
        fd = own.open(kOwnPort, true);
        server_fd = server.open(kServerPort, false);
        memory.map(kHooks, hooks.data(), hooks.size());
        quiet_log.point(memory);
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.map(0x735A00, cookie.data(), cookie.size());
        memory.map(0xEFA0000, thread.data(), thread.size());
        module.tib = 0xEFA0000;
        memory.put32(0xEFA0000, 0xFFFFFFFF);
        memory.map_const(0x5355D0 - 8, outcomes.data(), outcomes.size());
        memory.map_const(0x535B9C - 8, outcomes.data(), outcomes.size());
        put(vtable, 16, kSendSlot);
        put(vtable, 20, kReceiveSlot);
        memory.map_const(0x60A2F8, vtable.data(), vtable.size());
        const float interval = timed_out ? -1.0f : 1.0f;
        std::memcpy(floats.data(), &interval, 4);
        memory.map_const(0x628064, floats.data(), 4);
        memory.map_const(0x619A34, floor.data(), 4);
        // The import words the socket slots and the address text call
        // through: recvfrom, ntohs, the last error, sendto, htons, inet_ntoa.
        const u32 words[6] = {0x596200, 0x596204, 0x596240, 0x5961FC, 0x59620C, 0x596230};
        const u32 first = 0x5961F8;
        for (u32 i = 0; i < 6; ++i) put(imports, words[i] - first, kThunks + 4 * i);
        memory.map_const(first, imports.data(), imports.size());
        put(clock_imports, 0, kThunks + 24);
        put(clock_imports, 8, kThunks + 28);
        memory.map_const(0x5960FC, clock_imports.data(), clock_imports.size());
        static const TranslatedFunction* const functions = velora::fuzz::registered_table(
            network_functions,
            {{kSendSlot, vlrx86::tr_network::V_60a2f8_4}, {kReceiveSlot, vlrx86::tr_network::V_60a2f8_5}});
        // The bulk set runs what it holds; the network set behind it the
        // rest, the socket's slots among them.
        network.functions = functions;
        module.functions = bulk ? bulk_functions : functions;
        module.next = bulk ? &network : nullptr;
        module.pops = bulk ? bulk_pops_table() : network_pops_table();
        module.import_hook = &imports_hook;
        module.import_user = this;
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x534A20: memory.put32(c.ecx, 0xFF00FF00); return c.ecx;  // an invalid IPv4 address
            // The log's calls out, and the C runtime's formatted length and
            // print the address text's port formatter reaches: no text is checked.
            case 0x580F62:
            case 0x580265:
            case 0x5810D0: return 0;
            default: throw std::runtime_error("unexpected callee");
            }
        };
    }

    static bool imports_hook(vlrx86::Cpu& cpu, u32 target) {
        if (target < kThunks || target >= kThunks + 32) return false;
        Run& r = *static_cast<Run*>(translated_import_user(cpu));
        auto arg = [&](u32 i) { return translated_arg(cpu, i); };
        switch ((target - kThunks) / 4) {
        case 0: {  // recvfrom(handle, buffer, capacity, flags, address, length)
            ++r.receives;
            std::vector<unsigned char> host(arg(2));
            unsigned address = 0;
            unsigned short port = 0;
            const int n = r.own.receive(static_cast<int>(arg(0)), host.data(), arg(2), address, port);
            if (n <= 0) {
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
        case 1:
        case 4: translated_return(cpu, ((arg(0) & 0xFF) << 8) | ((arg(0) >> 8) & 0xFF), 4); return true;
        case 2: translated_return(cpu, 10035, 0); return true;
        case 3: translated_return(cpu, arg(2), 24); return true;
        case 6:
        case 7: {
            const std::uint64_t v = target == kThunks + 24 ? r.now++ : 1000;
            vlrx86::wr32(cpu, arg(0), static_cast<u32>(v));
            vlrx86::wr32(cpu, arg(0) + 4, static_cast<u32>(v >> 32));
            translated_return(cpu, 1, 4);
            return true;
        }
        default: translated_return(cpu, 0, 4); return true;
        }
    }
    u32 call(u32 address, u32 ecx) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(memory, service, module, address, registers, {});
    }
};

u32 word(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 18) return 0;
    const std::uint8_t flags = data[0];
    const bool probe = (flags & 1) != 0;
    Run r((flags & 2) != 0, (data[1] & 1) != 0);
    ++data;
    --size;
    if (r.fd < 0 || r.server_fd < 0) return 0;
    const u32 server_ip = MemoryLan::ip("10.0.0.9"), own_ip = MemoryLan::ip("10.0.0.2");
    r.memory.put32(kServer, server_ip);
    r.memory.put16(kServer + 4, kServerPort);
    if (probe) {
        r.memory.put32(kRequest, 0x5ED1FC);
        r.memory.put32(kRequest + 8, 0x60A2F8);
        r.memory.put32(kRequest + 12, static_cast<u32>(r.fd));
        r.memory.put32(kRequest + 16, server_ip);
        r.memory.put16(kRequest + 20, kServerPort);
        for (u32 i = 0; i < 16; i += 4) r.memory.put32(kRequest + 24 + i, word(data + 1 + i));
        r.memory.put8(kRequest + 44, 0);
        r.memory.put32(kRequest + 48, (flags >> 2) & 7);
        r.memory.put8(kRequest + 52, flags >> 5);
        for (u32 i = 56; i < 72; i += 4) r.memory.put32(kRequest + i, i == 56 ? 1 : 0);
    } else {
        r.memory.put32(kSocket, 0x60A2F8);
        r.memory.put32(kSocket + 4, static_cast<u32>(r.fd));
        r.memory.put32(kRequest, 0x5ED3FC);
        r.memory.put32(kRequest + 8, kSocket);
        r.memory.put32(kRequest + 12, server_ip);
        r.memory.put16(kRequest + 16, kServerPort);
        r.memory.put32(kRequest + 20, 0xFF00FF00);
        r.memory.put8(kRequest + 28, 0);
        r.memory.put8(kRequest + 29, flags >> 5);
        for (u32 i = 32; i < 48; i += 4) r.memory.put32(kRequest + i, i == 32 ? 1 : 0);
    }
    // The datagrams: from the server, from another port of its host, or
    // from another host.
    std::size_t queued = 0;
    for (std::size_t at = 17; at + 2 <= size && queued < 600;) {
        const std::uint8_t from = data[at];
        std::size_t length = data[at + 1];
        at += 2;
        length = std::min(length, size - at);
        const unsigned sender = from % 3 == 2 ? MemoryLan::ip("10.0.0.7") : server_ip;
        const unsigned short port = from % 3 == 1 ? kServerPort + 1 : kServerPort;
        // A repeat count lets a short input flood the socket.
        for (u32 n = 0; n <= (from >> 4) && queued < 600; ++n, ++queued)
            r.lan.inject(own_ip, kOwnPort, {data + at, data + at + length}, sender, port);
        at += length;
    }
    const std::vector<std::uint8_t> before = r.objects;
    const u32 size_of = probe ? 72 : 48;
    for (int call = 0; call < 3; ++call) {
        r.receives = 0;
        try {
            r.call(probe ? 0x535430 : 0x5358F0, kRequest);
        } catch (const std::exception&) {
            __builtin_trap();
        }
        if (r.receives > 256) __builtin_trap();
        for (u32 i = 0; i < kObjectsSize; ++i) {
            const u32 a = kObjects + i;
            if (a >= kRequest && a < kRequest + size_of) continue;
            if (r.objects[i] != before[i]) __builtin_trap();
        }
        // The request's own fields keep their meaning.
        if (probe) {
            if (r.memory.u32(kRequest) != 0x5ED1FC || r.memory.u32(kRequest + 48) > 7) __builtin_trap();
            if (r.memory.u8(kRequest + 44) > 1) __builtin_trap();
        } else if (r.memory.u32(kRequest) != 0x5ED3FC || r.memory.u8(kRequest + 28) > 1) {
            __builtin_trap();
        }
    }
    return 0;
}
