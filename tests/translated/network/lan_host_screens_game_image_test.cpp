// What only the player's own executable settles for the host list, the host
// room, the start prompt and their base, when VLR_TEST_GAME_ROOT names an
// installation: their class tables hold the routines the screens are
// driven through, and the constants the routines read hold values they
// can use (finite floats, the two read-out formats, a text for the labels).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test::lan_host_screens_game_image {
namespace {

using u32 = std::uint32_t;

struct Image {
    std::vector<std::uint8_t> bytes;
    u32 byte(u32 a) const { return bytes.at(a - platform::kExeImageBase); }
    u32 word(u32 a) const { return byte(a) | byte(a + 1) << 8 | byte(a + 2) << 16 | byte(a + 3) << 24; }
    float real(u32 a) const { return std::bit_cast<float>(word(a)); }
    std::string text(u32 a) const {
        std::string s;
        while (byte(a) != 0 && s.size() < 256) s.push_back(static_cast<char>(byte(a++)));
        return s;
    }
};

TEST(LanHostScreensGameImage, ClassTablesAndConstants) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    Image image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image.bytes, why)) << why;
    const std::vector<std::pair<u32, std::vector<u32>>> tables = {
        {0x5C97FC,
         {0x4C6C90, 0x4C6A90, 0x4C6CB0, 0x4C6390, 0x4C63F0, 0x48F5F0, 0x4C6640, 0x4C6660, 0x4C6700, 0x4C67C0, 0x4C6670}},
        {0x5C9920,
         {0x4C7F90, 0x4C76A0, 0x4C7770, 0x4C7FB0, 0x4C7AB0, 0x48F5F0, 0x4C73A0, 0x4C73E0, 0x4EDF00, 0x4EDFC0, 0x4C7410}},
        {0x59DAD4, {0x443640, 0x4C6DC0, 0x4C6EF0, 0x4C6F90, 0x4C6FB0, 0x48F5F0}},
    };
    for (const auto& [table, slots] : tables)
        for (u32 i = 0; i < slots.size(); ++i)
            EXPECT_EQ(image.word(table + 4 * i), slots[i]) << std::hex << table << " slot " << i;
    // The base's own table: delete, the choice steps, settings and labels,
    // and somewhere the picture reset.
    EXPECT_EQ(image.word(0x5CED04), 0x4EEA50u);
    EXPECT_EQ(image.word(0x5CED04 + 0x18), 0x4EDE00u);
    EXPECT_EQ(image.word(0x5CED04 + 0x1C), 0x4EDE10u);
    EXPECT_EQ(image.word(0x5CED04 + 0x20), 0x4EDF00u);
    EXPECT_EQ(image.word(0x5CED04 + 0x24), 0x4EDFC0u);
    bool reset_found = false;
    for (u32 slot = 0; slot < 0x30; slot += 4) reset_found = reset_found || image.word(0x5CED04 + slot) == 0x4EE380;
    EXPECT_TRUE(reset_found);
    for (const u32 t : {0x5C18C8u, 0x5C18A0u})
        for (u32 slot = 4; slot < 20; slot += 4) {
            const u32 routine = image.word(t + slot);
            EXPECT_TRUE(routine >= 0x401000 && routine < 0x590000) << std::hex << t << "+" << slot;
        }
    for (const u32 f : {0x6280ECu, 0x62813Cu, 0x5C1C44u, 0x6281CCu, 0x628100u, 0x6282CCu, 0x628248u, 0x628148u,
                        0x68DC84u, 0x5B4354u, 0x628074u, 0x5C1858u, 0x68D598u, 0x68D59Cu, 0x68D5A0u, 0x68D5A4u,
                        0x68DC74u, 0x68DC78u, 0x68DC7Cu, 0x68DC80u})
        EXPECT_TRUE(std::isfinite(image.real(f))) << std::hex << f;
    EXPECT_GT(static_cast<std::int32_t>(image.word(0x6A3328)), 0);
    const auto conversions = [](const std::string& t) {
        u32 n = 0;
        for (char ch : t) n += ch == '%' ? 1 : 0;
        return n;
    };
    EXPECT_EQ(conversions(image.text(0x5C9828)), 2u) << "two numbers";
    EXPECT_EQ(conversions(image.text(0x5C2130)), 1u) << "one number";
    EXPECT_LT(image.text(0x6255D5).size(), 100u);
    EXPECT_LE(image.byte(0x68F370), 66u) << "the option byte the fill restores is in range";
    for (u32 i = 0; i < 20; ++i) EXPECT_NE(image.word(0x6A3290 + 4 * i), 0xFFFFFFFFu) << i;
}

}  // namespace
}  // namespace velora::test::lan_host_screens_game_image
