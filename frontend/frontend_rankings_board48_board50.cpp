// The mode rankings board (board48) and the ranking list board (board50).
//
// Board48 (x86 0x4CC3C0 to 0x4CD140) shows the five or six ranking entries
// of the mode the modes menu chose; a two-item carousel picks the category
// kept in owner bit 0, the book mode offers its four records-book filters,
// and confirm leaves for screen 50. Its display is the rankings board's
// (0x4CC390). Board50 (x86 0x4D9430 to 0x4DA3F0) shows the ten entries of
// one course, chosen on a course carousel whose table follows the mode, the
// category and the course set, paged five at a time.
//
// Both keep the game's object byte for byte; every step that fails throws
// a rankings Fault with the game routine's address, and each slot's edge
// latches it (the latest replaces an earlier one).
#include "frontend/frontend_rankings_board48_board50.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "frontend/frontend_base.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "install/exe_image.h"
#include "runtime/object_states.h"

namespace velora::platform {

namespace rankings {

namespace {

using Entries13 = std::array<FrontendCarouselEntry, 13>;
using Entries11 = std::array<FrontendCarouselEntry, 11>;
using Entries43 = std::array<FrontendCarouselEntry, 43>;
namespace VLR_UNITY_ID {

// Board50's course tables and filter titles, copied from the installed
// image (zero until then).
Entries13 Rankings50_5cd490{};  // mode 0x20 (and 0x80 in book mode), category 0
Entries13 Rankings50_5cd530{};  // the same, other categories
Entries11 Rankings50_5cd5d0{};  // modes 0x40 and 0x60, category 0
Entries11 Rankings50_5cd658{};  // the same, other categories
Entries43 Rankings50_5ccc70{};  // mode 0x80, course set 0, category 0
Entries43 Rankings50_5cce78{};  // mode 0x80, course set 1, category 0
Entries43 Rankings50_5cd080{};  // mode 0x80, course set 0, other categories
Entries43 Rankings50_5cd288{};  // mode 0x80, course set 1, other categories
Entries11 Rankings50_5cd6e0{};  // filter titles: entry a is scene 0x4400DE, frame a + 2

const ExeCopy copy_5cd490(Rankings50_5cd490.data(), 0x5CD490, sizeof Rankings50_5cd490);
const ExeCopy copy_5cd530(Rankings50_5cd530.data(), 0x5CD530, sizeof Rankings50_5cd530);
const ExeCopy copy_5cd5d0(Rankings50_5cd5d0.data(), 0x5CD5D0, sizeof Rankings50_5cd5d0);
const ExeCopy copy_5cd658(Rankings50_5cd658.data(), 0x5CD658, sizeof Rankings50_5cd658);
const ExeCopy copy_5ccc70(Rankings50_5ccc70.data(), 0x5CCC70, sizeof Rankings50_5ccc70);
const ExeCopy copy_5cce78(Rankings50_5cce78.data(), 0x5CCE78, sizeof Rankings50_5cce78);
const ExeCopy copy_5cd080(Rankings50_5cd080.data(), 0x5CD080, sizeof Rankings50_5cd080);
const ExeCopy copy_5cd288(Rankings50_5cd288.data(), 0x5CD288, sizeof Rankings50_5cd288);
const ExeCopy copy_5cd6e0(Rankings50_5cd6e0.data(), 0x5CD6E0, sizeof Rankings50_5cd6e0);

template <std::size_t N>
FrontendCarouselTable table_of(const std::array<FrontendCarouselEntry, N>& entries, std::uint32_t guest) {
    return FrontendCarouselTable{entries.data(), guest, static_cast<std::uint32_t>(N)};
}

// The hint text of action 6 by filter phase (board48; board50 differs at
// filter 3).
std::uint32_t filter_text(driving::Bytes globals, std::uint8_t phase) {
    const bool book_one = get8(globals, globals::kBook) == 1;
    const bool list_open = get8(globals, globals::kListOpen) != 0;
    switch (phase) {
    case 0: return book_one ? (list_open ? 663u : 690u) : 678u;
    case 1: return 680;
    case 2: return 678;
    case 3: return 1151;
    case 4: return 681;
    case 5: return 682;
    case 6: return book_one && list_open ? 690u : 1151u;
    case 7: return 691;
    case 8: return 693;
    case 9: return 692;
    case 10: return get8(globals, globals::kRefused) != 0 ? 1151u : 690u;
    default: return 0xFFFFFFFF;
    }
}

constexpr std::uint32_t kNone = 0xFFFFFFFF;

bool book_filters(driving::Bytes globals, std::uint32_t owner_word) {
    return (owner_word & 0xE0) == 0x80 && get8(globals, globals::kBook) != 0;
}

}  // namespace VLR_UNITY_ID
}  // namespace

std::array<std::uint32_t, 8> labels48(driving::Bytes globals, std::uint32_t owner_word, std::uint8_t phase) {
    using namespace VLR_UNITY_ID;
    if (book_filters(globals, owner_word)) return {4, 661, 16, filter_text(globals, phase), kNone, kNone, 8, 662};
    return {4, 661, kNone, kNone, kNone, kNone, 8, 662};
}

std::array<std::uint32_t, 8> labels50(driving::Bytes globals, std::uint32_t owner_word, std::uint8_t phase) {
    using namespace VLR_UNITY_ID;
    if (book_filters(globals, owner_word)) {
        const std::uint32_t c = phase == 3 ? 677u : filter_text(globals, phase);
        return {kNone, kNone, 16, c, kNone, kNone, 8, 662};
    }
    return {kNone, kNone, kNone, kNone, kNone, kNone, 8, 662};
}

FrontendCarouselTable table50(std::uint32_t owner_word, std::uint8_t book, std::uint8_t set) {
    using namespace VLR_UNITY_ID;
    const bool first = (owner_word & 3) == 0;
    switch (owner_word & 0xE0) {
    case 0x20:
        return first ? table_of(Rankings50_5cd490, 0x5CD490) : table_of(Rankings50_5cd530, 0x5CD530);
    case 0x40:
    case 0x60:
        return first ? table_of(Rankings50_5cd5d0, 0x5CD5D0) : table_of(Rankings50_5cd658, 0x5CD658);
    case 0x80:
        if (book != 0)
            return first ? table_of(Rankings50_5cd490, 0x5CD490) : table_of(Rankings50_5cd530, 0x5CD530);
        if (set == 0)
            return first ? table_of(Rankings50_5ccc70, 0x5CCC70) : table_of(Rankings50_5cd080, 0x5CD080);
        return first ? table_of(Rankings50_5cce78, 0x5CCE78) : table_of(Rankings50_5cd288, 0x5CD288);
    default:
        return FrontendCarouselTable{};
    }
}

FrontendCarouselTable rankings50_table(std::uint32_t guest) {
    using namespace VLR_UNITY_ID;
    switch (guest) {
    case 0x5CD490: return table_of(Rankings50_5cd490, guest);
    case 0x5CD530: return table_of(Rankings50_5cd530, guest);
    case 0x5CD5D0: return table_of(Rankings50_5cd5d0, guest);
    case 0x5CD658: return table_of(Rankings50_5cd658, guest);
    case 0x5CCC70: return table_of(Rankings50_5ccc70, guest);
    case 0x5CCE78: return table_of(Rankings50_5cce78, guest);
    case 0x5CD080: return table_of(Rankings50_5cd080, guest);
    case 0x5CD288: return table_of(Rankings50_5cd288, guest);
    case 0x5CD6E0: return table_of(Rankings50_5cd6e0, guest);
    default: return FrontendCarouselTable{};
    }
}

}  // namespace rankings

namespace {

using driving::Bytes;
using u32 = std::uint32_t;
using i32 = std::int32_t;
namespace VLR_UNITY_ID {
namespace g = rankings::globals;
namespace rl = rankings::list;
using rankings::fault;
using rankings::get8;
using rankings::put8;

constexpr u32 kFloatOne = 0x3F800000;
constexpr u32 kNoSprite = 0xFFFFFFFF;
constexpr u32 kEmptyPair = 0xFFFFFFFF;  // a hint pair's -1

u32 fbits(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Board48's category carousel (0x5CA0A0): two items on scene 0x44002A.
constexpr std::array<FrontendCarouselEntry, 4> Carousel5ca0a0 = {{
    {0x44002A, 0, 10},
    {0x44002A, 10, 10},
    {0x44002A, 10, 40},
    {0x44002A, 40, 40},
}};
constexpr FrontendCarouselTable kCarousel48{Carousel5ca0a0.data(), 0x5CA0A0, 4};

// Board48's filter titles (0x5CA0E0): entry a is scene 0x4400DE, frame a + 2.
constexpr std::array<FrontendCarouselEntry, 11> Titles5ca0e0 = {{
    {0x4400DE, 2, 2}, {0x4400DE, 3, 3}, {0x4400DE, 4, 4}, {0x4400DE, 5, 5}, {0x4400DE, 6, 6}, {0x4400DE, 7, 7},
    {0x4400DE, 8, 8}, {0x4400DE, 9, 9}, {0x4400DE, 10, 10}, {0x4400DE, 11, 11}, {0x4400DE, 12, 12},
}};

// The title entry of filter phases 0, 1 and 2.
constexpr std::array<u32, 3> kPhaseTitle = {6, 2, 1};

// --- what both boards do alike -------------------------------------------

Bytes object_of(FrontendRankings& state) { return Bytes(state.buffer.data(), state.buffer.size()); }

u32& last_action(FrontendRankingServices& services) {
    if (services.last_action == nullptr) Bytes::null_view();
    return *services.last_action;
}

u32 mode_of(const FrontendRankingServices& services) { return rankings::owner_word_get(services.owner) & 0xE0; }

// The two text widgets at (60, 342) and (60, 82): initialised, given the
// boards' format (font 9, size 13, colour 0xFF3F474A) and the empty text.
void texts_init(Bytes object, std::size_t low, std::size_t high) {
    std::array<std::uint8_t, 1080> format{};
    const Bytes f(format.data(), format.size());
    frontend_text_format_construct_48d570(f);
    f.put32(1024, 9);
    f.put32(1028, 13);
    put8(f, 1052, 0);
    f.put32(1056, 0xFF3F474A);
    for (const std::size_t at : {low, high}) {
        const Bytes widget = object.sub(at, text_widget::kSize);
        frontend_text_init_48e640(widget);
        rankings::text_apply_format(widget, f);
        rankings::text_printf(widget, "", 0);
    }
    object.putf(low + 52, 60.0f);
    object.putf(low + 56, 342.0f);
    object.putf(high + 52, 60.0f);
    object.putf(high + 56, 82.0f);
}

// The carousel focus marker: shown (scene 0x4400CC frame 1) while the
// focus is on the carousel, reset otherwise, then ticked.
void focus_marker(FrontendRankingServices& services, Bytes marker, std::uint8_t focus) {
    const bool holds = marker.u32(ui_resource::kHandle) != kNoSprite;
    if (focus != 0 && holds) rankings::call(services, marker, ui_routine::kReset);
    if (focus == 0 && !holds)
        rankings::configure_commit(services, marker, {0x4400CC, 1, 1, 4, 0, 0, 0, kFloatOne, kFloatOne, kFloatOne, 0});
    rankings::call(services, marker, ui_routine::kTick);
}

// A filter title sprite from a table entry.
void filter_title(FrontendRankingServices& services, Bytes resource, const FrontendCarouselEntry& e) {
    rankings::call(services, resource, ui_routine::kReset);
    rankings::configure_commit(services, resource,
                               {e.scene, e.first, e.last, 15, 0, fbits(25.0f), fbits(-338.0f), kFloatOne, kFloatOne,
                                kFloatOne, 0});
}

bool any_highlight(Bytes list) {
    for (i32 i = 0; i < 10; ++i)
        if (rankings::flag_row(list, i).u32(rankings::row::kHighlight) != 0) return true;
    return false;
}

void highlight(Bytes list, std::int64_t row, u32 value) { rankings::flag_row(list, row).put32(rankings::row::kHighlight, value); }

void set_arrows(Bytes list, std::uint8_t state) { put8(list, rl::kArrows, state); }

std::int8_t low_byte(i32 v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v)); }

// The records-book lookup words follow the filter being left: 7 to (1, 0),
// 8 to (1, 1), 9 to (0, 1) and 10 back to (0, 0).
void step_lookup(Bytes globals, std::uint8_t phase) {
    static constexpr std::array<std::array<i32, 2>, 4> kNext = {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}};
    if (phase < 7 || phase > 10) return;
    globals.puti(g::kLookupA, kNext[phase - 7][0]);
    globals.puti(g::kLookupB, kNext[phase - 7][1]);
}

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
                  i32 kind) {
    const std::uint8_t phase = get8(b.list, rl::kPhase);
    std::uint8_t focus = get8(b.object, b.focus);
    const bool acts = phase == 0 || phase == 3 || (b.book_phases && phase >= 7 && mode_of(services) == 0x80);
    if (!acts || focus == 0) return;
    const i32 now = b.list.i32(rl::kKind);
    const auto scroll = [&] { rankings::list_scroll(b.list, top, top, false, services); };
    if (reload) {
        if (kind != 1) {
            if (kind == 6 && sel == 5) {
                if (now == 5) {
                    focus = 1;
                    sel = 4;
                } else if (now == 1) {
                    focus = 2;
                    sel = 4;
                }
            }
            highlight(b.list, std::int64_t{top} + sel, 1);
        } else if (now == 5 || now == 6) {
            if (focus == 1) {
                sel = now == 5 ? 4 : 5;
            } else if (focus == 7) {
                focus = now == 5 ? 5 : 6;
                sel = 0;
            }
            top = 0;
            highlight(b.list, std::int64_t{top} + sel, 1);
        } else if (now == 1) {
            if (focus == 1) {
                set_arrows(b.list, 1);
                scroll();
                sel = 5;
            } else if (focus == 7) {
                set_arrows(b.list, 2);
                scroll();
                sel = 0;
            } else {
                scroll();
                highlight(b.list, std::int64_t{top} + sel, 1);
            }
        } else {
            highlight(b.list, std::int64_t{top} + sel, 1);
        }
    } else if (kind != 1) {
        highlight(b.list, std::int64_t{top} + sel, 1);
    } else {
        if (focus == 1) {
            set_arrows(b.list, 1);
            sel = 5;
        } else if (focus == 7) {
            set_arrows(b.list, 2);
            sel = 0;
        }
        if (flag && now == 1) scroll();
        if (focus != 1 && focus != 7) highlight(b.list, std::int64_t{top} + sel, 1);
    }
    put8(b.object, b.focus, focus);
    b.object.puti(b.top, top);
    b.selected.puti(0, sel);
}

// --- board48 ---------------------------------------------------------------

namespace b48 = rankings::board48;

// The list view of board48 (object +828), laid out as the rankings board's.
Bytes list_of(Bytes object) { return object.sub(b48::kList, rl::kSize); }

RestoreView restore48(Bytes object, FrontendRankingServices& services) {
    return {object, list_of(object), services.globals.sub(g::kSel48, 4), b48::kFocus, b48::kTop, false};
}

void show_hints48(Bytes object, FrontendRankingServices& services) {
    rankings::labels(services, rankings::labels48(services.globals, rankings::owner_word_get(services.owner),
                                                  get8(list_of(object), rl::kPhase)));
}

// x86 0x4CC410: the five ranking entries, and a sixth in modes 0x20 and
// 0x80 (added with the table variant flag set).
void load_4cc410(Bytes object, FrontendRankingServices& services) {
    const Bytes globals = services.globals;
    const Bytes list = list_of(object);
    put8(globals, g::kVariant, 0);
    put8(globals, g::kGhosts, 0);
    put8(globals, g::kCourseSet, 0);
    for (i32 n = 0; n < 5; ++n) rankings::list_add_51e140(list, {1, n, 0, 0, 0, n, 0, n, 0, 0, 0, -1}, services);
    const u32 mode = mode_of(services);
    if (mode == 0x80 || mode == 0x20) {
        put8(globals, g::kVariant, 1);
        object.put32(b48::kEntries, 6);
        rankings::list_add_51e140(list, {1, 5, 0, 0, 0, 0, 0, 5, 0, 0, 0, -1}, services);
        put8(globals, g::kVariant, 0);
    } else {
        put8(globals, g::kVariant, 0);
        object.put32(b48::kEntries, 5);
    }
}

// x86 0x4CC5F0: the filter title sprite of entry a.
void title_4cc5f0(Bytes object, FrontendRankingServices& services, u32 a) {
    filter_title(services, object.sub(b48::kTitle, ui_resource::kSize), Titles5ca0e0.at(a));
}

// x86 0x4CC650: clears and refills the list with the current filter.
void reload_4cc650(Bytes object, FrontendRankingServices& services) {
    const Bytes list = list_of(object);
    put8(object, b48::kListGuard, 0);
    rankings::text_printf(object.sub(b48::kTextLow, text_widget::kSize), "", 0);
    object.puti(b48::kTop, 0);
    rankings::list_release_51c600(list, services);
    i32 kind;
    if (mode_of(services) == 0x20) {
        object.put32(b48::kListKind, 6);
        services.globals.puti(g::kSel48, 5);
        kind = 6;
    } else {
        kind = object.u32(b48::kListKind) == 5 ? 5 : 6;
    }
    rankings::frontend_rankings_list_reset_51c440(list, kind, false, services);
    load_4cc410(object, services);
    rankings::frontend_rankings_list_fill_51f280(list, static_cast<std::int8_t>(get8(list, rl::kPhase)),
                                                 low_byte(object.i32(b48::kTop)), false, services);
}

// x86 0x4CC740: the course board's restore rule with its first argument
// false; the focus of this board never leaves the carousel, so it returns
// at once in practice.
void restore_4cc740(Bytes object, FrontendRankingServices& services, bool reload, i32 top, i32 sel, i32 kind) {
    restore_rule(restore48(object, services), services, false, reload, top, sel, kind);
}

// Owner bits 0 to 1 from the carousel item: 1 for item 1, else 0.
void category_store(FrontendRankingServices& services, i32 item) {
    const u32 w = rankings::owner_word_get(services.owner);
    rankings::owner_word_set(services.owner, (w & ~3u) | (item == 1 ? 1u : 0u));
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_board48_construct_4ccfc0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    state.fault = 0;
    state.constructed = 0;
    return rankings::slot_edge(state, services, 0x4CCFC0, [&] {
        const Bytes object = object_of(state);
        if (!title_base_construct_48f480(object.data, object.size, last_action(services))) fault(0x48F480);
        object.put32(0, b48::kVtable);
        for (const std::size_t at : {std::size_t{60}, b48::kTitle, b48::kLock, b48::kMarker}) {
            const Bytes resource = object.sub(at, ui_resource::kSize);
            if (!title_ui_resource_construct_465160(resource.data, resource.size)) fault(ui_routine::kConstruct);
        }
        rankings::frontend_rankings_list_construct_51e080(list_of(object), services);
        for (const std::size_t at : {b48::kTextLow, b48::kTextMid, b48::kTextHigh})
            if (!title_widget_construct_48e590(object.sub(at, text_widget::kSize), last_action(services)))
                fault(0x48E590);
        object.put32(8, b48::kKind);
        put8(object, b48::kLeave, 0);
        put8(object, b48::kFocus, 0);
        const u32 mode = mode_of(services);
        const u32 kind = mode == 0xA0 || mode == 0x40 || mode == 0x60 ? 5 : 6;
        object.put32(b48::kListKind, kind);
        services.globals.puti(g::kSel48, static_cast<i32>(kind) - 1);
        object.put32(b48::kEntries, 5);
        put8(services.globals, g::kGhosts, 0);
        state.constructed = 1;
        return true;
    });
}

bool frontend_board48_init_4ccbc0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    return rankings::slot_edge(state, services, 0x4CCBC0, [&] {
        if (state.constructed == 0) fault(0x4CCBC0);
        const Bytes object = object_of(state);
        const Bytes globals = services.globals;
        const Bytes list = list_of(object);
        put8(object, b48::kGuard, 0);
        put8(object, b48::kHints, 0);
        globals.puti(g::kLookupA, 0);
        globals.puti(g::kLookupB, 0);
        object.put32(4, 83);
        put8(object, b48::kLeave, 0);
        put8(object, b48::kListGuard, 0);
        put8(globals, g::kCourseSet, 0);
        object.put32(b48::kZero, 0);
        object.putf(b48::kStepCopy, services.step);

        texts_init(object, b48::kTextLow, b48::kTextHigh);

        FrontendCarouselServices cs = rankings::board_carousel_services(services);
        const Bytes carousel = object.sub(b48::kCarousel, carousel::kSize);
        rankings::board_carousel_done(frontend_carousel_init_51b7b0(carousel, kCarousel48, 0, 4, cs), cs);
        const u32 word = rankings::owner_word_get(services.owner);
        if ((word & 2) == 0) rankings::board_carousel_done(frontend_carousel_select_51bdb0(carousel, static_cast<i32>(word & 1)), cs);

        rankings::frontend_rankings_list_reset_51c440(list, object.u32(b48::kListKind) == 5 ? 5 : 6, false, services);
        const bool book = (word & 0xE0) == 0x80 && get8(globals, g::kRefused) == 0 && get8(globals, g::kBook) != 0;
        put8(list, rl::kPhase, book ? 7 : 0);
        object.puti(b48::kTop, 0);
        if (get8(globals, g::kRefused) != 0) fault(0x4CCD6D);

        load_4cc410(object, services);
        rankings::frontend_rankings_list_fill_51f280(list, 0, 0, false, services);
        show_hints48(object, services);
        rankings::frontend_rankings_list_tick_51ec80(list, services);
        return true;
    });
}

bool frontend_board48_control_4cd140(FrontendRankings& state, FrontendRankingServices& services, u32& out) {
    using namespace VLR_UNITY_ID;
    out = 0;
    return rankings::slot_edge(state, services, 0x4CD140, [&] {
        if (state.constructed == 0) fault(0x4CD140);
        const Bytes object = object_of(state);
        const Bytes globals = services.globals;
        const Bytes owner = services.owner;
        const Bytes list = list_of(object);
        if (get8(globals, g::kRefused) != 0) fault(0x4CD15B);
        if (get8(object, b48::kGuard) != 0) fault(0x4CD222);

        // The hints follow the row highlight, issued only when it changes.
        const bool lit = any_highlight(list);
        const std::uint8_t shown = get8(object, b48::kHints);
        if (lit && shown == 0) {
            show_hints48(object, services);
            put8(object, b48::kHints, 1);
        } else if (!lit && shown == 1) {
            show_hints48(object, services);
            put8(object, b48::kHints, 0);
        }

        focus_marker(services, object.sub(b48::kMarker, ui_resource::kSize), get8(object, b48::kFocus));
        rankings::call(services, object.sub(b48::kLock, ui_resource::kSize), ui_routine::kReset);
        driving::object_store_depth_pair_442f20(owner, 0, 0);

        if (get8(object, b48::kLeave) != 0) {
            out = object.u32(b48::kResult);
            return true;
        }

        FrontendCarouselServices cs = rankings::board_carousel_services(services);
        const Bytes carousel = object.sub(b48::kCarousel, carousel::kSize);
        rankings::board_carousel_done(frontend_carousel_tick_51be30(carousel, kCarousel48, cs), cs);
        if (get8(object, b48::kListGuard) != 0) fault(0x4CD462);

        const std::uint8_t phase = get8(list, rl::kPhase);
        if ((rankings::owner_word_get(owner) & 0xE0) == 0x80 && get8(globals, g::kBook) != 0) {
            if (phase >= 7 && phase <= 10) title_4cc5f0(object, services, phase);
        } else if (phase <= 2) {
            title_4cc5f0(object, services, kPhaseTitle[phase]);
        } else {
            rankings::text_printf(object.sub(b48::kTextHigh, text_widget::kSize), "UNKNOWN FILTER", 14);
        }

        const i32 sel = globals.i32(g::kSel48);
        const i32 top = object.i32(b48::kTop);
        const i32 kind = list.i32(rl::kKind);
        const u32 action = rankings::board_input_action(object, services, 1);
        const i32 item = object.i32(b48::kItem);
        const u32 m = (rankings::owner_word_get(owner) >> 5) & 7;

        switch (action) {
        case kActionConfirm:
            if (m >= 1 && m <= 3) {
                object.put32(b48::kResult, 1);
                object.put32(4, 50);
                put8(object, b48::kLeave, 1);
                return true;  // leaves before the list tick
            }
            if (m == 4 || m == 5) {
                object.put32(b48::kResult, 1);
                object.put32(4, 50);
                rankings::owner_word_set(owner, rankings::owner_word_get(owner) | 0x800);
                put8(object, b48::kLeave, 1);
            }
            category_store(services, item);
            break;
        case kActionBack:
            rankings::owner_word_set(owner, rankings::owner_word_get(owner) & ~0x803u);
            highlight(list, std::int64_t{top} + sel, 0);
            object.put32(b48::kResult, 2);
            put8(object, b48::kLeave, 1);
            break;
        case kActionLeft:
        case kActionRight: {
            const bool right = action == kActionRight;
            if (item == (right ? 1 : 0)) break;
            object.puti(b48::kTop, 0);
            rankings::list_release_51c600(list, services);
            rankings::frontend_rankings_list_reset_51c440(list, object.u32(b48::kListKind) == 5 ? 5 : 6, false,
                                                          services);
            category_store(services, right ? 1 : 0);
            rankings::board_carousel_done(frontend_carousel_move(carousel, kCarousel48, right, cs), cs);
            reload_4cc650(object, services);
            restore_4cc740(object, services, true, top, sel, kind);
            break;
        }
        case 6:
        case 8:
            if ((rankings::owner_word_get(owner) & 0xE0) == 0x80 && get8(globals, g::kBook) == 1) {
                step_lookup(globals, phase);
                put8(list, rl::kPhase, phase > 9 ? 7 : static_cast<std::uint8_t>(phase + 1));
                reload_4cc650(object, services);
                restore_4cc740(object, services, false, top, sel, kind);
            } else {
                put8(list, rl::kPhase, 0);
                rankings::frontend_rankings_list_fill_51f280(list, 0, low_byte(top), false, services);
                restore_4cc740(object, services, false, top, sel, kind);
            }
            show_hints48(object, services);
            break;
        default:
            break;
        }
        rankings::frontend_rankings_list_tick_51ec80(list, services);
        return true;
    });
}

bool frontend_board48_suspend_4cc3c0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    frontend_rankings_clear_output(state);
    if (state.constructed == 0) return true;
    return rankings::slot_edge(state, services, 0x4CC3C0, [&] {
        const Bytes object = object_of(state);
        FrontendCarouselServices cs = rankings::board_carousel_services(services);
        rankings::board_carousel_done(frontend_carousel_release_51bc30(object.sub(b48::kCarousel, carousel::kSize), cs), cs);
        for (const std::size_t at : {b48::kLock, b48::kTitle, b48::kMarker, b48::kList + rl::kFrame})
            rankings::call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
        rankings::list_release_51c600(list_of(object), services);
        put8(object, b48::kLeave, 0);
        return true;
    });
}

bool frontend_board48_destroy_4ccaf0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    frontend_rankings_clear_output(state);
    if (state.constructed == 0) return true;
    return rankings::slot_edge(state, services, 0x4CCAF0, [&] {
        const Bytes object = object_of(state);
        rankings::release_list_records(list_of(object), services);
        for (const std::size_t at : {b48::kMarker, b48::kLock, b48::kTitle, std::size_t{60}})
            rankings::call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
        state.constructed = 0;
        return true;
    });
}

namespace {
namespace VLR_UNITY_ID {

// --- board50 ---------------------------------------------------------------

namespace b50 = rankings::board50;

Bytes list50(Bytes object) { return object.sub(b50::kList, rl::kSize); }

FrontendCarouselTable current_table50(Bytes object, const FrontendRankingServices& services) {
    return rankings::table50(rankings::owner_word_get(services.owner), get8(services.globals, g::kBook),
                             get8(object, b50::kSet));
}

RestoreView restore50(Bytes object, FrontendRankingServices& services) {
    return {object, list50(object), services.globals.sub(g::kSel50, 4), b50::kFocus, b50::kTop, true};
}

void show_hints50(Bytes object, FrontendRankingServices& services) {
    rankings::labels(services, rankings::labels50(services.globals, rankings::owner_word_get(services.owner),
                                                  get8(list50(object), rl::kPhase)));
}

// The hints with the pair (b, t) first, each later pair the button of one
// slot with the text of the next: {b, t, B0, T1, B1, T2, B2, T3}.
void labels_shifted(FrontendRankingServices& services, u32 b, u32 t) {
    const Bytes owner = services.owner;
    rankings::labels(services, {b, t, rankings::label_word(owner, 8, 0), rankings::label_word(owner, 24, 1),
                                rankings::label_word(owner, 8, 1), rankings::label_word(owner, 24, 2),
                                rankings::label_word(owner, 8, 2), rankings::label_word(owner, 24, 3)});
}

// x86 0x4D9750: rebuilds the course carousel from the current table,
// keeping the item when `keep`, else on item 0. Without a table it stays
// released.
void carousel_4d9750(Bytes object, FrontendRankingServices& services, bool keep) {
    const Bytes carousel = object.sub(b50::kCarousel, carousel::kSize);
    const i32 item = object.i32(b50::kItem);
    FrontendCarouselServices cs = rankings::board_carousel_services(services);
    rankings::board_carousel_done(frontend_carousel_release_51bc30(carousel, cs), cs);
    const FrontendCarouselTable table = current_table50(object, services);
    if (table.count == 0) return;
    rankings::board_carousel_done(frontend_carousel_init_51b7b0(carousel, table, 0, table.count - 1, cs), cs);
    rankings::board_carousel_done(frontend_carousel_select_51bdb0(carousel, keep ? item : 0), cs);
}

// x86 0x4D94A0: the ten entries of the current course. The course word c
// and the flags follow the mode and the item: in mode 0x80 item 5 is the
// variant table and the items above it the ghost tables; in mode 0xA0 the
// items above 4 are the ghost tables.
void load_4d94a0(Bytes object, FrontendRankingServices& services) {
    const Bytes globals = services.globals;
    const Bytes list = list50(object);
    put8(globals, g::kGhosts, 0);
    put8(globals, g::kCourseSet, 0);
    put8(globals, g::kVariant, 0);
    const u32 m = (rankings::owner_word_get(services.owner) >> 5) & 7;
    const i32 item = object.i32(b50::kItem);
    i32 c = item;
    bool per_entry_variant = false;
    if (m == 4 || m == 5) {
        put8(globals, g::kCourseSet, get8(object, b50::kSet) != 0 ? 1 : 0);
        const i32 ranked = m == 4 ? 5 : 4;  // the last item of the ranking tables
        if (m == 4 && item == 5) {
            c = 0;
            put8(globals, g::kVariant, 1);
        } else if (item > ranked) {
            put8(globals, g::kGhosts, 1);
            c = item - (m == 4 ? 6 : 5);
        }
    } else {
        per_entry_variant = true;
    }
    for (i32 i = 0; i < 10; ++i) {
        if (per_entry_variant) put8(globals, g::kVariant, item == 5 ? 1 : 0);
        const i32 k = get8(globals, g::kGhosts) != 0 ? 7 : 6;
        rankings::list_add_51e140(list, {k, i, 0, 0, 0, 0, 0, c, i, 0, 0, -1}, services);
    }
}

// x86 0x4D98B0: the filter title sprite of entry a.
void title_4d98b0(Bytes object, FrontendRankingServices& services, u32 a) {
    const FrontendCarouselTable titles = rankings::rankings50_table(0x5CD6E0);
    if (a >= titles.count) throw std::out_of_range("filter title");
    filter_title(services, object.sub(b50::kTitle, ui_resource::kSize), titles.entries[a]);
}

// x86 0x4D9910: the course board's restore rule on this board's focus, top
// row and selected row, acting also on the book filters of mode 0x80.
void restore_4d9910(Bytes object, FrontendRankingServices& services, bool flag, bool reload, i32 top, i32 sel,
                    i32 kind) {
    restore_rule(restore50(object, services), services, flag, reload, top, sel, kind);
}

// x86 0x4D9FC0: clears and refills the list; with `keep` false it switches
// the course set first (filter back to 0, carousel rebuilt on its item).
void reload_4d9fc0(Bytes object, FrontendRankingServices& services, bool keep) {
    const Bytes list = list50(object);
    put8(object, b50::kListGuard, 0);
    rankings::text_printf(object.sub(b50::kTextLow, text_widget::kSize), "", 0);
    object.puti(b50::kTop, 0);
    rankings::list_release_51c600(list, services);
    rankings::frontend_rankings_list_reset_51c440(list, 1, true, services);
    if (!keep) {
        put8(object, b50::kSet, get8(object, b50::kSet) != 0 ? 0 : 1);
        put8(list, rl::kPhase, 0);
        carousel_4d9750(object, services, true);
    }
    load_4d94a0(object, services);
    rankings::frontend_rankings_list_fill_51f280(list, static_cast<std::int8_t>(get8(list, rl::kPhase)),
                                                 low_byte(object.i32(b50::kTop)), false, services);
}

// Control's course move: the carousel one item over (it stays at its ends,
// silently) and the list cleared and reloaded for the course it shows.
void course_move(Bytes object, FrontendRankingServices& services, bool right, i32 top, i32 sel, i32 kind) {
    const Bytes list = list50(object);
    object.puti(b50::kTop, 0);
    rankings::list_release_51c600(list, services);
    rankings::frontend_rankings_list_reset_51c440(list, 1, false, services);
    FrontendCarouselServices cs = rankings::board_carousel_services(services);
    rankings::board_carousel_done(frontend_carousel_move(object.sub(b50::kCarousel, carousel::kSize), current_table50(object, services),
                                         right, cs),
                  cs);
    object.puti(b50::kTop, 0);
    rankings::list_release_51c600(list, services);
    rankings::frontend_rankings_list_reset_51c440(list, 1, true, services);
    load_4d94a0(object, services);
    rankings::frontend_rankings_list_fill_51f280(list, static_cast<std::int8_t>(get8(list, rl::kPhase)),
                                                 low_byte(object.i32(b50::kTop)), false, services);
    restore_4d9910(object, services, false, true, top, sel, kind);
}

void text_display(FrontendRankings& state, FrontendRankingServices& services, Bytes widget) {
    FrontendRankingsOutput& output = frontend_rankings_output(state);
    rankings::log(services, 0x48F3C0, widget.data);
    if (!frontend_text_display_48f3c0(widget, services.fonts, output.lines, output.glyphs)) fault(0x48F3C0);
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_board50_construct_4da2f0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    state.fault = 0;
    state.constructed = 0;
    return rankings::slot_edge(state, services, 0x4DA2F0, [&] {
        const Bytes object = object_of(state);
        if (!title_base_construct_48f480(object.data, object.size, last_action(services))) fault(0x48F480);
        object.put32(0, b50::kVtable);
        for (const std::size_t at : {std::size_t{60}, b50::kTitle, b50::kMarker, b50::kSetSprite}) {
            const Bytes resource = object.sub(at, ui_resource::kSize);
            if (!title_ui_resource_construct_465160(resource.data, resource.size)) fault(ui_routine::kConstruct);
        }
        rankings::frontend_rankings_list_construct_51e080(list50(object), services);
        for (const std::size_t at : {b50::kTextLow, b50::kTextHigh})
            if (!title_widget_construct_48e590(object.sub(at, text_widget::kSize), last_action(services)))
                fault(0x48E590);
        object.put32(8, b50::kKind);
        put8(services.globals, g::kGhosts, get8(services.globals, g::kWide) != 0 ? 1 : 0);
        put8(object, b50::kSet, 0);
        put8(object, b50::kLeave, 0);
        put8(object, b50::kFocus, 0);
        services.globals.puti(g::kSel50, 5);
        state.constructed = 1;
        return true;
    });
}

bool frontend_board50_init_4d9d70(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    return rankings::slot_edge(state, services, 0x4D9D70, [&] {
        if (state.constructed == 0) fault(0x4D9D70);
        const Bytes object = object_of(state);
        const Bytes globals = services.globals;
        const Bytes list = list50(object);
        put8(globals, g::kListOpen, 1);
        put8(object, b50::kHints, 0);
        put8(object, b50::kZeroByte, 0);
        put8(object, b50::kGuard, 0);
        globals.puti(g::kLookupA, 0);
        globals.puti(g::kLookupB, 0);
        object.put32(4, 83);
        put8(object, b50::kLeave, 0);
        put8(object, b50::kListGuard, 0);
        object.put32(b50::kZero, 0);
        object.putf(b50::kStepCopy, services.step);

        texts_init(object, b50::kTextLow, b50::kTextHigh);

        carousel_4d9750(object, services, false);
        object.puti(b50::kTop, 0);
        rankings::frontend_rankings_list_reset_51c440(list, 1, true, services);
        const bool book = mode_of(services) == 0x80 && get8(globals, g::kBook) != 0 &&
                          get8(globals, g::kRefused) == 0;
        put8(list, rl::kPhase, book ? 7 : 0);
        if (get8(globals, g::kRefused) != 0) fault(0x4D9ED6);

        put8(globals, g::kGhosts, 0);
        put8(globals, g::kCourseSet, 0);
        put8(globals, g::kVariant, 0);
        for (i32 i = 0; i < 10; ++i)
            rankings::list_add_51e140(list, {6, i, 0, 0, 0, 0, 0, 0, i, 0, 0, -1}, services);
        rankings::frontend_rankings_list_fill_51f280(list, 0, 0, false, services);
        show_hints50(object, services);
        rankings::frontend_rankings_list_tick_51ec80(list, services);
        return true;
    });
}

bool frontend_board50_control_4da3f0(FrontendRankings& state, FrontendRankingServices& services, u32& out) {
    using namespace VLR_UNITY_ID;
    out = 0;
    return rankings::slot_edge(state, services, 0x4DA3F0, [&] {
        if (state.constructed == 0) fault(0x4DA3F0);
        const Bytes object = object_of(state);
        const Bytes globals = services.globals;
        const Bytes owner = services.owner;
        const Bytes list = list50(object);
        if (get8(globals, g::kRefused) != 0) fault(0x4DA40D);
        if (get8(object, b50::kGuard) != 0) fault(0x4DA4C7);

        const std::uint8_t focus = get8(object, b50::kFocus);
        if (focus == 0 || any_highlight(list)) show_hints50(object, services);

        focus_marker(services, object.sub(b50::kMarker, ui_resource::kSize), focus);
        driving::object_store_depth_pair_442f20(owner, 0, 0);

        const u32 word = rankings::owner_word_get(owner);
        const bool book = get8(globals, g::kBook) != 0;
        if ((word & 0xE0) == 0x80 && !book) {
            const Bytes set_sprite = object.sub(b50::kSetSprite, ui_resource::kSize);
            if (set_sprite.u32(ui_resource::kHandle) == kNoSprite) {
                const u32 s = get8(object, b50::kSet) != 0 ? 1 : 0;
                rankings::configure_commit(services, set_sprite,
                                           {0x4400D9, s, s, 4, 0, 0, 0, kFloatOne, kFloatOne, kFloatOne, 0});
            }
            rankings::call(services, set_sprite, ui_routine::kTick);
        }

        if (get8(object, b50::kLeave) != 0) {
            out = object.u32(b50::kResult);
            return true;
        }

        FrontendCarouselServices cs = rankings::board_carousel_services(services);
        rankings::board_carousel_done(frontend_carousel_tick_51be30(object.sub(b50::kCarousel, carousel::kSize),
                                                    current_table50(object, services), cs),
                      cs);
        if (get8(object, b50::kListGuard) != 0) fault(0x4DA722);

        const std::uint8_t phase = get8(list, rl::kPhase);
        if ((word & 0xE0) == 0x80 && book) {
            if (phase >= 7 && phase <= 10) title_4d98b0(object, services, phase);
        } else if (phase <= 2) {
            title_4d98b0(object, services, kPhaseTitle[phase]);
        } else {
            rankings::text_printf(object.sub(b50::kTextHigh, text_widget::kSize), "UNKNOWN FILTER", 14);
        }

        i32 sel = globals.i32(g::kSel50);
        const i32 kind = list.i32(rl::kKind);
        i32 top = object.i32(b50::kTop);
        const u32 action = rankings::board_input_action(object, services, 1);
        const i32 item = object.i32(b50::kItem);

        switch (action) {
        case kActionConfirm:
            if (focus == 7) {
                if (top >= 5) {
                    rankings::list_scroll(list, top - 5, 5, true, services);
                    top -= 5;
                    object.puti(b50::kTop, top);
                }
                set_arrows(list, 2);
            } else if (focus == 1) {
                if (top <= 4) {
                    rankings::list_scroll(list, top + 5, 5, false, services);
                    top += 5;
                    object.puti(b50::kTop, top);
                }
                set_arrows(list, 1);
            }
            break;
        case kActionBack:
            put8(globals, g::kListOpen, 0);
            object.put32(b50::kResult, 2);
            put8(globals, g::kGhosts, 0);
            highlight(list, std::int64_t{top} + sel, 0);
            put8(object, b50::kLeave, 1);
            break;
        case kActionUp: {
            std::uint8_t next = focus;
            if (focus == 1) {
                next = 7;
                set_arrows(list, 2);
            } else if (focus == 0) {
                next = 1;
                set_arrows(list, 1);
                labels_shifted(services, 4, 661);
            } else if (focus >= 2 && focus <= 5) {
                set_arrows(list, 0);
                if (sel > 0) {
                    highlight(list, std::int64_t{top} + sel, 0);
                    --sel;
                    highlight(list, std::int64_t{top} + sel, 1);
                }
                highlight(list, std::int64_t{top} + sel, 1);
                next = static_cast<std::uint8_t>(focus + 1);
            } else if (focus == 6) {
                highlight(list, std::int64_t{top} + sel, 0);
                next = 7;
                set_arrows(list, 2);
            } else {
                break;
            }
            put8(object, b50::kFocus, next);
            globals.puti(g::kSel50, sel);
            rankings::board_sound(services, menu_sound::kMove);
            break;
        }
        case kActionDown: {
            std::uint8_t next = focus;
            if (focus == 2) {
                next = 1;
                highlight(list, std::int64_t{top} + sel, 0);
                set_arrows(list, 1);
            } else if (focus == 1) {
                next = 0;
                set_arrows(list, 0);
                labels_shifted(services, kEmptyPair, kEmptyPair);
            } else if (focus >= 3 && focus <= 6) {
                set_arrows(list, 0);
                if (sel <= 3) {
                    highlight(list, std::int64_t{top} + sel, 0);
                    ++sel;
                    highlight(list, std::int64_t{top} + sel, 1);
                }
                highlight(list, std::int64_t{top} + sel, 1);
                next = static_cast<std::uint8_t>(focus - 1);
            } else if (focus == 7) {
                next = 1;
                set_arrows(list, 1);
            } else {
                break;
            }
            put8(object, b50::kFocus, next);
            globals.puti(g::kSel50, sel);
            rankings::board_sound(services, menu_sound::kMove);
            break;
        }
        case kActionLeft:
            if (item != 0) course_move(object, services, false, top, sel, kind);
            break;
        case kActionRight:
            if (item != (get8(globals, g::kWide) != 0 ? 41 : 11)) course_move(object, services, true, top, sel, kind);
            break;
        case 6:
        case 8:
            if ((word & 0xE0) == 0x80 && get8(globals, g::kBook) == 1) {
                step_lookup(globals, phase);
                rankings::list_filter_51f460(list, low_byte(top), true, true, services);
                reload_4d9fc0(object, services, true);
                restore_4d9910(object, services, true, false, top, sel, kind);
                restore_4d9910(object, services, false, false, top, sel, kind);
            } else {
                put8(list, rl::kPhase, 0);
                rankings::frontend_rankings_list_fill_51f280(list, 0, low_byte(top), false, services);
                restore_4d9910(object, services, false, false, top, sel, kind);
            }
            show_hints50(object, services);
            break;
        case 11:
            if (((word & 0xE0) == 0x80 || (word & 0xE0) == 0xA0) && !book) {
                rankings::call(services, object.sub(b50::kSetSprite, ui_resource::kSize), ui_routine::kReset);
                reload_4d9fc0(object, services, false);
                restore_4d9910(object, services, true, false, top, sel, kind);
            }
            break;
        default:
            break;
        }
        rankings::frontend_rankings_list_tick_51ec80(list, services);
        return true;
    });
}

bool frontend_board50_display_4d9430(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    frontend_rankings_clear_output(state);
    return rankings::slot_edge(state, services, 0x4D9430, [&] {
        if (state.constructed == 0) fault(0x4D9430);
        const Bytes object = object_of(state);
        rankings::frontend_rankings_list_display_51edc0(list50(object), state, services);
        text_display(state, services, object.sub(b50::kTextLow, text_widget::kSize));
        text_display(state, services, object.sub(b50::kTextHigh, text_widget::kSize));
        return true;
    });
}

bool frontend_board50_suspend_4d9460(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    frontend_rankings_clear_output(state);
    if (state.constructed == 0) return true;
    return rankings::slot_edge(state, services, 0x4D9460, [&] {
        const Bytes object = object_of(state);
        FrontendCarouselServices cs = rankings::board_carousel_services(services);
        rankings::board_carousel_done(frontend_carousel_release_51bc30(object.sub(b50::kCarousel, carousel::kSize), cs), cs);
        for (const std::size_t at : {b50::kSetSprite, b50::kTitle, b50::kMarker})
            rankings::call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
        rankings::list_release_51c600(list50(object), services);
        put8(object, b50::kLeave, 0);
        return true;
    });
}

bool frontend_board50_destroy_4d9cb0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    frontend_rankings_clear_output(state);
    if (state.constructed == 0) return true;
    return rankings::slot_edge(state, services, 0x4D9CB0, [&] {
        const Bytes object = object_of(state);
        rankings::release_list_records(list50(object), services);
        for (const std::size_t at : {b50::kSetSprite, b50::kMarker, b50::kTitle, std::size_t{60}})
            rankings::call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
        state.constructed = 0;
        return true;
    });
}

}  // namespace velora::platform
