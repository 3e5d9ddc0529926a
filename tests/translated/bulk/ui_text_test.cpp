// The toolkit's translated text routines: the cursor read, the glyph clip
// span, the small-scale measure, one character's advance, the split and
// wrapped line drawing of a text widget and the scrolling text box.
#include <cstring>
#include <string>

#include "frontend/font_pack.h"
#include "frontend/frontend_text.h"
#include "frontend_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The cursor is two pairs of 16-bit x and y, eight bytes in all, and the clip span is one 32-bit
// word for either edge. The tests map these globals themselves, run a routine on them and compare
// guest memory, registers and logged calls with what is expected.
constexpr std::uint32_t kCursor = 0x956BB4, kClipLeft = 0x95B21C, kClipRight = 0x76F7E4;
constexpr std::uint32_t kWidthCall = 0x42C480, kFlagsCall = 0x42C360, kFontCall = 0x42CA60, kScaleCall = 0x42CC60,
                        kModeCall = 0x42CCB0, kColourCall = 0x42CCA0, kPenCall = 0x42CC00, kDrawCall = 0x42CDD0,
                        kSplitCall = 0x48EA50, kWrapCall = 0x48EB60;
constexpr std::uint32_t kOut = 0x0B000000, kFont = 0x0B001000, kWidths = 0x0B001100, kKerning = 0x0B001200;
// The line table at kLines has 16 rows of 128 bytes, each a zero-terminated string. The split and
// wrap calls fill it, and the drawing routines then read it.
constexpr std::uint32_t kWidget = 0x0B010000, kText = 0x0B020000, kLines = 0x8303E8;
constexpr std::uint32_t kLineFormat = 0x626468, kSpace = 0x62646C;
// The bits of the float 0.3, the scale passed to the width call.
constexpr std::uint32_t kSmall = 0x3E99999A;

// Reads bytes up to the first zero, so the text in guest memory must be terminated.
std::string guest_string(const TranslatedFixture& f, std::uint32_t a) {
    std::string s;
    for (std::uint8_t c; (c = f.u8(a)) != 0; ++a) s.push_back(static_cast<char>(c));
    return s;
}

// ---- Cursor, clip span, measure -------------------------------------------

class TextStateTest : public FrontendTest {
protected:
    void SetUp() override {
        f.block(kCursor, 8);
        f.block(kClipLeft, 4);
        f.block(kClipRight, 4);
        f.block(kOut, 0x100);
        // As the HUD's pen call leaves them: line start and current position.
        place_cursor(-5, 77);
    }
    // Writes the same position to both pairs. The coordinates are signed 16-bit values: -5 is
    // stored as 0xFFFB and has to be sign-extended to 0xFFFFFFFB when read.
    void place_cursor(std::int16_t x, std::int16_t y) {
        for (std::uint32_t at : {kCursor, kCursor + 4}) {
            f.memory.put16(at, static_cast<std::uint16_t>(x));
            f.memory.put16(at + 2, static_cast<std::uint16_t>(y));
        }
    }
};

TEST_F(TextStateTest, CursorIntoOptionalWords) {
    // A null output address skips both the store and the register load for that coordinate. With
    // only y wanted, ECX keeps its entry value 0x1111 while EDX becomes 77.
    struct Case {
        const char* what;
        std::uint32_t x_out, y_out;
        std::uint32_t ecx, edx;
    } cases[] = {
        {"both", kOut, kOut + 4, 0xFFFFFFFB, 77},
        {"neither", 0, 0, 0x1111, 0x2222},
        {"only y", 0, kOut + 4, 0x1111, 77},
        {"only x", kOut, 0, 0xFFFFFFFB, 0x2222},
    };
    for (const Case& c : cases) {
        f.put32(kOut, 0xAAAAAAAA);
        f.put32(kOut + 4, 0xBBBBBBBB);
        // EDX is set directly because run takes only ECX, the stack arguments and EAX.
        f.registers.edx = 0x2222;
        // The snapshot follows the two marker writes, so they do not count as writes of the
        // routine.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x42CC30, 0x1111, {c.x_out, c.y_out}, 0x3333);
        // EAX returns the y address even when it is null.
        EXPECT_EQ(r.eax, c.y_out) << c.what;
        EXPECT_EQ(r.ecx, c.ecx) << c.what;
        EXPECT_EQ(r.edx, c.edx) << c.what;
        EXPECT_EQ(r.removed, 0u) << c.what;
        // The expected writes are built from the non-null addresses. For "neither" the set stays
        // empty, so any store at all fails the case.
        test_support::GuestWrites w;
        if (c.x_out) w.u32(kOut, 0xFFFFFFFB);
        if (c.y_out) w.u32(kOut + 4, 77);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(TextStateTest, ClipSpanSetAndReset) {
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x42C820, 0x55, {100, 300}, 0x66);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kClipLeft, 100).u32(kClipRight, 300)));
    EXPECT_EQ(r.eax, 100u);
    EXPECT_EQ(r.ecx, 300u);
    EXPECT_EQ(r.removed, 0u);
    // A new snapshot makes the reset count from the span just set, with 100 going to 0 and 300 to
    // 640.
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x42C840, 0x55, {}, 0x66);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kClipLeft, 0).u32(kClipRight, 640)));
    // Unlike the setter, the reset leaves EAX and ECX as they were at entry.
    EXPECT_EQ(r.eax, 0x66u);
    EXPECT_EQ(r.ecx, 0x55u);
}

TEST_F(TextStateTest, SmallMeasureHandsTheTextInEax) {
    // Adding 5 to the incoming EAX proves two things with one result: the text address reached the
    // call in EAX, and the call's answer is returned unchanged.
    f.stand_in(kWidthCall, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.eax + 5; });
    const auto r = f.run(0x42C370, 0, {kOut});
    EXPECT_EQ(r.eax, kOut + 5);
    EXPECT_EQ(r.removed, 0u);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].eax, kOut);
    EXPECT_EQ(f.calls[0].args[0], kSmall);
}

// ---- One character's advance ------------------------------------------------

class AdvanceTest : public FrontendTest {
protected:
    // A font of eight glyphs, 'A' to 'H', with its width table at +4. The 16-bit word at +32 is
    // kept equal to the glyph count at +56 in these tests.
    void SetUp() override {
        f.block(kFont, 0x100);
        f.block(kWidths, 0x100);
        f.block(kKerning, 0x100);
        f.put32(kFont + 4, kWidths);
        f.put32(kFont + 52, 'A');  // first character code
        f.put32(kFont + 56, 8);    // glyph count
        f.memory.put16(kFont + 32, 8);
    }
    // The routine takes its input in registers: the character in ECX, the following one in EDI and
    // the font in EAX. Nothing is passed on the stack, and the result is read as signed because an
    // advance can be negative.
    std::int32_t advance(std::uint8_t c, std::uint8_t next) {
        f.registers.edi = next;
        const auto r = f.run(0x42C410, c, {}, kFont);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u) << "the x87 stack as at entry";
        return static_cast<std::int32_t>(r.eax);
    }
};

// The advance is the glyph's signed width plus either the spacing or minus the kerning, times the
// scale, cut toward zero. Width 7 with spacing 1 at scale 0.3 gives 2.4, so 2; with kerning 2 at
// scale 1.0 the spacing drops out and 5 remains.
TEST_F(AdvanceTest, SixAdvances) {
    struct Case {
        const char* what;
        std::uint8_t advance;
        bool kerning;
        std::uint8_t next;
        float spacing, scale;
        std::int32_t want;
    } cases[] = {
        {"no table, half scale", 7, false, 'C', 1.0f, 0.5f, 4},
        {"small scale truncated", 7, false, 'C', 1.0f, 0.3f, 2},
        {"kerned, no spacing", 7, true, 'C', 1.0f, 1.0f, 5},
        {"table but no next", 7, true, 0, 1.0f, 1.0f, 8},
        {"negative advance", 0xFE, false, 0, 0.0f, 1.5f, -3},
        {"negative toward zero", 0xFE, false, 0, 0.0f, 1.25f, -2},
    };
    for (const Case& c : cases) {
        // A glyph has two bytes in the width table and the second is its signed advance, so 'B' is
        // read at offset 3 and 0xFE means -2.
        f.put8(kWidths + 2 * ('B' - 'A') + 1, c.advance);
        f.put8(kWidths + 2 * ('B' - 'A'), 0x7F);  // the glyph routine's byte, not read here
        // A null table address turns kerning off, and the spacing applies instead.
        f.put32(kFont + 8, c.kerning ? kKerning : 0);
        // The row is the character and the column the one that follows, so 'B' before 'C' is at 8
        // * 1 + 2 = 10.
        f.put8(kKerning + 8 * ('B' - 'A') + ('C' - 'A'), 2);
        f.put32(kFont + 60, f32(c.spacing));
        f.put32(kFont + 36, f32(c.scale));
        EXPECT_EQ(advance('B', c.next), c.want) << c.what;
    }
    EXPECT_TRUE(f.calls.empty());
}

// A peer's name byte may fall outside the font, on either side of its
// range: such a character advances by nothing and such a following
// character takes no kerning; the bytes past both tables are never read.
TEST_F(AdvanceTest, CharactersOutsideTheFont) {
    constexpr std::uint32_t kCount = 3;  // 'A' to 'C'
    f.put32(kFont + 56, kCount);
    f.memory.put16(kFont + 32, kCount);
    f.put32(kFont + 8, kKerning);
    f.put32(kFont + 36, f32(1.0f));
    f.put32(kFont + 60, f32(2.0f));
    // Around the tables, bytes that would show if read.
    for (std::uint32_t i = 0; i < 0x100; ++i) {
        // The filler differs from the values set below, so a read past either table would change
        // the advance.
        f.put8(kWidths + i, 0x40);
        f.put8(kKerning + i, 0x30);
    }
    // For '@' the glyph index is -1, and its advance would be read at 2 * -1 + 1 = -1, just below
    // kWidths. That is the last byte of the font block.
    f.put8(kFont + 0xFF, 0x50);  // the byte below the width table
    const std::uint8_t widths[] = {0x11, 3, 0x11, 5, 0x11, 9};
    for (std::uint32_t i = 0; i < 6; ++i) f.put8(kWidths + i, widths[i]);
    // With three glyphs, the pair 'B' and 'C' is entry 3 * 1 + 2 = 5 and holds 6, which gives 5 -
    // 6 = -1. A following character outside the font counts as none, so 'B' before 'D' gets the
    // spacing: 5 + 2 = 7.
    for (std::uint32_t i = 0; i < kCount * kCount; ++i) f.put8(kKerning + i, static_cast<std::uint8_t>(i + 1));
    struct Case {
        const char* what;
        std::uint8_t c, next;
        std::int32_t want;
    } cases[] = {
        {"one below the first", '@', 0, 0},
        {"one past the last", 'D', 0, 0},
        {"the last code", 0xFF, 'B', 0},
        {"the last inside, no next", 'C', 0, 9 + 2},
        {"kerned by the last", 'B', 'C', 5 - 6},
        {"next one past the last", 'B', 'D', 5 + 2},
        {"next one below the first", 'B', '@', 5 + 2},
    };
    for (const Case& c : cases) EXPECT_EQ(advance(c.c, c.next), c.want) << c.what;
    EXPECT_TRUE(f.calls.empty());
}

// The same font in guest memory and as the native text's font: the
// translated advance and the native one agree over characters, following
// characters, kerning, scales and spacings.
TEST_F(AdvanceTest, MatchesTheNativeAdvance) {
    platform::FrontendFont font;
    font.first_char = 'A';
    font.glyph_count = 6;
    // Negative and zero advances are included so that sign handling and truncation are compared
    // too.
    const std::int8_t advances[] = {7, -2, 0, 12, 5, 9};
    for (std::uint32_t g = 0; g < 6; ++g) {
        font.glyphs.push_back(0x11);
        font.glyphs.push_back(static_cast<std::uint8_t>(advances[g]));
    }
    // The values run from -2 to 2. The unsigned subtraction wraps below zero and the cast keeps
    // the low byte, so -2 becomes 0xFE.
    for (std::uint32_t i = 0; i < 36; ++i) font.kerning.push_back(static_cast<std::uint8_t>((i * 7) % 5 - 2));
    f.write(kWidths, font.glyphs);
    f.write(kKerning, font.kerning);
    f.memory.put16(kFont + 32, 6);
    f.put32(kFont + 56, 6);
    for (const bool kerned : {false, true}) {
        f.put32(kFont + 8, kerned ? kKerning : 0);
        platform::FrontendFont native = font;
        // An empty kerning list is the native counterpart of the null table address in the guest
        // font.
        if (!kerned) native.kerning.clear();
        // Characters run from '@' to 'G', one code beyond the font at either end. With the scales,
        // spacings, following characters and both kerning states this makes 1920 comparisons.
        for (const float scale : {1.0f, 0.3f, 0.7f, 1.25f, 2.5f})
            for (const float spacing : {0.0f, 1.0f, 0.5f, -1.5f}) {
                f.put32(kFont + 36, f32(scale));
                f.put32(kFont + 60, f32(spacing));
                for (std::uint8_t c = '@'; c <= 'G'; ++c)
                    for (const std::uint8_t next : {std::uint8_t{0}, std::uint8_t{'@'}, std::uint8_t{'A'}, std::uint8_t{'C'},
                                                    std::uint8_t{'F'}, std::uint8_t{'G'}})
                        EXPECT_EQ(advance(c, next), platform::frontend_char_advance_42c410(native, c, next, scale, spacing))
                            << c << " " << int(next) << " x" << scale << " +" << spacing << (kerned ? " kerned" : "");
            }
    }
}

// ---- Line drawing -----------------------------------------------------------

struct Drawn {
    std::int32_t x, y;
    std::string text;
    bool operator==(const Drawn&) const = default;
};
// Lets a failed comparison print position and text.
std::ostream& operator<<(std::ostream& o, const Drawn& d) { return o << "(" << d.x << ", " << d.y << " '" << d.text << "')"; }

// Text services that record what is drawn where.
class DrawTest : public FrontendTest {
protected:
    std::vector<Drawn> drawn;
    std::int32_t pen_x = 0, pen_y = 0;
    std::uint32_t flags_calls = 0;

    void SetUp() override {
        f.block(kWidget, 1164);
        f.block(kText, 0x400);
        f.block(kLines, 16 * 128);
        // The running count is also the returned EAX, so it differs from call to call.
        f.stand_in(kFlagsCall, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ++flags_calls; });
        f.stand_in(kPenCall, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            pen_x = static_cast<std::int32_t>(c.args[0]);
            pen_y = static_cast<std::int32_t>(c.args[1]);
            return 0u;
        });
        f.stand_in(kDrawCall, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            // The line table's lines go as the format itself; the box's as "%s".
            const std::uint32_t text = c.args[0] == kLineFormat ? c.args[1] : c.args[0];
            drawn.push_back({pen_x, pen_y, guest_string(fx, text)});
            // The size is taken after the push, so the first draw returns 0xD1 and the third 0xD3.
            // A test can tell from EAX which draw came last.
            return 0xD0u + static_cast<std::uint32_t>(drawn.size());
        });
        f.put32(kWidget + 0x480, 1);
        f.put32(kWidget + 0x484, 14);
    }
    // Fills the table the way the split or wrap call would. Rows without a string are made empty,
    // so nothing from an earlier layout remains, and a string may have at most 127 characters to
    // leave room for its zero.
    void lines(const std::vector<std::string>& ls) {
        for (std::uint32_t i = 0; i < 16; ++i) {
            const std::string s = i < ls.size() ? ls[i] : "";
            for (std::uint32_t j = 0; j <= s.size(); ++j) f.put8(kLines + 128 * i + j, j < s.size() ? s[j] : 0);
        }
    }
    void position(float x, float y) {
        f.put32(kWidget + 0x34, f32(x));
        f.put32(kWidget + 0x38, f32(y));
    }
};

TEST_F(DrawTest, WrappedBlockAlignment) {
    // With three lines of height 14 the block is 42 high: flag 0x1000 starts it at 100 - 21 = 79
    // and 0x2000 at 100 - 42 = 58. An empty row between lines still counts, so "gap counts" is
    // four rows of 10 and starts at 60.
    struct Case {
        const char* what;
        std::uint32_t flags, height;
        std::vector<std::string> lines;
        std::vector<std::int32_t> ys;
    } cases[] = {
        {"centred", 0x1001, 14, {"one", "two", "three"}, {79, 93, 107}},
        {"bottom", 0x2001, 14, {"one", "two", "three"}, {58, 72, 86}},
        {"centre wins", 0x3001, 14, {"one", "two", "three"}, {79, 93, 107}},
        {"top", 0x0001, 14, {"one", "two", "three"}, {100, 114, 128}},
        {"gap counts", 0x2001, 10, {"a", "b", "", "d"}, {60, 70, 90}},
    };
    for (const Case& c : cases) {
        drawn.clear();
        flags_calls = 0;
        f.calls.clear();
        f.put32(kWidget + 0x480, c.flags);
        f.put32(kWidget + 0x484, c.height);
        position(40.0f, 100.0f);
        // The table is filled inside the call, so a routine that counted the lines before wrapping
        // would see the previous case's rows.
        f.stand_in(kWrapCall, 0, [&](TranslatedFixture&, const PcRaceCall&) {
            lines(c.lines);
            return 0u;
        });
        const auto r = f.run(0x48F0B0, kWidget, {});
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(r.eax, 0xD0u + drawn.size()) << c.what << ": the last draw's EAX";
        // The index k moves on only for lines with text, because the expected positions leave out
        // the empty row.
        std::vector<Drawn> want;
        for (std::size_t i = 0, k = 0; i < c.lines.size(); ++i)
            if (!c.lines[i].empty()) want.push_back({40, c.ys[k++], c.lines[i]});
        EXPECT_EQ(drawn, want) << c.what;
        EXPECT_EQ(f.calls.front().address, kWrapCall);
        // The wrap call gets the widget in ECX.
        EXPECT_EQ(f.calls.front().ecx, kWidget);
        EXPECT_EQ(flags_calls, 1 + want.size()) << c.what << ": once, then before every line";
        for (const PcRaceCall& call : f.calls_to(kFlagsCall)) EXPECT_EQ(call.args[0], c.flags);
    }
}

TEST_F(DrawTest, PositionsTruncateTowardZero) {
    f.stand_in(kWrapCall, 0, [this](TranslatedFixture&, const PcRaceCall&) {
        lines({"x"});
        return 0u;
    });
    // Here -0.5 must become 0; rounding down would give -1. The second run swaps the values so
    // that both axes are covered.
    position(99.9f, -0.5f);
    f.run(0x48F0B0, kWidget, {});
    position(-0.5f, 99.9f);
    f.run(0x48F0B0, kWidget, {});
    EXPECT_EQ(drawn, (std::vector<Drawn>{{99, 0, "x"}, {0, 99, "x"}}));
}

TEST_F(DrawTest, SplitLinesKeepTheirRows) {
    std::vector<std::string> table = {"first", "", "third"};
    // The lambda holds the table by reference, so changing the table later in the test changes
    // what the next split delivers.
    f.stand_in(kSplitCall, 4, [&](TranslatedFixture&, const PcRaceCall&) {
        lines(table);
        return 0u;
    });
    position(12.7f, 30.2f);
    auto r = f.run(0x48F040, kWidget, {});
    EXPECT_EQ(r.removed, 0u);
    // EAX reflects the last row visited, not the last line drawn: two lines were drawn, yet the
    // result is 0.
    EXPECT_EQ(r.eax, 0u) << "line 15 is empty";
    // The third line stays on row 2, at 30 + 2 * 14 = 58, although the row above it is empty and
    // not drawn.
    EXPECT_EQ(drawn, (std::vector<Drawn>{{12, 30, "first"}, {12, 58, "third"}}));
    ASSERT_FALSE(f.calls.empty());
    EXPECT_EQ(f.calls[0].address, kSplitCall);
    EXPECT_EQ(f.calls[0].ecx, kWidget);
    EXPECT_EQ(f.calls[0].args[0], kWidget + 0x4E);
    EXPECT_TRUE(f.calls_to(kFlagsCall).empty());

    // Line 15 drawn: its draw's EAX.
    drawn.clear();
    table.assign(16, "");
    table[15] = "last";
    r = f.run(0x48F040, kWidget, {});
    EXPECT_EQ(drawn, (std::vector<Drawn>{{12, 30 + 15 * 14, "last"}}));
    EXPECT_EQ(r.eax, 0xD1u);

    // Nothing to draw: nothing drawn, 0.
    drawn.clear();
    // With no strings left, the next split empties all 16 rows, including the "last" written
    // above.
    table.clear();
    r = f.run(0x48F040, kWidget, {});
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(r.eax, 0u);
}

// ---- Scrolling text box ------------------------------------------------------

// Every character 10 pixels wide, the word space one character; line height 10.
class ScrollBoxTest : public DrawTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: it maps the widget that is written below, and its
        // flags and line height are then replaced.
        DrawTest::SetUp();
        f.image(kLineFormat, {'%', 's', 0, 0, ' ', 0, 0, 0});
        f.put32(kWidget + 0x450, 3);
        f.put32(kWidget + 0x454, 6);
        f.put32(kWidget + 0x474, 0xFF102030);
        f.put32(kWidget + 0x478, f32(0.75f));
        f.put32(kWidget + 0x47C, f32(1.25f));
        f.put32(kWidget + 0x480, 0x2001);
        f.put32(kWidget + 0x484, 10);
        for (std::uint32_t a : {kFontCall, kScaleCall, kModeCall, kColourCall}) f.stand_in(a, 0);
        // The text arrives in EAX and the scale as the argument. At ten pixels a character, widths
        // in the cases can be counted by hand.
        f.stand_in(kWidthCall, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], kSmall);
            return static_cast<std::uint32_t>(10 * guest_string(fx, c.eax).size());
        });
    }
    // Runs the box on a fresh log and returns its EAX, which the tests read as the number of lines
    // below the visible part. The six stack arguments, 24 bytes, are removed by the routine
    // itself.
    std::uint32_t box(const std::string& text, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                      std::int32_t scroll) {
        drawn.clear();
        f.calls.clear();
        f.write(kText, std::vector<std::uint8_t>(text.begin(), text.end()));
        f.put8(kText + static_cast<std::uint32_t>(text.size()), 0);
        const auto r = f.run(0x48E6D0, kWidget,
                             {kText, static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                              static_cast<std::uint32_t>(x1), static_cast<std::uint32_t>(y1),
                              static_cast<std::uint32_t>(scroll)});
        EXPECT_EQ(r.removed, 24u);
        return r.eax;
    }
};

TEST_F(ScrollBoxTest, StyleFirstThenTheSpaceMeasured) {
    box("", 50, 100, 300, 200, 0);
    // The flags call receives 0x2101: the widget's 0x2001 with bit 0x100 added. It is made once
    // before the text is measured and again after the line is drawn.
    expect_log({{kFontCall, kAnyEcx, {3}},
                {kScaleCall, kAnyEcx, {f32(0.75f), f32(1.25f)}},
                {kModeCall, kAnyEcx, {6}},
                {kColourCall, kAnyEcx, {0xFF102030}},
                {kFlagsCall, kAnyEcx, {0x2101}},
                {kWidthCall, kAnyEcx, {kSmall}},
                {kWidthCall, kAnyEcx, {kSmall}},  // the (empty) word at the terminating 0
                {kPenCall, kAnyEcx, {50, 100}},
                {kDrawCall, kAnyEcx, {kLineFormat}},
                {kFlagsCall, kAnyEcx, {0x2101}}});
    // The log does not compare EAX, so this separate check shows that the first measure is of the
    // space string.
    EXPECT_EQ(f.calls[5].eax, kSpace);
    EXPECT_EQ(drawn, (std::vector<Drawn>{{50, 100, ""}})) << "an empty text is one empty line";
}

TEST_F(ScrollBoxTest, LayoutCases) {
    // One word of 260 letters is 2600 pixels wide and fits the box of 10000, so the break comes
    // from the limit of 255 characters and not from the width.
    const std::string letters260 = [] {
        std::string s;
        for (int i = 0; i < 260; ++i) s.push_back(static_cast<char>('a' + i % 26));
        return s;
    }();
    // A line may fill the box exactly: "abc" is 30 wide in a box of 30. In "ab  cd" the six
    // characters come to just 60, but "ab" is counted again at the second space, so "cd" moves to
    // the next line.
    struct Case {
        const char* what;
        std::string text;
        std::int32_t width, rows, scroll;  // box width, box height in lines
        std::vector<std::string> lines;    // drawn, from the box's top
        std::uint32_t below;
    } cases[] = {
        {"five lines in three", "aa bb cc dd ee", 30, 3, 0, {"aa ", "bb ", "cc "}, 2},
        {"scrolled by one", "aa bb cc dd ee", 30, 3, 1, {"bb ", "cc ", "dd "}, 1},
        {"second word moves on", "ab cd", 30, 5, 0, {"ab ", "cd"}, 0},
        {"one word fits whole", "ab cd", 60, 5, 0, {"ab cd"}, 0},
        {"long word cut", "abcdefg", 30, 5, 0, {"abc", "def", "g"}, 0},
        {"two spaces count the word twice", "ab  cd", 60, 5, 0, {"ab  ", "cd"}, 0},
        {"newline ends the line", "ab\ncd", 300, 5, 0, {"ab", "cd"}, 0},
        {"two newlines, an empty line", "ab\n\ncd", 300, 5, 0, {"ab", "", "cd"}, 0},
        {"tab and return are word characters", "a\tb\rc d", 300, 5, 0, {"a\tb\rc d"}, 0},
        {"255 characters a line", letters260, 10000, 5, 0, {letters260.substr(0, 255), letters260.substr(256)}, 0},
    };
    for (const Case& c : cases) {
        // The box height is the row count times the line height of 10. Five lines in three rows
        // leave 2 below, and scrolling by one leaves 5 - 1 - 3 = 1.
        const std::uint32_t below = box(c.text, 20, 100, 20 + c.width, 100 + 10 * c.rows, c.scroll);
        std::vector<Drawn> want;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            want.push_back({20, 100 + 10 * static_cast<std::int32_t>(i), c.lines[i]});
        EXPECT_EQ(drawn, want) << c.what;
        EXPECT_EQ(below, c.below) << c.what;
    }
}

TEST_F(ScrollBoxTest, CharacterWiderThanTheBoxGetsALineOfItsOwn) {
    // A box five pixels wide, and one of no width at all (a window 37 wide).
    for (const std::int32_t width : {5, 0}) {
        // A character that does not fit even on an empty line is still placed there, so the layout
        // moves on by at least one character a line. The four lines fit the ten rows, which leaves
        // nothing below.
        const std::uint32_t below = box("ab c", 0, 0, width, 100, 0);
        // The space after "b" starts the next line, as after any word.
        EXPECT_EQ(drawn, (std::vector<Drawn>{{0, 0, "a"}, {0, 10, "b"}, {0, 20, " "}, {0, 30, "c"}})) << width;
        EXPECT_EQ(below, 0u);
    }
    // More lines than the box holds are counted, not looped on.
    EXPECT_EQ(box("abcdefghij", 0, 0, 5, 30, 0), 8u);
    // A height of 30 holds three rows of 10.
    EXPECT_EQ(drawn.size(), 3u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
