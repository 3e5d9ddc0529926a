// The licence grades of the network dispatch: the stage score, the mission,
// category and group grades over the licence in the module's memory and the
// context's progress tables, on the cases the translations answer too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "install/category_files.h"
#include "lan_rig.h"
#include "support/guest_ranges.h"
#include "support/lan_twin_rulings.h"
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
// The progress tables with mission 1's stages known, and the same stages
// as the game's mission stage lists hold them (0x84B7E0, 120-byte stage
// records whose +28 is the course), which the translations read.
void mission_tables() {
    velora::platform::LicenseProgressTables& t = context().frontend.event.progress;
    for (u32 i = 0; i < 15; ++i) t.championship_types[15 + i] = kMissionCourses[i];
    t.flags = {0, 1, 0, 1};
    velora::platform::lan::State& s = started();
    const u32 stages = s.heap->alloc(15 * 120);
    for (u32 i = 0; i < 15; ++i) s.memory.put32(stages + 120 * i + 28, kMissionCourses[i]);
    for (u32 m = 0; m < 4; ++m) s.memory.put32(0x84B7E0 + 4 * m, m == 1 ? stages : 0);
}
// A race category's race count in the frontend's tables and, as the game's
// race category holds it (0x836350: one category of records keyed 100 + the
// race category), for the set's race counter.
void race_counts(const std::vector<std::pair<u32, u32>>& counts) {
    velora::platform::LicenseProgressTables& t = context().frontend.event.progress;
    velora::platform::lan::State& s = started();
    velora::platform::PcRaceMemory& m = s.memory;
    const u32 index = s.heap->alloc(16), base = s.heap->alloc(0x40 + 68 * 64), selectors = s.heap->alloc(8 * 41);
    for (u32 k = 0; k < 41; ++k) m.put32(selectors + 8 * k, 100 + k);
    std::string name;
    for (u32 a = 0x5C1D6C; m.u8(a) != 0; ++a) name.push_back(static_cast<char>(m.u8(a)));
    u32 records = 0;
    for (const auto& [category, n] : counts) {
        t.race_counts[category] = static_cast<std::uint8_t>(n);
        for (u32 j = 0; j < n; ++j) m.put32(base + 0x40 + 68 * records++, 100 + category);
    }
    m.put32(index, velora::driving::runtime_category_hash_4f1260(name.c_str()));
    m.put32(index + 4, records);
    m.put32(index + 8, 0x40);
    m.put32(base, 1);
    m.put32(0x836350, index), m.put32(0x836354, base), m.put32(0x836370, selectors);
}
// The tables valid, or not, for both bodies.
void races_valid(bool valid) {
    context().frontend.event.progress.flags[3] = valid ? 1 : 0;
    started().memory.put32(0x836358, valid ? 3 : 0);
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

// Only the native row checks the position: the translation trusts its
// callers, as the game does, so the case runs where VLR_NET_TR is unset.
TEST(LanGradesChild, PositionFifteenIsRefused) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    velora::platform::lan::State& s = started();
    const GuestDiff diff = GuestDiff::writable(s.memory);
    const u32 faults = native_network_stats().faults;
    const auto [ran, eax] = invoke(0x4E9FD0, 0, {15, 12, kActive});
    EXPECT_FALSE(ran);
    EXPECT_EQ(native_network_stats().faults, faults + 1);
    EXPECT_NE(native_network_stats().last_fault.find("4E9FD0: stage outside the 5CE954 table"), std::string::npos)
        << native_network_stats().last_fault;
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "nothing changed";
}
TEST(LanGrades, PositionFifteenIsRefused) {
    const auto r = lan_test::child("LanGradesChild.PositionFifteenIsRefused");
    EXPECT_EQ(r.exit_code, 0) << r.output;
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
    EXPECT_EQ(answer(0x4E82A0, {4, 0x10}), 7u) << "a group of an unknown mission reads no licence";
}

TEST(LanGrades, CategoryGrades) {
    velora::platform::lan::State& s = started();
    velora::platform::LicenseProgressTables& t = context().frontend.event.progress;
    std::vector<std::uint8_t> bytes(kLicenceBytes, 7);
    std::vector<std::pair<u32, u32>> counts;
    for (const CategoryCase& c : category_cases()) {
        counts.push_back({c.category, c.stages});
        for (u32 j = 0; j < 5; ++j) bytes[kCategoryGradeBytes + 5 * c.category + j] = c.grades[j];
    }
    race_counts(counts);
    licence(s, kOther, bytes);
    races_valid(false);
    EXPECT_EQ(answer(0x4E81D0, {0, kOther}), 7u) << "tables not valid";
    EXPECT_EQ(answer(0x4E82A0, {0, 0x10}), 7u) << "a group graded by the tables alone reads no licence";
    races_valid(true);
    (void)t;
    for (const CategoryCase& c : category_cases())
        EXPECT_EQ(answer(0x4E81D0, {c.category, kOther}), c.grade) << c.category;
    EXPECT_EQ(answer(0x4E81D0, {40, kOther}), 7u);
    // Licence 0 is read as given: an unmapped address, a fault.
    const auto [ran, eax] = invoke(0x4E81D0, 0, {0, 0});
    EXPECT_FALSE(ran);
}

TEST(LanGrades, GroupGrades) {
    velora::platform::lan::State& s = started();
    races_valid(true);
    for (const GroupCase& c : group_cases()) {
        std::vector<std::uint8_t> bytes(kLicenceBytes, 0);
        std::vector<std::pair<u32, u32>> counts;
        for (u32 k = 0; k < 5; ++k) {
            counts.push_back({k, c.stages[k]});
            for (u32 j = 0; j < 5; ++j) bytes[kCategoryGradeBytes + 5 * k + j] = c.grade_of[k];
        }
        race_counts(counts);
        licence(s, kActive, bytes);
        EXPECT_EQ(answer(0x4E82A0, {0, 0}), c.grade) << c.name;
        EXPECT_EQ(answer(0x4E82A0, {0, kActive}), c.grade) << c.name;
    }
    EXPECT_EQ(answer(0x4E82A0, {7, kActive}), 7u);
}
// The differential targets' ruling of the mission grade holds only where
// the two bodies read different stages: a mission past the three, or stage
// records the host's tables do not mirror. Where they mirror (mission 1 as
// mission_tables lays it) both bodies grade alike, as the cases above and
// their run through the translations show, and nothing is ruled.
TEST(LanGrades, TheMissionGradeRulingNamesOnlyStagesTheTablesDoNotMirror) {
    velora::platform::lan::State& s = started();
    mission_tables();
    velora::platform::LicenseProgressTables& t = context().frontend.event.progress;
    auto ruled = [&](u32 mission, const velora::platform::LicenseProgressTables* tables) {
        const u32 words[2] = {mission, kOther};
        return lan_twin_ruled({0x4E8230, 0, words, 2, &s.memory, tables}) != 0;
    };
    EXPECT_FALSE(ruled(1, &t)) << "the records mirror the tables";
    EXPECT_FALSE(ruled(0, &t)) << "neither knows mission 0's stages";
    EXPECT_TRUE(ruled(3, &t)) << "a mission past the three";
    EXPECT_TRUE(ruled(1, nullptr)) << "records and no tables";
    const struct {
        const char* name;
        u32 stage;  // whose course moves on by one (15: none)
        u32 mission;
        bool flag, records;
    } rows[] = {
        {"the first stage's course another", 0, 1, true, true},
        {"the last stage's course another", 14, 1, true, true},
        {"the tables know no stages of the mission", 15, 1, false, true},
        {"the tables know stages the game has no records of", 15, 2, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const u32 stages = s.memory.u32(0x84B7E4);
        if (r.stage < 15) s.memory.put32(stages + 120 * r.stage + 28, kMissionCourses[r.stage] + 1);
        t.flags[r.mission] = r.flag ? 1 : 0;
        s.memory.put32(0x84B7E0 + 4 * r.mission, r.records ? stages : 0);
        EXPECT_TRUE(ruled(r.mission, &t));
        mission_tables();
        EXPECT_FALSE(ruled(1, &t));
    }
}

// The stage scores, mission grades and category grades of the cases above
// through the translations, the shared tables written into both.
TEST(LanGradesChild, StageScores) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    velora::platform::lan::State& s = started();
    for (const StageScoreCase& c : stage_score_cases()) {
        s.memory.put16(kOther + kCourseWordBytes + 24, static_cast<std::uint16_t>(c.word));
        EXPECT_EQ(answer(0x4E9FD0, {c.position, 12, kOther}), c.score) << c.position;
    }
}
TEST(LanGradesChild, MissionAndCategoryGrades) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    velora::platform::lan::State& s = started();
    mission_tables();
    for (const MissionCase& c : mission_cases()) {
        licence(s, kOther, mission_licence(c));
        EXPECT_EQ(answer(0x4E8230, {1, kOther}), c.mission_grade) << c.name;
    }
    EXPECT_EQ(answer(0x4E8230, {0, 0x10}), 7u);
    std::vector<std::uint8_t> bytes(kLicenceBytes, 7);
    std::vector<std::pair<u32, u32>> counts;
    for (const CategoryCase& c : category_cases()) {
        counts.push_back({c.category, c.stages});
        for (u32 j = 0; j < 5; ++j) bytes[kCategoryGradeBytes + 5 * c.category + j] = c.grades[j];
    }
    race_counts(counts);
    licence(s, kOther, bytes);
    races_valid(false);
    EXPECT_EQ(answer(0x4E81D0, {0, kOther}), 7u) << "tables not valid";
    EXPECT_EQ(answer(0x4E82A0, {0, 0x10}), 7u) << "a group graded by the tables alone reads no licence";
    races_valid(true);
    for (const CategoryCase& c : category_cases())
        EXPECT_EQ(answer(0x4E81D0, {c.category, kOther}), c.grade) << c.category;
    EXPECT_EQ(answer(0x4E81D0, {40, kOther}), 7u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}
TEST(LanGrades, TheTranslationsAnswerTheCases) {
    for (const char* name : {"LanGradesChild.StageScores", "LanGradesChild.MissionAndCategoryGrades"}) {
        const auto r = lan_test::child(name, {"VLR_NET_TR=4e81d0,4e8230,4e9fd0,4e9de0"});
        EXPECT_EQ(r.exit_code, 0) << r.output;
    }
}

}  // namespace
