// The car latch (race event kind 21): a traffic car in car state 4 that
// reaches the player latches on and pulls the player's car towards it; once
// the hold has lasted past 30 frames a 50-frame release follows, pulling and
// charging the penalty, then pushing the car along a random direction,
// before the traffic car is let go for good.
#pragma once

#include "bridge/x87.h"
#include "translated/routines/events/event_kinds.h"

namespace vlrx86::body {

namespace latch {
// The object.
inline constexpr u32 kRelease = 0x0C, kPushAngle = 0x10, kZoneFrames = 0x14, kLatched = 0x18, kOwner = 0x04;
// The manager, the request, the car works.
inline constexpr u32 kManagerCar = 0x7660, kZoneAlarm = 0x758C, kPenalty = 0x2C;
inline constexpr u32 kCarPlace = 0x14, kCarLetGo = 0xB64, kCarFlags = 0xC5C, kCarState = 0xD14, kCarHold = 0xD18;
inline constexpr u32 kLatchingState = 4, kNoLatchFlag = 1, kHeldFlag = 0x40000, kLetGoFrames = 60;
// The event slots of the traffic cars.
inline constexpr u32 kWorks = 0x799B38, kWorkStride = 60, kStates = 0x79FB48, kFirstCar = 9, kLastCar = 31;
// The contact test's record.
inline constexpr u32 kTestBytes = 0x94, kTestPlace = 0x40, kTestModel = 0x64, kTestZero = 0x78, kTestReach = 0x90;
inline constexpr u32 kTestModelWord = 0x570024, kTestReachWord = 0x5E5A60;
// Image words: the random angle's factors, the push length, the penalty step.
inline constexpr u32 kAngleUnit = 0x628154, kTurn = 0x5A29DC, kPushLength = 0x5B0058, kPenaltyStep = 0x6282A4;
inline constexpr float kPull = 0.4f;
inline constexpr i32 kHoldFrames = 30, kReleaseFrames = 50, kPullFrames = 20, kEasedFrames = 15, kChargeEvery = 10;
inline constexpr u32 kLatchSound = 575, kReleaseFace = 1, kReactionWho = 1, kReaction = 0x60048;
inline constexpr u32 kSound = 0x424940, kFaceRelease = 0x487DD0, kAnimation = 0x487D60, kRand = 0x580F40,
                     kVecSub = 0x40EFA0, kVecScale = 0x40F050, kVecAdd = 0x40EF10;
}  // namespace latch

// The player's car pulled 0.4 of the way towards the latched car.
template <class S>
void latch_pull(Ctx<S>& k, u32 player, u32 latched) {
    using namespace latch;
    Locals v(k.c, 12);
    k.external(kVecSub, v.at(0), latched + kCarPlace, player + kCarPlace);
    k.external(kVecScale, v.at(0), v.at(0), kPull);
    k.external(kVecAdd, player + kCarPlace, v.at(0));
}

// 0x5096C0: the latch step.
template <class S>
void F_5096c0(Ctx<S>& k, u32 self, u32 request) {
    using namespace latch;
    using velora::driving::X87;
    const u32 manager = k.r32(self + kOwner);
    bool found = false;
    for (u32 s = kFirstCar; s <= kLastCar; ++s) {
        if ((k.r8(kStates + s) & 3) != 2) continue;
        const u32 w = k.r32(kWorks + kWorkStride * s);
        if (k.r32(w + kCarState) != kLatchingState) continue;
        k.w32(w + kCarHold, k.r32(w + kCarHold) + 1);
        const u32 held = k.r32(self + kLatched);
        if (held != 0 && held != w) continue;
        Locals test(k.c, kTestBytes);
        const u32 t = test.at(0);
        for (u32 i = 0; i < 3; ++i) k.w32(t + kTestPlace + 4 * i, k.r32(w + kCarPlace + 4 * i));
        k.w32(t + kTestModel, kTestModelWord);
        k.wf(t + kTestZero, 0.0f);
        k.w32(t + kTestReach, k.r32(kTestReachWord));
        if (k.r32(w + kCarFlags) & kNoLatchFlag) continue;
        if (k.template call<0x4AA370>(kit::Eax{t}, t) == 0) continue;
        if (held == 0) {
            k.external(kSound, kLatchSound);
            k.w32(self + kZoneFrames, 0);
        }
        found = true;
        k.w32(self + kLatched, w);
        k.external(kFaceRelease, kReleaseFace);
        k.external(kAnimation, kReactionWho, kReaction);
        break;
    }
    const u32 player = k.r32(manager + kManagerCar);
    i32 timer = static_cast<i32>(k.r32(self + kRelease));
    if (!found && timer <= 0) {
        const i32 hold = static_cast<i32>(k.r32(player + kCarHold));
        if (hold > 0) k.w32(player + kCarHold, static_cast<u32>(hold - 1));
        k.w32(self + kRelease, 0);
        return;
    }
    const u32 latched = k.r32(self + kLatched);
    if (timer == 0) {
        const i32 hold = static_cast<i32>(k.r32(player + kCarHold)) + 1;
        k.w32(player + kCarHold, static_cast<u32>(hold));
        latch_pull(k, player, latched);
        if (hold > kHoldFrames) {
            k.w32(self + kRelease, static_cast<u32>(kReleaseFrames));
            const i32 r = static_cast<i32>(k.external(kRand) & 0x7FFF);
            k.wf(self + kPushAngle, (X87(r) * X87(k.rf(kAngleUnit)) * X87(k.rf(kTurn))).stored());
        }
        return;
    }
    if (timer > kPullFrames) {
        latch_pull(k, player, latched);
        if (timer % kChargeEvery == 0) {
            k.wf(request + kPenalty, k.rf(request + kPenalty) + k.rf(kPenaltyStep));
            k.w32(manager + kZoneAlarm, 1);
        }
    } else if (timer >= 1) {
        Locals v(k.c, 12);
        const X87 angle = X87(k.rf(self + kPushAngle));
        const X87 length = X87(k.rf(kPushLength));
        const float x = (X87(velora::driving::x87_cos(angle)) * length).stored();
        const float z = (X87(velora::driving::x87_sin(angle)) * length).stored();
        k.template call<0x4A8E70>(v.at(0), x, 0.0f, z);
        k.external(kVecAdd, player + kCarPlace, v.at(0));
        const i32 hold = static_cast<i32>(k.r32(player + kCarHold));
        if (timer <= kEasedFrames && hold > 0) k.w32(player + kCarHold, hold == 1 ? 0u : static_cast<u32>(hold - 2));
    } else {
        return;
    }
    timer -= 1;
    k.w32(self + kRelease, static_cast<u32>(timer));
    if (timer <= 0) {
        k.w32(latched + kCarFlags, k.r32(latched + kCarFlags) | kNoLatchFlag);
        k.w16(latched + kCarLetGo, kLetGoFrames);
        k.w32(latched + kCarFlags, k.r32(latched + kCarFlags) & ~kHeldFlag);
        k.w32(self + kLatched, 0);
    }
}

}  // namespace vlrx86::body
