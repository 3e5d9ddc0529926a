// The font pack built from the executable image's font descriptors and the
// installation's font texture pack.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "frontend/retail_font_pack.h"
#include "install/font_pack.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// Where the test puts the descriptors and their tables in the image.
constexpr std::uint32_t kDescriptors = 0x940000;
// Ten slots of 0x200 bytes run from 0x941000 to 0x942400, clear of the kerning table at 0x944000.
// A slot must hold two bytes per glyph; the largest font here has 192 glyphs and needs 384 of the
// 512 bytes.
constexpr std::uint32_t kGlyphTables = 0x941000;  // 0x200 apart
// One byte per glyph pair: 192 x 192 is 0x9000 bytes, so the table ends at 0x94D000.
constexpr std::uint32_t kKerning = 0x944000;

// The values that place() turns into one 32-byte descriptor. The defaults describe a font without
// kerning whose characters run from 32 to 127, which gives 96 glyphs.
struct Descriptor {
    std::uint32_t index;
    std::int16_t metric_a = 14;
    std::int16_t metric_b = 9;
    std::int32_t first_char = 32;
    bool kerning = false;
    std::uint32_t kerning_glyphs = 0;  // word 28
    std::int32_t value_a = -3;
    std::int32_t value_b = 7;
    // When set, this address replaces the usual one in the descriptor; the glyph bytes themselves
    // still go to the usual slot.
    std::optional<std::uint32_t> glyph_table;  // another address
};

// Eight fonts keep 96 glyphs, font 2 has 128 and font 6 has 192. Font 6 starts at character 40,
// which would give 88 by subtraction, so a builder that ignored word 28 would be noticed.
std::array<Descriptor, 10> default_descriptors() {
    std::array<Descriptor, 10> d{};
    for (std::uint32_t i = 0; i < 10; ++i) d[i].index = i;
    d[2].first_char = 0;  // 128 glyphs
    d[6].kerning = true;  // 192 glyphs with a kerning table
    d[6].kerning_glyphs = 192;
    d[6].first_char = 40;
    return d;
}

// The count the tests expect: word 28 decides when there is a kerning table, and the first
// character plays no part then. Without one, the characters run up to 127.
std::uint32_t glyph_count(const Descriptor& d) {
    return d.kerning ? d.kerning_glyphs : static_cast<std::uint32_t>(128 - d.first_char);
}

// Tables belong to a position, not to an index: slot i serves descriptor i even when a test
// changes that descriptor's index.
void place(SyntheticImage& image, const std::array<Descriptor, 10>& descriptors) {
    for (std::uint32_t i = 0; i < 10; ++i) {
        const Descriptor& d = descriptors[i];
        const std::uint32_t at = kDescriptors + 32 * i;
        // The image holds a table of 32-bit addresses that leads to the descriptors. Entry 3, for
        // example, is 12 bytes in and points to 0x940060.
        image.put32(kFontDescriptorTable + 4 * i, at);
        image.put32(at, d.index);
        image.put32(at + 4, d.glyph_table.value_or(kGlyphTables + 0x200 * i));
        // Address 0 stands for a font without a kerning table. Word 28 is written independently of
        // it below.
        image.put32(at + 8, d.kerning ? kKerning : 0);
        // The casts keep the bit pattern, so a metric of -4 is stored as 0xFFFC.
        image.put16(at + 12, static_cast<std::uint16_t>(d.metric_a));
        image.put16(at + 14, static_cast<std::uint16_t>(d.metric_b));
        image.put32(at + 16, static_cast<std::uint32_t>(d.first_char));
        image.put32(at + 20, static_cast<std::uint32_t>(d.value_a));
        image.put32(at + 24, static_cast<std::uint32_t>(d.value_b));
        image.put32(at + 28, d.kerning_glyphs);
        // Neighbouring slots differ by 16 at every offset, so glyph bytes taken from the wrong
        // neighbour do not compare equal.
        for (std::uint32_t g = 0; g < 0x200; ++g) image.put8(kGlyphTables + 0x200 * i + g, static_cast<std::uint8_t>(i * 16 + g));
    }
    for (std::uint32_t k = 0; k < 192 * 192; ++k) image.put8(kKerning + k, static_cast<std::uint8_t>(k * 5));
}

// ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not the
// calling test. The installed image is shared state that exe_image_bytes reads without a handle,
// so callers create an ImageStateScope first.
void install_with(const std::array<Descriptor, 10>& descriptors) {
    SyntheticImage image;
    place(image, descriptors);
    std::string error;
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;
}

std::array<FontAtlas, 10> atlas_table() {
    std::array<FontAtlas, 10> atlas;
    // Widths 8 to 17 are all different, so the width in a record tells which atlas was used. Odd
    // fonts get format 2, even ones format 3.
    for (std::uint32_t i = 0; i < 10; ++i) atlas[i] = FontAtlas{8 + i, 4, i % 2 ? 2u : 3u};
    return atlas;
}

TEST(FontMetrics, NeedsAnInstalledImage) {
    // The one byte already in the output shows that a refusal leaves it untouched.
    std::vector<std::uint8_t> out = {1};
    std::string error;
    EXPECT_FALSE(build_font_metrics(atlas_table(), out, &error));
    EXPECT_EQ(error, "VLRPCGTDW.EXE image not loaded");
    EXPECT_EQ(out, std::vector<std::uint8_t>{1});
}

// Walks the whole blob: ten 48-byte records, 480 bytes in all, then the data part with each font's
// glyph table and, for font 6, its kerning table directly behind.
TEST(FontMetrics, RecordsAndTablesFromTheImage) {
    ImageStateScope scope;
    std::array<Descriptor, 10> descriptors = default_descriptors();
    std::swap(descriptors[0].index, descriptors[4].index);  // records keep table order
    install_with(descriptors);
    std::vector<std::uint8_t> blob;
    std::string error;
    ASSERT_TRUE(build_font_metrics(atlas_table(), blob, &error)) << error;
    // Running offset within the data part, which record word 28 must match. Records 0 to 3 expect
    // 0, 192, 384 and 640, because font 2 takes 256 bytes instead of 192.
    std::uint64_t data = 0;
    for (std::uint32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const Descriptor& d = descriptors[i];
        const std::uint64_t r = 48 * i;
        const std::uint32_t glyphs = glyph_count(d);
        EXPECT_EQ(pack_get32(blob, r), d.index);
        EXPECT_EQ(pack_get32(blob, r + 4), 14u);
        EXPECT_EQ(pack_get32(blob, r + 8), 9u);
        EXPECT_EQ(pack_get32(blob, r + 12), static_cast<std::uint32_t>(d.first_char));
        EXPECT_EQ(pack_get32(blob, r + 16), glyphs);
        EXPECT_EQ(static_cast<std::int32_t>(pack_get32(blob, r + 20)), -3);
        EXPECT_EQ(static_cast<std::int32_t>(pack_get32(blob, r + 24)), 7);
        EXPECT_EQ(pack_get32(blob, r + 28), data);
        EXPECT_EQ(pack_get32(blob, r + 32), d.kerning ? glyphs * glyphs : 0u);
        // After the swap record 0 has index 4, so it must show width 12, while its glyph bytes
        // still come from slot 0.
        EXPECT_EQ(pack_get32(blob, r + 36), 8 + d.index);  // the atlas of the font's index
        EXPECT_EQ(pack_get32(blob, r + 44), d.index % 2 ? 2u : 3u);
        const std::uint8_t* glyph_bytes = exe_image_bytes(kGlyphTables + 0x200 * i, 2 * glyphs);
        EXPECT_TRUE(std::equal(glyph_bytes, glyph_bytes + 2 * glyphs, blob.begin() + 480 + data));
        data += 2 * glyphs;
        if (d.kerning) {
            const std::uint8_t* kerning = exe_image_bytes(kKerning, glyphs * glyphs);
            EXPECT_TRUE(std::equal(kerning, kerning + glyphs * glyphs, blob.begin() + 480 + data));
            data += glyphs * glyphs;
        }
    }
    // Nothing may follow the last table: 39,040 data bytes make a blob of 39,520.
    EXPECT_EQ(blob.size(), 480 + data);
    // Written out as numbers, so that these two counts do not rest on glyph_count().
    EXPECT_EQ(pack_get32(blob, 48 * 2 + 16), 128u);  // first character 0, no kerning
    EXPECT_EQ(pack_get32(blob, 48 * 1 + 16), 96u);   // first character 32, no kerning
}

TEST(FontMetrics, UnexpectedDescriptors) {
    const struct {
        const char* name;
        std::function<void(Descriptor&)> change;
    } cases[] = {
        {"index 10", [](Descriptor& d) { d.index = 10; }},
        {"first metric 0", [](Descriptor& d) { d.metric_a = 0; }},
        {"negative second metric", [](Descriptor& d) { d.metric_b = -4; }},
        {"negative first character", [](Descriptor& d) { d.first_char = -1; }},
        {"64 glyphs without kerning", [](Descriptor& d) { d.first_char = 64; }},
        {"kerning table of 100 glyphs", [](Descriptor& d) { d.kerning = true; d.kerning_glyphs = 100; }},
        {"glyph table outside the image", [](Descriptor& d) { d.glyph_table = 0x98FFF0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageStateScope scope;
        std::array<Descriptor, 10> descriptors = default_descriptors();
        // One descriptor in the middle is altered and the other nine stay acceptable, so the
        // refusal can only come from this change.
        c.change(descriptors[3]);
        install_with(descriptors);
        std::vector<std::uint8_t> out;
        std::string error;
        EXPECT_FALSE(build_font_metrics(atlas_table(), out, &error));
        EXPECT_EQ(error, "unexpected font descriptor");
        // Descriptors 0 to 2 are good, yet none of their records may appear in the output.
        EXPECT_TRUE(out.empty());
    }
}

// ---- the pack from the installation ----------------------------------------------

std::vector<DdsPagePlan> font_pages() {
    std::vector<DdsPagePlan> pages;
    // Widths 16 to 52 are multiples of 4, which suits 4 x 4 blocks, and they differ, so a page
    // given to the wrong font shows up.
    for (std::uint32_t i = 0; i < 10; ++i) pages.push_back(DdsPagePlan{16 + 4 * i, 8, i % 2 ? "DXT3" : "DXT5"});
    return pages;
}

// An installation holding just the font texture pack, with a store opened on it. Members are
// destroyed in reverse order, so the store goes before the installation it reads.
struct Retail {
    SyntheticInstall install;
    RetailAssetStore store;

    explicit Retail(const std::vector<DdsPagePlan>& pages) {
        install.write_sz(kFontTexturePath, xst_pack(pages));
        std::string error;
        // ASSERT macros cannot be used in a constructor, so a failed open is thrown and fails the
        // test that way.
        if (!retail_asset_store_open(store, install.root(), &error)) throw std::runtime_error(error);
    }
};

TEST(RetailFontPack, JoinsImageTablesAndAtlasPages) {
    ImageStateScope scope;
    const std::array<Descriptor, 10> descriptors = default_descriptors();
    install_with(descriptors);
    const std::vector<DdsPagePlan> pages = font_pages();
    Retail retail(pages);
    FrontendFontPack pack;
    std::string error;
    ASSERT_TRUE(build_retail_font_pack(retail.store, pack, &error)) << error;
    for (std::uint32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const FrontendFont& font = pack.fonts[i];
        const std::uint32_t glyphs = glyph_count(descriptors[i]);
        EXPECT_EQ(font.index, i);
        EXPECT_EQ(font.glyph_count, glyphs);
        // The metrics blob carries this value as the integer -3; the parsed font holds it as a
        // float.
        EXPECT_EQ(font.value_a, -3.0f);
        const std::uint8_t* glyph_bytes = exe_image_bytes(kGlyphTables + 0x200 * i, 2 * glyphs);
        EXPECT_EQ(font.glyphs, std::vector<std::uint8_t>(glyph_bytes, glyph_bytes + 2 * glyphs));
        EXPECT_EQ(font.kerning.size(), descriptors[i].kerning ? glyphs * glyphs : 0u);
        EXPECT_EQ(font.texture.width, pages[i].width);
        // DXT3 pages become format 2 and DXT5 pages format 3, the same codes atlas_table() uses.
        EXPECT_EQ(font.texture.format, i % 2 ? 2u : 3u);
        EXPECT_EQ(font.texture.blocks, dds_data(pages[i]));
    }
}

TEST(RetailFontPack, AnyChangedByteOfABuiltPackIsCaught) {
    ImageStateScope scope;
    install_with(default_descriptors());
    const std::vector<DdsPagePlan> pages = font_pages();
    std::array<FontAtlas, 10> atlas;
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::uint32_t i = 0; i < 10; ++i) {
        atlas[i] = FontAtlas{pages[i].width, pages[i].height, pages[i].fourcc == "DXT3" ? 2u : 3u};
        blocks.push_back(dds_data(pages[i]));
    }
    std::vector<std::uint8_t> metrics, bytes;
    std::string error;
    ASSERT_TRUE(build_font_metrics(atlas, metrics, &error)) << error;
    ASSERT_TRUE(build_font_pack_bytes(metrics, blocks, bytes, &error)) << error;
    FrontendFontPack pack;
    // The unchanged pack has to parse first; otherwise the refusals below would prove nothing
    // about the flipped bits.
    ASSERT_TRUE(parse_frontend_font_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    // Records, glyph tables, the kerning table and the atlases alike; 61 is
    // prime, so the samples fall at every offset within a record.
    std::vector<std::uint64_t> offsets = {32, 511, 512, bytes.size() - 1};
    for (std::uint64_t at = 33; at < bytes.size(); at += 61) offsets.push_back(at);
    for (std::uint64_t at : offsets) {
        std::vector<std::uint8_t> changed = bytes;
        // Flipping one bit changes the byte whatever its value, and the fresh copy keeps the
        // damage from adding up.
        changed[at] ^= 0x01;
        FrontendFontPack kept;
        EXPECT_FALSE(parse_frontend_font_pack(changed.data(), changed.size(), kept, &error)) << at;
        EXPECT_EQ(error, "font header/checksum invalid") << at;
    }
}

TEST(RetailFontPack, Failures) {
    const struct {
        const char* name;
        // A row may alter the descriptors, the texture pages or both, before either is written.
        // The messages then show which stage refused: the texture pack, the descriptors or the
        // finished font records.
        std::function<void(std::array<Descriptor, 10>&, std::vector<DdsPagePlan>&)> change;
        const char* message;
    } cases[] = {
        {"nine pages", [](auto&, auto& p) { p.pop_back(); }, "unexpected SprAni DDS count"},
        {"a mipmapped page", [](auto&, auto& p) { p[3].data_bytes = 4096; },
         "SprAni DDS pages are not contiguous top-level images"},
        {"a DXT1 atlas: built, then refused by the reader", [](auto&, auto& p) { p[8].fourcc = "DXT1"; },
         "font record invalid"},
        {"two descriptors of one index", [](auto& d, auto&) { d[7].index = 2; }, "font record invalid"},
        {"a bad descriptor", [](auto& d, auto&) { d[0].metric_a = 0; }, "unexpected font descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageStateScope scope;
        std::array<Descriptor, 10> descriptors = default_descriptors();
        std::vector<DdsPagePlan> pages = font_pages();
        c.change(descriptors, pages);
        install_with(descriptors);
        Retail retail(pages);
        FrontendFontPack pack;
        // The default metric is 14, so 77 can only survive if the failed build leaves the caller's
        // pack alone.
        pack.fonts[1].metric_a = 77;
        std::string error;
        EXPECT_FALSE(build_retail_font_pack(retail.store, pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.fonts[1].metric_a, 77u);
    }
}

TEST(RetailFontPack, MetricsOutsideTheirDataPart) {
    // Room for the ten records and just 10 bytes of data, while record 0 already claims 192 bytes
    // from offset 0.
    std::vector<std::uint8_t> metrics(480 + 10, 0);
    for (int i = 0; i < 10; ++i) {
        pack_put32(metrics, 48 * i, static_cast<std::uint32_t>(i));
        pack_put32(metrics, 48 * i + 16, 96);  // 192 glyph bytes, but the data part holds 10
    }
    const std::vector<std::vector<std::uint8_t>> pages(10, std::vector<std::uint8_t>(16, 0));
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(build_font_pack_bytes(metrics, pages, out, &error));
    EXPECT_EQ(error, "font metrics bounds");
    // Now the record table itself is cut: 100 bytes hold two whole records of the ten.
    metrics.resize(100);
    EXPECT_FALSE(build_font_pack_bytes(metrics, pages, out, &error));
    EXPECT_EQ(error, "font metrics bounds");
}

}  // namespace
