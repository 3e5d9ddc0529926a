// The LAN rating, ranking selector, rankings boards, licence editor and
// chooser, interlude and retire overlay data in the player's own
// executable, when VLR_TEST_GAME_ROOT names an installation: the vtables
// name the routines the set carries at the slots the owners call, and the
// tables and texts the set's routines read hold what those routines need.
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

class FrontendScreens4Image : public ::testing::Test {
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
    float real(u32 a) const {
        float f;
        std::memcpy(&f, exe.data() + (a - platform::kExeImageBase), 4);
        return f;
    }
    bool text_ends(u32 a, u32 limit) const {
        for (u32 i = 0; i < limit; ++i)
            if (exe[a - platform::kExeImageBase + i] == 0) return true;
        return false;
    }
    std::vector<std::uint8_t> exe;
};

TEST_F(FrontendScreens4Image, VtablesNameTheScreensRoutines) {
    constexpr u32 kAny = 0;
    const struct {
        u32 vtable;
        u32 slots[6];
    } tables[] = {
        {0x5CCC54, {0x4D9080, 0x4D8EE0, 0x4D90A0, 0x4D8FC0, 0x4D8FD0, 0x48F5F0}},
        {0x5CD788, {0x4DA3D0, kAny, 0x4DA3F0, kAny, kAny, 0x48F5F0}},
        {0x5CD81C, {kAny, 0x4DB4F0, 0x4DB740, 0x4DB400, 0x4DB420, 0x48F5F0}},
        {0x5CD9F8, {0x4DDED0, 0x4DD7C0, 0x4DE2B0, kAny, kAny, 0x48F5F0}},
        {0x5CDA30, {0x4DE9B0, 0x4DE7B0, 0x4DE860, 0x4DE920, 0x4DE930, 0x48F5F0}},
        {0x5CDA6C, {0x4DEBC0, 0x4DEAB0, 0x4DEBE0, kAny, 0x4DEB40, 0x48F5F0}},
        {0x5CDC90, {0x4E2950, kAny, kAny, kAny, kAny, 0x48F5F0}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(testing::Message() << std::hex << t.vtable);
        for (u32 s = 0; s < 6; ++s)
            if (t.slots[s] != kAny) {
                EXPECT_EQ(word(t.vtable + 4 * s), t.slots[s]) << "slot " << 4 * s;
            }
    }
}

// The rating tables: thresholds rising, the band limits in order, the factors
// and the start offset finite; the texts the routines pass on end.
TEST_F(FrontendScreens4Image, TablesHoldWhatTheRoutinesRead) {
    for (u32 g = 1; g < 24; ++g) EXPECT_LT(real(0x5CED30 + 4 * (g - 1)), real(0x5CED30 + 4 * g)) << g;
    EXPECT_LT(real(0x5CEDF4), real(0x5CEDF0));
    for (u32 a : {0x5CEDF8u, 0x5B0424u, 0x5B4440u, 0x5B018Cu}) EXPECT_TRUE(std::isfinite(real(a))) << std::hex << a;
    EXPECT_TRUE(std::isfinite(real(0x6282D4)));
    for (u32 a : {0x6255D5u, 0x624CE8u}) EXPECT_TRUE(text_ends(a, 256)) << std::hex << a;
    for (u32 a : {0x6961F4u, 0x6961F8u, 0x6961FCu, 0x696200u}) EXPECT_TRUE(std::isfinite(real(a))) << std::hex << a;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
