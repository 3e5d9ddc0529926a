// The course board: the record table of one course under a carousel of the
// courses, its rows from the local tables or from pages of a network record
// request. Its init, suspend, destructors, requests, fills, rebuilds, header,
// prompts and cursor restore, and its per-frame control with the cursor
// moves, the choices and the paging. Every row highlight it writes goes
// through the list's own bound: the indices come from network words.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"
#include "translated/routines/frontend/frontend_screen_objects.h"
#include "translated/routines/frontend/rankings_screens.h"

namespace vlrx86::body {

using kit::Ctx;

namespace cboard {
// Course board fields.
inline constexpr u32 kVtable = 0x5CADE4;
inline constexpr u32 kState = 0x34, kCarousel = 0x38, kCarouselUi = 0x3C, kCourse = 0xEC, kLockMark = 0x150,
                     kHeaderPicture = 0x1F0, kCarouselMark = 0x290, kBadge = 0x330, kFirstMark = 0x3D0,
                     kSetMark = 0x470, kHandle = 0x08;
inline constexpr u32 kFlagA = 0x511, kLeaving = 0x512, kLatch = 0x513, kSet = 0x514, kResult = 0x518, kList = 0x51C;
inline constexpr u32 kTop = 0x273C0, kSent = 0x273C4, kBadgeKept = 0x273C5, kStatus = 0x273C8, kHeader = 0x27854,
                     kOpenTime = 0x27CE0, kCounter = 0x27CE4, kFirstHighlight = 0x135F4;

// Guest globals.
inline constexpr u32 kCursorRow = 0x691C3C, kOpened = 0x85B317, kLocalSet = 0x85B324, kRememberedSet = 0x84B0F9,
                     kClosing = 0x7D68D2, kConfirmed = 0x672DF7, kChosenSlot = 0x672DFC, kChosenWord = 0x672DF0,
                     kPageRows = 0x672DDC, kNextScreens = 0x691C40, kLicence = 0x7C23E0, kInterval = 0x6282D4,
                     kWaitFormat = 0x624CE8, kNoPicture = 0x5CA08C, kHeaders = 0x5CAD60;
inline constexpr u32 kTables[2][2] = {{0x5CA6E8, 0x5CA8A8}, {0x5CAA68, 0x5CABE0}};
inline constexpr u32 kSlotWord = 0x65F0E8;

// Services.
inline constexpr u32 kTextFormat = 0x48D570, kPlace = 0x48E530, kGameTime = 0x4AF500, kListTick = 0x51EC80,
                     kPromptMask = 0x440EC0, kPromptText = 0x440EB0, kNetworkPrompt = 0x48FB40,
                     kUnlocked = 0x4474E0, kFilter = 0x51F460, kOpenEvent = 0x4459F0;
inline constexpr u32 kOne = 0x3F800000;
inline constexpr u32 kNone = 0xFFFFFFFFu;

template <class S>
bool network(Ctx<S>& k) {
    return k.r8(rankings::kNetworkAvailable) != 0;
}
template <class S>
u32 mode(Ctx<S>& k, u32 self) {
    return k.r8(self + kList + rankings::kBoardMode);
}
template <class S>
u32 menu(Ctx<S>& k) {
    return k.r32(screens::menu_word(k));
}
template <class S>
void print(Ctx<S>& k, u32 widget, u32 text) {
    k.external(rankings::kTextPrint, widget, text);
}
template <class S>
void effect(Ctx<S>& k, u32 n) {
    k.external(screens::kEffect, n);
}
template <class S>
bool unlocked(Ctx<S>& k, u32 index) {
    k.c.ecx = kLicence;
    return (k.external_pops(kUnlocked, index) & 0xFF) != 0;
}
// Configure (eleven words) and commit of a UI resource.
template <class S>
void play(Ctx<S>& k, u32 resource, u32 motion, u32 from, u32 to, u32 fourth, u32 mode, u32 x, u32 y) {
    k.c.ecx = resource;
    k.external_pops(screens::kUiConfigure, motion, from, to, fourth, mode, x, y, kOne, kOne, kOne, 0u);
    screens::ui(k, screens::kUiCommit, resource);
}
template <class S>
void prompts(Ctx<S>& k, u32 m0, u32 t0, u32 m1, u32 t1, u32 m2, u32 t2, u32 m3, u32 t3) {
    k.c.ecx = screens::owner(k);
    k.external_pops(screens::kPrompts, m0, t0, m1, t1, m2, t2, m3, t3);
}
template <class S>
u32 network_prompt(Ctx<S>& k, u32 mode, u32 flag) {
    k.c.ecx = screens::kSession;
    return k.external_pops(kNetworkPrompt, mode, flag, 0u);
}
template <class S>
void network_set(Ctx<S>& k, u32 self) {
    const u32 t = network_prompt(k, mode(k, self), 1);
    prompts(k, 4u, 661u, 16u, t, kNone, kNone, 8u, 662u);
}
template <class S>
void idle_set(Ctx<S>& k) {
    prompts(k, 4u, 661u, kNone, kNone, kNone, kNone, 8u, 662u);
}
template <class S>
void reset_list(Ctx<S>& k, u32 self, u32 flag) {
    k.c.ecx = self + kList;
    k.external_pops(rankings::kListReset, 1u, flag);
}
template <class S>
void release_list(Ctx<S>& k, u32 self) {
    screens::ui(k, rankings::kListRelease, self + kList);
}
template <class S>
void request(Ctx<S>& k, u32 self, u32 first, u32 count) {
    k.template method<0x4d1aa0>(self, first, count);
}
// Ten local rows of the selected course; `layout` gives words 2 to 5.
template <class S>
void local_rows(Ctx<S>& k, u32 self, bool layout) {
    k.w8(kLocalSet, k.r8(self + kSet) != 0 ? 1 : 0);
    const u32 course = static_cast<u16>(static_cast<std::int8_t>(k.r8(self + kCourse)));
    for (u32 d = 0; d < 10; ++d) {
        k.c.ecx = self + kList;
        if (layout)
            k.external_pops(rankings::kListAdd, 7u, d, 1u, 4u, 1u, 2u, 0u, course, d, 0u, 0u, kNone);
        else
            k.external_pops(rankings::kListAdd, 7u, d, 0u, 0u, 0u, 0u, 0u, course, d, 0u, 0u, kNone);
    }
}
template <class S>
void fill(Ctx<S>& k, u32 self) {
    rankings::fill(k, self + kList, mode(k, self), k.r32(self + kTop) & 0xFF, 0);
}
template <class S>
void build_carousel(Ctx<S>& k, u32 self) {
    const u32 table = kTables[(menu(k) & 3) != 0 ? 1 : 0][k.r8(self + kSet) != 0 ? 1 : 0];
    screens::carousel_init(k, self + kCarousel, table, 30);
}
// The highlight word of shown row n, written only inside the list.
template <class S>
void mark(Ctx<S>& k, u32 self, i64 n, u32 value) {
    rankings::highlight(k, self + kList, n, value);
}
}  // namespace cboard

// ---- Object life cycle ------------------------------------------------------------

// 0x4D2100: the init: local rows, or a first page request with the network up.
template <class S>
kit::Al F_4d2100(Ctx<S>& k, u32 self) {
    using namespace cboard;
    for (u32 o : {kState, kFlagA, kLatch, kBadgeKept, kLeaving, kSent}) k.w8(self + o, 0);
    k.w32(self + kCounter, 0);
    k.w8(kOpened, 1);
    k.w32(kCursorRow, 5);
    k.w32(self + screens::kNext, screens::kNoScreen);
    k.wf(self + kOpenTime, static_cast<float>(k.external_st0(kGameTime)));
    {
        kit::Locals format(k.c, 1080);
        k.c.ecx = format.base;
        k.external(kTextFormat);
        k.w32(format.at(0x400), 9);
        k.w32(format.at(0x404), 13);
        k.w8(format.at(0x41C), 0);
        k.w32(format.at(0x420), 0xFF3F474A);
        const struct {
            u32 widget;
            float y;
        } texts[] = {{kStatus, 342.0f}, {kHeader, 82.0f}};
        for (const auto& t : texts) {
            const u32 w = self + t.widget;
            k.virtual_call(w, 1);
            k.template method<0x48f2d0>(w, format.base);
            print(k, w, rankings::kEmptyText);
            k.c.ecx = w;
            k.external_pops(kPlace, 60.0f, t.y);
        }
    }
    k.w8(self + kSet, k.r8(kRememberedSet));
    build_carousel(k, self);
    if (k.r8(self + kSet) != 0) {
        const u32 word = screens::menu_word(k);
        const u32 v = k.r32(word);
        k.w32(word, (v & ~(63u << 12)) | ((((v >> 12) + 49) & 63) << 12));
    }
    const u32 last = (menu(k) >> 12) & 63;
    if (last < 15) screens::carousel_select(k, self + kCarousel, last);
    k.w32(self + kTop, 0);
    reset_list(k, self, 1);
    k.w8(self + kList + rankings::kBoardMode, 0);
    const bool up = network(k) && k.r8(kClosing) == 0;
    if (up) {
        request(k, self, 0, 5);
    } else {
        local_rows(k, self, false);
        rankings::fill(k, self + kList, 0, 0, 0);
    }
    if (up)
        network_set(k, self);
    else
        idle_set(k);
    screens::ui(k, kListTick, self + kList);
    return {1};
}

// 0x4D1C80: the suspend.
template <class S>
void F_4d1c80(Ctx<S>& k, u32 self) {
    using namespace cboard;
    screens::ui(k, screens::kCarouselRelease, self + kCarousel);
    for (u32 r : {kBadge, kFirstMark, kSetMark, kLockMark, kCarouselMark, kHeaderPicture})
        screens::ui(k, screens::kUiReset, self + r);
    release_list(k, self);
    k.w8(self + kLeaving, 0);
}

// 0x4D2010: the destructor.
template <class S>
void F_4d2010(Ctx<S>& k, u32 self) {
    using namespace cboard;
    kit::Locals frame(k.c, screens::Frame::kBytes);
    screens::frame_link(k, frame);
    k.w32(self, kVtable);
    k.template method<0x48e630>(self + kHeader);
    k.template method<0x48e630>(self + kStatus);
    k.template method<0x4cae00>(self + kList);
    for (u32 r : {kSetMark, kFirstMark, kBadge, kCarouselMark, kHeaderPicture, kLockMark, kCarouselUi})
        screens::ui(k, screens::kUiReset, self + r);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// ---- Requests, fills and rebuilds ---------------------------------------------------

// 0x4D1AA0: a page request of `count` rows from rank `first`; local modes
// queue nothing and still send.
template <class S>
void F_4d1aa0(Ctx<S>& k, u32 self, u32 first, u32 count) {
    using namespace cboard;
    const u32 rm = screens::kRecordManager;
    screens::ui(k, screens::kRecordReset, rm);
    const u32 m = menu(k) & 3, s = (menu(k) >> 5) & 7;
    const u32 code = rankings::request_group(k, s, 0);
    k.c.ecx = rm;
    const u32 table = k.template call_pops<0x493c10>(1u, code, 0u, m, k.r32(self + kCourse), k.r8(self + kSet));
    u32 kind = 0;
    switch (mode(k, self)) {
    case 0: kind = 1; break;
    case 4: kind = 2; break;
    case 5: kind = 4; break;
    case 6: kind = 3; break;
    default: break;
    }
    if (kind != 0) rankings::queue(k, table, kind, first + 1, count);
    k.w8(self + kSent, 1);
    k.w32(rankings::kLobbyState, rankings::kRequestSent);
    k.template method<0x493e50>(rm);
}

// 0x4D1B90: the online fill of the five received records.
template <class S>
void F_4d1b90(Ctx<S>& k, u32 self) {
    rankings::five_row_fill(k, self + cboard::kList, self + cboard::kTop, 7, true);
}

// 0x4D2440: the carousel and the list rebuilt for the kept course, the
// course set toggled first when `change` is 1.
template <class S>
void F_4d2440(Ctx<S>& k, u32 self, u32 change) {
    using namespace cboard;
    k.w8(self + kSent, 0);
    print(k, self + kStatus, rankings::kEmptyText);
    const u32 kept = k.r32(self + kCourse);
    screens::ui(k, screens::kCarouselRelease, self + kCarousel);
    if (change == 1) {
        k.w8(self + kSet, k.r8(self + kSet) == 0 ? 1 : 0);
        k.w8(kRememberedSet, k.r8(self + kSet));
    }
    build_carousel(k, self);
    screens::carousel_select(k, self + kCarousel, kept);
    k.w32(self + kTop, 0);
    release_list(k, self);
    reset_list(k, self, 0);
    k.w8(self + kList + rankings::kBoardMode, 0);
    if (network(k)) return request(k, self, 0, 5);
    local_rows(k, self, true);
    fill(k, self);
}

// 0x4D2590: the refresh for the board mode; modes 7 and up stop after the reset.
template <class S>
void F_4d2590(Ctx<S>& k, u32 self) {
    using namespace cboard;
    k.w8(self + kSent, 0);
    print(k, self + kStatus, rankings::kEmptyText);
    k.w32(self + kTop, 0);
    k.w8(self + kState, 0);
    k.c.ecx = screens::kRecordManager;
    k.template call<0x493dd0>();
    release_list(k, self);
    reset_list(k, self, 0);
    const u32 m = mode(k, self);
    if (m >= 1 && m <= 3) {
        local_rows(k, self, true);
        fill(k, self);
    } else if (m == 0 || m == 4 || m == 5) {
        request(k, self, 0, 5);
    } else if (m == 6) {
        k.w8(rankings::kArrived, 1);
        request(k, self, 0, 5);
    }
}

// ---- Header, prompts and cursor restore ------------------------------------------------

// 0x4D2680: the header picture for the board mode, or the no-picture text.
template <class S>
void F_4d2680(Ctx<S>& k, u32 self) {
    using namespace cboard;
    static constexpr i32 kNetworkPictures[] = {0, 2, 1, 6, 3, 4, 5}, kLocalPictures[] = {6, 2, 1};
    const u32 m = mode(k, self);
    i32 picture = -1;
    if (network(k)) {
        if (m < 7) picture = kNetworkPictures[m];
    } else if (m < 3) {
        picture = kLocalPictures[m];
    }
    if (picture < 0) return print(k, self + kHeader, kNoPicture);
    k.template method<0x4d1cf0>(self, static_cast<u32>(picture));
}

// 0x4D1CF0: the header picture from record `index` of the header table.
template <class S>
void F_4d1cf0(Ctx<S>& k, u32 self, u32 index) {
    using namespace cboard;
    const u32 picture = self + kHeaderPicture, record = kHeaders + 12 * index;
    screens::ui(k, screens::kUiReset, picture);
    play(k, picture, k.r32(record), k.r32(record + 4), k.r32(record + 8), 15, 0, std::bit_cast<u32>(25.0f),
         std::bit_cast<u32>(-338.0f));
}

// 0x4D1F80: the prompt update.
template <class S>
void F_4d1f80(Ctx<S>& k, u32 self) {
    rankings::prompt_update(k, self, cboard::kFirstHighlight, cboard::kLatch);
}

// 0x4D1D50: the cursor restore after a list rebuild.
template <class S>
void F_4d1d50(Ctx<S>& k, u32 self, u32 scroll, u32 second, u32 top, u32 row, u32 old_kind) {
    using namespace cboard;
    rankings::cursor_restore(k, self, {kList, kTop, kCursorRow, true}, (scroll & 0xFF) != 0, second, top, row,
                             old_kind);
}

}  // namespace vlrx86::body
