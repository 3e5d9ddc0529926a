// The ranking list board (board50, x86 0x4D9430 to 0x4DA3F0): the ten
// entries of one course, chosen on a course carousel whose table follows
// the mode, the category and the course set, paged five at a time. It
// keeps the game's object byte for byte; every step that fails throws a
// rankings Fault with the game routine's address, and each slot's edge
// latches it.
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

// --- board50 ---------------------------------------------------------------

namespace b50 = rankings::board50;

// The list occupies bytes 828 to 160223 of the object (828 + 159,396 = 160,224), so the top-row
// word kTop starts right behind it. The view covers the list alone, and offsets such as rl::kPhase
// count from its start.
Bytes list50(Bytes object) { return object.sub(b50::kList, rl::kSize); }

// Works the table out anew on each call from the owner word, the book mode and the object's set
// byte, and keeps nothing. A step that changes kSet must therefore do so before it rebuilds, moves
// or ticks the carousel, or the carousel would run on the old set's table.
FrontendCarouselTable current_table50(Bytes object, const FrontendRankingServices& services) {
    return rankings::table50(rankings::owner_word_get(services.owner), get8(services.globals, g::kBook),
                             get8(object, b50::kSet));
}

// Binds the shared restore rule to this board's offsets. The selected row is a four-byte window
// into the globals, not into the object, because kSel50 lives there. The last value, true, turns
// on the book filters 7 and above.
RestoreView restore50(Bytes object, FrontendRankingServices& services) {
    return {object, list50(object), services.globals.sub(g::kSel50, 4), b50::kFocus, b50::kTop, true};
}

// The hint texts depend on the list's filter phase, so a caller that changes the phase calls this
// afterwards.
void show_hints50(Bytes object, FrontendRankingServices& services) {
    rankings::labels(services, rankings::labels50(services.globals, rankings::owner_word_get(services.owner),
                                                  get8(list50(object), rl::kPhase)));
}

// The hints with the pair (b, t) first, each later pair the button of one
// slot with the text of the next: {b, t, B0, T1, B1, T2, B2, T3}.
void labels_shifted(FrontendRankingServices& services, u32 b, u32 t) {
    // The six owner words are read while the argument is being built, before labels runs, so they
    // are the hints as they stood before this call. The text of slot 0 is not carried over, since
    // the pair (b, t) takes the front.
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
    // The item is read before the release and the init, so that keep can select it again whatever
    // those two steps do to the word.
    const i32 item = object.i32(b50::kItem);
    FrontendCarouselServices cs = rankings::board_carousel_services(services);
    rankings::board_carousel_done(frontend_carousel_release_51bc30(carousel, cs), cs);
    const FrontendCarouselTable table = current_table50(object, services);
    // This return also keeps the count - 1 below from being formed with a count of 0, which would
    // name no last item.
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
    // The three flags are cleared first because the branches below set only those that apply.
    // Without this, a ghost or variant flag from the course shown before would carry over into the
    // next load.
    put8(globals, g::kGhosts, 0);
    put8(globals, g::kCourseSet, 0);
    put8(globals, g::kVariant, 0);
    // Takes the top three bits of the word's low byte: mode 0x80 gives 4 and mode 0xA0 gives 5.
    const u32 m = (rankings::owner_word_get(services.owner) >> 5) & 7;
    const i32 item = object.i32(b50::kItem);
    i32 c = item;
    bool per_entry_variant = false;
    if (m == 4 || m == 5) {
        put8(globals, g::kCourseSet, get8(object, b50::kSet) != 0 ? 1 : 0);
        const i32 ranked = m == 4 ? 5 : 4;  // the last item of the ranking tables
        if (m == 4 && item == 5) {
            // The variant table is marked by the flag, not by a course number of its own: item 5
            // loads as course 0 with the variant flag set.
            c = 0;
            put8(globals, g::kVariant, 1);
        } else if (item > ranked) {
            // The ghost tables count their courses from 0 again. In mode 0x80 item 8 becomes
            // course 2 (8 - 6); in mode 0xA0 item 5 becomes course 0 (5 - 5).
            put8(globals, g::kGhosts, 1);
            c = item - (m == 4 ? 6 : 5);
        }
    } else {
        // In the other modes the item itself stays the course word, so item 5 is sent as 5 with
        // the variant flag set, unlike mode 0x80, where it turns into 0.
        per_entry_variant = true;
    }
    for (i32 i = 0; i < 10; ++i) {
        if (per_entry_variant) put8(globals, g::kVariant, item == 5 ? 1 : 0);
        // The first word of an entry is 7 for a ghost table and 6 for a ranking table. The loop
        // index goes in twice, as the second and the ninth word, and the course word c stands just
        // before the second copy.
        const i32 k = get8(globals, g::kGhosts) != 0 ? 7 : 6;
        rankings::list_add_51e140(list, {k, i, 0, 0, 0, 0, 0, c, i, 0, 0, -1}, services);
    }
}

// x86 0x4D98B0: the filter title sprite of entry a.
void title_4d98b0(Bytes object, FrontendRankingServices& services, u32 a) {
    // An address that rankings50_table does not know gives an empty table, which the range check
    // below then rejects. Control passes the phase itself for 7 to 10 and 6, 2 or 1 for phases 0,
    // 1 and 2, so the table must reach entry 10.
    const FrontendCarouselTable titles = rankings::rankings50_table(0x5CD6E0);
    if (a >= titles.count) throw std::out_of_range("filter title");
    filter_title(services, object.sub(b50::kTitle, ui_resource::kSize), titles.entries[a]);
}

// x86 0x4D9910: the course board's restore rule on this board's focus, top
// row and selected row, acting also on the book filters of mode 0x80.
void restore_4d9910(Bytes object, FrontendRankingServices& services, bool flag, bool reload, i32 top, i32 sel,
                    i32 kind) {
    // The top, sel and kind arguments are the values from before the change. Callers save them
    // first, because clearing and reloading the list sets the top row to 0.
    restore_rule(restore50(object, services), services, flag, reload, top, sel, kind);
}

// x86 0x4D9FC0: clears and refills the list; with `keep` false it switches
// the course set first (filter back to 0, carousel rebuilt on its item).
void reload_4d9fc0(Bytes object, FrontendRankingServices& services, bool keep) {
    // The order matters: the set byte is switched before the carousel is rebuilt, since its table
    // depends on that byte, and the entries are loaded after the carousel, since the course comes
    // from its current item. The fill comes last and uses the phase and the zeroed top row.
    const Bytes list = list50(object);
    put8(object, b50::kListGuard, 0);
    rankings::text_printf(object.sub(b50::kTextLow, text_widget::kSize), "", 0);
    object.puti(b50::kTop, 0);
    rankings::list_release_51c600(list, services);
    rankings::frontend_rankings_list_reset_51c440(list, 1, true, services);
    if (!keep) {
        // Any nonzero set counts as 1 and turns to 0; 0 turns to 1.
        put8(object, b50::kSet, get8(object, b50::kSet) != 0 ? 0 : 1);
        put8(list, rl::kPhase, 0);
        // Passing true keeps the item number, so the board asks for the same place in the other
        // set's carousel.
        carousel_4d9750(object, services, true);
    }
    load_4d94a0(object, services);
    rankings::frontend_rankings_list_fill_51f280(list, static_cast<std::int8_t>(get8(list, rl::kPhase)),
                                                 low_byte(object.i32(b50::kTop)), false, services);
}

// Control's course move: the carousel one item over (it stays at its ends,
// silently) and the list cleared and reloaded for the course it shows.
void course_move(Bytes object, FrontendRankingServices& services, bool right, i32 top, i32 sel, i32 kind) {
    // The list is released and reset on both sides of the move, the first time with false and the
    // second with true as the reset's last flag. load_4d94a0 must follow the move, because it
    // reads the item the carousel has just written.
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
    // The top row is 0 by now, so the caller's saved top, sel and kind are what the restore rule
    // has to work from. Here reload is true, while the filter and set changes pass false.
    restore_4d9910(object, services, false, true, top, sel, kind);
}

// Writes the widget's lines and glyphs into the state's output. A display that reports failure
// becomes a fault, which ends the slot's remaining steps.
void text_display(FrontendRankings& state, FrontendRankingServices& services, Bytes widget) {
    FrontendRankingsOutput& output = frontend_rankings_output(state);
    rankings::log(services, 0x48F3C0, widget.data);
    if (!frontend_text_display_48f3c0(widget, services.fonts, output.lines, output.glyphs)) fault(0x48F3C0);
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_board50_construct_4da2f0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    // Both words are cleared before the edge is entered, and constructed is set only as the last
    // step. A construct that faults halfway thus leaves it at 0: init, control and display then
    // fault, while suspend and destroy return true without touching the object.
    state.fault = 0;
    state.constructed = 0;
    return rankings::slot_edge(state, services, 0x4DA2F0, [&] {
        const Bytes object = object_of(state);
        if (!title_base_construct_48f480(object.data, object.size, last_action(services))) fault(0x48F480);
        // Written after the base constructor, so that this board's vtable stands over whatever the
        // base put in the first word. The kind word further down follows the same order.
        object.put32(0, b50::kVtable);
        // Offset 60 is the resource inside the carousel block, which starts at 56; the other three
        // belong to the board itself.
        for (const std::size_t at : {std::size_t{60}, b50::kTitle, b50::kMarker, b50::kSetSprite}) {
            const Bytes resource = object.sub(at, ui_resource::kSize);
            if (!title_ui_resource_construct_465160(resource.data, resource.size)) fault(ui_routine::kConstruct);
        }
        rankings::frontend_rankings_list_construct_51e080(list50(object), services);
        for (const std::size_t at : {b50::kTextLow, b50::kTextHigh})
            if (!title_widget_construct_48e590(object.sub(at, text_widget::kSize), last_action(services)))
                fault(0x48E590);
        object.put32(8, b50::kKind);
        // This start value holds only until init, which clears the ghost flag again before it adds
        // its entries.
        put8(services.globals, g::kGhosts, get8(services.globals, g::kWide) != 0 ? 1 : 0);
        put8(object, b50::kSet, 0);
        put8(object, b50::kLeave, 0);
        put8(object, b50::kFocus, 0);
        // Rows on a page run from 0 to 4, so 5 lies one past the last and names no visible row
        // while the focus starts on the carousel.
        services.globals.puti(g::kSel50, 5);
        state.constructed = 1;
        return true;
    });
}

// Needs a finished construct. It fills the board for the first item directly instead of through
// load_4d94a0, and ends with the hints and one list tick. The focus byte, the course set and the
// selected row are left as they stand.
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

        // With keep false the carousel opens on item 0, which matches the course 0 of the entries
        // added below.
        carousel_4d9750(object, services, false);
        object.puti(b50::kTop, 0);
        rankings::frontend_rankings_list_reset_51c440(list, 1, true, services);
        const bool book = mode_of(services) == 0x80 && get8(globals, g::kBook) != 0 &&
                          get8(globals, g::kRefused) == 0;
        // Set after the list reset and before show_hints50, which picks its texts by this phase.
        // Book mode opens on filter 7, the first of the book titles 7 to 10.
        put8(list, rl::kPhase, book ? 7 : 0);
        // A refused mode stops init here, before an entry is added. The carousel has been built
        // and kListOpen is already 1 at this point.
        if (get8(globals, g::kRefused) != 0) fault(0x4D9ED6);

        put8(globals, g::kGhosts, 0);
        put8(globals, g::kCourseSet, 0);
        put8(globals, g::kVariant, 0);
        // These are the same twelve words load_4d94a0 builds for item 0 of a ranking table: first
        // word 6, course word 0 and the index twice.
        for (i32 i = 0; i < 10; ++i)
            rankings::list_add_51e140(list, {6, i, 0, 0, 0, 0, 0, 0, i, 0, 0, -1}, services);
        rankings::frontend_rankings_list_fill_51f280(list, 0, 0, false, services);
        show_hints50(object, services);
        rankings::frontend_rankings_list_tick_51ec80(list, services);
        return true;
    });
}

// Runs one frame: hints and sprites, then the leave check, the carousel tick, the filter title,
// one input action and the list tick. out stays 0 until the board leaves, when it carries the
// result word.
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
        // With the focus on an arrow and no row highlighted, the hints are left alone, so the
        // shifted labels set when moving onto the lower arrow are not overwritten in the next
        // frame.
        if (focus == 0 || any_highlight(list)) show_hints50(object, services);

        focus_marker(services, object.sub(b50::kMarker, ui_resource::kSize), focus);
        driving::object_store_depth_pair_442f20(owner, 0, 0);

        const u32 word = rankings::owner_word_get(owner);
        const bool book = get8(globals, g::kBook) != 0;
        if ((word & 0xE0) == 0x80 && !book) {
            const Bytes set_sprite = object.sub(b50::kSetSprite, ui_resource::kSize);
            // The sprite is configured only while its handle is empty, not every frame. A new
            // course set therefore shows only after a reset of the resource, which action 11 does
            // before it switches the set.
            if (set_sprite.u32(ui_resource::kHandle) == kNoSprite) {
                const u32 s = get8(object, b50::kSet) != 0 ? 1 : 0;
                rankings::configure_commit(services, set_sprite,
                                           {0x4400D9, s, s, 4, 0, 0, 0, kFloatOne, kFloatOne, kFloatOne, 0});
            }
            rankings::call(services, set_sprite, ui_routine::kTick);
        }

        // Back only sets the leave flag; the result goes out here on the next call. From then on
        // no carousel tick, input or list tick runs until suspend or init clears the flag.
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
            // In book mode a phase outside 7 to 10 leaves the title sprite as it was.
            if (phase >= 7 && phase <= 10) title_4d98b0(object, services, phase);
        } else if (phase <= 2) {
            title_4d98b0(object, services, kPhaseTitle[phase]);
        } else {
            // Reached by phase 3 and above outside book mode. The last argument, 14, is the length
            // of the text.
            rankings::text_printf(object.sub(b50::kTextHigh, text_widget::kSize), "UNKNOWN FILTER", 14);
        }

        // sel, kind and top are taken before the action is handled, so the restore rule still gets
        // the old values after a reload has zeroed the top row. The cases below change these
        // copies and write them back themselves.
        i32 sel = globals.i32(g::kSel50);
        const i32 kind = list.i32(rl::kKind);
        i32 top = object.i32(b50::kTop);
        const u32 action = rankings::board_input_action(object, services, 1);
        const i32 item = object.i32(b50::kItem);

        switch (action) {
        case kActionConfirm:
            if (focus == 7) {
                // Ten entries make two pages, with top at 0 or 5. From 5 the upper arrow scrolls
                // to 0; from 0 nothing scrolls, but the arrow is still marked.
                if (top >= 5) {
                    rankings::list_scroll(list, top - 5, 5, true, services);
                    top -= 5;
                    object.puti(b50::kTop, top);
                }
                set_arrows(list, 2);
            } else if (focus == 1) {
                // The lower arrow goes from top 0 to 5 and stops there, which keeps top + 5 within
                // the ten entries.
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
            // The list index is the page's top plus the row on the page: top 5 and row 2 is entry
            // 7. The sum is formed in 64 bits so that it cannot overflow.
            highlight(list, std::int64_t{top} + sel, 0);
            put8(object, b50::kLeave, 1);
            break;
        case kActionUp: {
            std::uint8_t next = focus;
            // Up goes from the carousel to the lower arrow and from there to the upper arrow. The
            // branches for focus 2 to 6 serve a focus that already stands on a row.
            if (focus == 1) {
                next = 7;
                set_arrows(list, 2);
            } else if (focus == 0) {
                next = 1;
                set_arrows(list, 1);
                labels_shifted(services, 4, 661);
            } else if (focus >= 2 && focus <= 5) {
                set_arrows(list, 0);
                // Focus and row count in opposite directions: focus 6 is the uppermost row and
                // focus 2 the lowest. From focus 3 with sel 3, Up gives focus 4 and sel 2, so
                // their sum stays 6. At sel 0 the row is not lowered further.
                if (sel > 0) {
                    highlight(list, std::int64_t{top} + sel, 0);
                    --sel;
                    highlight(list, std::int64_t{top} + sel, 1);
                }
                // Covers the case where sel was already 0 and the block above was skipped: the
                // current row is highlighted all the same.
                highlight(list, std::int64_t{top} + sel, 1);
                next = static_cast<std::uint8_t>(focus + 1);
            } else if (focus == 6) {
                highlight(list, std::int64_t{top} + sel, 0);
                next = 7;
                set_arrows(list, 2);
            } else {
                // Leaves the whole switch, so at the upper arrow no focus is written and no move
                // sound is played.
                break;
            }
            put8(object, b50::kFocus, next);
            globals.puti(g::kSel50, sel);
            rankings::board_sound(services, menu_sound::kMove);
            break;
        }
        case kActionDown: {
            std::uint8_t next = focus;
            // The mirror of Up: focus 2 is the lowest row and leads to the lower arrow, which
            // leads to the carousel. The old row loses its highlight before the arrow is marked.
            if (focus == 2) {
                next = 1;
                highlight(list, std::int64_t{top} + sel, 0);
                set_arrows(list, 1);
            } else if (focus == 1) {
                next = 0;
                set_arrows(list, 0);
                // The empty pair takes the place of the 4, 661 that Up put in front. With the
                // focus at 0, the next frame writes the full hints again.
                labels_shifted(services, kEmptyPair, kEmptyPair);
            } else if (focus >= 3 && focus <= 6) {
                set_arrows(list, 0);
                // The row stops at 4, the last on a page, and the page itself is not scrolled from
                // here.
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
            // At item 0 the move is skipped altogether; otherwise the list would be cleared and
            // reloaded for a course that has not changed.
            if (item != 0) course_move(object, services, false, top, sel, kind);
            break;
        case kActionRight:
            // The last item is 41 with kWide set and 11 without it, and at that item the list is
            // not reloaded.
            if (item != (get8(globals, g::kWide) != 0 ? 41 : 11)) course_move(object, services, true, top, sel, kind);
            break;
        case 6:
        case 8:
            if ((word & 0xE0) == 0x80 && get8(globals, g::kBook) == 1) {
                // The lookup steps from the phase read earlier in this frame. The list is then
                // filtered, and after that cleared and refilled with the set kept. Both restores
                // come after the reload, because they put back what it reset; they differ only in
                // the flag, true first.
                step_lookup(globals, phase);
                rankings::list_filter_51f460(list, low_byte(top), true, true, services);
                reload_4d9fc0(object, services, true);
                restore_4d9910(object, services, true, false, top, sel, kind);
                restore_4d9910(object, services, false, false, top, sel, kind);
            } else {
                // Without the book mode these actions return to filter 0 and refill at the current
                // top row, with no release or new entries.
                put8(list, rl::kPhase, 0);
                rankings::frontend_rankings_list_fill_51f280(list, 0, low_byte(top), false, services);
                restore_4d9910(object, services, false, false, top, sel, kind);
            }
            // Comes after both branches, since the phase may have changed; it is read afresh from
            // the list, not from the copy above.
            show_hints50(object, services);
            break;
        case 11:
            if (((word & 0xE0) == 0x80 || (word & 0xE0) == 0xA0) && !book) {
                // Resetting the sprite empties its slot for the configure step near the top of
                // control, which builds it from the new set in the next frame.
                rankings::call(services, object.sub(b50::kSetSprite, ui_resource::kSize), ui_routine::kReset);
                reload_4d9fc0(object, services, false);
                restore_4d9910(object, services, true, false, top, sel, kind);
            }
            break;
        default:
            break;
        }
        // Runs after the action, so the list ticks on rows, highlights and filters already changed
        // in this frame.
        rankings::frontend_rankings_list_tick_51ec80(list, services);
        return true;
    });
}

bool frontend_board50_display_4d9430(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    // The output is cleared outside the edge, so a display that faults before its first step
    // leaves no lines or glyphs of the frame before.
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

// Gives up the sprites and the list entries but leaves the board constructed, so init can bring it
// back without a new construct.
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
        // Without this a board that left through Back would still carry the flag while suspended.
        put8(object, b50::kLeave, 0);
        return true;
    });
}

// Unlike suspend it also resets the carousel's own resource at 60 and ends the constructed state,
// so another construct is needed before init.
bool frontend_board50_destroy_4d9cb0(FrontendRankings& state, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    frontend_rankings_clear_output(state);
    if (state.constructed == 0) return true;
    return rankings::slot_edge(state, services, 0x4D9CB0, [&] {
        const Bytes object = object_of(state);
        rankings::release_list_records(list50(object), services);
        for (const std::size_t at : {b50::kSetSprite, b50::kMarker, b50::kTitle, std::size_t{60}})
            rankings::call(services, object.sub(at, ui_resource::kSize), ui_routine::kReset);
        // Cleared last: a fault in an earlier step leaves the board marked as constructed, while a
        // second call after a full destroy does nothing and returns true.
        state.constructed = 0;
        return true;
    });
}

}  // namespace velora::platform
