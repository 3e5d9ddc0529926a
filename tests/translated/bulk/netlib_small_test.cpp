// Small routines of the bulk set that the library calls: a word getter, the
// counted string release, pointer array growth, the float-to-integer routine.
#include <cmath>

#include "netlib_fixture.h"

namespace velora::test {
namespace {

TEST_F(NetlibTest, FirstWordGetter) {
    f.put32(kObjects, 0x5EA4E4);
    const auto r = f.run(0x48C360, kObjects, {});
    EXPECT_EQ(r.eax, 0x5EA4E4u);
    EXPECT_EQ(r.removed, 0u);
}

TEST_F(NetlibTest, CountedStringRelease) {
    const std::uint32_t block = f.bump(64), word = kObjects + 0x10;
    f.put32(block, 2);
    f.put32(word, block + 12);
    f.run(0x523DF0, word, {});
    EXPECT_EQ(f.u32(block), 1u);
    EXPECT_TRUE(frees.empty());
    const auto r = f.run(0x523DF0, word, {});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(block), 0u);
    EXPECT_EQ(frees, std::vector<std::uint32_t>{block});
}

TEST_F(NetlibTest, PointerArrayGrowth) {
    const std::uint32_t arr = kObjects + 0x20;
    const struct {
        std::uint32_t capacity, count, request, grown;
    } cases[] = {{0, 0, 1, 1}, {8, 3, 1, 16}, {8, 8, 20, 28}};
    for (const auto& c : cases) {
        const std::uint32_t old = c.capacity ? f.bump(4 * c.capacity) : 0;
        for (std::uint32_t i = 0; i < c.count; ++i) f.put32(old + 4 * i, 0x1000 + i);
        f.put32(arr, old);
        f.put32(arr + 4, c.capacity);
        f.put32(arr + 8, c.count);
        f.calls.clear();
        frees.clear();
        const auto r = f.run(0x567C10, arr, {c.request});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(arr + 4), c.grown);
        EXPECT_EQ(f.u32(arr + 8), c.count);
        EXPECT_EQ(f.calls_to(kAlloc).at(0).args[0], 4 * c.grown);
        for (std::uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(f.u32(f.u32(arr) + 4 * i), 0x1000 + i);
        EXPECT_EQ(frees, std::vector<std::uint32_t>{old});
    }
}

TEST_F(NetlibTest, FloatToIntegerTowardZero) {
    const struct {
        double v;
        std::uint64_t r;
    } cases[] = {{2.75, 2}, {-2.75, static_cast<std::uint64_t>(-2)}, {0.5, 0}, {-0.0, 0},
                 {4294967296.5, 4294967296ull}, {-9.2233720368547758e18, 0x8000000000000000ull},
                 {1e19, 0x8000000000000000ull}, {NAN, 0x8000000000000000ull}};
    for (const auto& c : cases) {
        f.fpu = {c.v};
        const auto r = f.run(0x582194, 0, {});
        EXPECT_EQ((std::uint64_t{r.edx} << 32) | r.eax, c.r) << c.v;
        EXPECT_EQ(r.fpu_top, 0u);  // popped
        EXPECT_EQ(r.removed, 0u);
    }
}

}  // namespace
}  // namespace velora::test
