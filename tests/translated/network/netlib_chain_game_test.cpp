// What only the player's own executable settles for the processing chain,
// when VLR_TEST_GAME_ROOT names an installation: the chain's, stages' and
// stage interface's vtables begin with code-area words, and slot 4 of the
// chain's vtable, its receive, lies in the code area and binds as the
// set's alias; the stages' limits are finite positive floats, the
// unsigned correction is 2^32, and the cached message size starts at 0.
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
namespace netlib_chain_game {

using u32 = std::uint32_t;

const std::vector<std::uint8_t>* g_chain_image = nullptr;

u32 chain_image_word(const std::vector<std::uint8_t>& bytes, u32 a) {
    const std::size_t at = a - platform::kExeImageBase;
    return u32{bytes.at(at)} | u32{bytes.at(at + 1)} << 8 | u32{bytes.at(at + 2)} << 16 | u32{bytes.at(at + 3)} << 24;
}
bool chain_word_reader(u32 address, u32& word) {
    if (g_chain_image == nullptr || address < platform::kExeImageBase ||
        address + 4 > platform::kExeImageBase + g_chain_image->size())
        return false;
    word = chain_image_word(*g_chain_image, address);
    return true;
}

TEST(NetlibChainGameImage, VtablesReceiveSlotLimitsAndCachedSize) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(velora::test_support::read_installed_image(root, bytes, why)) << why;
    auto word = [&](u32 a) { return chain_image_word(bytes, a); };
    auto code = [](u32 a) { return a >= platform::kCodeAreaFirst && a < platform::kCodeAreaEnd; };
    for (const u32 vtable : {0x60B3C4u, 0x60B794u, 0x60CF6Cu, 0x60CF74u, 0x60AD78u, 0x60D004u})
        EXPECT_TRUE(code(word(vtable))) << std::hex << vtable;
    EXPECT_TRUE(code(word(0x60B3C4 + 16))) << "the chain's receive";
    for (const u32 at : {0x6282B8u, 0x6282D4u, 0x6280F0u, 0x5B0068u}) {
        float v;
        const u32 w = word(at);
        std::memcpy(&v, &w, 4);
        EXPECT_TRUE(std::isfinite(v) && v > 0) << std::hex << at << " " << v;
    }
    float correction;
    const u32 c = word(0x628070);
    std::memcpy(&correction, &c, 4);
    EXPECT_EQ(correction, 4294967296.0f);
    if (0x85EBC4 + 4 <= platform::kExeImageBase + bytes.size()) {
        EXPECT_EQ(word(0x85EBC4), 0u);
    }
    g_chain_image = &bytes;
    EXPECT_EQ(platform::translated_bind_aliases(platform::network_functions, chain_word_reader), "");
    const platform::TranslatedAlias* alias =
        platform::translated_alias_at(platform::network_functions, word(0x60B3C4 + 16));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->routine, &vlrx86::tr_network::V_60b3c4_4);
    platform::translated_unbind_aliases(platform::network_functions);
    g_chain_image = nullptr;
}

}  // namespace netlib_chain_game
}  // namespace velora::test
