// What only the player's own executable settles for the pumps, when
// VLR_TEST_GAME_ROOT names an installation: the task manager's, its base
// part's, the message object's, the processing chain's and the peer
// connection's vtables begin with code-area words; the task manager's offer
// (its slot 1) is no routine of the network set, so a message handed to it
// would leave the set; the hash maps' load bounds hold the load 0.75 the
// manager's maps are built with, and the shutdown's grace period is a
// finite positive number of seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "install/exe_image.h"
#include "support/installed_image.h"
#include "translated/network/network_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

TEST(NetlibPumpsGameImage, VtablesOfferSlotAndFloats) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(velora::test_support::read_installed_image(root, bytes, why)) << why;
    auto word = [&](u32 a) {
        const std::size_t at = a - platform::kExeImageBase;
        return u32{bytes.at(at)} | u32{bytes.at(at + 1)} << 8 | u32{bytes.at(at + 2)} << 16 |
               u32{bytes.at(at + 3)} << 24;
    };
    auto code = [](u32 a) { return a >= platform::kCodeAreaFirst && a < platform::kCodeAreaEnd; };
    for (const u32 vtable : {0x5ECD44u, 0x5ECD3Cu, 0x5ECD28u, 0x5ECF20u, 0x5EC984u, 0x628004u, 0x60822Cu, 0x60B3C4u,
                             0x608DC8u})
        EXPECT_TRUE(code(word(vtable))) << std::hex << vtable;
    EXPECT_TRUE(code(word(0x5ECD44 + 4))) << "the task manager's offer";
    EXPECT_FALSE(platform::network_translated(word(0x5ECD44 + 4))) << "the offer lies in no set";
    auto real = [&](u32 a) {
        float v;
        const u32 w = word(a);
        std::memcpy(&v, &w, 4);
        return v;
    };
    const float floor = real(0x619A34), ceiling = real(0x62806C);
    EXPECT_TRUE(std::isfinite(floor) && std::isfinite(ceiling));
    EXPECT_LT(floor, 0.75f);
    EXPECT_GE(ceiling, 0.75f);
    EXPECT_GT(ceiling, 0.0f) << "the shutdown's grace period";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
