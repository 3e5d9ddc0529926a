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
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tick()) << native_network_stats().last_fault;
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

// What the lobby's translations read of the image and of the module's
// import slots.
TEST(LanLobbyImage, TheBytesTheLobbyReads) {
    MemoryLan net;
    lan::State& s = lobby_started(net.platform("10.0.0.2"));
    PcRaceMemory& m = s.memory;
    struct Word {
        u32 at, value;
    };
    const Word words[] = {
        {0x627C30, 0x430590}, {0x627BFC, 0x430590}, {0x627BFC + 8, 0x4305B0}, {0x627BC8, 0x430610},
        {0x627BC8 + 16, 0x430700}, {0x627C08, 0x430570}, {0x627C3C, 0x430590}, {0x627C4C + 4, 0x430B00},
        {0x627C4C + 8, 0x430B40}, {0x627C58 + 8, 0x491CD0}, {0x627C58 + 12, 0x430EE0}, {0x5C1C18 + 4, 0x491CC0},
        {0x627C48, 0x491900},
        // The lobby host listener's event clear, and apart from it the class
        // of the host messages' writers, whose write marks changed bytes.
        {0x627C40, 0x48F900}, {0x627D00, 0x491940}, {0x63AFB0, 0x627D00},
        // The Winsock slots the send and receive call: sendto, recvfrom and
        // the two byte swaps, each the module's thunk of its kind.
        {0x5961FC, 0xFA10004}, {0x596200, 0xFA10008}, {0x596204, 0xFA1000C}, {0x59620C, 0xFA10014},
    };
    for (const Word& w : words) EXPECT_EQ(m.u32(w.at), w.value) << std::hex << w.at;
    for (const u32 f : {0x628138u, 0x628064u, 0x6281C8u, 0x6281CCu, 0x62806Cu}) EXPECT_GT(m.f32(f), 0.0f) << std::hex << f;
}

// The call service answers the frontend time on the x87 stack, from the
// word the native list draw reads; a native caller takes its bits.
TEST(LanLobbyImage, TheFrontendTimeOnTheX87Stack) {
    MemoryLan net;
    lan::State& s = lobby_started(net.platform("10.0.0.2"));
    s.memory.putf(0x842110, 48.5f);
    PcRaceCall call;
    call.address = 0x4AF500;
    PcCallAnswer answer;
    call.answer = &answer;
    lan::network_external(context(), s, call);
    EXPECT_EQ(answer.gave & PcCallAnswer::kSt0, PcCallAnswer::kSt0);
    EXPECT_EQ(answer.st0, 48.5);
    call.answer = nullptr;
    EXPECT_EQ(lan::network_external(context(), s, call), s.memory.u32(0x842110));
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
