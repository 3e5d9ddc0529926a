// The race camera's record turned into the frame's view and projection: the
// placement of its eye and look-at points from the mode's preset (directly,
// or blended from the saved placement over a number of frames) with the
// pitch the car's history gives and the eye kept above the ground, the
// save of the blend source, the view angles from the eye and look-at
// points, the fields of view from the screen's shape, the projection with
// the inverse view, and the view matrix smoothed against the previous frame
// (a jump of either point cancels the smoothing).
#pragma once

#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"
#include "translated/routines/common/empty_routine.h"
#include "translated/routines/common/matrix_stack.h"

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

namespace race_place {
using X87 = velora::driving::X87;
inline constexpr u32 kPresetTable = 0x818FE8, kModeOneTable = 0x818BB0, kModeTables = 0x813750;
inline constexpr u32 kEntryBytes = 36, kModels = 30;
inline constexpr u32 kOne = 0x62806C, kClearance = 0x6282A0, kAngleUnit = 0x628254, kDegree = 0x6281C4,
                     kThirtieth = 0x5A91BC;
inline constexpr u32 kNormalize = 0x40EF00, kCross = 0x40EFF0, kAbs = 0x449390, kSin = 0x449360, kCos = 0x449370,
                     kToFloat = 0x4493A0, kGround = 0x43EB60, kPush = 0x409EF0, kLoad = 0x40A170, kPushLoad = 0x409F90,
                     kGet = 0x40A0D0, kPoint = 0x40A7D0, kPop = 0x40A010;
inline constexpr u32 kPitchFromHistory = 0x483CE0, kDirect = 0x4834A0, kBlended = 0x483600;
inline constexpr u32 kPlaneHeights = 256;
// Car work and camera record offsets.
inline constexpr u32 kModel = 17, kPitchSample = 508, kBank = 512, kLift = 732, kRollOffset = 748;
inline constexpr u32 kHistory = 768, kHistoryLength = 30, kSelect = 844, kSavedSelect = 848, kWeight = 868;
inline constexpr u32 kMatrixA = 512, kMatrixB = 576, kPlacement = 704;

inline i32 signed_byte(u32 v) { return static_cast<std::int8_t>(v & 0xFF); }
inline bool banked_mode(i32 m) { return (m >= 2 && m <= 21) || (m >= 27 && m <= 29); }
inline u32 mode_entry(i32 mode, i32 model) {
    return kModeTables + kEntryBytes * static_cast<u32>((mode - 2) * static_cast<i32>(kModels) + model);
}
// The bank of the car as a roll: b units of a turn through the x87
// conversion, times the unit.
template <class S>
X87 bank_of(Ctx<S>& k, i32 b) {
    return X87(k.template call_st0<kToFloat>(kit::Ecx{static_cast<u32>(b)})) * X87(k.rf(kAngleUnit));
}
}  // namespace race_place


// 0x483CE0: the pitch history advanced by the car's sample; in modes 2 to
// 21 the eye offset turned by the averaged pitch (scaled and limited by the
// mode's entry for the car's model) about the eye-to-look distance.
template <class S>
void F_483ce0(Ctx<S>& k, kit::Ebx car, kit::Edi camera, u32 preset) {
    using namespace race_place;
    const u32 c = camera, h = c + kHistory;
    i32 sum = 0;
    for (i32 i = static_cast<i32>(kHistoryLength) - 2; i >= 0; --i) {
        const i32 v = static_cast<std::int16_t>(k.r16(h + 2 * static_cast<u32>(i)));
        k.w16(h + 2 * static_cast<u32>(i + 1), static_cast<u32>(v) & 0xFFFF);
        sum += v;
    }
    const i32 newest = static_cast<std::int16_t>(k.r16(car + kPitchSample));
    k.w16(h, static_cast<u32>(newest) & 0xFFFF);
    sum += newest;
    const i32 mode = signed_byte(k.r8(c + race_view::kMode));
    if (mode < 2 || mode > 21) return;
    const u32 e = mode_entry(mode, signed_byte(k.r8(car + kModel)));
    const i32 a = velora::driving::truncate_or(static_cast<float>(sum) * k.rf(kThirtieth));
    float theta = ((X87(a) * X87(k.rf(kAngleUnit))) * X87(k.rf(e + 24))).stored();
    const float upper = (X87(k.rf(e + 28)) * X87(k.rf(kDegree))).stored();
    if (theta >= upper) theta = upper;
    const float lower = (X87(k.rf(e + 32)) * X87(k.rf(kDegree))).stored();
    if (lower >= theta) theta = lower;
    const double d = k.template call_st0<kAbs>(k.rf(preset + 20) - k.rf(preset + 8));
    const double sine = k.template call_st0<kSin>(theta);
    k.wf(preset + 4, (X87(sine) * X87(d) + X87(k.rf(preset + 4))).stored());
    const double cosine = k.template call_st0<kCos>(theta);
    k.wf(preset + 8, (X87(cosine) * X87(d)).stored());
    k.w32(preset, k.r32(preset));
}

// 0x4834A0: the preset's offsets carried by the chosen car matrix into the
// eye and look-at points; the roll with the car's bank where the mode
// takes it; field of view, shifts and the carried value from the preset,
// and no blend weight.
template <class S>
void F_4834a0(Ctx<S>& k, kit::Esi camera, kit::Edi preset, u32 car) {
    using namespace race_place;
    const u32 c = camera, p = preset;
    const u32 select = k.r32(p + 48);
    k.template call<kPush>();
    k.template call<kLoad>(c + (select != 0 ? kMatrixA : kMatrixB));
    k.template call<kGet>(c + kPlacement);
    k.w32(c + kSelect, select);
    race_view::copy3(k, c + 224, p);
    race_view::copy3(k, c + 236, p + 12);
    k.template call<kPoint>(c + race_view::kEye, c + 224);
    k.template call<kPoint>(c + race_view::kLook, c + 236);
    k.template call<kPop>();
    float roll = k.rf(p + 32);
    const i32 b = static_cast<std::int16_t>(k.r16(car + kBank));
    const i32 mode = signed_byte(k.r8(c + race_view::kMode));
    if (select != 0 && (mode == 0 || mode == 1))
        roll = ((bank_of(k, b - b / 4) + X87(k.rf(car + kRollOffset))) + X87(roll)).stored();
    else if (select == 0 && banked_mode(mode))
        roll = (bank_of(k, b) + X87(roll)).stored();
    k.wf(c + race_view::kRoll, roll);
    k.w32(c + race_view::kHorizontalFov, k.r32(p + 36));
    k.w32(c + race_view::kBaseFov, k.r32(p + 36));
    k.w32(c + race_view::kShiftX, k.r32(p + 24));
    k.w32(c + race_view::kShiftY, k.r32(p + 28));
    k.w32(c + 856, k.r32(p + 40));
    k.wf(c + kWeight, 0.0f);
}

// 0x483600: one blend frame: the saved placement's matrix moved toward the
// preset's by S = 1 - W, its upper rows made orthonormal again and its
// translation blended; the offsets, roll, field of view, shifts and the
// carried value blended the same way. No bank term in modes 0 and 1.
template <class S>
void F_483600(Ctx<S>& k, kit::Ebx camera, u32 car, u32 preset, float w) {
    using namespace race_place;
    const u32 c = camera, pr = preset;
    const float s = (X87(k.rf(kOne)) - X87(w)).stored();
    const u32 p = c + (k.r32(c + kSavedSelect) != 0 ? kMatrixA : kMatrixB);
    const u32 q = c + (k.r32(pr + 48) != 0 ? kMatrixA : kMatrixB);
    matrices::AlignedMatrix m(k.c);
    kit::Locals frame(k.c, 64 + 36);
    const u32 l = frame.at(0), z = frame.at(64), x = frame.at(76), y = frame.at(88);
    for (const u32 e : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u}) {
        const float pe = k.rf(p + 4 * e);
        k.wf(l + 4 * e, pe + (k.rf(q + 4 * e) - pe) * s);
    }
    for (u32 i = 0; i < 3; ++i) k.w32(z + 4 * i, k.r32(l + 32 + 4 * i));
    k.template call<kNormalize>(z);
    const float zx = k.rf(z), zy = k.rf(z + 4), zz = k.rf(z + 8);
    const float t = (k.rf(l) * zx + k.rf(l + 4) * zy) + k.rf(l + 8) * zz;
    k.wf(x, k.rf(l) - zx * t), k.wf(x + 4, k.rf(l + 4) - zy * t), k.wf(x + 8, k.rf(l + 8) - zz * t);
    k.template call<kNormalize>(x);
    k.template call<kCross>(y, z, x);
    k.template call<kNormalize>(y);
    const u32 rows[3] = {x, y, z};
    for (u32 r = 0; r < 3; ++r) {
        race_view::copy3(k, m.at + 16 * r, rows[r]);
        k.w32(m.at + 16 * r + 12, k.r32(p + 16 * r + 12));
    }
    for (u32 i = 0; i < 3; ++i) k.wf(m.at + 48 + 4 * i, w * k.rf(p + 48 + 4 * i) + s * k.rf(q + 48 + 4 * i));
    k.w32(m.at + 60, k.r32(p + 60));
    k.template call<kPushLoad>(m.at);
    k.template call<kGet>(c + kPlacement);
    for (u32 i = 0; i < 24; i += 4) k.wf(c + 224 + i, w * k.rf(c + 272 + i) + s * k.rf(pr + i));
    k.template call<kPoint>(c + race_view::kEye, c + 224);
    k.template call<kPoint>(c + race_view::kLook, c + 236);
    k.template call<kPop>();
    float target = k.rf(pr + 32);
    if (k.r32(pr + 48) == 0 && banked_mode(signed_byte(k.r8(c + race_view::kMode))))
        target = (bank_of(k, static_cast<std::int16_t>(k.r16(car + kBank))) + X87(target)).stored();
    k.wf(c + race_view::kRoll, s * target + w * k.rf(c + 308));
    const float fov = w * k.rf(c + 168) + s * k.rf(pr + 36);
    k.wf(c + race_view::kHorizontalFov, fov);
    k.wf(c + race_view::kBaseFov, fov);
    k.wf(c + race_view::kShiftX, w * k.rf(c + 204) + s * k.rf(pr + 24));
    k.wf(c + race_view::kShiftY, w * k.rf(c + 208) + s * k.rf(pr + 28));
    k.wf(c + 856, w * k.rf(c + 860) + s * k.rf(pr + 40));
}

// 0x485590: the eye and look-at points of the camera's mode: the preset's
// offsets (or the mode's table entry for the car's model), the pitch from
// the history, a blend frame while the save's count runs or else the direct
// placement, and the eye held 0.75 above the ground under it. The preset's
// first six words are given back as they came.
template <class S>
void F_485590(Ctx<S>& k, kit::Eax car_work, u32 camera, u32 preset, u32 total) {
    using namespace race_place;
    const u32 car = car_work, c = camera, p = preset;
    u32 kept[6];
    for (u32 i = 0; i < 6; ++i) kept[i] = k.r32(p + 4 * i);
    const i32 mode = signed_byte(k.r8(c + race_view::kMode));
    const i32 model = signed_byte(k.r8(car + kModel));
    if (mode == 1) {
        const u32 e = kModeOneTable + kEntryBytes * static_cast<u32>(model);
        race_view::copy3(k, p, e);
        race_view::copy3(k, p + 12, e);
        k.wf(p + 20, k.rf(e + 8) - k.rf(kOne));
    } else if (mode >= 2 && mode <= 21) {
        const u32 e = mode_entry(mode, model);
        for (u32 i = 0; i < 24; i += 4) k.w32(p + i, k.r32(e + i));
    } else if (mode == 27 || mode == 28) {
        k.wf(p + 16, k.rf(p + 16) + k.rf(car + kLift));
    }
    k.wf(p + 8, k.rf(p + 8) - k.rf(p + 44));
    k.template call<kPitchFromHistory>(kit::Ebx{car}, kit::Edi{c}, p);
    const i32 n = static_cast<std::int16_t>(k.r16(c + race_view::kBlendFrames));
    if (n != 0) {
        const float w = total != 0 ? static_cast<float>(n) / static_cast<float>(static_cast<i32>(total)) : k.rf(kOne);
        k.wf(c + kWeight, w);
        k.template call<kBlended>(kit::Ebx{c}, car, p, w);
        k.w16(c + race_view::kBlendFrames, static_cast<u32>(n - 1) & 0xFFFF);
    } else {
        k.template call<kDirect>(kit::Esi{c}, kit::Edi{p}, car);
    }
    {
        kit::Locals point(k.c, 12);
        race_view::copy3(k, point.at(0), c + race_view::kEye);
        k.template call<kGround>(kPlaneHeights, point.at(0), 0u, 0u, 0u);
        const float ground = k.rf(point.at(4)) + k.rf(kClearance);
        if (ground >= k.rf(c + race_view::kEye + 4)) k.wf(c + race_view::kEye + 4, ground);
    }
    for (u32 i = 0; i < 6; ++i) k.w32(p + 4 * i, kept[i]);
}

}  // namespace vlrx86::body
