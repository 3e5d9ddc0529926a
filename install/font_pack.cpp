/*
 * Turns ten font descriptors in the executable image and ten atlas pages into one checksummed
 * pack. The work has two stages: build_font_metrics validates the descriptors and writes fixed
 * records followed by the glyph and kerning tables, then build_font_pack_bytes copies those tables
 * into the pack with each font's atlas page behind them and rewrites the offsets.
 * build_retail_font_pack_bytes reads the texture file and runs both. The image must be loaded
 * first, and each builder replaces `out` only once its result is complete.
 */
#include "install/font_pack.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "install/exe_image.h"
#include "install/exe_packs.h"
#include "install/frontend_packs.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

using velora::platform::pack_bytes::fail;

using velora::platform::pack_bytes::le32;

using velora::platform::pack_bytes::put32;

void append(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::uint64_t size) {
    out.insert(out.end(), data, data + size);
}

constexpr std::uint64_t kRecordSize = 48;
constexpr std::uint64_t kRecordsSize = 10 * kRecordSize;
constexpr std::uint64_t kDataOffset = 512;

}  // namespace

bool build_font_metrics(const std::array<FontAtlas, 10>& atlas, std::vector<std::uint8_t>& out,
                        std::string* error) {
    if (error) error->clear();
    if (!exe_image_loaded()) {
        fail(error, "VLRPCGTDW.EXE image not loaded");
        return false;
    }
    std::vector<std::uint8_t> records(kRecordsSize, 0);
    std::vector<std::uint8_t> data_part;
    try {
        for (int i = 0; i < 10; ++i) {
            const std::uint32_t address = exe_image_u32(kFontDescriptorTable + 4 * i);
            const std::uint8_t* d = exe_image_bytes(address, 32);
            const std::uint32_t index = le32(d);
            const std::uint32_t glyph_table = le32(d + 4);
            const std::uint32_t kerning_table = le32(d + 8);
            // Two bytes, low one first, form a signed 16-bit value. Zero and negative values are
            // refused below, so the later cast to an unsigned word cannot sign-extend: 0x18 0x00
            // gives 24, while 0xFF 0xFF gives -1 and fails.
            const auto metric_a = static_cast<std::int16_t>(d[12] | d[13] << 8);
            const auto metric_b = static_cast<std::int16_t>(d[14] | d[15] << 8);
            const auto first = static_cast<std::int32_t>(le32(d + 16));
            const std::uint32_t value_a = le32(d + 20), value_b = le32(d + 24);
            if (index > 9 || metric_a <= 0 || metric_b <= 0 || first < 0) {
                fail(error, "unexpected font descriptor");
                return false;
            }
            // The glyph count is read from the descriptor only when there is a kerning table;
            // without one it runs from the first character to 127, so a first of 32 gives 96.
            // Signed 64-bit arithmetic lets a first above 128 go negative and fail the check
            // instead of wrapping.
            const std::int64_t glyphs = kerning_table != 0 ? std::int64_t{le32(d + 28)} : 128 - std::int64_t{first};
            if (glyphs != 96 && glyphs != 128 && glyphs != 192) {
                fail(error, "unexpected font descriptor");
                return false;
            }
            // Kerning is a square table of one byte per glyph pair: 96 glyphs take 96 x 96 = 9,216
            // bytes.
            const std::uint32_t kerning = kerning_table != 0 ? static_cast<std::uint32_t>(glyphs * glyphs) : 0;
            const std::uint64_t r = kRecordSize * i;
            // The order here is the record layout, one word each, so the glyph count lands at byte
            // 16, the data offset at 28 and the kerning size at 32, where build_font_pack_bytes
            // reads them. The offset must be taken before this font's tables are appended.
            const std::uint32_t fields[] = {index,
                                            static_cast<std::uint32_t>(metric_a),
                                            static_cast<std::uint32_t>(metric_b),
                                            static_cast<std::uint32_t>(first),
                                            static_cast<std::uint32_t>(glyphs),
                                            value_a,
                                            value_b,
                                            static_cast<std::uint32_t>(data_part.size()),
                                            kerning,
                                            atlas[index].width,
                                            atlas[index].height,
                                            atlas[index].format};
            for (int f = 0; f < 12; ++f) put32(records, r + 4 * f, fields[f]);
            append(data_part, exe_image_bytes(glyph_table, static_cast<std::uint32_t>(glyphs * 2)),
                   static_cast<std::uint64_t>(glyphs * 2));
            if (kerning != 0) append(data_part, exe_image_bytes(kerning_table, kerning), kerning);
        }
    } catch (const std::runtime_error&) {
        // A table outside the image: not the build these descriptors come from.
        fail(error, "unexpected font descriptor");
        return false;
    }
    records.insert(records.end(), data_part.begin(), data_part.end());
    out = std::move(records);
    return true;
}

bool build_font_pack_bytes(const std::vector<std::uint8_t>& metrics, const std::vector<std::vector<std::uint8_t>>& pages,
                           std::vector<std::uint8_t>& out, std::string* error) {
    if (error) error->clear();
    if (metrics.size() < kRecordsSize) {
        fail(error, "font metrics bounds");
        return false;
    }
    const std::uint64_t data_size = metrics.size() - kRecordsSize;
    const std::uint8_t* data_part = metrics.data() + kRecordsSize;
    std::vector<std::uint8_t> pack(kDataOffset, 0);
    static const char kTag[8] = {'V', 'L', 'R', 'F', 'N', 'T', '1', '\0'};
    std::memcpy(pack.data(), kTag, 8);
    std::memcpy(pack.data() + 32, metrics.data(), kRecordsSize);
    for (int i = 0; i < 10; ++i) {
        const std::uint8_t* r = metrics.data() + kRecordSize * i;
        const std::uint32_t index = le32(r);
        const std::uint64_t glyph_bytes = 2ull * le32(r + 16);
        const std::uint64_t offset = le32(r + 28), kerning = le32(r + 32);
        // `offset` is checked before the subtraction, which would wrap if it lay past the end. The
        // sizes are 64-bit, so their sum cannot overflow either.
        if (index > 9 || index >= pages.size() || offset > data_size ||
            data_size - offset < glyph_bytes + kerning) {
            fail(error, "font metrics bounds");
            return false;
        }
        // Each atlas page goes right after its font's tables, so the offsets from the metrics no
        // longer hold. If font 0 has 192 table bytes and a 1,000-byte page, font 1 moves from 192
        // to 1,192.
        put32(pack, 32 + kRecordSize * i + 28, static_cast<std::uint32_t>(pack.size() - kDataOffset));
        append(pack, data_part + offset, glyph_bytes + kerning);
        append(pack, pages[index].data(), pages[index].size());
    }
    put32(pack, 8, 1);
    put32(pack, 12, 10);
    put32(pack, 16, kRecordSize);
    put32(pack, 20, kDataOffset);
    put32(pack, 24, static_cast<std::uint32_t>(pack.size()));
    // The checksum covers the records and all that follows, so it has to be taken after the last
    // offset is rewritten; the 32-byte header that holds it is left out.
    put32(pack, 28, pack_crc32(pack.data() + 32, pack.size() - 32));
    out = std::move(pack);
    return true;
}

bool build_retail_font_pack_bytes(RetailAssetStore& store, std::vector<std::uint8_t>& out, std::string* error) {
    if (error) error->clear();
    std::vector<std::uint8_t> textures;
    if (!retail_asset_read_relative_inflated(store, kFontTexturePath, textures, kRetailAssetLimit, error)) return false;
    std::vector<DdsEntry> pages;
    if (!scan_dds(textures, 10, pages, error)) return false;
    std::array<FontAtlas, 10> atlas;
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        atlas[i] = FontAtlas{pages[i].width, pages[i].height, pages[i].format};
        blocks.push_back(std::move(pages[i].data));
    }
    std::vector<std::uint8_t> metrics;
    if (!build_font_metrics(atlas, metrics, error)) return false;
    return build_font_pack_bytes(metrics, blocks, out, error);
}

}  // namespace velora::platform
