// The six network dialogs the session layer lists on the runtime's callback
// list (65 and 70 to 74): their inits, type tests, suspend and destructors,
// and their controls, which on the accept close, tear a guest's session down
// and go back to a fitting menu, or end the host's race.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/lan_screens/net_screen_objects.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Locals;
using kit::Tail;

namespace netdialog {
// The dialog's fields: the list box's window, its input flag, dialog 65's
// menu and dialog 70's byte.
inline constexpr u32 kFollowUp = 4, kWindow = 0x960, kWindowInput = 0x1C05, kMenu = 0x1C10, kCleared = 0x1C10;
inline constexpr u32 kVtables[6] = {0x5CEC34, 0x5CEC54, 0x5CEC78, 0x5CEC98, 0x5CECB8, 0x5CECD8};
// Game data and the session's words.
inline constexpr u32 kFormat = 0x626468, kSecondArgument = 0x5CEC74, kPlayMode = 0x780258, kLanPlay = 4;
inline constexpr u32 kRoleBlock = 0x659930, kErrorCode = 0x7D68CC, kTickKey = 0x98AB08;
inline constexpr u32 kCurrentLobby = 0x7D68AC, kGuestLobby = 0x7D68B0, kFinish = 0x7D68D1, kLeave = 0x7D68D2;
inline constexpr u32 kEvents = 0x830BEC, kService = 0x83612C, kOwnerState = 536;
// Outside routines.
inline constexpr u32 kOwner = 0x4035F0, kLookup = 0x465EB0, kSprintf = 0x5802DD, kBoundedPrint = 0x580265;
inline constexpr u32 kWindowOpen = 0x48D0C0, kPrompt = 0x48CBC0, kRefit = 0x48CEF0, kPause = 0x440930;
inline constexpr u32 kResume = 0x4409C0, kOverlayClose = 0x441300, kReset = 0x444B20, kRaceOver = 0x450230;
inline constexpr u32 kModeRequest = 0x43F8C0, kTopKey = 0x443040, kBelowKey = 0x442EC0, kSessionEnd = 0x454200;
inline constexpr u32 kShutdown = 0x4946E0;
inline constexpr u32 kTitle = 618, kMenuTitle = 827, kMenuBody = 824, kPromptText = 528, kLayer = 17;
inline constexpr u32 kHostRole = 1, kGuestRole = 2, kGameMode = 34, kRaceOverState = 7;
inline constexpr u32 kSmallBuffer = 256, kErrorBuffer = 1024;

inline constexpr u32 vtable(u32 key) { return kVtables[key == 65 ? 0 : key - 69]; }
// The window geometry block of each of the dialogs 70 to 74.
inline constexpr u32 geometry(u32 key) {
    return key == 70 ? 0x69FCB4 : key == 71 ? 0x6A036C : key == 72 ? 0x6A0A24 : key == 73 ? 0x6A10DC : 0x6A1794;
}

template <class S>
u32 role(Ctx<S>& k) {
    return k.template method<0x56EE70>(kRoleBlock);
}

template <class S>
u32 lookup(Ctx<S>& k, u32 id) {
    return k.external(kLookup, id);
}

// A looked-up text through the one-string format into the buffer.
template <class S>
void formatted(Ctx<S>& k, u32 buffer, u32 id) {
    k.external(kSprintf, buffer, kFormat, lookup(k, id));
}

// The error's text: its id in the low half as looked up; a high half makes
// the text a format with that half as its number, printed into the buffer,
// which bounds it.
template <class S>
u32 error_text(Ctx<S>& k, u32 buffer) {
    const u32 code = k.r32(kErrorCode);
    if (code <= 0xFFFF) return lookup(k, code);
    const u32 format = lookup(k, code & 0xFFFF);
    Locals number(k.c, 4);
    k.w32(number.base, static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(code >> 16))));
    k.external(kBoundedPrint, buffer, kErrorBuffer - 1, format, number.base);
    k.w8(buffer + kErrorBuffer - 1, 0);
    return buffer;
}

// A lobby's listeners back to their start.
template <class S>
void reset_listeners(Ctx<S>& k, u32 lobby) {
    k.template method<0x453C40>(lobby);
}

// A guest's session taken down: the listeners of both lobbies, the session
// closed without leave messages, ended and the lobby stopped.
template <class S>
void teardown(Ctx<S>& k, bool guest_lobby) {
    if (guest_lobby && k.r32(kGuestLobby) != 0) reset_listeners(k, k.r32(kGuestLobby));
    if (k.r32(kCurrentLobby) == 0) return;
    reset_listeners(k, k.r32(kCurrentLobby));
    k.template method<0x490530>(kEvents, 0u);
    k.c.ecx = k.r32(kCurrentLobby);
    k.external(kSessionEnd);
    k.virtual_call(k.r32(kCurrentLobby), 6);
}

// The finish byte up and the LAN service shut down: true when it refused.
template <class S>
bool shut_down(Ctx<S>& k) {
    k.w8(kFinish, 1);
    k.c.ecx = kService;
    return (k.external(kShutdown) & 0xFF) != 0;
}

// The window runs, then the accept is waited for.
template <class S>
bool accepted(Ctx<S>& k, u32 self) {
    k.template method<0x48D600>(self);
    return k.virtual_call(self, 5, 1u) == 0;
}

template <class S>
u32 owner_state(Ctx<S>& k) {
    return k.r32(k.external(kOwner) + kOwnerState);
}
}  // namespace netdialog

// ---- Classes -------------------------------------------------------------------------

// 0x4EB160: dialog 65 taken down: its menu, then the list box.
template <class S>
void F_4eb160(Ctx<S>& k, u32 self) {
    using namespace netdialog;
    netobj::Frame<S> frame(k, 0x591CB8);
    k.w32(self, vtable(65));
    frame.state(0);
    k.template method<0x4EDAB0>(self + kMenu);
    frame.state(netobj::kNoState);
    k.template method<0x48D8A0>(self);
}

// 0x4EB300, 0x4EB5D0, 0x4EB8F0, 0x4EBA00, 0x4EBD30: the class's vtable, then
// straight into the list box's destructor.
template <class S, u32 Key>
Tail dialog_end(Ctx<S>& k, u32 self) {
    k.w32(self, netdialog::vtable(Key));
    return k.template jump<0x48D8A0>();
}

// 0x4EB1C0: dialog 65 answers for the keys 68 and 69.
template <class S>
u32 F_4eb1c0(Ctx<S>&, u32, u32 key) {
    return key - 68 < 2 ? 1 : 0;
}

// 0x4EB900: dialog 72 answers for every key.
template <class S>
u32 F_4eb900(Ctx<S>&, u32, u32) {
    return 1;
}

// 0x4EBD40: dialog 74 answers for key 65 and leaves the key in ECX.
template <class S>
u32 F_4ebd40(Ctx<S>& k, u32, u32 key) {
    k.c.ecx = key;
    return key == 65 ? 1 : 0;
}

// 0x4EB1E0, 0x4EB310, 0x4EB5E0, 0x4EB910, 0x4EBA10, 0x4EBD50: the list box
// opened, the body text built, the window opened with the title and the
// prompt, and the events paused where the class pauses them.
template <class S, u32 Key>
Al dialog_init(Ctx<S>& k, u32 self) {
    using namespace netdialog;
    const u32 window = self + kWindow;
    if constexpr (Key == 70) k.w8(self + kCleared, 0);
    k.template method<0x48D6D0>(self);
    Locals buffer(k.c, Key == 74 ? kErrorBuffer : Key == 65 ? 4u : kSmallBuffer);
    u32 body = buffer.base;
    if constexpr (Key == 65) {
        body = lookup(k, kMenuBody);
    } else if constexpr (Key == 70) {
        formatted(k, body, 630);
        k.external(kSprintf, body, body, kSecondArgument);
    } else if constexpr (Key == 71) {
        formatted(k, body, 633);
    } else if constexpr (Key == 72) {
        formatted(k, body, 1058);
    } else if constexpr (Key == 73) {
        formatted(k, body, k.r32(kTickKey) == 60 ? 628u : 629u);
    } else {
        body = error_text(k, body);
    }
    if constexpr (Key != 65) k.virtual_call(window, 1);
    k.w8(self + kWindowInput, 1);
    const u32 title = lookup(k, Key == 65 ? kMenuTitle : kTitle);
    k.c.ecx = window;
    if constexpr (Key == 65) {
        k.external_pops(kWindowOpen, title, body, 1u, 100.0f, 150.0f, 440.0f, 100.0f, kLayer, 0u);
    } else {
        const u32 g = geometry(Key);
        k.external_pops(kWindowOpen, title, body, 1u, k.r32(g), k.r32(g + 4), k.r32(g + 8), k.r32(g + 12), kLayer, 0u);
    }
    const u32 prompt = lookup(k, kPromptText);
    k.c.ecx = window;
    k.external_pops(kPrompt, prompt);
    k.c.ecx = window;
    k.external_pops(kRefit, 1u, 0u);
    bool pause = false;
    if constexpr (Key == 65) pause = k.r32(kPlayMode) != kLanPlay;
    if constexpr (Key == 70 || Key == 71 || Key == 73) pause = role(k) == kHostRole;
    if (pause) k.external(kPause);
    return {1};
}

// 0x4EB290: dialog 65 put aside: the pause its init took released (outside
// LAN play), then the window's own suspend, whose answer is the answer.
template <class S>
Tail F_4eb290(Ctx<S>& k, u32 self) {
    using namespace netdialog;
    if (k.r32(kPlayMode) != kLanPlay) k.external(kResume);
    const u32 window = self + kWindow;
    k.c.ecx = window;
    return k.jump_to(k.r32(k.r32(window) + 16));
}

// ---- Controls ------------------------------------------------------------------------

// 0x4EB6A0 (menu key 6) and 0x4EBAF0 (menu key 8): the finish byte cleared
// and the follow-up word set to the menu when the top screen is one of the
// session's (or the licence chooser over a room), else to the top key.
template <class S, u32 Menu>
u32 return_screen(Ctx<S>& k, u32 self) {
    using namespace netdialog;
    k.w8(kFinish, 0);
    k.c.ecx = k.external(kOwner);
    const u32 top = k.external(kTopKey);
    u32 below = 0;
    if (top != 0) {
        k.c.ecx = k.external(kOwner);
        below = k.external(kBelowKey);
    }
    bool menu = top == 11 || top == 12 || top == 13 || (top == 21 && (below == 12 || below == 13));
    if constexpr (Menu == 6) menu = menu || top == 7 || top == 8;
    k.w32(self + kFollowUp, menu ? Menu : top);
    return below;
}

// 0x4EB270: dialog 65 closes on the accept.
template <class S>
u32 F_4eb270(Ctx<S>& k, u32 self) {
    return netdialog::accepted(k, self) ? 2 : 0;
}

// 0x4EB410, 0x4EB730, 0x4EBB70: on the accept a guest's session is torn
// down and the frontend unwound to a menu; a host in a room resets the
// lobbies and the frontend and ends the race; anything else just closes.
template <class S, u32 Key, u32 Choice>
u32 dialog_control(Ctx<S>& k, u32 self) {
    using namespace netdialog;
    if (!accepted(k, self)) return 0;
    const u32 r = role(k);
    if (r == kGuestRole) {
        if (owner_state(k) == 3) return 2;
        if (owner_state(k) != 2) return 2;
        const u32 lobby = k.r32(kCurrentLobby);
        const bool in_room = lobby != 0 && k.r8(lobby + 5) != 0;
        teardown(k, true);
        if (shut_down(k)) return 2;
        if constexpr (Key == 70)
            if (!in_room) k.w8(kLeave, 0);
        k.template method<Choice>(self);
        return 3;
    }
    if (r == kHostRole) {
        const u32 lobby = k.r32(kCurrentLobby);
        if (lobby != 0 && k.r8(lobby + 5) != 0 && k.r8(kLeave) == 0) {
            if (k.r32(kGuestLobby) != 0) reset_listeners(k, k.r32(kGuestLobby));
            if (k.r32(kCurrentLobby) != 0) reset_listeners(k, k.r32(kCurrentLobby));
            k.w8(kLeave, 1);
            k.c.ecx = k.external(kOwner);
            k.external_pops(kReset, 1u, 1u, 1u);
            k.external(kRaceOver, kRaceOverState);
            k.external(kModeRequest, kGameMode);
            k.external(kResume);
        }
    }
    return 2;
}

// 0x4EBE60: dialog 74 on a guest: the four overlays closed, then the
// session taken down and the frontend unwound to the LAN menu.
template <class S>
u32 F_4ebe60(Ctx<S>& k, u32 self) {
    using namespace netdialog;
    if (!accepted(k, self)) return 0;
    if (role(k) != kGuestRole) return 2;
    for (const u32 key : {22u, 30u, 29u, 31u}) {
        k.c.ecx = k.external(kOwner);
        k.external_pops(kOverlayClose, key);
    }
    if (owner_state(k) != 2) return 2;
    const u32 lobby = k.r32(kCurrentLobby);
    if (lobby != 0) teardown(k, k.r8(lobby + 5) != 0);
    if (shut_down(k)) return 2;
    k.template method<0x4EB6A0>(self);
    return 3;
}

}  // namespace vlrx86::body
