// The course loading entry points over a synthetic course descriptor pack
// and synthetic course files in a synthetic installation: which course each
// goal code loads, the reader's refusals, the scratch buffer, the counters
// and what the last load leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "install/exe_packs.h"
#include "runtime/course_loading.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/category_file_writer.h"
#include "tests/support/synthetic_install.h"
#include "course_load_writes.h"
#include "support/context_diff.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::CategoryFilePlan;
using velora::test_support::CategoryPlan;
using Bytes8 = std::vector<std::uint8_t>;

// Being inside the 66 descriptors, this index loads normally, but an id of 0 gives the stage no
// placement, and a mode course load then leaves loaded_courses alone.
constexpr std::uint32_t kNoPlacementDescriptor = 50;  // its entry has id 0

// Copies the four bytes in the machine's own order, and memcpy keeps an unaligned offset legal.
// The bounds are not checked, so at + 4 must not pass the end of the buffer.
void put(Bytes8& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }
std::int32_t get(const std::uint8_t* p, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// A course record: its id, descriptor index and the ids it leads to.
Bytes8 record(std::int32_t id, std::uint32_t descriptor, std::int32_t next_a = -1, std::int32_t next_b = -1) {
    // 120 is the size of one record; category_file divides by the same number, so the two must
    // change together. Bytes not set below stay 0, which lets tests tell what the loader adds.
    Bytes8 r(120, 0);
    put(r, 4, id);
    // Offset 28 is where Rig::first_descriptor looks after a load, so the index written here
    // travels through the loader into the checks.
    put(r, 28, static_cast<std::int32_t>(descriptor));
    put(r, 32, 0);
    // The links are record ids, with -1 for no successor. The loader turns them into positions at
    // offsets 36 and 40: in small_course, ids 2 and 3 become indices 1 and 2.
    put(r, 44, next_a);
    put(r, 48, next_b);
    return r;
}

// A category file of the named categories, in hash order.
Bytes8 category_file(const std::vector<std::pair<std::string, Bytes8>>& categories) {
    CategoryFilePlan plan;
    for (const auto& [name, records] : categories) {
        CategoryPlan c;
        // The file holds the hash of the name and not the name, so it has to come from the
        // runtime's own hash function for a lookup by name to find the category.
        c.hash = velora::driving::runtime_category_hash_4f1260(name.c_str());
        // Whole records are counted: small_course's 360 bytes give 3. A trailing part of a record
        // would be dropped from the count while its bytes stayed in the file.
        c.count = static_cast<std::uint32_t>(records.size() / 120);
        c.records = records;
        plan.categories.push_back(c);
    }
    // Callers may list their categories in whatever order reads best, since the hash order is made
    // here, just before writing.
    std::sort(plan.categories.begin(), plan.categories.end(),
              [](const CategoryPlan& a, const CategoryPlan& b) { return a.hash < b.hash; });
    return velora::test_support::write_category_file(plan);
}

// 66 descriptors with id 1000 + i (descriptor 50: id 0), each placed at
// x = i + 1; 77 secondary words.
std::unique_ptr<CourseAssetPack> course_pack(Bytes8 course_file) {
    velora::test_support::CoursePackPlan plan;
    // The indices run from 0 to 65, which leaves 66 free as the selector value that the tests
    // expect when a record list is loaded instead of one descriptor.
    for (std::uint32_t i = 0; i < 66; ++i) {
        velora::test_support::DescriptorRecordPlan rec;
        rec.id = i == kNoPlacementDescriptor ? 0 : 1000 + i;
        // The body must have its full 152 bytes before the two copies below, which write into it
        // at offsets 0 and 128.
        rec.body.assign(152, 0);
        // A different word for each descriptor, 0xC0DE000C for descriptor 12. It turns up at
        // offset 0 of a loaded stage and so shows which descriptor the stage was built from.
        const std::uint32_t word = 0xC0DE0000 + i;
        std::memcpy(rec.body.data(), &word, 4);
        // Descriptor 12 gets x = 13; the other coordinates stay 0 from the assign. Adding 1 keeps
        // descriptor 0 away from the origin, where a missing position would look the same.
        const float x = static_cast<float>(i + 1);
        std::memcpy(rec.body.data() + 128, &x, 4);
        plan.records.push_back(rec);
    }
    // The words are 500 to 576. A stage with record index 0 takes the first, which is the 500
    // expected at offset 24 in the stage checks.
    for (std::uint32_t j = 0; j < 77; ++j) plan.words.push_back(500 + j);
    const Bytes8 bytes = velora::test_support::write_course_descriptor_pack(plan);
    auto pack = std::make_unique<CourseAssetPack>();
    // A failed open is reported as a test failure but does not stop the function, so the caller
    // still receives a pack.
    EXPECT_TRUE(velora::driving::course_descriptor_pack_open_r078(bytes.data(), bytes.size(), pack->descriptors));
    // This blob is what the reader serves for csc_data_cvt.bin; the other course files come from
    // the installation directory.
    pack->course_blob = std::move(course_file);
    return pack;
}

// The goal files: each (file, record) gets a descriptor index of its own,
// so the loaded course tells which record was read.
struct GoalRecord {
    const char* file;
    const char* record;
    std::uint32_t descriptor;
};
const std::vector<GoalRecord>& goal_records() {
    // Built once, on the first call, and then shared, so a goal record keeps the same descriptor
    // index when the files are written and when the result is checked.
    static const std::vector<GoalRecord> rows = [] {
        std::vector<GoalRecord> r;
        // Numbering from 1 leaves 0 for "not found" in goal_descriptor. The four goal files take 1
        // to 32 and the two ren files 33 to 40, clear of descriptor 50 and below the limit of 66.
        // SP_goals/GOAL_C, for example, is 8 + 3 = 11.
        std::uint32_t next = 1;
        for (const char* file : {"VLR_goals", "SP_goals", "VLR_reverse_goals", "SP_reverse_goals"})
            for (const char* name :
                 {"GOAL_A", "GOAL_B", "GOAL_C", "GOAL_D", "GOAL_E", "GOAL_B_TA", "GOAL_C_TA", "GOAL_D_TA"})
                r.push_back({file, name, next++});
        for (const char* name : {"csc_data_2_ren_course", "csc_data_2_ren_course_TA", "csc_data_2_reverse_ren_course",
                                 "csc_data_2_reverse_ren_course_TA"})
            r.push_back({"csc_data_2_ren", name, next++});
        for (const char* name : {"csc_data_cvt_ren_course", "csc_data_cvt_ren_course_TA",
                                 "csc_data_cvt_reverse_ren_course", "csc_data_cvt_reverse_ren_course_TA"})
            r.push_back({"csc_data_cvt_ren", name, next++});
        return r;
    }();
    return rows;
}

std::uint32_t goal_descriptor(const std::string& file, const std::string& name) {
    // The std::string arguments make both comparisons go by content and not by pointer.
    for (const GoalRecord& g : goal_records())
        if (file == g.file && name == g.record) return g.descriptor;
    // A mistyped name in a test row fails here by name; the 0 returned belongs to no goal record,
    // so the caller's comparison cannot pass by accident.
    ADD_FAILURE() << "no goal record " << file << "/" << name;
    return 0;
}

// csc_data_2's course and request category: three stages, 1 leading to 2
// and 3.
Bytes8 small_course(std::uint32_t first_descriptor = 7) {
    // Record 1 has to come first, because the loader takes the first record as the opening stage.
    // The parameter changes that stage alone; records 2 and 3 keep descriptors 8 and 9.
    Bytes8 r = record(1, first_descriptor, 2, 3);
    const Bytes8 b = record(2, 8), c = record(3, 9);
    r.insert(r.end(), b.begin(), b.end());
    r.insert(r.end(), c.begin(), c.end());
    return r;
}

// The traffic runtime's course level, through the race folder's registration.
std::uint32_t& traffic_level(NativeRuntimeContext& context) {
    // Returns a reference to the live word, so a test can take it before a load and see the new
    // level through it afterwards.
    return *native_module_entries().race_traffic_course_level(context);
}

using BlocksDiff = velora::test_support::ContextDiff;

// The course words a load's preparation resets, holding other values, so
// that a preparation run where nothing may be loaded shows.
void hold_course_words(NativeGameModeState& g) {
    // These values differ from what the preparation writes, so a reset is visible as a change.
    // Tests call this before they make their BlocksDiff, so that the held values are the starting
    // state.
    g.course.word_a = g.course.word_b = 7;
    g.course.record_count = 4;
    g.course.depth = 4;
    g.course.inline_record[5] = 1;
}
// What the preparation writes of those words: the two cache words none, the
// record count, the depth and the inline record's byte cleared.
velora::test_support::GuestWrites preparation_writes() {
    // The list mirrors hold_course_words: a field added there needs its reset here as well. The
    // last entry is byte 5 of the inline record, the one byte that was set to 1.
    return velora::test_support::GuestWrites()
        .u32(0x635F2C, 0xFFFFFFFF)
        .u32(0x635F30, 0xFFFFFFFF)
        .u32(0x7D33C4, 0)
        .u32(0x7D33C0, 0)
        .u8(0x7D33D8 + 5, 0);
}

struct Rig {
    velora::test_support::OpenedInstall install;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    // The rig owns the pack and the context has a plain pointer to it, so a test can null the
    // context's pointer to play a missing pack without losing the pack itself.
    std::unique_ptr<CourseAssetPack> pack;

    // The default blob is a valid category file, which the reader tests serve back. The scratch
    // buffer test passes plain bytes instead, as only the size matters there.
    explicit Rig(Bytes8 course_file = category_file({{"csc_data_cvt_course", small_course()}})) {
        pack = course_pack(std::move(course_file));
        NativeGameModeState& g = context->game_mode;
        // Both pointers aim at members of this rig, so the context is usable only while the rig is
        // alive and stays in place.
        g.course_pack = pack.get();
        g.retail_store = &install.store;
    }
    NativeGameModeState& game() { return context->game_mode; }
    NativeCourseLoadWords& words() { return context->game_mode.loading; }

    // The constructor does not write the goal files, so a test that skips this call, or makes it
    // late, gets a load that fails for lack of a file.
    void write_goal_files() {
        std::vector<std::string> files;
        // Collects the file names without repeats, in order of first appearance; the 40 goal
        // records come down to six files.
        for (const GoalRecord& g : goal_records())
            if (std::find(files.begin(), files.end(), g.file) == files.end()) files.push_back(g.file);
        for (const std::string& file : files) {
            std::vector<std::pair<std::string, Bytes8>> categories;
            for (const GoalRecord& g : goal_records())
                if (file == g.file) categories.push_back({g.record, record(1, g.descriptor)});
            install.install.write("Scripts/bin/" + file + ".bin", category_file(categories));
        }
    }
    void write_csc_data_2(std::uint32_t first_descriptor = 7) {
        install.install.write("Scripts/bin/csc_data_2.bin",
                              category_file({{"csc_data_2_course", small_course(first_descriptor)},
                                             {"csc_data_2", small_course(first_descriptor)}}));
    }
    // Reads offset 28 of the first stage copy, the offset at which record() stores the descriptor
    // index. It tells something about a load only after one has succeeded.
    std::int32_t first_descriptor() const { return get(context->game_mode.course.first_copy, 28); }
};

// --- Goal course -------------------------------------------------------------

TEST(GoalCourse, EachCodeLoadsItsCourseWithAndWithoutTheFlagAndTheTimeAttackChoice) {
    struct Row {
        std::uint32_t code;
        std::uint8_t flag;
        std::uint8_t goal_byte;
        std::uint8_t start_flag;
        const char* file;
        const char* record;     // a record list; null: a one-descriptor course
        std::int32_t descriptor;  // of the one-descriptor course
    };
    // Neighbouring rows change one input at a time: code 62 with goal byte 1 picks GOAL_C at start
    // flag 0 and GOAL_C_TA at 1. GOAL_A and GOAL_E have no _TA record, so codes such as 60, 64 and
    // 69 keep the plain one with both set.
    const Row rows[] = {
        // Codes 0 to 59: one descriptor of VLR_goals; the flag moves four of
        // them and the goal byte plays no part.
        {0, 0, 0, 1, "VLR_goals", nullptr, 60},
        {0, 1, 0, 1, "VLR_goals", nullptr, 62},
        {15, 0, 1, 1, "VLR_goals", nullptr, 61},
        {15, 1, 1, 1, "VLR_goals", nullptr, 63},
        {30, 0, 0, 1, "VLR_goals", nullptr, 30},
        {30, 1, 0, 1, "VLR_goals", nullptr, 64},
        {45, 0, 1, 1, "VLR_goals", nullptr, 45},
        {45, 1, 1, 1, "VLR_goals", nullptr, 65},
        {59, 0, 1, 1, "VLR_goals", nullptr, 56},
        {59, 1, 1, 1, "VLR_goals", nullptr, 56},
        // Codes 60 to 83 name a record; time attack needs the goal byte and
        // the start-mode flag both, whatever the flag argument says.
        {60, 0, 1, 1, "VLR_goals", "GOAL_A", 0},
        {61, 1, 0, 1, "VLR_goals", "GOAL_B", 0},
        {61, 0, 1, 1, "VLR_goals", "GOAL_B_TA", 0},
        {62, 0, 1, 0, "VLR_goals", "GOAL_C", 0},
        {62, 0, 1, 1, "VLR_goals", "GOAL_C_TA", 0},
        {63, 0, 1, 1, "VLR_goals", "GOAL_D_TA", 0},
        {64, 0, 1, 1, "VLR_goals", "GOAL_E", 0},
        {65, 1, 0, 0, "SP_goals", "GOAL_A", 0},
        {66, 0, 1, 1, "SP_goals", "GOAL_B_TA", 0},
        {67, 1, 0, 1, "SP_goals", "GOAL_C", 0},
        {68, 0, 1, 1, "SP_goals", "GOAL_D_TA", 0},
        {69, 0, 1, 1, "SP_goals", "GOAL_E", 0},
        {70, 1, 0, 0, "VLR_reverse_goals", "GOAL_A", 0},
        {71, 0, 1, 1, "VLR_reverse_goals", "GOAL_B_TA", 0},
        {72, 1, 0, 1, "VLR_reverse_goals", "GOAL_C", 0},
        {73, 0, 1, 1, "VLR_reverse_goals", "GOAL_D_TA", 0},
        {74, 0, 1, 0, "VLR_reverse_goals", "GOAL_E", 0},
        {75, 1, 0, 0, "SP_reverse_goals", "GOAL_A", 0},
        {76, 0, 1, 1, "SP_reverse_goals", "GOAL_B_TA", 0},
        {77, 0, 1, 0, "SP_reverse_goals", "GOAL_C", 0},
        {78, 0, 1, 1, "SP_reverse_goals", "GOAL_D_TA", 0},
        {79, 1, 0, 1, "SP_reverse_goals", "GOAL_E", 0},
        {80, 1, 0, 1, "csc_data_2_ren", "csc_data_2_ren_course", 0},
        {80, 0, 1, 1, "csc_data_2_ren", "csc_data_2_ren_course_TA", 0},
        {81, 0, 1, 0, "csc_data_2_ren", "csc_data_2_reverse_ren_course", 0},
        {81, 0, 1, 1, "csc_data_2_ren", "csc_data_2_reverse_ren_course_TA", 0},
        {82, 1, 0, 0, "csc_data_cvt_ren", "csc_data_cvt_ren_course", 0},
        {82, 0, 1, 1, "csc_data_cvt_ren", "csc_data_cvt_ren_course_TA", 0},
        {83, 1, 0, 1, "csc_data_cvt_ren", "csc_data_cvt_reverse_ren_course", 0},
        {83, 0, 1, 1, "csc_data_cvt_ren", "csc_data_cvt_reverse_ren_course_TA", 0},
    };
    // One rig serves all rows, so a load also has to replace what the row before it left, such as
    // the selector and the inline record.
    Rig rig;
    rig.write_goal_files();
    std::uint32_t loaded = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("code " + std::to_string(row.code) + " flag " + std::to_string(row.flag) + " goal byte " +
                     std::to_string(row.goal_byte) + " start flag " + std::to_string(row.start_flag));
        // Both words must be in place before the call, since together they decide between the
        // plain record and its _TA form.
        rig.context->start.start_flag = row.start_flag;
        rig.context->mission_events.goal_byte = row.goal_byte;
        // A new status for each row: a 3 left by the row before would be taken as already loaded,
        // and the call would answer true without reading anything.
        std::uint32_t status = 1;
        // An assert and not an expect, because one failed load would put the running loaded count
        // out of step for the rows after it.
        ASSERT_TRUE(native_goal_course_48b550(*rig.context, row.code, row.flag, status));
        EXPECT_EQ(status, 3u);
        EXPECT_EQ(rig.words().loaded_courses, ++loaded);
        EXPECT_EQ(rig.words().last_path, std::string("\\Scripts\\bin\\") + row.file + ".bin");
        const auto& course = rig.game().course;
        EXPECT_EQ(course.loaded, 1);
        if (row.record == nullptr) {
            EXPECT_EQ(course.inline_used, 1);
            EXPECT_EQ(course.selector, static_cast<std::uint32_t>(row.descriptor));
            EXPECT_EQ(rig.first_descriptor(), row.descriptor);
            // Offset 20 holds the descriptor's entry id: code 15 without the flag takes descriptor
            // 61, so 1061 is expected.
            EXPECT_EQ(get(course.first_copy, 20), 1000 + row.descriptor);
        } else {
            EXPECT_EQ(course.inline_used, 0);
            // 66 is one past the last descriptor index and stands for a course read from its
            // record list.
            EXPECT_EQ(course.selector, 66u);
            EXPECT_EQ(rig.first_descriptor(), static_cast<std::int32_t>(goal_descriptor(row.file, row.record)));
        }
    }
}

TEST(GoalCourse, CodeAbove83AnswersFalseAndALoadedStatusAnswersTrueWithoutLoading) {
    Rig rig;
    // The files are in place, so a missing file cannot be the reason that nothing loads below.
    rig.write_goal_files();
    hold_course_words(rig.game());
    const BlocksDiff d(*rig.context);
    std::uint32_t status = 0;
    EXPECT_FALSE(native_goal_course_48b550(*rig.context, 84, 0, status));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(rig.game().course_loads, 0u);

    // Code 15 would load with the status at another value, as other tests show, so the 3 alone
    // stops it. True here means "already loaded" and not that this call did the work.
    status = 3;
    EXPECT_TRUE(native_goal_course_48b550(*rig.context, 15, 0, status));
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));  // neither touches a guest byte
    EXPECT_EQ(rig.game().course_loads, 0u);
    EXPECT_EQ(rig.words().reads, 0u);
    EXPECT_EQ(rig.words().loaded_courses, 0u);
}

TEST(GoalCourse, TheShortFormUsesTheStartModeStatusWordAndAFailedLoadLeavesIt) {
    Rig rig;
    // The call without a status argument works on this word. It starts at 1, a value that allows a
    // load and that a failed load must give back unchanged.
    rig.context->start.goal.status = 1;
    // No goal files: the load fails, after its preparation.
    hold_course_words(rig.game());
    {
        // The inner scope ends the comparison before the second call, whose successful load writes
        // far more than the preparation.
        const BlocksDiff d(*rig.context);
        EXPECT_FALSE(native_goal_course_48b550(*rig.context, 15, 0));
        EXPECT_TRUE(d.wrote(preparation_writes()));
    }
    EXPECT_EQ(rig.context->start.goal.status, 1u);
    EXPECT_EQ(rig.words().loaded_courses, 0u);
    // The path is recorded even though the file could not be read.
    EXPECT_EQ(rig.words().last_path, "\\Scripts\\bin\\VLR_goals.bin");
    // With the files now present the same call succeeds, so the failure left nothing behind that
    // blocks another attempt.
    rig.write_goal_files();
    EXPECT_TRUE(native_goal_course_48b550(*rig.context, 15, 0));
    EXPECT_EQ(rig.context->start.goal.status, 3u);
    EXPECT_EQ(rig.first_descriptor(), 61);
}

TEST(GoalCourse, WithoutACoursePackNothingLoads) {
    Rig rig;
    // The goal files are not written either, but the preparation comes before the file is read;
    // the empty diff shows that the missing pack stops the load even earlier.
    rig.game().course_pack = nullptr;
    hold_course_words(rig.game());
    const BlocksDiff d(*rig.context);
    std::uint32_t status = 0;
    EXPECT_FALSE(native_goal_course_48b550(*rig.context, 15, 0, status));
    EXPECT_FALSE(native_course_load_named(*rig.context, "VLR_goals", "GOAL_A", 3, 0));
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));
    EXPECT_EQ(rig.game().course_loads, 0u);
    // The preparation would have set the selector to 66, so the 0 of a new context proves that it
    // did not run.
    EXPECT_EQ(rig.game().course.selector, 0u);  // untouched
}

// VLR_FE_DUMP is read at each load: setting it first is enough.
TEST(GoalCourse, TheDumpSwitchPrintsOneLinePerLoad) {
    // The environment belongs to the whole process, so the test removes the variable again once
    // both loads are done.
    ASSERT_EQ(setenv("VLR_FE_DUMP", "1", 1), 0);
    Rig rig;
    rig.write_goal_files();
    // Taken from the file on disk, because the printed byte count is expected to be the whole file
    // and not the size of one record.
    const std::size_t file_size = std::filesystem::file_size(rig.install.install.path("Scripts/bin/VLR_goals.bin"));
    std::uint32_t status = 0;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(native_goal_course_48b550(*rig.context, 15, 0, status));
    // Removing the file makes the second load fail, which shows that a failed load prints its line
    // too.
    rig.install.install.remove("Scripts/bin/SP_goals.bin");
    rig.context->mission_events.goal_byte = 1;
    status = 0;
    EXPECT_FALSE(native_goal_course_48b550(*rig.context, 66, 1, status));
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("VLR_FE_DUMP");
    // The code is printed in hexadecimal without a prefix: 15 is f and 66 is 42. The resource is
    // the descriptor index, 61 here, or -1 when the record list is used. The failed load still
    // names its file and record, with ok=0 and no bytes.
    EXPECT_EQ(err,
              "48B550 code=f VLR_goals/GOAL_A resource=61 ok=1 bytes=" + std::to_string(file_size) +
                  " path=\\Scripts\\bin\\VLR_goals.bin\n"
                  "48B550 code=42 SP_goals/GOAL_B_TA resource=-1 ok=0 bytes=0 path=\\Scripts\\bin\\SP_goals.bin\n");
}

TEST(GoalCourse, WithoutTheDumpSwitchNothingIsPrinted) {
    // The variable may have been set in the shell that started the tests, so it is cleared first.
    unsetenv("VLR_FE_DUMP");
    Rig rig;
    rig.write_goal_files();
    std::uint32_t status = 0;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(native_goal_course_48b550(*rig.context, 15, 0, status));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// --- Named course --------------------------------------------------------------

TEST(NamedCourse, AnIndexBuildsOneDescriptorAndANegativeOneKeepsTheRecordList) {
    Rig rig;
    rig.write_goal_files();
    // The three records hold a pattern, so that each of their bytes shows.
    auto& course = rig.game().course;
    for (std::uint8_t* record : {course.first_copy, course.second_copy, course.inline_record})
        std::memset(record, 0xCC, 120);
    {
        const BlocksDiff d(*rig.context);
        ASSERT_TRUE(native_course_load_named(*rig.context, "SP_goals", "GOAL_C", 12, 0));
        // The inline record of descriptor 12, as the application leaves it,
        // in it and in both stage copies: the descriptor's image word, the
        // 90, its entry id, the secondary word of record index 0 and the
        // selector 12, every other byte clear (no link flag: successor ids
        // 0). Both identities, the placement at descriptor 12's position
        // (13, 0, 0) and the one record.
        Bytes8 stage(120, 0);
        // For descriptor 12 this is 0xC0DE000C, the word course_pack put at the start of that
        // descriptor's body.
        put(stage, 0, static_cast<std::int32_t>(0xC0DE0000 + 12));
        put(stage, 16, 90);
        put(stage, 20, 1000 + 12);
        put(stage, 24, 500);
        put(stage, 28, 12);
        velora::test_support::GuestWrites writes;
        // The three addresses take the same 120 bytes: the inline record first, then the two stage
        // copies made from it.
        writes.bytes(0x7D33D8, stage).bytes(0x7D30A8, stage).bytes(0x7D2DE0, stage).u32(0x7D33C4, 1);
        // 13 is the descriptor's x, index 12 plus 1; the helper adds the expected matrices to the
        // list.
        EXPECT_TRUE(d.wrote(velora::test::course_matrices(writes, 13.0f)));
    }
    EXPECT_EQ(rig.game().course.selector, 12u);
    EXPECT_EQ(rig.first_descriptor(), 12);
    EXPECT_EQ(rig.words().level, 3u);
    EXPECT_EQ(rig.words().placement, 1);

    // Same file and record, but -1 selects no descriptor, so the stage now comes from GOAL_C's own
    // record, with descriptor 11 instead of 12.
    ASSERT_TRUE(native_course_load_named(*rig.context, "SP_goals", "GOAL_C", -1, 0));
    EXPECT_EQ(rig.game().course.selector, 66u);
    EXPECT_EQ(rig.first_descriptor(), static_cast<std::int32_t>(goal_descriptor("SP_goals", "GOAL_C")));
    // Named loads are not counted as loaded courses; only goal codes are.
    EXPECT_EQ(rig.words().loaded_courses, 0u);
    EXPECT_EQ(rig.game().course_loads, 2u);
}

TEST(NamedCourse, ALevelAboveTwoAppliesNothing) {
    Rig rig;
    rig.write_goal_files();
    hold_course_words(rig.game());
    const BlocksDiff d(*rig.context);
    // The last argument is the level the load starts from. At 3 the call answers true although no
    // course is in place, so callers cannot take true as proof of a loaded course.
    EXPECT_TRUE(native_course_load_named(*rig.context, "SP_goals", "GOAL_C", -1, 3));
    EXPECT_TRUE(d.wrote(preparation_writes()));  // the preparation alone
    EXPECT_EQ(rig.words().reads, 0u);
    // The file and record exist, and the same names load from level 0 in the test above; the
    // starting level makes the difference.
    EXPECT_EQ(rig.game().course.loaded, 0);
    EXPECT_EQ(rig.words().level, 3u);
}

// --- Scratch buffer --------------------------------------------------------------

TEST(CoursePreparation, TheScratchBufferIsTheCourseFileOrSixtyFourKilobytesAndZeroed) {
    struct Row {
        std::size_t course_file;
        std::size_t scratch;
    };
    // The scratch size is the larger of the course file's size and 65536. The rows stand below, on
    // and one byte above that limit, where a wrong comparison would show.
    for (const Row row : {Row{70000, 70000}, Row{1000, 65536}, Row{65536, 65536}, Row{65537, 65537}}) {
        // These bytes are no valid category file, which does no harm: the preparation takes only
        // the size from the pack's blob.
        Rig rig(Bytes8(row.course_file, 0xAB));
        // Larger than every expected size and filled with a pattern, so the buffer must both
        // shrink and be cleared to pass.
        rig.game().scratch.assign(100000, 0xCD);
        // Course 1 reads csc_data_2, which this rig has not written. The load ends after the
        // preparation, so nothing fills the buffer again before the check.
        native_game_load_course(rig.game(), 1, 0);
        EXPECT_EQ(rig.game().scratch.size(), row.scratch) << row.course_file;
        EXPECT_TRUE(std::all_of(rig.game().scratch.begin(), rig.game().scratch.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(CoursePreparation, TheCourseStateAndMatrixAreaStartAfresh) {
    Rig rig;
    auto& course = rig.game().course;
    // Each field gets a value unlike the one the preparation gives it, so a forgotten reset fails
    // its own check.
    course.word_a = course.word_b = 7;
    course.selector = 3;
    course.single_word = 9;
    course.record_count = 4;
    course.depth = 4;
    course.loaded = 1;
    course.inline_record[5] = 1;
    rig.words().matrix_area.fill(0x11);
    // csc_data_2 is not there: the load fails after the preparation.
    {
        // Of the guest blocks: the two cache words, the record count, the
        // depth and the inline record's byte, each reset.
        const BlocksDiff d(*rig.context);
        native_game_load_course(rig.game(), 1, 0);
        EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()
                                .u32(0x635F2C, 0xFFFFFFFF)
                                .u32(0x635F30, 0xFFFFFFFF)
                                .u32(0x7D33C4, 0)
                                .u32(0x7D33C0, 0)
                                .u8(0x7D33D8 + 5, 0)));
    }
    // The selector, single_word, loaded and the matrix area are checked directly, since the
    // expected guest writes above do not include them.
    EXPECT_EQ(course.selector, 66u);
    EXPECT_EQ(course.single_word, 0u);
    EXPECT_EQ(course.loaded, 0);
    const auto& area = rig.words().matrix_area;
    for (std::size_t i = 0; i < 32; ++i) {
        float f;
        std::memcpy(&f, area.data() + 4 * i, 4);
        // The first 16 floats form a 4 by 4 identity, whose diagonal is at 0, 5, 10 and 15; the
        // other 16 are zero.
        EXPECT_EQ(f, i < 16 && i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
}

// --- Mode course -------------------------------------------------------------------

// What a load of csc_data_2's small course writes of the guest blocks: the
// first stage (record 1 of descriptor `d`, leading to records 2 and 3) as
// the application leaves it, in both stage copies (the descriptor's image
// word and entry id, the secondary word of its record index 0, the
// successors' indices 1 and 2); both
// identities; the placement, an identity whose row 3 is the descriptor's
// position (d + 1, 0, 0); the depth 1 and the three records.
velora::test_support::GuestWrites small_course_load_writes(std::uint32_t d) {
    // Starts from the record as it is in the file, since its id, descriptor index and successor
    // ids are expected to pass through unchanged. The lines below add what the loader fills in.
    Bytes8 stage = record(1, d, 2, 3);
    put(stage, 0, static_cast<std::int32_t>(0xC0DE0000 + d));
    put(stage, 20, static_cast<std::int32_t>(1000 + d));
    put(stage, 24, 500);  // the pack's secondary word of record index 0
    // The successor positions in the record list, counted from 0: record 2 is at index 1 and
    // record 3 at index 2.
    put(stage, 36, 1);
    put(stage, 40, 2);
    velora::test_support::GuestWrites writes;
    // The inline record is left out, because a course read from its record list does not use it.
    writes.bytes(0x7D30A8, stage).bytes(0x7D2DE0, stage).u32(0x7D33C0, 1).u32(0x7D33C4, 3);
    return velora::test::course_matrices(writes, static_cast<float>(d + 1));
}

TEST(ModeCourse, CourseOneLoadsCscData2AndEachCallAppliesAgain) {
    Rig rig;
    rig.write_csc_data_2();
    // The stage copies hold a pattern, so that each of their bytes shows.
    std::memset(rig.game().course.first_copy, 0xCC, sizeof rig.game().course.first_copy);
    std::memset(rig.game().course.second_copy, 0xCC, sizeof rig.game().course.second_copy);
    {
        // Scoped so that the comparison covers the first call and not the repeated load below.
        const BlocksDiff d(*rig.context);
        native_game_load_course(rig.game(), 1, 0);
        EXPECT_TRUE(d.wrote(small_course_load_writes(7)));
    }
    EXPECT_EQ(rig.words().last_path, "\\Scripts\\bin\\csc_data_2.bin");
    EXPECT_EQ(rig.words().level, 3u);
    EXPECT_EQ(rig.words().provider_flag, 1);
    EXPECT_EQ(rig.words().placement, 1);
    // The whole file is read, not just the category in use, so the count equals the size on disk.
    EXPECT_EQ(rig.words().bytes_read,
              std::filesystem::file_size(rig.install.install.path("Scripts/bin/csc_data_2.bin")));
    EXPECT_EQ(rig.words().load_state, 1u);
    EXPECT_EQ(rig.words().loaded_courses, 1u);
    // A fresh bridge at level 1 each call.
    native_runtime_load_course(*rig.context, 1, 0);
    // The first load left the level at 3, yet the second one reads and counts again; a level left
    // over from an earlier load does not hold back a mode course.
    EXPECT_EQ(rig.words().loaded_courses, 2u);
    EXPECT_EQ(rig.game().course_loads, 2u);
    EXPECT_EQ(rig.words().reads, 2u);
}

TEST(ModeCourse, WithoutTheFileNothingLoadsAndNothingFails) {
    Rig rig;
    // The call returns nothing, so the words checked below are the only sign that the load failed.
    EXPECT_NO_THROW(native_game_load_course(rig.game(), 1, 0));
    // course_loads and reads count attempts, so they rise here too, while loaded_courses stays at
    // 0 until a course is in place.
    EXPECT_EQ(rig.game().course_loads, 1u);
    EXPECT_EQ(rig.words().reads, 1u);
    EXPECT_EQ(rig.words().provider_flag, 0);
    EXPECT_EQ(rig.words().placement, 0);
    // 1 is the level a mode course starts from; a successful load would have raised it to 3.
    EXPECT_EQ(rig.words().level, 1u);
    EXPECT_EQ(rig.words().loaded_courses, 0u);
    EXPECT_EQ(rig.game().course.loaded, 0);
}

TEST(ModeCourse, AFirstStageWithoutADescriptorHasNoPlacementAndIsNotCounted) {
    Rig rig;
    rig.write_csc_data_2(kNoPlacementDescriptor);
    native_game_load_course(rig.game(), 1, 0);
    // The course itself does load. It is the missing placement, from the descriptor's id of 0,
    // that keeps it out of loaded_courses.
    EXPECT_EQ(rig.game().course.loaded, 1);
    EXPECT_EQ(rig.words().placement, 0);
    EXPECT_EQ(rig.words().loaded_courses, 0u);
}

TEST(ModeCourse, WithoutACoursePackNothingIsTouched) {
    Rig rig;
    // The course file is there, so the missing pack is the one thing that can stop the load.
    rig.write_csc_data_2();
    rig.game().course_pack = nullptr;
    rig.game().course.word_a = rig.game().course.word_b = 7;  // the preparation's reset would show
    rig.game().course.record_count = 4;
    const BlocksDiff d(*rig.context);
    native_game_load_course(rig.game(), 1, 0);
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));
    EXPECT_EQ(rig.game().course_loads, 0u);
    EXPECT_EQ(rig.words().reads, 0u);
    // A preparation would have given the buffer at least 65536 bytes.
    EXPECT_TRUE(rig.game().scratch.empty());
}

// --- Request course ------------------------------------------------------------------

TEST(RequestCourse, TheRequestIndexNamesTheCourseAndTheTrafficLevelRisesToThree) {
    Rig rig;
    rig.write_csc_data_2();
    rig.context->start.goal.request_index = 6;  // csc_data_2
    // Taken before the load; the same reference shows the raised level afterwards.
    std::uint32_t& level = traffic_level(*rig.context);
    EXPECT_EQ(native_game_load_request_course(*rig.context), 1u);
    EXPECT_EQ(rig.words().last_path, "\\Scripts\\bin\\csc_data_2.bin");
    EXPECT_EQ(level, 3u);
    EXPECT_EQ(rig.game().course.record_count, 3u);
    EXPECT_EQ(rig.words().loaded_courses, 1u);
    // The number set by mode courses stays 0, as a request course is chosen by its index.
    EXPECT_EQ(rig.game().course_number, 0u);
    // At level 3 the application answers 1 and reads nothing.
    EXPECT_EQ(native_game_load_request_course(*rig.context), 1u);
    // The counters have not moved since the first call, so the second 1 means that the course was
    // already there.
    EXPECT_EQ(rig.words().reads, 1u);
    EXPECT_EQ(rig.words().loaded_courses, 1u);
}

TEST(RequestCourse, GoalModeKeepsTheGoalRecordOnly) {
    Rig rig;
    rig.write_csc_data_2();
    NativeGoalCourseWords& goal = rig.context->start.goal;
    goal.request_index = 9;  // csc_data_2 again
    goal.goal_mode = 1;
    // This is a record id and not a position: id 3 is the last of small_course's three stages, at
    // index 2.
    goal.goal_record = 3;
    EXPECT_EQ(native_game_load_request_course(*rig.context), 1u);
    // Three records are in the file and one is kept, so the goal record becomes the first stage.
    EXPECT_EQ(rig.game().course.record_count, 1u);
    EXPECT_EQ(rig.game().course.mode, 1u);
    EXPECT_EQ(get(rig.game().course.first_copy, 4), 3);
    // record() left offset 16 at 0, so the loader itself wrote this 99 in goal mode.
    EXPECT_EQ(get(rig.game().course.first_copy, 16), 99);
}

TEST(RequestCourse, AnIndexOfSixteenOrNoPackLoadsNothing) {
    Rig rig;
    rig.write_csc_data_2();
    hold_course_words(rig.game());
    const BlocksDiff d(*rig.context);
    // The pack and csc_data_2.bin are both present, so the index alone is refused.
    rig.context->start.goal.request_index = 16;
    EXPECT_EQ(native_game_load_request_course(*rig.context), 0u);
    EXPECT_EQ(rig.game().course_loads, 0u);
    // Back to an index that loads in the test above, which leaves the missing pack as the only
    // reason for the second refusal. One diff covers both calls.
    rig.context->start.goal.request_index = 6;
    rig.game().course_pack = nullptr;
    EXPECT_EQ(native_game_load_request_course(*rig.context), 0u);
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));
    EXPECT_EQ(rig.game().course_loads, 0u);
    // The traffic runtime is not made for nothing.
    EXPECT_EQ(rig.context->traffic, nullptr);
}

TEST(RequestCourse, AMissingCourseFileAnswersZeroAndLeavesTheTrafficLevel) {
    Rig rig;
    rig.context->start.goal.request_index = 0;  // Request_Course_VLR: not written
    hold_course_words(rig.game());
    const BlocksDiff d(*rig.context);
    EXPECT_EQ(native_game_load_request_course(*rig.context), 0u);
    EXPECT_TRUE(d.wrote(preparation_writes()));  // the preparation, then nothing read
    // The level rises only with a loaded course. Were it 3 after a failure, the next request would
    // answer 1 without reading anything.
    EXPECT_EQ(traffic_level(*rig.context), 0u);
    EXPECT_EQ(rig.words().last_path, "\\Scripts\\bin\\Request_Course_VLR.bin");
    EXPECT_EQ(rig.words().loaded_courses, 0u);
}

// --- Course file reader ----------------------------------------------------------------

TEST(CoursePackRead, ReadsThePackOrAScriptsFileAndRefusesEverythingElse) {
    Rig rig;
    // 300 equal bytes give a known length to test the capacity against and a known last byte to
    // look for.
    rig.install.install.write("Scripts/bin/other.bin", Bytes8(300, 0x5A));
    rig.install.install.write("Scripts/bin/empty.bin", Bytes8{});
    const std::size_t pack_size = rig.pack->course_blob.size();
    struct Row {
        const char* name;
        const char* path;
        std::uint32_t f1, f2;
        bool destination;
        // Passed to the reader apart from the real buffer, which is 4096 bytes in every row, so a
        // capacity that is too small can be tried without a write past the end.
        std::uint64_t capacity;
        bool ok;
        std::uint64_t length;
    };
    // A capacity equal to the file's size is enough, and one byte less refuses the whole read
    // instead of cutting it short. For other.bin that is 300 against 299. Either flag may be 0 or
    // 1.
    const Row rows[] = {
        {"the pack's course file", "\\Scripts\\bin\\csc_data_cvt.bin", 1, 1, true, pack_size, true, pack_size},
        {"pack file over the capacity", "\\Scripts\\bin\\csc_data_cvt.bin", 0, 0, true, pack_size - 1, false, 0},
        {"an installation file", "\\Scripts\\bin\\other.bin", 0, 1, true, 300, true, 300},
        {"installation file over the capacity", "\\Scripts\\bin\\other.bin", 0, 0, true, 299, false, 0},
        {"an empty file", "\\Scripts\\bin\\empty.bin", 0, 0, true, 100, false, 0},
        {"a missing file", "\\Scripts\\bin\\missing.bin", 0, 0, true, 100, false, 0},
        {"first flag 2", "\\Scripts\\bin\\other.bin", 2, 0, true, 300, false, 0},
        {"second flag 2", "\\Scripts\\bin\\other.bin", 0, 2, true, 300, false, 0},
        {"no destination", "\\Scripts\\bin\\other.bin", 0, 0, false, 300, false, 0},
        {"no path", nullptr, 0, 0, true, 300, false, 0},
        {"forward slashes", "/Scripts/bin/other.bin", 0, 0, true, 300, false, 0},
        {"out of the installation", "\\Scripts\\bin\\..\\..\\other.bin", 0, 0, true, 300, false, 0},
    };
    for (const Row& row : rows) {
        Bytes8 out(4096, 0xEE);
        // Neither 0 nor a real length here, so the 0 expected after a refusal shows that the
        // reader sets the length then as well.
        std::uint64_t length = 77;
        EXPECT_EQ(native_course_pack_read(rig.game(), row.path, row.f1, row.f2, row.destination ? out.data() : nullptr,
                                          row.capacity, length),
                  row.ok)
            << row.name;
        EXPECT_EQ(length, row.length) << row.name;
        // The null check has to come first, since one row has no path and strcmp must not be given
        // a null pointer.
        const bool pack_file = row.path != nullptr && std::strcmp(row.path, "\\Scripts\\bin\\csc_data_cvt.bin") == 0;
        if (row.ok) {
            // The last byte is compared, which a read that stopped early would leave at 0xEE.
            EXPECT_EQ(out[row.length - 1], pack_file ? rig.pack->course_blob.back() : 0x5A) << row.name;
        }
    }
    // Refused calls count as reads too, so the twelve rows give 12.
    EXPECT_EQ(rig.words().reads, std::size(rows));
}

TEST(CoursePackRead, APathDifferingFromThePrefixInAnyOfItsThirteenCharactersIsRefused) {
    Rig rig;
    rig.install.install.write("Scripts/bin/other.bin", Bytes8(300, 0x5A));
    const std::string good = "\\Scripts\\bin\\other.bin";
    Bytes8 out(400);
    std::uint64_t length = 0;
    // The untouched path has to work first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(native_course_pack_read(rig.game(), good.c_str(), 0, 0, out.data(), out.size(), length));
    for (std::size_t i = 0; i < 13; ++i) {
        std::string path = good;
        // A backslash becomes a forward slash, and a letter changes case, such as S to s. The
        // prefix is therefore compared exactly, upper and lower case included.
        path[i] = path[i] == '\\' ? '/' : static_cast<char>(path[i] ^ 0x20);
        EXPECT_FALSE(native_course_pack_read(rig.game(), path.c_str(), 0, 0, out.data(), out.size(), length)) << path;
        // A path refused for its prefix is still kept as the last path.
        EXPECT_EQ(rig.words().last_path, path);
    }
}

TEST(CoursePackRead, WithoutAPackOrAStoreItRefusesAndKeepsNoPath) {
    Rig rig;
    rig.install.install.write("Scripts/bin/other.bin", Bytes8(300, 0x5A));
    Bytes8 out(4096);
    std::uint64_t length = 0;
    rig.game().retail_store = nullptr;
    EXPECT_FALSE(native_course_pack_read(rig.game(), "\\Scripts\\bin\\other.bin", 0, 0, out.data(), out.size(), length));
    // The pack's own course file does not come from the store, so it can still be read without
    // one.
    EXPECT_TRUE(native_course_pack_read(rig.game(), "\\Scripts\\bin\\csc_data_cvt.bin", 0, 0, out.data(), out.size(),
                                        length));
    rig.game().course_pack = nullptr;
    // The successful read before this left its path here, so it is cleared to show that the next
    // call stores none.
    rig.words().last_path.clear();
    EXPECT_FALSE(native_course_pack_read(rig.game(), "\\Scripts\\bin\\csc_data_cvt.bin", 0, 0, out.data(), out.size(),
                                         length));
    EXPECT_EQ(rig.words().last_path, "");
    // All three calls count, including the one without a pack, which keeps no path.
    EXPECT_EQ(rig.words().reads, 3u);
}

// --- Scene owner reset and mission reload -------------------------------------------------

TEST(SceneOwnerReset, ClearsTheModelFlagsAndSetsStageFive) {
    auto context = std::make_unique<NativeRuntimeContext>();
    // Set to a value other than 0, so that the clearing appears as a change in every byte.
    context->start.g_8367c0.fill(1);
    context->start.stage_word = 9;
    const BlocksDiff d(*context);
    native_scene_owner_reset_49ba50(*context);
    // Of the guest blocks, the model flags alone, each cleared.
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites().bytes(
        0x8367C0, std::vector<std::uint8_t>(context->start.g_8367c0.size(), 0))));
    // The expected guest writes do not list this word although it goes from 9 to 5, so it needs a
    // check of its own.
    EXPECT_EQ(context->start.stage_word, 5u);
}

TEST(MissionReload, RunsTheSharedLoaderCallOverTheContext) {
    auto context = std::make_unique<NativeRuntimeContext>();
    // The call answers false here, yet the checks below find its work done: false does not mean
    // that the call was skipped.
    EXPECT_FALSE(native_mission_reload_call(*context, 0x496170));
    EXPECT_EQ(context->frontend.context, context.get());
    EXPECT_EQ(context->races.stage, 1u);
    EXPECT_FALSE(native_mission_reload_call(*context, 0x4E85E0));
    // The loader counts calls by the address passed in, and the earlier call with 0x496170 is not
    // counted under this one.
    EXPECT_EQ(context->frontend.loader.calls[0x4E85E0], 1u);
}

}  // namespace
