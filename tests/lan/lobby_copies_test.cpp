// Two copies over the one-host virtual LAN find each other: A hosts the
// lobby session, B searches, lists A with its seats and room text and
// joins it as far as the join's wait for acceptance; A keeps its one
// session. And a scripted peer's hostile lobby datagrams.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "copies_rig.h"
#include "lobby_rig.h"
#include "support/lan_lobby_harness.h"
#include "support/lan_peer.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace lan_test;
using velora::test_support::LanPeer;
using velora::test_support::MemoryLan;
using Bytes = std::vector<std::uint8_t>;

void put_text(PcRaceMemory& m, u32 at, const std::string& text, u32 room) {
    for (u32 i = 0; i < room; ++i) m.put8(at + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void name_this_copy(PcRaceMemory& m, const char* profile, const char* room) {
    put_text(m, 0x7C23E0, profile, 20);
    put_text(m, 0x65A7B8, room, 17);
    put_text(m, 0x830C10, "net name", 16);
}

// Ticks at about 200 a second until `done` answers true or the deadline.
template <class Done>
bool tick_until(double seconds, Done done) {
    return LanPeer::until(seconds, [&] {
        if (!tick()) return false;
        return done();
    });
}

TEST(LanChild, LobbyHostA) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = lobby_started(pc_network_bsd_platform());
    PcRaceMemory& m = s.memory;
    EXPECT_EQ(m.u32(0x7D6894), MemoryLan::ip("10.0.0.1"));
    name_this_copy(m, "Alpha", "Room of A");
    ASSERT_EQ(guest_text(m, 0x65A7B8, 17), "Room of A");
    ASSERT_TRUE(invoke(0x454100, 0, {}).first);
    ASSERT_EQ(m.u32(lan::kSessionWord), kLobby);
    ASSERT_EQ(m.u8(kLobby + 5), 1);
    ASSERT_EQ(m.u8(kLobby + 7), 1);
    const u32 own = m.u32(kLobby + 88);
    EXPECT_NE(m.u16(own), 0);
    // Serve until a reply has gone out, then a while longer for the join.
    const u32 sent_before = native_network_stats().sent;
    EXPECT_TRUE(tick_until(15.0, [&] { return native_network_stats().sent > sent_before; }));
    tick_until(1.5, [] { return false; });
    // Still the one session, hosted.
    EXPECT_EQ(m.u32(lan::kSessionWord), kLobby);
    EXPECT_EQ(m.u8(kLobby + 5), 1);
    EXPECT_EQ(m.u8(kLobby + 7), 1);
    EXPECT_EQ(m.u32(kLobby + 88), own);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    EXPECT_EQ(native_network_stats().dropped, 0u);
}

TEST(LanChild, LobbyGuestB) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = lobby_started(pc_network_bsd_platform());
    PcRaceMemory& m = s.memory;
    name_this_copy(m, "Bravo", "");
    bool found = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while (!found && std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(invoke(0x454140, 0, {0, 0}).first);
        EXPECT_EQ(m.u32(kSearch + 20), 60u);
        // A search lasts 60 ticks.
        for (int i = 0; i < 60; ++i) {
            ASSERT_TRUE(tick());
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        EXPECT_EQ(m.u32(kSearch + 20), 0u);
        found = m.i32(kHostCount) > 0;
    }
    ASSERT_TRUE(found) << native_network_stats().last_fault << " sent " << native_network_stats().sent;
    ASSERT_EQ(m.i32(kHostCount), 1);
    EXPECT_EQ(m.u32(kHosts + 32), MemoryLan::ip("10.0.0.1"));
    EXPECT_EQ(m.u32(kHosts + 36), 5u);  // setting 4, one seat used, + 2
    EXPECT_EQ(m.u32(kHosts + 44), 1u);
    EXPECT_EQ(guest_text(m, kHosts + 48, 17), "Alpha");
    EXPECT_EQ(guest_text(m, kHosts + 65, 17), "Room of A");
    // Join host 0: the join object's start (its slot 3) sets state 5.
    ASSERT_TRUE(invoke(0x430700, 0, {0, 0}).first);
    EXPECT_EQ(m.u32(0x830C08), kJoin);
    EXPECT_EQ(m.u32(0x7D689C), MemoryLan::ip("10.0.0.1"));
    EXPECT_EQ(m.u32(kJoin + 20), 5u);
    ASSERT_TRUE(tick());
    EXPECT_EQ(m.u32(kJoin + 20), 6u);
    const u32 host = m.u32(kLobby + 92);
    ASSERT_NE(host, 0u);
    EXPECT_EQ(m.u32(host + 580), MemoryLan::ip("10.0.0.1"));
    EXPECT_EQ(m.u16(host + 584), 41455);
    EXPECT_EQ(m.u32(kLobby + 20), 1u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanFresh, TwoCopiesFindEachOtherAndJoin) {
    VlanDir dir;
    run_two_copies(dir, {"LobbyHostA", "10.0.0.1"}, {"LobbyGuestB", "10.0.0.2"}, 40000);
}

// The same with the lobby's tick, search, answer, join and list draw
// translated in both copies.
TEST(LanFresh, TwoTranslatedCopiesFindEachOtherAndJoin) {
    VlanDir dir;
    run_two_copies(dir, {"LobbyHostA", "10.0.0.1"}, {"LobbyGuestB", "10.0.0.2"}, 40000,
                   {"VLR_NET_TR=4305b0,430b00,430b40,430770,4307b0,430700,430ee0,453c40,48dda0"});
}

// The same with every routine the network set holds translated in both
// copies: the guest's join frame calls the session's guest start with one
// word, which the image's slot removes.
TEST(LanFresh, TwoCopiesFindEachOtherAndJoinAllTranslated) {
    VlanDir dir;
    run_two_copies(dir, {"LobbyHostA", "10.0.0.1"}, {"LobbyGuestB", "10.0.0.2"}, 40000, {"VLR_NET_TR=all"});
}

// The same with the settings copy and the LAN menu action translated: the
// host table and the join come out the same.
TEST(LanFresh, TwoCopiesWithTheQuerySettingsAndMenuTranslated) {
    VlanDir dir;
    run_two_copies(dir, {"LobbyHostA", "10.0.0.1"}, {"LobbyGuestB", "10.0.0.2"}, 40000, {"VLR_NET_TR=454180,434eb0"});
}

// ---- A scripted hostile peer ---------------------------------------------------------

Bytes reply_bytes(std::size_t length, std::uint8_t fill) {
    Bytes b(length, fill);
    for (std::size_t i = 0; i < 2 && i < length; ++i) b[i] = 0;
    if (length > 2) b[2] = 27;
    return b;
}

TEST(LanLobby, HostileLobbyDatagrams) {
    MemoryLan net;
    lan::State& s = lobby_started(net.platform("10.0.0.2"));
    PcRaceMemory& m = s.memory;
    const u32 dropped = native_network_stats().dropped;
    ASSERT_TRUE(invoke(0x454140, 0, {0, 0}).first);
    // Short replies make no entry, whatever their type byte says.
    for (std::size_t n : {0u, 1u, 2u, 3u, 30u, 62u})
        ASSERT_TRUE(net.inject(MemoryLan::ip("10.0.0.2"), 41456, reply_bytes(n, 'x'), MemoryLan::ip("10.0.0.66"), 41455));
    // One datagram a tick; the copy's own broadcast request comes back too.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(tick());
    EXPECT_EQ(m.i32(kHostCount), 0);
    // The empty one is nothing received; the others end inside a field.
    EXPECT_EQ(native_network_stats().dropped, dropped + 5);
    // Thirty hosts whose names carry no NUL: twenty-five entries, each name cut.
    for (u32 i = 0; i < 30; ++i) {
        const std::string from = "10.0.1." + std::to_string(i + 1);
        ASSERT_TRUE(net.inject(MemoryLan::ip("10.0.0.2"), 41456, reply_bytes(63 + i % 3, 'N'), MemoryLan::ip(from.c_str()),
                               41455));
        ASSERT_TRUE(tick());
    }
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(tick());
    ASSERT_EQ(m.i32(kHostCount), 25);
    for (u32 i = 0; i < 25; ++i) {
        const u32 e = kHosts + 144 * i;
        EXPECT_EQ(guest_text(m, e + 48, 40), std::string(16, 'N')) << i;  // 17 bytes read, NUL at +64
        EXPECT_EQ(m.u8(e + 64), 0);
        EXPECT_EQ(m.u8(e + 81), 0);
    }
    // Nothing is written past the 25th entry.
    EXPECT_EQ(m.u32(kHosts + 144 * 25 + 32), 0u);
    EXPECT_EQ(m.u32(kHosts + 144 * 24 + 8), 0x01010101u);
    // A request to a copy that hosts nothing gets no reply.
    const int other = net.platform("10.0.0.9").open(41456, true);
    ASSERT_TRUE(net.inject(MemoryLan::ip("10.0.0.2"), 41455, Bytes{1, 0, 26}, MemoryLan::ip("10.0.0.9"), 41456));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tick());
    MemoryLan::Datagram d;
    bool replied = false;
    while (net.take(MemoryLan::ip("10.0.0.9"), 41456, d)) replied = replied || (d.bytes.size() > 2 && d.bytes[2] == 27);
    EXPECT_FALSE(replied);
    (void)other;
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

}  // namespace

namespace {

// The fuzz target's harness over its seeds and a sweep of shaped random
// datagrams: every one answered, listed or dropped, no fault.
TEST(LanLobby, FuzzHarnessInputs) {
    velora::test_support::LanLobbyHarness harness;
    Bytes reply = {0x06, 0x00, 0x00, 27, 10, 0, 0, 3, 0xEF, 0xA1, 10, 0, 0, 3, 5, 1};
    reply.resize(reply.size() + 34, 'h');
    reply.resize(reply.size() + 14, 1);
    const std::vector<Bytes> seeds = {{0x01, 0x01, 0x00, 26}, reply, {0x00}, {0x02, 0, 0, 27}, {0x01}};
    for (const Bytes& b : seeds) EXPECT_TRUE(harness.run(b.data(), b.size()));
    // The harness's own module, the current one after its runs.
    PcRaceMemory& m = lan::state().memory;
    EXPECT_EQ(m.i32(velora::test_support::LanLobbyHarness::kHostCount), 1);
    // The same through the translations: a request answered, a reply from
    // the same sender listed once, short ones dropped.
    const std::uint32_t dropped = native_network_stats().dropped;
    Bytes translated_reply = reply;
    translated_reply[0] = 0x16;
    const std::vector<Bytes> translated = {{0x11, 0x01, 0x00, 26}, translated_reply, {0x11, 1, 0}, {0x12, 0, 0, 27}};
    for (const Bytes& b : translated) EXPECT_TRUE(harness.run(b.data(), b.size())) << harness.last_error();
    EXPECT_EQ(m.i32(velora::test_support::LanLobbyHarness::kHostCount), 1);
    EXPECT_EQ(native_network_stats().dropped, dropped + 1);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    // The bulk set's packet reads over a host's datagrams: words until the
    // record is used up, then a run as long as the byte after the head
    // says, refused when it would pass the bytes held.
    const std::vector<Bytes> bulk = {{0x21, 0x00, 0x00, 4, 1, 2, 3, 4, 5, 6},
                                     {0x21, 0x00, 0x00, 200, 1, 2},
                                     {0x21, 0x00},
                                     {0x21, 0x00, 0x00, 5, 1, 2, 3}};
    for (const Bytes& b : bulk) EXPECT_TRUE(harness.run(b.data(), b.size())) << harness.last_error();
    std::uint32_t x = 777;
    for (int i = 0; i < 3000; ++i) {
        Bytes b(1 + (x % 80));
        for (auto& v : b) {
            x = x * 1103515245u + 12345u;
            v = static_cast<std::uint8_t>(x >> 16);
        }
        // Mostly lobby types, and many replies from new senders.
        if (b.size() > 3 && (i & 1) == 0) b[3] = (i & 2) != 0 ? 26 : 27;
        if ((i & 7) == 0) b.resize(64, 'r');
        if ((i % 5) == 0) b[0] = static_cast<std::uint8_t>((b[0] & ~0x10) | 0x21);
        ASSERT_TRUE(harness.run(b.data(), b.size())) << i << " " << harness.last_error();
    }
    EXPECT_LE(m.i32(velora::test_support::LanLobbyHarness::kHostCount), 25);
    EXPECT_EQ(native_network_stats().faults, 0u);
    EXPECT_GT(native_network_stats().dropped, 0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
