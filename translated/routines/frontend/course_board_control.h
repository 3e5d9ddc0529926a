// The course board's per-frame control: the network prompt, the marks, the
// confirmed record choice, the pending request's waiting text, and one input
// action (cursor moves, choices, paging, table and course set changes).
#pragma once

#include <bit>

#include "translated/routines/frontend/course_board.h"

namespace vlrx86::body {

namespace cboard {

// Where the cursor may go for the table shown.
enum class Table { network, local, skipped };
// Offline, or in mode 3, the rows are skipped and the cursor steps straight between the two page
// arrows. Online, modes 1 and 2 give a local table and every other mode a network one.
template <class S>
Table table(Ctx<S>& k, u32 self) {
    const u32 m = mode(k, self);
    if (!network(k) || m == 3) return Table::skipped;
    if (m == 1 || m == 2) return Table::local;
    return Table::network;
}

// The restore arguments: the top rank, cursor row word and list kind as
// they were before the action.
struct Saved {
    // Taken after the poll and just before the input action runs, because the actions overwrite
    // kTop and restore needs the earlier values.
    u32 top, row, kind;
};

inline constexpr u32 kSetMotion = 0x4400D9, kCarouselMotion = 0x4400CC, kLockMotion = 0x440047,
                     kFirstMotion = 0x4400BF;
inline constexpr u32 kZero = 0;

template <class S>
u32 handle(Ctx<S>& k, u32 resource) {
    return k.r32(resource + kHandle);
}
template <class S>
u32 option_word(Ctx<S>& k) {
    // The word directly after the menu word, at kMenuWord + 4 from the accessor's answer. Its bit
    // 0 carries the variant badge out of the board.
    return k.template method<0x535ef0>(screens::owner(k)) + screens::kMenuWord + 4;
}
// Replaces bits 12 to 17 of the menu word and leaves the rest as it was. The value is cut to six
// bits: course 3 of the second set gives 3 + 15 = 18, stored as 18 << 12.
template <class S>
void set_bits(Ctx<S>& k, u32 value) {
    const u32 word = screens::menu_word(k);
    k.w32(word, (k.r32(word) & ~(63u << 12)) | ((value & 63) << 12));
}
// Network marks are numbered within the page, the others from the start of the table. With kTop at
// 5, row 2 is mark 2 on a network table and mark 7 on a local one.
template <class S>
u32 row_index(Ctx<S>& k, u32 self, Table t, i32 row) {
    return t == Table::network ? static_cast<u32>(row) : k.r32(self + kTop) + static_cast<u32>(row);
}
template <class S>
void mark_row(Ctx<S>& k, u32 self, Table t, i32 row, u32 value) {
    mark(k, self, static_cast<i32>(row_index(k, self, t, row)), value);
}
// Which page arrow is highlighted: 0 for neither, 1 for the page-down arrow, 2 for the page-up
// arrow. It must change together with the cursor state.
template <class S>
void edge(Ctx<S>& k, u32 self, u32 value) {
    k.w8(self + kList + rankings::kEdge, value);
}
// Cursor states run from bottom to top: 0 is the carousel, 1 the page-down arrow, 2 to 6 the rows,
// 7 the page-up arrow. On a row, state and kCursorRow are tied by row = 6 - state, so row 4 is
// state 2 and row 0 is state 6. Code that moves one must move the other.
template <class S>
void state(Ctx<S>& k, u32 self, u32 value) {
    k.w8(self + kState, value);
}
template <class S>
i32 cursor_row(Ctx<S>& k) {
    return static_cast<i32>(k.r32(kCursorRow));
}
// Hands the values from before the action to the routine at 0x4D1D50. The two flags tell the
// callers apart: a course turn passes 0 and 1, a table change 0 and 0, a set switch 1 and 0.
template <class S>
void restore(Ctx<S>& k, u32 self, u32 scroll, u32 second, const Saved& s) {
    k.template method<0x4d1d50>(self, scroll, second, s.top, s.row, s.kind);
}

// Up (code 2): towards the page-up arrow; nothing while a request is pending.
template <class S>
void up(Ctx<S>& k, u32 self) {
    if (k.r8(self + kSent) != 0) return;
    const u32 c = k.r8(self + kState);
    const Table t = table(k, self);
    if (c == 7) return;
    // From the top row the cursor leaves the table, so the row's mark is cleared here and the
    // arrow takes the highlight.
    if (c == 6) {
        effect(k, 1);
        mark_row(k, self, t, cursor_row(k), 0);
        state(k, self, 7);
        return edge(k, self, 2);
    }
    if (c >= 2 && c <= 5) {
        effect(k, 1);
        edge(k, self, 0);
        const i32 r = cursor_row(k);
        // The old mark is cleared before kCursorRow changes, since the mark's index is worked out
        // from the row. At row 0 nothing moves.
        if (r > 0) {
            mark_row(k, self, t, r, 0);
            k.w32(kCursorRow, static_cast<u32>(r - 1));
            mark_row(k, self, t, r - 1, 1);
        }
        mark_row(k, self, t, cursor_row(k), 1);
        return state(k, self, c + 1);
    }
    if (c == 1) {
        if (t == Table::skipped) {
            state(k, self, 7);
            edge(k, self, 2);
        } else if (t == Table::local) {
            mark(k, self, i64{static_cast<i32>(k.r32(self + kTop))} + 4, 1);
            state(k, self, 2);
            k.w32(kCursorRow, 4);
            edge(k, self, 0);
        } else {
            // A network page may be short, so the cursor enters at its last filled row. With 3
            // rows that is row 2 and state 7 - 3 = 4. With none it goes straight on to the page-up
            // arrow, with the row set to 0.
            const i32 n = static_cast<i32>(k.r32(kPageRows));
            k.w32(kCursorRow, static_cast<u32>(n) - 1u);
            if (n >= 1) {
                mark(k, self, n - 1, 1);
                state(k, self, static_cast<u32>(7 - n));
                edge(k, self, 0);
            } else {
                k.w32(kCursorRow, 0);
                state(k, self, 7);
                edge(k, self, 2);
            }
        }
        return effect(k, 1);
    }
    // Reached from the carousel, state 0: the next stop is the page-down arrow.
    state(k, self, 1);
    effect(k, 1);
    edge(k, self, 1);
}

// Down (code 4): towards the carousel, pending request or not; on the first
// course's carousel it toggles the variant badge.
template <class S>
void down(Ctx<S>& k, u32 self) {
    const u32 c = k.r8(self + kState);
    const Table t = table(k, self);
    const i32 pages = static_cast<i32>(k.r32(kPageRows));
    if (c == 7) {
        effect(k, 1);
        // Entering from above lands on row 0, state 6. A local table marks it at kTop, a network
        // table at 0. A skipped table or an empty network page falls through to the page-down
        // arrow.
        if (t == Table::local) {
            k.w32(kCursorRow, 0);
            edge(k, self, 0);
            mark(k, self, static_cast<i32>(k.r32(self + kTop)), 1);
            return state(k, self, 6);
        }
        if (t == Table::network && pages != 0) {
            k.w32(kCursorRow, 0);
            edge(k, self, 0);
            mark(k, self, 0, 1);
            return state(k, self, 6);
        }
        state(k, self, 1);
        return edge(k, self, 1);
    }
    if (c >= 3 && c <= 6) {
        effect(k, 1);
        edge(k, self, 0);
        // True on the last filled row of a network page, from where the cursor leaves the table
        // instead of stepping onto an empty row. With 3 rows the limit is 7 - 3 = 4, the state of
        // row 2. A full page of 5 gives 2, which the branch for state 2 handles instead.
        if (t == Table::network && static_cast<i32>(c) <= static_cast<i32>(7u - static_cast<u32>(pages))) {
            edge(k, self, 1);
            state(k, self, 1);
            return mark(k, self, cursor_row(k), 0);
        }
        const i32 r = cursor_row(k);
        if (r < 4) {
            mark_row(k, self, t, r, 0);
            k.w32(kCursorRow, static_cast<u32>(r + 1));
            mark_row(k, self, t, r + 1, 1);
        }
        mark(k, self, i64{static_cast<i32>(k.r32(self + kTop))} + cursor_row(k), 1);
        return state(k, self, c - 1);
    }
    if (c == 2) {
        effect(k, 1);
        state(k, self, 1);
        edge(k, self, 1);
        return mark_row(k, self, t, cursor_row(k), 0);
    }
    if (c == 1) {
        effect(k, 1);
        state(k, self, 0);
        return edge(k, self, 0);
    }
    // Only the carousel on course 0 gets past this line, so the badge is not turned on here for
    // another course.
    if (c != 0 || k.r32(self + kCourse) != 0) return;
    // Set and menu bits pick both the motion and the unlock index. Value 1 in the low two menu
    // bits uses 168 for the first set and 170 for the second; other values use 169 and 171.
    const bool second = k.r8(self + kSet) != 0, one = (menu(k) & 3) == 1;
    const u32 motion = one ? (second ? 0x4400CF : 0x4400BE) : (second ? 0x4400CE : 0x4400BD);
    // Turning the badge off needs no unlock check and plays the range 15 to 30. Turning it on
    // plays 0 to 15 and happens only if the variant is unlocked.
    if (k.r8(self + kBadgeKept) != 0) {
        k.w8(self + kBadgeKept, 0);
        return play(k, self + kBadge, motion, 15, 30, 1, 3, kZero, kZero);
    }
    if (!unlocked(k, one ? (second ? 170 : 168) : (second ? 171 : 169))) return;
    play(k, self + kBadge, motion, 0, 15, 1, 5, kZero, kZero);
    k.w8(self + kBadgeKept, 1);
}

// Confirm (code 0): the course, a page turn, or a record's message.
template <class S>
void confirm(Ctx<S>& k, u32 self, bool locked) {
    const u32 c = k.r8(self + kState);
    const bool net = network(k);
    const u32 m = mode(k, self);
    const i32 top = static_cast<i32>(k.r32(self + kTop));
    if (c == 0) {
        const u32 course = k.r32(self + kCourse);
        const bool second = k.r8(self + kSet) != 0;
        // The result, next screen and menu bits are written before the lock check below. A refused
        // course leaves them written, but the control does not return kResult until kLeaving is
        // set.
        k.w32(self + kResult, 1);
        k.w32(self + screens::kNext, k.r32(kNextScreens + 8 * course));
        set_bits(k, course + (second ? 15 : 0));
        u32 option = option_word(k);
        k.w32(option, k.r32(option) & ~1u);
        // Bit 0 was cleared just above, so it ends up set only when the badge is on. The badge
        // belongs to course 0, which is why the stored course is 0 or 15, without a course number
        // added.
        if (k.r8(self + kBadgeKept) != 0) {
            option = option_word(k);
            k.w32(option, k.r32(option) | 1);
            set_bits(k, second ? 15 : 0);
        } else {
            // The lock applies to the second set when the menu kind is 0x80 or 0xA0. Course 2 with
            // non-zero low menu bits checks index 138 + 4 = 142. A locked course gives effect 3
            // and the board stays open.
            const u32 kind = menu(k) & 0xE0;
            if ((kind == 0x80 || kind == 0xA0) && second &&
                !unlocked(k, ((menu(k) & 3) != 0 ? 138 : 139) + 2 * course))
                return effect(k, 3);
        }
        effect(k, 64);
        k.w8(self + kLeaving, 1);
        return;
    }
    if (c == 1) {
        if (!net || (m >= 1 && m <= 3)) {
            // Local tables have two pages, starting at 0 and 5, so paging down works only from the
            // first.
            if (top < 5) {
                k.template method<0x51cb70>(self + kList, static_cast<u32>(top) + 5u, 5u);
                k.w32(self + kTop, static_cast<u32>(top) + 5u);
                effect(k, 64);
            }
        } else if (m == 4 || m == 5) {
            // No total is consulted in these modes: a page of at least 5 rows is taken as the sign
            // that another may follow.
            if (static_cast<i32>(k.r32(kPageRows)) >= 5) {
                release_list(k, self);
                reset_list(k, self, 0);
                request(k, self, static_cast<u32>(top) + 5u, 5);
                k.w32(self + kTop, static_cast<u32>(top) + 5u);
                effect(k, 64);
            }
        } else if (m == 0 || m == 6) {
            // Here the total decides. From top 0 a total of 5 gives no next page, while a total of
            // 6 does. Mode 6 also needs rows on the current page.
            if (static_cast<i32>(static_cast<u32>(top) + 5u) < static_cast<i32>(k.r32(rankings::kTotal)) && (m != 6 || k.r32(kPageRows) != 0)) {
                release_list(k, self);
                reset_list(k, self, 0);
                // Mode 6 clears the list's board mode and runs network_set before the new request
                // goes out; paging up keeps the same order.
                if (m == 6) {
                    k.w8(self + kList + rankings::kBoardMode, 0);
                    network_set(k, self);
                }
                request(k, self, static_cast<u32>(top) + 5u, 5);
                k.w32(self + kTop, static_cast<u32>(top) + 5u);
                effect(k, 64);
            }
        }
        // The page-down highlight is set again whether or not the page turned, since the cursor
        // stays on the arrow.
        return edge(k, self, 1);
    }
    if (c == 7) {
        if (top < 1) return edge(k, self, 2);
        if (!net || (m >= 1 && m <= 3)) {
            k.template method<0x51ca90>(self + kList, static_cast<u32>(top - 5), 5u);
            k.w32(self + kTop, static_cast<u32>(top - 5));
            effect(k, 64);
        } else if (m == 0 || m == 6 || m == 4 || m == 5) {
            release_list(k, self);
            reset_list(k, self, 0);
            if (m == 6) {
                k.w8(self + kList + rankings::kBoardMode, 0);
                network_set(k, self);
            }
            k.w32(self + kTop, static_cast<u32>(top - 5));
            effect(k, 64);
            // The top is clamped to 0 before the request reads it back, so a top below 5 still
            // asks for the first page.
            if (static_cast<i32>(k.r32(self + kTop)) < 0) k.w32(self + kTop, 0);
            request(k, self, k.r32(self + kTop), 5);
        }
        return edge(k, self, 2);
    }
    // States 2 to 6 arrive here. Only online rows outside mode 3 can be chosen, and not while the
    // control has found the course locked.
    if (locked || !net || m == 3) return;
    // The slot equals the row on the page: state 6 is slot 0 and state 2 is slot 4. It is stored
    // before the record is checked, and the control reads it again in a later tick once kConfirmed
    // is set.
    const u32 slot = 6 - c;
    k.w32(kChosenSlot, slot);
    if ((k.template method<0x494010>(screens::kRecordManager, slot) & 0xFF) == 0) return;
    const u32 text = k.external(rankings::kTextLookup, 834u);
    k.template call<0x492690>(2u, text, kNone, 15u);
    effect(k, 64);
    k.c.ecx = screens::owner(k);
    k.external_pops(kOpenEvent, 0u);
}

// Cancel (code 1): the board leaves with result 2, forgetting the course set.
template <class S>
void cancel(Ctx<S>& k, u32 self) {
    // Leaving by cancel drops the remembered set, the badge and the course bits, so no choice made
    // here is carried on. The mark on the cursor's row is cleared as well.
    k.w8(kRememberedSet, 0);
    k.w8(self + kBadgeKept, 0);
    set_bits(k, 0);
    k.w32(self + kResult, 2);
    mark(k, self, i64{cursor_row(k)} + static_cast<i32>(k.r32(self + kTop)), 0);
    k.w8(self + kLeaving, 1);
}

// Left and right (codes 3 and 5): the next course's table; right reloads
// even on the last course.
template <class S>
void turn(Ctx<S>& k, u32 self, bool right, const Saved& saved) {
    // Right resets the first-course mark and the badge even when the carousel cannot step. Left
    // needs no such reset, because the badge is turned on at course 0, where left returns at once.
    if (right) {
        screens::ui(k, screens::kUiReset, self + kFirstMark);
        screens::ui(k, screens::kUiReset, self + kBadge);
        k.w8(self + kBadgeKept, 0);
    } else if (k.r32(self + kCourse) == 0) {
        return;
    }
    // The old rows are released and the list reset before the carousel steps, and the new course
    // starts at its first page.
    k.w32(self + kTop, 0);
    release_list(k, self);
    reset_list(k, self, 0);
    if (right)
        k.template method<0x51bb10>(self + kCarousel);
    else
        k.template method<0x51bba0>(self + kCarousel);
    const u32 m = mode(k, self);
    // These four modes fetch their rows by request, and poll picks up the answer in a later tick.
    // Other modes, and the offline board, fill the list at once.
    if (network(k) && (m == 0 || m == 4 || m == 5 || m == 6)) {
        request(k, self, 0, 5);
    } else {
        local_rows(k, self, false);
        fill(k, self);
    }
    restore(k, self, 0, 1, saved);
}

// Table change (codes 6 and 8).
template <class S>
void change_table(Ctx<S>& k, u32 self, const Saved& saved) {
    k.c.ecx = self + kList;
    const u32 al = k.external_pops(kFilter, k.r32(self + kTop) & 0xFF, k.r8(rankings::kNetworkAvailable), 1u, 0u, 0u);
    // Only the low byte of the answer counts; the upper bits of the register are masked off.
    if ((al & 0xFF) != 0) k.template method<0x4d2590>(self);
    restore(k, self, 0, 0, saved);
    if (network(k) && k.r8(kClosing) == 0)
        network_set(k, self);
    else
        idle_set(k);
}

// Course set switch (code 11).
template <class S>
void switch_set(Ctx<S>& k, u32 self, const Saved& saved) {
    k.w8(self + kBadgeKept, 0);
    screens::ui(k, screens::kUiReset, self + kBadge);
    k.template method<0x4d2440>(self, 1u);
    restore(k, self, 1, 0, saved);
    // The set mark is reset last. The control configures it again when its handle is kNone, and
    // picks the frame from the set then in force.
    screens::ui(k, screens::kUiReset, self + kSetMark);
}

// The four prompt pairs as they stand, slot 1 replaced.
template <class S>
void replace_slot1(Ctx<S>& k, u32 mask, u32 text) {
    u32 pair[4][2];
    for (u32 i = 0; i < 4; ++i) {
        k.c.ecx = screens::owner(k);
        pair[i][0] = k.external_pops(kPromptMask, i);
        k.c.ecx = screens::owner(k);
        pair[i][1] = k.external_pops(kPromptText, i);
    }
    if (mask == 16) text = network_prompt(k, text, 0);
    prompts(k, pair[0][0], pair[0][1], mask, text, pair[2][0], pair[2][1], pair[3][0], pair[3][1]);
}

// The pending request: the rows once it has finished, the waiting text's
// dots while it runs.
template <class S>
void poll(Ctx<S>& k, u32 self) {
    if (k.r8(self + kSent) == 0) return;
    // The pending flag is cleared before the rows are taken over, which also lets the cursor move
    // up again. The status line then shows text 1067 or is emptied, depending on the record
    // manager's answer.
    if ((k.template call<0x494040>() & 0xFF) != 0) {
        k.w8(self + kSent, 0);
        k.template method<0x4d1b90>(self);
        if ((k.template method<0x4940b0>(screens::kRecordManager) & 0xFF) != 0)
            print(k, self + kStatus, k.external(rankings::kTextLookup, 1067u));
        else
            print(k, self + kStatus, rankings::kEmptyText);
        return;
    }
    // The time stays on the emulated floating-point stack for the comparison. It is popped before
    // the early return, so both paths leave the stack balanced.
    const double now = k.external_st0(kGameTime);
    k.fld(now);
    k.fsub(k.rf(self + kOpenTime));
    const bool due = k.st0() > static_cast<double>(k.rf(kInterval));
    k.fpop();
    if (!due) return;
    print(k, self + kStatus, rankings::kEmptyText);
    // The dot count runs 0, 1, 2, 3 and back to 0, one step per interval.
    const u32 n = k.r32(self + kCounter) < 3 ? k.r32(self + kCounter) + 1 : 0;
    k.w32(self + kCounter, n);
    // Four bytes hold at most three dots and a NUL. A counter of 1 becomes 2 and gives two dots
    // followed by two zero bytes. The buffer lies in guest memory because the print routine takes
    // its address.
    kit::Locals dots(k.c, 4);
    for (u32 i = 0; i < 4; ++i) k.w8(dots.at(i), i < n ? '.' : 0);
    const u32 words = k.external(rankings::kTextLookup, 1066u);
    k.external(rankings::kTextPrint, self + kStatus, kWaitFormat, words, dots.base);
    // kOpenTime now holds the time of this step, so the next interval is measured from here.
    k.wf(self + kOpenTime, static_cast<float>(now));
}
}  // namespace cboard

// 0x4D2820: the course board's control, once a game tick.
template <class S>
u32 F_4d2820(Ctx<S>& k, u32 self) {
    using namespace cboard;
    const bool closing = k.r8(kClosing) != 0;
    // kFlagA remembers that the network setup has been done, so each of the two branches runs once
    // per change and not every tick. Going online is held off while kClosing is set; going offline
    // is not.
    if (network(k) && k.r8(self + kFlagA) == 0 && !closing) {
        replace_slot1(k, 16, mode(k, self));
        release_list(k, self);
        k.template method<0x4d2440>(self, 0u);
        k.w8(self + kFlagA, 1);
        state(k, self, 0);
        edge(k, self, 0);
        // Row 5 lies outside the rows 0 to 4, so no row counts as the cursor's after the change of
        // table.
        k.w32(kCursorRow, 5);
    } else if (k.r8(self + kFlagA) != 0 && !network(k)) {
        replace_slot1(k, kNone, kNone);
        k.template method<0x4d2440>(self, 0u);
        k.w8(self + kFlagA, 0);
        state(k, self, 0);
        edge(k, self, 0);
        k.w32(kCursorRow, 5);
    }
    k.template method<0x4d1f80>(self);
    // Handles a choice made earlier by confirm. The flag is cleared first, so it is acted on once,
    // and both returns skip the rest of the tick, including input.
    if (k.r8(kConfirmed) != 0) {
        k.w8(kConfirmed, 0);
        k.w32(rankings::kLobbyState, 29);
        const u32 s = k.r32(kChosenSlot);
        k.c.ecx = screens::kRecordManager;
        if ((k.template call_pops<0x494030>(s) & 0xFF) == 0) return 0;
        u32 option = option_word(k);
        k.w32(option, k.r32(option) & ~1u);
        if (k.r8(self + kBadgeKept) != 0) {
            option = option_word(k);
            k.w32(option, k.r32(option) | 1);
        }
        // The slot is scaled by the record size to reach that record's word: slot 2 reads at
        // kSlotWord + 2 * kRecordBytes.
        k.w32(kChosenWord, k.r32(kSlotWord + rankings::kRecordBytes * s));
        return 0;
    }
    const u32 one = kOne;
    const bool second = k.r8(self + kSet) != 0;
    if (handle(k, self + kSetMark) == kNone) {
        k.c.ecx = self + kSetMark;
        // Start and end frame are the same, 0 for the first set and 1 for the second, so the mark
        // is a still picture of the set.
        k.external_pops(screens::kUiConfigure, kSetMotion, second ? 1u : 0u, second ? 1u : 0u, 4u, 0u, kZero, kZero,
                        one, one, one, 0u);
        screens::ui(k, screens::kUiCommit, self + kSetMark);
    }
    screens::ui(k, screens::kUiTick, self + kSetMark);
    // The carousel mark exists only while the cursor is on the carousel. The handle test keeps it
    // from being restarted every tick.
    if (k.r8(self + kState) == 0) {
        if (handle(k, self + kCarouselMark) == kNone) play(k, self + kCarouselMark, kCarouselMotion, 1, 1, 4, 0, 0, 0);
    } else if (handle(k, self + kCarouselMark) != kNone) {
        screens::ui(k, screens::kUiReset, self + kCarouselMark);
    }
    screens::ui(k, screens::kUiTick, self + kCarouselMark);
    bool locked = false;
    const u32 kind = menu(k) & 0xE0;
    const bool kept = k.r8(self + kBadgeKept) != 0;
    const u32 course = k.r32(self + kCourse);
    // The same index rule as in confirm, except that a badge which is on checks the variant's own
    // index, 170 or 171. The result also blocks the choice of a record in this tick.
    if ((kind == 0x80 || kind == 0xA0) && k.r8(self + kSet) != 0) {
        const u32 index = (menu(k) & 3) != 0 ? (kept ? 170 : 138 + 2 * course) : (kept ? 171 : 139 + 2 * course);
        if (!unlocked(k, index)) {
            screens::ui(k, screens::kUiReset, self + kLockMark);
            play(k, self + kLockMark, kLockMotion, 5, 5, 4, 0, std::bit_cast<u32>(-363.0f),
                 std::bit_cast<u32>(-206.0f));
            locked = true;
        } else {
            screens::ui(k, screens::kUiReset, self + kLockMark);
        }
    } else {
        screens::ui(k, screens::kUiReset, self + kLockMark);
    }
    k.c.ecx = screens::owner(k);
    k.external_pops(screens::kPromptPair, 0u, 0u);
    // Once the board is leaving, the result is returned on every call, before the poll and the
    // input, so no further action can change it.
    if (k.r8(self + kLeaving) != 0) return k.r32(self + kResult);
    bool first_shown = false;
    // The first-course mark shows on course 0 when its variant is unlocked, using the same four
    // indices that down checks before turning the badge on.
    if (k.r32(self + kCourse) == 0) {
        const bool set2 = k.r8(self + kSet) != 0;
        const u32 index = (menu(k) & 3) == 1 ? (set2 ? 170 : 168) : (set2 ? 171 : 169);
        first_shown = unlocked(k, index);
    }
    if (first_shown) {
        if (handle(k, self + kFirstMark) == kNone) {
            screens::ui(k, screens::kUiReset, self + kFirstMark);
            play(k, self + kFirstMark, kFirstMotion, 0, 10, 4, 0, 0, 0);
        }
        screens::ui(k, screens::kUiTick, self + kFirstMark);
    } else {
        screens::ui(k, screens::kUiReset, self + kFirstMark);
    }
    screens::ui(k, screens::kCarouselTick, self + kCarousel);
    if (k.r8(self + kBadgeKept) != 0) screens::ui(k, screens::kUiTick, self + kBadge);
    // The poll comes before the input, so a request that finishes in this tick no longer holds
    // back the up action.
    poll(k, self);
    k.template method<0x4d2680>(self);
    const Saved saved{k.r32(self + kTop), k.r32(kCursorRow), k.r32(self + kList + rankings::kListKind)};
    // The action code picks one handler; codes not listed do nothing. Cancel and an accepted
    // course only set kLeaving, so their result is returned from the next tick on.
    switch (k.virtual_call(self, screens::kInputSlot, 0u)) {
    case 0: confirm(k, self, locked); break;
    case 1: cancel(k, self); break;
    case 2: up(k, self); break;
    case 3: turn(k, self, false, saved); break;
    case 4: down(k, self); break;
    case 5: turn(k, self, true, saved); break;
    case 6:
    case 8: change_table(k, self, saved); break;
    case 11: switch_set(k, self, saved); break;
    default: break;
    }
    // The list is ticked after the action, so it already works with the new marks, arrow and rows.
    // The 0 that follows keeps the board open.
    screens::ui(k, kListTick, self + kList);
    return 0;
}

}  // namespace vlrx86::body
