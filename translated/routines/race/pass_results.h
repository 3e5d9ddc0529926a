// The end of a Thrill Chase pass request (kinds 5 and 6): the request's
// grade, its thrill result with the no-mishap bonus and the goal's bonus or
// shortfall penalty, the count-up sound, the passenger's face and the
// common request end.
#pragma once

#include <algorithm>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace pass_results {
using X87 = velora::driving::X87;
using velora::driving::wrap_add;
using velora::driving::wrap_mul;
inline constexpr u32 kRequestScore = 0x7F8AFC, kMishaps = 0x7F24EC, kMishaps2 = 0x7F2504;
inline constexpr u32 kMishapA = 0x7F24F4, kMishapB = 0x7F24F8, kMishapC = 0x7F24FC;
inline constexpr u32 kPenaltyScale = 0x5B030C, kCountSoundFrames = 0x7F8B30, kFaceFrames = 0x7F8B28;
inline constexpr u32 kFloor5 = 0x7F23D0, kCount5 = 0x7F23D2, kGoal5 = 0x7F23D4;
inline constexpr u32 kFloor6 = 0x7F1CB8, kCount6 = 0x7F1CBA, kGoal6 = 0x7F1CBC;
inline constexpr i32 kThrill = 10000, kTopGrade = 7, kTopPoints = 80;
inline constexpr i32 kNoMishapBonus = 400000, kGoalBonus = 300000, kPerPassOver = 50000, kFaceTime = 120;
inline constexpr u32 kGrade = 0x45C990, kThrills = 0x45DCE0, kRequestEnd = 0x462F10;

// The score grade's marks: below each the grade it stands for.
inline constexpr i32 kScoreMarks[] = {120000, 200000, 300000, 450000, 600000, 800000};

template <class S>
i32 s16(Ctx<S>& k, u32 a) {
    return static_cast<std::int16_t>(k.r16(a));
}

// Both kinds; kind 5's shortfall penalty replaces the bonus, kind 6's is
// added to it.
template <class S>
void end_pass(Ctx<S>& k, u32 stage, u32 floor_at, u32 count_at, u32 goal_at, bool penalty_replaces) {
    const i32 score = std::max(static_cast<i32>(k.r32(kRequestScore)), 0);
    i32 points = score / kThrill;
    const u32 p = static_cast<u32>(points);
    const i32 grade = static_cast<std::int16_t>(
        k.template call<kGrade>(kit::Ecx{static_cast<u32>(score)}, kit::Eax{p}, kit::Edx{p}, kit::Esi{p}) & 0xFFFF);
    i32 bonus = 0;
    if (grade == kTopGrade) {
        bonus = k.r32(kMishaps) == 0 && k.r32(kMishaps2) == 0 ? kNoMishapBonus : 0;
        const i32 cur = s16(k, count_at), floor = s16(k, floor_at), goal = s16(k, goal_at);
        if (cur > floor) {
            if (cur < goal) {
                const X87 t = X87(cur - goal) / X87(goal - floor) * X87(k.rf(kPenaltyScale));
                const i32 penalty = velora::driving::truncate_or(t.stored());
                bonus = penalty_replaces ? penalty : wrap_add(bonus, penalty);
            } else {
                bonus = wrap_add(wrap_add(bonus, wrap_mul(cur - goal, kPerPassOver)), kGoalBonus);
            }
        }
        points = kTopPoints;
    }
    const i32 value = wrap_add(bonus, wrap_mul(points, kThrill));
    const i32 result = static_cast<i32>(k.external(kThrills, kit::Edi{static_cast<u32>(value)}, static_cast<u32>(grade)));
    k.w32(kCountSoundFrames, static_cast<u32>((points + points / 2) * 10 / 7));
    k.w32(kFaceFrames, static_cast<u32>(kFaceTime));
    k.external(kRequestEnd, kit::Eax{static_cast<u32>(grade)}, stage, static_cast<u32>(result / kThrill));
}
}  // namespace pass_results

// 0x45C990: the request's grade: the lesser of its score grade (1 to 7 by
// the signed score) and its mishap grade.
template <class S>
u32 F_45c990(Ctx<S>& k) {
    using namespace pass_results;
    const i32 score = static_cast<i32>(k.r32(kRequestScore));
    i32 by_score = 1;
    for (const i32 mark : kScoreMarks) by_score += score >= mark ? 1 : 0;
    const i32 by_mishaps = 2 + (k.r32(kMishapA) == 0 ? 2 : 0) + (k.r32(kMishapB) == 0 ? 3 : 0) - (k.r32(kMishapC) != 0 ? 4 : 0);
    return static_cast<u32>(std::min(by_score, by_mishaps));
}

// 0x4633A0: the end of a kind-5 pass request.
template <class S>
void F_4633a0(Ctx<S>& k, u32 stage) {
    using namespace pass_results;
    end_pass(k, stage, kFloor5, kCount5, kGoal5, true);
}

// 0x4634B0: the end of a kind-6 pass request.
template <class S>
void F_4634b0(Ctx<S>& k, u32 stage) {
    using namespace pass_results;
    end_pass(k, stage, kFloor6, kCount6, kGoal6, false);
}

}  // namespace vlrx86::body
