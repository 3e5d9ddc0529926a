// Rank labels over the rivals just ahead of the player.
#include "navi_display_fixture.h"

namespace {

using namespace navi_test;

struct LabelRace : ViewedRace {
    LabelRace() {
        memory.put32(0x80FB2C, 3);
        memory.put32(0x680AD4, 4);
        memory.put16(car(0) + 0x260, 100);
        memory.put32(0x5C6D70 + 4 * 5, 0x2C0205);
        memory.put32(0x688D68 + 4 * 5, 1);
        memory.put32(0x5C6C7C, 0x2C0301);
        for (u32 j = 0; j < 3; ++j) {
            memory.put8(0x79FB51 + j, 2);
            identity(car(1 + j) + 0xB0);
            memory.putf(car(1 + j) + 0xB0 + 56, -50.0f);
            memory.putf(car(1 + j) + 0x1C, -50.0f);
            memory.put16(car(1 + j) + 0x260, 110);
        }
    }
    void ranks(std::uint8_t player, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        memory.put8(car(0) + 0xC36, player);
        memory.put8(car(1) + 0xC36, a);
        memory.put8(car(2) + 0xC36, b);
        memory.put8(car(3) + 0xC36, c);
    }
};

TEST(NaviLabels, TheRivalsUpToThreePlacesAheadInRankOrder) {
    LabelRace r;
    r.ranks(5, 4, 1, 6);  // car 2 is four places ahead, car 3 behind
    EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0))) << std::hex << r.s.missing << " " << r.s.unmapped;
    std::vector<std::string> got;
    for (const RaceHudDraw& d : r.draws) {
        char line[48];
        std::snprintf(line, sizeof line, "%x %d,%d %08x", d.params[0], static_cast<s32>(d.params[1]),
                      static_cast<s32>(d.params[2]), d.params[5]);
        got.emplace_back(line);
    }
    // Rank 5: one digit, the table's suffix, the plate; faded to
    // min(1 - 10 x 0.007874016, 1 - 50 x 0.002) = 0.9, alpha byte 201.
    EXPECT_EQ(got, (std::vector<std::string>{"2c0205 294,183 c9ffffff", "2c0301 312,184 c9ffffff",
                                             "2b0095 308,207 c9ffffff"}));
}

// The label shows while the rival lies between 500 in front of the camera and
// 200 behind it, both bounds included.
TEST(NaviLabels, TheDepthWindowHoldsBothBounds) {
    const struct {
        float z;
        bool shown;
    } cases[] = {{-500.0f, true}, {std::nextafter(-500.0f, -1000.0f), false}, {200.0f, true},
                 {std::nextafter(200.0f, 1000.0f), false}};
    for (const auto& c : cases) {
        LabelRace r;
        r.ranks(5, 4, 9, 9);  // car 1 alone ahead
        r.memory.putf(Race::car(1) + 0xB0 + 56, c.z);
        r.memory.putf(Race::car(1) + 0x1C, c.z);
        EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0))) << c.z;
        EXPECT_EQ(!r.draws.empty(), c.shown) << c.z;
    }
}

TEST(NaviLabels, PodiumRanksMissionsAndRefusals) {
    {
        LabelRace r;
        r.ranks(3, 2, 255, 255);
        EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0)));
        ASSERT_EQ(r.draws.size(), 1u);
        EXPECT_EQ(r.draws[0].kind, 0x429580u);
        EXPECT_EQ(r.draws[0].params[0], 0x2B0049u);  // third place
    }
    {
        LabelRace r;  // one racer: nothing
        r.memory.put32(0x80FB2C, 1);
        r.ranks(3, 2, 255, 255);
        EXPECT_TRUE(navi_rival_labels_4bad20(r.s, Race::car(0)));
        EXPECT_TRUE(r.draws.empty());
    }
    {
        LabelRace r;  // a LAN race without its wrap length
        r.block(0xAF0000, 0x100);
        r.memory.put32(0x80FB0C, 0xAF0000);
        r.memory.put32(0xAF0000 + 24, 2);
        r.block(0x804300, 0x100);
        EXPECT_FALSE(navi_rival_labels_4bad20(r.s, Race::car(0)));
        EXPECT_EQ(r.s.missing, 0x4BAD5Cu);
    }
    {
        LabelRace r;  // no matrix stack
        r.s.matrix_stack = nullptr;
        r.ranks(3, 2, 255, 255);
        EXPECT_FALSE(navi_rival_labels_4bad20(r.s, Race::car(0)));
        EXPECT_EQ(r.s.missing, 0x4BAEAAu);
    }
}

}  // namespace
