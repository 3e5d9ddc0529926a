// The network wait screen (one looping animation while the session layer
// finishes a step, and the control that decides from the lobby state each
// frame where the player goes next), the network error screen (the current
// error in a window, the player's confirmation, then the lobby state
// settled) and the race network error screen (the same over a running LAN
// race, which it pauses, reports and ends).
#pragma once

#include "translated/routines/lan_screens/lan_host_screens.h"
#include "translated/routines/lan_screens/net_screen_objects.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace netwait {
// The objects.
inline constexpr u32 kWaitVtable = 0x5CD834, kErrorVtable = 0x5CD84C, kRaceVtable = 0x5CDA30;
inline constexpr u32 kTarget = 0x04, kShown = 0x34, kResource = 0x38, kHandle = 0x40, kPanel = 0x38;
inline constexpr u32 kConfirmed = 0x34, kPhase = 0x34, kPauseHeld = 0x12E8;
// The session layer's words and bytes.
inline constexpr u32 kLobbyWord = 0x7D68AC, kGuestLobbyWord = 0x7D68B0, kLobbyState = 0x7D68D8;
inline constexpr u32 kJoinDone = 0x7D68BC, kJoinOutcome = 0x7D68BD, kCloseReady = 0x7D68BE, kClosing = 0x7D68BF;
inline constexpr u32 kStarted = 0x7D68C7, kStartDone = 0x7D68C8, kStopped = 0x7D68C9, kStopDone = 0x7D68CA;
inline constexpr u32 kErrorCode = 0x7D68CC, kSessionByte = 0x7D68D0, kFinish = 0x7D68D1, kFinishQuiet = 0x7D68D2;
inline constexpr u32 kDropByte = 0x7D68D3, kParkedJoin = 0x63AA70, kEndReason = 0x63AA6C, kBusyByte = 0x830C00;
inline constexpr u32 kHostCount = 0x659930, kHostIndex = 0x659934, kSavedCount = 0x659938, kSavedIndex = 0x65993C;
inline constexpr u32 kOpenPlaces = 0x7DBDDC, kHostBytes = 144, kMostHosts = 25, kMenuWord = 0x68C81C;
inline constexpr u32 kSelection = 0x672DF0, kService = 0x83612C, kQuery = 0x988F40, kLanSession = 0x98A650;
inline constexpr u32 kRecordRequest = 0x98A708, kSettledByte = 0x98A5F4, kReason = 0x830BF4;
inline constexpr u32 kSelectors = 0x4DCB9C, kResults = 0x4DD168;
// The window placements and the title.
inline constexpr u32 kErrorWindow = 0x694DEC, kRaceWindow = 0x6961F4, kTitle = 0x6255D5;
// The licence record the race's frames are added to.
inline constexpr u32 kLicenceFrames = 0x7C24EC, kLicenceFlags = 0x7C27D4;
// Outside routines.
inline constexpr u32 kListener = 0x453CA0, kGateSet = 0x454220, kGateGet = 0x454230, kHostSide = 0x454100;
inline constexpr u32 kSearch = 0x454140, kJoin = 0x454B00, kServiceDown = 0x4946E0, kRequestReset = 0x435FF0;
inline constexpr u32 kTransition = 0x440F70, kTransitionLatch = 0x441130, kOverlayRelease = 0x441300;
inline constexpr u32 kChild = 0x443040, kChildNow = 0x442EF0, kPrevious = 0x442EC0, kMode = 0x440E00;
inline constexpr u32 kReset = 0x444B20, kOverlayOpen = 0x4412F0, kSessionBusy = 0x441260;
inline constexpr u32 kWindowOpen = 0x48D0C0, kWindowText = 0x48CBC0, kWindowFit = 0x48CEF0, kFormat = 0x580265;
inline constexpr u32 kPause = 0x440930, kResume = 0x4409C0, kSlotsSuspend = 0x440A10, kRaceOver = 0x450230;
inline constexpr u32 kRaceFrames = 0x4505D0, kCamera = 0x4857C0, kGameFlag = 0x43F860, kModeRequest = 0x43F8C0;
inline constexpr u32 kWaitSprite = 0x2C00FE, kNone = 83, kBusyState = 22, kMessageBox = 46;

template <class S>
u32 owner_call(Ctx<S>& k, u32 address) {
    return lanscreen::on(k, address, k.external(hostrows::kOwner));
}

// A lobby word's lobby with an active listener.
template <class S>
bool listening(Ctx<S>& k, u32 word) {
    const u32 lobby = k.r32(word);
    return lobby != 0 && (lanscreen::on(k, kListener, lobby) & 0xFF) != 0;
}
// The current lobby's, else the guest lobby's, active listener.
template <class S>
bool listener_test(Ctx<S>& k) {
    return listening(k, kLobbyWord) || listening(k, kGuestLobbyWord);
}
template <class S>
bool short_busy(Ctx<S>& k) {
    return k.r8(kBusyByte) != 0 || listening(k, kLobbyWord);
}
template <class S>
bool full_busy(Ctx<S>& k) {
    return k.r8(kBusyByte) != 0 || listener_test(k);
}

template <class S>
void gate(Ctx<S>& k, u32 value) {
    k.external(kGateSet, value);
}
template <class S>
void clear_session_byte(Ctx<S>& k) {
    if (k.r8(kSessionByte) != 0) k.w8(kSessionByte, 0);
}
template <class S>
void lobby_stop(Ctx<S>& k) {
    if (const u32 lobby = k.r32(kLobbyWord); lobby != 0) k.virtual_call(lobby, 6);
}
// The current lobby's slot 1, the leave without the leave messages.
template <class S>
void lobby_leave(Ctx<S>& k) {
    if (const u32 lobby = k.r32(kLobbyWord); lobby != 0) k.virtual_call(lobby, 1, 0u);
}

template <class S>
void wait_animation(Ctx<S>& k, u32 self, u32 first, u32 last, u32 mode) {
    k.c.ecx = self + kResource;
    k.external_pops(lanscreen::kConfigure, kWaitSprite, first, last, 15u, mode, 0u, 0u, lanscreen::kOne,
                    lanscreen::kOne, lanscreen::kOne, 0u);
    lanscreen::on(k, lanscreen::kCommit, self + kResource);
}

// Text 496 for the message box, which follows.
template <class S>
u32 message_exit(Ctx<S>& k, u32 self) {
    const u32 text = k.external(lanscreen::kLookup, 496u);
    k.template call<0x492690>(20u, text, 0xFFFFFFFFu, 10u);
    k.w32(self + kTarget, kMessageBox);
    return 4;
}

// The runtime word's screen field (bits 12 to 17) and bit 11 from the signed
// selection word; bits 0 and 1 pick the column.
inline u32 selection_field(u32 word, i32 u) {
    const bool low = (word & 3) != 0;
    i32 field = 0;
    bool high = true;
    if (u < 30) {
        field = low ? u - 15 : u;
        high = false;
    } else if (u < 60) {
        field = low ? u - 30 : u - 15;
        high = false;
    } else if (u < 70) {
        field = low ? u - 1 : u + 4;
    } else if (u < 80) {
        field = low ? u - 5 : u;
    } else {
        field = u == 81 || u == 83 ? 11 : 5;
    }
    word = high ? word | 0x800u : word & ~0x800u;
    return (word & ~(0x3Fu << 12)) | ((static_cast<u32>(field) & 0x3Fu) << 12);
}

// The windows of both error screens: opened with the title and a body, the
// prompt text 528 below it.
template <class S>
void open_window(Ctx<S>& k, u32 panel, u32 body, u32 placement) {
    k.virtual_call(panel, 1);
    k.c.ecx = panel;
    k.external_pops(kWindowOpen, kTitle, body, 1u, k.r32(placement), k.r32(placement + 4), k.r32(placement + 8),
                    k.r32(placement + 12), 14u, 0u);
    const u32 prompt = k.external(lanscreen::kLookup, 528u);
    k.c.ecx = panel;
    k.external_pops(kWindowText, prompt);
}
}  // namespace netwait

// ---- The network wait screen ----------------------------------------------------------

// 0x4DC0E0: the wait screen taken down: hidden, its animation released, the
// frontend base last.
template <class S>
void F_4dc0e0(Ctx<S>& k, u32 self) {
    using namespace netwait;
    k.w32(self, kWaitVtable);
    k.w8(self + kShown, 0);
    lanscreen::on(k, lanscreen::kReset, self + kResource);
    lanscreen::on(k, netobj::kBaseEnd, self);
}

// 0x4DC140: opened hidden with no follow-up; the runtime's fade started and
// the animation's intro played.
template <class S>
kit::Al F_4dc140(Ctx<S>& k, u32 self) {
    using namespace netwait;
    k.w8(self + kShown, 0);
    k.w32(self + kTarget, kNone);
    k.c.ecx = k.external(hostrows::kOwner);
    k.external_pops(kTransition, 1u, 30u, 7u);
    lanscreen::on(k, lanscreen::kReset, self + kResource);
    wait_animation(k, self, 0, 20, 3);
    return {1};
}

// 0x4DCBC0: suspended: the runtime's fade latched, the animation released,
// hidden.
template <class S>
void F_4dcbc0(Ctx<S>& k, u32 self) {
    using namespace netwait;
    owner_call(k, kTransitionLatch);
    lanscreen::on(k, lanscreen::kReset, self + kResource);
    k.w8(self + kShown, 0);
}

// 0x4DC1A0: once a frame: the animation kept looping, then the session
// layer's outcomes in turn (a join, a closed session, the service stopped or
// started), the busy wait, and the lobby state's selector.
template <class S>
u32 F_4dc1a0(Ctx<S>& k, u32 self) {
    using namespace netwait;
    const u32 resource = self + kResource;
    lanscreen::on(k, lanscreen::kTick, resource);
    if (k.r32(resource + 8) == 0xFFFFFFFF || lanscreen::on(k, lanscreen::kReady, resource) != 0) {
        wait_animation(k, self, 20, 80, 0);
        k.w8(self + kShown, 1);
    }
    if (k.r8(self + kShown) == 0) return 0;
    const auto state = [&] { return k.r32(kLobbyState); };
    const auto target = [&](u32 key, u32 result) {
        k.w32(self + kTarget, key);
        return result;
    };

    // A join that ended.
    if (k.r8(kJoinOutcome) != 0 && k.r8(kJoinDone) != 0) {
        const u32 s = state();
        k.w8(kJoinOutcome, 0);
        switch (s) {
        case 6: return target(1, 1);
        case 7: return target(7, 1);
        case 8: return target(33, 4);
        default: return 2;
        }
    }
    // A session closing.
    if (k.r8(kClosing) != 0) {
        const auto closing_state = [&] {
            const u32 s = state();
            return s == 10 || s == 11 || s == 19 || s == 20;
        };
        if (k.r8(kCloseReady) == 0 || k.r8(kBusyByte) != 0 || listening(k, kLobbyWord)) {
            if (!closing_state()) return 0;
        } else if (state() != 19) {
            k.w8(kClosing, 0);
            k.w8(kJoinDone, 0);
            k.w8(kJoinOutcome, 0);
            gate(k, 0);
            if (const u32 parked = k.r32(kParkedJoin); parked != 0xFFFFFFFF) {
                k.external(kJoin, parked, 0u);
                k.w32(kParkedJoin, 0xFFFFFFFF);
            }
            if (k.r8(kFinish) != 0) {
                k.w8(kFinish, 0);
                k.template method<0x494410>(kService);
                if (k.r8(kFinishQuiet) != 0) {
                    k.w8(kFinishQuiet, 0);
                    return 0;
                }
                const u32 child = owner_call(k, kChild);
                const u32 previous = child != 0 ? owner_call(k, kPrevious) : 0;
                const bool network = child == 7 || child == 8 || child == 11 || child == 12 || child == 13 ||
                                     (child == 21 && (previous == 12 || previous == 13));
                return target(network ? 6 : child, 3);
            }
        }
    }
    // The service stopped.
    if (k.r8(kStopped) != 0 && k.r8(kStopDone) != 0) {
        k.w8(kStopped, 0);
        return 2;
    }
    // The service started.
    if (k.r8(kStarted) != 0 && k.r8(kStartDone) != 0) {
        k.w8(kStarted, 0);
        switch (state()) {
        case 2: return 2;
        case 3:
            k.w32(kLobbyState, kBusyState);
            gate(k, 1);
            k.external(kHostSide, 0u);
            return 0;
        case 4:
            k.w32(kLobbyState, kBusyState);
            k.external(kSearch, 0u, 1u);
            return 0;
        default: break;
        }
    }
    if (listener_test(k) && (k.external(kGateGet) & 0xFF) == 0) return 0;
    gate(k, 0);

    const u32 s = state();
    if (s > 34) return 0;
    const u32 selector = k.r8(kSelectors + s);
    const u32 lobby = k.r32(kLobbyWord);
    const auto busy_exit = [&] {
        gate(k, 1);
        return 0u;
    };
    switch (selector) {
    case 0:
    case 17: return 0;
    case 1: return 2;
    case 2: return k.r8(kStarted) == 0 && k.r8(kStopped) == 0 ? 2 : 0;
    case 3:
        if (k.r8(kBusyByte) != 0) return busy_exit();
        clear_session_byte(k);
        return 2;
    case 4: return target(0, 1);
    case 5:
    case 6:
    case 7: {
        static constexpr u32 kKeys[3] = {6, 8, 7};
        clear_session_byte(k);
        lobby_stop(k);
        return target(kKeys[selector - 5], 3);
    }
    case 8:
        if (short_busy(k)) return busy_exit();
        if (state() == 19) {
            k.w32(kLobbyState, 0);
            k.w8(kFinish, 1);
            lanscreen::on(k, kServiceDown, kService);
            return 0;
        }
        clear_session_byte(k);
        lobby_stop(k);
        {
            const u32 first = state() == 18 ? 0 : 1;
            k.c.ecx = k.external(hostrows::kOwner);
            k.external_pops(kReset, first, 0u, 1u);
        }
        return 2;
    case 9:
        if (full_busy(k)) return busy_exit();
        clear_session_byte(k);
        lobby_stop(k);
        return 2;
    case 10:
    case 11: {
        if (selector == 11) k.w32(kLobbyState, 0);
        if (lobby == 0) return 2;
        if (k.r8(lobby + 5) != 0) return target(k.r8(lobby + 7) != 0 ? 12 : 13, 1);
        if (selector == 11) return 2;
        if (owner_call(k, kChildNow) != 7 || k.r32(kMenuWord) != 0) return target(11, 1);
        const i32 n = static_cast<i32>(k.r32(kHostCount));
        if (n > 0) {
            k.w32(kHostIndex, 0);
            for (i32 i = 0; i < n && i < static_cast<i32>(kMostHosts); ++i) {
                if (k.r32(kOpenPlaces + kHostBytes * static_cast<u32>(i)) == 0) continue;
                k.w32(kHostIndex, static_cast<u32>(i));
                k.template call<0x454180>(1u, 0u);
                return 0;
            }
            k.w32(kHostIndex, static_cast<u32>(n));
        }
        return message_exit(k, self);
    }
    case 12:
        if (short_busy(k)) return busy_exit();
        lobby_stop(k);
        k.w32(kLobbyState, kBusyState);
        k.c.ecx = k.external(hostrows::kOwner);
        k.external_pops(kMode, 1u);
        k.c.ecx = kQuery;
        k.template call<0x434E00>();
        return 0;
    case 13: k.w32(kLobbyState, 0); return 2;
    case 14: {
        const u32 field = k.template method<0x535EF0>(k.external(hostrows::kOwner)) + 520;
        k.w32(field, selection_field(k.r32(field), static_cast<i32>(k.r32(kSelection))));
        return target(10, 1);
    }
    case 15:
        if (full_busy(k)) return busy_exit();
        clear_session_byte(k);
        lobby_stop(k);
        k.w32(kHostCount, k.r32(kSavedCount));
        k.w32(kHostIndex, k.r32(kSavedIndex));
        k.w32(kLobbyWord, kLanSession);
        k.w32(kLobbyState, kBusyState);
        k.template call<0x454180>(1u, 0u);
        return 0;
    case 16:
        if (full_busy(k)) return busy_exit();
        clear_session_byte(k);
        lobby_stop(k);
        k.w32(kLobbyState, 0);
        return message_exit(k, self);
    default: k.jump_table_fault();
    }
}

// ---- The network error screen ---------------------------------------------------------

// 0x4DCC60: the error screen taken down: its window, then the frontend base.
template <class S>
void F_4dcc60(Ctx<S>& k, u32 self) {
    using namespace netwait;
    k.w32(self, kErrorVtable);
    k.template method<0x48C520>(self + kPanel);
    lanscreen::on(k, netobj::kBaseEnd, self);
}

// 0x4DCCC0: the current error's text in the window with the prompt; the
// follow-up the network menu. The text is the format of a bounded copy: at
// most 255 characters and the terminator in the 256-byte buffer, and every
// word a conversion of it may take is a zero of this frame (four for each
// '%', the most one conversion takes).
template <class S>
kit::Al F_4dccc0(Ctx<S>& k, u32 self) {
    using namespace netwait;
    k.w32(self + kTarget, 6);
    const u32 text = k.external(lanscreen::kLookup, 568u + k.r32(kErrorCode));
    u32 percents = 0;
    for (u32 a = text; k.r8(a) != 0; ++a)
        if (k.r8(a) == '%') ++percents;
    {
        constexpr u32 kBuffer = 256;
        const u32 words = 4 * percents + 1;
        Locals frame(k.c, kBuffer + 4 * words);
        const u32 buffer = frame.base, values = frame.base + kBuffer;
        k.fill(values, 0, 4 * words);
        k.external(kFormat, buffer, kBuffer - 1, text, values);
        k.w8(buffer + kBuffer - 1, 0);
        open_window(k, self + kPanel, buffer, kErrorWindow);
    }
    k.c.ecx = k.external(hostrows::kOwner);
    k.external_pops(kOverlayRelease, 40u);
    return {1};
}

// 0x4DCD60: while a lobby still listens (the gate down) or the session byte
// asks for it, the player's confirmation and the outcome it settles; else
// the lobby state's result.
template <class S>
u32 F_4dcd60(Ctx<S>& k, u32 self) {
    using namespace netwait;
    const bool busy = listener_test(k);
    const bool confirm = (busy && (k.external(kGateGet) & 0xFF) == 0) || k.r8(kSessionByte) != 0;
    if (!confirm) {
        gate(k, 0);
        if (k.r8(self + kConfirmed) != 0) {
            lobby_stop(k);
            k.w8(kSettledByte, 0);
        }
        const u32 s = k.r32(kLobbyState);
        const u32 action = s - 2 <= 28 ? k.r8(kResults + (s - 2)) : 9;
        switch (action) {
        case 0: lanscreen::on(k, kServiceDown, kService); return 2;
        case 1: return 2;
        case 2:
        case 3:
        case 4:
            k.w32(kEndReason, action - 2);
            k.w32(self + kTarget, 22);
            return 4;
        case 5: k.w32(self + kTarget, 0); return 1;
        case 6: k.w32(self + kTarget, 6); return 3;
        case 7:
        case 8:
            k.c.ecx = k.external(hostrows::kOwner);
            k.external_pops(kReset, 0u, 0u, 1u);
            k.w32(self + kTarget, action == 7 ? 8 : 7);
            return 2;
        case 9: k.w32(self + kTarget, owner_call(k, kChildNow)); return 3;
        default: k.jump_table_fault();
        }
    }

    if (k.virtual_call(self, 5, 1u) != 0) return 0;
    k.w8(self + kConfirmed, 1);
    // The state the accept began with decides the drop test too: the owner's
    // queries between are reads. Only the error-9 leave runs code that may
    // move it, and the state is read again after it.
    const u32 began = k.r32(kLobbyState);
    if (began != 2) {
        const auto drop = [&] {
            k.w8(kDropByte, 0);
            k.w32(kLobbyState, 25);
            k.w8(self + kConfirmed, 0);
        };
        const bool overlay = (owner_call(k, kOverlayOpen) & 0xFF) != 0;
        const bool applies = overlay || owner_call(k, kChildNow) == 44;
        if (applies && k.r8(kDropByte) != 0 && began != 31) {
            drop();
        } else {
            u32 s = began;
            if (k.r32(kErrorCode) == 9) {
                k.w8(self + kConfirmed, 0);
                lobby_leave(k);
                s = k.r32(kLobbyState);
            }
            if (k.r8(kDropByte) != 0 && s != 31) {
                drop();
            } else if (s == 28 || s == 29) {
                k.w8(self + kConfirmed, 0);
                lanscreen::on(k, kRequestReset, kRecordRequest);
            } else if (s == 30) {
                k.w8(self + kConfirmed, 0);
            } else if (s == 31) {
                const u32 child = owner_call(k, kChild);
                const bool network = child == 7 || child == 11 || child == 12 || child == 13 || child == 21;
                k.w32(self + kTarget, network ? 6 : child);
            } else {
                switch (owner_call(k, kChild)) {
                case 0: k.w32(kLobbyState, 6); break;
                case 1: k.w32(kLobbyState, 14); break;
                case 6: k.w32(kLobbyState, 7); break;
                case 7: k.w32(kLobbyState, 17); break;
                case 8: k.w32(kLobbyState, 16); break;
                case 11:
                case 12:
                case 13:
                case 21:
                    k.w32(kLobbyState,
                          k.template method<0x564C90>(k.external(hostrows::kOwner)) != 0 ? 17u : 16u);
                    break;
                default: break;
                }
            }
        }
    }
    clear_session_byte(k);
    gate(k, 1);
    if (k.r8(self + kConfirmed) == 0) return 0;
    const u32 guest = k.r32(kGuestLobbyWord);
    if (guest != 0 && k.r32(kLobbyWord) == 0) k.template method<0x453C40>(guest);
    lobby_leave(k);
    return 0;
}

// 0x4DD190: the window's frame, then its draw, whose answer is the
// display's.
template <class S>
kit::Tail F_4dd190(Ctx<S>& k, u32 self) {
    const u32 panel = self + netwait::kPanel;
    k.virtual_call(panel, 2);
    k.c.ecx = panel;
    return k.jump_to(k.r32(k.r32(panel) + 12));
}

// 0x4DD1B0: the window's suspend, whose answer is the suspend's.
template <class S>
kit::Tail F_4dd1b0(Ctx<S>& k, u32 self) {
    const u32 panel = self + netwait::kPanel;
    k.c.ecx = panel;
    return k.jump_to(k.r32(k.r32(panel) + 16));
}

// ---- The race network error screen ----------------------------------------------------

// 0x4DE750: the race error screen taken down: its window, then the
// frontend base.
template <class S>
void F_4de750(Ctx<S>& k, u32 self) {
    using namespace netwait;
    k.w32(self, kRaceVtable);
    k.template method<0x48C520>(self + kPanel);
    lanscreen::on(k, netobj::kBaseEnd, self);
}

// 0x4DE7B0: the reason's text in the fitted window with the prompt; the
// race's events paused, and the pause held.
template <class S>
kit::Al F_4de7b0(Ctx<S>& k, u32 self) {
    using namespace netwait;
    const i32 reason = static_cast<i32>(k.r32(kReason));
    const u32 id = reason == 6 || reason == 7 ? 574u : reason == 8 ? 576u : 578u;
    const u32 text = k.external(lanscreen::kLookup, id);
    const u32 panel = self + kPanel;
    open_window(k, panel, text, kRaceWindow);
    k.c.ecx = panel;
    k.external_pops(kWindowFit, 1u, 0u);
    k.w32(self + kPhase, 0);
    k.external(kPause);
    k.w8(self + kPauseHeld, 1);
    return {1};
}

// 0x4DE860: the window's frame; the confirmation it reports acted on a
// frame later: the runtime reset, the gate up, lobby state 20, the lobby
// left, the pause given back and the race's event slots suspended; then
// once the session is idle the screen goes back.
template <class S>
u32 F_4de860(Ctx<S>& k, u32 self) {
    using namespace netwait;
    const u32 answer = k.virtual_call(self + kPanel, 2);
    switch (k.r32(self + kPhase)) {
    case 0:
        if (answer == 1) k.w32(self + kPhase, 1);
        return 0;
    case 1:
        k.c.ecx = k.external(hostrows::kOwner);
        k.external_pops(kReset, 0u, 1u, 0u);
        gate(k, 1);
        k.w32(kLobbyState, 20);
        if (const u32 lobby = k.r32(kLobbyWord); lobby != 0 && k.r8(lobby + 5) != 0) k.virtual_call(lobby, 1, 0u);
        if (k.r8(self + kPauseHeld) != 0) {
            k.external(kResume);
            k.external(kSlotsSuspend, 8u, 24u);
            k.w8(self + kPauseHeld, 0);
        }
        k.w32(self + kPhase, 2);
        return 0;
    case 2:
        k.w32(self + kPhase, 3);
        if (k.r8(kBusyByte) != 0) return 0;
        if ((owner_call(k, kSessionBusy) & 0xFF) != 0) return 0;
        return 2;
    default: return 0;
    }
}

// 0x4DE920: the window's draw.
template <class S>
u32 F_4de920(Ctx<S>& k, u32 self) {
    return k.virtual_call(self + netwait::kPanel, 3);
}

// 0x4DE930: the window suspended and a held pause given back; once done,
// the race ended: race-over 7, its frames added to the licence record, the
// camera reset and the next game mode asked for.
template <class S>
void F_4de930(Ctx<S>& k, u32 self) {
    using namespace netwait;
    k.virtual_call(self + kPanel, 4);
    if (k.r8(self + kPauseHeld) != 0) {
        k.external(kResume);
        k.w8(self + kPauseHeld, 0);
    }
    if (k.r32(self + kPhase) != 3) return;
    k.external(kRaceOver, 7u);
    const u32 counter = k.r32(kLicenceFrames);
    const u32 frames = k.external(kRaceFrames);
    k.w8(kLicenceFlags, k.r8(kLicenceFlags) | 2u);
    k.w32(kLicenceFrames, counter + frames);
    k.external(kCamera);
    k.external(kModeRequest, (k.external(kGameFlag) & 0xFF) != 0 ? 34u : 27u);
}

}  // namespace vlrx86::body
