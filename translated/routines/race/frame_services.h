// The services of the request manager's frame: the player-car marker on the
// screen, the incident step with the run total, the event icon and its
// change markers, the HUD timers and the resource ticks, the sequence
// count-down and the closing sequence with its banner, the followed car's
// grip, speed average and the traffic wind-down, the grade gauge's lamps;
// and what the race event classes share: the random table, the float ramp
// and the manager's HUD widgets. The scores and the stage ends are
// score_services.h's.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "bridge/checked_convert.h"
#include "translated/routines/events/course_events.h"

namespace vlrx86::body {

namespace fsv {
// ---- The manager's words ----------------------------------------------------------
inline constexpr u32 kHudVariant = 0x74, kRunMeanGrade = 0x5808;
inline constexpr u32 kIconResource = 0x74E8, kIconHeld = 0x20, kFollowPoint = 0x98, kFollow = 0x9C;
inline constexpr u32 kPenaltyRefresh = 0x758C, kMeasureRefresh = 0x7590, kShownMeasure = 0x7594,
                     kShownPenalty = 0x7598;
inline constexpr u32 kEndStateLast = 0x7608, kCardTimer = 0x760C, kPresentTimer = 0x7614, kSpinIndex = 0x7618,
                     kSpinSteps = 0x761C, kSpinTimer = 0x7620, kTotalTimer = 0x7624, kTotalActive = 0x7628;
inline constexpr u32 kHudResourceCount = 15, kUiResourceCount = 31;
inline constexpr u32 kRevealBanner = 7, kClosingBanner = 8, kNextCourseBanner = 9;
inline constexpr u32 kSprite = 0x08;  // of a UI resource: -1 without a sprite
inline constexpr u32 kNoSprite = 0xFFFFFFFF;

// ---- UI resource and sound services ------------------------------------------------
inline constexpr u32 kUiReset = 0x465250, kUiConfigure = 0x465860, kUiCommit = 0x465970, kUiMotion = 0x4653C0,
                     kUiTick = 0x4659F0;
inline constexpr u32 kRaceSound = 0x424940, kVoice = 0x45BD30, kVoiceInterval = 60;
inline constexpr u32 kGameFlag = 0x43F860, kNextMode = 0x43F8C0, kModeFlagSet = 34, kModeFlagClear = 24;

// ---- Marker projection --------------------------------------------------------------
inline constexpr u32 kViewWork = 0x79F574, kViewByte = 0x34A, kViewScaleX = 0xB0, kViewScaleY = 0xB4,
                     kViewMatrix = 0x140, kCarMatrix = 0xB0;
inline constexpr u32 kMarkerRows = 0x5E0AC8, kMarkerFallbackX = 0x5B0210, kMarkerFallbackY = 0x5B020C;
inline constexpr u32 kMarkerRow = 0x48B140, kMatrixPushLoad = 0x409F90, kPointTransform = 0x40A7D0,
                     kMatrixLoad = 0x40A170, kProjection = 0x449940, kMatrixPop = 0x40A010;

// ---- Incident step --------------------------------------------------------------------
inline constexpr u32 kCarFlags = 0x04, kCarSpeed = 0x1C4, kCarSurfaces = 0x24C, kCarContactWord = 0x2F0,
                     kCarContactCar = 0xDD4;
inline constexpr u32 kContactPending = 0x80000, kFlagA = 0x4000000, kFlagB = 0x500000, kFlagC = 0x20000;
inline constexpr u32 kAllowedSurfaces = 0x2F03F82, kNoContactCar = 410;
inline constexpr u32 kCarTable = 0x799B38, kCarEntry = 60;
inline constexpr u32 kContactCases = 0x4FB860, kPenaltyCap = 0x6282CC;
// Penalty rates of a kind record.
inline constexpr u32 kRateHard = 0, kRateCar = 4, kRateFlagA = 8, kRateFlagC = 12, kRateSurface = 16, kRateFlagB = 20;
inline constexpr u32 kVoiceHard = 333, kVoiceHardOther = 334, kVoiceHardIdle = 336, kVoiceCar = 329,
                     kVoiceCarIdle = 332, kIncidentPriority = 5;
inline constexpr u32 kDeductFlagA = 10, kDeductHard = 50, kDeductCar = 20;

// ---- Event icon -------------------------------------------------------------------------
inline constexpr u32 kPenaltyMarkers = 0x850B94, kBannerX = 0x850B90;
inline constexpr u32 kMeasureStep = 0x6280C0, kPenaltyStep = 0x6282A0, kIconSprites = 0x5E0C94, kMarkerOrigin = 0x5B4360;
inline constexpr u32 kIconStart = 0x2B000F, kPenaltySprite = 0x2B000E, kMeasureSprite = 0x2B0015, kMarkerSound = 82;

// ---- HUD timers -----------------------------------------------------------------------------
inline constexpr u32 kClosingTime = 0x628138, kNextCourseSprite = 0x2B0020;
inline constexpr u32 kBannerCommitFrame = 200, kBannerResetFrame = 340;

// ---- Closing sequence -------------------------------------------------------------------------
inline constexpr u32 kEndCases = 0x4FED48, kEndStates = 15;
inline constexpr u32 kStartWait = 0x62806C, kSpinReload = 0x5E0DB8, kNextSpin = 0x62813C, kRevealWait = 0x6280B0,
                     kHoldWait = 0x628064, kBannerWait = 0x5E0DB4, kVoiceWait = 0x5E0DB0;
inline constexpr u32 kMeanGradeVoices = 0x5E0D94, kBannerTable0 = 0x5E0D40, kBannerTableOther = 0x5E0D5C,
                     kBannerTable2 = 0x5E0D78, kChosenBannerTable = 0x850B98;
inline constexpr u32 kRevealScene = 0x2C000F, kClosingSound = 168, kClosingPriority = 15, kSpins = 8;
}  // namespace fsv

// A UI resource of the manager's three groups.
inline u32 hud_resource(u32 self, u32 j) { return self + reqm::kUiResources15 + reqm::kUiResourceSize * j; }
inline u32 ui_resource(u32 self, u32 j) { return self + reqm::kUiResources31 + reqm::kUiResourceSize * j; }

// The UI resource's configure: eleven words, removed by the callee.
template <class S>
void ui_configure(Ctx<S>& k, u32 res, u32 scene, u32 first, u32 last, u32 group, u32 mode, float x, float y,
                  float sx, float sy, float speed, u32 no_sprite) {
    k.c.ecx = res;
    k.external_pops(fsv::kUiConfigure, scene, first, last, group, mode, x, y, sx, sy, speed, no_sprite);
}
template <class S>
void ui_call(Ctx<S>& k, u32 target, u32 res) {
    k.c.ecx = res;
    k.external(target);
}

// The course record of the current stage (the stage index unchecked, as the
// game reads it).
template <class S>
u32 current_course_record(Ctx<S>& k, u32 self) {
    using namespace reqm;
    const u32 stage = k.r32(self + kStageLevel);
    return course_record(self, k.r32(self + kScriptHistory + 4 * stage));
}

// 0x4FAEB0: the player-car marker: a point fixed to the car projected to
// the screen while the view shows the car from outside, else the fixed
// position; without a car the marker keeps last frame's position.
template <class S>
void F_4faeb0(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const u32 car = k.r32(self + reqm::kPlayerWork);
    if (car == 0) return;
    const u32 view = k.r32(kViewWork);
    if (static_cast<std::int8_t>(k.r8(view + kViewByte)) <= 1) {
        k.w32(self + reqm::kMarkerX, k.r32(kMarkerFallbackX));
        k.w32(self + reqm::kMarkerY, k.r32(kMarkerFallbackY));
        return;
    }
    kit::Locals locals(k.c, 12);
    const u32 v = locals.at(0);
    const u32 row = kMarkerRows + 12 * k.external(kMarkerRow);
    for (const u32 o : {0u, 4u, 8u}) k.w32(v + o, k.r32(row + o));
    k.external(kMatrixPushLoad, car + kCarMatrix);
    k.external(kPointTransform, v, v);
    k.external(kMatrixLoad, view + kViewMatrix);
    (void)k.external_st0(kProjection, k.rf(view + kViewScaleX), k.rf(view + kViewScaleY), v, v);
    k.wf(self + reqm::kMarkerX, k.rf(v));
    k.wf(self + reqm::kMarkerY, 0.0f - k.rf(v + 4));
    k.external(kMatrixPop);
}

// 0x4FF5A0: the run total: the bonus and the points of the courses of the
// stages so far. EDX holds the total as well.
template <class S>
u32 F_4ff5a0(Ctx<S>& k, u32 self) {
    using namespace reqm;
    u32 total = k.r32(self + kBonusPoints);
    const i32 last = static_cast<i32>(k.r32(self + kStageLevel));
    for (i32 i = 0; i <= last; ++i)
        total += k.r32(course_record(self, k.r32(self + kScriptHistory + 4 * static_cast<u32>(i))) + kCrCoursePoints);
    k.w32(self + kTotalPoints, total);
    k.c.edx = total;
    return total;
}

// 0x4FB390: the incident step: hard contacts, car contacts and the car's
// flags A and B cost the current course points, and while the event is
// active (states 3 to 5) they and the frames on bad surfaces or with flag C
// are charged to it as penalty. 1 when anything was recognised. An active
// record without a kind record has no rates to charge and counts as none.
template <class S>
u32 F_4fb390(Ctx<S>& k, u32 self, u32 record) {
    using namespace fsv;
    using reqm::kCeState;
    const u32 state = record != 0 ? k.r32(record + kCeState) : 0;
    const u32 kind_record = record != 0 ? k.r32(record + reqm::kRequestKindRecord) : 0;
    const bool active = record != 0 && state >= 3 && state <= 5 && kind_record != 0;
    const u32 rates = active ? k.r32(kind_record + reqm::kKrPenaltyRates) : 0;
    const u32 car = k.r32(self + reqm::kPlayerWork);
    if (car == 0) return 0;

    const auto bump = [&](u32 o) { k.w32(record + o, k.r32(record + o) + 1); };
    const auto charge = [&](float amount) {
        k.wf(record + reqm::kCeMeasureBase, k.rf(record + reqm::kCeMeasureBase) + amount);
    };
    const auto rate = [&](u32 o) { return k.rf(rates + o); };
    const auto deduct = [&](u32 points) {
        k.template method<0x4FF5A0>(self);
        const u32 cp = current_course_record(k, self) + reqm::kCrCoursePoints;
        if (static_cast<i32>(k.r32(self + reqm::kTotalPoints)) <= static_cast<i32>(points))
            k.w32(cp, 0);
        else
            k.w32(cp, k.r32(cp) - points);
    };
    const auto truncated = [](float v) { return static_cast<u32>(velora::driving::truncate_or(v)); };
    const auto voice = [&](u32 phrase) { k.external(kVoice, phrase, kVoiceInterval, kIncidentPriority); };

    const u32 flags = k.r32(car + kCarFlags), contact = k.r32(car + kCarContactWord);
    u32 result = 0;
    if ((flags & kContactPending) != 0 || (contact & 1) != 0) {
        const u32 kind = (contact >> 2) & 31;
        if (kind >= 1 && kind <= 14) {
            const u8 which = k.r8(kContactCases + kind - 1);
            if (which == 0) {
                if (active) {
                    k.template call<0x45BCC0>();
                    voice(kind == 1 ? kVoiceHard : kVoiceHardOther);
                    bump(reqm::kCeIncidentCount);
                    bump(reqm::kCeCapFlag3);
                    charge(rate(kRateHard));
                    deduct(truncated(rate(kRateHard)));
                } else {
                    deduct(kDeductHard);
                    voice(kVoiceHardIdle);
                }
                result = 1;
            } else if (which == 1) {
                result = 1;
                const u32 other = k.r32(car + kCarContactCar);
                const bool faster = other != kNoContactCar &&
                                    ((flags & kFlagA) != 0 ||
                                     k.rf(car + kCarSpeed) > k.rf(k.r32(kCarTable + kCarEntry * other) + kCarSpeed));
                if (other != kNoContactCar && faster) {
                    if (active) {
                        charge(rate(kRateCar));
                        k.template call<0x45BCC0>();
                        voice(kVoiceCar);
                        bump(reqm::kCeCapFlag2);
                        bump(reqm::kCeIncidentCount);
                        deduct(truncated(rate(kRateCar)));
                    } else {
                        deduct(kDeductCar);
                        voice(kVoiceCarIdle);
                    }
                }
            } else if (which != 2) {
                k.jump_table_fault();
            }
        }
    } else if ((flags & kFlagA) != 0) {
        if (active) {
            charge(rate(kRateFlagA));
            bump(reqm::kCeCapFlag1);
            bump(reqm::kCeIncidentCount);
            deduct(truncated(rate(kRateFlagA)));
        } else {
            deduct(kDeductFlagA);
        }
        result = 1;
    } else if ((flags & kFlagB) != 0) {
        if (active) {
            charge(k.rf(self + reqm::kTimeDelta) * rate(kRateFlagB));
            bump(reqm::kCeFlagBFrames);
        }
        result = 1;
    }

    if (!active) return result;
    for (u32 i = 0; i < 4; ++i) {
        if ((k.r32(car + kCarSurfaces + 4 * i) & kAllowedSurfaces) != 0) continue;
        bump(reqm::kCeSurfaceFrames);
        charge(k.rf(self + reqm::kTimeDelta) * rate(kRateSurface));
        result = 1;
    }
    if ((flags & kFlagC) != 0) {
        bump(reqm::kCeFlagCFrames);
        charge(k.rf(self + reqm::kTimeDelta) * rate(kRateFlagC));
        result = 1;
    }
    const float cap = k.rf(kPenaltyCap);
    if (k.rf(record + reqm::kCeMeasureBase) > cap) k.wf(record + reqm::kCeMeasureBase, cap);
    return result;
}

// 0x4FD060: one change marker at the car's marker point: a penalty marker
// in resource 1 when it is free, else a measure marker in the highest free
// resource of 2 to 11 (resource 0 when none is free), moving away.
template <class S>
void F_4fd060(Ctx<S>& k, u32 self, u32 which) {
    using namespace fsv;
    const float x = k.rf(self + reqm::kMarkerX), y = k.rf(self + reqm::kMarkerY);
    if (which == 0) {
        const u32 res = ui_resource(self, 1);
        if (k.r32(res + kSprite) != kNoSprite) return;
        ui_configure(k, res, kPenaltySprite, kNoSprite, kNoSprite, 4, 1, x, y, 1.0f, 1.0f, 3.0f, 0);
        ui_call(k, kUiCommit, res);
        return;
    }
    u32 j = 0;
    for (u32 i = 11; i >= 2; --i)
        if (k.r32(ui_resource(self, i) + kSprite) == kNoSprite) {
            j = i;
            break;
        }
    const u32 res = ui_resource(self, j);
    ui_configure(k, res, kMeasureSprite, 61, 105, 5, 1, x, y, 1.0f, 1.0f, 2.0f, 0);
    k.c.ecx = res;
    k.external_pops(kUiMotion, k.rf(kMarkerOrigin) - k.rf(kBannerX), -85.0f, 0.25f, 0u);
    k.external(kRaceSound, kMarkerSound);
    ui_call(k, kUiCommit, res);
}

// The event icon rebuilt with a sprite, following the car's marker point.
template <class S>
void icon_rebuild(Ctx<S>& k, u32 self, u32 sprite) {
    using namespace fsv;
    const u32 icon = self + kIconResource;
    ui_configure(k, icon, sprite, 31, 60, 3, 0, k.rf(self + reqm::kMarkerX), k.rf(self + reqm::kMarkerY), 1.0f, 1.0f,
                 1.0f, 0);
    k.w32(icon + kFollowPoint, self + reqm::kMarkerX);
    k.w32(icon + kFollow, 1);
    ui_call(k, kUiCommit, icon);
}

// 0x4FD1D0: the event icon: set up as the event begins, its picture kept to
// what is left of the measure, change markers when the measure or the
// penalty has moved enough, held while the event is held.
template <class S>
void F_4fd1d0(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const u32 record = k.r32(self + reqm::kCurrentRequest);
    const u32 icon = self + kIconResource;
    const u32 state = record != 0 ? k.r32(record + reqm::kCeState) : 0;
    if (state == 3) {
        k.wf(self + kShownMeasure, 0.0f);
        k.wf(self + kShownPenalty, 0.0f);
        k.w32(self + kPenaltyRefresh, 0);
        k.w32(self + kMeasureRefresh, 0);
        k.w32(kPenaltyMarkers, 0);
        icon_rebuild(k, self, kIconStart);
    } else if (state == 5) {
        ui_call(k, kUiReset, icon);
    } else if (state == 4) {
        const bool has_sprite = k.r32(icon + kSprite) != kNoSprite;
        if (k.r32(self + reqm::kVoiceHold) != 0) {
            if (has_sprite && k.r32(icon + kIconHeld) == 0) k.template method<0x465290>(icon, 1u);
            return;
        }
        if (has_sprite && k.r32(icon + kIconHeld) == 1) k.template method<0x465290>(icon, 0u);
        if (k.r32(record + reqm::kRequestKindRecord) != 0) {
            const float measure = k.rf(record + reqm::kCeMeasure);
            bool measure_marker = false;
            if (measure - k.rf(self + kShownMeasure) >= k.rf(kMeasureStep) || k.r32(self + kMeasureRefresh) == 1) {
                k.wf(self + kShownMeasure, measure);
                k.template method<0x4FD060>(self, 1u);
                measure_marker = true;
            }
            const float penalty = k.rf(record + reqm::kCeMeasureBase);
            if (penalty - k.rf(self + kShownPenalty) >= k.rf(kPenaltyStep) || k.r32(self + kPenaltyRefresh) == 1) {
                k.wf(self + kShownPenalty, penalty);
                k.template method<0x4FD060>(self, 0u);
                k.w32(kPenaltyMarkers, k.r32(kPenaltyMarkers) + 1);
            }
            const float left = std::max(0.0f, measure - penalty);
            const i32 n = velora::driving::truncate_or(left);
            // A left beyond the integers converts to the indefinite value;
            // the icon then takes the table's first entry rather than a word
            // before the table.
            const u32 sprite = k.r32(kIconSprites + 4 * static_cast<u32>(n < 0 ? 0 : n % 7));
            if (static_cast<i32>(k.r32(kPenaltyMarkers)) > 3) {
                icon_rebuild(k, self, sprite);
                k.w32(kPenaltyMarkers, 0);
            } else if (measure_marker) {
                icon_rebuild(k, self, sprite);
            }
        }
    }
    k.w32(self + kPenaltyRefresh, 0);
    k.w32(self + kMeasureRefresh, 0);
}

// 0x4FE3C0: the next-course banner by its frame counter: set up at 0,
// shown at 200, removed at 340.
template <class S>
void F_4fe3c0(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const u32 frames = k.r32(self + reqm::kBannerFrames);
    const u32 banner = hud_resource(self, kNextCourseBanner);
    if (frames == 0)
        ui_configure(k, banner, kNextCourseSprite, kNoSprite, kNoSprite, 2, 0, 170.0f, -50.0f, 1.3f, 1.1f, 1.0f, 0);
    else if (frames == kBannerCommitFrame)
        ui_call(k, kUiCommit, banner);
    else if (frames == kBannerResetFrame)
        ui_call(k, kUiReset, banner);
    k.w32(self + reqm::kBannerFrames, frames + 1);
}

// 0x4FDF60: the course points display's count-down, held at 0.
template <class S>
void F_4fdf60(Ctx<S>& k, u32 self) {
    const u32 at = self + fsv::kCardTimer;
    const float t = k.rf(at);
    if (!(t > 0.0f)) return;
    const float left = t - k.rf(self + reqm::kTimeDelta);
    k.wf(at, left < 0.0f ? 0.0f : left);
}

// 0x4FE310: the closing banner removed once it has been shown its time.
template <class S>
void F_4fe310(Ctx<S>& k, u32 self) {
    using namespace fsv;
    if (k.r32(self + kTotalActive) == 0) return;
    const float t = k.rf(self + kTotalTimer) + k.rf(self + reqm::kTimeDelta);
    k.wf(self + kTotalTimer, t);
    if (t > k.rf(kClosingTime)) {
        ui_call(k, kUiReset, hud_resource(self, kClosingBanner));
        k.w32(self + kTotalActive, 0);
    }
}

// 0x4FC7B0: the tick of all 47 UI resources of the manager, in order.
template <class S>
void F_4fc7b0(Ctx<S>& k, u32 self) {
    using namespace fsv;
    for (u32 j = 0; j < kHudResourceCount; ++j) ui_call(k, kUiTick, hud_resource(self, j));
    for (u32 j = 0; j < kUiResourceCount; ++j) ui_call(k, kUiTick, ui_resource(self, j));
    ui_call(k, kUiTick, self + kIconResource);
}

// 0x4FD6E0: the sequence count-down: 1 once the present timer has run out.
template <class S>
u32 F_4fd6e0(Ctx<S>& k, u32 self) {
    const u32 at = self + fsv::kPresentTimer;
    const float left = k.rf(at) - k.rf(self + reqm::kTimeDelta);
    if (left <= 0.0f) {
        k.wf(at, 0.0f);
        return 1;
    }
    k.wf(at, left);
    return 0;
}

// 0x4FE290: the closing banner of the run's mean grade, in the table of the
// HUD variant.
template <class S>
void F_4fe290(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const u32 variant = k.r32(self + kHudVariant);
    const u32 table = variant == 0 ? kBannerTable0 : variant == 2 ? kBannerTable2 : kBannerTableOther;
    const u32 scene = k.r32(table + 4 * k.r32(self + kRunMeanGrade));
    k.w32(kChosenBannerTable, table);
    const u32 banner = hud_resource(self, kClosingBanner);
    ui_configure(k, banner, scene, kNoSprite, kNoSprite, 4, 1, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0);
    ui_call(k, kUiCommit, banner);
    k.wf(self + kTotalTimer, 0.0f);
    k.w32(self + kTotalActive, 1);
}

// 0x4FEA00: the closing sequence of a run: a pause, each visited course's
// grade revealed with a spinning icon, a hold, the closing banner, the voice
// on the mean grade, then the game's next mode. The case of each state is
// the game's own byte table.
template <class S>
void F_4fea00(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const auto word = [&](u32 o) { return k.r32(self + o); };
    const auto put = [&](u32 o, u32 v) { k.w32(self + o, v); };
    const auto putf_from = [&](u32 o, u32 image) { k.w32(self + o, k.r32(image)); };
    const auto grade_of_stage = [&](u32 stage) {
        return k.r32(course_record(self, k.r32(self + reqm::kScriptHistory + 4 * stage)) + reqm::kCrCourseGrade);
    };
    const auto spin_start = [&](u32 g) { put(kSpinIndex, static_cast<u32>((static_cast<i32>(g) + 8) % 6)); };
    const auto timer = [&] { return k.template method<0x4FD6E0>(self); };
    const u32 end = reqm::kRequestLatch;

    const u32 s = word(end);
    if (s < kEndStates) {
        switch (k.r8(kEndCases + s)) {
        case 0:
            put(kEndStateLast, 0);
            return;
        case 1:
            if (word(kEndStateLast) == 0) {
                putf_from(kPresentTimer, kStartWait);
                put(kTotalActive, 0);
                put(kEndStateLast, word(end));
                return;
            }
            if (timer() == 0) break;
            putf_from(kSpinTimer, kSpinReload);
            put(end, 2);
            put(kSpinSteps, kSpins);
            spin_start(grade_of_stage(0));
            ui_configure(k, hud_resource(self, kRevealBanner), kRevealScene, 0, 90, 2, 1, 0.0f, -130.0f, 1.0f, 1.0f,
                         1.0f, 0);
            ui_call(k, kUiCommit, hud_resource(self, kRevealBanner));
            put(kEndStateLast, word(end));
            return;
        case 2: {
            const float t = k.rf(self + kSpinTimer) - k.rf(self + reqm::kTimeDelta);
            k.wf(self + kSpinTimer, t);
            if (t > 0.0f) break;
            putf_from(kSpinTimer, kSpinReload);
            const i32 spin = static_cast<i32>(word(kSpinIndex));
            put(kSpinIndex, spin > 5 ? 0 : static_cast<u32>(spin + 1));
            const i32 steps = static_cast<i32>(word(kSpinSteps)) - 1;
            put(kSpinSteps, static_cast<u32>(steps));
            if (steps > 0) break;
            putf_from(kPresentTimer, kRevealWait);
            const i32 e = static_cast<i32>(word(end));
            put(end, e - 1 < static_cast<i32>(word(reqm::kStageLevel)) ? static_cast<u32>(e + 1) : 7u);
            putf_from(kSpinTimer, kNextSpin);
            const u32 g = grade_of_stage(word(end) - 1);
            put(kSpinSteps, kSpins);
            put(kEndStateLast, word(end));
            spin_start(g);
            return;
        }
        case 3:
            if (timer() == 0) break;
            putf_from(kPresentTimer, kHoldWait);
            put(end, 8);
            put(kEndStateLast, 8);
            return;
        case 4:
            putf_from(kPresentTimer, kHoldWait);
            put(end, 9);
            ui_call(k, kUiReset, hud_resource(self, kRevealBanner));
            put(kEndStateLast, word(end));
            return;
        case 5:
            if (timer() == 0) break;
            putf_from(kPresentTimer, kBannerWait);
            put(end, 11);
            k.template method<0x4FE290>(self);
            k.external(kRaceSound, kClosingSound);
            put(kEndStateLast, word(end));
            return;
        case 6:
            if (timer() == 0) break;
            putf_from(kPresentTimer, kVoiceWait);
            put(end, 14);
            k.external(kVoice, k.r32(kMeanGradeVoices + 4 * word(kRunMeanGrade)), kVoiceInterval, kClosingPriority);
            put(kEndStateLast, word(end));
            return;
        case 7:
            if (k.r32(hud_resource(self, kClosingBanner) + kSprite) != kNoSprite) break;
            put(end, 15);
            k.external(kNextMode, (k.external(kGameFlag) & 0xFF) != 0 ? kModeFlagSet : kModeFlagClear);
            break;
        case 8:
            break;
        default:
            k.jump_table_fault();
        }
    }
    put(kEndStateLast, word(end));
}

// ---- The followed car ------------------------------------------------------------------

namespace fsv {
inline constexpr u32 kCarGripCounter = 0xD36, kCarParameterView = 0x2B4, kParameterSpeedScale = 0x2438;
inline constexpr u32 kSpeedUnit = 0x5A460C, kSpeedSampleLimit = 20000;
inline constexpr u32 kSlotFlags = 0x79FB48, kSlotWorks = 0x799B38, kSlotEntry = 60, kFirstOtherSlot = 9,
                     kSlotEnd = 32;
inline constexpr u32 kEventClose = 0x4401D0;
inline constexpr u32 kCarStateFlags = 0xC5C, kCarLeaveTimer = 0xB64, kCarCounterB62 = 0xB62, kLeaveFrames = 60;
}  // namespace fsv

// 0x4FAE90: 1 while the followed car's grip counter, signed, is above 0;
// ECX the car. The car is not tested for 0, as the game does not.
template <class S>
u32 F_4fae90(Ctx<S>& k, u32 self) {
    const u32 car = k.r32(self + reqm::kPlayerWork);
    k.c.ecx = car;
    return static_cast<std::int8_t>(k.r8(car + fsv::kCarGripCounter)) > 0 ? 1 : 0;
}

// 0x4FAFA0: the running average of the followed car's speed; at the limit
// of samples the count and the sum restart and the average stays.
template <class S>
void F_4fafa0(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const u32 car = k.r32(self + reqm::kPlayerWork);
    if (car == 0) return;
    const i32 count = static_cast<i32>(k.r32(self + reqm::kSpeedSamples));
    if (count >= static_cast<i32>(kSpeedSampleLimit)) {
        k.w32(self + reqm::kSpeedSamples, 0);
        k.wf(self + reqm::kSpeedSum, 0.0f);
        return;
    }
    const i32 n = count + 1;
    k.w32(self + reqm::kSpeedSamples, static_cast<u32>(n));
    const float sum = k.rf(self + reqm::kSpeedSum) + k.rf(car + fsv::kCarSpeed);
    k.wf(self + reqm::kSpeedSum, sum);
    const float mean = sum / static_cast<float>(n);
    const float scaled = mean * k.rf(kSpeedUnit);
    k.wf(self + reqm::kAverageSpeed, scaled * k.rf(k.r32(car + kCarParameterView) + kParameterSpeedScale));
}

// 0x4FB020: winds down every car slot but the player's: a pending open is
// cancelled, a running car gets the finished mark (with its leave count
// when it had none) and loses bit 1.
template <class S>
void F_4fb020(Ctx<S>& k) {
    using namespace fsv;
    for (u32 slot = kFirstOtherSlot; slot < kSlotEnd; ++slot) {
        const u32 state = k.r8(kSlotFlags + slot) & 3;
        if (state == 0) continue;
        if (state == 1) {
            k.external(kEventClose, slot);
            continue;
        }
        const u32 car = k.r32(kSlotWorks + kSlotEntry * slot);
        u32 flags = k.r32(car + kCarStateFlags);
        if ((flags & 1) == 0) {
            k.w16(car + kCarLeaveTimer, kLeaveFrames);
            flags |= 1;
            k.w32(car + kCarStateFlags, flags);
        }
        k.w32(car + kCarStateFlags, k.r32(car + kCarStateFlags) & ~2u);
        k.w16(car + kCarCounterB62, 0);
    }
}

// ---- Grade gauge lamps ---------------------------------------------------------------

namespace fsv {
inline constexpr u32 kLampsPerGrade = 0x6ADE24, kLampShare = 0x6281C0, kLampAngleStep = 0x5E0CB0,
                     kLampRadius = 0x628134, kLampCentreX = 0x5E0C88, kLampDrop = 0x6282CC,
                     kLampSlideX = 0x5B3A1C, kLampSlideY = 0x5AFD30;
inline constexpr u32 kFirstLamp = 12, kLitSprite = 0x2B0015, kUnlitSprite = 0x2B000E, kLitSound = 215,
                     kUnlitSound = 212, kFirstChangeSprite = 1, kLastChangeSprite = 11;
inline constexpr u32 kUiReady = 0x4652E0;
inline constexpr u32 kLampLit = 0, kLampUnlit = 1, kLampSlide = 2;
}  // namespace fsv

// 0x4FD4E0: lamp d of the gauge's arc placed lit, unlit (dropping), or slid
// away; another mode only works out the place.
template <class S>
void F_4fd4e0(Ctx<S>& k, u32 self, u32 d, u32 mode) {
    using namespace fsv;
    using X87 = velora::driving::X87;
    const X87 b = X87(0.0f) - X87(static_cast<i32>(d)) * X87(k.rf(kLampAngleStep));
    const X87 radius(k.rf(kLampRadius));
    const float x = (X87(velora::driving::x87_cos(b)) * radius + X87(k.rf(kLampCentreX))).stored();
    const float y = (X87(velora::driving::x87_sin(b)) * radius - X87(k.rf(kLampDrop))).stored();
    const u32 r = ui_resource(self, kFirstLamp + d);
    if (mode > kLampSlide) return;
    if (mode == kLampLit) {
        ui_call(k, kUiReset, r);
        ui_configure(k, r, kLitSprite, 61, 105, 6, 3, x, y, 1.0f, 1.0f, 2.0f, 0);
        k.template method<0x465220>(r, 1u, 59u, 1.0f);
        ui_call(k, kUiCommit, r);
        return;
    }
    if (mode == kLampUnlit) {
        ui_call(k, kUiReset, r);
        ui_configure(k, r, kUnlitSprite, kNoSprite, kNoSprite, 6, 3, x, y, 1.0f, 1.0f, 1.0f, 0);
    }
    kit::Locals locals(k.c, 12);
    const u32 p = locals.at(0);
    k.template method<0x465750>(r, p);
    k.c.ecx = r;
    if (mode == kLampUnlit) {
        k.external_pops(kUiMotion, k.rf(p), k.rf(p + 4) + k.rf(kLampDrop), 0.42f, 0u);
        ui_call(k, kUiCommit, r);
    } else {
        k.external_pops(kUiMotion, k.rf(p) + k.rf(kLampSlideX), k.rf(p + 4) + k.rf(kLampSlideY), 0.25f, 1u);
    }
}

// 0x4FFEC0: the gauge follows the event's grade: the lamps of the grades
// reached and the covered share of the current one lit, each change placed,
// with one sound for lamps lit and one for lamps put out.
template <class S>
void F_4ffec0(Ctx<S>& k, u32 self, u32 record) {
    using namespace fsv;
    const u32 q = k.template call_pops<0x4FFE10>(record);
    const auto threshold = [&](u32 i) { return k.rf(reqm::kGradeThresholds + 4 * i); };
    const auto lamps = [&](u32 i) { return k.rf(kLampsPerGrade + 4 * i); };
    const float e = k.rf(record + reqm::kCeMeasure) - k.rf(record + reqm::kCeMeasureBase) - threshold(q);
    float frac = 0.0f;
    if (static_cast<i32>(q) < 6) {
        const float span = threshold(q + 1) - threshold(q);
        frac = (span < e ? span : e) / span;
    }
    i32 part = velora::driving::truncate_or(frac * lamps(q));
    if (!(frac <= k.rf(kLampShare)) && (part == 0 || part == 1)) part = 1;
    // The game's 32-bit adds wrap (an out-of-range lamp count converts to
    // 0x80000000).
    u32 sum = static_cast<u32>(part);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(q); ++i)
        sum += static_cast<u32>(velora::driving::truncate_or(lamps(i)));
    const i32 n = static_cast<i32>(sum);

    u32 old[reqm::kLampCount];
    for (u32 d = 0; d < reqm::kLampCount; ++d) old[d] = k.r32(self + reqm::kLampStates + 4 * d);
    bool lit_played = false, unlit_played = false;
    for (u32 d = 0; d < reqm::kLampCount; ++d) {
        const bool lit = static_cast<i32>(d) < n;
        k.w32(self + reqm::kLampStates + 4 * d, lit ? 1 : 0);
        if (lit && old[d] == 0) {
            k.template method<0x4FD4E0>(self, d, kLampLit);
            if (!lit_played) k.external(kRaceSound, kLitSound);
            lit_played = true;
        } else if (!lit && old[d] == 1) {
            k.template method<0x4FD4E0>(self, d, kLampUnlit);
            if (!unlit_played) k.external(kRaceSound, kUnlitSound);
            unlit_played = true;
        }
    }
}

// 0x4FD690: every finished change marker (resources 1 to 11) released, each
// with a gauge refresh.
template <class S>
void F_4fd690(Ctx<S>& k, u32 self, u32 record) {
    using namespace fsv;
    for (u32 j = kFirstChangeSprite; j <= kLastChangeSprite; ++j) {
        const u32 r = ui_resource(self, j);
        if (k.r32(r + kSprite) == kNoSprite) continue;
        k.c.ecx = r;
        if (k.external(kUiReady) == 0) continue;
        ui_call(k, kUiReset, r);
        k.template method<0x4FFEC0>(self, record);
    }
}

// ---- The event classes' shared helpers -------------------------------------------------------

namespace fsv {
inline constexpr u32 kAreaCount = 0x44C930, kAreaRecord = 0x44C910, kRand = 0x580F40;
inline constexpr u32 kRandomTableWords = 24;
inline constexpr u32 kRampLow = 0x628244, kRampHigh = 0x628100, kRampSlope = 0x628128, kRampMax = 0x62806C;
inline constexpr u32 kPopupPhase = 0x75EC, kPopupWaitBanner = 0x75F0;
inline constexpr u32 kAuxWord = 0x04, kNoSpriteWord = 0x24;
inline constexpr u32 kUiScaleTo = 0x465310;
inline constexpr u32 kPopup = 10, kPopupLast = 12, kMarkerWidget = 13, kLoopWidget = 14;
inline constexpr u32 kMarkerWidgetScene = 0x460059, kLoopWidgetScene = 0x2B003E;
}  // namespace fsv

// 0x4FC460: 24 random numbers below the bound; a bound of 0 zeroes the
// table without drawing.
template <class S>
void F_4fc460(Ctx<S>& k, u32 table, u32 bound) {
    for (u32 i = 0; i < fsv::kRandomTableWords; ++i) {
        u32 v = 0;
        if (bound != 0) v = static_cast<u32>(static_cast<i32>(k.external(fsv::kRand)) % static_cast<i32>(bound));
        k.w32(table + 4 * i, v);
    }
}

// 0x4FF610: the float ramp of a difference: the maximum below the first
// threshold, falling to 0 at the second, never above the maximum; 0 for a
// NaN. ECX comes back with the result's bits.
template <class S>
float F_4ff610(Ctx<S>& k, float a, float b) {
    using namespace fsv;
    const float d = a - b;
    float v = 0.0f;
    if (d < k.rf(kRampLow)) {
        v = k.rf(kRampMax);
    } else if (d < k.rf(kRampHigh)) {
        v = (k.rf(kRampHigh) - d) * k.rf(kRampSlope);
        if (k.rf(kRampMax) < v) v = k.rf(kRampMax);
    }
    k.c.ecx = std::bit_cast<u32>(v);
    return v;
}

// A HUD resource set to follow the car's marker point.
template <class S>
void follow_marker(Ctx<S>& k, u32 self, u32 res) {
    k.w32(res + fsv::kFollowPoint, self + reqm::kMarkerX);
    k.w32(res + fsv::kFollow, 1);
}

// 0x4FE6C0: the pop-up put up tiny at the marker, growing to its scale, and
// the pop-up chain started. The second word is not used.
template <class S>
void F_4fe6c0(Ctx<S>& k, u32 self, u32 scene, u32, float scale, u32 wait_banner, u32 no_sprite) {
    using namespace fsv;
    const u32 r = hud_resource(self, kPopup);
    ui_call(k, kUiReset, r);
    ui_configure(k, r, scene, kNoSprite, kNoSprite, 5, 0, k.rf(self + reqm::kMarkerX), k.rf(self + reqm::kMarkerY),
                 0.001f, 0.001f, 1.0f, no_sprite);
    follow_marker(k, self, r);
    ui_call(k, kUiCommit, r);
    k.c.ecx = r;
    k.external_pops(kUiScaleTo, scale, scale, 0.35f, 0u);
    k.w32(self + kPopupPhase, 1);
    k.w32(self + kPopupWaitBanner, wait_banner);
}

// 0x4FE8E0: the no-sprite word of the three pop-up chain resources.
template <class S>
u32 F_4fe8e0(Ctx<S>& k, u32 self, u32 v) {
    for (u32 j = fsv::kPopup; j <= fsv::kPopupLast; ++j) k.w32(hud_resource(self, j) + fsv::kNoSpriteWord, v);
    return v;
}

// 0x4FE900: the second word of the three pop-up chain resources.
template <class S>
u32 F_4fe900(Ctx<S>& k, u32 self, u32 v) {
    for (u32 j = fsv::kPopup; j <= fsv::kPopupLast; ++j) k.w32(hud_resource(self, j) + fsv::kAuxWord, v);
    return v;
}

// 0x4FE920: the marker-following widget (the configure releases a sprite it
// still holds). The commit's registers are the routine's.
template <class S>
void F_4fe920(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const u32 r = hud_resource(self, kMarkerWidget);
    ui_configure(k, r, kMarkerWidgetScene, kNoSprite, kNoSprite, 5, 0, k.rf(self + reqm::kMarkerX),
                 k.rf(self + reqm::kMarkerY), 1.0f, 1.0f, 1.0f, 0);
    follow_marker(k, self, r);
    ui_call(k, kUiCommit, r);
}

// 0x4FE980: the marker-following widget removed.
template <class S>
void F_4fe980(Ctx<S>& k, u32 self) {
    ui_call(k, fsv::kUiReset, hud_resource(self, fsv::kMarkerWidget));
}

// 0x4FE990: the looping marker-following widget.
template <class S>
void F_4fe990(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const u32 r = hud_resource(self, kLoopWidget);
    ui_call(k, kUiReset, r);
    ui_configure(k, r, kLoopWidgetScene, kNoSprite, kNoSprite, 6, 3, k.rf(self + reqm::kMarkerX),
                 k.rf(self + reqm::kMarkerY), 1.25f, 1.25f, 1.0f, 0);
    follow_marker(k, self, r);
    ui_call(k, kUiCommit, r);
}

}  // namespace vlrx86::body
