// The fixture of the bulk set's race set-up routines: the frontend fixture's
// tables and call log, the guest stack mapped by the test so that what a
// routine leaves on it can be read afterwards, and preserved registers that
// differ from zero so that a routine that loses one is caught.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "frontend_fixture.h"

namespace velora::test {

inline constexpr std::uint32_t kStackBase = platform::kGuestStackBase;

class RaceSetupTest : public FrontendTest {
protected:
    void SetUp() override {
        f.block(kStackBase, platform::kGuestStackSize);
        f.registers.edx = 0xD0D0D0D0;
        f.registers.ebx = 0xB0B0B0B0;
        f.registers.esi = 0x51515151;
        f.registers.edi = 0xD1D1D1D1;
    }

    float fl(std::uint32_t a) const { return f.memory.f32(a); }
    void putf(std::uint32_t a, float v) { f.memory.putf(a, v); }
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
    // Clears the top 4 KiB of the guest stack, where a routine's frame lies.
    void clear_stack_top() { f.write(kStackBase + 0xF000, std::vector<std::uint8_t>(0x1000, 0)); }
    // Every place in the top 4 KiB of the guest stack that holds the matrix.
    std::vector<std::uint32_t> stack_places(const std::array<float, 16>& m) const {
        const auto want = bits(m);
        std::vector<std::uint32_t> at;
        for (std::uint32_t a = kStackBase + 0xF000; a + 64 <= kStackBase + 0x10000; a += 4) {
            bool same = true;
            for (std::uint32_t i = 0; i < 16 && same; ++i) same = f.u32(a + 4 * i) == want[i];
            if (same) at.push_back(a);
        }
        return at;
    }
};

}  // namespace velora::test
