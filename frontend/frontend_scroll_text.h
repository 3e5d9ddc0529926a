// The game's one-line scrolling label (140 bytes): a text drawn at a screen
// position on a layer in a colour, which scrolls sideways as a marquee when
// it is wider than its window. Kept byte for byte in the game's layout and
// worked on through bounded byte views.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_items.h"

namespace velora::platform {

namespace scroll_text {
inline constexpr std::uint32_t kSize = 140;
inline constexpr std::uint32_t kLayer = 0x00;
inline constexpr std::uint32_t kX = 0x04, kY = 0x08;  // i32
inline constexpr std::uint32_t kOffset = 0x0C;        // i32 scroll offset
inline constexpr std::uint32_t kTextWidth = 0x10;     // i32
inline constexpr std::uint32_t kWindow = 0x14;        // i32 window width
inline constexpr std::uint32_t kLength = 0x18;        // u32, of the whole text given
inline constexpr std::uint32_t kSpare = 0x1C;         // cleared by init only
inline constexpr std::uint32_t kRestart = 0x20;       // cleared by init and by the restarting setter
inline constexpr std::uint32_t kText = 0x24;          // 100 bytes
inline constexpr std::uint32_t kTextBytes = 100;
inline constexpr std::uint32_t kColour = 0x88;
inline constexpr std::uint32_t kInitLayer = 14;
inline constexpr std::uint32_t kDefaultWindow = 640;
}  // namespace scroll_text

// x86 0x4EDC80: every word from +0x00 to +0x84 zero, window 640, colour
// 0xFFFFFFFF. False, nothing written, for a null view or one under 140
// bytes.
bool frontend_scroll_text_construct_4edc80(driving::Bytes label);

// x86 0x4EDAF0: layer 14, the position, window width and colour, the scroll
// state zero, and `text` (up to its first 0 byte): its width in `font`, its
// whole length, and at most its first 99 characters with the rest of the
// 100 bytes zero. False, nothing written, for a short view or no font.
bool frontend_scroll_text_init_4edaf0(driving::Bytes label, const FrontendFont* font, std::string_view text,
                                      std::int32_t x, std::int32_t y, std::int32_t width, std::uint32_t colour);

// x86 0x4EDCF0: a new text as init stores it (at most 99 characters and a
// terminator), the scroll restarting at offset 0. False, nothing written,
// for a short view or no font.
bool frontend_scroll_text_set_4edcf0(driving::Bytes label, const FrontendFont* font, std::string_view text);

// x86 0x4EDD50: a new text stored as 0x4EDCF0 stores it (at most 99
// characters and a terminator, the length word counting the whole text),
// its scroll going on where it was. False, nothing written, for a short
// view or no font.
bool label_text_4edd50(driving::Bytes label, const FrontendFont* font, std::string_view text);

// x86 0x4EDCC0: the position at +4 and +8. A short view raises its range
// error.
void frontend_scroll_text_move_4edcc0(driving::Bytes label, std::int32_t x, std::int32_t y);

// x86 0x4F1CE0: stores `value` in the record's first word (a label's layer,
// a list's selected item) and answers it. A view under 4 bytes raises its
// range error.
std::uint32_t frontend_scroll_text_layer_4f1ce0(driving::Bytes record, std::uint32_t value);

// The label's text as its readers see it: up to its first 0 byte, and never
// past the end of its 100 bytes.
std::string_view frontend_scroll_text_value(driving::Bytes label);

// x86 0x4EDB90: appends the label's text as glyphs of `font` on its layer in
// its colour. A text no wider than the window is drawn once at (x, y).
// Otherwise the offset moves one pixel left (the game's 32-bit word,
// wrapping), and once it reaches minus the text width it moves on by the
// text width and the gap, the window width but at most 32; the text is
// then drawn at x + offset and again a gap after its end, both cut to the
// columns from x to x + window. A character outside the font makes no glyph
// and moves the pen by nothing. False, with no glyph appended, for a short
// view or no font.
bool frontend_scroll_text_draw_4edb90(driving::Bytes label, const FrontendFont* font,
                                      std::vector<FrontendGlyph>& glyphs);

}  // namespace velora::platform
