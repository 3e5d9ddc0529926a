// The request manager frame's scoring services: the rolling score and the
// grade presentation of a rated stage; at stage ends the rank awards, the
// next script level, the driving statistics and the next-course draw. The
// manager's words and the UI resource services are frame_services.h's.
#pragma once

#include "translated/routines/race/frame_services.h"

namespace vlrx86::body {

// ---- Rolling score and grade presentation ----------------------------------------------

namespace fsv {
inline constexpr u32 kFallSound = 212, kRiseSound = 213, kFallSprite = 0x2B000E;
inline constexpr u32 kPresentLast = 0x75FC, kRestartRunWord = 0x150;
inline constexpr u32 kCrAttempts = 0x04, kCrSpinWords = 0x38;
inline constexpr u32 kEventSpin = 0x5E0CF0, kCourseSpin = 0x5E0CD0, kCourseWait = 0x6281EC, kSpriteWait = 0x5B005C;
inline constexpr u32 kGradeSounds = 0x5E0CD4, kGradeSprites = 0x5E0CB4, kSpriteCreate = 0x428320;
inline constexpr u32 kPresentStartSound = 169, kClosingSpriteSound = 219;
inline constexpr u32 kLevelSprites[3] = {0x2B0040, 0x2B0041, 0x2B0042};
}  // namespace fsv

// One roll of a shown value toward its target: bigger steps for bigger
// gaps, never past the target.
inline u32 rolled(u32 shown, u32 target) {
    const i32 gap = static_cast<i32>(target - shown);
    const u32 a = gap < 0 ? 0u - static_cast<u32>(gap) : static_cast<u32>(gap);
    const u32 step = a <= 1 ? 1 : a <= 10 ? 2 : a <= 20 ? 3 : a <= 100 ? 4 : a <= 1000 ? 20 : 200;
    const u32 by = step < a ? step : a;
    return gap < 0 ? shown - by : shown + by;
}

// 0x4FEE30: the shown scores roll toward the counted ones, more often for a
// bigger rise of the total; a falling total sounds and shows its marker.
template <class S>
void F_4fee30(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const auto word = [&](u32 o) { return k.r32(self + o); };
    const auto put = [&](u32 o, u32 v) { k.w32(self + o, v); };
    put(reqm::kTotalRollTicks, word(reqm::kTotalRollTicks) + 1);
    const i32 d = static_cast<i32>(word(reqm::kTotalPoints) - word(reqm::kShownTotalPoints));
    const i32 period = d >= 20 ? 2 : d >= 10 ? 4 : d >= 5 ? 8 : 16;
    if (static_cast<i32>(word(reqm::kTotalRollTicks)) <= period) return;
    const i32 last = static_cast<i32>(word(reqm::kStageLevel));
    for (i32 i = 0; i <= last; ++i) {
        const u32 r = course_record(self, word(reqm::kScriptHistory + 4 * static_cast<u32>(i)));
        const u32 target = k.r32(r + reqm::kCrCoursePoints), shown = k.r32(r + reqm::kCrShownCoursePoints);
        if (target != shown) k.w32(r + reqm::kCrShownCoursePoints, rolled(shown, target));
    }
    const u32 total = word(reqm::kTotalPoints), shown = word(reqm::kShownTotalPoints);
    if (total == shown) {
        put(reqm::kTotalRollTicks, 0);
        return;
    }
    put(reqm::kShownTotalPoints, rolled(shown, total));
    if (static_cast<i32>(total - shown) < 0) {
        k.external(kRaceSound, kFallSound);
        const u32 marker = ui_resource(self, 0);
        if (k.r32(marker + kSprite) == kNoSprite) {
            ui_configure(k, marker, kFallSprite, kNoSprite, kNoSprite, 9, 3, 150.0f, 180.0f, 1.0f, 1.0f, 1.0f, 0);
            ui_call(k, kUiCommit, marker);
        }
    } else {
        k.external(kRaceSound, kRiseSound);
    }
    put(reqm::kTotalRollTicks, 0);
}

// 0x4FD720: the grade presentation of a rated stage: a spin per booked
// event stopping at its grade's sound, then the course grade's spin with
// its sprite, then for levels 1 to 3 the closing sprite and sounds. The
// count-down of state 12 runs again in state 13's step of the same frame.
template <class S>
u32 F_4fd720(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const auto word = [&](u32 o) { return k.r32(self + o); };
    const auto put = [&](u32 o, u32 v) { k.w32(self + o, v); };
    const auto put_image = [&](u32 o, u32 image) { k.w32(self + o, k.r32(image)); };
    const auto timer = [&] { return k.template method<0x4FD6E0>(self); };
    const u32 r = course_record(self, word(reqm::kScriptHistory + 4 * word(reqm::kRatedStage)));
    const i32 n = static_cast<i32>(k.r32(r + kCrAttempts));
    if (n == 0) {
        put(reqm::kPresentState, 0);
        put(kPresentLast, 0);
        return 0;
    }
    const i32 base = n <= 3 ? 15 : 10;
    const auto spin_setup = [&](u32 w) {
        put(kSpinSteps, static_cast<u32>(base));
        put(kSpinIndex, static_cast<u32>((base + static_cast<i32>(w)) % 6));
    };
    // A spin step: true once the spin has stopped.
    const auto spin_step = [&](u32 interval) {
        const float t = k.rf(self + kSpinTimer) - k.rf(self + reqm::kTimeDelta);
        k.wf(self + kSpinTimer, t);
        if (t > 0.0f) return false;
        put_image(kSpinTimer, interval);
        const i32 spin = static_cast<i32>(word(kSpinIndex)) + 1;
        put(kSpinIndex, spin > 6 ? 0 : static_cast<u32>(spin));
        const i32 steps = static_cast<i32>(word(kSpinSteps)) - 1;
        put(kSpinSteps, static_cast<u32>(steps));
        return steps <= 0;
    };
    const auto sound_of = [&](u32 g) { k.external(kRaceSound, k.r32(kGradeSounds + 4 * g)); };

    const u32 state = word(reqm::kPresentState);
    u32 result = 0;
    switch (state) {
    case 0:
        put(kPresentLast, 0);
        return 0;
    case 1:
        if (word(kPresentLast) == 0) {
            put_image(kPresentTimer, kStartWait);
            break;
        }
        if ((result = timer()) == 0) break;
        put(reqm::kPresentState, 2);
        put_image(kSpinTimer, kEventSpin);
        spin_setup(k.r32(r + reqm::kCrEventGrades));
        k.external(kRaceSound, kPresentStartSound);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        if (!spin_step(kEventSpin)) break;
        sound_of(k.r32(r + reqm::kCrEventGrades + 4 * (state - 2)));
        put_image(kPresentTimer, kRevealWait);
        const u32 next = static_cast<i32>(state) - 1 >= n ? 7 : state + 1;
        put(reqm::kPresentState, next);
        put_image(kSpinTimer, kNextSpin);
        spin_setup(k.r32(r + kCrSpinWords + 4 * next));
        break;
    }
    case 7:
        if (word(reqm::kClosingAwardDone) != 0 && word(kRestartRunWord) != 1) break;
        if ((result = timer()) == 0) break;
        put_image(kPresentTimer, kStartWait);
        put(reqm::kPresentState, 9);
        break;
    case 8:
        break;
    case 9:
        if ((result = timer()) == 0) break;
        put_image(kPresentTimer, kStartWait);
        put_image(kSpinTimer, kCourseSpin);
        put(reqm::kPresentState, 10);
        spin_setup(k.r32(r + reqm::kCrCourseGrade));
        break;
    case 10: {
        if (!spin_step(kCourseSpin)) break;
        put_image(kPresentTimer, kCourseWait);
        put(reqm::kPresentState, 11);
        const u32 g = k.r32(r + reqm::kCrCourseGrade);
        k.external(kSpriteCreate, k.r32(kGradeSprites + 4 * g), 9u, 3u);
        sound_of(g);
        break;
    }
    case 11: {
        if ((result = timer()) == 0) break;
        put_image(kPresentTimer, kSpriteWait);
        const u32 next = static_cast<i32>(word(reqm::kActiveCategory)) > 0 ? 12 : 0;
        put(reqm::kPresentState, next);
        put(kPresentLast, next);
        return result;
    }
    case 12:
    case 13:
        if (state == 12 && timer() != 0) {
            const u32 level = word(reqm::kActiveCategory);
            if (level >= 1 && level <= 3) k.external(kSpriteCreate, kLevelSprites[level - 1], 7u, 3u);
            k.external(kRaceSound, kClosingSpriteSound);
            put(reqm::kPresentState, 13);
            put_image(kPresentTimer, kHoldWait);
        }
        if ((result = timer()) == 0) break;
        switch (word(reqm::kActiveCategory)) {
        case 1:
            k.external(kRaceSound, 460u);
            break;
        case 2:
            k.external(kRaceSound, 461u);
            k.external(kRaceSound, 217u);
            break;
        case 3:
            k.external(kRaceSound, 462u);
            k.external(kRaceSound, 218u);
            break;
        default:
            break;
        }
        put(reqm::kPresentState, 0);
        break;
    default:
        break;
    }
    put(kPresentLast, word(reqm::kPresentState));
    return result;
}

// ---- Stage ends: rank awards, next level, driving statistics, next course ------------------

namespace fsv {
inline constexpr u32 kRankBook = 0x7C23E0, kBookRankWords = 0x36E, kBookChanged = 0x3F4, kBookChangedBit = 2;
inline constexpr u32 kRankPoints = 0x6ADE08, kRankReader = 0x4E9DE0, kMiles = 0x4EF4F0;
inline constexpr u32 kFixedLevelMode = 0x68, kFixedLevel = 0x70;
inline constexpr u32 kStatsPoints = 0x5818, kStatsCarCount = 0x581C, kStatsStartMark = 0x581E,
                     kStatsContactRun = 0x5820, kStatsContactMark = 0x5822, kStatsSurfaceRun = 0x5824,
                     kStatsSurfaceMark = 0x5826;
inline constexpr u32 kStatsFirstEntry = 32, kStatsEntries = 276;
inline constexpr u32 kCarProgressFloat = 0x1F8, kCarDistance = 0x260, kCarByte6 = 6, kCarSurfaceWord = 0x2A8,
                     kCarScoredState = 0x3F8, kCarScoredKind = 0x3FC;
inline constexpr u32 kSpeedStep10 = 0x5B0304, kSpeedStep8 = 0x5B0074, kSpeedStep4 = 0x5AFD30;
inline constexpr u32 kContactScale = 0x5C403C, kSurfaceScale = 0x62821C, kRatioScale = 0x5B0068,
                     kAverageThreshold = 0x5B0074;
inline constexpr u32 kScoredSurfaces = 0x3B00, kUnscoredSurfaceWord = 0x10F407C;
inline constexpr u32 kPreferredKind = 4, kPreferredMax = 5, kOthersMax = 15;
}  // namespace fsv

// The stored best rank word of course c (four 4-bit slots).
inline u32 rank_word(u32 c) { return fsv::kRankBook + fsv::kBookRankWords + 2 * c; }

// 0x4FED60: stores rank r into slot k of course c's best rank word; the
// book is marked changed even when k names no slot.
template <class S>
void F_4fed60(Ctx<S>& k, u32 book, u32 c, u32 slot, u32 r) {
    using namespace fsv;
    k.w8(book + kBookChanged, static_cast<u8>(k.r8(book + kBookChanged) | kBookChangedBit));
    if (slot >= 4) return;
    const u32 at = book + kBookRankWords + 2 * c;
    const u32 shift = 4 * slot;
    k.w16(at, static_cast<u16>((k.r16(at) & ~(0xFu << shift)) | ((r & 0xF) << shift)));
}

// 0x500070: course c's ranks of the run stored where they beat the book's,
// each paying its rank points weighted by its level.
template <class S>
u32 F_500070(Ctx<S>& k, u32 self, u32 c) {
    using namespace fsv;
    u32 points = 0;
    for (u32 slot = 0; slot < reqm::kRankLevels; ++slot) {
        k.c.ecx = kRankBook;
        const u32 stored = k.external_pops(kRankReader, c, slot);
        const u32 r = k.r32(course_record(self, c) + reqm::kCrRanks + 4 * slot);
        if (r == reqm::kNoGrade) continue;
        if (stored != reqm::kNoGrade && !(static_cast<i32>(r) > static_cast<i32>(stored))) continue;
        k.template method<0x4FED60>(kRankBook, c, slot, r);
        points += k.r32(kRankPoints + 4 * r) * (slot + 1);
    }
    return points;
}

// 0x5000E0: every course's ranks awarded (when asked) and the run's share
// of its total, paid into the miles counter and the award points.
template <class S>
u32 F_5000e0(Ctx<S>& k, u32 self, u32 award_ranks) {
    using namespace fsv;
    u32 sum = 0;
    if (award_ranks != 0)
        for (u32 c = 0; c < reqm::kCourseCount; ++c) sum += k.template method<0x500070>(self, c);
    const u32 share = static_cast<u32>(static_cast<i32>(k.r32(self + reqm::kTotalPoints)) / 100) * 10;
    k.external(kMiles, share + sum);
    const u32 points = k.r32(self + reqm::kRankAwardPoints) + share + sum;
    k.w32(self + reqm::kRankAwardPoints, points);
    return points;
}

// 0x4FF210: the level of the next request script: one step up per stage
// while the courses stay clear of low grades, or the fixed level.
template <class S>
void F_4ff210(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const i32 old = static_cast<i32>(k.r32(self + reqm::kActiveCategory));
    u32 level = 0;
    const auto clear_below = [&](u32 stage, u32 m) {
        const u32 r = course_record(self, k.r32(self + reqm::kScriptHistory + 4 * stage));
        for (u32 g = 0; g < m; ++g)
            if (k.r32(r + reqm::kCrGradeCounts + 4 * g) != 0) return false;
        return true;
    };
    if (k.r32(self + kFixedLevelMode) != 0) {
        level = k.r32(self + kFixedLevel);
    } else {
        switch (static_cast<i32>(k.r32(self + reqm::kStageLevel))) {
        case 1:
            if (clear_below(0, 4) && clear_below(1, 4)) level = 1;
            break;
        case 2:
            level = clear_below(2, 3) ? 1 : 0;
            if (old == 1 && clear_below(2, 4)) level = 2;
            break;
        case 3:
            level = clear_below(3, 3) ? 1 : 0;
            if (old >= 1 && clear_below(3, 4)) level = 2;
            if (old == 2 && clear_below(3, 5)) level = 3;
            break;
        default:
            break;
        }
    }
    k.w32(self + reqm::kActiveCategory, level);
}

// 0x4FF680: a new collection of the stage's driving statistics.
template <class S>
void F_4ff680(Ctx<S>& k, u32 self) {
    using namespace fsv;
    k.w32(self + reqm::kStatsActive, 1);
    k.w32(self + kStatsPoints, 0);
    for (const u32 o : {kStatsCarCount, kStatsContactRun, kStatsSurfaceRun}) k.w32(self + o, 0);
    k.w16(self + kStatsStartMark, 0xFFFF);
}

// A run of course distance: a counted frame adds the distance gained since
// the last one; the first after a break only sets the mark.
template <class S>
void stats_run(Ctx<S>& k, u32 self, bool counts, u32 run, u32 mark, u32 p) {
    if (!counts) {
        k.w16(self + mark, 0xFFFF);
        return;
    }
    const i32 m = static_cast<std::int16_t>(k.r16(self + mark));
    if (m < 1) {
        k.w16(self + mark, static_cast<u16>(p));
    } else if (p > static_cast<u32>(m)) {
        k.w16(self + run, static_cast<u16>(k.r16(self + run) + (p - static_cast<u32>(m))));
        k.w16(self + mark, static_cast<u16>(p));
    }
}

// 0x4FF6B0: one frame of statistics: the other cars in a scored state by
// the player car's speed, and the distance driven in contact or on the
// scored surfaces.
template <class S>
void F_4ff6b0(Ctx<S>& k, u32 self) {
    using namespace fsv;
    const u32 car = k.r32(self + reqm::kPlayerWork);
    const float step10 = k.rf(kSpeedStep10), step8 = k.rf(kSpeedStep8), step4 = k.rf(kSpeedStep4);
    for (u32 i = 0; i < kStatsEntries; ++i) {
        const u32 entry = kStatsFirstEntry + i;
        if ((k.r8(kSlotFlags + entry) & 3) != 2) continue;
        const u32 other = k.r32(kSlotWorks + kSlotEntry * entry);
        if (k.r32(other + reqm::kCarCoursePosition) != 4 || k.r32(other + kCarScoredState) == 0 ||
            k.r32(other + kCarScoredKind) != 8)
            continue;
        k.w16(self + kStatsCarCount, static_cast<u16>(k.r16(self + kStatsCarCount) + 1));
        const float speed = k.rf(car + kCarProgressFloat);
        const u32 points = speed >= step10 ? 10 : speed >= step8 ? 8 : speed >= step4 ? 4 : 2;
        k.w32(self + kStatsPoints, k.r32(self + kStatsPoints) + points);
    }
    if (k.r32(car + reqm::kCarCoursePosition) != 1) return;
    const u32 p = k.r16(car + kCarDistance);
    if (static_cast<std::int16_t>(k.r16(self + kStatsStartMark)) < 0) k.w16(self + kStatsStartMark, static_cast<u16>(p));
    stats_run(k, self, k.template method<0x4FAE90>(self) == 1, kStatsContactRun, kStatsContactMark, p);
    u32 surfaces = 0;
    for (u32 i = 0; i < 4; ++i) surfaces |= k.r32(car + kCarSurfaces + 4 * i);
    const bool on_scored = (k.r8(car + kCarByte6) & 8) == 0 && (surfaces & kScoredSurfaces) != 0 &&
                           (k.r32(car + kCarSurfaceWord) & kUnscoredSurfaceWord) == 0;
    stats_run(k, self, on_scored, kStatsSurfaceRun, kStatsSurfaceMark, p);
}

// 0x4FFAA0: the collection's end: for a rated course whose events all
// reached grade 5, the ratio points of the runs and the average speed's
// points, booked as the stage bonus of the current stage's course.
template <class S>
void F_4ffaa0(Ctx<S>& k, u32 self) {
    using namespace fsv;
    using velora::driving::truncate_or;
    k.w32(self + reqm::kStatsActive, 0);
    const u32 rated = course_record(self, k.r32(self + reqm::kScriptHistory + 4 * k.r32(self + reqm::kRatedStage)));
    if (static_cast<i32>(k.r32(rated + kCrAttempts)) <= 0) return;
    for (u32 g = 0; g < 5; ++g)
        if (k.r32(rated + reqm::kCrGradeCounts + 4 * g) != 0) return;
    const u32 car = k.r32(self + reqm::kPlayerWork);
    const float d = static_cast<float>(static_cast<i32>(k.r16(car + kCarDistance)) -
                                       static_cast<i32>(static_cast<std::int16_t>(k.r16(self + kStatsStartMark))));
    const float ratio = k.rf(kRatioScale);
    const float q1 = static_cast<float>(static_cast<std::int16_t>(k.r16(self + kStatsContactRun))) /
                     ((d * k.rf(kContactScale)) * ratio);
    const float q2 = static_cast<float>(static_cast<std::int16_t>(k.r16(self + kStatsSurfaceRun))) /
                     ((d * k.rf(kSurfaceScale)) * ratio);
    const i32 g1 = std::min(truncate_or(q1), 5), g2 = std::min(truncate_or(q2), 5);
    u32 points = k.r32(self + kStatsPoints) + 10u * static_cast<u32>(std::max(g1, g2));
    const float average = k.rf(self + reqm::kAverageSpeed), threshold = k.rf(kAverageThreshold);
    if (average > threshold) points += 2u * static_cast<u32>(truncate_or(average - threshold));
    k.w32(self + kStatsPoints, points);
    const u32 booked = current_course_record(k, self);
    k.w32(booked + reqm::kCrStageBonus, points);
    k.wf(booked + reqm::kCrStageAverageSpeed, average);
    k.w32(booked + reqm::kCrCoursePoints, k.r32(booked + reqm::kCrCoursePoints) + points);
}

// 0x500150: the next course offered: drawn among the race area's courses
// without a rank at level 0, kind 4 first. The lists hold 5 and 15 ids; a
// candidate beyond them is not collected.
template <class S>
void F_500150(Ctx<S>& k, u32 self) {
    using namespace fsv;
    if (k.r32(self + kFixedLevelMode) == 1) {
        k.w32(self + reqm::kNextCourse, reqm::kNoCourse);
        k.w32(self + reqm::kNextCourseDrawn, 1);
        return;
    }
    const i32 n = static_cast<i32>(k.external(kAreaCount));
    u32 preferred[kPreferredMax], others[kOthersMax];
    u32 np = 0, no = 0;
    for (i32 i = 0; i < n; ++i) {
        const u32 r = k.external(kAreaRecord, static_cast<u32>(i));
        if (r == 0) continue;
        const u32 c = k.r32(r);
        if ((k.r8(rank_word(c)) & 0xF) != reqm::kNoGrade) continue;
        if (k.r32(r + 8) == kPreferredKind) {
            if (np < kPreferredMax) preferred[np++] = c;
        } else if (no < kOthersMax) {
            others[no++] = c;
        }
    }
    u32 next = reqm::kNoCourse;
    if (np != 0)
        next = preferred[static_cast<i32>(k.external(kRand)) % static_cast<i32>(np)];
    else if (no != 0)
        next = others[static_cast<i32>(k.external(kRand)) % static_cast<i32>(no)];
    k.w32(self + reqm::kNextCourse, next);
    k.w32(self + reqm::kNextCourseDrawn, 1);
}

}  // namespace vlrx86::body
