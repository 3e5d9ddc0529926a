// Driving steps of a car's rigid body: how fast and where the ground contact
// point under each wheel moves (in the road contact frame), the velocity of a
// point fixed in the body, the manual gearbox with its over-rev penalty on
// rear grip, and the small accessors of the crash tables and the vehicle
// parameter selector.
#pragma once

#include <cstring>

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace car_steps {
inline constexpr u32 kLeastTravel = 0x5A29E0;
inline constexpr u32 kLoad = 0x40A170, kTimes = 0x40A220, kUnitVector = 0x40EEB0, kCross = 0x40EFF0;
inline constexpr u32 kNormalise = 0x40EF00, kDirectionToBody = 0x40A8A0, kAtan2 = 0x449330;
inline constexpr u32 kPushLoad = 0x409F90, kSetPosition = 0x40A270, kPoint = 0x40A7D0, kPop = 0x40A010;
inline constexpr u32 kPointVelocity = 0x517730, kInPlane = 0x40F280, kTruncate = 0x4493B0;
inline constexpr u32 kAutomatic = 0x502420, kControlState = 0x43F9F0, kPressed = 0x4536F0, kEngineInGear = 0x502070;
inline constexpr u32 kShiftUp = 128, kShiftDown = 64;
inline constexpr u32 kMarkUp = 1, kMarkDown = 3, kMarkOverRev = 0;
inline constexpr u32 kCrashKeys = 0x5E08E8, kRecoveries = 0x5E0988, kSelector = 0x8514A0;

inline i32 kind_of(u32 word) { return static_cast<std::int8_t>(word & 0xFF); }
}  // namespace car_steps

// 0x517730: the world velocity of the body point r: (w x r) through the body
// rotation plus the linear velocity, the velocity standing in the pushed
// matrix's position row. Ends in the matrix pop.
template <class S>
kit::Tail F_517730(Ctx<S>& k, u32 body, u32 point, u32 out) {
    using namespace car_steps;
    k.external(kPushLoad, body + car::kBodyMatrix);
    k.external(kSetPosition, body + car::kLinear);
    k.external(kCross, out, body + car::kSpin, point);
    k.external(kPoint, out, out);
    return k.jump_to(kPop);
}

// 0x500230: each wheel's contact point velocity in the ground plane: its
// speed, unit direction of travel (the wheel's resting direction when it
// hardly moves), the sideways direction and the heading of the travel in the
// frame of contact matrix x body matrix, which stays the current matrix.
template <class S>
void F_500230(Ctx<S>& k, kit::Ebx physical) {
    using namespace car_steps;
    using velora::driving::X87;
    const u32 p = physical;
    k.external(kLoad, p + car::kBodyMatrix);
    k.external(kTimes, p + car::kContactMatrix);
    kit::Locals v(k.c, 60);
    const u32 n = v.at(0), r = v.at(12), vel = v.at(24), side = v.at(36), d = v.at(48);
    car::move32(k, n, p + car::kGroundNormal, 3);
    for (u32 w = 0; w < 4; ++w) {
        const u32 wheel = k.r32(p + car::kWheelAddresses + 4 * w);
        car::move32(k, wheel + car::kWheelNormal, n, 3);
        k.w32(r, k.r32(wheel + car::kWheelPoint));
        k.w32(r + 4, k.r32(wheel + car::kWheelBottom));
        k.w32(r + 8, k.r32(wheel + car::kWheelPoint + 8));
        k.template call<kPointVelocity>(p, r, vel);
        k.template call<kInPlane>(vel, vel, n);
        const float length = static_cast<float>(k.external_st0(kUnitVector, vel));
        if (length < k.rf(kLeastTravel)) car::move32(k, vel, wheel + car::kWheelRest, 3);
        k.external(kCross, side, n, vel);
        k.external(kNormalise, side);
        k.wf(wheel + car::kWheelGroundSpeed, length);
        car::move32(k, wheel + car::kWheelTravel, vel, 3);
        car::move32(k, wheel + car::kWheelSide, side, 3);
        k.external(kDirectionToBody, d, wheel + car::kWheelTravel);
        const double heading = k.external_st0(kAtan2, 0.0f - k.rf(d), 0.0f - k.rf(d + 8));
        const float units = static_cast<float>((X87(heading) * X87(k.rf(car::kRadiansToAngle))).value);
        k.w16(wheel + car::kWheelHeading, k.template call_pops<kTruncate>(units));
    }
}

// 0x5024C0: the manual gearbox: a pending automatic shift first, then, while
// the game control allows it, one gear up or down on a newly pressed button
// (up wins). A shift down into the over-rev speed on the throttle and off the
// brake still happens and costs rear grip.
template <class S>
void F_5024c0(Ctx<S>& k, kit::Eax work, u32 physical) {
    using namespace car_steps;
    const u32 c = work;
    if (k.r32(c + car::kPendingShift) != 0) k.external(kAutomatic, c);
    if ((k.external(kControlState) & 0xFF) != 0) return;
    const u32 view = k.r32(c + car::kParameters);
    if (k.external(kPressed, kShiftUp) != 0) {
        k.w32(c + car::kPendingShift, 0);
        const u32 gear = k.r32(c + car::kGear);
        if (gear < k.r32(view + car::kTopGear)) {
            k.w32(c + car::kGear, gear + 1);
            k.w8(c + car::kShiftMark, kMarkUp);
        }
        return;
    }
    if (k.external(kPressed, kShiftDown) == 0) return;
    const u32 gear = k.r32(c + car::kGear);
    k.w32(c + car::kPendingShift, 0);
    if (gear <= 1) return;
    k.w32(c + car::kGear, gear - 1);
    k.external(kEngineInGear, kit::Eax{gear - 1}, kit::Ebx{c}, kit::Esi{physical});
    float engine;
    std::memcpy(&engine, k.c.xmm[0], 4);
    if (engine >= k.rf(view + car::kOverRev) && static_cast<i32>(k.r32(c + car::kBrake)) < 128 &&
        static_cast<i32>(k.r32(c + car::kAccelerator)) > 16) {
        if (static_cast<std::int8_t>(k.r8(c + car::kGripCounter)) < 12) {
            k.w32(c + car::kGripTimers, 180);
            k.w32(c + car::kGripTimers + 4, 60);
        }
        k.w32(c + car::kGripTimers + 8, 60);
        k.w8(c + car::kGripCounter, 80);
        k.w8(c + car::kShiftMark, kMarkOverRev);
        return;
    }
    k.w8(c + car::kShiftMark, kMarkDown);
}

// 0x4F6570: the crash kind's key-data pointer (kind: the word's low byte,
// signed; not bounded).
template <class S>
u32 F_4f6570(Ctx<S>& k, u32 kind) {
    return k.r32(car_steps::kCrashKeys + 8 * static_cast<u32>(car_steps::kind_of(kind)));
}

// 0x4F6590: the crash kind's recovery duration in ST(0); EAX keeps the
// table's index arithmetic, 3 x kind.
template <class S>
float F_4f6590(Ctx<S>& k, u32 kind) {
    const u32 three = 3 * static_cast<u32>(car_steps::kind_of(kind));
    k.c.eax = three;
    return k.rf(car_steps::kRecoveries + 4 * three);
}

// 0x5051C0: the vehicle parameter selector, stored as given and returned.
template <class S>
u32 F_5051c0(Ctx<S>& k, u32 value) {
    k.w32(car_steps::kSelector, value);
    return value;
}

}  // namespace vlrx86::body
