// What two touching LAN cars measure and do about it: the request manager's
// contact and push flags, the reaction priorities and closing steps, the hit
// kind, closing speed, bearing, contact side and deepest contact of a pair,
// the impact sounds with their cool-down, the re-placement on the road after
// a push, the velocity exchange with its contact boost, the course-position
// difference of two placements, the model record and the empty display.
//
// The vector routines called here are x87 single precision; the inline
// arithmetic of the velocity exchange and the boost is SSE (one rounding per
// operation, plain floats here). Every game constant is read at its use.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"
#include "translated/routines/common/empty_routine.h"

namespace vlrx86::body {

using kit::Ctx;

namespace netcar_contacts {
using X87 = velora::driving::X87;

// Car work.
inline constexpr u32 kCarSlot = 0, kCarFlags = 4, kCarModel = 17, kCarPos = 20, kCarVel = 32, kCarLane = 92,
                     kCarRoute = 96, kCarLength = 100, kCarSpeed = 452, kCarPolygon = 560, kCarGateA = 712,
                     kCarReaction = 752, kCarReading = 768, kCarSoundClass = 796, kCarClass = 804, kCarBoxes = 821,
                     kCarBox0 = 824, kCarEndTimer = 2894, kCarRole = 3348, kCarCoolDown = 3362;
inline constexpr u32 kBoxBytes = 492, kBoxGroup0 = 52, kGroupBytes = 212, kBoxCorners = 476;
inline constexpr u32 kRecordFirst = 4, kRecordBytes = 52, kRecordFlag = 4, kRecordFace = 8, kRecordAlong = 12,
                     kRecordNormal = 16, kRecordInner = 28, kRecordOuter = 40;

// Game words and constants.
inline constexpr u32 kContactFlag = 0x7F95F4, kPushFlag = 0x7F95F8, kRequestManager = 0x7F9460;
inline constexpr u32 kRaceVariant = 0x78024C, kSectionMode = 0x80FB14, kPlainCount = 0x804388;
inline constexpr u32 kReactionRecords = 0x5E0990, kSoundTable = 0x5E0A78, kLaneSections = 0x780228;
inline constexpr u32 kSteps = 0x6AC898, kVariantSteps = 0x6AC8A0, kFactors = 0x6AC8A8, kVariantFactors = 0x6AC8B4,
                     kWeightHeld = 0x6AC8E0, kWeightHeavy = 0x6AC8E4, kWeightLight = 0x6AC8E8;
inline constexpr u32 kHardClosing = 0x5B440C, kHalf = 0x628064, kSoundSpeed = 0x628324, kStepUnit = 0x5B43A4,
                     kTwoTo32 = 0x628070, kFeedbackGate = 0x6281F0, kStrongFeedback = 0x5C4044,
                     kMediumFeedback = 0x6280E4, kBoostSpeed = 0x5AFD28, kModels = 0x650500;
inline constexpr u32 kNoSlot = 410;

// Game routines outside the set.
inline constexpr u32 kSessionQuery = 0x55A930, kPlaySound = 0x424940, kGroundQuery = 0x43EB60,
                     kImpactFeedback = 0x46C780, kLaneEnd = 0x43D470, kStageLevel = 0x44C940,
                     kPlainQuery = 0x46C500;

inline u32 box_of(u32 car, u32 b) { return car + kCarBox0 + kBoxBytes * b; }
inline u32 record_of(u32 group, u32 j) { return group + kRecordFirst + kRecordBytes * j; }

// The step table the race variant picks: 1 and 3 take the second.
template <class S>
u32 step_table(Ctx<S>& k) {
    const u32 v = k.r32(kRaceVariant);
    return v == 1 || v == 3 ? kVariantSteps : kSteps;
}

// A step entry as the game converts it: FILD of the word, 2^32 added when it
// reads negative, times the step unit; x87 single precision.
template <class S>
X87 step_speed(Ctx<S>& k, u32 i) {
    const u32 w = k.r32(step_table(k) + 4 * i);
    X87 v(static_cast<i32>(w));
    if (static_cast<i32>(w) < 0) v = v + X87(k.rf(kTwoTo32));
    return v * X87(k.rf(kStepUnit));
}

// The weight of a car in the velocity exchange.
template <class S>
float exchange_weight(Ctx<S>& k, u32 car) {
    if ((k.r32(car + kCarFlags) & 1u) != 0) return k.rf(kWeightHeld);
    return k.r32(car + kCarClass) < 3 ? k.rf(kWeightLight) : k.rf(kWeightHeavy);
}

// The impact sound of row `row`, column `column`, and the cool-down.
template <class S>
void impact_sound(Ctx<S>& k, u32 car, u32 row, u32 column) {
    k.external(kPlaySound, k.r32(kSoundTable + 16 * row + 4 * column));
    k.w8(car + kCarCoolDown, 60);
}

// A LAN session mutes cars of network roles 2 and 3.
template <class S>
bool session_mutes(Ctx<S>& k, u32 car) {
    if (k.external(kSessionQuery, kit::Ecx{kRequestManager}) == 0) return false;
    const u32 role = k.r32(car + kCarRole);
    return role == 2 || role == 3;
}

// The speed from a velocity, the squares and sums inline: (z z + y y) + x x.
template <class S>
void speed_from_velocity(Ctx<S>& k, u32 car) {
    const float x = k.rf(car + kCarVel), y = k.rf(car + kCarVel + 4), z = k.rf(car + kCarVel + 8);
    const float sum = (z * z + y * y) + x * x;
    k.wf(car + kCarSpeed, static_cast<float>(k.template call_st0<0x449380>(sum)));
}
}  // namespace netcar_contacts

// 0x46C3C0: the request manager's contact flag.
template <class S>
u32 F_46c3c0(Ctx<S>& k) {
    return k.r32(netcar_contacts::kContactFlag);
}

// 0x46C3D0: the request manager's push flag.
template <class S>
u32 F_46c3d0(Ctx<S>& k) {
    return k.r32(netcar_contacts::kPushFlag);
}

// 0x475F70: the hit kind of A on B, 16 to 19: hard or not by the closing
// speed along the line from A to B (a NaN speed is not hard), light or heavy
// by B's vehicle class read unsigned.
template <class S>
u32 F_475f70(Ctx<S>& k, u32 a, u32 b) {
    using namespace netcar_contacts;
    kit::Locals v(k.c, 48);
    const u32 rel = v.at(0), line = v.at(16), along = v.at(32);
    for (u32 o = 0; o < 12; o += 4) k.wf(rel + o, (X87(k.rf(a + kCarVel + o)) - X87(k.rf(b + kCarVel + o))).stored());
    k.template call<0x40EFA0>(line, b + kCarPos, a + kCarPos);
    k.template call<0x40F1F0>(along, rel, line);
    const double s = k.template call_st0<0x40F0E0>(along);
    const bool light = k.r32(b + kCarClass) <= 2;
    if (s >= static_cast<double>(k.rf(kHardClosing))) return light ? 19 : 16;
    return light ? 18 : 17;
}

// 0x4F65A0: the priority byte of a reaction code in AL; the rest of EAX is
// what the index arithmetic (3 k) left there.
template <class S>
u32 F_4f65a0(Ctx<S>& k, u32 code) {
    const u32 three = 3u * static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(code & 0xFF)));
    return (three & 0xFFFFFF00u) | k.r8(netcar_contacts::kReactionRecords + 4 * three);
}

// 0x4F65B0: step entry i of the closing step table the race variant picks;
// ECX keeps the variant word.
template <class S>
u32 F_4f65b0(Ctx<S>& k, kit::Eax i) {
    using namespace netcar_contacts;
    const u32 entry = k.r32(step_table(k) + 4 * i.value);
    k.c.ecx = k.r32(kRaceVariant);
    return entry;
}

// 0x4F6640: the contact side of box 0 of a car as three signs (255 for -1):
// spin (EBX), lateral and end. Corner flags first, then the first record
// with a face, group 0 before group 1.
template <class S>
void F_4f6640(Ctx<S>& k, kit::Esi car, kit::Ebx spin_at, u32 lateral_at, u32 end_at) {
    using namespace netcar_contacts;
    const u32 box = box_of(car, 0);
    const auto corner = [&](u32 j) { return k.r32(box + kBoxCorners + 4 * j) != 0; };
    const auto put = [&](i32 spin, i32 lateral, i32 end) {
        k.w8(spin_at, static_cast<u32>(spin) & 0xFF);
        k.w8(lateral_at, static_cast<u32>(lateral) & 0xFF);
        k.w8(end_at, static_cast<u32>(end) & 0xFF);
    };
    if (corner(0) || corner(1)) return put(-1, -1, corner(0) ? 1 : -1);
    if (corner(2) || corner(3)) return put(1, 1, corner(3) ? 1 : -1);
    u32 found = 0;
    for (u32 g = 0; g < 2 && found == 0; ++g)
        for (u32 j = 0; j < 4 && found == 0; ++j) {
            const u32 r = record_of(box + kBoxGroup0 + kGroupBytes * g, j);
            if (static_cast<i32>(k.r32(r + kRecordFace)) != -1) found = r;
        }
    if (found == 0) return put(1, 0, 1);
    const i32 face = static_cast<i32>(k.r32(found + kRecordFace));
    const bool first_half = k.rf(kHalf) >= k.rf(found + kRecordAlong);
    if (face == 0) return put(-1, -1, first_half ? 1 : -1);
    if (face == 2) return put(1, 1, first_half ? 1 : -1);
    put(first_half ? -1 : 1, 0, face == 3 ? 1 : -1);
}

// 0x4F68F0: the closing speed of A (EAX) and B (ECX) in ST(0): the length of
// B's velocity less A's projected onto the line from B to A.
template <class S>
double F_4f68f0(Ctx<S>& k, kit::Eax a, kit::Ecx b) {
    using namespace netcar_contacts;
    kit::Locals v(k.c, 48);
    const u32 rel = v.at(0), line = v.at(16), along = v.at(32);
    for (u32 o = 0; o < 12; o += 4)
        k.wf(rel + o, (X87(k.rf(b.value + kCarVel + o)) - X87(k.rf(a.value + kCarVel + o))).stored());
    k.template call<0x40EFA0>(line, a.value + kCarPos, b.value + kCarPos);
    k.template call<0x40F1F0>(along, rel, line);
    return k.template call_st0<0x40F0E0>(along);
}

// 0x4F6960: the bearing of B from A's horizontal direction of travel: the
// cosine and sine of the angle between them, both unit vectors first.
template <class S>
void F_4f6960(Ctx<S>& k, kit::Eax a, u32 b, u32 cosine_at, u32 sine_at) {
    using namespace netcar_contacts;
    kit::Locals v(k.c, 32);
    const u32 heading = v.at(0), line = v.at(16);
    k.wf(heading, k.rf(a.value + kCarVel));
    k.wf(heading + 4, 0.0f);
    k.wf(heading + 8, k.rf(a.value + kCarVel + 8));
    k.template call<0x40EFA0>(line, b + kCarPos, a.value + kCarPos);
    k.template call_st0<0x40EEB0>(heading);
    k.template call_st0<0x40EEB0>(line);
    const X87 hx = k.rf(heading), hz = k.rf(heading + 8), dx = k.rf(line), dz = k.rf(line + 8);
    k.wf(cosine_at, (hx * dx + hz * dz).stored());
    k.wf(sine_at, (hz * dx - hx * dz).stored());
}

// 0x4F6AC0: the deepest contact of a group: the penetration (inner less
// outer point) of the longest record with a contact and its normal; equal
// or NaN lengths keep the earlier record. EAX 1 when any record holds one.
template <class S>
u32 F_4f6ac0(Ctx<S>& k, kit::Eax group, kit::Edi penetration, u32 normal) {
    using namespace netcar_contacts;
    const u32 out = penetration.value;
    k.w32(out, 0), k.w32(out + 4, 0), k.w32(out + 8, 0);
    kit::Locals v(k.c, 16);
    const u32 candidate = v.at(0);
    bool taken = false;
    for (u32 j = 0; j < 4; ++j) {
        const u32 r = record_of(group.value, j);
        if (k.r32(r + kRecordFlag) == 0) continue;
        k.template call<0x40EFA0>(candidate, r + kRecordInner, r + kRecordOuter);
        bool take = !taken;
        if (taken) {
            const double kept = k.template call_st0<0x40F0E0>(out);
            const float length = static_cast<float>(k.template call_st0<0x40F0E0>(candidate));
            take = kept < static_cast<double>(length);
        }
        if (take)
            for (u32 o = 0; o < 12; o += 4) {
                k.w32(out + o, k.r32(candidate + o));
                k.w32(normal + o, k.r32(r + kRecordNormal + o));
            }
        taken = true;
    }
    return taken ? 1 : 0;
}

// 0x4F65D0: the impact sound of S (EDI) for a contact with K (EAX): the
// column by K's model kind, muted for S's network roles 2 and 3 in a LAN
// session and while S's cool-down (a signed byte) runs.
template <class S>
void F_4f65d0(Ctx<S>& k, kit::Eax other, kit::Edi car, u32 row) {
    using namespace netcar_contacts;
    const std::int8_t model = static_cast<std::int8_t>(k.r8(other.value + kCarModel));
    const u32 column = model == 31 ? 2 : (model >= 39 && model <= 43) ? 1 : 0;
    if (session_mutes(k, car.value)) return;
    if (static_cast<std::int8_t>(k.r8(car.value + kCarCoolDown)) > 0) return;
    impact_sound(k, car.value, row, column);
}

// 0x4F67A0: the impact sound of S (ESI) by its own sound class, from the
// impact sound speed on (equal or NaN readings play); cool-down and speed
// are looked at before the session.
template <class S>
void F_4f67a0(Ctx<S>& k, kit::Esi car, u32 row) {
    using namespace netcar_contacts;
    if (static_cast<std::int8_t>(k.r8(car.value + kCarCoolDown)) >= 1) return;
    if (k.rf(car.value + kCarReading) < k.rf(kSoundSpeed)) return;
    const u32 cls = k.r32(car.value + kCarSoundClass);
    const u32 column = cls == 1 ? 2 : cls == 2 ? 1 : 0;
    if (session_mutes(k, car.value)) return;
    impact_sound(k, car.value, row, column);
}

// 0x4F69F0: a pushed car settled on the road again: the ground query gives
// its lane and polygon, the polygon its length index, a lane change its
// route code; an end-face contact in records 1 to 3 starts the end contact
// timer while it is not running.
template <class S>
void F_4f69f0(Ctx<S>& k, kit::Esi car_in) {
    using namespace netcar_contacts;
    const u32 car = car_in.value;
    if ((k.r8(car + kCarFlags) & 2u) != 0) return;
    const u32 old_lane = k.r32(car + kCarLane);
    const u32 lane = k.external(kGroundQuery, 256u, car + kCarPos, car + kCarPolygon, 0u, 0u);
    k.w32(car + kCarLane, lane);
    const u32 polygon = k.r32(car + kCarPolygon);
    const u32 length = polygon == 0xFFFFFFFFu ? 0 : k.r16(k.r32(kLaneSections + 4 * lane) + 2 * polygon);
    k.w16(car + kCarLength, length);
    if (lane != old_lane) k.w32(car + kCarRoute, lane != 0 ? 100 : 0);
    if (k.r16(car + kCarEndTimer) != 0) return;
    const u32 boxes = k.r8(car + kCarBoxes);
    if (boxes == 0) return;
    static constexpr u32 kPairs[8][2] = {{936, 940},   {1148, 1152}, {988, 992},   {1200, 1204},
                                         {1040, 1044}, {1252, 1256}, {1092, 1096}, {1304, 1308}};
    for (u32 b = 0; b < boxes; ++b)
        for (const auto& pair : kPairs)
            if (k.r32(car + pair[0] + kBoxBytes * b) != 0 && k.r32(car + pair[1] + kBoxBytes * b) == 3)
                k.w16(car + kCarEndTimer, 60);
}

// 0x4F6820: the contact boost: a car with state bit 0 in reaction 7 (bit 0
// of the reaction word set) above the boost speed (a NaN speed too) gets its
// velocity set to 1.3842746 along its direction.
template <class S>
void F_4f6820(Ctx<S>& k, kit::Esi car_in) {
    using namespace netcar_contacts;
    const u32 car = car_in.value;
    if ((k.r32(car + kCarFlags) & 1u) == 0 || (k.r32(car + kCarReaction) & 0x7Du) != 0x1Du) return;
    if (k.rf(car + kCarSpeed) <= k.rf(kBoostSpeed)) return;
    kit::Locals l(k.c, 12);
    const u32 v = l.at(0);
    for (u32 o = 0; o < 12; o += 4) k.w32(v + o, k.r32(car + kCarVel + o));
    k.template call<0x40EF00>(v);
    k.template call<0x40F050>(v, v, std::bit_cast<float>(0x3FB12FE9u));
    const float x = k.rf(v), y = k.rf(v + 4), z = k.rf(v + 8);
    k.wf(car + kCarVel + 8, z);
    k.wf(car + kCarVel + 4, y);
    k.wf(car + kCarVel, x);
    const float sum = x * x + (z * z + y * y);
    k.wf(car + kCarSpeed, static_cast<float>(k.template call_st0<0x449380>(sum)));
}

// 0x4F7BF0: the velocity exchange of A (EAX) and B (EDI): the response
// factor by the closing speed's band, each car's weight, a hard contact's
// factored difference or a soft one's capped push (the vertical component
// still factored), from the velocities before either changed; a held car
// keeps its velocity. B's pad may be asked for a rumble.
template <class S>
void F_4f7bf0(Ctx<S>& k, kit::Eax a_in, kit::Edi b_in) {
    using namespace netcar_contacts;
    const u32 a = a_in.value, b = b_in.value;
    kit::Locals l(k.c, 96);
    const u32 rel = l.at(0), line = l.at(16), along = l.at(32), copy_a = l.at(48), copy_b = l.at(64), push = l.at(80);
    for (u32 o = 0; o < 12; o += 4) k.wf(rel + o, k.rf(a + kCarVel + o) - k.rf(b + kCarVel + o));
    k.template call<0x40EFA0>(line, b + kCarPos, a + kCarPos);
    k.template call<0x40F1F0>(along, rel, line);
    const float c = static_cast<float>(k.template call_st0<0x40F0E0>(along));
    const u32 factors = (k.r32(kRaceVariant) == 1 || k.r32(kRaceVariant) == 3) ? kVariantFactors : kFactors;
    const float r = step_speed(k, 1).value < static_cast<double>(c)   ? k.rf(factors + 8)
                    : step_speed(k, 0).value < static_cast<double>(c) ? k.rf(factors + 4)
                                                                      : k.rf(factors);
    if ((k.r8(b + kCarFlags) & 0x20u) != 0 && (k.r32(a + kCarFlags) & 1u) != 0 && k.r32(kSectionMode) != 0 &&
        k.rf(kFeedbackGate) > k.rf(b + kCarGateA)) {
        const u32 level = k.rf(kStrongFeedback) < c ? 3 : c > k.rf(kMediumFeedback) ? 4 : 5;
        k.external(kImpactFeedback, b, level, 0x3F800000u);
    }
    const float weight_a = exchange_weight(k, a), weight_b = exchange_weight(k, b);
    for (u32 o = 0; o < 12; o += 4) {
        k.w32(copy_a + o, k.r32(a + kCarVel + o));
        k.w32(copy_b + o, k.r32(b + kCarVel + o));
    }
    const auto change = [&](u32 car, u32 own, u32 other, float weight) {
        if ((k.r32(car + kCarFlags) & 0x400000u) != 0) return;
        const X87 soft_limit = step_speed(k, 0);
        if (soft_limit.value < static_cast<double>(c)) {
            for (u32 o = 0; o < 12; o += 4)
                k.wf(car + kCarVel + o, ((k.rf(other + o) - k.rf(own + o)) * weight) * r + k.rf(car + kCarVel + o));
        } else {
            k.template call<0x40EFA0>(push, other, own);
            k.template call<0x40EF00>(push);
            const float speed = k.rf(car + kCarSpeed);
            const float cap = static_cast<double>(speed) < step_speed(k, 0).value ? speed : step_speed(k, 0).stored();
            k.template call<0x40F050>(push, push, cap);
            k.wf(car + kCarVel, k.rf(push) + k.rf(car + kCarVel));
            k.wf(car + kCarVel + 4, ((k.rf(other + 4) - k.rf(own + 4)) * weight) * r + k.rf(car + kCarVel + 4));
            k.wf(car + kCarVel + 8, k.rf(car + kCarVel + 8) + k.rf(push + 8));
        }
        k.w32(car + kCarFlags, k.r32(car + kCarFlags) | 0x4000000u);
    };
    change(a, copy_a, copy_b, weight_a);
    speed_from_velocity(k, a);
    k.template call<0x4F6820>(kit::Esi{a});
    change(b, copy_b, copy_a, weight_b);
    speed_from_velocity(k, b);
    k.template call<0x4F6820>(kit::Esi{b});
}

// 0x4F8210: the momentum exchange of A (ESI) and B (EDI) when both carry
// state bit 0 and one bit 1: the part of the relative velocity along the
// line from A to B, taken from A and given to B by each car's weight and
// the closing speed's push factor, unless B holds its contact with A.
template <class S>
void F_4f8210(Ctx<S>& k, kit::Esi a_in, kit::Edi b_in) {
    using namespace netcar_contacts;
    const u32 a = a_in.value, b = b_in.value;
    kit::Locals l(k.c, 48);
    const u32 rel = l.at(0), line = l.at(16), along = l.at(32);
    for (u32 o = 0; o < 12; o += 4) k.wf(rel + o, (X87(k.rf(a + kCarVel + o)) - X87(k.rf(b + kCarVel + o))).stored());
    k.template call<0x40EFA0>(line, b + kCarPos, a + kCarPos);
    k.template call<0x40F1F0>(along, rel, line);
    const double c = k.template call_st0<0x40F0E0>(along);
    const float push = c > step_speed(k, 1).value   ? k.rf(0x5B0068)
                       : c > step_speed(k, 0).value ? k.rf(kHalf)
                                                    : k.rf(0x5C403C);
    if ((k.r32(b + kCarFlags) & 0x400000u) != 0 && k.r32(a + 3488) == k.r32(b + kCarSlot)) return;
    const X87 weight_a = exchange_weight(k, a), weight_b = exchange_weight(k, b);
    for (u32 o = 0; o < 12; o += 4) {
        const X87 p = k.rf(along + o);
        k.wf(a + kCarVel + o, (X87(k.rf(a + kCarVel + o)) - (p * weight_a) * X87(push)).stored());
        k.wf(b + kCarVel + o, (X87(k.rf(b + kCarVel + o)) + (p * weight_b) * X87(push)).stored());
    }
    k.w32(a + kCarFlags, k.r32(a + kCarFlags) | 0x4000000u);
    k.w32(b + kCarFlags, k.r32(b + kCarFlags) | 0x4000000u);
    speed_from_velocity(k, a);
    speed_from_velocity(k, b);
}

// 0x46F920: the length-index difference of two placements over the lanes:
// on one lane the plain difference, across two the shorter way round (a
// tie the way back), the end of b's lane asked first.
template <class S>
i32 F_46f920(Ctx<S>& k, u32 a, u32 b) {
    using namespace netcar_contacts;
    const u32 la = k.r32(a), lb = k.r32(b);
    const i32 ia = static_cast<std::int16_t>(k.r16(a + 8)), ib = static_cast<std::int16_t>(k.r16(b + 8));
    if (la == lb) return ia - ib;
    const i32 forward = static_cast<i32>(static_cast<u32>(ia - ib) + (k.external(kLaneEnd, lb) & 0xFFFF) + 1);
    const i32 backward = static_cast<i32>((k.external(kLaneEnd, la) & 0xFFFF) + static_cast<u32>(ib - ia) + 1);
    return forward < backward ? forward : static_cast<i32>(0u - static_cast<u32>(backward));
}

// 0x46F990: the course-position difference of two placements: the plain
// difference of 0x46F920 (entered by a jump) in the plain mode or when
// 0x46C500 asks for it; otherwise by stage levels, with the far-apart
// sentinels 100000 and -100000.
template <class S>
kit::Tail F_46f990(Ctx<S>& k, u32 a, u32 b) {
    using namespace netcar_contacts;
    if (k.r32(kSectionMode) != 0 && static_cast<std::int16_t>(k.r16(kPlainCount)) > 0)
        return k.template jump<0x46F920>();
    if (k.external(kPlainQuery) != 0) return k.template jump<0x46F920>();
    const i32 ha = static_cast<i32>(k.external(kStageLevel, k.r32(a + 12)));
    const i32 hb = static_cast<i32>(k.external(kStageLevel, k.r32(b + 12)));
    const i32 d = static_cast<i32>(static_cast<u32>(ha) - static_cast<u32>(hb));
    if (d > 1) return k.done(100000);
    if (d < -1) return k.done(static_cast<u32>(-100000));
    const u32 la = k.r32(a), lb = k.r32(b), ka = k.r32(a + 12), kb = k.r32(b + 12);
    const u32 diff = static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(a + 8))) -
                                      static_cast<i32>(static_cast<std::int16_t>(k.r16(b + 8))));
    const auto end = [&](u32 lane) { return k.external(kLaneEnd, lane) & 0xFFFF; };
    if (la == lb) {
        if (ka == kb) return k.done(diff);
        return k.done(ha <= hb ? static_cast<u32>(-100000) : 100000u);
    }
    if (ka != kb) {
        if (k.r32(kSectionMode) != 0 && la == 1) return k.done(diff - end(1) - 1);
        return k.done(diff + end(lb) + 1);
    }
    if (la != 0) return k.done(diff + end(lb) + 1);
    return k.done(diff - end(0) - 1);
}

// 0x4866C0: the 68-byte record of a model kind.
template <class S>
u32 F_4866c0(Ctx<S>&, u32 model) {
    return netcar_contacts::kModels + 68u * model;
}


}  // namespace vlrx86::body
