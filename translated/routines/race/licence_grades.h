// The request grades of a driver licence: one course's grade of a request
// category, a mission stage's score over its categories, and a mission's
// grade over its fifteen stages. Nothing is range-checked: the callers keep
// to stage positions 0..14, missions 0..2 and course codes 0..65.
#pragma once

#include "translated/routines/race/request_manager.h"

namespace vlrx86::body {

namespace lgr {
inline constexpr u32 kActiveLicence = 0x7C23E0, kCourseWords = 878, kCategoryGrades = 477;
inline constexpr u32 kStageCategories = 0x5CE954, kMissionStages = 0x84B7E0, kStageRecordSize = 120,
                     kStageCourse = 28, kMissionStageCount = 15, kMissionCategories = 41;
inline constexpr u32 kNoGrade = 7;
}  // namespace lgr

// 0x4E9DE0: the 4-bit grade of request category `category` of a course
// (the licence record in ecx); a category outside 1..3 reads category 0.
template <class S>
u32 F_4e9de0(Ctx<S>& k, u32 licence, u32 course, u32 category) {
    const u32 word = k.r16(licence + lgr::kCourseWords + 2 * course);
    const u32 shift = category == 1 ? 4 : category == 2 ? 8 : category == 3 ? 12 : 0;
    return (word >> shift) & 15;
}

// 0x4E9FD0: a mission stage's score: grade + 1 of each request category of
// its position, an ungraded one counting 0 (licence 0: the active one).
template <class S>
u32 F_4e9fd0(Ctx<S>& k, u32 position, u32 course, u32 licence) {
    using namespace lgr;
    if (licence == 0) licence = kActiveLicence;
    const u32 n = k.r32(kStageCategories + 4 * position);
    u32 sum = 0;
    for (u32 c = 0; c < n; ++c) {
        const u32 g = k.template method<0x4E9DE0>(licence, course, c);
        sum += g == kNoGrade ? 0 : g + 1;
    }
    return sum;
}

// 0x4E8230: a mission's grade: one less than the mean of its 41 stage
// category scores, 7 when that sum stays below 41 or the mission's stage
// records are not loaded.
template <class S>
u32 F_4e8230(Ctx<S>& k, u32 mission, u32 licence) {
    using namespace lgr;
    const u32 records = k.r32(kMissionStages + 4 * mission);
    if (records == 0) return kNoGrade;
    u32 sum = 0;
    for (u32 i = 0; i < kMissionStageCount; ++i)
        sum += k.template call<0x4E9FD0>(i, k.r32(records + kStageRecordSize * i + kStageCourse), licence);
    return sum < kMissionCategories ? kNoGrade : sum / kMissionCategories - 1;
}

// 0x4E81D0: a race category's grade in the given record (no default
// record): the mean of its races' grade bytes, truncated; 7 when the
// category has no races or one of them is ungraded.
template <class S>
u32 F_4e81d0(Ctx<S>& k, u32 category, u32 licence) {
    using namespace lgr;
    const u32 n = k.template call<0x495930>(category) & 0xFF;
    if (n == 0) return kNoGrade;
    u32 sum = 0;
    for (u32 i = 0; i < n; ++i) {
        const u32 g = k.r8(licence + kCategoryGrades + 5 * category + i);
        if (g == kNoGrade) return kNoGrade;
        sum += g;
    }
    return sum / n;
}

}  // namespace vlrx86::body
