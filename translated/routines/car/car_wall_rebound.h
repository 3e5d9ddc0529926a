// The wall response's last steps: a car that glances off a wall is turned
// onto a rebound heading and held there a while (mirrored, along the road,
// or steered back toward the centre line over a speed-scaled distance); one
// that hits hard enough is crashed, with the crash's own sound, the sound of
// the surface its contact points touch, and the crash report.
//
// Headings are 16-bit angles (0x4000 a quarter turn). Products are x87 steps
// in single precision; angles come from the float helpers.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "bridge/checked_convert.h"
#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace rebound {
inline constexpr u32 kCollisionTimer = 0x4A47F0, kAtan2 = 0x449330, kAbs = 0x449390, kSqrt = 0x449380;
inline constexpr u32 kTruncate = 0x4493B0, kEntrapment = 0x5036C0, kScale = 0x40F050, kSpeedScaled = 0x5033F0;
inline constexpr u32 kStageOf = 0x44C940, kRouteOf = 0x451350, kAlongRoad = 0x503380, kSound = 0x424940;
inline constexpr u32 kToInteger = 0x582194, kStartCrash = 0x4A6EA0, kReport = 0x5035E0, kMaterialSound = 0x503570;
inline constexpr u32 kCourseEnd = 0x43D470, kReportSink = 0x49A650;

inline constexpr u32 kTrappedWeight = 0x628088, kImpactScale = 0x5B4440, kDistanceScale = 0x628100;
inline constexpr u32 kTrappedFirst = 0x5E3028, kTrappedSecond = 0x5E0AC0, kSpeedTerm = 0x5A460C;
inline constexpr u32 kFreeFirst = 0x5C20E0, kFreeSecond = 0x5E3024, kSteepAngle = 0x5E3020;
inline constexpr u32 kKindSounds = 0x5E0DF0, kSurfaceMasks = 0x5E0F00, kSurfaceSounds = 0x5E0EE0;
inline constexpr u32 kPercent = 0x6282CC, kReportCases = 0x5036AB, kModeWord = 0x780258, kModeNext = 0x78024C;

// Car work.
inline constexpr u32 kRoadBase = 46, kHeading = car::kMoveHeading, kOffsetAcross = 620;
inline constexpr u32 kImpact = 642, kHoldTimer = 643, kRunning = 644, kReboundHeading = 646, kFromBase = 648;
inline constexpr u32 kReboundSpeed = 652, kHow = 656, kCrushA = 712, kCrushB = 760;
inline constexpr u32 kSoundHoldOff = 3363, kRoadHeading = 3404, kWallFactor = 3508, kDistanceFactor = 3516;
inline constexpr u32 kSpeedScaledOn = 3576, kSpeedTermWord = 3684;
inline constexpr u32 kWallWord = 1648, kPointCount = 1676, kRecordSize = 16, kRecordFlags = 8;
inline constexpr u32 kState = 8, kStateRebound = 0x100, kStateTarget = 0x40;
inline constexpr u32 kWallSound = 75, kHoldOffFrames = 60, kHoldFrames = 30, kRunFrames = 36;
inline constexpr u32 kFrontOrBackPoint = 0xA0000000u;  // body contact points 0 and 2
inline constexpr u32 kHalfTurn = 0x8000, kQuarterTurn = 0x4000;

// (m x 5) / 4 off the heading, m a signed 16-bit angle; the division truncates.
inline u32 mirrored(u32 heading, u32 m) {
    const i32 s = static_cast<std::int16_t>(static_cast<u16>(m));
    return static_cast<u16>(heading - static_cast<u32>(s * 5 / 4));
}

// The crush entrapment test: eax the car, bx its course position (the rest
// of ebx as the caller holds it).
template <class S>
u32 trapped(Ctx<S>& k, u32 work) {
    const u32 bx = (k.c.ebx & 0xFFFF0000u) | k.r16(work + car::kPlace + 8);
    return k.external(kEntrapment, kit::Eax{work}, kit::Ebx{bx});
}
}  // namespace rebound

// 0x5033F0: the speed-scaled rebound heading: over a distance growing with
// speed, back toward the road's centre line; where the distance does not
// reach the line, the mirrored heading, and the impact is cleared.
template <class S>
void F_5033f0(Ctx<S>& k, kit::Esi car_work, u32 m) {
    using namespace rebound;
    using velora::driving::X87;
    const u32 c = car_work;
    k.w32(c + kHow, 2);
    const float g = (X87(k.rf(c + kDistanceFactor)) * X87(k.rf(c + car::kSpeed)) * X87(k.rf(kDistanceScale))).stored();
    const float h = k.rf(c + kOffsetAcross);
    if (g > k.external_st0(kAbs, h)) {
        const float square = (X87(g) * X87(g) - X87(h) * X87(h)).stored();
        const float root = static_cast<float>(k.external_st0(kSqrt, square));
        const double a = k.external_st0(kAtan2, h, root);
        const u32 turn = k.template call_pops<kTruncate>((X87(a) * X87(k.rf(car::kRadiansToAngle))).stored());
        k.w16(c + kReboundHeading, turn + k.r16(c + kRoadHeading));
        return;
    }
    k.w32(c + kHow, 0);
    k.w16(c + kReboundHeading, mirrored(k.r16(c + kHeading), m));
    k.w8(c + kImpact, 0);
}

// 0x503A20: the rebound off a wall of direction (EAX) for the car work in
// ECX: the heading relative to the wall, the trapped slow-down, the impact
// strength, the rebound heading by the car's way, and the wall sound, whose
// request ends the routine with 75 over its own argument word.
template <class S>
kit::Tail F_503a20(Ctx<S>& k, kit::Ecx car_work, kit::Eax wall, u32 physical) {
    using namespace rebound;
    using velora::driving::X87;
    const u32 c = car_work, w = wall;
    k.w32(c + kState, (k.r32(c + kState) & ~kStateTarget) | kStateRebound);
    k.external(kCollisionTimer, c, 1u);
    const double angle = k.external_st0(kAtan2, 0.0f - k.rf(w + 8), k.rf(w));
    u32 l = k.template call_pops<kTruncate>((X87(angle) * X87(k.rf(car::kRadiansToAngle))).stored());
    const i32 diff = static_cast<std::int16_t>(static_cast<u16>(l - k.r16(c + kRoadHeading)));
    if (diff >= static_cast<i32>(kQuarterTurn) || diff <= -static_cast<i32>(kQuarterTurn)) l -= kHalfTurn;
    const u32 m = static_cast<u16>(k.r16(c + kHeading) - l);

    if (trapped(k, c) != 0) {
        const float unit = k.rf(car::kUnit);
        const float r = (X87(unit) - (X87(unit) - X87(k.rf(c + kWallFactor))) * X87(k.rf(kTrappedWeight))).stored();
        k.external(kScale, physical + car::kLinear, physical + car::kLinear, r);
        k.wf(c + car::kSpeed, (X87(k.rf(c + car::kSpeed)) * X87(r)).stored());
    }
    const bool fresh = k.r8(c + kRunning) == 0;
    if (fresh) {
        const float v = (k.rf(car::kUnit) - k.rf(c + kWallFactor)) * k.rf(kImpactScale);
        const u32 t = static_cast<u32>(velora::driving::truncate_or(v)) & 0xFF;
        if (k.r8(c + kImpact) < t) k.w8(c + kImpact, t);
    }

    bool mirror = true;
    if (k.r32(c + kSpeedScaledOn) != 0) {
        (void)k.template call<kSpeedScaled>(kit::Esi{c}, m);
        mirror = false;
    } else if (k.r32(c + car::kIntSpeed) > 99 && fresh) {
        const u32 type = k.r32(c + car::kPlace);
        const bool route_two =
            type != 0 && k.external(kRouteOf, k.external(kStageOf, kit::Eax{type}, k.r32(c + car::kPlaceStage))) == 2;
        if (!route_two) {
            k.external(kAlongRoad, kit::Esi{c}, kit::Edi{(k.c.edi & 0xFFFF0000u) | m});
            mirror = false;
        }
    }
    if (mirror) {
        k.w32(c + kHow, 0);
        k.w16(c + kReboundHeading, mirrored(k.r16(c + kHeading), m));
    }

    k.w32(c + kReboundSpeed, k.r32(c + car::kSpeed));
    k.w16(c + kFromBase, k.r16(c + kReboundHeading) - k.r16(c + kRoadBase));
    k.w8(c + kHoldTimer, kHoldFrames);
    k.w8(c + kRunning, kRunFrames);
    if (static_cast<std::int8_t>(k.r8(c + kSoundHoldOff)) > 0) return k.done(k.c.eax);
    k.w8(c + kSoundHoldOff, kHoldOffFrames);
    k.w32(k.entry_esp + 4, kWallSound);
    return k.template jump<kSound>();
}

// 0x5035E0: the crash report of the player car, its progress along the
// course in percent; the report routine returns at once.
template <class S>
void F_5035e0(Ctx<S>& k, kit::Eax car_work, u32 kind) {
    using namespace rebound;
    const u32 c = car_work;
    if (static_cast<std::int8_t>(k.r8(c + kSoundHoldOff)) >= 1 || k.r32(c + car::kNumber) != car::kPlayerNumber) return;
    const u32 type = k.r32(c + car::kPlace);
    const u32 end = k.external(kCourseEnd, type) & 0xFFFF;
    const float at = static_cast<float>(static_cast<std::int16_t>(k.r16(c + car::kPlace + 8)));
    const float percent = at / static_cast<float>(static_cast<i32>(end)) * k.rf(kPercent);
    const u32 stage = k.r16(c + car::kPlaceStage);
    const u32 main = type == 0 ? 1 : 0;
    const auto report = [&](kit::Eax eax, kit::Edx edx) {
        k.external(kReportSink, eax, edx, k.r32(kModeWord), k.r32(kModeNext), stage, main, percent);
    };
    if (kind >= 1 && kind <= 13) {
        const u8 branch = k.r8(kReportCases + kind);
        if (branch == 0) {
            report(kit::Eax{0}, kit::Edx{k.c.edx});
        } else if (branch == 1) {
            report(kit::Eax{1}, kit::Edx{std::bit_cast<u32>(percent)});
        } else if (branch != 2) {
            kit::fault_text(k.c, k.x86, "crash report case " + std::to_string(branch) + " of kind " +
                                            std::to_string(kind) + " is outside the jump table");
        }
    }
    report(kit::Eax{k.c.eax}, kit::Edx{k.c.edx});
}

// 0x503570: the sound of the surface the car's contact points touch, for
// the crash kind; held off while the hold-off runs, which it restarts.
template <class S>
void F_503570(Ctx<S>& k, kit::Ecx car_work, kit::Edx physical, u32 records, u32 kind) {
    using namespace rebound;
    const u32 c = car_work;
    if (static_cast<std::int8_t>(k.r8(c + kSoundHoldOff)) >= 1) return;
    k.w8(c + kSoundHoldOff, kHoldOffFrames);
    const i32 n = static_cast<i32>(k.r32(static_cast<u32>(physical) + kPointCount));
    u32 bits = 0;
    for (i32 i = 0; i < n; ++i) bits |= k.r32(records + kRecordSize * static_cast<u32>(i) + kRecordFlags);
    u32 surface = 0;
    for (u32 s = 0; s < 8; ++s)
        if (bits & k.r32(kSurfaceMasks + 4 * s)) {
            surface = s;
            break;
        }
    const u32 sound = k.r32(k.r32(kSurfaceSounds + 4 * surface) + 4 * kind);
    if (sound != 0) k.external(kSound, sound);
}

// 0x5038D0: the crush check: a car faster than its wall's first threshold
// crashes, of kind 1 past the second, else 5 or 2 by the impact angle; the
// crash, its report and its two sounds follow. EAX 1 when it crashed.
template <class S>
u32 F_5038d0(Ctx<S>& k, kit::Esi car_work, u32 physical, float angle, u32 records) {
    using namespace rebound;
    using velora::driving::X87;
    const u32 c = car_work;
    if (k.rf(c + kCrushA) > 0.0f || k.rf(c + kCrushB) > 0.0f || k.r32(c + kSpeedScaledOn) != 0) return 0;
    k.external(kCollisionTimer, c, 2u);
    const float wall = k.rf(c + kWallFactor);
    const auto integer = [&](float a, u32 weight) {
        k.fld((X87(a) * X87(k.rf(weight))).stored());
        return k.template call_fpu<kToInteger>();
    };
    u32 first, second;
    if (trapped(k, c) != 0) {
        first = 180 - integer(wall, kTrappedFirst);
        second = 350 - integer(wall, kTrappedSecond);
    } else {
        const u32 a = integer(k.rf(c + kSpeedTermWord), kSpeedTerm);
        first = a - integer(wall, kFreeFirst) - 70;
        second = a - integer(wall, kFreeSecond) - 20;
    }
    const u32 speed = k.r32(c + car::kIntSpeed);
    if (!(speed > first)) return 0;
    const u32 kind = speed > second ? 1u : angle >= k.rf(kSteepAngle) ? 5u : 2u;
    const u32 point = (k.r32(physical + kWallWord) & kFrontOrBackPoint) != 0 ? 1u : 0u;
    k.external(kStartCrash, c, kind, point, 1u);
    (void)k.template call<kReport>(kit::Eax{c}, kind);
    k.external(kSound, k.r32(kKindSounds + 4 * kind));
    (void)k.template call<kMaterialSound>(kit::Ecx{c}, kit::Edx{physical}, records, kind);
    return 1;
}

}  // namespace vlrx86::body
