// The message object: both constructors and the first-stream accessor.
#include "netlib_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

TEST_F(NetlibTest, MessageWithFreshStreams) {
    const std::uint32_t m = f.bump(20);
    f.put32(m + 12, 0);
    // Only the low byte of 0x105 is kept, so the byte at +8 reads 5.
    const auto r = f.run(0x55C690, m, {0x105, 1});
    EXPECT_EQ(r.eax, m);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(field(m, 0), 0x60822Cu);
    EXPECT_EQ(field(m, 4), 0u);
    EXPECT_EQ(f.u8(m + 8), 5);
    const auto allocs = f.calls_to(kAlloc);
    // Per stream: the object, its storage of 0 bytes, the growth for the flag bit.
    ASSERT_EQ(allocs.size(), 6u);
    // The order matters as well as the sizes: the first stream is complete, flag bit included,
    // before the second is allocated.
    const std::uint32_t sizes[] = {36, 0, 1, 36, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(allocs[i].args[0], sizes[i]);
    for (std::uint32_t h : {12u, 16u}) {
        const std::uint32_t s = field(m, h);
        ASSERT_NE(s, 0u);
        EXPECT_EQ(field(s, 0), 0x5EA4E4u);
        // The message's handle holds the one reference to each new stream.
        EXPECT_EQ(field(s, 4), 1u);
        EXPECT_EQ(f.u8(s + 33), 1);
        EXPECT_EQ(field(s, 28), 1u);
        EXPECT_EQ(content(s), std::vector<std::uint8_t>{0x01});
    }
    EXPECT_NE(field(m, 12), field(m, 16));
}

TEST_F(NetlibTest, MessageOverGivenBytes) {
    const std::uint32_t d1 = kObjects + 0x500, d2 = kObjects + 0x520;
    f.write(d1, {0x36, 0x11, 0x22, 0x33});
    f.write(d2, {0x01, 0xF0});
    const struct {
        // Lengths are in bits: four bytes give 32, or 33 when whole1 is 0, and two bytes give 16.
        // A null second buffer still yields a stream, holding one bit. The typed byte agrees with
        // the lowest bit of the given data: 0 for 0x36, 1 for 0x01.
        std::uint32_t whole1, d2, bytes2;
        std::uint32_t len1, typed1, len2, typed2;
    } cases[] = {
        {1, d2, 2, 32, 0, 16, 1},
        {0, d2, 2, 33, 0, 16, 1},
        {1, 0, 0, 32, 0, 1, 0},
    };
    for (const auto& c : cases) {
        const std::uint32_t m = f.bump(20);
        const auto r = f.run(0x55C790, m, {7, d1, 4, c.whole1, c.d2, c.bytes2});
        EXPECT_EQ(r.eax, m);
        EXPECT_EQ(r.removed, 24u);
        EXPECT_EQ(f.u8(m + 8), 7);
        const std::uint32_t s1 = field(m, 12), s2 = field(m, 16);
        EXPECT_EQ(field(s1, 24), c.len1);
        EXPECT_EQ(f.u8(s1 + 33), c.typed1);
        EXPECT_EQ(field(s2, 24), c.len2);
        EXPECT_EQ(f.u8(s2 + 33), c.typed2);
        EXPECT_EQ(field(s1, 4), 1u);
        EXPECT_EQ(field(s2, 4), 1u);
    }
    // The data are copied: the caller's bytes stay its own.
    const std::uint32_t m = f.bump(20);
    f.run(0x55C790, m, {7, d1, 4, 1, d2, 2});
    EXPECT_NE(field(field(m, 12), 8), d1);
    EXPECT_EQ(content(field(m, 12)), (std::vector<std::uint8_t>{0x36, 0x11, 0x22, 0x33}));
}

TEST_F(NetlibTest, AllocationFailureLeavesTheHandleEmpty) {
    f.stand_in(kAlloc, 0);
    const std::uint32_t m = kObjects + 0x700;
    // The handle starts nonzero so that the 0 checked below must have been written by the
    // constructor, despite every allocation answering 0.
    f.put32(m + 12, 0x1234);
    f.run(0x55C690, m, {1, 1});
    EXPECT_EQ(field(m, 12), 0u);
    EXPECT_EQ(field(m, 16), 0u);
}

TEST_F(NetlibTest, FirstStreamAccessorHandsOutReferences) {
    const std::uint32_t m = f.bump(20);
    f.run(0x55C690, m, {1, 0});
    const std::uint32_t s = field(m, 12);
    const std::uint32_t out = kObjects + 0x40;
    // The message holds the first reference and each call adds one for the caller, so the count
    // reads 2, then 3.
    for (std::uint32_t expected : {2u, 3u}) {
        f.put32(out, 0xAAAA);  // overwritten without being released
        const auto r = f.run(0x55C950, m, {out});
        EXPECT_EQ(r.eax, out);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(out), s);
        EXPECT_EQ(field(s, 4), expected);
    }
    EXPECT_TRUE(f.calls_to(kStreamDelete).empty());

    // An empty handle is handed out as 0, with no stream whose count could be raised.
    f.put32(m + 12, 0);
    f.put32(out, 0xAAAA);
    f.run(0x55C950, m, {out});
    EXPECT_EQ(f.u32(out), 0u);
}

TEST_F(NetlibTest, ConstructorClearsItsHandlesBeforeStoring) {
    // Whatever the handle words held before construction is not released.
    const std::uint32_t m = f.bump(20);
    const std::uint32_t old1 = f.bump(36), old2 = f.bump(36);
    // The old objects carry the stream vtable, so a release would reach the recorded
    // kStreamDelete. With a count of 1, old1 would drop to 0 and be deleted; its unchanged count
    // and the absence of calls show that it was left alone.
    f.put32(old1, 0x5EA4E4);
    f.put32(old1 + 4, 1);
    f.put32(old2, 0x5EA4E4);
    f.put32(old2 + 4, 2);
    // The constructor clears the handles first, so the old objects are not seen.
    f.put32(m + 12, old1);
    f.put32(m + 16, old2);
    f.run(0x55C690, m, {1, 0});
    EXPECT_TRUE(f.calls_to(kStreamDelete).empty());
    EXPECT_EQ(f.u32(old1 + 4), 1u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
