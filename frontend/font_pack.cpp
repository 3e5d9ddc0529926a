/*
 * Turns a binary pack of ten fonts into in-memory tables, accepting the whole pack or nothing. The
 * loader reads the file within the size limits and hands its bytes to the parser. The parser
 * checks the header and checksum, then walks ten fixed-size records while a running offset follows
 * their payloads, which must lie back to back. Fonts are built in a local pack that replaces the
 * caller's only after the last check.
 */
#include "frontend/font_pack.h"

#include <cstring>
#include <utility>

#include "install/exe_packs.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

namespace VLR_UNITY_ID {
using velora::platform::pack_bytes::fail;
using velora::platform::pack_bytes::le32;

// The 32-byte header and ten 48-byte records fill exactly these 512 bytes.
constexpr std::uint64_t kDataOffset = 512;
constexpr std::uint64_t kRecordSize = 48;

const PackFileRule kFontFileRule{kFontPackMinSize,
                                 kFontPackMaxSize,
                                 "null font pack path",
                                 "cannot open font pack",
                                 "cannot size font pack",
                                 "font pack file outside bounds",
                                 "font pack read mismatch"};

}  // namespace VLR_UNITY_ID
}  // namespace

bool parse_frontend_font_pack(const std::uint8_t* data, std::uint64_t size, FrontendFontPack& pack,
                              std::string* error) {
    using namespace VLR_UNITY_ID;
    if (error) error->clear();
    static const char kTag[8] = {'V', 'L', 'R', 'F', 'N', 'T', '1', '\0'};
    // The null and size tests come first because the later ones read the header. The checksum
    // covers everything from byte 32 on; the fields before it are compared with fixed values or
    // the size.
    if (data == nullptr || size < kFontPackMinSize || size > kFontPackMaxSize || std::memcmp(data, kTag, 8) != 0 ||
        le32(data + 8) != 1 || le32(data + 12) != 10 || le32(data + 16) != kRecordSize ||
        le32(data + 20) != kDataOffset || le32(data + 24) != size || pack_crc32(data + 32, size - 32) != le32(data + 28)) {
        fail(error, "font header/checksum invalid");
        return false;
    }
    FrontendFontPack fresh;
    bool seen[10] = {};
    std::uint64_t running = kDataOffset;
    for (int i = 0; i < 10; ++i) {
        const std::uint8_t* r = data + 32 + kRecordSize * i;
        const std::uint32_t index = le32(r);
        const std::uint32_t metric_a = le32(r + 4), metric_b = le32(r + 8);
        const std::uint32_t first = le32(r + 12), glyphs = le32(r + 16);
        const std::uint64_t offset = le32(r + 28), kerning = le32(r + 32);
        const std::uint32_t width = le32(r + 36), height = le32(r + 40), format = le32(r + 44);
        // The range test guards the seen lookup. Ten records with distinct indices from 0 to 9
        // fill each font once. Kerning is absent or square: 100 glyphs need 0 or 10000 bytes.
        // Offsets count from byte 512, so the first must be 0.
        if (index > 9 || seen[index] || metric_a < 1 || metric_a > 512 || metric_b < 1 || metric_b > 512 ||
            glyphs < 1 || glyphs > 256 || std::uint64_t{first} + glyphs > 256 ||
            (kerning != 0 && kerning != std::uint64_t{glyphs} * glyphs) || width < 1 || width > 2048 ||
            height < 1 || height > 2048 || (format != 2 && format != 3) || offset + kDataOffset != running) {
            fail(error, "font record invalid");
            return false;
        }
        seen[index] = true;
        const std::uint64_t glyph_bytes = 2ull * glyphs;
        const std::uint64_t atlas_bytes = dxt_top_level_bytes(width, height, format);
        const std::uint64_t needed = glyph_bytes + kerning + atlas_bytes;
        // running starts at 512, the minimum size, and grows only after this test, so the
        // subtraction cannot wrap.
        if (size - running < needed) {
            fail(error, "font payload truncated");
            return false;
        }
        FrontendFont& font = fresh.fonts[index];
        font.index = index;
        font.metric_a = metric_a;
        font.metric_b = metric_b;
        font.first_char = first;
        font.glyph_count = glyphs;
        font.value_a = static_cast<float>(static_cast<std::int32_t>(le32(r + 20)));
        font.value_b = static_cast<float>(static_cast<std::int32_t>(le32(r + 24)));
        const std::uint8_t* at = data + running;
        // Each payload holds the glyph table, the kerning table and the atlas, in that order.
        font.glyphs.assign(at, at + glyph_bytes);
        font.kerning.assign(at + glyph_bytes, at + glyph_bytes + kerning);
        font.texture.width = width;
        font.texture.height = height;
        font.texture.format = format;
        font.texture.blocks.assign(at + glyph_bytes + kerning, at + needed);
        running += needed;
    }
    if (running != size) {
        fail(error, "font trailing bytes");
        return false;
    }
    pack = std::move(fresh);
    return true;
}

bool load_frontend_font_pack(const char* path, FrontendFontPack& pack, std::string* error) {
    using namespace VLR_UNITY_ID;
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, kFontFileRule, bytes, error)) return false;
    return parse_frontend_font_pack(bytes.data(), bytes.size(), pack, error);
}

}  // namespace velora::platform
