// What only the player's own executable settles for the session layer, when
// VLR_TEST_GAME_ROOT names an installation: the message classes' write and
// read slots and the wrappers' vtables, the cipher and hash descriptors the
// wrappers and the digest name (a cipher of 8-byte blocks taking a 24-byte
// key, two hashes, one of 24-byte digests, all known to the host library by
// those names), the session limits, the stamp scale and the broadcast
// interval as finite positive floats, and the group table's 128-byte group
// exporting 16 as its size byte.
#include <gtest/gtest.h>
#include <tomcrypt.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test {
namespace netlib_sessions_game {

using u32 = std::uint32_t;

TEST(NetlibSessionsGameImage, MessageSlotsDescriptorsLimitsAndGroups) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(velora::test_support::read_installed_image(root, bytes, why)) << why;
    auto octet = [&](u32 a) { return bytes.at(a - platform::kExeImageBase); };
    auto word = [&](u32 a) {
        return u32{octet(a)} | u32{octet(a + 1)} << 8 | u32{octet(a + 2)} << 16 | u32{octet(a + 3)} << 24;
    };
    auto text = [&](u32 a) {
        std::string s;
        for (u32 i = 0; i < 64 && octet(a + i) != 0; ++i) s.push_back(static_cast<char>(octet(a + i)));
        return s;
    };
    auto code = [](u32 a) { return a >= 0x401000 && a < 0x596000; };
    // Write and read of each message class.
    const u32 slots[][3] = {{0x60BBF0, 0x56F660, 0x56F720},
                            {0x60C1F4, 0x570600, 0x570760},
                            {0x60D658, 0x5708A0, 0x570940}};
    for (const auto& s : slots) {
        EXPECT_EQ(word(s[0]), s[1]) << std::hex << s[0];
        EXPECT_EQ(word(s[0] + 4), s[2]) << std::hex << s[0];
    }
    EXPECT_EQ(word(0x60D2EC), 0x56F930u);
    for (const u32 vtable : {0x60A6B4u, 0x60A6A8u, 0x60A9E4u, 0x60A9D8u})
        EXPECT_TRUE(code(word(vtable))) << std::hex << vtable;
    // The descriptors under the names the routines look them up by.
    register_all_ciphers();
    register_all_hashes();
    EXPECT_EQ(text(word(0x60D780)), text(0x60A7B8));
    const int cipher = find_cipher(text(0x60A7B8).c_str());
    ASSERT_GE(cipher, 0) << text(0x60A7B8);
    EXPECT_EQ(cipher_descriptor[cipher].block_length, 8);
    int key = 24;
    EXPECT_EQ(cipher_descriptor[cipher].keysize(&key), CRYPT_OK);
    EXPECT_EQ(key, 24);
    EXPECT_EQ(word(0x60D780 + 16), 8u) << "the guest descriptor's block length";
    const u32 hashes[][2] = {{0x616348, 0x60AB14}, {0x5ED498, 0x5EB048}};
    for (const auto& h : hashes) {
        EXPECT_EQ(text(word(h[0])), text(h[1])) << std::hex << h[0];
        EXPECT_GE(find_hash(text(h[1]).c_str()), 0) << text(h[1]);
    }
    const int digest = find_hash(text(0x5EB048).c_str());
    if (digest >= 0) {
        EXPECT_EQ(hash_descriptor[digest].hashsize, 24u);
    }
    EXPECT_EQ(word(0x5ED498 + 8), 24u) << "the guest descriptor's digest size";
    for (const u32 at : {0x628100u, 0x62806Cu, 0x628138u, 0x6282CCu, 0x6282B8u}) {
        float v;
        const u32 w = word(at);
        std::memcpy(&v, &w, 4);
        EXPECT_TRUE(std::isfinite(v) && v > 0) << std::hex << at << " " << v;
    }
    // The first group of at least 128 bytes, whose size over 8 the export
    // writes at byte 5.
    u32 size = 0;
    for (u32 i = 0; i < 16 && size < 128; ++i) size = word(0x60D668 + 16 * i);
    EXPECT_EQ(static_cast<std::int32_t>(size) / 8, 16);
}

}  // namespace netlib_sessions_game
}  // namespace velora::test
