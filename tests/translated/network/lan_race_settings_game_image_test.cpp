// What only the player's own executable settles for the LAN race settings
// screen, the player menu, the name keyboard and the grades, when
// VLR_TEST_GAME_ROOT names an installation: their class tables hold the
// routines they are driven through, the group rows' fixed table offers 0
// and 1, and the constants the routines read hold values they can use
// (finite layout floats, the sub-grade counts of the stages).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

struct SettingsImage {
    std::vector<std::uint8_t> bytes;
    u32 byte(u32 a) const { return bytes.at(a - platform::kExeImageBase); }
    u32 word(u32 a) const { return byte(a) | byte(a + 1) << 8 | byte(a + 2) << 16 | byte(a + 3) << 24; }
    float real(u32 a) const { return std::bit_cast<float>(word(a)); }
};

TEST(LanRaceSettingsGameImage, ClassTablesOptionTablesAndConstants) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    SettingsImage image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image.bytes, why)) << why;
    const std::vector<std::pair<u32, std::vector<u32>>> tables = {
        {0x5CDF20, {0x4E6810, 0x4E6E60, 0x4E71F0, 0x4E6830, 0x4E63A0, 0x48F5F0}},
        {0x5CE094, {0x4E8110, 0x4E7DC0, 0x4E7EF0, 0x4E8040, 0x4E8070, 0x48F5F0}},
        {0x5B0CA0 + 4, {0x468880, 0x469130}},
    };
    for (const auto& [table, slots] : tables)
        for (u32 i = 0; i < slots.size(); ++i)
            EXPECT_EQ(image.word(table + 4 * i), slots[i]) << std::hex << table << " slot " << i;
    EXPECT_EQ(image.word(0x5C18C8 + 20), 0x48F5F0u) << "the frontend base's input query";
    // Rows 8 and 9's fixed table offer the values 0 and 1.
    for (const u32 t : {0x69BFA8u, 0x69BFCCu})
        for (u32 i = 0; i < 2; ++i) EXPECT_LE(image.word(t + 8 * i + 4), 1u) << std::hex << t;
    for (const u32 f : {0x69BD3Cu, 0x69BD40u, 0x69BD44u, 0x69BD48u, 0x69BD4Cu, 0x69BD50u, 0x5C1C70u, 0x5CDF38u,
                        0x6280C0u, 0x6281C8u, 0x628074u, 0x5C1858u, 0x5C1854u, 0x69D504u, 0x69D508u, 0x69D50Cu,
                        0x69D510u, 0x5B018Cu})
        EXPECT_TRUE(std::isfinite(image.real(f))) << std::hex << f;
    const double drop = std::bit_cast<double>(std::uint64_t{image.word(0x5C1C60)} | std::uint64_t{image.word(0x5C1C64)} << 32);
    EXPECT_TRUE(std::isfinite(drop));
    const u32 stages[15] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4};
    for (u32 i = 0; i < 15; ++i) EXPECT_EQ(image.word(0x5CE954 + 4 * i), stages[i]) << i;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
