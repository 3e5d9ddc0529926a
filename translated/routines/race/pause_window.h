// The race clocks' accessors and the pause window: a dialog that lays out
// its text and frame when it opens, pauses every game event and, in a LAN
// race, makes this player leave; closing it shuts the frame and text and
// lifts one level of the pause.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Tail;

namespace pause_win {
inline constexpr u32 kResultEnd = 0x8420FC, kClockStep = 0x842114, kImageFloat = 0x628134, kRequest = 0x842199;
inline constexpr u32 kVtable = 0x5C5190, kKindWord = 68;
inline constexpr u32 kChoices = 56, kCleared = 1232, kText = 1236, kFrame = 2400, kOpened = 7173;
// Game image: the frame's title and message text, the print format.
inline constexpr u32 kTitle = 0x6255D5, kFormat = 0x5C51B0;
inline constexpr u32 kRaceState = 0x78026C, kPlayMode = 0x780258, kLanRace = 4, kSession = 0x7D68AC;
inline constexpr u32 kLeaveStates = 0x52000, kStatesBelow = 19, kLeaveReason = 4;
inline constexpr u32 kSessionHost = 7, kSessionPlayers = 20, kSessionRecords = 24, kSessionOwn = 88,
                     kSessionHostRecord = 92;
// Callees outside the set.
inline constexpr u32 kClip = 0x48EEE0, kPosition = 0x48E530, kColour = 0x48EF30, kWord1108 = 0x48EF40,
                     kFrameOpen = 0x48D0C0, kChoicesClear = 0x48E440, kPrint = 0x48EE80, kPause = 0x440930,
                     kUnpause = 0x4409C0, kFree = 0x5801A7;
// Routines of the set: the dialog widget's constructor, update, open and
// destructor; the LAN player's leave.
inline constexpr u32 kDialogBuild = 0x48D650, kDialogUpdate = 0x48D600, kDialogOpen = 0x48D6D0,
                     kDialogEnd = 0x48D8A0, kLeave = 0x4F4CD0;
}  // namespace pause_win

// 0x4AEF20: the result screen's end flag.
template <class S>
u32 F_4aef20(Ctx<S>& k) {
    return k.r32(pause_win::kResultEnd);
}

// 0x4AF510: the race game clock's step.
template <class S>
float F_4af510(Ctx<S>& k) {
    return k.rf(pause_win::kClockStep);
}

// 0x4AF540: a float of the image's data that other routines read too.
template <class S>
float F_4af540(Ctx<S>& k) {
    return k.rf(pause_win::kImageFloat);
}

// 0x4AFE30: the pause window built over the dialog widget.
template <class S>
u32 F_4afe30(Ctx<S>& k, u32 self) {
    using namespace pause_win;
    k.template method_c<kDialogBuild>(self);
    k.w32(self, kVtable);
    k.w32(self + 8, kKindWord);
    return self;
}

// 0x4AFE50: the destructor body, ending in the dialog widget's.
template <class S>
Tail F_4afe50(Ctx<S>& k, u32 self) {
    k.w32(self, pause_win::kVtable);
    k.c.ecx = self;
    return k.template jump<pause_win::kDialogEnd>();
}

// 0x4AFE60: the dialog widget's update, answering 2 in place of its result.
template <class S>
u32 F_4afe60(Ctx<S>& k, u32 self) {
    k.template method_c<pause_win::kDialogUpdate>(self);
    return 2;
}

// 0x4AFE70: closing shuts the frame and the text and lifts one level of the
// event pause, whose routine returns to the caller.
template <class S>
Tail F_4afe70(Ctx<S>& k, u32 self) {
    using namespace pause_win;
    k.virtual_call(self + kFrame, 4);
    k.virtual_call(self + kText, 4);
    return k.template jump<kUnpause>();
}

// 0x4AFEC0: the pause window's request byte, taken.
template <class S>
Al F_4afec0(Ctx<S>& k) {
    const u8 request = k.r8(pause_win::kRequest);
    if (request != 0) k.w8(pause_win::kRequest, 0);
    return {request};
}

// 0x4AFEE0: the deleting destructor; the memory is freed when bit 0 of the
// flags asks for it.
template <class S>
u32 F_4afee0(Ctx<S>& k, u32 self, u32 flags) {
    using namespace pause_win;
    k.w32(self, kVtable);
    k.template method_c<kDialogEnd>(self);
    if ((flags & 1) != 0) k.external(kFree, self);
    return self;
}

// 0x4AFF00: opening lays out the text and the frame, pauses every event and,
// in a LAN race that is starting or running, sends the leave: a client to
// the host, the host to every other player.
template <class S>
Al F_4aff00(Ctx<S>& k, u32 self) {
    using namespace pause_win;
    k.template method_c<kDialogOpen>(self);
    k.w8(self + kOpened, 1);
    k.w32(self + kCleared, 0);
    const u32 text = self + kText;
    k.virtual_call(text, 1);
    k.external_pops(kClip, kit::Ecx{text}, 110u, 140u, 530u, 340u);
    k.external_pops(kPosition, kit::Ecx{text}, 120.0f, 180.0f);
    k.external_pops(kColour, kit::Ecx{text}, 0xFF3F474Au);
    k.external_pops(kWord1108, kit::Ecx{text}, 19u);
    k.external_pops(kFrameOpen, kit::Ecx{self + kFrame}, kTitle, kTitle, 0u, 100.0f, 120.0f, 440.0f, 240.0f, 17u, 0u);
    k.external(kChoicesClear, kit::Ecx{self + kChoices});
    k.external(kPrint, text, kFormat);
    k.external(kPause);
    const u32 state = k.r32(kRaceState);
    if (state < kStatesBelow && ((kLeaveStates >> state) & 1) != 0 && k.r32(kPlayMode) == kLanRace) {
        u32 session = k.r32(kSession);
        if (k.r8(session + kSessionHost) == 0) {
            k.template method<kLeave>(k.r32(session + kSessionHostRecord), kLeaveReason);
        } else {
            for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(session + kSessionPlayers)); ++i) {
                const u32 player = k.r32(session + kSessionRecords + 4 * i);
                if (player == k.r32(session + kSessionOwn)) continue;
                k.template method<kLeave>(player, kLeaveReason);
                session = k.r32(kSession);
            }
        }
    }
    return {1};
}

}  // namespace vlrx86::body
