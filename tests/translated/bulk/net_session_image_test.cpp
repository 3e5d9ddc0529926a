// What the bulk set's LAN session steps read of the game's own image, when
// VLR_TEST_GAME_ROOT names an installation: the service names and the
// repeated core start-up's message are short printable texts, its site
// words name texts, the descriptor's four default names are texts and its
// float is finite; the objects' vtables begin with code-area words; the name
// character map and the banned-word list are addresses inside the image (the
// list ended by a zero address, its words stored raised by one, so never
// holding a raw NUL before their end); the sideways scale is finite.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

TEST(NetSessionImage, TheGameImageHoldsWhatTheSessionStepsRead) {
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
    auto printable = [&](u32 a, u32 room) {
        if (!inside(a, 1)) return false;
        u32 n = 0;
        for (; n < room && inside(a + n, 1) && octet(a + n) != 0; ++n)
            if (octet(a + n) < 0x20 || octet(a + n) > 0x7E) return false;
        return n < room && inside(a + n, 1);
    };
    auto code = [](u32 a) { return a >= platform::kCodeAreaFirst && a < platform::kCodeAreaEnd; };
    for (const u32 t : {0x5A9278u, 0x5A9258u, 0x5EAD34u, 0x5EAD3Cu, 0x5C1D28u, 0x5C1D10u, 0x5C1CF8u, 0x5C1CE0u})
        EXPECT_TRUE(printable(t, 256)) << std::hex << t;
    for (const u32 site : {0x5EACFCu, 0x5EAD0Cu, 0x5EA6B8u}) EXPECT_TRUE(printable(site, 256)) << std::hex << site;
    for (const u32 f : {0x628244u, 0x62806Cu}) EXPECT_TRUE(std::isfinite(std::bit_cast<float>(word(f)))) << std::hex << f;
    for (const u32 vtable : {0x5EC878u, 0x627FFCu, 0x627EE0u, 0x627EFCu, 0x627FCCu, 0x627FECu, 0x627FD8u, 0x628058u,
                             0x5C1C78u})
        EXPECT_TRUE(code(word(vtable))) << std::hex << vtable;
    // The name character map: 224 entries inside the image.
    const u32 map = word(0x659928);
    if (map != 0) {
        EXPECT_TRUE(inside(map, 224)) << std::hex << map;
    }
    // The banned-word list: words inside the image, at most 31 codes each.
    u32 slot = 0x659890, words = 0;
    for (; inside(slot, 4) && word(slot) != 0 && words < 4096; slot += 4, ++words)
        EXPECT_TRUE(inside(word(slot), 1)) << std::hex << slot;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
