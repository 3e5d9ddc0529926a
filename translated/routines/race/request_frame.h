// The request manager's frame: its step (timers, the player car, the main
// step, and in racing states the wave phase, the course event in play and
// the race event objects' updates, then the HUD steps), its display (the
// objects' draws, the course band and the road markers of the listed
// events), the kind-24 scene pass, the request sound effect and the main
// step that follows the player car through a run's stages.
#pragma once

#include "translated/routines/events/course_events.h"
#include "translated/routines/race/request_life_cycle.h"
#include "translated/routines/race/thrill_lookups.h"

namespace vlrx86::body {

namespace reqm {
inline constexpr u32 kRaceState = 0x78026C, kPlayerFlags = 0x79FB50, kPlayerCarWord = 0x799D18;
inline constexpr u32 kWaveStep = 0x5B0320;
inline constexpr u32 kBandTrack = 0x39FC, kBandRanges = 0x3A00, kBandRangeCount = 0x3A04;
inline constexpr u32 kObjectKind = 8;
inline constexpr u32 kSlotUpdate = 3, kSlotDraw = 4, kSlotScenePass = 6;

// Race event manager steps of the frame (this the manager).
inline constexpr u32 kNextCourseDraw = 0x500150, kMarkerProjection = 0x4FAEB0, kIncidentStep = 0x4FB390,
                     kGaugeStep = 0x4FFEC0, kTotalStep = 0x4FF5A0, kTotalRoll = 0x4FEE30, kBannerFrameStep = 0x4FE3C0,
                     kEventIcon = 0x4FD1D0, kGradePresentation = 0x4FD720, kCardTimer = 0x4FDF60,
                     kClosingSequence = 0x4FEA00, kBannerTimeout = 0x4FE310, kResourceTick = 0x4FC7B0,
                     kVoicePump = 0x45BCD0, kSine = 0x449360;
// Course draws of the display, and the road marker.
inline constexpr u32 kBandPass = 0x505E90, kBandRangesDraw = 0x5064E0, kRoadMarker = 0x505CA0;
inline constexpr i32 kBandAhead = 30, kMarkerAhead = 100, kMarkerBehind = 2;
inline constexpr u32 kNoEndMarkerKind = 16;
// Request sound effect.
inline constexpr u32 kRaceSound = 0x424940;
inline constexpr u32 kSoundKind21 = 2520, kSoundKind23 = 2529;

// Main step callees.
inline constexpr u32 kProgressOfCar = 0x4A6CF0, kSpeedSampling = 0x4FAFA0, kLevelComputation = 0x4FF210,
                     kRankAward = 0x5000E0, kStatsStart = 0x4FF680, kStatsCollect = 0x4FF6B0, kStatsEnd = 0x4FFAA0,
                     kRaceOverState = 0x450240, kRaceFlag1 = 0x450130, kSetGameTime = 0x44FE30,
                     kCourseRankAward = 0x500070, kMilesCounter = 0x4EF4F0;
inline constexpr u32 kRestartGameTime = 6000, kBannerFramesAfterRestart = 160, kDrawnCourseBonus = 5000;
}  // namespace reqm

// Walks a pointer list from its first node with its cursor, calling `visit`
// on each item; a visit may move the cursor, so it is read again before the
// step to the next node. Stops at a null node or item.
template <class S, class Visit>
void walk_list(Ctx<S>& k, u32 list, Visit visit) {
    using namespace reqm;
    for (u32 n = k.r32(list + kListFirst), seen = 0; n != 0; n = k.r32(n + kNodeNext)) kit::walk_step(k, seen, kit::kMostLinks);
    k.w32(list + kListCursor, k.r32(list + kListFirst));
    for (u32 visits = 0;;) {
        kit::walk_step(k, visits, kit::kMostLinks);
        const u32 node = k.r32(list + kListCursor);
        if (node == 0) return;
        const u32 item = k.r32(node + kNodeItem);
        if (item == 0) return;
        visit(item);
        const u32 at = k.r32(list + kListCursor);
        if (at == 0) return;
        k.w32(list + kListCursor, k.r32(at + kNodeNext));
    }
}

// 0x449470: the wave phase passed through as it comes (the game's routine
// leaves the phase its caller advanced).
template <class S>
float F_449470(Ctx<S>&, float phase) {
    return phase;
}

// 0x4FDF20: the run's stage completion without a restart: nothing to do.
template <class S>
void F_4fdf20(Ctx<S>&, u32) {}

// 0x4FC490: the main step: the player car's progress and speed, the rating
// of a stage and its statistics, the closing award at the race-over signal,
// and a stage's completion (rank award, the next stage, a restart of the
// run when asked).
template <class S>
void F_4fc490(Ctx<S>& k, u32 self) {
    using namespace reqm;
    const auto mcall = [&](u32 target, auto... args) {
        k.c.ecx = self;
        return k.external(target, args...);
    };
    const auto mpops = [&](u32 target, auto... args) {
        k.c.ecx = self;
        return k.external_pops(target, args...);
    };
    const auto word = [&](u32 o) { return k.r32(self + o); };
    const auto put = [&](u32 o, u32 v) { k.w32(self + o, v); };

    const u32 car = word(kPlayerWork);
    if (car == 0) return;
    put(kPreviousProgress, word(kCarProgress));
    k.c.ecx = self;
    k.wf(self + kCarProgress, static_cast<float>(k.external_st0(kProgressOfCar, car)));
    mcall(kSpeedSampling);

    if (k.r32(car + kCarStatsWord) == 0 && k.r32(car + kCarCoursePosition) != 0) {
        if (word(kPresentState) == 0) {
            put(kRatedStage, word(kStageLevel));
            if (word(kPopAfterLoad) == 0) {
                mcall(kLevelComputation);
                put(kClosingAwardDone, 0);
            } else {
                if (word(kCategoryEnabled) == 0) mpops(kRankAward, 1u);
                put(kActiveCategory, 0);
                put(kClosingAwardDone, 1);
            }
            put(kPresentState, 1);
        }
        if (word(kPopAfterLoad) == 0) mcall(kStatsStart);
        if (word(kNextCourse) == word(kCourseId)) put(kNextCourse, kNoCourse);
    }

    if (word(kPopAfterLoad) != 0 && word(kRequestLatch) == 0 && mcall(kRaceOverState) == 1) {
        if (word(kCategoryEnabled) != 0) mpops(kRankAward, 1u);
        k.template call<0x46C370>();
    }

    if (word(kStatsActive) != 0) {
        if (k.r32(car + kCarCoursePosition) != 0)
            mcall(kStatsCollect);
        else if (k.r32(car + kCarStatsWord) != 0)
            mcall(kStatsEnd);
    }

    if (mcall(kRaceFlag1) == 0) return;
    const u32 points = mpops(kCourseRankAward, word(kScriptHistory + 4 * word(kStageLevel)));
    k.external(kMilesCounter, points);
    put(kRankAwardPoints, word(kRankAwardPoints) + points);
    put(kStageLevel, word(kStageLevel) + 1);
    if (word(kRestartRun) == 1) {
        for (const u32 o : {kTotalPoints, kShownTotalPoints, kTotalRollTicks}) put(o, 0);
        for (u32 c = 0; c < kCourseCount; ++c) k.template method<0x4FF030>(self, c, 0u);
        k.template method<0x4FD490>(self);
        put(kLoadDepth, kNoCourse);
        put(kStageLevel, 0);
        for (u32 i = 0; i < kHistoryCount; ++i) put(kScriptHistory + 4 * i, 0);
        put(kLoadDepth, word(kLoadDepth) + 1);
        put(kScriptHistory + 4 * word(kLoadDepth), word(kCourseId));
        k.w32(course_record(self, word(kScriptHistory)) + kCrStageToken, word(kStageToken));
        if (word(kDrawNextCourse) != 0) {
            put(kNextCourseDrawn, 0);
            mcall(kNextCourseDraw);
            put(kBannerFrames, 0);
            mcall(kBannerFrameStep);
            put(kBannerFrames, kBannerFramesAfterRestart);
            put(kBonusPoints, 0);
        }
        k.external(kSetGameTime, kRestartGameTime);
    } else {
        k.template method<0x4FDF20>(self);
    }
    put(kRestartRun, 0);
    const u32 last = course_record(self, word(kScriptHistory + 4 * word(kLoadDepth)));
    for (const u32 o : {kCrCoursePoints, kCrShownCoursePoints, kCrStageBonus}) k.w32(last + o, 0);
    if (word(kDrawNextCourse) != 0 && word(kNextCourse) == word(kCourseId))
        put(kBonusPoints, word(kBonusPoints) + kDrawnCourseBonus);
    put(kSpeedSamples, 0);
    k.wf(self + kSpeedSum, 0.0f);
    k.wf(self + kAverageSpeed, 0.0f);
}

// The frame step (0x482140 and its stub 0x46C200). The course event steps
// and the objects' updates run only in the racing states 16 and 18, where
// the callees' own descriptions place them; it ends in the navigation voice
// pump, whose answer is the step's.
template <class S>
Tail request_frame_step(Ctx<S>& k, u32 self) {
    using namespace reqm;
    using X87 = velora::driving::X87;
    const auto mcall = [&](u32 target, auto... args) {
        k.c.ecx = self;
        return k.external(target, args...);
    };
    const auto mpops = [&](u32 target, auto... args) {
        k.c.ecx = self;
        return k.external_pops(target, args...);
    };
    const auto word = [&](u32 o) { return k.r32(self + o); };
    const auto put = [&](u32 o, u32 v) { k.w32(self + o, v); };

    if (word(kDrawNextCourse) != 0 && word(kNextCourseDrawn) == 0) {
        mcall(kNextCourseDraw);
        put(kBannerFrames, 0);
    }
    put(kTimePrevious, word(kTimeNow));
    k.c.ecx = self;
    const double timer = k.external_st0(kTimer);
    const float now = (X87(timer) * X87(k.rf(kTimerScale))).stored();
    put(kPlayerWork, 0);
    k.wf(self + kTimeNow, now);
    k.wf(self + kTimeDelta, (X87(now) - X87(k.rf(self + kTimePrevious))).stored());
    if ((k.r8(kPlayerFlags) & 3) == 2) put(kPlayerWork, k.r32(kPlayerCarWord));

    mcall(kMarkerProjection);
    k.template method<0x4FC490>(self);

    if ((k.r32(kRaceState) | 2) == 18) {
        const float advanced = (X87(k.rf(self + kWavePhase)) + X87(k.rf(kWaveStep))).stored();
        k.wf(self + kWavePhase, advanced);
        const float phase = static_cast<float>(k.template call_st0<0x449470>(advanced));
        k.wf(self + kWavePhase, phase);
        k.wf(self + kWaveValue, static_cast<float>(k.external_st0(kSine, phase)));

        k.template method<0x482010>(self);
        if (const u32 current = word(kCurrentRequest); current != 0) {
            k.template method<0x505850>(self, current);
            if (word(kVoiceHold) == 0) {
                const u32 g = mpops(kIncidentStep, word(kCurrentRequest));
                put(kVoiceResult, g);
                const u32 now_current = word(kCurrentRequest);
                if (g != 0 && k.r32(now_current + kCeState) == 4) mpops(kGaugeStep, now_current);
            }
        } else if (word(kVoiceHold) == 0) {
            put(kVoiceResult, mpops(kIncidentStep, 0u));
        }
        const u32 objects = word(kObjectList), car = word(kPlayerWork);
        if (objects != 0 && car != 0 && k.r32(car + kCarCoursePosition) == 0)
            walk_list(k, objects, [&](u32 item) { k.virtual_call(item, kSlotUpdate); });
    }

    mcall(kTotalStep);
    if (k.r32(kRaceState) == 16) mcall(kTotalRoll);
    if (word(kDrawNextCourse) != 0 && word(kNextCourse) != kNoCourse) mcall(kBannerFrameStep);
    mcall(kEventIcon);
    if (k.r32(kRaceState) == 16) {
        mcall(kGradePresentation);
        mcall(kCardTimer);
    }
    mcall(kClosingSequence);
    mcall(kBannerTimeout);
    mcall(kResourceTick);
    return k.template jump<kVoicePump>();
}

// 0x482140: the frame step.
template <class S>
Tail F_482140(Ctx<S>& k, u32 self) {
    return request_frame_step(k, self);
}

// The display (0x481810 and its stub 0x46C210): the objects' draws, the
// course band over the current event's stretch once the car is near it,
// and the start and end road markers of every listed event around the car.
template <class S>
void request_display(Ctx<S>& k, u32 self) {
    using namespace reqm;
    const auto word = [&](u32 o) { return k.r32(self + o); };
    const auto point = [&](u32 a) { return static_cast<i32>(static_cast<std::int16_t>(k.r16(a))); };

    if (const u32 objects = word(kObjectList); objects != 0)
        walk_list(k, objects, [&](u32 item) { k.virtual_call(item, kSlotDraw); });

    const u32 state = k.r32(kRaceState);
    const u32 current = word(kCurrentRequest), car = word(kPlayerWork);
    if ((state == 16 || state == 18 || state == 20 || state == 34) && current != 0 && car != 0 &&
        k.r32(car + kCarCoursePosition) == 0) {
        const u32 s = k.r32(current + kCeState);
        if (s != 5 && s != 6 && s != 7 && point(car + kCarRoadPoint) > point(current + kCeStartPoint) - kBandAhead) {
            k.c.ecx = self;
            k.external_pops(kBandPass, current, word(kBandTrack));
            k.c.ecx = self;
            k.external_pops(kBandRangesDraw, word(kCurrentRequest), word(kBandRanges), word(kBandRangeCount));
        }
    }

    const u32 requests = word(kRequestList);
    if (requests == 0 || word(kVoiceHold) != 0) return;
    const u32 work = word(kPlayerWork);
    if (work == 0 || k.r32(work + kCarCoursePosition) != 0) return;
    walk_list(k, requests, [&](u32 q) {
        const i32 s = point(work + kCarRoadPoint);
        const i32 start = point(q + kCeStartPoint);
        if (start - kMarkerAhead < s && s < start + kMarkerBehind) {
            const u32 marker = k.template call<0x45AF80>();
            k.external(kRoadMarker, static_cast<u32>(start), marker, 0.0f, 1.0f, 1.0f);
        }
        const i32 end = point(q + kCeEndPoint);
        const u32 kr = k.r32(q + kRequestKindRecord);
        if (end - kMarkerAhead < s && s < end + kMarkerBehind && kr != 0 && k.r32(kr + kKrKind) != kNoEndMarkerKind) {
            const u32 marker = k.template call<0x45AF90>();
            k.external(kRoadMarker, static_cast<u32>(end), marker, 0.0f, 1.0f, 1.0f);
        }
    });
}

// 0x481810: the display.
template <class S>
void F_481810(Ctx<S>& k, u32 self) {
    request_display(k, self);
}

// 0x4819C0: the scene pass: a current event of kind 24 hands over to the
// first kind-24 object's slot 6, whose answer is this routine's; otherwise
// the value the routine tested last.
template <class S>
Tail F_4819c0(Ctx<S>& k, u32 self) {
    using namespace reqm;
    const u32 current = k.r32(self + kCurrentRequest);
    if (current == 0) return k.done(0);
    if (k.r32(self + kPlayerWork) == 0) return k.done(current);
    const u32 kr = k.r32(current + kRequestKindRecord);
    if (kr == 0 || k.r32(kr + kKrKind) != 24) return k.done(kr);
    const u32 objects = k.r32(self + kObjectList);
    if (objects == 0) return k.done(0);
    for (u32 n = k.r32(objects + kListFirst), seen = 0; n != 0; n = k.r32(n + kNodeNext)) kit::walk_step(k, seen, kit::kMostLinks);
    k.w32(objects + kListCursor, k.r32(objects + kListFirst));
    for (u32 node = k.r32(objects + kListCursor); node != 0; node = k.r32(objects + kListCursor)) {
        const u32 item = k.r32(node + kNodeItem);
        if (item == 0) break;
        if (k.r32(item + kObjectKind) == 24) {
            k.c.ecx = item;
            return k.jump_to(k.r32(k.r32(item) + 4 * kSlotScenePass));
        }
        k.w32(objects + kListCursor, k.r32(node + kNodeNext));
    }
    return k.done(0);
}

// 0x481500: the sound effect of a current request of kind 21 or 23 while
// the car is inside it.
template <class S>
void F_481500(Ctx<S>& k, u32 self) {
    using namespace reqm;
    const u32 current = k.r32(self + kCurrentRequest);
    if (current == 0) return;
    const u32 kr = k.r32(current + kRequestKindRecord);
    if (kr == 0 || k.r32(current + kCeState) != 4) return;
    const u32 kind = k.r32(kr + kKrKind);
    if (kind == 21) k.external(kRaceSound, kSoundKind21);
    if (kind == 23) k.external(kRaceSound, kSoundKind23);
}

}  // namespace vlrx86::body
