// The mode rankings board (board48, x86 0x4CC3C0 to 0x4CD140): the five or
// six ranking entries of the mode the modes menu chose, a two-item carousel
// that picks the category kept in owner bit 0, the book mode's four
// records-book filters, and confirm leaving for screen 50. Its display is
// the rankings board's (0x4CC390). It keeps the game's object byte for
// byte; every step that fails throws a rankings Fault with the game
// routine's address, and each slot's edge latches it.
#include "frontend/frontend_rankings_board48_board50.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "frontend/frontend_base.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_rankings_board48_board50_parts.h"
#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "install/exe_image.h"
#include "runtime/object_states.h"

namespace velora::platform {

namespace {

using driving::Bytes;
using u32 = std::uint32_t;
using i32 = std::int32_t;
namespace VLR_UNITY_ID {
using namespace board48_board50_parts;

// Board48's category carousel (0x5CA0A0): two items on scene 0x44002A.
constexpr std::array<FrontendCarouselEntry, 4> Carousel5ca0a0 = {{
    {0x44002A, 0, 10},
    {0x44002A, 10, 10},
    {0x44002A, 10, 40},
    {0x44002A, 40, 40},
}};
// The frame ranges run on from one another: 0 to 10, held at 10, 10 to 40, held at 40. The count 4
// is of entries, not of items.
constexpr FrontendCarouselTable kCarousel48{Carousel5ca0a0.data(), 0x5CA0A0, 4};

// Board48's filter titles (0x5CA0E0): entry a is scene 0x4400DE, frame a + 2.
constexpr std::array<FrontendCarouselEntry, 11> Titles5ca0e0 = {{
    {0x4400DE, 2, 2}, {0x4400DE, 3, 3}, {0x4400DE, 4, 4}, {0x4400DE, 5, 5}, {0x4400DE, 6, 6}, {0x4400DE, 7, 7},
    {0x4400DE, 8, 8}, {0x4400DE, 9, 9}, {0x4400DE, 10, 10}, {0x4400DE, 11, 11}, {0x4400DE, 12, 12},
}};


// --- board48 ---------------------------------------------------------------

namespace b48 = rankings::board48;

// The list view of board48 (object +828), laid out as the rankings board's.
Bytes list_of(Bytes object) { return object.sub(b48::kList, rl::kSize); }

// Binds this board's offsets to the shared restore rule. What the rule writes lands in the object
// and the globals; the closing false keeps it from acting in filters 7 and up.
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
    // The flag is up only around the sixth add and is down again on both paths. kEntries follows
    // the same choice: mode 0x80 stores 6, mode 0x40 stores 5.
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
    // The order matters: the old rows are released before the list is reset, the entries go into
    // the reset list, and the fill runs last over them. kTop is zeroed, so a caller that wants the
    // old position must have read it beforehand.
    const Bytes list = list_of(object);
    put8(object, b48::kListGuard, 0);
    rankings::text_printf(object.sub(b48::kTextLow, text_widget::kSize), "", 0);
    object.puti(b48::kTop, 0);
    rankings::list_release_51c600(list, services);
    i32 kind;
    // Mode 0x20 is pinned to kind 6 with row 5, the sixth entry, selected. Other modes keep the
    // selection, and a stored kind other than 5 counts as 6 without being rewritten.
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
    // Both low bits are cleared first, so bit 1, which makes init skip the carousel selection,
    // does not survive a store: word 0x82 with item 1 becomes 0x81.
    const u32 w = rankings::owner_word_get(services.owner);
    rankings::owner_word_set(services.owner, (w & ~3u) | (item == 1 ? 1u : 0u));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// constructed goes to 1 only as the last step. When a step throws before that it stays 0, so init
// and control refuse the board, while suspend and destroy return true without releasing anything.
bool frontend_board48_construct_4ccfc0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    state.fault = 0;
    state.constructed = 0;
    return rankings::slot_edge(state, services, 0x4CCFC0, [&] {
        const Bytes object = object_of(state);
        if (!title_base_construct_48f480(object.data, object.size, last_action(services))) fault(0x48F480);
        // Stored after the base construct, so the word at offset 0 ends as this board's value
        // whatever the base left there.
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
        // The kind follows the mode, and the selection starts on the last row of that kind: mode
        // 0x80 gives kind 6 and row 5, mode 0x40 gives kind 5 and row 4.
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
        // The pair (0, 0) belongs to filter 7, where the book filters start; step_lookup returns
        // to it when filter 10 wraps to 7.
        globals.puti(g::kLookupA, 0);
        globals.puti(g::kLookupB, 0);
        // Confirm replaces this word with 50. Back leaves it alone, so the board then leaves with
        // 83 still here.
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
        // Bit 0 picks the item: word 0x81 selects item 1. With bit 1 set the carousel stays as its
        // init left it. The select works on the carousel set up just above, so it cannot come
        // earlier.
        if ((word & 2) == 0) rankings::board_carousel_done(frontend_carousel_select_51bdb0(carousel, static_cast<i32>(word & 1)), cs);

        rankings::frontend_rankings_list_reset_51c440(list, object.u32(b48::kListKind) == 5 ? 5 : 6, false, services);
        // The book filters need mode 0x80, a zero kRefused and a nonzero kBook; otherwise the
        // board starts at filter 0. The filter is stored before show_hints48 below, which reads it
        // from the list.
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

// Leaving takes two calls. The call that sees confirm or Back stores kResult and raises kLeave but
// still reports 0; the next call reports the stored code. After Back, for instance, the first call
// gives 0 and the second 2.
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

        // Tested after the hints and the marker, so these still run on the leaving call, and
        // before the carousel and the input, so a leaving board takes no further action.
        if (get8(object, b48::kLeave) != 0) {
            out = object.u32(b48::kResult);
            return true;
        }

        FrontendCarouselServices cs = rankings::board_carousel_services(services);
        const Bytes carousel = object.sub(b48::kCarousel, carousel::kSize);
        rankings::board_carousel_done(frontend_carousel_tick_51be30(carousel, kCarousel48, cs), cs);
        if (get8(object, b48::kListGuard) != 0) fault(0x4CD462);

        const std::uint8_t phase = get8(list, rl::kPhase);
        // Book filters index the titles directly, 7 to 10 showing frames 9 to 12, while filters 0
        // to 2 go through kPhaseTitle. The sprite is rebuilt on every call that reaches
        // title_4cc5f0, not only when the filter changes.
        if ((rankings::owner_word_get(owner) & 0xE0) == 0x80 && get8(globals, g::kBook) != 0) {
            if (phase >= 7 && phase <= 10) title_4cc5f0(object, services, phase);
        } else if (phase <= 2) {
            title_4cc5f0(object, services, kPhaseTitle[phase]);
        } else {
            rankings::text_printf(object.sub(b48::kTextHigh, text_widget::kSize), "UNKNOWN FILTER", 14);
        }

        // Taken before the switch because reload_4cc650 zeroes kTop, resets the list and in mode
        // 0x20 rewrites the selection; the restore calls need the values from before.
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
            // Modes 0x80 and 0xA0, here 4 and 5, also raise owner bit 0x800 and go on to store the
            // category and tick the list. In modes 0, 0xC0 and 0xE0 confirm only stores the
            // category and the board stays.
            if (m == 4 || m == 5) {
                object.put32(b48::kResult, 1);
                object.put32(4, 50);
                rankings::owner_word_set(owner, rankings::owner_word_get(owner) | 0x800);
                put8(object, b48::kLeave, 1);
            }
            category_store(services, item);
            break;
        case kActionBack:
            // Drops the 0x800 that confirm may have set along with the category bits, so 0x881
            // becomes 0x080, and an init with that word selects item 0.
            rankings::owner_word_set(owner, rankings::owner_word_get(owner) & ~0x803u);
            highlight(list, std::int64_t{top} + sel, 0);
            object.put32(b48::kResult, 2);
            put8(object, b48::kLeave, 1);
            break;
        case kActionLeft:
        case kActionRight: {
            const bool right = action == kActionRight;
            // There is no wrap at the ends: right on item 1 and left on item 0 do nothing here,
            // though the list is still ticked below.
            if (item == (right ? 1 : 0)) break;
            object.puti(b48::kTop, 0);
            rankings::list_release_51c600(list, services);
            rankings::frontend_rankings_list_reset_51c440(list, object.u32(b48::kListKind) == 5 ? 5 : 6, false,
                                                          services);
            // Stored before the reload, so the entries are added with the new category already in
            // the owner word.
            category_store(services, right ? 1 : 0);
            rankings::board_carousel_done(frontend_carousel_move(carousel, kCarousel48, right, cs), cs);
            reload_4cc650(object, services);
            restore_4cc740(object, services, true, top, sel, kind);
            break;
        }
        case 6:
        case 8:
            // The filter cycles 7, 8, 9, 10 and back to 7. step_lookup gets the filter being left,
            // so leaving 8 stores the pair (1, 1) and then filter 9, both in place before the
            // reload. kBook has to be exactly 1 here, while the titles and hints accept any
            // nonzero value.
            if ((rankings::owner_word_get(owner) & 0xE0) == 0x80 && get8(globals, g::kBook) == 1) {
                step_lookup(globals, phase);
                put8(list, rl::kPhase, phase > 9 ? 7 : static_cast<std::uint8_t>(phase + 1));
                reload_4cc650(object, services);
                restore_4cc740(object, services, false, top, sel, kind);
            } else {
                // Outside the book the filter falls back to 0 and the list is refilled from the
                // entries it holds, without a reload. The fill takes the top row as a signed byte.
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

// The board stays constructed, so init can bring it back. A board that is not constructed only has
// its output cleared.
bool frontend_board48_suspend_4cc3c0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    frontend_rankings_clear_output(state);
    if (state.constructed == 0) return true;
    return rankings::slot_edge(state, services, 0x4CC3C0, [&] {
        const Bytes object = object_of(state);
        FrontendCarouselServices cs = rankings::board_carousel_services(services);
        rankings::board_carousel_done(frontend_carousel_release_51bc30(object.sub(b48::kCarousel, carousel::kSize), cs), cs);
        // The last offset is the resource embedded in the list. The resource at offset 60 is not
        // reset here; destroy does that.
        for (const std::size_t at : {b48::kLock, b48::kTitle, b48::kMarker, b48::kList + rl::kFrame})
            rankings::call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
        rankings::list_release_51c600(list_of(object), services);
        put8(object, b48::kLeave, 0);
        return true;
    });
}

// Zeroing constructed at the end makes a second destroy return true with nothing to release, and
// makes init and control refuse until construct has run again.
bool frontend_board48_destroy_4ccaf0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    frontend_rankings_clear_output(state);
    if (state.constructed == 0) return true;
    return rankings::slot_edge(state, services, 0x4CCAF0, [&] {
        const Bytes object = object_of(state);
        rankings::release_list_records(list_of(object), services);
        // The reverse of the order construct built them in, after the list records have been
        // released.
        for (const std::size_t at : {b48::kMarker, b48::kLock, b48::kTitle, std::size_t{60}})
            rankings::call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
        state.constructed = 0;
        return true;
    });
}

}  // namespace velora::platform
