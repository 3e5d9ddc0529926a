// The words and small measures the driving routines share: car work fields,
// the game's constants by address, the chain walk bound and the game's
// float-to-integer conversions.
#pragma once

#include <cmath>
#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module::drive {

using driving::X87;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;

// Car work fields.
inline constexpr u32 kIndex = 0, kFlagsA = 4, kPartnerByte = 6, kFlagsB = 8, kFlagsC = 12, kTacticByte = 15;
inline constexpr u32 kPos = 20, kCourse = 92, kBranchWord = 92, kRoute = 96, kIndexPos = 100, kLane = 102,
                     kPiece = 104;
inline constexpr u32 kCurve = 354, kSpeed = 452, kLevel = 520, kRight = 612, kLeft = 616, kGiveUp = 640,
                     kHeld = 56;
inline constexpr u32 kAhead = 788, kBehind = 792, kClass = 800, kType = 804;
inline constexpr u32 kSide = 2824, kBias = 2832, kRest = 2836, kTotal = 2840, kFrame = 2896, kLateral = 2900,
                     kManoeuvre = 2904, kHold = 2912, kRecovering = 2924, kWeaveOffset = 2926,
                     kWeaveCount = 2928, kStopRow = 2932;
inline constexpr u32 kFactor0 = 3000, kFactor1 = 3004, kBoostBase = 3020, kSideOffset = 3044, kLineRate = 3048,
                     kLineStep = 3052, kSteer = 3116, kTacticLine = 3120, kRacingLine = 3122, kFlagsD = 3164,
                     kSelector = 3360, kPartner = 3540;
inline constexpr u32 kHard = 4312, kSoft = 4313, kRateTable = 4308, kTarget = 4316, kRate = 4320;
inline constexpr u32 kToLeft = 0x200, kToRight = 0x400, kChanging = 0x600;

// Guest words.
inline constexpr u32 kVariant = 0x780258, kPlayer = 0x799D18, kEvents = 0x799B38, kEventState = 0x79FB50;
inline constexpr u32 kOccupancy = 0x800D2C, kDistances = 0x802AF0, kSinceChange = 0x804350,
                     kSpawned = 0x80FB14, kFreeze = 0x800AA4, kSessionWord = 0x7F95F4,
                     kNetworkCruise = 0x7F95FC, kCruiseTable = 0x7F9440, kEntries = 0x800D4D,
                     kLengthClass = 0x5B3DE4, kCourseRecord = 0x80FB0C, kLiveList = 0x803750;

// Game constants.
inline constexpr u32 kW = 0x6280C0, kE1 = 0x62806C, kM1 = 0x6280C4, kLanesPerUnit = 0x628088,
                     kNone = 0x5A29EC, kRoomRight = 0x5B43A8, kNarrow = 0x6282D4, kBranchShift = 0x6281E8,
                     kSpeedUnit = 0x5B43A4, kAngle = 0x628254;

// Game routines reached through the router.
inline constexpr u32 kCalcMode = 0x45C440, kRaceState = 0x456D60, kStageOf = 0x44DC50, kSplit = 0x44F0F0,
                     kBranchMatrix = 0x44BED0, kSession = 0x55A930, kSessionObject = 0x7F9460,
                     kCountdown = 0x44FDF0;

// A well-formed +788 or +792 chain has at most 23 links; a walk stops after
// this many cars, so one looping through stale links still ends.
inline constexpr int kChainCars = 24;

// t32: toward zero inside the 32-bit range, else the fallback.
inline i32 t32(double v, i32 fallback) { return driving::truncate_or(v, fallback); }
// t64: the low 32 bits of the 64-bit truncation, 0 outside that range.
inline i32 t64(double v) { return static_cast<i32>(driving::pc_ftol2_582194(v)); }
inline i8 sb(PcRaceMemory& m, u32 at) { return static_cast<i8>(m.u8(at)); }
inline i16 s16(i32 v) { return static_cast<i16>(static_cast<std::uint16_t>(static_cast<u32>(v))); }
inline X87 xabs(X87 a) { return X87(std::fabs(a.value)); }

inline bool modes34(PcRaceMemory& m) {
    const u32 v = m.u32(kVariant);
    return v == 3 || v == 4;
}
inline bool rival(PcRaceMemory& m, u32 car) { return (m.u8(car + kFlagsA) & 0x20u) != 0; }
// A rival car in a race with rival cars.
inline bool rival_race(PcRaceMemory& m, u32 car) { return m.u32(kSpawned) != 0 && rival(m, car); }
inline bool closed(PcRaceMemory& m, u32 section, i32 lane) {
    return ((static_cast<u32>(m.u8(section + 11)) >> (static_cast<u32>(lane) & 31u)) & 1u) != 0;
}
inline float speed_of(PcRaceMemory& m, u32 car) { return m.f32(car + kSpeed); }

}  // namespace velora::platform::traffic_module::drive
