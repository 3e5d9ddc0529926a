// The ghost rankings board (kind 37, routines 0x4CE3B0 to 0x4CEF30): it
// switches its list between the ranking entries of the current mode and
// the fifteen ghost entries and leads on to the course board (or screen
// 39). It keeps the game's object byte for byte and hands its choices on
// through the owner word and the rankings globals.
#include "frontend/frontend_rankings_ghosts_courses.h"

#include <array>
#include <bit>
#include <cstring>

#include "frontend/frontend_base.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_rankings_ghosts_courses_parts.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "install/exe_image.h"
#include "runtime/object_states.h"

namespace velora::platform {
namespace rankings {

namespace {
namespace VLR_UNITY_ID {
using namespace ghosts_courses_parts;

// ---------------------------------------------------------------------------
// Ghost board

Bytes gobject(FrontendRankings& state) { return object_of(state).sub(0, ghost::kSize); }

// Depends on the low two bits of the owner word and nothing else, so one result can serve a whole
// control call as long as those bits stay put. The guest address and the entries must name the
// same table.
FrontendCarouselTable ghost_table(const FrontendRankingServices& services) {
    const bool first = (owner_word_get(services.owner) & 3) == 0;
    const auto& entries = first ? Carousel5ca2d8 : Carousel5ca314;
    return FrontendCarouselTable{entries.data(), first ? 0x5CA2D8u : 0x5CA314u, 5};
}

// Hands the shared helpers views of this board's object, list and kGhostSelected. board_labels and
// board_restore work through these views, so what they change is changed in the object and the
// globals themselves.
Board ghost_board(FrontendRankings& state, FrontendRankingServices& services) {
    return Board{gobject(state), glist(state), ghost::kFocus, ghost::kTop, ghost::kHints,
                 services.globals.sub(globals::kGhostSelected, 4)};
}

// The kinds used on this board are 1 for the fifteen ghost rows, which scroll, and 5 or 6 for the
// short list of ranking entries. Reset before adding rows, since the loaders below append.
void ghost_reset(FrontendRankings& state, FrontendRankingServices& services, i32 kind) {
    frontend_rankings_list_reset_51c440(glist(state), kind, false, services);
}

// Uses the phase the list has at the moment of the call. The top is narrowed to a signed byte;
// this board passes 0, 5 or 10.
void ghost_fill(FrontendRankings& state, FrontendRankingServices& services, i32 top) {
    const Bytes list = glist(state);
    frontend_rankings_list_fill_51f280(list, static_cast<std::int8_t>(get8(list, list::kPhase)),
                                       static_cast<std::int8_t>(top), false, services);
}

// The buffer is assigned before any view is taken, because the views point into it. Unlike the
// course board this also writes globals, so constructing the board already resets the shared ghost
// state.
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
    // The last row of a six-row list, in step with the load kind of 6 set above: the selection is
    // one less than the load kind, as in the left action of ghosts_control.
    services.globals.puti(globals::kGhostSelected, 5);
    state.constructed = 1;
    return true;
}

// Opens on the item the player left from, then builds the matching list: the ranking entries for
// item 0 and the fifteen ghosts for item 1. The focus byte is not written here, so unlike the
// course board it is not put back to the carousel by this function.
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
    // Bit 0x800 records that item 0 was in use. ghost_leave sets or clears it by item, and Back
    // and the course choice set it, so the carousel opens at 0 when it is set and at 1 when it is
    // clear.
    const bool remembered = (word & 0x800) != 0;
    const u32 mode = word & 0xE0;
    const Bytes carousel = object.sub(ghost::kCarousel, carousel::kSize);
    carousel_init(carousel, ghost_table(services), 4, services);
    carousel_select(carousel, remembered ? 0 : 1);

    object.puti(ghost::kTop, 0);
    // Chooses the starting selection, which is not written again further down in this function. An
    // owner word of 0x880 (mode 0x80, remembered) gives load kind 6 and selection 5; 0x8A0 (mode
    // 0xA0) gives load kind 5 and selection 4.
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
    // Tells the rest of the rankings which rows the list holds: 1 for the fifteen ghosts, 0 for
    // the ranking entries. The branches below write it again from the carousel, before their rows
    // are added.
    put8(g, globals::kGhostEntries, remembered ? 0 : 1);

    text_printf(object.sub(ghost::kText, text_widget::kSize), "", 0);
    put8(object, ghost::kMustBeZero2, 0);
    object.puti(ghost::kTop, 0);

    // Follows the carousel's current item after the selection above. Each branch keeps the order
    // reset, global, rows, because the loaders append to the list and the fill after them needs
    // the rows in place.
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

// One step of the board, with the same rhythm as courses_control: checks and sprites first, then
// the leave test, then at most one action. A choice sets the leave byte in one call, and the next
// call hands kResult to `out`.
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
    // Comes before the input is read, so a board on its way out takes no further action, and its
    // carousel and list are no longer ticked.
    if (get8(object, ghost::kLeave) != 0) {
        out = object.u32(ghost::kResult);
        return true;
    }

    const Bytes carousel = object.sub(ghost::kCarousel, carousel::kSize);
    // Taken once for the tick and for a move further down. The left and right actions do not
    // change the owner word, so the table cannot go stale between the two.
    const FrontendCarouselTable table = ghost_table(services);
    carousel_tick(carousel, table, services);
    if (get8(object, ghost::kMustBeZero2) != 0) fault(0x4CF17C);

    filter_title(list, object.sub(ghost::kFilterText, text_widget::kSize),
                 [&](u32 a) { ghost_title_4ce540(state, services, a); });

    // Saved before the switch, because left and right zero kTop, rebuild the list and may change
    // the selection, and board_restore has to know how things stood before.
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
            // Item 1 is the one with a list that scrolls. Its fifteen rows move in pages of five,
            // so top takes the values 0, 5 and 10; from 10 this goes to 5, and at 0 the test
            // fails.
            if (item == 1 && top >= 5) {
                list_scroll(list, top - 5, 5, true, services);
                object.puti(ghost::kTop, top - 5);
            }
            // Written whether or not the list moved, so the arrow state follows the press at the
            // end of the list and for item 0 as well.
            put8(list, list::kArrows, 2);
        } else if (focus == 1) {
            // From top 5 this goes to 10, which shows rows 10 to 14; at 10 the test fails and
            // keeps the window inside the fifteen rows.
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
        // Back leaves bit 0x800 set whatever the item was, so the next init opens on item 0. The
        // result of 2 tells it apart from a choice, which gives 1.
        object.put32(ghost::kResult, 2);
        owner_word_set(services.owner, owner_word_get(services.owner) | 0x800);
        put8(g, globals::kGhostEntries, 0);
        highlight(list, std::int64_t{top} + sel, 0);
        put8(object, ghost::kLeave, 1);
        break;
    case kActionUp:
        // Rows can be walked for item 1 alone. For item 0 up and down do nothing, so focus cannot
        // move into the ranking entries this way.
        if (get8(object, ghost::kMustBeZero2) == 0 && item != 0) rows_up(rows, services);
        break;
    case kActionDown:
        if (item != 0) rows_down(rows, services);
        break;
    case kActionLeft:
        // Item 0 is the left end, so there is no wrap. The old rows are released before the reset,
        // and the entries are loaded and filled after it.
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
            // Selects the last row: load kind 5 gives 4 and load kind 6 gives 5. It is read before
            // ghost_load_4ce480, which writes the load kind anew.
            g.puti(globals::kGhostSelected, get8(object, ghost::kLoadKind) - 1);
            carousel_move(carousel, table, false, services);
            put8(g, globals::kGhostEntries, 0);
            ghost_load_4ce480(state, services);
            ghost_fill(state, services, 0);
            // Gets the top, selection and kind from before the move, not the values just written,
            // so that it can translate the old position into the new list.
            board_restore(board, services, true, top, sel, kind);
        }
        break;
    case kActionRight:
        // The way back to the fifteen ghosts, refused when they are already showing. kGhostEntries
        // is raised before ghost_fifteen adds the rows, in the same order as in ghosts_init.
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
        // Redraws the same rows from the saved top without releasing or adding any. The restore is
        // therefore told false, where the left and right actions, which rebuild the list, pass
        // true.
        put8(list, list::kPhase, 0);
        frontend_rankings_list_fill_51f280(list, 0, static_cast<std::int8_t>(top), false, services);
        board_restore(board, services, false, top, sel, kind);
        labels(services, kHints);
        break;
    default:
        break;
    }
    // Ticks the list after the action, so a scroll or a rebuild from above is picked up in the
    // same call, including the call that sets the leave byte.
    frontend_rankings_list_tick_51ec80(list, services);
    return true;
}

// Draws the list and then the two texts, and faults if the board was not constructed, unlike
// suspend and destroy, which accept that.
bool ghosts_display(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4CE3B0);
    const Bytes object = gobject(state);
    frontend_rankings_list_display_51edc0(glist(state), state, services);
    display_text(state, services, object.sub(ghost::kText, text_widget::kSize));
    display_text(state, services, object.sub(ghost::kFilterText, text_widget::kSize));
    return true;
}

// Releases what is on show and leaves the object constructed for another ghosts_init. The resource
// at offset 60 is kept; it is reset in ghosts_destroy. With no constructed object there is nothing
// to do and the call succeeds.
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

// Goes through the resources in the reverse of the order ghosts_construct built them. Clearing the
// constructed mark at the end makes a repeated call harmless: it returns true at once.
bool ghosts_destroy(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) return true;
    const Bytes object = gobject(state);
    release_list_records(glist(state), services);
    for (const std::size_t at : {ghost::kMarker, ghost::kTitle, std::size_t{60}})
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
    // Points into the object's buffer, so take it again after ghosts_construct, which replaces the
    // contents of that buffer.
    return object_of(state).sub(ghost::kList, list::kSize);
}

// Appends the ranking entries for the current mode and records how many there are. Modes 0x80 and
// 0x20 get six rows with kEntries and load kind 6; the others, 0xA0 among them, get five and 5.
// The caller resets the list first.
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
        // The variant is raised just for the sixth row and put back to 0 straight after it, so the
        // five rows before it and whatever follows this call see 0.
        put8(g, globals::kVariant, 1);
        put8(object, ghost::kEntries, 6);
        put8(object, ghost::kLoadKind, 6);
        // Row 5 differs from the others in its sixth value, which is 0 here and the row number in
        // the loop above.
        add(list, {1, 5, 0, 0, 0, 0, 0, 5, 0, 0, 0, -1}, services);
        put8(g, globals::kVariant, 0);
    } else {
        put8(g, globals::kVariant, 0);
        put8(object, ghost::kEntries, 5);
    }
}

// Appends rows 0 to 14, each carrying its number in the second and eighth values. The list has to
// be of kind 1 and freshly reset, or the rows would land behind older ones.
void ghost_fifteen(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const Bytes list = glist(state);
    for (i32 i = 0; i < 15; ++i) add(list, {2, i, 1, 4, 1, 2, 0, i, 0, 0, 0, -1}, services);
}

// Shows the title for filter value a, called back from filter_title in ghosts_control. The old
// title is reset before the new one is configured, so the resource can be reused for each change.
void ghost_title_4ce540(FrontendRankings& state, FrontendRankingServices& services, u32 a) {
    using namespace VLR_UNITY_ID;
    const Bytes resource = gobject(state).sub(ghost::kTitle, ui_resource::kSize);
    call(services, resource, ui_routine::kReset);
    // The frame is a + 2 at both ends of the range, so one frame is shown: a = 0 gives frame 2 and
    // a = 1 gives frame 3.
    configure_commit(services, resource,
                     {0x4400DE, a + 2, a + 2, 4, 0, f32(25.0f), f32(-338.0f), f32(1.0f), f32(1.0f), f32(1.0f), 0});
}

void ghost_leave(FrontendRankings& state, FrontendRankingServices& services, i32 item) {
    using namespace VLR_UNITY_ID;
    // The next-screen table holds two items; the carousel never offers more.
    if (item < 0 || item > 1) fault(0x4CF3B2);
    // Runs after the range check, which must stay ahead of the table read below. The steps here
    // mark the board as leaving; the screen ends on the next control call, which returns the 1
    // stored in kResult.
    const Bytes object = gobject(state);
    object.put32(ghost::kResult, 1);
    // Replaces the target kind 83 that ghosts_init set, so the item decides which screen comes
    // next.
    object.put32(frontend_base::kTargetKind, NextKey690e80[static_cast<std::size_t>(item)]);
    const u32 word = owner_word_get(services.owner);
    // Remembers the item for the next ghosts_init: item 0 sets bit 0x800 and reopens on the
    // ranking entries, item 1 clears it and reopens on the ghosts. The other bits of the word pass
    // through unchanged.
    owner_word_set(services.owner, item == 0 ? (word | 0x800) : (word & ~0x800u));
    put8(services.globals, globals::kVariant, 0);
    put8(object, ghost::kLeave, 1);
}

}  // namespace rankings

// ---------------------------------------------------------------------------
// The slots

using rankings::slot_edge;

// Clears the fault and the constructed mark before the guarded call, so a state that faulted
// earlier can be built afresh and counts as constructed only once the body has finished.
bool frontend_ghosts_construct_4cebf0(FrontendRankings& state, FrontendRankingServices& services) {
    state.fault = 0;
    state.constructed = 0;
    return slot_edge(state, services, 0x4CEBF0,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_construct(state, services); });
}

// Empties the output before the body runs, so no drawing outlives the board even where the body
// has nothing to destroy.
bool frontend_ghosts_destroy_4ce830(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CE830,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_destroy(state, services); });
}

// Needs the construct slot to have succeeded first. It leaves the drawn output alone; the display
// slot renews that.
bool frontend_ghosts_init_4cece0(FrontendRankings& state, FrontendRankingServices& services) {
    return slot_edge(state, services, 0x4CECE0, [&] { return rankings::VLR_UNITY_ID::ghosts_init(state, services); });
}

// The result is set to 0 ahead of the guarded call, so a body that does not run cannot leave the
// caller with an old choice of 1 or 2.
bool frontend_ghosts_control_4cef30(FrontendRankings& state, FrontendRankingServices& services,
                                    std::uint32_t& result) {
    result = 0;
    return slot_edge(state, services, 0x4CEF30,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_control(state, services, result); });
}

// Each display starts from an empty output, so the list and texts are not added to those of the
// call before.
bool frontend_ghosts_display_4ce3b0(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CE3B0,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_display(state, services); });
}

// After this the output is empty and the board's visible parts are released, yet the object can be
// started again through the init slot.
bool frontend_ghosts_suspend_4ce3e0(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CE3E0,
                     [&] { return rankings::VLR_UNITY_ID::ghosts_suspend(state, services); });
}

}  // namespace velora::platform
