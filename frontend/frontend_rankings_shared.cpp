/*
 * Gives the ranking boards their common steps over raw byte views: logged UI requests, button
 * hints, text widget filling, row selection and teardown. A request is logged first and then made;
 * a refusal is thrown as a Fault, which slot_edge turns into the latched fault word. Nothing is
 * rolled back on a throw, so bytes written before it stay written. board_restore sets focus,
 * arrows, highlight and selected row after a fill, and board_labels reads those highlights, so
 * hints match the list only when it runs afterwards.
 */
#include "frontend/frontend_rankings_shared.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "frontend/frontend_base.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

FrontendRankingsOutput& frontend_rankings_output(FrontendRankings& state) {
    // Made on first use and then kept, so later calls add to the same lists until
    // frontend_rankings_clear_output empties them.
    if (!state.output) state.output = std::make_shared<FrontendRankingsOutput>();
    return *state.output;
}

void frontend_rankings_clear_output(FrontendRankings& state) {
    // A state without output is left without one; clearing does not create it.
    if (!state.output) return;
    state.output->glyphs.clear();
    state.output->images.clear();
}

FrontendListImage frontend_list_image_42d280(std::uint32_t image, std::int32_t x, std::int32_t y) {
    FrontendListImage record;
    record.routine = 0x42D280;
    // Every argument travels as a 32-bit pattern: x = -1 becomes 0xFFFFFFFF, and the closing 10.0
    // is stored as its float bits 0x41200000, not as the integer 10.
    record.args = {0,
                   image,
                   0xFFFFFFFFu,
                   static_cast<std::uint32_t>(x),
                   static_cast<std::uint32_t>(y),
                   0,
                   0,
                   0,
                   std::bit_cast<std::uint32_t>(10.0f)};
    return record;
}

namespace rankings {

// Fault has no std::exception base, so a handler for standard errors alone does not stop it;
// slot_edge catches it separately to keep the exact address.
void fault(std::uint32_t address) { throw Fault{address}; }

void latch(FrontendRankings& state, FrontendRankingServices& services, std::uint32_t address) {
    state.fault = address;
    services.fault_out = address;
}

void log(const FrontendRankingServices& services, std::uint32_t routine, const void* object,
         const std::uint32_t* words, std::size_t count) {
    if (services.log == nullptr) return;
    LogEntry entry;
    entry.routine = routine;
    if (object != nullptr) {
        const auto at = reinterpret_cast<std::uintptr_t>(object);
        const auto base = reinterpret_cast<std::uintptr_t>(services.log_base);
        // The log holds offsets rather than pointers, so entries do not depend on where the block
        // was allocated. An object exactly at log_base logs 0, the same as no object.
        entry.object = static_cast<std::uint32_t>(at - base);
    }
    // Words past the twelfth are dropped without notice, and a null `words` copies nothing
    // whatever `count` says, leaving the entry's words at 0.
    const std::size_t n = words == nullptr ? 0 : std::min<std::size_t>(count, entry.words.size());
    std::copy_n(words, n, entry.words.begin());
    services.log->push_back(entry);
}

void log(const FrontendRankingServices& services, std::uint32_t routine, const void* object,
         std::initializer_list<std::uint32_t> words) {
    log(services, routine, object, words.begin(), words.size());
}

std::uint8_t get8(driving::Bytes view, std::size_t offset) {
    if (!view.fits(offset, 1)) driving::Bytes::out_of_view(offset, 1, view.size);
    return view.data[offset];
}

void put8(driving::Bytes view, std::size_t offset, std::uint8_t value) {
    if (!view.fits(offset, 1)) driving::Bytes::out_of_view(offset, 1, view.size);
    view.data[offset] = value;
}

void put16(driving::Bytes view, std::size_t offset, std::uint16_t value) {
    if (!view.fits(offset, 2)) driving::Bytes::out_of_view(offset, 2, view.size);
    // Low byte first, whatever the host's byte order: 0x1234 is stored as 0x34, 0x12. Writing
    // bytes also lets `offset` be odd.
    view.data[offset] = static_cast<std::uint8_t>(value);
    view.data[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}


namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

// The owner's embedded UI block, from which the hint commands and the hint
// words are counted.
constexpr u32 kOwnerBlock = 1308;
constexpr u32 kHintPage = 2340;
constexpr u32 kOwnerWord = 524;
constexpr u32 kHintsRoutine = 0x440EA0;

// While this globals byte is non-zero board_labels sends nothing and board_restore clears the
// selection, except for a restoring call in phase 3.
constexpr u32 kGlobalsUnsupported = 47;  // a mode the native boards stop on

// The selected-row word's "nothing chosen" value after a clear.
constexpr std::int32_t kNoRow = 5;

}  // namespace VLR_UNITY_ID
}  // namespace

void call(FrontendRankingServices& services, Bytes resource, u32 routine, const u32* words, std::size_t count,
          u32& out) {
    // Logged before the size check and the request, so a call that then faults is still the last
    // entry in the log.
    log(services, routine, resource.data, words, count);
    resource.require(ui_resource::kSize);
    u32 failure = 0;
    if (!frontend_ui_request(services.ui, nullptr, routine, resource, words, count, out, failure)) fault(failure);
}

void call(FrontendRankingServices& services, Bytes resource, u32 routine) {
    u32 out = 0;
    call(services, resource, routine, nullptr, 0, out);
}

void configure_commit(FrontendRankingServices& services, Bytes resource, const std::array<u32, 11>& words) {
    u32 out = 0;
    // A refused configure throws here, so the commit is neither logged nor made.
    call(services, resource, ui_routine::kConfigure, words.data(), words.size(), out);
    call(services, resource, ui_routine::kCommit, nullptr, 0, out);
}

void labels(FrontendRankingServices& services, const std::array<u32, 8>& words) {
    using namespace VLR_UNITY_ID;
    log(services, kHintsRoutine, nullptr, words.data(), words.size());
    const Bytes owner = services.owner;
    // Checked before the subtraction below, which would otherwise run below zero for an owner
    // shorter than 1,308 bytes.
    if (!owner.fits(kOwnerBlock, 0)) Bytes::out_of_view(kOwnerBlock, 0, owner.size);
    const Bytes block = owner.sub(kOwnerBlock, owner.size - kOwnerBlock);
    if (services.notify == nullptr) fault(kHintsRoutine);
    u32 result = 0, failure = 0;
    if (!frontend_ui_command(services.ui, nullptr, kHintsRoutine, block, words.data(), words.size(), *services.notify,
                             result, failure))
        fault(failure);
}

u32 label_word(Bytes owner, u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    const u32 page = owner.u32(kHintPage);
    if (page >= 32) fault(0x4464B0);
    // Summed in 64 bits so that large a or b cannot wrap back into the view. With a = 0, b = 3 and
    // page 2 the word is at 1,308 + 12 + 64 = 1,384.
    const std::uint64_t at = std::uint64_t{kOwnerBlock} + a + 4ull * b + 32ull * page;
    if (!owner.fits(at, 4)) Bytes::out_of_view(static_cast<std::size_t>(at), 4, owner.size);
    return owner.u32(static_cast<std::size_t>(at));
}

void text_apply_format(Bytes widget, Bytes format) {
    namespace tw = text_widget;
    namespace tf = text_format;
    // Both sizes are checked before the first write, so a short view leaves the widget untouched.
    widget.require(tw::kSize);
    format.require(tf::kSize);
    // The format's text sits at its first byte. A '%' in it faults here, before any of the other
    // fields are copied.
    text_printf(widget, reinterpret_cast<const char*>(format.data), tw::kTextCapacity);
    widget.put32(tw::kLineLimit, format.u32(tf::kLineLimit));
    const std::int32_t x0 = format.i32(tf::kClipX0), y0 = format.i32(tf::kClipY0);
    const std::int32_t x1 = format.i32(tf::kClipX1), y1 = format.i32(tf::kClipY1);
    widget.puti(tw::kClipX0, x0);
    widget.puti(tw::kClipY0, y0);
    widget.puti(tw::kClipX1, x1);
    widget.puti(tw::kClipY1, y1);
    // Only a clip with both width and height turns wrapping on. An empty clip leaves the wrap byte
    // as it was rather than clearing it, so a reused widget keeps its earlier setting.
    if (x0 < x1 && y0 < y1) put8(widget, tw::kWrap, 1);
    widget.put32(tw::kFont, format.u32(tf::kFont));
    widget.put32(tw::kColour, format.u32(tf::kColour));
    widget.put32(tw::kMode, format.u32(tf::kMode));
    widget.put32(tw::kScaleY, format.u32(tf::kScaleY));
    widget.put32(tw::kScaleX, format.u32(tf::kScaleX));
    put8(widget, tw::kFlagByte, get8(format, tf::kFlagByte));
    widget.put32(tw::kX, format.u32(tf::kX));
    widget.put32(tw::kY, format.u32(tf::kY));
    widget.put32(tw::kFlags, format.u32(tf::kFlags));
}

// x86 0x48EE80 with a plain text. The text is never a format: a '%' is
// refused rather than read as a conversion.
void text_printf(Bytes widget, const char* text, std::size_t length) {
    namespace tw = text_widget;
    // The scan stops at `length`, so the text need not end in a NUL; a null pointer counts as an
    // empty text.
    const std::size_t n = text == nullptr ? 0 : ::strnlen(text, length);
    if (n > tw::kTextCapacity - 1 || std::memchr(text == nullptr ? "" : text, '%', n) != nullptr) fault(0x48EE80);
    const Bytes field = widget.sub(tw::kText, n + 1);
    // memmove allows the source to overlap the widget's own text field. The NUL goes in
    // afterwards, at the end of the new text.
    if (n != 0) std::memmove(field.data, text, n);
    field.data[n] = 0;
    put16(widget, tw::kLength, static_cast<std::uint16_t>(n));
    put16(widget, tw::kLength + 2, 0);
}

u32 owner_word_get(Bytes owner) { using namespace VLR_UNITY_ID; return owner.u32(kOwnerWord); }

// Replaces the whole word. It packs several fields, so changing one of them means reading the
// word, masking that field and writing the rest back unchanged.
void owner_word_set(Bytes owner, u32 value) { using namespace VLR_UNITY_ID; owner.put32(kOwnerWord, value); }

// The row number comes as a 64-bit sum of two game words (top row plus
// selected row), so that crafted words cannot overflow before the check.
Bytes flag_row(Bytes list, std::int64_t row) {
    // Rows -15 to -1 lie in bank A's bytes: the game's own reach, kept.
    if (row < -15 || row > (std::int64_t{1} << 40)) fault(0x51F280);
    // The bounds above keep the product within 64 bits and the result from going negative. Row -15
    // gives 77,988 - 77,940 = 48, the start of bank A; row 1 gives 83,184.
    const std::int64_t at = static_cast<std::int64_t>(list::kBankB) + std::int64_t{row::kSize} * row;
    if (!list.fits(static_cast<std::uint64_t>(at), 56)) fault(0x51F280);
    return list.sub(static_cast<std::size_t>(at), 56);
}

void board_labels(const Board& board, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    if (get8(services.globals, kGlobalsUnsupported) != 0) return;
    bool highlighted = false;
    // Stops at the first highlighted row; which row it is does not matter, only that one exists.
    for (std::int32_t i = 0; i < 10 && !highlighted; ++i) highlighted = flag_row(board.list, i).i32(row::kHighlight) != 0;
    const std::uint8_t wanted = highlighted ? 1 : 0;
    if (get8(board.object, board.hints) == wanted) return;
    constexpr u32 kNone = 0xFFFFFFFFu;
    if (highlighted)
        labels(services, {kNone, kNone, kNone, kNone, kNone, kNone, 8, 662});
    else
        labels(services, {4, 661, kNone, kNone, kNone, kNone, 8, 662});
    // Stored only after the hints went out. If labels throws, the old state stays and the next
    // call tries again.
    put8(board.object, board.hints, wanted);
}

void board_put(Bytes object, u32 offset, u32 value) { object.put32(offset, value); }

void board_highlight(const Board& board, bool moved, std::int32_t sel, std::int32_t top) {
    // Only sets a highlight, never removes one, so an earlier row's mark must already be gone.
    // `top` is widened before the addition so that the sum cannot overflow.
    if (!moved) flag_row(board.list, std::int64_t{top} + sel).puti(row::kHighlight, 1);
    board.selected.puti(0, sel);
    board_put(board.object, board.top, static_cast<u32>(top));
}

void board_restore(const Board& board, FrontendRankingServices& services, bool restoring, std::int32_t top,
                   std::int32_t sel, std::int32_t kind) {
    using namespace VLR_UNITY_ID;
    const Bytes object = board.object, l = board.list;
    const std::int32_t list_kind = l.i32(list::kKind);
    const std::uint8_t phase = get8(l, list::kPhase);
    const bool unsupported = get8(services.globals, kGlobalsUnsupported) != 0;
    const std::uint8_t focus = get8(object, board.focus);
    auto set_focus = [&](std::uint8_t v) { put8(object, board.focus, v); };
    auto set_arrow = [&](std::uint8_t v) { put8(l, list::kArrows, v); };
    // Drops focus, arrows and selected row, but leaves the top-row word and any highlight in the
    // list alone.
    auto clear = [&] {
        set_focus(0);
        set_arrow(0);
        board.selected.puti(0, kNoRow);
    };
    auto highlight_row = [&] {
        flag_row(l, std::int64_t{top} + sel).puti(row::kHighlight, 1);
        board_put(object, board.top, static_cast<u32>(top));
        board.selected.puti(0, sel);
    };

    // After a plain fill the list is not scrolled and `sel` is used as given. Phases other than 0
    // and 3, and a focus of 0, leave everything unchanged.
    if (!restoring) {
        if (unsupported) return clear();
        if (phase != 0 && phase != 3) return;
        if (focus == 0) return;
        // Focus on an arrow highlights no row. Focus 7 shows arrow state 2 with selected row 0;
        // focus 1, below, shows state 1 with the "nothing chosen" value 5.
        if (kind == 1 && focus == 7) {
            set_focus(7);
            set_arrow(2);
            board_put(object, board.top, static_cast<u32>(top));
            board.selected.puti(0, 0);
            return;
        }
        if (kind == 1 && focus == 1) {
            set_arrow(1);
            board_put(object, board.top, static_cast<u32>(top));
            board.selected.puti(0, kNoRow);
            return;
        }
        return highlight_row();
    }

    // Past these two tests the phase is either 3, or 0 with the globals byte clear.
    if (unsupported && phase != 3) return clear();
    if (phase != 3 && !(phase == 0 && !unsupported)) return;
    if (focus == 0) return;
    if (kind == 1) {
        bool moved = false;
        if (list_kind == 6) {
            set_focus(0);
            set_arrow(0);
            return;
        }
        // `top` serves as both the first row shown and the page count: top = 3 moves the rows up 3
        // x 36 = 108 pixels and shows them from row 3. `moved` then keeps board_highlight from
        // marking a row, as the focus is on an arrow.
        if (focus == 1 && list_kind == 1) {
            set_arrow(1);
            moved = true;
            list_scroll(l, top, top, false, services);
            sel = 5;
        } else if (focus == 7 && list_kind == 1) {
            set_focus(7);
            set_arrow(2);
            moved = true;
            list_scroll(l, top, top, false, services);
            sel = 0;
        } else if (list_kind == 5) {
            // A list of kind 5 starts at row 0 again, and an arrow focus lands on a row: focus 1
            // becomes row 4, and focus 7 becomes focus 5 on row 0. `moved` stays false, so that
            // row is highlighted.
            top = 0;
            if (focus == 1) {
                sel = 4;
            } else if (focus == 7) {
                set_focus(5);
                sel = 0;
            }
        } else if (list_kind == 1) {
            list_scroll(l, top, top, false, services);
        }
        return board_highlight(board, moved, sel, top);
    }
    if (kind == 6) {
        // Selected row 5 is pulled back to row 4 with focus 1, the same pairing the kind 5 case
        // above uses.
        if (sel == 5 && list_kind == 5) {
            set_focus(1);
            sel = 4;
            return board_highlight(board, false, sel, top);
        }
        // Only focus and arrows are cleared here; unlike clear(), the selected-row word keeps its
        // value.
        if (list_kind == 1) {
            set_focus(0);
            set_arrow(0);
            return;
        }
        return board_highlight(board, false, sel, top);
    }
    highlight_row();
}

void release_list_records(Bytes list, FrontendRankingServices& services) {
    // The frame goes first, then 2 banks x 15 rows x 10 resources, 301 requests in all. A refusal
    // throws and leaves the remaining resources without a reset.
    call(services, list.sub(list::kFrame, ui_resource::kSize), ui_routine::kReset);
    for (std::size_t bank : {list::kBankB, list::kBankA}) {
        for (std::int32_t i = 14; i >= 0; --i) {
            const Bytes r = rec(list, bank, i);
            for (std::int32_t k = 9; k >= 0; --k)
                call(services, r.sub(row::kPlate + ui_resource::kSize * static_cast<std::size_t>(k), ui_resource::kSize),
                     ui_routine::kReset);
        }
    }
}

void board_sound(FrontendRankingServices& services, std::uint32_t effect) {
    if (services.ui == nullptr || !services.ui->play_sound(effect)) fault(ui_routine::kSound);
}

std::uint32_t board_input_action(driving::Bytes object, FrontendRankingServices& services,
                                 std::int32_t feedback_argument) {
    if (services.input == nullptr || services.last_action == nullptr) fault(kScreenInputRoutine);
    FrontendUiFeedback feedback{services.ui, services.owner};
    std::uint32_t action = kNoAction;
    if (!frontend_input_action_48f5f0(object.data, static_cast<std::size_t>(object.size), *services.input,
                                      feedback_argument, *services.last_action, &feedback,
                                      frontend_ui_input_feedback, action))
        fault(services.ui != nullptr && services.ui->error != 0 ? services.ui->error : kScreenInputRoutine);
    return action;
}

FrontendCarouselServices board_carousel_services(const FrontendRankingServices& services) {
    // The caller must keep this record through the carousel operation and hand the same one to
    // board_carousel_done, which reads the fault word from it.
    FrontendCarouselServices carousel;
    carousel.ui = services.ui;
    carousel.step = services.step;
    return carousel;
}

void board_carousel_done(bool done, const FrontendCarouselServices& carousel) {
    if (!done) fault(carousel.fault != 0 ? carousel.fault : carousel_routine::kTick);
}

}  // namespace rankings
}  // namespace velora::platform
