// The rankings screens' game routines that have no native rewrite: the
// rankings list widget's and its rows' destructors, the record requests, the
// online fills and the sub-board reload, the ghost screen's cursor restore,
// the mode menu's choice, the prompt updates, the list scroll and the row
// hide. The shared rules (record request, online fill, prompt update, cursor
// restore, the shown-row highlight) are one body each, shaped by the
// screen's offsets.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/frontend/frontend_screen_objects.h"

namespace vlrx86::body {

using kit::Ctx;

namespace rankings {
// Rankings list widget.
inline constexpr u32 kRowsInUse = 0x00, kAdded = 0x30, kShown = 0x130A4, kRowBytes = 0x144C, kRowsEach = 15;
inline constexpr u32 kEdge = 0x2611C, kBoardMode = 0x2611D, kListUi = 0x26120, kListText = 0x261C0,
                     kListKind = 0x2664C, kSixRows = 0x2666C, kScrollTexts = 0x26670, kScrollTextBytes = 140;
// Ranking list row.
inline constexpr u32 kVisible = 0x04, kHighlight = 0x34, kRowTexts[3] = {0x980, 0x4F4, 0x68}, kRowUi = 0xE0C,
                     kRowUiBytes = 0xA0, kRowUiCount = 10;
// Rows -15 to 15 have their highlight word inside the list (rows below 0
// lie in the added rows: the game's own reach).
inline constexpr i64 kHighlightLow = -15, kHighlightHigh = 15;

// Services.
inline constexpr u32 kVectorEach = 0x58165D, kEmpty = 0x49A650, kListRelease = 0x51C600, kListReset = 0x51C440,
                     kListAdd = 0x51E140, kListFill = 0x51F280, kTextLookup = 0x465EB0, kTextPrint = 0x48EE80,
                     kLocalLoad = 0x4CC410;
inline constexpr u32 kNetworkAvailable = 0x7D68BC, kLobbyState = 0x7D68D8, kRequestSent = 28;
inline constexpr u32 kArrived = 0x672DF8, kTotal = 0x672E00, kEmptyText = 0x6255D5, kTotalText = 835;
inline constexpr u32 kRecordBytes = 0x40, kManagerResult = 0x14;
inline constexpr u32 kNone = 0xFFFFFFFFu;

// Rankings board and sub-board.
inline constexpr u32 kTop = 0x34, kItem = 0xEC, kSubCursor = 0x330, kBoardList = 0x33C, kSent = 0x271E0,
                     kStatus = 0x271E4, kRowCount = 0x27F90, kRowLayout = 0x27F98;
inline constexpr u32 kBoardCursorRow = 0x68FA84, kSubCursorRow = 0x69012C, kTableSet = 0x84B0F6;
// Ghost rankings.
inline constexpr u32 kGhostState = 0x34, kGhostList = 0x298, kGhostTop = 0x2713C, kGhostSent = 0x27140,
                     kGhostCursorRow = 0x690E7C;

template <class S>
u32 ranking_mode(Ctx<S>& k) {
    return (k.r32(screens::menu_word(k)) >> 5) & 7;
}

// Writes `value` (1: highlighted) to the highlight word of shown row n when
// it lies inside the list; any other row writes nothing.
template <class S>
void highlight(Ctx<S>& k, u32 list, i64 n, u32 value = 1) {
    if (n < kHighlightLow || n > kHighlightHigh) return;
    k.w32(list + kShown + static_cast<u32>(static_cast<i32>(n)) * kRowBytes + kHighlight, value);
}

template <class S>
void add_row(Ctx<S>& k, u32 list, u32 kind, u32 index, u32 record, u32 word10, u32 rows) {
    k.c.ecx = list;
    k.external_pops(kListAdd, kind, index, 0u, 0u, 0u, 0u, 1u, record, 0u, 1u, word10, rows);
}
template <class S>
void fill(Ctx<S>& k, u32 list, u32 mode, u32 top, u32 flag) {
    k.c.ecx = list;
    k.external_pops(kListFill, mode, top, flag);
}
template <class S>
void reset_list(Ctx<S>& k, u32 list, u32 kind) {
    k.c.ecx = list;
    k.external_pops(kListReset, kind, 0u);
}
template <class S>
void queue(Ctx<S>& k, u32 table, u32 kind, u32 first, u32 count) {
    k.template method<0x493de0>(screens::kRecordManager, table, kind, first, count);
}
template <class S>
u32 table_number(Ctx<S>& k, u32 flag, u32 group, u32 row, u32 selector, u32 index) {
    k.c.ecx = screens::kRecordManager;
    return k.template call_pops<0x493c10>(flag, group, row, selector, index, 0u);
}
template <class S>
u32 request_group(Ctx<S>& k, u32 mode, u32 flag) {
    return k.template method<0x48f990>(screens::kSession, mode, flag);
}
// The total entry count into the list's text widget; when records have
// arrived, the top rank from the first of them.
template <class S>
void show_total(Ctx<S>& k, u32 list, u32 top) {
    const u32 format = k.external(kTextLookup, kTotalText);
    k.external(kTextPrint, list + kListText, format, k.r32(kTotal));
    if (k.r8(kArrived) == 0) return;
    k.w8(kArrived, 0);
    const u32 rm = screens::kRecordManager;
    k.w32(top, k.r32(rm + kManagerResult) == kNone ? 0 : k.r32(rm) - 1);
}

// The request rule of the rankings board and sub-board.
struct BoardRequest {
    u32 cursor_row;   // the screen's cursor row word
    bool sub_board;   // the table-set flag chooses the tables; pages are always kind 1
};
template <class S>
void board_request(Ctx<S>& k, u32 self, u32 selector, u32 offset, u32 count, const BoardRequest& shape) {
    using namespace screens;
    const u32 list = self + kBoardList;
    ui(k, kRecordReset, kRecordManager);
    ui(k, kListRelease, list);
    const u32 m = ranking_mode(k);
    const i32 c = static_cast<i32>(k.r32(self + kItem));
    u32 rows = 5, kind = 5;
    if (m == 1 && c >= 2) {
        rows = 5, kind = 1;
        k.w32(shape.cursor_row, 4);
    } else if (m == 1) {
        rows = 6, kind = 6;
        k.w32(shape.cursor_row, 5);
    } else if (m == 4) {
        rows = 6, kind = 6;
    }
    k.w32(self + kRowCount, rows);
    k.w32(self + kRowLayout, rows);
    reset_list(k, list, kind);
    if (c < 2) {
        for (i32 r = 0; r < static_cast<i32>(k.r32(self + kRowCount)); ++r) {
            const u32 set = shape.sub_board && k.r8(kTableSet) != 0 ? 1 : 0;
            const u32 g = request_group(k, ranking_mode(k), shape.sub_board ? set : 0);
            const u32 t = table_number(k, shape.sub_board ? 1 - set : 1, g, static_cast<u32>(r), selector, kNone);
            queue(k, t, 0, kNone, kNone);
        }
    } else {
        u32 page = 1;
        if (!shape.sub_board) {
            switch (k.r8(list + kBoardMode)) {
            case 0: page = 1; break;
            case 4: page = 2; break;
            case 5: page = 4; break;
            case 6: page = 3; break;
            default: page = 0; break;
            }
        }
        if (page != 0) queue(k, c == 2 ? 6 : 12, page, offset + 1, count);
    }
    k.w8(self + kSent, 1);
    k.w32(kLobbyState, kRequestSent);
    k.template method<0x493e50>(kRecordManager);
}

// The online fill of a five-row page (course rankings and course board).
template <class S>
void five_row_fill(Ctx<S>& k, u32 list, u32 top, u32 kind, bool ranks_rewritten) {
    for (u32 r = 0; r < 5; ++r) {
        if (ranks_rewritten && k.r8(list + kBoardMode) == 5)
            k.w32(screens::kRecordManager + kRecordBytes * r, k.r32(top) + r + 1);
        add_row(k, list, kind, k.r32(top) + r, r, 0, kNone);
    }
    fill(k, list, 0, 0, 1);
    show_total(k, list, top);
}

// The prompt update: the row set while a shown row 0 to 9 is highlighted,
// the idle set otherwise; the latch keeps the bar from being set again.
template <class S>
void prompt_update(Ctx<S>& k, u32 self, u32 first_flag, u32 latch) {
    if (k.r8(kNetworkAvailable) != 0) return;
    bool any = false;
    for (u32 i = 0; i < 10 && !any; ++i) any = k.r32(self + first_flag + i * kRowBytes) != 0;
    const bool latched = k.r8(self + latch) != 0;
    if (any == latched) return;
    k.c.ecx = screens::owner(k);
    if (any)
        k.external_pops(screens::kPrompts, kNone, kNone, kNone, kNone, kNone, kNone, 8u, 662u);
    else
        k.external_pops(screens::kPrompts, 4u, 661u, kNone, kNone, kNone, kNone, 8u, 662u);
    k.w8(self + latch, any ? 1 : 0);
}
}  // namespace rankings

// ---- List and row teardown ------------------------------------------------------

// 0x4CA300: the ranking list row destructor: every UI resource, loaded or not.
template <class S>
void F_4ca300(Ctx<S>& k, u32 self) {
    using namespace rankings;
    for (u32 i = kRowUiCount; i-- > 0;) screens::ui(k, screens::kUiReset, self + kRowUi + kRowUiBytes * i);
    for (u32 text : kRowTexts) k.template method<0x48e630>(self + text);
}

// 0x4CAE00: the rankings list widget destructor: all thirty rows, filled or not.
template <class S>
void F_4cae00(Ctx<S>& k, u32 self) {
    using namespace rankings;
    kit::Locals frame(k.c, screens::Frame::kBytes);
    screens::frame_link(k, frame);
    k.external_pops(kVectorEach, self + kScrollTexts, kScrollTextBytes, kRowsEach, kEmpty);
    k.template method<0x48e630>(self + kListText);
    screens::ui(k, screens::kUiReset, self + kListUi);
    k.external_pops(kVectorEach, self + kShown, kRowBytes, kRowsEach, 0x4CA300u);
    k.external_pops(kVectorEach, self + kAdded, kRowBytes, kRowsEach, 0x4CA300u);
    k.seh_unlink(frame.at(0));
}

// ---- Record requests --------------------------------------------------------------

// 0x4CA400: the rankings board's record request.
template <class S>
void F_4ca400(Ctx<S>& k, u32 self, u32 selector, u32 offset, u32 count) {
    rankings::board_request(k, self, selector, offset, count, {rankings::kBoardCursorRow, false});
}

// 0x4CC170: the sub-board's record request.
template <class S>
void F_4cc170(Ctx<S>& k, u32 self, u32 selector, u32 offset, u32 count) {
    rankings::board_request(k, self, selector, offset, count, {rankings::kSubCursorRow, true});
}

// 0x4CE230: the ghost screen's record request: fifteen ghosts of one row, or
// six rows; ends in the send.
template <class S>
kit::Tail F_4ce230(Ctx<S>& k, u32 self) {
    using namespace rankings;
    screens::ui(k, screens::kRecordReset, screens::kRecordManager);
    const bool ghosts = k.r32(self + kItem) != 0;
    for (u32 r = 0; r < (ghosts ? 15u : 6u); ++r) {
        const u32 g = request_group(k, ranking_mode(k), 0);
        const u32 s = k.r32(screens::menu_word(k)) & 3;
        const u32 t = ghosts ? table_number(k, 1, g, 0, s, r) : table_number(k, 1, g, r, s, kNone);
        queue(k, t, 0, kNone, kNone);
    }
    k.w8(self + kGhostSent, 1);
    k.w32(kLobbyState, kRequestSent);
    k.c.ecx = screens::kRecordManager;
    return k.template jump<0x493e50>();
}

// ---- Online fills and the sub-board reload ------------------------------------------

// 0x4CA5E0: the rankings board's online fill.
template <class S>
void F_4ca5e0(Ctx<S>& k, u32 self) {
    using namespace rankings;
    const u32 list = self + kBoardList;
    const u32 kind = ranking_mode(k) == 1 && k.r32(self + kItem) > 1 ? 6 : 1;
    for (i32 r = 0; r < static_cast<i32>(k.r32(self + kRowCount)); ++r) {
        const u32 rr = static_cast<u32>(r);
        if (kind == 6 && k.r8(list + kBoardMode) == 5)
            k.w32(screens::kRecordManager + kRecordBytes * rr, rr + k.r32(self + kTop) + 1);
        add_row(k, list, kind, rr, rr, kind == 1 ? 1 : 0, k.r32(self + kRowCount));
    }
    fill(k, list, 0, 0, 1);
    if (static_cast<i32>(k.r32(self + kItem)) >= 2) show_total(k, list, self + kTop);
}

// 0x4CC330: the sub-board's online fill.
template <class S>
void F_4cc330(Ctx<S>& k, u32 self) {
    using namespace rankings;
    const u32 list = self + kBoardList;
    for (i32 r = 0; r < static_cast<i32>(k.r32(self + kRowCount)); ++r)
        add_row(k, list, 1, static_cast<u32>(r), static_cast<u32>(r), 1, k.r32(self + kRowCount));
    fill(k, list, 0, 0, 1);
}

// 0x4CE340: the ghost screen's online fill, as many rows as it requested.
template <class S>
void F_4ce340(Ctx<S>& k, u32 self) {
    using namespace rankings;
    const u32 list = self + kGhostList;
    const bool ghosts = k.r32(self + kItem) != 0;
    const u32 rows = ghosts ? 15 : 6;
    for (u32 r = 0; r < rows; ++r) add_row(k, list, ghosts ? 2 : 1, r, r, 1, rows);
    fill(k, list, 0, 0, 1);
}

// 0x4CC540: the sub-board reload: cleared, then a new request (board mode
// 0) or the local tables (modes 1 to 3).
template <class S>
void F_4cc540(Ctx<S>& k, u32 self) {
    using namespace rankings;
    const u32 list = self + kBoardList;
    k.w8(self + kSent, 0);
    k.external(kTextPrint, self + kStatus, kEmptyText);
    k.w32(self + kTop, 0);
    k.w8(self + kSubCursor, 0);
    k.template call<0x493dd0>();
    screens::ui(k, kListRelease, list);
    reset_list(k, list, k.r32(self + kRowLayout) == 5 ? 5 : 6);
    const u32 mode = k.r8(list + kBoardMode);
    if (mode == 0) {
        k.template method<0x4cc170>(self, k.r32(self + kItem), 0u, 5u);
    } else if (mode <= 3) {
        screens::ui(k, kLocalLoad, self);
        fill(k, list, mode, k.r32(self + kTop) & 0xFF, 0);
    }
}

// ---- Cursor restore, mode menu, prompts and the course rankings fill ------------

namespace rankings {

// The cursor restore after a list rebuild, on a screen's own fields. The
// ghost screen's rule has no scroll on its first path and, on its second,
// gives up (state and edge cleared) where the course board's moves the
// cursor: old kind 6 over a list of kind 1, and old kind 1 over kind 6.
struct CursorShape {
    u32 list;        // the list's offset in the screen
    u32 top;         // the top rank's offset
    u32 cursor_row;  // the cursor row word (a global)
    bool board;      // the course board's rule
};
inline constexpr u32 kCursorState = 0x34;  // the same offset on the ghost screen and the course board
template <class S>
void cursor_restore(Ctx<S>& k, u32 self, const CursorShape& shape, bool scroll, u32 second, u32 top_in, u32 row_in,
                    u32 old_kind) {
    const u32 list = self + shape.list;
    i32 top = static_cast<i32>(top_in), row = static_cast<i32>(row_in);
    const bool network = k.r8(kNetworkAvailable) != 0;
    const u32 mode = k.r8(list + kBoardMode);
    auto state = [&] { return k.r8(self + kCursorState); };
    auto set_state = [&](u32 v) { k.w8(self + kCursorState, v); };
    auto clear = [&] {
        set_state(0);
        k.w8(list + kEdge, 0);
    };
    auto reset = [&] {
        clear();
        k.w32(shape.cursor_row, 5);
    };
    auto finish = [&] {
        k.w32(self + shape.top, static_cast<u32>(top));
        k.w32(shape.cursor_row, static_cast<u32>(row));
    };
    auto scroll_list = [&] { k.template method<0x51cb70>(list, static_cast<u32>(top), static_cast<u32>(top)); };
    // The cursor that had left the rows at an edge stays there: no highlight.
    bool off = false;
    auto edge = [&] {
        if (state() == 1) {
            k.w8(list + kEdge, 1);
            row = 5, off = true;
        } else if (state() == 7) {
            set_state(7);
            k.w8(list + kEdge, 2);
            row = 0, off = true;
        }
    };
    if ((second & 0xFF) == 0) {
        if (network) return reset();
        if (mode != 0 && mode != 3) return;
        if (state() == 0) return;
        if (old_kind == 1) {
            edge();
            if (scroll && k.r32(list + kListKind) == 1) scroll_list();
        }
        if (!off) highlight(k, list, i64{top} + i64{row});
        return finish();
    }
    if (network && mode != 3) return reset();
    if (!(mode == 3 || (mode == 0 && !network))) return;
    if (state() == 0) return;
    const u32 kind = k.r32(list + kListKind);
    if (old_kind == 6) {
        if (kind == 5 && row == 5) {
            set_state(1);
            row = 4;
        } else if (kind == 1 && shape.board && row == 5) {
            set_state(2);
            row = 4;
        }
        if (kind == 1 && !shape.board) return clear();
    } else if (old_kind == 1) {
        if (kind == 6) {
            if (!shape.board) return clear();
            top = 0;
            if (state() == 1) {
                row = 5;
            } else if (state() == 7) {
                set_state(6);
                row = 0;
            }
        } else if (kind == 1) {
            edge();
            scroll_list();
        } else if (kind == 5) {
            top = 0;
            if (state() == 1) {
                row = 4;
            } else if (state() == 7) {
                set_state(5);
                row = 0;
            }
        }
    }
    if (!off) highlight(k, list, i64{top} + i64{row});
    finish();
}
}  // namespace rankings

// 0x4CE5A0: the ghost screen's cursor restore after a list rebuild.
template <class S>
void F_4ce5a0(Ctx<S>& k, u32 self, u32 second, u32 top, u32 row, u32 old_kind) {
    using namespace rankings;
    cursor_restore(k, self, {kGhostList, kGhostTop, kGhostCursorRow, false}, false, second, top, row, old_kind);
}

// 0x4CDD70: the mode menu's choice into the ranking mode bits; items
// outside 0 to 2 change nothing.
template <class S>
void F_4cdd70(Ctx<S>& k, u32 self) {
    const i32 item = static_cast<i32>(k.r32(self + 0xE8));
    if (item < 0 || item > 2) return;
    const u32 word = screens::menu_word(k);
    k.w32(word, (k.r32(word) & ~0xE0u) | ((1u << item) << 5));
    k.w8(0x84B20D, item == 2 ? 1 : 0);
}

// 0x4CE7A0 and 0x4D0040: the ghost and course rankings prompt updates.
template <class S>
void F_4ce7a0(Ctx<S>& k, u32 self) {
    rankings::prompt_update(k, self, 0x13370, 0x291);
}
template <class S>
void F_4d0040(Ctx<S>& k, u32 self) {
    rankings::prompt_update(k, self, 0x134B4, 0x3D2);
}

// 0x4CFA70: the course rankings' online fill: five rows of kind 6, ranks as
// received.
template <class S>
void F_4cfa70(Ctx<S>& k, u32 self) {
    rankings::five_row_fill(k, self + 0x3DC, self + 0x27280, 6, false);
}

// ---- List scroll and row hide --------------------------------------------------------

namespace scroll {
inline constexpr u32 kPitch = 0x59DCCC, kRowX = 0x5E7830, kHide = 0x51C310;
inline constexpr u32 kX = 0x0C, kY = 0x10, kZ = 0x14, kX2 = 0x18, kY2 = 0x1C, kZeroFrom = 0x20, kZeroTo = 0x30,
                     kOne = 0x30;
inline constexpr u32 kRowHideUi[] = {0xE0C, 0xF4C, 0xFEC, 0x108C, 0x112C, 0x11CC, 0x126C, 0x130C, 0x13AC};
}  // namespace scroll

// 0x51CB70: the list scroll up by `amount` row pitches; the window from
// `first` is shown, every other row hidden. Answers the rows in use.
template <class S>
u32 F_51cb70(Ctx<S>& k, u32 self, u32 first, u32 amount) {
    using namespace rankings;
    if (static_cast<i32>(k.r32(self + kRowsInUse)) < 1) return k.r32(self + kRowsInUse);
    const i64 window = k.r8(self + kSixRows) != 0 ? 6 : 5;
    // The product stays on the stack in the amount's slot, as the game keeps it.
    const u32 slot = k.entry_esp + 8;
    const long double product = static_cast<long double>(static_cast<i32>(amount)) * k.rf(scroll::kPitch);
    k.wf(slot, static_cast<float>(product));
    const float x = k.rf(scroll::kRowX);
    for (i32 n = 0; n < static_cast<i32>(k.r32(self + kRowsInUse)); ++n) {
        const u32 row = self + kShown + static_cast<u32>(n) * kRowBytes;
        const float y = k.rf(row + scroll::kY) - k.rf(slot);
        k.wf(row + scroll::kX, x);
        k.wf(row + scroll::kY, y);
        k.wf(row + scroll::kZ, 0.0f);
        k.wf(row + scroll::kX2, x);
        k.wf(row + scroll::kY2, y);
        for (u32 o = scroll::kZeroFrom; o < scroll::kZeroTo; o += 4) k.w32(row + o, 0);
        k.w32(row + scroll::kOne, 1);
        const i64 f = static_cast<i32>(first);
        if (f <= n && n < f + window) {
            k.w32(row + kVisible, 1);
        } else {
            k.w32(row + kVisible, 0);
            k.c.eax = 1;
            k.template method<scroll::kHide>(row);
        }
    }
    return k.r32(self + kRowsInUse);
}

// 0x51C310: the row hide: nine of the row's ten UI resources (not +0xEAC).
template <class S>
void F_51c310(Ctx<S>& k, u32 self) {
    for (u32 ui : scroll::kRowHideUi) screens::ui(k, screens::kUiReset, self + ui);
}

}  // namespace vlrx86::body
