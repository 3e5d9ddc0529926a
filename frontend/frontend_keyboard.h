// The game's name keyboard (1,804 bytes, guest vtable 0x5B0CA0): the
// on-screen keyboard on which the player types a name with the pad, a panel
// animation, a page of key images per character set and a key cursor, all
// UI resource records, over a name of at most 255 characters. Kept byte for
// byte in the game's layout and worked on through bounded byte views.
#pragma once

#include <cstdint>
#include <string_view>

#include "bridge/bytes.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

namespace name_keyboard {
inline constexpr std::uint32_t kSize = 1804;
inline constexpr std::uint32_t kVtable = 0x5B0CA0;
inline constexpr std::uint32_t kPlacedVtable = 0x5C1888;
inline constexpr std::uint32_t kX = 0x34, kY = 0x38, kZ = 0x3C, kW = 0x40;  // f32
inline constexpr std::uint32_t kInput = 0x44;        // u32: 1 while its owner lets it read input
inline constexpr std::uint32_t kPanel = 0x4C;        // UI resource
inline constexpr std::uint32_t kCharacterSet = 0xEC; // i32, 1 to 5
inline constexpr std::uint32_t kPages = 0xF0;        // 7 UI resources
inline constexpr std::uint32_t kPageCount = 7;
inline constexpr std::uint32_t kActivePages = 0x550; // i32
inline constexpr std::uint32_t kCursor = 0x554;      // UI resource
inline constexpr std::uint32_t kName = 0x5F4;
inline constexpr std::uint32_t kNameBytes = 257;
inline constexpr std::uint32_t kNameMax = 255;       // characters
inline constexpr std::uint32_t kLength = 0x6F6;      // i16
inline constexpr std::uint32_t kMinimum = 0x6F8;     // i16
inline constexpr std::uint32_t kCapacity = 0x6FA;    // i16
inline constexpr std::uint32_t kClosing = 0x6FC;     // u8
inline constexpr std::uint32_t kOutcome = 0x700;     // u8: 1 confirmed, 2 cancelled
inline constexpr std::uint32_t kOptions = 0x708;     // u32
// The panel's animation, played forward to open and backward to close.
inline constexpr std::uint32_t kPanelScene = 0x2C0110;
inline constexpr std::uint32_t kPanelLastFrame = 20;
inline constexpr std::uint32_t kPanelGroup = 12;
}  // namespace name_keyboard

// x86 0x468E40: the placed widget over the base (x86 0x48F480, which also
// sets `previous_action` to 12) at 0.0, the keyboard vtable, the widget
// words 24 and 18, the panel, seven key pages and cursor constructed, six
// of the pages active, the name, its length and limits, the closing flag,
// the outcome, the option bits and the input word cleared. False, nothing
// written, for a null view or one under 1,804 bytes.
bool keyboard_construct_468e40(driving::Bytes keyboard, std::uint32_t& previous_action);

// x86 0x468880 (slot 1): clears the name and the capacity, the closing flag
// and the outcome, selects character set 1 ("1234567890abcdefghijklmnopqrstuvwxyz ")
// and plays the panel's opening, frames 0 to 20 once, at the keyboard's
// position. The key pages' and cursor's animations are not known here and
// are reported as a missing service. False when the UI service refused a
// request (its address in `ui.error`). A short view raises its range error.
bool keyboard_init_468880(driving::Bytes keyboard, FrontendUiResources& ui);

// x86 0x468780: the capacity becomes b, at most 255, and the minimum the
// smaller of a and that (16-bit words); a character is then taken only while
// the name is shorter than capacity - 1.
void keyboard_limits_468780(driving::Bytes keyboard, std::int32_t a, std::int32_t b);

// True while the keyboard takes one more character: length < capacity - 1.
bool keyboard_takes_character(driving::Bytes keyboard);

// x86 0x4687C0: the keyboard's position, and the panel, key pages and
// cursor placed there.
void keyboard_position_4687c0(driving::Bytes keyboard, float x, float y);

// x86 0x468710: the starting name: `text` up to its first 0 byte, at most
// 255 characters, followed by zeros up to the 256th byte; its length.
void keyboard_name_468710(driving::Bytes keyboard, std::string_view text);

// x86 0x468770: the guest address of the name of the keyboard at guest
// address `keyboard`.
std::uint32_t keyboard_name_468770(std::uint32_t keyboard);

// The name as its readers see it: up to its first 0 byte, never past the
// buffer's 257 bytes.
std::string_view keyboard_name_value(driving::Bytes keyboard);

// x86 0x468870: stores `options` in the option bits.
void keyboard_options_468870(driving::Bytes keyboard, std::uint32_t options);

// x86 0x468F20: resets the cursor, the active key pages (never more than
// the seven the record holds) and the panel, clears the option bits and the
// input word. False when the UI service refused a request; otherwise true,
// the game's 1.
bool keyboard_suspend_468f20(driving::Bytes keyboard, FrontendUiResources& ui);

// x86 0x469030: confirm (`confirm` true) or cancel. A confirmation of a name
// shorter than the minimum is refused: false, nothing changed. Otherwise the
// outcome (1 confirmed, 2 cancelled) is stored and the close begins: the
// cursor, the active pages and the panel reset, the panel playing its
// opening backward once, frames 20 to 0, and the closing flag set. False
// as well when the UI service refused a request (its address in `ui.error`).
bool keyboard_finish_469030(driving::Bytes keyboard, FrontendUiResources& ui, bool confirm);

// x86 0x468C00 (the cursor move) and x86 0x469130 (the per-frame control):
// not ported. Each answers false with its own address in `ui.error`.
bool keyboard_move_468c00(driving::Bytes keyboard, FrontendUiResources& ui, std::uint32_t direction);
bool keyboard_tick_469130(driving::Bytes keyboard, FrontendUiResources& ui, std::uint32_t& result);

}  // namespace velora::platform
