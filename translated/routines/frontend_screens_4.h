// The LAN rating record, the ranking selector's display, finish and delete,
// the rankings list board's online request and result rows, and the
// interlude screen. The native frontend keeps the ranking selector and the
// rankings list board and builds no interlude; these bodies answer the
// addresses wherever game code reaches them.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/destroy_slot.h"
#include "translated/routines/frontend_screens_3.h"
#include "translated/routines/lan_ratings.h"
#include "translated/routines/rankings_screens.h"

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

}  // namespace vlrx86::body
