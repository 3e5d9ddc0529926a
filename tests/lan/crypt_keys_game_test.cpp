// What only the player's own executable settles, when VLR_TEST_GAME_ROOT
// names an installation: the crypto start-up's descriptors name algorithms
// the host library has, with the same sizes; the PRNG's name text; the
// group table's sizes, texts and primes; the outcome bytes of the socket
// receive's -2; the socket object's vtable; and the network set's aliases
// binding to the image's slots. The executable is read without the identity
// check, only for this suite.
#include <gtest/gtest.h>
#include <tomcrypt.h>
#include <tommath.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "install/directories.h"
#include "install/exe_image.h"
#include "install/pecompact.h"
#include "support/installed_image.h"
#include "translated/network/network_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;


struct Image {
    std::vector<std::uint8_t> bytes;
    u32 word(u32 a) const {
        const std::size_t at = a - kExeImageBase;
        return u32{bytes.at(at)} | u32{bytes.at(at + 1)} << 8 | u32{bytes.at(at + 2)} << 16 | u32{bytes.at(at + 3)} << 24;
    }
    std::uint8_t octet(u32 a) const { return bytes.at(a - kExeImageBase); }
    std::string text(u32 a) const {
        std::string s;
        for (u32 i = 0; i < 4096 && octet(a + i) != 0; ++i) s.push_back(static_cast<char>(octet(a + i)));
        return s;
    }
};

const Image* g_image = nullptr;
bool image_word(u32 address, u32& word) {
    try {
        word = g_image->word(address);
        return true;
    } catch (...) {
        return false;
    }
}

TEST(NetlibGameImage, CryptoDescriptorsGroupsOutcomesVtableAndAliases) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    Image image;
    std::string why;
    ASSERT_TRUE(velora::test_support::read_installed_image(root, image.bytes, why)) << why;
    ASSERT_EQ(image.bytes.size(), kExeImageSize);
    register_all_ciphers();
    register_all_hashes();
    register_all_prngs();

    // The descriptors: names the host knows, with the host's sizes.
    const std::string prng = image.text(image.word(0x60D708));
    const int p = find_prng(prng.c_str());
    ASSERT_GE(p, 0) << prng;
    EXPECT_EQ(image.word(0x60D708 + 4), static_cast<u32>(prng_descriptor[p].export_size)) << prng;
    EXPECT_EQ(image.text(0x60A594), prng) << "the name the start-up looks the PRNG up by";
    const std::string cipher = image.text(image.word(0x616AD8));
    const int c = find_cipher(cipher.c_str());
    ASSERT_GE(c, 0) << cipher;
    EXPECT_EQ(image.word(0x616AD8 + 8), static_cast<u32>(cipher_descriptor[c].min_key_length)) << cipher;
    EXPECT_EQ(image.word(0x616AD8 + 12), static_cast<u32>(cipher_descriptor[c].max_key_length)) << cipher;
    EXPECT_EQ(image.word(0x616AD8 + 16), static_cast<u32>(cipher_descriptor[c].block_length)) << cipher;
    const std::string hash = image.text(image.word(0x616980));
    const int h = find_hash(hash.c_str());
    ASSERT_GE(h, 0) << hash;
    EXPECT_EQ(image.word(0x616980 + 8), static_cast<u32>(hash_descriptor[h].hashsize)) << hash;
    EXPECT_EQ(image.word(0x616980 + 12), static_cast<u32>(hash_descriptor[h].blocksize)) << hash;

    // The groups: sizes 96, 128, ... up to a 0, texts that parse, primes
    // prime and of their size.
    u32 groups = 0;
    for (u32 i = 0; i < 16; ++i) {
        const u32 entry = 0x60D668 + 16 * i;
        const u32 size = image.word(entry);
        if (size == 0) break;
        ++groups;
        EXPECT_EQ(size, 96 + 32 * i);
        mp_int g, q;
        EXPECT_EQ(mp_init_multi(&g, &q, nullptr), MP_OKAY);
        EXPECT_EQ(mp_read_radix(&g, image.text(image.word(entry + 8)).c_str(), 64), MP_OKAY) << i;
        EXPECT_EQ(mp_read_radix(&q, image.text(image.word(entry + 12)).c_str(), 64), MP_OKAY) << i;
        EXPECT_EQ(mp_ubin_size(&q), size) << i;
        mp_bool prime = MP_NO;
        EXPECT_EQ(mp_prime_is_prime(&q, 8, &prime), MP_OKAY);
        EXPECT_EQ(prime, MP_YES) << i;
        mp_clear_multi(&g, &q, nullptr);
    }
    EXPECT_GE(groups, 2u) << "a group of at least 128 bytes";

    // A receive with nothing waiting (-2) stops the requests with no log.
    EXPECT_EQ(image.octet(0x535B9C - 2), 0);
    EXPECT_EQ(image.octet(0x5355D0 - 2), 0);

    // The socket object's translated slots.
    EXPECT_EQ(image.word(0x60A2F8 + 4), 0x565400u);
    EXPECT_EQ(image.word(0x60A2F8 + 12), 0x5655E0u);
    EXPECT_EQ(image.word(0x60A2F8 + 24), 0x565590u);
    EXPECT_EQ(image.word(0x60A2F8 + 28), 0x5655A0u);

    // Every alias line binds to its slot.
    g_image = &image;
    EXPECT_EQ(translated_bind_aliases(network_functions, image_word), "");
    for (const TranslatedAlias& line : network_aliases())
        EXPECT_NE(translated_alias_at(network_functions, image.word(line.vtable + 4 * line.slot)), nullptr) << line.name;
    translated_unbind_aliases(network_functions);
    g_image = nullptr;
}

// The server requests' deleting destructors lie in the code area (below
// the import area) and bind as the set's aliases; the set-up exchange's
// check word and default key lie in the image's data, above it.
TEST(NetlibGameImage, ServerRequestSlotsAndSetupConstants) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    Image image;
    std::string why;
    ASSERT_TRUE(velora::test_support::read_installed_image(root, image.bytes, why)) << why;
    for (const u32 vtable : {0x5ED1FCu, 0x5ED3FCu}) {
        const u32 slot = image.word(vtable);
        EXPECT_GE(slot, kCodeAreaFirst) << std::hex << vtable;
        EXPECT_LT(slot, kCodeAreaEnd) << std::hex << vtable;
    }
    g_image = &image;
    EXPECT_EQ(translated_bind_aliases(network_functions, image_word), "");
    for (const auto& [vtable, routine] : {std::pair{0x5ED1FCu, &vlrx86::tr_network::V_5ed1fc_0},
                                          std::pair{0x5ED3FCu, &vlrx86::tr_network::V_5ed3fc_0}}) {
        const TranslatedAlias* alias = translated_alias_at(network_functions, image.word(vtable));
        ASSERT_NE(alias, nullptr) << std::hex << vtable;
        EXPECT_EQ(alias->routine, routine);
    }
    translated_unbind_aliases(network_functions);
    g_image = nullptr;
    for (const u32 at : {0x5EBC88u, 0x5EBC70u}) {
        EXPECT_GE(at, kExeImportArea + kExeImportAreaSize);
        EXPECT_LT(at + 24, kExeImageEnd);
    }
    // The default key is not all zeros, the check word not 0.
    EXPECT_NE(image.word(0x5EBC88), 0u);
    bool any = false;
    for (u32 i = 0; i < 24; ++i) any = any || image.octet(0x5EBC70 + i) != 0;
    EXPECT_TRUE(any);
}

}  // namespace
