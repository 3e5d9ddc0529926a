// The two game modes that end a LAN race for the local player: the race
// frozen and an 11-second timer armed, then each frame the wait for its own
// condition, the finish reported to the other players in LAN play, and the
// step on to mode 34. Mode 21 (the goal reached) counts the finished race
// once in the player's LAN results.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_race_end {
inline constexpr u32 kPlayerCar = 0x799D18, kCounted = 0x836CE1, kGameMode = 0x780258, kLanMode = 4,
                     kLanResults = 0x7C24E4, kOne = 0x62806C, kWaitFormat = 0x5C2420, kFrames = 660;
inline constexpr u32 kFrontend = 0x4035F0, kCloseOverlays = 0x443EA0, kStopSounds = 0x427630, kSetTimer = 0x43F900,
                     kTimerDone = 0x43FA90, kSuspend = 0x440A10, kResetAttract = 0x45AEF0, kReleaseSprites = 0x428600,
                     kRequestMode = 0x43F8C0, kModeState = 0x43F980, kRequestModeClear = 0x43F990,
                     kParticipants = 0x456D60, kPrintf = 0x580F92, kGoalMet = 0x456D70, kLeastStamp = 0x456D40,
                     kLocalPlayer = 0x455AD0, kPlayerTest = 0x45A0B0, kEntryCount = 0x456E10;
inline constexpr u32 kNextMode = 34, kMode22Fallback = 29;

// The race frozen: overlays closed, sounds stopped, the mode timer armed,
// the race's event slots suspended (the player's second group too when its
// flags word is negative) and the attract data reset.
template <class S>
u32 freeze(Ctx<S>& k) {
    const u32 car = k.r32(kPlayerCar);
    k.external(kCloseOverlays, kit::Ecx{k.external(kFrontend)});
    k.external(kStopSounds);
    k.external(kSetTimer, kFrames);
    const u32 runs[5][2] = {{8, 24}, {390, 1}, {391, 1}, {32, 250}, {282, 26}};
    for (const auto& r : runs) k.external(kSuspend, r[0], r[1]);
    if (static_cast<i32>(k.r32(car + 4)) < 0) k.external(kSuspend, 362, 21);
    return k.external(kResetAttract);
}

// The finished race counted in the LAN results, unless the player test says
// otherwise or the race had one entry.
template <class S>
void count_finish(Ctx<S>& k) {
    const u32 a = k.external(kLocalPlayer) & 0xFF;
    if ((k.external(kPlayerTest, a) & 0xFF) != 0) return;
    if (static_cast<i32>(k.external(kEntryCount)) > 1) k.wf(kLanResults, k.rf(kLanResults) + k.rf(kOne));
}
}  // namespace lan_race_end

// 0x49A2E0: mode 21 enter.
template <class S>
u32 F_49a2e0(Ctx<S>& k) {
    using namespace lan_race_end;
    const u32 r = freeze(k);
    k.w8(kCounted, 0);
    return r;
}

// 0x49A370: mode 22 enter.
template <class S>
u32 F_49a370(Ctx<S>& k) {
    return lan_race_end::freeze(k);
}

// 0x49D210: mode 21 control: the finish counted once the goal is met (or
// when the timer runs out), then mode 34; the finish reported each frame in
// LAN play with two participants or more.
template <class S>
u32 F_49d210(Ctx<S>& k) {
    using namespace lan_race_end;
    if (k.r8(kCounted) == 0) {
        k.external(kPrintf, kWaitFormat);
        if (k.external(kGoalMet) != 0) {
            count_finish(k);
            k.w8(kCounted, 1);
        }
    }
    if (k.external(kTimerDone) != 0) {
        if (k.r8(kCounted) == 0) count_finish(k);
        k.external(kReleaseSprites);
        k.external(kRequestMode, kNextMode);
    }
    if (k.r32(kGameMode) != kLanMode || (k.external(kParticipants) & 0xFF) < 2) return 0;
    return k.template call<0x457940>();
}

// 0x49A400: mode 22 control: mode 34 once the least stamp is past and the
// goal is met, mode 29 when the mode state asks, the finish reported each
// frame in LAN play.
template <class S>
u32 F_49a400(Ctx<S>& k) {
    using namespace lan_race_end;
    if (static_cast<i32>(k.external(kLeastStamp) + kFrames) < 0 && k.external(kGoalMet) != 0) {
        k.external(kReleaseSprites);
        k.external(kRequestMode, kNextMode);
    }
    if (k.external(kModeState) != 0) k.external(kRequestModeClear, kMode22Fallback);
    if (k.r32(kGameMode) != kLanMode) return 0;
    return k.template call<0x457940>();
}

}  // namespace vlrx86::body
