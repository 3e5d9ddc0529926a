// A LAN car run from its owner's track data rather than by the physics: its
// start, built and placed on its racer's start slot with its tracks pinned
// there, and its tick, which follows the tracks and turns the wheels.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_car_start {
// Car work.
inline constexpr u32 kModel = 17, kPos = 20, kAngles = 44, kSpinA = 64, kSpinB = 68, kPlace = 92, kPlaceHalf = 100,
                     kPrevPos = 364, kPrevSpeed = 376, kPrevAngles = 380, kPrevPlace = 388, kSpeed = 452,
                     kSection = 608, kDisplayPos = 728, kDisplayAngles = 740, kPrevDisplayAngles = 4148,
                     kPrevDisplayPos = 4160, kStart = 3368, kGainRest = 3544, kGain = 3548, kLanIndex = 4180;
// Game words and image data.
inline constexpr u32 kGameMode = 0x780258, kLanMode = 4, kStartSide = 0x78024C, kLanStarts = 0x5C2500,
                     kOtherStart = 0x5C2560, kStartGain = 0x5B005C, kSpinFactor = 0x6282C0, kGroundRange = 256;
// Callees outside the set.
inline constexpr u32 kBuild = 0x4A5830, kBodies = 0x4F6E40, kLanStartGrid = 0x4963B0, kGround = 0x43EB60,
                     kOldParams = 0x4A2EE0, kRoadOffset = 0x4A4010, kWalls = 0x504E70, kCrashState = 0x4A2400,
                     kDisplayMatrix = 0x4A2650, kWrongWay = 0x4A2910;

template <class S>
void copy_words(Ctx<S>& k, u32 to, u32 from, u32 n) {
    for (u32 j = 0; j < n; ++j) k.w32(to + 4 * j, k.r32(from + 4 * j));
}
}  // namespace lan_car_start

// 0x4A5F10: a LAN car built and placed: on its racer's start slot in a LAN
// race (mirrored for the start sides 0 and 2), at the fixed point
// otherwise, lifted onto the ground and its tracks pinned there.
template <class S>
u32 F_4a5f10(Ctx<S>& k, u32 car) {
    using namespace lan_car_start;
    const u32 index = k.r32(car + kLanIndex);
    k.template call<kBuild>(kit::Esi{car});
    k.w32(car + kLanIndex, index);
    k.external(kBodies, car);
    const u32 gain = k.r32(kStartGain);
    k.w32(car + kGainRest, gain);
    k.w32(car + kGain, gain);
    const bool lan = k.r32(kGameMode) == kLanMode;
    if (lan) {
        u32 slot = 0;
        if (k.external(kLanStartGrid) != 0) slot = k.template call<0x456E00>(k.r32(car + kLanIndex));
        copy_words(k, car + kPos, kLanStarts + 12 * slot, 3);
        const u32 side = k.r32(kStartSide);
        if (side == 0 || side == 2) k.wf(car + kPos, 0.0f - k.rf(car + kPos));
    } else {
        copy_words(k, car + kPos, kOtherStart, 3);
    }
    kit::Locals l(k.c, 12);
    const u32 origin = l.at(0);
    k.template call<0x44C190>(origin, 0u);
    k.template call<0x40EF10>(car + kPos, origin);
    k.external(kGround, kGroundRange, car + kPos, 0, 0, 0);
    copy_words(k, car + kStart, car + kPos, 3);
    k.wf(car + kPrevSpeed, 0.0f);
    k.wf(car + kSpeed, 0.0f);
    if (lan) {
        k.template call<0x43F730>(car + kPos, car + kPlace, k.r32(car + kPlace));
        k.w16(car + kSection, k.r16(car + kPlaceHalf));
    } else {
        k.external(kOldParams, car);
    }
    return k.template call<0x455E70>(car);
}

// 0x4A60D0: a LAN car's tick: the previous tick kept, the car moved along
// its tracks, the wheels turned by its speed, then its road offset, walls,
// crash state, display matrix, wrong-way check and parameter buffer.
template <class S>
u32 F_4a60d0(Ctx<S>& k, u32 car) {
    using namespace lan_car_start;
    copy_words(k, car + kPrevPos, car + kPos, 3);
    for (u32 j = 0; j < 3; ++j) k.w16(car + kPrevAngles + 2 * j, k.r16(car + kAngles + 2 * j));
    copy_words(k, car + kPrevPlace, car + kPlace, 4);
    copy_words(k, car + kPrevDisplayPos, car + kDisplayPos, 3);
    copy_words(k, car + kPrevDisplayAngles, car + kDisplayAngles, 3);
    k.template call<0x457DB0>(car);
    const u32 m = k.template call<0x4866C0>(
        static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(car + kModel)))));
    for (const u32 angle : {kSpinA, kSpinB}) {
        const float spin = k.rf(car + kSpeed) / k.rf(m + 8) * k.rf(kSpinFactor);
        const u32 turn = k.template call_pops<0x4493B0>(spin);
        k.w16(car + angle, k.r16(car + angle) + turn);
    }
    for (const u32 callee : {kRoadOffset, kWalls, kCrashState, kDisplayMatrix, kWrongWay, kOldParams})
        k.external(callee, car);
    return car;
}

}  // namespace vlrx86::body
