// The two stand-alone flag functions against plain wide-integer arithmetic,
// over every pair of bytes and both carry-ins.
#include <gtest/gtest.h>

#include <bit>
#include <bitset>
#include <cstring>
#include <cmath>

#include "bridge/vlrx86_cpu.h"

namespace {

using vlrx86::Fl;

// Reads a byte as two's complement: 0x7F stays 127, 0x80 gives -128 and 0xFF gives -1. The
// argument must already be below 256.
int sign8(unsigned v) { return v >= 0x80 ? static_cast<int>(v) - 256 : static_cast<int>(v); }

TEST(CpuFlags, AddMatchesWideArithmeticForEveryByteAndCarry) {
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned carry = 0; carry < 2; ++carry) {
                // Fresh flags for each case, so a flag left by the previous operands can't stand
                // in for one that add failed to set.
                Fl f;
                // Upper bits of the operands must not matter.
                const unsigned r = vlrx86::add<8>(f, a | 0xABCD00u, b | 0x1200u, carry);
                const unsigned wide = a + b + carry;
                // Overflow is judged on the signed values: 0x7F + 0x01 gives 128, above 127, so it
                // is set although the unsigned sum 128 leaves the carry clear.
                const int signed_sum = sign8(a) + sign8(b) + static_cast<int>(carry);
                ASSERT_EQ(r, wide % 256) << a << "+" << b << "+" << carry;
                ASSERT_EQ(f.cf, wide > 255);
                ASSERT_EQ(f.of, signed_sum < -128 || signed_sum > 127);
                ASSERT_EQ(f.zf, wide % 256 == 0);
                ASSERT_EQ(f.sf, (wide % 256) >= 128);
                // Parity covers the low byte of the result and is set for an even number of one
                // bits, so a zero result sets it.
                ASSERT_EQ(f.pf, std::bitset<8>(wide % 256).count() % 2 == 0);
            }
}

TEST(CpuFlags, SubMatchesWideArithmeticForEveryByteAndBorrow) {
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned borrow = 0; borrow < 2; ++borrow) {
                Fl f;
                const unsigned r = vlrx86::sub<8>(f, a | 0x7700u, b | 0xFF00u, borrow);
                // The borrow can take the difference down to -256: 0 - 0xFF - 1 has low byte 0, so
                // carry and zero are both set.
                const int diff = static_cast<int>(a) - static_cast<int>(b) - static_cast<int>(borrow);
                const unsigned low = static_cast<unsigned>(diff) & 0xFF;
                const int signed_diff = sign8(a) - sign8(b) - static_cast<int>(borrow);
                ASSERT_EQ(r, low);
                ASSERT_EQ(f.cf, diff < 0);
                // 0x80 - 0x01 is -128 - 1 = -129, below the signed byte range, so overflow is set
                // while the result 0x7F looks positive.
                ASSERT_EQ(f.of, signed_diff < -128 || signed_diff > 127);
                ASSERT_EQ(f.zf, low == 0);
                ASSERT_EQ(f.sf, low >= 128);
                ASSERT_EQ(f.pf, std::bitset<8>(low).count() % 2 == 0);
            }
}

TEST(CpuFlags, DescribedExamples) {
    struct Case {
        bool is_add;
        unsigned a, b, c, r;
        // The rows fill this by position as carry, zero, sign, overflow, parity. Reordering the
        // members of Fl would change what the rows mean.
        Fl f;
    } cases[] = {
        {true, 0xFF, 0x01, 0, 0x00, {1, 1, 0, 0, 1}},
        {true, 0x7F, 0x01, 0, 0x80, {0, 0, 1, 1, 0}},
        {false, 0x00, 0x01, 0, 0xFF, {1, 0, 1, 0, 1}},
        {false, 0x80, 0x01, 0, 0x7F, {0, 0, 0, 1, 0}},
    };
    for (const Case& k : cases) {
        Fl f;
        const unsigned r = k.is_add ? vlrx86::add<8>(f, k.a, k.b, k.c) : vlrx86::sub<8>(f, k.a, k.b, k.c);
        EXPECT_EQ(r, k.r);
        EXPECT_EQ(f.cf, k.f.cf);
        EXPECT_EQ(f.zf, k.f.zf);
        EXPECT_EQ(f.sf, k.f.sf);
        EXPECT_EQ(f.of, k.f.of);
        EXPECT_EQ(f.pf, k.f.pf);
    }
}

TEST(CpuRecord, GuestAccessWithoutHookOrBaseIsRefused) {
    // A new record has no memory base, so guest accesses must throw instead of going through a
    // null pointer.
    vlrx86::Cpu c;
    EXPECT_THROW(vlrx86::rd32(c, 0x1000), std::logic_error);
    EXPECT_THROW(vlrx86::wr8(c, 0x1000, 1), std::logic_error);
    std::uint8_t buffer[0x200] = {};
    c.memory_base = buffer;  // the whole (small) guest space
    // A guest address is an offset from the base. The word is stored as D4 C3 B2 A1 from 0x104, so
    // the 16-bit read at 0x106 sees B2 A1, which is 0xA1B2.
    vlrx86::wr32(c, 0x104, 0xA1B2C3D4);
    EXPECT_EQ(buffer[0x104], 0xD4);
    EXPECT_EQ(vlrx86::rd16(c, 0x106), 0xA1B2);
}

TEST(CpuRecord, FistFollowsRoundingControlAndGivesIndefinite) {
    vlrx86::Cpu c;
    struct Case {
        unsigned rc;
        double v;
        // The two widths differ where only 64 bits can hold the value: 2^31 gives the 32-bit
        // indefinite INT32_MIN but converts exactly as 64 bits.
        std::int64_t r32, r64;
    } cases[] = {
        {0, 2.5, 2, 2},   {0, 3.5, 4, 4},   {0, -2.5, -2, -2}, {1, -1.5, -2, -2},
        {2, 1.25, 2, 2},  {3, -1.75, -1, -1}, {3, 2147483648.0, INT32_MIN, 2147483648LL},
        {0, -2147483648.0, INT32_MIN, -2147483648LL}, {0, 1e300, INT32_MIN, INT64_MIN},
        {0, std::nan(""), INT32_MIN, INT64_MIN},
    };
    for (const Case& k : cases) {
        // Rounding control sits in bits 10 and 11, which are clear in 0x037F: 0 rounds to nearest
        // with ties to even, 1 down, 2 up, 3 toward zero.
        c.fpu_control = static_cast<std::uint16_t>(0x037F | (k.rc << 10));
        EXPECT_EQ(vlrx86::fist32(c, k.v), k.r32) << k.v << " rc " << k.rc;
        EXPECT_EQ(vlrx86::fist64(c, k.v), k.r64) << k.v << " rc " << k.rc;
    }
}

TEST(CpuRecord, StatusWordAndCompare) {
    vlrx86::Cpu c;
    // The push moves the stack top from 0 to 7, modulo 8, which shows in bits 11 to 13 of every
    // status word below.
    vlrx86::fpu_push(c, 1.0);
    vlrx86::fpu_compare(c, 1.0, 2.0);
    EXPECT_EQ(vlrx86::fpu_status(c), (1 << 8) | (7 << 11));
    vlrx86::fpu_compare(c, 2.0, 2.0);
    // Equal operands set bit 14 alone. Bit 8 from the previous compare must be gone, so each
    // compare replaces the condition bits and doesn't add to them.
    EXPECT_EQ(vlrx86::fpu_status(c), (1 << 14) | (7 << 11));
    vlrx86::fpu_compare(c, std::nan(""), 2.0);
    EXPECT_EQ(vlrx86::fpu_status(c), (1 << 8) | (1 << 10) | (1 << 14) | (7 << 11));
    // Unordered with the NaN second as well; 3 against 2 sets none.
    vlrx86::fpu_compare(c, 2.0, std::nan(""));
    EXPECT_EQ(vlrx86::fpu_status(c), (1 << 8) | (1 << 10) | (1 << 14) | (7 << 11));
    vlrx86::fpu_compare(c, 3.0, 2.0);
    EXPECT_EQ(vlrx86::fpu_status(c), 7 << 11);
    // The compares left the stack alone, so the pushed 1.0 is still on top, and the pop wraps the
    // top from 7 back to 0.
    EXPECT_EQ(vlrx86::fpu_pop(c), 1.0);
    EXPECT_EQ(c.fpu_top, 0u);
}

TEST(CpuRecord, ScalarSseNanRules) {
    using vlrx86::u32;
    const float qa = std::bit_cast<float>(u32{0x7FC00011});  // quiet NaN
    const float sa = std::bit_cast<float>(u32{0x7F800022});  // signalling NaN
    const float sb = std::bit_cast<float>(u32{0xFF800033});
    const float inf = std::bit_cast<float>(u32{0x7F800000});
    // The first NaN operand wins and is made quiet by setting bit 22: 0x7F800022 becomes
    // 0x7FC00022. An invalid operation without a NaN operand, such as inf - inf, gives 0xFFC00000.
    const struct {
        float (*op)(float, float);
        float a, b;
        u32 bits;
    } cases[] = {
        {vlrx86::addss, sa, sb, 0x7FC00022}, {vlrx86::addss, 1.0f, sb, 0xFFC00033},
        {vlrx86::mulss, sb, sa, 0xFFC00033}, {vlrx86::subss, qa, 1.0f, 0x7FC00011},
        {vlrx86::subss, inf, inf, 0xFFC00000}, {vlrx86::mulss, 0.0f, inf, 0xFFC00000},
        {vlrx86::divss, 0.0f, 0.0f, 0xFFC00000}, {vlrx86::divss, 1.0f, 4.0f, 0x3E800000},
        {vlrx86::addss, 1.0f, 2.0f, 0x40400000},
    };
    // Results are compared as bits because a NaN never equals itself, and the sign and payload are
    // what the rules decide.
    for (const auto& c : cases) EXPECT_EQ(std::bit_cast<u32>(c.op(c.a, c.b)), c.bits);
    EXPECT_EQ(std::bit_cast<u32>(vlrx86::sqrtss(-1.0f)), 0xFFC00000u);
    EXPECT_EQ(std::bit_cast<u32>(vlrx86::sqrtss(sa)), 0x7FC00022u);
    EXPECT_EQ(vlrx86::sqrtss(4.0f), 2.0f);
}

TEST(CpuRecord, ScalarLoadClearsTheUpperLanes) {
    vlrx86::Cpu c;
    std::uint8_t buffer[16] = {0, 0, 0x80, 0x3F};
    c.memory_base = buffer;
    // A nonzero fill, so zeros in bytes 4 to 15 can only come from the load.
    std::memset(c.xmm[3], 0xAB, 16);
    vlrx86::movss_load(c, 3, 0);
    EXPECT_EQ(vlrx86::xmm_f32(c, 3), 1.0f);
    for (int i = 4; i < 16; ++i) EXPECT_EQ(c.xmm[3][i], 0);
}

}  // namespace
