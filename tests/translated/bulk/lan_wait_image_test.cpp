// What the bulk set's wait and error screens, in-race records, information
// fill and transmission select destructor read of the image. From the
// installed default synthetic image: the packet buffer's class table names
// its write. From the player's own executable, when VLR_TEST_GAME_ROOT names
// an installation: the wait, error and transmission select screens' class
// tables hold the routines the bulk set carries, the frontend base's table
// holds code-area words, the error window's rectangle and the profile
// ratio's factor are finite floats, and the window's title is a short
// printable text.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "install/exe_image.h"
#include "support/installed_image.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

TEST(LanWaitBulkImage, TheSyntheticImageNamesThePacketWrite) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    EXPECT_EQ(platform::exe_image_u32(0x627C48), 0x491900u);
    // The routines the screens' and packets' tables name run in the set.
    for (const u32 a : {0x4DC1A0u, 0x4DCD60u, 0x4F4ED0u, 0x4F6020u, 0x4DD1E0u, 0x4F53C0u})
        EXPECT_NE(platform::translated_find(platform::bulk_functions, a), nullptr) << std::hex << a;
}

TEST(LanWaitBulkImage, TheGameImageHoldsWhatTheBulkCopiesRead) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, bytes, why)) << why;
    auto octet = [&](u32 a) { return bytes.at(a - platform::kExeImageBase); };
    auto word = [&](u32 a) {
        return u32{octet(a)} | u32{octet(a + 1)} << 8 | u32{octet(a + 2)} << 16 | u32{octet(a + 3)} << 24;
    };
    auto code = [](u32 a) { return a >= platform::kCodeAreaFirst && a < platform::kCodeAreaEnd; };
    EXPECT_EQ(word(0x5CD834), 0x4DCBE0u);
    EXPECT_EQ(word(0x5CD834 + 8), 0x4DC1A0u);
    EXPECT_EQ(word(0x5CD84C), 0x4DD1C0u);
    EXPECT_EQ(word(0x5CD84C + 12), 0x4DD190u);
    EXPECT_EQ(word(0x5CD84C + 16), 0x4DD1B0u);
    EXPECT_EQ(word(0x5CD8D4), 0x4DD480u) << "the transmission select screen's deleting destructor";
    for (u32 slot = 0; slot < 24; slot += 4) EXPECT_TRUE(code(word(0x5C18C8 + slot))) << "frontend base slot " << slot;
    EXPECT_EQ(word(0x627C48), 0x491900u);
    for (u32 a = 0x694DEC; a <= 0x694DF8; a += 4) EXPECT_TRUE(std::isfinite(std::bit_cast<float>(word(a)))) << std::hex << a;
    EXPECT_TRUE(std::isfinite(std::bit_cast<float>(word(0x6282CC))));
    std::string title;
    for (u32 i = 0; i < 64 && octet(0x6255D5 + i) != 0; ++i) title.push_back(static_cast<char>(octet(0x6255D5 + i)));
    EXPECT_LT(title.size(), 64u);
    for (const char ch : title) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "the title's characters";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
