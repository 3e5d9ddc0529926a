// The picture race event's extra view (kind 24): the picture the running
// step has just taken, rendered into the object's render target from an eye
// inside the player's car towards the current target, shifted sideways by
// the player's aim error; camera, viewport and render target put back
// afterwards. Also the write-back of two saved scene lights.
#pragma once

#include "bridge/x87.h"
#include "translated/routines/events/event_kinds.h"
#include "translated/routines/render/render_device_state.h"

namespace vlrx86::body {

namespace picture {
// The object.
inline constexpr u32 kTarget = 0x10, kState = 0x1C, kCapture = 0x20, kLightRestore = 0x30, kSavedLights = 0x34,
                     kWidth = 0x54, kHeight = 0x58, kAim = 0x64, kSurface = 0x80;
inline constexpr u32 kRendered = 2, kRestored = 2, kLightRecordBytes = 16, kLightFields = 0x28;
// The player car's work: its three axes and its position.
inline constexpr u32 kPlayerWork = 0x799D18, kAxes = 0xB0, kAxisStride = 16, kPlace = 0xE0;
// The race camera's work.
inline constexpr u32 kCamera = 0x79F574, kFov = 0xA0, kHalfA = 0xA4, kHalfB = 0xAC, kEye = 0xF8, kLook = 0x104,
                     kMatrix = 0x140, kMatrixBytes = 64;
// The viewport: X, Y, width, height, MinZ, MaxZ.
inline constexpr u32 kViewportBytes = 24, kViewportWidth = 8, kViewportHeight = 12;
// Image words.
inline constexpr u32 kOne = 0x62806C, kShiftPerAim = 0x5E5894, kShiftLow = 0x6280C4, kShiftLength = 0x628138,
                     kFovFactor = 0x628064, kLightIds = 0x5E5850;
inline constexpr float kEyeReach[3] = {-0.353f, 0.99f, -0.345f};
// Callees outside the set.
inline constexpr u32 kScale = 0x40F050, kAdd = 0x40EF10, kSub = 0x40EFA0, kCross = 0x40EFF0, kLength = 0x40F0E0,
                     kSumInto = 0x40EF40, kUnit = 0x40EEB0, kPush = 0x409F90, kTransform = 0x40A7D0, kPop = 0x40A010,
                     kRouteMatrix = 0x44BEA0, kTangent = 0x449320, kArcTangent = 0x449350, kCameraAngles = 0x484DF0,
                     kCameraFov = 0x483C10, kCameraView = 0x484C90, kLight = 0x4082B0;
}  // namespace picture

// 0x507DE0: the extra view.
template <class S>
void F_507de0(Ctx<S>& k, u32 self) {
    using namespace picture;
    using velora::driving::X87;
    EventScene s;
    if (!event_gate(k, self, s)) return;
    if (k.r32(self + kCapture) != 0) {
        Locals v(k.c, 4 + 2 * kViewportBytes + 8 + 24 + kMatrixBytes + 5 * 12);
        const u32 held = v.at(0), viewport = v.at(4), picture_viewport = v.at(4 + kViewportBytes);
        const u32 halves = v.at(4 + 2 * kViewportBytes), points = halves + 8, matrix = points + 24;
        const u32 tmp = matrix + kMatrixBytes, up = tmp + 12, dir = up + 12, right = dir + 12, d = right + 12;
        // Rendering into the object's target, at the picture's size.
        const u32 device = k.r32(render::kDevice);
        render::com(k, device, render::kGetRenderTarget, 0u, held);
        render::com(k, device, render::kSetRenderTarget, 0u, k.r32(self + kSurface));
        render::com(k, device, render::kGetViewport, viewport);
        k.copy(picture_viewport, viewport, kViewportBytes);
        k.w32(picture_viewport + kViewportWidth, k.r32(self + kWidth));
        k.w32(picture_viewport + kViewportHeight, k.r32(self + kHeight));
        render::com(k, device, render::kSetViewport, picture_viewport);
        // The camera kept.
        const u32 c = k.r32(kCamera);
        k.w32(halves, k.r32(c + kHalfA));
        k.w32(halves + 4, k.r32(c + kHalfB));
        k.copy(points, c + kEye, 12);
        k.copy(points + 12, c + kLook, 12);
        k.copy(matrix, c + kMatrix, kMatrixBytes);
        // The eye inside the player's car.
        const u32 car = k.r32(kPlayerWork);
        k.external(kScale, tmp, car + kAxes, kEyeReach[0]);
        k.external(kSumInto, c + kEye, car + kPlace, tmp);
        for (u32 axis = 1; axis < 3; ++axis) {
            k.external(kScale, tmp, car + kAxes + kAxisStride * axis, kEyeReach[axis]);
            k.external(kAdd, c + kEye, tmp);
        }
        // The look-at point: the target on the road.
        k.template method<0x507240>(self, c + kLook);
        k.external(kPush, k.external(kRouteMatrix));
        k.external(kTransform, c + kLook, c + kLook);
        k.external(kPop);
        // Shifted sideways by the aim error, the shift limited.
        k.wf(up, 0.0f);
        k.w32(up + 4, k.r32(kOne));
        k.wf(up + 8, 0.0f);
        k.external(kSub, dir, c + kLook, c + kEye);
        k.external_st0(kUnit, dir);
        k.external(kCross, right, up, dir);
        k.external_st0(kUnit, right);
        float shift = (X87(k.rf(self + kAim)) * X87(k.rf(kShiftPerAim))).stored();
        if (shift > k.rf(kOne)) shift = k.rf(kOne);
        if (shift < k.rf(kShiftLow)) shift = k.rf(kShiftLow);
        shift = (X87(shift) * X87(k.rf(kShiftLength))).stored();
        k.external(kScale, tmp, right, shift);
        k.external(kAdd, c + kLook, tmp);
        // The field of view from the distance to the look-at point.
        k.external(kSub, d, c + kLook, c + kEye);
        const float l1 = static_cast<float>(k.external_st0(kLength, d));
        const float l2 = static_cast<float>(k.external_st0(kLength, d));
        const X87 half = X87(velora::driving::x87_atan2(X87(l1) * X87(k.rf(kFovFactor)), X87(l2)));
        k.wf(c + kHalfA, half.stored());
        k.wf(c + kHalfB, half.stored());
        const float t = static_cast<float>(k.external_st0(kTangent, (X87(half.stored()) * X87(k.rf(kFovFactor))).stored()));
        const float a = static_cast<float>(k.external_st0(kArcTangent, t));
        k.wf(c + kFov, (X87(2.0f) * X87(a)).stored());
        // The whole frame, into the target.
        k.external(kCameraAngles, c);
        k.external(kCameraView, c, 1u, 0u);
        k.template call<0x449220>();
        // The camera put back.
        k.copy(c + kEye, points, 12);
        k.copy(c + kLook, points + 12, 12);
        k.w32(c + kHalfB, k.r32(halves + 4));
        k.w32(c + kHalfA, k.r32(halves));
        k.copy(c + kMatrix, matrix, kMatrixBytes);
        k.external(kCameraFov, c);
        k.external(kCameraAngles, c);
        k.external(kCameraView, c, 0u, 1u);
        // The frame's own target and viewport back.
        render::com(k, device, render::kSetViewport, viewport);
        const u32 target = k.r32(held);
        render::com(k, device, render::kSetRenderTarget, 0u, target);
        render::com(k, target, render::kRelease);
        k.w32(self + kTarget, 0xFFFFFFFF);
        k.w32(self + kState, kRendered);
        k.w32(self + kCapture, 0);
    }
    if (k.r32(self + kLightRestore) == 1) {
        for (u32 i = 0; i < 2; ++i) {
            const u32 light = k.external(kLight, k.r32(kLightIds + 4 * i), 0u, 0u);
            k.copy(light + kLightFields, self + kSavedLights + kLightRecordBytes * i, kLightRecordBytes);
        }
        k.w32(self + kLightRestore, kRestored);
    }
}

}  // namespace vlrx86::body
