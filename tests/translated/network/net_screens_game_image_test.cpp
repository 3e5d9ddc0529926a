// What only the player's own executable settles for the network screens'
// objects and helpers, when VLR_TEST_GAME_ROOT names an installation: the
// screens' and bases' class tables hold code addresses (the race settings
// screen and the menu box their own destroyers in slot 0), and the
// constants the routines read hold the values they are written for. The
// executable is read without the identity check, only for this suite.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test::net_screens_game_image {
namespace {

using u32 = std::uint32_t;

struct Image {
    std::vector<std::uint8_t> bytes;
    u32 word(u32 a) const {
        const std::size_t at = a - platform::kExeImageBase;
        return u32{bytes.at(at)} | u32{bytes.at(at + 1)} << 8 | u32{bytes.at(at + 2)} << 16 | u32{bytes.at(at + 3)} << 24;
    }
    float real(u32 a) const { return std::bit_cast<float>(word(a)); }
};

TEST(NetScreensGameImage, ClassTablesAndConstants) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    Image image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image.bytes, why)) << why;
    const u32 tables[] = {0x5C97FC, 0x5C9920, 0x5C9A28, 0x5CD834, 0x5CD84C, 0x59DABC, 0x59DAD4, 0x5CDF20, 0x5C1C48,
                          0x5CDF3C, 0x5CE07C, 0x5CE094, 0x5C1C2C, 0x5CDA30, 0x5CEC34, 0x5CEC54, 0x5CEC78, 0x5CEC98,
                          0x5CECB8, 0x5CECD8, 0x5CED04, 0x5C1868, 0x5C1838, 0x5C18C8};
    for (const u32 t : tables)
        for (u32 slot = 0; slot < 20; slot += 4) {
            const u32 routine = image.word(t + slot);
            EXPECT_TRUE(routine >= 0x401000 && routine < 0x590000) << std::hex << t << "+" << slot << ": " << routine;
        }
    EXPECT_EQ(image.word(0x59DABC), 0x443580u);
    EXPECT_EQ(image.word(0x59DAD4), 0x443640u);
    // The menu lists' entry step, the grade points and the completion's factor.
    EXPECT_EQ(image.real(0x5B018C), 16.0f);
    const float points[8] = {10, 20, 30, 40, 60, 80, 100, 0};
    for (u32 g = 0; g < 8; ++g) EXPECT_EQ(image.real(0x632E6C + 4 * g), points[g]) << g;
    EXPECT_EQ(image.word(0x59DCE0), 0x3E124925u);
    EXPECT_EQ(image.real(0x619A34), 0.0f);
    EXPECT_EQ(image.real(0x62806C), 1.0f);
    // The angle wrap's bounds and the two least lengths.
    EXPECT_EQ(image.word(0x6280C8), 0x40490FDBu);
    EXPECT_EQ(image.word(0x5A29DC), 0x40C90FDBu);
    EXPECT_EQ(image.word(0x5A29D8), 0xC0490FDBu);
    const double least = std::bit_cast<double>(std::uint64_t{image.word(0x6282A8)} |
                                               std::uint64_t{image.word(0x6282AC)} << 32);
    EXPECT_TRUE(std::isfinite(least) && least >= 0.0) << least;
    EXPECT_TRUE(std::isfinite(image.real(0x6281F0)) && image.real(0x6281F0) > 0.0f);
    // The ready marks' scales and the colour cells: never, always or a bit.
    EXPECT_TRUE(std::isfinite(image.real(0x6281E8)));
    EXPECT_TRUE(std::isfinite(image.real(0x59DCCC)));
    for (u32 cell = 0; cell < 240; ++cell)
        EXPECT_GE(static_cast<std::int16_t>(image.word(0x68EAC8 + 2 * cell) & 0xFFFF), -2) << cell;
}

}  // namespace
}  // namespace velora::test::net_screens_game_image
