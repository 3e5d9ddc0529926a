// What only the player's own executable settles for the course table, the
// course list, the six network dialogs and the race choice screen, when
// VLR_TEST_GAME_ROOT names an installation: their class tables hold the
// routines the screens are driven through, the variant tables hold only the
// two cases the control knows, and the names, formats, layout floats and
// tables the routines read hold values they can use.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test::lan_dialogs_game_image {
namespace {

using u32 = std::uint32_t;

struct Image {
    std::vector<std::uint8_t> bytes;
    bool holds(u32 a) const { return a >= platform::kExeImageBase && a - platform::kExeImageBase < bytes.size(); }
    u32 byte(u32 a) const { return bytes.at(a - platform::kExeImageBase); }
    u32 word(u32 a) const { return byte(a) | byte(a + 1) << 8 | byte(a + 2) << 16 | byte(a + 3) << 24; }
    float real(u32 a) const { return std::bit_cast<float>(word(a)); }
    std::string text(u32 a) const {
        std::string s;
        while (byte(a) != 0 && s.size() < 256) s.push_back(static_cast<char>(byte(a++)));
        return s;
    }
};

u32 conversions(const std::string& t) {
    u32 n = 0;
    for (char ch : t) n += ch == '%' ? 1 : 0;
    return n;
}

TEST(LanDialogsGameImage, ClassTablesTablesAndConstants) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    Image image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image.bytes, why)) << why;
    // Slots 0 to 5 of the course screens and the race choice screen; 0 to 5
    // of the dialogs, whose slots 6 and 7 follow.
    const std::vector<std::pair<u32, std::vector<u32>>> tables = {
        {0x5CDF3C, {0x4E7A60, 0x4E76F0, 0x4E7800, 0x4E7A80, 0x4E7970, 0x48F5F0}},
        {0x5CE07C, {0x4E7D30, 0x4E7B60, 0x4E7BF0, 0x4E7D50, 0x4E7970, 0x48F5F0}},
        {0x5CEC34, {0x4EB2C0, 0x4EB1E0, 0x4EB270, 0x48D620, 0x4EB290, 0x48F5F0}},
        {0x5CEC54, {0x4EB3F0, 0x4EB310, 0x4EB410, 0x48D620, 0x48D7E0, 0x48F5F0}},
        {0x5CEC78, {0x4EB710, 0x4EB5E0, 0x4EB730, 0x48D620, 0x48D7E0, 0x48F5F0}},
        {0x5CEC98, {0x4EB9C0, 0x4EB910, 0x48D600, 0x48D620, 0x48D7E0, 0x48F5F0}},
        {0x5CECB8, {0x4EBB50, 0x4EBA10, 0x4EBB70, 0x48D620, 0x48D7E0, 0x48F5F0}},
        {0x5CECD8, {0x4EBE40, 0x4EBD50, 0x4EBE60, 0x48D620, 0x48D7E0, 0x48F5F0}},
        {0x59DABC, {0x443580, 0x4ECF90, 0x4ECB00, 0x4EC650, 0x4EC290, 0x48F5F0}},
    };
    // The course table's display and the race choice's control and display
    // have two entries each: either may stand in the slot.
    const auto second_entry = [](u32 table, u32 i) -> u32 {
        if (table == 0x5CDF3C && i == 3) return 0x4E7980;
        if (table == 0x59DABC && i == 2) return 0x4ECD20;
        if (table == 0x59DABC && i == 3) return 0x4ECAF0;
        return 0;
    };
    for (const auto& [table, slots] : tables) {
        for (u32 i = 0; i < slots.size(); ++i) {
            const u32 held = image.word(table + 4 * i);
            EXPECT_TRUE(held == slots[i] || (held != 0 && held == second_entry(table, i)))
                << std::hex << table << " slot " << i << ": " << held;
        }
    }
    // The type tests stand in slot 6 or 7 of their dialogs, the list box's
    // own question in the other.
    for (const auto& [table, test] : std::vector<std::pair<u32, u32>>{{0x5CEC34, 0x4EB1C0}, {0x5CEC98, 0x4EB900},
                                                                      {0x5CECD8, 0x4EBD40}}) {
        const u32 six = image.word(table + 24), seven = image.word(table + 28);
        EXPECT_TRUE((six == test && seven == image.word(0x5C1868 + 28)) ||
                    (seven == test && six == image.word(0x5C1868 + 24)))
            << std::hex << table;
    }
    EXPECT_LE(image.text(0x5CEC74).size(), 3u) << "the second format's argument";
    // The base classes' tables: routines in the code.
    for (const u32 t : {0x5C1868u, 0x5C1838u, 0x5C18A0u, 0x5C18C8u})
        for (u32 slot = 4; slot < 20; slot += 4) {
            const u32 routine = image.word(t + slot);
            EXPECT_TRUE(routine >= 0x401000 && routine < 0x590000) << std::hex << t << "+" << slot;
        }
    // The course table's 66 names and the course list's 30.
    for (u32 i = 0; i < 66; ++i) EXPECT_TRUE(image.holds(image.word(0x635F40 + 4 * i))) << i;
    for (u32 i = 0; i < 30; ++i) EXPECT_TRUE(image.holds(image.word(0x69CD58 + 4 * i))) << i;
    EXPECT_EQ(conversions(image.text(0x626468)), 1u) << "one string";
    EXPECT_LT(image.text(0x5CDF54).size(), 100u);
    EXPECT_LT(image.text(0x6255D5).size(), 100u);
    // The variant tables: 0 or 1 for entries 10 to 29.
    for (u32 n = 10; n < 30; ++n) {
        EXPECT_LE(image.byte(0x4E7916 + n), 1u) << n;
        EXPECT_LE(image.byte(0x4E7946 + n), 1u) << n;
    }
    // Layout floats: the lists', the dialogs' five windows, the race
    // choice's rows, labels and format.
    std::vector<u32> floats = {0x69C6A4, 0x69C6A8, 0x6280DC, 0x69CDD0, 0x69CDD4, 0x5CECF8, 0x5CECFC, 0x5CED00,
                               0x628138, 0x628074, 0x5C1C74, 0x5C1C70, 0x6A1E84, 0x6A1E88, 0x6A1E8C, 0x6A1E90, 0x6A1E94};
    for (const u32 block : {0x69FCB4u, 0x6A036Cu, 0x6A0A24u, 0x6A10DCu, 0x6A1794u})
        for (u32 i = 0; i < 4; ++i) floats.push_back(block + 4 * i);
    for (const u32 f : floats) EXPECT_TRUE(std::isfinite(image.real(f))) << std::hex << f;
    EXPECT_GT(static_cast<std::int32_t>(image.word(0x6A1E7C)), 0) << "row width";
    EXPECT_GT(static_cast<std::int32_t>(image.word(0x6A1E80)), 0) << "label width";
    // The course groups, the row 3 unlock bits and bytes, and the class cars.
    for (u32 c = 0; c < 30; ++c) EXPECT_LT(image.word(0x5E3104 + 4 * c), 64u) << c;
    for (u32 n = 7; n < 28; ++n) EXPECT_LT(image.word(0x5C9AB0 + 4 * n), 4096u) << n;
    for (u32 c = 0; c < 10; ++c) EXPECT_LE(image.byte(0x5B39F4 + c), 8u) << c;
    // The arcade classes of the ten class-form courses (in the image's data
    // when its file holds that far) name car lists of the image.
    if (image.holds(0x689FA8 + 9)) {
        for (u32 c = 0; c < 10; ++c) EXPECT_TRUE(image.holds(image.word(0x5C9204 + 4 * image.byte(0x689FA8 + c)))) << c;
    }
}

}  // namespace
}  // namespace velora::test::lan_dialogs_game_image
