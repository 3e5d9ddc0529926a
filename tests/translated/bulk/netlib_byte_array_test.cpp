// The byte array: element access with its assertion, growth, append.
#include "bridge/fresh_blocks.h"
#include "netlib_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The array is three guest words: the data address at +0, the capacity at +4 and the count at +8.
// It lies in the block SetUp maps at kObjects, so a test builds one by writing those words.
constexpr std::uint32_t kArray = kObjects + 0x40;

// An index past the count is logged as the game logs it and then refused:
// no caller receives an address past the elements.
TEST_F(NetlibTest, ElementAddressChecksTheIndexAndRefusesOnePastTheCount) {
    f.put32(kArray, 0x0C000400);
    f.put32(kArray + 4, 8);
    f.put32(kArray + 8, 3);
    // Index 3 equals the count but is under the capacity of 8, so the count is the bound.
    // 0xFFFFFFFF must be compared unsigned: as -1 it would pass a signed test against 3.
    const struct {
        std::uint32_t index;
        bool logs;
    } cases[] = {{0, false}, {2, false}, {3, true}, {0xFFFFFFFF, true}};
    for (const auto& c : cases) {
        logs.clear();
        if (c.logs) {
            EXPECT_THROW(f.run(0x523240, kArray, {c.index}), std::runtime_error);
        } else {
            const auto r = f.run(0x523240, kArray, {c.index});
            // The answer is an address, not the element: index 2 gives 0x0C000402.
            EXPECT_EQ(r.eax, 0x0C000400u + c.index);
            EXPECT_EQ(r.removed, 4u);
        }
        ASSERT_EQ(logs.size(), c.logs ? 1u : 0u) << c.index;
        if (c.logs) {
            EXPECT_EQ(logs[0].site[0], 0x5EA364u);
            EXPECT_EQ(logs[0].site[2], 80u);
            EXPECT_EQ(logs[0].text, 0x6255D5u);
            EXPECT_EQ(logs[0].format, 0x5EA3E8u);
        }
    }
}

TEST_F(NetlibTest, AnAssertionThatWouldRepeatForEverIsRefused) {
    // With the retry flag set, a single log line followed by the throw shows that the check is not
    // run again.
    f.put8(0x85DEA4, 1);
    f.put32(kArray + 8, 0);
    EXPECT_THROW(f.run(0x523240, kArray, {5}), std::runtime_error);
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(NetlibTest, GrowthTakesCapacityPlusTheLargerOfCapacityAndShortfall) {
    const struct {
        std::uint32_t capacity, count, shortfall, grown;
        // The new capacity is capacity + max(capacity, shortfall): 0 + 1 = 1, 8 + 8 = 16, 8 + 20 =
        // 28, and 4 + 4 = 8 even when nothing is short.
        bool has_data;
    } cases[] = {{0, 0, 1, 1, false}, {8, 5, 1, 16, true}, {8, 8, 20, 28, true}, {4, 0, 0, 8, true}};
    for (const auto& c : cases) {
        const std::uint32_t old = c.has_data ? f.bump(c.capacity) : 0;
        // The pattern fills the whole capacity, not just the count. With count 5 of 8, copying too
        // much would leave 0xA5 at data + 5 instead of the fresh block's fill.
        for (std::uint32_t i = 0; i < c.capacity; ++i) f.put8(old + i, static_cast<std::uint8_t>(0xA0 + i));
        f.put32(kArray, old);
        f.put32(kArray + 4, c.capacity);
        f.put32(kArray + 8, c.count);
        f.calls.clear();
        frees.clear();
        const auto r = f.run(0x5232A0, kArray, {c.shortfall});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(kArray + 4), c.grown);
        EXPECT_EQ(f.u32(kArray + 8), c.count);
        const auto allocs = f.calls_to(kAlloc);
        ASSERT_EQ(allocs.size(), 1u);
        EXPECT_EQ(allocs[0].args[0], c.grown);
        const std::uint32_t data = f.u32(kArray);
        EXPECT_NE(data, old);
        // Exactly count bytes are copied: the byte after them is as the heap
        // handed the block over.
        for (std::uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(f.u8(data + i), 0xA0 + i);
        if (c.count < c.grown) {
            EXPECT_EQ(f.u8(data + c.count), platform::fresh_block_fill());
        }
        ASSERT_EQ(frees.size(), 1u);
        EXPECT_EQ(frees[0], old);  // 0 passed on as well
    }
}

TEST_F(NetlibTest, GrowthRefusesANullBlockAndLeavesTheArray) {
    f.stand_in(kAlloc, 0);  // answers 0
    f.put32(kArray, 0x0C000400);
    f.put32(kArray + 4, 4);
    f.put32(kArray + 8, 4);
    EXPECT_THROW(f.run(0x5232A0, kArray, {1}), std::runtime_error);
    // The null block must be noticed before any word is stored or the old block is freed, or the
    // array would lose its bytes.
    EXPECT_EQ(f.u32(kArray), 0x0C000400u);
    EXPECT_EQ(f.u32(kArray + 4), 4u);
    EXPECT_TRUE(frees.empty());
}

TEST_F(NetlibTest, AppendGrowsOnlyWhenNeeded) {
    const std::uint32_t src = kObjects + 0x300;
    f.write(src, {1, 2, 3, 4, 5});
    const struct {
        // Appending nothing to a full array must not allocate. Three elements plus five in a
        // capacity of 4 fall short by 4, so the capacity becomes 4 + 4 = 8.
        std::uint32_t capacity, count, n, grown_capacity, result;
        std::size_t allocs;
    } cases[] = {{4, 4, 0, 4, 4, 0}, {4, 3, 5, 8, 8, 1}, {16, 2, 5, 16, 7, 0}};
    for (const auto& c : cases) {
        const std::uint32_t data = f.bump(c.capacity);
        f.put32(kArray, data);
        f.put32(kArray + 4, c.capacity);
        f.put32(kArray + 8, c.count);
        f.calls.clear();
        const auto r = f.run(0x523640, kArray, {src, c.n});
        EXPECT_EQ(r.eax, c.result);
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(f.u32(kArray + 4), c.grown_capacity);
        EXPECT_EQ(f.u32(kArray + 8), c.result);
        EXPECT_EQ(f.calls_to(kAlloc).size(), c.allocs);
        // The data address is read again because growth moves the block. The new bytes start at
        // the old count.
        const std::uint32_t now = f.u32(kArray);
        for (std::uint32_t i = 0; i < c.n; ++i) EXPECT_EQ(f.u8(now + c.count + i), i + 1);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
