// The licence records in memory: defaults, unlock bits, grades, completion
// and the mission reward, and the licence owners' storage.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "frontend/font_pack.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_text.h"
#include "runtime/native_runtime_context.h"
#include "support/pack_writers_world.h"
#include "support/thrown.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// Bytes::load32 yields an unsigned word, in which -1 would read as 0xFFFFFFFF. The cast lets the
// common block's -1 and -32767 be compared as the signed values they are.
std::int32_t i32_at(const std::uint8_t* p) { return static_cast<std::int32_t>(Bytes::load32(p)); }

TEST(LicenseDefaults, TheNextKeyIsTheChooserUntilALicenceIsInUse) {
    auto p = std::make_unique<FrontendProfiles>();
    frontend_profiles_initialize_bank_4162d0(*p, {11, 22, 33, 44});
    EXPECT_EQ(frontend_profiles_next_key(*p), 21u);
    EXPECT_EQ(frontend_profiles_active(*p), 0u);
    // Only slot 2 is marked, so the answer must come from a look at the slots beyond the first.
    // Bit 0 of the flags byte is what counts: 1 turns the next key from 21 to 1, while 2 leaves
    // bit 0 clear and the key goes back to 21.
    p->licences[2][kLicenseFlagsOffset] = 1;
    EXPECT_EQ(frontend_profiles_next_key(*p), 1u);
    EXPECT_EQ(frontend_profiles_active(*p), 1u);
    p->licences[2][kLicenseFlagsOffset] = 2;  // changed but not in use
    EXPECT_EQ(frontend_profiles_next_key(*p), 21u);
}

TEST(LicenseDefaults, TheBankGivesEachSlotTheDefaultLicenceAndItsKey) {
    auto p = std::make_unique<FrontendProfiles>();
    // The non-zero fill makes each zero checked below one that the bank initialisation has to
    // write.
    for (auto& licence : p->licences) licence.fill(0xAB);
    frontend_profiles_initialize_bank_4162d0(*p, {11, 22, 33, 0xFFFFFFFF});
    EXPECT_EQ(p->initialized, 1u);
    const std::uint32_t keys[4] = {11, 22, 33, 0xFFFFFFFF};
    for (std::size_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const LicenseRecord& l = p->licences[s];
        EXPECT_EQ(Bytes::load32(l.data() + kLicenseKeyOffset), keys[s]);
        EXPECT_EQ(l[0], 0u) << "empty name";
        EXPECT_EQ(Bytes::load32(l.data() + kLicenseMilesOffset), 0u) << "0.0 miles";
        // Bytes 40 to 189 are the 150 bytes of unlock bits, 1,200 in all. ASSERT ends the test at
        // the first wrong byte instead of reporting each of them.
        for (std::size_t b = 40; b < 190; ++b) ASSERT_EQ(l[b], 0u) << b;
        EXPECT_EQ(l[kLicenseFlagsOffset], 0u);
        // Grades take 5 bytes for each of 40 categories, from 477 to 477 + 5 x 39 + 4 = 676, so
        // these two lines check both ends of the field. The empty value is 7 because 0 is a real
        // grade.
        EXPECT_EQ(l[477], 7u) << "no grade";
        EXPECT_EQ(l[676], 7u);
        // Mission grades are packed two to a byte, so 0x77 is two ungraded requests. Bytes 878 and
        // 1009 are the ends of the field, and byte 1010, just past it, is cleared to 0 instead.
        EXPECT_EQ(l[878], 0x77u);
        EXPECT_EQ(l[1009], 0x77u);
        EXPECT_EQ(l[1010], 0u);
    }
}

TEST(LicenseDefaults, TheCommonBlockDefaults) {
    auto p = std::make_unique<FrontendProfiles>();
    p->common.fill(0x5A);
    frontend_profiles_start(*p);
    const std::uint8_t* c = p->common.data();
    EXPECT_EQ(i32_at(c), -1) << "no active licence";
    EXPECT_EQ(frontend_profiles_selected(*p), 0u);
    // First and last entry of the ranking tables: the first 20 bytes stay.
    EXPECT_EQ(c[4 + 19], 0x5A);
    // Entries of the first table are 32 bytes long and start at offset 4. Within an entry the word
    // at 20 and the byte at 28 are cleared, while byte 29 keeps the fill, so an entry is not wiped
    // as a whole.
    EXPECT_EQ(Bytes::load32(c + 4 + 20), 0u);
    EXPECT_EQ(c[4 + 28], 0u);
    EXPECT_EQ(c[4 + 29], 0x5A);
    // Index 319 is the last of 320 entries: 4 + 32 x 320 = 10244, where the next table begins. The
    // later offsets chain the same way: 10244 + 48 x 200 = 19844, and 19844 + 28 x 620 = 37204.
    EXPECT_EQ(c[4 + 32 * 319 + 28], 0u);
    EXPECT_EQ(Bytes::load32(c + 10244 + 48 * 199 + 40), 0u);
    EXPECT_EQ(c[10244 + 48 * 199 + 44], 0u);
    EXPECT_EQ(c[19844 + 28 * 619 + 24], 0u);
    EXPECT_EQ(Bytes::load32(c + 37204 + 88 * 39 + 80), 0u);
    EXPECT_EQ(c[37204 + 88 * 39 + 84], 0u);
    // This table ends at 50324 + 28 x 620 = 67684, which is where the unwritten 192 bytes begin.
    // They run up to the first of the four 176-byte records at 67876.
    EXPECT_EQ(c[50324 + 28 * 619 + 24], 0u);
    EXPECT_EQ(c[67684], 0x5A) << "the 192 bytes before the records are not written";
    EXPECT_EQ(c[67875], 0x5A);
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const std::uint8_t* rec = c + 67876 + 176 * r;
        EXPECT_EQ(rec[0], 0u);
        EXPECT_EQ(rec[1], 0x5A) << "bytes 1 to 3 are not written";
        for (std::size_t w = 4; w <= 108; w += 4) ASSERT_EQ(Bytes::load32(rec + w), 0u) << w;
        // Eight pairs of signed words fill the rest of the record, from 112 up to 116 + 8 x 7 + 4
        // = 176. They start at -32767 and 32768, so clearing the whole record to zero would not
        // give the defaults.
        for (std::size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(i32_at(rec + 112 + 8 * k), -32767);
            EXPECT_EQ(i32_at(rec + 116 + 8 * k), 32768);
        }
    }
    // Once only: later calls keep what the game wrote.
    p->common[0] = 2;
    frontend_profiles_start(*p);
    EXPECT_EQ(p->common[0], 2u);
}

TEST(LicenseUnlocks, BitsAcrossTheField) {
    LicenseRecord l{};
    struct Case {
        std::uint32_t bit;
        std::size_t byte;
        std::uint8_t mask;
    };
    // Bit n is in byte 40 + n / 8 under mask 1 << (n % 8). For 1199 that is byte 40 + 149 = 189
    // and mask 0x80, the last bit of the field.
    const Case cases[] = {{0, 40, 0x01}, {7, 40, 0x80}, {8, 41, 0x01}, {1199, 189, 0x80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        l.fill(0);
        EXPECT_EQ(unlocked_4474e0(l, c.bit), 0u);
        l[c.byte] = c.mask;
        EXPECT_EQ(unlocked_4474e0(l, c.bit), 1u);
        l[c.byte] = static_cast<std::uint8_t>(~c.mask);
        EXPECT_EQ(unlocked_4474e0(l, c.bit), 0u) << "only its own bit";
    }
    // Bit 7968 falls in byte 40 + 996 = 1036, the first one past the record, so the checked array
    // access throws.
    const std::string error =
        velora::test_support::thrown<std::out_of_range>([&] { unlocked_4474e0(l, (1036 - 40) * 8); });
    // rfind from position 0 is a starts-with test, so the detail that follows the prefix may vary.
    EXPECT_EQ(error.rfind("array::at", 0), 0u) << error;
}

// Tables as the builder leaves them in the licence state: every category with
// `stages` stages, mission m's fifteen courses 20 m + position.
LicenseProgressTables tables_of(std::uint8_t stages) {
    LicenseProgressTables t;
    t.race_counts.fill(stages);
    // The values step by 20 for each mission although only 15 are used: mission 1 holds 20 to 34.
    // They select the words that grade_mission fills, so the two helpers must keep the same
    // numbering.
    for (std::uint32_t m = 0; m < 3; ++m)
        for (std::uint32_t i = 0; i < 15; ++i) t.championship_types[15 * m + i] = 20 * m + i;
    // Flags 0 to 2 each mark one mission's table as present, and flag 3 marks the category counts.
    t.flags = {1, 1, 1, 1};
    t.mode = 32;
    return t;
}

// The reset matters: a merely zeroed record would read as grade 0 everywhere, which earns points,
// whereas the reset leaves 7 for no grade.
LicenseRecord blank_licence() {
    LicenseRecord l{};
    frontend_license_reset_4471a0(Bytes(l.data(), l.size()));
    return l;
}

// Sets the first stages of category c and leaves the others as they were. A category has room for
// five grades, so a longer list would run on into the next category.
void grade_category(LicenseRecord& l, std::uint32_t c, std::initializer_list<std::uint8_t> grades) {
    std::size_t j = 0;
    for (std::uint8_t g : grades) l[477 + 5 * c + j++] = g;
}

// Gives all fifteen courses of mission m the same word, low byte first. A word holds four 4-bit
// grades, with request 0 in the lowest bits.
void grade_mission(LicenseRecord& l, std::uint32_t m, std::uint16_t word) {
    for (std::uint32_t i = 0; i < 15; ++i) {
        std::size_t at = 878 + 2 * (20 * m + i);
        l[at] = static_cast<std::uint8_t>(word);
        l[at + 1] = static_cast<std::uint8_t>(word >> 8);
    }
}

// Every category of every group at `grade` (3 stages each), every mission's
// requests at `mission` (a 4-bit grade).
LicenseRecord graded_licence(std::uint8_t grade, std::uint8_t mission) {
    LicenseRecord l = blank_licence();
    for (std::uint32_t c = 0; c < 40; ++c) grade_category(l, c, {grade, grade, grade});
    // Multiplying by 0x1111 repeats the 4-bit grade in all four places, so 6 becomes 0x6666.
    std::uint16_t word = static_cast<std::uint16_t>(mission * 0x1111);
    for (std::uint32_t m = 0; m < 3; ++m) grade_mission(l, m, word);
    return l;
}

TEST(LicenseGrades, CategoryAndGroupGrades) {
    const LicenseProgressTables t = tables_of(3);
    LicenseRecord l = blank_licence();
    grade_category(l, 0, {6, 5, 5});
    EXPECT_EQ(frontend_category_grade_4e81d0(l, t, 0), 5u) << "16 / 3";
    // One ungraded stage leaves the whole category ungraded. Averaged in as a number, the 7 would
    // have given (6 + 7 + 5) / 3 = 6.
    grade_category(l, 1, {6, 7, 5});
    EXPECT_EQ(frontend_category_grade_4e81d0(l, t, 1), 7u) << "an ungraded stage";
    EXPECT_EQ(frontend_category_grade_4e81d0(l, tables_of(0), 0), 7u) << "no stages";
    // Categories run from 0 to 39, so 40 is answered with no grade rather than an error.
    EXPECT_EQ(frontend_category_grade_4e81d0(l, t, 40), 7u);
    LicenseProgressTables invalid = t;
    invalid.flags[3] = 0;
    EXPECT_EQ(frontend_category_grade_4e81d0(l, invalid, 0), 7u);

    // Group 0 with the five category grades 6, 6, 6, 7, 7: (7 x 3) / 5 = 4,
    // grade 3.
    LicenseRecord g = blank_licence();
    // Each graded category adds its grade plus one and an ungraded one adds nothing. The sum is
    // divided by five, whatever number is graded, and one is taken off again, so a quotient of 0
    // is left to mean no grade.
    for (std::uint32_t c = 0; c < 3; ++c) grade_category(g, c, {6, 6, 6});
    // The value 99 is no grade, so it shows that the call writes its output. A refused call writes
    // it too, with 7.
    std::uint32_t grade = 99;
    EXPECT_TRUE(frontend_group_grade_4e82a0(g, t, 0, grade));
    EXPECT_EQ(grade, 3u);
    // Four of five at 6: 28 / 5 = 5, grade 4. One alone at 0: 1 / 5 = 0, none.
    grade_category(g, 3, {6, 6, 6});
    EXPECT_TRUE(frontend_group_grade_4e82a0(g, t, 0, grade));
    EXPECT_EQ(grade, 4u);
    LicenseRecord lone = blank_licence();
    grade_category(lone, 0, {0, 0, 0});
    EXPECT_FALSE(frontend_group_grade_4e82a0(lone, t, 0, grade));
    EXPECT_EQ(grade, 7u);
    // All ungraded, and groups past 6.
    for (std::uint32_t group : {0u, 3u, 7u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(frontend_group_grade_4e82a0(blank_licence(), t, group, grade)) << group;
        EXPECT_EQ(grade, 7u);
    }
}

// The scores named in the cases are those of 41 requests worth their grade plus one: 41 x 1 = 41
// and 41 x 7 = 287. That is fewer than the 15 x 4 = 60 grades stored, so not every stored grade
// counts. Dividing by 41 and taking one off gives the grade, and 280 / 41 = 6 therefore gives 5.
TEST(LicenseGrades, MissionGroupsFromTheirStageScores) {
    const LicenseProgressTables t = tables_of(3);
    struct Case {
        const char* name;
        std::uint16_t word;
        std::uint32_t grade;
    };
    const Case cases[] = {
        {"all requests at 0: 41", 0x0000, 0},
        {"all at 6: 287", 0x6666, 6},
        {"none graded", 0x7777, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LicenseRecord l = blank_licence();
        grade_mission(l, 1, c.word);
        EXPECT_EQ(frontend_mission_grade_4e8230(l, t, 1), c.grade);
        std::uint32_t group = 99;
        // Groups 4 to 6 are missions 0 to 2, so mission 1 is read back as group 5 with its grade
        // unchanged.
        EXPECT_EQ(frontend_group_grade_4e82a0(l, t, 5, group), c.grade != 7);
        EXPECT_EQ(group, c.grade);
    }
    // All at 6 but one request ungraded: 280, grade 5.
    LicenseRecord one_off = blank_licence();
    grade_mission(one_off, 2, 0x6666);
    one_off[878 + 2 * (40 + 14)] = 0x67;  // position 14: request 0 ungraded
    EXPECT_EQ(frontend_mission_grade_4e8230(one_off, t, 2), 5u);
    LicenseProgressTables unknown = t;
    // Clearing flag 2 hides mission 2 alone, whatever the licence holds for it. Mission 3, just
    // past the last one, gets the same answer.
    unknown.flags[2] = 0;
    EXPECT_EQ(frontend_mission_grade_4e8230(one_off, unknown, 2), 7u);
    EXPECT_EQ(frontend_mission_grade_4e8230(one_off, t, 3), 7u);
}

// Whether a group's grade reads the licence: a category group only when
// the tables count races for one of its categories (and mark categories at
// all), a mission group only when its flag is exactly 1, no group past 6;
// a group that does not read it has no grade whatever the licence holds.
TEST(LicenseGrades, AGroupReadsTheLicenceOnlyWhenTheTablesGiveItSomething) {
    struct Case {
        const char* name;
        std::uint32_t group;
        std::uint8_t category_flag;  // flags[3]
        int counted;                 // a category with races (-1: none)
        std::uint8_t mission_flags;  // flags[0..2]
        bool reads;
    };
    const Case cases[] = {
        {"the first category of group 0", 0, 1, 0, 0, true},
        {"the last category of group 0", 0, 1, 4, 0, true},
        {"group 1's first category is not group 0's", 0, 1, 5, 0, false},
        {"group 1 from its first category", 1, 1, 5, 0, true},
        {"group 2 from its last category", 2, 1, 24, 0, true},
        {"group 3 from category 25", 3, 1, 25, 0, true},
        {"group 3 from its last category", 3, 1, 39, 0, true},
        {"group 3 without races", 3, 1, -1, 0, false},
        {"categories not marked", 0, 0, 0, 0, false},
        {"only bit 0 marks the categories", 0, 2, 0, 0, false},
        {"bit 0 with others", 0, 3, 0, 0, true},
        {"mission group 4 marked", 4, 0, -1, 1, true},
        {"mission group 6 marked", 6, 0, -1, 1, true},
        {"a mission flag of 2 is no mark", 5, 0, -1, 2, false},
        {"mission group unmarked", 5, 0, -1, 0, false},
        {"no group 7", 7, 1, 0, 1, false},
    };
    LicenseRecord licence;
    // The bytes of 0xFF are not grades, so a 7 returned below shows that the tables alone decided
    // the answer.
    licence.fill(0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LicenseProgressTables tables;
        tables.mode = 32;
        tables.flags = {c.mission_flags, c.mission_flags, c.mission_flags, c.category_flag};
        // The other race counts keep their default of zero, so one category at most can make its
        // group read the licence. With -1 none does.
        if (c.counted >= 0) tables.race_counts[static_cast<std::size_t>(c.counted)] = 3;
        EXPECT_EQ(frontend_group_grade_reads_licence(tables, c.group), c.reads);
        if (!c.reads) {
            std::uint32_t grade = 0;
            EXPECT_FALSE(frontend_group_grade_4e82a0(licence, tables, c.group, grade));
            EXPECT_EQ(grade, 7u);
        }
    }
}

TEST(LicenseGrades, CompletionFromTheGradePoints) {
    const LicenseProgressTables t = tables_of(3);
    // The start value of -1 is no possible completion, so a call that reports success without
    // writing its result would be noticed.
    auto completion = [&](const LicenseRecord& l, const LicenseProgressTables& tables) {
        double out = -1;
        EXPECT_EQ(frontend_license_completion_447400(l, tables, out), 1u);
        return out;
    };
    EXPECT_EQ(completion(blank_licence(), t), 0.0);
    // Grade 0 is worth 10 points, so seven groups give 70 and 70 / 7 = 10. An ungraded group is
    // worth nothing, which is why the blank licence above gives 0.
    EXPECT_EQ(completion(graded_licence(0, 0), t), 10.0);
    const double full = completion(graded_licence(6, 6), t);
    const float single = static_cast<float>(full);
    std::uint32_t bits;
    // 0x42C80000 is exactly 100 as a float, and the expected bits are the next float above it.
    // Callers can therefore see a full licence slightly over 100.
    std::memcpy(&bits, &single, 4);
    EXPECT_EQ(bits, 0x42C80001u) << "700 x 0.14285715 rounds just above 100";
    // A double that survives the trip through float holds no extra precision, so the product was
    // rounded to float before it was returned.
    EXPECT_EQ(static_cast<double>(single), full);
    // Grade points 100 (group 6 at 6) + 60 (group 0 at 4): 160 / 7.
    LicenseRecord mixed = blank_licence();
    for (std::uint32_t c = 0; c < 5; ++c) grade_category(mixed, c, {4, 4, 4});
    grade_mission(mixed, 2, 0x6666);
    // The expected value is also multiplied in float and only then widened. The same product in
    // double would differ in its last digits and fail the exact comparison.
    EXPECT_EQ(completion(mixed, t), static_cast<double>(160.0f * 0.14285715f));
    LicenseProgressTables outside = t;
    // Any mode but 32 counts for nothing here, yet the call still reports success, as the lambda
    // checks.
    outside.mode = 31;
    EXPECT_EQ(completion(graded_licence(6, 6), outside), 0.0);
}

// A context whose race packs and request tables give `tables_of(3)`-like
// tables in mode 32: 94 races, 40 keys each carried by at most 3 races, the
// request tables' courses 20 t + k.
class RewardContext : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace velora::test_support;
        const auto races = write_races(default_races_plan());
        ASSERT_TRUE(parse_race_asset_pack(races.data(), races.size(), races_));
        std::vector<std::uint32_t> keys;
        // The 40 keys hold 31 different values, so the last nine repeat the first nine: i = 31
        // gives 1000 again.
        for (std::uint32_t i = 0; i < 40; ++i) keys.push_back(1000 + i % 31);
        const auto assignment = write_race_assignment(keys);
        ASSERT_TRUE(parse_race_assignment_pack(assignment.data(), assignment.size(), assignment_));
        const char* names[3] = {"Request_Course_SP", "Request_Course_VLR", "Req_Course_MIX_PS2"};
        for (std::uint32_t t = 0; t < 3; ++t) {
            std::vector<std::vector<std::uint8_t>> records;
            for (std::uint32_t k = 0; k < 15; ++k) {
                std::vector<std::uint8_t> r(120, 0);
                // The course type is read from offset 28 of the 120-byte record. Storing 20 t + k
                // here gives the same numbering as tables_of, so licences from the grade helpers
                // fit both.
                Bytes::store32(r.data() + 28, 20 * t + k);
                records.push_back(r);
            }
            const auto bytes = write_request_courses(names[t], records);
            ASSERT_TRUE(parse_frontend_course_table(t, bytes.data(), bytes.size(), c_->frontend.course_tables[t]));
        }
        // The context only points at the two packs, so a test can take one away by setting its
        // pointer to null.
        c_->frontend.race_pack = &races_;
        c_->frontend.assignment_pack = &assignment_;
        c_->mode.current = 32;
        frontend_profiles_start(c_->frontend.profiles);
    }
    LicenseRecord& active() { return c_->frontend.profiles.active; }
    std::uint32_t rewards() { return Bytes::load32(active().data() + kLicenseRewardsOffset); }

    // Both packs are declared before c_ because members are destroyed in reverse order: the
    // context that points at them goes first.
    RaceAssetPack races_;
    RaceAssignmentPack assignment_;
    std::unique_ptr<NativeRuntimeContext> c_ = std::make_unique<NativeRuntimeContext>();
};

TEST_F(RewardContext, RewardsFollowTheGroupGrades) {
    LicenseProgressTables built;
    // The rewards below rest on these tables, so a failed build stops the test here instead of
    // showing up as wrong rewards.
    ASSERT_TRUE(native_license_progress_tables(*c_, built));
    ASSERT_EQ(built.flags, (std::array<std::uint8_t, 4>{1, 1, 1, 1}));

    struct Case {
        const char* name;
        LicenseRecord licence;
        std::uint32_t reward;
    };
    LicenseRecord but_six = graded_licence(6, 6);
    grade_mission(but_six, 2, 0x7777);
    LicenseRecord low = blank_licence();
    for (std::uint32_t c = 0; c < 5; ++c) grade_category(low, c, {5, 5, 5});  // group 0 at 5
    grade_mission(low, 1, 0x3333);  // group 5 at 3: too low
    LicenseRecord only_zero = blank_licence();
    for (std::uint32_t c = 0; c < 5; ++c) grade_category(only_zero, c, {4, 4, 4});
    // In these cases the reward is the number of the highest group graded 4 or better: group 5 at
    // 6 gives 5, but group 5 at 3 is passed over and group 0 gives 0. Seven groups at 6 are a case
    // of their own and give 8.
    const Case cases[] = {
        {"seven groups at 6", graded_licence(6, 6), 8},
        {"groups 0 to 5 at 6, group 6 ungraded", but_six, 5},
        {"all at 4", graded_licence(4, 4), 6},
        {"group 0 at 5, group 5 at 3", low, 0},
        {"group 0 at 4", only_zero, 0},
        {"all at 3", graded_licence(3, 3), 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        active() = c.licence;
        // Cleared for each case, so the 2 seen after recording comes from that call and not from
        // the case before.
        c_->frontend.profiles.flags = 0;
        EXPECT_EQ(native_mission_reward_499730(*c_, false), c.reward);
        EXPECT_EQ(rewards(), 0u) << "asking records nothing";
        EXPECT_EQ(native_mission_reward_499730(*c_, true), c.reward);
        // Recording sets one bit per reward, so 8 gives 0x100. The answer for none is recorded as
        // well: 0xFFFFFFFF & 31 is 31, which sets the top bit.
        EXPECT_EQ(rewards(), 1u << (c.reward & 31));
        EXPECT_EQ(c_->frontend.profiles.flags, 2u);
        // Recorded: asked or recorded again, the answer is none and nothing changes.
        const LicenseRecord kept = active();
        c_->frontend.profiles.flags = 0;
        EXPECT_EQ(native_mission_reward_499730(*c_, false), 0xFFFFFFFFu);
        EXPECT_EQ(native_mission_reward_499730(*c_, true), 0xFFFFFFFFu);
        EXPECT_EQ(active(), kept);
        EXPECT_EQ(c_->frontend.profiles.flags, 0u);
    }
}

TEST_F(RewardContext, CompletionOfAnyLicenceThroughTheContext) {
    double out = -1;
    // The graded licence is passed in and never made the active one, so 10 can only come from the
    // argument.
    EXPECT_EQ(native_runtime_license_completion(*c_, graded_licence(0, 0), out), 1u);
    EXPECT_EQ(out, 10.0);
}

TEST_F(RewardContext, MissingPacksFailInTheLicenceStateOnly) {
    active() = graded_licence(6, 6);
    for (int missing = 0; missing < 2; ++missing) {
        SCOPED_TRACE(missing);
        // Each pass takes away one pack and puts the other back, so either one missing is enough
        // to fail.
        c_->frontend.race_pack = missing == 0 ? nullptr : &races_;
        c_->frontend.assignment_pack = missing == 1 ? nullptr : &assignment_;
        double out = -1;
        // A missing pack is a failure and records nothing, even when asked to record. That differs
        // from a computed answer of none, which sets bit 31.
        EXPECT_EQ(native_mission_reward_499730(*c_, true), 0xFFFFFFFFu);
        EXPECT_EQ(rewards(), 0u);
        EXPECT_EQ(native_runtime_license_completion(*c_, active(), out), 0u);
        EXPECT_EQ(out, -1.0);
    }
    // Outside mode 32 the tables are empty: no grades, and the reward is
    // none (bit 31).
    c_->mode.current = 16;
    double out = -1;
    EXPECT_EQ(native_runtime_license_completion(*c_, active(), out), 1u);
    EXPECT_EQ(out, 0.0);
    EXPECT_EQ(native_mission_reward_499730(*c_, true), 0xFFFFFFFFu);
    EXPECT_EQ(rewards(), 0x80000000u);
    EXPECT_EQ(native_mission_reward_499730(*c_, false), 0xFFFFFFFFu);
}

class LicenseOwners : public ::testing::Test {
protected:
    std::unique_ptr<NativeRuntimeContext> c_ = std::make_unique<NativeRuntimeContext>();
    FrontendFontPack fonts_;
    FrontendTextTable texts_;
};

TEST_F(LicenseOwners, StorageSizesAndRefusedScreens) {
    FrontendLicenseOwners owners(*c_, fonts_, texts_);
    struct Case {
        unsigned kind;
        std::uint32_t size;
        std::uint32_t missing;
    };
    const Case cases[] = {{21, 51048, 0x4E1890}, {24, 4516, 0x4DD5C0}, {0, 0, 0}, {22, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(owners.size(c.kind), c.size);
        EXPECT_EQ(owners.storage(c.kind) != nullptr, c.size != 0);
        EXPECT_EQ(owners.widgets(c.kind) != nullptr, c.size != 0);
        EXPECT_FALSE(owners.construct(c.kind));
        // A refused call still writes its output, so the 77 must become 0.
        unsigned out = 77;
        EXPECT_FALSE(owners.invoke(c.kind, 8, out));
        EXPECT_EQ(out, 0u);
        EXPECT_EQ(owners.missing(c.kind), c.missing);
    }
    // The last byte of each block is written, which shows that the whole stated size is usable and
    // that the reset clears right to the end.
    owners.storage(21)[51047] = 9;
    owners.storage(24)[4515] = 9;
    owners.widgets(21)->glyphs().emplace_back();
    owners.begin_frame();
    EXPECT_TRUE(owners.widgets(21)->glyphs().empty());
    owners.reset();
    EXPECT_EQ(owners.storage(21)[51047], 0u);
    EXPECT_EQ(owners.storage(24)[4515], 0u);
    // The owners give the context's profiles their start-up defaults.
    EXPECT_EQ(i32_at(c_->frontend.profiles.common.data()), -1);
    EXPECT_EQ(c_->frontend.profiles.active[477], 7u);
}

TEST_F(LicenseOwners, PanelsOneToThreeAreReleased) {
    FrontendLicenseOwners owners(*c_, fonts_, texts_);
    std::uint8_t* chooser = owners.storage(21);
    // The panels are 0x225C bytes apart and the resources 0xA0, or 160. The fourth resource ends
    // at 0x21BC + 0xA0 = 0x225C, exactly where the next panel begins.
    const std::size_t panels[4] = {0x1324, 0x3580, 0x57DC, 0x7A38};
    const std::size_t resources[4] = {0x1FDC, 0x207C, 0x211C, 0x21BC};
    // Each resource holds a kept sprite handle (+8, kept by +36), which a
    // reset drops to -1 without releasing the sprite.
    for (std::size_t p : panels) {
        for (std::size_t r : resources) {
            ASSERT_TRUE(title_ui_resource_construct_465160(chooser + p + r, 160));
            Bytes::store32(chooser + p + r + 8, 0x1234);
            Bytes::store32(chooser + p + r + 36, 1);
        }
    }
    EXPECT_TRUE(FrontendLicenseWidgets::release_panels_4e0d80(Bytes(chooser, 51048), owners.ui()));
    for (std::size_t r : resources) EXPECT_EQ(Bytes::load32(chooser + 0x1324 + r + 8), 0x1234u) << "panel 0 stays";
    for (std::size_t p = 1; p < 4; ++p)
        for (std::size_t r : resources)
            EXPECT_EQ(Bytes::load32(chooser + panels[p] + r + 8), 0xFFFFFFFFu) << p << " " << r;
    // The release wants the whole chooser object, so a view one byte short throws.
    EXPECT_THROW(FrontendLicenseWidgets::release_panels_4e0d80(Bytes(chooser, 51047), owners.ui()), std::exception);
}

TEST_F(LicenseOwners, PersistenceLoadsAndSavesInTheFolder) {
    FrontendLicenseOwners owners(*c_, fonts_, texts_);
    EXPECT_FALSE(owners.persistence("", true));
    EXPECT_FALSE(owners.save_active()) << "no folder";
    // A writable array is needed because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/vlr-owners-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    EXPECT_TRUE(owners.persistence(folder, true));
    EXPECT_EQ(c_->frontend.profiles.queried, 1u);
    // The first word of the common block selects the active licence. With 1 the save goes to slot
    // 1, whose file is License2.dat because the file names count from 1.
    Bytes::store32(c_->frontend.profiles.common.data(), 1);
    // The value 3 sets the in-use bit and the changed bit together. The in-use bit is what later
    // makes the next key 1 in the second context.
    c_->frontend.profiles.active[kLicenseFlagsOffset] = 3;
    c_->frontend.profiles.active[5] = 'x';
    EXPECT_TRUE(owners.save_active());
    EXPECT_EQ(c_->frontend.profiles.saves, 2u) << "the licence and the common block";

    // The second context has its own profiles, so the marker byte can reach it only through the
    // files.
    auto other = std::make_unique<NativeRuntimeContext>();
    FrontendLicenseOwners again(*other, fonts_, texts_);
    EXPECT_TRUE(again.persistence(folder, true));
    EXPECT_EQ(other->frontend.profiles.licences[1][5], 'x');
    // The marker also appears in the active copy because the loaded common block names slot 1 as
    // active.
    EXPECT_EQ(other->frontend.profiles.active[5], 'x');
    EXPECT_EQ(frontend_profiles_next_key(other->frontend.profiles), 1u);
    // rmdir removes only an empty directory, so both saved files and their .bak copies have to go
    // first.
    for (const char* name : {"License2.dat", "License2.dat.bak", "common.dat", "common.dat.bak"})
        std::remove((folder + "/" + name).c_str());
    ::rmdir(folder.c_str());
}

}  // namespace
