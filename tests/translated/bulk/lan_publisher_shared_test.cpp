// The LAN bodies the bulk set holds with the network set: the UTF-8 reader,
// the host open, the publisher's close and the withdraw's start, each run
// through the bulk set's own table with the network routines they reach
// outside it stood in.
#include "netlib_fixture.h"

namespace {
namespace VLR_UNITY_ID {

using velora::test::NetlibTest;
using velora::test::PcRaceCall;
using velora::test::TranslatedFixture;
using u32 = std::uint32_t;
using velora::test::kObjects;

class LanPublisherSharedTest : public NetlibTest {
protected:
    void SetUp() override {
        NetlibTest::SetUp();
        f.block(0x77FF80, 0x80);
        f.block(0x988E00, 0x200);
        f.block(0x7D6880, 0x80);
        // The race settings copy runs in the set: a record whose most
        // players byte is 1 and reserved places 3, its room text copied by
        // the C runtime.
        f.block(0x65A780, 0x80);
        f.put8(0x65A7B1, 1);
        f.put8(0x65A7B2, 3);
        f.stand_in(0x581780, 0);
    }
};

TEST_F(LanPublisherSharedTest, Utf8Reader) {
    const u32 text = kObjects, cursor = kObjects + 16;
    const std::vector<std::uint8_t> bytes{0xE2, 0x82, 0xAC, 0xC3, 0x41};
    f.write(text, bytes);
    f.put32(cursor, text);
    const u32 want[] = {0x20AC, 0x3F, 0x41};
    const u32 steps[] = {3, 1, 1};
    u32 at = text;
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(f.run(0x48FF50, 0, {cursor}).eax, want[i]) << i;
        at += steps[i];
        EXPECT_EQ(f.u32(cursor), at) << i;
    }
}

TEST_F(LanPublisherSharedTest, HostOpenCloseAndWithdrawStart) {
    constexpr u32 P = 0x988ED4, W = 0x988EFC;
    f.put32(P + 4, 7);
    f.put32(P + 32, 9);
    EXPECT_EQ(f.run(0x431B10, 0, {1}).removed, 4u);
    EXPECT_EQ(f.u32(0x7D68AC), 0x98A650u);
    EXPECT_EQ(f.u32(0x77FF90), 2u) << "at least two players";
    EXPECT_EQ(f.u32(0x77FF94), 1u) << "a public place left";
    EXPECT_EQ(f.u32(P + 4), 1u);
    EXPECT_EQ(f.u32(P + 12), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(P + 32), 0u);
    // The close: the request given back, the timers and the record cleared.
    const u32 handle = kObjects + 0x40;
    f.put32(handle, 2);
    f.put32(P + 20, handle);
    f.put32(P + 28, 5);
    f.put8(P + 36, 1);
    EXPECT_EQ(f.run(0x431380, P, {}).removed, 0u);
    EXPECT_EQ(f.u32(P + 20), 0u);
    EXPECT_EQ(f.u32(handle), 0u);
    EXPECT_EQ(f.u32(P + 28), 0u);
    EXPECT_EQ(f.u8(P + 36), 0u);
    EXPECT_EQ(f.u32(P + 4), 0u);
    // The withdraw's start names this machine's session.
    f.put32(W + 24, 3);
    f.run(0x432C60, W, {});
    EXPECT_EQ(f.u32(W + 24), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(W + 4), 1u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
