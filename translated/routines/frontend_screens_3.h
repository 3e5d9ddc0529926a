// The frontend screens of the showroom's section titles, main menu and leave
// steps, the title owner's teardown and confirmation display, and the
// category and mission screens' teardowns and selection. The native frontend
// runs these screens itself; these bodies answer the addresses wherever game
// code reaches them.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/destroy_slot.h"

namespace vlrx86::body {

using kit::Ctx;

namespace screens3 {
inline constexpr u32 kOwner = 0x4035F0;
inline constexpr u32 kUiReset = 0x465250, kUiReady = 0x4652E0, kUiConfigure = 0x465860, kUiCommit = 0x465970;
inline constexpr u32 kVectorEach = 0x58165D;  // (array, element size, count, element routine)
inline constexpr u32 kInputSlot = 5;         // slot 20: the input action
inline constexpr u32 kOne = 0x3F800000, kMinusOne = 0xBF800000;
// Input codes of slot 20.
inline constexpr u32 kConfirm = 0, kCancel = 1, kPrevious = 2, kNext = 4;

template <class S>
u32 reset(Ctx<S>& k, u32 resource) {
    k.c.ecx = resource;
    return k.external(kUiReset);
}
// Configure (eleven words) and commit; the commit's answer.
template <class S>
u32 configure(Ctx<S>& k, u32 resource, u32 sprite, u32 first, u32 last, u32 group, u32 mode, u32 x, u32 y, u32 sx,
              u32 sy, u32 speed, u32 end) {
    k.c.ecx = resource;
    k.external_pops(kUiConfigure, sprite, first, last, group, mode, x, y, sx, sy, speed, end);
    k.c.ecx = resource;
    return k.external(kUiCommit);
}
// Reset, then configure and commit.
template <class S>
u32 show(Ctx<S>& k, u32 resource, u32 sprite, u32 first, u32 last, u32 group, u32 mode, u32 x, u32 y, u32 sx,
         u32 sy, u32 speed, u32 end) {
    reset(k, resource);
    return configure(k, resource, sprite, first, last, group, mode, x, y, sx, sy, speed, end);
}
inline u32 bits(float f) { return std::bit_cast<u32>(f); }

// The guest exception-registration record of a constructor or destructor:
// {previous head, handler, state word}, linked for the routine's run and
// taken out again with the chain as it was.
struct Frame {
    static constexpr u32 kBytes = 12, kState = 8;
};
}  // namespace screens3

// ---- Showroom: section titles, main menu, leave steps ---------------------------

namespace showroom {
inline constexpr u32 kRecords = 0x34, kRecordBytes = 28, kPhase = 0x37C, kList = 0x380, kBand = 0x898,
                     kTitle = 0x938, kStrip = 0x9D8, kPreview = 0xAA4, kRefresh = 0xBDC, kItemBase = 0xBE0;
inline constexpr u32 kSprites = 0x5CAE00, kSpriteRow = 12;
inline constexpr u32 kBandSprite = 0x44009A;
inline constexpr u32 kNoItem = 207;
inline constexpr u32 kListDraw = 0x48DDA0, kListBack = 0x48DC10, kListOn = 0x48DC60, kListClear = 0x48E440,
                     kPreviewSuspend = 0x48C450, kMusicStop = 0x401030;

// The section title with one row of the sprite table.
template <class S>
u32 title_row(Ctx<S>& k, u32 self, u32 row, u32 mode, u32 speed) {
    using namespace screens3;
    const u32 r = kSprites + kSpriteRow * row;
    return show(k, self + kTitle, k.r32(r), k.r32(r + 4), k.r32(r + 8), 0u, mode, 0u, 0u, kOne, kOne, speed, 0u);
}

// What every leave step ends with: the strip reset, the section title out
// and the main menu built again.
template <class S>
void leave_tail(Ctx<S>& k, u32 self, u32 row) {
    k.template method<0x446830>(self + kStrip);
    k.template method<0x4d3ee0>(self, row);
    k.w32(self + kPhase, 0);
}
template <class S>
void list_clear(Ctx<S>& k, u32 self) {
    k.c.ecx = self + kList;
    k.external(kListClear);
}
template <class S>
void preview_suspend(Ctx<S>& k, u32 self) {
    k.c.ecx = self + kPreview;
    k.external(kPreviewSuspend);
}
}  // namespace showroom

// 0x4D3DD0: the item strip's resource reset.
template <class S>
kit::Tail F_4d3dd0(Ctx<S>& k, u32 self) {
    k.c.ecx = self + 0x18;
    return k.jump_to(screens3::kUiReset);
}

// 0x4D3DE0: section title in: the band retracts first, then the title plays in.
template <class S>
u32 F_4d3de0(Ctx<S>& k, u32 self, u32 row) {
    using namespace screens3;
    show(k, self + showroom::kBand, showroom::kBandSprite, 30u, 0u, 0u, 1u, 0u, 0u, kOne, kOne, kMinusOne, 0u);
    return showroom::title_row(k, self, row, 1, kOne);
}

// 0x4D3E80: section title hold: the row repeats.
template <class S>
u32 F_4d3e80(Ctx<S>& k, u32 self, u32 row) {
    return showroom::title_row(k, self, row, 0, screens3::kOne);
}

// 0x4D3EE0: section title out: the title plays back first, then the band extends.
template <class S>
u32 F_4d3ee0(Ctx<S>& k, u32 self, u32 row) {
    using namespace screens3;
    showroom::title_row(k, self, row, 1, kMinusOne);
    return show(k, self + showroom::kBand, showroom::kBandSprite, 0u, 30u, 0u, 1u, 0u, 0u, kOne, kOne, kOne, 0u);
}

// 0x4D3F80: the main menu (phase 1): a confirm opens the selected sub-menu's
// set-up (entries 5 and on open nothing but still answer 1).
template <class S>
u32 F_4d3f80(Ctx<S>& k, u32 self) {
    using namespace showroom;
    k.c.ecx = self + kList;
    k.external(kListDraw);
    k.template method<0x4467a0>(self + kStrip);
    switch (k.virtual_call(self, screens3::kInputSlot, 1u)) {
        case screens3::kConfirm: {
            static constexpr u32 kSetUps[] = {3, 6, 15, 9, 12};
            const u32 entry = k.r32(self + kList);
            if (entry < 5) k.w32(self + kPhase, kSetUps[entry]);
            return 1;
        }
        case screens3::kCancel:
            k.w32(self + kPhase, k.r32(self + kPhase) + 1);
            return 2;
        case screens3::kPrevious:
            k.c.ecx = self + kList;
            k.external_pops(kListBack, 0u);
            k.template method<0x446930>(self + kStrip);
            return 0;
        case screens3::kNext:
            k.c.ecx = self + kList;
            k.external_pops(kListOn, 0u);
            k.template method<0x4468a0>(self + kStrip);
            return 0;
        default:
            return 0;
    }
}

// 0x4D40C0: leave the car list (phase 5): the preview's word first, then the preview.
template <class S>
void F_4d40c0(Ctx<S>& k, u32 self) {
    using namespace showroom;
    k.template call<0x482e70>(0u);
    preview_suspend(k, self);
    list_clear(k, self);
    leave_tail(k, self, 21);
}

// 0x4D4110: leave phase 8.
template <class S>
void F_4d4110(Ctx<S>& k, u32 self) {
    showroom::list_clear(k, self);
    showroom::leave_tail(k, self, 24);
}

// 0x4D4140: leave the music list (phase 11): the menu music stops.
template <class S>
void F_4d4140(Ctx<S>& k, u32 self) {
    k.external(showroom::kMusicStop, 0u);
    showroom::list_clear(k, self);
    showroom::leave_tail(k, self, 30);
}

// 0x4D4180: leave the colour list (phase 14): the preview first, then its word.
template <class S>
void F_4d4180(Ctx<S>& k, u32 self) {
    using namespace showroom;
    preview_suspend(k, self);
    k.template call<0x482e70>(0u);
    list_clear(k, self);
    leave_tail(k, self, 33);
}

// 0x4D41D0: leave phase 17.
template <class S>
void F_4d41d0(Ctx<S>& k, u32 self) {
    showroom::list_clear(k, self);
    showroom::leave_tail(k, self, 27);
}

// 0x4D4200: the item number of the selected entry: none under the item base
// 207, the entry plus a non-negative offset, else the selected record's item.
template <class S>
u32 F_4d4200(Ctx<S>& k, u32 self, u32 offset) {
    using namespace showroom;
    if (k.r32(self + kItemBase) == kNoItem) return 0;
    const u32 entry = k.r32(self + kList);
    if (static_cast<i32>(offset) >= 0) return entry + offset;
    return k.r32(self + kRecords + kRecordBytes * entry + 8);
}

// ---- Title owner --------------------------------------------------------------------

namespace title {
inline constexpr u32 kVtable = 0x5CCBB4, kHandler = 0x590E42;
inline constexpr u32 kHandOver = 0x04, kList = 0x34, kLabels = 0x4AC, kLabelBytes = 140, kLabelCount = 4,
                     kLabelDestroy = 0x49A650, kSlots[] = {0x73C, 0x7FC, 0x8BC}, kSlotResource = 4,
                     kWindow = 0x9BC, kMenuList = 0x1C6C, kResource = 0x1CAC;
inline constexpr u32 kModeWord = 0x780258, kLanMode = 4, kPauseFlag = 0x84B200, kConfirmWord = 0x84B208;
inline constexpr u32 kMenuKind = 0x218, kPausingMenu = 3, kKeepsToken = 33;
inline constexpr u32 kControlByte = 0x43F9E0, kMenuListDestroy = 0x4EDAB0, kResume = 0x4409C0,
                     kPreviousToken = 0x43F8F0, kSetToken = 0x440DE0, kListClear = 0x48E440,
                     kSlotRelease = 0x4C5440;
inline constexpr u32 kWindowDraw = 3;
}  // namespace title

// 0x4D5C10: the title owner's destructor: the members in the reverse order
// of their construction, the state word lowered before each.
template <class S>
void F_4d5c10(Ctx<S>& k, u32 self) {
    using namespace title;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), kHandler);
    const u32 state = frame.at(screens3::Frame::kState);
    k.w32(self, kVtable);
    k.w32(state, 8);
    k.external(kControlByte, 0u);
    k.template call<0x42f320>(0u);
    k.w32(state, 7);
    screens3::reset(k, self + kResource);
    k.w32(state, 6);
    k.c.ecx = self + kMenuList;
    k.external(kMenuListDestroy);
    k.w32(state, 5);
    k.template method<0x48c520>(self + kWindow);
    u32 s = 4;
    for (int i = 2; i >= 0; --i) {
        k.w32(state, s--);
        screens3::reset(k, self + kSlots[i] + kSlotResource);
    }
    k.w32(state, 1);
    k.external_pops(screens3::kVectorEach, self + kLabels, kLabelBytes, kLabelCount, kLabelDestroy);
    k.w32(state, 0);
    k.template method<0x48e490>(self + kList);
    k.w32(state, 0xFFFFFFFF);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// 0x4D5DB0: the release step: the race events the menu paused run again, the
// owner's token comes back unless the owner hands over to kind 33, and the
// list and the three menu slots are let go.
template <class S>
u32 F_4d5db0(Ctx<S>& k, u32 self) {
    using namespace title;
    u32 owner = k.external(screens3::kOwner);
    if ((k.r32(owner + kMenuKind) == kPausingMenu && k.r32(kModeWord) != kLanMode) || k.r8(kPauseFlag) == 1) {
        k.external(kResume);
        k.w8(kPauseFlag, 0);
    }
    owner = k.external(screens3::kOwner);
    if (k.r32(owner + kMenuKind) == kPausingMenu && k.r32(self + kHandOver) != kKeepsToken) {
        owner = k.external(screens3::kOwner);
        const u32 token = k.external(kPreviousToken);
        k.c.ecx = owner;
        k.external_pops(kSetToken, token);
    }
    k.c.ecx = self + kList;
    k.external(kListClear);
    u32 eax = 0;
    for (u32 slot : kSlots) {
        k.c.ecx = self + slot;
        eax = k.external(kSlotRelease);
    }
    return eax;
}

// 0x4D6510: the title window while the confirmation is undecided.
template <class S>
u32 F_4d6510(Ctx<S>& k, u32 self) {
    const u32 word = k.r32(title::kConfirmWord);
    if (word != 0) return word;
    return k.virtual_call(self + title::kWindow, title::kWindowDraw);
}

// ---- Category and mission screens ------------------------------------------------------

namespace missions {
inline constexpr u32 kCategoryVtable = 0x5CE4C0, kMissionVtable = 0x5CE71C;
inline constexpr u32 kCategorySuspend = 0x4E8A30, kMissionSuspend = 0x4E9BB0;
inline constexpr u32 kRecord = 160;
inline constexpr u32 kStageMode = 52, kStageCursor = 56, kCursor = 380, kPicture = 540, kText = 16380;
inline constexpr u32 kSettings = 524, kListCursor = 0x84B7F4, kListPositions = 0x69E848,
                     kStagePositions = 0x69E2F4, kStagePictures = 0x5CE668, kCursorSprite = 0x69E878,
                     kCentreX = 0x6281C8, kCentreY = 0x6281CC;

template <class S>
void each_reset(Ctx<S>& k, u32 array, u32 count) {
    k.external_pops(screens3::kVectorEach, array, kRecord, count, screens3::kUiReset);
}
// A table position in screen pixels, made screen-centred.
template <class S>
u32 centred(Ctx<S>& k, u32 at, u32 centre) {
    return screens3::bits(k.rf(at) - k.rf(centre));
}
}  // namespace missions

// 0x4E8A80: the category screen's destructor; its suspend runs once more first.
template <class S>
void F_4e8a80(Ctx<S>& k, u32 self) {
    using namespace missions;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), 0);
    k.w32(self, kCategoryVtable);
    k.c.ecx = self;
    k.external(kCategorySuspend);
    for (u32 at : {1492u, 1332u, 1172u}) screens3::reset(k, self + at);
    each_reset(k, self + 52, 7);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// 0x4E8F80: the mission screen's selection: the cursor on the category list,
// or on a stage slot with that stage's picture.
template <class S>
u32 F_4e8f80(Ctx<S>& k, u32 self) {
    using namespace missions;
    using screens3::kOne;
    const u32 group = (k.r32(k.external(screens3::kOwner) + kSettings) >> 8) & 7;
    screens3::reset(k, self + kPicture);
    const u32 sprite = k.r32(kCursorSprite);
    if (k.r8(self + kStageMode) != 0) {
        const u32 j = k.r32(self + kStageCursor);
        const u32 at = kStagePositions + 8 * j;
        screens3::show(k, self + kCursor, sprite, 0u, 52u, 5u, 0u, centred(k, at, kCentreX),
                       centred(k, at + 4, kCentreY), kOne, kOne, kOne, 0u);
        const u32 p = kStagePictures + 12 * j;
        return screens3::configure(k, self + kPicture, k.r32(p), k.r32(p + 4), k.r32(p + 8), 4u, 0u, 0u, 0u, kOne,
                                   kOne, kOne, 0u);
    }
    const u32 at = k.r32(kListPositions + 4 * group) + 8 * k.r32(kListCursor);
    return screens3::show(k, self + kCursor, sprite, 0u, 52u, 4u, 0u, centred(k, at, kCentreX),
                          centred(k, at + 4, kCentreY), kOne, kOne, kOne, 0u);
}

// 0x4E9C60: the mission screen's destructor: 7 single records and 95 in five
// arrays after the suspend.
template <class S>
void F_4e9c60(Ctx<S>& k, u32 self) {
    using namespace missions;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), 0);
    k.w32(self, kMissionVtable);
    k.c.ecx = self;
    k.external(kMissionSuspend);
    k.template method<0x48e630>(self + kText);
    for (u32 at : {16220u, 16060u, 15900u}) screens3::reset(k, self + at);
    each_reset(k, self + 9500, 40);
    each_reset(k, self + 3100, 40);
    each_reset(k, self + 2300, 5);
    each_reset(k, self + 1500, 5);
    each_reset(k, self + 700, 5);
    for (u32 at : {540u, 380u, 220u, 60u}) screens3::reset(k, self + at);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

}  // namespace vlrx86::body
