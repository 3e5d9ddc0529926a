// What the mode rankings board (board48) and the ranking list board
// (board50) do alike: the names their steps are written with, the float
// and sprite words, the two text widgets, the focus marker and filter
// title sprites, the row highlights and page arrows, the records-book
// lookup step and the course board's restore rule. Defined in
// frontend_rankings_board48_board50.cpp; each board's file includes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_rankings_shared.h"

namespace velora::platform::board48_board50_parts {

using driving::Bytes;
using u32 = std::uint32_t;
using i32 = std::int32_t;
namespace g = rankings::globals;
namespace rl = rankings::list;
using rankings::fault;
using rankings::get8;
using rankings::put8;

constexpr u32 kFloatOne = 0x3F800000;
constexpr u32 kNoSprite = 0xFFFFFFFF;
constexpr u32 kEmptyPair = 0xFFFFFFFF;  // a hint pair's -1

u32 fbits(float f);

// The title entry of filter phases 0, 1 and 2.
constexpr std::array<u32, 3> kPhaseTitle = {6, 2, 1};

Bytes object_of(FrontendRankings& state);
u32& last_action(FrontendRankingServices& services);
u32 mode_of(const FrontendRankingServices& services);
void texts_init(Bytes object, std::size_t low, std::size_t high);
void focus_marker(FrontendRankingServices& services, Bytes marker, std::uint8_t focus);
void filter_title(FrontendRankingServices& services, Bytes resource, const FrontendCarouselEntry& e);
bool any_highlight(Bytes list);
void highlight(Bytes list, std::int64_t row, u32 value);
void set_arrows(Bytes list, std::uint8_t state);
std::int8_t low_byte(i32 v);
void step_lookup(Bytes globals, std::uint8_t phase);

// The restore rule of the course board (0x4CFE10), on a board's focus
// byte, top-row word and selected-row word. `kind` is the list kind before
// the change. It acts only with the filter phase 0 or 3 (board50 also with
// the book filters 7 and above in mode 0x80) and the focus off the
// carousel.
struct RestoreView {
    Bytes object;
    Bytes list;
    Bytes selected;     // the 4-byte selected-row word in the globals
    std::size_t focus;  // offset of the focus byte
    std::size_t top;    // offset of the top-row word
    bool book_phases;
};
void restore_rule(const RestoreView& b, FrontendRankingServices& services, bool flag, bool reload, i32 top, i32 sel,
                  i32 kind);

}  // namespace velora::platform::board48_board50_parts
