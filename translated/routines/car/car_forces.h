// The rigid body's forces and the driving assists on its wheels: one force
// added at a point (in weight units, scaled by the image's gravity), the
// wheels' vertical forces, the air drag, the slope force and the ground
// normal force that call it; the tyre loads rescaled to their reference sum
// and balanced between the diagonals, the road friction evened out from the
// rear slip angles; and a rotation built from two directions.
//
// Forces and assists are plain single precision in the order written; the
// vector and matrix routines they call are answered outside the set.
#pragma once

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace forces {
inline constexpr u32 kGravity = 0x5C3690, kDragFactor = 0x5C3698, kNormalFactor = 0x5E0C90, kSkewAxis = 0x6280C4;
inline constexpr u32 kRuleConstant = 0x628138;
inline constexpr u32 kAddTo = 0x40EF10, kPushLoad = 0x409F90, kPop = 0x40A010, kToBody = 0x40A840;
inline constexpr u32 kDirectionToBody = 0x40A8A0, kCross = 0x40EFF0, kLoad = 0x40A170, kTimes = 0x40A220;
inline constexpr u32 kPoint = 0x40A7D0, kDirection = 0x40A820, kUnitVector = 0x40EEB0, kScale = 0x40F050;
inline constexpr u32 kSubtract = 0x40EFA0, kProject = 0x40F1F0, kIdentity = 0x40A020, kSquare = 0x40F110;
inline constexpr u32 kAtan2 = 0x449330, kRotateAbout = 0x40A550;
inline constexpr u32 kAddForce = 0x517010;
inline constexpr u32 kForceOnly = 1, kForceAndTorque = 3;

// The body position as the force routines hand it on: a copy on the stack.
template <class S>
void body_position(Ctx<S>& k, u32 local, u32 physical) {
    car::move32(k, local, physical + car::kBodyPosition, 3);
}
}  // namespace forces

// 0x517010: the force F (weight units) at the course point Q, times the
// image's gravity: added to the force accumulator with mode bit 0, its torque
// about the body origin (in body coordinates) to the torque accumulator with
// bit 1. Only the mode's low byte counts.
template <class S>
void F_517010(Ctx<S>& k, u32 physical, u32 force, u32 point, u32 mode) {
    using namespace forces;
    kit::Locals v(k.c, 48);
    const u32 s = v.at(0), r = v.at(12), t = v.at(24), n = v.at(36);
    const float g = k.rf(kGravity);
    car::put3(k, s, k.rf(force) * g, k.rf(force + 4) * g, k.rf(force + 8) * g);
    const u32 m = mode & 0xFF;
    if (m & 1) k.external(kAddTo, physical + car::kForce, s);
    if (m & 2) {
        k.external(kPushLoad, physical + car::kBodyMatrix);
        k.external(kToBody, r, point);
        k.external(kDirectionToBody, t, s);
        k.external(kCross, n, r, t);
        k.external(kAddTo, physical + car::kTorque, n);
        k.external(kPop);
    }
}

// 0x49FD50: each wheel's vertical force at its point, both carried into
// course coordinates by the body matrix times the contact matrix, which stays
// the current matrix. While a rebound runs no wheel pulls down.
template <class S>
void F_49fd50(Ctx<S>& k, kit::Ebx physical, u32 work) {
    using namespace forces;
    k.external(kLoad, physical + car::kBodyMatrix);
    k.external(kTimes, physical + car::kContactMatrix);
    for (u32 w = 0; w < 4; ++w) {
        const u32 wheel = k.r32(physical + car::kWheelAddresses + 4 * w);
        kit::Locals v(k.c, 24);
        const u32 a = v.at(0), f = v.at(12);
        k.external(kPoint, a, wheel + car::kWheelPoint);
        float y = k.rf(wheel + car::kWheelVertical);
        if (k.r8(work + car::kReboundTimer) != 0 && y < 0.0f) y = 0.0f;
        car::put3(k, f, 0.0f, y, 0.0f);
        k.external(kDirection, f, f);
        k.template call<kAddForce>(static_cast<u32>(physical), f, a, kForceAndTorque);
    }
}

// 0x49FE00: the air drag, against the velocity with the square of the speed
// and the car's two drag factors, less its drag reduction; the unit constant
// goes to +548 whatever the drag.
template <class S>
void F_49fe00(Ctx<S>& k, kit::Esi work, kit::Edi physical) {
    using namespace forces;
    k.w32(work + car::kDragUnit, k.r32(car::kUnit));
    kit::Locals v(k.c, 24);
    const u32 d = v.at(0), q = v.at(12);
    car::move32(k, d, physical + car::kLinear, 3);
    const float s = static_cast<float>(k.external_st0(kUnitVector, d));
    const u32 parameters = k.r32(work + car::kParameters);
    float drag = s * s;
    drag = drag * k.rf(parameters + car::kDragB);
    drag = drag * k.rf(parameters + car::kDragA);
    drag = drag * k.rf(kDragFactor);
    drag = drag * (k.rf(car::kUnit) - k.rf(work + car::kDragCut));
    if (!(drag > 0.0f)) return;
    k.external(kScale, d, d, 0.0f - drag);
    body_position(k, q, physical);
    k.template call<kAddForce>(static_cast<u32>(physical), d, q, kForceOnly);
}

// 0x518010: the part of the weight off the ground normal, projected on the
// direction of travel.
template <class S>
void F_518010(Ctx<S>& k, u32 physical) {
    using namespace forces;
    kit::Locals v(k.c, 36);
    const u32 u = v.at(0), f = v.at(12), q = v.at(24);
    car::put3(k, u, 0.0f, k.rf(car::kUnit), 0.0f);
    k.external(kSubtract, f, physical + car::kGroundNormal, u);
    k.external(kScale, f, f, 0.0f - k.rf(physical + car::kMass));
    k.external(kProject, f, f, physical + car::kLinear);
    body_position(k, q, physical);
    k.template call<kAddForce>(physical, f, q, kForceAndTorque);
}

// 0x5180B0: a force along the ground normal in proportion to the mass.
template <class S>
void F_5180b0(Ctx<S>& k, u32 physical) {
    using namespace forces;
    kit::Locals v(k.c, 24);
    const u32 f = v.at(0), q = v.at(12);
    const float factor = k.rf(physical + car::kMass) * k.rf(kNormalFactor);
    k.external(kScale, f, physical + car::kGroundNormal, factor);
    body_position(k, q, physical);
    k.template call<kAddForce>(physical, f, q, kForceOnly);
}

// 0x518110: a constant of the image, in ST(0).
template <class S>
float F_518110(Ctx<S>& k) {
    return k.rf(forces::kRuleConstant);
}

// 0x518120: the tyre loads moved toward the sum of the reference loads, each
// wheel by its share of the reference sum; no load below zero.
template <class S>
void F_518120(Ctx<S>& k, u32 physical) {
    u32 w[4];
    for (u32 i = 0; i < 4; ++i) w[i] = k.r32(physical + car::kWheelAddresses + 4 * i);
    const auto load = [&](u32 i) { return k.rf(w[i] + car::kWheelLoad); };
    const auto reference = [&](u32 i) { return k.rf(w[i] + car::kWheelReference); };
    const float loads = load(3) + (load(2) + (load(1) + load(0)));
    const float references = reference(3) + (reference(2) + (reference(1) + reference(0)));
    const float r = k.rf(car::kUnit) / references;
    const float d = loads - references;
    for (u32 i = 0; i < 4; ++i) {
        const float l = load(i) - (reference(i) * r) * d;
        k.wf(w[i] + car::kWheelLoad, l);
        if (l < 0.0f) k.wf(w[i] + car::kWheelLoad, 0.0f);
    }
}

// 0x518240: the loads of the two diagonals (0 with 3, 1 with 2) evened out,
// each wheel by its reference load over the press-down value; then no load
// below zero, through the wheel addresses.
template <class S>
void F_518240(Ctx<S>& k, u32 work, u32 physical) {
    const auto at = [&](u32 i) { return physical + car::kWheelRecords + car::kWheelSize * i; };
    const auto load = [&](u32 i) { return k.rf(at(i) + car::kWheelLoad); };
    const auto share = [&](u32 i) {
        return k.rf(at(i) + car::kWheelReference) / k.rf(k.r32(work + car::kParameters) + car::kPressDown);
    };
    const float d = (load(0) + load(3)) - (load(1) + load(2));
    k.wf(at(0) + car::kWheelLoad, load(0) - share(0) * d);
    k.wf(at(1) + car::kWheelLoad, share(1) * d + load(1));
    k.wf(at(2) + car::kWheelLoad, share(2) * d + load(2));
    k.wf(at(3) + car::kWheelLoad, load(3) - share(3) * d);
    for (u32 i = 0; i < 4; ++i) {
        const u32 w = k.r32(physical + car::kWheelAddresses + 4 * i);
        if (k.rf(w + car::kWheelLoad) < 0.0f) k.wf(w + car::kWheelLoad, 0.0f);
    }
}

// 0x518420: a front wheel's friction lowered to the other's by the sign of a
// rear slip angle, each rear wheel's raised to a front wheel's; the words are
// moved, not recomputed.
template <class S>
void F_518420(Ctx<S>& k, u32 physical) {
    const auto mu = [&](u32 i) { return physical + car::kWheelRecords + car::kWheelSize * i + car::kWheelFriction; };
    const auto slip = [&](u32 i) {
        return static_cast<std::int16_t>(k.r16(physical + car::kWheelRecords + car::kWheelSize * i + car::kWheelSlip));
    };
    if (slip(2) < 0 && k.rf(mu(1)) > k.rf(mu(0))) k.w32(mu(1), k.r32(mu(0)));
    if (slip(3) > 0 && k.rf(mu(0)) > k.rf(mu(1))) k.w32(mu(0), k.r32(mu(1)));
    if (k.rf(mu(2)) < k.rf(mu(0))) k.w32(mu(2), k.r32(mu(0)));
    if (k.rf(mu(1)) > k.rf(mu(3))) k.w32(mu(3), k.r32(mu(1)));
}

// 0x4A0F90: the current matrix made the rotation that turns (0, 0, k) toward
// U and then, in that frame, the y axis toward F; parallel directions leave
// the identity. The caller's matrix is overwritten, not pushed.
template <class S>
void F_4a0f90(Ctx<S>& k, kit::Edi first, kit::Esi second) {
    using namespace forces;
    k.external(kIdentity);
    kit::Locals v(k.c, 84);
    const u32 u = v.at(0), f = v.at(12), c = v.at(24), z = v.at(36), a = v.at(48), y = v.at(60), b = v.at(72);
    car::move32(k, u, first, 3);
    car::move32(k, f, second, 3);
    k.external(kCross, c, u, f);
    if (k.external_st0(kSquare, c) == static_cast<double>(k.rf(car::kTiny))) return;
    car::put3(k, z, 0.0f, 0.0f, k.rf(kSkewAxis));
    k.external(kCross, a, z, u);
    const float l = static_cast<float>(k.external_st0(kUnitVector, a));
    if (l == k.rf(car::kTiny)) car::put3(k, a, 0.0f, k.rf(car::kUnit), 0.0f);
    const float first_angle = static_cast<float>(k.external_st0(kAtan2, l, -k.rf(u + 8)));
    k.external(kRotateAbout, a, first_angle);
    k.external(kDirectionToBody, f, f);
    car::put3(k, y, 0.0f, k.rf(car::kUnit), 0.0f);
    k.external(kCross, b, y, f);
    const float r = static_cast<float>(k.external_st0(kUnitVector, b));
    if (r == k.rf(car::kTiny)) car::put3(k, b, 0.0f, k.rf(car::kUnit), 0.0f);
    const float second_angle = static_cast<float>(k.external_st0(kAtan2, r, k.rf(f + 4)));
    k.external(kRotateAbout, b, second_angle);
}

}  // namespace vlrx86::body
