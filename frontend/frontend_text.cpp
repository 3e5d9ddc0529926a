/*
 * Turns text into glyph quads in three stages that share the font pack's tables. A table file is
 * parsed into narrowed strings looked up by id. One layout loop then walks a string, asking for a
 * glyph at the cursor and moving the cursor on, with optional clipping between the two. Every
 * lookup of a character goes through glyph_index, whose bounds check the later table reads rely
 * on. The slot captions join the stages: ids read from a block select strings, which are laid out
 * in font 9 and appended to the caller's glyph list.
 */
#include "frontend/frontend_text.h"

#include <cmath>
#include <limits>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "install/exe_packs.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

namespace VLR_UNITY_ID {
using pack_bytes::fail;
using pack_bytes::le32;

// The 12 matches the least size parse accepts: eight header bytes and one four-byte offset entry.
const PackFileRule kTextFileRule{12,
                                 FrontendTextTable::kMaxFileSize,
                                 "null text table path",
                                 "cannot open text table",
                                 "cannot size text table",
                                 "text table file outside bounds",
                                 "text table read mismatch"};

// The glyph index of `c`, or -1 outside the font.
std::int64_t glyph_index(const FrontendFont& font, std::uint8_t c) {
    // Signed 64-bit arithmetic makes a character below first_char negative instead of wrapping to
    // a large index.
    const std::int64_t d = std::int64_t{c} - font.first_char;
    // Each character owns two bytes in glyphs, the cell width at 2d and the advance at 2d + 1.
    // Testing the second one here lets callers read either without another check.
    if (d < 0 || d >= font.glyph_count || static_cast<std::uint64_t>(d) * 2 + 1 >= font.glyphs.size()) return -1;
    return d;
}

}  // namespace VLR_UNITY_ID
}  // namespace

std::uint32_t frontend_crt_random_580f40(std::uint32_t& seed) {
    // Unsigned arithmetic gives the modulo 2^32 wrap. Seed 1 becomes 2745024, whose upper half
    // gives the answer 41.
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFF;
}

bool FrontendTextTable::parse(const std::uint8_t* data, std::uint64_t size, std::string* error) {
    using namespace VLR_UNITY_ID;
    if (error) error->clear();
    // At least 12 bytes means the first pass of the loop can subtract entry 8 from size and still
    // find a whole offset.
    if (data == nullptr || size < 12 || size > kMaxFileSize) return fail(error, "text table size invalid");
    std::string text;
    std::vector<std::uint32_t> starts;
    for (std::uint64_t entry = 8;; entry += 4) {
        // Each pass proves four bytes remain before entry grows by four, so entry cannot pass size
        // and the subtraction cannot wrap. With 14 bytes, the entry at 8 is read and the one at 12
        // is refused.
        if (size - entry < 4) return fail(error, "text table offsets not ended");
        const std::uint64_t offset = le32(data + entry);
        // A 0 in the first entry is accepted and gives an empty table.
        if (offset == 0) break;
        if (offset % 2 != 0) return fail(error, "text table offset odd");
        // The first test must come first: it keeps size - offset from wrapping.
        if (offset >= size || size - offset < 2) return fail(error, "text table offset outside file");
        starts.push_back(static_cast<std::uint32_t>(text.size()));
        std::uint64_t at = offset;
        for (;;) {
            if (size - at < 2) return fail(error, "text table string not ended");
            // Tested before the terminator is recognised, so the 0 byte added after the loop has
            // room too. In a 100-byte file whose entries all share one 20-character string, four
            // copies take 84 bytes and the fifth is refused at 100. The bound also keeps every
            // start within 32 bits.
            if (text.size() >= size) return fail(error, "text table texts too large");
            const std::uint8_t low = data[at];
            // Both bytes must be 0 to end the string. A unit such as 0x0100 does not end it and is
            // kept as a 0 byte, where a reader of the C string stops.
            if (low == 0 && data[at + 1] == 0) break;
            text.push_back(static_cast<char>(low));
            at += 2;
        }
        text.push_back('\0');
    }
    // Reached only after every entry has passed, so a failed parse leaves the old table in use. A
    // successful one replaces the storage, and pointers obtained from get before it must not be
    // used afterwards.
    text_ = std::move(text);
    starts_ = std::move(starts);
    return true;
}

bool FrontendTextTable::load(const char* path, std::string* error) {
    using namespace VLR_UNITY_ID;
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, kTextFileRule, bytes, error)) return false;
    return parse(bytes.data(), bytes.size(), error);
}

const char* FrontendTextTable::get(std::uint32_t id) const {
    // The pointer returned below belongs to the table; an empty table answers null for every id.
    if (id >= starts_.size()) return nullptr;
    return text_.data() + starts_[id];
}

FrontendFontRecord frontend_font_record(const FrontendFont& font, std::uint32_t index) {
    FrontendFontRecord r;
    // The default record carries index 0xFFFFFFFF, which equals no place from 0 to 9;
    // frontend_font_valid relies on that.
    if (index > 9 || font.index != index || font.glyph_count == 0) return r;
    r.index = index;
    r.cell_width = static_cast<std::int16_t>(font.metric_a);  // the pack keeps both metrics within 1..512
    r.cell_height = static_cast<std::int16_t>(font.metric_b);
    r.line_height = r.cell_height;
    r.atlas_width = font.texture.width;
    r.atlas_height = font.texture.height;
    r.atlas_format = font.texture.format;
    // Kerning is a grid with one row per first character and one column per following character,
    // so a row is glyph_count bytes long.
    r.kerning_row = font.kerning.empty() ? 0 : static_cast<std::int16_t>(font.glyph_count);
    r.first_char = font.first_char;
    r.glyph_count = font.glyph_count;
    r.spacing = font.value_a;
    r.second_value = font.value_b;
    return r;
}

std::array<FrontendFontRecord, 10> frontend_font_records(const FrontendFontPack& pack) {
    std::array<FrontendFontRecord, 10> records;
    for (std::uint32_t i = 0; i < 10; ++i) records[i] = frontend_font_record(pack.fonts[i], i);
    return records;
}

bool frontend_font_valid(const FrontendFontPack& pack, std::uint32_t index) {
    // The range test runs first because it guards the access to pack.fonts.
    return index < 10 && frontend_font_record(pack.fonts[index], index).index == index;
}

std::int32_t frontend_char_advance_42c410(const FrontendFont& font, std::uint8_t c, std::uint8_t next, float scale,
                                          float spacing) {
    using namespace VLR_UNITY_ID;
    const std::int64_t d = glyph_index(font, c);
    if (d < 0) return 0;
    // The advance byte is signed: 0xFE is -2 and moves the pen back.
    const std::int32_t w = static_cast<std::int8_t>(font.glyphs[static_cast<std::size_t>(2 * d + 1)]);
    // 0 stands for no following character and is not looked up, even in a font that starts at
    // character 0.
    const std::int64_t n = next == 0 ? -1 : glyph_index(font, next);
    driving::X87 v;
    const std::uint64_t row = font.glyph_count;
    // The size test covers a kerning table shorter than the full grid; such a pair is treated as
    // unkerned. With 96 glyphs starting at 32, 'A' (33) before 'V' (54) reads byte 33 * 96 + 54 =
    // 3222.
    if (!font.kerning.empty() && n >= 0 && static_cast<std::uint64_t>(d) * row + static_cast<std::uint64_t>(n) <
                                               font.kerning.size()) {
        const std::int32_t k =
            static_cast<std::int8_t>(font.kerning[static_cast<std::size_t>(static_cast<std::uint64_t>(d) * row +
                                                                           static_cast<std::uint64_t>(n))]);
        // A kerned pair gets no spacing. With advance 12, kerning 2 and scale 1.5 the result is
        // 15; unkerned with spacing 0.5 it is 18.75, cut to 18.
        v = driving::X87(w - k);
    } else {
        v = driving::X87(w) + driving::X87(spacing);
    }
    v = v * driving::X87(scale);
    // Truncation happens per character, so widths add up truncated values: three advances of 18.75
    // make 54, not 56.
    return static_cast<std::int32_t>(driving::pc_ftol2_582194(v.value));
}

void frontend_text_advance_42c5a0(const FrontendFont& font, const FrontendTextStyle& style,
                                  FrontendTextCursor& cursor, std::uint8_t c) {
    if (c == '\n') {
        cursor.x = cursor.line_x;
        const driving::X87 down = driving::X87(static_cast<std::int32_t>(font.metric_b)) * driving::X87(style.scale_y);
        // Passing through uint16 keeps the low 16 bits, so y wraps: 32760 plus 16 becomes -32760.
        cursor.y = static_cast<std::int16_t>(static_cast<std::uint16_t>(cursor.y + driving::pc_ftol2_582194(down.value)));
        return;
    }
    // The next character is passed as 0, so the pen moves without kerning. In a font with kerning,
    // the width measured by frontend_text_width_42c480 can therefore differ from the distance the
    // pen travels.
    const std::int32_t advance = frontend_char_advance_42c410(font, c, 0, style.scale_x, font.value_a);
    cursor.x = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(cursor.x) +
                                                                    static_cast<std::uint32_t>(advance)));
}

std::int32_t frontend_text_width_42c480(const FrontendFont& font, const FrontendTextStyle& style,
                                        std::string_view text, float spacing) {
    std::uint32_t width = 0;  // wraps as the game's register does
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c == '\n') continue;
        std::uint8_t next = i + 1 < text.size() ? static_cast<std::uint8_t>(text[i + 1]) : 0;
        // Before a space the character takes the unkerned path and gets the spacing, even if the
        // font has a kerning entry for the pair.
        if (next == ' ') next = 0;
        width += static_cast<std::uint32_t>(frontend_char_advance_42c410(font, c, next, style.scale_x, spacing));
    }
    return static_cast<std::int32_t>(width);
}

bool frontend_text_glyph_42c720(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                                const FrontendTextCursor& cursor, std::uint8_t c, FrontendGlyph& out) {
    using namespace VLR_UNITY_ID;
    const std::int64_t d = glyph_index(font, c);
    if (d < 0) return false;
    const std::int64_t cell_w = font.metric_a, cell_h = font.metric_b;
    const std::int64_t atlas_w = font.texture.width, atlas_h = font.texture.height;
    // Guarantees at least one column, so the division and remainder by columns below are defined.
    if (cell_w <= 0 || cell_h <= 0 || atlas_w < cell_w) return false;
    const std::int64_t width = std::min<std::int64_t>(font.glyphs[static_cast<std::size_t>(2 * d)], cell_w);
    if (width == 0) return false;
    // Only whole cells count. A 256-texel atlas with 20 by 24 cells has 12 columns, so glyph 33
    // lies in column 9 of row 2, at left 180 and top 48. In an atlas 128 high its rows run from 56
    // to 80, counted from the bottom.
    const std::int64_t columns = atlas_w / cell_w;
    const std::int64_t left = (d % columns) * cell_w;
    const std::int64_t top = (d / columns) * cell_h;
    if (top + cell_h > atlas_h) return false;
    FrontendGlyph g;
    g.font = font_index;
    g.cell_x0 = static_cast<std::int32_t>(left);
    g.cell_x1 = static_cast<std::int32_t>(left + width);
    // Rows are counted up from the atlas's bottom row.
    g.cell_y1 = static_cast<std::int32_t>(atlas_h - top);
    g.cell_y0 = static_cast<std::int32_t>(atlas_h - top - cell_h);
    g.scale_x = style.scale_x;
    g.scale_y = style.scale_y;
    g.x = static_cast<float>(cursor.x);
    g.y = static_cast<float>(cursor.y);
    g.colour = style.colour;
    g.layer = static_cast<std::int32_t>(style.mode);
    out = g;
    return true;
}

bool frontend_text_glyph_42c860(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                                const FrontendTextCursor& cursor, std::uint8_t c, std::int32_t clip_left,
                                std::int32_t clip_right, FrontendGlyph& out) {
    // Working on a local glyph keeps `out` untouched when clipping removes everything.
    FrontendGlyph g;
    if (!frontend_text_glyph_42c720(font, font_index, style, cursor, c, g)) return false;
    if (!frontend_glyph_clip(g, style.scale_x, clip_left, clip_right)) return false;
    out = g;
    return true;
}

bool frontend_glyph_clip(FrontendGlyph& glyph, double scale, std::int32_t clip_left, std::int32_t clip_right) {
    FrontendGlyph g = glyph;
    // Written as a negated comparison so that a NaN scale is refused too.
    if (!(scale > 0.0) || !std::isfinite(scale)) return false;
    // Whole texel columns: column i covers [x + i * scale, x + (i + 1) * scale).
    const double x = g.x;
    const std::int64_t columns = g.cell_x1 - g.cell_x0;
    // Rounding up here and down for the end drops columns the span cuts through. With x = -3,
    // scale 2, ten columns and a span of 0 to 640, first is ceil(1.5) = 2 and end exceeds ten, so
    // columns 2 to 9 stay and x becomes 1.
    const double first = std::ceil((clip_left - x) / scale);
    const double end = std::floor((clip_right - x) / scale);
    // The limits are compared as doubles before the cast, because a tiny scale can give a quotient
    // too large for an integer.
    const std::int64_t keep_from = first <= 0.0 ? 0 : first >= static_cast<double>(columns) ? columns
                                                                                          : static_cast<std::int64_t>(first);
    const std::int64_t keep_to = end <= 0.0 ? 0 : end >= static_cast<double>(columns) ? columns
                                                                                    : static_cast<std::int64_t>(end);
    // Also covers an empty or reversed span.
    if (keep_to <= keep_from) return false;
    g.x = static_cast<float>(x + static_cast<double>(keep_from) * scale);
    // Must be set before cell_x0 moves, since both edges count from the old left edge. Cells 180
    // to 190 with columns 2 to 9 kept become 182 to 190.
    g.cell_x1 = g.cell_x0 + static_cast<std::int32_t>(keep_to);
    g.cell_x0 += static_cast<std::int32_t>(keep_from);
    glyph = g;
    return true;
}

namespace {
namespace VLR_UNITY_ID {

// The layout both draws share; `glyph` makes the glyph of one character at
// the cursor, or answers false for none.
// With `refuse_unknown` a character outside the font refuses the whole
// text; without, it makes no glyph and (as the width measure counts it)
// moves the pen by nothing.
template <class Glyph>
bool text_lay_out(const FrontendFont& font, const FrontendTextStyle& style, FrontendTextCursor cursor,
             std::string_view text, std::vector<FrontendGlyph>& glyphs, const Glyph& glyph,
             bool refuse_unknown = true) {
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\0') ++length;
    // A separate pass before any glyph is made, so a refused text leaves `glyphs` as it was.
    for (std::size_t i = 0; refuse_unknown && i < length; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c != '\n' && glyph_index(font, c) < 0) return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        FrontendGlyph g;
        if (c != '\n' && glyph(cursor, c, g)) glyphs.push_back(g);
        // The pen moves whether or not a glyph was made; spaces and glyphs clipped away still take
        // their room. The cursor is a copy, so the caller's stays where it was.
        frontend_text_advance_42c5a0(font, style, cursor, c);
    }
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_text_draw(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                        FrontendTextCursor cursor, std::string_view text, std::vector<FrontendGlyph>& glyphs) {
    using namespace VLR_UNITY_ID;
    return text_lay_out(font, style, cursor, text, glyphs,
                   [&](const FrontendTextCursor& at, std::uint8_t c, FrontendGlyph& g) {
                       return frontend_text_glyph_42c720(font, font_index, style, at, c, g);
                   });
}

bool frontend_text_draw(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                        FrontendTextCursor cursor, std::string_view text, std::int32_t clip_left,
                        std::int32_t clip_right, std::vector<FrontendGlyph>& glyphs) {
    using namespace VLR_UNITY_ID;
    return text_lay_out(font, style, cursor, text, glyphs,
                   [&](const FrontendTextCursor& at, std::uint8_t c, FrontendGlyph& g) {
                       return frontend_text_glyph_42c860(font, font_index, style, at, c, clip_left, clip_right, g);
                   });
}

void frontend_text_draw_shown(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                              FrontendTextCursor cursor, std::string_view text, std::vector<FrontendGlyph>& glyphs) {
    using namespace VLR_UNITY_ID;
    // The answer can be dropped: without refusal the layout returns true for any text.
    text_lay_out(
        font, style, cursor, text, glyphs,
        [&](const FrontendTextCursor& at, std::uint8_t c, FrontendGlyph& g) {
            return frontend_text_glyph_42c720(font, font_index, style, at, c, g);
        },
        false);
}

void frontend_text_draw_shown(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                              FrontendTextCursor cursor, std::string_view text, std::int32_t clip_left,
                              std::int32_t clip_right, std::vector<FrontendGlyph>& glyphs) {
    using namespace VLR_UNITY_ID;
    text_lay_out(
        font, style, cursor, text, glyphs,
        [&](const FrontendTextCursor& at, std::uint8_t c, FrontendGlyph& g) {
            return frontend_text_glyph_42c860(font, font_index, style, at, c, clip_left, clip_right, g);
        },
        false);
}

bool frontend_slot_captions_446a50(driving::Bytes block, const FrontendFontPack* fonts,
                                   const FrontendTextTable* texts, std::vector<FrontendGlyph>& glyphs) {
    block.require(1676);
    if (block.data[0] == 0) return true;
    if (fonts == nullptr || texts == nullptr) return false;
    const std::uint32_t level = block.u32(1032);
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Each level takes 32 bytes: four codes from byte 8, then four text ids from byte 24.
        // Level 2, slot 1 gives offset 68, with its code at 76 and its id at 92. The last id of
        // level 31 ends at byte 1032, where the level word itself starts.
        const std::uint64_t off = 4ull * i + 32ull * level;
        // A level word beyond the 32 levels reads outside the block: the
        // view's range error, as the game's read would fault.
        const std::uint32_t code = block.u32(static_cast<std::size_t>(off + 8));
        const std::uint32_t text_id = block.u32(static_cast<std::size_t>(off + 24));
        // All ones in either word marks a slot without a caption. Skipping it before the font test
        // means a level with no captions succeeds even if font 9 is not loaded.
        if (code == 0xFFFFFFFF || text_id == 0xFFFFFFFF) continue;
        if (!frontend_font_valid(*fonts, 9)) return false;
        FrontendTextStyle style;
        style.mode = 14;
        style.flags = i < 2 ? 9 : 10;
        // The game adds a per-caption word from its image (x86 0x59DCA4 + 4i);
        // the native legend has no such table and places the captions by the
        // slot positions alone.
        const std::int32_t px = static_cast<std::int32_t>(kEmbeddedSlotCoords[i][0]);
        const std::int32_t py = static_cast<std::int32_t>(kEmbeddedSlotCoords[i][1]);
        // Slot positions are relative to the canvas centre, so 320 and 240 shift them to its
        // top-left origin. The left pair starts 17 pixels right of its slot, the right pair 20
        // left: slot 0 gives x = 85, slot 2 gives x = 450, and both have y = 428.
        const std::int32_t x = px + (i < 2 ? 17 : -20) + 320;
        const std::int32_t y = py + 240;
        FrontendTextCursor cursor;
        cursor.line_x = cursor.x = static_cast<std::int16_t>(x);
        cursor.y = static_cast<std::int16_t>(y);
        const char* text = texts->get(text_id);
        if (text == nullptr) return false;
        if (!frontend_text_draw(fonts->fonts[9], 9, style, cursor, text, glyphs)) return false;
    }
    return true;
}

}  // namespace velora::platform
