// The once-a-frame car-to-car collision pass of a LAN race: the previous
// frame's contact state cleared and the boxes saved (lengthened by each
// car's box shift), every pair of taking-part cars in reach and in course
// range tested box by box both ways, touching cars pushed apart and put back
// on the road, the reactions and the momentum exchange of each first car
// with the last car it touched, and the boxes restored.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace netcar_pass {
using X87 = velora::driving::X87;

// Car work.
inline constexpr u32 kSlotNumber = 0, kFlags = 4, kStateByte = 8, kParticipant = 16, kModel = 17, kPos = 20,
                     kPlacement = 92, kSpeed = 452, kCrashTime = 712, kCrashHeight = 732, kRanking = 768,
                     kKind = 804, kDetail = 809, kBoxCount = 821, kBox0 = 824, kContactPartner = 2792,
                     kContactTimer = 2892, kSecondTimer = 2894, kFollowed = 3168, kBoxShift = 3364, kTouched = 3540;
// Collision box.
inline constexpr u32 kBoxBytes = 492, kSavedBox = 984, kXMax = 0, kHeight = 4, kZMax = 8, kXMin = 12, kZMin = 20,
                     kRadius = 24, kInnerXMax = 28, kInnerXMin = 40, kBlocks = 52, kBlockBytes = 212, kCornerFlags = 476;
// Event slots and game words.
inline constexpr u32 kSlotWorks = 0x799B38, kSlotFlags = 0x79FB48, kCarCount = 0x680AD4, kGameMode = 0x780258,
                     kRaceState = 0x78026C, kFollowLimit = 0x6282A8, kShiftFloor = 0x6281F0, kHalf = 0x628064,
                     kOne = 0x62806C, kLeastRanking = 0x5E0AC0, kPairTable = 0x6AC8F0;
inline constexpr u32 kNoSlot = 410, kOrderEntries = 8, kMostBoxes = 2;

// Frame: the participant order table, the two contact blocks, the touch
// flag and the last car touched.
inline constexpr u32 kFrameBytes = 576, kOrder = 0, kL1 = 32, kL2 = 32 + 212, kTouch = 456, kLast = 460;

template <class S>
bool present(Ctx<S>& k, u32 slot) {
    return (k.r8(kSlotFlags + slot) & 3u) == 2;
}
template <class S>
u32 work_of(Ctx<S>& k, u32 slot) {
    return k.r32(kSlotWorks + 60 * slot);
}

// A car work holds two boxes, each with a contact block per box of the
// other car, and their saved copies follow the second: a box count above
// two would clear, lengthen and restore the next fields and cars as boxes,
// and try every pair of up to 255 boxes a side.
inline constexpr const char* kTooManyBoxes = "car with more collision boxes than a car work holds";
template <class S>
u32 boxes_of(Ctx<S>& k, u32 car) {
    const u32 boxes = k.r8(car + kBoxCount);
    if (boxes > kMostBoxes) k.fail(kTooManyBoxes);
    return boxes;
}

// A contact block emptied: any-hit word 0, each record {0, 0, -1}.
template <class S>
void clear_block(Ctx<S>& k, u32 block) {
    k.w32(block, 0);
    for (u32 j = 0; j < 4; ++j) {
        const u32 r = block + 4 + 52 * j;
        k.w32(r, 0), k.w32(r + 4, 0), k.w32(r + 8, 0xFFFFFFFFu);
    }
}

template <class S>
void copy_words(Ctx<S>& k, u32 to, u32 from, u32 bytes) {
    for (u32 o = 0; o < bytes; o += 4) k.w32(to + o, k.r32(from + o));
}

template <class S>
double f64_at(Ctx<S>& k, u32 a) {
    return std::bit_cast<double>((u64{k.r32(a + 4)} << 32) | k.r32(a));
}

template <class S>
bool takes_part(Ctx<S>& k, u32 car) {
    return car != 0 && (k.r8(car + kStateByte) & 1u) == 0 && (k.r32(car + kFlags) & 0x40u) == 0 &&
           !(k.rf(car + kRanking) < k.rf(kLeastRanking)) && static_cast<std::int8_t>(k.r8(car + kDetail)) <= 10;
}

// |box shift| + the model's collision radius.
template <class S>
float radius_of(Ctx<S>& k, u32 car) {
    const double shift = k.template call_st0<0x449390>(k.rf(car + kBoxShift));
    const u32 model = k.template call<0x4866C0>(static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(car + kModel)))));
    return (X87(shift) + X87(k.rf(model + 24))).stored();
}

// Phase 1 for one car.
template <class S>
void clear_car(Ctx<S>& k, u32 c) {
    k.w32(c + kFlags, k.r32(c + kFlags) & 0xFBA6FFFFu);
    k.w32(c + kContactPartner, kNoSlot);
    k.w32(c + kTouched, kNoSlot);
    for (const u32 at : {kContactTimer, kSecondTimer}) {
        const auto t = static_cast<std::int16_t>(k.r16(c + at));
        if (t > 0) k.w16(c + at, static_cast<u32>(t - 1) & 0xFFFF);
    }
    const u32 followed = k.r32(c + kFollowed);
    if (followed != kNoSlot &&
        (!present(k, followed) || f64_at(k, kFollowLimit) >= static_cast<double>(k.rf(work_of(k, followed) + kCrashTime))))
        k.w32(c + kFollowed, kNoSlot);
    const u32 boxes = boxes_of(k, c);
    for (u32 b = 0; b < boxes; ++b) {
        const u32 box = c + kBox0 + kBoxBytes * b;
        clear_block(k, box + kBlocks);
        clear_block(k, box + kBlocks + kBlockBytes);
        for (u32 j = 0; j < 4; ++j) k.w32(box + kCornerFlags + 4 * j, 0);
        copy_words(k, box + kSavedBox, box, 52);
        const float shift = k.rf(c + kBoxShift);
        if (!(shift > k.rf(kShiftFloor))) continue;
        k.wf(box + kZMax, (X87(k.rf(box + kZMax)) + X87(shift)).stored());
        k.wf(box + kZMin, (X87(k.rf(box + kZMin)) + X87(shift)).stored());
        const X87 d = (X87(k.rf(box + kZMax)) - X87(k.rf(box + kZMin))) * X87(k.rf(kHalf));
        const X87 r(k.rf(box + kRadius));
        const float v = (r * r - d * d).stored();
        const auto root = [&] {
            return k.template call_st0<0x449380>(static_cast<float>(k.template call_st0<0x449390>(v)));
        };
        k.wf(box + kInnerXMax, (X87(k.rf(box + kXMax)) - X87(root())).stored());
        k.wf(box + kInnerXMin, (X87(root()) + X87(k.rf(box + kXMin))).stored());
    }
}

// The touch marks: a car with state bit 0 arms the other's contact timer
// (and names itself the partner while the timer still runs).
template <class S>
void touch_marks(Ctx<S>& k, u32 car, u32 other) {
    if ((k.r32(other + kFlags) & 1u) == 0) return;
    if (static_cast<std::int16_t>(k.r16(car + kContactTimer)) > 0) k.w32(car + kContactPartner, k.r32(other + kSlotNumber));
    k.w16(car + kContactTimer, 60);
}
}  // namespace netcar_pass

// 0x4F9EA0: the car-to-car collision pass of a LAN race. The participant
// order table has eight entries: a participant number above 7 or a car
// count above 8 is refused before the table is read or written outside
// them; a count of 0 or less takes the cars by slot. A running car with
// more than two boxes is refused before the pass writes anything.
template <class S>
void F_4f9ea0(Ctx<S>& k) {
    using namespace netcar_pass;
    kit::Locals frame(k.c, kFrameBytes);
    const u32 order = frame.at(kOrder), l1 = frame.at(kL1), l2 = frame.at(kL2), touch = frame.at(kTouch),
              last = frame.at(kLast);
    for (u32 n = 8; n < 32; ++n)
        if (present(k, n)) boxes_of(k, work_of(k, n));
    // Phase 1.
    for (u32 n = 8; n < 32; ++n) {
        if (!present(k, n)) continue;
        const u32 c = work_of(k, n);
        if ((k.r8(c + kStateByte) & 1u) == 0) clear_car(k, c);
    }
    // Phase 2: the participant order, then the pairs.
    const i32 count = static_cast<i32>(k.r32(kCarCount));
    if (count > static_cast<i32>(kOrderEntries)) k.fail("car count outside the participant order table");
    for (u32 i = 0; i < kOrderEntries; ++i) k.w32(order + 4 * i, 0);
    for (i32 m = 1; m <= count; ++m) {
        const u32 slot = 7 + static_cast<u32>(m);
        if (!present(k, slot)) continue;
        const u32 c = work_of(k, slot);
        const u32 participant = k.r8(c + kParticipant);
        if (participant >= kOrderEntries) k.fail("participant number outside the participant order table");
        k.w32(order + 4 * participant, c);
    }
    const auto car_at = [&](u32 i) -> u32 {
        if (static_cast<i32>(i) < count) return k.r32(order + 4 * i);
        return present(k, 8 + i) ? work_of(k, 8 + i) : 0;
    };
    for (u32 i = 0; i < 24; ++i) {
        const u32 f = car_at(i);
        if (!takes_part(k, f)) continue;
        k.template call<0x409EF0>();
        const float o = radius_of(k, f);
        k.w32(touch, 0);
        k.w32(last, 0);
        for (u32 j = i + 1; j < 24; ++j) {
            const u32 u = car_at(j);
            if (!takes_part(k, u)) continue;
            const float r = radius_of(k, u);
            const double dist = k.template call_st0<0x40F140>(u + kPos, f + kPos);
            // Passed over unless the sum exceeds the distance: an unordered
            // pair (a NaN radius or distance) is passed over, as the x87
            // flags of the comparison take the jump.
            if (!((X87(r) + X87(o)).value > dist)) continue;
            const i32 cs = static_cast<i32>(k.template call<0x46F990>(u + kPlacement, f + kPlacement));
            if (!(cs > -3 && cs < 60)) continue;
            const float share = (k.r32(u + kFlags) & 0x20000u) != 0
                                    ? k.rf(kOne)
                                    : (X87(k.rf(u + kSpeed)) / (X87(k.rf(f + kSpeed)) + X87(k.rf(u + kSpeed)))).stored();
            const float entry = k.rf(kPairTable + 4 * (k.r32(u + kKind) + 7 * k.r32(f + kKind)));
            const float ratio = entry >= share ? entry : share;
            const u32 boxes_f = boxes_of(k, f), boxes_u = boxes_of(k, u);
            for (u32 p = 0; p < boxes_f; ++p) {
                const u32 box_f = f + kBox0 + kBoxBytes * p;
                if (X87(k.rf(box_f + kHeight)).value <
                    (X87(k.rf(u + kCrashHeight)) - X87(r) * X87(k.rf(kHalf))).value)
                    continue;
                clear_block(k, l2);
                for (u32 q = 0; q < boxes_u; ++q) {
                    const u32 box_u = u + kBox0 + kBoxBytes * q;
                    if ((X87(k.rf(f + kCrashHeight)) - X87(o) * X87(k.rf(kHalf))).value > X87(k.rf(box_u + kHeight)).value)
                        continue;
                    clear_block(k, l1);
                    const u32 hit1 = k.template call<0x4F9000>(kit::Edi{u}, kit::Ebx{f}, l1, q, p);
                    if (hit1 != 0) copy_words(k, box_u + kBlocks + kBlockBytes * p, l1, kBlockBytes);
                    const u32 hit2 = k.template call<0x4F9000>(kit::Edi{f}, kit::Ebx{u}, l2, p, q);
                    if (hit2 != 0) copy_words(k, box_f + kBlocks + kBlockBytes * q, l2, kBlockBytes);
                    if (hit1 == 0 && hit2 == 0) continue;
                    touch_marks(k, f, u);
                    touch_marks(k, u, f);
                    k.w32(u + kTouched, k.r32(f + kSlotNumber));
                    k.w32(f + kFlags, k.r32(f + kFlags) | 0x100000u);
                    k.w32(f + kTouched, k.r32(u + kSlotNumber));
                    if (k.template call<0x4F8490>(f, u, l2, l1, ratio) != 0) {
                        k.template call<0x4F69F0>(kit::Esi{u});
                        k.w32(u + kFlags, k.r32(u + kFlags) | 0x10000u);
                    }
                    k.w32(touch, 1);
                    k.w32(last, u);
                }
            }
        }
        const u32 v = k.r32(last);
        if (k.r32(touch) == 1 && v != 0) {
            k.template call<0x4F69F0>(kit::Esi{f});
            k.w32(f + kFlags, k.r32(f + kFlags) | 0x10000u);
            k.w32(v + kTouched, k.r32(f + kSlotNumber));
            k.w32(f + kTouched, k.r32(v + kSlotNumber));
            const u32 state = k.r32(kRaceState);
            if (state == 16 || state == 3) {
                const float crash_time = k.rf(f + kCrashTime);
                const auto driven = [&](u32 x, u32 y) { k.template call<0x4F6FE0>(kit::Eax{x}, y); };
                const auto rival = [&](u32 x, u32 y) { k.template call<0x4F76E0>(kit::Eax{x}, y); };
                if (k.r32(kGameMode) == 4) {
                    if (k.r8(f + kParticipant) < k.r8(v + kParticipant)) {
                        driven(f, v), driven(v, f);
                    } else {
                        driven(v, f), driven(f, v);
                    }
                } else {
                    if (k.r32(f + kSlotNumber) == 8) driven(f, v); else rival(f, v);
                    if (k.r32(v + kSlotNumber) != 8) rival(v, f); else driven(v, f);
                }
                if (crash_time <= k.rf(kShiftFloor)) {
                    const u32 ff = k.r32(f + kFlags), vf = k.r32(v + kFlags);
                    if ((ff & 1u) != 0 && (vf & 1u) != 0 && ((ff | vf) & 2u) != 0)
                        k.template call<0x4F8210>(kit::Esi{f}, kit::Edi{v});
                    else
                        k.template call<0x4F7BF0>(kit::Eax{f}, kit::Edi{v});
                }
            }
        }
        k.template call<0x40A010>();
    }
    // Phase 3.
    for (u32 n = 8; n < 32; ++n) {
        if (!present(k, n)) continue;
        const u32 c = work_of(k, n);
        const u32 boxes = boxes_of(k, c);
        for (u32 b = 0; b < boxes; ++b) {
            const u32 box = c + kBox0 + kBoxBytes * b;
            copy_words(k, box, box + kSavedBox, 52);
        }
    }
}

}  // namespace vlrx86::body
