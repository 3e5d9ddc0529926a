// The frontend's texts: the game's random numbers, the language text table
// read from UTF-16LE files, the font records, advances with kerning, text
// widths, glyph cells, clipping, whole-text layout and the slot captions.
#include "frontend/frontend_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::test_support::TempDir;

TEST(FrontendRandom, FollowsTheRuntimeGenerator) {
    std::uint32_t seed = 1;
    const std::uint32_t want[] = {41, 18467, 6334, 26500};
    for (std::uint32_t w : want) EXPECT_EQ(frontend_crt_random_580f40(seed), w);
    seed = 0;
    EXPECT_EQ(frontend_crt_random_580f40(seed), 38u);
    EXPECT_EQ(seed, 2531011u);
}

std::vector<std::uint8_t> text_file(const std::vector<std::vector<std::uint16_t>>& strings) {
    return velora::test_support::write_text_table(strings);
}

std::string load_text_table(const std::vector<std::uint8_t>& bytes, FrontendTextTable& table) {
    TempDir dir;
    const std::string path = dir.path() + "/text.bin";
    velora::test_support::write_bytes(path, bytes);
    std::string error;
    table.load(path.c_str(), &error);
    return error;
}

TEST(FrontendTextTable, LoadsNarrowedStrings) {
    FrontendTextTable table;
    ASSERT_EQ(load_text_table(text_file({{'O', 'K'}, {}, {0x00E9, 0x3042}}), table), "");
    ASSERT_EQ(table.count(), 3u);
    EXPECT_STREQ(table.get(0), "OK");
    EXPECT_STREQ(table.get(1), "");  // an empty string still counts
    EXPECT_STREQ(table.get(2), "\xE9\x42");  // only the low byte of each unit stays
    EXPECT_EQ(table.get(3), nullptr);
    EXPECT_EQ(table.get(0xFFFFFFFF), nullptr);

    // A unit whose low byte alone is 0 does not end its string: it stays as
    // a 0 byte within it, the string running on to its 0 unit.
    ASSERT_EQ(load_text_table(text_file({{'A', 0x0100, 'B'}, {'C'}}), table), "");
    EXPECT_EQ(std::string(table.get(0), 4), std::string("A\0B\0", 4));
    EXPECT_STREQ(table.get(1), "C");

    // A first offset of 0 is an empty table.
    ASSERT_EQ(load_text_table(text_file({}), table), "");
    EXPECT_EQ(table.count(), 0u);
    EXPECT_EQ(table.get(0), nullptr);
}

TEST(FrontendTextTable, RefusesUnsoundFilesAndKeepsTheTableItHad) {
    auto patched = [](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> b = text_file({{'A', 'B'}, {'C'}});
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    std::vector<std::uint8_t> unended = text_file({{'A', 'B'}});
    unended.resize(unended.size() - 2);  // the string's 0 unit cut off
    // String 0 is the one unit 8 at offset 8; the next entry runs off the end.
    const std::vector<std::uint8_t> no_table_end = {'t', 'x', 'e', 't', 14, 0, 0, 0, 8, 0, 0, 0, 'A', 0};
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"odd offset", patched(8, 21), "text table offset odd"},
        {"offset past the end", patched(12, 4096), "text table offset outside file"},
        {"offset on the last byte", patched(12, static_cast<std::uint32_t>(text_file({{'A', 'B'}, {'C'}}).size() - 1)),
         "text table offset odd"},
        {"string without its 0 unit", unended, "text table string not ended"},
        {"offsets not ended", no_table_end, "text table offsets not ended"},
        {"shorter than a header", std::vector<std::uint8_t>(11, 0), "text table file outside bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendTextTable table;
        ASSERT_EQ(load_text_table(text_file({{'K', 'E', 'P', 'T'}}), table), "");
        EXPECT_EQ(load_text_table(c.bytes, table), c.error);
        ASSERT_EQ(table.count(), 1u);
        EXPECT_STREQ(table.get(0), "KEPT");
    }
    FrontendTextTable table;
    std::string error;
    EXPECT_FALSE(table.load(nullptr, &error));
    EXPECT_EQ(error, "null text table path");
}

// The parse itself, given bytes that no file rule checked: no bytes, fewer
// than a header's twelve, more than the largest table, and an even offset
// on a file's odd last byte are refused; the table loaded before stays.
TEST(FrontendTextTable, TheParseRefusesBytesNoFileRuleChecked) {
    std::vector<std::uint8_t> odd_end = text_file({{'A', 'B'}});
    odd_end.push_back(0);
    const std::uint32_t last = static_cast<std::uint32_t>(odd_end.size() - 1);
    std::memcpy(odd_end.data() + 8, &last, 4);
    const std::vector<std::uint8_t> twelve = {'t', 'x', 'e', 't', 12, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint8_t> header(11, 0);
    const struct {
        const char* name;
        const std::uint8_t* data;
        std::uint64_t size;
        const char* error;
    } cases[] = {
        {"no bytes", nullptr, 100, "text table size invalid"},
        {"eleven bytes", header.data(), header.size(), "text table size invalid"},
        {"past the largest table", twelve.data(), FrontendTextTable::kMaxFileSize + 1, "text table size invalid"},
        {"an even offset on the odd last byte", odd_end.data(), odd_end.size(), "text table offset outside file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendTextTable table;
        ASSERT_EQ(load_text_table(text_file({{'K', 'E', 'P', 'T'}}), table), "");
        std::string error;
        EXPECT_FALSE(table.parse(c.data, c.size, &error));
        EXPECT_EQ(error, c.error);
        ASSERT_EQ(table.count(), 1u);
        EXPECT_STREQ(table.get(0), "KEPT");
    }
    // Twelve bytes whose one offset ends the table: an empty table.
    FrontendTextTable table;
    std::string error;
    EXPECT_TRUE(table.parse(twelve.data(), twelve.size(), &error));
    EXPECT_EQ(table.count(), 0u);
}

// Entries may share a string, but what they keep together is bounded by
// the file's own size: a file whose entries all point at one long string is
// refused before it asks for (entries x length) bytes, and the table loaded
// before stays.
TEST(FrontendTextTable, BoundsWhatSharedStringsHoldTogether) {
    using velora::test_support::write_shared_text_table;
    const struct {
        const char* name;
        std::uint32_t entries, length;
        bool kept;
    } cases[] = {
        {"a few entries share a string", 3, 5, true},
        {"exactly the file's 56 bytes", 4, 13, true},     // 4 x 14 kept
        {"one byte over the file's 58", 4, 14, false},   // 4 x 15 kept
        {"a small file sharing one string", 4096, 8192, false},  // 32 KiB asking for 32 MiB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendTextTable table;
        ASSERT_EQ(load_text_table(text_file({{'K', 'E', 'P', 'T'}}), table), "");
        const std::string error = load_text_table(write_shared_text_table(c.entries, c.length), table);
        if (c.kept) {
            EXPECT_EQ(error, "");
            ASSERT_EQ(table.count(), c.entries);
            EXPECT_EQ(std::strlen(table.get(c.entries - 1)), c.length);
        } else {
            EXPECT_EQ(error, "text table texts too large");
            ASSERT_EQ(table.count(), 1u);
            EXPECT_STREQ(table.get(0), "KEPT");
        }
    }
}

// Font 3: the characters 'A' to 'D', cells of 8 x 10 in a 16 x 20 atlas
// (two columns, two rows), with a 4 x 4 kerning table.
struct Font {
    FrontendFont font;
    Font() {
        font.index = 3;
        font.metric_a = 8;
        font.metric_b = 10;
        font.first_char = 'A';
        font.glyph_count = 4;
        font.value_a = 1.0f;
        // Byte 0 the glyph width, byte 1 the advance.
        font.glyphs = {6, 7, 8, 7, 0, 5, 9, 0xFE};
        font.kerning.assign(16, 0);
        font.texture.width = 16;
        font.texture.height = 20;
        font.texture.format = 3;
    }
    void kern(char c, char next, std::int8_t k) {
        font.kerning[static_cast<std::size_t>((c - 'A') * 4 + (next - 'A'))] = static_cast<std::uint8_t>(k);
    }
};

TEST(FrontendFontRecords, WordZeroIsTheIndexOfAValidFont) {
    FrontendFontPack pack;
    Font f;
    pack.fonts[3] = f.font;
    const std::array<FrontendFontRecord, 10> records = frontend_font_records(pack);
    EXPECT_EQ(records[3].index, 3u);
    EXPECT_EQ(records[3].cell_width, 8);
    EXPECT_EQ(records[3].cell_height, 10);
    EXPECT_EQ(records[3].line_height, 10);
    EXPECT_EQ(records[3].kerning_row, 4);
    EXPECT_EQ(records[3].first_char, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(records[3].spacing, 1.0f);
    EXPECT_EQ(records[3].scale, 1.0f);
    EXPECT_TRUE(frontend_font_valid(pack, 3));
    // An empty entry, or one carrying another index, is invalid.
    EXPECT_EQ(records[0].index, 0xFFFFFFFFu);
    EXPECT_FALSE(frontend_font_valid(pack, 0));
    pack.fonts[5] = f.font;
    EXPECT_FALSE(frontend_font_valid(pack, 5));
    EXPECT_FALSE(frontend_font_valid(pack, 10));
    // A font carrying index 10, whole otherwise, is no font of the ten.
    Font ten;
    ten.font.index = 10;
    EXPECT_EQ(frontend_font_record(ten.font, 10).index, 0xFFFFFFFFu);
    EXPECT_EQ(frontend_font_record(f.font, 3).index, 3u);
}

TEST(FrontendTextAdvance, AdvanceRuleWithKerningSpacingScaleAndTruncation) {
    const struct {
        const char* name;
        bool kerning;
        char c;
        std::uint8_t next;
        float spacing;
        float scale;
        std::int32_t want;
    } cases[] = {
        {"no kerning table, (7 + 1) x 0.5", false, 'A', 'B', 1.0f, 0.5f, 4},
        {"scale 0.3 truncates 2.4", false, 'A', 'B', 1.0f, 0.3f, 2},
        {"kerned pair, spacing not added", true, 'A', 'B', 1.0f, 1.0f, 5},
        {"kerning table without a following character", true, 'A', 0, 1.0f, 1.0f, 8},
        {"negative advance at 1.5", false, 'D', 0, 0.0f, 1.5f, -3},
        {"negative advance at 1.25 toward zero", false, 'D', 0, 0.0f, 1.25f, -2},
        {"character outside the font", true, 'Z', 'A', 1.0f, 1.0f, 0},
        {"following character outside the font counts as none", true, 'A', 'z', 1.0f, 1.0f, 8},
        {"scale too large for 64 bits gives the indefinite's low half", false, 'A', 0, 1.0f, 3.0e38f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Font f;
        f.kern('A', 'B', 2);
        if (!c.kerning) f.font.kerning.clear();
        EXPECT_EQ(frontend_char_advance_42c410(f.font, static_cast<std::uint8_t>(c.c), c.next, c.scale, c.spacing),
                  c.want);
    }
}

TEST(FrontendTextAdvance, CursorMovesByTheUnkernedAdvanceAndNewlinesStartALine) {
    Font f;
    f.kern('A', 'B', 2);
    FrontendTextStyle style;
    style.scale_x = 2.0f;
    style.scale_y = 1.5f;
    FrontendTextCursor cursor{10, 30, 40};
    frontend_text_advance_42c5a0(f.font, style, cursor, 'A');
    EXPECT_EQ(cursor.x, 30 + 16);  // (7 + 1) x 2, never kerned
    frontend_text_advance_42c5a0(f.font, style, cursor, '\n');
    EXPECT_EQ(cursor.x, 10);
    EXPECT_EQ(cursor.y, 40 + 15);  // line height 10 x 1.5
    frontend_text_advance_42c5a0(f.font, style, cursor, '#');  // outside the font: no move
    EXPECT_EQ(cursor.x, 10);
    FrontendTextCursor wrap{0, 32760, 0};
    frontend_text_advance_42c5a0(f.font, style, wrap, 'A');
    EXPECT_EQ(wrap.x, -32760);  // a 16-bit word wraps
}

TEST(FrontendTextWidth, SumsAdvancesWithKerningAndSkipsNewlines) {
    Font f;
    f.kern('A', 'B', 2);
    f.kern('B', 'A', -1);
    FrontendTextStyle style;
    const struct {
        std::string_view text;
        float spacing;
        float scale;
        std::int32_t want;
    } cases[] = {
        {"", 1.0f, 1.0f, 0},
        {"A", 1.0f, 1.0f, 8},
        {"AB", 1.0f, 1.0f, 5 + 8},      // A kerned with B, B alone
        {"BA", 0.0f, 1.0f, 8 + 7},      // a negative kerning byte widens
        {"A B", 1.0f, 1.0f, 8 + 0 + 8},  // no kerning across a space; the space is outside this font
        {"A\nB", 1.0f, 1.0f, 8 + 8},    // the newline adds nothing
        {"AB", 0.3f, 1.0f, 5 + 7},      // the spacing only reaches unkerned advances
        {"AA", 1.0f, 0.5f, 3 + 4},      // a kerned pair with byte 0 still loses the spacing: 7 x 0.5
        {std::string_view("AB\0A", 4), 1.0f, 1.0f, 5 + 8},  // up to the first 0 byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        style.scale_x = c.scale;
        EXPECT_EQ(frontend_text_width_42c480(f.font, style, c.text, c.spacing), c.want);
    }
}

TEST(FrontendTextGlyph, CellsComeFromTheAtlasGridAndByteZeroIsTheWidth) {
    Font f;
    FrontendTextStyle style;
    style.scale_x = 2.0f;
    style.scale_y = 3.0f;
    style.colour = 0x80112233;
    style.mode = 7;
    const FrontendTextCursor cursor{0, 100, 50};
    const struct {
        char c;
        bool made;
        std::int32_t x0, x1, y0, y1;
    } cases[] = {
        {'A', true, 0, 6, 10, 20},   // top-left cell; rows counted up from the bottom
        {'B', true, 8, 16, 10, 20},  // full width
        {'C', false, 0, 0, 0, 0},    // width 0: a blank
        {'D', true, 8, 16, 0, 10},   // width 9 kept to the cell
        {'@', false, 0, 0, 0, 0},    // outside the font
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        FrontendGlyph g;
        g.font = 99;
        ASSERT_EQ(frontend_text_glyph_42c720(f.font, 3, style, cursor, static_cast<std::uint8_t>(c.c), g), c.made);
        if (!c.made) {
            EXPECT_EQ(g.font, 99u);
            continue;
        }
        EXPECT_EQ(g.font, 3u);
        EXPECT_EQ(g.cell_x0, c.x0);
        EXPECT_EQ(g.cell_x1, c.x1);
        EXPECT_EQ(g.cell_y0, c.y0);
        EXPECT_EQ(g.cell_y1, c.y1);
        EXPECT_EQ(g.x, 100.0f);
        EXPECT_EQ(g.y, 50.0f);
        EXPECT_EQ(g.scale_x, 2.0f);
        EXPECT_EQ(g.scale_y, 3.0f);
        EXPECT_EQ(g.colour, 0x80112233u);
        EXPECT_EQ(g.layer, 7);
    }
    // A grid whose rows do not reach a character's cell makes no glyph.
    f.font.texture.height = 15;
    FrontendGlyph g;
    EXPECT_FALSE(frontend_text_glyph_42c720(f.font, 3, style, cursor, 'D', g));
    // Nor do cells without width or height, or an atlas narrower than a
    // cell.
    for (const auto& [w, h, atlas] : {std::tuple{0, 10, 16u}, {8, 0, 16u}, {8, 10, 7u}}) {
        Font bad;
        bad.font.metric_a = w;
        bad.font.metric_b = h;
        bad.font.texture.width = atlas;
        EXPECT_FALSE(frontend_text_glyph_42c720(bad.font, 3, style, cursor, 'A', g)) << w << " " << h << " " << atlas;
    }
}

// The clip of a glyph by whole texel columns needs a positive, finite scale;
// any other leaves the glyph as it was.
TEST(FrontendTextGlyph, TheClipRefusesAScaleThatIsNotPositiveAndFinite) {
    for (const double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
        FrontendGlyph glyph;
        glyph.cell_x0 = 0;
        glyph.cell_x1 = 6;
        glyph.x = 100.0f;
        EXPECT_FALSE(frontend_glyph_clip(glyph, scale, 0, 640)) << scale;
        EXPECT_EQ(glyph.cell_x1, 6);
        EXPECT_EQ(glyph.x, 100.0f);
    }
}

TEST(FrontendTextGlyph, ClippedToTheClipSpanByWholeColumns) {
    Font f;
    FrontendTextStyle style;
    style.scale_x = 2.0f;
    const FrontendTextCursor cursor{0, 100, 0};  // 'A': six columns over x 100 to 112
    const struct {
        const char* name;
        std::int32_t left, right;
        bool made;
        std::int32_t x0, x1;
        float x;
    } cases[] = {
        {"inside", 0, 640, true, 0, 6, 100.0f},
        {"left cut", 103, 640, true, 2, 6, 104.0f},
        {"right cut", 0, 109, true, 0, 4, 100.0f},
        {"both", 102, 110, true, 1, 5, 102.0f},
        {"wholly left of the span", 112, 640, false, 0, 0, 0},
        {"wholly right of the span", 0, 100, false, 0, 0, 0},
        {"empty span", 300, 200, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendGlyph g;
        ASSERT_EQ(frontend_text_glyph_42c860(f.font, 3, style, cursor, 'A', c.left, c.right, g), c.made);
        if (!c.made) continue;
        EXPECT_EQ(g.cell_x0, c.x0);
        EXPECT_EQ(g.cell_x1, c.x1);
        EXPECT_EQ(g.x, c.x);
    }
}

TEST(FrontendTextDraw, LaysOutLinesAndRefusesCharactersOutsideTheFont) {
    Font f;
    f.kern('A', 'B', 2);
    FrontendTextStyle style;
    std::vector<FrontendGlyph> glyphs(1);  // something already listed stays
    ASSERT_TRUE(frontend_text_draw(f.font, 3, style, FrontendTextCursor{10, 20, 30}, "ACB\nD", glyphs));
    ASSERT_EQ(glyphs.size(), 4u);  // the blank 'C' makes none
    EXPECT_EQ(glyphs[1].x, 20.0f);
    EXPECT_EQ(glyphs[2].x, 20.0f + 8 + 6);  // past 'A' (8) and 'C' (5 + 1)
    EXPECT_EQ(glyphs[3].x, 10.0f);          // a new line at the line start
    EXPECT_EQ(glyphs[3].y, 40.0f);
    EXPECT_FALSE(frontend_text_draw(f.font, 3, style, FrontendTextCursor{}, "AB#", glyphs));
    EXPECT_EQ(glyphs.size(), 4u);
    EXPECT_TRUE(frontend_text_draw(f.font, 3, style, FrontendTextCursor{}, "", glyphs));
    EXPECT_EQ(glyphs.size(), 4u);
}

TEST(FrontendSlotCaptions, DrawsTheCaptionsOfTheCurrentLevel) {
    std::vector<std::uint8_t> block(1676, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(block.data() + at, &v, 4); };
    FrontendFontPack fonts;
    Font f;
    f.font.index = 9;
    fonts.fonts[9] = f.font;
    FrontendTextTable texts;
    ASSERT_EQ(load_text_table(text_file({{'A'}, {'B', 'A'}, {'#'}}), texts), "");
    std::vector<FrontendGlyph> glyphs;
    velora::driving::Bytes view(block.data(), block.size());

    // Legend hidden: nothing drawn, nothing needed.
    EXPECT_TRUE(frontend_slot_captions_446a50(view, nullptr, nullptr, glyphs));
    block[0] = 1;
    EXPECT_FALSE(frontend_slot_captions_446a50(view, &fonts, nullptr, glyphs));
    EXPECT_FALSE(frontend_slot_captions_446a50(view, nullptr, &texts, glyphs));

    // Level 2: slot 0 {4, text 0}, slot 1 empty, slot 2 {8, text 1}, slot 3 no text.
    put32(1032, 2);
    const std::size_t level = 8 + 32 * 2;
    const std::uint32_t codes[4] = {4, 0xFFFFFFFF, 8, 16};
    const std::uint32_t ids[4] = {0, 1, 1, 0xFFFFFFFF};
    for (std::size_t i = 0; i < 4; ++i) {
        put32(level + 4 * i, codes[i]);
        put32(level + 16 + 4 * i, ids[i]);
    }
    ASSERT_TRUE(frontend_slot_captions_446a50(view, &fonts, &texts, glyphs));
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].x, -252.0f + 17 + 320);
    EXPECT_EQ(glyphs[0].y, 188.0f + 240);
    EXPECT_EQ(glyphs[0].layer, 14);
    EXPECT_EQ(glyphs[1].x, 150.0f - 20 + 320);
    EXPECT_EQ(glyphs[2].x, 150.0f - 20 + 320 + 8);
    EXPECT_EQ(glyphs[0].font, 9u);

    // Failures: font 9 missing, a text past the table, a text the font lacks.
    glyphs.clear();
    FrontendFontPack no_nine;
    EXPECT_FALSE(frontend_slot_captions_446a50(view, &no_nine, &texts, glyphs));
    put32(level + 16, 7);
    EXPECT_FALSE(frontend_slot_captions_446a50(view, &fonts, &texts, glyphs));
    put32(level + 16, 2);
    EXPECT_FALSE(frontend_slot_captions_446a50(view, &fonts, &texts, glyphs));
    EXPECT_TRUE(glyphs.empty());

    // A level word past the 32 levels, or a short view, is the view's range error.
    put32(1032, 100);
    EXPECT_ANY_THROW(frontend_slot_captions_446a50(view, &fonts, &texts, glyphs));
    EXPECT_ANY_THROW(frontend_slot_captions_446a50(velora::driving::Bytes(block.data(), 1675), &fonts, &texts, glyphs));
}

}  // namespace
