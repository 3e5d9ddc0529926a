// The carousel of the fixed-choice, network and rankings menus: a 280-byte
// game record that shows a row of items as one animated UI resource,
// driven from a table of 12-byte entries {scene, first frame, last frame}.
// Entry 2i + 1 holds item i, entry 2i moves from item i - 1 onto item i
// (played backwards when moving the other way), entry 0 leads up to item 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

// Offsets in a carousel.
namespace carousel {
inline constexpr std::size_t kTable = 0x00;     // guest address of the item table
inline constexpr std::size_t kResource = 0x04;  // 160-byte UI resource
inline constexpr std::size_t kFirst = 0xA4;     // first entry given to the init
inline constexpr std::size_t kInUse = 0xA8;     // entries in use given to the init
inline constexpr std::size_t kLast = 0xAC;      // highest item, signed
inline constexpr std::size_t kPrevious = 0xB0;  // signed
inline constexpr std::size_t kCurrent = 0xB4;   // signed
inline constexpr std::size_t kGroup = 0xB8;     // sprite group of every animation it starts
inline constexpr std::size_t kPosition = 0xBC;  // x, y, z
inline constexpr std::size_t kPositionTarget = 0xC8;
inline constexpr std::size_t kPositionSpeed = 0xD4;
inline constexpr std::size_t kScale = 0xE0;    // x, y, z
inline constexpr std::size_t kScaleTarget = 0xEC;
inline constexpr std::size_t kScaleSpeed = 0xF8;
inline constexpr std::size_t kPositionMoving = 0x104;
inline constexpr std::size_t kScaleMoving = 0x108;
inline constexpr std::size_t kPositionTime = 0x10C;  // the frame step at init
inline constexpr std::size_t kScaleTime = 0x110;
inline constexpr std::size_t kCleared = 0xB0;  // init clears from here to the end
inline constexpr std::size_t kSize = 280;
}  // namespace carousel

// The carousel routines by x86 address; each is also the fault word its
// refusals leave.
namespace carousel_routine {
inline constexpr std::uint32_t kInit = 0x51B7B0;
inline constexpr std::uint32_t kStepForward = 0x51BB10;
inline constexpr std::uint32_t kStepBack = 0x51BBA0;
inline constexpr std::uint32_t kRelease = 0x51BC30;
inline constexpr std::uint32_t kSelect = 0x51BDB0;
inline constexpr std::uint32_t kTick = 0x51BE30;
}  // namespace carousel_routine

struct FrontendCarouselEntry {
    std::uint32_t scene = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};
static_assert(sizeof(FrontendCarouselEntry) == 12);

// A carousel table as the operations take it: the native copy of the
// entries, the table's guest address (what the carousel records) and the
// entry count.
struct FrontendCarouselTable {
    const FrontendCarouselEntry* entries = nullptr;
    std::uint32_t guest = 0;
    std::uint32_t count = 0;
};

// The UI resource service the carousel plays through, the frame step its
// movements advance by, and its fault word: 0, or the x86 address of the
// first failure (a carousel routine, a refused UI request or the menu
// sound 0x4249F0).
struct FrontendCarouselServices {
    FrontendUiResources* ui = nullptr;
    float step = 0.0f;
    std::uint32_t fault = 0;
    // For the routines by address: the table at a guest address; false
    // when there is none.
    void* user = nullptr;
    bool (*table)(void* user, std::uint32_t guest, FrontendCarouselTable& out) = nullptr;
};

// x86 0x51B7B0. Refused (false, nothing written, fault 0x51B7B0) for a
// view under 280 bytes, a missing table or UI service, a first entry not
// below `in_use`, `in_use` beyond the table, or a step that is not finite.
// Otherwise resets the resource, stores the table's guest address, first,
// in use and the highest item (in_use - first - 1) / 2, clears +0xB0 to
// the end (previous and current item 0), sets the scales and scale
// targets x and y (and target z) to 1.0 and the two time words to the
// step.
bool frontend_carousel_init_51b7b0(driving::Bytes carousel, const FrontendCarouselTable& table, std::uint32_t first,
                                   std::uint32_t in_use, FrontendCarouselServices& services);

// x86 0x51BDB0: an item from 0 to the highest becomes current, the
// previous item the neighbour it is approached from (i - 1 from two or
// more below, i + 1 from two or more above, else the old current item);
// any other item is ignored. False only for a view under 280 bytes.
bool frontend_carousel_select_51bdb0(driving::Bytes carousel, std::int32_t item);

// 0x51BB10 (right) and 0x51BBA0 (left), the steps: nothing, true, at
// either end. Moving right from item c plays entry 2c + 2 forwards, left
// plays entry 2c backwards from its last frame (speed -1.0); both in play
// mode 3 with the carousel's group, position and scale, then menu sound 1.
// Fault 0x51BE30 (nothing changed) for an entry outside the table, the UI
// request's address for a refused one, 0x4249F0 for the sound.
bool frontend_carousel_move(driving::Bytes carousel, const FrontendCarouselTable& table, bool right,
                            FrontendCarouselServices& services);

// x86 0x51BE30: ticks the resource; when its animation has ended or it
// holds no sprite, loops the current item's hold entry 2c + 1 (mode 0,
// speed 1.0); then advances the carousel's position and scale moves by the
// step. Fault 0x51BE30 for a hold entry outside the table (or no table), a
// short view or a step that is not finite.
bool frontend_carousel_tick_51be30(driving::Bytes carousel, const FrontendCarouselTable& table,
                                   FrontendCarouselServices& services);

// x86 0x51BC30: resets the carousel's resource.
bool frontend_carousel_release_51bc30(driving::Bytes carousel, FrontendCarouselServices& services);

// The routines above by x86 address, for callers that hold only guest
// words: 0x51B7B0 (table address, first, in use; eax 1 or 0), 0x51BDB0
// (item), 0x51BC30 (eax 1), 0x51BE30, and the steps 0x51BB10 and 0x51BBA0
// (eax the current item when no step is made, else 1 for the sound). The
// table comes from the services' lookup by its guest address (the init's
// word, else the carousel's +0). False, with the fault word set, for
// another routine, missing words, a table the lookup does not know or a
// failure of the routine.
bool frontend_carousel_call(std::uint32_t routine, driving::Bytes carousel, const std::uint32_t* words,
                            std::size_t count, FrontendCarouselServices& services, std::uint32_t& result);

}  // namespace velora::platform
