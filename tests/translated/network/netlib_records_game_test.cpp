// What only the player's own executable settles for the library's records,
// reply targets and service replies, when VLR_TEST_GAME_ROOT names an
// installation: the classes' vtables hold code addresses in the slots the
// routines call, the registry's and the object base's slot 0 are their
// deleting destructors, the service-10 reply's handling bytes are 0, 1 or 2,
// and the Winsock table's host lookup and dotted-text entries are filled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test {
namespace netlib_records_game {

using u32 = std::uint32_t;

TEST(NetlibRecordsGameImage, VtablesHandlingBytesAndWinsockEntries) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(velora::test_support::read_installed_image(root, bytes, why)) << why;
    auto octet = [&](u32 a) { return bytes.at(a - platform::kExeImageBase); };
    auto word = [&](u32 a) { return u32{octet(a)} | u32{octet(a + 1)} << 8 | u32{octet(a + 2)} << 16 | u32{octet(a + 3)} << 24; };
    auto code = [](u32 a) { return a >= 0x401000 && a < 0x596000; };
    // Slot 0 (the deleting destructor) and slot 1 (the write or read method,
    // the item reader) of the classes the routines build or call through.
    for (u32 vtable : {0x5EB7B8u, 0x5EB724u, 0x5EB7ACu, 0x5EB7C4u, 0x5EB7CCu, 0x5EB5C0u, 0x5EB5D0u, 0x5EA4E4u,
                       0x5EA9C4u, 0x5EBB60u}) {
        EXPECT_TRUE(code(word(vtable))) << std::hex << vtable;
        EXPECT_TRUE(code(word(vtable + 4))) << std::hex << vtable;
    }
    EXPECT_EQ(word(0x627FF8), 0x437FD0u);
    EXPECT_EQ(word(0x627FFC), 0x437FB0u);
    EXPECT_TRUE(code(word(0x628000)));
    for (u32 kind = 1; kind <= 8; ++kind) EXPECT_LE(octet(0x52C1A3 + kind), 2) << kind;
    EXPECT_NE(word(0x596234), 0u);
    EXPECT_NE(word(0x596238), 0u);
}

}  // namespace netlib_records_game
}  // namespace velora::test
