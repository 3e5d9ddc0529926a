// The arcade flow's contact pass between the cars of the event slots 8 to
// 31: each running car's collision bodies prepared for the frame (contact
// groups reset, shape backed up, inflated by the car's body inflation), every
// pair of running cars within reach box-tested body by body, and in the lower
// slot's car of a touching pair the partner's slot noted; no car moves and no
// reaction starts. The shapes are put back at the end.
#pragma once

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace contact {
inline constexpr u32 kFirstSlot = 8, kLastSlot = 31;
inline constexpr u32 kKeepFlags = 0xFBA6FFFF;
inline constexpr u32 kAbs = 0x449390, kSqrt = 0x449380, kPush = 0x409EF0, kPop = 0x40A010;
inline constexpr u32 kModelOf = 0x4866C0, kDistance = 0x40F140, kBoxes = 0x4F9000;
inline constexpr u32 kReachBase = 24;

inline u32 body(u32 work, u32 k) { return work + car::kBodies + car::kBodySize * k; }
inline u32 group(u32 work, u32 k, u32 other) { return body(work, k) + car::kGroups + car::kGroupSize * other; }

// A contact record emptied: count 0, each entry 0.0, 0.0, -1.
template <class S>
void reset_record(Ctx<S>& k, u32 record, bool count) {
    if (count) k.w32(record, 0);
    for (u32 j = 0; j < car::kGroupEntries; ++j) {
        const u32 e = record + 4 + car::kGroupEntry * j;
        k.wf(e, 0.0f);
        k.wf(e + 4, 0.0f);
        k.w32(e + 8, 0xFFFFFFFF);
    }
}

// sqrt(|e6^2 - h^2|) of a body, through the game's float helpers.
template <class S>
float inflated_span(Ctx<S>& k, u32 b) {
    using velora::driving::X87;
    const X87 h = (X87(k.rf(b + car::kBodyLow)) - X87(k.rf(b + car::kBodyHigh))) * X87(k.rf(car::kHalf));
    const X87 e6 = X87(k.rf(b + car::kBodyHalf));
    const float t = static_cast<float>((e6 * e6 - h * h).value);
    const float a = static_cast<float>(k.external_st0(kAbs, t));
    return static_cast<float>(k.external_st0(kSqrt, a));
}

// A running car's bodies for this frame: both contact groups reset, the
// four words cleared, the shape backed up; an inflated car's shape widened
// and its ends found again.
template <class S>
void prepare(Ctx<S>& k, u32 work) {
    using velora::driving::X87;
    const u32 n = k.r8(work + car::kBodyCount);
    for (u32 i = 0; i < n; ++i) {
        const u32 b = body(work, i);
        for (u32 g = 0; g < 2; ++g) reset_record(k, b + car::kGroups + car::kGroupSize * g, true);
        for (u32 w = 0; w < 4; ++w) k.w32(b + car::kBodyWords + 4 * w, 0);
        car::move32(k, b + car::kBodyBackup, b, car::kBodyShapeWords);
        const float inflation = k.rf(work + car::kInflation);
        if (!(inflation > k.rf(car::kInflateLimit))) continue;
        k.wf(b + car::kBodyLow, static_cast<float>((X87(k.rf(b + car::kBodyLow)) + X87(inflation)).value));
        k.wf(b + car::kBodyHigh, static_cast<float>((X87(k.rf(b + car::kBodyHigh)) + X87(inflation)).value));
        const float low = inflated_span(k, b);
        k.wf(b + car::kBodyLowEnd, static_cast<float>((X87(k.rf(b)) - X87(low)).value));
        const float high = inflated_span(k, b);
        k.wf(b + car::kBodyUpperEnd, static_cast<float>((X87(high) + X87(k.rf(b + car::kBodyCentre))).value));
    }
}

// |body inflation| + the model's base reach.
template <class S>
float reach(Ctx<S>& k, u32 work) {
    using velora::driving::X87;
    const u32 model = k.external(kModelOf, static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(work + car::kModel)))));
    const double inflation = k.external_st0(kAbs, k.rf(work + car::kInflation));
    return static_cast<float>((X87(inflation) + X87(k.rf(model + kReachBase))).value);
}

// A body high enough against the other car's height reference less half its
// reach (a NaN passes).
template <class S>
bool high_enough(Ctx<S>& k, u32 b, u32 other, float other_reach) {
    using velora::driving::X87;
    const X87 floor = X87(k.rf(other + car::kDisplayPosition + 4)) - X87(k.rf(car::kHalf)) * X87(other_reach);
    return !(X87(k.rf(b + car::kBodyHeight)) < floor);
}
}  // namespace contact

// 0x4FA890: the contact pass of the arcade flow.
template <class S>
void F_4fa890(Ctx<S>& k) {
    using namespace contact;
    using velora::driving::X87;
    for (u32 s = kFirstSlot; s <= kLastSlot; ++s) {
        if (!car::slot_running(k, s)) continue;
        const u32 c = car::slot_work(k, s);
        k.w32(c + car::kFlags, k.r32(c + car::kFlags) & kKeepFlags);
        k.w32(c + car::kPartner, car::kNoSlot);
        k.w32(c + car::kContactSlot, car::kNoSlot);
        prepare(k, c);
    }

    kit::Locals records(k.c, 2 * car::kGroupSize);
    const u32 first = records.at(0), second = records.at(car::kGroupSize);
    for (u32 a = kFirstSlot; a <= kLastSlot; ++a) {
        if (!car::slot_running(k, a)) continue;
        const u32 ca = car::slot_work(k, a);
        k.external(kPush);
        const float ra = reach(k, ca);
        for (u32 b = a + 1; a < kLastSlot && b <= kLastSlot; ++b) {
            if (!car::slot_running(k, b)) continue;
            const u32 cb = car::slot_work(k, b);
            const float rb = reach(k, cb);
            const double d = k.external_st0(kDistance, cb + car::kPosition, ca + car::kPosition);
            if (!((X87(ra) + X87(rb)).value > d)) continue;
            const u32 na = k.r8(ca + car::kBodyCount), nb = k.r8(cb + car::kBodyCount);
            for (u32 i = 0; i < na; ++i) {
                if (!high_enough(k, body(ca, i), cb, rb)) continue;
                reset_record(k, second, true);
                for (u32 j = 0; j < nb; ++j) {
                    if (!high_enough(k, body(cb, j), ca, ra)) continue;
                    bool found = false;
                    reset_record(k, first, true);
                    if (k.external(kBoxes, first, j, i, kit::Edi{cb}, kit::Ebx{ca}) != 0) {
                        k.copy(group(cb, j, i), first, car::kGroupSize);
                        found = true;
                    }
                    const u32 y = k.external(kBoxes, second, i, j, kit::Edi{ca}, kit::Ebx{cb});
                    if (y != 0) k.copy(group(ca, i, j), second, car::kGroupSize);
                    if (y != 0 || found) k.w32(ca + car::kPartner, k.r32(cb + car::kNumber));
                }
            }
        }
        k.external(kPop);
    }

    for (u32 s = kFirstSlot; s <= kLastSlot; ++s) {
        if (!car::slot_running(k, s)) continue;
        const u32 c = car::slot_work(k, s);
        const u32 n = k.r8(c + car::kBodyCount);
        for (u32 i = 0; i < n; ++i) car::move32(k, body(c, i), body(c, i) + car::kBodyBackup, car::kBodyShapeWords);
    }
}

}  // namespace vlrx86::body
