// The fixture of the network set's render core and course geometry: the
// matrix-stack record as the renderer's start-up leaves it (base 0x89A560,
// current 0x89A5A0, depth 1, limit 64) with its arena, the renderer's
// transform block and camera record, the game image's float constants, and a
// device whose transform and shader-constant methods are recorded stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "network_fixture.h"
#include "support/render_image_constants.h"

namespace velora::test {

inline constexpr std::uint32_t kRenderBase = 0x89A560, kRenderRecord = 0x89B564, kRenderDepth = 0x89B568,
                               kRenderLimit = 0x89B56C, kRenderFirstCurrent = 0x89A5A0;
inline constexpr std::uint32_t kRenderDevicePointer = 0x89BD60;
// The device object and its method table, in a free block; the two methods
// the render core calls stand at addresses below every game routine.
inline constexpr std::uint32_t kRenderDevice = 0x0B400000, kRenderDeviceTable = 0x0B400100;
inline constexpr std::uint32_t kRenderSetTransform = 0x400F00, kRenderSetConstants = 0x400F10;
inline constexpr std::uint32_t kRenderData = 0x0B500000;
inline constexpr std::uint32_t kRenderSlots = 0x95D860, kRenderCamera = 0x95BF40;

// The network set's pops table with the device's two methods.
inline const platform::TranslatedPops* render_core_pops() {
    static const std::vector<platform::TranslatedPops> table = [] {
        std::vector<platform::TranslatedPops> t;
        for (const platform::TranslatedPops* p = pops_with_output(); p->x86 != 0; ++p) t.push_back(*p);
        t.push_back({kRenderSetTransform, 12});
        t.push_back({kRenderSetConstants, 16});
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

class NetRenderTest : public ::testing::Test {
protected:
    TranslatedFixture f{platform::network_functions, render_core_pops()};
    // One shader-constant upload: first register, count, and the floats.
    struct Upload {
        std::uint32_t first, count;
        std::vector<float> values;
    };
    std::vector<Upload> uploads;
    std::vector<std::array<std::uint32_t, 2>> transforms;  // {state, matrix address}
    bool damaged_follow_ups = false;

    void SetUp() override {
        f.block(kRenderBase, 0x1010);
        f.block(kRenderDevicePointer, 0x10);
        f.block(kRenderCamera, 0x2000);
        f.block(kRenderDevice, 0x400);
        f.block(kRenderData, 0x1000);
        f.put32(0x89B560, kRenderBase);
        set_up_stack();
        f.registers.edx = 0xD0D0D0D0;
        f.registers.ebx = 0xB0B0B0B0;
        f.registers.esi = 0x51515151;
        f.registers.edi = 0xD1D1D1D1;
        f.image32(0x628000, test_support::render_image_constants());
        f.image32(0x5A29D8, {bits(-3.14159274f), bits(6.28318548f)});
        // The follow-up byte of each settable slot (slot 9's out of the
        // jump's four targets when the test asks for a damaged table).
        f.image(0x410FE0, {0, 3, 3, 3, 3, 3, 1, 2, 2, static_cast<std::uint8_t>(damaged_follow_ups ? 9 : 2)});
        f.put32(kRenderDevicePointer, kRenderDevice);
        f.put32(kRenderDevice, kRenderDeviceTable);
        f.put32(kRenderDeviceTable + 176, kRenderSetTransform);
        f.put32(kRenderDeviceTable + 376, kRenderSetConstants);
        f.stand_in(kRenderSetTransform, 12, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], kRenderDevice);
            transforms.push_back({c.args[1], c.args[2]});
            return 0u;
        });
        f.stand_in(kRenderSetConstants, 16, [this](TranslatedFixture& t, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], kRenderDevice);
            Upload u{c.args[1], c.args[3], {}};
            for (std::uint32_t i = 0; i < 4 * c.args[3]; ++i) u.values.push_back(t.memory.f32(c.args[2] + 4 * i));
            uploads.push_back(u);
            return 0u;
        });
    }
    // The record as the renderer's start-up leaves it.
    void set_up_stack() {
        f.put32(kRenderRecord, kRenderFirstCurrent);
        f.put32(kRenderDepth, 1);
        f.put32(kRenderLimit, 64);
    }
    std::uint32_t current() const { return f.u32(kRenderRecord); }
    std::int32_t depth() const { return static_cast<std::int32_t>(f.u32(kRenderDepth)); }

    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    float fl(std::uint32_t a) const { return f.memory.f32(a); }
    void putf(std::uint32_t a, float v) { f.memory.putf(a, v); }
    void vec(std::uint32_t a, float x, float y, float z) { putf(a, x), putf(a + 4, y), putf(a + 8, z); }
    std::array<float, 16> matrix(std::uint32_t a) const {
        std::array<float, 16> m;
        for (std::uint32_t i = 0; i < 16; ++i) m[i] = fl(a + 4 * i);
        return m;
    }
    void put_matrix(std::uint32_t a, const std::array<float, 16>& m) {
        for (std::uint32_t i = 0; i < 16; ++i) putf(a + 4 * i, m[i]);
    }
    std::array<std::uint32_t, 16> matrix_bits(std::uint32_t a) const {
        std::array<std::uint32_t, 16> b;
        for (std::uint32_t i = 0; i < 16; ++i) b[i] = f.u32(a + 4 * i);
        return b;
    }
    static std::array<std::uint32_t, 16> as_bits(const std::array<float, 16>& m) {
        std::array<std::uint32_t, 16> b;
        for (std::size_t i = 0; i < 16; ++i) b[i] = std::bit_cast<std::uint32_t>(m[i]);
        return b;
    }
};

}  // namespace velora::test
