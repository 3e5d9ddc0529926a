// The network player list and network list screens' data in the player's
// own executable, when VLR_TEST_GAME_ROOT names an installation: the
// vtables name the routines the set carries at the slots the owner calls,
// the formats the rows print through hold one and two strings, and the
// layout and position tables hold windows that slide in from the left.
// Beyond the vtables and the formats these are bounds inferred from how
// the screens use the values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

class FrontendScreens6Image : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("VLR_TEST_GAME_ROOT");
        if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
        std::string why;
        ASSERT_TRUE(test_support::read_installed_image(root, exe, why)) << why;
        ASSERT_EQ(exe.size(), platform::kExeImageSize);
    }
    u32 word(u32 a) const {
        u32 v;
        std::memcpy(&v, exe.data() + (a - platform::kExeImageBase), 4);
        return v;
    }
    float f32(u32 a) const {
        float v;
        std::memcpy(&v, exe.data() + (a - platform::kExeImageBase), 4);
        return v;
    }
    std::string text(u32 a) const {
        std::string s;
        for (u32 i = 0; i < 256 && exe[a - platform::kExeImageBase + i] != 0; ++i)
            s.push_back(static_cast<char>(exe[a - platform::kExeImageBase + i]));
        return s;
    }
    std::vector<std::uint8_t> exe;
};

TEST_F(FrontendScreens6Image, VtablesNameTheScreensRoutines) {
    constexpr u32 kAny = 0;
    const struct {
        u32 vtable;
        u32 slots[6];
    } tables[] = {
        {0x5CDD20, {0x4E3BA0, 0x4E3BC0, 0x4E4150, 0x4E4060, kAny, 0x48F5F0}},
        {0x5CDD84, {0x4E4D40, 0x4E4D60, 0x4E5330, kAny, 0x4E4700, 0x48F5F0}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(testing::Message() << std::hex << t.vtable);
        for (u32 s = 0; s < 6; ++s)
            if (t.slots[s] != kAny) {
                EXPECT_EQ(word(t.vtable + 4 * s), t.slots[s]) << "slot " << 4 * s;
            }
    }
}

TEST_F(FrontendScreens6Image, FormatsAndLayouts) {
    EXPECT_EQ(text(0x626468), "%s");
    EXPECT_EQ(text(0x6255D5), "");
    const std::string name = text(0x624CE8);
    std::size_t strings = 0;
    for (std::size_t at = name.find("%s"); at != std::string::npos; at = name.find("%s", at + 2)) ++strings;
    EXPECT_EQ(strings, 2u) << name;
    // Both layouts: {start x, rest x, y, width, height} of the list window
    // and {rest x, y, width, height} of the menu window.
    for (u32 layout : {0x699308u, 0x699ABCu}) {
        SCOPED_TRACE(testing::Message() << std::hex << layout);
        EXPECT_LT(f32(layout), f32(layout + 4));
        for (u32 at : {0x0Cu, 0x10u, 0x1Cu, 0x20u}) EXPECT_GT(f32(layout + at), 0.0f) << at;
    }
    for (u32 positions : {0x5CDCE0u, 0x5CDD44u}) {
        EXPECT_LT(f32(positions + 4), f32(positions + 12));
        EXPECT_LT(f32(positions + 12), f32(positions + 20));
    }
    EXPECT_GT(f32(0x628074), 0.0f);
    EXPECT_GT(f32(0x5CDB5C), 0.0f);
    // The offsets the rows, decorations and action lists are placed by: finite values.
    for (u32 a : {0x628138u, 0x5CDD38u, 0x6280B0u, 0x5B4354u, 0x6281D0u, 0x628100u, 0x628244u, 0x628248u, 0x5B4438u,
                  0x5C1858u})
        EXPECT_TRUE(std::isfinite(f32(a))) << std::hex << a;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
