// The player menu (object key 34) the LAN rooms show over themselves for the
// picked player row: a window of up to three picture entries. Entry 0 leads
// to the licence chooser, entry 1 puts up a message in the message box, and
// entry 2, shown while the picked player's flag byte is set, does nothing.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/lan_screens/net_screen_objects.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;

namespace playermenu {
inline constexpr u32 kVtable = 0x5CE094, kPending = 52, kPendingResult = 56, kMenu = 60, kSelectionCopy = 120;
inline constexpr u32 kWindow = 124;
inline constexpr u32 kPickedRow = 0x659940, kPlayerRecords = 0x830E28, kPlayerBytes = 184, kEntryTwoFlag = 6;
inline constexpr u32 kSessionWord = 0x7D68AC, kImages = 0x69D480, kWindowRect = 0x69D504, kBodyText = 0x6255D5;
inline constexpr u32 kInset = 0x628074;
inline constexpr u32 kLookup = 0x465EB0, kFree = 0x5801A7, kTitleEnd = 0x48F4D0, kWindowOpen = 0x48D0C0;
inline constexpr u32 kMenuInit = 0x4ECFB0, kContentWidth = 0x48CA90, kContentX = 0x48CAD0, kContentY = 0x48CAE0;
inline constexpr u32 kMenuStep = 0x4ED880, kMenuPlace = 0x4ED8A0, kMenuClear = 0x4EDA60, kMenuDraw = 0x4ED3E0;
inline constexpr u32 kMenuPrevious = 0x4ED250, kMenuNext = 0x4ED2A0;
inline constexpr u32 kTitle = 840, kMessage = 1130, kLicences = 21, kMessageBox = 46;
inline constexpr u32 kTakeDownHandler = 0x5917AE;

template <class S>
u32 on(Ctx<S>& k, u32 address, u32 object) {
    k.c.ecx = object;
    return k.external(address);
}
// An entry's shown word; a menu without that entry answers 0, which holds
// no entry to read.
template <class S>
bool shown(Ctx<S>& k, u32 entry) {
    return entry != 0 && k.r32(entry + 8) != 0;
}
template <class S>
u32 entry(Ctx<S>& k, u32 menu, u32 index) {
    return k.template method<0x4ED0D0>(menu, index);
}
}  // namespace playermenu

// 0x4E7DC0: init: the window opened on text 840, the three picture
// entries, entry 1 hidden for the first row or while a current session was
// started without its byte +7, entry 2 hidden.
template <class S>
Al F_4e7dc0(Ctx<S>& k, u32 self) {
    using namespace playermenu;
    const u32 window = self + kWindow, menu = self + kMenu;
    k.w8(self + kPending, 0);
    k.virtual_call(window, 1);
    const u32 title = k.external(kLookup, kTitle);
    k.c.ecx = window;
    k.external_pops(kWindowOpen, title, kBodyText, 0u, k.r32(kWindowRect), k.r32(kWindowRect + 4),
                    k.r32(kWindowRect + 8), k.r32(kWindowRect + 12), 5u, 0u);
    const float width = static_cast<float>(static_cast<i32>(on(k, kContentWidth, window)));
    k.c.ecx = menu;
    k.external_pops(kMenuInit, kImages, width, 1u, 0u, 0u);
    k.c.ecx = menu;
    k.external_pops(kMenuStep, 17.0f);
    k.c.ecx = window;
    const float x = static_cast<float>(k.external_st0(kContentX));
    k.c.ecx = window;
    const float y = static_cast<float>(k.external_st0(kContentY)) + k.rf(kInset);
    k.c.ecx = menu;
    k.external_pops(kMenuPlace, x, y);
    for (u32 i = 0; i < 3; ++i) k.template method<0x4ED9B0>(menu, i, 0u);
    const u32 session = k.r32(kSessionWord);
    if ((session != 0 && k.r8(session + 7) == 0) || k.r32(kPickedRow) == 0) k.template method<0x4ED360>(menu, 1u);
    k.template method<0x4ED360>(menu, 2u);
    k.w32(self + kSelectionCopy, 0);
    return {1};
}

// 0x4E7EF0: control: nothing while the window moves; a pending result
// given once; entry 2 kept in line with the picked player's flag byte;
// then the action.
template <class S>
u32 F_4e7ef0(Ctx<S>& k, u32 self) {
    using namespace playermenu;
    const u32 window = self + kWindow, menu = self + kMenu;
    k.virtual_call(window, 2);
    if ((k.template method<0x48CBB0>(window) & 0xFF) == 0) return 0;
    if (k.r8(self + kPending) != 0) {
        k.w8(self + kPending, 0);
        return k.r32(self + kPendingResult);
    }
    const u32 row = k.r32(kPickedRow);
    const u8 flag = k.r8(kPlayerRecords + kPlayerBytes * row + kEntryTwoFlag);
    // A menu of fewer than three entries has no entry 2 to follow the flag:
    // the step leaves it as it is.
    const u32 two = entry(k, menu, 2);
    if (two != 0 && flag != 0) {
        if (!shown(k, two)) k.template method<0x4ED390>(menu, 2u);
    } else if (shown(k, two)) {
        if (k.r32(menu) == 2) k.template method<0x4F1CE0>(menu, shown(k, entry(k, menu, 1)) ? 1u : 0u);
        k.template method<0x4ED360>(menu, 2u);
    }
    const u32 action = k.virtual_call(self, 5, 1u);
    switch (action) {
    case 0:
        if (k.r32(menu) == 0) {
            k.w32(self + 4, kLicences);
            k.w32(self + kPendingResult, 1);
            k.w8(self + kPending, 1);
            return 0;
        }
        if (k.r32(menu) == 1) {
            k.template call<0x492690>(22u, k.external(kLookup, kMessage), 0xFFFFFFFFu, 10u);
            k.w32(self + 4, kMessageBox);
            return 4;
        }
        return 0;
    case 1: return 2;
    case 2:
        on(k, kMenuPrevious, menu);
        k.w32(self + kSelectionCopy, k.r32(menu));
        return 0;
    case 4:
        on(k, kMenuNext, menu);
        k.w32(self + kSelectionCopy, k.r32(menu));
        return 0;
    default: return 0;
    }
}

// 0x4E8040: display: the window, then the menu once the window stands and
// nothing is pending.
template <class S>
u32 F_4e8040(Ctx<S>& k, u32 self) {
    using namespace playermenu;
    k.virtual_call(self + kWindow, 3);
    const u32 ready = k.template method<0x48CBB0>(self + kWindow) & 0xFF;
    if (ready == 0) return 0;
    if (k.r8(self + kPending) != 0) return k.r8(self + kPending);
    return on(k, kMenuDraw, self + kMenu);
}

// 0x4E8070: suspend: the menu emptied, then the window's own.
template <class S>
u32 F_4e8070(Ctx<S>& k, u32 self) {
    using namespace playermenu;
    on(k, kMenuClear, self + kMenu);
    return k.virtual_call(self + kWindow, 4);
}

// 0x4E8090: the menu emptied, the window suspended and destroyed, the menu
// and the base taken down, under an exception frame whose state names the
// parts still standing.
template <class S>
void F_4e8090(Ctx<S>& k, u32 self) {
    using namespace playermenu;
    netobj::Frame<S> frame(k, kTakeDownHandler);
    k.w32(self, kVtable);
    frame.state(2);
    on(k, kMenuClear, self + kMenu);
    k.virtual_call(self + kWindow, 4);
    frame.state(1);
    k.template method<0x48C520>(self + kWindow);
    frame.state(0);
    k.template method<0x4EDAB0>(self + kMenu);
    frame.state(netobj::kNoState);
    on(k, kTitleEnd, self);
}

// 0x4E8110: the destructor, and the memory freed with bit 0 of the flags.
template <class S>
u32 F_4e8110(Ctx<S>& k, u32 self, u32 flags) {
    using namespace playermenu;
    k.template method<0x4E8090>(self);
    if ((flags & 1) != 0) k.external(kFree, self);
    return self;
}

}  // namespace vlrx86::body
