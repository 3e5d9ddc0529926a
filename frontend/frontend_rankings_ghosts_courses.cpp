// The ghost rankings board (kind 37, routines 0x4CE3B0 to 0x4CEF30) and the
// course rankings board (kind 38, routines 0x4CFB10 to 0x4D06D0). The ghost
// board switches its list between the ranking entries of the current mode
// and the fifteen ghost entries and leads on to the course board (or screen
// 39); the course board picks one of six courses of two sets, refuses the
// ones the licence has not unlocked, and leads on to the car select. Both
// keep the game's object byte for byte and hand their choices on through the
// owner word and the rankings globals.
#include "frontend/frontend_rankings_ghosts_courses.h"

#include <array>
#include <bit>
#include <cstring>

#include "frontend/frontend_base.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "install/exe_image.h"
#include "runtime/object_states.h"

namespace velora::platform {
namespace rankings {

using driving::Bytes;
using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

std::array<u32, 2> NextKey690e80{};
std::array<FrontendCarouselEntry, 25> Carousel5ca3c8{};
std::array<FrontendCarouselEntry, 25> Carousel5ca468{};
std::array<FrontendCarouselEntry, 25> Carousel5ca508{};
std::array<FrontendCarouselEntry, 25> Carousel5ca5a8{};

const std::array<FrontendCarouselEntry, 5> Carousel5ca2d8 = {{
    {0x44002B, 0, 10}, {0x44002B, 10, 10}, {0x44002B, 10, 40}, {0x44002B, 40, 40}, {0x44002B, 40, 10}}};
const std::array<FrontendCarouselEntry, 5> Carousel5ca314 = {{
    {0x440084, 0, 10}, {0x440084, 10, 10}, {0x440084, 10, 40}, {0x440084, 40, 40}, {0x440084, 40, 10}}};

const std::array<FrontendCarouselEntry, 9> Titles5ca648 = {{{0x4400DE, 2, 2},
                                                            {0x4400DE, 3, 3},
                                                            {0x4400DE, 4, 4},
                                                            {0x4400DE, 5, 5},
                                                            {0x4400DE, 6, 6},
                                                            {0x4400DE, 7, 7},
                                                            {0x4400DE, 8, 8},
                                                            {0x4400CC, 1, 1},
                                                            {0x4400D9, 1, 1}}};

namespace {
namespace VLR_UNITY_ID {

const ExeCopy copy_next_key(NextKey690e80.data(), 0x690E80, sizeof NextKey690e80);
const ExeCopy copy_courses_a0(Carousel5ca3c8.data(), 0x5CA3C8, sizeof Carousel5ca3c8);
const ExeCopy copy_courses_a1(Carousel5ca468.data(), 0x5CA468, sizeof Carousel5ca468);
const ExeCopy copy_courses_b0(Carousel5ca508.data(), 0x5CA508, sizeof Carousel5ca508);
const ExeCopy copy_courses_b1(Carousel5ca5a8.data(), 0x5CA5A8, sizeof Carousel5ca5a8);
static_assert(sizeof Carousel5ca3c8 == 300);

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

Bytes object_of(FrontendRankings& state) { return Bytes(state.buffer.data(), state.buffer.size()); }

u32 mode_of(const FrontendRankingServices& services) { return owner_word_get(services.owner) & 0xE0; }

// The active licence; a missing one is the null view's error.
const LicenseRecord& licence_of(const FrontendRankingServices& services) {
    if (services.licence == nullptr) Bytes::null_view();
    return *services.licence;
}

bool holds_sprite(Bytes resource) { return resource.i32(ui_resource::kHandle) != -1; }

void carousel_init(Bytes carousel, const FrontendCarouselTable& table, u32 in_use,
                   FrontendRankingServices& services) {
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_init_51b7b0(carousel, table, 0, in_use, cs), cs);
}
void carousel_select(Bytes carousel, i32 item) {
    if (!frontend_carousel_select_51bdb0(carousel, item)) fault(carousel_routine::kSelect);
}
void carousel_tick(Bytes carousel, const FrontendCarouselTable& table, FrontendRankingServices& services) {
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_tick_51be30(carousel, table, cs), cs);
}
void carousel_move(Bytes carousel, const FrontendCarouselTable& table, bool right,
                   FrontendRankingServices& services) {
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_move(carousel, table, right, cs), cs);
}
void carousel_release(Bytes carousel, FrontendRankingServices& services) {
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_release_51bc30(carousel, cs), cs);
}

// The game's base object over the whole view, with the board's vtable.
void construct_base(Bytes object, u32 vtable, FrontendRankingServices& services) {
    if (services.last_action == nullptr ||
        !title_base_construct_48f480(object.data, static_cast<std::size_t>(object.size), *services.last_action))
        fault(kBaseConstruct);
    object.put32(frontend_base::kVtable, vtable);
}
void construct_resource(Bytes object, std::size_t offset, FrontendRankingServices& services) {
    call(services, object.sub(offset, ui_resource::kSize), ui_routine::kConstruct);
}
void construct_widget(Bytes object, std::size_t offset, FrontendRankingServices& services) {
    if (services.last_action == nullptr ||
        !title_widget_construct_48e590(object.sub(offset, text_widget::kSize), *services.last_action))
        fault(kWidgetConstruct);
}

// Both boards' two text widgets: the shared format (font 9, size 13,
// colour 0xFF3F474A), empty texts, then their places.
void init_texts(Bytes object, std::size_t text, std::size_t filter_text) {
    std::array<u8, 1080> format{};
    const Bytes f(format.data(), format.size());
    frontend_text_format_construct_48d570(f);
    f.put32(1024, 9);
    f.put32(1028, 13);
    format[1052] = 0;
    f.put32(1056, 0xFF3F474A);
    for (const std::size_t at : {text, filter_text}) {
        const Bytes widget = object.sub(at, text_widget::kSize);
        frontend_text_init_48e640(widget);
        text_apply_format(widget, f);
        text_printf(widget, "", 0);
    }
    const Bytes a = object.sub(text, text_widget::kSize);
    a.putf(52, 60.0f);
    a.putf(56, 342.0f);
    const Bytes b = object.sub(filter_text, text_widget::kSize);
    b.putf(52, 60.0f);
    b.putf(56, 82.0f);
}

void display_text(FrontendRankings& state, FrontendRankingServices& services, Bytes widget) {
    log(services, kTextDisplay, widget.data);
    FrontendRankingsOutput& out = frontend_rankings_output(state);
    if (services.fonts == nullptr || !frontend_text_display_48f3c0(widget, services.fonts, out.lines, out.glyphs))
        fault(kTextDisplay);
}

// The focus marker under the carousel: shown while the focus is on it.
void focus_marker(Bytes object, std::size_t focus, std::size_t marker, FrontendRankingServices& services) {
    const Bytes resource = object.sub(marker, ui_resource::kSize);
    const bool on_carousel = get8(object, focus) == 0;
    if (!on_carousel && holds_sprite(resource)) call(services, resource, ui_routine::kReset);
    if (on_carousel && !holds_sprite(resource))
        configure_commit(services, resource, {0x4400CC, 1, 1, 4, 0, 0, 0, f32(1.0f), f32(1.0f), f32(1.0f), 0});
    call(services, resource, ui_routine::kTick);
}

// The owner operation 0x442F20 with the bytes 0 and 0.
void prompt_pair(FrontendRankingServices& services) {
    driving::object_store_depth_pair_442f20(services.owner, 0, 0);
}

void highlight(Bytes list, std::int64_t row, i32 value) { flag_row(list, row).puti(row::kHighlight, value); }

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

void rows_up(const Rows& r, FrontendRankingServices& services) {
    const u8 focus = get8(r.object, r.focus);
    if (focus >= 7) return;
    i32 sel = r.sel;
    if (r.course || focus == 1) board_sound(services, menu_sound::kMove);
    if (focus == 0) {
        put8(r.object, r.focus, 1);
        put8(r.list, list::kArrows, 1);
        if (!r.course) board_sound(services, menu_sound::kMove);
    } else if (focus == 1) {
        put8(r.object, r.focus, 7);
        put8(r.list, list::kArrows, 2);
    } else if (focus <= 5) {
        put8(r.list, list::kArrows, 0);
        if (sel > 0) {
            highlight(r.list, std::int64_t{r.top} + sel, 0);
            --sel;
            highlight(r.list, std::int64_t{r.top} + sel, 1);
        }
        highlight(r.list, std::int64_t{r.top} + sel, 1);
        put8(r.object, r.focus, static_cast<u8>(focus + 1));
    } else if (focus == 6) {
        highlight(r.list, std::int64_t{r.top} + sel, 0);
        put8(r.object, r.focus, 7);
        put8(r.list, list::kArrows, 2);
    }
    r.selected.puti(0, sel);
}

void rows_down(const Rows& r, FrontendRankingServices& services) {
    const u8 focus = get8(r.object, r.focus);
    if (focus == 0 || focus > 7) return;
    i32 sel = r.sel;
    if (focus == 7 || (r.course && focus != 2)) board_sound(services, menu_sound::kMove);
    if (focus == 2) {
        put8(r.object, r.focus, 1);
        put8(r.list, list::kArrows, 1);
        highlight(r.list, std::int64_t{r.top} + sel, 0);
        if (r.course) board_sound(services, menu_sound::kMove);
    } else if (focus == 1) {
        put8(r.object, r.focus, 0);
        put8(r.list, list::kArrows, 0);
        if (!r.course) board_sound(services, menu_sound::kMove);
    } else if (focus <= 6) {
        put8(r.list, list::kArrows, 0);
        if (sel <= 3) {
            highlight(r.list, std::int64_t{r.top} + sel, 0);
            ++sel;
            highlight(r.list, std::int64_t{r.top} + sel, 1);
        }
        highlight(r.list, std::int64_t{r.top} + sel, 1);
        put8(r.object, r.focus, static_cast<u8>(focus - 1));
    } else if (focus == 7) {
        put8(r.object, r.focus, 1);
        put8(r.list, list::kArrows, 1);
    }
    r.selected.puti(0, sel);
}

void add(Bytes list, const EntryWords& entry_words, FrontendRankingServices& services) {
    frontend_rankings_list_add_51e140(list, entry_words, services);
}

// ---------------------------------------------------------------------------
// Ghost board

Bytes gobject(FrontendRankings& state) { return object_of(state).sub(0, ghost::kSize); }

FrontendCarouselTable ghost_table(const FrontendRankingServices& services) {
    const bool first = (owner_word_get(services.owner) & 3) == 0;
    const auto& entries = first ? Carousel5ca2d8 : Carousel5ca314;
    return FrontendCarouselTable{entries.data(), first ? 0x5CA2D8u : 0x5CA314u, 5};
}

Board ghost_board(FrontendRankings& state, FrontendRankingServices& services) {
    return Board{gobject(state), glist(state), ghost::kFocus, ghost::kTop, ghost::kHints,
                 services.globals.sub(globals::kGhostSelected, 4)};
}

void ghost_reset(FrontendRankings& state, FrontendRankingServices& services, i32 kind) {
    frontend_rankings_list_reset_51c440(glist(state), kind, false, services);
}

void ghost_fill(FrontendRankings& state, FrontendRankingServices& services, i32 top) {
    const Bytes list = glist(state);
    frontend_rankings_list_fill_51f280(list, static_cast<std::int8_t>(get8(list, list::kPhase)),
                                       static_cast<std::int8_t>(top), false, services);
}

bool ghosts_construct(FrontendRankings& state, FrontendRankingServices& services) {
    state.buffer.assign(ghost::kSize, 0);
    const Bytes object = gobject(state);
    construct_base(object, ghost::kVtable, services);
    for (const std::size_t at : {std::size_t{60}, ghost::kTitle, ghost::kMarker})
        construct_resource(object, at, services);
    frontend_rankings_list_construct_51e080(glist(state), services);
    construct_widget(object, ghost::kText, services);
    construct_widget(object, ghost::kFilterText, services);
    put8(object, ghost::kLeave, 0);
    put8(object, ghost::kFocus, 0);
    object.put32(frontend_base::kKind, ghost::kKind);
    put8(object, ghost::kLoadKind, 6);
    put8(services.globals, globals::kGhostEntries, 0);
    services.globals.puti(globals::kGhostSelected, 5);
    state.constructed = 1;
    return true;
}

bool ghosts_init(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4CECE0);
    const Bytes object = gobject(state);
    const Bytes list = glist(state);
    const Bytes g = services.globals;
    put8(object, ghost::kHints, 0);
    object.put32(frontend_base::kTargetKind, 83);
    put8(object, ghost::kLeave, 0);
    put8(object, ghost::kMustBeZero, 0);
    put8(object, ghost::kMustBeZero2, 0);
    object.put32(ghost::kZero, 0);
    object.putf(ghost::kStepCopy, services.step);

    init_texts(object, ghost::kText, ghost::kFilterText);

    const u32 word = owner_word_get(services.owner);
    const bool remembered = (word & 0x800) != 0;
    const u32 mode = word & 0xE0;
    const Bytes carousel = object.sub(ghost::kCarousel, carousel::kSize);
    carousel_init(carousel, ghost_table(services), 4, services);
    carousel_select(carousel, remembered ? 0 : 1);

    object.puti(ghost::kTop, 0);
    if (mode == 0xA0) {
        ghost_reset(state, services, remembered ? 5 : 1);
        put8(object, ghost::kLoadKind, 5);
        g.puti(globals::kGhostSelected, 4);
    } else if (remembered) {
        ghost_reset(state, services, 6);
        put8(object, ghost::kLoadKind, 6);
        g.puti(globals::kGhostSelected, 5);
    } else {
        ghost_reset(state, services, 1);
        put8(object, ghost::kLoadKind, 5);
        g.puti(globals::kGhostSelected, 4);
    }
    if (get8(g, globals::kRefused47) != 0) fault(0x4CEE7F);

    put8(list, list::kPhase, 0);
    put8(g, globals::kVariant, 0);
    put8(g, globals::kCourseSet, 0);
    put8(g, globals::kGhostEntries, remembered ? 0 : 1);

    text_printf(object.sub(ghost::kText, text_widget::kSize), "", 0);
    put8(object, ghost::kMustBeZero2, 0);
    object.puti(ghost::kTop, 0);

    if (carousel.i32(carousel::kCurrent) != 0) {
        ghost_reset(state, services, get8(object, ghost::kLoadKind) == 6 ? 6 : 1);
        put8(g, globals::kGhostEntries, 1);
        ghost_fifteen(state, services);
    } else {
        ghost_reset(state, services, mode == 0x80 ? 6 : 5);
        put8(g, globals::kGhostEntries, 0);
        ghost_load_4ce480(state, services);
    }
    ghost_fill(state, services, object.i32(ghost::kTop));
    labels(services, kHints);
    frontend_rankings_list_tick_51ec80(list, services);
    return true;
}

bool ghosts_control(FrontendRankings& state, FrontendRankingServices& services, u32& out) {
    out = 0;
    if (state.constructed == 0) fault(0x4CEF30);
    const Bytes g = services.globals;
    if (get8(g, globals::kRefused47) != 0) fault(0x4CEF4D);
    const Bytes object = gobject(state);
    const Bytes list = glist(state);
    if (get8(object, ghost::kMustBeZero) != 0) fault(0x4CF001);

    const Board board = ghost_board(state, services);
    board_labels(board, services);
    if (get8(g, globals::kRefused45) != 0) fault(0x4CF09E);

    focus_marker(object, ghost::kFocus, ghost::kMarker, services);
    prompt_pair(services);
    if (get8(object, ghost::kLeave) != 0) {
        out = object.u32(ghost::kResult);
        return true;
    }

    const Bytes carousel = object.sub(ghost::kCarousel, carousel::kSize);
    const FrontendCarouselTable table = ghost_table(services);
    carousel_tick(carousel, table, services);
    if (get8(object, ghost::kMustBeZero2) != 0) fault(0x4CF17C);

    filter_title(list, object.sub(ghost::kFilterText, text_widget::kSize),
                 [&](u32 a) { ghost_title_4ce540(state, services, a); });

    const i32 sel = g.i32(globals::kGhostSelected);
    const i32 top = object.i32(ghost::kTop);
    const i32 kind = list.i32(list::kKind);
    const u32 action = board_input_action(object, services, 1);
    const i32 item = carousel.i32(carousel::kCurrent);
    const u32 mode = mode_of(services);
    const Rows rows{object, list, ghost::kFocus, g.sub(globals::kGhostSelected, 4), top, sel, false};

    switch (action) {
    case kActionConfirm: {
        const u8 focus = get8(object, ghost::kFocus);
        if (focus == 7) {
            if (item == 1 && top >= 5) {
                list_scroll(list, top - 5, 5, true, services);
                object.puti(ghost::kTop, top - 5);
            }
            put8(list, list::kArrows, 2);
        } else if (focus == 1) {
            if (item == 1 && top <= 9) {
                list_scroll(list, top + 5, 5, false, services);
                object.puti(ghost::kTop, top + 5);
            }
            put8(list, list::kArrows, 1);
        } else if (focus == 0) {
            ghost_leave(state, services, item);
        }
        break;
    }
    case kActionBack:
        object.put32(ghost::kResult, 2);
        owner_word_set(services.owner, owner_word_get(services.owner) | 0x800);
        put8(g, globals::kGhostEntries, 0);
        highlight(list, std::int64_t{top} + sel, 0);
        put8(object, ghost::kLeave, 1);
        break;
    case kActionUp:
        if (get8(object, ghost::kMustBeZero2) == 0 && item != 0) rows_up(rows, services);
        break;
    case kActionDown:
        if (item != 0) rows_down(rows, services);
        break;
    case kActionLeft:
        if (item != 0) {
            object.puti(ghost::kTop, 0);
            list_release_51c600(list, services);
            if (mode == 0xA0) {
                put8(object, ghost::kLoadKind, 5);
                ghost_reset(state, services, 5);
            } else {
                ghost_reset(state, services, 6);
                put8(object, ghost::kLoadKind, 6);
            }
            g.puti(globals::kGhostSelected, get8(object, ghost::kLoadKind) - 1);
            carousel_move(carousel, table, false, services);
            put8(g, globals::kGhostEntries, 0);
            ghost_load_4ce480(state, services);
            ghost_fill(state, services, 0);
            board_restore(board, services, true, top, sel, kind);
        }
        break;
    case kActionRight:
        if (item != 1) {
            object.puti(ghost::kTop, 0);
            list_release_51c600(list, services);
            put8(object, ghost::kLoadKind, 5);
            ghost_reset(state, services, 1);
            carousel_move(carousel, table, true, services);
            put8(g, globals::kGhostEntries, 1);
            ghost_fifteen(state, services);
            ghost_fill(state, services, 0);
            board_restore(board, services, true, top, sel, kind);
        }
        break;
    case 6:
    case 8:
        put8(list, list::kPhase, 0);
        frontend_rankings_list_fill_51f280(list, 0, static_cast<std::int8_t>(top), false, services);
        board_restore(board, services, false, top, sel, kind);
        labels(services, kHints);
        break;
    default:
        break;
    }
    frontend_rankings_list_tick_51ec80(list, services);
    return true;
}

bool ghosts_display(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4CE3B0);
    const Bytes object = gobject(state);
    frontend_rankings_list_display_51edc0(glist(state), state, services);
    display_text(state, services, object.sub(ghost::kText, text_widget::kSize));
    display_text(state, services, object.sub(ghost::kFilterText, text_widget::kSize));
    return true;
}

bool ghosts_suspend(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) return true;
    const Bytes object = gobject(state);
    carousel_release(object.sub(ghost::kCarousel, carousel::kSize), services);
    call(services, object.sub(ghost::kTitle, ui_resource::kSize), ui_routine::kReset);
    call(services, object.sub(ghost::kMarker, ui_resource::kSize), ui_routine::kReset);
    list_release_51c600(glist(state), services);
    put8(object, ghost::kLeave, 0);
    return true;
}

bool ghosts_destroy(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) return true;
    const Bytes object = gobject(state);
    release_list_records(glist(state), services);
    for (const std::size_t at : {ghost::kMarker, ghost::kTitle, std::size_t{60}})
        call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
    state.constructed = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Course board

Bytes cobject(FrontendRankings& state) { return object_of(state).sub(0, course::kSize); }

Board course_board(FrontendRankings& state, FrontendRankingServices& services) {
    return Board{cobject(state), clist(state), course::kFocus, course::kTop, course::kHints,
                 services.globals.sub(globals::kCourseSelected, 4)};
}

bool second_set(FrontendRankings& state) { return get8(cobject(state), course::kSet) != 0; }

// The course choice of control: remembers course X (and bit 0x800 with
// `flag`) and leaves for the car select.
void course_choose(FrontendRankings& state, FrontendRankingServices& services, u32 x, bool flag) {
    const Bytes object = cobject(state);
    u32 word = owner_word_get(services.owner);
    if (flag) word |= 0x800;
    word = (word & ~(0x3Fu << 12)) | ((x & 0x3F) << 12);
    owner_word_set(services.owner, word);
    object.put32(course::kResult, 1);
    object.put32(frontend_base::kTargetKind, 10);
    board_sound(services, menu_sound::kChoice);
    put8(object, course::kLeave, 1);
}

void course_fill(FrontendRankings& state, FrontendRankingServices& services, i32 top) {
    const Bytes list = clist(state);
    frontend_rankings_list_fill_51f280(list, static_cast<std::int8_t>(get8(list, list::kPhase)),
                                       static_cast<std::int8_t>(top), false, services);
}

bool courses_construct(FrontendRankings& state, FrontendRankingServices& services) {
    state.buffer.assign(course::kSize, 0);
    const Bytes object = cobject(state);
    construct_base(object, course::kVtable, services);
    for (const std::size_t at : {std::size_t{60}, course::kLock, course::kTitle, course::kMarker, course::kSetSprite})
        construct_resource(object, at, services);
    frontend_rankings_list_construct_51e080(clist(state), services);
    construct_widget(object, course::kText, services);
    construct_widget(object, course::kFilterText, services);
    object.put32(frontend_base::kKind, course::kKind);
    put8(object, course::kSet, 0);
    put8(object, course::kLeave, 0);
    state.constructed = 1;
    return true;
}

bool courses_init(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4D01A0);
    const Bytes object = cobject(state);
    const Bytes list = clist(state);
    const Bytes g = services.globals;
    put8(object, course::kFocus, 0);
    put8(object, course::kMustBeZero, 0);
    put8(object, course::kHints, 0);
    object.put32(frontend_base::kTargetKind, 83);
    put8(object, course::kLeave, 0);
    put8(object, course::kMustBeZero2, 0);
    put8(g, globals::kGhostEntries, 0);
    g.puti(globals::kCourseSelected, 5);
    object.put32(course::kZero, 0);
    object.putf(course::kStepCopy, services.step);

    init_texts(object, course::kText, course::kFilterText);

    course_carousel_4cfc40(state, services, false);
    object.puti(course::kTop, 0);
    frontend_rankings_list_reset_51c440(list, 1, false, services);
    put8(list, list::kPhase, 0);
    if (get8(g, globals::kRefused47) != 0 && get8(g, globals::kWith47) == 0) fault(0x4D02D3);
    course_ten(state, services, false);
    frontend_rankings_list_fill_51f280(list, 0, 0, false, services);
    labels(services, kHints);
    frontend_rankings_list_tick_51ec80(list, services);
    return true;
}

bool courses_control(FrontendRankings& state, FrontendRankingServices& services, u32& out) {
    out = 0;
    if (state.constructed == 0) fault(0x4D06D0);
    const Bytes g = services.globals;
    if (get8(g, globals::kRefused47) != 0) fault(0x4D06EB);
    const Bytes object = cobject(state);
    const Bytes list = clist(state);
    if (get8(object, course::kMustBeZero) != 0) fault(0x4D07B2);

    const Board board = course_board(state, services);
    board_labels(board, services);
    if (get8(g, globals::kRefused45) != 0) fault(0x4D0849);

    // The set sprite, drawn again after a set switch reset it.
    const Bytes set_sprite = object.sub(course::kSetSprite, ui_resource::kSize);
    if (!holds_sprite(set_sprite)) {
        const u32 s = second_set(state) ? 1 : 0;
        configure_commit(services, set_sprite, {0x4400D9, s, s, 4, 0, 0, 0, f32(1.0f), f32(1.0f), f32(1.0f), 0});
    }
    call(services, set_sprite, ui_routine::kTick);

    focus_marker(object, course::kFocus, course::kMarker, services);

    const Bytes lock = object.sub(course::kLock, ui_resource::kSize);
    call(services, lock, ui_routine::kReset);
    const i32 lock_bit = course_lock_bit(state, services);
    if (lock_bit >= 0 && unlocked_4474e0(licence_of(services), static_cast<u32>(lock_bit)) == 0)
        configure_commit(services, lock,
                         {0x440047, 5, 5, 4, 0, f32(-363.0f), f32(-206.0f), f32(1.0f), f32(1.0f), f32(1.0f), 0});

    prompt_pair(services);
    if (get8(object, course::kLeave) != 0) {
        out = object.u32(course::kResult);
        return true;
    }

    const Bytes carousel = object.sub(course::kCarousel, carousel::kSize);
    carousel_tick(carousel, course_table(state, services), services);
    if (get8(object, course::kMustBeZero2) != 0) fault(0x4D0B2E);

    filter_title(list, object.sub(course::kFilterText, text_widget::kSize),
                 [&](u32 a) { course_title_4cfdb0(state, services, a); });

    const i32 sel = g.i32(globals::kCourseSelected);
    const i32 top = object.i32(course::kTop);
    const i32 kind = list.i32(list::kKind);
    const i32 item = carousel.i32(carousel::kCurrent);
    const u32 action = board_input_action(object, services, 0);
    const Rows rows{object, list, course::kFocus, g.sub(globals::kCourseSelected, 4), top, sel, true};

    switch (action) {
    case kActionConfirm: {
        const u8 focus = get8(object, course::kFocus);
        if (focus == 7) {
            if (top >= 1) {
                list_scroll(list, top - 5, 5, true, services);
                object.puti(course::kTop, top - 5);
                board_sound(services, menu_sound::kChoice);
            }
            put8(list, list::kArrows, 2);
        } else if (focus == 1) {
            if (top <= 4) {
                list_scroll(list, top + 5, 5, false, services);
                object.puti(course::kTop, top + 5);
                board_sound(services, menu_sound::kChoice);
            }
            put8(list, list::kArrows, 1);
        } else if (focus == 0) {
            const bool set1 = second_set(state);
            const i32 bit = course_lock_bit(state, services);
            const bool locked = bit >= 0 && unlocked_4474e0(licence_of(services), static_cast<u32>(bit)) == 0;
            if (item == 5 || (set1 && item >= 0 && item <= 4)) {
                if (locked) {
                    board_sound(services, menu_sound::kRefused);
                } else {
                    course_choose(state, services, item == 5 ? (set1 ? 11u : 5u) : static_cast<u32>(item + 6), true);
                }
            } else {
                course_choose(state, services, static_cast<u32>(item), true);
            }
        }
        break;
    }
    case kActionBack:
        put8(g, globals::kRememberedSet, 0);
        owner_word_set(services.owner, owner_word_get(services.owner) & ~(0x3Fu << 12));
        object.put32(course::kResult, 2);
        highlight(list, std::int64_t{top} + sel, 0);
        put8(object, course::kLeave, 1);
        break;
    case kActionUp:
        if (get8(object, course::kMustBeZero2) == 0) rows_up(rows, services);
        break;
    case kActionDown:
        rows_down(rows, services);
        break;
    case kActionLeft:
    case kActionRight: {
        const bool right = action == kActionRight;
        if (right ? item == 5 : item == 0) break;
        object.puti(course::kTop, 0);
        list_release_51c600(list, services);
        frontend_rankings_list_reset_51c440(list, 1, false, services);
        carousel_move(carousel, course_table(state, services), right, services);
        course_ten(state, services, true);
        course_fill(state, services, 0);
        course_restore_4cfe10(state, services, false, true, top, sel, kind);
        break;
    }
    case 6:
    case 8:
        put8(list, list::kPhase, 0);
        frontend_rankings_list_fill_51f280(list, 0, static_cast<std::int8_t>(top), false, services);
        course_restore_4cfe10(state, services, false, false, top, sel, kind);
        labels(services, kHints);
        break;
    case 11:
        course_carousel_4cfc40(state, services, true);
        text_printf(object.sub(course::kText, text_widget::kSize), "", 0);
        put8(object, course::kMustBeZero2, 0);
        object.puti(course::kTop, 0);
        list_release_51c600(list, services);
        frontend_rankings_list_reset_51c440(list, 1, false, services);
        put8(list, list::kPhase, 0);
        course_ten(state, services, false);
        course_fill(state, services, 0);
        course_restore_4cfe10(state, services, true, false, top, sel, kind);
        call(services, set_sprite, ui_routine::kReset);
        break;
    default:
        break;
    }
    frontend_rankings_list_tick_51ec80(list, services);
    return true;
}

bool courses_display(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4CFB10);
    const Bytes object = cobject(state);
    frontend_rankings_list_display_51edc0(clist(state), state, services);
    display_text(state, services, object.sub(course::kText, text_widget::kSize));
    display_text(state, services, object.sub(course::kFilterText, text_widget::kSize));
    return true;
}

bool courses_suspend(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) return true;
    const Bytes object = cobject(state);
    carousel_release(object.sub(course::kCarousel, carousel::kSize), services);
    for (const std::size_t at : {course::kLock, course::kTitle, course::kMarker, course::kSetSprite})
        call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
    list_release_51c600(clist(state), services);
    put8(object, course::kLeave, 0);
    return true;
}

bool courses_destroy(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) return true;
    const Bytes object = cobject(state);
    release_list_records(clist(state), services);
    for (const std::size_t at :
         {course::kSetSprite, course::kMarker, course::kTitle, course::kLock, std::size_t{60}})
        call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
    state.constructed = 0;
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// ---------------------------------------------------------------------------
// Ghost board steps

Bytes glist(FrontendRankings& state) {
    using namespace VLR_UNITY_ID;
    return object_of(state).sub(ghost::kList, list::kSize);
}

void ghost_load_4ce480(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const Bytes object = gobject(state);
    const Bytes list = glist(state);
    const Bytes g = services.globals;
    put8(g, globals::kVariant, 0);
    for (i32 n = 0; n < 5; ++n) add(list, {1, n, 0, 0, 0, n, 0, n, 0, 0, 0, -1}, services);
    put8(object, ghost::kLoadKind, 5);
    const u32 mode = mode_of(services);
    if (mode == 0x80 || mode == 0x20) {
        put8(g, globals::kVariant, 1);
        put8(object, ghost::kEntries, 6);
        put8(object, ghost::kLoadKind, 6);
        add(list, {1, 5, 0, 0, 0, 0, 0, 5, 0, 0, 0, -1}, services);
        put8(g, globals::kVariant, 0);
    } else {
        put8(g, globals::kVariant, 0);
        put8(object, ghost::kEntries, 5);
    }
}

void ghost_fifteen(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const Bytes list = glist(state);
    for (i32 i = 0; i < 15; ++i) add(list, {2, i, 1, 4, 1, 2, 0, i, 0, 0, 0, -1}, services);
}

void ghost_title_4ce540(FrontendRankings& state, FrontendRankingServices& services, u32 a) {
    using namespace VLR_UNITY_ID;
    const Bytes resource = gobject(state).sub(ghost::kTitle, ui_resource::kSize);
    call(services, resource, ui_routine::kReset);
    configure_commit(services, resource,
                     {0x4400DE, a + 2, a + 2, 4, 0, f32(25.0f), f32(-338.0f), f32(1.0f), f32(1.0f), f32(1.0f), 0});
}

void ghost_leave(FrontendRankings& state, FrontendRankingServices& services, i32 item) {
    using namespace VLR_UNITY_ID;
    // The next-screen table holds two items; the carousel never offers more.
    if (item < 0 || item > 1) fault(0x4CF3B2);
    const Bytes object = gobject(state);
    object.put32(ghost::kResult, 1);
    object.put32(frontend_base::kTargetKind, NextKey690e80[static_cast<std::size_t>(item)]);
    const u32 word = owner_word_get(services.owner);
    owner_word_set(services.owner, item == 0 ? (word | 0x800) : (word & ~0x800u));
    put8(services.globals, globals::kVariant, 0);
    put8(object, ghost::kLeave, 1);
}

// ---------------------------------------------------------------------------
// Course board steps

Bytes clist(FrontendRankings& state) {
    using namespace VLR_UNITY_ID;
    return object_of(state).sub(course::kList, list::kSize);
}

FrontendCarouselTable course_table(FrontendRankings& state, const FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const u32 word = owner_word_get(services.owner);
    if ((word & 0xE0) != 0x80) fault(0x4CFCE6);
    const bool first = (word & 3) == 0;
    const bool set1 = second_set(state);
    const auto& entries = first ? (set1 ? Carousel5ca468 : Carousel5ca3c8) : (set1 ? Carousel5ca5a8 : Carousel5ca508);
    const u32 guest = first ? (set1 ? 0x5CA468u : 0x5CA3C8u) : (set1 ? 0x5CA5A8u : 0x5CA508u);
    return FrontendCarouselTable{entries.data(), guest, kCourseCarouselEntries};
}

i32 course_lock_bit(FrontendRankings& state, const FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const bool first = (owner_word_get(services.owner) & 3) == 0;
    const bool set1 = second_set(state);
    const i32 item = cobject(state).i32(course::kItem);
    if (item == 5) return first ? (set1 ? 206 : 204) : (set1 ? 205 : 203);
    if (set1 && item >= 0 && item <= 4) return 193 + 2 * item + (first ? 1 : 0);
    return -1;
}

void course_carousel_4cfc40(FrontendRankings& state, FrontendRankingServices& services, bool toggle) {
    using namespace VLR_UNITY_ID;
    const Bytes object = cobject(state);
    const Bytes g = services.globals;
    if (toggle) {
        const u8 set = get8(object, course::kSet) == 0 ? 1 : 0;
        put8(object, course::kSet, set);
        put8(g, globals::kRememberedSet, set);
    } else {
        put8(object, course::kSet, get8(g, globals::kRememberedSet));
    }
    const Bytes carousel = object.sub(course::kCarousel, carousel::kSize);
    i32 item = carousel.i32(carousel::kCurrent);
    carousel_release(carousel, services);
    carousel_init(carousel, course_table(state, services), kCourseCarouselEntries - 1, services);
    if (!toggle) {
        item = static_cast<i32>((owner_word_get(services.owner) >> 12) & 0x3F);
        if (get8(object, course::kSet) == 1) item -= 6;
    }
    if (item >= 0) carousel_select(carousel, item);
}

void course_title_4cfdb0(FrontendRankings& state, FrontendRankingServices& services, u32 a) {
    using namespace VLR_UNITY_ID;
    const Bytes resource = cobject(state).sub(course::kTitle, ui_resource::kSize);
    if (a >= Titles5ca648.size()) fault(0x4CFDB0);
    const FrontendCarouselEntry& e = Titles5ca648[a];
    call(services, resource, ui_routine::kReset);
    configure_commit(services, resource,
                     {e.scene, e.first, e.last, 15, 0, f32(25.0f), f32(-338.0f), f32(1.0f), f32(1.0f), f32(1.0f), 0});
}

void course_restore_4cfe10(FrontendRankings& state, FrontendRankingServices& services, bool flag, bool reload,
                           i32 top, i32 sel, i32 kind) {
    using namespace VLR_UNITY_ID;
    const Bytes object = cobject(state);
    const Bytes list = clist(state);
    const u8 phase = get8(list, list::kPhase);
    const u8 focus = get8(object, course::kFocus);
    if ((phase != 0 && phase != 3) || focus == 0) return;
    const i32 now = list.i32(list::kKind);
    if (reload) {
        if (kind != 1) {
            if (kind == 6 && sel == 5) {
                if (now == 5) {
                    put8(object, course::kFocus, 1);
                    sel = 4;
                } else if (now == 1) {
                    put8(object, course::kFocus, 2);
                    sel = 4;
                }
            }
            highlight(list, std::int64_t{top} + sel, 1);
        } else if (now == 5 || now == 6) {
            top = 0;
            if (focus == 1) {
                sel = now == 5 ? 4 : 5;
            } else if (focus == 7) {
                put8(object, course::kFocus, now == 5 ? 5 : 6);
                sel = 0;
            }
            highlight(list, std::int64_t{top} + sel, 1);
        } else if (now == 1) {
            if (focus == 1) {
                put8(list, list::kArrows, 1);
                list_scroll(list, top, top, false, services);
                sel = 5;
            } else if (focus == 7) {
                put8(list, list::kArrows, 2);
                list_scroll(list, top, top, false, services);
                sel = 0;
            } else {
                list_scroll(list, top, top, false, services);
                highlight(list, std::int64_t{top} + sel, 1);
            }
        } else {
            highlight(list, std::int64_t{top} + sel, 1);
        }
    } else if (kind != 1) {
        highlight(list, std::int64_t{top} + sel, 1);
    } else {
        if (focus == 1) {
            put8(list, list::kArrows, 1);
            sel = 5;
        } else if (focus == 7) {
            put8(list, list::kArrows, 2);
            sel = 0;
        }
        if (flag && now == 1) list_scroll(list, top, top, false, services);
        if (focus != 1 && focus != 7) highlight(list, std::int64_t{top} + sel, 1);
    }
    object.puti(course::kTop, top);
    services.globals.puti(globals::kCourseSelected, sel);
}

void course_ten(FrontendRankings& state, FrontendRankingServices& services, bool flag) {
    using namespace VLR_UNITY_ID;
    const Bytes object = cobject(state);
    const Bytes list = clist(state);
    const Bytes g = services.globals;
    const i32 item = object.i32(course::kItem);
    const u8 set = get8(object, course::kSet);
    put8(g, globals::kVariant, 0);
    put8(g, globals::kCourseSet, 0);
    if (item >= 0 && item <= 4) {
        if (set == 1) put8(g, globals::kCourseSet, 1);
    } else if (item == 5) {
        put8(g, globals::kVariant, 1);
        put8(g, globals::kCourseSet, set);
    }
    const i32 c = item >= 0 && item <= 4 ? item : 0;
    for (i32 i = 0; i < 10; ++i) {
        if (flag)
            add(list, {6, i, 1, 4, 1, 2, 0, c, i, 0, 0, -1}, services);
        else
            add(list, {6, i, 0, 0, 0, 0, 0, c, i, 0, 0, -1}, services);
    }
}

}  // namespace rankings

// ---------------------------------------------------------------------------
// The slots

using rankings::slot_edge;

bool frontend_ghosts_construct_4cebf0(FrontendRankings& state, FrontendRankingServices& services) {
    state.fault = 0;
    state.constructed = 0;
    return slot_edge(state, services, 0x4CEBF0,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_construct(state, services); });
}

bool frontend_ghosts_destroy_4ce830(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CE830,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_destroy(state, services); });
}

bool frontend_ghosts_init_4cece0(FrontendRankings& state, FrontendRankingServices& services) {
    return slot_edge(state, services, 0x4CECE0, [&] { return rankings::VLR_UNITY_ID::ghosts_init(state, services); });
}

bool frontend_ghosts_control_4cef30(FrontendRankings& state, FrontendRankingServices& services,
                                    std::uint32_t& result) {
    result = 0;
    return slot_edge(state, services, 0x4CEF30,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_control(state, services, result); });
}

bool frontend_ghosts_display_4ce3b0(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CE3B0,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_display(state, services); });
}

bool frontend_ghosts_suspend_4ce3e0(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CE3E0,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_suspend(state, services); });
}

bool frontend_courses_construct_4d05e0(FrontendRankings& state, FrontendRankingServices& services) {
    state.fault = 0;
    state.constructed = 0;
    return slot_edge(state, services, 0x4D05E0,
                     [&] { return rankings::VLR_UNITY_ID::courses_construct(state, services); });
}

bool frontend_courses_destroy_4d00d0(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4D00D0,
                     [&] { return rankings::VLR_UNITY_ID::courses_destroy(state, services); });
}

bool frontend_courses_init_4d01a0(FrontendRankings& state, FrontendRankingServices& services) {
    return slot_edge(state, services, 0x4D01A0, [&] { return rankings::VLR_UNITY_ID::courses_init(state, services); });
}

bool frontend_courses_control_4d06d0(FrontendRankings& state, FrontendRankingServices& services,
                                     std::uint32_t& result) {
    result = 0;
    return slot_edge(state, services, 0x4D06D0,
                     [&] { return rankings::VLR_UNITY_ID::courses_control(state, services, result); });
}

bool frontend_courses_display_4cfb10(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CFB10,
                     [&] { return rankings::VLR_UNITY_ID::courses_display(state, services); });
}

bool frontend_courses_suspend_4cfb40(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CFB40,
                     [&] { return rankings::VLR_UNITY_ID::courses_suspend(state, services); });
}

}  // namespace velora::platform
