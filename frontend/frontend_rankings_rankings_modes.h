// The rankings board (class 36) and the rankings modes menu (class 51):
// their object layouts, carousel and title tables and the steps without a
// slot of their own, for the tests and for the mode rankings board, which
// shares the rankings board's layout and display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_rankings.h"

namespace velora::platform::rankings {

// The rankings board's object (163,740 bytes, guest vtable 0x5CA074).
namespace rb {
inline constexpr std::uint32_t kVtable = 0x5CA074;
inline constexpr std::uint32_t kKind = 36;
inline constexpr std::size_t kSize = 163740;
inline constexpr std::size_t kNext = 4;           // u32 next-screen word
inline constexpr std::size_t kTop = 52;           // s32 top row
inline constexpr std::size_t kCarousel = 56;      // 280 bytes
inline constexpr std::size_t kItem = 236;         // s32, the carousel's current item
inline constexpr std::size_t kTitle = 336;        // UI resource: filter title
inline constexpr std::size_t kLock = 496;         // UI resource: lock marker
inline constexpr std::size_t kMarker = 656;       // UI resource: carousel focus marker
inline constexpr std::size_t kHints = 816;        // u8 hint state
inline constexpr std::size_t kFocus = 817;        // u8
inline constexpr std::size_t kGuard819 = 819;     // u8, must stay 0
inline constexpr std::size_t kLeave = 820;        // u8 leave flag
inline constexpr std::size_t kResult = 824;       // u32 leave result
inline constexpr std::size_t kList = 828;         // 159,396-byte ranking list
inline constexpr std::size_t kListEnd = 160224;   // what the object must hold for its list
inline constexpr std::size_t kGuard160224 = 160224;  // u8, must stay 0
inline constexpr std::size_t kText = 160228;      // text widget at (60, 342)
inline constexpr std::size_t kTextSpare = 161392; // text widget, constructed only
inline constexpr std::size_t kFilterText = 162556;  // text widget at (60, 82)
inline constexpr std::size_t kStep = 163720;      // u32 the step at init
inline constexpr std::size_t kZero = 163724;      // u32
inline constexpr std::size_t kRows = 163732;      // s32 5 or 6 ranking rows
inline constexpr std::size_t kListKind = 163736;  // u8 5 or 6 (read as a word)
}  // namespace rb

// The modes menu's object (the first 162,240 bytes of the state's buffer,
// guest vtable 0x5CA2BC).
namespace mm {
inline constexpr std::uint32_t kVtable = 0x5CA2BC;
inline constexpr std::uint32_t kKind = 51;
inline constexpr std::size_t kUsed = 162240;
inline constexpr std::size_t kNext = 4;
inline constexpr std::size_t kCarousel = 52;
inline constexpr std::size_t kItem = 232;         // s32, the carousel's current item
inline constexpr std::size_t kResource = 332;     // UI resource
inline constexpr std::size_t kLeaving = 492;      // u8
inline constexpr std::size_t kResult = 496;       // u32 leave code: 1 chosen, 2 back
inline constexpr std::size_t kList = 500;         // 159,396-byte ranking list
inline constexpr std::size_t kCleared = 159896;   // u8
inline constexpr std::size_t kText = 159904;      // text widget at (60, 342)
inline constexpr std::size_t kText2 = 161068;     // text widget at (60, 82)
inline constexpr std::size_t kStep = 162232;      // f32 the step at init
inline constexpr std::size_t kCleared2 = 162236;  // u8
}  // namespace mm

// Native copies of the game's carousel tables: the rankings board's in
// ranking mode 1 (four items) and in the other modes (two items), the
// modes menu's five items and its three in book mode.
extern const FrontendCarouselTable Carousel5c9f98;
extern const FrontendCarouselTable Carousel5c9f58;
extern const FrontendCarouselTable Carousel5ca198;
extern const FrontendCarouselTable Carousel5ca250;

// Native copy of the rankings board's filter titles at 0x5CA008 (9 entries).
extern const std::array<FrontendCarouselEntry, 9> Titles5ca008;

// The rankings board's list (object +828); the object must hold 160,224
// bytes.
driving::Bytes list_of(driving::Bytes object);
// The modes menu's list (object +500).
driving::Bytes mlist(driving::Bytes object);

// x86 0x4CA740: adds the rankings board's rows for its mode and item.
void load_4ca740(driving::Bytes object, FrontendRankingServices& services);
// x86 0x4CA9B0: shows filter title entry `index`.
void title_4ca9b0(driving::Bytes object, std::uint32_t index, FrontendRankingServices& services);
// x86 0x4CAB60: board_restore with the rankings board's view.
void restore_4cab60(driving::Bytes object, FrontendRankingServices& services, bool restoring, std::int32_t top,
                    std::int32_t sel, std::int32_t kind);

}  // namespace velora::platform::rankings
