// The frontend screens of the showroom's section titles, main menu, leave
// steps, ownership and purchase, and list set-ups, with the UI resource
// steps the screens of frontend_screens_3b.h share. The native frontend
// runs these screens itself; these bodies answer the addresses wherever game
// code reaches them.
#pragma once

#include <string>

#include "bridge/translation_kit.h"
#include "translated/routines/common/destroy_slot.h"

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

// ---- Showroom: ownership and purchase -------------------------------------------------

namespace showroom {
inline constexpr u32 kRecUnlocked = 0, kRecItem = 8, kRecModel = 12, kRecReach = 16, kRecColour = 17;
inline constexpr u32 kMusicStep = 0xAA0, kMusicIndex = 0xAA1, kOwned = 0xB38, kBadge = 0xB3C, kBuying = 0xBE4,
                     kReturn = 0xBE8, kDialog = 0xBEC, kIcon = 0x1E9C, kDialogCursor = 0x1F3C, kPrice = 0x1FE0,
                     kAffordable = 0x28F8;
inline constexpr u32 kLicence = 0x7C23E0, kMiles = 0x7C2404, kChangeFlags = 0x7C27D4, kChanged = 2;
inline constexpr u32 kBadgeSprite = 0x440033, kIconSprite = 0x4400D1;
inline constexpr u32 kOwnedTest = 0x4474E0, kLookup = 0x465EB0, kWindowOpen = 0x48D0C0, kTextSet = 0x48F280,
                     kTextPosition = 0x48E530, kPreviewClose = 0x48C260, kEffect = 0x4249F0;
inline constexpr u32 kBuyChoice = 3, kOtherChoice = 5, kDialogPhase = 22;
inline constexpr u32 kPriceText = 0x5CBF04, kDialogText = 0x6255D5, kDialogTitle = 933;

// The licence miles as the game compares them: truncated toward zero, and
// 0x80000000 for what a signed word cannot hold (so those afford nothing).
inline i32 miles_integer(float miles) {
    if (!(miles >= -2147483648.0f && miles < 2147483648.0f)) return static_cast<i32>(0x80000000u);
    return static_cast<i32>(miles);
}
template <class S>
i32 miles(Ctx<S>& k) {
    return miles_integer(k.rf(kMiles));
}
template <class S>
bool owned(Ctx<S>& k, u32 item) {
    k.c.ecx = kLicence;
    return (k.external_pops(kOwnedTest, item) & 0xFF) != 0;
}
template <class S>
i32 price(Ctx<S>& k, u32 item) {
    return static_cast<i32>(k.template call<0x4ef4d0>(item));
}
// The selected item, as the item index computes it.
template <class S>
u32 selected_item(Ctx<S>& k, u32 self) {
    const u32 base = k.r32(self + kItemBase);
    if (base == kNoItem) return 0;
    const u32 entry = k.r32(self + kList);
    if (static_cast<i32>(base) >= 0) return base + entry;
    return k.r32(self + kRecords + kRecordBytes * entry + kRecItem);
}
// The ownership badge for the selected item, committed unless there is no item.
template <class S>
void badge(Ctx<S>& k, u32 self, bool reversed) {
    using namespace screens3;
    reset(k, self + kBadge);
    const bool have = owned(k, selected_item(k, self));
    const u32 first = have ? (reversed ? 35 : 20) : (reversed ? 15 : 0);
    const u32 last = have ? (reversed ? 20 : 35) : (reversed ? 0 : 15);
    k.c.ecx = self + kBadge;
    k.external_pops(kUiConfigure, kBadgeSprite, first, last, 0u, reversed ? 3u : 0u, 0u, 0u, kOne, kOne, kOne, 0u);
    k.w32(self + kOwned, have ? 1 : 0);
    if (k.r32(self + kItemBase) != kNoItem) {
        k.c.ecx = self + kBadge;
        k.external(kUiCommit);
    }
}
template <class S>
void icon(Ctx<S>& k, u32 self, u32 frame) {
    using namespace screens3;
    show(k, self + kIcon, kIconSprite, frame, frame, 13u, 0u, 0u, 0u, kOne, kOne, kOne, 0u);
}
}  // namespace showroom

// 0x4D43F0: the reach refresh: unlocked records, and those the miles pay for.
template <class S>
void F_4d43f0(Ctx<S>& k, u32 self) {
    using namespace showroom;
    const i32 have = miles(k);
    for (u32 i = 0; i < 30; ++i) {
        const u32 rec = self + kRecords + kRecordBytes * i;
        if (k.r8(rec + kRecUnlocked) != 0) {
            k.w8(rec + kRecReach, 1);
            continue;
        }
        k.w8(rec + kRecReach, have >= price(k, k.r32(rec + kRecItem)) ? 1 : 0);
    }
}

// 0x4D4430: the ownership badge, and the price text made afresh.
template <class S>
void F_4d4430(Ctx<S>& k, u32 self) {
    using namespace showroom;
    badge(k, self, false);
    const u32 text = self + kPrice;
    k.virtual_call(text, 1);
    k.template method<0x48ee70>(text, 9u);
    k.external(kTextSet, text, kPriceText, 0u, 0xFFFFFFFFu);
    k.c.ecx = text;
    k.external_pops(kTextPosition, 480.0f, 368.0f);
}

// 0x4D4630: the ownership badge played the other way.
template <class S>
void F_4d4630(Ctx<S>& k, u32 self) {
    showroom::badge(k, self, true);
}

// 0x4D46E0: the purchase request: an owned item goes straight back to the
// return phase; any other opens the purchase dialog.
template <class S>
void F_4d46e0(Ctx<S>& k, u32 self, u32 item, u32 back) {
    using namespace showroom;
    k.w32(self + kReturn, back);
    k.w32(self + kBuying, item);
    if (owned(k, item)) {
        k.w32(self + kPhase, back);
        return;
    }
    if (k.template method<0x48c360>(self + kPreview) != 0) {
        k.c.ecx = self + kPreview;
        k.external(kPreviewClose);
    }
    const u32 title = k.external(kLookup, kDialogTitle);
    k.c.ecx = self + kDialog;
    k.external_pops(kWindowOpen, title, kDialogText, 0u, 330.0f, 180.0f, 239.0f, 130.0f, 12u, 0u);
    const i32 cost = price(k, item);
    const i32 have = miles(k);
    const bool affordable = cost <= have;
    icon(k, self, affordable ? 0 : 4);
    k.w8(self + kAffordable, affordable ? 1 : 0);
    k.external(kEffect, affordable ? 64u : 3u);
    k.w32(self + kDialogCursor, kBuyChoice);
    k.w32(self + kPhase, kDialogPhase);
}

// 0x4D4840: the purchase dialog (phase 22): buys on confirm over the buy
// choice; a failed purchase still refreshes and closes the dialog.
template <class S>
u32 F_4d4840(Ctx<S>& k, u32 self) {
    using namespace showroom;
    k.virtual_call(self + kDialog, 2);
    k.virtual_call(self + kDialog, 3);
    const u32 code = k.virtual_call(self, screens3::kInputSlot, 1u);
    auto close = [&] { k.w32(self + kPhase, k.r32(self + kPhase) + 1); };
    if (k.r8(self + kAffordable) == 0) {
        if (code == 0 || code == 1) close();
        return 2;
    }
    const u32 cursor = k.r32(self + kDialogCursor);
    switch (code) {
        case 0:
            if (cursor == kBuyChoice) {
                const u32 item = k.r32(self + kBuying);
                const u32 cost = static_cast<u32>(price(k, item));
                const bool bought = (k.template method<0x447460>(kLicence, item, cost) & 0xFF) != 0;
                k.w8(self + kRefresh, 1);
                if (bought) k.w8(kChangeFlags, k.r8(kChangeFlags) | kChanged);
                close();
            } else if (cursor == kOtherChoice) {
                close();
            }
            break;
        case 1:
            close();
            break;
        case 3:
            if (cursor != kBuyChoice) {
                icon(k, self, 0);
                k.w32(self + kDialogCursor, kBuyChoice);
            }
            break;
        case 5:
            if (cursor != kOtherChoice) {
                icon(k, self, 1);
                k.w32(self + kDialogCursor, kOtherChoice);
            }
            break;
        default:
            break;
    }
    return 2;
}

// ---- Showroom: list set-ups and steps ---------------------------------------------------

namespace showroom {
inline constexpr u32 kListInit = 0x48D970, kListAdd = 0x48E390, kPreviewStep = 0x48C3F0, kPreviewSelect = 0x48C290,
                     kMusic = 0x401000, kMusicAfter = 0x42E020, kAvailable = 0x4C8F90;
inline constexpr u32 kColourRows = 0x5CBA10, kTracks = 0x68F38C, kTrackBase = 33;

struct SetUp {
    u32 base, a, b, first, last, sprite, layout1, layout2, title;  // title 0: none
};
template <class S>
void list_fill(Ctx<S>& k, u32 self, const SetUp& t) {
    const u32 list = self + kList;
    k.c.ecx = list;
    k.external_pops(kListInit, kSprites, 1u, 2u, 1u, t.a, t.b, 0u, 0u);
    k.template method<0x48e250>(list, 19.0f);
    k.template method<0x48e260>(list, -180.0f, -50.0f);
    k.template method<0x48e2a0>(list, 1u);
    for (u32 e = t.first; e <= t.last; ++e) {
        k.c.ecx = list;
        k.external_pops(kListAdd, e);
    }
    k.template method<0x446710>(self + kStrip, t.sprite, t.last - t.first, t.layout1, t.layout2, 1u);
}
template <class S>
kit::Al set_up(Ctx<S>& k, u32 self, const SetUp& t) {
    k.w32(self + kItemBase, t.base);
    list_fill(k, self, t);
    k.template method<0x4d3de0>(self, t.title);
    k.w32(self + kPhase, k.r32(self + kPhase) + 1);
    k.template method_c<0x4d4430>(self);
    return {1};
}
template <class S>
void preview_select(Ctx<S>& k, u32 self, u32 record, u32 colour) {
    const u32 rec = self + kRecords + kRecordBytes * record;
    k.c.ecx = self + kPreview;
    k.external_pops(kPreviewSelect, k.r32(rec + kRecModel), colour, 1u);
}
template <class S>
void preview_record(Ctx<S>& k, u32 self, u32 record) {
    preview_select(k, self, record, k.r8(self + kRecords + kRecordBytes * record + kRecColour));
}

enum class Pick { index, direct };
enum class Shows { nothing, record, colour };
struct Step {
    bool preview;
    u32 hold;
    Pick pick;
    u32 back;
    Shows shows;
};
// One list step; answers the input code for the step's own after-step.
template <class S>
void list_step(Ctx<S>& k, u32 self, const Step& t) {
    if (t.preview) {
        k.c.ecx = self + kPreview;
        k.external(kPreviewStep);
    }
    k.c.ecx = self + kList;
    k.external(kListDraw);
    k.template method<0x4467a0>(self + kStrip);
    k.c.ecx = self + kTitle;
    if (k.external(screens3::kUiReady) != 0) k.template method<0x4d3e80>(self, t.hold);
    const u32 code = k.virtual_call(self, screens3::kInputSlot, 0u);
    const u32 base = k.r32(self + kItemBase);
    auto show_step = [&] {
        const u32 entry = k.r32(self + kList);
        if (t.shows == Shows::record) preview_record(k, self, entry);
        if (t.shows == Shows::colour) {
            const u32 row = kColourRows + 8 * entry;
            preview_select(k, self, k.r32(row), k.r8(row + 4));
        }
        k.w8(self + kRefresh, 1);
    };
    switch (code) {
        case screens3::kConfirm: {
            const u32 item = t.pick == Pick::index ? k.template method<0x4d4200>(self, base)
                                                   : base + k.r32(self + kList);
            k.template method<0x4d46e0>(self, item, t.back);
            break;
        }
        case screens3::kCancel:
            k.w32(self + kPhase, k.r32(self + kPhase) + 1);
            break;
        case screens3::kPrevious:
            k.c.ecx = self + kList;
            k.external_pops(kListBack, 0u);
            k.template method<0x446930>(self + kStrip);
            show_step();
            break;
        case screens3::kNext:
            k.c.ecx = self + kList;
            k.external_pops(kListOn, 0u);
            k.template method<0x4468a0>(self + kStrip);
            show_step();
            break;
        default:
            break;
    }
}
}  // namespace showroom

// 0x4D4C50: the main menu set-up (phase 0): no item, so the badge is made
// for item 0 but not shown; no section title.
template <class S>
kit::Al F_4d4c50(Ctx<S>& k, u32 self) {
    using namespace showroom;
    k.w32(self + kItemBase, kNoItem);
    screens3::reset(k, self + kBadge);
    k.template method_c<0x4d4430>(self);
    list_fill(k, self, {kNoItem, 0, 96, 40, 44, 0x44005E, 20, 10, 0});
    k.w32(self + kPhase, k.r32(self + kPhase) + 1);
    return {1};
}

// 0x4D4E70: the car list (phase 4), with the availability check after every
// input: a model that has become available is marked unlocked and in reach
// at once (the check never clears the byte).
template <class S>
u32 F_4d4e70(Ctx<S>& k, u32 self) {
    using namespace showroom;
    list_step(k, self, {true, 20, Pick::index, 4, Shows::record});
    const u32 entry = k.r32(self + kList);
    const u32 rec = self + kRecords + kRecordBytes * entry;
    const u32 al = k.external(kAvailable, k.r32(rec + kRecModel)) & 0xFF;
    if (al != k.r8(rec + kRecUnlocked)) {
        k.w8(rec + kRecUnlocked, 1);
        k.template method_c<0x4d43f0>(self);
        preview_record(k, self, entry);
    }
    return 0;
}

// 0x4D4FB0: the list set-up of phase 6.
template <class S>
kit::Al F_4d4fb0(Ctx<S>& k, u32 self) {
    return showroom::set_up(k, self, {138, 1, 7, 183, 216, 0x440060, 10, 9, 22});
}

// 0x4D5060: the list step of phase 7: the item is the base plus the entry,
// with no test for the base 207.
template <class S>
u32 F_4d5060(Ctx<S>& k, u32 self) {
    using namespace showroom;
    list_step(k, self, {false, 23, Pick::direct, 7, Shows::nothing});
    return 0;
}

// 0x4D5130: the music list set-up (phase 9): the first entry's track starts at once.
template <class S>
kit::Al F_4d5130(Ctx<S>& k, u32 self) {
    using namespace showroom;
    k.w8(self + kMusicIndex, 0);
    k.w8(self + kMusicStep, 0);
    k.external(kMusic, 0u, k.r32(kTracks) + kTrackBase, 1u);
    k.external(kMusicAfter, 0u, 1.0f, 1u);
    return set_up(k, self, {172, 1, 7, 217, 237, 0x44008A, 10, 9, 28});
}

// 0x4D54E0: the colour list (phase 13): a move shows the row's car in the row's colour.
template <class S>
u32 F_4d54e0(Ctx<S>& k, u32 self) {
    using namespace showroom;
    list_step(k, self, {true, 32, Pick::index, 13, Shows::colour});
    return 0;
}

// 0x4D55E0: the list set-up of phase 15.
template <class S>
kit::Al F_4d55e0(Ctx<S>& k, u32 self) {
    return showroom::set_up(k, self, {193, 1, 7, 238, 251, 0x4400A4, 10, 9, 25});
}

// 0x4D5690: the list step of phase 16.
template <class S>
u32 F_4d5690(Ctx<S>& k, u32 self) {
    using namespace showroom;
    list_step(k, self, {false, 26, Pick::index, 16, Shows::nothing});
    return 0;
}

}  // namespace vlrx86::body
