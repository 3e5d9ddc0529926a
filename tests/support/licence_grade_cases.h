// The cases of the licence grades that the translated routines and the
// network module's rewrites must answer alike: licence records built for
// them, and what each grade of each case is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velora::test_support {

inline constexpr std::uint32_t kLicenceBytes = 1036, kCategoryGradeBytes = 477, kCourseWordBytes = 878;
// Request categories of the fifteen mission stage positions (41 in all).
inline constexpr std::array<std::uint32_t, 15> kStageCategories = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4};
// The course codes of a mission's fifteen stages in these cases.
inline constexpr std::array<std::uint32_t, 15> kMissionCourses = {20, 21, 22, 23, 24, 25, 26, 27,
                                                                  28, 29, 30, 31, 32, 33, 34};

struct StageScoreCase {
    std::uint32_t position, word, score;
};
inline const std::vector<StageScoreCase>& stage_score_cases() {
    static const std::vector<StageScoreCase> all = {
        {0, 0x7777, 0}, {0, 0x0003, 4}, {3, 0x0052, 9}, {12, 0x6666, 28}, {14, 0x7FFF, 48}, {9, 0x9876, 16},
    };
    return all;
}

// A licence whose mission courses hold `grade` in every category a stage
// counts (7 = ungraded), the first `ungraded` categories of stage 0 excepted.
struct MissionCase {
    std::string name;
    std::uint32_t grade, ungraded, sum, mission_grade;
};
inline const std::vector<MissionCase>& mission_cases() {
    static const std::vector<MissionCase> all = {
        {"all 0", 0, 0, 41, 0},
        {"all 6", 6, 0, 287, 6},
        {"all 6 but one", 6, 1, 280, 5},
        {"none", 7, 0, 0, 7},
        {"all 1", 1, 0, 82, 1},
        {"all 0 but one", 0, 1, 40, 7},
        {"all 1 but one", 1, 1, 80, 0},
    };
    return all;
}
inline std::vector<std::uint8_t> mission_licence(const MissionCase& c) {
    std::vector<std::uint8_t> licence(kLicenceBytes, 0);
    for (std::uint32_t i = 0; i < 15; ++i) {
        std::uint32_t word = 0x7777;
        for (std::uint32_t k = 0; k < kStageCategories[i]; ++k) {
            const std::uint32_t g = i == 0 && k < c.ungraded ? 7 : c.grade;
            word = (word & ~(15u << (4 * k))) | g << (4 * k);
        }
        licence[kCourseWordBytes + 2 * kMissionCourses[i]] = static_cast<std::uint8_t>(word);
        licence[kCourseWordBytes + 2 * kMissionCourses[i] + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    return licence;
}

// Race categories and their stage grades: {stage count, grades}.
struct CategoryCase {
    std::uint32_t category, stages;
    std::array<std::uint8_t, 5> grades;
    std::uint32_t grade;
};
inline const std::vector<CategoryCase>& category_cases() {
    static const std::vector<CategoryCase> all = {
        {0, 3, {6, 5, 5, 0, 0}, 5},
        {1, 3, {6, 7, 5, 0, 0}, 7},
        {2, 0, {1, 1, 1, 1, 1}, 7},
        {3, 5, {0, 0, 0, 0, 1}, 0},
        {39, 2, {4, 6, 0, 0, 0}, 5},
    };
    return all;
}
// Group 0 (categories 0 to 4) with four of its categories graded 6 and one
// ungraded: total 28, 28 / 5 = 5, grade 4; with one category graded 0 and
// the others without stages: total 1, 1 / 5 = 0, no grade.
struct GroupCase {
    std::string name;
    std::array<std::uint32_t, 5> stages;
    std::array<std::uint8_t, 5> grade_of;  // each category's stages all this grade
    std::uint32_t grade;
};
inline const std::vector<GroupCase>& group_cases() {
    static const std::vector<GroupCase> all = {
        {"four of five at 6", {1, 2, 1, 3, 1}, {6, 6, 7, 6, 6}, 4},
        {"one at 0", {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 7},
        {"all at 3", {1, 1, 1, 1, 1}, {3, 3, 3, 3, 3}, 3},
    };
    return all;
}

}  // namespace velora::test_support
