// The game's frontend window (4,784 bytes, guest vtable 0x5C1838): the
// framed box of the menus with a title, a message and up to two button
// captions, which slides to its place. Kept byte for byte in the game's
// layout and worked on through bounded byte views; every routine needs a
// view of the whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "frontend/frontend_item_store.h"
#include "frontend/frontend_text_widget.h"

namespace velora::platform {

namespace frontend_window {
inline constexpr std::uint32_t kSize = 4784;
inline constexpr std::uint32_t kVtable = 0x5C1838;
inline constexpr std::uint32_t kKindWord = 0x08;   // 45
inline constexpr std::uint32_t kOpen = 0x34;       // u8
inline constexpr std::uint32_t kCleared = 0x35;    // u8, cleared by the reset
inline constexpr std::uint32_t kWidth = 0x36;      // i16
inline constexpr std::uint32_t kHeight = 0x38;     // i16, the button row included
inline constexpr std::uint32_t kMode = 0x3C;       // the text mode (layer) of the window
inline constexpr std::uint32_t kSkipInput = 0x40;  // u8: the first tick after opening reads no input
inline constexpr std::uint32_t kBack = 0x41;       // u8: back button (flag bit 1)
inline constexpr std::uint32_t kConfirm = 0x42;    // u8: confirm button (flag bits 0 and 2)
inline constexpr std::uint32_t kFrameBands = 0x43; // u8: the last byte of the opening
inline constexpr std::uint32_t kAnswer = 0x44;     // u8: 1 confirmed, 0 backed out
inline constexpr std::uint32_t kTitle = 0x48;
inline constexpr std::uint32_t kMessage = 0x4D4;
inline constexpr std::uint32_t kBackCaption = 0x960;
inline constexpr std::uint32_t kConfirmCaption = 0xDEC;
inline constexpr std::uint32_t kOpened = 0x1278;   // u32, 1 once opened
inline constexpr std::uint32_t kIconRow = 0x127C;  // u32, the confirm icon's row (5 or 9)
inline constexpr std::uint32_t kX = 0x1280, kY = 0x1284, kZ = 0x1288;                        // f32 position
inline constexpr std::uint32_t kTargetX = 0x128C, kTargetY = 0x1290, kTargetZ = 0x1294;      // f32 target
inline constexpr std::uint32_t kSpeedX = 0x1298, kSpeedY = 0x129C, kSpeedZ = 0x12A0;         // f32 velocity
inline constexpr std::uint32_t kMoving = 0x12A4;      // u8
inline constexpr std::uint32_t kQuietInput = 0x12A5;  // u8: the tick asks for input with -1
inline constexpr std::uint32_t kKeep = 0x12A6;        // u8: the fit's re-centre byte
inline constexpr std::uint32_t kExtra = 0x12A8;       // i32: extra height below the message
inline constexpr std::uint32_t kBottom = 0x12AC;      // i32: message bottom
}  // namespace frontend_window

// x86 0x48C490: the base (x86 0x48F480, which sets `previous_action` to
// 12), the window vtable, the four text widgets (title +0x48, message
// +0x4D4, captions +0x960 and +0xDEC), +0x12A5 cleared and 45 at +0x08.
// False, nothing written, for a null view or one under 4,784 bytes.
bool title_controller_construct_48c490(driving::Bytes window, std::uint32_t& previous_action);

// x86 0x48C5B0 (slot 1): closed, no size, no buttons, no answer, not moving,
// and the first tick to come reads no input. A short view raises its range
// error.
void title_controller_init_48c5b0(driving::Bytes window);

// x86 0x48D0C0: opens the window at (x, y), moving, with its target there;
// the width raised to at least 116, the height 32 more for any of flag bits
// 0 to 2; bit 1 gives a back button, bits 0 and 2 a confirm button (icon
// row 5 with bit 0, else 9). Title and message as plain texts, the captions
// texts 498 (back) and 497 (confirm) of the table, all in font 9, with
// `text_mode` in the window and its texts and `frame_bands` at +0x43; then
// the fit with 0, 0. A title or message of 1,024 bytes or more keeps its
// first 1,023, as every print does. False, with nothing written, for a
// short view, a coordinate that is not finite, a missing table or caption
// text, or no pack with font 9 loaded.
bool frontend_window_init_48d0c0(driving::Bytes window, const FrontendFontPack* fonts, const FrontendTextTable* texts,
                                 FrontendTextLines& lines, std::string_view title, std::string_view message,
                                 std::uint32_t flags, float x, float y, float width, float height,
                                 std::uint32_t text_mode, std::uint8_t frame_bands);

// x86 0x48CEF0: stores `keep` (+0x12A6) and `extra` (+0x12A8). Only with
// `keep` non-zero the height becomes extra + message height + 76, plus 30
// with a button, and the window and its target move by half the height
// lost (up by half the height gained), the texts placed again. Always
// +0x12AC = trunc(y + message height + 38.0). False, nothing written, for a
// short view; false when the message cannot be measured.
bool frontend_window_height_48cef0(driving::Bytes window, const FrontendFontPack* fonts, FrontendTextLines& lines,
                                   std::uint8_t keep, std::int32_t extra);

// x86 0x48CB00: sends the window towards (x, y): moving, with that target;
// over `time` (velocity = distance / time), or at once for time 0. False,
// nothing changed, for a short view or a value that is not finite.
bool title_controller_move_48cb00(driving::Bytes window, float x, float y, float time);

// x86 0x48CC00 (slot 2): while moving, one step of velocity x `step`; an
// axis has arrived when it passed or reached its target in its direction
// of travel (or does not move), and with both arrived the window stands on
// its target and stops. The texts are placed again in every case. False,
// nothing changed, for a short view or a step that is not finite.
bool title_controller_motion_48cc00(driving::Bytes window, float step);

// The answer to a routine that the window's tick asks for by x86 address:
// 0x48CC00 (motion, on `view`), 0x48F5F0 (the input action on the 52-byte
// base at `view` + `offset`, with `argument` as its feedback argument; the
// action in `answer`), 0x4249F0 (menu sound `argument`) and 0x47F110 (the
// per-frame update of the text widget `view`). False when the routine
// failed.
using FrontendWindowAnswer = bool (*)(void* user, std::uint32_t routine, driving::Bytes view, std::uint32_t offset,
                                      std::int32_t argument, std::uint32_t& answer);

struct FrontendWindowServices {
    void* user = nullptr;
    FrontendWindowAnswer answer = nullptr;
    std::uint32_t window_word = 0;  // the owner's word +536: 2 while it shows its button hints
};

// x86 0x48D420 (slot 2 of a screen's window): `result` 0, or 2 backed out
// (with a back button: +0x44 = 0 and menu sound 0), or 1 confirmed (with a
// confirm button: +0x44 = 1 and menu sound 64). A closed window answers at
// once; otherwise the motion, then (unless the skip byte is set, which is
// cleared instead) the input action with argument 1 when the window word is
// 2, there is no button and +0x12A5 is clear, else -1; without an answer
// the title and message are updated. False for a short view, a missing
// answer or any answer that failed.
bool title_controller_tick_48d420(driving::Bytes window, const FrontendWindowServices& services,
                                  std::uint32_t& result);

// x86 0x48C5F0 (slot 3): the frame as 10 to 13 list images (routine 0x42D300),
// the title and message, and for each button its caption and icon. True at
// once for a closed window; false for a short view or a text that cannot be
// drawn.
bool frontend_window_display_48c5f0(driving::Bytes window, const FrontendFontPack* fonts, FrontendTextLines& lines,
                                    std::vector<FrontendGlyph>& glyphs, std::vector<FrontendListImage>& images,
                                    std::vector<FrontendWindowIcon>& icons);

// x86 0x48C520: the window taken down, class words only: its own 0x5C1838,
// then for the texts at +0xDEC, +0x960, +0x4D4 and +0x48 the text widget's
// 0x5C18A0, 0x5C1888 and 0x5C18C8 in turn, last the base's 0x5C18C8 on the
// window. A short view raises its range error.
void frontend_window_destroy_48c520(driving::Bytes window);

// x86 0x48CED0 (flags): the same, and with bit 0 of `flags` the record at
// guest `address` freed with the game's free through `allocator`.
void frontend_window_delete_48ced0(driving::Bytes window, std::uint32_t address, std::uint32_t flags,
                                   const FrontendItemAllocator& allocator);

// x86 0x48CE20 (text, first line, narrow): the message widget's text flags
// set to 1, then the scrolling draw (0x48E6D0) of `text` in the message's
// font from x = trunc(x + the message inset), top = trunc(y + 38.0) to
// right = that x - (49 narrow, else 37) + width and bottom = top + height
// (less 32 with a button) - the fit's extra height - 80, from line `first`.
// `below` is the count of lines below the window. False for a short view,
// a font the pack does not hold or a text that cannot be drawn.
bool frontend_window_message_scroll_48ce20(driving::Bytes window, const FrontendFontPack* fonts,
                                           std::string_view text, std::string_view space, std::int32_t first,
                                           bool narrow, std::vector<FrontendGlyph>& glyphs, std::uint32_t& below);

// x86 0x48CA30 (slot 4): closes the window (+0x34, +0x41 and +0x42 = 0). A
// short view raises its range error.
void frontend_window_suspend_48ca30(driving::Bytes window);

// x86 0x48CA90: the width less 37.
std::int32_t frontend_window_message_width_48ca90(driving::Bytes window);
// x86 0x48CAD0: x plus the message's left inset (the game's f32 at
// 0x628074, copied from the installed image).
float frontend_window_message_x_48cad0(driving::Bytes window);
// x86 0x48CAE0: y plus the message's top offset, 38.0.
float frontend_window_message_y_48cae0(driving::Bytes window);

// x86 0x48CBC0: prints the guest format `format`, without values, into the
// confirm caption (+0xDEC) as x86 0x48EE80 does.
bool frontend_window_message_48cbc0(const PcRaceMemory& memory, driving::Bytes window, std::uint32_t format);

}  // namespace velora::platform
