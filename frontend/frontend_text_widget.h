// The game's text widget (1,164 bytes, guest vtable 0x5C18A0) and text
// format record (1,080 bytes), kept byte for byte in the game's layout and
// worked on through bounded byte views: construction and reset, setting and
// printing the text through the bounded guest formatter, the setters the
// screens call by x86 address, the split and wrap of a long text into the
// shared table of 16 lines, and the widget's display as glyphs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_text.h"

namespace velora::platform {

// Text widget record.
namespace text_widget {
inline constexpr std::uint32_t kSize = 1164;
inline constexpr std::uint32_t kVtable = 0x5C18A0;
inline constexpr std::uint32_t kPlacedVtable = 0x5C1888;
inline constexpr std::uint32_t kX = 0x34, kY = 0x38, kZ = 0x3C, kW = 0x40;  // f32
inline constexpr std::uint32_t kVisible = 0x4C;                             // u8
inline constexpr std::uint32_t kWrap = 0x4D;                                // u8
inline constexpr std::uint32_t kText = 0x4E;                                // char[1024]
inline constexpr std::uint32_t kTextCapacity = 1024;
inline constexpr std::uint32_t kFont = 0x450;
inline constexpr std::uint32_t kMode = 0x454;
inline constexpr std::uint32_t kLength = 0x458;
inline constexpr std::uint32_t kLineLimit = 0x45C;
inline constexpr std::uint32_t kClipX0 = 0x460, kClipY0 = 0x464, kClipX1 = 0x468, kClipY1 = 0x46C;
inline constexpr std::uint32_t kFlagByte = 0x470;  // u8
inline constexpr std::uint32_t kColour = 0x474;
inline constexpr std::uint32_t kScaleX = 0x478, kScaleY = 0x47C;  // f32
inline constexpr std::uint32_t kFlags = 0x480;
inline constexpr std::uint32_t kLineHeight = 0x484;
inline constexpr std::uint32_t kFirstLine = 0x488;
}  // namespace text_widget

// Text format record.
namespace text_format {
inline constexpr std::uint32_t kSize = 1080;
inline constexpr std::uint32_t kFont = 0x400, kMode = 0x404, kLineLimit = 0x408;
inline constexpr std::uint32_t kClipX0 = 0x40C, kClipY0 = 0x410, kClipX1 = 0x414, kClipY1 = 0x418;
inline constexpr std::uint32_t kFlagByte = 0x41C, kColour = 0x420;
inline constexpr std::uint32_t kScaleX = 0x424, kScaleY = 0x428, kX = 0x42C, kY = 0x430, kFlags = 0x434;
}  // namespace text_format

// The shared line table that split and wrap fill and the line drawing reads
// (the game's 16 lines of 128 bytes at guest 0x8303E8): a host buffer here.
// A line whose first byte is 0 is empty.
inline constexpr std::size_t kTextLineCount = 16;
inline constexpr std::size_t kTextLineBytes = 128;
using FrontendTextLines = std::array<std::array<char, kTextLineBytes>, kTextLineCount>;

// The game's line-break tag that splitting honours (guest 0x5C18B8).
inline constexpr std::string_view kTextLineBreakTag = "<newline>";

// x86 0x48E640: the widget's defaults (visible, not wrapped, empty text,
// font 9, mode 13, length 0, line limit 1,024, clip 0, 0, 0, 0, flag byte 1,
// colour 0xFFDDDDDD, scales 1.0, flags 1, line height 14, first line 0).
// Only the first text byte is written. A view under 1,164 bytes raises the
// view's range error.
void frontend_text_init_48e640(driving::Bytes widget);

// x86 0x48E4D0: the placed widget over the base (x86 0x48F480, which also
// sets `previous_action` to 12): the placed vtable 0x5C1888 and the four
// floats +0x34 to +0x40 at 0.0. False, nothing written, for a null view or
// one under the placed widget's 68 bytes.
inline constexpr std::uint32_t kPlacedWidgetSize = 68;
bool frontend_placed_construct_48e4d0(driving::Bytes widget, std::uint32_t& previous_action);

// x86 0x48E590: the placed widget over the base (x86 0x48F480, which also
// sets `previous_action` to 12), position 0.0, the defaults above and the
// text widget vtable. False, nothing written, for a null or short view.
bool title_widget_construct_48e590(driving::Bytes widget, std::uint32_t& previous_action);

// x86 0x48D570: the format record's defaults (empty text, font 9, mode 4,
// line limit 1,024, clip 0, 0, 480, 640, flag byte 1, colour 0xFF3F474A,
// scales and position 1.0, flags 1). A view under 1,080 bytes raises the
// view's range error.
void frontend_text_format_construct_48d570(driving::Bytes format);

// The argument words of a formatting call: the first 16 are used, a
// missing one reads as 0.
struct FrontendFormatValues {
    const std::uint32_t* words = nullptr;
    std::size_t count = 0;
};

// x86 0x48EE80: formats the guest format text at `format` with `values`
// through the bounded guest formatter into the widget's text and stores
// its length. A result of 1,024 bytes or more is cut to its first 1,023
// and terminated, as the game's bounded formatter leaves it (a long remote
// name or message shows its start, never the widget's old text). An
// unknown conversion raises the formatter's error, with nothing stored.
bool frontend_text_print_48ee80(const PcRaceMemory& memory, driving::Bytes widget, std::uint32_t format,
                                FrontendFormatValues values = {});

// x86 0x48F280 (widget, format, font, colour, values): prints as 0x48EE80
// does, then stores the font (+0x450) and the colour (+0x474).
bool frontend_text_set_48f280(const PcRaceMemory& memory, driving::Bytes widget, std::uint32_t format,
                              std::uint32_t font, std::uint32_t colour, FrontendFormatValues values = {});

// The same for native callers with a plain text (the game's print with the
// plain-string format): copied as it stands, up to its first 0 byte, and a
// text of 1,024 bytes or more cut to its first 1,023. Always true.
bool frontend_text_set_48f280(driving::Bytes widget, std::string_view text, std::uint32_t font,
                              std::uint32_t colour);

// The shape a text format record gives a widget (x86 0x48F2D0 after its
// print): line limit and box (+0x408 to +0x418 to +0x45C to +0x46C), the
// wrap flag set when that box is valid (never cleared), font, colour, mode,
// vertical then horizontal scale, flag byte, position and text flags. Views
// under a widget's or a record's size raise their range errors.
void frontend_text_apply_format(driving::Bytes widget, driving::Bytes format);

// x86 0x48F2D0 (widget, format record at guest `record`): prints the
// record's own text as a format without values (0x48EE80), then applies
// the record's shape. False, nothing stored, when the record's bytes are
// not mapped; the formatter's error as for 0x48EE80.
bool frontend_text_style_48f2d0(const PcRaceMemory& memory, driving::Bytes widget, std::uint32_t record);

// The box record of x86 0x48F1B0, twelve words by value: format address,
// line limit, box left, top, right, bottom, flag (low byte), font, mode,
// colour, horizontal and vertical scale (f32 bits).
struct FrontendTextBox {
    std::uint32_t words[12] = {};
};

// The box record's fields into the widget, after its print: line limit,
// box, the wrap flag when the box is valid (never cleared), font, colour,
// mode, both scales and the flag byte. A short view raises its range error.
void frontend_text_apply_box(driving::Bytes widget, const FrontendTextBox& box);

// x86 0x48F1B0 (widget, box record, values): prints the box record's format
// with `values` as 0x48EE80 does (cut at 1,023 characters), then applies
// the box record.
bool frontend_text_box_48f1b0(const PcRaceMemory& memory, driving::Bytes widget, const FrontendTextBox& box,
                              FrontendFormatValues values = {});

// x86 0x48EEC0: the widget's text up to its terminator. Raises
// std::out_of_range "unterminated text widget" when none lies in the first
// 1,024 bytes.
std::string_view frontend_text_value_48eec0(driving::Bytes widget);

// The setters the screens reach by x86 address, with their stack words:
// 0x48E530 (x, y as f32 bits) the position; 0x48EF30 (colour) +0x474;
// 0x48EF40 (mode) +0x454; 0x48EED0 (count) the most characters per line
// +0x45C; 0x48EEE0 (left, top, right, bottom) the clip rectangle, setting
// the wrap flag when left < right and top < bottom and never clearing it.
// False, nothing stored, for another routine or fewer words than it takes
// (further words are not read). A short view raises its range error.
bool frontend_text_setter(std::uint32_t routine, driving::Bytes widget, const std::uint32_t* words,
                          std::size_t count);

// x86 0x48EA50: lowers the line limit +0x45C to 128 when above, then
// rewrites the whole line table with `text` (up to its first 0 byte) split
// into lines of at most limit - 1 characters: at a line-break tag that
// follows fewer than 31 characters, else the rest when it is shorter than
// limit - 1, else at the last space within limit - 1 characters, else after
// limit - 1 characters. With a limit under 2 every line is empty. Text
// beyond the 16th line is dropped.
void frontend_text_split_48ea50(driving::Bytes widget, std::string_view text, FrontendTextLines& lines);

// x86 0x48EB60: rewrites the whole line table with the widget's text wrapped
// to its clip width (+0x468 - +0x460), measured in `font` at the style's
// scale: breaks at 0, newline, space and '-', lines of at most 127
// characters (the 128th character of a line is dropped), a word wider than
// the box cut where it stops fitting, the first +0x488 lines not stored, and
// nothing past the 16th line.
void frontend_text_wrap_48eb60(driving::Bytes widget, const FrontendFont& font, const FrontendTextStyle& style,
                               FrontendTextLines& lines);

// The widget's drawing style: its scales, colour, mode and text flags, as
// its draws select them (a scale of 0.0 leaves the font's 1.0).
FrontendTextStyle frontend_text_style(driving::Bytes widget);

// The two line drawing steps of the display, with the widget's font already
// chosen: 0x48F0B0 wraps (0x48EB60) and draws each non-empty line at
// (x, y + i x line height - offset), the offset being half the block's
// height with flag 0x1000, the whole of it with 0x2000 alone; 0x48F040
// splits (0x48EA50) and draws line i at (x, y + i x line height). x and y
// are the widget's position truncated toward zero. A line is drawn as a
// format without values: "%%" shows one "%". A character outside the font
// draws nothing and moves the pen by nothing; both answer true. The split
// draw given no font (none selected) splits all the same and answers true
// when no line is left to draw, false at the first line to draw.
bool frontend_text_draw_wrapped_48f0b0(driving::Bytes widget, const FrontendFont& font, std::uint32_t font_index,
                                       FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs);
bool frontend_text_draw_split_48f040(driving::Bytes widget, const FrontendFont* font, std::uint32_t font_index,
                                     FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs);

// x86 0x48F3C0: appends the widget's text as glyphs. Nothing while +0x4C is
// 0; with the wrap flag the wrapped lines; else, when 0 < length and (line
// limit 0 or length < line limit), the text as one line at the widget's
// position; else, when 1 < line limit < length, the split lines. False for
// a missing pack, a font that is not loaded or a position that is not
// finite; a character outside the font draws nothing and the rest is drawn.
bool frontend_text_display_48f3c0(driving::Bytes widget, const FrontendFontPack* fonts, FrontendTextLines& lines,
                                  std::vector<FrontendGlyph>& glyphs);

// x86 0x48E6D0 (widget, text, x, top, right, bottom, first): the text
// wrapped to right - x in the widget's font, scale, mode and colour with
// the text flags +0x480 | 0x100 (breaks at 0, newline and space, lines of
// at most 255 characters; a word wider than the window cut where it stops
// fitting), the lines drawn from y = top - first x line height on, one
// line height apart: a line with top <= y <= bottom - line height is drawn
// at (x, y) as a plain text, one below that counted, one above skipped.
// `below` is that count. `space` is the game's word space text (guest
// 0x62646C), measured once in that style for the spacing between words.
// A character that alone is wider than the window ends the walk (read
// again it would never fit). A character outside the font draws nothing;
// it answers true.
bool frontend_text_scroll_48e6d0(driving::Bytes widget, const FrontendFont& font, std::uint32_t font_index,
                                 std::string_view text, std::string_view space, std::int32_t x, std::int32_t top,
                                 std::int32_t right, std::int32_t bottom, std::int32_t first,
                                 std::vector<FrontendGlyph>& glyphs, std::uint32_t& below);

// x86 0x48EF90: the height of the widget's text in pixels: one line height
// for an unwrapped text shorter than its line limit; else the line height
// times one more than the index of the last non-empty line (at least one
// line), the lines wrapped again first when the wrap flag is set (the table
// is read as it stands otherwise). False when wrapping needs a font the
// pack does not hold.
bool frontend_text_height_48ef90(driving::Bytes widget, const FrontendFontPack* fonts, FrontendTextLines& lines,
                                 std::int32_t& height);

}  // namespace velora::platform
