// What the mode rankings board (board48) and the ranking list board
// (board50) share: board50's course tables and filter titles copied from
// the installed image, the button-hint labels of both, and the
// steps both boards take alike (declared in
// frontend_rankings_board48_board50_parts.h). Each board's own steps and
// slots are in frontend_rankings_board48.cpp and frontend_rankings_board50.cpp.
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

// Each copy takes the array, the table's address in the image and the array's size in bytes, so
// the array lengths and the entry layout must match the image's tables.
const ExeCopy copy_5cd490(Rankings50_5cd490.data(), 0x5CD490, sizeof Rankings50_5cd490);
const ExeCopy copy_5cd530(Rankings50_5cd530.data(), 0x5CD530, sizeof Rankings50_5cd530);
const ExeCopy copy_5cd5d0(Rankings50_5cd5d0.data(), 0x5CD5D0, sizeof Rankings50_5cd5d0);
const ExeCopy copy_5cd658(Rankings50_5cd658.data(), 0x5CD658, sizeof Rankings50_5cd658);
const ExeCopy copy_5ccc70(Rankings50_5ccc70.data(), 0x5CCC70, sizeof Rankings50_5ccc70);
const ExeCopy copy_5cce78(Rankings50_5cce78.data(), 0x5CCE78, sizeof Rankings50_5cce78);
const ExeCopy copy_5cd080(Rankings50_5cd080.data(), 0x5CD080, sizeof Rankings50_5cd080);
const ExeCopy copy_5cd288(Rankings50_5cd288.data(), 0x5CD288, sizeof Rankings50_5cd288);
const ExeCopy copy_5cd6e0(Rankings50_5cd6e0.data(), 0x5CD6E0, sizeof Rankings50_5cd6e0);

// The table points at the array instead of holding entries, so one made before the image is copied
// still sees the copied entries later. The image address goes along and is the key
// rankings50_table looks up.
template <std::size_t N>
FrontendCarouselTable table_of(const std::array<FrontendCarouselEntry, N>& entries, std::uint32_t guest) {
    return FrontendCarouselTable{entries.data(), guest, static_cast<std::uint32_t>(N)};
}

// The hint text of action 6 by filter phase (board48; board50 differs at
// filter 3).
std::uint32_t filter_text(driving::Bytes globals, std::uint8_t phase) {
    // Filters 0 and 6 need kBook to be exactly 1, although book_filters lets any nonzero value
    // through. With kBook 1, filter 0 gives 663 while kListOpen is nonzero and 690 otherwise; a
    // filter past 10 gives the kNone value.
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

// Fills both words of an unused pair in the label arrays, which hold four pairs of a first word
// and its text.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

bool book_filters(driving::Bytes globals, std::uint32_t owner_word) {
    return (owner_word & 0xE0) == 0x80 && get8(globals, globals::kBook) != 0;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Only the second pair depends on the filter, and only with the book filters on: word 0x80, kBook
// 1 and filter 8 give the pair 16 and 693. Otherwise phase is not read.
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
        // In mode 0x80 a nonzero book takes the mode 0x20 tables and ignores the course set. Word
        // 0x81 with book 0 and set 1 gives the table at 0x5CD288.
        if (book != 0)
            return first ? table_of(Rankings50_5cd490, 0x5CD490) : table_of(Rankings50_5cd530, 0x5CD530);
        if (set == 0)
            return first ? table_of(Rankings50_5ccc70, 0x5CCC70) : table_of(Rankings50_5cd080, 0x5CD080);
        return first ? table_of(Rankings50_5cce78, 0x5CCE78) : table_of(Rankings50_5cd288, 0x5CD288);
    default:
        // Modes 0, 0xA0, 0xC0 and 0xE0 have no table and get a default one.
        return FrontendCarouselTable{};
    }
}

// Finds a table again from its image address. It also knows the filter titles, which table50 never
// returns; an unknown address gives a default table.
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

namespace board48_board50_parts {

// The sprite requests carry floats as integer words, so the bits are copied and not converted:
// 1.0f becomes 0x3F800000.
u32 fbits(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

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
    // The positions are written after init, format and print, so none of those steps can overwrite
    // them.
    object.putf(low + 52, 60.0f);
    object.putf(low + 56, 342.0f);
    object.putf(high + 52, 60.0f);
    object.putf(high + 56, 82.0f);
}

// The carousel focus marker: shown (scene 0x4400CC frame 1) while the
// focus is on the carousel, reset otherwise, then ticked.
void focus_marker(FrontendRankingServices& services, Bytes marker, std::uint8_t focus) {
    // Acts only when the held sprite and the focus disagree, so a marker already shown is not
    // configured anew. With focus 0 and no sprite it is committed once; the next call finds the
    // handle and only ticks.
    const bool holds = marker.u32(ui_resource::kHandle) != kNoSprite;
    if (focus != 0 && holds) rankings::call(services, marker, ui_routine::kReset);
    if (focus == 0 && !holds)
        rankings::configure_commit(services, marker, {0x4400CC, 1, 1, 4, 0, 0, 0, kFloatOne, kFloatOne, kFloatOne, 0});
    rankings::call(services, marker, ui_routine::kTick);
}

// A filter title sprite from a table entry.
void filter_title(FrontendRankingServices& services, Bytes resource, const FrontendCarouselEntry& e) {
    // The resource may still hold the previous title, so it is reset before it is configured
    // again.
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

// Going through the unsigned byte keeps the low eight bits: 300 gives 44 and 200 gives -56.
std::int8_t low_byte(i32 v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v)); }

// The records-book lookup words follow the filter being left: 7 to (1, 0),
// 8 to (1, 1), 9 to (0, 1) and 10 back to (0, 0).
void step_lookup(Bytes globals, std::uint8_t phase) {
    // Indexed by the filter minus 7, so leaving 8 reads the second pair. Other filters leave the
    // words unchanged, and the range test keeps the index inside the table.
    static constexpr std::array<std::array<i32, 2>, 4> kNext = {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}};
    if (phase < 7 || phase > 10) return;
    globals.puti(g::kLookupA, kNext[phase - 7][0]);
    globals.puti(g::kLookupB, kNext[phase - 7][1]);
}

// Puts the selection back after a list was refilled. kind, top and sel are the values from before,
// and after a reload the kind now in the list decides how they carry over. The locals are adjusted
// along the way and written back together at the end.
void restore_rule(const RestoreView& b, FrontendRankingServices& services, bool flag, bool reload, i32 top, i32 sel,
                  i32 kind) {
    const std::uint8_t phase = get8(b.list, rl::kPhase);
    std::uint8_t focus = get8(b.object, b.focus);
    const bool acts = phase == 0 || phase == 3 || (b.book_phases && phase >= 7 && mode_of(services) == 0x80);
    // This return writes nothing, so the top row and the selection stay as the refill left them.
    // Focus 0 is the carousel, where no row is to be lit.
    if (!acts || focus == 0) return;
    const i32 now = b.list.i32(rl::kKind);
    const auto scroll = [&] { rankings::list_scroll(b.list, top, top, false, services); };
    if (reload) {
        if (kind != 1) {
            // The sixth row of a kind 6 list has no counterpart in kinds 5 and 1, so the selection
            // falls to row 4, with focus 1 in a kind 5 list and focus 2 in a kind 1 list.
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
            // Coming from kind 1, focus 1 turns into the last row, 4 or 5, and focus 7 into row 0
            // with focus 5 or 6. Focus and row then add up to the kind: in kind 6, focus 1 goes
            // with row 5 and focus 6 with row 0.
            if (focus == 1) {
                sel = now == 5 ? 4 : 5;
            } else if (focus == 7) {
                focus = now == 5 ? 5 : 6;
                sel = 0;
            }
            top = 0;
            highlight(b.list, std::int64_t{top} + sel, 1);
        } else if (now == 1) {
            // In a kind 1 list focus 1 and focus 7 stand for the arrows: the arrow state is set
            // and no row is lit, but the selections 5 and 0 are stored all the same.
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
        // Only a caller passing flag scrolls here, and only if the list is still of kind 1.
        if (flag && now == 1) scroll();
        if (focus != 1 && focus != 7) highlight(b.list, std::int64_t{top} + sel, 1);
    }
    // Written even where nothing was adjusted, which puts back the old top row and selection over
    // what a reload stored.
    put8(b.object, b.focus, focus);
    b.object.puti(b.top, top);
    b.selected.puti(0, sel);
}

}  // namespace board48_board50_parts

}  // namespace velora::platform
