// The network message box (frontend object 46): its init, frame step,
// display, suspension, destruction, close readiness, the step that leaves
// for the menu and the back answer.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace lanbox {
inline constexpr u32 kVtable = 0x5C1C2C, kFrameHandler = 0x58FF83;
inline constexpr u32 kMenu = 0x34, kWindow = 0x70, kCloseHold = 0x1321, kLongText = 0x1322;
inline constexpr u32 kMessageText = 0x65D00C, kMoreBelow = 0x65E014, kFirstLine = 0x65E018;
inline constexpr u32 kOwner = 0x4035F0, kOwnerBusy = 0x518, kOwnerWaits = 0x441260, kFree = 0x5801A7;
inline constexpr u32 kVariant = 0x780258, kCloseBlocked = 0x830C00, kModeRecord = 0x659930;
inline constexpr u32 kFollowOn = 0x04, kMessageKind = 0x65E00C, kCancelActions = 0x492B28, kMostKind = 30;
inline constexpr u32 kLobbyState = 0x7D68D8, kQueryWaits = 0x98A5F4, kLobby = 0x988F40, kOwnerReturn = 0x442F20;
inline constexpr u32 kRaceOver = 0x450230, kLeaveFlag = 0x43F860, kRequestMode = 0x43F8C0, kDropPause = 0x4409C0;
inline constexpr u32 kCloseRequest = 0x1320, kMessageId = 0x65D008, kMessageLayer = 0x65E010, kMenuStyle = 0x65CFC4;
inline constexpr u32 kShortBox = 0x65CFF4, kTitle = 0x6255D5, kLongTextFrom = 1024, kFirstOwnKind = 24;
inline constexpr u32 kTextDrop = 0x5C1C44, kMenuInset = 0x628074, kOwnMenuInset = 0x6281E8, kMenuHighlight = 0x47;
inline constexpr u32 kWindowOpen = 0x48D0C0, kWindowWidth = 0x48CA90, kWindowFit = 0x48CEF0, kWindowLeft = 0x48CAD0;
inline constexpr u32 kWindowTop = 0x48CAE0, kMenuInit = 0x4ECFB0, kMenuPlace = 0x4ED8A0, kMenuSpacing = 0x4ED880;
inline constexpr u32 kMenuLayer = 0x4ED8C0, kMenuAdd = 0x4ED160, kMenuChoose = 0x4ED930, kLookup = 0x465EB0;
inline constexpr u32 kMenuPrevious = 0x4ED250, kMenuNext = 0x4ED2A0, kSound = 0x4249F0, kNameEdited = 0x48F970;
inline constexpr u32 kAnswerState = 0x65994C, kConfirmActions = 0x492F90, kSessionWord = 0x7D68AC;
inline constexpr u32 kLanSession = 0x98A650, kOwnAddress = 0x7DCBC8, kHostAddress = 0x989328;
inline constexpr u32 kOwnerMode = 0x440E00, kGateSet = 0x454220, kShutdown = 0x454240, kHostChoice = 0x454100;
inline constexpr u32 kOwnerBelow = 0x442EC0, kSetLobbyState = 0x48FF00, kProfileName = 0x7C23E0, kOwnName = 0x830C10;
inline constexpr u32 kNameField = 16, kOwnerVariant = 0x218, kPendingQuery = 0x830D48, kKickedGuest = 0x672DF7;
inline constexpr u32 kRaceNoticeSeen = 0x8A8CAC;
// The window's slots.
inline constexpr u32 kWindowInit = 1, kWindowControl = 2, kWindowDisplay = 3, kWindowSuspend = 4;
// The box's own input query.
inline constexpr u32 kInputQuery = 5;

// A window or menu routine outside the set, the object in ECX.
template <class S, class... W>
u32 on(Ctx<S>& k, u32 address, u32 object, W... args) {
    k.c.ecx = object;
    return k.external_pops(address, args...);
}

// The exception record the destructor keeps linked while it takes the
// parts down, its state word naming the parts still standing.
template <class S>
struct BoxFrame {
    Ctx<S>& k;
    Locals frame;
    explicit BoxFrame(Ctx<S>& ctx) : k(ctx), frame(ctx.c, 12) {
        k.seh_link(frame.base, kFrameHandler);
        state(0xFFFFFFFFu);
    }
    ~BoxFrame() { k.seh_unlink(frame.base); }
    BoxFrame(const BoxFrame&) = delete;
    BoxFrame& operator=(const BoxFrame&) = delete;
    void state(u32 value) { k.w32(frame.base + 8, value); }
};
}  // namespace lanbox

// 0x4927B0: the window and the menu built from the message request: a
// text of 1,024 characters or more is shown a window at a time in the
// fixed long-text window, under the title; the menu's answers follow the
// message kind. AL 1.
template <class S>
kit::Al F_4927b0(Ctx<S>& k, u32 self) {
    using namespace lanbox;
    const u32 window = self + kWindow, menu = self + kMenu;
    k.w8(self + kCloseRequest, 0);
    k.w8(self + kCloseHold, 0);
    k.w32(self + kFollowOn, k.r32(kMessageId));
    k.virtual_call(window, kWindowInit);
    // Only the threshold matters; the kind word after the text area ends
    // the game's own measure in any case.
    u32 length = 0;
    while (length < kLongTextFrom && k.r8(kMessageText + length) != 0) ++length;
    const bool long_text = length >= kLongTextFrom;
    const u32 layer = k.r32(kMessageLayer);
    if (!long_text) {
        k.w8(self + kLongText, 0);
        on(k, kWindowOpen, window, kTitle, kMessageText, 0u, k.r32(kShortBox), k.r32(kShortBox + 4),
           k.r32(kShortBox + 8), k.r32(kShortBox + 12), layer, 0u);
    } else {
        on(k, kWindowOpen, window, kTitle, kTitle, 0u, 80.0f, 129.0f, 480.0f, 222.0f, layer, 0u);
        k.w8(self + kLongText, 1);
        k.w8(kMoreBelow, 1);
        k.w32(kFirstLine, 0);
    }
    k.c.ecx = window;
    const float width = static_cast<float>(static_cast<i32>(k.external(kWindowWidth)));
    on(k, kMenuInit, menu, kMenuStyle, width, 1u, 0u, 96u);
    k.w8(self + kMenuHighlight, 0);
    const i32 kind = static_cast<i32>(k.r32(kMessageKind));
    const bool asks = kind < static_cast<i32>(kFirstOwnKind);
    on(k, kWindowFit, window, long_text ? 0u : 1u, asks ? 30u : 12u);
    k.c.ecx = window;
    const float x = static_cast<float>(k.external_st0(kWindowLeft));
    if (!long_text) {
        k.c.ecx = window;
        k.fld(k.template call_st0<0x48CAF0>());
        k.fadd(k.rf(kTextDrop));
    } else {
        k.c.ecx = window;
        k.fld(k.external_st0(kWindowTop));
        const i32 height = static_cast<i32>(k.template method<0x48CAA0>(window));
        k.fadd(static_cast<double>(height));
        k.fsub(k.rf(asks ? kMenuInset : kOwnMenuInset));
    }
    const float y = static_cast<float>(k.fpop());
    on(k, kMenuPlace, menu, x, y);
    on(k, kMenuSpacing, menu, 17.0f);
    on(k, kMenuLayer, menu, layer + 1);
    const auto item = [&](u32 id) {
        const u32 text = k.external(kLookup, id);
        on(k, kMenuAdd, menu, text, 0u);
    };
    if (kind >= 30) {
        item(527);
    } else if (asks) {
        item(497);
        item(498);
        if (kind == 3 || kind == 13) on(k, kMenuChoose, menu, 1u);
    } else {
        item(499);
    }
    return {1};
}

namespace lanbox {
// The confirm answer on the first item by the message kind, through the
// game's confirm action table: 0 keeps the box, 2 ends it, 4 ends it with
// the next screen in its follow-on word.
template <class S>
u32 confirm(Ctx<S>& k, u32 self) {
    const u32 kind = k.r32(kMessageKind);
    if (kind > kMostKind) return 0;
    const u32 session = k.r32(kSessionWord);
    const bool joined = session != 0 && k.r8(session + 5) != 0;
    switch (k.r8(kConfirmActions + kind)) {
    case 0:
        k.w32(kLobbyState, 25);
        k.w8(kQueryWaits, 0);
        k.template method<0x434c60>(kLobby, 1u);
        return 2;
    case 1: {
        k.w8(kQueryWaits, 0);
        u32 state = 22;
        if (joined) {
            if (session == kLanSession && k.r8(kLanSession + 7) == 0 &&
                (k.template method<0x524100>(kOwnAddress, kHostAddress) & 0xFF) != 0) {
                k.w32(kLobbyState, 1);
                return 2;
            }
            state = 24;
        }
        k.w32(kLobbyState, state);
        on(k, kOwnerMode, k.external(kOwner), 1u);
        k.external(kGateSet, 1u);
        k.c.ecx = kLobby;
        k.template call<0x434E00>();
        k.w32(self + kFollowOn, 13);
        return 2;
    }
    case 2: k.w8(kKickedGuest, 1); return 2;
    case 3: {
        const u32 owner = k.external(kOwner);
        on(k, kOwnerReturn, owner, 1u, 1u);
        // The profile's name into its 16-byte field: a name without its
        // terminator is cut at the field's end, not run into the next one.
        u32 n = 0;
        while (n + 1 < kNameField && k.r8(kProfileName + n) != 0) ++n;
        for (u32 i = 0; i < n; ++i) k.w8(kOwnName + i, k.r8(kProfileName + i));
        k.w8(kOwnName + n, 0);
        if (joined) {
            const u32 state = session == kLanSession && k.r32(owner + kOwnerVariant) == 3 ? 21 : 19;
            k.external(kGateSet, 1u);
            k.w32(kLobbyState, state);
            k.virtual_call(session, 1, 1u);
        } else {
            k.external(kShutdown);
        }
        return 2;
    }
    case 4: on(k, kSetLobbyState, kModeRecord, 18u); return 2;
    case 5:
        k.w32(kLobbyState, 25);
        k.template method<0x491FE0>(kPendingQuery, 4u, 0u);
        return 2;
    case 6: {
        k.c.ecx = k.external(kOwner);
        const u32 below = k.external(kOwnerBelow);
        k.w32(kLobbyState, 22);
        if (below == 8) {
            k.external(kGateSet, 1u);
            k.external(kHostChoice, 0u);
        } else {
            k.external(kHostChoice, 1u);
        }
        return 2;
    }
    case 7: k.template method<0x491FE0>(kPendingQuery, 0u, 0u); return 2;
    case 8: k.w32(kRaceNoticeSeen, 1); return 2;
    case 9: return 2;
    case 10: k.w32(self + kFollowOn, 32); return 4;
    case 11: return 0;
    default: k.jump_table_fault();
    }
}
}  // namespace lanbox

// 0x492B90: the box's frame: a pending close tried first, then the frame's
// action: confirm answers by the selected item, back cancels, up and down
// move the selection or scroll a long text. 0 keeps the box, 2 ends it, 4
// ends it with the next screen in its follow-on word.
template <class S>
u32 F_492b90(Ctx<S>& k, u32 self) {
    using namespace lanbox;
    const u32 action = k.virtual_call(self, kInputQuery, 0xFFFFFFFFu);
    if (k.r8(self + kCloseRequest) != 0) {
        if (k.r32(kAnswerState) == 0) {
            k.template method<kNameEdited>(kModeRecord);
            k.w8(self + kCloseRequest, 0);
            return 2;
        }
        if (k.template method<0x492A00>(self) == 5) {
            if (k.r8(self + kCloseHold) != 0) {
                k.w8(self + kCloseHold, 0);
                k.w32(kAnswerState, 1);
            } else {
                k.template call<0x492A40>();
            }
            k.w8(self + kCloseRequest, 0);
            return 2;
        }
    }
    const bool long_text = k.r8(self + kLongText) != 0;
    const u32 menu = self + kMenu;
    switch (action) {
    case 0: {
        k.external(kSound, 64u);
        const u32 selected = k.r32(menu);
        if (selected == 0) return confirm(k, self);
        if (selected == 1) return k.template method<0x492A80>(self);
        return 0;
    }
    case 1: k.external(kSound, 0u); return k.template method<0x492A80>(self);
    case 2:
        if (long_text && k.r32(menu) == 0) {
            if (static_cast<i32>(k.r32(kFirstLine)) > 0) k.w32(kFirstLine, k.r32(kFirstLine) - 1);
        } else {
            k.c.ecx = menu;
            k.external(kMenuPrevious);
        }
        return 0;
    case 4:
        if (long_text && k.r8(kMoreBelow) != 0) {
            k.w32(kFirstLine, k.r32(kFirstLine) + 1);
        } else {
            k.c.ecx = menu;
            k.external(kMenuNext);
        }
        return 0;
    default: return 0;
    }
}

// 0x492FB0: the menu and the window drawn; a long text scrolls under them
// and says whether more of it lies below. While the owner is busy a long
// text's box draws nothing.
template <class S>
u32 F_492fb0(Ctx<S>& k, u32 self) {
    using namespace lanbox;
    const u32 owner = k.external(kOwner);
    const bool long_text = k.r8(self + kLongText) != 0;
    if (static_cast<std::int32_t>(k.r32(owner + kOwnerBusy)) >= 1 && long_text) return 1;
    k.template method<0x4ed3e0>(self + kMenu);
    k.virtual_call(self + kWindow, kWindowControl);
    k.virtual_call(self + kWindow, kWindowDisplay);
    if (!long_text) return 0;
    const u32 more = k.template method<0x48ce20>(self + kWindow, kMessageText, k.r32(kFirstLine), 1u);
    k.w8(kMoreBelow, more != 0 ? 1 : 0);
    return more;
}

// 0x492B50: the menu's items let go, then the window suspended; the box
// stays for a later init.
template <class S>
u32 F_492b50(Ctx<S>& k, u32 self) {
    using namespace lanbox;
    k.template method<0x4eda60>(self + kMenu);
    return k.virtual_call(self + kWindow, kWindowSuspend);
}

// 0x492750: the window, the menu and the frontend base taken down in turn.
template <class S>
u32 F_492750(Ctx<S>& k, u32 self) {
    using namespace lanbox;
    BoxFrame<S> frame(k);
    k.w32(self, kVtable);
    frame.state(1);
    k.template method<0x48c520>(self + kWindow);
    frame.state(0);
    k.template method<0x4edab0>(self + kMenu);
    frame.state(0xFFFFFFFFu);
    return k.template method<0x48f4d0>(self);
}

// 0x492B70: the deleting destructor.
template <class S>
u32 F_492b70(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x492750>(self);
    if ((flags & 1) != 0) k.external(lanbox::kFree, self);
    return self;
}

// 0x492A00: 5 when the box may close now, 0 when not yet. Outside the
// variants 3 and 4 a box without its close hold closes at once; otherwise a
// blocked close, or an owner still waiting, keeps it.
template <class S>
u32 F_492a00(Ctx<S>& k, u32 self) {
    using namespace lanbox;
    const u32 variant = k.r32(kVariant);
    if (variant != 3 && variant != 4 && k.r8(self + kCloseHold) == 0) return 5;
    if (k.r8(kCloseBlocked) != 0) return 0;
    const u32 owner = k.external(kOwner);
    return (k.template method<kOwnerWaits>(owner) & 0xFF) != 0 ? 0 : 5;
}

// 0x492A40: the race over, the menu mode asked for (34 with the leave flag,
// else 27), the event pause dropped and the network mode word 8.
template <class S>
void F_492a40(Ctx<S>& k) {
    using namespace lanbox;
    k.external(kRaceOver, 7u);
    const bool flag = (k.external(kLeaveFlag) & 0xFF) != 0;
    k.external(kRequestMode, flag ? 34u : 27u);
    k.external(kDropPause);
    k.template method<0x4edce0>(kModeRecord, 8u);
}

// 0x492A80: the back answer by the message kind, through the game's cancel
// action table: 2 when the box has finished, 4 with the next screen in its
// follow-on word.
template <class S>
u32 F_492a80(Ctx<S>& k, u32 self) {
    using namespace lanbox;
    const u32 kind = k.r32(kMessageKind);
    if (kind > kMostKind) return 2;
    switch (k.r8(kCancelActions + kind)) {
    case 0:
        k.w32(kLobbyState, 25);
        k.w8(kQueryWaits, 0);
        k.template method<0x434c60>(kLobby, 0u);
        return 2;
    case 1: k.w8(kQueryWaits, 0); return 2;
    case 2: return 2;
    case 3: k.template method<kOwnerReturn>(k.external(kOwner), 1u, 1u); return 2;
    case 4:
    case 5: k.w32(self + kFollowOn, 33); return 4;
    case 6: k.w32(self + kFollowOn, 32); return 4;
    case 7: return 2;
    default: k.jump_table_fault();
    }
}

}  // namespace vlrx86::body
