// The flush's tail block behind a closed packet, through the native row in
// the test process and through the translation in a child whose VLR_NET_TR
// lists it: the pending message goes out when its length, the packet's and
// its type byte come to the capacity, and stays pending one byte beyond.
#include <gtest/gtest.h>

#include <vector>

#include "../../lan/transport_rig.h"

namespace velora::test::lan_flush_tail_twins {
namespace {

using lan_test::Bytes;
using lan_test::MemoryLan;
using lan_test::TransportRig;
using lan_test::u32;

constexpr u32 kCapacity = 1304, kTailType = 0x854, kTailLength = 0x858, kTail = 0x7EC;

void tail_fit() {
    struct Row {
        const char* name;
        u32 tail;
        bool sent;
    };
    // One record of 1,251 bytes closes into a packet of 1,253: a tail of 50
    // makes 50 + 1,253 + 1 = 1,304.
    const Row rows[] = {{"just fits", 50, true}, {"one byte over", 51, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TransportRig r;
        const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
        const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
        r.make_session({own, p}, own, own, true);
        r.peer("10.0.0.3");
        ASSERT_EQ(r.m.u32(p + 0x2A4), kCapacity);
        const auto [queued, ignored] = lan_test::invoke(0x4F4ED0, p, {r.message(TransportRig::record(24, 1251))});
        ASSERT_TRUE(queued) << platform::native_network_stats().last_fault;
        ASSERT_EQ(r.m.u32(p + 0x2A0), 1253u);
        r.m.put32(p + kTailType, 0x1F3);
        for (u32 i = 0; i < row.tail; ++i) r.m.put8(p + kTail + i, static_cast<std::uint8_t>(0x40 + i));
        r.m.put32(p + kTailLength, row.tail);
        const auto [flushed, unused] = lan_test::invoke(0x4F4D80, p, {});
        ASSERT_TRUE(flushed) << platform::native_network_stats().last_fault;
        const std::vector<MemoryLan::Datagram> got = r.at("10.0.0.3");
        ASSERT_EQ(got.size(), 1u);
        const Bytes& d = got[0].bytes;
        if (row.sent) {
            ASSERT_EQ(d.size(), kCapacity);
            EXPECT_EQ(d[1253], 0xF3) << "the type's low byte";
            for (u32 i = 0; i < row.tail; ++i) EXPECT_EQ(d[1254 + i], 0x40 + i) << i;
            EXPECT_EQ(r.m.u32(p + kTailLength), 0u);
        } else {
            EXPECT_EQ(d.size(), 1253u);
            EXPECT_EQ(r.m.u32(p + kTailLength), row.tail) << "left for a later packet";
        }
        EXPECT_EQ(r.m.u32(p + 0x2A0), 0u);
    }
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

TEST(LanFlushTailTwins, TheNativeRowFitsTheTailToTheByte) { tail_fit(); }

TEST(LanFlushTailChild, TheTranslationFitsTheTailToTheByte) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    tail_fit();
}

TEST(LanFlushTailTwins, TheTranslationFitsTheTailToTheByteInAChild) {
    const auto r = lan_test::child("LanFlushTailChild.TheTranslationFitsTheTailToTheByte", {"VLR_NET_TR=4f4d80,4f4ed0"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
}  // namespace velora::test::lan_flush_tail_twins
