// LAN play over the one-host virtual LAN: one copy to itself and to a
// second socket, and two copies in two processes exchanging records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "copies_rig.h"
#include "lan_rig.h"
#include "support/lan_peer.h"
#include "support/memory_lan.h"

namespace {

using namespace velora::platform;
using lan_test::context;
using lan_test::started;
using lan_test::u32;
using lan_test::VlanDir;
using lan_test::run_two_copies;
using velora::test_support::LanPeer;
using velora::test_support::MemoryLan;
using Bytes = std::vector<std::uint8_t>;

// A copy sends to its own address and broadcasts to another socket; its
// own unicast socket hears only the first.
TEST(LanVlan, SendsToItselfAndBroadcasts) {
    VlanDir dir;
    started();
    setenv("VLR_NET_VLAN", (dir.path() + ":10.0.0.2").c_str(), 1);
    LanPeer peer(context(), "10.0.0.2", 4, "10.0.0.2", 8, true);
    unsetenv("VLR_NET_VLAN");
    const PcNetworkPlatform second = vlan_platform(dir.path() + ":10.0.0.9");
    const int fd = second.open(41455, false);
    ASSERT_GE(fd, 0);
    const NativeNetworkStats before = native_network_stats();
    ASSERT_TRUE(peer.queue({19, 1}));
    ASSERT_TRUE(peer.flush());
    EXPECT_TRUE(LanPeer::until(2.0, [&] {
        peer.receive_all();
        return native_network_stats().received > before.received;
    }));
    EXPECT_EQ(native_network_stats().dropped, before.dropped);
    // A broadcast from the broadcasting socket.
    lan::N n(context(), lan::state(context()));
    const u32 w = lan::state(context()).heap->alloc(24);
    const u32 buffer = lan::state(context()).heap->alloc(8);
    n.new_writer(w, buffer, 8);
    n.put_value(w, 2, 2);
    n.write_byte(w, 19);
    n.write_byte(w, 0);
    EXPECT_EQ(n.send_491b60(w, 0, 1), 1u);
    Bytes got(16);
    unsigned address = 0;
    unsigned short port = 0;
    int r = 0;
    EXPECT_TRUE(LanPeer::until(2.0, [&] { return (r = second.receive(fd, got.data(), 16, address, port)) > 0; }));
    EXPECT_EQ(r, 4);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{2, 0, 19, 0}));
    EXPECT_EQ(address, MemoryLan::ip("10.0.0.2"));
    EXPECT_EQ(ntohs(port), 41456);
    const u32 received = native_network_stats().received;
    peer.receive_all();
    EXPECT_EQ(native_network_stats().received, received);  // not the sender's own name
    second.close(fd);
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// The host at 10.0.0.2: takes the guest's flag and state block, answers
// each datagram with a flag, and declines a record of a type no handler
// takes (7) with a leave.
TEST(LanChild, PeerHost) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    started();
    LanPeer peer(context(), "10.0.0.2", 4, "10.0.0.3", 8, true);
    PcRaceMemory& m = peer.memory();
    const u32 reference = LanPeer::kOwn + 5 * 2160;
    peer.reset_player(reference, 8, "10.0.0.3");
    peer.fill_state(reference, 2, 3);
    const Bytes expected = peer.state_block(reference);
    ASSERT_EQ(expected.size(), 165u);
    u32 flags = 0;
    const bool done = LanPeer::until(8.0, [&] {
        peer.receive_all();
        if (m.u8(LanPeer::kOther + 16) != 0 && m.u8(LanPeer::kOther + 17) == 1) {
            m.put8(LanPeer::kOther + 16, 0);
            if (peer.state_block(LanPeer::kOther) == expected) {
                peer.queue({19, 1});
                peer.flush();
                ++flags;
            }
        }
        return flags > 0 && native_network_stats().sent > flags;
    });
    EXPECT_TRUE(done) << "flags " << flags << " sent " << native_network_stats().sent;
    // The guest's record filled exactly.
    EXPECT_EQ(peer.state_block(LanPeer::kOther), expected);
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_EQ(m.u8(LanPeer::kOther + 32 + 136 * i + 16), 0);
        EXPECT_EQ(m.u8(LanPeer::kOther + 32 + 136 * i + 92), 0);
    }
    EXPECT_EQ(m.u32(LanPeer::kOther + 32 + 136 * 2 + 64), 0u);  // nothing past the count
    EXPECT_EQ(native_network_stats().faults, 0u);
    EXPECT_EQ(native_network_stats().dropped, 0u);
}

// The guest at 10.0.0.3: sends its flag and state block until the host's
// flag arrives, then a record the host declines, and waits for the leave.
TEST(LanChild, PeerGuest) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    started();
    LanPeer peer(context(), "10.0.0.3", 8, "10.0.0.2", 4, false);
    PcRaceMemory& m = peer.memory();
    peer.fill_state(LanPeer::kOwn, 2, 3);
    Bytes state = {25};
    const Bytes block = peer.state_block(LanPeer::kOwn);
    state.insert(state.end(), block.begin(), block.end());
    const bool flagged = LanPeer::until(8.0, [&] {
        peer.queue({19, 1});
        peer.queue(state);
        peer.flush();
        peer.receive_all();
        return m.u8(LanPeer::kOther + 17) == 1;
    });
    ASSERT_TRUE(flagged);
    peer.queue({7, 1, 0, 0, 0});
    peer.flush();
    // Read the unicast socket directly until the leave arrives.
    const u32 reader = lan::state(context()).heap->alloc(24 + 2048);
    const u32 sender = lan::state(context()).heap->alloc(12);
    std::memset(m.at(reader, 24, true), 0, 24);
    m.put32(reader, reader + 24);
    m.put32(reader + 8, 2048);
    const bool left = LanPeer::until(8.0, [&] {
        u32 out = 0;
        // The receive removes three words, the last unused.
        const u32 args[3] = {0, sender, 0};
        if (native_network_invoke(context(), 0x491A90, reader, args, 3, out) == 0 || out == 0) return false;
        return m.u32(reader + 4) == 4 && m.u8(reader + 24 + 2) == 17;
    });
    ASSERT_TRUE(left);
    EXPECT_EQ(m.u16(reader + 22), 4);  // from the host's id
    EXPECT_EQ(m.u8(reader + 24 + 3), 0);  // reason 0
    EXPECT_EQ(native_network_stats().faults, 0u);
}

TEST(LanFresh, TwoPeersOverTheVirtualLan) {
    VlanDir dir;
    run_two_copies(dir, {"PeerHost", "10.0.0.2"}, {"PeerGuest", "10.0.0.3"}, 30000);
    // Only the two copies' names were made.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"10.0.0.2:41455", "10.0.0.3:41455"}));
}

}  // namespace
