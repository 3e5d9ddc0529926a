// The recorded-car routines of the records module: the bound-car queries,
// the records work's reset, the questions about a pooled recorded-car
// record, and a recorded car's frame step, which plays its record or runs
// it on by its own velocity.
#pragma once

#include "bridge/translation_kit.h"
#include "race/ghost_guest_data.h"

namespace vlrx86::body {

using kit::Ctx;

namespace recorded_car_steps {
using namespace velora::platform::ghost_data;
using velora::platform::kCarRecordSize;
using velora::platform::kRecordMagic;
using X87 = velora::driving::X87;
inline constexpr u32 kResetState = 2, kOwnMode = 3, kFinished = 1, kSteps = 5, kAbsent = 0xFF;
inline constexpr u32 kPlayerBits = 0x03000000;  // bits 24 and 25 of the flag word
inline constexpr u32 kAngleUnits = 0x6282C0;    // f32: angle units per radian
inline constexpr u32 kPlay = 0x480220, kDistance = 0x40F140, kModelRecord = 0x4866C0, kTruncate = 0x4493B0;
inline constexpr u32 kSectionOf = 0x43F370;

// The pooled record (entry, which), 0 when absent: no pool, a null
// address, another magic or another version.
template <class S>
u32 pooled(Ctx<S>& k, u32 entry, u32 which) {
    const u32 pool = k.r32(kRecordPool);
    if (pool == 0) return 0;
    const u32 r = pool + kPoolEntrySize * entry + kCarRecordSize * which;
    if (r == 0 || k.r32(r) != kRecordMagic || k.r16(r + kRecordVersion) != kRecordVersionValue) return 0;
    return r;
}
}  // namespace recorded_car_steps

// 0x47EE60: 1 while a recorded-car slot is bound (ecx the slot).
template <class S>
u32 F_47ee60(Ctx<S>& k) {
    const u32 slot = k.r32(recorded_car_steps::kBoundSlot);
    k.c.ecx = slot;
    return slot != 0 ? 1 : 0;
}

// 0x47F120: the bound car once its record has played to the end, else 0
// (ecx the bound car).
template <class S>
u32 F_47f120(Ctx<S>& k) {
    using namespace recorded_car_steps;
    const u32 car = k.r32(kBoundCar);
    k.c.ecx = car;
    return k.r8(kPlaybackResult) == kFinished ? car : 0;
}

// 0x47F1E0: the records work back to its start: nothing bound, state 2,
// frame 0, the mode 3 or the race's setting byte.
template <class S>
u32 F_47f1e0(Ctx<S>& k, u32 flag) {
    using namespace recorded_car_steps;
    for (u32 i = 0; i < kWorkWords; ++i) k.w32(kSlots + 4 * i, 0);
    k.w32(kRecordsState, kResetState);
    k.w32(kRecordsFrame, 0);
    k.w8(kRecordsMode, flag != 0 ? kOwnMode : k.r8(kRaceSettingByte));
    for (u32 i = 0; i < kSteps; ++i) {
        k.w32(kStepWords + kStepSize * i, 0);
        k.w32(kStepWords + 4 + kStepSize * i, 0);
    }
    k.w8(kPlaybackResult, 0);
    k.w32(kBoundCar, 0);
    k.w32(kBoundSlot, 0);
    return 0;
}

// 0x47FC50: the initials of a pooled record as a 5-byte text: the image's
// default name when none were recorded, an empty text when the record is
// absent.
template <class S>
void F_47fc50(Ctx<S>& k, u32 entry, u32 which, u32 out) {
    using namespace recorded_car_steps;
    const u32 r = pooled(k, entry, which);
    if (r == 0) {
        k.w8(out, 0);
        return;
    }
    if (k.r8(r + kRecordInitials) == 0) {
        k.copy(out, kDefaultInitials, 5);
        return;
    }
    k.copy(out, r + kRecordInitials, 4);
    k.w8(out + 4, 0);
}

// 0x47FCC0: the car model of a pooled record, 0xFF when absent.
template <class S>
kit::Al F_47fcc0(Ctx<S>& k, u32 entry, u32 which) {
    using namespace recorded_car_steps;
    const u32 r = pooled(k, entry, which);
    return {static_cast<u8>(r == 0 ? kAbsent : k.r8(r + kRecordCarModel))};
}

// 0x47FD00: the car variant of a pooled record, 0xFF when absent.
template <class S>
kit::Al F_47fd00(Ctx<S>& k, u32 entry, u32 which) {
    using namespace recorded_car_steps;
    const u32 r = pooled(k, entry, which);
    return {static_cast<u8>(r == 0 ? kAbsent : k.r8(r + kRecordCarVariant))};
}

// 0x480990: a recorded car's frame: its record plays while the slot is not
// free-running; else the car moves by its velocity with its orientation
// kept, its wheels turn by the distance covered (the turn worked out twice,
// as the game does), and its section and course progress follow its place.
template <class S>
kit::Tail F_480990(Ctx<S>& k, u32 car, u32 slot, u32 frame) {
    using namespace recorded_car_steps;
    (void)frame;
    if (k.r32(kSlots + kSlotSize * slot + kSlotFreeRun) == 0) return k.template jump<kPlay>();
    const u32 player = k.r32(kPlayerCarWord);
    k.w32(car + kCarFlags, (k.r32(car + kCarFlags) & ~kPlayerBits) | (k.r32(player + kCarFlags) & kPlayerBits));
    for (const u32 o : {0u, 4u, 8u}) k.w32(car + kPrevPosition + o, k.r32(car + kCarPosition + o));
    for (const u32 o : {0u, 4u, 8u})
        k.wf(car + kCarPosition + o, (X87(k.rf(car + kCarVelocity + o)) + X87(k.rf(car + kPrevPosition + o))).stored());
    for (const u32 o : {0u, 2u, 4u}) k.w16(car + kCarAngles + o, k.r16(car + kPrevAngles + o));
    const float d = static_cast<float>(k.external_st0(kDistance, car + kCarPosition, car + kPrevPosition));
    const u32 model = static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(car + kCarModelByte))));
    const u32 record = k.template call<kModelRecord>(model);
    const auto turn = [&] {
        const X87 t = X87(d) / X87(k.rf(record + kWheelRadius)) * X87(k.rf(kAngleUnits));
        return k.template call_pops<kTruncate>(t.stored());
    };
    k.w16(car + kWheelAngleA, k.r16(car + kWheelAngleA) + turn());
    k.w16(car + kWheelAngleB, k.r16(car + kWheelAngleB) + turn());
    const u32 section = k.external(kSectionOf, car + kCarPosition) & 0xFFFF;
    k.w16(car + kCarSection, section);
    k.w16(car + kPrevCourseProgress, k.r16(car + kCourseProgress));
    k.w16(car + kCourseProgress, section + k.r16(player + kCourseBase));
    return k.done(1);
}

}  // namespace vlrx86::body
