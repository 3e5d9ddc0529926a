// The digit-string writer as golden draw lists: animated digits, image
// digits with their colour and alpha, the text position of other
// characters, the NUL and the style limit.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "hud/navi_pub.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;

std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

struct Rig {
    std::unique_ptr<NaviPubGlobals> globals = std::make_unique<NaviPubGlobals>();
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> owned;
    std::vector<RaceHudDraw> draws;
    NaviPubServices s;
    void block(std::uint32_t guest, std::uint32_t length) {
        owned.emplace_back(length, 0);
        memory.map(guest, owned.back().data(), length);
    }
    Rig() {
        globals->map(memory);
        block(0x5C6C00, 1216);
        block(0x755100, 0x100);
        block(0x956B00, 0x100);
        s.memory = &memory;
        s.draws = &draws;
        // Style 2 animated: sprite 0x2C0010, advance 12, dx 0.5, dy -1.5.
        style(2, 0x2C0010, 12, 0.5f, -1.5f);
        // Style 10 image digits: advance 9, dx 0.75, dy 2.25; sprites 0x2D0000 + d.
        style(10, -1, 9, 0.75f, 2.25f);
        for (std::uint32_t d = 0; d < 10; ++d) memory.put32(0x688DE0 + 40 * 10 + 4 * d, 0x2D0000 + d);
        memory.put32(0x7551B4, 0x80123456);
    }
    void style(std::uint32_t n, std::int32_t sprite, std::int32_t advance, float dx, float dy) {
        memory.put32(0x5C6DF8 + 16 * n, static_cast<std::uint32_t>(sprite));
        memory.put32(0x5C6DF8 + 16 * n + 4, static_cast<std::uint32_t>(advance));
        memory.putf(0x5C6DF8 + 16 * n + 8, dx);
        memory.putf(0x5C6DF8 + 16 * n + 12, dy);
    }
};

RaceHudDraw draw(std::uint32_t kind, std::initializer_list<std::uint32_t> params) {
    RaceHudDraw r;
    r.kind = kind;
    std::size_t i = 0;
    for (std::uint32_t p : params) r.params[i++] = p;
    return r;
}

TEST(NaviDigits, GoldenDrawLists) {
    struct Case {
        const char* what;
        std::uint32_t style;
        std::int32_t x, y;
        std::string_view text;
        std::uint32_t depth;
        float alpha;
        std::vector<RaceHudDraw> want;
    };
    const Case cases[] = {
        {"animated 0, 9, 9 with a text position for the point",
         2, 100, 200, "9.9", 9, 1.0f,
         {draw(0x429580, {0x2C0010, bits(100.5f), bits(198.5f), 9, 9, bits(1.0f)}),
          draw(0x42CC00, {100, 212}),
          draw(0x429580, {0x2C0010, bits(124.5f), bits(198.5f), 9, 9, bits(1.0f)})}},
        {"image digits: truncated place, alpha in the colour's top byte",
         10, 10, 20, std::string_view("07\0" "5", 4), 4, 0.5f,
         {draw(0x42D280, {0x2D0000, 10, 22, 0, bits(4.0f), 0x7F123456}),
          draw(0x42D280, {0x2D0007, 19, 22, 0, bits(4.0f), 0x7F123456})}},
        {"negative place truncates toward zero", 10, -3, -5, "1", 1, 1.0f,
         {draw(0x42D280, {0x2D0001, static_cast<std::uint32_t>(-2), static_cast<std::uint32_t>(-2), 0, bits(1.0f),
                          0xFF123456})}},
        {"NaN alpha: the indefinite integer's low byte", 10, 0, 0, "2", 9, std::numeric_limits<float>::quiet_NaN(),
         {draw(0x42D280, {0x2D0002, 0, 2, 0, bits(9.0f), 0x00123456})}},
        {"empty text", 2, 0, 0, "", 9, 1.0f, {}},
    };
    for (const Case& c : cases) {
        Rig rig;
        EXPECT_TRUE(navi_digits_4ba9d0(rig.s, c.style, c.x, c.y, c.text, c.depth, c.alpha)) << c.what;
        ASSERT_EQ(rig.draws.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(std::memcmp(&rig.draws[i], &c.want[i], sizeof(RaceHudDraw)), 0) << c.what << " " << i;
    }
    // The text cursor holds the position of the last non-digit.
    Rig rig;
    navi_digits_4ba9d0(rig.s, 2, 100, 200, "9.9", 9, 1.0f);
    EXPECT_EQ(rig.memory.u16(0x956BB4), 100);
    EXPECT_EQ(rig.memory.u16(0x956BB6), 212);
    EXPECT_EQ(rig.memory.u16(0x956BB8), 100);
    EXPECT_EQ(rig.memory.u16(0x956BBA), 212);
}

TEST(NaviDigits, StyleLimitAndFaults) {
    Rig rig;
    EXPECT_FALSE(navi_digits_4ba9d0(rig.s, 44, 0, 0, "1", 9, 1.0f));
    EXPECT_EQ(rig.s.missing, 0x4BA9F0u);
    EXPECT_TRUE(rig.draws.empty());
    // An earlier fault: the digits are drawn, the answer is false.
    EXPECT_FALSE(navi_digits_4ba9d0(rig.s, 2, 0, 0, "1", 9, 1.0f));
    EXPECT_EQ(rig.draws.size(), 1u);
    // Without the cursor words the first non-digit ends the call.
    Rig bare;
    PcRaceMemory small;
    bare.globals->map(small);
    std::vector<std::uint8_t> table(1216, 0);
    small.map(0x5C6C00, table.data(), table.size());
    bare.s.memory = &small;
    EXPECT_FALSE(navi_digits_4ba9d0(bare.s, 0, 0, 0, "1:", 9, 1.0f));
    EXPECT_EQ(bare.s.missing, kNaviUnmapped);
    EXPECT_EQ(bare.s.unmapped, 0x956BB8u);
    EXPECT_EQ(bare.draws.size(), 1u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
