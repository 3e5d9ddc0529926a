// The mode rankings board (board48: screens 48 and 57, the game's routines
// 0x4CC3C0 to 0x4CD140) and the ranking list board (board50: screens 50
// and 53, 0x4D9430 to 0x4DA3F0): the steps without a slot of their own that
// their tests reach. Their slots are declared in frontend_rankings.h.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_rankings_globals.h"

namespace velora::platform::rankings {

// Offsets in the mode rankings board's 163,740-byte object (vtable
// 0x5CA17C, kind 57).
namespace board48 {
inline constexpr std::size_t kSize = 163740;
inline constexpr std::uint32_t kVtable = 0x5CA17C;
inline constexpr std::uint32_t kKind = 57;
inline constexpr std::size_t kTop = 52;             // s32 first visible list entry
inline constexpr std::size_t kCarousel = 56;        // 280 bytes; its resource at +60
inline constexpr std::size_t kItem = 236;           // s32 current carousel item
inline constexpr std::size_t kTitle = 336;          // UI resource: filter title
inline constexpr std::size_t kLock = 496;           // UI resource: lock slot, reset every frame
inline constexpr std::size_t kMarker = 656;         // UI resource: carousel focus marker
inline constexpr std::size_t kFocus = 816;          // u8, 0 (the carousel) throughout
inline constexpr std::size_t kGuard = 818;          // u8, must stay 0
inline constexpr std::size_t kLeave = 819;          // u8 leave flag
inline constexpr std::size_t kHints = 820;          // u8 button-hint state
inline constexpr std::size_t kResult = 824;         // u32 leave result
inline constexpr std::size_t kList = 828;           // 159,396-byte ranking list
inline constexpr std::size_t kListGuard = 160224;   // u8, must stay 0
inline constexpr std::size_t kTextLow = 160228;     // text widget at (60, 342)
inline constexpr std::size_t kTextMid = 161392;     // text widget, constructed only
inline constexpr std::size_t kTextHigh = 162556;    // text widget at (60, 82)
inline constexpr std::size_t kStepCopy = 163720;    // f32 frame step at init
inline constexpr std::size_t kZero = 163724;        // u32
inline constexpr std::size_t kEntries = 163732;     // u32: 5 or 6 ranking entries
inline constexpr std::size_t kListKind = 163736;    // u32: 5 or 6
}  // namespace board48

// Offsets in the ranking list board's 162,568-byte object (vtable
// 0x5CD788, kind 53).
namespace board50 {
inline constexpr std::size_t kSize = 162568;
inline constexpr std::uint32_t kVtable = 0x5CD788;
inline constexpr std::uint32_t kKind = 53;
inline constexpr std::size_t kFocus = 52;           // u8: 0 carousel, 1 lower arrow, 2 to 6 rows, 7 upper arrow
inline constexpr std::size_t kCarousel = 56;        // course carousel; its resource at +60
inline constexpr std::size_t kItem = 236;           // s32 current course item
inline constexpr std::size_t kTitle = 336;          // UI resource: filter title
inline constexpr std::size_t kMarker = 496;         // UI resource: carousel focus marker
inline constexpr std::size_t kSetSprite = 656;      // UI resource: course-set sprite
inline constexpr std::size_t kZeroByte = 816;       // u8
inline constexpr std::size_t kGuard = 817;          // u8, must stay 0
inline constexpr std::size_t kLeave = 818;          // u8 leave flag
inline constexpr std::size_t kHints = 819;          // u8, never set
inline constexpr std::size_t kSet = 820;            // u8 course set, 0 or 1
inline constexpr std::size_t kResult = 824;         // u32 leave result
inline constexpr std::size_t kList = 828;           // 159,396-byte ranking list
inline constexpr std::size_t kTop = 160224;         // s32 top row
inline constexpr std::size_t kListGuard = 160228;   // u8, must stay 0
inline constexpr std::size_t kTextLow = 160232;     // text widget at (60, 342)
inline constexpr std::size_t kTextHigh = 161396;    // text widget at (60, 82)
inline constexpr std::size_t kStepCopy = 162560;    // f32 frame step at init
inline constexpr std::size_t kZero = 162564;        // u32
}  // namespace board50

// Members of the rankings globals block these boards use.
namespace globals {
inline constexpr std::size_t kGhosts = 15;      // u8 ghost-entries flag
inline constexpr std::size_t kLookupA = 20;     // s32 records-book lookup word
inline constexpr std::size_t kLookupB = 24;     // s32
inline constexpr std::size_t kBook = 46;        // u8 book mode
inline constexpr std::size_t kRefused = 47;     // u8 a mode the boards do not carry
inline constexpr std::size_t kModeItem = 49;    // u8 the modes menu's item
inline constexpr std::size_t kWide = 50;        // u8 set by the modes menu for its item 2
inline constexpr std::size_t kSel48 = 52;       // s32 board48's selected row
inline constexpr std::size_t kListOpen = 56;    // u8 board50 is open
inline constexpr std::size_t kSel50 = 60;       // s32 board50's selected row
}  // namespace globals

// The button hints of board48: {4, 661, 16, c, -1, -1, 8, 662} in mode
// 0x80 with the book mode set (c by the filter phase), else {4, 661, -1,
// -1, -1, -1, 8, 662}.
std::array<std::uint32_t, 8> labels48(driving::Bytes globals, std::uint32_t owner_word, std::uint8_t phase);

// The button hints of board50: {-1, -1, 16, c, -1, -1, 8, 662} in mode
// 0x80 with the book mode set (c as board48's, but filter 3 gives 677),
// else {-1, -1, -1, -1, -1, -1, 8, 662}.
std::array<std::uint32_t, 8> labels50(driving::Bytes globals, std::uint32_t owner_word, std::uint8_t phase);

// The course carousel table of board50 for the owner word, the book mode
// and the course set byte; entries null and count 0 for a mode without one
// (0, 0xA0, 0xC0, 0xE0).
FrontendCarouselTable table50(std::uint32_t owner_word, std::uint8_t book, std::uint8_t set);

// The native copy of board50's table at `guest`: the eight course tables
// (0x5CD490, 0x5CD530, 0x5CD5D0, 0x5CD658, 0x5CCC70, 0x5CCE78, 0x5CD080,
// 0x5CD288) and the filter titles 0x5CD6E0; empty for another address.
FrontendCarouselTable rankings50_table(std::uint32_t guest);

}  // namespace velora::platform::rankings
