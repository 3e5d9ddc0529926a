// The race camera's translated routines: the one-instruction accessors of
// the camera work and the camera override record, the free camera with the
// input record and off-centre perspective it takes, the projection and
// view of an extra view, and the demo camera.
#pragma once

#include <bit>
#include <cmath>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace race_cameras {
using X87 = velora::driving::X87;
inline constexpr u32 kCameraWord = 0x79F574;
// Camera work fields.
inline constexpr u32 kFreePosition = 0x000, kFreePositionPrev = 0x00C, kFreePitch = 0x018, kFreeYaw = 0x01C;
inline constexpr u32 kFreeAnglesPrev = 0x024, kFreeView = 0x040;
inline constexpr u32 kFovVertical = 0x0A0, kFovHorizontal = 0x0A4, kFovBase = 0x0AC, kScaleX = 0x0B0, kScaleY = 0x0B4;
inline constexpr u32 kAspect = 0x0B8, kNear = 0x0BC, kFar = 0x0C0, kCentreX = 0x0C4, kCentreY = 0x0C8;
inline constexpr u32 kTarget = 0x0D4, kEye = 0x0F8, kLookAt = 0x104, kViewAngles = 0x128;
inline constexpr u32 kView = 0x140, kViewPrev = 0x180, kViewInverse = 0x1C0, kCarFrame = 0x200, kCarFrame2 = 0x240;
inline constexpr u32 kViewTimer = 0x340, kViewNumber = 0x34A;
inline constexpr u32 kOverride = 0x82E7C0, kOverrideValue = 0x82E7C8, kOverrideAngle = 0x82E7CC;
// The input record and the free camera's constants.
inline constexpr u32 kInputRecord = 0x8999C0;
inline constexpr u32 kInputBits = 0x04, kTurnAxis = 0xB0, kPitchAxis = 0xB2, kStrafeAxis = 0xBE, kMoveAxis = 0xC0;
inline constexpr u32 kToEye = 0x200, kBoost = 0x800, kLower = 0x1000, kRaise = 0x2000;
inline constexpr u32 kAxisScale = 0x62827C, kDeadHigh = 0x5B0058, kDeadLow = 0x628120, kTurnRate = 0x6281C0;
inline constexpr u32 kMoveStep = 0x6280E4, kStrafeStep = 0x5B0068, kHalf = 0x628064;
inline constexpr u32 kFiveBits = 0x40A00000;  // 5.0, an immediate of the code
// Projection constants.
inline constexpr u32 kHalfWidth = 0x6281C8, kHalfHeight = 0x6281CC;
// Demo camera constants, the presets and the car.
inline constexpr u32 kAngleUnit = 0x628254, kDegrees = 0x6281C4, kZero = 0x619A34, kNearDefault = 0x62813C;
inline constexpr u32 kOne = 0x62806C, kRandUnit = 0x628154;
inline constexpr u32 kPresets = 0x818FE8, kPresetSize = 52, kPreset2 = 0x819050, kPresetHeight = 0x2C;
inline constexpr u32 kPlayerCarWord = 0x799D18;
inline constexpr u32 kCarPosition = 0x14, kCarPitch = 0x2C, kCarYaw = 0x2E, kCarLane = 0x5C, kCarMatrix = 0xB0;
inline constexpr u32 kCarShownPitch = 0x1FC, kCarShownYaw = 0x1FE, kCarShownRoll = 0x200;
inline constexpr u32 kPresetView = 2, kEyeLookSteps = 30;
// Scene camera record.
inline constexpr u32 kSceneKind = 0x04, kAreaPoint = 0x08, kCarPoint = 0x14, kShake = 0x20, kFovFar = 0x24;
inline constexpr u32 kFovNear = 0x28, kZoomDistance = 0x2C, kPresetPlusOne = 0x30, kEyeFactor = 0x34;
inline constexpr u32 kNearPlane = 0x40;
inline constexpr u32 kFixedPoint = 0, kPresetCamera = 1;
// Callees.
inline constexpr u32 kInput = 0x407930, kOffCentre = 0x40A920, kOffCentreThunk = 0x43937C;
inline constexpr u32 kPush = 0x409EF0, kPushIdentity = 0x409F30, kPushLoad = 0x409F90, kPop = 0x40A010;
inline constexpr u32 kIdentity = 0x40A020, kStore = 0x40A0D0, kInvert = 0x40A240, kTranslate = 0x40A2D0;
inline constexpr u32 kTranslateBack = 0x40A310, kTurnX = 0x40A3E0, kTurnY = 0x40A410, kTurnZ = 0x40A440;
inline constexpr u32 kPoint = 0x40A7D0, kRendererSlot = 0x409DF0, kDeviceSlot = 0x409E00, kPerspective = 0x40A980;
inline constexpr u32 kAdd = 0x40EF10, kSubtract = 0x40EF70, kScale = 0x40F050;
inline constexpr u32 kFieldOfView = 0x483C10, kSceneCamera = 0x4B6F40, kAreaMatrix0 = 0x44BEA0, kAreaMatrix1 = 0x44BEC0;
inline constexpr u32 kCarMatrices = 0x484810, kViewTimers = 0x4832F0, kViewSwitch = 0x484A40;
inline constexpr u32 kEyeLook = 0x485590, kViewAnglesOf = 0x484DF0, kProject = 0x484BD0;
inline constexpr u32 kSquareRoot = 0x449380, kIntToFloat = 0x4493A0, kRand = 0x580F40;
inline constexpr u32 kSlotView = 0, kSlotProjection = 1;

inline float neg(float v) { return std::bit_cast<float>(std::bit_cast<u32>(v) ^ 0x80000000u); }
inline float single(double v) { return static_cast<float>(X87(v).value); }

// EBP pushed and made the frame, esp rounded down to 16 and `bytes` of
// locals below, as the camera routines align their frames. The old EBP is
// kept on the host too, so unwinding after a fault reads no guest memory.
struct AlignedFrame {
    Cpu& c;
    u32 frame;
    u32 saved_ebp;
    u32 at;
    AlignedFrame(Cpu& cpu, u32 bytes) : c(cpu), saved_ebp(cpu.ebp) {
        push32(c, c.ebp);
        frame = c.esp;
        c.ebp = frame;
        c.esp = (frame & ~15u) - ((bytes + 15) & ~15u);
        at = c.esp;
    }
    ~AlignedFrame() {
        c.esp = frame + 4;
        c.ebp = saved_ebp;
    }
    AlignedFrame(const AlignedFrame&) = delete;
    AlignedFrame& operator=(const AlignedFrame&) = delete;
};

template <class S>
void copy_words(Ctx<S>& k, u32 to, u32 from, u32 n) {
    for (u32 i = 0; i < n; ++i) k.w32(to + 4 * i, k.r32(from + 4 * i));
}

// The view's inverse refreshed from the stored view.
template <class S>
void refresh_inverse(Ctx<S>& k, u32 camera) {
    k.template call<kPushLoad>(camera + kView);
    k.template call<kInvert>();
    k.template call<kStore>(camera + kViewInverse);
    k.template call<kPop>();
}

// An angle word in radians: the integer through 0x4493A0, times the unit.
template <class S>
float radians(Ctx<S>& k, u32 at) {
    const u32 units = static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(at))));
    const double loaded = k.template call_st0<kIntToFloat>(kit::Ecx{units});
    return (X87(loaded) * X87(k.rf(kAngleUnit))).stored();
}
}  // namespace race_cameras

// 0x483EB0: AL the current view number, over the upper bytes of the camera
// work's address.
template <class S>
u32 F_483eb0(Ctx<S>& k) {
    using namespace race_cameras;
    const u32 camera = k.r32(kCameraWord);
    return (camera & 0xFFFFFF00u) | k.r8(camera + kViewNumber);
}

// 0x483EC0: the camera's view matrix.
template <class S>
u32 F_483ec0(Ctx<S>& k) {
    return k.r32(race_cameras::kCameraWord) + race_cameras::kView;
}

// 0x487300: the override value.
template <class S>
u32 F_487300(Ctx<S>& k) {
    return k.r32(race_cameras::kOverrideValue);
}

// 0x487480: the override word.
template <class S>
u32 F_487480(Ctx<S>& k) {
    return k.r32(race_cameras::kOverride);
}

// 0x487490: AX the override angle word; the upper half of EAX stays.
template <class S>
u32 F_487490(Ctx<S>& k) {
    return (k.c.eax & 0xFFFF0000u) | k.r16(race_cameras::kOverrideAngle);
}

// 0x407930: the game's input record.
template <class S>
u32 F_407930(Ctx<S>&) {
    return race_cameras::kInputRecord;
}

// 0x40A920: the current matrix becomes the off-centre perspective with the
// given bounds.
template <class S>
u32 F_40a920(Ctx<S>& k, float left, float right, float bottom, float top, float zn, float zf) {
    using namespace race_cameras;
    const u32 m = k.r32(0x89B564);
    return k.external_pops(kOffCentreThunk, m, left, right, bottom, top, zn, zf);
}

// 0x4844B0: one step of the free camera: turns and moves from the input
// axes (outside the dead zone) along the previous call's view, rises or
// lowers by the input bits or jumps back to the eye, then builds its view,
// the projection, and the camera work's view, eye, target and inverse.
template <class S>
void F_4844b0(Ctx<S>& k, kit::Eax camera_in) {
    using namespace race_cameras;
    const u32 c = camera_in.value;
    AlignedFrame frame(k.c, 48);
    const u32 vm = frame.at, vs = frame.at + 16, vr = frame.at + 32;
    const u32 input = k.template call<kInput>();
    copy_words(k, c + kFreePositionPrev, c + kFreePosition, 3);
    copy_words(k, c + kFreeAnglesPrev, c + kFreePitch, 3);
    const X87 a = k.rf(kAxisScale);
    const auto axis = [&](u32 at) { return (X87(static_cast<std::int16_t>(k.r16(input + at))) * a).stored(); };
    const float turn = axis(kTurnAxis), pitch = axis(kPitchAxis), strafe = axis(kStrafeAxis);
    const i32 back = -static_cast<i32>(static_cast<std::int16_t>(k.r16(input + kMoveAxis)));
    const float move = (X87(back) * a).stored();
    const float high = k.rf(kDeadHigh), low = k.rf(kDeadLow), rate = k.rf(kTurnRate);
    const auto active = [&](float v) { return v > high || v < low; };
    if (active(turn)) k.wf(c + kFreeYaw, (X87(k.rf(c + kFreeYaw)) - X87(turn) * X87(rate)).stored());
    if (active(pitch)) k.wf(c + kFreePitch, (X87(pitch) * X87(rate) + X87(k.rf(c + kFreePitch))).stored());
    const X87 step = k.rf(kMoveStep);
    const X87 sm = X87(std::fabs(move)) * step, ss = X87(std::fabs(strafe)) * X87(k.rf(kStrafeStep));
    const u32 m = c + kFreeView;
    for (u32 r = 0; r < 3; ++r) {
        k.wf(vm + 4 * r, (sm * X87(k.rf(m + 16 * r + 8))).stored());
        k.wf(vs + 4 * r, (ss * X87(k.rf(m + 16 * r + 0))).stored());
        k.wf(vr + 4 * r, (step * X87(k.rf(m + 16 * r + 4))).stored());
    }
    if (strafe > high)
        k.template call<kAdd>(c + kFreePosition, vs);
    else if (strafe < low)
        k.template call<kSubtract>(c + kFreePosition, vs);
    const u32 bits = k.r32(input + kInputBits);
    if ((bits & kBoost) != 0) k.template call<kScale>(vm, vm, kFiveBits);
    if (move > high)
        k.template call<kAdd>(c + kFreePosition, vm);
    else if (move < low)
        k.template call<kSubtract>(c + kFreePosition, vm);
    if ((bits & kRaise) != 0)
        k.template call<kAdd>(c + kFreePosition, vr);
    else if ((bits & kLower) != 0)
        k.template call<kSubtract>(c + kFreePosition, vr);
    if ((bits & kToEye) != 0) copy_words(k, c + kFreePosition, c + kEye, 3);
    k.template call<kPushIdentity>();
    k.template call<kTurnX>(neg(k.rf(c + kFreePitch)));
    k.template call<kTurnY>(neg(k.rf(c + kFreeYaw)));
    k.template call<kTranslateBack>(c + kFreePosition);
    k.template call<kStore>(c + kFreeView);
    k.template call<kRendererSlot>(kSlotView);
    k.template call<kDeviceSlot>(kSlotView);
    const float half_fov = (X87(k.rf(c + kFovVertical)) * X87(k.rf(kHalf))).stored();
    const float t = single(velora::driving::x87_tan(X87(half_fov)));
    const float near = k.rf(c + kNear);
    const float top = (X87(t) * X87(near)).stored();
    const float right = (X87(k.rf(c + kAspect)) * X87(top)).stored();
    k.template call<kOffCentre>(neg(right), right, neg(top), top, near, k.rf(c + kFar));
    k.template call<kPop>();
    copy_words(k, c + kTarget, c + kFreePosition, 3);
    copy_words(k, c + kView, c + kFreeView, 16);
    copy_words(k, c + kEye, c + kFreePosition, 3);
    refresh_inverse(k, c);
}

// 0x484C90: the projection from the camera's fields, the view rebuilt from
// its eye and angles (the old view kept as the previous one) or taken as
// stored, the inverse view and the two projection scales.
template <class S>
void F_484c90(Ctx<S>& k, u32 c, u32 rebuild, u32 fov) {
    using namespace race_cameras;
    k.template call<kPush>();
    if (fov != 0) k.external(kFieldOfView, c);
    k.template call<kPerspective>(k.rf(c + kFovVertical), k.rf(c + kAspect), k.rf(c + kNear), k.rf(c + kFar),
                                  k.rf(c + kCentreX), k.rf(c + kCentreY));
    k.template call<kRendererSlot>(kSlotProjection);
    k.template call<kDeviceSlot>(kSlotProjection);
    k.template call<kPop>();
    if (rebuild != 0) {
        k.template call<kPushIdentity>();
        k.template call<kTurnZ>(neg(k.rf(c + kViewAngles + 8)));
        k.template call<kTurnX>(neg(k.rf(c + kViewAngles)));
        k.template call<kTurnY>(neg(k.rf(c + kViewAngles + 4)));
        k.template call<kTranslateBack>(c + kEye);
        copy_words(k, c + kViewPrev, c + kView, 16);
        k.template call<kStore>(c + kView);
    } else {
        k.template call<kPushLoad>(c + kView);
    }
    k.template call<kRendererSlot>(kSlotView);
    k.template call<kDeviceSlot>(kSlotView);
    k.template call<kPop>();
    refresh_inverse(k, c);
    const X87 h = k.rf(kHalf);
    const auto scale = [&](u32 numerator, u32 fov_at) {
        const float t = single(velora::driving::x87_tan(X87((X87(k.rf(c + fov_at)) * h).stored())));
        return (X87(k.rf(numerator)) / X87(t)).stored();
    };
    k.wf(c + kScaleY, scale(kHalfHeight, kFovVertical));
    k.wf(c + kScaleX, scale(kHalfWidth, kFovHorizontal));
}

// 0x485B40: the demo camera: from the scene's camera record a fixed point
// that watches the player's car and zooms as it nears, or a preset on the
// car; without a record preset 2 on the car. Every path ends with the view
// angles and the projection.
template <class S>
void F_485b40(Ctx<S>& k, kit::Eax camera_in) {
    using namespace race_cameras;
    const u32 c = camera_in.value;
    const u32 car = k.r32(kPlayerCarWord);
    const kit::Esi esi{c};
    const kit::Edi edi{car};
    const u32 scene = k.external(kSceneCamera, kit::Eax{c}, esi, edi);
    const auto timers = [&] {
        if (k.r16(c + kViewTimer) == 0) k.external(kViewTimers, esi, edi);
    };
    if (scene == 0) {
        k.w8(c + kViewNumber, kPresetView);
        copy_words(k, c + kTarget, car + kCarPosition, 3);
        k.template call<kPushIdentity>();
        k.template call<kTurnY>(radians(k, car + kCarYaw));
        k.template call<kTurnX>(radians(k, car + kCarPitch));
        Locals p(k.c, 12);
        k.w32(p.at(0), 0);
        k.w32(p.at(4), 0);
        k.w32(p.at(8), k.r32(kPreset2 + kPresetHeight));
        k.template call<kPoint>(p.at(0), p.at(0));
        k.template call<kIdentity>();
        k.template call<kTranslate>(p.at(0));
        k.template call<kTranslate>(car + kCarPosition);
        k.template call<kTurnY>(radians(k, car + kCarShownYaw));
        k.template call<kTurnX>(radians(k, car + kCarShownPitch));
        k.template call<kTurnZ>(radians(k, car + kCarShownRoll));
        k.template call<kStore>(c + kCarFrame2);
        k.template call<kStore>(c + kCarFrame);
        k.template call<kPop>();
        timers();
        k.external(kEyeLook, kit::Eax{car}, c, kPreset2, kEyeLookSteps);
    } else {
        const float plane = k.rf(scene + kNearPlane);
        k.wf(c + kNear, k.rf(kZero) < plane ? plane : k.rf(kNearDefault));
        const u32 kind = k.r32(scene + kSceneKind);
        if (kind == kPresetCamera) {
            copy_words(k, c + kTarget, car + kCarPosition, 3);
            k.external(kCarMatrices, kit::Eax{c}, esi, kit::Ecx{car}, edi);
            timers();
            k.external(kViewSwitch, esi, edi);
            const i32 n = static_cast<std::int8_t>(static_cast<u8>(k.r8(scene + kPresetPlusOne) - 1));
            k.w8(c + kViewNumber, static_cast<u32>(n));
            k.external(kEyeLook, kit::Eax{car}, c, kPresets + kPresetSize * static_cast<u32>(n), kEyeLookSteps);
        } else if (kind == kFixedPoint) {
            const X87 degrees = k.rf(kDegrees);
            const float fov_far = (X87(k.rf(scene + kFovFar)) * degrees).stored();
            const float fov_near = (X87(k.rf(scene + kFovNear)) * degrees).stored();
            const float shake = k.rf(scene + kShake);
            const float half = (X87(shake) * X87(k.rf(kHalf))).stored();
            Locals q(k.c, 12);
            const u32 area = k.r32(car + kCarLane) != 0 ? k.external(kAreaMatrix1) : k.external(kAreaMatrix0);
            k.template call<kPushLoad>(area);
            k.template call<kPoint>(q.at(0), scene + kAreaPoint);
            k.template call<kPop>();
            k.template call<kPushLoad>(car + kCarMatrix);
            k.template call<kPoint>(c + kLookAt, scene + kCarPoint);
            k.template call<kPop>();
            if (k.rf(kZero) < shake) {
                for (u32 o = 0; o < 12; o += 4) {
                    const u32 r = k.template call<kRand>() & 0x7FFF;
                    const X87 offset = X87(static_cast<i32>(r)) * X87(k.rf(kRandUnit)) * X87(shake);
                    k.wf(c + kLookAt + o, ((offset + X87(k.rf(c + kLookAt + o))) + X87(half)).stored());
                }
            }
            float d[3];
            for (u32 i = 0; i < 3; ++i) d[i] = (X87(k.rf(c + kLookAt + 4 * i)) - X87(k.rf(q.at(4 * i)))).stored();
            const float squares =
                ((X87(d[2]) * X87(d[2]) + X87(d[1]) * X87(d[1])) + X87(d[0]) * X87(d[0])).stored();
            const float dist = static_cast<float>(k.template call_st0<kSquareRoot>(squares));
            const float zoom = k.rf(scene + kZoomDistance);
            float fov = fov_far;
            if (dist < zoom) {
                const X87 near_part = X87(k.rf(kOne)) - X87(dist) / X87(zoom);
                fov = ((X87(fov_near) - X87(fov_far)) * near_part + X87(fov_far)).stored();
            }
            k.wf(c + kFovHorizontal, fov);
            k.wf(c + kFovBase, fov);
            for (u32 i = 0; i < 3; ++i)
                k.wf(c + kEye + 4 * i,
                     (X87(k.rf(scene + kEyeFactor + 4 * i)) * X87(d[i]) + X87(k.rf(q.at(4 * i)))).stored());
        }
    }
    k.external(kViewAnglesOf, c);
    k.external(kProject, c);
}

}  // namespace vlrx86::body
