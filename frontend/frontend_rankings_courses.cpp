// The course rankings board (kind 38, routines 0x4CFB10 to 0x4D06D0): it
// picks one of six courses of two sets, refuses the ones the licence has
// not unlocked, and leads on to the car select. It keeps the game's object
// byte for byte and hands its choices on through the owner word and the
// rankings globals.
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
// Course board

Bytes cobject(FrontendRankings& state) { return object_of(state).sub(0, course::kSize); }

// Wraps views, not copies: the last one covers the four bytes of kCourseSelected in the rankings
// globals, so whatever a board helper writes through it lands in the shared globals and is seen by
// the rest of control.
Board course_board(FrontendRankings& state, FrontendRankingServices& services) {
    return Board{cobject(state), clist(state), course::kFocus, course::kTop, course::kHints,
                 services.globals.sub(globals::kCourseSelected, 4)};
}

// Any nonzero byte counts as the second set. The byte is written by courses_construct and
// course_carousel_4cfc40, so the set must be settled there before course_table or course_lock_bit
// is asked for anything.
bool second_set(FrontendRankings& state) { return get8(cobject(state), course::kSet) != 0; }

// The course choice of control: remembers course X (and bit 0x800 with
// `flag`) and leaves for the car select.
void course_choose(FrontendRankings& state, FrontendRankingServices& services, u32 x, bool flag) {
    // The course number sits in bits 12 to 17 of the owner word: x = 11 becomes 0xB000 after the
    // old six bits are masked out. Without `flag` bit 0x800 keeps its old value, it is not
    // cleared. The leave byte does not end the current call; the next courses_control call finds
    // it and returns the 1 stored in kResult.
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

// Fills in whatever phase the list is in now, so a caller that wants phase 0 must write kPhase
// first. The top is narrowed to a signed byte, which the values in use here, 0 and 5, fit easily.
void course_fill(FrontendRankings& state, FrontendRankingServices& services, i32 top) {
    const Bytes list = clist(state);
    frontend_rankings_list_fill_51f280(list, static_cast<std::int8_t>(get8(list, list::kPhase)),
                                       static_cast<std::int8_t>(top), false, services);
}

// Allocates the zeroed buffer first, since every view taken afterwards points into it; a view held
// from before this call must not be used again. The constructed mark is set last, after all parts
// are built, because the other methods take it as proof of a complete object.
bool courses_construct(FrontendRankings& state, FrontendRankingServices& services) {
    state.buffer.assign(course::kSize, 0);
    const Bytes object = cobject(state);
    construct_base(object, course::kVtable, services);
    // Offset 60 holds a resource that is built first and reset last: courses_destroy walks the
    // same five offsets in reverse. courses_suspend leaves this one alone.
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

// Brings a constructed object to its opening state, and can be run again after courses_suspend.
// The order matters: the carousel step settles the set byte, course_ten reads that byte while
// adding rows, and the fill and the tick come after the rows are in the list.
bool courses_init(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4D01A0);
    const Bytes object = cobject(state);
    const Bytes list = clist(state);
    const Bytes g = services.globals;
    // Focus 0 is the carousel, so each init starts there and not on a list row.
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

    // With toggle false the set comes from kRememberedSet and the item from the owner word, so the
    // board reopens on the course chosen before. It also needs mode 0x80 in the owner word, or
    // course_table faults.
    course_carousel_4cfc40(state, services, false);
    object.puti(course::kTop, 0);
    frontend_rankings_list_reset_51c440(list, 1, false, services);
    put8(list, list::kPhase, 0);
    // Here kRefused47 is accepted as long as kWith47 is set as well. courses_control is stricter
    // and faults on kRefused47 alone.
    if (get8(g, globals::kRefused47) != 0 && get8(g, globals::kWith47) == 0) fault(0x4D02D3);
    course_ten(state, services, false);
    frontend_rankings_list_fill_51f280(list, 0, 0, false, services);
    labels(services, kHints);
    frontend_rankings_list_tick_51ec80(list, services);
    return true;
}

// One step of the board: check the state, refresh labels, sprites and prompts, then either report
// a finished choice or handle one input action. `out` stays 0 while the board goes on; it becomes
// kResult (1 for a choice, 2 for back) on the call after the one that set the leave byte.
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
        // Both ends of the frame range are s, so the range holds a single frame: 0 for the first
        // set, 1 for the second. Action 11 below resets this resource, which is what brings the
        // next call into this branch with the new set.
        const u32 s = second_set(state) ? 1 : 0;
        configure_commit(services, set_sprite, {0x4400D9, s, s, 4, 0, 0, 0, f32(1.0f), f32(1.0f), f32(1.0f), 0});
    }
    call(services, set_sprite, ui_routine::kTick);

    focus_marker(object, course::kFocus, course::kMarker, services);

    const Bytes lock = object.sub(course::kLock, ui_resource::kSize);
    // The lock is reset on each call and configured again if it is still due. That way it follows
    // the carousel and the set without anyone having to remember whether it was showing.
    call(services, lock, ui_routine::kReset);
    const i32 lock_bit = course_lock_bit(state, services);
    // A negative bit means the item has no licence condition. It must be ruled out before the
    // cast, which would turn -1 into a huge bit number.
    if (lock_bit >= 0 && unlocked_4474e0(licence_of(services), static_cast<u32>(lock_bit)) == 0)
        configure_commit(services, lock,
                         {0x440047, 5, 5, 4, 0, f32(-363.0f), f32(-206.0f), f32(1.0f), f32(1.0f), f32(1.0f), 0});

    prompt_pair(services);
    // Tested after the labels, marker, lock and prompts have been refreshed but before any input
    // is read, so a board that is leaving cannot take a second choice.
    if (get8(object, course::kLeave) != 0) {
        out = object.u32(course::kResult);
        return true;
    }

    const Bytes carousel = object.sub(course::kCarousel, carousel::kSize);
    carousel_tick(carousel, course_table(state, services), services);
    if (get8(object, course::kMustBeZero2) != 0) fault(0x4D0B2E);

    filter_title(list, object.sub(course::kFilterText, text_widget::kSize),
                 [&](u32 a) { course_title_4cfdb0(state, services, a); });

    // These values are taken before the switch on purpose. Several actions clear kTop and rebuild
    // the list, and course_restore_4cfe10 then needs the top, selection and list kind from before
    // that.
    const i32 sel = g.i32(globals::kCourseSelected);
    const i32 top = object.i32(course::kTop);
    const i32 kind = list.i32(list::kKind);
    const i32 item = carousel.i32(carousel::kCurrent);
    const u32 action = board_input_action(object, services, 0);
    const Rows rows{object, list, course::kFocus, g.sub(globals::kCourseSelected, 4), top, sel, true};

    switch (action) {
    case kActionConfirm: {
        const u8 focus = get8(object, course::kFocus);
        // Focus 7 pages the list back and focus 1 pages it on. The ten rows move in steps of five,
        // so top alternates between 0 and 5: at top 5 this branch scrolls to 0, at top 0 nothing
        // scrolls and no sound plays.
        if (focus == 7) {
            if (top >= 1) {
                list_scroll(list, top - 5, 5, true, services);
                object.puti(course::kTop, top - 5);
                board_sound(services, menu_sound::kChoice);
            }
            // Set even when there was nothing to scroll, so the arrow state answers the press at
            // the end of the list too.
            put8(list, list::kArrows, 2);
        } else if (focus == 1) {
            // The mirror case: top 0 goes to 5, and at top 5 the test fails, which keeps the
            // window within rows 0 to 9.
            if (top <= 4) {
                list_scroll(list, top + 5, 5, false, services);
                object.puti(course::kTop, top + 5);
                board_sound(services, menu_sound::kChoice);
            }
            put8(list, list::kArrows, 1);
        } else if (focus == 0) {
            // The licence is asked again here and not taken from the lock sprite, so the refusal
            // does not depend on what is drawn. A locked course plays the refusal sound and leaves
            // the owner word and the leave byte as they were.
            const bool set1 = second_set(state);
            const i32 bit = course_lock_bit(state, services);
            const bool locked = bit >= 0 && unlocked_4474e0(licence_of(services), static_cast<u32>(bit)) == 0;
            // These are the items that carry a licence bit: item 5 in both sets and items 0 to 4
            // in the second set. Items 0 to 4 of the first set take the branch below without a
            // test.
            if (item == 5 || (set1 && item >= 0 && item <= 4)) {
                if (locked) {
                    board_sound(services, menu_sound::kRefused);
                } else {
                    // Courses of the second set are numbered 6 to 11: item 2 there becomes course
                    // 8 and item 5 becomes 11, while item 5 of the first set stays 5.
                    // course_carousel_4cfc40 takes the 6 off again when the board reopens.
                    course_choose(state, services, item == 5 ? (set1 ? 11u : 5u) : static_cast<u32>(item + 6), true);
                }
            } else {
                course_choose(state, services, static_cast<u32>(item), true);
            }
        }
        break;
    }
    case kActionBack:
        // Back forgets the choice: with the remembered set and the six course bits at zero, the
        // next init opens on item 0 of the first set. Bit 0x800 is left alone.
        put8(g, globals::kRememberedSet, 0);
        owner_word_set(services.owner, owner_word_get(services.owner) & ~(0x3Fu << 12));
        object.put32(course::kResult, 2);
        // Takes the highlight off the row in use. The sum is made in 64 bits so that adding two
        // 32-bit values cannot overflow.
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
        // The carousel does not wrap: right stops at item 5 and left at item 0, and in both cases
        // the list stays untouched.
        if (right ? item == 5 : item == 0) break;
        // The old rows are released before the list is reset, and the carousel moves before
        // course_ten, which builds the rows for the item reached. Top is zeroed for the fill from
        // row 0; the restore at the end writes the earlier top back if focus is on the list.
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
        // Refills the same rows from the current top, so nothing is released or added. Since the
        // fill already starts at `top`, the restore is told neither to reload nor to scroll.
        put8(list, list::kPhase, 0);
        frontend_rankings_list_fill_51f280(list, 0, static_cast<std::int8_t>(top), false, services);
        course_restore_4cfe10(state, services, false, false, top, sel, kind);
        labels(services, kHints);
        break;
    case 11:
        // Switches the set. This comes first because course_ten takes the set byte it writes, and
        // the list is then rebuilt from row 0. The restore gets its first flag as true, so that a
        // list of kind 1 is scrolled from row 0 back to the saved top.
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
        // Emptying the sprite is the signal for the next control call to configure it with the
        // frame of the new set.
        call(services, set_sprite, ui_routine::kReset);
        break;
    default:
        break;
    }
    // Runs after the action, so changes made to the list above are ticked in the same call. The
    // early return for a leaving board skips it.
    frontend_rankings_list_tick_51ec80(list, services);
    return true;
}

// Draws the list first and the two texts after it. It changes no board state of its own, and it
// faults on an object that was not constructed.
bool courses_display(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4CFB10);
    const Bytes object = cobject(state);
    frontend_rankings_list_display_51edc0(clist(state), state, services);
    display_text(state, services, object.sub(course::kText, text_widget::kSize));
    display_text(state, services, object.sub(course::kFilterText, text_widget::kSize));
    return true;
}

// Gives up what the board shows but keeps the object constructed, so courses_init can start it
// again. An object that was never constructed counts as success. Clearing the leave byte keeps an
// old result from being reported later.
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

// Resets the resources in the reverse of their construction order and clears the constructed mark
// last, so a second call returns true without touching anything. The carousel is not released
// here; courses_suspend does that.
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
// Course board steps

Bytes clist(FrontendRankings& state) {
    using namespace VLR_UNITY_ID;
    // A view into the object's own buffer, so it is good until courses_construct assigns that
    // buffer anew.
    return object_of(state).sub(course::kList, list::kSize);
}

// Picks one of four tables from the low two bits of the owner word and the set byte. A word of
// 0x81 with the first set gives Carousel5ca508; 0x80 with the second set gives Carousel5ca468.
// Call it again after the set changes, since an earlier result still points at the old table.
FrontendCarouselTable course_table(FrontendRankings& state, const FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const u32 word = owner_word_get(services.owner);
    // Bits 5 to 7 hold the mode, and the course board has tables for mode 0x80 alone; any other
    // mode faults.
    if ((word & 0xE0) != 0x80) fault(0x4CFCE6);
    const bool first = (word & 3) == 0;
    const bool set1 = second_set(state);
    // Bound by reference so that data() points into the table itself and stays valid after the
    // return. The guest address on the next line must follow the same choice, or the two halves of
    // the result would name different tables.
    const auto& entries = first ? (set1 ? Carousel5ca468 : Carousel5ca3c8) : (set1 ? Carousel5ca5a8 : Carousel5ca508);
    const u32 guest = first ? (set1 ? 0x5CA468u : 0x5CA3C8u) : (set1 ? 0x5CA5A8u : 0x5CA508u);
    return FrontendCarouselTable{entries.data(), guest, kCourseCarouselEntries};
}

// Returns the licence bit that the current item needs, or -1 when it needs none. Callers must
// check for a negative value before using it as a bit number.
i32 course_lock_bit(FrontendRankings& state, const FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const bool first = (owner_word_get(services.owner) & 3) == 0;
    const bool set1 = second_set(state);
    const i32 item = cobject(state).i32(course::kItem);
    // Item 5 has four bits of its own, 203 to 206, one for each pairing of set and low owner bits.
    if (item == 5) return first ? (set1 ? 206 : 204) : (set1 ? 205 : 203);
    // Items 0 to 4 of the second set use pairs of bits from 193 to 202. Item 2 gives 193 + 4 =
    // 197, or 198 when the low two owner bits are zero.
    if (set1 && item >= 0 && item <= 4) return 193 + 2 * item + (first ? 1 : 0);
    return -1;
}

// Rebuilds the carousel for a set. With toggle it flips the set and keeps the item position, so
// item 3 stays item 3; without it, set and item come from the remembered values. The set byte has
// to be written before course_table is called, because that chooses the table by it.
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
    // Read before the release and the init below, which set the carousel up afresh.
    i32 item = carousel.i32(carousel::kCurrent);
    carousel_release(carousel, services);
    carousel_init(carousel, course_table(state, services), kCourseCarouselEntries - 1, services);
    if (!toggle) {
        // Undoes the numbering of course_choose: course 8 with the second set gives 8 - 6 = 2. A
        // course below 6 with that set gives a negative item, and then the selection is skipped
        // and the carousel stays as its init left it.
        item = static_cast<i32>((owner_word_get(services.owner) >> 12) & 0x3F);
        if (get8(object, course::kSet) == 1) item -= 6;
    }
    if (item >= 0) carousel_select(carousel, item);
}

void course_title_4cfdb0(FrontendRankings& state, FrontendRankingServices& services, u32 a) {
    using namespace VLR_UNITY_ID;
    const Bytes resource = cobject(state).sub(course::kTitle, ui_resource::kSize);
    // The index comes in through the callback of filter_title, so it is checked against the table
    // size before the entry is read.
    if (a >= Titles5ca648.size()) fault(0x4CFDB0);
    const FrontendCarouselEntry& e = Titles5ca648[a];
    call(services, resource, ui_routine::kReset);
    configure_commit(services, resource,
                     {e.scene, e.first, e.last, 15, 0, f32(25.0f), f32(-338.0f), f32(1.0f), f32(1.0f), f32(1.0f), 0});
}

// Puts focus, top and selection back after the list was refilled. `top`, `sel` and `kind` describe
// the list before the change, while `now` is its kind after it. `reload` says that the rows were
// built anew; `flag` matters just without reload, where it asks for the scroll back to `top`.
void course_restore_4cfe10(FrontendRankings& state, FrontendRankingServices& services, bool flag, bool reload,
                           i32 top, i32 sel, i32 kind) {
    using namespace VLR_UNITY_ID;
    const Bytes object = cobject(state);
    const Bytes list = clist(state);
    const u8 phase = get8(list, list::kPhase);
    const u8 focus = get8(object, course::kFocus);
    // With focus on the carousel, or in a phase other than 0 and 3, there is no row to restore.
    // kTop and kCourseSelected then keep what the caller wrote.
    if ((phase != 0 && phase != 3) || focus == 0) return;
    const i32 now = list.i32(list::kKind);
    if (reload) {
        if (kind != 1) {
            // Row 5 of a six-row list has no place in the new list, so the selection moves to row
            // 4. Focus counts the other way from the selection: row 4 is focus 1 in kind 5 and
            // focus 2 in kind 1, where focus 1 belongs to the arrow.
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
            // Going from the scrolling list to a short one, the arrows have no counterpart. Focus
            // 1 lands on the last row (4 or 5), and focus 7 lands on row 0, whose focus number is
            // 5 in kind 5 and 6 in kind 6.
            top = 0;
            if (focus == 1) {
                sel = now == 5 ? 4 : 5;
            } else if (focus == 7) {
                put8(object, course::kFocus, now == 5 ? 5 : 6);
                sel = 0;
            }
            highlight(list, std::int64_t{top} + sel, 1);
        } else if (now == 1) {
            // The rows were filled from row 0, so the list is scrolled by the whole saved top: for
            // top 5 the call has the same arguments as one page forward from 0. On an arrow no row
            // is highlighted; the selection becomes 5 or 0 to match the arrow's end.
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
        // Needed after a set switch, which fills from row 0. After actions 6 and 8 the fill
        // already began at `top`, so their flag is false and a further scroll would move the list
        // twice.
        if (flag && now == 1) list_scroll(list, top, top, false, services);
        if (focus != 1 && focus != 7) highlight(list, std::int64_t{top} + sel, 1);
    }
    // Writes back the top that the callers zeroed before rebuilding, together with the selection
    // as corrected above.
    object.puti(course::kTop, top);
    services.globals.puti(globals::kCourseSelected, sel);
}

// Adds the ten rows for the current item and publishes the item through kVariant and kCourseSet,
// which are written before the first row is added. The list must be reset beforehand, as this
// appends.
void course_ten(FrontendRankings& state, FrontendRankingServices& services, bool flag) {
    using namespace VLR_UNITY_ID;
    const Bytes object = cobject(state);
    const Bytes list = clist(state);
    const Bytes g = services.globals;
    const i32 item = object.i32(course::kItem);
    const u8 set = get8(object, course::kSet);
    put8(g, globals::kVariant, 0);
    put8(g, globals::kCourseSet, 0);
    // Item 3 of the second set gives variant 0, course set 1 and c = 3. Item 5 gives variant 1 and
    // c = 0, so it is the variant that tells it from item 0. An item outside 0 to 5 leaves both
    // globals at 0.
    if (item >= 0 && item <= 4) {
        if (set == 1) put8(g, globals::kCourseSet, 1);
    } else if (item == 5) {
        put8(g, globals::kVariant, 1);
        put8(g, globals::kCourseSet, set);
    }
    const i32 c = item >= 0 && item <= 4 ? item : 0;
    for (i32 i = 0; i < 10; ++i) {
        // The two forms differ in the third to sixth values alone. A carousel move uses the
        // nonzero ones; init and the set switch use zeros.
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

// Both marks are cleared before the guarded call, so nothing from an earlier use of the state
// carries over, and constructed stays 0 unless courses_construct reaches its end.
bool frontend_courses_construct_4d05e0(FrontendRankings& state, FrontendRankingServices& services) {
    state.fault = 0;
    state.constructed = 0;
    return slot_edge(state, services, 0x4D05E0,
                     [&] { return rankings::VLR_UNITY_ID::courses_construct(state, services); });
}

// The output is cleared outside the guarded body, so it is empty even when the object was never
// constructed and the body returns at once.
bool frontend_courses_destroy_4d00d0(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4D00D0,
                     [&] { return rankings::VLR_UNITY_ID::courses_destroy(state, services); });
}

// Must follow the construct slot; without it the body faults with this same routine address.
bool frontend_courses_init_4d01a0(FrontendRankings& state, FrontendRankingServices& services) {
    return slot_edge(state, services, 0x4D01A0, [&] { return rankings::VLR_UNITY_ID::courses_init(state, services); });
}

// Zeroed before the guarded call as well as inside the body, so the caller reads 0 even if the
// body does not get to run.
bool frontend_courses_control_4d06d0(FrontendRankings& state, FrontendRankingServices& services,
                                     std::uint32_t& result) {
    result = 0;
    return slot_edge(state, services, 0x4D06D0,
                     [&] { return rankings::VLR_UNITY_ID::courses_control(state, services, result); });
}

// Clearing first makes each display start from an empty output instead of adding to the previous
// one.
bool frontend_courses_display_4cfb10(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CFB10,
                     [&] { return rankings::VLR_UNITY_ID::courses_display(state, services); });
}

// Cleared here too, so nothing drawn earlier stays in the output once the board is suspended.
bool frontend_courses_suspend_4cfb40(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CFB40,
                     [&] { return rankings::VLR_UNITY_ID::courses_suspend(state, services); });
}

}  // namespace velora::platform
