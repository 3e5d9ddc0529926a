// What only the player's own executable settles for the guest room, the
// network wait screen and the two network error screens, when
// VLR_TEST_GAME_ROOT names an installation: their class tables hold the
// routines the screens are driven through, the two code tables by lobby
// state hold the values the controls act on, and the constants the
// routines read hold values they can use.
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

struct WaitImage {
    std::vector<std::uint8_t> bytes;
    u32 byte(u32 a) const { return bytes.at(a - platform::kExeImageBase); }
    u32 word(u32 a) const { return byte(a) | byte(a + 1) << 8 | byte(a + 2) << 16 | byte(a + 3) << 24; }
    float real(u32 a) const { return std::bit_cast<float>(word(a)); }
};

TEST(LanWaitScreensGameImage, ClassTablesCodeTablesAndConstants) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    WaitImage image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image.bytes, why)) << why;
    const std::vector<std::pair<u32, std::vector<u32>>> tables = {
        {0x5C9A28,
         {0x4C8CE0, 0x4C8710, 0x4C8360, 0x4C8D00, 0x4C87F0, 0x48F5F0, 0x4C85F0, 0x4C8630, 0x4EDF00, 0x4EDFC0, 0x4C8660}},
        {0x5CD834, {0x4DCBE0, 0x4DC140, 0x4DC1A0}},
        {0x5CD84C, {0x4DD1C0, 0x4DCCC0, 0x4DCD60, 0x4DD190, 0x4DD1B0, 0x48F5F0}},
        {0x5CDA30, {0x4DE9B0, 0x4DE7B0, 0x4DE860, 0x4DE920, 0x4DE930}},
    };
    for (const auto& [table, slots] : tables)
        for (u32 i = 0; i < slots.size(); ++i)
            EXPECT_EQ(image.word(table + 4 * i), slots[i]) << std::hex << table << " slot " << i;
    EXPECT_EQ(image.word(0x5CD834 + 16), 0x4DCBC0u);
    EXPECT_EQ(image.word(0x5CED04), 0x4EEA50u) << "the screen base's own table";
    for (u32 slot = 4; slot < 20; slot += 4) {
        const u32 routine = image.word(0x5C18C8 + slot);
        EXPECT_TRUE(routine >= 0x401000 && routine < 0x590000) << "the frontend base's slot " << slot;
    }
    // The wait control's selector and the error control's action by lobby
    // state.
    const std::vector<u32> selectors = {0, 1,  2,  2, 2,  1,  1,  1,  1,  17, 3,  3, 17, 4, 17, 5,  6, 7,
                                        8, 8,  9,  9, 10, 11, 12, 1,  1,  1,  13, 14, 1, 17, 1, 15, 16};
    for (u32 s = 0; s < selectors.size(); ++s) EXPECT_EQ(image.byte(0x4DCB9C + s), selectors[s]) << "state " << s;
    const std::vector<u32> actions = {0, 9, 9, 1, 2, 3, 4, 5, 9, 9, 9, 5, 1, 6, 7,
                                      8, 9, 9, 9, 9, 9, 9, 9, 1, 9, 9, 1, 1, 1};
    for (u32 s = 0; s < actions.size(); ++s) EXPECT_EQ(image.byte(0x4DD168 + s), actions[s]) << "state " << s + 2;
    for (const u32 f : {0x68E360u, 0x5B4394u, 0x5C1C70u, 0x628100u, 0x6282CCu, 0x6281CCu, 0x628248u, 0x694DECu,
                        0x694DF0u, 0x694DF4u, 0x694DF8u, 0x6961F4u, 0x6961F8u, 0x6961FCu, 0x696200u})
        EXPECT_TRUE(std::isfinite(image.real(f))) << std::hex << f;
    EXPECT_LE(image.byte(0x68F370), 66u) << "the option byte the fill restores is in range";
    for (u32 i = 0; i < 20; ++i) EXPECT_NE(image.word(0x6A3290 + 4 * i), 0xFFFFFFFFu) << i;
    // The menu list's layout record is inside the image.
    EXPECT_NO_THROW(image.word(0x68E33C + 8));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
