// The records the request manager's frame and the race event kinds share:
// the manager's frame words, the record it keeps per course, the course
// event record (one per course event of the loaded script), the kind record
// it points to, the placement list's entry, and the player car's words they
// read. The manager's words that request_manager.h already names keep those
// names; the frame knows them as:
//   fixed_level_mode kCategoryEnabled, fixed_level kCategoryIndex,
//   event_object_list kObjectList, event_record_list kRequestList,
//   current_event kCurrentRequest, stage_courses kScriptHistory,
//   closing_stage kPopAfterLoad, stage_index kStageLevel,
//   last_stage kLoadDepth, previous_time kTimePrevious, current_time kTimeNow,
//   frame_time kTimeDelta, event_hold kVoiceHold, course_records
//   kCourseRequests, level kActiveCategory, end_state kRequestLatch,
//   player_car kPlayerWork, event_step_result kVoiceResult.
#pragma once

#include "translated/routines/race/request_manager.h"

namespace vlrx86::body {

namespace reqm {
// ---- The manager's frame words ----------------------------------------------
inline constexpr u32 kRestartRun = 0x150, kDrawNextCourse = 0x154, kNextCourseDrawn = 0x158, kNextCourse = 0x15C,
                     kBonusPoints = 0x160;
inline constexpr u32 kTotalPoints = 0x57FC, kShownTotalPoints = 0x5800, kTotalRollTicks = 0x5804,
                     kRankAwardPoints = 0x580C, kStatsActive = 0x5814, kStatsWords = 0x5818;
inline constexpr u32 kLampStates = 0x75A0, kLampCount = 19, kPresentState = 0x75F8, kClosingAwardDone = 0x7600,
                     kRatedStage = 0x7610, kBannerFrames = 0x762C;
inline constexpr u32 kRequestLatch = 0x7604;  // end_state, set by 0x46C370
inline constexpr u32 kSpeedSamples = 0x7678, kSpeedSum = 0x767C, kAverageSpeed = 0x7680, kMarkerX = 0x7684,
                     kMarkerY = 0x7688, kCarProgress = 0x7690, kPreviousProgress = 0x7694;
inline constexpr u32 kNoCourse = 0xFFFFFFFF;  // next_course and last_stage: none

// ---- Course record, one per course id (kCourseRequestSize bytes) ------------
// The stage token, the attempts kept across runs and the latest event begun
// are request_manager.h's kCrStageToken, kCrRequestCount and kCrCurrent.
inline constexpr u32 kCrCoursePoints = 0x0C, kCrShownCoursePoints = 0x10, kCrEventPoints = 0x14,
                     kCrCourseGrade = 0x28, kCrRanks = 0x2C, kCrEventGrades = 0x3C, kCrGradeCounts = 0x50,
                     kCrStageBonus = 0x6C, kCrStageAverageSpeed = 0x70;
inline constexpr u32 kCourseEvents = 5, kRankLevels = 4, kGrades = 7;
inline constexpr u32 kNoGrade = 7;  // no grade, no rank
static_assert(kCrStageAverageSpeed + 4 == kCourseRequestSize);
static_assert(kCourseRequests + kCourseCount * kCourseRequestSize == kTotalPoints,
              "the course records end where the run total begins");

// ---- Course event record (kRequestSize bytes) --------------------------------
// The result block (kRequestRunArea) runs up to the kind record word
// (kRequestKindRecord).
inline constexpr u32 kCeStartPoint = 0x00, kCeEndPoint = 0x02, kCePreviousState = 0x04, kCeState = 0x08,
                     kCeBandKind = 0x0C, kCeBandAFirst = 0x10, kCeBandALast = 0x14, kCeBandBFirst = 0x18,
                     kCeBandBLast = 0x1C, kCeGrade = 0x24, kCeMeasure = 0x28, kCeMeasureBase = 0x2C,
                     kCeBaseScore = 0x30, kCeBonusScore = 0x34, kCeIncidentCount = 0x38, kCeCapFlag1 = 0x40,
                     kCeCapFlag2 = 0x44, kCeCapFlag3 = 0x48, kCeSurfaceFrames = 0x4C, kCeFlagBFrames = 0x50,
                     kCeFlagCFrames = 0x54, kCeStartSample = 0x5C, kCeEndSample = 0x60, kCeMeanSample = 0x64,
                     kCeSampleSum = 0x68, kCeElapsedTime = 0x6C, kCeSampleCount = 0x70;
inline constexpr u32 kCeResultBytes = 56;
inline constexpr u32 kCeBandRanges = 9;  // band_kind: range bands; 0 none, others a lateral band's colour
static_assert(kRequestRunArea + kCeResultBytes == kRequestKindRecord);
static_assert(kCeSampleCount + 4 == kRequestSize);

// ---- Kind record ---------------------------------------------------------------
// A head every kind shares, then the kind's tail from kKrTail on. An option
// of 0xFFFF is not given. Kind 24's tail holds its course points and whether
// they count from the event's start point.
inline constexpr u32 kKrKind = 0x00, kKrVariant = 0x04, kKrSubVariant = 0x08, kKrPenaltyRates = 0x0C,
                     kKrSectionEntries = 0x58, kKrPlacementList = 0x5C, kKrPlacementRelative = 0x60,
                     kKrOptionA = 0x64, kKrOptionB = 0x66, kKrClearTrafficAtStart = 0x68,
                     kKrClearTrafficAtEnd = 0x6C, kKrTail = 0x70;
inline constexpr u32 kKrHeadSize = 0x70;
inline constexpr u32 kKrPoints = 0x70, kKrPointsRelative = 0x74;

// ---- Placement list entry ------------------------------------------------------
// A list ends at a negative road point or an entry flagged kPeEnd, after at
// most kPlacementEntries entries.
inline constexpr u32 kPeDone = 0x00, kPeRoadPoint = 0x08, kPeFlags = 0x0A, kPeMark = 0x0C, kPeMarkData = 0x10;
inline constexpr u32 kPlacementEntrySize = 20, kPlacementEntries = 100, kPeEnd = 0x80;

// ---- Player car work -------------------------------------------------------------
inline constexpr u32 kCarRoadPoint = 0x64;
}  // namespace reqm

}  // namespace vlrx86::body
