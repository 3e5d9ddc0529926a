// The cars of a LAN race that another machine drives: no physics step of
// their own, only carried along by the velocity the network code gives them
// (or placed by it), with a 30-tick velocity history whose average drives a
// path correction that nudges the car toward where it really went, and the
// reset that gives the control and the correction their starting values.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"
#include "bridge/x87.h"

namespace vlrx86::body {

using kit::Ctx;

namespace remote_cars {
using X87 = velora::driving::X87;

// Car work.
inline constexpr u32 kCarNumber = 0, kFlags = 4, kModel = 17, kPos = 20, kVel = 32, kSpinA = 64, kSpinB = 68,
                     kEngine = 72, kBand = 52, kPlace = 92, kStageKey = 104, kPrevPos = 364, kSpeed = 452,
                     kWholeSpeed = 500, kGround = 768, kGroundCount = 800, kGear = 804, kStepCount = 2896,
                     kTimerA = 2914, kTimerB = 2916, kTimerRuns = 2924, kTimerByte = 2925, kStatus = 3164,
                     kDisplayA = 3216, kDisplayB = 3280, kCountdownA = 3362, kCountdownB = 3363, kStart = 3368,
                     kGainScale = 3516, kGainRest = 3544, kGain = 3548, kOffset = 3552, kHistory = 3748,
                     kHistoryStride = 120, kHistoryLength = 30;
// Game words and image constants.
inline constexpr u32 kGameMode = 0x780258, kLanMode = 4, kLocalCar = 0x799D18, kGears = 0x5B3E08, kGearSize = 20;
inline constexpr u32 kStartGain = 0x5B005C, kOne = 0x62806C, kHalf = 0x628064;
inline constexpr u32 kLeastSpeed = 0x5B4398, kStopSpeed = 0x6281F0, kWholeFactor = 0x5A460C, kAverage = 0x5A91BC,
                     kUnsignedFix = 0x628070, kSpinFactor = 0x6282C0, kGroundLimit = 0x628324;
inline constexpr u32 kGainSpeed = 0x5A29E0, kSignLimit = 0x619A34, kRelaxLow = 0x5C368C, kRelaxHigh = 0x6280EC,
                     kStepSpeed = 0x5C3688, kGainLow = 0x5C1C70, kGainHigh = 0x628248;
inline constexpr u32 kEngineLow = 1500, kEngineHigh = 10000, kGroundRange = 1024;
// Callees outside the set.
inline constexpr u32 kCarReset = 0x46F350, kIdentity = 0x40A060, kDisplayScene = 0x440BD0, kSaveTick = 0x4755C0,
                     kNetworkPlace = 0x45ABC0, kLights = 0x4A25F0, kShadow = 0x470360, kWalls = 0x504E70,
                     kSettle = 0x46E4B0, kGroundStep = 0x46E740, kTilt = 0x470570, kTiltEnd = 0x470760,
                     kCrashState = 0x4A2400, kDisplayMatrix = 0x4A2650, kWrongWay = 0x4A2910, kOldParams = 0x4A2EE0,
                     kGroundQuery = 0x43EB60;

inline u32 signed_byte(u32 b) { return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(b))); }

// An unsigned dword on the x87 stack: loaded signed, corrected when it
// reads negative.
template <class S>
X87 unsigned_value(Ctx<S>& k, u32 v) {
    X87 x(static_cast<double>(static_cast<i32>(v)));
    if (static_cast<i32>(v) < 0) x = x + X87(k.rf(kUnsignedFix));
    return x;
}

template <class S>
void copy3(Ctx<S>& k, u32 to, u32 from) {
    for (u32 o = 0; o < 12; o += 4) k.w32(to + o, k.r32(from + o));
}

inline float clamp(float v, float low, float high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}
}  // namespace remote_cars

// 0x475E80 and 0x475F50 (F_475e80, F_475f50): a remote car reset, marked,
// its timers armed, its display matrices identity, its start position kept
// and its path correction's gain at its starting values; eax as the
// display-scene mask's setter left it.
template <class S>
u32 remote_car_reset(Ctx<S>& k, u32 car) {
    using namespace remote_cars;
    k.external(kCarReset, car);
    k.w32(car + kFlags, (k.r32(car + kFlags) & ~0xE3u) | 0x82u);
    k.w16(car + kTimerA, k.r32(kGameMode) == kLanMode ? 0 : 60);
    k.w16(car + kTimerB, 0);
    k.w8(car + kTimerRuns, 0);
    k.w8(car + kTimerByte, 0);
    k.w32(car + kStatus, k.r32(car + kStatus) & ~1u);
    k.external(kIdentity, car + kDisplayA);
    k.external(kIdentity, car + kDisplayB);
    copy3(k, car + kStart, car + kPos);
    const u32 gain = k.r32(kStartGain);
    k.w32(car + kGainRest, gain);
    k.w32(car + kGain, gain);
    const u32 one = k.r32(kOne);
    for (u32 o = 0; o < 12; o += 4) k.w32(car + kGainScale + o, one);
    return k.external(kDisplayScene, k.r32(car + kCarNumber), 64);
}

// 0x49F860: the remote car's path correction. The gain follows how far the
// car really moved against the velocity it travels at, relaxing toward its
// resting value; the car is pushed along its velocity by the gain's share
// and, on the local player's course place, dropped onto the ground.
template <class S>
u32 F_49f860(Ctx<S>& k, u32 car) {
    using namespace remote_cars;
    kit::Locals l(k.c, 48);
    const u32 v = l.at(0), w = l.at(12), p = l.at(24), found = l.at(36);
    copy3(k, v, car + kVel);
    const float s = static_cast<float>(k.template call_st0<0x40F0E0>(v));
    // The length lives on in the routine's own argument slot.
    k.wf(k.entry_esp + 4, s);
    if (s > k.rf(kGainSpeed)) {
        k.template call<0x40EFA0>(w, car + kPrevPos, car + kOffset);
        k.template call<0x40EFA0>(w, car + kPos, w);
        k.template call<0x40EF70>(w, v);
        k.fld(k.template call_st0<0x40F0E0>(w));
        k.fdiv(s);
        k.fadd(k.rf(kHalf));
        i32 step = static_cast<i32>(k.template call_fpu<0x582194>());
        if (k.template call_st0<0x40EFD0>(v, w) < static_cast<double>(k.rf(kSignLimit))) step = -step;
        float gain = k.rf(car + kGain);
        gain = gain - clamp(gain - k.rf(car + kGainRest), k.rf(kRelaxLow), k.rf(kRelaxHigh));
        if (s > k.rf(kStepSpeed)) gain = gain - static_cast<float>(step);
        k.wf(car + kGain, clamp(gain, k.rf(kGainLow), k.rf(kGainHigh)));
    }
    const float share = k.rf(car + kGain) * k.rf(car + kGainScale);
    k.template call<0x40F050>(car + kOffset, v, share);
    k.template call<0x40EF10>(car + kPos, car + kOffset);
    const u32 local = k.r32(kLocalCar);
    if (k.r32(car + kStageKey) != k.r32(local + kStageKey) || k.r32(car + kPlace) != k.r32(local + kPlace)) return local;
    copy3(k, p, car + kPos);
    const u32 r = k.external(kGroundQuery, kGroundRange, p, 0, 0, found);
    if (k.r32(found) != 1) copy3(k, car + kPos, p);
    return r;
}

// 0x4758C0 and 0x475F60 (F_4758c0, F_475f60): a remote car's tick. Carried
// by its velocity unless the network code placed it, its speed kept at
// least at the lowest one, the path correction run on the 30-tick average
// velocity, then the engine and wheel-spin values and the car's shadow,
// wall, ground, tilt, display and status routines.
template <class S>
u32 remote_car_tick(Ctx<S>& k, u32 car) {
    using namespace remote_cars;
    const u32 model = signed_byte(k.r8(car + kModel));
    const u32 m = k.template call<0x4866C0>(model);
    k.external(kSaveTick, kit::Eax{car});
    for (u32 c = 0; c < 3; ++c) {
        const u32 h = car + kHistory + kHistoryStride * c;
        for (i32 j = static_cast<i32>(kHistoryLength) - 2; j >= 0; --j)
            k.w32(h + 4 * static_cast<u32>(j + 1), k.r32(h + 4 * static_cast<u32>(j)));
        k.w32(h, k.r32(car + kVel + 4 * c));
    }
    if (k.external(kNetworkPlace, car) == 0)
        for (u32 o = 0; o < 12; o += 4) k.wf(car + kPos + o, k.rf(car + kPos + o) + k.rf(car + kVel + o));

    kit::Locals l(k.c, 12);
    const u32 v = l.at(0);
    copy3(k, v, car + kVel);
    const float s = static_cast<float>(k.template call_st0<0x40F0E0>(v));
    k.wf(car + kSpeed, s);
    const float least = k.rf(kLeastSpeed);
    if (s < least && s > k.rf(kStopSpeed)) {
        k.template call<0x40F050>(v, v, least / s);
        copy3(k, car + kVel, v);
        k.wf(car + kSpeed, least);
    }
    k.fld(k.rf(car + kSpeed));
    k.fmul(k.rf(kWholeFactor));
    k.w32(car + kWholeSpeed, k.template call_fpu<0x582194>());

    const float average = k.rf(kAverage);
    for (u32 c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (u32 j = 0; j < kHistoryLength; ++j) sum = sum + k.rf(car + kHistory + kHistoryStride * c + 4 * j);
        k.wf(car + kVel + 4 * c, sum * average);
    }
    k.template call<0x49F860>(car);
    copy3(k, car + kVel, v);

    u32 status = k.r32(car + kStatus);
    const u32 stepping = ((status >> 9) | (status >> 10)) & 1u;
    status = (status & ~4u) | stepping << 2;
    k.w32(car + kStatus, status);
    k.w16(car + kStepCount, stepping != 0 ? k.r16(car + kStepCount) + 1u : 0u);

    const X87 gear_ratio = X87(k.rf(kGears + kGearSize * k.r32(car + kGear)));
    const X87 engine = unsigned_value(k, k.r32(car + kWholeSpeed)) / gear_ratio * unsigned_value(k, k.r32(m + 4));
    k.fld(engine.value);
    u32 rpm = k.template call_fpu<0x582194>();
    if (rpm <= kEngineLow - 1) rpm = kEngineLow;
    else if (rpm >= kEngineHigh + 1) rpm = kEngineHigh;
    k.w32(car + kEngine, rpm);

    k.w32(car + kBand, (k.r8(car + kFlags) & 0x20) == 0 || (status & 0x1000) != 0 ? 256 : 128);
    const i32 a = static_cast<std::int8_t>(k.r8(car + kCountdownA));
    if (a > 0) k.w8(car + kCountdownA, static_cast<u32>(a - 1));
    const u32 b = k.r8(car + kCountdownB);
    if (b >= 1 && b <= 127) k.w8(car + kCountdownB, b - 1);

    for (const u32 angle : {kSpinA, kSpinB}) {
        const float spin = k.rf(car + kSpeed) / k.rf(m + 8) * k.rf(kSpinFactor);
        const u32 turn = k.template call_pops<0x4493B0>(spin);
        k.w16(car + angle, k.r16(car + angle) + turn);
    }
    k.external(kLights, car);
    const u32 m2 = k.template call<0x4866C0>(model);
    if (k.r32(k.r32(k.r32(m2)) + 4) != 0) k.external(kShadow, car);
    k.w32(car + kFlags, k.r32(car + kFlags) & ~0x20000u);
    k.external(kWalls, car);
    const bool below = !(k.rf(car + kGround) >= k.rf(kGroundLimit));
    bool settled = false;
    if (k.r32(car + kPlace) == 0 && !(below && k.r32(car + kGroundCount) > 1)) settled = k.external(kSettle, car) != 0;
    if (!settled) k.external(kGroundStep, car);
    for (const u32 callee : {kTilt, kTiltEnd, kCrashState, kDisplayMatrix, kWrongWay, kOldParams}) k.external(callee, car);

    const i32 ta = static_cast<std::int16_t>(k.r16(car + kTimerA));
    if (ta > 0) k.w16(car + kTimerA, static_cast<u32>(ta - 1));
    const i32 tb = static_cast<std::int16_t>(k.r16(car + kTimerB));
    if (tb > 0 || k.r8(car + kTimerRuns) != 0) k.w16(car + kTimerB, static_cast<u32>(tb - 1));
    return car;
}

}  // namespace vlrx86::body
