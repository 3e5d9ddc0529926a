// The licence's request grades as translations: a course's request grade,
// a mission stage's score and a mission's grade, over the cases the
// network module's rewrites answer too.
#include <cstdint>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "support/licence_grade_cases.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace test_support;

// Checks three routines that read grades out of a licence: a course's request grade by category,
// one stage's score, and a whole mission's grade. The fixture lays out course words and one
// mission's stage records, and the shared case lists supply inputs and expected answers. The stage
// score and mission grade routines take a licence address, where 0 selects the active record.
// Comparing guest memory before and after a run shows that the routines write nothing.
constexpr std::uint32_t kRequestGrade = 0x4E9DE0, kStageScore = 0x4E9FD0, kMissionGrade = 0x4E8230;
constexpr std::uint32_t kActive = 0x7C23E0, kOther = 0x00A00000, kMissionStages = 0x84B7E0, kRecords = 0x00A10000;

// Places two licences at separate addresses so a test can tell which one was read, and loads stage
// records for mission 1 alone.
class LicenceGradesTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x7C2000, 0x1000);
        f.block(kOther, 0x1000);
        f.block(0x84B700, 0x100);
        f.block(kRecords, 3 * 15 * 120);
        f.image32(0x5CE954, std::vector<std::uint32_t>(kStageCategories.begin(), kStageCategories.end()));
        // Mission 1's stage records; missions 0 and 2 not loaded.
        f.put32(kMissionStages + 4, kRecords);
        // Records are 120 bytes long with the course number at +28, so stage 2's course lies at
        // kRecords + 268.
        for (std::uint32_t i = 0; i < 15; ++i) f.put32(kRecords + 120 * i + 28, kMissionCourses[i]);
    }
    void licence(std::uint32_t at, const std::vector<std::uint8_t>& bytes) { f.write(at, bytes); }
    // Course words are 16 bits wide, so course 12 lies 24 bytes into the array and the cast keeps
    // the low half of the given word.
    void course_word(std::uint32_t at, std::uint32_t course, std::uint32_t word) {
        f.memory.put16(at + kCourseWordBytes + 2 * course, static_cast<std::uint16_t>(word));
    }
};

TEST_F(LicenceGradesTest, RequestGradeByCategory) {
    // Four different hex digits, so the answer names the digit read: category 0 gives 1 and
    // category 3 gives 4. Categories 4 and 0xFFFFFFFF answer as category 0 does.
    course_word(kOther, 65, 0x4321);
    for (const auto& [category, grade] :
         std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {0xFFFFFFFF, 1}}) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const TranslatedFixture::Result r = f.run(kRequestGrade, kOther, {65, category});
        EXPECT_EQ(r.eax, grade) << category;
        EXPECT_EQ(r.removed, 8u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a reader: " << category;
    }
    course_word(kOther, 3, 0xF000);
    EXPECT_EQ(f.run(kRequestGrade, kOther, {3, 3}).eax, 15u) << "returned as read";
}

TEST_F(LicenceGradesTest, StageScores) {
    for (const StageScoreCase& c : stage_score_cases()) {
        // Both licences get the same word, so one expected score serves the explicit address and
        // the 0 form.
        course_word(kOther, 12, c.word);
        course_word(kActive, 12, c.word);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const TranslatedFixture::Result r = f.run(kStageScore, 0, {c.position, 12, kOther});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a reader: " << c.position;
        EXPECT_EQ(r.eax, c.score) << c.position << " " << std::hex << c.word;
        // The caller clears this routine's arguments, unlike the request grade's, which removes
        // its own 8 bytes.
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.run(kStageScore, 0, {c.position, 12, 0}).eax, c.score) << "licence 0: the active record";
    }
    // Now the two licences differ, so the answer 2 must come from the active record and not from
    // the other licence's 0x7777.
    course_word(kActive, 12, 0x0001);
    course_word(kOther, 12, 0x7777);
    EXPECT_EQ(f.run(kStageScore, 0, {0, 12, 0}).eax, 2u);
}

TEST_F(LicenceGradesTest, MissionGrades) {
    for (const MissionCase& c : mission_cases()) {
        licence(kOther, mission_licence(c));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(kMissionGrade, 0, {1, kOther}).eax, c.mission_grade) << c.name;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a reader: " << c.name;
        licence(kActive, mission_licence(c));
        EXPECT_EQ(f.run(kMissionGrade, 0, {1, 0}).eax, c.mission_grade) << c.name << ", the active record";
        // Adds up the fifteen stage scores over the same licence, which ties the single-stage
        // routine to the total its mission case expects.
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < 15; ++i) sum += f.run(kStageScore, 0, {i, kMissionCourses[i], kOther}).eax;
        EXPECT_EQ(sum, c.sum) << c.name;
    }
}

// A mission without stage records answers 7 before its licence is looked at. Missions on both
// sides of the loaded one are tried, so the mission number must pick the right pointer.
TEST_F(LicenceGradesTest, MissionWithoutStageRecordsReadsNoLicence) {
    // The licence address is unmapped: reading it would fault.
    EXPECT_EQ(f.run(kMissionGrade, 0, {0, 0x00F00000}).eax, 7u);
    EXPECT_EQ(f.run(kMissionGrade, 0, {2, 0x00F00000}).eax, 7u);
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
