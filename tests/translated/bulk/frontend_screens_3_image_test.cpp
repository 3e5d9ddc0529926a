// The showroom's, title owner's, category, mission and requests screens'
// data in the player's own executable, when VLR_TEST_GAME_ROOT names an
// installation: the vtables name the routines the set carries at the slots
// the owner calls, the sprite rows the section titles play, and the tables
// the set's routines index lie within what they hold.
#include <gtest/gtest.h>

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

class FrontendScreens3Image : public ::testing::Test {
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
    std::uint8_t byte(u32 a) const { return exe[a - platform::kExeImageBase]; }
    std::vector<std::uint8_t> exe;
};

TEST_F(FrontendScreens3Image, VtablesNameTheScreensRoutines) {
    constexpr u32 kAny = 0;
    const struct {
        u32 vtable;
        u32 slots[6];
    } tables[] = {
        {0x5C18C8, {kAny, kAny, kAny, kAny, kAny, 0x48F5F0}},
        {0x5CBEE8, {0x4D5B20, kAny, kAny, kAny, kAny, 0x48F5F0}},
        {0x5CCBB4, {0x4D7240, kAny, kAny, kAny, kAny, 0x48F5F0}},
        {0x5CE4C0, {0x4E8F60, kAny, kAny, kAny, kAny, 0x48F5F0}},
        {0x5CE71C, {0x4E9DC0, kAny, kAny, kAny, kAny, 0x48F5F0}},
        {0x5CEC1C, {kAny, 0x4EA330, 0x4EA3C0, 0x4EA610, 0x4EAEB0, 0x48F5F0}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(testing::Message() << std::hex << t.vtable);
        for (u32 s = 0; s < 6; ++s)
            if (t.slots[s] != kAny) {
                EXPECT_EQ(word(t.vtable + 4 * s), t.slots[s]) << "slot " << 4 * s;
            }
    }
}

TEST_F(FrontendScreens3Image, SectionTitleRowsAreTheOnesTheStepsPlay) {
    const struct {
        u32 row, sprite, first, last;
    } rows[] = {{16, 0x44009A, 0, 30},  {17, 0x44009A, 30, 30}, {18, 0x44009A, 30, 0},  {19, 0x440099, 0, 20},
                {21, 0x440099, 20, 0},  {23, 0x440099, 41, 41}, {26, 0x440099, 62, 62}, {30, 0x440099, 83, 63},
                {32, 0x440099, 104, 104}, {33, 0x440099, 104, 84}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const u32 a = 0x5CAE00 + 12 * r.row;
        EXPECT_EQ(word(a), r.sprite);
        EXPECT_EQ(word(a + 4), r.first);
        EXPECT_EQ(word(a + 8), r.last);
    }
}

// Bounds these routines rely on: the colour rows name records 0 to 29, the
// texts end, and the requests screen's tables hold values inside the tables
// they index.
TEST_F(FrontendScreens3Image, TablesStayInsideWhatTheyIndex) {
    for (u32 r = 0; r < 110; ++r) EXPECT_LT(word(0x5CBA10 + 8 * r), 30u) << "colour row " << r;
    for (u32 text : {0x5CBF04u, 0x6255D5u, 0x626468u}) {
        bool ends = false;
        for (u32 i = 0; i < 256 && !ends; ++i) ends = byte(text + i) == 0;
        EXPECT_TRUE(ends) << std::hex << text;
    }
    for (u32 p = 0; p < 16; ++p) {
        SCOPED_TRACE(p);
        EXPECT_LE(word(0x5CE950 + 4 * p), 4u);
        for (u32 d = 0; d < 4; ++d) {
            const u32 t = word(0x5CE850 + 16 * p + 4 * d);
            EXPECT_TRUE(t == 0xFFFFFFFF || t < 16) << "navigation " << d;
        }
    }
    for (u32 i = 0; i < 15; ++i) EXPECT_LE(word(0x5CE954 + 4 * i), 4u);
    for (u32 k = 0; k < 4; ++k) EXPECT_TRUE(inside(word(0x64F080 + 4 * k)));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
