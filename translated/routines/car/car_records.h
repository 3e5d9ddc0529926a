// The records every car routine of the game shares, named once: the car work
// of each car (4,336 bytes, car index i at 0x7804B0 + 4336 i, car number
// 8 + i, which is also its event slot), the physical work of the rigid body
// with its four 244-byte wheel records, the parameter view of a car's
// handling data, the car model records and the event slots that run the cars.
// Offsets are byte offsets from a record's start.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body::car {

// Cars, event slots and race words.
inline constexpr u32 kWorks = 0x7804B0, kWorkSize = 4336, kPlayerNumber = 8;
inline constexpr u32 kSlotFlags = 0x79FB48;                 // byte per slot: low two bits 2 = running
inline constexpr u32 kSlotWorks = 0x799B38, kSlotSize = 60;  // first dword of a slot's event record
inline constexpr u32 kNoSlot = 410;
inline constexpr u32 kRaceMode = 0x780258, kLanRace = 4;
inline constexpr u32 kRaceState = 0x78026C;
inline constexpr u32 kPlayerPhysical = 0x82E7F0, kPhysicalSize = 2304;
inline constexpr u32 kModels = 0x650500, kModelSize = 68;

// Image constants.
inline constexpr u32 kUnit = 0x62806C, kHalf = 0x628064, kRadiansToAngle = 0x6282C0;
inline constexpr u32 kTiny = 0x619A34, kInflateLimit = 0x6281F0;

// Car work.
inline constexpr u32 kNumber = 0, kFlags = 4, kIndexByte = 16, kModel = 17, kColour = 18, kGearbox = 19;
inline constexpr u32 kPosition = 20, kVelocity = 32, kAngles = 44, kAccelerator = 52, kBrake = 56;
inline constexpr u32 kPlace = 92, kPlaceWay = 96, kPlaceStage = 104;
inline constexpr u32 kPrevPosition = 364, kPrevAngles = 380, kPrevPlace = 388;
inline constexpr u32 kMoveHeading = 352, kMoveTurn = 354;
inline constexpr u32 kSpeed = 452, kIntSpeed = 500, kTravelAngles = 508, kGear = 520, kDragUnit = 548;
inline constexpr u32 kReboundTimer = 643, kShiftMark = 662, kParameters = 692;
inline constexpr u32 kDisplayPosition = 728, kDisplayAngles = 740, kClearance = 768;
inline constexpr u32 kClass = 804, kDetail = 808, kCollisionRank = 809, kBodyCount = 821;
inline constexpr u32 kBodies = 824, kBodySize = 492;
inline constexpr u32 kPartner = 2792, kTimerA = 2914, kTimerB = 2916;
inline constexpr u32 kReinitClear = 3344, kInflation = 3364, kStartPosition = 3368;
inline constexpr u32 kGripCounter = 3382, kGripTimers = 3476;
inline constexpr u32 kGainRest = 3544, kGain = 3548, kContactSlot = 3540;
inline constexpr u32 kDragCut = 3692, kPendingShift = 3716;
inline constexpr u32 kPrevDisplayAngles = 4148, kPrevDisplayPosition = 4160, kRacer = 4180;

// Collision body (offsets from the body at car work +824 + 492 k).
inline constexpr u32 kBodyLow = 8, kBodyHigh = 20, kBodyHalf = 24, kBodyLowEnd = 28, kBodyCentre = 12;
inline constexpr u32 kBodyHeight = 4, kBodyUpperEnd = 40;
inline constexpr u32 kBodyShapeWords = 13;  // +824 to +872
inline constexpr u32 kGroups = 52, kGroupSize = 212, kGroupEntry = 52, kGroupEntries = 4;
inline constexpr u32 kBodyWords = 476;  // four dwords, +1300 to +1312
inline constexpr u32 kBodyBackup = 984;

// Physical work.
inline constexpr u32 kActive = 0, kBodyMatrix = 16, kBodyPosition = 64, kSpin = 80, kLinear = 92;
inline constexpr u32 kTorque = 104, kForce = 116, kMass = 152, kContactMatrix = 480;
inline constexpr u32 kWheelAddresses = 584, kWheelRecords = 600, kWheelSize = 244, kGroundNormal = 1576;

// Wheel record.
inline constexpr u32 kWheelPoint = 4, kWheelVertical = 36, kWheelBottom = 44, kWheelRest = 64;
inline constexpr u32 kWheelLoad = 52, kWheelReference = 56, kWheelSteer = 50;
inline constexpr u32 kWheelTravel = 88, kWheelSide = 100, kWheelNormal = 112, kWheelGroundSpeed = 212;
inline constexpr u32 kWheelFriction = 232, kWheelHeading = 236, kWheelSlip = 238;

// Parameter view.
inline constexpr u32 kPressDown = 0, kTopGear = 4256, kOverRev = 5700, kDragA = 6536, kDragB = 6612;

template <class S>
bool slot_running(kit::Ctx<S>& k, u32 slot) {
    return (k.r8(kSlotFlags + slot) & 3) == 2;
}
template <class S>
u32 slot_work(kit::Ctx<S>& k, u32 slot) {
    return k.r32(kSlotWorks + kSlotSize * slot);
}
// n dwords from one guest place to another, as the game's moves copy them.
template <class S>
void move32(kit::Ctx<S>& k, u32 dst, u32 src, u32 n) {
    for (u32 i = 0; i < n; ++i) k.w32(dst + 4 * i, k.r32(src + 4 * i));
}
template <class S>
void put3(kit::Ctx<S>& k, u32 at, float x, float y, float z) {
    k.wf(at, x), k.wf(at + 4, y), k.wf(at + 8, z);
}

}  // namespace vlrx86::body::car

namespace vlrx86::body {
using kit::Ctx;
}  // namespace vlrx86::body
