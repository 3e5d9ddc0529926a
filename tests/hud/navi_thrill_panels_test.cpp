// The Thrill Chase panels: request rows with their signs and colours, the
// request panel's meter and sprite, and the level panel.
#include "navi_display_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace navi_test;
using Strings = std::vector<std::string>;

// The x of every text position followed by a minus sign.
std::vector<s32> minus_at(const std::vector<RaceHudDraw>& draws) {
    // Each sign adds two numbers, x and then y, so {542, 88} in a case stands for one minus sign
    // and {} for none.
    std::vector<s32> out;
    // Comparing k + 1 keeps an empty draw list out of the loop, where size() - 1 would wrap to a
    // huge unsigned bound.
    for (std::size_t k = 0; k + 1 < draws.size(); ++k)
        if (draws[k].kind == 0x42CC00 && draws[k + 1].kind == 0x42CCE0 && draws[k + 1].params[1] == '-') {
            // The low 16 bits are read as a signed number, so a position left of the origin would
            // come out negative.
            out.push_back(static_cast<std::int16_t>(draws[k].params[0]));
            out.push_back(static_cast<std::int16_t>(draws[k].params[1]));
        }
    return out;
}

TEST(NaviThrillPanels, RequestRows) {
    // Rows lie 21 apart, so row 4's digits stand at 83 + 4 * 21 = 167. The sign is a draw of its
    // own, 16 above the digits' y, and moves 16 left for each further digit: x 542 for 5, 526 for
    // 50 and 510 for 150. With three digits no blank follows it, so the cursor stays at the sign.
    const struct {
        const char* name;
        u32 row;
        s32 value;
        bool ok;
        Strings texts;
        std::vector<s32> minus;
        u32 missing;
        std::uint16_t cursor_x, cursor_y;  // the text cursor's last position: the digits' last blank, else the sign
    } cases[] = {
        {"row 0 with 42", 0, 42, true, {"s10@83: 42"}, {}, 0, 541, 83 + 10},
        {"row 1 with -5", 1, -5, true, {"s10@104:  5"}, {542, 88}, 0, 541, 104 + 10},
        {"row 2 with -50", 2, -50, true, {"s10@125: 50"}, {526, 109}, 0, 541, 125 + 10},
        {"row 4 with -150", 4, -150, true, {"s10@167:150"}, {510, 151}, 0, 510, 151},
        {"row 5", 5, 1, false, {}, {}, 0x4BBA18, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        N n = r.n();
        // Taken after the fixture's own setup, so that only what the call itself writes counts as
        // a difference.
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_EQ(request_row_4bb9e0(n, c.row, c.value), c.ok);
        // A row drawn leaves the colour word white and the text cursor at
        // its last position; a refused row writes nothing.
        velora::test_support::GuestWrites drawn;
        if (c.ok)
            drawn.u32(0x7551B4, 0xFFFFFFFF)
                .u16(0x956BB8, c.cursor_x)
                .u16(0x956BBA, c.cursor_y)
                .u16(0x956BB4, c.cursor_x)
                .u16(0x956BB6, c.cursor_y);
        EXPECT_TRUE(diff.wrote(drawn));
        EXPECT_EQ(texts(r.draws), c.texts);
        EXPECT_EQ(minus_at(r.draws), c.minus);
        EXPECT_EQ(r.s.missing, c.missing);
        if (c.ok) {
            // Each row has its own label id: row 4 must open with 0x2C003D + 4 = 0x2C0041. The
            // check stays under c.ok because a refused row may leave no first draw to index.
            EXPECT_EQ(r.draws[0].params[0], 0x2C003Du + c.row);
            // Red must be set for a negative value and for no other; the colour word expected
            // above shows that it is white again afterwards.
            bool red = false;
            for (const RaceHudDraw& d : r.draws) red = red || (d.kind == 0x42CCA0 && d.params[0] == 0xFFFF0000u);
            EXPECT_EQ(red, c.value < 0);
        }
    }
}

TEST(NaviThrillPanels, RequestPanelRowsMeterAndSprite) {
    FrontendSprites sprites;
    ASSERT_TRUE(sprites.bind_timing(0x2B, std::vector<FrontendSpriteTiming>(0x10, FrontendSpriteTiming{30, 0, 64, 32, 0})));
    const struct {
        const char* name;
        // The frame is the meter over 370,000, held at 99: 740,000 gives 2, and 120 times 370,000
        // gives 99 instead of 120. The read-out divides by 10,000 and has no such cap, so the same
        // two meters read 74 and 4440.
        s32 meter;
        // With state 16, a set enabling word and no handle, sound 212 is requested, even when the
        // sprite table is absent and the handle stays kNone. A handle already held brings no
        // second sound, and state 15 gives it up without needing the table.
        u32 state, enabling, handle;
        bool with_sprites, ok;
        u32 frame;
        std::vector<u32> sounds;
        bool handle_after_live;
        u32 missing;
    } cases[] = {
        {"a meter of 740,000", 740000, 16, 0xFFFFFFFFu, kNone, true, true, 2, {212}, true, 0},
        {"the meter's frame caps at 99", 370000 * 120, 16, 0, kNone, true, true, 99, {}, false, 0},
        // The latched fault fails the read-out that follows.
        {"no sprite table: the handle stays -1", 0, 16, 0xFFFFFFFFu, kNone, false, false, 0, {212}, false, 0x428320},
        {"a live handle without the table", 0, 16, 0xFFFFFFFFu, 5, false, false, 0, {}, true, 0x428880},
        {"another state releases it", 0, 15, 0xFFFFFFFFu, 5, false, true, 0, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        // The sprite table outlives the cases, so allocations left by one, such as the first
        // case's live handle, must go before the next.
        sprites.clear_allocations();
        r.s.sprites = c.with_sprites ? &sprites : nullptr;
        r.stage(20, 2, 0);
        r.on_stage(20);
        // The three request values are 7, -8 and 9, and the third word does not adjoin the second.
        // The texts below show a bare 8, as the sign is drawn apart from the digits.
        r.memory.put32(0x7F244C, 7);
        r.memory.put32(0x7F2450, static_cast<u32>(-8));
        r.memory.put32(0x7F2464, 9);
        r.memory.put32(0x7F1C80, static_cast<u32>(c.meter));
        r.memory.put32(0x78026C, c.state);
        r.memory.put32(0x7F1CAC, c.enabling);
        r.memory.put32(0x688B34, c.handle);
        N n = r.n();
        EXPECT_EQ(requests_4bcd50(n), c.ok);
        const Strings t = texts(r.draws);
        // This has to stop the test, since begin() + 3 on a shorter list is undefined. The refused
        // cases pass here too: they fail only after the rows are drawn.
        ASSERT_GE(t.size(), 3u);
        EXPECT_EQ(Strings(t.begin(), t.begin() + 3), (Strings{"s10@83:  7", "s10@104:  8", "s10@125:  9"}));
        if (c.ok) {
            EXPECT_EQ(t.back(), "s10@434:" + time_text("%4d", c.meter / 10000, 0, 0));
        }
        // The start value matches no case, so a meter that is never drawn cannot pass for frame 0.
        u32 frame = 0xFFFFFFFF;
        for (const RaceHudDraw& d : r.draws)
            if (d.kind == 0x429530 && d.params[0] == 0x2C006D) frame = d.params[4];
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(r.sounds, c.sounds);
        EXPECT_EQ(r.memory.u32(0x688B34) != kNone, c.handle_after_live);
        EXPECT_EQ(r.s.missing, c.missing);
    }
}

TEST(NaviThrillPanels, LevelPanel) {
    const struct {
        const char* name;
        u32 level;
        // With the request rows' step of 16, four digits would put the sign at 372 - 48 = 324. The
        // expected 340 is the place for three digits, so -1234 moves it no further.
        s32 value, record;
        bool ok;
        Strings texts;
        std::vector<s32> minus;
        bool mark;
        u32 missing;
    } cases[] = {
        {"level 2 with 77", 2, 77, 0, true, {"s10@300:  77"}, {}, false, 0},
        {"a negative value of one digit", 2, -5, 1, true, {"s10@300:   5"}, {372, 284}, true, 0},
        {"a negative value past 999", 2, -1234, 0, true, {"s10@300:1234"}, {340, 284}, false, 0},
        {"level 0 reads the entry before the table's", 0, 3, 0, true, {"s10@300:   3"}, {}, false, 0},
        {"a level past the table", 200, 3, 0, false, {}, {}, false, 0x5C6FE0u + 4 * 199},
        {"a level whose entry wraps below the table", 0x40000000u - 299, 3, 0, false, {}, {}, false,
         0x5C6FE0u - 4 * 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRace r;
        r.stage(20, c.level, 0);
        r.on_stage(20);
        r.memory.put32(0x688B48, 300);
        // Level 0 wraps to the word at 0x5C6FDC, 4 below the table, and is accepted. Level 200
        // gets no entry and is refused at the address it would have read.
        if (c.level < 100) r.memory.put32(0x5C6FE0 + 4 * (c.level - 1), 0x2C0120);
        if (c.level >= 1 && c.level < 1000) r.memory.put32(0x7F2438 + 4 * (c.level - 1), static_cast<u32>(c.value));
        else if (c.level == 0) r.memory.put32(0x7F2434, static_cast<u32>(c.value));
        if (c.level < 10) r.memory.put32(0x7F2538 + 68 * c.level, static_cast<u32>(c.record));
        N n = r.n();
        EXPECT_EQ(level_4bd0a0(n), c.ok);
        EXPECT_EQ(texts(r.draws), c.texts);
        EXPECT_EQ(minus_at(r.draws), c.minus);
        EXPECT_EQ(r.s.missing, c.missing);
        bool mark = false;
        // The mark is expected only where the level's record word is 1.
        for (const RaceHudDraw& d : r.draws) mark = mark || d.params[0] == 0x2B0016;
        EXPECT_EQ(mark, c.mark);
    }
}

}  // namespace
