// The network message box (frontend object 46): its display, suspension,
// destruction, close readiness, the step that leaves for the menu and the
// back answer.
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
// The window's slots.
inline constexpr u32 kWindowControl = 2, kWindowDisplay = 3, kWindowSuspend = 4;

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
