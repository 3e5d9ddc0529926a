// What the closing sequence and the stage rating show: the grade panel with
// one icon per visited course, the run total, the course card of the rated
// stage with its events' grades and points, the stage's course points with a
// sign apart and the bonus mark, and the next course's banner; with the two
// one-line table lookups game code reaches by address.
#pragma once

#include <array>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace rdisp {
// ---- Request manager fields -------------------------------------------------------
inline constexpr u32 kFixedLevelMode = 0x68, kStageCourses = 0x100, kNextCourse = 0x15C, kStageIndex = 0x16C,
                     kCourseRecords = 0x3A14, kCourseRecordSize = 116, kTotalPoints = 0x57FC,
                     kPresentState = 0x75F8, kEndState = 0x7604, kCardTimer = 0x760C, kRatedStage = 0x7610,
                     kSpinIndex = 0x7618, kTotalTimer = 0x7624, kTotalActive = 0x7628, kBannerFrames = 0x762C;
// ---- Course record -------------------------------------------------------------------
inline constexpr u32 kToken = 0x00, kAttempts = 0x04, kCoursePoints = 0x0C, kEventPoints = 0x14, kCourseGrade = 0x28,
                     kEventGrades = 0x3C, kStageBonus = 0x6C;
// ---- Game data -----------------------------------------------------------------------
inline constexpr u32 kGradeIcons = 0x5E0D10, kMeanIcons = 0x5E0CF4, kPanelRows = 0x5E0D2C, kTotalFormat = 0x5B4A28,
                     kOne = 0x62806C, kCardCases = 0x4FDF14, kCardBases = 0x5B0288, kCardIconRows = 0x5B0274,
                     kCardTextRows = 0x5B0258, kEventPointsFormat = 0x5B026C, kStageScenes = 0x5C6FE0,
                     kMeasureFormat = 0x5C2130, kSignFormat = 0x5C18C4, kCardTimerFloor = 0x619A34;
inline constexpr u32 kFloatTable = 0x8514A4, kRecordTable = 0x6AF250;
// ---- Scenes --------------------------------------------------------------------------
inline constexpr u32 kPanel = 0x2C006C, kFixedPanel = 0x2B0060, kMeanCard = 0x2C0087, kBonusMark = 0x2B0016,
                     kBanner = 0x2C004D;
inline constexpr u32 kHeaders[5] = {0x2C0096, 0x2C0097, 0x2C0098, 0x2C00E4, 0x2C00E6};
inline constexpr u32 kOtherHeader = 0x2C0098;
inline constexpr u32 kCardCaseCount = 12, kCourseFrames = 30, kCourseIds = 60;
inline constexpr std::array<u32, 30> kBannerFrames30 = {0,  1,  7,  2,  8,  6,  3,  9,  4,  5,  10, 11, 12, 14, 13,
                                                        15, 19, 18, 22, 23, 20, 16, 24, 21, 17, 26, 29, 27, 28, 25};
// ---- Services ------------------------------------------------------------------------
inline constexpr u32 kDraw = 0x429530, kText = 0x4BC990, kSprintf = 0x5802DD, kAreaValue = 0x44C940,
                     kFont = 0x42CA60, kTextXy = 0x42CC00, kTextScale = 0x42CC60, kTextMode = 0x42CCB0,
                     kPrint = 0x42CCE0;
inline constexpr u32 kTextStyle = 10, kBufferBytes = 16;
}  // namespace rdisp

namespace rdisp_detail {

template <class S>
void draw(Ctx<S>& k, u32 scene, float x, float y, u32 word, u32 frame) {
    k.external(rdisp::kDraw, scene, x, y, word, frame);
}
template <class S>
u32 grade_icon(Ctx<S>& k, u32 grade) {
    return k.r32(rdisp::kGradeIcons + 4 * grade);
}
template <class S>
u32 course_record(Ctx<S>& k, u32 self, u32 stage) {
    using namespace rdisp;
    return self + kCourseRecords + kCourseRecordSize * k.r32(self + kStageCourses + 4 * stage);
}
template <class S>
i32 word(Ctx<S>& k, u32 at) {
    return static_cast<i32>(k.r32(at));
}
// Formats one value into the buffer and draws it in the HUD text style.
template <class S>
void print_value(Ctx<S>& k, u32 buffer, u32 format, u32 value, u32 x, u32 y) {
    k.external(rdisp::kSprintf, buffer, format, value);
    k.external(rdisp::kText, rdisp::kTextStyle, x, y, buffer);
}
// The grade icon of the row's course; the last row shows the spinning one.
template <class S>
void panel_rows(Ctx<S>& k, u32 self, bool spinning) {
    using namespace rdisp;
    for (i32 row = 0;; ++row) {
        const i32 last = spinning ? word(k, self + kEndState) - 2 : word(k, self + kStageIndex);
        if (row > last) return;
        const u32 grade = spinning && row == last ? k.r32(self + kSpinIndex)
                                                  : k.r32(course_record(k, self, static_cast<u32>(row)) + kCourseGrade);
        draw(k, grade_icon(k, grade), 120.0f, k.rf(kPanelRows + 4 * static_cast<u32>(row)), 4, 0);
    }
}

}  // namespace rdisp_detail

// 0x4FE0D0: the grade panel of the closing sequence: while the courses are
// revealed, one icon per course so far with the newest spinning; once all
// are shown, one per visited course.
template <class S>
void F_4fe0d0(Ctx<S>& k, u32 self) {
    using namespace rdisp;
    const u32 panel = k.r32(self + kFixedLevelMode) != 0 ? kFixedPanel : kPanel;
    const u32 s = k.r32(self + kEndState);
    if (s >= 2 && s <= 6) {
        rdisp_detail::draw(k, panel, 0.0f, 0.0f, 2, 0);
        rdisp_detail::panel_rows(k, self, true);
    } else if (s == 7 || s == 8) {
        rdisp_detail::draw(k, panel, 0.0f, 0.0f, 3, 0);
        rdisp_detail::panel_rows(k, self, false);
    }
}

// 0x4FE360: the run total, once the closing banner has been up long enough.
template <class S>
void F_4fe360(Ctx<S>& k, u32 self) {
    using namespace rdisp;
    if (k.r32(self + kTotalActive) == 0) return;
    if (!(k.rf(self + kTotalTimer) > k.rf(kOne))) return;
    Locals buffer(k.c, kBufferBytes);
    rdisp_detail::print_value(k, buffer.base, kTotalFormat, k.r32(self + kTotalPoints), 300, 224);
}

// 0x4FDC10: the course card of the rated stage, by the grade presentation's
// state: events' grades with the one presented spinning and all events'
// points, then all grades, then the mean grade spinning and the mean card.
template <class S>
void F_4fdc10(Ctx<S>& k, u32 self) {
    using namespace rdisp;
    using rdisp_detail::draw;
    using rdisp_detail::word;
    const u32 r = rdisp_detail::course_record(k, self, k.r32(self + kRatedStage));
    const u32 base = k.r32(kCardBases + 4 * k.external(kAreaValue, k.r32(r + kToken)));
    const i32 n = word(k, r + kAttempts);
    if (n == 0) return;
    const u32 header = n >= 1 && n <= 5 ? kHeaders[n - 1] : kOtherHeader;
    const u32 s = k.r32(self + kPresentState);
    if (s >= kCardCaseCount) return;
    Locals buffer(k.c, kBufferBytes);
    auto points = [&] {
        for (i32 e = 0; e < word(k, r + kAttempts); ++e)
            rdisp_detail::print_value(k, buffer.base, kEventPointsFormat, k.r32(r + kEventPoints + 4 * e), 413,
                                      k.r32(kCardTextRows + 4 * e));
    };
    auto icon_row = [&](i32 e, u32 grade) {
        draw(k, rdisp_detail::grade_icon(k, grade), 5.0f, k.rf(kCardIconRows + 4 * static_cast<u32>(e)), 4, 0);
    };
    switch (k.r8(kCardCases + s)) {
        case 0:
        case 5: return;
        case 1:
            draw(k, base, 0.0f, 0.0f, 9, 0);
            draw(k, header, 0.0f, 0.0f, 2, 0);
            for (i32 e = 0; e <= word(k, self + kPresentState) - 2; ++e)
                icon_row(e, e == word(k, self + kPresentState) - 2 ? k.r32(self + kSpinIndex)
                                                                    : k.r32(r + kEventGrades + 4 * e));
            points();
            return;
        case 2:
            draw(k, base, 0.0f, 0.0f, 9, 0);
            draw(k, header, 0.0f, 0.0f, 3, 0);
            for (i32 e = 0; e < word(k, r + kAttempts); ++e) {
                icon_row(e, k.r32(r + kEventGrades + 4 * e));
                rdisp_detail::print_value(k, buffer.base, kEventPointsFormat, k.r32(r + kEventPoints + 4 * e), 413,
                                          k.r32(kCardTextRows + 4 * e));
            }
            return;
        case 3:
            draw(k, kMeanCard, 0.0f, 0.0f, 9, 0);
            draw(k, k.r32(kMeanIcons + 4 * k.r32(self + kSpinIndex)), 0.0f, 0.0f, 4, 0);
            return;
        case 4: draw(k, kMeanCard, 0.0f, 0.0f, 9, 0); return;
        default: k.jump_table_fault();
    }
}

// 0x4FDF90: the rated stage's scene and course points while the card timer
// runs; a negative sum shows its sign apart, left of the magnitude.
template <class S>
void F_4fdf90(Ctx<S>& k, u32 self) {
    using namespace rdisp;
    if (!(k.rf(self + kCardTimer) > k.rf(kCardTimerFloor))) return;
    const u32 stage = k.r32(self + kRatedStage);
    const u32 r = rdisp_detail::course_record(k, self, stage);
    i32 p = rdisp_detail::word(k, r + kCoursePoints);
    rdisp_detail::draw(k, k.r32(kStageScenes + 4 * stage), 0.0f, 0.0f, 2, 1);
    Locals buffer(k.c, kBufferBytes);
    u32 x = 355;
    if (p < 0) {
        const i32 m = static_cast<i32>(0u - static_cast<u32>(p));
        k.external(kSprintf, buffer.base, kMeasureFormat, static_cast<u32>(m));
        u32 len = 0;
        while (len < kBufferBytes && k.r8(buffer.base + len) != 0) ++len;
        u32 sign_x = 388 - 16 * len;
        if (m >= 1000) {
            sign_x = 340;
            x = 371;
        }
        k.external(kFont, 3u);
        k.external(kTextScale, 1.0f, 1.0f);
        k.external(kTextMode, 1u);
        k.external(kTextXy, sign_x, 194u);
        k.external(kPrint, kSignFormat);
        p = m;
    }
    rdisp_detail::print_value(k, buffer.base, kTotalFormat, static_cast<u32>(p), x, 210);
    if (k.r32(r + kStageBonus) != 0) rdisp_detail::draw(k, kBonusMark, 40.0f, -10.0f, 2, 1);
}

// 0x4FE440: the next course's banner in frames 201 to 339 of the banner
// step; no banner for a course id outside the 60 the frame table covers.
template <class S>
void F_4fe440(Ctx<S>& k, u32 self) {
    using namespace rdisp;
    const i32 t = rdisp_detail::word(k, self + kBannerFrames);
    if (!(t > 200 && t < 340)) return;
    const u32 course = k.r32(self + kNextCourse);
    if (course >= kCourseIds) return;
    rdisp_detail::draw(k, kBanner, 500.0f, 178.0f, 3, kBannerFrames30[course % kCourseFrames]);
}

// 0x505360: entry i of the float table, in ST(0); EAX keeps i.
template <class S>
float F_505360(Ctx<S>& k, u32 i) {
    k.c.eax = i;
    return k.rf(rdisp::kFloatTable + 4 * i);
}

// 0x505390: entry i of the record address table.
template <class S>
u32 F_505390(Ctx<S>& k, u32 i) {
    return k.r32(rdisp::kRecordTable + 4 * i);
}

}  // namespace vlrx86::body
