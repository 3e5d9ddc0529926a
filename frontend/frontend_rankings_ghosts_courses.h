// The ghost rankings board (screen kind 37) and the course rankings board
// (screen kind 38) of the rankings family: their objects' layouts, their
// tables and the steps their slots share, reachable here for the tests.
// The slots themselves are declared in frontend/frontend_rankings.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_rankings_globals.h"
#include "frontend/frontend_rankings_shared.h"

namespace velora::platform::rankings {

// The ghost board's game object (162,408 bytes).
namespace ghost {
inline constexpr std::size_t kSize = 162408;
inline constexpr std::uint32_t kVtable = 0x5CA3B0;
inline constexpr std::uint32_t kKind = 37;
inline constexpr std::size_t kFocus = 52;         // u8: 0 carousel, 1 lower arrow, 2 to 6 rows, 7 upper arrow
inline constexpr std::size_t kCarousel = 56;      // 280 bytes; its resource at +60
inline constexpr std::size_t kItem = 236;         // s32: the carousel's current item
inline constexpr std::size_t kTitle = 336;        // resource: filter title
inline constexpr std::size_t kMarker = 496;       // resource: carousel focus marker
inline constexpr std::size_t kHints = 657;        // u8: hint state
inline constexpr std::size_t kLeave = 658;        // u8: leave flag
inline constexpr std::size_t kMustBeZero = 659;   // u8
inline constexpr std::size_t kResult = 660;       // u32: 1 confirm, 2 back
inline constexpr std::size_t kList = 664;         // ranking list widget
inline constexpr std::size_t kTop = 160060;       // s32: first visible entry
inline constexpr std::size_t kMustBeZero2 = 160064;  // u8
inline constexpr std::size_t kText = 160068;      // text widget at (60, 342)
inline constexpr std::size_t kFilterText = 161232;  // text widget at (60, 82)
inline constexpr std::size_t kStepCopy = 162396;  // u32
inline constexpr std::size_t kZero = 162400;      // u32
inline constexpr std::size_t kEntries = 162404;   // u8: 5, or 6 with the sixth entry
inline constexpr std::size_t kLoadKind = 162405;  // u8: 5 or 6
}  // namespace ghost

// The course board's game object (162,728 bytes).
namespace course {
inline constexpr std::size_t kSize = 162728;
inline constexpr std::uint32_t kVtable = 0x5CA6CC;
inline constexpr std::uint32_t kKind = 38;
inline constexpr std::size_t kFocus = 52;
inline constexpr std::size_t kCarousel = 56;      // its resource at +60
inline constexpr std::size_t kItem = 236;         // s32: 0 to 5 (11 from a remembered course)
inline constexpr std::size_t kLock = 336;         // resource: lock sprite
inline constexpr std::size_t kTitle = 496;        // resource: filter title
inline constexpr std::size_t kMarker = 656;       // resource: carousel focus marker
inline constexpr std::size_t kSetSprite = 816;    // resource: course-set sprite
inline constexpr std::size_t kMustBeZero = 976;   // u8
inline constexpr std::size_t kHints = 978;        // u8
inline constexpr std::size_t kSet = 979;          // u8: 0 first set, 1 second
inline constexpr std::size_t kLeave = 980;        // u8
inline constexpr std::size_t kResult = 984;       // u32: 1 course chosen, 2 back
inline constexpr std::size_t kList = 988;
inline constexpr std::size_t kTop = 160384;       // s32
inline constexpr std::size_t kMustBeZero2 = 160388;  // u8
inline constexpr std::size_t kText = 160392;      // text widget at (60, 342)
inline constexpr std::size_t kFilterText = 161556;  // text widget at (60, 82)
inline constexpr std::size_t kStepCopy = 162720;  // u32
inline constexpr std::size_t kZero = 162724;      // u32
}  // namespace course

// Members of the rankings globals block these boards use.
namespace globals {
inline constexpr std::size_t kGhostEntries = 15;  // u8
inline constexpr std::size_t kGhostSelected = 36;   // s32
inline constexpr std::size_t kCourseSelected = 40;  // s32
inline constexpr std::size_t kRememberedSet = 44;   // u8
inline constexpr std::size_t kRefused45 = 45;     // u8
inline constexpr std::size_t kRefused47 = 47;     // u8
inline constexpr std::size_t kWith47 = 48;        // u8
}  // namespace globals

// The ghost board's next screens by carousel item, copied from the game
// image at 0x690E80: {38, 39}.
extern std::array<std::uint32_t, 2> NextKey690e80;

// The ghost board's carousels: 0x5CA2D8 for table choice 0, 0x5CA314 for
// the others.
extern const std::array<FrontendCarouselEntry, 5> Carousel5ca2d8;
extern const std::array<FrontendCarouselEntry, 5> Carousel5ca314;

// The course board's carousels, 300 bytes (25 entries) of the game image
// each: the first 13 entries are the table's own, the rest the bytes that
// follow it, which a remembered course of the second set can reach.
// 0x5CA3C8 and 0x5CA468: table choice 0, sets 0 and 1; 0x5CA508 and
// 0x5CA5A8: the other choices.
inline constexpr std::uint32_t kCourseCarouselEntries = 25;
extern std::array<FrontendCarouselEntry, 25> Carousel5ca3c8;
extern std::array<FrontendCarouselEntry, 25> Carousel5ca468;
extern std::array<FrontendCarouselEntry, 25> Carousel5ca508;
extern std::array<FrontendCarouselEntry, 25> Carousel5ca5a8;

// The course board's filter titles (0x5CA648).
extern const std::array<FrontendCarouselEntry, 9> Titles5ca648;

// --- ghost board steps -------------------------------------------------------

// The list view: object +664, 159,396 bytes.
driving::Bytes glist(FrontendRankings& state);
// x86 0x4CE480: the five (or, in modes 0x80 and 0x20, six) ranking entries.
void ghost_load_4ce480(FrontendRankings& state, FrontendRankingServices& services);
// The fifteen ghost entries.
void ghost_fifteen(FrontendRankings& state, FrontendRankingServices& services);
// x86 0x4CE540: the filter title sprite with frame a + 2.
void ghost_title_4ce540(FrontendRankings& state, FrontendRankingServices& services, std::uint32_t a);

// The leave step of confirm on the carousel: result 1, the next screen of
// `item` (NextKey690e80), owner bit 0x800 set for item 0 and cleared for
// item 1. Fault 0x4CF3B2 for any other item.
void ghost_leave(FrontendRankings& state, FrontendRankingServices& services, std::int32_t item);

// --- course board steps ------------------------------------------------------

// The list view: object +988, 159,396 bytes.
driving::Bytes clist(FrontendRankings& state);
// The carousel table of the owner word's table choice and the set byte;
// fault 0x4CFCE6 outside ranking mode 0x80.
FrontendCarouselTable course_table(FrontendRankings& state, const FrontendRankingServices& services);
// The licence unlock bit of the current item, -1 for an item never locked.
std::int32_t course_lock_bit(FrontendRankings& state, const FrontendRankingServices& services);
// x86 0x4CFC40: (re)builds the course carousel; `toggle` switches the set
// and remembers it, else the set and the item come from what was
// remembered.
void course_carousel_4cfc40(FrontendRankings& state, FrontendRankingServices& services, bool toggle);
// x86 0x4CFDB0: the filter title sprite from entry a of Titles5ca648.
void course_title_4cfdb0(FrontendRankings& state, FrontendRankingServices& services, std::uint32_t a);
// x86 0x4CFE10: focus, page arrows, highlight and selected row after a
// refill; `kind` is the list kind before it.
void course_restore_4cfe10(FrontendRankings& state, FrontendRankingServices& services, bool flag, bool reload,
                           std::int32_t top, std::int32_t sel, std::int32_t kind);
// The ten ranking entries of the current course.
void course_ten(FrontendRankings& state, FrontendRankingServices& services, bool flag);

}  // namespace velora::platform::rankings
