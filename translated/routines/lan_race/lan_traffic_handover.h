// The traffic cars of a LAN race, each driven by one of the machines in the
// race: a car driven here that has fallen far behind the local player's car
// but runs near another racer's is handed to that racer's machine (or let
// go), the cars whose traffic entry takes part again are restarted with a
// fresh car work.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_traffic {
// Event slots and counts.
inline constexpr u32 kSlotWorks = 0x799B38, kSlotSize = 60, kSlotStates = 0x79FB48, kFirstCarSlot = 8,
                     kRacingCount = 0x680AD4, kEntryCount = 0x680AD8, kLastCar = 23, kRacingCars = 6;
// Car work.
inline constexpr u32 kCarNumber = 0, kPlayerIndex = 16, kModel = 17, kPos = 20, kVel = 32, kBodyPitch = 44,
                     kBodyHeading = 46, kBodyRoll = 48, kPlace = 92, kWay = 96, kPosition = 100, kFourth = 104,
                     kHeadingCopy = 352, kDrift = 354, kSpeed = 452, kWholeSpeed = 500, kSectionDiff = 606,
                     kSection = 608, kBodyWords = 796, kGrip = 2836, kStepCount = 2896, kTimerB = 2916,
                     kTimerRuns = 2924, kStatus = 3164, kHitch = 3184, kHitchFlag = 3360, kDriver = 3528,
                     kHandOver = 3529, kRestartWord = 3536;
inline constexpr u32 kNoTakeover = 1u, kRestarted = 0x4000u, kReleased = 7, kNoPlayer = 255, kDescriptor = 90;
// Image constants.
inline constexpr u32 kWholeFactor = 0x5A460C, kToRadians = 0x628254;
// Callees outside the set.
inline constexpr u32 kClearWork = 0x4874F0, kSlotOfWork = 0x440B30, kCloseSlot = 0x4401D0, kOwnNumber = 0x455C10,
                     kManagerBit = 0x44FF10, kPlaceDifference = 0x46F990, kCourseEnd = 0x43D470,
                     kHandOverCode = 0x455B00, kRestartRefused = 0x42E020, kArmSlot = 0x440110,
                     kBodies = 0x4F6E40, kGround = 0x43EB60, kGroundRange = 256;

inline u32 signed_byte(u32 b) { return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(b))); }
inline u32 signed_half(u32 h) { return static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(h))); }
template <class S>
u32 slot_work(Ctx<S>& k, u32 slot) {
    return k.r32(kSlotWorks + kSlotSize * slot);
}
template <class S>
u32 slot_state(Ctx<S>& k, u32 slot) {
    return k.r8(kSlotStates + slot) & 3u;
}
template <class S>
void set_status(Ctx<S>& k, u32 car, u32 bits) {
    k.w32(car + kStatus, k.r32(car + kStatus) | bits);
}

// How near traffic car c runs to racing car r: 0 not near, 1 on the same
// secondary way, 2 on the main course or near its ends.
template <class S>
u32 near(Ctx<S>& k, u32 c, u32 r) {
    const i32 diff = static_cast<i32>(k.template call<kPlaceDifference>(c + kPlace, r + kPlace));
    const i32 end = static_cast<i32>(k.external(kCourseEnd, k.r32(r + kPlace)) & 0xFFFF);
    if (diff < -2 || diff > 60) return 0;
    if (k.r32(r + kPlace) == 0) return 2;
    const i32 s = static_cast<std::int16_t>(k.r16(r + kPosition));
    if (s <= 60 || s >= end - 50) return 2;
    const u32 rw = k.r32(r + kWay), cw = k.r32(c + kWay);
    if (k.r32(r + kFourth) == k.r32(c + kFourth) && ((rw == 101 && cw == 101) || (rw == 100 && cw == 100))) return 1;
    return 0;
}
}  // namespace lan_traffic

// 0x46EB80: a traffic car's fresh work: cleared, its slot recorded, the
// speed fields, three words of its model record, the starting flags, the
// hitch point of the model's second body on the course, and its collision
// bodies. What it reads after the clear is what the clear left.
template <class S>
u32 F_46eb80(Ctx<S>& k, u32 car) {
    using namespace lan_traffic;
    k.external(kClearWork, car, 1);
    k.w32(car + kCarNumber, k.external(kSlotOfWork, car));
    kit::Locals l(k.c, 12);
    const u32 v = l.at(0);
    for (u32 o = 0; o < 12; o += 4) k.w32(v + o, k.r32(car + kVel + o));
    k.w16(car + kSectionDiff, k.r16(car + kSection) - k.r16(car + kPosition));
    k.wf(car + kSpeed, static_cast<float>(k.template call_st0<0x40F0E0>(v)));
    k.fld(k.rf(car + kSpeed));
    k.fmul(k.rf(kWholeFactor));
    k.w32(car + kWholeSpeed, k.template call_fpu<0x582194>());
    for (u32 j = 0; j < 3; ++j) {
        const u32 r = k.template call<0x4866C0>(signed_byte(k.r8(car + kModel)));
        k.w32(car + kBodyWords + 4 * j, k.r32(r + 12 + 4 * j));
    }
    k.wf(car + kGrip, 0.0f);
    k.w16(car + kStepCount, 0);
    k.w32(car + kStatus, 2);
    k.w16(car + kHeadingCopy, k.r16(car + kBodyHeading));
    k.w16(car + kDrift, 0);
    const u32 r = k.template call<0x4866C0>(signed_byte(k.r8(car + kModel)));
    if (k.r32(k.r32(k.r32(r)) + 4) != 0) {
        k.template call<0x409F30>();
        k.template call<0x40A2D0>(car + kPos);
        const auto radians = [&](u32 angle) {
            const double f = k.external_st0(0x4493A0, kit::Ecx{signed_half(k.r16(car + angle))});
            return static_cast<float>(f) * k.rf(kToRadians);
        };
        k.template call<0x40A410>(radians(kBodyHeading));
        k.template call<0x40A3E0>(radians(kBodyPitch));
        k.template call<0x40A440>(radians(kBodyRoll));
        k.template call<0x40A290>(0.0f, 0.0f, 12.0f);
        k.template call<0x40A250>(car + kHitch);
        k.template call<0x40A010>();
        k.external(kGround, kGroundRange, car + kHitch, 0, 0, 0);
    }
    k.w8(car + kHitchFlag, 0);
    return k.external(kBodies, car);
}

// 0x4780D0: the traffic cars driven here handed over: released when their
// entry no longer takes part, kept while near the local player's car, else
// given to the first racer they run near, or to no one. The racing cars'
// table holds six: a racing count beyond it is refused before it is walked.
template <class S>
u32 F_4780d0(Ctx<S>& k) {
    using namespace lan_traffic;
    const i32 d = static_cast<i32>(k.r32(kRacingCount));
    if (d > static_cast<i32>(kRacingCars)) k.fail("LAN traffic hand-over: more racing cars than its table holds");
    std::array<u32, kRacingCars> racers{};
    for (i32 j = 0; j < d; ++j) {
        const u32 slot = kFirstCarSlot + static_cast<u32>(j);
        racers[static_cast<u32>(j)] = slot_state(k, slot) == 2 ? slot_work(k, slot) : 0;
    }
    if (d >= static_cast<i32>(kLastCar) + 1) return static_cast<u32>(d);
    for (i32 i = d; i <= static_cast<i32>(kLastCar); ++i) {
        const u32 slot = kFirstCarSlot + static_cast<u32>(i);
        if (slot_state(k, slot) == 0) continue;
        const u32 w = slot_work(k, slot);
        if (k.template call<0x4551C0>(static_cast<u32>(i - d)) == 0) {
            k.w32(w + kStatus, k.r32(w + kStatus) & ~kNoTakeover);
            k.w8(w + kHandOver, kReleased);
            k.external(kCloseSlot, slot);
            continue;
        }
        if ((k.external(kOwnNumber) & 0xFF) != k.r8(w + kDriver) + 1u) continue;
        if (k.r8(w + kTimerRuns) != 0 && static_cast<std::int16_t>(k.r16(w + kTimerB)) <= 0) {
            set_status(k, w, kNoTakeover);
            continue;
        }
        if (k.external(kManagerBit) == 0 && near(k, w, racers[0]) != 0) continue;
        if (d < 2) {
            set_status(k, w, kNoTakeover);
            continue;
        }
        bool taken = false;
        for (i32 j = 1; j < static_cast<i32>(k.r32(kRacingCount)); ++j) {
            if (j >= static_cast<i32>(kRacingCars)) k.fail("LAN traffic hand-over: more racing cars than its table holds");
            const u32 r = racers[static_cast<u32>(j)];
            if (r == 0 || near(k, w, r) == 0) continue;
            const u32 player = k.r8(r + kPlayerIndex);
            if (player == kNoPlayer)
                set_status(k, w, kNoTakeover);
            else
                k.w8(w + kHandOver, k.external(kHandOverCode, player) & 0xFF);
            taken = true;
            break;
        }
        if (!taken) set_status(k, w, kNoTakeover);
    }
    return kLastCar + 1;
}

// 0x478FF0: the traffic cars whose entry takes part restarted: an idle slot
// armed first, a slot in use only when the restart is not refused; eax the
// entry count last read.
template <class S>
u32 F_478ff0(Ctx<S>& k) {
    using namespace lan_traffic;
    u32 n = 0;
    for (i32 t = 0; t < static_cast<i32>(n = k.r32(kEntryCount)); ++t) {
        const u32 slot = static_cast<u32>(t) + k.r32(kRacingCount) + kFirstCarSlot;
        if (k.template call<0x4551C0>(static_cast<u32>(t)) == 0) continue;
        const u32 w = slot_work(k, slot);
        k.w32(w + kStatus, k.r32(w + kStatus) & ~kRestarted);
        if (slot_state(k, slot) != 0) {
            if (k.external(kRestartRefused, static_cast<u32>(t), u32{k.r16(w + kRestartWord)}) != 0) continue;
        } else {
            k.external(kArmSlot, slot, kDescriptor);
        }
        k.template call<0x46EB80>(w);
        k.w8(w + kHandOver, k.r8(w + kDriver));
    }
    return n;
}

}  // namespace vlrx86::body
