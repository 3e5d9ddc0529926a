// The network screens' settings and queries: the ranged option widget, the
// licence's unlock bits, course and colour availability, group grades and
// the completion, the camera override and automatic scene state and the
// blend weight they choose, the per-course word, the second allocation-state
// stack and the object word setter.
#pragma once

#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/frontend/ui_options.h"

namespace vlrx86::body {

using kit::Ctx;

namespace netq {
// Licence records and grades.
inline constexpr u32 kActiveLicence = 0x7C23E0, kUnlockBits = 40;
inline constexpr u32 kColourCells = 0x68EAC8;
inline constexpr u32 kEventGrade = 0x4E81D0, kMissionGrade = 0x4E8230, kNoGrade = 7;
inline constexpr u32 kGradePoints = 0x632E6C, kSeventh = 0x59DCE0, kOutsideCompletion = 0x619A34;
inline constexpr u32 kGameState = 0x78026C, kLicenceState = 32;
struct EventRun {
    u32 first, count;
};
inline constexpr EventRun kGroups[4] = {{0, 5}, {5, 9}, {14, 11}, {25, 15}};

// Camera state.
inline constexpr u32 kCameraOverride = 0x82E7D8, kModeBits = 0x79FB4E, kAutoSceneWork = 0x799CA0,
                     kAutoSceneState = 28, kOne = 0x62806C, kBlendWeight = 0x634B34;

// The per-course words.
inline constexpr u32 kCourseWords = 0x635F40, kCourseWordCount = 66;

// Allocation-state stack B.
inline constexpr u32 kStackB = 0x7B1194, kStackBDepth = 0x7B11C0, kStackBMost = 4;
}  // namespace netq

// ---- Ranged option widget ----------------------------------------------------

// 0x445FE0: the widget over min..max at min.
template <class S>
void F_445fe0(Ctx<S>& k, u32 self, u32 min, u32 max, u32 wrap, u32 arrow) {
    using namespace ui_opt;
    k.w32(self + kMax, max);
    k.w32(self + kMin, min);
    k.w32(self + kCurrent, min);
    k.w32(self + kRange, max - min);
    k.w8(self + kOptWrap, wrap);
    k.w32(self + kArrowDepth, arrow);
}

// 0x446010: the next value, round to the minimum only with wrap.
template <class S>
void F_446010(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    const i32 c = static_cast<i32>(k.r32(self + kCurrent));
    if (c < static_cast<i32>(k.r32(self + kMin) + k.r32(self + kRange))) {
        k.w32(self + kCurrent, static_cast<u32>(c + 1));
    } else {
        if (k.r8(self + kOptWrap) == 0) return;
        k.w32(self + kCurrent, k.r32(self + kMin));
    }
    play_effect(k);
}

// 0x446050: the previous value, round to the maximum only with wrap.
template <class S>
void F_446050(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    const i32 c = static_cast<i32>(k.r32(self + kCurrent));
    if (c > static_cast<i32>(k.r32(self + kMin))) {
        k.w32(self + kCurrent, static_cast<u32>(c - 1));
    } else {
        if (k.r8(self + kOptWrap) == 0) return;
        k.w32(self + kCurrent, k.r32(self + kMax));
    }
    play_effect(k);
}

// 0x446080: the current value's index from the minimum.
template <class S>
u32 F_446080(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    return k.r32(self + kCurrent) - k.r32(self + kMin);
}

// 0x446090: an arrow on each side the value can still move to; wrap plays
// no part.
template <class S>
void F_446090(Ctx<S>& k, u32 self, u32 x, u32 y, u32 w) {
    using namespace ui_opt;
    const i32 c = static_cast<i32>(k.r32(self + kCurrent));
    if (c > static_cast<i32>(k.r32(self + kMin)))
        k.external(kImage, kArrow, x - 12, y + 3, 0u, k.r32(self + kArrowDepth), kWhite);
    if (c < static_cast<i32>(k.r32(self + kMax)))
        k.external(kImage, kArrow, x + w - 12, y + 3, 1u, k.r32(self + kArrowDepth), kWhite);
}

// 0x446100: value minimum + i when i lies within the span; EAX = i.
template <class S>
u32 F_446100(Ctx<S>& k, u32 self, u32 i) {
    using namespace ui_opt;
    const i32 n = static_cast<i32>(i);
    if (n >= 0 && n <= static_cast<i32>(k.r32(self + kRange))) k.w32(self + kCurrent, k.r32(self + kMin) + i);
    return i;
}

// ---- Licence queries ------------------------------------------------------------

// 0x4474E0: unlock bit n of a licence record.
template <class S>
kit::Al F_4474e0(Ctx<S>& k, u32 licence, u32 n) {
    const i32 bit = static_cast<i32>(n);
    const u8 byte = k.r8(licence + netq::kUnlockBits + static_cast<u32>(bit / 8));
    return {static_cast<u8>((byte >> (n & 7)) & 1)};
}

// 0x4C8FC0: is the colour cell (row, column) open: -2 never, -1 always,
// else by the active licence's unlock bit it names.
template <class S>
kit::Al F_4c8fc0(Ctx<S>& k, u32 row, u32 column) {
    using namespace netq;
    const i32 cell = static_cast<std::int16_t>(k.r16(kColourCells + (8 * row + column) * 2));
    if (cell == -2) return {0};
    if (cell == -1) return {1};
    return {static_cast<u8>(k.template method<0x4474e0>(kActiveLicence, static_cast<u32>(cell)))};
}

// 0x4E82A0: a group's grade: groups 0 to 3 average their events' grades + 1
// over every event of the group (an ungraded one adds nothing), one less
// than that mean, 7 below 1; groups 4 to 6 are the mission grades.
template <class S>
u32 F_4e82a0(Ctx<S>& k, u32 group, u32 licence) {
    using namespace netq;
    if (licence == 0) licence = kActiveLicence;
    const i32 g = static_cast<i32>(group);
    if (g >= 4 && g <= 6) return k.external(kMissionGrade, group - 4, licence);
    if (g < 0 || g > 3) return kNoGrade;
    const EventRun run = kGroups[g];
    u32 sum = 0;
    for (u32 e = run.first; e < run.first + run.count; ++e) {
        if (k.external(kEventGrade, e, licence) == kNoGrade) continue;
        sum += k.external(kEventGrade, e, licence) + 1;
    }
    const u32 mean = sum / run.count;
    return mean < 1 ? kNoGrade : mean - 1;
}

// 0x447400: the licence's completion in percent: the seven groups' grade
// points summed in single precision, times 1/7; outside the licence screens
// the game's shown value.
template <class S>
float F_447400(Ctx<S>& k, u32 licence) {
    using namespace netq;
    using velora::driving::X87;
    if (k.r32(kGameState) != kLicenceState) return k.rf(kOutsideCompletion);
    float sum = 0.0f;
    for (u32 g = 0; g < 7; ++g) {
        const u32 grade = k.template call<0x4e82a0>(g, licence);
        sum = sum + k.rf(kGradePoints + 4 * grade);
    }
    return static_cast<float>((X87(sum) * X87(k.rf(kSeventh))).value);
}

// ---- Camera and race state ----------------------------------------------------------

// 0x4872E0: the camera override flag.
template <class S>
u32 F_4872e0(Ctx<S>& k) {
    return k.r32(netq::kCameraOverride);
}

// 0x4B5FD0: the automatic scene's state while its work runs, else 0; ECX
// holds the work's address.
template <class S>
u32 F_4b5fd0(Ctx<S>& k) {
    using namespace netq;
    if ((k.r8(kModeBits) & 3) != 2) return 0;
    const u32 work = k.r32(kAutoSceneWork);
    k.c.ecx = work;
    return k.r32(work + kAutoSceneState);
}

// 0x4493E0: the camera blend weight: whole while the override holds or the
// automatic scene is in its state 3, else the frame's weight.
template <class S>
float F_4493e0(Ctx<S>& k) {
    using namespace netq;
    if (k.template call<0x4872e0>() != 0) return k.rf(kOne);
    if (k.template call<0x4b5fd0>() == 3) return k.rf(kOne);
    return k.rf(kBlendWeight);
}

// 0x44BE80: the per-course word i; 66 and above read the first. A negative
// index, which no caller gives, would read before the table: refused, as the
// native lookup refuses it.
template <class S>
u32 F_44be80(Ctx<S>& k, u32 i) {
    using namespace netq;
    if (static_cast<i32>(i) < 0) k.fail("negative course lookup index");
    if (static_cast<i32>(i) < static_cast<i32>(kCourseWordCount)) return k.r32(kCourseWords + 4 * i);
    return k.r32(kCourseWords);
}

// ---- Allocation-state stack B and the object word --------------------------------

// 0x440D50: a push, dropped on a full stack; EAX = the depth after it.
template <class S>
u32 F_440d50(Ctx<S>& k, u32 value) {
    using namespace netq;
    const u32 depth = k.r32(kStackBDepth);
    if (depth >= kStackBMost) return depth;
    k.w32(kStackB + 4 * depth, value);
    k.w32(kStackBDepth, depth + 1);
    k.c.ecx = value;
    return depth + 1;
}

// 0x440D70: a pop without a lower bound; EAX = the word above the old top,
// read before the depth is written (a depth that sends it off the map
// refuses the call with nothing written).
template <class S>
u32 F_440d70(Ctx<S>& k) {
    using namespace netq;
    const u32 depth = k.r32(kStackBDepth);
    const u32 above = k.r32(kStackB + 4 * depth);
    k.w32(kStackBDepth, depth - 1);
    k.c.ecx = depth - 1;
    return above;
}

// 0x440DF0: the object word at +4.
template <class S>
u32 F_440df0(Ctx<S>& k, u32 self, u32 value) {
    k.w32(self + 4, value);
    return value;
}

}  // namespace vlrx86::body
