// Cars driven from their recorded-car records: the player car's physical
// step, in which the record places the car and the car's own control chain
// then moves it, and the event routines that step a recorded car once a
// tick (the player car through the physical step, the others by plain
// playback with their display matrix, fade and heading).
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace recorded {
inline constexpr u32 kPhysical = 0x82E7F0;  // the player car's physical work
inline constexpr u32 kFrameCounters = 0x841F90, kFastForward = 0x841B40;
inline constexpr u32 kRaceState = 0x78026C, kTimeStep = 0x7162C4;
inline constexpr u32 kAngleToRadians = 0x628254, kVelocityScale = 0x62806C, kRadiansToAngle = 0x6282C0;
inline constexpr u32 kPlayerCar = 0x799D18;
inline constexpr u32 kFadeNear = 0x62813C, kFadeFar = 0x628064, kFadeStep = 0x5C3730;
inline constexpr u32 kPlayerNumber = 8;

// Callees.
inline constexpr u32 kPush = 0x409EF0, kPop = 0x40A010, kRaceKind = 0x49EED0, kCountdown = 0x49B2D0;
inline constexpr u32 kPlay = 0x480220, kPlayAlt = 0x480990, kCloseSlot = 0x4401D0;
inline constexpr u32 kSubtract = 0x40EFA0, kAcross = 0x40F280, kProject = 0x40F1F0, kAddTo = 0x40EF10;
inline constexpr u32 kUnitRotation = 0x40A0A0, kToFloat = 0x4493A0;
inline constexpr u32 kRotateY = 0x40A410, kRotateX = 0x40A3E0, kRotateZ = 0x40A440;
inline constexpr u32 kStoreRotation = 0x40A100, kLoadRotation = 0x487740, kSetPosition = 0x40A270;
inline constexpr u32 kTransform = 0x40A7D0, kStoreMatrix = 0x40A0D0, kIdentity = 0x40A060;
inline constexpr u32 kPhysicsStep = 0x502C90, kRoadOffset = 0x4A4010, kForceWork = 0x4A61F0, kIntegrate = 0x5170D0;
inline constexpr u32 kCollision = 0x519830, kSuspension = 0x4A1B70, kTyreLoad = 0x4A1A90;
inline constexpr u32 kContactMatrix = 0x4A63C0, kVelocityCheck = 0x4A65C0, kDisplayCopy = 0x4A1140;
inline constexpr u32 kCameraMatrices = 0x4A1680, kCrashState = 0x4A2400, kDisplayMatrix = 0x4A2650;
inline constexpr u32 kPreviousParameters = 0x4A2EE0, kAnglesOf = 0x449800, kTruncate = 0x4493B0;
inline constexpr u32 kAfterCrash[5] = {0x4A25F0, 0x4A2650, 0x4A2910, 0x4A45F0, 0x4A4710};

// Car work.
inline constexpr u32 kNumber = 0, kFlags = 4, kSlot = 16, kPosition = 20, kDisplacement = 32;
inline constexpr u32 kAngleX = 44, kHeading = 46, kAngleZ = 48, kSteer = 50, kAccelerator = 52, kBrake = 56;
inline constexpr u32 kSpin = 64, kPlace = 92, kRotation = 112, kBodyMatrix = 240;
inline constexpr u32 kMoveHeading = 352, kMoveTurn = 354;
inline constexpr u32 kPrevPosition = 364, kPrevAngles = 380, kPrevPlace = 388;
inline constexpr u32 kAngleXCopy = 508, kNightBits = 604, kCourseCounter = 608, kCrashLatch = 643;
inline constexpr u32 kParameters = 692, kTickBits = 752, kFade = 2920, kFadeFlags = 3164;
inline constexpr u32 kHold1 = 3362, kHold2 = 3363, kHoldWord = 3472, kHoldByte = 3492;
inline constexpr u32 kFrontHeight = 1368, kRearHeight = 1444;
inline constexpr u32 kFadeBit = 0x2000;

// Physical work.
inline constexpr u32 kActive = 0, kBody = 16, kVelocity = 92, kLocalPoint = 544, kWheels = 584;
inline constexpr u32 kWheelSpin[4] = {648, 892, 1136, 1380};
inline constexpr u32 kFrontSteer[2] = {650, 894};
inline constexpr u32 kNormal = 1576;
inline constexpr u32 kWheelBase = 8, kWheelReference = 40;

inline i32 countdown_of(u32 eax) { return static_cast<std::int16_t>(eax); }

// A signed count-down byte or word one nearer to zero when above it.
template <class S>
void count_down8(Ctx<S>& k, u32 at) {
    const auto v = static_cast<std::int8_t>(k.r8(at));
    if (v > 0) k.w8(at, static_cast<u32>(v - 1));
}

// One playback of slot s's record for car C from the slot's frame counter,
// which advances first; the playback's answer.
template <class S>
u32 play(Ctx<S>& k, u32 routine, u32 car, u32 s) {
    const u32 counter = kFrameCounters + 4 * s;
    const u32 n = k.r32(counter);
    k.w32(counter, n + 1);
    return k.external(routine, car, s, n);
}

// Plain playback of a car that is not the player car; the car's event slot
// closes at the end of its record.
template <class S>
void play_or_close(Ctx<S>& k, u32 car, u32 s) {
    if (play(k, kPlay, car, s) == 0) k.external(kCloseSlot, k.r32(car + kNumber));
}
}  // namespace recorded

// 0x4A7690: one tick of the player car driven from its record: the record
// moves the car, the movement becomes the car's velocity, the car goes back
// where it was and the control chain of a driven car moves it.
template <class S>
void F_4a7690(Ctx<S>& k, u32 car, kit::Eax slot, u32 selector) {
    using namespace recorded;
    const u32 c = car, p = kPhysical, s = slot;
    for (u32 i = 0; i < 3; ++i) k.w32(c + kPrevPosition + 4 * i, k.r32(c + kPosition + 4 * i));
    for (u32 i = 0; i < 3; ++i) k.w16(c + kPrevAngles + 2 * i, k.r16(c + kAngleX + 2 * i));
    for (u32 i = 0; i < 4; ++i) k.w32(c + kPrevPlace + 4 * i, k.r32(c + kPlace + 4 * i));
    k.w32(c + kTickBits, k.r32(c + kTickBits) & ~1u);
    k.external(kPush);
    k.w32(c + kBrake, 0);

    bool played = false;
    if (k.r32(kRaceState) == 3 && k.external(kRaceKind) == 4 && k.r8(c + kSlot) != 0)
        played = true;
    else
        played = countdown_of(k.external(kCountdown)) < 60 || k.r32(kFastForward + 4 * s) != 0;
    if (played) play(k, selector == 0 ? kPlay : kPlayAlt, c, s);
    k.w16(c + kAngleX, k.r16(c + kPrevAngles));
    k.w16(c + kAngleZ, k.r16(c + kPrevAngles + 4));

    {
        kit::Locals v3(k.c, 48);
        const u32 d = v3.at(0), n = v3.at(12), v = v3.at(24), point = v3.at(36);
        k.external(kSubtract, d, c + kPosition, c + kPrevPosition);
        for (u32 i = 0; i < 3; ++i) k.w32(n + 4 * i, k.r32(p + kNormal + 4 * i));
        for (u32 i = 0; i < 3; ++i) k.w32(v + 4 * i, k.r32(c + kDisplacement + 4 * i));
        k.template call<kAcross>(d, d, n);
        k.external(kProject, v, v, n);
        k.external(kAddTo, d, v);
        for (u32 i = 0; i < 3; ++i) k.w32(c + kDisplacement + 4 * i, k.r32(d + 4 * i));
        for (u32 i = 0; i < 3; ++i) k.w32(c + kPosition + 4 * i, k.r32(c + kPrevPosition + 4 * i));

        k.template call<kUnitRotation>();
        const u32 angles[3] = {kHeading, kAngleX, kAngleZ};
        const u32 rotations[3] = {kRotateY, kRotateX, kRotateZ};
        for (u32 i = 0; i < 3; ++i) {
            const auto word = static_cast<std::int16_t>(k.r16(c + angles[i]));
            const double x = k.external_st0(kToFloat, kit::Ecx{static_cast<u32>(static_cast<i32>(word))});
            const float radians =
                static_cast<float>((velora::driving::X87(x) * velora::driving::X87(k.rf(kAngleToRadians))).value);
            k.external(rotations[i], radians);
        }
        k.external(kStoreRotation, c + kRotation);
        k.external(kLoadRotation, c);
        k.external(kSetPosition, c + kPosition);
        k.external(kTransform, point, p + kLocalPoint);
        k.external(kSetPosition, point);
        k.external(kStoreMatrix, p + kBody);
    }

    using velora::driving::X87;
    const X87 f = X87(k.rf(kVelocityScale)) / X87(k.rf(kTimeStep));
    for (u32 i = 0; i < 3; ++i)
        k.wf(p + kVelocity + 4 * i, static_cast<float>((f * X87(k.rf(c + kDisplacement + 4 * i))).value));

    const u32 steer = k.r16(c + kSteer);
    k.w32(c + kAccelerator, 255);
    k.external(kPhysicsStep, c, p);
    k.w8(c + kCrashLatch, 0);
    k.w16(c + kSteer, steer);
    for (const u32 w : kFrontSteer) k.w16(p + w, steer);

    const i32 held = countdown_of(k.external(kCountdown));
    const u32 state = k.r32(kRaceState);
    if (state == 13 || (state == 16 && held > 60)) {
        k.w32(c + kFlags, k.r32(c + kFlags) | 8);
        k.w32(p + kActive, 0);
    } else {
        k.w32(c + kFlags, k.r32(c + kFlags) & ~8u);
        k.w32(p + kActive, 1);
    }
    k.external(kRoadOffset, c);
    k.external(kForceWork, c, kit::Eax{p});
    k.external(kIntegrate, p);

    const u32 parameters = k.r32(c + kParameters);
    for (u32 i = 0; i < 4; ++i) {
        const u32 w = k.r32(p + kWheels + 4 * i);
        const float h = k.rf(parameters + (i < 2 ? kFrontHeight : kRearHeight));
        k.wf(w + kWheelReference, k.rf(w + kWheelBase) - h);
    }
    k.external(kCollision, c, p);
    if (k.external(kRaceKind) != 2) k.w8(c + kNightBits, k.r8(c + kNightBits) & 0x7F);
    k.external(kSuspension, c, p);
    k.external(kTyreLoad, c, p);
    k.external(kContactMatrix, kit::Ebx{p});
    k.external(kVelocityCheck, kit::Eax{p});
    k.external(kDisplayCopy, kit::Edi{p}, kit::Esi{c});
    k.external(kCameraMatrices, p, kit::Esi{c});
    k.w16(c + kAngleXCopy, k.r16(c + kAngleX));
    if (k.r32(kRaceState) != 3 || k.external(kRaceKind) != 4) k.external(kCrashState, c);
    for (const u32 r : kAfterCrash) k.external(r, c);
    for (u32 i = 0; i < 4; ++i) k.w16(c + kSpin + 2 * i, k.r16(p + kWheelSpin[i]));

    count_down8(k, c + kHoldByte);
    if (static_cast<i32>(k.r32(c + kHoldWord)) > 0) k.w32(c + kHoldWord, k.r32(c + kHoldWord) - 1);
    count_down8(k, c + kHold1);
    count_down8(k, c + kHold2);
    k.external(kPreviousParameters, c);
    k.external(kPop);
}

// 0x4A7B30: every car it runs through the physical step with slot 0.
template <class S>
void F_4a7b30(Ctx<S>& k, u32 car) {
    k.template method_c<0x4A7690>(car, kit::Eax{0}, 0u);
}

// 0x4A7C50: the player car through the physical step (slot 0, the second
// playback); any other car held unplayed and unseen before the start, then
// played from its own slot and faded by its lead over the player car.
template <class S>
void F_4a7c50(Ctx<S>& k, u32 car) {
    using namespace recorded;
    const u32 number = k.r32(car + kNumber);
    if (number == kPlayerNumber) {
        k.template method_c<0x4A7690>(car, kit::Eax{0}, 1u);
        return;
    }
    if (countdown_of(k.external(kCountdown)) > 60) {
        k.w32(car + kFadeFlags, k.r32(car + kFadeFlags) & ~kFadeBit);
        k.wf(car + kFade, 0.0f);
        return;
    }
    if (countdown_of(k.external(kCountdown)) == 60) k.w32(car + kFadeFlags, k.r32(car + kFadeFlags) | kFadeBit);
    play_or_close(k, car, number - kPlayerNumber);
    k.external(kDisplayMatrix, car);
    k.external(kIdentity, car + kBodyMatrix);

    const u32 player = k.r32(kPlayerCar);
    const i32 lead = static_cast<i32>(k.r16(car + kCourseCounter)) - static_cast<i32>(k.r16(player + kCourseCounter));
    float fade = k.rf(car + kFade);
    if (lead <= 2) {
        const float near = k.rf(kFadeNear);
        fade = fade > near ? fade - k.rf(kFadeStep) : near;
    } else {
        const float far = k.rf(kFadeFar);
        fade = far > fade ? fade + k.rf(kFadeStep) : far;
    }
    k.wf(car + kFade, fade);
}

// 0x4A7DF0: the player car through the physical step from its own slot; any
// other car played from its slot with its heading taken from its movement.
template <class S>
void F_4a7df0(Ctx<S>& k, u32 car) {
    using namespace recorded;
    const u32 number = k.r32(car + kNumber);
    const u32 s = k.r8(car + kSlot);
    if (number == kPlayerNumber) {
        k.template method_c<0x4A7690>(car, kit::Eax{s}, 0u);
        return;
    }
    play_or_close(k, car, s);
    u32 heading = 0;
    {
        kit::Locals v3(k.c, 24);
        const u32 m = v3.at(0), a = v3.at(12);
        k.external(kSubtract, m, car + kPosition, car + kPrevPosition);
        k.external(kAnglesOf, a, m);
        heading = k.template call_pops<kTruncate>(k.rf(a + 4) * k.rf(kRadiansToAngle));
    }
    k.w16(car + kMoveHeading, heading);
    k.w16(car + kMoveTurn, heading - k.r16(car + kHeading));
    k.external(kDisplayMatrix, car);
    k.external(kIdentity, car + kBodyMatrix);
    k.external(kPreviousParameters, car);
}

}  // namespace vlrx86::body
