// The Winsock layer over the in-memory back end: handles, lazy host
// sockets, error codes, and guest ranges checked before the back end sees
// them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lan_rig.h"
#include "support/guest_ranges.h"
#include "support/memory_lan.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using lan_test::started;
using lan_test::u32;
using velora::test_support::MemoryLan;
namespace tg = velora::test_support;

constexpr u32 kFail = 0xFFFFFFFFu;

struct Rig {
    lan::State& s = started();
    MemoryLan net;
    u32 block = 0;  // 2 KiB of guest heap

    Rig() {
        native_network_set_platform(net.platform("10.0.0.2"));
        s.sockets = {};
        s.last_error = 0;
        block = s.heap->alloc(2048);
        std::memset(s.memory.at(block, 2048, true), 0, 2048);
    }
    ~Rig() { native_network_set_platform(PcNetworkPlatform{}); }

    u32 ws(u32 slot, std::vector<u32> args, u32* pops = nullptr) {
        u32 p = 0;
        const u32 r = lan::winsock_call(s, slot, args.data(), static_cast<u32>(args.size()), p);
        if (pops != nullptr) *pops = p;
        return r;
    }
    // A sockaddr_in at `at`: port and address in network byte order.
    void sockaddr(u32 at, const char* address, unsigned short port) {
        s.memory.put16(at, 2);
        s.memory.put16(at + 2, htons(port));
        s.memory.put32(at + 4, MemoryLan::ip(address));
    }
};

std::string refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// The layer's answers as one sequence of calls: each row's result and the
// code WSAGetLastError gives afterwards.
TEST(Winsock, CallsAndCodes) {
    Rig r;
    // WSADATA's 400 bytes at buf.
    const u32 buf = r.block, to = r.block + 416, from = r.block + 448, fromlen = r.block + 480, word = r.block + 484,
              ifs = r.block + 1024, returned = r.block + 1200;
    r.s.memory.put32(word, 1);
    r.sockaddr(to, "10.0.0.3", 41455);
    r.net.interfaces = {{MemoryLan::ip("10.0.0.2"), MemoryLan::ip("10.0.0.255"), MemoryLan::ip("255.255.255.0")},
                        {MemoryLan::ip("10.0.0.5"), 0, 0},
                        {MemoryLan::ip("10.0.0.6"), 0, 0}};
    // A peer at 10.0.0.3:41455 of the in-memory LAN.
    const PcNetworkPlatform peer = r.net.platform("10.0.0.3");
    const int peer_fd = peer.open(41455, false);

    struct Row {
        const char* what;
        u32 slot;
        std::vector<u32> args;
        u32 result;
        u32 error;  // WSAGetLastError afterwards
        u32 pops;
    };
    const Row rows[] = {
        {"startup", 0, {0x202, buf}, 0, 0, 8},
        {"stream socket", 4, {2, 1, 6}, kFail, 10024, 12},
        {"datagram socket", 4, {2, 2, 17}, 1, 10024, 12},
        {"invalid sendto", 1, {9, buf, 4, 0, to, 16}, kFail, 10038, 24},
        {"invalid recvfrom", 2, {0, buf, 4, 0, 0, 0}, kFail, 10038, 24},
        {"invalid bind keeps the code", 6, {9, to, 16}, kFail, 10038, 12},
        {"invalid ioctlsocket", 7, {9, 0x8004667E, word}, kFail, 10038, 12},
        {"invalid setsockopt", 19, {9, 0xFFFF, 32, word, 4}, kFail, 10038, 20},
        {"closesocket of nothing", 8, {9}, 0, 10038, 4},
        {"unbound sendto", 1, {1, buf, 6, 0, to, 16}, 6, 10038, 24},
        {"nothing waiting", 2, {1, buf, 64, 0, from, fromlen}, kFail, 10035, 24},
        {"htons", 5, {0x12345678}, 0x7856, 10035, 4},
        {"ntohs", 3, {0xABCD0102}, 0x0201, 10035, 4},
        {"bind again keeps the socket", 6, {1, to, 16}, 0, 10035, 12},
        {"ioctlsocket", 7, {1, 0x8004667E, word}, 0, 10035, 12},
        {"ntoa", 14, {0x0100007F}, 0xEF90000, 10035, 4},
        {"interface list", 17, {1, 0x4004747F, 0, 0, ifs, 100, returned, 0, 0}, 0, 10035, 36},
        {"other ioctl", 17, {1, 0x12345678, 0, 0, ifs, 100, returned, 0, 0}, kFail, 10045, 36},
        {"last error", 18, {}, 10045, 10045, 0},
    };
    for (const Row& row : rows) {
        u32 pops = 0xCD;
        EXPECT_EQ(r.ws(row.slot, row.args, &pops), row.result) << row.what;
        EXPECT_EQ(pops, row.pops) << row.what;
        EXPECT_EQ(r.ws(18, {}), row.error) << row.what;
    }
    // WSADATA: version 2.2 twice, 396 zero bytes.
    EXPECT_EQ(r.s.memory.u32(buf), 0x02020202u);
    // The unbound send opened a host socket on port 0, which the second
    // bind did not move, and reached the peer.
    ASSERT_EQ(r.net.opens.size(), 2u);  // the peer's and the handle's
    EXPECT_EQ(r.net.opens[1].first, 0);
    EXPECT_EQ(r.s.sockets[0].port, 41455);
    MemoryLan::Datagram d;
    ASSERT_TRUE(r.net.take(MemoryLan::ip("10.0.0.3"), 41455, d));
    EXPECT_EQ(d.bytes.size(), 6u);
    EXPECT_EQ(ntohs(d.port), 50000);  // the first fresh port
    // ntoa's shared text.
    EXPECT_STREQ(reinterpret_cast<const char*>(r.s.ntoa_buffer.data()), "127.0.0.1");
    EXPECT_EQ(r.ws(14, {0x0505A8C0}), 0xEF90000u);
    EXPECT_EQ(r.s.memory.u8(0xEF90000 + 11), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.s.ntoa_buffer.data()), "192.168.5.5");
    // One whole record fits in 100 bytes, whatever the list holds.
    EXPECT_EQ(r.s.memory.u32(returned), 76u);
    EXPECT_EQ(r.s.memory.u32(ifs), 3u);
    EXPECT_EQ(r.s.memory.u16(ifs + 4), 2u);
    EXPECT_EQ(r.s.memory.u32(ifs + 8), MemoryLan::ip("10.0.0.2"));
    EXPECT_EQ(r.s.memory.u16(ifs + 28), 2u);
    EXPECT_EQ(r.s.memory.u32(ifs + 32), MemoryLan::ip("10.0.0.255"));
    EXPECT_EQ(r.s.memory.u32(ifs + 56), MemoryLan::ip("255.255.255.0"));
    EXPECT_EQ(r.s.memory.u32(ifs + 76), 0u);

    // A datagram from the peer: its sockaddr and length written.
    const unsigned char bytes[3] = {1, 2, 3};
    peer.send(peer_fd, bytes, 3, MemoryLan::ip("10.0.0.2"), htons(50000));
    const std::uint32_t received = native_network_stats().received;
    r.s.memory.put32(fromlen, 99);
    for (u32 i = 0; i < 32; ++i) r.s.memory.put8(from + i, static_cast<std::uint8_t>(0xB0 + i));
    for (u32 i = 0; i < 8; ++i) r.s.memory.put8(buf + i, 0xA5);
    // The datagram's bytes, the sender's sockaddr (its padding zeroed) and
    // the length word; nothing past the datagram or the sockaddr.
    const auto diff = tg::GuestDiff::writable(r.s.memory);
    EXPECT_EQ(r.ws(2, {1, buf, 64, 0, from, fromlen}), 3u);
    EXPECT_EQ(native_network_stats().received, received + 1);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .bytes(buf, {1, 2, 3})
                               .u16(from, 2)
                               .u16(from + 2, htons(41455))
                               .u32(from + 4, MemoryLan::ip("10.0.0.3"))
                               .bytes(from + 8, std::vector<std::uint8_t>(8, 0))
                               .u32(fromlen, 16)));
    // The code stays until a call fails.
    EXPECT_EQ(r.ws(18, {}), 10045u);
}

TEST(Winsock, SixteenHandles) {
    Rig r;
    for (u32 h = 1; h <= 16; ++h) EXPECT_EQ(r.ws(4, {2, 2, 0}), h);
    EXPECT_EQ(r.ws(4, {2, 2, 0}), kFail);
    EXPECT_EQ(r.ws(18, {}), 10024u);
    EXPECT_EQ(r.ws(8, {5}), 0u);
    EXPECT_EQ(r.ws(4, {2, 2, 0}), 5u);
}

// SO_BROADCAST before the first use makes the lazy host socket a
// broadcasting one; bind opens it on the bound port.
TEST(Winsock, BroadcastOptionAndBind) {
    Rig r;
    const u32 one = r.block, name = r.block + 16;
    r.s.memory.put32(one, 1);
    r.sockaddr(name, "0.0.0.0", 41456);
    EXPECT_EQ(r.ws(4, {2, 2, 17}), 1u);
    EXPECT_EQ(r.ws(19, {1, 0xFFFF, 32, one, 4}), 0u);
    EXPECT_EQ(r.ws(19, {1, 6, 1, 0, 0}), 0u);  // other options: accepted, not read
    EXPECT_EQ(r.ws(6, {1, name, 16}), 0u);
    ASSERT_EQ(r.net.opens.size(), 1u);
    EXPECT_EQ(r.net.opens[0], (std::pair<unsigned short, bool>{41456, true}));
    // Closing gives the host socket back and frees the handle.
    const int fd = r.s.sockets[0].fd;
    EXPECT_EQ(r.ws(8, {1}), 0u);
    EXPECT_EQ(r.net.sockets().count(fd), 0u);
    EXPECT_EQ(r.s.sockets[0].open, 0);
    // A host socket that can't be opened: bind fails with 10048, sendto and
    // recvfrom with 10038.
    r.net.fail_open = true;
    EXPECT_EQ(r.ws(4, {2, 2, 17}), 1u);
    EXPECT_EQ(r.ws(6, {1, name, 16}), kFail);
    EXPECT_EQ(r.ws(18, {}), 10048u);
    EXPECT_EQ(r.ws(1, {1, r.block, 4, 0, name, 16}), kFail);
    EXPECT_EQ(r.ws(18, {}), 10038u);
    EXPECT_EQ(r.ws(2, {1, r.block, 4, 0, 0, 0}), kFail);
    EXPECT_EQ(r.ws(18, {}), 10038u);
}

// A back end without an operation, and one whose receive fails.
TEST(Winsock, MissingOperationsAndErrors) {
    Rig r;
    PcNetworkPlatform p;
    p.open = [](unsigned short, bool) { return 7; };
    p.receive = [](int, unsigned char*, unsigned, unsigned&, unsigned short&) { return -1; };
    p.send = [](int, const unsigned char*, unsigned, unsigned, unsigned short) { return -1; };
    native_network_set_platform(std::move(p));
    const u32 to = r.block + 64;
    r.sockaddr(to, "10.0.0.3", 41455);
    EXPECT_EQ(r.ws(4, {2, 2, 17}), 1u);
    EXPECT_EQ(r.ws(2, {1, r.block, 16, 0, 0, 0}), kFail);
    EXPECT_EQ(r.ws(18, {}), 10054u);
    // A failed send: -1, and the code stays.
    EXPECT_EQ(r.ws(1, {1, r.block, 16, 0, to, 16}), kFail);
    EXPECT_EQ(r.ws(18, {}), 10054u);
    EXPECT_EQ(r.ws(17, {1, 0x4004747F, 0, 0, r.block, 760, 0, 0, 0}), kFail);
    EXPECT_EQ(r.ws(18, {}), 10045u);
    // Closing without a close operation still frees the handle.
    EXPECT_EQ(r.ws(8, {1}), 0u);
    EXPECT_EQ(r.s.sockets[0].open, 0);
}

// Slots the game never calls are refused, above 19 too.
TEST(Winsock, UnansweredSlotsThrow) {
    Rig r;
    for (u32 slot : {9u, 12u, 13u, 15u, 16u, 20u, 255u}) {
        u32 pops = 0xCD;
        const u32 args[1] = {1};
        EXPECT_EQ(refusal([&] { lan::winsock_call(r.s, slot, args, 1, pops); }),
                  "Winsock import " + std::to_string(slot) + " not bridged");
        EXPECT_EQ(pops, 0u);
    }
}

// Every guest range is checked through the map before the back end is
// called: nothing is sent, and a waiting datagram stays waiting.
TEST(Winsock, GuestRangesAreChecked) {
    Rig r;
    const u32 to = r.block + 64, heap_end = lan::kHeapBase + lan::kHeapSize;
    r.sockaddr(to, "10.0.0.3", 41455);
    const PcNetworkPlatform peer = r.net.platform("10.0.0.3");
    peer.open(41455, false);
    EXPECT_EQ(r.ws(4, {2, 2, 17}), 1u);
    EXPECT_EQ(r.ws(1, {1, r.block, 4, 0, to, 16}), 4u);  // opens the host socket
    const unsigned char bytes[2] = {1, 2};
    peer.send(3, bytes, 2, MemoryLan::ip("10.0.0.2"), htons(50000));
    const unsigned sends = r.net.sends;
    // A read-only span of the installed image, room for a sockaddr.
    u32 image = 0;
    for (const PcRaceMemory::Region& g : r.s.memory.regions())
        if (!g.writable && g.length >= 16 && image == 0) image = g.base;
    ASSERT_NE(image, 0u);
    struct Row {
        const char* what;
        u32 slot;
        std::vector<u32> args;
    };
    const Row rows[] = {
        {"send past the heap", 1, {1, heap_end - 8, 16, 0, to, 16}},
        {"send length wraps", 1, {1, r.block, 0xFFFFFFF0u, 0, to, 16}},
        {"destination unmapped", 1, {1, r.block, 4, 0, 0x10, 16}},
        {"receive into the image", 2, {1, 0x401000, 16, 0, 0, 0}},
        {"receive past the heap", 2, {1, heap_end - 8, 16, 0, 0, 0}},
        {"from unmapped", 2, {1, r.block, 16, 0, 0x10, 0}},
        {"from read-only", 2, {1, r.block, 16, 0, image, 0}},
        {"fromlen unmapped", 2, {1, r.block, 16, 0, 0, 0x10}},
        {"WSADATA past the heap", 0, {0x202, heap_end - 399}},
        {"interfaces past the heap", 17, {1, 0x4004747F, 0, 0, heap_end - 100, 152, 0, 0, 0}},
        {"bytes returned unmapped", 17, {1, 0x4004747F, 0, 0, r.block, 76, 0x10, 0, 0}},
        {"bind name unmapped", 6, {1, 0x10, 16}},
        {"option value unmapped", 19, {1, 0xFFFF, 32, 0x10, 4}},
    };
    for (const Row& row : rows) {
        const auto diff = tg::GuestDiff::writable(r.s.memory);
        EXPECT_NE(refusal([&] { r.ws(row.slot, row.args); }).find("network: Winsock range"), std::string::npos)
            << row.what;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << row.what;
    }
    EXPECT_EQ(r.net.sends, sends);
    // The datagram still waits for a buffer that holds.
    EXPECT_EQ(r.ws(2, {1, r.block, 16, 0, 0, 0}), 2u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
