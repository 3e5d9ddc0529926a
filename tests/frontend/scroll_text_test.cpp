// The scrolling label: its constructed bytes, the three text setters with
// 99- and 100-character texts (the terminator, the colour word after the
// buffer, the scroll state each keeps or restarts), the marquee of a text
// wider than its window, the refusals, and bytes outside the font.
#include "frontend/frontend_scroll_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "widget_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using namespace velora::widget_fixture;
namespace st = scroll_text;

void put(std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) { std::memcpy(b.data() + o, &v, 4); }

std::vector<float> xs(const std::vector<FrontendGlyph>& glyphs) {
    std::vector<float> out;
    for (const FrontendGlyph& g : glyphs) out.push_back(g.x);
    return out;
}

TEST(ScrollText, ConstructedBytes) {
    std::vector<std::uint8_t> label = record(150);
    ASSERT_TRUE(frontend_scroll_text_construct_4edc80(view(label)));
    for (std::size_t o = 0; o <= 0x84; o += 4) {
        const std::uint32_t expected = o == st::kWindow ? 640u : 0u;
        EXPECT_EQ(word_at(label, o), expected) << "offset " << o;
    }
    EXPECT_EQ(word_at(label, st::kColour), 0xFFFFFFFFu);
    for (std::size_t i = st::kSize; i < label.size(); ++i) EXPECT_EQ(label[i], 0xAA);

    std::vector<std::uint8_t> short_label = record(st::kSize - 1);
    EXPECT_FALSE(frontend_scroll_text_construct_4edc80(view(short_label)));
    EXPECT_EQ(short_label, record(st::kSize - 1));
}

enum class Setter { init, restart, keep };

struct TextCase {
    const char* name;
    Setter setter;
    std::size_t length;      // characters of the text given
    std::size_t kept;        // characters the buffer holds
};

TEST(ScrollText, TextSettersKeepTheBufferAndTheColourWord) {
    const FrontendFontPack fonts = font_pack();
    const TextCase cases[] = {
        {"init 99", Setter::init, 99, 99},     {"init 100", Setter::init, 100, 99},
        {"set 99", Setter::restart, 99, 99},   {"set 100", Setter::restart, 100, 99},
        {"set 150", Setter::restart, 150, 99}, {"keep 99", Setter::keep, 99, 99},
        {"keep 100", Setter::keep, 100, 99},   {"keep 120", Setter::keep, 120, 99},
        {"keep 3", Setter::keep, 3, 3},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> label = record(st::kSize);
        ASSERT_TRUE(frontend_scroll_text_construct_4edc80(view(label)));
        put(label, st::kColour, 0x41414141);  // "AAAA": a reader running past the buffer would show it
        put(label, st::kOffset, 7);
        put(label, st::kRestart, 9);
        put(label, st::kSpare, 5);
        std::memset(label.data() + st::kText, 'z', st::kTextBytes);
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>('a' + i % 26));
        text += std::string("\0tail", 5);  // the text ends at its first 0 byte

        bool ok = false;
        switch (c.setter) {
        case Setter::init:
            ok = frontend_scroll_text_init_4edaf0(view(label), &fonts.fonts[9], text, 30, 40, 200, 0x41414141);
            break;
        case Setter::restart: ok = frontend_scroll_text_set_4edcf0(view(label), &fonts.fonts[9], text); break;
        case Setter::keep: ok = label_text_4edd50(view(label), &fonts.fonts[9], text); break;
        }
        ASSERT_TRUE(ok);

        EXPECT_EQ(word_at(label, st::kLength), c.length);
        EXPECT_EQ(word_at(label, st::kTextWidth), 10 * c.length);
        EXPECT_EQ(std::memcmp(label.data() + st::kText, text.data(), c.kept), 0);
        // Every setter leaves the last of the 100 bytes 0: the text ends
        // inside the buffer.
        for (std::size_t i = c.kept; i < st::kTextBytes; ++i) EXPECT_EQ(label[st::kText + i], 0) << "text byte " << i;
        EXPECT_EQ(word_at(label, st::kColour), 0x41414141u);
        EXPECT_EQ(frontend_scroll_text_value(view(label)), text.substr(0, c.kept));

        const bool restarts = c.setter != Setter::keep;
        EXPECT_EQ(word_at(label, st::kOffset), restarts ? 0u : 7u);
        EXPECT_EQ(word_at(label, st::kRestart), restarts ? 0u : 9u);
        EXPECT_EQ(word_at(label, st::kSpare), c.setter == Setter::init ? 0u : 5u);
        if (c.setter == Setter::init) {
            EXPECT_EQ(word_at(label, st::kLayer), 14u);
            EXPECT_EQ(word_at(label, st::kX), 30u);
            EXPECT_EQ(word_at(label, st::kY), 40u);
            EXPECT_EQ(word_at(label, st::kWindow), 200u);
        } else {
            EXPECT_EQ(word_at(label, st::kWindow), 640u);
        }

        put(label, st::kWindow, 5000);
        std::vector<FrontendGlyph> glyphs;
        ASSERT_TRUE(frontend_scroll_text_draw_4edb90(view(label), &fonts.fonts[9], glyphs));
        EXPECT_EQ(glyphs.size(), c.kept);

        // The reader stops at the buffer's end all the same: a buffer whose
        // 100 bytes are all text (guest bytes a setter never left) draws
        // its 100 characters and nothing of the colour word after it.
        std::memset(label.data() + st::kText, 'z', st::kTextBytes);
        glyphs.clear();
        ASSERT_TRUE(frontend_scroll_text_draw_4edb90(view(label), &fonts.fonts[9], glyphs));
        EXPECT_EQ(glyphs.size(), st::kTextBytes);
        EXPECT_EQ(frontend_scroll_text_value(view(label)), std::string(st::kTextBytes, 'z'));
    }
}

TEST(ScrollText, NarrowTextIsDrawnOnceWithoutClip) {
    const FrontendFontPack fonts = font_pack();
    std::vector<std::uint8_t> label = record(st::kSize);
    ASSERT_TRUE(frontend_scroll_text_init_4edaf0(view(label), &fonts.fonts[9], "AB C", 100, 50, 40, 0xFF3F474A));
    EXPECT_EQ(frontend_scroll_text_layer_4f1ce0(view(label), 10), 10u);
    frontend_scroll_text_move_4edcc0(view(label), 120, 60);
    std::vector<FrontendGlyph> glyphs;
    ASSERT_TRUE(frontend_scroll_text_draw_4edb90(view(label), &fonts.fonts[9], glyphs));
    ASSERT_EQ(xs(glyphs), (std::vector<float>{120, 130, 150}));  // the space draws nothing
    for (const FrontendGlyph& g : glyphs) {
        EXPECT_EQ(g.y, 60.0f);
        EXPECT_EQ(g.layer, 10);
        EXPECT_EQ(g.colour, 0xFF3F474Au);
        EXPECT_EQ(g.font, 9u);
        EXPECT_EQ(g.cell_x1 - g.cell_x0, 8);
    }
    EXPECT_EQ(word_at(label, st::kOffset), 0u);
}

// A text 300 pixels wide in a 200-pixel window at x 100: one pixel left per
// draw, the second copy 32 pixels after the first, and after 300 draws the
// second copy's place becomes the first's.
TEST(ScrollText, WideTextScrollsAsAMarquee) {
    const FrontendFontPack fonts = font_pack();
    std::vector<std::uint8_t> label = record(st::kSize);
    ASSERT_TRUE(frontend_scroll_text_init_4edaf0(view(label), &fonts.fonts[9], std::string(30, 'A'), 100, 50, 200,
                                                 0xFFFFFFFF));
    ASSERT_EQ(word_at(label, st::kTextWidth), 300u);

    struct Step {
        int draw;
        std::int32_t offset;
        std::vector<float> xs;
    };
    auto run = [](float from, float to) {
        std::vector<float> out;
        for (float x = from; x <= to; x += 10) out.push_back(x);
        return out;
    };
    std::vector<float> at1 = {100};
    for (float x : run(109, 299)) at1.push_back(x);
    std::vector<float> at150 = run(100, 240);
    at150.push_back(282);
    at150.push_back(292);
    const Step steps[] = {
        {1, -1, at1}, {150, -150, at150}, {299, -299, run(133, 293)}, {300, 32, run(132, 292)}, {301, 31, run(131, 291)},
    };
    int drawn = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.draw);
        std::vector<FrontendGlyph> glyphs;
        while (drawn < s.draw) {
            glyphs.clear();
            ASSERT_TRUE(frontend_scroll_text_draw_4edb90(view(label), &fonts.fonts[9], glyphs));
            ++drawn;
        }
        EXPECT_EQ(static_cast<std::int32_t>(word_at(label, st::kOffset)), s.offset);
        EXPECT_EQ(xs(glyphs), s.xs);
        for (const FrontendGlyph& g : glyphs) {
            EXPECT_GE(g.x, 100.0f);
            EXPECT_LE(g.x + static_cast<float>(g.cell_x1 - g.cell_x0), 300.0f);
        }
    }

    // The glyph cut at the window's left edge keeps its right-hand columns.
    std::vector<std::uint8_t> fresh = record(st::kSize);
    ASSERT_TRUE(frontend_scroll_text_init_4edaf0(view(fresh), &fonts.fonts[9], std::string(30, 'A'), 100, 50, 200,
                                                 0xFFFFFFFF));
    std::vector<FrontendGlyph> glyphs;
    ASSERT_TRUE(frontend_scroll_text_draw_4edb90(view(fresh), &fonts.fonts[9], glyphs));
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs.front().cell_x1 - glyphs.front().cell_x0, 7);
    EXPECT_EQ(glyphs.back().cell_x1 - glyphs.back().cell_x0, 1);

    // A new text through the keeping setter goes on from the offset; the
    // restarting one starts again at 0.
    ASSERT_TRUE(label_text_4edd50(view(label), &fonts.fonts[9], std::string(40, 'B')));
    EXPECT_EQ(static_cast<std::int32_t>(word_at(label, st::kOffset)), 31);
    ASSERT_TRUE(frontend_scroll_text_set_4edcf0(view(label), &fonts.fonts[9], std::string(40, 'B')));
    EXPECT_EQ(word_at(label, st::kOffset), 0u);
}

TEST(ScrollText, Refusals) {
    const FrontendFontPack fonts = font_pack();
    std::vector<std::uint8_t> label = record(st::kSize);
    ASSERT_TRUE(frontend_scroll_text_init_4edaf0(view(label), &fonts.fonts[9], "OK", 0, 0, 100, 0xFFFFFFFF));
    const std::vector<std::uint8_t> before = label;

    EXPECT_FALSE(frontend_scroll_text_init_4edaf0(view(label), nullptr, "x", 0, 0, 1, 0));
    EXPECT_FALSE(frontend_scroll_text_set_4edcf0(view(label), nullptr, "x"));
    EXPECT_FALSE(label_text_4edd50(view(label), nullptr, "x"));
    EXPECT_EQ(label, before);

    std::vector<std::uint8_t> short_label = record(st::kSize - 1);
    EXPECT_FALSE(frontend_scroll_text_init_4edaf0(view(short_label), &fonts.fonts[9], "x", 0, 0, 1, 0));
    EXPECT_FALSE(frontend_scroll_text_set_4edcf0(view(short_label), &fonts.fonts[9], "x"));
    EXPECT_FALSE(label_text_4edd50(view(short_label), &fonts.fonts[9], "x"));
    std::vector<FrontendGlyph> glyphs;
    EXPECT_FALSE(frontend_scroll_text_draw_4edb90(view(short_label), &fonts.fonts[9], glyphs));
    EXPECT_EQ(short_label, record(st::kSize - 1));
    EXPECT_THROW(frontend_scroll_text_move_4edcc0(Bytes(short_label.data(), 8), 1, 2), std::out_of_range);
    EXPECT_THROW(frontend_scroll_text_layer_4f1ce0(Bytes(short_label.data(), 3), 1), std::out_of_range);
    EXPECT_EQ(frontend_scroll_text_layer_4f1ce0(Bytes(short_label.data(), 4), 0x12345678), 0x12345678u);

    EXPECT_FALSE(frontend_scroll_text_draw_4edb90(view(label), nullptr, glyphs));
    EXPECT_TRUE(glyphs.empty());
}

// A name whose bytes the font has no glyph for (a broken or hostile peer's)
// is drawn as the name without them: the same glyphs at the same places,
// the same measured width, the same marquee step, and the draw is never
// refused for it.
TEST(ScrollText, BytesOutsideTheFontDrawNothingAndTakeNoRoom) {
    const FrontendFontPack fonts = font_pack();
    struct Case {
        const char* name;
        std::string text, shown;
    };
    const Case cases[] = {
        {"a control byte inside", "AB\x01" "CD", "ABCD"},
        {"bytes above the font, first and last", "\xFF" "Racer 7\x80", "Racer 7"},
        {"nothing but glyph-less bytes", "\x01\x1F\x1B\x80\xFE", ""},
        {"a long name with a byte every fourth", "\x02WXY\x02WXY\x02WXY\x02WXY\x02WXY\x02WXY\x02WXY",
         "WXYWXYWXYWXYWXYWXYWXY"},
    };
    for (const Case& c : cases) {
        for (const std::int32_t window : {5000, 24}) {  // drawn once; scrolling
            SCOPED_TRACE(std::string(c.name) + (window == 24 ? ", scrolling" : ", drawn once"));
            std::vector<std::uint8_t> hostile = record(st::kSize), plain = record(st::kSize);
            ASSERT_TRUE(frontend_scroll_text_init_4edaf0(view(hostile), &fonts.fonts[9], c.text, 30, 40, window, 7));
            ASSERT_TRUE(frontend_scroll_text_init_4edaf0(view(plain), &fonts.fonts[9], c.shown, 30, 40, window, 7));
            EXPECT_EQ(word_at(hostile, st::kTextWidth), word_at(plain, st::kTextWidth));
            EXPECT_EQ(word_at(hostile, st::kLength), c.text.size()) << "the name is kept as sent";
            for (int frame = 0; frame < 3; ++frame) {
                std::vector<FrontendGlyph> got, want;
                ASSERT_TRUE(frontend_scroll_text_draw_4edb90(view(hostile), &fonts.fonts[9], got));
                ASSERT_TRUE(frontend_scroll_text_draw_4edb90(view(plain), &fonts.fonts[9], want));
                EXPECT_EQ(xs(got), xs(want));
                ASSERT_EQ(got.size(), want.size());
                for (std::size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].cell_x0, want[i].cell_x0);
                    EXPECT_EQ(got[i].cell_x1, want[i].cell_x1);
                }
                EXPECT_EQ(word_at(hostile, st::kOffset), word_at(plain, st::kOffset));
            }
        }
    }
}

}  // namespace
