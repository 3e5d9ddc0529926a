// What only the player's own executable settles for the LAN game session,
// when VLR_TEST_GAME_ROOT names an installation: the slots of the session's,
// the guest's and the listener's classes that the routines call or are
// reached through, the classes they build, the plain writer's append, and
// the constants and the warning format the race records read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test {
namespace lan_session_game {

using u32 = std::uint32_t;

TEST(LanSessionGameImage, ClassSlotsConstantsAndFormat) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(velora::test_support::read_installed_image(root, bytes, why)) << why;
    auto octet = [&](u32 a) { return bytes.at(a - platform::kExeImageBase); };
    auto word = [&](u32 a) { return u32{octet(a)} | u32{octet(a + 1)} << 8 | u32{octet(a + 2)} << 16 | u32{octet(a + 3)} << 24; };
    auto code = [](u32 a) { return a >= 0x401000 && a < 0x596000; };
    auto slot = [&](u32 vtable, u32 i) { return word(vtable + 4 * i); };
    // The game session: the open's continuation (3), the join request (4),
    // the leaves (5, 6), the join frame's call (7), the pending event (9).
    for (u32 i : {3u, 5u, 6u, 7u}) EXPECT_TRUE(code(slot(0x627EB8, i))) << i;
    EXPECT_EQ(slot(0x627EB8, 4), 0x435F20u);
    EXPECT_EQ(slot(0x627EB8, 9), 0x435EC0u);
    for (u32 i : {5u, 6u}) EXPECT_TRUE(code(slot(0x627C08, i))) << i;
    // The guest: reset, update, connect step, the yes-or-no of slot 4.
    EXPECT_EQ(slot(0x627EA4, 2), 0x435600u);
    EXPECT_EQ(slot(0x627EA4, 3), 0x4359F0u);
    for (u32 i : {0u, 1u, 4u}) EXPECT_TRUE(code(slot(0x627EA4, i))) << i;
    EXPECT_EQ(slot(0x5C1C18, 1), 0x491CC0u);
    EXPECT_EQ(slot(0x5C1C18, 2), 0x491CD0u);
    // The classes built and torn down: their deleting destructors, and the
    // host reply's item reader.
    for (u32 vtable : {0x627C30u, 0x627C78u, 0x627FB0u, 0x5EB5C0u, 0x5EB5D0u})
        EXPECT_TRUE(code(slot(vtable, 0))) << std::hex << vtable;
    EXPECT_TRUE(code(slot(0x627FB0, 1)));
    EXPECT_EQ(slot(0x627C48, 0), 0x491900u);
    for (u32 at : {0x62806Cu, 0x6282CCu, 0x5A9214u}) {
        const u32 b = word(at);
        float v;
        std::memcpy(&v, &b, 4);
        EXPECT_TRUE(std::isfinite(v)) << std::hex << at;
    }
    u32 n = 0;
    while (octet(0x5A9204 + n) != 0 && n < 256) ++n;
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 256u) << "the warning format ends within its data";
}

}  // namespace lan_session_game
}  // namespace velora::test
