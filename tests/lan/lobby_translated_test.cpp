// The lobby with VLR_NET_TR=all: every routine the network set holds runs
// translated, every other address natively. A searching copy takes hostile
// and whole answers through the translated search tick; a hosting copy
// answers a query through the translated receive hook and drops short ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby_rig.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace lan_test;
using velora::test_support::MemoryLan;
using Bytes = std::vector<std::uint8_t>;

Bytes answer_of(std::size_t length, std::uint8_t fill) {
    Bytes b(length, fill);
    for (std::size_t i = 0; i < 2 && i < length; ++i) b[i] = 0;
    if (length > 2) b[2] = 27;
    return b;
}

TEST(LanChild, AllSearchesTranslated) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    MemoryLan net;
    lan::State& s = lobby_started(net.platform("10.0.0.2"));
    PcRaceMemory& m = s.memory;
    const u32 dropped = native_network_stats().dropped;
    ASSERT_TRUE(invoke(0x454140, 0, {0, 0}).first);
    ASSERT_EQ(m.u32(kSearch + 20), 60u);
    for (std::size_t n : {0u, 1u, 2u, 3u, 30u, 62u})
        ASSERT_TRUE(net.inject(MemoryLan::ip("10.0.0.2"), 41456, answer_of(n, 'x'), MemoryLan::ip("10.0.0.66"), 41455));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(tick());
    EXPECT_EQ(m.i32(kHostCount), 0);
    EXPECT_EQ(m.u8(kSearch + 24), 0u);
    // The empty one is nothing received; the others are dropped and counted.
    EXPECT_EQ(native_network_stats().dropped, dropped + 5);
    ASSERT_TRUE(net.inject(MemoryLan::ip("10.0.0.2"), 41456, answer_of(63, 'N'), MemoryLan::ip("10.0.0.66"), 41455));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tick());
    ASSERT_EQ(m.i32(kHostCount), 1);
    EXPECT_EQ(m.u32(kHosts + 32), MemoryLan::ip("10.0.0.66"));
    EXPECT_EQ(guest_text(m, kHosts + 48, 40), std::string(16, 'N'));
    // The cycle runs out on its 60th tick and keeps its host.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(tick());
    EXPECT_EQ(m.u32(kSearch + 20), 0u);
    EXPECT_EQ(m.i32(kHostCount), 1);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanChild, AllAnswersTranslated) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    MemoryLan net;
    lan::State& s = lobby_started(net.platform("10.0.0.1"));
    PcRaceMemory& m = s.memory;
    ASSERT_TRUE(invoke(0x454100, 0, {}).first);
    ASSERT_EQ(m.u8(kLobby + 7), 1);
    const int searcher = net.platform("10.0.0.9").open(41456, true);
    (void)searcher;
    const u32 dropped = native_network_stats().dropped;
    for (const Bytes& query : {Bytes{}, Bytes{1}, Bytes{1, 0}, Bytes{1, 0, 26}})
        ASSERT_TRUE(net.inject(MemoryLan::ip("10.0.0.1"), 41455, query, MemoryLan::ip("10.0.0.9"), 41456));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tick());
    MemoryLan::Datagram d;
    int answers = 0;
    while (net.take(MemoryLan::ip("10.0.0.9"), 41456, d)) {
        ASSERT_EQ(d.bytes.size(), 63u);
        EXPECT_EQ(d.bytes[2], 27u);
        ++answers;
    }
    EXPECT_EQ(answers, 1);
    // The two shorter than their head are dropped by the receive loop; the
    // one that ends before its type byte by the translated answer's read.
    EXPECT_EQ(native_network_stats().dropped, dropped + 2);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanFresh, TheLobbyRunsTranslatedUnderAll) {
    for (const char* name : {"LanChild.AllSearchesTranslated", "LanChild.AllAnswersTranslated"}) {
        const auto r = child(name, {"VLR_NET_TR=all"});
        EXPECT_EQ(r.exit_code, 0) << r.output;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
