// The frontend's texts: the game's random numbers, the language text table,
// the 72-byte font records the callers index, and the layout of a text into
// glyphs (character advance with kerning, text width, glyph cells, clipping
// to the text clip span) and the captions of the embedded button slots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_items.h"

namespace velora::platform {

// The game's C runtime rand (x86 0x580F40): seed = seed x 214013 + 2531011
// (mod 2^32); the answer is bits 16 to 30 of the new seed.
std::uint32_t frontend_crt_random_580f40(std::uint32_t& seed);

// The language text table file: the tag "txet" and the file length (both
// unread), from byte 8 the string offsets ended by a 0 entry, and at each
// offset a UTF-16LE string ended by a 0 unit. The strings are kept narrowed to
// the low byte of each unit, as the game narrows them in place.
class FrontendTextTable {
public:
    static constexpr std::uint64_t kMaxFileSize = 16u << 20;

    // Replaces the table only when the whole file is sound: an offset table
    // that ends inside the file, every offset even and inside it, every
    // string ended by a 0 unit inside it, and the kept strings, their 0
    // bytes included, no more bytes together than the file has. Each entry
    // keeps its own copy, so entries sharing one long string would otherwise
    // ask for (entries x length) bytes; distinct strings hold at most half
    // the file. `error` is cleared first.
    bool parse(const std::uint8_t* data, std::uint64_t size, std::string* error = nullptr);
    bool load(const char* path, std::string* error = nullptr);

    // Text `id`, or null past the table's end.
    const char* get(std::uint32_t id) const;
    std::uint32_t count() const { return static_cast<std::uint32_t>(starts_.size()); }

private:
    std::string text_;                   // the strings, each followed by its 0 byte
    std::vector<std::uint32_t> starts_;  // where each string starts in text_
};

// One entry of the game's ten-entry font table as the text routines read it.
// The native table is made from the font pack; the two table addresses are
// guest addresses and stay 0 here (the native routines read the pack's own
// tables). Fields the pack has no value for: the scale is 1.0 (callers give
// theirs in the text style), the line height is the cell height, and the
// spacing added to an unkerned advance is the pack's first signed value.
struct FrontendFontRecord {
    std::uint32_t index = 0xFFFFFFFF;  // +0: equals its place in the table when valid
    std::uint32_t width_table = 0;     // +4
    std::uint32_t kerning_table = 0;   // +8
    std::int16_t cell_width = 0;       // +12
    std::int16_t cell_height = 0;      // +14
    std::int16_t line_height = 0;      // +16
    std::int16_t spare16 = 0;          // +18
    std::uint32_t atlas_width = 0;     // +20
    std::uint32_t atlas_height = 0;    // +24
    std::uint32_t atlas_format = 0;    // +28
    std::int16_t kerning_row = 0;      // +32: bytes per kerning row, 0 without kerning
    std::int16_t spare32 = 0;          // +34
    float scale = 1.0f;                // +36
    std::uint32_t reserved[3] = {};    // +40
    std::uint32_t first_char = 0;      // +52
    std::uint32_t glyph_count = 0;     // +56
    float spacing = 0.0f;              // +60
    float second_value = 0.0f;         // +64: the pack's second signed value
    std::uint32_t reserved_end = 0;    // +68
};
static_assert(sizeof(FrontendFontRecord) == 72);
static_assert(offsetof(FrontendFontRecord, kerning_row) == 32 && offsetof(FrontendFontRecord, scale) == 36 &&
              offsetof(FrontendFontRecord, first_char) == 52 && offsetof(FrontendFontRecord, spacing) == 60);

// The record of `font` when it is font `index` of its pack and has glyphs;
// otherwise a record whose word 0 (0xFFFFFFFF) marks it invalid.
FrontendFontRecord frontend_font_record(const FrontendFont& font, std::uint32_t index);
// The ten records, in font order.
std::array<FrontendFontRecord, 10> frontend_font_records(const FrontendFontPack& pack);
// True when the pack's entry `index` is below 10 and carries that index.
bool frontend_font_valid(const FrontendFontPack& pack, std::uint32_t index);

// The text state the routines draw with: scales, colour, mode (the layer of
// the glyphs, 0 to 20), flags, a spare word and the wrap width.
struct FrontendTextStyle {
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    std::uint32_t colour = 0xFFFFFFFF;
    std::uint32_t mode = 0;
    std::uint32_t flags = 0;
    std::uint32_t spare = 0;
    std::uint32_t wrap_width = 0;
};
static_assert(sizeof(FrontendTextStyle) == 28);

struct FrontendTextCursor {
    std::int16_t line_x = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
};
static_assert(sizeof(FrontendTextCursor) == 6);

// The advance of character `c` in screen pixels, followed by `next` (0 for
// none), as x86 0x42C410 computes it: the width table's advance byte, less the
// kerning byte of the pair when the font has kerning and `next` is given, else
// plus `spacing`; times `scale` in single precision; truncated toward zero (the
// low 32 bits of the runtime's 64-bit conversion). A character outside the
// font advances 0; a following character outside it counts as none.
std::int32_t frontend_char_advance_42c410(const FrontendFont& font, std::uint8_t c, std::uint8_t next, float scale,
                                          float spacing);

// Moves the cursor past `c`: a newline returns x to the line start and moves
// y down by the line height times the vertical scale; any other character
// moves x by its unkerned advance at the style's horizontal scale with the
// font's spacing (x stays a signed 16-bit value, wrapping as the game's word).
void frontend_text_advance_42c5a0(const FrontendFont& font, const FrontendTextStyle& style,
                                  FrontendTextCursor& cursor, std::uint8_t c);

// The width in pixels of `text` up to its first 0 byte: the sum of its
// characters' advances at the style's horizontal scale, each unkerned advance
// with `spacing` added; a character is kerned with the one after it unless
// that is a space or the end; a newline adds nothing.
std::int32_t frontend_text_width_42c480(const FrontendFont& font, const FrontendTextStyle& style,
                                        std::string_view text, float spacing);

// The glyph of `c` at the cursor. The font's atlas is a grid of cells of the
// cell size, filled row by row from its top-left corner in character order;
// byte 0 of the character's width-table entry is the width in texels of the
// glyph inside its cell (at most the cell width). False, with `out`
// untouched, for a character outside the font, a width of 0 (a blank such as
// the space) or a cell beyond the atlas.
bool frontend_text_glyph_42c720(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                                const FrontendTextCursor& cursor, std::uint8_t c, FrontendGlyph& out);

// The same glyph cut to the columns from `clip_left` to `clip_right` (the
// text clip span, guest words 0x95B21C and 0x76F7E4; 0 and 640 after a
// reset): texel columns whose left edge lies left of the span or whose right
// edge lies right of it are dropped. False when nothing of it remains.
bool frontend_text_glyph_42c860(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                                const FrontendTextCursor& cursor, std::uint8_t c, std::int32_t clip_left,
                                std::int32_t clip_right, FrontendGlyph& out);

// A glyph already made cut to the same span, with the scale it was made
// at; false when nothing of it remains (the glyph is then unchanged).
bool frontend_glyph_clip(FrontendGlyph& glyph, double scale, std::int32_t clip_left, std::int32_t clip_right);

// Lays `text` out from the cursor: one glyph per character that makes one,
// then the advance. False, appending nothing, when a character other than a
// newline is outside the font.
bool frontend_text_draw(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                        FrontendTextCursor cursor, std::string_view text, std::vector<FrontendGlyph>& glyphs);
// The same, each glyph cut to the clip span from `clip_left` to `clip_right`
// as frontend_text_glyph_42c860 cuts it; the cursor moves past a glyph that
// is cut away whole.
bool frontend_text_draw(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                        FrontendTextCursor cursor, std::string_view text, std::int32_t clip_left,
                        std::int32_t clip_right, std::vector<FrontendGlyph>& glyphs);
// Both layouts for a text that may come from outside (a peer's name, a
// room's name): a character outside the font makes no glyph and moves the
// pen by nothing, as frontend_text_width_42c480 counts it, and the rest is
// drawn. A glyph-less byte is how a broken or hostile peer's text shows; a
// refusal there would end the screen.
void frontend_text_draw_shown(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                              FrontendTextCursor cursor, std::string_view text, std::vector<FrontendGlyph>& glyphs);
void frontend_text_draw_shown(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style,
                              FrontendTextCursor cursor, std::string_view text, std::int32_t clip_left,
                              std::int32_t clip_right, std::vector<FrontendGlyph>& glyphs);

// Slot positions of the embedded button legend in the centred menu canvas.
inline constexpr float kEmbeddedSlotCoords[4][2] = {{-252.0f, 188.0f}, {-152.0f, 188.0f}, {150.0f, 188.0f},
                                                    {250.0f, 188.0f}};

// The captions of the four slots of the current level of an embedded slots
// block (a view of at least 1,676 bytes; a shorter one raises the view's range
// error). True at once when byte 0 (legend shown) is 0. False when the fonts
// or texts are missing, font 9 is not loaded, a caption's text is not in the
// table or cannot be drawn; the glyphs of captions drawn before stay.
bool frontend_slot_captions_446a50(driving::Bytes block, const FrontendFontPack* fonts,
                                   const FrontendTextTable* texts, std::vector<FrontendGlyph>& glyphs);

}  // namespace velora::platform
