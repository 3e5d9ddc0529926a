// The frontend screens' data in the player's own executable, when
// VLR_TEST_GAME_ROOT names an installation: the screens' vtables name the
// routines the set carries at the slots the owner calls, slot 20 is the
// base input action everywhere, the carousel item tables, the next-screen
// table of network menu kind 6, the music groups' sizes and track table,
// the class car lists, and the list's pitch and row x.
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

class FrontendScreensImage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("VLR_TEST_GAME_ROOT");
        if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
        std::string why;
        ASSERT_TRUE(test_support::read_installed_image(root, exe, why)) << why;
        ASSERT_EQ(exe.size(), platform::kExeImageSize);
    }
    u32 word(u32 a) const {
        u32 v;
        std::memcpy(&v, exe.data() + (a - platform::kExeImageBase), 4);
        return v;
    }
    std::uint8_t byte(u32 a) const { return exe[a - platform::kExeImageBase]; }
    float flt(u32 a) const {
        float v;
        std::memcpy(&v, exe.data() + (a - platform::kExeImageBase), 4);
        return v;
    }
    std::vector<std::uint8_t> exe;
};

TEST_F(FrontendScreensImage, VtablesNameTheScreensRoutines) {
    constexpr u32 kAny = 0;
    const struct {
        u32 vtable, slot0, slot4, slot8, slot16;
    } tables[] = {
        {0x5C18C8, kAny, kAny, kAny, kAny},
        {0x5C9518, 0x4C5420, 0x4C5180, 0x4C5210, 0x4C5350},
        {0x5C95CC, 0x4C5890, 0x4C5450, 0x4C5620, 0x4C5530},
        {0x5C966C, 0x4C5BB0, 0x4C58B0, 0x4C5A50, kAny},
        {0x5C96C0, 0x4C5DA0, 0x4C5BD0, 0x4C5BF0, kAny},
        {0x5C9744, 0x4C5FC0, 0x4C5DC0, 0x4C5DF0, kAny},
        {0x5C97A8, 0x4C62E0, 0x4C5FE0, 0x4C61A0, kAny},
        {0x5C9A70, 0x4C8FF0, kAny, kAny, kAny},
        {0x5C9F3C, 0x4CA2E0, kAny, kAny, kAny},
        {0x5CA074, 0x4CB460, kAny, kAny, kAny},
        {0x5CA17C, 0x4CD120, kAny, kAny, kAny},
        {0x5CA2BC, 0x4CE210, kAny, kAny, kAny},
        {0x5CA3B0, 0x4CECC0, kAny, kAny, kAny},
        {0x5CA6CC, 0x4D06B0, kAny, kAny, kAny},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(testing::Message() << std::hex << t.vtable);
        const u32 want[] = {t.slot0, t.slot4, t.slot8, kAny, t.slot16};
        for (u32 s = 0; s < 5; ++s)
            if (want[s] != kAny) { EXPECT_EQ(word(t.vtable + 4 * s), want[s]) << "slot " << 4 * s; }
        EXPECT_EQ(word(t.vtable + 20), 0x48F5F0u);
    }
}

TEST_F(FrontendScreensImage, CarouselItemTablesHoldTheItemsTheScreensRelyOn) {
    const struct {
        u32 table, motion, entries;
        std::vector<u32> frames;  // first, last of each entry
    } tables[] = {
        {0x5C9530, 0x4400DD, 10, {0, 20, 20, 20, 20, 40, 40, 40, 40, 60, 60, 60, 60, 80, 80, 80, 80, 100, 100, 100}},
        {0x5C95E8, 0x440017, 10, {0, 20, 20, 20, 20, 40, 40, 40, 40, 60, 60, 60, 60, 80, 80, 80, 80, 100, 100, 100}},
        {0x5C9684, 0x4400D5, 4, {0, 14, 14, 14, 14, 29, 29, 29}},
        {0x5C96D8, 0x4400D6, 6, {0, 14, 14, 14, 14, 38, 38, 38, 38, 64, 64, 64}},
        {0x5C9760, 0x4400DF, 4, {0, 14, 14, 14, 14, 41, 41, 41}},
    };
    for (const auto& t : tables) {
        for (u32 e = 0; e < t.entries; ++e) {
            SCOPED_TRACE(testing::Message() << std::hex << t.table << " entry " << std::dec << e);
            EXPECT_EQ(word(t.table + 12 * e), t.motion);
            EXPECT_EQ(word(t.table + 12 * e + 4), t.frames[2 * e]);
            EXPECT_EQ(word(t.table + 12 * e + 8), t.frames[2 * e + 1]);
        }
    }
    EXPECT_EQ(word(0x68C164), 7u);
    EXPECT_EQ(word(0x68C16C), 8u);
}

TEST_F(FrontendScreensImage, MusicGroupsAndListConstants) {
    EXPECT_EQ(byte(0x68F36C), 9u);
    EXPECT_EQ(byte(0x68F36D), 7u);
    EXPECT_EQ(flt(0x59DCCC), 36.0f);
    EXPECT_EQ(flt(0x5E7830), 99.0f);
    EXPECT_EQ(byte(0x6255D5), 0u);
}

// The course board's data: its vtable, the text widget's re-initialise
// slot, the four course tables (15 courses of two entries), the header
// pictures, the next-screen table, the waiting interval and its texts.
TEST_F(FrontendScreensImage, CourseBoardData) {
    const u32 slots[] = {0x4D2800, 0x4D2100, 0x4D2820, 0, 0x4D1C80, 0x48F5F0};
    for (u32 s = 0; s < 6; ++s)
        if (slots[s] != 0) { EXPECT_EQ(word(0x5CADE4 + 4 * s), slots[s]) << "slot " << 4 * s; }
    EXPECT_EQ(word(0x5C18A0 + 4), 0x48E640u);
    for (u32 table : {0x5CA6E8u, 0x5CA8A8u, 0x5CAA68u, 0x5CABE0u})
        for (u32 e = 0; e < 30; ++e) EXPECT_NE(word(table + 12 * e), 0u) << std::hex << table << " entry " << e;
    for (u32 i = 0; i < 7; ++i) EXPECT_NE(word(0x5CAD60 + 12 * i), 0u) << "header " << i;
    for (u32 n = 0; n < 15; ++n) EXPECT_LT(word(0x691C40 + 8 * n), 128u) << "course " << n;
    EXPECT_GT(flt(0x6282D4), 0.0f);
    EXPECT_EQ(flt(0x59DCCC), 36.0f);
    EXPECT_EQ(flt(0x5E7830), 99.0f);
    EXPECT_EQ(byte(0x6255D5), 0u);
    auto text = [&](u32 a) {
        std::string t;
        for (u32 i = 0; i < 256 && byte(a + i) != 0; ++i) t.push_back(static_cast<char>(byte(a + i)));
        return t;
    };
    EXPECT_FALSE(text(0x5CA08C).empty());
    const std::string wait = text(0x624CE8);
    std::size_t values = 0;
    for (std::size_t p = wait.find("%s"); p != std::string::npos; p = wait.find("%s", p + 2)) ++values;
    EXPECT_EQ(values, 2u) << wait;
}

TEST_F(FrontendScreensImage, MusicTrackTableAndClassCarLists) {
    // Each entry of the track table names one of the 28 tracks, which the
    // routine plays as entry + 33.
    for (u32 i = 0; i < 28; ++i) EXPECT_LT(word(0x68F370 + 4 * i), 28u) << "track " << i;
    // Every class's car list lies in the image and ends within the 128
    // entries the car test walks.
    for (u32 c = 0; c < 10; ++c) {
        SCOPED_TRACE(testing::Message() << "class " << c);
        const auto pick = static_cast<std::int8_t>(byte(0x689FA8 + c));
        ASSERT_GE(pick, 0);
        const u32 list = word(0x5C9204 + 4 * static_cast<u32>(pick));
        ASSERT_GE(list, platform::kExeImageBase);
        ASSERT_LT(list + 12 * 128, platform::kExeImageBase + platform::kExeImageSize);
        u32 end = 1;
        while (end < 128 && word(list + 12 * end) != 0) ++end;
        EXPECT_LT(end, 128u);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
