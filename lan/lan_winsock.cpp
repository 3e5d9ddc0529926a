// The Winsock layer behind the game's import slots: sixteen socket handles,
// each with a host socket of the installed back end opened on first use.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "lan/lan_local.h"
#include "lan/lan_state.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::tracing;

using u16 = std::uint16_t;

// Winsock error numbers as fail() leaves them in last_error, where the game picks them up through
// slot 18.
constexpr u32 kEmfile = 10024;
constexpr u32 kWouldBlock = 10035;
constexpr u32 kNotSocket = 10038;
constexpr u32 kOpNotSupported = 10045;
constexpr u32 kAddressInUse = 10048;
constexpr u32 kConnectionReset = 10054;
using lan_local::kFail;
constexpr u32 kGetInterfaceList = 0x4004747F;
// Four bytes of flags and three 24-byte address fields: 4 + 3 * 24 = 76.
constexpr u32 kInterfaceRecord = 76;

// The slots' argument bytes; slots the game never calls stay 0.
constexpr u32 kPops[20] = {8, 24, 24, 4, 12, 4, 12, 12, 4, 0, 0, 0, 0, 0, 4, 0, 0, 36, 0, 20};

// For the poll trace only.
u32 ports_seen = 0;
u32 polls = 0;

// The host bytes of a guest range that must lie whole in one mapping; the
// back end never sees a pointer the map has not vouched for.
u8* guest_range(const State& s, u32 address, u32 length, bool write) {
    // A zero length answers a pointer to this byte without asking the map, so an empty datagram
    // with a null data address passes and callers still get a non-null pointer.
    static u8 empty = 0;
    if (length == 0) return &empty;
    const PcRaceMemory::Region* r = nullptr;
    // The sum is taken in 64 bits: 0xFFFFFFF0 + 0x20 gives 0x100000010 and is refused, where 32
    // bits would wrap to 0x10.
    if (std::uint64_t{address} + length <= 0x100000000ull) r = s.memory.find(address, length);
    if (r == nullptr || (write && !r->writable)) {
        char text[112];
        std::snprintf(text, sizeof text, "network: Winsock range %08X+%u %s", address, length,
                      r == nullptr ? "outside the guest map" : "read-only");
        throw std::runtime_error(text);
    }
    return s.memory.at(address, length, write);
}

// Handles count from 1, so handle 1 is sockets[0] and 0 can stand for no socket. Closed slots
// answer null like handles out of range.
SocketSlot* valid(State& s, u32 handle) {
    if (handle < 1 || handle > s.sockets.size()) return nullptr;
    SocketSlot& slot = s.sockets[handle - 1];
    return slot.open == 1 ? &slot : nullptr;
}

// The port and broadcast flag go to the back end as they stand now, so bind and the broadcast
// option must come before the first send or receive to shape the host socket. While fd stays -1
// the next use tries again.
void lazy_open(State& s, SocketSlot& slot) {
    if (slot.fd != -1 || !s.platform.open) return;
    slot.fd = s.platform.open(slot.port, slot.broadcast != 0);
    if (tracing())
        std::fprintf(stderr, "[net] socket port %u broadcast %d -> fd %d\n", unsigned{slot.port}, int{slot.broadcast},
                     slot.fd);
}

// Answers kFail so that a caller can record the code and return in one statement.
u32 fail(State& s, u32 code) {
    s.last_error = code;
    return kFail;
}

// Exchanges the low two bytes and drops the rest: 0x1234 becomes 0x3412. The swap undoes itself,
// so slots 3 and 5 share it for both directions.
u16 swap16(u32 value) { return static_cast<u16>(((value & 0xFF) << 8) | ((value >> 8) & 0xFF)); }

u32 send_to(State& s, const u32* a) {
    SocketSlot* slot = valid(s, a[0]);
    if (slot == nullptr) return fail(s, kNotSocket);
    const u32 length = a[2];
    // Both ranges are checked before lazy_open, so a bad guest address throws without a host
    // socket having been opened for it.
    const u8* data = guest_range(s, a[1], length, false);
    const u8* to = guest_range(s, a[4], 8, false);
    lazy_open(s, *slot);
    if (slot->fd == -1 || !s.platform.send) return fail(s, kNotSocket);
    // The port stays in network byte order on its way to the back end: port 5000 lies in memory as
    // 13 88 and is passed as 0x8813. The swap is needed for the trace alone.
    const u16 port = static_cast<u16>(to[2] | (to[3] << 8));
    const u32 address = driving::Bytes::load32(to + 4);
    const int r = s.platform.send(slot->fd, data, length, address, port);
    if (r > 0) ++native_network_stats().sent;
    if (tracing()) {
        std::fprintf(stderr, "[net] sendto %u.%u.%u.%u:%u %u bytes from port %u\n", address & 0xFF,
                     (address >> 8) & 0xFF, (address >> 16) & 0xFF, address >> 24, unsigned{swap16(port)}, length,
                     unsigned{slot->port});
    }
    return r < 0 ? kFail : static_cast<u32>(r);
}

u32 receive_from(State& s, const u32* a) {
    SocketSlot* slot = valid(s, a[0]);
    if (slot == nullptr) return fail(s, kNotSocket);
    if (tracing()) {
        ++polls;
        // Ports 32 apart share a bit. The trace shows the first poll of each bit, then whichever
        // poll brings the common count to a multiple of 500.
        const u32 bit = 1u << (slot->port % 32);
        if ((ports_seen & bit) == 0 || polls % 500 == 0)
            std::fprintf(stderr, "[net] recvfrom polls port %u (tick %u, poll %u)\n", unsigned{slot->port},
                         native_network_stats().ticks, polls);
        ports_seen |= bit;
    }
    const u32 length = a[2];
    // The buffer and both optional outputs are checked before the back end is asked; a bad address
    // found later would lose a datagram already taken from the host socket.
    u8* buffer = guest_range(s, a[1], length, true);
    u8* from = a[4] != 0 ? guest_range(s, a[4], 16, true) : nullptr;
    u8* fromlen = a[5] != 0 ? guest_range(s, a[5], 4, true) : nullptr;
    lazy_open(s, *slot);
    if (slot->fd == -1 || !s.platform.receive) return fail(s, kNotSocket);
    unsigned address = 0;
    unsigned short port = 0;
    const int r = s.platform.receive(slot->fd, buffer, length, address, port);
    // Zero from the back end means nothing is waiting and becomes the would-block error, which a
    // polling caller can tell from a real failure.
    if (r == 0) return fail(s, kWouldBlock);
    if (r < 0) return fail(s, kConnectionReset);
    if (from != nullptr) {
        std::memset(from, 0, 16);
        // The sender as an IPv4 socket address: family 2, port in bytes 2 and 3, address in bytes
        // 4 to 7, the rest zero. The port goes back low byte first, matching how send_to reads it.
        from[0] = 2;
        from[2] = static_cast<u8>(port);
        from[3] = static_cast<u8>(port >> 8);
        driving::Bytes::store32(from + 4, address);
    }
    if (fromlen != nullptr) driving::Bytes::store32(fromlen, 16);
    ++native_network_stats().received;
    if (tracing())
        std::fprintf(stderr, "[net] recvfrom %u.%u.%u.%u:%u %d bytes on port %u\n", address & 0xFF,
                     (address >> 8) & 0xFF, (address >> 16) & 0xFF, address >> 24, unsigned{swap16(port)}, r,
                     unsigned{slot->port});
    return static_cast<u32>(r);
}

// Accepts IPv4 datagram sockets (family 2, type 2) and hands out the lowest free slot. Other kinds
// and a full table both end in kEmfile. The host socket waits for bind, send or receive.
u32 open_socket(State& s, const u32* a) {
    if (a[0] == 2 && a[1] == 2) {
        for (std::size_t i = 0; i < s.sockets.size(); ++i) {
            SocketSlot& slot = s.sockets[i];
            if (slot.open == 1) continue;
            // Clears the port and broadcast flag of the handle's previous user.
            slot = SocketSlot{};
            slot.open = 1;
            return static_cast<u32>(i + 1);
        }
    }
    return fail(s, kEmfile);
}

u32 bind_socket(State& s, const u32* a) {
    SocketSlot* slot = valid(s, a[0]);
    if (slot == nullptr) return kFail;
    const u8* name = guest_range(s, a[1], 4, false);
    // The two port bytes are in network order; the slot keeps host order, so 13 88 is read as
    // 0x8813 and stored as 0x1388, 5000.
    slot->port = swap16(static_cast<u32>(name[2] | (name[3] << 8)));
    if (slot->fd != -1) return 0;
    // Opened here rather than at the first send, so that a port the host cannot give is reported
    // by bind itself.
    lazy_open(s, *slot);
    return slot->fd != -1 ? 0 : fail(s, kAddressInUse);
}

u32 close_socket(State& s, const u32* a) {
    SocketSlot* slot = valid(s, a[0]);
    if (slot == nullptr) return 0;
    // The host socket is closed before the slot is reset, since the reset drops the descriptor.
    // Closing an unknown or already closed handle answers 0 too.
    if (slot->fd >= 0 && s.platform.close) s.platform.close(slot->fd);
    *slot = SocketSlot{};
    return 0;
}

u32 ntoa(State& s, u32 address) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF, (address >> 16) & 0xFF,
                  address >> 24);
    std::memcpy(s.ntoa_buffer.data(), text, std::strlen(text) + 1);
    return kNtoaWindow;
}

u32 interface_list(State& s, const u32* a) {
    if (a[1] != kGetInterfaceList || !s.platform.interfaces) return fail(s, kOpNotSupported);
    // Whole records only: a buffer of 200 bytes has room for 2, and just those 152 bytes are
    // checked and written. Further interfaces are left out.
    const u32 room = a[5] / kInterfaceRecord;
    u8* out = guest_range(s, a[4], room * kInterfaceRecord, true);
    u8* returned = a[6] != 0 ? guest_range(s, a[6], 4, true) : nullptr;
    const std::vector<PcNetworkInterface> list = s.platform.interfaces();
    const u32 count = std::min<u32>(room, static_cast<u32>(list.size()));
    for (u32 i = 0; i < count; ++i) {
        u8* r = out + kInterfaceRecord * i;
        std::memset(r, 0, kInterfaceRecord);
        // Flags 1 and 2: the interface is up and can broadcast.
        driving::Bytes::store32(r, 3);
        const u32 words[3] = {list[i].address, list[i].broadcast, list[i].netmask};
        for (u32 k = 0; k < 3; ++k) {
            // The address fields start at 4, 28 and 52, each with family 2 and its IPv4 address
            // four bytes on; the netmask (k = 2) therefore lands at 56.
            r[4 + 24 * k] = 2;
            driving::Bytes::store32(r + 8 + 24 * k, words[k]);
        }
    }
    // The size is in bytes, not records: two interfaces give 152.
    if (returned != nullptr) driving::Bytes::store32(returned, kInterfaceRecord * count);
    return 0;
}

u32 set_option(State& s, const u32* a) {
    SocketSlot* slot = valid(s, a[0]);
    if (slot == nullptr) return kFail;
    // Level 0xFFFF with option 32 is SO_BROADCAST. Other options on an open handle are accepted
    // and ignored.
    if (a[1] == 0xFFFF && a[2] == 32) slot->broadcast = driving::Bytes::load32(guest_range(s, a[3], 4, false)) != 0;
    return 0;
}

}  // namespace

u32 winsock_call(State& s, u32 slot, const u32* args, u32 count, u32& pops) {
    pops = 0;
    // Missing arguments read as 0, as the native callers list only what they use.
    u32 a[9] = {};
    for (u32 i = 0; i < count && i < 9; ++i) a[i] = args[i];
    // Set before the call runs, so the caller knows how many argument bytes to take off the guest
    // stack.
    if (slot < 20) pops = kPops[slot];
    switch (slot) {
    case 0: {
        u8* data = guest_range(s, a[1], 400, true);
        std::memset(data, 0, 400);
        // Version 2.2 in both halves, the version in use and the highest supported; the version
        // the game asked for is not read.
        driving::Bytes::store32(data, 0x02020202);
        return 0;
    }
    case 1: return send_to(s, a);
    case 2: return receive_from(s, a);
    case 3:
    case 5: return swap16(a[0]);
    case 4: return open_socket(s, a);
    case 6: return bind_socket(s, a);
    // Checks the handle alone; the remaining arguments are not looked at.
    case 7: return valid(s, a[0]) != nullptr ? 0 : kFail;
    case 8: return close_socket(s, a);
    case 14: return ntoa(s, a[0]);
    case 17: return interface_list(s, a);
    case 18: return s.last_error;
    case 19: return set_option(s, a);
    default: break;
    }
    pops = 0;
    if (tracing()) std::fprintf(stderr, "[net] winsock %u\n", slot);
    throw std::runtime_error("Winsock import " + std::to_string(slot) + " not bridged");
}

}  // namespace lan
}  // namespace velora::platform
