// The name keyboard's translated routines (name copy and deletion, key page
// reset, the close animation and the destructors), the object runtime's two
// overlay screens, the widget mover, and the licence's purchases and unlock
// tests.
#pragma once

#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/frontend/frontend_widgets.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace keyboard {
inline constexpr u32 kVtable = 0x5B0CA0, kHandler = 0x58FCCC;
inline constexpr u32 kPanel = 0x04C, kPages = 0x0F0, kPageCount = 0x550, kCursor = 0x554, kName = 0x5F4,
                     kLength = 0x6F6, kClosing = 0x6FC;
inline constexpr u32 kPageBytes = 160, kAllPages = 7;
inline constexpr u32 kUiReset = 0x465250, kUiConfigure = 0x465860, kUiCommit = 0x465970, kSuspend = 0x468F20,
                     kStrncpy = 0x581780, kEffect = 0x4249F0, kArrayEach = 0x58165D;
inline constexpr u32 kDeleteEffect = 0x40;
// The close animation: the opening frames played backward, once.
inline constexpr u32 kPanelScene = 0x2C0110, kPanelGroup = 12, kPlayOnceReset = 3;
// Exception-registration frame: {previous, handler, member counter, spare}.
inline constexpr u32 kFrameBytes = 16, kFrameCounter = 8, kNoMember = 0xFFFFFFFF;

template <class S>
void ui_reset(Ctx<S>& k, u32 record) {
    k.c.ecx = record;
    k.external(kUiReset);
}
}  // namespace keyboard

// 0x468750: the entered name copied out, at most `size` bytes.
template <class S>
u32 F_468750(Ctx<S>& k, u32 self, u32 destination, u32 size) {
    return k.external(keyboard::kStrncpy, destination, self + keyboard::kName, size);
}

// 0x468DC0: the last character deleted, with the key click.
template <class S>
u32 F_468dc0(Ctx<S>& k, u32 self) {
    using namespace keyboard;
    const u16 length = k.r16(self + kLength);
    const i32 n = static_cast<std::int16_t>(length);
    if (n <= 0) return length;
    k.w16(self + kLength, static_cast<u32>(n - 1));
    k.external(kEffect, kDeleteEffect);
    k.w8(self + kName + static_cast<u32>(n - 1), 0);
    return static_cast<u32>(n - 1);
}

// 0x468E00: the active key pages reset; the count is read again after each.
template <class S>
u32 F_468e00(Ctx<S>& k, u32 self) {
    using namespace keyboard;
    const i32 count = static_cast<i32>(k.r32(self + kPageCount));
    if (count <= 0) return static_cast<u32>(count);
    i32 i = 0;
    for (; i < static_cast<i32>(k.r32(self + kPageCount)); ++i)
        ui_reset(k, self + kPages + kPageBytes * static_cast<u32>(i));
    return static_cast<u32>(i);
}

// 0x468FB0: the close animation: cursor, pages and panel reset, then the
// panel's opening frames played backward from where the keyboard stands.
template <class S>
void F_468fb0(Ctx<S>& k, u32 self) {
    using namespace keyboard;
    ui_reset(k, self + kCursor);
    k.template method<0x468e00>(self);
    ui_reset(k, self + kPanel);
    float x, y;
    {
        Locals v(k.c, 16);
        k.template method<0x48e550>(self, v.at(0));
        x = k.rf(v.at(0));
        k.template method<0x48e550>(self, v.at(8));
        y = k.rf(v.at(12));
    }
    k.c.ecx = self + kPanel;
    k.external_pops(kUiConfigure, kPanelScene, 20u, 0u, kPanelGroup, kPlayOnceReset, x, y, 1.0f, 1.0f, -1.0f, 0u);
    k.c.ecx = self + kPanel;
    k.external(kUiCommit);
    k.w8(self + kClosing, 1);
}

// 0x4690A0: the keyboard destructor; the member counter names what still
// stands. All seven page records go, whatever the active count.
template <class S>
void F_4690a0(Ctx<S>& k, u32 self) {
    using namespace keyboard;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kHandler);
    k.w32(self, kVtable);
    k.w32(record + kFrameCounter, 3);
    k.c.ecx = self;
    k.external(kSuspend);
    k.w32(record + kFrameCounter, 2);
    ui_reset(k, self + kCursor);
    k.w32(record + kFrameCounter, 1);
    k.external_pops(kArrayEach, self + kPages, kPageBytes, kAllPages, kUiReset);
    k.w32(record + kFrameCounter, 0);
    ui_reset(k, self + kPanel);
    k.w32(record + kFrameCounter, kNoMember);
    k.w32(self, widget::kPlacedVtable);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(record);
}

// 0x4695A0: the keyboard's deleting destructor.
template <class S>
u32 F_4695a0(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x4690a0>(self);
    return widget::release_if_asked(k, self, flags);
}

// ---- Overlay screens ---------------------------------------------------------

namespace overlay {
inline constexpr u32 kFirst = 0x488, kFirstOpen = 0x48C, kSecond = 0x490, kSecondOpen = 0x494;
inline constexpr u32 kLoadingRequest = 0x7B17ED, kNetworkRequest = 0x7D68CB, kNetworkShown = 0x7D68D0;
inline constexpr u32 kStatusKind = 14, kNetworkKind = 15, kLoadingKind = 75;
inline constexpr u32 kCloseBoth = 0x4430B0, kCreate = 0x443EB0, kRelease = 0x441200, kAddLoading = 0x4440F0,
                     kStatusWanted = 0x441260, kKindOf = 0x564C90;
inline constexpr u32 kInitSlot = 1;

template <class S>
void close_both(Ctx<S>& k, u32 self) {
    k.c.ecx = self;
    k.external(kCloseBoth);
}
template <class S>
u32 create(Ctx<S>& k, u32 self, u32 kind) {
    k.c.ecx = self;
    return k.external_pops(kCreate, kind);
}
template <class S>
void release(Ctx<S>& k, u32 self, u32 screen) {
    k.c.ecx = self;
    k.external_pops(kRelease, screen);
}
template <class S>
u32 kind_of(Ctx<S>& k, u32 screen) {
    k.c.ecx = screen;
    return k.external(kKindOf);
}
template <class S>
bool init(Ctx<S>& k, u32 screen) {
    return (k.virtual_call(screen, kInitSlot) & 0xFF) != 0;
}
}  // namespace overlay

// 0x444780: the first overlay opened with a screen of the kind; both
// overlays close first.
template <class S>
void F_444780(Ctx<S>& k, u32 self, u32 kind) {
    using namespace overlay;
    close_both(k, self);
    const u32 screen = create(k, self, kind);
    k.w32(self + kFirst, screen);
    if (screen == 0) {
        k.w32(self + kFirst, 0);
        return;
    }
    if (init(k, screen)) {
        k.w8(self + kFirstOpen, 1);
        return;
    }
    release(k, self, screen);
    k.w32(self + kFirst, 0);
}

// 0x444650: the second overlay's step: a network overlay may replace a
// showing overlay, a status overlay may not.
template <class S>
void F_444650(Ctx<S>& k, u32 self) {
    using namespace overlay;
    if (k.r8(kLoadingRequest) != 0) {
        k.c.ecx = self;
        k.external_pops(kAddLoading, kLoadingKind);
        k.w8(kLoadingRequest, 0);
    }
    k.c.ecx = self;
    const bool status = (k.external(kStatusWanted) & 0xFF) != 0;
    const bool network = k.r8(kNetworkRequest) != 0;
    if (!status && !network) return;
    u32 kind = kStatusKind;
    if (network) {
        kind = kNetworkKind;
        k.w8(kNetworkRequest, 0);
        k.w8(kNetworkShown, 1);
    }
    const u32 showing = k.r32(self + kSecond);
    if (showing != 0 && kind_of(k, showing) == kind) return;
    const u32 screen = create(k, self, kind);
    if (screen == 0) return;
    if (k.r8(self + kSecondOpen) != 0) {
        if (kind_of(k, screen) != kNetworkKind) {
            release(k, self, screen);
            return;
        }
        close_both(k, self);
    }
    k.w32(self + kSecond, screen);
    if (init(k, screen)) {
        k.w8(self + kSecondOpen, 1);
        return;
    }
    release(k, self, k.r32(self + kSecond));
    k.w32(self + kSecond, 0);
}

// ---- Widget mover --------------------------------------------------------------

namespace mover {
inline constexpr u32 kPos = 0x00, kTarget = 0x0C, kVelocity = 0x18, kMoving = 0x24;
inline constexpr u32 kOne = 0x62806C;  // the game's 1.0: the speed factor
inline constexpr u32 kRuntime = 0x4035F0, kStepTime = 0xDA0, kVecScale = 0x40F050, kVecAdd = 0x40EF10;

inline bool arrived(bool flag, float velocity, float position, float target) {
    if (velocity < 0.0f && position <= target) return true;
    if (velocity > 0.0f && target <= position) return true;
    return flag;
}
}  // namespace mover

// 0x445E60: a move towards (tx, ty) over a duration; 0 places at once.
template <class S>
void F_445e60(Ctx<S>& k, u32 self, float tx, float ty, float duration) {
    using namespace mover;
    k.w8(self + kMoving, 1);
    k.wf(self + kVelocity + 8, 0.0f);
    k.wf(self + kTarget + 8, 0.0f);
    k.wf(self + kTarget + 4, ty);
    k.wf(self + kTarget, tx);
    if (duration == 0.0f) {
        k.wf(self + kPos, tx);
        k.wf(self + kPos + 4, ty);
        k.wf(self + kPos + 8, 0.0f);
        k.wf(self + kVelocity, 0.0f);
        k.wf(self + kVelocity + 4, 0.0f);
        return;
    }
    // The game's SSE operations, each keeping its first operand's NaN of
    // two, which a plain C++ product leaves to the compiler.
    const float dx = subss(tx, k.rf(self + kPos));
    const float dy = subss(ty, k.rf(self + kPos + 4));
    const float factor = divss(k.rf(kOne), duration);
    k.wf(self + kVelocity, mulss(factor, dx));
    k.wf(self + kVelocity + 4, mulss(dy, factor));
}

// 0x445EF0: one frame of the move; an axis without velocity has arrived.
template <class S>
void F_445ef0(Ctx<S>& k, u32 self) {
    using namespace mover;
    if (k.r8(self + kMoving) == 0) return;
    const float vx = k.rf(self + kVelocity), vy = k.rf(self + kVelocity + 4);
    bool at_x = vx == 0.0f, at_y = vy == 0.0f;
    const float dt = k.rf(k.external(kRuntime) + kStepTime);
    {
        Locals step(k.c, 12);
        k.external(kVecScale, step.at(0), self + kVelocity, dt);
        k.external(kVecAdd, self + kPos, step.at(0));
    }
    at_x = arrived(at_x, vx, k.rf(self + kPos), k.rf(self + kTarget));
    at_y = arrived(at_y, vy, k.rf(self + kPos + 4), k.rf(self + kTarget + 4));
    if (!at_x || !at_y) return;
    for (u32 i = 0; i < 12; i += 4) k.w32(self + kPos + i, k.r32(self + kTarget + i));
    k.w8(self + kMoving, 0);
}

// 0x445EE0: 1 when stopped; DL holds the moving flag itself.
template <class S>
u32 F_445ee0(Ctx<S>& k, u32 self) {
    const u8 moving = k.r8(self + mover::kMoving);
    k.c.edx = (k.c.edx & 0xFFFFFF00u) | moving;
    return moving == 0 ? 1 : 0;
}

// ---- Licence purchases and unlock tests ------------------------------------------

namespace licence {
inline constexpr u32 kMiles = 36, kUnlocks = 40;
inline constexpr u32 kLastCourse = 29;
inline constexpr u32 kUnlockTest = 0x4474E0, kVariantAllowed = 0x4C8FC0, kCarNumbers = 0x632E8C;
// Unlock bit of each course; courses 1 and 4 are always open (their 0 is unused).
inline constexpr u8 kCourseBit[kLastCourse + 1] = {0,  0,  2,  7,  0,  9,  3,  1,  8,  6,  4,  5,  10, 11, 12,
                                                   15, 13, 17, 22, 14, 24, 18, 16, 23, 21, 19, 20, 25, 26, 27};
}  // namespace licence

// 0x447460: item n bought for `cost` miles when not owned and affordable
// (the balance truncated to whole miles).
template <class S>
kit::Al F_447460(Ctx<S>& k, u32 self, u32 n, u32 cost) {
    using namespace licence;
    const u32 byte = self + kUnlocks + n / 8;
    const u32 bit = 1u << (n % 8);
    if ((k.r8(byte) & bit) != 0) return {0};
    k.fld(k.rf(self + kMiles));
    const u32 miles = k.template call_fpu<0x582194>();
    if (cost > miles) return {0};
    k.w8(byte, k.r8(byte) | bit);
    k.fld(k.rf(self + kMiles));
    k.fsub(static_cast<double>(cost));
    k.wf(self + kMiles, static_cast<float>(k.fpop()));
    return {1};
}

// 0x447520: is course c open? The course's bit replaces the argument and
// the unlock test answers.
template <class S>
kit::Tail F_447520(Ctx<S>& k, u32 self, u32 course) {
    using namespace licence;
    (void)self;
    if (course > kLastCourse) return k.done_al({0});
    if (course == 1 || course == 4) return k.done(1);
    k.w32(k.entry_esp + 4, kCourseBit[course]);
    return k.jump_to(kUnlockTest);
}

// 0x447730: may variant v (from 1) of the car at list position p be chosen?
template <class S>
u32 F_447730(Ctx<S>& k, u32 position, u32 variant) {
    using namespace licence;
    const u32 car = static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(kCarNumbers + position))));
    k.c.ecx = car;
    return k.external(kVariantAllowed, car, variant - 1);
}

}  // namespace vlrx86::body
