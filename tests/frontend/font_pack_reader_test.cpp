// The "VLRFNT1" font pack reader: round trip and every refusal.
#include <gtest/gtest.h>

#include <functional>

#include "frontend/font_pack.h"
#include "support/pack_writers_frontend.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

TEST(FontPackReader, RoundTrip) {
    std::array<FontPlan, 10> fonts = default_fonts();
    // Records in another order than the indices: each font lands in its slot.
    std::swap(fonts[0], fonts[7]);
    const std::vector<std::uint8_t> bytes = write_font_pack(fonts);
    FrontendFontPack pack;
    // The text set beforehand shows that a successful parse empties the error string; starting
    // from an empty one, the check after the parse would prove nothing.
    std::string error = "stale";
    ASSERT_TRUE(parse_frontend_font_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    EXPECT_TRUE(error.empty());
    // The loop follows the plans in file order and looks up each result by plan.index, so after
    // the swap the first record is checked against the slot its own index names, not against slot
    // 0.
    for (const FontPlan& plan : fonts) {
        SCOPED_TRACE(plan.index);
        const FrontendFont& font = pack.fonts[plan.index];
        EXPECT_EQ(font.index, plan.index);
        EXPECT_EQ(font.metric_a, plan.metric_a);
        EXPECT_EQ(font.metric_b, plan.metric_b);
        EXPECT_EQ(font.first_char, plan.first_char);
        EXPECT_EQ(font.glyph_count, plan.glyph_count);
        EXPECT_EQ(font.value_a, static_cast<float>(plan.value_a));
        EXPECT_EQ(font.value_b, static_cast<float>(plan.value_b));
        EXPECT_EQ(font.glyphs, font_glyphs(plan));
        EXPECT_EQ(font.kerning, font_kerning(plan));
        EXPECT_EQ(font.texture.width, plan.width);
        EXPECT_EQ(font.texture.height, plan.height);
        EXPECT_EQ(font.texture.format, plan.format);
        EXPECT_EQ(font.texture.blocks, font_atlas(plan));
    }
    // The kerning table is square: 192 * 192 = 36,864 entries. The refusal table shrinks this same
    // font's table to 192 * 191.
    EXPECT_EQ(pack.fonts[5].kerning.size(), 192u * 192u);
}

// One damaged pack. `fonts` edits the plans before they are written, so the writer lays out a
// consistent file around the bad value; `bytes` edits the finished file, for damage that the
// writer's plans do not express.
struct FontRefusal {
    const char* name;
    std::function<void(std::array<FontPlan, 10>&)> fonts;
    std::function<void(std::vector<std::uint8_t>&)> bytes;  // the CRC is refreshed afterwards unless `keep_crc`
    const char* message;
    bool keep_crc = false;
};

TEST(FontPackReader, Refusals) {
    // Do-nothing edits for the hook a row does not use. An empty std::function would throw
    // std::bad_function_call when the loop calls it.
    const auto same = [](std::array<FontPlan, 10>&) {};
    const auto as_written = [](std::vector<std::uint8_t>&) {};
    const char* header = "font header/checksum invalid";
    const char* record = "font record invalid";
    // The offsets used in the rows follow from a 32-byte header and ten 48-byte records, which end
    // at 32 + 480 = 512. So 511 bytes is one too few, and the kerning size of record 5 sits at 32
    // + 48 * 5 + 32 = 304. 8388609 is 8 * 1024 * 1024 + 1.
    const FontRefusal cases[] = {
        {"511 bytes", same, [](auto& b) { b.resize(511); }, header, true},
        {"above 8 MiB", same, [](auto& b) { b.resize(8388609); }, header, true},
        {"tag", same, [](auto& b) { b[3] = 'G'; }, header},
        {"version", same, [](auto& b) { pack_put32(b, 8, 2); }, header},
        {"font count", same, [](auto& b) { pack_put32(b, 12, 9); }, header},
        {"record size", same, [](auto& b) { pack_put32(b, 16, 44); }, header},
        {"data offset", same, [](auto& b) { pack_put32(b, 20, 516); }, header},
        {"total size", same, [](auto& b) { pack_put32(b, 24, pack_get32(b, 24) + 1); }, header},
        {"a changed byte right after the CRC", same, [](auto& b) { b[32] ^= 1; }, header, true},
        {"a changed byte in the records", same, [](auto& b) { b[300] ^= 0x40; }, header, true},
        {"a changed byte at the end", same, [](auto& b) { b.back() ^= 0x80; }, header, true},
        {"index 10", [](auto& f) { f[4].index = 10; }, as_written, record},
        {"an index twice", [](auto& f) { f[4].index = 3; }, as_written, record},
        {"first metric 0", [](auto& f) { f[1].metric_a = 0; }, as_written, record},
        {"second metric 513", [](auto& f) { f[1].metric_b = 513; }, as_written, record},
        {"first metric 513", [](auto& f) { f[7].metric_a = 513; }, as_written, record},
        {"second metric 0", [](auto& f) { f[7].metric_b = 0; }, as_written, record},
        {"no glyphs", [](auto& f) { f[2].glyph_count = 0; }, as_written, record},
        {"257 glyphs", [](auto& f) { f[2].first_char = 0; f[2].glyph_count = 257; }, as_written, record},
        {"glyphs past character 255", [](auto& f) { f[2].first_char = 161; }, as_written, record},
        {"kerning of the wrong size", same, [](auto& b) { pack_put32(b, 32 + 48 * 5 + 32, 192 * 191); }, record},
        {"atlas width 0", [](auto& f) { f[6].width = 0; }, as_written, record},
        {"atlas height 2,049", [](auto& f) { f[6].height = 2049; }, as_written, record},
        {"atlas width 2,049", [](auto& f) { f[3].width = 2049; }, as_written, record},
        {"atlas height 0", [](auto& f) { f[3].height = 0; }, as_written, record},
        {"a DXT1 atlas", [](auto& f) { f[6].format = 1; }, as_written, record},
        {"atlas format 4", [](auto& f) { f[6].format = 4; }, as_written, record},
        {"data offset off by one", same, [](auto& b) { pack_put32(b, 32 + 48 * 8 + 28, pack_get32(b, 32 + 48 * 8 + 28) + 1); },
         record},
        {"payload cut short",
         same,
         [](auto& b) {
             b.resize(b.size() - 1);
             // The total size at offset 24 is brought in line with the shorter file. Otherwise the
             // header check would refuse it first and the payload check would not be reached.
             pack_put32(b, 24, static_cast<std::uint32_t>(b.size()));
         },
         "font payload truncated"},
        {"a byte after the last atlas",
         same,
         [](auto& b) {
             b.push_back(0);
             // As with the cut payload, the stored total must match the grown file, so that the
             // extra byte itself is what gets refused.
             pack_put32(b, 24, static_cast<std::uint32_t>(b.size()));
         },
         "font trailing bytes"},
    };
    for (const FontRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<FontPlan, 10> fonts = default_fonts();
        c.fonts(fonts);
        std::vector<std::uint8_t> bytes = write_font_pack(fonts);
        c.bytes(bytes);
        // A stale checksum gives the same message as a bad header field, so without the refresh
        // the header rows would pass without testing their field, and the record rows would stop
        // at the header. Rows that test the checksum or the size set keep_crc.
        if (!c.keep_crc && bytes.size() >= 32) refresh_font_crc(bytes);
        FrontendFontPack pack;
        pack.fonts[0].metric_a = 99;  // a failed parse leaves the pack alone
        std::string error;
        EXPECT_FALSE(parse_frontend_font_pack(bytes.data(), bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.fonts[0].metric_a, 99u);
    }
    FrontendFontPack pack;
    std::string error;
    // 600 bytes is above the 512-byte minimum, so this refusal comes from the null pointer and not
    // from the length.
    EXPECT_FALSE(parse_frontend_font_pack(nullptr, 600, pack, &error));
    EXPECT_EQ(error, header);
}

// These are the accepted neighbours of the refused values: 256 glyphs against 257, metric 512
// against 513, side 2,048 against 2,049 and 1 against 0. First character 160 passes and 161 fails
// because the font's 96 glyphs then end at 255 or 256.
TEST(FontPackReader, LimitsThatPass) {
    const struct {
        const char* name;
        std::function<void(std::array<FontPlan, 10>&)> fonts;
    } cases[] = {
        {"256 glyphs from character 0", [](auto& f) { f[2].first_char = 0; f[2].glyph_count = 256; }},
        {"glyphs up to character 255", [](auto& f) { f[2].first_char = 160; }},
        {"metrics of 1 and 512", [](auto& f) { f[1].metric_a = 1; f[1].metric_b = 512; }},
        {"a 2,048 x 2,048 DXT3 atlas", [](auto& f) { f[9].width = 2048; f[9].height = 2048; f[9].format = 2; }},
        {"an atlas of 1 x 1", [](auto& f) { f[9].width = 1; f[9].height = 1; }},
    };
    // The largest atlas also has to fit the file limit: 2,048 x 2,048 in DXT3 takes 512 * 512
    // blocks of 16 bytes, 4 MiB of the 8 MiB allowed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<FontPlan, 10> fonts = default_fonts();
        c.fonts(fonts);
        const std::vector<std::uint8_t> bytes = write_font_pack(fonts);
        FrontendFontPack pack;
        std::string error;
        EXPECT_TRUE(parse_frontend_font_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    }
}

}  // namespace
