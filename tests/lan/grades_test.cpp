// The licence grades of the network dispatch: the stage score, the mission,
// category and group grades over the licence in the module's memory and the
// context's progress tables, on the cases the translations answer too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lan_rig.h"
#include "support/licence_grade_cases.h"

namespace {

using lan_test::context;
using lan_test::invoke;
using lan_test::started;
using lan_test::u32;
using namespace velora::test_support;
using velora::platform::native_network_stats;

constexpr u32 kActive = 0x7C23E0, kOther = 0x7C28E0;

void licence(velora::platform::lan::State& s, u32 at, const std::vector<std::uint8_t>& bytes) {
    for (u32 i = 0; i < bytes.size(); ++i) s.memory.put8(at + i, bytes[i]);
}
// The progress tables with mission 1's stages known.
void mission_tables() {
    velora::platform::LicenseProgressTables& t = context().frontend.event.progress;
    for (u32 i = 0; i < 15; ++i) t.championship_types[15 + i] = kMissionCourses[i];
    t.flags = {0, 1, 0, 1};
}
u32 answer(u32 routine, std::vector<u32> args) {
    const auto [ran, eax] = invoke(routine, 0, std::move(args));
    EXPECT_TRUE(ran) << native_network_stats().last_fault;
    return eax;
}

TEST(LanGrades, StageScores) {
    velora::platform::lan::State& s = started();
    for (const StageScoreCase& c : stage_score_cases()) {
        s.memory.put16(kOther + kCourseWordBytes + 24, static_cast<std::uint16_t>(c.word));
        s.memory.put16(kActive + kCourseWordBytes + 24, static_cast<std::uint16_t>(c.word));
        EXPECT_EQ(answer(0x4E9FD0, {c.position, 12, kOther}), c.score) << c.position;
        EXPECT_EQ(answer(0x4E9FD0, {c.position, 12, 0}), c.score) << "licence 0: the active record";
    }
}

TEST(LanGrades, PositionFifteenIsRefused) {
    velora::platform::lan::State& s = started();
    const std::vector<std::uint8_t> data = s.buffers.at(0);
    const u32 faults = native_network_stats().faults;
    const auto [ran, eax] = invoke(0x4E9FD0, 0, {15, 12, kActive});
    EXPECT_FALSE(ran);
    EXPECT_EQ(native_network_stats().faults, faults + 1);
    EXPECT_NE(native_network_stats().last_fault.find("4E9FD0: stage outside the 5CE954 table"), std::string::npos)
        << native_network_stats().last_fault;
    EXPECT_TRUE(s.buffers.at(0) == data) << "nothing changed";
}

TEST(LanGrades, MissionGrades) {
    velora::platform::lan::State& s = started();
    mission_tables();
    for (const MissionCase& c : mission_cases()) {
        licence(s, kOther, mission_licence(c));
        licence(s, kActive, mission_licence(c));
        EXPECT_EQ(answer(0x4E8230, {1, kOther}), c.mission_grade) << c.name;
        EXPECT_EQ(answer(0x4E8230, {1, 0}), c.mission_grade) << c.name << ", the active record";
        EXPECT_EQ(answer(0x4E82A0, {5, 0}), c.mission_grade) << "group 5 is mission 1";
    }
    // Missions whose stages are not known, or outside 0..2, read no licence.
    EXPECT_EQ(answer(0x4E8230, {0, 0x10}), 7u);
    EXPECT_EQ(answer(0x4E8230, {3, 0x10}), 7u);
    EXPECT_EQ(answer(0x4E82A0, {4, 0}), 7u);
}

TEST(LanGrades, CategoryGrades) {
    velora::platform::lan::State& s = started();
    velora::platform::LicenseProgressTables& t = context().frontend.event.progress;
    std::vector<std::uint8_t> bytes(kLicenceBytes, 7);
    for (const CategoryCase& c : category_cases()) {
        t.race_counts[c.category] = static_cast<std::uint8_t>(c.stages);
        for (u32 j = 0; j < 5; ++j) bytes[kCategoryGradeBytes + 5 * c.category + j] = c.grades[j];
    }
    licence(s, kOther, bytes);
    EXPECT_EQ(answer(0x4E81D0, {0, kOther}), 7u) << "tables not valid";
    t.flags[3] = 1;
    for (const CategoryCase& c : category_cases())
        EXPECT_EQ(answer(0x4E81D0, {c.category, kOther}), c.grade) << c.category;
    EXPECT_EQ(answer(0x4E81D0, {40, kOther}), 7u);
    // Licence 0 is read as given: an unmapped address, a fault.
    const auto [ran, eax] = invoke(0x4E81D0, 0, {0, 0});
    EXPECT_FALSE(ran);
}

TEST(LanGrades, GroupGrades) {
    velora::platform::lan::State& s = started();
    velora::platform::LicenseProgressTables& t = context().frontend.event.progress;
    t.flags[3] = 1;
    for (const GroupCase& c : group_cases()) {
        std::vector<std::uint8_t> bytes(kLicenceBytes, 0);
        for (u32 k = 0; k < 5; ++k) {
            t.race_counts[k] = static_cast<std::uint8_t>(c.stages[k]);
            for (u32 j = 0; j < 5; ++j) bytes[kCategoryGradeBytes + 5 * k + j] = c.grade_of[k];
        }
        licence(s, kActive, bytes);
        EXPECT_EQ(answer(0x4E82A0, {0, 0}), c.grade) << c.name;
        EXPECT_EQ(answer(0x4E82A0, {0, kActive}), c.grade) << c.name;
    }
    EXPECT_EQ(answer(0x4E82A0, {7, kActive}), 7u);
}

}  // namespace
