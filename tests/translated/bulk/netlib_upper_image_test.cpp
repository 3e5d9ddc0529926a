// What the bulk set's copies of the library's upper layer read of the image.
// From the installed default synthetic image: the chain's receive slot, the
// unsigned correction and the group table's 128-byte group. From the
// player's own executable, when VLR_TEST_GAME_ROOT names an installation:
// the chain's, stages', wrappers' and messages' vtables begin with
// code-area words; the limits, periods and intervals are finite positive
// floats and the correction 2^32; the cached message size, the free hook
// and the hash table's names start at 0; the link status texts are short
// printable texts; the hash descriptor names a hash the host library knows;
// and the first group of at least 128 bytes exports 16 as its size byte.
#include <gtest/gtest.h>
#include <tomcrypt.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

TEST(NetlibUpperImage, TheSyntheticImageHoldsTheReceiveSlotCorrectionAndGroups) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    EXPECT_EQ(platform::exe_image_u32(0x60B3C4 + 16), test_support::kSyntheticChainReceive);
    EXPECT_EQ(std::bit_cast<float>(platform::exe_image_u32(0x628070)), 4294967296.0f);
    u32 size = 0;
    for (u32 i = 0; i < 16 && size < 128; ++i) size = platform::exe_image_u32(0x60D668 + 16 * i);
    EXPECT_EQ(static_cast<std::int32_t>(size) / 8, 16);
}

TEST(NetlibUpperImage, TheGameImageHoldsWhatTheBulkCopiesRead) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, bytes, why)) << why;
    auto inside = [&](u32 a, u32 n) { return a >= platform::kExeImageBase && a + n <= platform::kExeImageBase + bytes.size(); };
    auto octet = [&](u32 a) { return bytes.at(a - platform::kExeImageBase); };
    auto word = [&](u32 a) {
        return u32{octet(a)} | u32{octet(a + 1)} << 8 | u32{octet(a + 2)} << 16 | u32{octet(a + 3)} << 24;
    };
    auto text = [&](u32 a, u32 room) {
        std::string s;
        for (u32 i = 0; i < room && octet(a + i) != 0; ++i) s.push_back(static_cast<char>(octet(a + i)));
        return s;
    };
    auto code = [](u32 a) { return a >= platform::kCodeAreaFirst && a < platform::kCodeAreaEnd; };
    for (const u32 vtable : {0x60B3C4u, 0x60B794u, 0x60CF6Cu, 0x60CF74u, 0x60AD78u, 0x60D004u, 0x60A9E4u, 0x60A9D8u,
                             0x60BBF0u, 0x60C1F4u, 0x60D2ECu, 0x60D658u})
        EXPECT_TRUE(code(word(vtable))) << std::hex << vtable;
    for (const u32 at : {0x5B0068u, 0x62806Cu, 0x6280F0u, 0x628100u, 0x628138u, 0x6282B8u, 0x6282D4u}) {
        const float v = std::bit_cast<float>(word(at));
        EXPECT_TRUE(std::isfinite(v) && v > 0) << std::hex << at << " " << v;
    }
    EXPECT_EQ(std::bit_cast<float>(word(0x628070)), 4294967296.0f);
    // Words past the file's bytes start at 0 as well.
    for (const u32 at : {0x85EBC4u, 0x85DE90u})
        if (inside(at, 4)) {
            EXPECT_EQ(word(at), 0u) << std::hex << at;
        }
    for (u32 slot = 0; slot < 32; ++slot)
        if (inside(0x85DEF8 + 100 * slot, 4)) {
            EXPECT_EQ(word(0x85DEF8 + 100 * slot), 0u) << "hash slot " << slot;
        }
    for (const u32 at : {0x60AD58u, 0x60AD68u}) {
        const std::string t = text(at, 16);
        EXPECT_FALSE(t.empty()) << std::hex << at;
        EXPECT_LT(t.size(), 16u) << std::hex << at;
        for (const char ch : t) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << std::hex << at;
    }
    EXPECT_EQ(text(word(0x616348), 32), text(0x60AB14, 32)) << "the hash descriptor's name";
    register_all_hashes();
    EXPECT_GE(find_hash(text(0x60AB14, 32).c_str()), 0) << text(0x60AB14, 32);
    u32 size = 0;
    for (u32 i = 0; i < 16 && size < 128; ++i) size = word(0x60D668 + 16 * i);
    EXPECT_EQ(static_cast<std::int32_t>(size) / 8, 16);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
