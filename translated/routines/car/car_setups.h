// Cars started and rebuilt: the grid car that follows the course route
// (started on the grid by its race rank, moved each tick by the route step,
// its display position limited or its crash state advanced), the recorded
// cars' set-ups (built from the creation queue, bound to their record,
// fast-forwarded by their slot's count), the player car built again at its
// start point, and a three-float vector store.
#pragma once

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace setups {
// Grid car.
inline constexpr u32 kStartTable = 0x5C24D0, kLanStartFew = 0x5C2530, kLanStartMany = 0x5C2560;
inline constexpr u32 kGainStart = 0x5B005C, kSpeedToInt = 0x5A460C;
inline constexpr u32 kLimitBit = 0x800000;
inline constexpr u32 kBuild = 0x4A5830, kCollisions = 0x4F6E40, kRacers = 0x456D60, kRank = 0x45A2B0;
inline constexpr u32 kPlace = 0x43F730, kRouteStep = 0x458810, kLength = 0x40F0E0, kToInt = 0x582194;
inline constexpr u32 kAnglesOf = 0x449800, kTruncate = 0x4493B0, kSubtract = 0x40EFA0, kCosine = 0x449370;
inline constexpr u32 kSetLength = 0x40F080, kSum = 0x40EF40, kAreaMatrix = 0x44BEC0, kPushLoad = 0x409F90;
inline constexpr u32 kMatrixAngles = 0x449640, kPop = 0x40A010, kCorrect = 0x49F860, kCrashState = 0x4A2400;
inline constexpr u32 kAfterTick[3] = {0x4A2650, 0x4A2910, 0x4A2EE0};

// Recorded cars.
inline constexpr u32 kRecords = 0x83DB70, kRecordSize = 4052;
inline constexpr u32 kCounters = 0x841F90, kPlayerCounters = 0x841F70, kFastForward = 0x841B40;
inline constexpr u32 kGameWord = 0x680C10, kGameWords = 0x680C14;
inline constexpr u32 kQueue = 0x841AC0, kQueueEntry = 16, kQueueNext = 0x841BC8;
inline constexpr u32 kPhysicalEnd = 0x82F0F0;
inline constexpr u32 kRunningEvent = 0x440B80, kEventOf = 0x440B30, kClearSlots = 0x47F1E0, kNothing = 0x49A650;
inline constexpr u32 kBind = 0x47F260, kBody = 0x4A69F0, kGround = 0x519300, kStage = 0x44C2C0, kPlay = 0x480220;
inline constexpr u32 kShadow = 0x46BA20, kEnvironment = 0x46BBC0, kPrevious = 0x4A2EE0, kRecordedInit = 0x4AD1F0;
inline constexpr u32 kCourseCar = 0x4704A0, kPhysicalTick = 0x4A7690, kRecordedTick = 0x4A7C50;
inline constexpr u32 kPlaybackTick = 0x4A7DF0;
inline constexpr u32 kRecordedClass = 5;

// Player car rebuild.
inline constexpr u32 kPlayerSetup = 0x4A6ED0, kReset = 0x46F350, kRaceKind = 0x49EED0, kModeFlag = 0x49EEE0;
inline constexpr u32 kFixedStartX = 0x6280B0, kFixedStartZ = 0x5C1C70, kClearanceStart = 0x6280A0;
inline constexpr u32 kFrontSteer[2] = {650, 894};

inline u32 record(u32 s) { return kRecords + kRecordSize * s; }

template <class S>
void copy_start(Ctx<S>& k, u32 work, u32 entry) {
    car::move32(k, work + car::kPosition, entry, 3);
}

// The three angles (radians) at `angles` into 16-bit angle units at `out`.
template <class S>
void to_units(Ctx<S>& k, u32 out, u32 angles) {
    for (u32 i = 0; i < 3; ++i)
        k.w16(out + 2 * i, k.template call_pops<kTruncate>(k.rf(angles + 4 * i) * k.rf(car::kRadiansToAngle)));
}

// The player car's physical work cleared and the car built from the
// creation queue, its body and ground contact set up.
template <class S>
void build(Ctx<S>& k, u32 work) {
    const u32 p = car::kPlayerPhysical;
    for (u32 i = 0; i < car::kPhysicalSize / 4; ++i) k.w32(p + 4 * i, 0);
    k.external(kBuild, kit::Esi{work}, kit::Edi{kPhysicalEnd}, kit::Eax{0}, kit::Ecx{0});
    k.external(kBody, kit::Eax{p}, kit::Ecx{work});
    k.external(kGround, work, p);
}

// The built car's first recorded frame played from `counter` on slot
// argument `slot`, its start copied, its collision, shadow, environment map
// and previous parameters set up.
template <class S>
void finish(Ctx<S>& k, u32 work, u32 slot, u32 counter) {
    k.w8(work + car::kGearbox, 0);
    k.w32(work + car::kPlaceStage, k.external(kStage));
    const u32 n = k.r32(counter);
    k.w32(counter, n + 1);
    k.external(kPlay, work, slot, n);
    car::move32(k, work + car::kStartPosition, work + car::kPosition, 3);
    k.external(kCollisions, work);
    k.external(kShadow, work);
    k.external(kEnvironment, work);
    k.external(kPrevious, work);
}

// Runs `tick` as many times as slot s's fast-forward count says (read again
// after each run), then clears the count; the count last read, or 0.
template <class S, class Tick>
u32 fast_forward(Ctx<S>& k, u32 s, Tick tick) {
    const u32 at = kFastForward + 4 * s;
    u32 count = k.r32(at);
    if (count == 0) return 0;
    u32 runs = 0;
    do {
        tick();
        ++runs;
        count = k.r32(at);
    } while (runs < count);
    k.w32(at, 0);
    return count;
}

template <class S>
void bind(Ctx<S>& k, u32 number, u32 slot, u32 s) {
    k.external(kBind, number, slot, 0u, record(s));
}
}  // namespace setups

// 0x4A5B90: a grid car built and put at the start-table entry of its race
// rank: in a LAN race offset by the racer count and placed on the course.
// The table is indexed as the rank gives it.
template <class S>
void F_4a5b90(Ctx<S>& k, u32 work) {
    using namespace setups;
    k.template call<kBuild>(kit::Esi{work});
    k.external(kCollisions, work);
    k.w32(work + car::kGainRest, k.r32(kGainStart));
    k.w32(work + car::kGain, k.r32(kGainStart));
    if (k.r32(car::kRaceMode) != car::kLanRace) {
        const u32 rank = k.external(kRank, u32{k.r8(work + car::kIndexByte)}) & 0xFF;
        copy_start(k, work, kStartTable + 12 * rank);
        return;
    }
    const u32 racers = k.external(kRacers) & 0xFF;
    if (racers >= 5) {
        const u32 rank = k.external(kRank, k.r32(work + car::kRacer)) & 0xFF;
        const u32 count = k.external(kRacers) & 0xFF;
        copy_start(k, work, kLanStartMany + 12 * (rank - count));
    } else {
        const u32 rank = k.external(kRank, k.r32(work + car::kRacer)) & 0xFF;
        copy_start(k, work, kLanStartFew + 12 * rank);
    }
    k.template call<kPlace>(work + car::kPosition, work + car::kPlace, k.r32(work + car::kPlace));
}

// 0x4A5C70: one tick of a grid car: the route step moves it, its speed,
// integer speed and travel angles follow; with bit 23 its display position
// moves at most speed x cos(yaw) and its angles come from the race area's
// matrix, else its position is corrected and its crash state advanced.
template <class S>
void F_4a5c70(Ctx<S>& k, u32 work) {
    using namespace setups;
    using velora::driving::X87;
    const u32 c = work;
    car::move32(k, c + car::kPrevPosition, c + car::kPosition, 3);
    for (u32 i = 0; i < 3; ++i) k.w16(c + car::kPrevAngles + 2 * i, k.r16(c + car::kAngles + 2 * i));
    car::move32(k, c + car::kPrevPlace, c + car::kPlace, 4);
    car::move32(k, c + car::kPrevDisplayAngles, c + car::kDisplayAngles, 3);
    car::move32(k, c + car::kPrevDisplayPosition, c + car::kDisplayPosition, 3);
    k.external(kRouteStep, c);

    kit::Locals v(k.c, 48);
    const u32 back = v.at(0), angles = v.at(12), d = v.at(24), area = v.at(36);
    car::put3(k, back, 0.0f - k.rf(c + car::kVelocity), 0.0f - k.rf(c + car::kVelocity + 4),
              0.0f - k.rf(c + car::kVelocity + 8));
    k.wf(c + car::kSpeed, static_cast<float>(k.template call_st0<kLength>(back)));
    k.fld(k.rf(c + car::kSpeed));
    k.fmul(k.rf(kSpeedToInt));
    k.w32(c + car::kIntSpeed, k.template call_fpu<kToInt>());
    k.template call<kAnglesOf>(angles, back);
    to_units(k, c + car::kTravelAngles, angles);

    if ((k.r32(c + car::kFlags) & kLimitBit) == 0) {
        k.external(kCorrect, c);
        k.external(kCrashState, c);
    } else {
        k.template call<kSubtract>(d, c + car::kDisplayPosition, c + car::kPrevDisplayPosition);
        float step = static_cast<float>(k.template call_st0<kLength>(d));
        const float speed = k.rf(c + car::kSpeed);
        if (speed < step) step = speed;
        const double cosine = k.template call_st0<kCosine>(k.rf(c + car::kDisplayAngles + 4));
        step = static_cast<float>((X87(cosine) * X87(step)).value);
        if (step < k.rf(car::kTiny)) step = 0.0f;
        k.template call<kSetLength>(d, d, step);
        k.template call<kSum>(c + car::kDisplayPosition, c + car::kPrevDisplayPosition, d);
        const u32 m = k.external(kAreaMatrix);
        k.template call<kPushLoad>(m);
        k.template call<kMatrixAngles>(area, m);
        to_units(k, c + car::kAngles, area);
        k.template call<kPop>();
    }
    for (const u32 r : kAfterTick) k.external(r, c);
}

// 0x4A75F0: the player car built and bound to record 0 on slot 0, its first
// frame played from its own counter (not reset); no fast-forward.
template <class S>
void F_4a75f0(Ctx<S>& k, u32 work) {
    using namespace setups;
    build(k, work);
    bind(k, car::kPlayerNumber, 0, 0);
    finish(k, work, 0, kPlayerCounters + 4 * k.r32(work + car::kNumber));
}

// 0x4A7B40: the player car on the running event's record and counter, bound
// to slot 0 and fast-forwarded through the physical tick on slot 0.
template <class S>
u32 F_4a7b40(Ctx<S>& k, u32 work) {
    using namespace setups;
    const u32 s = k.external(kRunningEvent) - car::kPlayerNumber;
    k.external(kClearSlots, 0u);
    k.external(kNothing, record(s), k.r32(kGameWord));
    bind(k, car::kPlayerNumber, 0, s);
    k.w32(kCounters + 4 * s, 0);
    build(k, work);
    finish(k, work, 0, kCounters + 4 * s);
    return fast_forward(k, s, [&] { k.template method_c<kPhysicalTick>(work, kit::Eax{0}, 0u); });
}

// 0x4A8720: a car on the slot of its own event: the player car built and
// fast-forwarded through the second playback, another set up as a recorded
// car and fast-forwarded by its tick.
template <class S>
u32 F_4a8720(Ctx<S>& k, u32 work) {
    using namespace setups;
    const u32 e = k.external(kEventOf, work);
    const u32 s = e - car::kPlayerNumber;
    k.external(kNothing, record(s), k.r32(kGameWords + 4 * s));
    bind(k, e, s, s);
    k.w32(kCounters + 4 * s, 0);
    if (e == car::kPlayerNumber) {
        build(k, work);
        finish(k, work, 0, kCounters + 4 * s);
        return fast_forward(k, s, [&] { k.template method_c<kPhysicalTick>(work, kit::Eax{0}, 1u); });
    }
    k.external(kRecordedInit, work);
    return fast_forward(k, s, [&] { k.template call<kRecordedTick>(work); });
}

// 0x4A8870: a car on the slot in its index byte: the player car built and
// played; another reset for the course and filled from the next creation
// queue entry (the queue's count is not looked at), then fast-forwarded by
// plain playback.
template <class S>
void F_4a8870(Ctx<S>& k, u32 work) {
    using namespace setups;
    const u32 e = k.external(kEventOf, work);
    if (e == car::kPlayerNumber) {
        build(k, work);
        const u32 s = k.r8(work + car::kIndexByte);
        bind(k, car::kPlayerNumber, s, s);
        k.w32(kCounters + 4 * s, 0);
        finish(k, work, s, kCounters + 4 * s);
        fast_forward(k, s, [&] { k.template method_c<kPhysicalTick>(work, kit::Eax{s}, 0u); });
        return;
    }
    k.external(kCourseCar, work);
    const u32 i = k.r8(kQueueNext);
    const u32 entry = kQueue + kQueueEntry * i;
    k.w32(work + car::kNumber, k.r32(entry));
    k.w32(work + car::kFlags, k.r32(entry + 4));
    k.w8(work + car::kIndexByte, k.r8(entry + 12));
    k.w8(work + car::kModel, k.r8(entry + 8));
    k.w8(work + car::kColour, k.r8(entry + 13));
    k.w8(kQueueNext, i + 1);
    const u32 s = k.r8(work + car::kIndexByte);
    bind(k, e, s, s);
    k.w32(kCounters + 4 * s, 0);
    k.w32(work + car::kClass, kRecordedClass);
    k.w8(work + car::kDetail, 0);
    k.external(kCollisions, work);
    fast_forward(k, s, [&] { k.template call<kPlaybackTick>(work); });
}

// 0x4A7440: the player car built again in its own work, keeping its display
// vectors and front steer angles, at its start point with its pose and
// state words cleared.
template <class S>
void F_4a7440(Ctx<S>& k, u32 work) {
    using namespace setups;
    const u32 c = work, p = car::kPlayerPhysical;
    u32 kept[6];
    for (u32 i = 0; i < 6; ++i) kept[i] = k.r32(c + car::kDisplayPosition + 4 * i);
    const u32 steer0 = k.r16(p + kFrontSteer[0]), steer1 = k.r16(p + kFrontSteer[1]);
    k.external(kPlayerSetup, c);
    k.external(kReset, c);
    for (const u32 i : {0u, 1u, 3u, 2u, 4u, 5u}) k.w32(c + car::kDisplayPosition + 4 * i, kept[i]);
    k.w16(p + kFrontSteer[1], steer1);
    k.w16(p + kFrontSteer[0], steer0);
    k.w32(c + car::kPlace, 0);
    k.w8(c + car::kPlace + 10, 3);

    const auto kind_is = [&](u32 kind) { return k.external(kRaceKind) == kind; };
    if (k.r32(car::kRaceState) == 3 && (kind_is(2) || kind_is(3) || kind_is(4))) {
        if ((k.external(kModeFlag) & 0xFF) != 0)
            car::put3(k, c + car::kPosition, k.rf(kFixedStartX), 0.0f, k.rf(kFixedStartZ));
        else
            k.wf(c + car::kPosition, 0.0f);
    } else {
        car::put3(k, c + car::kPosition, 0.0f, 0.0f, 0.0f);
    }
    k.w32(c + car::kFlags, (k.r32(c + car::kFlags) & ~0xE3u) | 0xA1u);
    for (const u32 o : {car::kAngles, car::kAngles + 2, car::kAngles + 4, car::kMoveHeading, car::kMoveTurn,
                        car::kTimerA, car::kTimerB})
        k.w16(c + o, 0);
    for (u32 i = 0; i < 3; ++i) k.w32(c + car::kReinitClear + 4 * i, 0);
    k.w32(c + car::kClearance, k.r32(kClearanceStart));
    k.w8(c + car::kCollisionRank, 255);
    k.wf(c + car::kInflation, 0.0f);
    car::move32(k, c + car::kStartPosition, c + car::kPosition, 3);
}

// 0x4A8E70: (x, y, z) stored at v; v in EAX.
template <class S>
u32 F_4a8e70(Ctx<S>& k, u32 vector, u32 x, u32 y, u32 z) {
    k.w32(vector, x);
    k.w32(vector + 4, y);
    k.w32(vector + 8, z);
    return vector;
}

}  // namespace vlrx86::body
