// What the ghost rankings board and the course rankings board share: the
// game routines they stand on, their hints and filter titles, the carousel,
// base object, text widget and focus marker steps, and the row moves of
// their up and down actions. Defined in frontend_rankings_ghosts_courses.cpp;
// each board's file includes it.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_rankings_shared.h"

namespace velora::platform::rankings {

using driving::Bytes;
using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

namespace ghosts_courses_parts {

// Game routines these boards stand on.
constexpr u32 kBaseConstruct = 0x48F480;
constexpr u32 kWidgetConstruct = 0x48E590;
constexpr u32 kTextDisplay = 0x48F3C0;

// The filter phase 0, 1, 2 picks the title of this index.
constexpr std::array<u32, 3> kPhaseTitle = {6, 2, 1};
// Confirm and back, with their texts.
constexpr std::array<u32, 8> kHints = {4, 661, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 8, 662};

constexpr u32 f32(float v) {
    return std::bit_cast<u32>(v);
}

Bytes object_of(FrontendRankings& state);
u32 mode_of(const FrontendRankingServices& services);
const LicenseRecord& licence_of(const FrontendRankingServices& services);
bool holds_sprite(Bytes resource);
void carousel_init(Bytes carousel, const FrontendCarouselTable& table, u32 in_use,
                   FrontendRankingServices& services);
void carousel_select(Bytes carousel, i32 item);
void carousel_tick(Bytes carousel, const FrontendCarouselTable& table, FrontendRankingServices& services);
void carousel_move(Bytes carousel, const FrontendCarouselTable& table, bool right,
                   FrontendRankingServices& services);
void carousel_release(Bytes carousel, FrontendRankingServices& services);
void construct_base(Bytes object, u32 vtable, FrontendRankingServices& services);
void construct_resource(Bytes object, std::size_t offset, FrontendRankingServices& services);
void construct_widget(Bytes object, std::size_t offset, FrontendRankingServices& services);
void init_texts(Bytes object, std::size_t text, std::size_t filter_text);
void display_text(FrontendRankings& state, FrontendRankingServices& services, Bytes widget);
void focus_marker(Bytes object, std::size_t focus, std::size_t marker, FrontendRankingServices& services);
void prompt_pair(FrontendRankingServices& services);
void highlight(Bytes list, std::int64_t row, i32 value);

// The filter title, or "UNKNOWN FILTER" past the three known phases.
template <class Title>
void filter_title(Bytes list, Bytes filter_text, Title title) {
    const u8 phase = get8(list, list::kPhase);
    if (phase <= 2) {
        title(kPhaseTitle[phase]);
    } else {
        static constexpr char kUnknown[] = "UNKNOWN FILTER";
        text_printf(filter_text, kUnknown, sizeof kUnknown - 1);
    }
}

// The focus and row highlight moves of the two boards' up and down
// actions. The course board sounds on every move, before it moves (but
// after leaving the bottom row); the ghost board sounds only between the
// carousel and the page arrows, in its own order.
struct Rows {
    Bytes object;
    Bytes list;
    std::size_t focus;
    Bytes selected;
    i32 top;
    i32 sel;
    bool course;
};

void rows_up(const Rows& r, FrontendRankingServices& services);
void rows_down(const Rows& r, FrontendRankingServices& services);
void add(Bytes list, const EntryWords& entry_words, FrontendRankingServices& services);

}  // namespace ghosts_courses_parts
}  // namespace velora::platform::rankings
