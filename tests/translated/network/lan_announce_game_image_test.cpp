// What only the player's own executable settles for the host's
// announcement, the session search and the withdraw, when
// VLR_TEST_GAME_ROOT names an installation: the listeners' and records'
// class tables hold the routines the network set translates (the reply
// list's read and the search query's write at code addresses of their
// own), and the accessors' formats are short texts. The executable is read
// without the identity check, only for this suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test::lan_announce_game_image {
namespace {

using u32 = std::uint32_t;

struct Image {
    std::vector<std::uint8_t> bytes;
    std::uint8_t byte(u32 a) const { return bytes.at(a - platform::kExeImageBase); }
    u32 word(u32 a) const {
        return u32{byte(a)} | u32{byte(a + 1)} << 8 | u32{byte(a + 2)} << 16 | u32{byte(a + 3)} << 24;
    }
    bool code(u32 a) const { return a >= 0x401000 && a < 0x590000; }
};

TEST(LanAnnounceGameImage, ClassTablesKindsMatrixAndFormats) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    Image image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image.bytes, why)) << why;
    struct Slot {
        u32 table, slot, routine;  // routine 0: any code address
    };
    const Slot slots[] = {
        {0x627C6C, 2, 0x4313C0}, {0x627C78, 0, 0x431CB0}, {0x627C78, 1, 0x431E80}, {0x627D40, 1, 0x432AB0},
        {0x627D40, 2, 0x432AD0}, {0x627D50, 1, 0x432D20}, {0x627D50, 2, 0x432D50}, {0x627FB8, 0, 0},
        {0x627FB8, 1, 0},        {0x627FC0, 0, 0},        {0x627FC0, 1, 0},        {0x5EB5D0, 0, 0},
        {0x5EB5D0, 1, 0},        {0x5EB5C8, 0, 0},        {0x5EB5C8, 1, 0},
    };
    for (const Slot& s : slots) {
        const u32 routine = image.word(s.table + 4 * s.slot);
        if (s.routine != 0)
            EXPECT_EQ(routine, s.routine) << std::hex << s.table << " slot " << s.slot;
        else
            EXPECT_TRUE(image.code(routine)) << std::hex << s.table << " slot " << s.slot << ": " << routine;
    }
    // The record's read is one of its class's slots.
    bool read = false;
    for (u32 slot = 0; slot < 8; ++slot) read = read || image.word(0x627C78 + 4 * slot) == 0x432060;
    EXPECT_TRUE(read);
    // The reply list's read is none of the set's own routines.
    const u32 list_read = image.word(0x627FBC);
    for (const u32 own : {0x432060u, 0x437D40u, 0x433210u}) EXPECT_NE(list_read, own);
    // The accessors' formats: texts ending within a line's length.
    for (const u32 format : {0x627CE8u, 0x627CBCu, 0x627C84u, 0x625DF8u}) {
        u32 n = 0;
        while (n < 200 && image.byte(format + n) != 0) ++n;
        EXPECT_LT(n, 200u) << std::hex << format;
        EXPECT_GT(n, 0u) << std::hex << format;
    }
}

}  // namespace
}  // namespace velora::test::lan_announce_game_image
