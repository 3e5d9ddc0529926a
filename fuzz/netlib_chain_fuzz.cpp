// Datagrams from the input reach the processing chain's receive through the
// socket class's own receive slot over the in-memory back end. Input: a
// flags byte (bit 0: a socket that is not open), then datagrams as
// {sender selector, length byte, bytes}; a selector's high nibble repeats
// its datagram. Each call reads at most 256 datagrams and answers -2 (or
// the socket's own error), hands nothing on (the sender slot keeps its
// word), writes nothing outside the caller's buffer, and nothing faults.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "support/memory_lan.h"
#include "translated/network/network_set.h"

namespace {

using namespace velora::platform;
using velora::test_support::MemoryLan;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kObjects = 0x0B000000, kObjectsSize = 0x800;
// The buffer takes 0x200 to 0x718 of the 0x800-byte region, so 232 filled bytes lie behind it and
// an overrun shows up there. The sender slot, the socket and the chain lie in front of it.
constexpr u32 kChain = kObjects + 0x40, kSocket = kObjects + 0x20, kSender = kObjects + 0x10,
              kBuffer = kObjects + 0x200, kCapacity = 1304;
constexpr u32 kThunks = 0xFA40000;  // recvfrom, ntohs, last error
constexpr u32 kReceiveSlot = 0x565D60, kChainReceive = 0x568FF0;
// A nonzero fill makes a stray zero write visible in the comparison after each call.
constexpr std::uint8_t kFill = 0xA5;
constexpr unsigned short kOwnPort = 3074;

// One guest set-up per input. The mappings, the function table and the import hook hold pointers
// into this object, so it must stay where it was built and its mapped vectors must not be resized.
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
    std::vector<TranslatedFunction> functions;
    TranslatedModule module;
    PcCallService service;
    u32 receives = 0;

    static void put(std::vector<std::uint8_t>& b, u32 at, u32 v) { std::memcpy(b.data() + at, &v, 4); }

    explicit ChainRun(bool closed) {
        fd = own.open(kOwnPort, true);
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        // Offset 20 is entry 5 of a table of four-byte slots; the chain's receive below is entry
        // 4, at offset 16.
        put(vtable, 20, kReceiveSlot);
        memory.map_const(0x60A2F8, vtable.data(), vtable.size());
        put(chain_vtable, 16, kChainReceive);
        memory.map_const(0x60B3C4, chain_vtable.data(), chain_vtable.size());
        const u32 words[3] = {0x596200, 0x596204, 0x596240};
        const u32 first = 0x5961F8;
        // The three words land at offsets 8, 0xC and 0x48 of the import block and hold consecutive
        // thunk addresses, which the hook turns back into an index.
        for (u32 i = 0; i < 3; ++i) put(imports, words[i] - first, kThunks + 4 * i);
        memory.map_const(first, imports.data(), imports.size());
        for (const TranslatedFunction* f = network_functions; f->routine != nullptr; ++f) functions.push_back(*f);
        functions.push_back({kReceiveSlot, vlrx86::tr_network::V_60a2f8_5});
        functions.push_back({kChainReceive, vlrx86::tr_network::V_60b3c4_4});
        // Sorting comes before the zero terminator is added, since address 0 would otherwise move
        // to the front and end the table there. The data pointer is taken last because a push can
        // move the storage.
        std::sort(functions.begin(), functions.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        functions.push_back({0, nullptr});
        module.functions = functions.data();
        module.pops = network_pops_table();
        module.import_hook = &chain_imports_hook;
        module.import_user = this;
        // A call that ends up here throws, and the target traps on it.
        service = [](const PcRaceCall&) -> u32 { throw std::runtime_error("unexpected callee"); };
        memory.put32(kSocket, 0x60A2F8);
        // Closing is only simulated in the guest's handle word; the host socket is open either way
        // and still gets the datagrams.
        memory.put32(kSocket + 4, closed ? 0xFFFFFFFF : static_cast<u32>(fd));
        memory.put32(kChain, 0x60B3C4);
        memory.put32(kChain + 4, kSocket);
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
                // The last argument is the bytes of arguments to pop: six words here, one for the
                // byte swap, none for the error query.
                translated_return(cpu, 0xFFFFFFFF, 24);
                return true;
            }
            for (int i = 0; i < n; ++i) vlrx86::wr8(cpu, arg(1) + i, host[i]);
            // The sender address is laid out as a sockaddr_in: family 2 (AF_INET), port at 2,
            // address at 4.
            vlrx86::wr16(cpu, arg(4), 2);
            vlrx86::wr16(cpu, arg(4) + 2, port);
            vlrx86::wr32(cpu, arg(4) + 4, address);
            translated_return(cpu, static_cast<u32>(n), 24);
            return true;
        }
        // Swaps the low two bytes and drops the upper half: 0x0C03 becomes 0x030C.
        case 1: translated_return(cpu, ((arg(0) & 0xFF) << 8) | ((arg(0) >> 8) & 0xFF), 4); return true;
        default: translated_return(cpu, 10035, 0); return true;  // would block
        }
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
    ChainRun r((data[0] & 1) != 0);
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
    // Taken once, after the constructor has written the object words, so changes that build up
    // over the four calls are caught too.
    const std::vector<std::uint8_t> before = r.objects;
    for (int call = 0; call < 4; ++call) {
        r.receives = 0;
        u32 answer = 0;
        try {
            answer = r.receive();
        } catch (const std::exception&) {
            __builtin_trap();
        }
        // The count includes the receive that fails because the queue is empty.
        if (r.receives > 256) __builtin_trap();
        // As signed values these are -2, -1 and -10.
        if (answer != 0xFFFFFFFE && answer != 0xFFFFFFFF && answer != 0xFFFFFFF6) __builtin_trap();
        for (u32 i = 0; i < kObjectsSize; ++i) {
            const u32 a = kObjects + i;
            if (a >= kBuffer && a < kBuffer + kCapacity) continue;
            if (r.objects[i] != before[i]) __builtin_trap();
        }
    }
    return 0;
}
