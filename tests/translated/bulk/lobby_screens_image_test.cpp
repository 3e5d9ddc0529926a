// The LAN lobby screens' data in the player's own executable, when
// VLR_TEST_GAME_ROOT names an installation: the class tables name the
// routines the set carries at the slots the owner calls, the members' tables
// hold the slots the screens call through, and the layout words, tables and
// texts the routines read are usable values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

class LobbyScreensImage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("VLR_TEST_GAME_ROOT");
        if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
        std::string why;
        ASSERT_TRUE(test_support::read_installed_image(root, exe, why)) << why;
        ASSERT_EQ(exe.size(), platform::kExeImageSize);
    }
    bool inside(u32 a) const { return a >= platform::kExeImageBase && a - platform::kExeImageBase + 4 <= exe.size(); }
    u32 word(u32 a) const {
        u32 v;
        std::memcpy(&v, exe.data() + (a - platform::kExeImageBase), 4);
        return v;
    }
    float real(u32 a) const {
        float v;
        std::memcpy(&v, exe.data() + (a - platform::kExeImageBase), 4);
        return v;
    }
    bool ends(u32 text) const {
        for (u32 i = 0; i < 256; ++i)
            if (exe[text - platform::kExeImageBase + i] == 0) return true;
        return false;
    }
    std::vector<std::uint8_t> exe;
};

TEST_F(LobbyScreensImage, ClassTablesNameTheScreensRoutines) {
    constexpr u32 kAny = 0;
    const struct {
        u32 vtable;
        u32 slots[6];
    } tables[] = {
        {0x5CDA88, {0x4DEFC0, 0x4DEFE0, kAny, 0x4DEEA0, 0x4DEEE0, 0x48F5F0}},
        {0x5CDADC, {0x4DF8C0, 0x4DF4E0, kAny, 0x4DFA60, 0x4DFAB0, 0x48F5F0}},
        {0x5CDB44, {0x4E0050, 0x4E0170, 0x4E03A0, 0x4E0070, 0x4E0600, 0x48F5F0}},
        {0x5CDB60, {0x4E0950, 0x4E07A0, 0x4E0970, kAny, 0x4E0920, 0x48F5F0}},
        {0x5CDD9C, {0x4E5700, kAny, kAny, kAny, kAny, 0x48F5F0}},
        {0x5CDDB4, {0x4E5AF0, 0x4E5800, 0x4E58D0, 0x4E5A90, 0x4E5AD0, 0x48F5F0}},
        {0x5CDEF0, {0x4E5E20, 0x4E5C70, 0x4E5E40, 0x4E5D50, 0x4E5D70, 0x48F5F0}},
        {0x5CDF08, {0x4E6200, kAny, kAny, kAny, kAny, 0x48F5F0}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(testing::Message() << std::hex << t.vtable);
        for (u32 s = 0; s < 6; ++s)
            if (t.slots[s] != kAny) {
                EXPECT_EQ(word(t.vtable + 4 * s), t.slots[s]) << "slot " << 4 * s;
            }
    }
}

// The members' own tables: the window's slots 1 to 4, the keyboard's reset,
// step and close, the text widget's slot 1, each a routine of the code.
TEST_F(LobbyScreensImage, MembersTablesHoldTheSlotsTheScreensCall) {
    for (u32 s = 1; s <= 4; ++s) {
        EXPECT_TRUE(inside(word(0x5C1838 + 4 * s))) << "window slot " << s;
        EXPECT_LT(word(0x5C1838 + 4 * s), 0x596000u) << "window slot " << s;
    }
    EXPECT_EQ(word(0x5B0CA0 + 4), 0x468880u);  // the keyboard's reset
    for (u32 s : {2u, 4u}) EXPECT_LT(word(0x5B0CA0 + 4 * s), 0x596000u) << "keyboard slot " << s;
    EXPECT_LT(word(0x5C18A0 + 4), 0x596000u);
    EXPECT_GE(word(0x5C18A0 + 4), 0x401000u);
}

// Layout words the routines hand on as floats: finite, the sizes positive.
// These are bounds inferred from their use; the values themselves are the game's.
TEST_F(LobbyScreensImage, LayoutWordsAreUsableFloats) {
    const struct {
        u32 first, last;  // a run of floats: x, y, width, height (or positions only)
        bool sizes;       // the last two are a width and a height
    } runs[] = {{0x696FF0, 0x697004, true}, {0x6976AC, 0x6976B8, true}, {0x6976BC, 0x6976C8, true},
                {0x697D8C, 0x697D98, true}, {0x698444, 0x698450, true}, {0x69A8C8, 0x69A8D8, true},
                {0x69AF84, 0x69AF98, true}};
    for (const auto& r : runs) {
        for (u32 a = r.first; a <= r.last; a += 4) EXPECT_TRUE(std::isfinite(real(a))) << std::hex << a;
        if (r.sizes) {
            EXPECT_GT(real(r.last - 4), 0.0f) << std::hex << r.last - 4;
            EXPECT_GT(real(r.last), 0.0f) << std::hex << r.last;
        }
    }
    EXPECT_TRUE(std::isfinite(real(0x697D74)));
    EXPECT_GT(real(0x628074), 0.0f);
    for (u32 a : {0x5CDB5Cu, 0x5B4438u, 0x6281E8u}) EXPECT_TRUE(std::isfinite(real(a))) << std::hex << a;
    EXPECT_GT(static_cast<int>(word(0x697D88)), 0);  // the labels' window width
}

TEST_F(LobbyScreensImage, TablesAndTextsTheScreensRead) {
    for (u32 text : {0x5CDAA0u, 0x62646Cu, 0x6255D5u}) EXPECT_TRUE(ends(text)) << std::hex << text;
    // The eight-row screen's sprite descriptors: the two highlights and the eight rows.
    for (u32 d : {11u, 12u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u}) {
        SCOPED_TRACE(d);
        EXPECT_NE(word(0x5CDDD0 + 12 * d), 0u);
    }
    // The login item table's six rows and the name list's layout table are
    // 12-byte records inside the image; the answer menu's picture table too.
    for (u32 table : {0x5CDAF8u, 0x5CDAACu, 0x69A838u}) EXPECT_TRUE(inside(table + 12 * 6)) << std::hex << table;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
