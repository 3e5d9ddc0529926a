// A LAN car's work built from the vehicle creation queue: the clear and its
// defaults, the driving parameter column of its model, the class flag, the
// gear-shift speeds and the construction itself.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace netcar_vehicle {
// Car work.
inline constexpr u32 kWords = 1084, kFlags = 4, kRacer = 16, kModel = 17, kColour = 18, kByte19 = 19,
                     kColumn = 692, kNoCar = 410;
// The creation queue, the parameter choice record and the tables.
inline constexpr u32 kQueue = 0x841AC0, kEntry = 16, kNext = 0x841BC8, kFilled = 0x841BC9, kEntries = 16;
inline constexpr u32 kChoice = 0x83DB30, kChoiceBytes = 60, kParameters = 0x5E3140, kColumns = 0x5E3050,
                     kColumnTable = 60, kClassFlag = 0x83036D, kVariantByte = 0x65A7AC, kVariantWord = 0x8514A0,
                     kGameMode = 0x780258, kLanMode = 4, kLastModel = 29, kPairModels = 15;
// Image constants.
inline constexpr u32 kTenThousand = 0x6280A0, kOne = 0x62806C, kHalf = 0x628064, kLargest = 0x59943C,
                     kRpm = 0x5C370C, kShiftScale = 0x628110, kLow = 0x5C09C4, kHigh = 0x5C09C8;
// Parameter rows, as byte offsets from the car's column in row 0.
inline constexpr u32 kGears = 4256, kWheel = 2964, kFinal = 4940, kTyre = 4332, kFirstRatio = 4484, kRow = 76,
                     kUpNumber = 5320, kDownSecond = 5016, kDownTop = 5168, kDown = 5092, kBrakeDown = 5244,
                     kReverse = 5700, kReverseRatio = 4864, kIdle = 5624;
// Gear-shift tables of the car work.
inline constexpr u32 kUp = 3600, kDownTable = 3628, kBrakeTable = 3656, kReverseSpeed = 3684;

inline u32 sext8(u32 b) { return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(b))); }
}  // namespace netcar_vehicle

// 0x4874F0: the car work cleared (all of it for a non-zero flag), then its
// defaults: no partners, the clearance, the state bits 24-25 at 2, the
// byte 19 cleared and 809 at 255, three factors at 1.0.
template <class S>
u32 F_4874f0(Ctx<S>& k, u32 car, u32 full) {
    using namespace netcar_vehicle;
    if (full != 0)
        for (u32 w = 0; w < kWords; ++w) k.w32(car + 4 * w, 0);
    k.w32(car + 3168, kNoCar);
    k.w32(car + 3488, kNoCar);
    k.w32(car + 768, k.r32(kTenThousand));
    const u32 flags = (k.r32(car + kFlags) & ~(3u << 24)) | (2u << 24);
    k.w32(car + kFlags, flags);
    k.w8(car + kByte19, 0);
    k.w8(car + 809, 255);
    for (const u32 f : {3516u, 3520u, 3524u}) k.w32(car + f, k.r32(kOne));
    return flags;
}

// 0x48B1A0: the car class flag in AL.
template <class S>
kit::Al F_48b1a0(Ctx<S>& k) {
    return {static_cast<u8>(k.r8(netcar_vehicle::kClassFlag))};
}

// 0x5051D0: the car's column of the driving parameter table, from the
// column table that the class and the parameter variant choose. A model
// kind beyond the game's 30 would read a column number from past the
// tables: refused before anything is written.
template <class S>
u32 F_5051d0(Ctx<S>& k, u32 car, u32 model) {
    using namespace netcar_vehicle;
    u32 m = model & 0xFF;
    if (m > kLastModel) k.fail("model kind above 29");
    u32 c = k.template call<0x48B1A0>() & 0xFF;
    if (m >= kPairModels) c = 1, m -= kPairModels;
    const bool v = k.r32(kGameMode) == kLanMode ? k.r8(kVariantByte) == 1 : k.r32(kVariantWord) == 0;
    const u32 t = v ? (c == 1 ? 2u : 1u) : (c == 1 ? 3u : 0u);
    const u32 column = kParameters + 4 * k.r32(kColumns + kColumnTable * t + 4 * m);
    k.w32(car + kColumn, column);
    return column;
}

// 0x487570: the up-shift, down-shift and braking down-shift speeds of each
// gear and the reverse speed, from the car's parameters; the gear count is
// read again on every pass, as the game's loops do.
template <class S>
u32 F_487570(Ctx<S>& k, u32 car) {
    using namespace netcar_vehicle;
    const u32 p = k.r32(car + kColumn);
    const auto at = [&](u32 n) { return k.rf(p + n); };
    const auto gears = [&] { return k.r32(p + kGears); };
    const auto ratio = [&](u32 g) { return at(kFirstRatio + kRow * g); };
    const float scale = at(kWheel) / ((at(kFinal) * at(kTyre)) * k.rf(kShiftScale));
    k.w32(car + kUp, k.r32(kLow));
    k.w32(car + kUp + 20, k.r32(kHigh));
    k.w32(car + kUp + 24, k.r32(kHigh));
    for (u32 i = 1; i < gears(); ++i) k.wf(car + kUp + 4 * i, (at(kUpNumber) / ratio(i - 1)) * scale);
    k.w32(car + kDownTable, k.r32(kLow));
    k.w32(car + kDownTable + 4, k.r32(kLow));
    k.w32(car + kDownTable + 24, k.r32(kHigh));
    for (u32 i = 2; i <= gears(); ++i) {
        const float num = i == 2 ? at(kDownSecond) : (i == gears() ? at(kDownTop) : at(kDown));
        k.wf(car + kDownTable + 8 + 4 * (i - 2), (num / ratio(i - 2)) * scale);
    }
    k.w32(car + kBrakeTable, k.r32(kLow));
    k.w32(car + kBrakeTable + 4, k.r32(kLow));
    k.w32(car + kBrakeTable + 24, k.r32(kHigh));
    for (u32 i = 2; i <= gears(); ++i) {
        const float num = i == 2 ? at(kDownSecond) : at(kBrakeDown);
        k.wf(car + kBrakeTable + 8 + 4 * (i - 2), (num / ratio(i - 2)) * scale);
    }
    k.wf(car + kReverseSpeed, (at(kReverse) / at(kReverseRatio)) * scale);
    return car;
}

// 0x4A5830: a car built from the next entry of the creation queue: cleared,
// its slot, flags, racer, model and colour taken, its parameter column and
// gear speeds, its reset timer, the engine at idle, the wheels of its model
// and the per-model record's values. An index at or past the filled
// entries, or a model kind beyond the tables, would build a car from bytes
// that are no entry: refused before the car work is touched.
template <class S>
u32 F_4a5830(Ctx<S>& k, kit::Esi esi) {
    using namespace netcar_vehicle;
    using velora::driving::X87;
    const u32 w = esi.value;
    const u32 i = k.r8(kNext);
    if (i >= kEntries || i >= k.r8(kFilled)) k.fail("creation queue index past its filled entries");
    const u32 e = kQueue + kEntry * i;
    if (k.r8(e + 8) > kLastModel) k.fail("creation queue entry with a model kind above 29");
    k.template call<0x4874F0>(w, 1u);
    k.w32(w, k.r32(e));
    k.w32(w + kFlags, k.r32(e + 4));
    k.w8(w + kRacer, k.r8(e + 12));
    k.w8(kNext, i + 1);
    k.w8(w + kModel, k.r8(e + 8));
    k.w8(w + kColour, k.r8(e + 13));
    k.template call<0x5051D0>(w, u32{k.r8(w + kModel)});
    k.template call<0x487570>(w);
    k.template call<0x455A90>(w);
    for (u32 b = 0; b < kChoiceBytes; b += 4) k.w32(kChoice + b, 0);
    const u32 p = k.r32(w + kColumn);
    k.w32(w + 520, 1);
    k.w32(w + 540, k.r32(p + kIdle));
    k.fld((X87(k.rf(p + kIdle)) * X87(k.rf(kRpm))).value);
    const u32 rpm = k.template call_fpu<0x582194>();
    k.w32(w + 524, rpm);
    k.w32(w + 528, rpm);
    k.w32(w + 72, rpm);
    for (u32 j = 0; j < 4; ++j) {
        const u32 wheel = k.template call<0x46BBF0>(w, j);
        for (u32 o = 0; o < 12; o += 4) k.w32(w + 304 + 12 * j + o, k.r32(wheel + o));
    }
    k.w32(w + 104, 0);
    k.wf(w + 712, 0.0f);
    k.wf(w + 716, 0.0f);
    k.w32(w + 720, k.r32(kLargest));
    for (u32 o = 728; o <= 748; o += 4) k.wf(w + o, 0.0f);
    k.w32(w + 752, (k.r32(w + 752) & ~0x3FFu) | 4u);
    k.w32(w + 756, 0x7FFFFFFF);
    k.w8(w + 810, 0);
    k.w8(w + 811, 0);
    k.w32(w + 760, 0);
    k.w32(w + 764, 0);
    const auto model = [&] { return k.template call<0x4866C0>(sext8(k.r8(w + kModel))); };
    k.wf(w + 780, k.rf(model() + 28) * k.rf(kHalf));
    k.w32(w + 796, k.r32(model() + 12));
    k.w32(w + 800, k.r32(model() + 16));
    k.w32(w + 804, k.r32(model() + 20));
    for (const u32 o : {88u, 3740u, 3596u}) k.w32(w + o, k.r32(kOne));
    k.w32(w + 788, 0);
    k.w32(w + 792, 0);
    k.w32(w + 2792, kNoCar);
    k.w32(w + 3540, kNoCar);
    k.w8(w + 3362, 0);
    k.w8(w + 3363, 0);
    k.w32(w + 3364, 0);
    k.w32(w + 3472, 0);
    k.w16(w + 3744, 0);
    for (u32 o = 3576; o <= 3592; o += 4) k.w32(w + o, 0);
    for (u32 o = 3708; o <= 3732; o += 4) k.w32(w + o, 0);
    k.w32(w + 3736, k.r32(kLargest));
    k.w16(w + 4144, 0);
    k.w32(w + 464, 0);
    k.w32(w + 468, 0);
    k.w32(w + 472, 1);
    for (u32 o = 476; o <= 492; o += 4) k.w32(w + o, 0);
    k.wf(w + 496, 0.0f);
    return kNoCar;
}

}  // namespace vlrx86::body
