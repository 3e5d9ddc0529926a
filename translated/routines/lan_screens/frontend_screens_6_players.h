// The network player list screen (kind 32): construction, init, display,
// the control over the entry list and the three-item action menu. Its
// shared steps are frontend_screens_6.h's.
#pragma once

#include "translated/routines/lan_screens/frontend_screens_6.h"

namespace vlrx86::body {

namespace netplayers {
// Object fields of this class alone.
inline constexpr u32 kMenuClosing = 0x4480, kMenuHandOver = 0x4481, kMenuOpen = 0x4482, kMenuResult = 0x4484,
                     kTicks = 0x4488;
inline constexpr u32 kItems = 0x6991D8;
inline constexpr u32 kRefreshAfter = 30, kBusyState = 100;
inline constexpr const netrows::Class& kClass = netrows::kPlayerList;

// The network refresh: the record, then the session's two lists; the count.
template <class S>
i32 session_refresh(Ctx<S>& k) {
    using namespace netrows;
    box_refresh(k, 0u, 1u);
    return static_cast<i32>(k.external_pops(kSessionList, kit::Ecx{k.r32(kGame)}, kInfos, kPlayers, 4u, 0u));
}
}  // namespace netplayers

// 0x4E3AC0: the constructor.
template <class S>
u32 F_4e3ac0(Ctx<S>& k, u32 self) {
    return netrows::construct(k, self, netplayers::kClass);
}

// 0x4E33A0: the destructor.
template <class S>
void F_4e33a0(Ctx<S>& k, u32 self) {
    netrows::destruct(k, self, netplayers::kClass);
}

// 0x4E32A0: a list row built.
template <class S>
u32 F_4e32a0(Ctx<S>& k, u32 self) {
    return netrows::row_construct(k, self, netplayers::kClass);
}

// 0x4E3320: a list row taken down.
template <class S>
void F_4e3320(Ctx<S>& k, u32 self) {
    netrows::row_destruct(k, self, netplayers::kClass);
}

// 0x4E3870: a list row reset: empty label, flags clear, active.
template <class S>
void F_4e3870(Ctx<S>& k, u32 self) {
    using namespace netrows;
    kit::Locals format(k.c, 1080);
    row_format(k, format.base, false);
    k.virtual_call(self + kLabel, 1);
    k.template method<0x48f2d0>(self + kLabel, format.base);
    row_clear(k, self, 12);
}

// 0x4E3BC0: init: the view restarts on entry 0 with the count fetched anew,
// the rows reset and the list window sliding in.
template <class S>
kit::Al F_4e3bc0(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netplayers;
    const u32 layout = kClass.layout, window = self + kListWindow;
    k.w8(self + kLeaving, 0);
    k.w8(self + kMenuClosing, 0);
    k.w8(self + kMenuOpen, 0);
    k.w8(self + kMenuHandOver, 0);
    k.w32(self + kCursor, 0);
    k.w32(self + kFirst, 0);
    k.w32(self + netplayers::kTicks, 0);
    if (k.r32(kGame) == 0) k.w32(kGame, kLobby);
    k.w32(self + kCount, static_cast<u32>(session_refresh(k)));
    markers_reset(k, self, kClass);
    for (u32 r = 0; r < 3; ++r) k.template method<0x4e3870>(row(self, r));
    k.external_pops(kTransition, kit::Ecx{owner(k)}, 1u, 30u, 7u);
    k.virtual_call(window, 1);
    k.external_pops(kWindowOpen, kit::Ecx{window}, lookup(k, 924), kEmptyText, 4u, k.r32(layout + kStartX),
                    k.r32(layout + kY), k.r32(layout + kWidth), k.r32(layout + kHeight), 8u, 0u);
    k.external_pops(kWindowPrompt, kit::Ecx{window}, lookup(k, 665));
    slide(k, window, k.r32(layout + kRestX), k.r32(layout + kY));
    k.w8(self + kMenuWindow + kWindowShown, 0);
    hints(k);
    k.w32(owner(k) + kOwnerHints, 2);
    return {1};
}

// 0x4E37A0: the row markers set and drawn.
template <class S>
void F_4e37a0(Ctx<S>& k, u32 self) {
    netrows::markers(k, self, netplayers::kClass);
}

// 0x4E3930: a list row drawn: its label, and the status text 1150 or 1137
// when the entry asks for one.
template <class S>
void F_4e3930(Ctx<S>& k, u32 self) {
    using namespace netrows;
    if (k.r8(self + kActive) == 0) return;
    row_label(k, self);
    if (k.r8(self + kFlags) == 0) return;
    k.external(kSay, lookup(k, k.r8(self + kFlags + 1) != 0 ? 1150u : 1137u));
}

// 0x4E34E0: the list window's decorations.
template <class S>
void F_4e34e0(Ctx<S>& k, u32 self) {
    netrows::decorations(k, self, netplayers::kClass);
}

// 0x4E36F0: the menu window's content: the waiting text, or the action list.
template <class S>
void F_4e36f0(Ctx<S>& k, u32 self) {
    using namespace netrows;
    const u32 window = self + kMenuWindow;
    if (k.r8(kWaiting) != 0) {
        k.external(kWindowMessage, kit::Ecx{window}, lookup(k, 623));
        return;
    }
    k.external(kWindowMessage, kit::Ecx{window}, kEmptyText);
    menu_place(k, self, netplayers::kClass);
    k.external(kListDraw, kit::Ecx{self + netplayers::kClass.action_list});
}

// 0x4E4060: display: the list window always; the rest only while it rests.
template <class S>
kit::Tail F_4e4060(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netplayers;
    k.virtual_call(self + kListWindow, 3);
    if (k.r8(self + kLeaving) != 0) return k.done_al({1});
    if (k.r8(self + kMenuOpen) != 0 && idle(k, self + kMenuWindow)) k.template method<0x4e36f0>(self);
    if (idle(k, self + kListWindow)) {
        k.external(kWidgetDraw, kit::Ecx{self + kEmblem});
        k.template method<0x4e37a0>(self);
        const i32 count = static_cast<i32>(k.r32(self + kCount));
        for (i32 i = 0; i < 3 && i < count; ++i) k.template method<0x4e3930>(row(self, static_cast<u32>(i)));
    }
    return k.done(k.virtual_call(self + kMenuWindow, 3));
}

// 0x4E3460: the periodic network refresh: once more than 30 ticks have
// passed; no game object, no entries.
template <class S>
void F_4e3460(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netplayers;
    if (k.r32(kGame) == 0) {
        k.w32(self + kCount, 0);
        return;
    }
    const i32 ticks = static_cast<i32>(k.r32(self + netplayers::kTicks) + k.external(netrows::kTicks));
    k.w32(self + netplayers::kTicks, static_cast<u32>(ticks));
    if (ticks <= static_cast<i32>(kRefreshAfter)) return;
    k.w32(self + kCount, static_cast<u32>(session_refresh(k)));
    k.w32(self + netplayers::kTicks, 0);
}

// 0x4E3A00: a list row filled from entry n; the entry's text is shown as
// it stands.
template <class S>
kit::Al F_4e3a00(Ctx<S>& k, u32 self, u32 n) {
    using namespace netrows;
    if (k.r8(self + kActive) == 0) return {0};
    const u32 e = entry(n);
    k.w8(self + kFlags, k.r8(e + 0x1C));
    for (u32 i = 0; i < 11; ++i) k.w8(self + kFlags + 1 + i, k.r8(e + 0x20 + i));
    k.external(kPrint, self + kLabel, kPlainFormat, k.r32(e));
    return {1};
}

// 0x4E3D80: the shown rows filled and placed; the selected entry published.
template <class S>
void F_4e3d80(Ctx<S>& k, u32 self) {
    using namespace netrows;
    const i32 first = static_cast<i32>(k.r32(self + kFirst));
    k.w32(kSelectedRow, k.r32(self + kCursor) + static_cast<u32>(first));
    const i32 count = static_cast<i32>(k.r32(self + kCount));
    for (u32 m = 0; m < 3 && static_cast<i32>(m) < count; ++m) {
        const u32 r = row(self, m);
        k.template method<0x4e3a00>(r, static_cast<u32>(first) + m);
        k.w32(r + kRowX, k.r32(netplayers::kClass.positions + 8 * m));
        k.w32(r + kRowY, k.r32(netplayers::kClass.positions + 8 * m + 4));
    }
}

// 0x4E4100: the leave step.
template <class S>
void F_4e4100(Ctx<S>& k, u32 self) {
    netrows::leave(k, self, netplayers::kClass);
}

// 0x4E3610: the action list built (item 0 only shown) and the window fitted.
template <class S>
void F_4e3610(Ctx<S>& k, u32 self) {
    using namespace netrows;
    const Class& c = netplayers::kClass;
    menu_list(k, self, c, netplayers::kItems);
    for (u32 r : {6u, 10u, 8u}) menu_add(k, self, c, r);
    k.external_pops(kListLayer, kit::Ecx{self + c.action_list}, 12u);
    k.external_pops(kListSpacing, kit::Ecx{self + c.action_list}, kRowSpacing);
    menu_place(k, self, c);
    menu_hide(k, self, c, 1);
    menu_hide(k, self, c, 2);
    k.external(kListFirst, kit::Ecx{self + c.action_list});
    menu_fit(k, self, c);
}

// 0x4E3DE0: the action menu opened: the menu window slides in, then the list.
template <class S>
kit::Tail F_4e3de0(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netplayers;
    const u32 layout = kClass.layout, window = self + kMenuWindow;
    k.w8(self + kMenuOpen, 1);
    k.w8(self + kMenuClosing, 0);
    k.w8(self + kMenuHandOver, 0);
    k.virtual_call(window, 1);
    k.external_pops(kWindowOpen, kit::Ecx{window}, lookup(k, 929), kEmptyText, 0u, k.r32(layout + kStartX),
                    k.r32(layout + kMenuY), k.r32(layout + kMenuWidth), k.r32(layout + kMenuHeight), 11u, 0u);
    slide(k, window, k.r32(layout + kMenuRestX), k.r32(layout + kMenuY));
    k.c.ecx = self;
    return k.template jump<0x4E3610>();
}

// 0x4E3760: the action menu starts closing.
template <class S>
void F_4e3760(Ctx<S>& k, u32 self) {
    using namespace netrows;
    const u32 layout = netplayers::kClass.layout;
    k.external(kListClear, kit::Ecx{self + netplayers::kClass.action_list});
    slide(k, self + kMenuWindow, k.r32(layout + kStartX), k.r32(layout + kMenuY));
    k.w8(self + netplayers::kMenuClosing, 1);
}

// 0x4E3E70: the action menu's frame: item 1 follows the record's byte; a
// confirm on item 0 answers the message box, or shows why it cannot.
template <class S>
u32 F_4e3e70(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netplayers;
    const u32 window = self + kMenuWindow, list = self + kClass.action_list;
    k.virtual_call(window, 2);
    if (!idle(k, window)) return 0;
    if (k.r8(self + kMenuClosing) != 0) {
        k.w8(self + kMenuOpen, 0);
        if (k.r8(self + kMenuHandOver) == 0) return k.r32(self + kMenuResult);
        k.template call<0x4e5b10>(kClass.kind);
        k.w32(self + kNext, 42);
        return 4;
    }
    menu_follow(k, self, kClass, 1, k.r8(kItemFlag) != 0);
    menu_fit(k, self, kClass);
    const auto close = [&](u32 result) {
        k.w32(self + kMenuResult, result);
        k.template method<0x4e3760>(self);
    };
    switch (k.virtual_call(self, kInputSlot, 1u)) {
        case kConfirm: {
            const u32 s = k.r32(list);
            if (s == 0) {
                if (k.r8(kAnswered) != 0) {
                    k.template method<0x491fe0>(kBox, 4u, 0u);
                    close(0);
                } else if (static_cast<i32>(k.template method<0x4920d0>(kBox)) >= static_cast<i32>(kBusyState)) {
                    message(k, 29, lookup(k, 1124));
                    k.w32(self + kMenuResult, 0);
                } else {
                    k.template method<0x491fe0>(kBox, 1u, 0u);
                    close(0);
                }
            } else {
                if (s == 1 || s == 2) k.w32(self + kNext, 83);
                close(2);
            }
            break;
        }
        case kCancel: close(2); break;
        case kUp: k.external(kListBack, kit::Ecx{list}); break;
        case kDown: k.external(kListOn, kit::Ecx{list}); break;
        default: break;
    }
    return 0;
}

// 0x4E4150: control: the list while browsing, the action menu while open;
// the leave code once the window has slid out.
template <class S>
u32 F_4e4150(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netplayers;
    hints(k);
    k.template method<0x4e34e0>(self);
    k.virtual_call(self + kListWindow, 2);
    if (!idle(k, self + kListWindow)) return 0;
    if (k.r8(self + kLeaving) != 0) return k.r32(self + kLeaveCode);
    if (k.r8(self + kMenuOpen) != 0) {
        const u32 r = k.template method<0x4e3e70>(self);
        if (r != 2) return r;
        k.template method<0x4e3760>(self);
        return 0;
    }
    k.template method<0x4e3460>(self);
    k.template method<0x4e3d80>(self);
    k.template method<0x51bfb0>(self + kEmblem);
    switch (k.virtual_call(self, kInputSlot, 1u)) {
        case kConfirm:
            if (static_cast<i32>(k.r32(self + kCount)) < 1) break;
            box_refresh(k, 0u, 1u);
            k.template method<0x492280>(kBox, k.r32(self + kCursor), 1u, 1u);
            k.template method<0x4e3de0>(self);
            break;
        case kCancel:
            k.w32(self + kLeaveCode, 2);
            k.template method<0x4e4100>(self);
            break;
        case kUp: cursor_up(k, self); break;
        case kDown: cursor_down(k, self, kNoCap); break;
        case kLeft:
        case kRight:
            k.w32(self + kLeaveCode, 4);
            k.external_pops(kNextKind, kit::Ecx{self}, 33u);
            k.template method<0x4e4100>(self);
            break;
        case kHelp:
        case kHelp2: message(k, 3, lookup(k, 885)); break;
        default: break;
    }
    return 0;
}

}  // namespace vlrx86::body
