// The pair pass (race event kind 20): its pair upkeep keeps every pair of
// traffic cars measured and rated and drops those that no longer hold,
// makes new pairs from the traffic ahead of the player on the request's
// stretch of road, and turns the pairs' middle markers.
#pragma once

#include <cmath>
#include <cstdlib>

#include "bridge/x87.h"
#include "translated/routines/events/event_kinds.h"

namespace vlrx86::body {

namespace pairs {
// The object and its pair records.
inline constexpr u32 kPairs = 0x0C, kPairBytes = 56, kPairCount = 20, kSpin = 0x46C, kMarker = 0x470;
// Each point and the direction take 12 bytes as three floats, and the three classes are single
// bytes at 0x34 to 0x36, inside the 56-byte record.
inline constexpr u32 kFirst = 0x00, kSecond = 0x04, kFirstPoint = 0x08, kSecondPoint = 0x14, kDirection = 0x20,
                     kSpan = 0x2C, kWeight = 0x30, kPairClass = 0x34, kSpanClass = 0x35, kAngleClass = 0x36;
// Serves both as the mark of an empty side in a pair and as the bound from which a slot number is
// refused.
inline constexpr u32 kNoSlot = 410;
// The request's stretch of road.
inline constexpr u32 kLow = 0x00, kHigh = 0x02;
// Car works.
inline constexpr u32 kCarSlot = 0x00, kCarState = 0x04, kCarPlace = 0x14, kCarIndex = 0x64, kCarLane = 0x66,
                     kCarStageKey = 0x68, kCarNext = 0x314, kCarKind = 0x320, kCarLead = 0xB64, kCarFlags = 0xC5C;
// The first three are bits of the word at kCarFlags; kDropped is tested in the word at kCarState
// instead.
inline constexpr u32 kOutFlag = 0x1, kClaimed = 0x8000, kRetired = 0x10000, kDropped = 0x80000000;
// Event slots and the traffic's distances between cars.
inline constexpr u32 kWorks = 0x799B38, kWorkStride = 60, kStates = 0x79FB48, kPlayerSlot = 8, kFirstPartner = 9,
                     kLastPartner = 31;
inline constexpr u32 kDistances = 0x802AF0, kDistanceRow = 24;
inline constexpr i32 kPartnerReach = 5;
// Image words.
inline constexpr u32 kLift = 0x62806C, kLongestSpan = 0x6B2034, kWeightStep = 0x62813C, kAhead = 0x5B0074,
                     kNearest = 0x59943C, kClassTable = 0x5E5A98, kAngleUnit = 0x628254, kTurn = 0x5B434C;
inline constexpr float kSpinStep = 546.13336f;
// Callees outside the set.
inline constexpr u32 kStageOf = 0x44DC50, kStageWindow = 0x44F0F0, kVecSub = 0x40EFA0, kAngles = 0x449800,
                     kHeadingClass = 0x46D180, kIntToFloat = 0x4493A0;
}  // namespace pairs

inline u32 upkeep_pair_at(u32 self, u32 i) {
    // Twenty records of 56 bytes from 0x0C end at 0x46C, exactly where kSpin begins, so neither
    // count nor size can grow alone.
    return self + pairs::kPairs + pairs::kPairBytes * i;
}

// The work of a running event slot, 0 for a slot that does not run.
template <class S>
u32 pair_running_work(Ctx<S>& k, u32 slot) {
    using namespace pairs;
    // The bound is tested first, so an empty side never indexes the state table. A slot runs when
    // the low two bits of its state are 2.
    if (slot >= kNoSlot || (k.r8(kStates + slot) & 3) != 2) return 0;
    return k.r32(kWorks + kWorkStride * slot);
}

template <class S>
float pair_distance(Ctx<S>& k, u32 a, u32 b) {
    // Slots go in unshifted. The player and partner slots, 8 to 31, are 24 values, so rows of 24
    // keep their pairs apart: (8, 8) reads float 200, (8, 31) float 223 and (9, 8) float 224.
    return k.rf(pairs::kDistances + 4 * (pairs::kDistanceRow * a + b));
}

template <class S>
i32 pair_car_index(Ctx<S>& k, u32 car) {
    return static_cast<std::int16_t>(k.r16(car + pairs::kCarIndex));
}

// A car that leaves pairing: its claim cleared, retired for the request.
template <class S>
void pair_retire(Ctx<S>& k, u32 car) {
    using namespace pairs;
    // Retired cars are passed over when new pairs are made, both as first car and as partner.
    k.w32(car + kCarFlags, (k.r32(car + kCarFlags) & ~(kClaimed | kRetired)) | kRetired);
}

// A pair's two points, each car's position lifted in y, and its direction
// from the second car to the first.
template <class S>
void pair_measure(Ctx<S>& k, u32 pair, u32 a, u32 b) {
    using namespace pairs;
    using velora::driving::X87;
    for (const auto& [at, car] : {std::pair{kFirstPoint, a}, std::pair{kSecondPoint, b}}) {
        k.w32(pair + at, k.r32(car + kCarPlace));
        k.wf(pair + at + 4, (X87(k.rf(car + kCarPlace + 4)) + X87(k.rf(kLift))).stored());
        k.w32(pair + at + 8, k.r32(car + kCarPlace + 8));
    }
    Locals d(k.c, 12);
    k.external(kVecSub, d.at(0), a + kCarPlace, b + kCarPlace);
    k.external(kAngles, pair + kDirection, d.at(0));
}

template <class S>
u32 pair_span_class(Ctx<S>& k, float span) {
    return k.template call<0x46D110>(span) & 0xFF;
}

// 0x50A190: the pair upkeep.
template <class S>
void F_50a190(Ctx<S>& k, u32 self, u32 request) {
    using namespace pairs;
    using velora::driving::X87;
    const u32 player = k.r32(kWorks + kWorkStride * kPlayerSlot);
    // Counts down once for each pair kept, so what remains is the room for new pairs.
    u32 free = kPairCount;
    // Every pair kept up or dropped.
    for (u32 i = 0; i < kPairCount; ++i) {
        const u32 pair = upkeep_pair_at(self, i);
        const u32 first = k.r32(pair + kFirst), second = k.r32(pair + kSecond);
        if (first == kNoSlot && second == kNoSlot) continue;
        const u32 a = pair_running_work(k, first), b = pair_running_work(k, second);
        // One car has stopped running: the other, if it still runs, is retired and the record
        // emptied here, without the drop call used further down.
        if (a == 0 || b == 0) {
            if (a != 0) pair_retire(k, a);
            if (b != 0) pair_retire(k, b);
            k.w32(pair + kFirst, kNoSlot);
            k.w32(pair + kSecond, kNoSlot);
            continue;
        }
        bool split = false;
        const i32 at = pair_car_index(k, a);
        const u32 stage = k.external(kStageOf, k.r32(a + kCarStageKey), static_cast<u32>(at));
        if (k.external(kStageWindow, stage, static_cast<u32>(at)) != 0) {
            const i32 la = static_cast<std::int8_t>(k.r8(a + kCarLane)), lb = static_cast<std::int8_t>(k.r8(b + kCarLane));
            // Where the stage window answers non-zero, lanes up to 1 and lanes from 2 form two
            // sides. Lanes 1 and 2 split a pair, 0 and 1 do not.
            split = (la <= 1 && lb >= 2) || (lb <= 1 && la >= 2);
        }
        const float d = pair_distance(k, k.r32(a + kCarSlot), k.r32(b + kCarSlot));
        if (d > k.rf(kLongestSpan) || split || (k.r32(a + kCarState) & kDropped) != 0 ||
            (k.r32(b + kCarState) & kDropped) != 0) {
            k.template method<0x509D80>(self, i, 1u);
            continue;
        }
        // The points and direction come first, since the angle class reads the fresh direction and
        // the rating call is handed the whole record.
        pair_measure(k, pair, a, b);
        k.wf(pair + kSpan, d);
        k.w8(pair + kSpanClass, pair_span_class(k, d));
        k.w8(pair + kAngleClass, k.external(kHeadingClass, player, pair + kDirection));
        const float r = static_cast<float>(k.template call_st0<0x46D220>(pair));
        const float w = k.rf(pair + kWeight), step = k.rf(kWeightStep);
        // The weight follows the new rating by at most one step a pass. With weight 10, rating 15
        // and step 2 it goes 12, 14, then 15, as the last gap is within a step.
        if (std::fabs((X87(r) - X87(w)).value) > static_cast<double>(step))
            k.wf(pair + kWeight, (r > w ? X87(w) + X87(step) : X87(w) - X87(step)).stored());
        else
            k.wf(pair + kWeight, r);
        --free;
    }
    // New pairs from the traffic ahead of the player.
    const i32 lo = static_cast<std::int16_t>(k.r16(request + kLow)), hi = static_cast<std::int16_t>(k.r16(request + kHigh));
    if (free != 0) {
        for (u32 c = k.r32(player + kCarNext), seen = 0; c != 0; c = k.r32(c + kCarNext)) kit::walk_step(k, seen, kit::kMostLinks);
        for (u32 c = k.r32(player + kCarNext); c != 0; c = k.r32(c + kCarNext)) {
            // Ends the walk instead of skipping the car, which relies on the list running outwards
            // from the player. The negated test also stops on an unordered distance.
            if (!(pair_distance(k, k.r32(player + kCarSlot), k.r32(c + kCarSlot)) < k.rf(kAhead))) break;
            const i32 at = pair_car_index(k, c);
            // Both ends of the stretch count as inside. The lead word must be exactly zero here,
            // while a partner's may also be negative.
            if (at < lo || at > hi || (k.r32(c + kCarFlags) & (kClaimed | kRetired | kOutFlag)) != 0 ||
                static_cast<std::int16_t>(k.r16(c + kCarLead)) != 0)
                continue;
            const u32 own = k.r32(c + kCarSlot);
            u32 best = kNoSlot;
            // The starting value is also the limit: a partner must be strictly closer than this.
            float nearest = k.rf(kNearest);
            for (u32 s = kFirstPartner; s <= kLastPartner; ++s) {
                if (s == own) continue;
                const u32 w = pair_running_work(k, s);
                if (w == 0 || (k.r32(w + kCarFlags) & kOutFlag) != 0 ||
                    static_cast<std::int16_t>(k.r16(w + kCarLead)) > 0)
                    continue;
                const i32 wat = pair_car_index(k, w);
                // For a car at index 100, partners from 95 to 105 qualify.
                if (std::abs(wat - at) > kPartnerReach) continue;
                const float e = pair_distance(k, own, s);
                // The strict comparison leaves an equal distance with the lower slot, found
                // earlier.
                if (!(e < nearest) || wat < lo || (k.r32(w + kCarFlags) & (kClaimed | kRetired)) != 0 || wat > hi)
                    continue;
                best = s;
                nearest = e;
            }
            if (best == kNoSlot) continue;
            const u32 partner = k.r32(kWorks + kWorkStride * best);
            // Both claims are set at once, so later turns of the walk cannot take either car
            // again.
            k.w32(partner + kCarFlags, k.r32(partner + kCarFlags) | kClaimed);
            k.w32(c + kCarFlags, k.r32(c + kCarFlags) | kClaimed);
            u32 i = 0;
            // Takes the lowest record with both sides empty.
            while (i < kPairCount && !(k.r32(upkeep_pair_at(self, i) + kFirst) == kNoSlot &&
                                       k.r32(upkeep_pair_at(self, i) + kSecond) == kNoSlot))
                ++i;
            const u32 pair = upkeep_pair_at(self, i);
            k.w32(pair + kFirst, own);
            k.w32(pair + kSecond, k.r32(partner + kCarSlot));
            pair_measure(k, pair, c, partner);
            k.wf(pair + kSpan, nearest);
            k.w8(pair + kSpanClass, pair_span_class(k, nearest));
            // The table has one byte per combination, four to a row, with the first car's kind
            // choosing the row: kinds 2 and 1 read byte 9. Upkeep never rewrites this class.
            k.w8(pair + kPairClass, k.r8(kClassTable + 4 * k.r32(c + kCarKind) + k.r32(partner + kCarKind)));
            k.w8(pair + kAngleClass, k.external(kHeadingClass, player, pair + kDirection));
            // A new pair takes its rating whole; only upkeep eases it by steps.
            k.wf(pair + kWeight, static_cast<float>(k.template call_st0<0x46D220>(pair)));
            if (--free == 0) break;
        }
    }
    // The middle markers turned, faster the longer the request runs.
    const u32 n = k.template call_pops<0x4493B0>(kSpinStep);
    // The integer reaches the conversion in ecx, not as a stack argument, and the float comes back
    // in st0.
    k.c.ecx = n;
    const float added = static_cast<float>(k.external_st0(kIntToFloat));
    // The spin is a running sum and the marker advances by an amount drawn from it, so the turn
    // speeds up. This happens even with no pairs.
    k.wf(self + kSpin, (X87(k.rf(self + kSpin)) + X87(added)).stored());
    k.c.ecx = k.template call_pops<0x4493B0>(k.rf(self + kSpin));
    const float whole = static_cast<float>(k.external_st0(kIntToFloat));
    const float a =
        (X87(whole) * X87(k.rf(kAngleUnit)) * X87(k.rf(kTurn)) + X87(k.rf(self + kMarker))).stored();
    // The raw sum is in the field while 0x449470 runs, then its result replaces it.
    k.wf(self + kMarker, a);
    k.wf(self + kMarker, static_cast<float>(k.template call_st0<0x449470>(a)));
}

}  // namespace vlrx86::body
