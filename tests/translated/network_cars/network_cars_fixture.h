// The fixture of the network-car set's routines: the set's own function and
// pops tables, the guest stack mapped by the test so that what a routine
// leaves on it can be read, the game image's constants at their addresses,
// the matrix-stack record over 64 slots, and preserved registers that differ
// from zero so that a routine that loses one is caught.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "support/translated_fixture.h"
#include "translated/network_cars/network_cars_set.h"

namespace velora::test {

inline constexpr std::uint32_t kNcStackBase = platform::kGuestStackBase;
// The matrix-stack record (current, depth, limit) and its slots.
inline constexpr std::uint32_t kNcRecord = 0x89B564, kNcDepth = 0x89B568, kNcLimit = 0x89B56C;
inline constexpr std::uint32_t kNcSlots = 0x0D000000;
// Free guest blocks for the tests' vectors and matrices.
inline constexpr std::uint32_t kNcData = 0x0C000000;

inline std::uint32_t nc_bits(float v) { return std::bit_cast<std::uint32_t>(v); }

class NetworkCarsTest : public ::testing::Test {
protected:
    NetworkCarsTest() = default;
    // Another set that holds the same bodies (the network set's copies).
    NetworkCarsTest(const platform::TranslatedFunction* table, const platform::TranslatedPops* pops) : f{table, pops} {}

    TranslatedFixture f{platform::network_cars_functions, platform::network_cars_pops_table()};

    void SetUp() override {
        f.block(kNcStackBase, platform::kGuestStackSize);
        f.block(kNcData, 0x1000);
        f.block(kNcSlots, 64 * 64);
        f.block(0x89B560, 0x20);
        f.registers.edx = 0xD0D0D0D0;
        f.registers.ebx = 0xB0B0B0B0;
        f.registers.esi = 0x51515151;
        f.registers.edi = 0xD1D1D1D1;
        // The game image's constants, as the user's executable holds them.
        std::vector<std::uint32_t> consts(0xC0, 0);
        const auto at = [&](std::uint32_t a) -> std::uint32_t& { return consts[(a - 0x628000) / 4]; };
        const auto f64 = [&](std::uint32_t a, double v) {
            const std::uint64_t b = std::bit_cast<std::uint64_t>(v);
            at(a) = static_cast<std::uint32_t>(b), at(a + 4) = static_cast<std::uint32_t>(b >> 32);
        };
        at(0x628064) = nc_bits(0.5f);
        at(0x62806C) = nc_bits(1.0f);
        f64(0x628090, 0.0);
        at(0x6280A0) = nc_bits(10000.0f);
        at(0x6280B0) = nc_bits(2.0f);
        at(0x628110) = nc_bits(60.2f);
        at(0x6281E8) = nc_bits(0.5f);
        at(0x6281F0) = nc_bits(1.1920929e-7f);
        at(0x628254) = 0x38C90FDB;
        at(0x62825C) = nc_bits(-1.5707964f);
        at(0x628260) = nc_bits(1.5707964f);
        at(0x6282A4) = nc_bits(3.0f);
        f64(0x6282A8, 0.0001);
        at(0x6282C0) = nc_bits(10430.378f);
        f.image32(0x628000, consts);
        std::vector<std::uint32_t> course(0x10, 0);
        const auto c = [&](std::uint32_t a) -> std::uint32_t& { return course[(a - 0x599420) / 4]; };
        c(0x599420) = nc_bits(3072.0f);
        c(0x599424) = nc_bits(1.01f);
        c(0x599428) = nc_bits(-0.01f);
        c(0x59942C) = nc_bits(1.001f);
        c(0x599430) = nc_bits(-0.001f);
        c(0x599434) = nc_bits(1e-5f);
        c(0x59943C) = nc_bits(3.4028235e38f);
        c(0x599440) = nc_bits(-123.5f);
        f.image32(0x599420, course);
        f.image32(0x5A29E0, {nc_bits(0.0001f)});
        f.image32(0x5C1D40, {nc_bits(-3.0f)});
        f.image32(0x619A34, {0});
    }

    float fl(std::uint32_t a) const { return f.memory.f32(a); }
    void putf(std::uint32_t a, float v) { f.memory.putf(a, v); }
    void put_vec(std::uint32_t a, float x, float y, float z) {
        putf(a, x), putf(a + 4, y), putf(a + 8, z);
    }
    std::array<std::uint32_t, 3> vec_bits(std::uint32_t a) const { return {f.u32(a), f.u32(a + 4), f.u32(a + 8)}; }
    std::array<float, 16> matrix(std::uint32_t a) const {
        std::array<float, 16> m;
        for (std::uint32_t i = 0; i < 16; ++i) m[i] = fl(a + 4 * i);
        return m;
    }
    void put_matrix(std::uint32_t a, const std::array<float, 16>& m) {
        for (std::uint32_t i = 0; i < 16; ++i) putf(a + 4 * i, m[i]);
    }
    static std::array<std::uint32_t, 16> bits(const std::array<float, 16>& m) {
        std::array<std::uint32_t, 16> b;
        for (std::size_t i = 0; i < 16; ++i) b[i] = std::bit_cast<std::uint32_t>(m[i]);
        return b;
    }
    // The stack record: the current matrix at slot `slot`, depth, limit.
    void stack_at(std::int32_t slot, std::int32_t depth, std::int32_t limit = 64) {
        f.put32(kNcRecord, kNcSlots + 64 * static_cast<std::uint32_t>(slot));
        f.put32(kNcDepth, static_cast<std::uint32_t>(depth));
        f.put32(kNcLimit, static_cast<std::uint32_t>(limit));
    }
    std::uint32_t current() const { return f.u32(kNcRecord); }
    std::int32_t depth() const { return static_cast<std::int32_t>(f.u32(kNcDepth)); }
    // A routine that leaves its arguments, answers nobody and keeps the x87
    // stack as it found it.
    TranslatedFixture::Result leaf(std::uint32_t x86, const std::vector<std::uint32_t>& args, std::uint32_t ecx = 0x0ECC0ECC,
                                   std::uint32_t eax = 0x0EAA0EAA) {
        const auto r = f.run(x86, ecx, args, eax);
        EXPECT_EQ(r.removed, 0u) << std::hex << x86;
        EXPECT_TRUE(f.calls.empty()) << std::hex << x86;
        return r;
    }
};

}  // namespace velora::test
