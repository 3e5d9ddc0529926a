// The small routines of the course, car and traffic code: a car's wheel
// record in its model's layout, a byte table, the request manager's road
// friction, single words, the start of slot 385's step counter, a model's
// paired model, the traffic cars counted by direction, a level from six
// descending thresholds and a scaled sum of three bytes.
#pragma once

#include <cstdint>

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace traffic_words {
inline constexpr u32 kLayouts = 0x5B2F68, kLayoutWheels = 152, kWheelRecord = 32;
inline constexpr u32 kBytes = 0x5B39F4, kPairs = 0x5B3C74, kLastModel = 30, kPairedLast = 29;
inline constexpr u32 kRequestManager = 0x7F9460, kRoadFriction = 0x4FC390, kNetworkOn = 0x55A930;
inline constexpr u32 kFloatWord = 0x800AAC, kNetworkWord = 0x800ABC, kShortWord = 0x804388, kWord = 0x803710;
inline constexpr u32 kPairRecords = 0x800AF8, kTable = 0x8037C8;
inline constexpr u32 kSlot385Work = 0x79F574, kStepOn = 888, kSteps = 892, kStep = 896;
inline constexpr u32 kWithBit5 = 0x800D28, kWithoutBit5 = 0x800D52, kTrafficCount = 0x680AD4;
inline constexpr u32 kCarWorks = 0x799D18, kCarStates = 0x79FB50, kCars = 24;
inline constexpr u32 kFlagsByte = 4, kBit5 = 0x20, kFlagsWord = 3164, kAlwaysCounted = 0x4000, kNotCounted = 1;
inline constexpr u32 kThresholds[6] = {0x6280C0, 0x5B4338, 0x5B4334, 0x5B4330, 0x5B432C, 0x5B018C};
inline constexpr u32 kSumScale = 0x628194, kSumBytes = 52;

inline u32 sext8(u32 b) { return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(b))); }
}  // namespace traffic_words

// 0x46BBF0: wheel record n of the car model's layout; ECX the model, EDX 32 n.
template <class S>
u32 F_46bbf0(Ctx<S>& k, u32 work, u32 n) {
    using namespace traffic_words;
    const u32 m = sext8(k.r8(work + car::kModel));
    k.c.ecx = m;
    k.c.edx = kWheelRecord * n;
    return k.r32(kLayouts + 4 * m) + kLayoutWheels + kWheelRecord * n;
}

// 0x46BD20: the table byte at a signed index, in AL over the index's own
// sign extension.
template <class S>
u32 F_46bd20(Ctx<S>& k, u32 index) {
    using namespace traffic_words;
    const u32 i = sext8(index & 0xFF);
    return (i & 0xFFFFFF00u) | k.r8(kBytes + i);
}

// 0x46C450: the request manager's road friction for a surface, in ST(0).
template <class S>
double F_46c450(Ctx<S>& k, u32 surface, float value) {
    k.c.ecx = traffic_words::kRequestManager;
    return k.template external_st0<true>(traffic_words::kRoadFriction, surface, value);
}

// 0x46C470: the float word, in ST(0).
template <class S>
float F_46c470(Ctx<S>& k) {
    return k.rf(traffic_words::kFloatWord);
}

// 0x46C490: slot 385's step counter started: on, n steps of v / n each.
// EAX the work, ECX n.
template <class S>
u32 F_46c490(Ctx<S>& k, u32 n, float v) {
    using namespace traffic_words;
    const u32 w = k.r32(kSlot385Work);
    k.w32(w + kStepOn, 1);
    k.w32(w + kSteps, n);
    k.wf(w + kStep, v / static_cast<float>(static_cast<i32>(n)));
    k.c.ecx = n;
    return w;
}

// 0x46C550: the network word while the request manager says a network
// game runs, else 0; ECX the word.
template <class S>
u32 F_46c550(Ctx<S>& k) {
    using namespace traffic_words;
    k.c.ecx = kRequestManager;
    const u32 on = k.external(kNetworkOn);
    const u32 word = k.r32(kNetworkWord);
    k.c.ecx = word;
    return on != 0 ? word : 0;
}

// 0x46C830: the short word, sign-extended.
template <class S>
u32 F_46c830(Ctx<S>& k) {
    return static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(traffic_words::kShortWord))));
}

// 0x46C8A0: the model paired with m: 29 for 30, else the value of the first
// pair whose key is m (negative keys passed over); ECX the pair. The scan
// has no end of its own.
template <class S>
u32 F_46c8a0(Ctx<S>& k, u32 model) {
    using namespace traffic_words;
    const i32 m = static_cast<std::int8_t>(model & 0xFF);
    if (m == static_cast<i32>(kLastModel)) return kPairedLast;
    for (u32 p = 0;; ++p) {
        const i32 key = static_cast<std::int8_t>(k.r8(kPairs + 2 * p));
        if (key < 0 || key != m) continue;
        k.c.ecx = p;
        return sext8(k.r8(kPairs + 2 * p + 1));
    }
}

// 0x46CBA0: the traffic cars counted by direction (bit 5 of the flags
// byte): a car always counts with bit 14 of its flags word, else when bit 0
// is clear and its slot runs.
template <class S>
void F_46cba0(Ctx<S>& k) {
    using namespace traffic_words;
    k.w8(kWithBit5, 0);
    k.w8(kWithoutBit5, 0);
    const i32 first = static_cast<i32>(k.r32(kTrafficCount));
    if (first >= static_cast<i32>(kCars)) return;
    for (i32 i = first; i < static_cast<i32>(kCars); ++i) {
        const u32 w = k.r32(kCarWorks + car::kSlotSize * static_cast<u32>(i));
        const u32 flags = k.r32(w + kFlagsWord);
        const bool counted = (flags & kAlwaysCounted) != 0 ||
                             ((flags & kNotCounted) == 0 && (k.r8(kCarStates + static_cast<u32>(i)) & 3) == 2);
        if (!counted) continue;
        const u32 at = (k.r8(w + kFlagsByte) & kBit5) ? kWithBit5 : kWithoutBit5;
        k.w8(at, k.r8(at) + 1);
    }
}

// 0x46D110: the level of v: 6 down to 1 for the first threshold at or
// above it, 0 for none (or a NaN); AL, the rest of EAX kept.
template <class S>
kit::Al F_46d110(Ctx<S>& k, float v) {
    for (u32 i = 0; i < 6; ++i)
        if (k.rf(traffic_words::kThresholds[i]) >= v) return {static_cast<u8>(6 - i)};
    return {0};
}

// 0x46D220: the three signed bytes at +52 summed into the routine's own
// argument slot, scaled, in ST(0).
template <class S>
float F_46d220(Ctx<S>& k, u32 p) {
    using namespace traffic_words;
    using velora::driving::X87;
    const i32 d = static_cast<std::int8_t>(k.r8(p + kSumBytes)) + static_cast<std::int8_t>(k.r8(p + kSumBytes + 1)) +
                  static_cast<std::int8_t>(k.r8(p + kSumBytes + 2));
    k.w32(k.entry_esp + 4, static_cast<u32>(d));
    return (X87(d) * X87(k.rf(kSumScale))).stored();
}

// 0x46EEF0, 0x46EF00: the traffic pair records and the table, by address.
template <class S>
u32 F_46eef0(Ctx<S>&) {
    return traffic_words::kPairRecords;
}
template <class S>
u32 F_46ef00(Ctx<S>&) {
    return traffic_words::kTable;
}

// 0x476340: the word.
template <class S>
u32 F_476340(Ctx<S>& k) {
    return k.r32(traffic_words::kWord);
}

}  // namespace vlrx86::body
