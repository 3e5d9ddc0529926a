// The LAN rating record, the ranking selector's display, finish and delete,
// the rankings list board's online request and result rows, and the
// interlude screen. The native frontend keeps the ranking selector and the
// rankings list board and builds no interlude; these bodies answer the
// addresses wherever game code reaches them.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/common/destroy_slot.h"
#include "translated/routines/frontend/frontend_screens_3.h"
#include "translated/routines/lan_race/lan_ratings.h"
#include "translated/routines/frontend/rankings_screens.h"

namespace vlrx86::body {

using kit::Ctx;

// ---- LAN rating record ---------------------------------------------------------------------

namespace rating4 {
inline constexpr u32 kCount = 4, kStartOffset = 0x5CEDF8, kGradeWords = 0x6A4080, kStartGrade = 9;
inline constexpr u32 kOwner = 0x4035F0, kOwnerState = 0x564C90, kPenaltyState = 1;

// Clamped at 0.0 and graded: the grade, or 24 past the last threshold.
template <class S>
u32 grade(Ctx<S>& k, u32 self, float r) {
    return lan_ratings::rating_settle(k, self, r);
}
}  // namespace rating4

// 0x4EEE50: the grade's word of the per-grade table (a record past the last
// threshold, grade -1, reads the word before the table).
template <class S>
u32 F_4eee50(Ctx<S>& k, u32 self) {
    return k.r32(rating4::kGradeWords + 4 * k.r32(self + lan_ratings::kGrade));
}

// 0x4EEE60: the update: the count added, the rating moved by the band factor
// of the rating before the change, in single precision, then graded.
template <class S>
u32 F_4eee60(Ctx<S>& k, u32 self, float change, u32 count) {
    using namespace lan_ratings;
    k.w32(self + rating4::kCount, k.r32(self + rating4::kCount) + count);
    const float r = k.rf(self + kRating);
    const float moved = rating_factor(k, r) * change;
    return rating4::grade(k, self, moved + r);
}

// 0x4EEF20: the penalty: n steps of the first band's factor, whatever the
// band, while the frontend owner is in state 1; else the owner's state word.
template <class S>
u32 F_4eef20(Ctx<S>& k, u32 self, u32 n) {
    using namespace lan_ratings;
    k.c.ecx = k.external(rating4::kOwner);
    const u32 state = k.external(rating4::kOwnerState);
    if (state != rating4::kPenaltyState) return state;
    const float loss = static_cast<float>(static_cast<i32>(n)) * k.rf(kLowFactor);
    const float r = k.rf(self + kRating) - loss;
    k.wf(self + kRating, r < 0.0f ? 0.0f : r);
    return k.template method<0x4eee60>(self, 0.0f, 0u);
}

// 0x4EF150: the record set just below the threshold of grade g; the count
// kept.
template <class S>
u32 F_4ef150(Ctx<S>& k, u32 self, u32 g) {
    using namespace lan_ratings;
    const float r = k.rf(kThresholds + 4 * g) - k.rf(rating4::kStartOffset);
    k.wf(self + kRating, r);
    return rating4::grade(k, self, r);
}

// 0x4EF260: a new record: no count, just below threshold 9.
template <class S>
u32 F_4ef260(Ctx<S>& k, u32 self) {
    k.w32(self + rating4::kCount, 0);
    k.template method<0x4ef150>(self, rating4::kStartGrade);
    return self;
}

// ---- Ranking selector --------------------------------------------------------------------

namespace selector {
inline constexpr u32 kCarousel = 0x34, kFinished = 0x14D, kCaption = 0x158, kDisplaySlot = 3;
inline constexpr u32 kCarouselRelease = 0x51BC30;
}  // namespace selector

// 0x4D8FC0: the display is the caption's own display, with the caption as this.
template <class S>
kit::Tail F_4d8fc0(Ctx<S>& k, u32 self) {
    using namespace selector;
    const u32 caption = self + kCaption;
    k.c.ecx = caption;
    return k.jump_to(k.r32(k.r32(caption) + 4 * kDisplaySlot));
}

// 0x4D8FF0: the finish: the carousel released and the screen marked done,
// whatever the release answered.
template <class S>
u32 F_4d8ff0(Ctx<S>& k, u32 self) {
    using namespace selector;
    k.c.ecx = self + kCarousel;
    const u32 eax = k.external(kCarouselRelease);
    k.w8(self + kFinished, 1);
    return eax;
}

// ---- Rankings list board and online board: request and result rows --------------------------

namespace board4 {
inline constexpr u32 kItem = 0xEC, kVariant = 0x334, kList = 0x33C, kTop = 0x271E0, kPending = 0x271E4;
inline constexpr u32 kOnlineTable = 231;

// Where a board keeps what its page request reads and writes.
struct PageRequest {
    u32 list, top, pending;
    bool category;  // the rankings category picks the tables (the list board); else the fixed table
};

// The page request: the table chosen, the page queued by the ranking kind
// (none for kinds without a page type), then sent with the lobby waiting.
template <class S>
void page_request(Ctx<S>& k, u32 self, u32 table_argument, u32 start, u32 rows, const PageRequest& shape) {
    using namespace rankings;
    screens::ui(k, screens::kRecordReset, screens::kRecordManager);
    u32 table = kOnlineTable;
    if (shape.category) {
        const i32 e = static_cast<i32>(k.r32(self + kItem));
        const u32 c = ranking_mode(k);
        u32 first = kNone, second = kNone;
        if (c >= 1 && c <= 3) first = static_cast<u32>(e);
        if (c == 4) (e < 6 ? first : second) = static_cast<u32>(e < 6 ? e : e - 6);
        const bool set = k.r8(kTableSet) != 0;
        const u32 group = request_group(k, c, set ? 1 : 0);
        k.c.ecx = screens::kRecordManager;
        table = k.template call_pops<0x493c10>(set ? 0u : 1u, group, first, table_argument, second,
                                               static_cast<u32>(k.r8(self + kVariant)));
    }
    u32 type = 0;
    switch (k.r8(self + shape.list + kBoardMode)) {
    case 0: type = 1; break;
    case 4: type = 2; break;
    case 5: type = 4; break;
    case 6: type = 3; break;
    default: break;
    }
    if (type != 0) queue(k, table, type, start + 1, rows);
    k.w8(self + shape.pending, 1);
    k.w32(kLobbyState, kRequestSent);
    k.template method<0x493e50>(screens::kRecordManager);
}
}  // namespace board4

// 0x4D9230: the list board's request of one page of an online table.
template <class S>
void F_4d9230(Ctx<S>& k, u32 self, u32 table_argument, u32 start, u32 rows) {
    using namespace board4;
    page_request(k, self, table_argument, start, rows, {kList, kTop, kPending, true});
}

// 0x4D9360: the list board's five received rows taken into its list.
template <class S>
void F_4d9360(Ctx<S>& k, u32 self) {
    using namespace board4;
    rankings::five_row_fill(k, self + kList, self + kTop, 0, true);
}

// ---- Interlude -----------------------------------------------------------------------------

namespace interlude {
inline constexpr u32 kVtable = 0x5CDA6C, kKind = 20, kHandler = 0x591063;
inline constexpr u32 kFirst = 52, kSecond = 212, kClosing = 372, kResult = 376, kHandOver = 23, kClosed = 4;
inline constexpr u32 kBaseWord = 4, kKindWord = 8, kResourceHandle = 8, kNoHandle = 0xFFFFFFFF;
inline constexpr u32 kSprite = 0x440003, kLayer = 9;
inline constexpr u32 kBaseConstruct = 0x48F480, kUiConstruct = 0x465160, kUiTick = 0x4659F0;
inline constexpr u32 kTransition = 0x440F70, kTransitionLatch = 0x441130;

template <class S>
void configure(Ctx<S>& k, u32 resource, u32 first, u32 last, u32 mode, u32 speed) {
    k.c.ecx = resource;
    k.external_pops(screens3::kUiConfigure, kSprite, first, last, kLayer, mode, 0u, 0u, screens3::kOne,
                    screens3::kOne, speed, 0u);
}
template <class S>
u32 on(Ctx<S>& k, u32 routine, u32 resource) {
    k.c.ecx = resource;
    return k.external(routine);
}
}  // namespace interlude

// 0x4DE9D0: the interlude's constructor.
template <class S>
u32 F_4de9d0(Ctx<S>& k, u32 self) {
    using namespace interlude;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), kHandler);
    const u32 state = frame.at(screens3::Frame::kState);
    k.w32(state, 0xFFFFFFFF);
    on(k, kBaseConstruct, self);
    k.w32(state, 0);
    k.w32(self, kVtable);
    on(k, kUiConstruct, self + kFirst);
    k.w32(state, 1);
    on(k, kUiConstruct, self + kSecond);
    k.w32(self + kKindWord, kKind);
    k.w8(self + kClosing, 0);
    k.seh_unlink(frame.at(0));
    return self;
}

// 0x4DEA40: the interlude's destructor: both layers, then the base.
template <class S>
void F_4dea40(Ctx<S>& k, u32 self) {
    using namespace interlude;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), kHandler);
    const u32 state = frame.at(screens3::Frame::kState);
    k.w32(self, kVtable);
    k.w32(state, 1);
    screens3::reset(k, self + kSecond);
    k.w32(state, 0);
    screens3::reset(k, self + kFirst);
    k.w32(state, 0xFFFFFFFF);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// 0x4DEAB0: the init: the first layer opens, the second waits for the
// hand-over, the owner's transition set.
template <class S>
kit::Al F_4deab0(Ctx<S>& k, u32 self) {
    using namespace interlude;
    k.w8(self + kClosing, 0);
    configure(k, self + kFirst, 0, 14, 1, screens3::kOne);
    on(k, screens3::kUiCommit, self + kFirst);
    configure(k, self + kSecond, 14, 31, 0, screens3::kOne);
    k.c.ecx = k.external(screens3::kOwner);
    k.external_pops(kTransition, 1u, 30u, 7u);
    return {1};
}

// 0x4DEB40: the suspend: both layers reset.
template <class S>
u32 F_4deb40(Ctx<S>& k, u32 self) {
    using namespace interlude;
    screens3::reset(k, self + kFirst);
    return screens3::reset(k, self + kSecond);
}

// 0x4DEB60: the closing step: the second layer gone, the transition latched
// and the first layer played backwards.
template <class S>
void F_4deb60(Ctx<S>& k, u32 self) {
    using namespace interlude;
    screens3::reset(k, self + kSecond);
    k.c.ecx = k.external(screens3::kOwner);
    k.external(kTransitionLatch);
    screens3::reset(k, self + kFirst);
    configure(k, self + kFirst, 14, 0, 1, screens3::kMinusOne);
    on(k, screens3::kUiCommit, self + kFirst);
    k.w8(self + kClosing, 1);
}

// 0x4DEBE0: the control: nothing until the first layer is ready; then the
// hand-over (23 and the result 4) once, and 4 once the closing has played.
template <class S>
u32 F_4debe0(Ctx<S>& k, u32 self) {
    using namespace interlude;
    on(k, kUiTick, self + kFirst);
    if (on(k, screens3::kUiReady, self + kFirst) == 0) return 0;
    if (k.r8(self + kClosing) != 0) return k.r32(self + kResult);
    if (k.r32(self + kSecond + kResourceHandle) == kNoHandle) on(k, screens3::kUiCommit, self + kSecond);
    on(k, kUiTick, self + kSecond);
    if ((k.template call<0x4164f0>() & 0xFF) != 0) {
        k.w32(self + kBaseWord, kHandOver);
        k.w32(self + kResult, kClosed);
        k.template method<0x4deb60>(self);
    }
    return 0;
}

// ---- Online rankings board --------------------------------------------------------------

namespace online {
inline constexpr u32 kVtable = 0x5CD81C, kHandler = 0x590F1D;
inline constexpr u32 kCursor = 0x34, kTop = 0x38, kFinished = 0x3D, kResult = 0x40, kList = 0x44,
                     kCarousel = 0x26EE8, kCarouselUi = 0x26EEC, kTitle = 0x27000, kPanel = 0x270A0,
                     kPanelImage = 0x270A8, kPending = 0x27140, kStatus = 0x27144, kDotsTime = 0x275D0,
                     kDots = 0x275D4;
inline constexpr u32 kHighlighted = 0x694099, kReceived = 0x672DDC, kPeriod = 0x6282D4, kWaitFormat = 0x624CE8,
                     kCarouselTable = 0x5CD7A0, kTitles = 0x5CD7C8, kRecordRequest = 0x98A708;
inline constexpr u32 kTimer = 0x4AF500, kTextFormat = 0x48D570, kPlace = 0x48E530, kMessage = 0x48FB40,
                     kPrompts = 0x440EA0, kDepthPair = 0x442F20, kCarouselInit = 0x51B7B0,
                     kCarouselTick = 0x51BE30, kListTick = 0x51EC80, kListDraw = 0x51EDC0, kFilter = 0x51F460,
                     kRequestReset = 0x435FF0, kUiTick = 0x4659F0;
inline constexpr u32 kPanelSprite = 0x4400CC, kNoImage = 0xFFFFFFFF, kNoScreen = 83, kLeft = 2;
inline constexpr u32 kWaiting = 1066, kNoEntries = 1067;
// Input codes of slot 5.
inline constexpr u32 kConfirm = 0, kLeave = 1, kUp = 2, kDown = 4, kNextKind = 6, kNextKindToo = 8;
// Cursor positions: the next-page button, the rows from bottom to top, the previous-page button.
inline constexpr u32 kOutside = 0, kNextPage = 1, kBottomRow = 2, kTopRow = 6, kPreviousPage = 7;
// The page direction byte.
inline constexpr u32 kWithin = 0, kForward = 1, kBackward = 2;

template <class S>
bool network(Ctx<S>& k) {
    return k.r8(rankings::kNetworkAvailable) != 0;
}
template <class S>
u32 kind(Ctx<S>& k, u32 self) {
    return k.r8(self + kList + rankings::kBoardMode);
}
template <class S>
void print(Ctx<S>& k, u32 widget, u32 text) {
    k.external(rankings::kTextPrint, widget, text);
}
template <class S>
void edge(Ctx<S>& k, u32 self, u32 v) {
    k.w8(self + kList + rankings::kEdge, v);
}
template <class S>
void cursor(Ctx<S>& k, u32 self, u32 v) {
    k.w8(self + kCursor, v);
}
// The button hint row of a ranking kind: the plain row, or the row with the page hint.
template <class S>
void hints(Ctx<S>& k, u32 ranking_kind, u32 flag, bool page) {
    using rankings::kNone;
    k.c.ecx = screens::kSession;
    const u32 m = k.external_pops(kMessage, ranking_kind, 1u, flag);
    k.c.ecx = screens::owner(k);
    if (page)
        k.external_pops(kPrompts, 4u, 661u, 16u, m, kNone, kNone, 8u, 662u);
    else
        k.external_pops(kPrompts, kNone, kNone, 16u, m, kNone, kNone, 8u, 662u);
}
template <class S>
void release_list(Ctx<S>& k, u32 self) {
    screens::ui(k, rankings::kListRelease, self + kList);
    rankings::reset_list(k, self + kList, 1);
}
template <class S>
void request(Ctx<S>& k, u32 self, u32 start) {
    k.template method<0x4db1e0>(self, start, 5u);
}
// Kinds whose list holds only the page received.
inline bool paged_kind(u32 kind) { return kind == 0 || kind == 4 || kind == 5 || kind == 6; }
// The list row of the highlighted row: the row itself for a paged kind
// while connected, else counted from the page start.
template <class S>
i64 highlighted_row(Ctx<S>& k, u32 self) {
    const i64 row = static_cast<std::int8_t>(k.r8(kHighlighted));
    if (network(k) && paged_kind(kind(k, self))) return row;
    return static_cast<i32>(k.r32(self + kTop)) + row;
}
template <class S>
void highlight(Ctx<S>& k, u32 self, u32 value) {
    rankings::highlight(k, self + kList, highlighted_row(k, self), value);
}
template <class S>
void move_highlight(Ctx<S>& k, u32 self, i32 step) {
    highlight(k, self, 0);
    k.w8(kHighlighted, static_cast<u32>(static_cast<std::int8_t>(k.r8(kHighlighted)) + step) & 0xFF);
    highlight(k, self, 1);
}

// The request under way: the rows once it has completed, else the waiting
// message's dots once a period has passed.
template <class S>
void poll(Ctx<S>& k, u32 self) {
    if (k.r8(self + kPending) == 0) return;
    k.c.ecx = screens::kRecordManager;
    if ((k.template call<0x494040>() & 0xFF) != 0) {
        k.w8(self + kPending, 0);
        k.template method<0x4db270>(self);
        if ((k.template method<0x4940b0>(screens::kRecordManager) & 0xFF) != 0)
            print(k, self + kStatus, k.external(rankings::kTextLookup, kNoEntries));
        else
            print(k, self + kStatus, rankings::kEmptyText);
        return;
    }
    const double now = k.external_st0(kTimer);
    k.fld(now);
    k.fsub(k.rf(self + kDotsTime));
    const bool due = k.st0() > static_cast<double>(k.rf(kPeriod));
    k.fpop();
    if (!due) return;
    const u32 n = k.r32(self + kDots) < 3 ? k.r32(self + kDots) + 1 : 0;
    k.w32(self + kDots, n);
    kit::Locals dots(k.c, 4);
    for (u32 i = 0; i < 4; ++i) k.w8(dots.at(i), i < n ? '.' : 0);
    const u32 words = k.external(rankings::kTextLookup, kWaiting);
    k.external(rankings::kTextPrint, self + kStatus, kWaitFormat, words, dots.base);
    k.wf(self + kDotsTime, static_cast<float>(now));
}

// Confirm on the page buttons: the next or the previous page of a paged kind.
template <class S>
void confirm(Ctx<S>& k, u32 self) {
    const u32 at = k.r8(self + kCursor);
    const i32 top = static_cast<i32>(k.r32(self + kTop));
    const u32 kd = kind(k, self);
    if (at == kNextPage) {
        if (network(k)) {
            const i32 received = static_cast<i32>(k.r32(kReceived));
            if (kd == 4 || kd == 5) {
                if (received > 4) {
                    release_list(k, self);
                    request(k, self, static_cast<u32>(top) + 5u);
                    k.w32(self + kTop, static_cast<u32>(top) + 5u);
                }
            } else if (kd == 0 || kd == 6) {
                if (static_cast<i32>(static_cast<u32>(top) + 5u) < static_cast<i32>(k.r32(rankings::kTotal)) && !(kd == 6 && received == 0)) {
                    release_list(k, self);
                    if (kd == 6) {
                        k.w8(self + kList + rankings::kBoardMode, 0);
                        hints(k, 0, 0, true);
                    }
                    request(k, self, static_cast<u32>(top) + 5u);
                    k.w32(self + kTop, static_cast<u32>(top) + 5u);
                }
            }
        }
        edge(k, self, kForward);
    } else if (at == kPreviousPage && top > 0) {
        if (network(k) && paged_kind(kd)) {
            release_list(k, self);
            if (kd == 6) {
                k.w8(self + kList + rankings::kBoardMode, 0);
                hints(k, 0, 0, true);
            }
            const i32 back_top = static_cast<i32>(static_cast<u32>(top) - 5u);
            const u32 back = static_cast<u32>(back_top < 0 ? 0 : back_top);
            k.w32(self + kTop, back);
            request(k, self, back);
        }
        edge(k, self, kBackward);
    }
}

template <class S>
void up(Ctx<S>& k, u32 self) {
    const u32 at = k.r8(self + kCursor);
    if (at == kOutside || at == kNextPage) {
        k.external(screens::kEffect, 1u);
        cursor(k, self, at == kOutside ? kNextPage : kPreviousPage);
        edge(k, self, at == kOutside ? kForward : kBackward);
    } else if (at >= kBottomRow && at < kTopRow) {
        edge(k, self, kWithin);
        if (static_cast<std::int8_t>(k.r8(kHighlighted)) > 0) move_highlight(k, self, -1);
        highlight(k, self, 1);
        cursor(k, self, at + 1);
    } else if (at == kTopRow) {
        highlight(k, self, 0);
        cursor(k, self, kPreviousPage);
        edge(k, self, kBackward);
    }
}

template <class S>
void down(Ctx<S>& k, u32 self) {
    const u32 at = k.r8(self + kCursor);
    if (at == kNextPage) {
        k.external(screens::kEffect, 1u);
        cursor(k, self, kOutside);
        edge(k, self, kWithin);
    } else if (at == kBottomRow) {
        cursor(k, self, kNextPage);
        edge(k, self, kForward);
        highlight(k, self, 0);
    } else if (at > kBottomRow && at <= kTopRow) {
        edge(k, self, kWithin);
        const bool last_received =
            network(k) && paged_kind(kind(k, self)) &&
            static_cast<i32>(at) <= static_cast<i32>(7u - k.r32(kReceived));
        if (last_received) {
            edge(k, self, kForward);
            cursor(k, self, kNextPage);
            highlight(k, self, 0);
            return;
        }
        if (static_cast<std::int8_t>(k.r8(kHighlighted)) < 4) move_highlight(k, self, 1);
        highlight(k, self, 1);
        cursor(k, self, at - 1);
    } else if (at == kPreviousPage) {
        k.external(screens::kEffect, 1u);
        cursor(k, self, kNextPage);
        edge(k, self, kForward);
    }
}

template <class S>
void next_kind(Ctx<S>& k, u32 self) {
    k.c.ecx = self + kList;
    const u32 changed = k.external_pops(kFilter, k.r32(self + kTop) & 0xFF, k.r8(rankings::kNetworkAvailable), 1u,
                                        1u, 0u);
    if ((changed & 0xFF) != 0) k.template method<0x4db320>(self);
    const u32 at = k.r8(self + kCursor);
    hints(k, kind(k, self), 1, at == kNextPage || at == kPreviousPage);
}
}  // namespace online

// 0x4DB1E0: the online board's request of one page of table 231.
template <class S>
void F_4db1e0(Ctx<S>& k, u32 self, u32 start, u32 rows) {
    using namespace online;
    board4::page_request(k, self, 0, start, rows, {kList, kTop, kPending, false});
}

// 0x4DB270: the five received rows, numbered within the page.
template <class S>
void F_4db270(Ctx<S>& k, u32 self) {
    using namespace online;
    const u32 list = self + kList;
    for (u32 i = 0; i < 5; ++i) {
        if (kind(k, self) == 5)
            k.w32(screens::kRecordManager + rankings::kRecordBytes * i, k.r32(self + kTop) + i + 1);
        rankings::add_row(k, list, 5, i, i, 0, rankings::kNone);
    }
    rankings::fill(k, list, 0, 0, 1);
    rankings::show_total(k, list, self + kTop);
}

// 0x4DB320: the view started again after a kind change: the first page of a
// paged kind (kind 6 around the player's own rank).
template <class S>
void F_4db320(Ctx<S>& k, u32 self) {
    using namespace online;
    k.w8(self + kPending, 0);
    print(k, self + kStatus, rankings::kEmptyText);
    k.w32(self + kTop, 0);
    cursor(k, self, kOutside);
    screens::ui(k, kRequestReset, kRecordRequest);
    release_list(k, self);
    const u32 kd = kind(k, self);
    if (kd == 6) k.w8(rankings::kArrived, 1);
    if (paged_kind(kd)) request(k, self, 0);
}

// 0x4DB3A0: entry i of the kind title table shown.
template <class S>
void F_4db3a0(Ctx<S>& k, u32 self, u32 entry) {
    using namespace online;
    const u32 e = kTitles + 12 * entry;
    screens3::show(k, self + kTitle, k.r32(e), k.r32(e + 4), k.r32(e + 8), 15u, 0u, screens3::bits(25.0f),
                   screens3::bits(-338.0f), screens3::kOne, screens3::kOne, screens3::kOne, 0u);
}

// 0x4DB400: the list, then the status text's own display.
template <class S>
kit::Tail F_4db400(Ctx<S>& k, u32 self) {
    using namespace online;
    screens::ui(k, kListDraw, self + kList);
    const u32 status = self + kStatus;
    k.c.ecx = status;
    return k.jump_to(k.r32(k.r32(status) + 4 * selector::kDisplaySlot));
}

// 0x4DB420: the suspend: the carousel released, the board free to run again.
template <class S>
kit::Tail F_4db420(Ctx<S>& k, u32 self) {
    using namespace online;
    screens::ui(k, selector::kCarouselRelease, self + kCarousel);
    k.w8(self + kFinished, 0);
    screens3::reset(k, self + kPanel);
    k.c.ecx = self + kTitle;
    return k.jump_to(screens3::kUiReset);
}

// 0x4DB450: the online board's destructor.
template <class S>
void F_4db450(Ctx<S>& k, u32 self) {
    using namespace online;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), kHandler);
    const u32 state = frame.at(screens3::Frame::kState);
    k.w32(self, kVtable);
    k.w32(state, 4);
    k.template method<0x48e630>(self + kStatus);
    k.w32(state, 3);
    screens3::reset(k, self + kPanel);
    k.w32(state, 2);
    screens3::reset(k, self + kTitle);
    k.w32(state, 1);
    screens3::reset(k, self + kCarouselUi);
    k.w32(state, 0);
    k.template method<0x4cae00>(self + kList);
    k.w32(state, 0xFFFFFFFF);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// 0x4DB4F0: the init: kind 0, page 0, the status text made and the first
// page asked for when connected.
template <class S>
kit::Al F_4db4f0(Ctx<S>& k, u32 self) {
    using namespace online;
    k.w32(self + screens::kNext, kNoScreen);
    k.w8(self + kFinished, 0);
    k.w8(self + kPending, 0);
    k.w32(self + kDots, 0);
    k.wf(self + kDotsTime, static_cast<float>(k.external_st0(kTimer)));
    kit::Locals format(k.c, 1080);
    k.c.ecx = format.base;
    k.external(kTextFormat);
    k.w32(format.at(0x400), 9);
    k.w32(format.at(0x404), 13);
    k.w8(format.at(0x41C), 0);
    k.w32(format.at(0x420), 0xFF3F474A);
    const u32 status = self + kStatus;
    k.virtual_call(status, 1);
    k.template method<0x48f2d0>(status, format.base);
    print(k, status, rankings::kEmptyText);
    k.c.ecx = status;
    k.external_pops(kPlace, 60.0f, 342.0f);
    rankings::reset_list(k, self + kList, 1);
    k.w8(self + kList + rankings::kBoardMode, 0);
    k.c.ecx = self + kCarousel;
    k.external_pops(kCarouselInit, kCarouselTable, 0u, 1u);
    k.w32(self + kTop, 0);
    if (network(k)) request(k, self, 0);
    hints(k, 0, 1, false);
    screens::ui(k, kListTick, self + kList);
    return {1};
}

// 0x4DB610: the current kind's title, while connected.
template <class S>
void F_4db610(Ctx<S>& k, u32 self) {
    using namespace online;
    static constexpr u32 kEntry[] = {0, 2, 1, 6, 3, 4, 5};
    if (!network(k)) return;
    const u32 kd = kind(k, self);
    if (kd < std::size(kEntry)) k.template method<0x4db3a0>(self, kEntry[kd]);
}

// 0x4DB740: the online board's control, once a frame.
template <class S>
u32 F_4db740(Ctx<S>& k, u32 self) {
    using namespace online;
    if (k.r8(self + kFinished) != 0) return k.r32(self + kResult);
    k.c.ecx = screens::owner(k);
    k.external_pops(kDepthPair, 0u, 0u);
    if (!network(k)) {
        k.w32(self + kResult, kLeft);
        k.w8(self + kFinished, 1);
        return 0;
    }
    const bool idle = k.r32(self + kPanelImage) == kNoImage;
    if (k.r8(self + kCursor) == kOutside) {
        if (idle) {
            screens3::configure(k, self + kPanel, kPanelSprite, 1u, 1u, 4u, 0u, 0u, 0u, screens3::kOne,
                                screens3::kOne, screens3::kOne, 0u);
            hints(k, kind(k, self), 1, false);
        }
    } else {
        if (!idle) screens3::reset(k, self + kPanel);
        hints(k, kind(k, self), 1, true);
    }
    screens::ui(k, kUiTick, self + kPanel);
    screens::ui(k, kCarouselTick, self + kCarousel);
    poll(k, self);
    k.template method<0x4db610>(self);
    switch (k.virtual_call(self, screens3::kInputSlot, 1u)) {
    case kConfirm: confirm(k, self); break;
    case kLeave:
        k.w32(self + kResult, kLeft);
        k.w8(self + kFinished, 1);
        break;
    case kUp: up(k, self); break;
    case kDown: down(k, self); break;
    case kNextKind:
    case kNextKindToo: next_kind(k, self); break;
    default: break;
    }
    screens::ui(k, kListTick, self + kList);
    return 0;
}

}  // namespace vlrx86::body
