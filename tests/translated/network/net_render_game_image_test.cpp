// What only the player's own executable settles for the network set's
// render core, course geometry and race camera, when VLR_TEST_GAME_ROOT
// names an installation: each D3DX thunk jumps through the import slot its
// body stands for, the renderer's follow-up bytes send each settable slot
// where the slot routine expects, and the constants the routines read hold
// the values they are written for.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test::net_render_game_image {
namespace {

using u32 = std::uint32_t;

struct Image {
    std::vector<std::uint8_t> bytes;
    std::uint8_t byte(u32 a) const { return bytes.at(a - platform::kExeImageBase); }
    u32 word(u32 a) const { return u32{byte(a)} | u32{byte(a + 1)} << 8 | u32{byte(a + 2)} << 16 | u32{byte(a + 3)} << 24; }
    float real(u32 a) const { return std::bit_cast<float>(word(a)); }
};

TEST(NetRenderGameImage, ThunksFollowUpsAndConstants) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    Image image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image.bytes, why)) << why;
    const u32 thunks[][2] = {{0x43937C, 0x5962E8}, {0x439388, 0x5962E0}, {0x43938E, 0x5962DC}, {0x439394, 0x5962D8},
                             {0x43939A, 0x5962D4}, {0x4393A6, 0x5962CC}, {0x4393B8, 0x5962C0}, {0x4393BE, 0x5962BC},
                             {0x4393D0, 0x5962B0}, {0x4393DC, 0x5962C4}, {0x4393E2, 0x5962A8}, {0x4393E8, 0x5962A4}};
    for (const auto& [thunk, slot] : thunks) {
        EXPECT_EQ(image.byte(thunk), 0xFFu) << std::hex << thunk;
        EXPECT_EQ(image.byte(thunk + 1), 0x25u) << std::hex << thunk;
        EXPECT_EQ(image.word(thunk + 2), slot) << std::hex << thunk;
    }
    const std::uint8_t follow_ups[10] = {0, 3, 3, 3, 3, 3, 1, 2, 2, 2};
    for (u32 n = 0; n < 10; ++n) EXPECT_EQ(image.byte(0x410FE0 + n), follow_ups[n]) << n;
    EXPECT_EQ(image.real(0x628064), 0.5f);
    EXPECT_EQ(image.real(0x6280C4), -1.0f);
    EXPECT_EQ(image.real(0x6281C4), 0.017453292f);
    EXPECT_EQ(image.real(0x6281C8), 320.0f);
    EXPECT_EQ(image.real(0x6281CC), 240.0f);
    EXPECT_EQ(image.real(0x628244), 10.0f);
    EXPECT_EQ(image.word(0x628254), 0x38C90FDBu);
    EXPECT_EQ(image.real(0x6282A0), 0.75f);
    EXPECT_EQ(image.real(0x6282A4), 3.0f);
    EXPECT_EQ(image.real(0x5A91BC), 0.033333335f);
    EXPECT_EQ(image.real(0x5C1D40), -3.0f);
    EXPECT_EQ(image.real(0x599420), 3072.0f);
    EXPECT_EQ(image.real(0x599424), 1.01f);
    EXPECT_EQ(image.real(0x599428), -0.01f);
    EXPECT_EQ(image.real(0x59942C), 1.001f);
    EXPECT_EQ(image.real(0x599430), -0.001f);
    EXPECT_EQ(image.real(0x599434), 1e-5f);
    EXPECT_EQ(image.real(0x59943C), std::numeric_limits<float>::max());
    EXPECT_EQ(image.real(0x599440), -0.1f);
}

}  // namespace
}  // namespace velora::test::net_render_game_image
