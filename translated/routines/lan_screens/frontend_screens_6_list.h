// The network list screen (kind 33): construction, init, suspend, the rows'
// reset, fill and drawing steps, the control and its action menu. Its
// shared steps are frontend_screens_6.h's.
#pragma once

#include "translated/routines/lan_screens/frontend_screens_6.h"

namespace vlrx86::body {

namespace netlist {
// Object fields of this class alone.
inline constexpr u32 kMenuClosing = 0x4444, kMenuResult = 0x4448, kMenuOpen = 0x444C, kMenuSelection = 0x4450,
                     kRefreshCount = 0x4494, kMenuRequest = 0x4498;
inline constexpr u32 kItems = 0x6999D8;
inline constexpr u32 kRefreshAfter = 300, kFirstCap = 100, kLobbyStateValue = 25;
inline constexpr const netrows::Class& kClass = netrows::kNetList;

// The list's selected item, taken as the menu's selection.
template <class S>
u32 take_selection(Ctx<S>& k, u32 self) {
    const u32 s = k.r32(self + kClass.action_list);
    k.w32(self + kMenuSelection, s);
    return s;
}

// Item 4 is offered for a player of the hosted lobby who is not in it yet,
// while the word allows it.
template <class S>
bool offer_item_4(Ctx<S>& k) {
    using namespace netrows;
    if (k.r32(kGame) != kLobby) return false;
    if (k.r8(kLobby + kLobbyOpen) == 0 || k.r8(kLobby + kLobbyHosting) == 0) return false;
    const i32 players = static_cast<i32>(k.r32(kLobby + kLobbyCount));
    const u32 low = k.r32(kPlayerLow), high = k.r32(kPlayerHigh);
    for (i32 p = 0; p < players; ++p) {
        const u32 player = k.r32(kLobby + kLobbyPlayers + 4 * static_cast<u32>(p));
        if (k.r32(player + kPlayerId) == low && k.r32(player + kPlayerId + 4) == high) return false;
    }
    return k.r32(kOffered) != 0;
}
}  // namespace netlist

// 0x4E4C60: the constructor.
template <class S>
u32 F_4e4c60(Ctx<S>& k, u32 self) {
    return netrows::construct(k, self, netlist::kClass);
}

// 0x4E4430: the destructor.
template <class S>
void F_4e4430(Ctx<S>& k, u32 self) {
    netrows::destruct(k, self, netlist::kClass);
}

// 0x4E4330: a list row built.
template <class S>
u32 F_4e4330(Ctx<S>& k, u32 self) {
    return netrows::row_construct(k, self, netlist::kClass);
}

// 0x4E43B0: a list row taken down.
template <class S>
void F_4e43b0(Ctx<S>& k, u32 self) {
    netrows::row_destruct(k, self, netlist::kClass);
}

// 0x4E4970: a list row reset: label and name empty, flags clear, active.
template <class S>
void F_4e4970(Ctx<S>& k, u32 self) {
    using namespace netrows;
    kit::Locals format(k.c, 1080);
    row_format(k, format.base, true);
    k.virtual_call(self + kLabel, 1);
    k.virtual_call(self + kName, 1);
    k.template method<0x48f2d0>(self + kLabel, format.base);
    k.template method<0x48f2d0>(self + kName, format.base);
    row_clear(k, self, 11);
}

// 0x4E4D60: init: every state word back to 0, the rows reset, the query
// connection ended for a fresh list while online, the list window sliding in.
template <class S>
kit::Al F_4e4d60(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netlist;
    const u32 layout = kClass.layout, window = self + kListWindow;
    k.w32(self + kRefreshCount, 0);
    k.w8(self + kLeaving, 0);
    k.w8(self + kMenuRequest, 0);
    k.w8(self + kMenuClosing, 0);
    k.w8(self + kMenuOpen, 0);
    k.w32(self + kMenuSelection, 0);
    k.w8(kRefreshRequest, 0);
    k.w32(self + kCursor, 0);
    k.w32(self + kFirst, 0);
    k.w32(self + kCount, 0);
    markers_reset(k, self, kClass);
    for (u32 r = 0; r < 3; ++r) k.template method<0x4e4970>(row(self, r));
    k.external_pops(kTransition, kit::Ecx{owner(k)}, 1u, 30u, 7u);
    k.w32(kLobbyState, kLobbyStateValue);
    if (k.r8(kOnline) != 0) {
        k.w8(kRefreshRequest, 1);
        k.external_pops(kQueryEnd, kit::Ecx{kQuery}, 0u);
    }
    k.virtual_call(window, 1);
    k.external_pops(kWindowOpen, kit::Ecx{window}, lookup(k, 925), kEmptyText, 4u, k.r32(layout + kStartX),
                    k.r32(layout + kY), k.r32(layout + kWidth), k.r32(layout + kHeight), 8u, 0u);
    k.external_pops(kWindowPrompt, kit::Ecx{window}, lookup(k, 665));
    slide(k, window, k.r32(layout + kRestX), k.r32(layout + kY));
    hints(k);
    k.w32(owner(k) + kOwnerHints, 1);
    return {1};
}

// 0x4E4700: suspend: both windows, then the transition latched.
template <class S>
u32 F_4e4700(Ctx<S>& k, u32 self) {
    using namespace netrows;
    k.virtual_call(self + kListWindow, 4);
    k.virtual_call(self + kMenuWindow, 4);
    return k.external(kLatch, kit::Ecx{owner(k)});
}

// 0x4E4B50: a list row filled from entry i: flags, the name (with text 649
// before it when there is one) and the label. Every entry text is shown
// as it stands, a '%' included.
template <class S>
kit::Al F_4e4b50(Ctx<S>& k, u32 self, u32 i) {
    using namespace netrows;
    if (k.r8(self + kActive) == 0) return {0};
    const u32 e = entry(i);
    for (u32 b = 0; b < 11; ++b) k.w8(self + kFlags + b, k.r8(e + 0x20 + b));
    const u32 name = e + 0x2B;
    k.external(kPrint, self + kName, kPlainFormat, name);
    if (k.r8(name) != 0) k.external(kPrint, self + kName, kNameFormat, lookup(k, 649), name);
    k.external(kPrint, self + kLabel, kPlainFormat, k.r32(e));
    return {1};
}

// 0x4E4F00: the shown rows filled and placed.
template <class S>
void F_4e4f00(Ctx<S>& k, u32 self) {
    using namespace netrows;
    const u32 first = k.r32(self + kFirst);
    const i32 end = static_cast<i32>(first + 3), count = static_cast<i32>(k.r32(self + kCount));
    for (u32 i = first; static_cast<i32>(i) < end && static_cast<i32>(i) < count; ++i) {
        const u32 m = i - first, r = row(self, m);
        k.template method<0x4e4b50>(r, i);
        k.w32(r + kRowX, k.r32(netlist::kClass.positions + 8 * m));
        k.w32(r + kRowY, k.r32(netlist::kClass.positions + 8 * m + 4));
    }
}

// 0x4E4770: the window decorations and arrows.
template <class S>
void F_4e4770(Ctx<S>& k, u32 self) {
    netrows::decorations(k, self, netlist::kClass);
}

// 0x4E48A0: the row markers set and drawn.
template <class S>
void F_4e48a0(Ctx<S>& k, u32 self) {
    netrows::markers(k, self, netlist::kClass);
}

// 0x4E4A70: a row's label and status text (1137 without flag 0, 1150 with
// flag 0 alone, 649 with flags 0 and 1).
template <class S>
kit::Tail F_4e4a70(Ctx<S>& k, u32 self) {
    using namespace netrows;
    if (k.r8(self + kActive) == 0) return k.done_al({0});
    row_label(k, self);
    const bool first = k.r8(self + kFlags) != 0, second = k.r8(self + kFlags + 1) != 0;
    const u32 id = !first ? 1137u : !second ? 1150u : 649u;
    return k.done(k.external(kSay, lookup(k, id)));
}

// V_5cdd84_3: display (slot 3 of the vtable 0x5CDD84, a routine only the
// installed image places), drawn in the order of the sister screen's
// display: the list window always and, while leaving, nothing more; the
// action list while the menu is open and its window rests; while the list
// window rests the emblem, the row markers and each shown row's label,
// status and name texts; the menu window last, its answer the slot's.
template <class S>
kit::Tail net_list_display(Ctx<S>& k, u32 self) {
    using namespace netrows;
    const Class& c = netlist::kClass;
    k.virtual_call(self + kListWindow, 3);
    if (k.r8(self + kLeaving) != 0) return k.done_al({1});
    if (k.r8(self + netlist::kMenuOpen) != 0 && idle(k, self + kMenuWindow)) {
        menu_place(k, self, c);
        k.external(kListDraw, kit::Ecx{self + c.action_list});
    }
    if (idle(k, self + kListWindow)) {
        k.external(kWidgetDraw, kit::Ecx{self + kEmblem});
        k.template method<0x4e48a0>(self);
        const i32 count = static_cast<i32>(k.r32(self + kCount));
        for (i32 i = 0; i < 3 && i < count; ++i) {
            const u32 r = row(self, static_cast<u32>(i));
            k.template method<0x4e4a70>(r);
            if (k.r8(r + kActive) != 0) k.virtual_call(r + kName, 3);
        }
    }
    return k.done(k.virtual_call(self + kMenuWindow, 3));
}

// 0x4E52E0: the leave step.
template <class S>
void F_4e52e0(Ctx<S>& k, u32 self) {
    netrows::leave(k, self, netlist::kClass);
}

// 0x4E4730: the action menu closes.
template <class S>
u32 F_4e4730(Ctx<S>& k, u32 self) {
    using namespace netrows;
    k.virtual_call(self + kMenuWindow, 4);
    k.external(kLatch, kit::Ecx{owner(k)});
    k.w8(self + netlist::kMenuClosing, 1);
    return k.external(kListClear, kit::Ecx{self + netlist::kClass.action_list});
}

// 0x4E44F0: the action menu opened over the selected entry: items 4 (when
// offered), 5 (while the record asks) and 6 can show.
template <class S>
void F_4e44f0(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netlist;
    const u32 layout = kClass.layout, window = self + kMenuWindow, list = self + kClass.action_list;
    k.w8(self + kMenuOpen, 1);
    k.w8(self + kMenuClosing, 0);
    k.w32(self + kMenuSelection, 0);
    k.virtual_call(window, 1);
    k.external_pops(kWindowOpen, kit::Ecx{window}, lookup(k, 928), kEmptyText, 0u, k.r32(layout + kMenuRestX),
                    k.r32(layout + kMenuY), k.r32(layout + kMenuWidth), k.r32(layout + kMenuHeight), 11u, 0u);
    menu_list(k, self, kClass, kItems);
    for (u32 r : {8u, 9u, 16u, 10u, 11u, 14u, 15u}) menu_add(k, self, kClass, r);
    k.external_pops(kListLayer, kit::Ecx{list}, 12u);
    k.external_pops(kListSpacing, kit::Ecx{list}, kRowSpacing);
    menu_place(k, self, kClass);
    for (u32 item : {0u, 1u, 2u, 3u, 5u}) menu_hide(k, self, kClass, item);
    u32 selected = 4;
    if (!offer_item_4(k)) {
        menu_hide(k, self, kClass, 4);
        selected = 6;
    }
    k.w32(self + kMenuSelection, selected);
    k.external_pops(kListSelect, kit::Ecx{list}, selected);
    menu_fit(k, self, kClass);
    k.external(kListFirst, kit::Ecx{list});
    take_selection(k, self);
}

// 0x4E4F80: the action menu's frame; the menu result while it closes.
template <class S>
u32 F_4e4f80(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netlist;
    const u32 list = self + kClass.action_list;
    kit::Locals buffers(k.c, 512);
    const u32 selection = take_selection(k, self);
    if (k.r8(self + kMenuClosing) != 0) return k.r32(self + kMenuResult);
    menu_follow(k, self, kClass, 5, k.r8(kItemFlag) != 0);
    menu_fit(k, self, kClass);
    const auto close = [&](u32 result) {
        k.w32(self + kMenuResult, result);
        k.template method<0x4e4730>(self);
    };
    switch (k.virtual_call(self, kInputSlot, 1u)) {
        case kConfirm:
            switch (selection) {
                case 0:
                case 1:
                case 2: {
                    static constexpr u32 kModes[] = {1, 0, 3};
                    k.w32(kKeyboardMode, kModes[selection]);
                    k.w32(self + kMenuResult, 4);
                    k.w32(self + kNext, 40);
                    k.template method<0x4e4730>(self);
                    break;
                }
                case 3: {
                    const u32 game = k.r32(kGame);
                    const bool hosting =
                        game != 0 && k.r8(game + kLobbyOpen) != 0 && k.r8(game + kLobbyHosting) != 0;
                    const u32 text = formatted(k, buffers.at(0), lookup(k, hosting ? 1096u : 658u), k.r32(kQueryText));
                    message(k, 11, text);
                    break;
                }
                case 4:
                    k.w32(kLobbyState, kLobbyStateValue);
                    k.template method<0x491fe0>(kBox, 2u, 0u);
                    k.w8(self + kMenuOpen, 0);
                    close(2);
                    break;
                case 6: {
                    const u32 text = formatted(k, buffers.at(256), lookup(k, 1125), k.r32(kQueryText));
                    k.w32(self + kMenuResult, 2);
                    k.w8(self + kMenuOpen, 0);
                    message(k, 19, text);
                    break;
                }
                default: close(2); break;
            }
            break;
        case kCancel: close(2); break;
        case kUp:
            k.external(kListBack, kit::Ecx{list});
            take_selection(k, self);
            break;
        case kDown:
            k.external(kListOn, kit::Ecx{list});
            take_selection(k, self);
            break;
        default: break;
    }
    return 0;
}

// 0x4E5330: control: the entry count kept current, the list refreshed from
// the network every 301st frame while online, the cursor and the leaving.
template <class S>
u32 F_4e5330(Ctx<S>& k, u32 self) {
    using namespace netrows;
    using namespace netlist;
    hints(k);
    k.template method<0x4e4770>(self);
    if (k.r32(kQueryBusy) == 0) {
        if (k.r8(kRefreshRequest) != 0) {
            box_refresh(k, 1u, 2u);
            k.w8(kRefreshRequest, 0);
        }
        k.w32(self + kCount, k.template method<0x4920d0>(kBox));
    }
    k.virtual_call(self + kListWindow, 2);
    if (!idle(k, self + kListWindow)) return 0;
    if (k.r8(self + kLeaving) != 0) return k.r32(self + kLeaveCode);
    k.template method<0x51bfb0>(self + kEmblem);
    if (k.r8(self + kMenuRequest) != 0) {
        k.w8(self + kMenuRequest, 0);
        k.template method<0x4e44f0>(self);
    }
    k.template method<0x4e4f00>(self);
    if (k.r8(self + kMenuOpen) != 0) {
        const u32 c = k.template method<0x4e4f80>(self);
        if (c != 2) return c;
        k.w8(self + kMenuOpen, 0);
        return 0;
    }
    const u32 counted = k.r32(self + kRefreshCount) + 1;
    k.w32(self + kRefreshCount, counted);
    if (static_cast<i32>(counted) > static_cast<i32>(kRefreshAfter)) {
        if (k.r8(kOnline) != 0) {
            k.w8(kRefreshRequest, 1);
            k.external_pops(kQueryEnd, kit::Ecx{kQuery}, 1u);
        }
        k.w32(self + kRefreshCount, 0);
    }
    switch (k.virtual_call(self, kInputSlot, 1u)) {
        case kConfirm:
            if (static_cast<i32>(k.r32(self + kCount)) <= 0) break;
            box_refresh(k, 1u, 2u);
            k.template method<0x492280>(kBox, k.r32(self + kCursor), 0u, 2u);
            k.w8(self + kMenuRequest, 1);
            break;
        case kCancel:
            k.w32(self + kLeaveCode, 2);
            k.template method<0x4e52e0>(self);
            break;
        case kUp: cursor_up(k, self); break;
        case kDown: cursor_down(k, self, static_cast<i32>(kFirstCap)); break;
        case kLeft:
        case kRight:
            k.external_pops(kNextKind, kit::Ecx{self}, 32u);
            k.w32(self + kLeaveCode, 4);
            k.template method<0x4e52e0>(self);
            break;
        case kHelp:
        case kHelp2: message(k, 3, lookup(k, 885)); break;
        default: break;
    }
    return 0;
}

}  // namespace vlrx86::body
