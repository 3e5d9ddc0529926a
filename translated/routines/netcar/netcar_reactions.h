// The collision reactions of two touching cars: the driven car's, which
// holds off while the cars interlock, may push the other car, grades the
// contact into a crash of kind 7 and records the hit; and the rival car's,
// which grades the closing speed against two steps and starts the reaction
// its code tables pick unless a higher-priority one runs. Both end with the
// impact sound; x87 single precision throughout.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace netcar_reactions {
using X87 = velora::driving::X87;

// Car work.
inline constexpr u32 kSlot = 0, kFlags = 4, kLane = 92, kLength = 100, kSpeed = 452, kSideValue = 620, kShake = 642,
                     kGateA = 712, kReactionWord = 752, kGateB = 760, kBodyClass = 800, kVehicleClass = 804,
                     kBoxCount = 821, kBox0 = 824, kContactPartner = 2792, kContactTimer = 2892, kHitState = 2904,
                     kReactionState = 2908, kPushTimer = 2916, kPushFlags = 3164, kPartnerSlot = 3168,
                     kHeldPartner = 3488, kHoldTimer = 3492, kHitPartner = 3496, kHitKind = 3500,
                     kImpactGate = 3508, kNetworkHold = 4144;
// Each box holds two groups of 212 bytes from offset 52, ending at 476, where the four corner
// words start; 476 + 16 gives the stride of 492.
inline constexpr u32 kBoxBytes = 492, kGroup0 = 52, kGroupBytes = 212, kCorners = 476;

// Game words and constants.
inline constexpr u32 kGameMode = 0x780258, kRaceVariant = 0x78024C, kGateLimit = 0x5A29E0, kHitRecordSpeed = 0x5A923C,
                     kStepUnit = 0x5B43A4, kStrongPush = 0x5B43EC, kHardClosing = 0x5B440C, kTwo = 0x6280B0,
                     kHalf = 0x628064, kZero = 0x619A34, kInterlock = 0x628128, kTraceScale = 0x6282CC,
                     kTraceTable = 0x4F76D0, kTwoTo32 = 0x628070, kLevelLimit = 0x628148, kTrafficLevels = 0x802B10,
                     kLightCodes = 0x6AC8C0, kMediumCodes = 0x6AC8C8, kHardCodes = 0x6AC8D0, kGrazingCodes = 0x6AC8D8,
                     kRequestManager = 0x7F9460;
// Game routines outside the set.
inline constexpr u32 kThrillMode = 0x45C440, kSession = 0x55A930, kApplyHit = 0x476260, kStartCrash = 0x4A6EA0,
                     kLaneEnd = 0x43D470;
inline constexpr u32 kNoSlot = 410;

// Address of the face code in record j. For box 0, group 1, j 2 it is car + 824 + 52 + 212 + 4 +
// 104 + 8 = car + 1204. In the loops below the group index of one car follows the box index of the
// other.
inline u32 face_at(u32 car, u32 box, u32 group, u32 j) {
    return car + kBox0 + kBoxBytes * box + kGroup0 + kGroupBytes * group + 4 + 52 * j + 8;
}

// Either value above the limit is enough; the comparison is strict, so a value equal to the limit
// does not gate the car.
template <class S>
bool gated(Ctx<S>& k, u32 car) {
    const float limit = k.rf(kGateLimit);
    return k.rf(car + kGateA) > limit || k.rf(car + kGateB) > limit;
}

// A face code in record j that interlocks: 0 or 2 in records 0 and 3,
// below 3 read unsigned in records 1 and 2.
inline bool interlocks(u32 j, u32 face) {
    return (j == 0 || j == 3) ? (face == 0 || face == 2) : face < 3;
}

// FILD of an unsigned step word (2^32 added when it reads negative) times
// the step unit.
template <class S>
X87 unsigned_steps(Ctx<S>& k, u32 word) {
    // The load is signed, so 0x80000000 arrives as -2147483648 and needs the addition to become
    // 2147483648 before it is scaled.
    X87 v(static_cast<i32>(word));
    if (static_cast<i32>(word) < 0) v = v + X87(k.rf(kTwoTo32));
    return v * X87(k.rf(kStepUnit));
}
}  // namespace netcar_reactions

// 0x4F6FE0: the reaction of the driven car A (EAX) to B: the hold while the
// contact records interlock, B's push, the grade of the contact into a crash
// of kind 7, the hit record and the impact sound, then the trace ending.
template <class S>
void F_4f6fe0(Ctx<S>& k, kit::Eax a_in, u32 b) {
    using namespace netcar_reactions;
    const u32 a = a_in.value;
    kit::Locals l(k.c, 16);
    // The hold slot serves twice: first as the integer flag of the network hold, then from step 11
    // as the closing speed in float bits, which the trace call at the end passes on as a raw word.
    // The flag must therefore be tested before step 11.
    const u32 hold = l.at(0), sine = l.at(4), signs = l.at(8);
    k.w32(hold, 0);
    u32 crash = 0;
    // These conditions are evaluated afresh at each use, and the calls short-circuit: the thrill
    // routine is asked only in game mode 2, and 0x46C3C0 only after the session routine returned
    // non-zero.
    const auto thrill = [&] { return k.r32(kGameMode) == 2 && k.external(kThrillMode) == 20; };
    const auto session = [&] {
        return k.external(kSession, kit::Ecx{kRequestManager}) != 0 && k.template call<0x46C3C0>() != 0;
    };
    const auto push_flag = [&] {
        return k.external(kSession, kit::Ecx{kRequestManager}) != 0 && k.template call<0x46C3D0>() != 0;
    };
    const auto sound = [&](u32 row) { k.template call<0x4F65D0>(kit::Eax{b}, kit::Edi{a}, row); };
    // 1-2.
    if (static_cast<std::int16_t>(k.r16(a + kNetworkHold)) > 0) {
        // This test takes the result 20 without looking at the game mode, unlike the thrill
        // condition above. A return here leaves the car work as it was.
        k.w32(hold, 1);
        if (k.external(kThrillMode) != 20 && !session()) return;
    }
    // Must be read before the partner and timer are overwritten below, or every contact would look
    // like a repeat.
    const bool repeat = k.r32(a + kHeldPartner) == k.r32(b + kSlot) && static_cast<std::int8_t>(k.r8(a + kHoldTimer)) > 0;
    // 3: held while the records interlock.
    if (k.r32(b + kHitState) != 18 && !gated(k, b)) {
        k.w32(a + kFlags, k.r32(a + kFlags) | 0x400000u);
        k.w32(a + kHeldPartner, k.r32(b + kSlot));
        // The timer is read back as a signed byte, so 120 stays positive; a value above 127 would
        // count as expired.
        k.w8(a + kHoldTimer, 120);
        // A repeat with the same partner has just renewed the hold and goes no further, so the
        // hold lasts while contacts keep arriving before the timer runs out.
        if (repeat) return;
        // An open case skips the record tests in the next block, but still has to pass the body
        // class test after it.
        const bool open = thrill() || session() || k.r32(hold) != 0;
        if (!open) {
            const u32 box_a = a + kBox0;
            if (k.r32(box_a + kCorners) != 0 || k.r32(box_a + kCorners + 12) != 0) return;
            const u32 boxes_b = k.r8(b + kBoxCount);
            for (u32 g = 0; g < boxes_b; ++g)
                for (u32 j = 0; j < 4; ++j)
                    if (interlocks(j, k.r32(face_at(a, 0, g, j)))) return;
            const float interlock = k.rf(kInterlock);
            for (u32 q = 0; q < boxes_b; ++q)
                for (u32 j = 0; j < 4; ++j) {
                    const u32 face = k.r32(face_at(b, q, 0, j));
                    const bool far = k.rf(face_at(b, q, 0, j) + 4) >= interlock;
                    // B's records are judged differently from A's: codes 0 and 2 hold in any
                    // record, but only when the float after the code reaches the threshold, while
                    // code 1 holds in the two middle records whatever that float is.
                    if ((face == 0 || face == 2) && far) return;
                    if ((j == 1 || j == 2) && face == 1) return;
                }
        }
        // For a B of body class 1 the hold is wider: code 1 on A's side, or 0, 2 or 3 on B's,
        // keeps it in any of the four records.
        if (k.r32(b + kBodyClass) == 1)
            for (u32 j = 0; j < 4; ++j) {
                if (k.r32(face_at(a, 0, 0, j)) == 1) return;
                const u32 face = k.r32(face_at(b, 0, 0, j));
                if (face == 0 || face == 2 || face == 3) return;
            }
    }
    // 4-5.
    k.w32(a + kHeldPartner, kNoSlot);
    k.w8(a + kHoldTimer, 0);
    // Reached only when nothing held the car. The returns inside step 3 leave this bit set along
    // with the partner and timer.
    k.w32(a + kFlags, k.r32(a + kFlags) & ~0x400000u);
    if (gated(k, a)) return;
    const u32 boxes_a = k.r8(a + kBoxCount);
    for (u32 p = 0; p < boxes_a; ++p)
        for (u32 g = 0; g < boxes_a; ++g)
            for (u32 j = 0; j < 4; ++j)
                if (k.r32(face_at(a, p, g, j)) == 3) return;
    // 6-7.
    if ((k.r32(b + kFlags) & 3u) == 3u) return sound(0);
    // A raised impact gate reduces the contact to its sound, except in the thrill or session
    // cases, which go on to the push.
    if (k.rf(a + kImpactGate) > k.rf(kHalf) && !thrill() && !session()) return sound(0);
    // 8-9: the push.
    if (thrill() || session()) {
        // A session pushes any vehicle class; the thrill case pushes only classes above 2, and
        // lower ones fall through to the full computation.
        if (session() || k.r32(b + kVehicleClass) > 2) {
            k.w32(b + kPushFlags, k.r32(b + kPushFlags) | 1u);
            if (push_flag()) {
                k.w16(b + kPushTimer, 90);
                // B's own speed is discarded: it leaves with a multiple of A's speed. The push
                // then returns with no crash, impact sound or trace.
                k.wf(b + kSpeed, (X87(k.rf(a + kSpeed)) * X87(k.rf(kStrongPush))).stored());
            } else {
                k.w16(b + kPushTimer, 60);
                k.wf(b + kSpeed, (X87(k.rf(a + kSpeed)) * X87(k.rf(kTwo))).stored());
            }
            k.external(kApplyHit, a, b);
            return;
        }
    }
    // 10.
    if ((k.r32(a + kFlags) & 1u) != 0 && k.r32(hold) != 0) return;
    // Any positive first gate value on B, even below the limit, is enough to apply the hit and
    // stop before grading.
    if (gated(k, b) || k.rf(b + kGateA) > k.rf(kZero)) {
        k.external(kApplyHit, a, b);
        return;
    }
    // 11: the full computation.
    k.template call<0x4F6640>(kit::Esi{a}, kit::Ebx{signs}, signs + 1, signs + 2);
    const std::int8_t spin = static_cast<std::int8_t>(k.r8(signs));
    k.template call<0x4F6960>(kit::Eax{a}, b, hold, sine);
    // A negative result from 0x4F6960 counts as no closing speed and becomes 0.0; otherwise that
    // result is replaced by the one from 0x4F68F0.
    if (k.rf(hold) < 0.0f)
        k.w32(hold, 0);
    else
        k.wf(hold, static_cast<float>(k.template call_st0<0x4F68F0>(kit::Eax{b}, kit::Ecx{a})));
    // A B that carries the reaction bit gives a minimum closing speed. With a step word of 5, a
    // speed of up to and including 5 units is raised to 6.
    if ((k.r32(b + kFlags) & 0x80000u) != 0) {
        const X87 t = unsigned_steps(k, k.template call<0x4F65B0>(kit::Eax{0}));
        if (t.value >= static_cast<double>(k.rf(hold)))
            k.wf(hold, unsigned_steps(k, k.template call<0x4F65B0>(kit::Eax{0}) + 1).stored());
    }
    const float u = k.rf(hold), hard = k.rf(kHardClosing);
    u32 grade = 1;
    // Grade 1 needs a closing speed above the hard limit, or A's own speed at or above it when B's
    // body class is not 3. The rest become 3 if B is in state 18, else 2. Grades 1 and 3 start the
    // crash; 1 and 2 may record the hit.
    if (!(u > hard) && (k.r32(b + kBodyClass) == 3 || !(k.rf(a + kSpeed) >= hard)))
        grade = k.r32(b + kHitState) == 18 ? 3 : 2;
    if (grade == 1 || grade == 3) {
        // The flag comes from A's spin sign for grade 1, but from the sign of B's side value for
        // grade 3.
        const u32 flag = grade == 1 ? (spin != -1 ? 1u : 0u) : (!(k.rf(b + kSideValue) >= 0.0f) ? 1u : 0u);
        k.external(kStartCrash, a, 7u, flag, 0u);
        crash = 7;
        k.w32(a + kFlags, k.r32(a + kFlags) | 0x80000u);
    }
    if ((grade == 1 || grade == 2) && u >= k.rf(kHitRecordSpeed)) {
        const u32 kind = k.template call<0x475F70>(a, b);
        const u32 mode = k.r32(kGameMode);
        // Modes 3 and 4 skip applying the hit, yet the partner and kind are still recorded below.
        if (mode != 3 && mode != 4) k.external(kApplyHit, a, b);
        k.w32(a + kHitPartner, k.r32(b + kSlot));
        k.w32(a + kHitKind, kind);
    }
    sound(3);
    // 12: the trace ending, which changes no guest state.
    const u32 end = k.external(kLaneEnd, k.r32(a + kLane)) & 0xFFFF;
    const float value = ((X87(static_cast<i32>(static_cast<std::int16_t>(k.r16(a + kLength)))) / X87(static_cast<i32>(end))) *
                         X87(k.rf(kTraceScale)))
                            .stored();
    // Here crash is 0 or 7. The range check comes first so that 0 never indexes the byte before
    // the table; 7 reads entry 6.
    if (crash >= 1 && crash <= 13 && k.r8(kTraceTable + crash - 1) <= 1)
        k.template call<0x49A650>(value, k.r32(kRaceVariant), k.r32(kGameMode), k.r32(hold), crash);
}

// 0x4F76E0: the reaction of the rival car A (EAX) to B: held while the
// records interlock, graded by the closing speed (or the course's far end)
// against the two steps, the reaction code from the tables by the grade and
// A's vehicle class, started unless a higher-priority one runs, the shake
// raised, the impact sound by row.
template <class S>
void F_4f76e0(Ctx<S>& k, kit::Eax a_in, u32 b) {
    using namespace netcar_reactions;
    const u32 a = a_in.value;
    const auto sound = [&](u32 row) { k.template call<0x4F67A0>(kit::Esi{a}, row); };
    // 1-2.
    if ((k.r32(a + kReactionWord) & 0x7Eu) == 0x1Au) k.w32(a + kPartnerSlot, k.r32(b + kSlot));
    // Matters only in the light grade below, where a contact without a live timer and partner
    // gives just the sound.
    const bool contact = static_cast<std::int16_t>(k.r16(a + kContactTimer)) > 0 && k.r32(a + kContactPartner) != kNoSlot;
    // 3.
    if (k.r32(a + kReactionState) != 18 && !gated(k, a) && (k.r32(b + kFlags) & 0x80000u) == 0) {
        k.w32(a + kFlags, k.r32(a + kFlags) | 0x400000u);
        const u32 na = k.r8(a + kBoxCount), nb = k.r8(b + kBoxCount);
        if (na != 0 && nb != 0) {
            const auto touching = [&](u32 x, u32 nx, u32 groups) {
                for (u32 p = 0; p < nx; ++p)
                    for (u32 g = 0; g < groups; ++g)
                        for (u32 j = 0; j < 4; ++j)
                            if (interlocks(j, k.r32(face_at(x, p, g, j)))) return true;
                return false;
            };
            // The test runs both ways, each car's boxes against the groups for the other's, and
            // one interlocking record on either side holds A with its flag bit left set.
            if (touching(a, na, nb) || touching(b, nb, na)) return;
        }
    }
    // 4-5.
    k.w32(a + kFlags, k.r32(a + kFlags) & ~0x400000u);
    if ((k.r32(a + kFlags) & 2u) != 0) return sound(0);
    kit::Locals l(k.c, 48);
    const u32 signs = l.at(0), rel = l.at(4), line = l.at(16), along = l.at(28);
    k.template call<0x4F6640>(kit::Esi{a}, kit::Ebx{signs}, signs + 1, signs + 2);
    const std::int8_t spin = static_cast<std::int8_t>(k.r8(signs)), end_sign = static_cast<std::int8_t>(k.r8(signs + 2));
    // 6.
    const u32 table = (k.r32(kRaceVariant) == 1 || k.r32(kRaceVariant) == 3) ? 0x6AC8A0 : 0x6AC898;
    X87 closing;
    const u32 lane = k.r32(b + kLane);
    bool far_end = lane == 1;
    if (lane == 0) {
        const i32 r = static_cast<i32>(k.external(kLaneEnd, 0u) & 0xFFFF);
        // With an end of 1000, position 961 counts as the far end (1001 > 1000) and 960 does not.
        far_end = static_cast<i32>(static_cast<std::int16_t>(k.r16(b + kLength))) + 40 > r;
    }
    if (far_end) {
        // One unit under the first step, so the contact is not graded medium by speed: a step word
        // of 30 gives 29 units. A word of 0 would wrap to 0xFFFFFFFF and give a huge speed.
        closing = unsigned_steps(k, k.r32(table) - 1);
    } else {
        for (u32 o = 0; o < 12; o += 4) k.wf(rel + o, (X87(k.rf(a + 32 + o)) - X87(k.rf(b + 32 + o))).stored());
        k.template call<0x40EFA0>(line, b + 20, a + 20);
        k.template call<0x40F1F0>(along, rel, line);
        closing = X87(k.template call_st0<0x40F0E0>(along));
    }
    // 7-8.
    const u32 column = k.r32(a + kVehicleClass) < 3 ? 4 : 0;
    // The column above is a byte offset into two-word code tables: 4 for vehicle classes below 3,
    // 0 for the others.
    if ((k.r32(a + kFlags) & 1u) == 0) return sound(0);
    // 9.
    u32 code = 0, row = 1, direction = spin != -1 ? 1 : 0;
    std::uint8_t shake = 32;
    const u32 bf = k.r32(b + kFlags);
    const auto hard = [&] {
        code = k.r32(kHardCodes + column);
        shake = 64;
        row = 3;
    };
    if (closing.value > unsigned_steps(k, k.r32(table + 4)).value) {
        hard();
    } else if (closing.value > unsigned_steps(k, k.r32(table)).value) {
        // A medium closing is raised to hard when B lacks flag bit 0 and the level in A's 96-byte
        // traffic entry is below the limit.
        if ((bf & 1u) == 0 && !(k.rf(kTrafficLevels + 96 * k.r32(a + kSlot)) >= k.rf(kLevelLimit)))
            hard();
        else
            code = k.r32(kMediumCodes + column);
    } else if (k.r32(a + kReactionState) == 18) {
        code = k.r32(kGrazingCodes + column);
        // Direction is 1 when exactly one of the two signs is -1: end -1 with spin 1 gives 1, both
        // -1 give 0.
        direction = (end_sign == -1) != (spin == -1) ? 1 : 0;
    } else if ((bf & 0x80001u) != 0x80001u) {
        if (!contact) return sound(0);
        code = k.r32(kLightCodes + column);
    } else {
        // The running reaction code sits in bits 2 to 6 of the word: 0x1A holds code 6.
        const u32 running = (k.r32(b + kReactionWord) >> 2) & 0x1F;
        code = k.r32((running == 6 || running == 3 ? kLightCodes : kMediumCodes) + column);
    }
    // 10-12.
    k.w32(a + kFlags, k.r32(a + kFlags) | 0x80000u);
    // Code 14 starts no reaction and leaves the shake alone, but the reaction bit is already set
    // and the sound still plays.
    if (code != 14) {
        if (gated(k, a)) {
            const std::int8_t mine =
                static_cast<std::int8_t>(k.template call<0x4F65A0>((k.r32(a + kReactionWord) >> 2) & 0x1F) & 0xFF);
            const std::int8_t theirs = static_cast<std::int8_t>(k.template call<0x4F65A0>(code) & 0xFF);
            // The priorities are compared as signed bytes, and a tie keeps the running reaction.
            if (!(theirs > mine)) return sound(row);
        }
        k.external(kStartCrash, a, code, direction, 0u);
        // The shake is only ever raised: 32 becomes 64 on a hard hit, and 64 survives a later
        // lighter one.
        if (k.r8(a + kShake) < shake) k.w8(a + kShake, shake);
    }
    sound(row);
}

}  // namespace vlrx86::body
