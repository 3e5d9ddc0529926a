// The rankings board (class 36, routines 0x4CA6F0 to 0x4CC390) and the
// rankings modes menu (class 51, routines 0x4CDC10 to 0x4CE170), each kept
// in the game's object layout inside its FrontendRankings buffer. The
// modes menu writes the ranking mode the boards read into the owner word;
// the rankings board shows the best entries of the mode's tables and leaves
// towards the car select, the ghost board or the records screen.
#include "frontend/frontend_rankings_rankings_modes.h"

#include <bit>
#include <cstring>

#include "frontend/frontend_base.h"
#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/object_states.h"

namespace velora::platform {

namespace rankings {

namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

// The first four addresses serve as fault codes, so a failed step latches the address of the game
// routine it stands for. kReset and kTick are instead handed to call, which names the routine to
// run on a resource.
constexpr u32 kBaseConstruct = 0x48F480;
constexpr u32 kResourceConstruct = 0x465160;
constexpr u32 kWidgetConstruct = 0x48E590;
constexpr u32 kTextDisplay = 0x48F3C0;
constexpr u32 kReset = 0x465250;
constexpr u32 kTick = 0x4659F0;

// Rankings globals.
constexpr std::size_t kGhostEntries = 15;
// Written by load_4ca740: 1 for the ten-row table and during the add of a sixth row, 0 otherwise.
constexpr std::size_t kVariant = 16;
constexpr std::size_t kLookup = 20;  // two i32
constexpr std::size_t kCourseSet = 28;
// Counts from the first row on show, not from the start of the table. The scroll position has to
// be added to reach a list row, so top 5 with row 3 is list row 8.
constexpr std::size_t kSelected = 32;  // i32, the rankings board's selected row
constexpr std::size_t kBookMode = 46;
// A nonzero value stops the board: the control faults on entry, and init faults too unless
// kRefused48 is also set.
constexpr std::size_t kRefused = 47;
constexpr std::size_t kRefused48 = 48;
// Item the modes menu opens on. Confirm stores the chosen item here and back stores 0.
constexpr std::size_t kSavedItem = 49;
constexpr std::size_t kItemTwo = 50;

// Menu sounds.
constexpr u32 kSoundMove = 1;
constexpr u32 kSoundRefused = 3;
constexpr u32 kSoundChoice = 64;

constexpr u32 kEmpty = 0xFFFFFFFFu;
constexpr std::array<u32, 8> kHints = {4, 661, kEmpty, kEmpty, kEmpty, kEmpty, 8, 662};

u32 bits(float f) { return std::bit_cast<u32>(f); }

// Entries alternate between a span and a single position, as in 0 to 10 and then 10 to 10. The
// four single positions 10, 40, 70 and 100 match the items 0 to 3 that the control allows in mode
// 1; the last span runs backwards.
constexpr FrontendCarouselEntry kCarousel5c9f98[9] = {
    {0x440086, 0, 10},  {0x440086, 10, 10}, {0x440086, 10, 40},  {0x440086, 40, 40},  {0x440086, 40, 70},
    {0x440086, 70, 70}, {0x440086, 70, 100}, {0x440086, 100, 100}, {0x440086, 100, 70},
};
// Two single positions, 10 and 40, for the items 0 and 1 of the modes other than 1.
constexpr FrontendCarouselEntry kCarousel5c9f58[5] = {
    {0x44002A, 0, 10}, {0x44002A, 10, 10}, {0x44002A, 10, 40}, {0x44002A, 40, 40}, {0x44002A, 40, 10},
};
constexpr FrontendCarouselEntry kCarousel5ca198[10] = {
    {0x44007B, 0, 10},  {0x44007B, 10, 10}, {0x44007B, 10, 40},   {0x44007B, 40, 40},   {0x44007B, 40, 70},
    {0x44007B, 70, 70}, {0x44007B, 70, 100}, {0x44007B, 100, 100}, {0x44007B, 100, 130}, {0x44007B, 130, 130},
};
// Three single positions, 10, 40 and 70, matching the menu's items 0 to 2.
constexpr FrontendCarouselEntry kCarousel5ca250[6] = {
    {0x44007C, 0, 10}, {0x44007C, 10, 10}, {0x44007C, 10, 40}, {0x44007C, 40, 40}, {0x44007C, 40, 70}, {0x44007C, 70, 70},
};

// ---------------------------------------------------------------------------
// Steps both screens take

// The ranking mode 0 to 7 of the owner word.
u32 mode_of(u32 word) { return (word >> 5) & 7; }

const LicenseRecord& licence_of(const FrontendRankingServices& services) {
    // The null case must be dealt with here, because the return below dereferences the pointer.
    if (services.licence == nullptr) Bytes::null_view();
    return *services.licence;
}

Bytes object_of(FrontendRankings& state) { return Bytes(state.buffer.data(), state.buffer.size()); }

void base_construct(Bytes object, FrontendRankingServices& services) {
    // The constructor takes a reference, so a local takes the place of an absent last_action, and
    // whatever is written to it is dropped with this call.
    std::uint32_t dummy = kNoAction;
    std::uint32_t& previous = services.last_action != nullptr ? *services.last_action : dummy;
    if (!title_base_construct_48f480(object.data, object.size, previous)) fault(kBaseConstruct);
}

void resource_construct(Bytes object, std::size_t offset) {
    const Bytes r = object.sub(offset, ui_resource::kSize);
    if (!title_ui_resource_construct_465160(r.data, r.size)) fault(kResourceConstruct);
}

void widget_construct(Bytes object, std::size_t offset, FrontendRankingServices& services) {
    std::uint32_t dummy = kNoAction;
    std::uint32_t& previous = services.last_action != nullptr ? *services.last_action : dummy;
    if (!title_widget_construct_48e590(object.sub(offset, text_widget::kSize), previous)) fault(kWidgetConstruct);
}

// The boards' text format (font 9, size 13, colour 0xFF3F474A) applied to
// an emptied widget with no text, placed at (x, y).
void text_setup(Bytes widget, float x, float y) {
    // The format is built in zeroed storage that lives only for this call. The widget is
    // initialised before the format is applied, and x and y are written last so that no earlier
    // step can overwrite them.
    std::array<std::uint8_t, text_format::kSize> storage{};
    const Bytes format(storage.data(), storage.size());
    frontend_text_format_construct_48d570(format);
    format.put32(text_format::kFont, 9);
    format.put32(text_format::kMode, 13);
    put8(format, text_format::kFlagByte, 0);
    format.put32(text_format::kColour, 0xFF3F474A);
    frontend_text_init_48e640(widget);
    text_apply_format(widget, format);
    text_printf(widget, "", 0);
    widget.putf(text_widget::kX, x);
    widget.putf(text_widget::kY, y);
}

void text_display(Bytes widget, FrontendRankings& state, FrontendRankingServices& services) {
    // The call is logged before it is tried, so a failing display still shows in the log. Missing
    // fonts and a failed layout latch the same address.
    log(services, kTextDisplay, widget.data);
    FrontendRankingsOutput& out = frontend_rankings_output(state);
    if (services.fonts == nullptr || !frontend_text_display_48f3c0(widget, services.fonts, out.lines, out.glyphs))
        fault(kTextDisplay);
}

// ---------------------------------------------------------------------------
// The rankings board

const FrontendCarouselTable& board_table(u32 mode) { return mode == 1 ? Carousel5c9f98 : Carousel5c9f58; }

Board board_of(Bytes object, FrontendRankingServices& services) {
    // Describes this board to the shared board routines by its offsets. The selected row is a
    // four-byte window onto the globals, since this board keeps that row there and not in its
    // object.
    Board b;
    b.object = object;
    b.list = list_of(object);
    b.focus = rb::kFocus;
    b.top = rb::kTop;
    b.hints = rb::kHints;
    b.selected = services.globals.sub(kSelected, 4);
    return b;
}

// Owner word bits 0 to 1 (the category) set to `category`.
void set_category(FrontendRankingServices& services, u32 category) {
    // Only two bits are replaced, so the mode in bits 5 to 7 and the 0x800 flag survive a change
    // of category.
    const u32 w = owner_word_get(services.owner);
    owner_word_set(services.owner, (w & ~3u) | (category & 3u));
}

// The highlight word of bank-B row `index`.
void highlight(Bytes list, std::int64_t index, std::int32_t value) { flag_row(list, index).puti(row::kHighlight, value); }

// The list kind the board's object chose at construct: 5 or 6.
std::int32_t own_kind(Bytes object) { return object.u32(rb::kListKind) == 5 ? 5 : 6; }

// The leave step of the control: the result and the next screen.
void leave(Bytes object, u32 result, u32 next) {
    // Only records where to go. The caller must also set kLeave, and the control then hands out
    // the result on its next call.
    object.put32(rb::kResult, result);
    object.put32(rb::kNext, next);
}

bool rankings_construct(FrontendRankings& state, FrontendRankingServices& services) {
    // The constructed flag drops first and rises only at the end, so a fault part-way leaves the
    // object marked as not built. Init, control and display then refuse it, while suspend and
    // destroy do nothing.
    state.fault = 0;
    state.constructed = 0;
    const Bytes object = object_of(state);
    base_construct(object, services);
    // Goes in after the base constructor, so that this class's own word is the one left at offset
    // 0.
    object.put32(0, rb::kVtable);
    for (std::size_t at : {rb::kCarousel + carousel::kResource, rb::kTitle, rb::kLock, rb::kMarker})
        resource_construct(object, at);
    if (!frontend_rankings_list_construct_51e080(list_of(object), services)) fault(0x51E080);
    for (std::size_t at : {rb::kText, rb::kTextSpare, rb::kFilterText}) widget_construct(object, at, services);
    object.put32(8, rb::kKind);
    put8(object, rb::kLeave, 0);
    put8(object, rb::kFocus, 0);
    const u32 w = owner_word_get(services.owner);
    // True for mode 5 (0xA0) and for modes 2 and 3, which share 0x40 under the mask 0xC0. Mode 4
    // is 0x80 and fails both tests, so it gets list kind 6.
    const bool five = (w & 0xE0) == 0xA0 || (w & 0xC0) == 0x40;
    put8(object, rb::kListKind, five ? 5 : 6);
    // The kind was written as one byte, but own_kind reads the whole 32-bit word. Stray upper
    // bytes would make a stored 5 read as something else and turn it into 6.
    put16(object, rb::kListKind + 1, 0);
    put8(object, rb::kListKind + 3, 0);
    // Starts on the last row index of the list kind: 4 for kind 5, 5 for kind 6.
    services.globals.puti(kSelected, five ? 4 : 5);
    object.puti(rb::kRows, 5);
    put8(services.globals, kGhostEntries, 0);
    state.constructed = 1;
    return true;
}

bool rankings_init(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4CAF80);
    const Bytes object = object_of(state);
    const Bytes list = list_of(object);
    put8(object, rb::kHints, 0);
    // Default next screen. Back in the control writes only a result, so it leaves towards this
    // one.
    object.put32(rb::kNext, 83);
    put8(object, rb::kLeave, 0);
    put8(object, rb::kGuard160224, 0);
    put8(object, rb::kGuard819, 0);
    put8(services.globals, kCourseSet, 0);
    object.put32(rb::kZero, 0);
    object.putf(rb::kStep, services.step);
    text_setup(object.sub(rb::kText, text_widget::kSize), 60.0f, 342.0f);
    text_setup(object.sub(rb::kFilterText, text_widget::kSize), 60.0f, 82.0f);

    const Bytes carousel = object.sub(rb::kCarousel, carousel::kSize);
    FrontendCarouselServices cs = board_carousel_services(services);
    const u32 w = owner_word_get(services.owner);
    if (mode_of(w) == 1) {
        board_carousel_done(frontend_carousel_init_51b7b0(carousel, Carousel5c9f98, 0, 8, cs), cs);
        // Mode 1 has four items but categories 0 and 1 only. A stored 3 first selects item 3, then
        // clearing bit 1 leaves category 1, the same pairing rankings_move uses. The selection
        // must therefore come before the clearing.
        board_carousel_done(frontend_carousel_select_51bdb0(carousel, static_cast<std::int32_t>(w & 3)), cs);
        owner_word_set(services.owner, owner_word_get(services.owner) & ~2u);
    } else {
        board_carousel_done(frontend_carousel_init_51b7b0(carousel, Carousel5c9f58, 0, 4, cs), cs);
        // With bit 1 set there is no such item in the two-item carousel, so it stays where its
        // init placed it.
        if ((w & 2) == 0) board_carousel_done(frontend_carousel_select_51bdb0(carousel, static_cast<std::int32_t>(w & 1)), cs);
    }
    const std::int32_t item = object.i32(rb::kItem);
    // The item is read only now, after the carousel has settled on one. An object of kind 6 resets
    // the list as 6; an object of kind 5 gives 5 for items 0 and 1, and 1 for items 2 and 3.
    const std::int32_t kind = get8(object, rb::kListKind) != 5 ? 6 : (item < 2 ? 5 : 1);
    if (!frontend_rankings_list_reset_51c440(list, kind, false, services)) fault(0x51C440);
    put8(list, list::kPhase, 0);
    object.puti(rb::kTop, 0);
    if (get8(services.globals, kRefused) != 0 && get8(services.globals, kRefused48) == 0) fault(0x4CB1B8);
    // The rows must be added before the fill that shows them. Load depends on the mode and the
    // current item, so it also has to follow the carousel setup.
    load_4ca740(object, services);
    if (!frontend_rankings_list_fill_51f280(list, 0, 0, false, services)) fault(0x51F280);
    labels(services, kHints);
    if (!frontend_rankings_list_tick_51ec80(list, services)) fault(0x51EC80);
    return true;
}

// Focus marker and lock marker of the carousel, every frame.
void markers(Bytes object, FrontendRankingServices& services) {
    // A handle of -1 means that the resource holds nothing. The marker is thus configured once
    // when focus returns to the carousel, not again on every frame, and it is reset as soon as
    // focus moves to the rows or arrows.
    const Bytes marker = object.sub(rb::kMarker, ui_resource::kSize);
    const bool holds = marker.i32(ui_resource::kHandle) != -1;
    if (get8(object, rb::kFocus) != 0) {
        if (holds) call(services, marker, kReset);
    } else if (!holds) {
        configure_commit(services, marker, {0x4400CC, 1, 1, 4, 0, bits(0.0f), bits(0.0f), bits(1.0f), bits(1.0f), bits(1.0f), 0});
    }
    call(services, marker, kTick);

    const Bytes lock = object.sub(rb::kLock, ui_resource::kSize);
    const std::int32_t item = object.i32(rb::kItem);
    // Item 2 asks the licence for 204 and item 3 for 203; items 0 and 1 have no lock. Unlike the
    // marker, the lock is reset on each call and configured again while the item stays locked.
    if (item > 1 && unlocked_4474e0(licence_of(services), item == 2 ? 204 : 203) == 0) {
        call(services, lock, kReset);
        configure_commit(services, lock,
                         {0x440047, 5, 5, 4, 0, bits(-363.0f), bits(-206.0f), bits(1.0f), bits(1.0f), bits(1.0f), 0});
    } else {
        call(services, lock, kReset);
    }
}

// A carousel move: the rows of the new item are loaded and shown, and the
// selected row is put back.
void rankings_move(Bytes object, FrontendRankingServices& services, bool right) {
    const Bytes list = list_of(object);
    // Kind, scroll position and selection are taken before the steps below overwrite them, because
    // the restore at the end needs the values from before the move.
    const std::int32_t kind = list.i32(list::kKind);
    const std::int32_t top = object.i32(rb::kTop);
    const std::int32_t sel = services.globals.i32(kSelected);
    object.puti(rb::kTop, 0);
    list_release_51c600(list, services);
    if (!frontend_rankings_list_reset_51c440(list, own_kind(object), false, services)) fault(0x51C440);
    const u32 mode = mode_of(owner_word_get(services.owner));
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_move(object.sub(rb::kCarousel, carousel::kSize), board_table(mode), right, cs), cs);
    const std::int32_t item = object.i32(rb::kItem);
    // Items 0 and 2 share category 0, items 1 and 3 category 1. The item is read after the
    // carousel move, so it is the new one.
    set_category(services, item == 0 || item == 2 ? 0 : 1);
    put8(object, rb::kGuard160224, 0);
    text_printf(object.sub(rb::kText, text_widget::kSize), "", 0);
    object.puti(rb::kTop, 0);
    // Released and reset a second time because the new item may need another list kind than the
    // one used before the move.
    list_release_51c600(list, services);
    std::int32_t reset_kind = own_kind(object);
    // Only mode 1 changes kind with the item. Items 0 and 1 use kind 6 with row 5 selected; items
    // 2 and 3 show ten rows five at a time, so the object turns to kind 5 with row 4 selected
    // while the list itself is reset as kind 1.
    if (mode == 1) {
        if (item < 2) {
            object.put32(rb::kListKind, 6);
            services.globals.puti(kSelected, 5);
            reset_kind = 6;
        } else {
            object.put32(rb::kListKind, 5);
            services.globals.puti(kSelected, 4);
            reset_kind = 1;
        }
    }
    if (!frontend_rankings_list_reset_51c440(list, reset_kind, false, services)) fault(0x51C440);
    const std::uint8_t phase = get8(list, list::kPhase);
    // With the refused flag set, phases 0 and 4 to 6 fault here before any row is loaded; phases 1
    // to 3 pass this test.
    if (get8(services.globals, kRefused) != 0 && (phase == 0 || (phase >= 4 && phase <= 6))) fault(0x4CAACD);
    load_4ca740(object, services);
    if (!frontend_rankings_list_fill_51f280(list, static_cast<std::int8_t>(phase),
                                           static_cast<std::int8_t>(object.i32(rb::kTop) & 0xFF), false, services))
        fault(0x51F280);
    // Gets the selection saved at the top, not the one just written to the globals.
    restore_4cab60(object, services, true, top, sel, kind);
}

// Confirm on the carousel: leave by the mode, or refuse a locked item.
// Answers true when the control ends at once (without the list tick).
bool rankings_choose(Bytes object, FrontendRankingServices& services) {
    const u32 mode = mode_of(owner_word_get(services.owner));
    const std::int32_t item = object.i32(rb::kItem);
    switch (mode) {
    case 1:
    case 2:
    case 3:
        // A locked item only plays the refusal sound and then drops to the category step below, so
        // the board stays open.
        if (item > 1 && unlocked_4474e0(licence_of(services), item == 2 ? 204 : 203) == 0) {
            board_sound(services, kSoundRefused);
            break;
        }
        // Keeps the full item number, 0 to 3, so that a later init can select items 2 and 3 again.
        // The early return matters: the step at the end would fold item 3 into category 1.
        set_category(services, static_cast<u32>(item) & 3);
        leave(object, 1, 10);
        board_sound(services, kSoundChoice);
        put8(object, rb::kLeave, 1);
        return true;
    case 4:
    case 5:
        leave(object, 1, 37);
        // Bit 0x800 marks the leave from modes 4 and 5. Back clears it again.
        owner_word_set(services.owner, owner_word_get(services.owner) | 0x800);
        board_sound(services, kSoundChoice);
        put8(object, rb::kLeave, 1);
        break;
    case 6:
        leave(object, 1, 43);
        board_sound(services, kSoundChoice);
        put8(object, rb::kLeave, 1);
        break;
    default:
        break;
    }
    // The carousel memo: the category follows the item.
    set_category(services, item == 0 ? 0 : 1);
    return false;
}

// Confirm on a page arrow: pages the ten rows of mode 1.
void rankings_page(Bytes object, FrontendRankingServices& services) {
    // The scroll position starts at 0 and moves by 5, so ten rows give just the values 0 and 5.
    // Focus 7 is the arrow to the previous page, focus 1 the arrow to the next.
    const Bytes list = list_of(object);
    const std::int32_t top = object.i32(rb::kTop);
    switch (get8(object, rb::kFocus)) {
    case 7:
        if (top > 0) {
            list_scroll(list, top - 5, 5, true, services);
            object.puti(rb::kTop, top - 5);
        }
        // Stands outside the test, so at the first page the arrow still lights and sounds although
        // nothing scrolls. The other arrow behaves alike at the last page.
        put8(list, list::kArrows, 2);
        board_sound(services, kSoundChoice);
        break;
    case 1:
        if (top < 5) {
            list_scroll(list, top + 5, 5, false, services);
            object.puti(rb::kTop, top + 5);
        }
        put8(list, list::kArrows, 1);
        board_sound(services, kSoundChoice);
        break;
    default:
        break;
    }
}

void rankings_up(Bytes object, FrontendRankingServices& services) {
    // Focus 0 is the carousel, 1 and 7 are the arrows and 2 to 6 the five visible rows. Focus
    // rises as the row index falls: from focus 3 on row 3, one step gives focus 4 on row 2.
    const Bytes list = list_of(object);
    const std::int32_t top = object.i32(rb::kTop);
    std::int32_t sel = services.globals.i32(kSelected);
    const std::uint8_t focus = get8(object, rb::kFocus);
    switch (focus) {
    case 1:
        put8(object, rb::kFocus, 7);
        put8(list, list::kArrows, 2);
        break;
    case 0:
        put8(object, rb::kFocus, 1);
        put8(list, list::kArrows, 1);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        put8(list, list::kArrows, 0);
        // The old row loses its highlight before the index changes, since the index is what finds
        // it. At row 0 the selection stays and is lit again, while the focus still advances.
        if (sel > 0) {
            highlight(list, std::int64_t{top} + sel, 0);
            --sel;
            services.globals.puti(kSelected, sel);
        }
        highlight(list, std::int64_t{top} + sel, 1);
        put8(object, rb::kFocus, static_cast<std::uint8_t>(focus + 1));
        break;
    case 6:
        highlight(list, std::int64_t{top} + sel, 0);
        put8(object, rb::kFocus, 7);
        put8(list, list::kArrows, 2);
        break;
    // Focus 7 is the top, so the press returns before the sound and stays silent.
    default:
        return;
    }
    board_sound(services, kSoundMove);
}

void rankings_down(Bytes object, FrontendRankingServices& services) {
    // Mirrors rankings_up: the focus falls while the row index rises, and focus 0 ends the way
    // without a sound.
    const Bytes list = list_of(object);
    const std::int32_t top = object.i32(rb::kTop);
    std::int32_t sel = services.globals.i32(kSelected);
    const std::uint8_t focus = get8(object, rb::kFocus);
    switch (focus) {
    case 2:
        put8(object, rb::kFocus, 1);
        put8(list, list::kArrows, 1);
        // Leaving the rows for the arrow has to clear the highlight, or the row would stay lit
        // without focus.
        highlight(list, std::int64_t{top} + sel, 0);
        break;
    case 1:
        put8(object, rb::kFocus, 0);
        put8(list, list::kArrows, 0);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        put8(list, list::kArrows, 0);
        // Row 4 is the last of the five visible rows. From there the focus still falls, but the
        // selection stays.
        if (sel < 4) {
            highlight(list, std::int64_t{top} + sel, 0);
            ++sel;
            services.globals.puti(kSelected, sel);
        }
        highlight(list, std::int64_t{top} + sel, 1);
        put8(object, rb::kFocus, static_cast<std::uint8_t>(focus - 1));
        break;
    case 7:
        put8(object, rb::kFocus, 1);
        put8(list, list::kArrows, 1);
        break;
    default:
        return;
    }
    board_sound(services, kSoundMove);
}

// Actions 6 and 8: the next filter phase, shown again from bank A.
void rankings_filter(Bytes object, FrontendRankingServices& services) {
    const Bytes list = list_of(object);
    const bool refused = get8(services.globals, kRefused) != 0;
    const std::int32_t item = object.i32(rb::kItem);
    // Without the refused flag the limit is 0, so phase 0 stays 0 and the press just refills the
    // list. With it, the phases run 0, 3, 0 for items 0 and 1, and 0, 3, 4, 5, 6, 0 for items 2
    // and 3.
    const std::int8_t limit = !refused ? 0 : (item > 1 ? 6 : 3);
    auto phase = static_cast<std::int8_t>(get8(list, list::kPhase));
    if (phase >= limit) {
        phase = 0;
    } else if (refused) {
        phase = phase == 0 ? 3 : static_cast<std::int8_t>(phase + 1);
    }
    // Stored before the fault below, so the new phase remains in the list even when the step ends
    // there.
    put8(list, list::kPhase, static_cast<std::uint8_t>(phase));
    if (refused) fault(0x4CA8C0);
    const std::int32_t top = object.i32(rb::kTop);
    if (!frontend_rankings_list_fill_51f280(list, phase, static_cast<std::int8_t>(top & 0xFF), false, services))
        fault(0x51F280);
    // Nothing was scrolled or moved, so the current position, row and kind are passed, with
    // restoring false.
    restore_4cab60(object, services, false, top, services.globals.i32(kSelected), list.i32(list::kKind));
    labels(services, kHints);
}

bool rankings_control(FrontendRankings& state, FrontendRankingServices& services, u32& out) {
    // A true answer means only that the step ran without a fault. Whether the board is leaving
    // shows in out, which stays 0 until then.
    if (state.constructed == 0) fault(0x4CB480);
    if (get8(services.globals, kRefused) != 0) fault(0x4CB49D);
    const Bytes object = object_of(state);
    if (get8(object, rb::kGuard819) != 0) fault(0x4CB55F);
    const Bytes list = list_of(object);
    board_labels(board_of(object, services), services);
    markers(object, services);
    driving::object_store_depth_pair_442f20(services.owner, 0, 0);
    // The leave chosen in one call is reported in the next. Labels and markers have still been
    // updated by then, but the carousel, the input and the list are no longer touched.
    if (get8(object, rb::kLeave) != 0) {
        out = object.u32(rb::kResult);
        return true;
    }
    const u32 mode = mode_of(owner_word_get(services.owner));
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_tick_51be30(object.sub(rb::kCarousel, carousel::kSize), board_table(mode), cs), cs);
    if (get8(object, rb::kGuard160224) != 0) fault(0x4CB708);
    // The same flag as on entry, tested again after the carousel tick with a different address, so
    // the latched fault tells which of the two tests stopped the board.
    if (get8(services.globals, kRefused) != 0) fault(0x4CB285);
    const std::uint8_t phase = get8(list, list::kPhase);
    if (phase <= 2) {
        // Picks the title entry by phase. Phase 0 takes entry 6, which shows position 8 of scene
        // 0x4400DE.
        constexpr u32 kEntry[3] = {6, 2, 1};
        title_4ca9b0(object, kEntry[phase], services);
    } else {
        text_printf(object.sub(rb::kFilterText, text_widget::kSize), "UNKNOWN FILTER", 14);
    }

    const u32 action = board_input_action(object, services, 0);
    const std::int32_t item = object.i32(rb::kItem);
    // Only items 2 and 3 of mode 1 hold ten rows. Elsewhere up and down are ignored, and confirm
    // acts on the carousel alone.
    const bool pages = mode == 1 && item > 1;
    switch (action) {
    case kActionConfirm:
        if (get8(object, rb::kFocus) == 0) {
            // True only for an unlocked leave in modes 1 to 3, which skips the list tick at the
            // end.
            if (rankings_choose(object, services)) return true;
        } else if (pages) {
            rankings_page(object, services);
        }
        break;
    case kActionBack: {
        // Clears the category bits and the 0x800 flag, but keeps the mode. The next screen is not
        // written, so the one set by init stands.
        const u32 w = owner_word_get(services.owner) & ~3u;
        owner_word_set(services.owner, w & ~0x800u);
        highlight(list, object.i32(rb::kTop) + services.globals.i32(kSelected), 0);
        object.put32(rb::kResult, 2);
        put8(object, rb::kLeave, 1);
        break;
    }
    case kActionUp:
        if (get8(object, rb::kGuard160224) == 0 && pages) rankings_up(object, services);
        break;
    case kActionDown:
        if (pages) rankings_down(object, services);
        break;
    case kActionLeft:
        if (item != 0) rankings_move(object, services, false);
        break;
    case kActionRight:
        // The last item is 3 in mode 1 and 1 in the other modes, as their carousel tables allow.
        // The move must not be called at either end.
        if (item != (mode == 1 ? 3 : 1)) rankings_move(object, services, true);
        break;
    case 6:
    case 8:
        rankings_filter(object, services);
        break;
    default:
        break;
    }
    // Runs after the action, so rows that were loaded, scrolled or lit in this call are already
    // part of the tick.
    if (!frontend_rankings_list_tick_51ec80(list, services)) fault(0x51EC80);
    return true;
}

bool rankings_display(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4CC390);
    const Bytes object = object_of(state);
    if (!frontend_rankings_list_display_51edc0(list_of(object), state, services)) fault(0x51EDC0);
    text_display(object.sub(rb::kText, text_widget::kSize), state, services);
    text_display(object.sub(rb::kFilterText, text_widget::kSize), state, services);
    return true;
}

bool rankings_suspend(FrontendRankings& state, FrontendRankingServices& services) {
    // Answers true on an object that was not built, so a teardown can be repeated or run after a
    // failed construct without latching a fault.
    if (state.constructed == 0) return true;
    const Bytes object = object_of(state);
    const Bytes list = list_of(object);
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_release_51bc30(object.sub(rb::kCarousel, carousel::kSize), cs), cs);
    for (std::size_t at : {rb::kLock, rb::kTitle, rb::kMarker}) call(services, object.sub(at, ui_resource::kSize), kReset);
    call(services, list.sub(list::kFrame, ui_resource::kSize), kReset);
    list_release_51c600(list, services);
    // The object stays constructed, so init can follow directly. With the flag cleared, a later
    // control does not report the old result again.
    put8(object, rb::kLeave, 0);
    return true;
}

bool rankings_destroy(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) return true;
    const Bytes object = object_of(state);
    // The list's records go first, then the resources in the reverse of the order in which
    // construct made them.
    release_list_records(list_of(object), services);
    for (std::size_t at : {rb::kMarker, rb::kLock, rb::kTitle, rb::kCarousel + carousel::kResource})
        call(services, object.sub(at, ui_resource::kSize), kReset);
    // Cleared last, so a second destroy returns at once and does not release anything twice.
    state.constructed = 0;
    return true;
}

// ---------------------------------------------------------------------------
// The modes menu

const FrontendCarouselTable& menu_table(FrontendRankingServices& services) {
    // The two tables differ in length, so callers have to take the last index from the table's
    // count and not from a fixed number.
    return get8(services.globals, kBookMode) != 0 ? Carousel5ca250 : Carousel5ca198;
}

// The owner's ranking mode (bits 5 to 7 of byte 524) set to `mode`; the
// other bits of the word stay.
void set_mode(FrontendRankingServices& services, u32 mode) {
    const u32 w = owner_word_get(services.owner);
    // Mode 4, for example, becomes 0x80 after the old bits under 0xE0 are cleared.
    owner_word_set(services.owner, (w & ~0xE0u) | ((mode & 7) << 5));
}

// Items 0 to 2 choose the modes 1, 2 and 4; item 2 also marks globals +50.
void choose_item(FrontendRankingServices& services, std::int32_t item) {
    // The item is used as a shift count and so must not be negative: 0, 1 and 2 give the modes 1,
    // 2 and 4. Larger items change nothing.
    if (item > 2) return;
    set_mode(services, 1u << item);
    put8(services.globals, kItemTwo, item == 2 ? 1 : 0);
}

// The mode-field step after a move.
void mode_field(Bytes object, FrontendRankingServices& services, bool left) {
    // With the book mode flag the modes are 1, 2 and 4 as in choose_item. Without it, browsing
    // right to item 2 gives mode 3, and only confirm turns that into 4.
    const std::int32_t c = object.i32(mm::kItem);
    if (get8(services.globals, kBookMode) != 0) {
        choose_item(services, c);
        return;
    }
    set_mode(services, left && c > 1 ? 4u : static_cast<u32>(c + 1));
}

void menu_release(Bytes object, FrontendRankingServices& services) {
    // Called when the control leaves and again by suspend, so one visit may release the carousel
    // twice.
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_release_51bc30(object.sub(mm::kCarousel, carousel::kSize), cs), cs);
}

bool modes_construct(FrontendRankings& state, FrontendRankingServices& services) {
    state.fault = 0;
    state.constructed = 0;
    const Bytes object = object_of(state);
    base_construct(object, services);
    // As on the rankings board, the class word follows the base constructor and the constructed
    // flag comes last, so a fault in between leaves the menu unusable.
    object.put32(0, mm::kVtable);
    resource_construct(object, mm::kCarousel + carousel::kResource);
    resource_construct(object, mm::kResource);
    if (!frontend_rankings_list_construct_51e080(mlist(object), services)) fault(0x51E080);
    widget_construct(object, mm::kText, services);
    widget_construct(object, mm::kText2, services);
    object.put32(8, mm::kKind);
    put8(object, mm::kLeaving, 0);
    put8(services.globals, kGhostEntries, 0);
    state.constructed = 1;
    return true;
}

bool modes_init(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) fault(0x4CDC10);
    const Bytes object = object_of(state);
    // Both lookup values start again from 0 each time the menu opens.
    services.globals.put32(kLookup, 0);
    services.globals.put32(kLookup + 4, 0);
    object.put32(mm::kNext, 83);
    put8(object, mm::kLeaving, 0);
    put8(object, mm::kCleared, 0);
    put8(object, mm::kCleared2, 0);
    object.putf(mm::kStep, services.step);
    text_setup(object.sub(mm::kText, text_widget::kSize), 60.0f, 342.0f);
    text_setup(object.sub(mm::kText2, text_widget::kSize), 60.0f, 82.0f);
    const FrontendCarouselTable& table = menu_table(services);
    const Bytes carousel = object.sub(mm::kCarousel, carousel::kSize);
    FrontendCarouselServices cs = board_carousel_services(services);
    // The last index is 9 for the longer table and 5 for the shorter one.
    board_carousel_done(frontend_carousel_init_51b7b0(carousel, table, 0, table.count - 1, cs), cs);
    // Reopens on the item last confirmed, or on item 0 after back. The carousel must have its
    // table before an item can be selected.
    board_carousel_done(frontend_carousel_select_51bdb0(carousel, get8(services.globals, kSavedItem)), cs);
    const Bytes list = mlist(object);
    if (!frontend_rankings_list_reset_51c440(list, 6, false, services)) fault(0x51C440);
    put8(list, list::kPhase, 0);
    return true;
}

bool modes_control(FrontendRankings& state, FrontendRankingServices& services, u32& out) {
    if (state.constructed == 0) fault(0x4CDF40);
    const Bytes object = object_of(state);
    // The carousel was released when the choice was made, so this return must come before the tick
    // below.
    if (get8(object, mm::kLeaving) != 0) {
        out = object.u32(mm::kResult);
        return true;
    }
    const FrontendCarouselTable& table = menu_table(services);
    const Bytes carousel = object.sub(mm::kCarousel, carousel::kSize);
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_tick_51be30(carousel, table, cs), cs);
    const u32 action = board_input_action(object, services, 1);
    const std::int32_t c = object.i32(mm::kItem);
    switch (action) {
    case kActionConfirm:
        // Sets the final mode whatever browsing left behind. Item 2 ends as mode 4 with globals
        // +50 marked.
        choose_item(services, c);
        put8(services.globals, kSavedItem, static_cast<std::uint8_t>(c));
        object.put32(mm::kNext, 48);
        object.put32(mm::kResult, 1);
        menu_release(object, services);
        put8(object, mm::kLeaving, 1);
        break;
    case kActionBack:
        // Forgets the saved item, so the next visit starts at item 0. The next screen remains the
        // one from init.
        put8(services.globals, kSavedItem, 0);
        object.put32(mm::kResult, 2);
        menu_release(object, services);
        put8(object, mm::kLeaving, 1);
        break;
    case kActionLeft:
        if (c == 0) break;
        board_carousel_done(frontend_carousel_move(carousel, table, false, cs), cs);
        // Needed for globals +50, which it clears once item 2 is left; without the book mode flag,
        // mode_field does not touch that byte. The mode is then written again with the same value,
        // 1 or 2.
        choose_item(services, object.i32(mm::kItem));
        mode_field(object, services, true);
        break;
    case kActionRight:
        // Item 2 is the last one in both tables, even though the longer table has more positions.
        if (c == 2) break;
        board_carousel_done(frontend_carousel_move(carousel, table, true, cs), cs);
        mode_field(object, services, false);
        break;
    default:
        break;
    }
    return true;
}

bool modes_suspend(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) return true;
    const Bytes object = object_of(state);
    // Releases only the carousel. The list's records and the other resource wait for destroy.
    menu_release(object, services);
    put8(object, mm::kLeaving, 0);
    return true;
}

bool modes_destroy(FrontendRankings& state, FrontendRankingServices& services) {
    if (state.constructed == 0) return true;
    const Bytes object = object_of(state);
    // Same order as on the rankings board: records, then the resources in reverse, then the flag.
    release_list_records(mlist(object), services);
    call(services, object.sub(mm::kResource, ui_resource::kSize), kReset);
    call(services, object.sub(mm::kCarousel + carousel::kResource, ui_resource::kSize), kReset);
    state.constructed = 0;
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Each table pairs an entry array with its game address and its count. The count must equal the
// array's length, because the menu derives its last index from it.
const FrontendCarouselTable Carousel5c9f98{VLR_UNITY_ID::kCarousel5c9f98, 0x5C9F98, 9};
const FrontendCarouselTable Carousel5c9f58{VLR_UNITY_ID::kCarousel5c9f58, 0x5C9F58, 5};
const FrontendCarouselTable Carousel5ca198{VLR_UNITY_ID::kCarousel5ca198, 0x5CA198, 10};
const FrontendCarouselTable Carousel5ca250{VLR_UNITY_ID::kCarousel5ca250, 0x5CA250, 6};

// Entries 0 to 6 show the position two above their index. The last two hold the same scene and
// position numbers that markers uses for the focus marker and the lock.
const std::array<FrontendCarouselEntry, 9> Titles5ca008 = {{
    {0x4400DE, 2, 2},
    {0x4400DE, 3, 3},
    {0x4400DE, 4, 4},
    {0x4400DE, 5, 5},
    {0x4400DE, 6, 6},
    {0x4400DE, 7, 7},
    {0x4400DE, 8, 8},
    {0x4400CC, 1, 1},
    {0x440047, 5, 5},
}};

Bytes list_of(Bytes object) {
    // The object must reach the end of the list before a window onto it is cut.
    object.require(rb::kListEnd);
    return object.sub(rb::kList, list::kSize);
}

Bytes mlist(Bytes object) { return object.sub(mm::kList, list::kSize); }

void load_4ca740(Bytes object, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const Bytes list = list_of(object);
    const u32 w = owner_word_get(services.owner);
    // The ten-row table belongs to items 2 and 3 of mode 1. This path returns early, leaving the
    // variant at 1 and the row count unchanged.
    const bool ten = mode_of(w) == 1 && object.i32(rb::kItem) > 1;
    put8(services.globals, kVariant, ten ? 1 : 0);
    put8(services.globals, kGhostEntries, 0);
    put8(services.globals, kCourseSet, 0);
    if (ten) {
        for (std::int32_t j = 0; j < 10; ++j)
            frontend_rankings_list_add_51e140(list, {6, j, 0, 0, 0, j, 0, 0, j, 0, 0, -1}, services);
        return;
    }
    for (std::int32_t n = 0; n < 5; ++n)
        frontend_rankings_list_add_51e140(list, {1, n, 0, 0, 0, n, 0, n, 0, 0, 0, -1}, services);
    // Modes 4 (0x80) and 1 (0x20) get a sixth row. The variant is 1 just for that add and goes
    // back to 0, while the row count becomes 6.
    if ((w & 0xE0) == 0x80 || (w & 0xE0) == 0x20) {
        put8(services.globals, kVariant, 1);
        object.puti(rb::kRows, 6);
        frontend_rankings_list_add_51e140(list, {1, 5, 0, 0, 0, 0, 0, 5, 0, 0, 0, -1}, services);
        put8(services.globals, kVariant, 0);
    } else {
        put8(services.globals, kVariant, 0);
        object.puti(rb::kRows, 5);
    }
}

void title_4ca9b0(Bytes object, std::uint32_t index, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    // The checked access throws for an index above 8, before the old title is reset.
    const FrontendCarouselEntry& e = Titles5ca008.at(index);
    const Bytes title = object.sub(rb::kTitle, ui_resource::kSize);
    // The old title is let go before the new one is configured in the same resource.
    call(services, title, kReset);
    configure_commit(services, title,
                     {e.scene, e.first, e.last, 15, 0, bits(25.0f), bits(-338.0f), bits(1.0f), bits(1.0f), bits(1.0f), 0});
}

void restore_4cab60(Bytes object, FrontendRankingServices& services, bool restoring, std::int32_t top,
                    std::int32_t sel, std::int32_t kind) {
    using namespace VLR_UNITY_ID;
    // Binds the shared restore to this board's offsets and to the selected row in the globals.
    board_restore(board_of(object, services), services, restoring, top, sel, kind);
}

}  // namespace rankings

using rankings::slot_edge;

bool frontend_rankings_construct_4cb300(FrontendRankings& state, FrontendRankingServices& services) {
    // Output left from an earlier use is dropped before the body runs, so a failed construct
    // leaves no old lines behind.
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CB300,
                     [&] { return rankings::VLR_UNITY_ID::rankings_construct(state, services); });
}

bool frontend_rankings_init_4caf80(FrontendRankings& state, FrontendRankingServices& services) {
    // Unlike construct and display, init and control do not clear the output, so the lines drawn
    // last remain available until the next display.
    return slot_edge(state, services, 0x4CAF80, [&] { return rankings::VLR_UNITY_ID::rankings_init(state, services); });
}

bool frontend_rankings_control_4cb480(FrontendRankings& state, FrontendRankingServices& services,
                                      std::uint32_t& result) {
    // Set before the body, so a fault or an ordinary frame reads as 0. Afterwards it is 1 for a
    // choice and 2 for back.
    result = 0;
    return slot_edge(state, services, 0x4CB480,
                     [&] { return rankings::VLR_UNITY_ID::rankings_control(state, services, result); });
}

bool frontend_rankings_display_4cc390(FrontendRankings& state, FrontendRankingServices& services) {
    // Cleared on each call, since the texts are written into the same output; otherwise the lines
    // of earlier frames could remain.
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CC390,
                     [&] { return rankings::VLR_UNITY_ID::rankings_display(state, services); });
}

bool frontend_rankings_suspend_4ca6f0(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CA6F0,
                     [&] { return rankings::VLR_UNITY_ID::rankings_suspend(state, services); });
}

bool frontend_rankings_destroy_4caeb0(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CAEB0,
                     [&] { return rankings::VLR_UNITY_ID::rankings_destroy(state, services); });
}

bool frontend_modes_construct_4ce170(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CE170,
                     [&] { return rankings::VLR_UNITY_ID::modes_construct(state, services); });
}

bool frontend_modes_init_4cdc10(FrontendRankings& state, FrontendRankingServices& services) {
    return slot_edge(state, services, 0x4CDC10, [&] { return rankings::VLR_UNITY_ID::modes_init(state, services); });
}

bool frontend_modes_control_4cdf40(FrontendRankings& state, FrontendRankingServices& services,
                                   std::uint32_t& result) {
    // As for the board, 0 means stay. The 1 of a confirm or the 2 of back arrives one call after
    // the press.
    result = 0;
    return slot_edge(state, services, 0x4CDF40,
                     [&] { return rankings::VLR_UNITY_ID::modes_control(state, services, result); });
}

bool frontend_modes_suspend_4cdd50(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CDD50, [&] { return rankings::VLR_UNITY_ID::modes_suspend(state, services); });
}

bool frontend_modes_destroy_4cdea0(FrontendRankings& state, FrontendRankingServices& services) {
    frontend_rankings_clear_output(state);
    return slot_edge(state, services, 0x4CDEA0, [&] { return rankings::VLR_UNITY_ID::modes_destroy(state, services); });
}

}  // namespace velora::platform
