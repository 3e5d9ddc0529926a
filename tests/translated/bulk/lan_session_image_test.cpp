// What the bulk set's LAN session routines read of the player's own
// executable, when VLR_TEST_GAME_ROOT names an installation: the listeners'
// and sessions' vtables and the packet writer's, event record's, library
// object's and host description's begin with code-area words; the course
// kind table gives every course a kind the group rule knows or none; the
// log sites' texts are short printable texts; and the shared empty string
// starts counted 0 with its characters empty.
#include <gtest/gtest.h>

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

TEST(LanSessionImage, TheGameImageHoldsWhatTheSessionRoutinesRead) {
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
    auto code = [](u32 a) { return a >= platform::kCodeAreaFirst && a < platform::kCodeAreaEnd; };
    // The lobby session's, the session base's, the game session's and the
    // listeners' classes, the join connection base, the event record, the
    // packet writer, the library object and the host description.
    for (const u32 vtable : {0x627BC8u, 0x627C08u, 0x627EB8u, 0x627C58u, 0x627EA4u, 0x628058u, 0x5C1C18u, 0x5C1BE8u,
                             0x627C30u, 0x627C48u, 0x627FFCu, 0x5EB5D0u, 0x627C78u})
        EXPECT_TRUE(code(word(vtable))) << std::hex << vtable;
    // Slots 1 to 4 of the sessions' classes, which the session routines call.
    for (const u32 vtable : {0x627BC8u, 0x627EB8u})
        for (u32 slot = 1; slot <= 4; ++slot) EXPECT_TRUE(code(word(vtable + 4 * slot))) << std::hex << vtable << " " << slot;
    for (u32 c = 0; c < 30; ++c) EXPECT_LT(word(0x5E3104 + 4 * c), 64u) << "course " << c;
    auto text = [&](u32 a, u32 room) {
        std::string s;
        for (u32 i = 0; i < room && octet(a + i) != 0; ++i) s.push_back(static_cast<char>(octet(a + i)));
        return s;
    };
    for (const u32 at : {0x627D88u, 0x627DC0u, 0x627E10u, 0x627D5Cu, 0x5EB244u, 0x5EB3B0u, 0x5EA6B8u, 0x5EB2ACu,
                         0x5EB2BCu, 0x5EA740u}) {
        const std::string t = text(at, 256);
        EXPECT_FALSE(t.empty()) << std::hex << at;
        EXPECT_LT(t.size(), 256u) << std::hex << at;
        for (const char ch : t) EXPECT_TRUE(ch >= 0x09 && ch < 0x7F) << std::hex << at;
    }
    EXPECT_LT(text(0x6255D5, 256).size(), 256u) << "the assertion text ends";
    // The shared empty string: its count, and characters that are empty;
    // bytes past the file start at 0 as well.
    for (const u32 at : {0x7246A4u, 0x7246B0u})
        if (inside(at, 4)) {
            EXPECT_EQ(octet(at), 0u) << std::hex << at;
        }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
