// The race camera's record turned into the frame's view and projection: the
// save of the blend source, the view angles from the eye and look-at
// points, the fields of view from the screen's shape, the projection with
// the inverse view, and the view matrix smoothed against the previous frame
// (a jump of either point cancels the smoothing).
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

namespace race_view {
using X87 = velora::driving::X87;
inline constexpr u32 kCamera = 0x79F574;
inline constexpr u32 kWidth = 0x740C8C, kHeight = 0x740C90;
inline constexpr u32 kJump = 0x628244, kOne = 0x62806C, kHalf = 0x628064, kThreeQuarters = 0x6282A0;
inline constexpr u32 kHalfWidth = 0x6281C8, kHalfHeight = 0x6281CC;
inline constexpr u32 kPush = 0x409EF0, kPushUnit = 0x409F30, kPushLoad = 0x409F90, kPop = 0x40A010,
                     kGet = 0x40A0D0, kInvert = 0x40A240, kTranslateBack = 0x40A310, kRotateX = 0x40A3E0,
                     kRotateY = 0x40A410, kRotateZ = 0x40A440, kSlot = 0x409DF0, kDeviceSlot = 0x409E00,
                     kPerspective = 0x40A980;
inline constexpr u32 kDistance = 0x40F140, kWeighted = 0x40F180, kAngles = 0x40F480, kAtan2 = 0x449330,
                     kBlendWeight = 0x4493E0;
inline constexpr u32 kFieldOfView = 0x483C10, kView = 0x482F20;

// Record offsets.
inline constexpr u32 kVerticalFov = 160, kHorizontalFov = 164, kBaseFov = 172, kScaleX = 176, kScaleY = 180;
inline constexpr u32 kAspect = 184, kNear = 188, kFar = 192, kShiftX = 196, kShiftY = 200;
inline constexpr u32 kCarPosition = 212, kEye = 248, kLook = 260, kPitch = 296, kYaw = 300, kRoll = 304;
inline constexpr u32 kViewMatrix = 320, kPreviousView = 384, kInverseView = 448;
inline constexpr u32 kBlendFrames = 828, kMode = 842, kPreviousMode = 843, kRepeatSaves = 872;
inline constexpr u32 kPreviousAngles = 900, kPreviousEye = 912, kPreviousLook = 924, kPreviousCar = 936;

template <class S>
void copy3(Ctx<S>& k, u32 to, u32 from) {
    for (u32 i = 0; i < 12; i += 4) k.w32(to + i, k.r32(from + i));
}
// The x87 tangent of a value (the 1.0 it pushes dropped), unrounded.
template <class S>
double tangent(Ctx<S>& k, double v) {
    k.fld(v);
    k.fptan();
    if (k.c.fpu_c2 == 0) (void)k.fpop();
    return k.fpop();
}
// The x87 partial arc tangent of v over 1.0, unrounded.
template <class S>
double arc_tangent(Ctx<S>& k, double v) {
    k.fld(v);
    k.fld(1.0);
    k.fpatan();
    return k.fpop();
}
}  // namespace race_view

// 0x4833E0: the current words saved as the blend's source and the blend's
// frames set (CX); a save while a blend still runs counts at +872, any other
// clears the count.
template <class S>
void F_4833e0(Ctx<S>& k, kit::Eax camera, kit::Ecx frames) {
    using namespace race_view;
    const u32 c = camera;
    k.w8(c + kPreviousMode, k.r8(c + kMode));
    for (u32 i = 0; i < 24; i += 4) k.w32(c + 272 + i, k.r32(c + 224 + i));
    k.w32(c + 308, k.r32(c + kRoll));
    k.w32(c + 848, k.r32(c + 844));
    k.w32(c + 168, k.r32(c + kHorizontalFov));
    k.w32(c + 204, k.r32(c + kShiftX));
    k.w32(c + 208, k.r32(c + kShiftY));
    k.w32(c + 860, k.r32(c + 856));
    const auto old = static_cast<std::int16_t>(k.r16(c + kBlendFrames));
    k.w16(c + kBlendFrames, frames & 0xFFFF);
    k.w16(c + kRepeatSaves, old > 0 ? static_cast<u32>(k.r16(c + kRepeatSaves) + 1) : 0u);
}

// 0x484DF0: pitch from the rise over the horizontal distance, yaw from the
// eye's offset from the look-at point; the roll stays.
template <class S>
void F_484df0(Ctx<S>& k, u32 c) {
    using namespace race_view;
    kit::Locals points(k.c, 24);
    const u32 a = points.at(0), b = points.at(12);
    k.wf(a, k.rf(c + kEye)), k.wf(a + 4, 0.0f), k.wf(a + 8, k.rf(c + kEye + 8));
    k.wf(b, k.rf(c + kLook)), k.wf(b + 4, 0.0f), k.wf(b + 8, k.rf(c + kLook + 8));
    const float h = static_cast<float>(k.template call_st0<kDistance>(a, b));
    const float rise = k.rf(c + kLook + 4) - k.rf(c + kEye + 4);
    k.wf(c + kPitch, static_cast<float>(k.template call_st0<kAtan2>(rise, h)));
    const float dx = k.rf(c + kEye) - k.rf(c + kLook), dz = k.rf(c + kEye + 8) - k.rf(c + kLook + 8);
    k.wf(c + kYaw, static_cast<float>(k.template call_st0<kAtan2>(dx, dz)));
}

// 0x483C10: the horizontal and vertical fields of view of the base field of
// view on this screen's shape.
template <class S>
void F_483c10(Ctx<S>& k, u32 c) {
    using namespace race_view;
    const float w = k.rf(kWidth), h = k.rf(kHeight);
    const double t = tangent(k, (X87(k.rf(c + kBaseFov)) * X87(k.rf(kHalf))).value);
    const X87 m = (X87(w) / X87(h) * X87(t)) * X87(k.rf(kThreeQuarters));
    k.wf(c + kHorizontalFov, (X87(arc_tangent(k, m.value)) * X87(2.0)).stored());
    const X87 v = X87(h) / X87(w) * m;
    k.wf(c + kVerticalFov, (X87(arc_tangent(k, v.value)) * X87(2.0)).stored());
}

// 0x484BD0: the projection of the record's fields of view and planes into
// renderer slot 1 and the device, the view (0x482F20, of the record at
// 0x79F574), the inverse view kept at +448, and the projection scales.
template <class S>
void F_484bd0(Ctx<S>& k, u32 c) {
    using namespace race_view;
    k.template call<kPush>();
    k.template call<kFieldOfView>(c);
    k.template call<kPerspective>(k.r32(c + kVerticalFov), k.r32(c + kAspect), k.r32(c + kNear), k.r32(c + kFar),
                                  k.r32(c + kShiftX), k.r32(c + kShiftY));
    k.template call<kSlot>(1u);
    k.template call<kDeviceSlot>(1u);
    k.template call<kPop>();
    k.template call<kView>();
    k.template call<kPushLoad>(c + kViewMatrix);
    k.template call<kInvert>();
    k.template call<kGet>(c + kInverseView);
    k.template call<kPop>();
    const auto scale = [&](u32 half, u32 fov) {
        const double t = tangent(k, (X87(k.rf(c + fov)) * X87(k.rf(kHalf))).value);
        return (X87(k.rf(half)) / X87(t)).stored();
    };
    k.wf(c + kScaleY, scale(kHalfHeight, kVerticalFov));
    k.wf(c + kScaleX, scale(kHalfWidth, kHorizontalFov));
}

// 0x482F20: the view matrix of the record at 0x79F574, its angles and eye
// moved from the previous frame's by the frame's blend weight (a jump of
// more than 10 units of the eye or the look-at point starts afresh); the
// previous view kept at +384, the new one at +320 and handed to renderer
// slot 0 and the device, and this frame made the previous one.
template <class S>
void F_482f20(Ctx<S>& k) {
    using namespace race_view;
    const u32 c = k.r32(kCamera);
    const float x = static_cast<float>(k.template call_st0<kBlendWeight>());
    const double jump = k.rf(kJump);
    if (k.template call_st0<kDistance>(c + kEye, c + kPreviousEye) > jump ||
        k.template call_st0<kDistance>(c + kLook, c + kPreviousLook) > jump) {
        copy3(k, c + kPreviousAngles, c + kPitch);
        copy3(k, c + kPreviousCar, c + kCarPosition);
        copy3(k, c + kPreviousEye, c + kEye);
        copy3(k, c + kPreviousLook, c + kLook);
    }
    kit::Locals frame(k.c, 24);
    const u32 a = frame.at(0), p = frame.at(12);
    k.template call<kAngles>(a, c + kPreviousAngles, c + kPitch, x);
    k.template call<kWeighted>(p, c + kEye, x, c + kPreviousEye, (X87(k.rf(kOne)) - X87(x)).stored());
    k.template call<kPushUnit>();
    k.template call<kRotateZ>(-k.rf(a + 8));
    k.template call<kRotateX>(-k.rf(a));
    k.template call<kRotateY>(-k.rf(a + 4));
    k.template call<kTranslateBack>(p);
    for (u32 i = 0; i < 64; i += 4) k.w32(c + kPreviousView + i, k.r32(c + kViewMatrix + i));
    k.template call<kGet>(c + kViewMatrix);
    k.template call<kSlot>(0u);
    k.template call<kDeviceSlot>(0u);
    k.template call<kPop>();
    copy3(k, c + kPreviousAngles, c + kPitch);
    copy3(k, c + kPreviousEye, c + kEye);
    copy3(k, c + kPreviousLook, c + kLook);
}

}  // namespace vlrx86::body
