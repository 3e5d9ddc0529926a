// The runtime flag resets and the loader flag byte of the staged loader.
#include "frontend_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Checks small routines that clear or set single flag bytes, by filling the bytes around them with
// markers and seeding the registers. The two resets must zero their own range and hand eax and ecx
// back unchanged, while the loader flag routine stores a new byte and returns the old one.
TEST_F(FrontendTest, RuntimeFlagResetsTouchOnlyTheirOwnBytes) {
    f.block(0x95AF30, 16);
    f.block(0x8A8CC0, 16);
    const struct {
        std::uint32_t routine, first, last;  // the bytes cleared, [first, last)
    } cases[] = {{0x4176D0, 0x95AF3C, 0x95AF3D}, {0x417F80, 0x8A8CC4, 0x8A8CC8}};
    for (const auto& c : cases) {
        // Rounds down to the 16-byte block, so 0x95AF3C is checked within 0x95AF30 to 0x95AF3F.
        const std::uint32_t block = c.first & ~0xFu;
        for (int pass = 0; pass < 2; ++pass) {  // a second call changes nothing further
            for (std::uint32_t a = block; a < block + 16; ++a) f.put8(a, 0xA5);
            const auto r = f.run(c.routine, 0x1111, {}, 0x2222);
            for (std::uint32_t a = block; a < block + 16; ++a)
                EXPECT_EQ(f.u8(a), a >= c.first && a < c.last ? 0 : 0xA5) << std::hex << a;
            EXPECT_EQ(r.eax, 0x2222u);
            EXPECT_EQ(r.ecx, 0x1111u);
            EXPECT_EQ(r.removed, 0u);
        }
    }
    EXPECT_TRUE(f.calls.empty());
}

// The old byte comes back widened to the whole of eax, clearing the seeded 0xAABBCCDD. In ecx just
// the low byte changes: argument 0xABCDEF02 stores 0x02 and leaves 0x12345602.
TEST_F(FrontendTest, LoaderFlagByteAnswersTheOldByteInEaxAndTheNewInCl) {
    f.block(0x842190, 16);
    const struct {
        std::uint8_t old;
        std::uint32_t argument;
        std::uint8_t stored;
    } cases[] = {{0, 1, 1}, {1, 0, 0}, {0x7F, 0xABCDEF02, 0x02}};
    for (const auto& c : cases) {
        f.put8(0x842198, c.old);
        // A marker in the next byte shows that the store is one byte wide.
        f.put8(0x842199, 0x5C);
        const auto r = f.run(0x4AFEA0, 0x12345678, {c.argument}, 0xAABBCCDD);
        EXPECT_EQ(f.u8(0x842198), c.stored);
        EXPECT_EQ(f.u8(0x842199), 0x5C);
        EXPECT_EQ(r.eax, c.old);
        EXPECT_EQ(r.ecx, 0x12345600u | c.stored);
        EXPECT_EQ(r.removed, 0u);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
