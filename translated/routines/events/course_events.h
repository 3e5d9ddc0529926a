// The request manager's course events, frame by frame: the pick of the
// event the player car is in, the progress dispatcher that moves it from
// approach to wrap-up, its grade and score, and the resets of the course
// records and the lamp states.
#pragma once

#include <cstdint>

#include "bridge/checked_convert.h"
#include "translated/routines/race/request_records.h"

namespace vlrx86::body {

namespace reqm {
// ---- The manager's course-event words ---------------------------------------
inline constexpr u32 kApproachDone = 0x8C, kEventWord194 = 0x194, kEventWord198 = 0x198, kEventWord19C = 0x19C,
                     kBandRebuild = 0x3A08, kBandFade = 0x3A0C, kBandFadeRate = 0x3A10, kBannerPhase = 0x759C,
                     kPopupPhase = 0x75EC, kActivePlacementList = 0x7630, kPlacementWord7644 = 0x7644,
                     kTrafficReleased = 0x7650, kApproachWord7670 = 0x7670;
inline constexpr u32 kStateCount = 8;  // states 0..7; 7 and above: finished

// ---- Player car work -----------------------------------------------------------
// While the first word of the course position is nonzero the car is off the
// road-point sequence the course events measure along.
inline constexpr u32 kCarCoursePosition = 0x5C, kCarSample = 0x1F8, kCarStatsWord = 0x184;

// ---- Game image data of the grading ---------------------------------------------
inline constexpr u32 kGradeThresholds = 0x6ADDAC, kBaseScoreCap = 0x6ADDE0, kLevelBonus = 0x6ADDE4,
                     kAreaBonus = 0x6ADDF4, kMeanSampleFactor = 0x5B0068;
inline constexpr u32 kAreaBonusLast = 4;
inline constexpr u32 kRaceAreaPointer = 0x7D3188, kAreaBonusByte = 12;

// ---- Callees of the dispatcher ----------------------------------------------------
inline constexpr u32 kBannerPrepare = 0x4FC9A0, kAnnounce = 0x521420, kTrafficRelease = 0x4FB020,
                     kPlacementClear = 0x4FBB80, kPlacementInstall = 0x4FBFC0, kBannerStep = 0x4FCD40,
                     kPopupStep = 0x4FE760, kPlacementPass = 0x4FC0B0, kHeldTrafficSpeed = 0x4FC240,
                     kGaugeOnSprites = 0x4FD690, kEndAction = 0x4EF870, kBookEvent = 0x4FFC40,
                     kUiReset = 0x465250, kLampPlace = 0x4FD4E0, kGradeDisplay = 0x4FC830, kVoiceGrade = 0x5217E0,
                     kReactToGrade = 0x521890, kPlacementMarks = 0x521270, kHeldTrafficRelease = 0x4FC310;
inline constexpr u32 kLampSlideAway = 2, kResetUiResources = 12;
}  // namespace reqm

// The course record of course id c (not range-checked: the game's ids are
// 0..65).
inline u32 course_record(u32 self, u32 c) { return self + reqm::kCourseRequests + reqm::kCourseRequestSize * c; }

// 0x4FF030: resets course record c, with its attempts and latest event too
// when `full` is set; the stage's average speed survives every reset.
template <class S>
void F_4ff030(Ctx<S>& k, u32 self, u32 c, u32 full) {
    using namespace reqm;
    const u32 r = course_record(self, c);
    if (full != 0) {
        k.w32(r + kCrRequestCount, 0);
        k.w32(r + kCrCurrent, 0xFFFFFFFF);
    }
    for (const u32 o : {kCrStageToken, kCrCoursePoints, kCrShownCoursePoints, kCrStageBonus, kCrCourseGrade})
        k.w32(r + o, 0);
    for (u32 i = 0; i < kRankLevels; ++i) k.w32(r + kCrRanks + 4 * i, kNoGrade);
    for (u32 i = 0; i < kCourseEvents; ++i) {
        k.w32(r + kCrEventPoints + 4 * i, 0);
        k.w32(r + kCrEventGrades + 4 * i, 0);
    }
    for (u32 g = 0; g < kGrades; ++g) k.w32(r + kCrGradeCounts + 4 * g, 0);
}

// 0x4FD490: puts every lamp of the grade gauge out.
template <class S>
void F_4fd490(Ctx<S>& k, u32 self) {
    for (u32 i = 0; i < reqm::kLampCount; ++i) k.w32(self + reqm::kLampStates + 4 * i, 0);
}

// 0x482010: the course event the player car is in becomes current; a
// current one stays until it has finished. The whole list is searched, so
// of two overlapping events the later one wins.
template <class S>
void F_482010(Ctx<S>& k, u32 self) {
    using namespace reqm;
    const u32 car = k.r32(self + kPlayerWork);
    if (car == 0) return;
    if (k.r32(car + kCarCoursePosition) != 0) {
        k.w32(self + kCurrentRequest, 0);
        return;
    }
    const u32 current = k.r32(self + kCurrentRequest);
    if (current != 0 && static_cast<i32>(k.r32(current + kCeState)) < 7) return;
    const u32 list = k.r32(self + kRequestList);
    u32 node = k.r32(list + kListFirst);
    for (u32 n = node, seen = 0; n != 0; n = k.r32(n + kNodeNext)) kit::walk_step(k, seen, kit::kMostLinks);
    k.w32(list + kListCursor, node);
    k.w32(self + kCurrentRequest, 0);
    while (node != 0) {
        const u32 record = k.r32(node + kNodeItem);
        if (record == 0) break;
        const i32 p = static_cast<std::int16_t>(k.r16(car + kCarRoadPoint));
        const i32 start = static_cast<std::int16_t>(k.r16(record + kCeStartPoint));
        const i32 end = static_cast<std::int16_t>(k.r16(record + kCeEndPoint));
        if (p > start - 32 && p < end + 30) k.w32(self + kCurrentRequest, record);
        node = k.r32(node + kNodeNext);
        if (node == 0) break;
        k.w32(list + kListCursor, node);
    }
}

// 0x4FFE10: grades a course event 0..6 by what is left of its measure after
// its penalties, capped by its incidents. A grade no threshold reaches is
// kept from before (and capped again).
template <class S>
u32 F_4ffe10(Ctx<S>& k, u32 record) {
    using namespace reqm;
    using X87 = velora::driving::X87;
    const double d = (X87(k.rf(record + kCeMeasure)) - X87(k.rf(record + kCeMeasureBase))).value;
    i32 grade = static_cast<i32>(k.r32(record + kCeGrade));
    for (u32 i = 0; i < kGrades; ++i)
        if (d >= static_cast<double>(k.rf(kGradeThresholds + 4 * i))) grade = static_cast<i32>(i);
    i32 cap = k.r32(record + kCeCapFlag1) != 0 ? 4 : 6;
    if (k.r32(record + kCeCapFlag2) != 0) cap -= 3;
    if (k.r32(record + kCeCapFlag3) != 0) cap -= 4;
    if (grade > cap) grade = cap;
    if (grade < 0) grade = 0;
    k.w32(record + kCeGrade, static_cast<u32>(grade));
    return static_cast<u32>(grade);
}

// 0x4FF170: the base score from the measure, then, from grade 4 on, the
// level, area and mean-sample bonuses, added to what the record already
// holds (scoring twice adds them twice). Answers base plus bonus.
template <class S>
u32 F_4ff170(Ctx<S>& k, u32 self, u32 record) {
    using namespace reqm;
    using X87 = velora::driving::X87;
    using velora::driving::truncate_or;
    const double d = (X87(k.rf(record + kCeMeasure)) - X87(k.rf(record + kCeMeasureBase))).value;
    i32 base = truncate_or(d);
    if (base < 0) base = 0;
    const i32 cap = static_cast<i32>(k.r32(kBaseScoreCap));
    if (base > cap) base = cap;
    k.w32(record + kCeBaseScore, static_cast<u32>(base));
    if (static_cast<i32>(k.r32(record + kCeGrade)) >= 4) {
        u32 bonus = k.r32(record + kCeBonusScore);
        bonus += k.r32(kLevelBonus + 4 * k.r32(self + kActiveCategory));
        if (const u32 area = k.r32(kRaceAreaPointer); area != 0) {
            const u32 b = k.r8(area + kAreaBonusByte);
            bonus += k.r32(kAreaBonus + 4 * (b < kAreaBonusLast ? b : kAreaBonusLast));
        }
        const double mean = (X87(k.rf(record + kCeMeanSample)) * X87(k.rf(kMeanSampleFactor))).value;
        bonus += static_cast<u32>(truncate_or(mean));
        k.w32(record + kCeBonusScore, bonus);
    }
    return static_cast<u32>(base) + k.r32(record + kCeBonusScore);
}

// 0x5217C0: the entry action of a course event (EAX the kind record): the
// game's routine does nothing the request manager relies on.
template <class S>
void F_5217c0(Ctx<S>&, u32, kit::Eax) {}

// The next state of a course event from the player car: by its road point
// against the event's stretch while the car is on the road-point sequence,
// else one step on toward the end per call.
inline u32 next_event_state(u32 old, bool on_sequence, i32 p, i32 start, i32 end) {
    if (!on_sequence) {
        switch (old) {
            case 1:
            case 2: return 3;
            case 3: return 4;
            case 4: return 5;
            case 5: return 6;
            default: return 0;
        }
    }
    if (p < start - 30) return 0;
    if (p < start) return old != 0 ? 2 : 1;
    if (p <= end) return old == 2 ? 3 : 4;
    return old == 5 ? 6 : old == 4 ? 5 : 7;
}

// 0x505850: the progress dispatcher of a course event: its next state, and
// that state's set-up, per-frame or wrap-up work in the game's order.
template <class S>
void F_505850(Ctx<S>& k, u32 self, u32 record) {
    using namespace reqm;
    using X87 = velora::driving::X87;
    const u32 car = k.r32(self + kPlayerWork);
    k.w32(record + kCePreviousState, k.r32(record + kCeState));
    const u32 kr = k.r32(record + kRequestKindRecord);
    if (kr == 0) return;
    // The frame step calls this for any current event; without a player car
    // there is no road point to measure, so the event stays where it is.
    if (car == 0) return;

    const u32 old = k.r32(record + kCeState);
    const bool on_sequence = k.r32(car + kCarCoursePosition) == 0;
    const i32 p = on_sequence ? static_cast<std::int16_t>(k.r16(car + kCarRoadPoint)) : 0;
    const i32 start = static_cast<std::int16_t>(k.r16(record + kCeStartPoint));
    const i32 end = static_cast<std::int16_t>(k.r16(record + kCeEndPoint));
    const u32 state = next_event_state(old, on_sequence, p, start, end);
    k.w32(record + kCeState, state);

    const auto mcall = [&](u32 target, auto... args) {
        k.c.ecx = self;
        return k.external(target, args...);
    };
    const auto mpops = [&](u32 target, auto... args) {
        k.c.ecx = self;
        return k.external_pops(target, args...);
    };
    const auto sample = [&] { return k.rf(k.r32(self + kPlayerWork) + kCarSample); };
    const u32 kind = k.r32(kr + kKrKind), variant = k.r32(kr + kKrVariant);

    switch (state) {
        case 1: {
            k.w32(self + kApproachWord7670, 0);
            k.w32(self + kApproachDone, 0);
            const u32 stage_course = k.r32(self + kScriptHistory + 4 * k.r32(self + kStageLevel));
            const u32 index = course_record(self, stage_course) + kCrCurrent;
            k.w32(index, k.r32(index) + 1);
            mpops(kBannerPrepare, kr);
            mpops(kAnnounce, kr);
            if (k.r32(kr + kKrClearTrafficAtStart) != 0) {
                mcall(kTrafficRelease);
                k.w32(self + kTrafficReleased, 1);
            }
            mcall(kPlacementClear);
            const u32 base = k.r32(kr + kKrPlacementRelative) == 1 ? static_cast<u32>(start) : 0;
            mpops(kPlacementInstall, k.r32(kr + kKrPlacementList), base);
            return;
        }
        case 2:
            mcall(kBannerStep);
            mcall(kPopupStep);
            mcall(kPlacementPass);
            if (k.r32(self + kApproachDone) == 0 && !(kind == 11 && variant == 2) && !(kind == 4 && variant == 1) &&
                p > start - 5) {
                mcall(kHeldTrafficSpeed);
                k.w32(self + kApproachDone, 1);
            }
            return;
        case 3: {
            k.w32(self + kBannerPhase, 3);
            mcall(kBannerStep);
            mcall(kPopupStep);
            const float v = sample();
            k.wf(record + kCeStartSample, v);
            k.wf(record + kCeMeanSample, v);
            k.wf(record + kCeSampleSum, 0.0f);
            k.wf(record + kCeElapsedTime, 0.0f);
            k.w32(record + kCeSampleCount, 0);
            mcall(kPlacementPass);
            if (!(kind == 16 && variant == 5)) k.template method<0x5217C0>(self, kit::Eax{kr});
            return;
        }
        case 4: {
            k.wf(record + kCeElapsedTime,
                 (X87(k.rf(record + kCeElapsedTime)) + X87(k.rf(self + kTimeDelta))).stored());
            const u32 n = k.r32(record + kCeSampleCount) + 1;
            k.w32(record + kCeSampleCount, n);
            const float sum = (X87(k.rf(record + kCeSampleSum)) + X87(sample())).stored();
            k.wf(record + kCeSampleSum, sum);
            if (static_cast<i32>(n) > 0) k.wf(record + kCeMeanSample, (X87(sum) / X87(static_cast<double>(n))).stored());
            mpops(kGaugeOnSprites, record);
            k.w32(self + kBannerPhase, 4);
            mcall(kBannerStep);
            mcall(kPopupStep);
            mcall(kPlacementPass);
            return;
        }
        case 5:
            k.w32(self + kTrafficReleased, 0);
            k.wf(self + kEventWord194, 0.0f);
            k.wf(self + kEventWord198, 0.0f);
            k.wf(record + kCeEndSample, sample());
            k.c.ecx = self;
            k.template call_pops<0x4FFE10>(record);
            k.template method<0x4FF170>(self, record);
            mcall(kBannerStep);
            mcall(kPopupStep);
            k.w32(self + kEventWord19C, 0);
            mcall(kEndAction, 0u);
            return;
        case 6: {
            mpops(kBookEvent, record);
            if (k.r32(kr + kKrClearTrafficAtEnd) != 0) mcall(kTrafficRelease);
            k.w32(self + kBandRebuild, 1);
            k.wf(self + kBandFade, 0.0f);
            k.wf(self + kBandFadeRate, 0.0f);
            k.w32(self + kBannerPhase, 5);
            mcall(kBannerStep);
            k.w32(self + kPopupPhase, 4);
            mcall(kPopupStep);
            for (u32 i = 0; i < kResetUiResources; ++i) {
                k.c.ecx = self + kUiResources31 + kUiResourceSize * i;
                k.external(kUiReset);
            }
            for (u32 i = 0; i < kLampCount; ++i) mpops(kLampPlace, i, kLampSlideAway);
            k.template method<0x4FD490>(self);
            mpops(kGradeDisplay, k.r32(record + kCeGrade));
            mpops(kVoiceGrade, kind, k.r32(record + kCeGrade));
            mpops(kReactToGrade, k.r32(record + kCeGrade));
            if (const u32 list = k.r32(self + kActivePlacementList); list != 0) mcall(kPlacementMarks, list, 0u);
            mcall(kHeldTrafficRelease);
            k.w32(self + kPlacementWord7644, 0);
            return;
        }
        default: return;
    }
}

}  // namespace vlrx86::body
