// The request manager's files: the course data applied from its words, the
// stage request script loaded for the current or requested stage with the
// script step listing a category's request records, and the file drop. The
// file loader and the category lookups stand in over a synthetic script of
// request records on the guest heap.
#include "request_manager_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;

constexpr std::uint32_t kLoad = 0x46C240, kStep = 0x482820, kDrop = 0x482AF0, kApply = 0x46C2F0;
constexpr std::uint32_t kCurrentStage = 0x44C830, kLevelOf = 0x44C940, kLoader = 0x4F12A0, kRecords = 0x4F1A90,
                        kCount = 0x4F1BA0, kPushB = 0x440D50, kPopB = 0x440D70, kClearRun = 0x4FF130,
                        kSetUp = 0x5053A0, kApplyData = 0x44D720;
constexpr std::uint32_t kFormat = 0x5A4310;
constexpr std::uint32_t kArea = 0x7D2D00, kDefaultKey = 0x7D2DE4, kDefaultDescriptor = 0x7D2DF4,
                        kCurrentRecord = 0x7D3188;
constexpr std::uint32_t kWorld = 0x0C200000;  // descriptors and course records
constexpr std::uint32_t kScript = 0x0C300000;  // the loaded script's request records
constexpr std::uint32_t kScriptData = kManager + kScriptFile;

class RequestScriptsTest : public RequestManagerTest {
protected:
    std::vector<std::string> paths;  // the loader's path texts
    std::uint32_t load_answer = 1;
    std::uint32_t category_records = kScript, category_count = 3;
    std::uint32_t stage = 7;

    void SetUp() override {
        RequestManagerTest::SetUp();
        const std::string format = "\\Scripts\\bin\\%s.bin";
        f.image(kFormat, std::vector<std::uint8_t>(format.begin(), format.end() + 1));
        place_strings({"canyon_b", "last_one", "EASY", "HARD"});
        // Course ids 3 and 65 (the last entry, in the page) have names.
        place_page({{3, string_at[0]}, {65, string_at[1]}});
        f.put32(kCategoryNames, string_at[2]);
        f.put32(kCategoryNames + 4, string_at[3]);
        f.block(kArea, 0x600);
        f.block(kWorld, 0x100);
        // The heap the script lies in holds more than the script's block of
        // eight records.
        f.block(kScript, 116 * 16);
        f.put32(kWorld + 0x00, 3);    // descriptor of course id 3
        f.put32(kWorld + 0x10, 65);   // descriptor of course id 65
        f.put32(kWorld + 0x40 + 0x14, kWorld + 0x10);  // current course record -> id 65
        f.put32(kCurrentRecord, kWorld + 0x40);
        f.put32(kDefaultKey, 0x2B);
        f.put32(kDefaultDescriptor, kWorld);
        set_field(kLoadDepth, 0xFFFFFFFF);
        set_field(kRequestedToken, 0xFFFFFFFF);
        set_field(kScriptFile + 8, 1);
        loaded_script();
        set_field(kRequestList, new_list(0));

        f.stand_in(kCurrentStage, 0, [this](TranslatedFixture&, const PcRaceCall&) { return stage; });
        f.stand_in(kLevelOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] + 100; });
        f.stand_in(kLoader, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            paths.push_back(platform::guest_string(fx.memory, c.args[0]));
            if (load_answer != 0) fx.put32(c.args[1] + 8, 3), loaded_script();
            return load_answer;
        });
        f.stand_in(kPushB, 0);
        f.stand_in(kPopB, 0);
        f.stand_in(kRecords, 0, [this](TranslatedFixture&, const PcRaceCall&) { return category_records; });
        f.stand_in(kCount, 0, [this](TranslatedFixture&, const PcRaceCall&) { return category_count; });
    }
    std::uint32_t list() const { return field(kRequestList); }
    // The script's block and byte count as the file loader leaves them.
    void loaded_script() {
        set_field(kScriptFile + 4, kScript);
        set_field(kScriptFile + 12, 116 * 8);
    }
};

TEST_F(RequestScriptsTest, ALoadedScriptIsKeptAndNothingIsTouched) {
    set_field(kScriptFile + 8, 3);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(kLoad, 0, {}, 0x5555);
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
}

// Which stage's script a load takes: the current stage's (its course record
// or, without a stage, the default record at 0x7D2DE0) or the requested one.
TEST_F(RequestScriptsTest, TheStageAndCourseComeFromTheCurrentRecordTheDefaultOrTheRequest) {
    struct Case {
        const char* what;
        std::uint32_t current_stage, requested, course_before;
        std::uint32_t token, course, level;
        const char* path;
    } cases[] = {
        {"current stage", 7, 0xFFFFFFFF, 0, 7, 65, 0x5A5A, "\\Scripts\\bin\\last_one.bin"},
        {"no current stage (token 15)", 15, 0xFFFFFFFF, 0, 0x2B, 3, 0x5A5A, "\\Scripts\\bin\\canyon_b.bin"},
        {"requested token keeps the course", 7, 9, 3, 9, 3, 9 + 100 - 1, "\\Scripts\\bin\\canyon_b.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear(), paths.clear();
        stage = c.current_stage;
        set_field(kScriptFile + 8, 1);
        set_field(kRequestedToken, c.requested);
        set_field(kCourseId, c.course_before);
        set_field(kStageLevel, 0x5A5A);
        set_field(kLoadDepth, 0xFFFFFFFF);
        const auto r = f.run(kLoad, 0, {});
        EXPECT_EQ(r.eax, 1u);
        EXPECT_EQ(field(kStageToken), c.token);
        EXPECT_EQ(field(kCourseId), c.course);
        EXPECT_EQ(field(kStageLevel), c.level);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0], c.path);
        const auto load = f.calls_to(kLoader).at(0);
        EXPECT_EQ(load.args[1], kScriptData);
        EXPECT_EQ(load.args[2], 1u);
        EXPECT_EQ(load.args[3], 1u);
        EXPECT_GE(load.args[0], kStackBase) << "the path buffer lies in the routine's frame";
        EXPECT_EQ(f.calls_to(kSprintf).at(0).args[1], kFormat);
        EXPECT_EQ(field(kRequestedToken), 0xFFFFFFFFu);
        EXPECT_EQ(field(kLoadDepth), 0u);
        EXPECT_EQ(field(kScriptHistory), c.course);
        EXPECT_EQ(f.calls_to(kCurrentStage).size(), c.requested == 0xFFFFFFFF ? 1u : 0u);
        EXPECT_EQ(f.calls_to(kLevelOf).size(), c.requested == 0xFFFFFFFF ? 0u : 1u);
    }
}

TEST_F(RequestScriptsTest, AFailedLoadChangesNothingMoreAndAnswers0) {
    load_answer = 0;
    set_field(kCourseId, 3);
    set_field(kRequestedToken, 9);
    set_field(kLoadDepth, 2);
    set_field(kStageLevel, 0x5A5A);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(kLoad, 0, {});
    EXPECT_EQ(r.eax, 0u);
    // The requested stage's token and level, taken before the loader; the
    // requested token, the depth, the history and the list as they were.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(rm::field(kStageToken), 9)
                               .u32(rm::field(kStageLevel), 9 + 100 - 1)));
    EXPECT_TRUE(f.calls_to(kPushB).empty());
    EXPECT_TRUE(f.calls_to(kRecords).empty());
    // The next call tries again.
    load_answer = 1;
    EXPECT_EQ(f.run(kLoad, 0, {}).eax, 1u);
    EXPECT_EQ(paths.size(), 2u);
    EXPECT_EQ(field(kLoadDepth), 3u);
    EXPECT_EQ(field(kScriptHistory + 4 * 3), 3u);
}

// The script step of a load: the category (the enabled index, or the one
// already active), each record cleared, set up and listed in file order,
// and the course's request record counting them.
TEST_F(RequestScriptsTest, TheLoadListsTheCategorysRecordsInFileOrder) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "category enabled" : "category kept");
        f.calls.clear();
        set_field(kScriptFile + 8, 1);
        set_field(kLoadDepth, 0xFFFFFFFF);
        set_field(kRequestedToken, 9);
        set_field(kCourseId, 3);
        set_field(kCategoryEnabled, enabled ? 1 : 0);
        set_field(kCategoryIndex, 1);
        set_field(kActiveCategory, 0);
        set_field(kRequestList, new_list(0));
        for (std::uint32_t i = 0; i < 3; ++i) f.write(kScript + 116 * i + 0x20, std::vector<std::uint8_t>(56, 0xEE));
        f.put32(course_request(3) + 4, 0x77);
        f.put32(course_request(3) + 8, 0x77);
        EXPECT_EQ(f.run(kLoad, 0, {}).eax, 1u);

        EXPECT_EQ(field(kActiveCategory), enabled ? 1u : 0u);
        const std::uint32_t name = string_at[enabled ? 3 : 2];
        expect_log({{kLevelOf, kAnyEcx, {9}},
                    {kSprintf, kAnyEcx, {}},
                    {kLoader, kAnyEcx, {}},
                    {kPushB, kAnyEcx, {1}},
                    {kRecords, kAnyEcx, {name, kScriptData}},
                    {kCount, kAnyEcx, {name, kScriptData}},
                    {kNew, kAnyEcx, {12}},
                    {kNew, kAnyEcx, {12}},
                    {kNew, kAnyEcx, {12}},
                    {kPopB, kAnyEcx, {}}});
        EXPECT_EQ(items(list()), (std::vector<std::uint32_t>{kScript, kScript + 116, kScript + 232}));
        EXPECT_EQ(field(kRequestCount), 3u);
        EXPECT_EQ(f.u32(course_request(3) + 0), 9u);
        EXPECT_EQ(f.u32(course_request(3) + 4), 3u);
        EXPECT_EQ(f.u32(course_request(3) + 8), 0xFFFFFFFFu);
        // Each record's result block cleared by the set's 0x4FF130; 0x5053A0
        // leaves a record without a kind record as it is.
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(f.read(kScript + 116 * i + 0x20, 56) == std::vector<std::uint8_t>(56, 0)) << i;
        EXPECT_TRUE(f.calls_to(kClearRun).empty() && f.calls_to(kSetUp).empty()) << "bound within the set";
    }
}

TEST_F(RequestScriptsTest, ScriptStepWithoutCategoryOrList) {
    set_field(kLoadDepth, 0);
    set_field(kScriptHistory, 5);
    f.put32(course_request(5) + 4, 0x77);
    f.put32(course_request(5) + 8, 0x77);
    set_field(kRequestCount, 0x99);
    f.put32(course_request(5), 0x5A);  // its stage token, kept
    category_records = 0;
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(kStep, kManager, {}, 0x5555);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    // The course's request record counts none and has no current record;
    // the manager's count and its list kept.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(course_request(5) + 4, 0).u32(course_request(5) + 8, 0xFFFFFFFF)));
    EXPECT_TRUE(f.calls_to(kCount).empty());

    set_field(kRequestList, 0);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(kStep, kManager, {}, 0x5555);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// The script, the course descriptors and the loads are outside input: a
// 16th load without a restart (the history holds 15, the stage token
// follows it), a course id outside the 66 courses, and a category that
// lists more records than its block holds are refused before the word past
// the table is written. The 16th load is refused before the loader runs,
// so no script is left loaded with nothing listed.
TEST_F(RequestScriptsTest, AFullHistoryACourseOutsideTheTablesOrAnOverlongCategoryIsRefused) {
    using test_support::thrown;
    set_field(kLoadDepth, 14);
    set_field(kStageToken, 0x33);
    set_field(kRequestedToken, 9);
    set_field(kCourseId, 3);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_NE(thrown<std::runtime_error>([&] { f.run(kLoad, 0, {}); }).find("the stage script history holds 15 loads"),
              std::string::npos);
    // The requested stage's token and level are taken before the refusal;
    // the course id is not written over the stage token, the depth and the
    // script's state stay.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(rm::field(kStageToken), 9)
                               .u32(rm::field(kStageLevel), 9 + 100 - 1)));
    EXPECT_TRUE(paths.empty()) << "the loader does not run";
    EXPECT_TRUE(f.calls_to(kRecords).empty());

    // A course id past the names: refused before the name table is read.
    set_field(kScriptFile + 8, 1);
    set_field(kLoadDepth, 0xFFFFFFFF);
    set_field(kCourseId, 66);
    paths.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_NE(thrown<std::runtime_error>([&] { f.run(kLoad, 0, {}); }).find("course id outside the 64EF38 script names"),
              std::string::npos);
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the stage as the last load left it";

    // The step: a history entry past the course request records, a depth
    // past the history, refused before the category is looked up.
    set_field(kLoadDepth, 0);
    set_field(kScriptHistory, 66);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_NE(thrown<std::runtime_error>([&] { f.run(kStep, kManager, {}); })
                  .find("course id outside the 66 course request records"),
              std::string::npos);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    set_field(kLoadDepth, 15);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_NE(thrown<std::runtime_error>([&] { f.run(kStep, kManager, {}); })
                  .find("the load depth lies outside the stage script history"),
              std::string::npos);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls_to(kRecords).empty());

    // Nine records where the script's block holds eight (the heap mapped
    // after it), or one past the block: none is listed or cleared, nothing
    // past the block is touched, and the course's request record keeps the
    // count and current record of the script listed before.
    set_field(kLoadDepth, 0);
    set_field(kScriptHistory, 3);
    const auto listed_before = [&] {
        f.put32(course_request(3) + 4, 0x77);
        f.put32(course_request(3) + 8, 0x66);
    };
    for (const auto& [first, n] : {std::pair{kScript, 9u}, {kScript + 116 * 8, 1u}}) {
        SCOPED_TRACE(n);
        category_records = first;
        category_count = n;
        f.write(first + 0x20, std::vector<std::uint8_t>(56, 0xEE));
        listed_before();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_NE(thrown<std::runtime_error>([&] { f.run(kStep, kManager, {}); })
                      .find("the script's category lists more request records than its block holds"),
                  std::string::npos);
        // Nothing listed or cleared, nothing past the block, the course's
        // request record as the script listed before left it.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
    category_records = kScript;
    // A record whose kind record's head (0x70 bytes) is not in the block,
    // as an unrelocated pointer would leave it, or whose penalty rates word
    // (+0x0C, which the set-up writes) lies on a later record's kind record
    // pointer: refused before any record is listed or cleared, the course's
    // request record as the listed row before it left it. Inside the block
    // and clear of the pointers, it is listed.
    category_count = 3;
    const char* outside = "a request record's kind record lies outside the script's block";
    const char* on_pointer = "a kind record's penalty rates word lies on a request record's kind record pointer";
    const struct {
        std::uint32_t record, kind;
        const char* refusal;  // nullptr: listed
    } kinds[] = {{2, kScript + 116 * 8 - 0x70, nullptr},
                 {2, kScript + 116 * 8 - 0x6F, outside},
                 {2, kManager + 0x4017, outside},
                 {2, kScript + 116 * 8 - 0x10, outside},
                 {0, kScript + 116 + 0x58 - 0x10, nullptr},
                 {0, kScript + 116 + 0x58 - 0x0C, on_pointer},
                 {0, kScript + 116 * 2 + 0x58 - 0x0E, on_pointer}};
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.kind);
        set_field(kRequestList, new_list(0));
        f.write(kScript + 0x20, std::vector<std::uint8_t>(56, 0xEE));
        for (std::uint32_t i = 0; i < 3; ++i) f.put32(kScript + 116 * i + 0x58, 0);
        f.put32(kScript + 116 * c.record + 0x58, c.kind);
        listed_before();
        if (c.refusal == nullptr) {
            EXPECT_EQ(f.run(kStep, kManager, {}).eax, 3u);
            EXPECT_EQ(items(list()).size(), 3u);
            EXPECT_EQ(f.u32(course_request(3) + 4), 3u);
            EXPECT_EQ(f.u32(course_request(3) + 8), 0xFFFFFFFFu);
            continue;
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_NE(thrown<std::runtime_error>([&] { f.run(kStep, kManager, {}); }).find(c.refusal), std::string::npos);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
    for (std::uint32_t i = 0; i < 3; ++i) f.put32(kScript + 116 * i + 0x58, 0);
    // Eight fit, and a negative count lists none, as the signed loop does.
    for (const std::uint32_t n : {8u, 0xFFFFFFFFu}) {
        set_field(kRequestList, new_list(0));
        category_count = n;
        EXPECT_EQ(f.run(kStep, kManager, {}).eax, n);
        EXPECT_EQ(items(list()).size(), n == 8 ? 8u : 0u);
    }
}

// The script's name is the image's, formatted into the frame's 80 bytes
// with \Scripts\bin\ and .bin: one of more than 62 characters would run past
// them, and is refused before the format writes and the loader runs.
TEST_F(RequestScriptsTest, AScriptNameLongerThanThePathHoldsIsRefused) {
    using test_support::thrown;
    constexpr std::uint32_t kNames = 0x0C400000;
    f.block(kNames, 0x100);
    const struct Case {
        std::size_t characters;
        bool loads;
    } cases[] = {{62, true}, {63, false}, {200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        const std::string name(c.characters, 'n');
        f.write(kNames, std::vector<std::uint8_t>(name.begin(), name.end() + 1));
        f.put32(kScriptNames + 4 * 65, kNames);  // the current course record's id
        f.calls.clear(), paths.clear();
        set_field(kScriptFile + 8, 1);
        set_field(kRequestedToken, 0xFFFFFFFF);
        set_field(kLoadDepth, 0xFFFFFFFF);
        if (c.loads) {
            EXPECT_EQ(f.run(kLoad, 0, {}).eax, 1u);
            ASSERT_EQ(paths.size(), 1u);
            EXPECT_EQ(paths[0], "\\Scripts\\bin\\" + name + ".bin");
            EXPECT_EQ(paths[0].size() + 1, 80u);
            continue;
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_NE(thrown<std::runtime_error>([&] { f.run(kLoad, 0, {}); }).find("stage script name too long"),
                  std::string::npos);
        EXPECT_TRUE(f.calls_to(kSprintf).empty());
        EXPECT_TRUE(paths.empty());
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the stage as the load before left it";
    }
}

TEST_F(RequestScriptsTest, PopAfterLoadKeepsTheDepthButRecordsTheScript) {
    set_field(kPopAfterLoad, 1);
    set_field(kLoadDepth, 1);
    set_field(kScriptHistory + 4, 0x11);
    stage = 15;
    EXPECT_EQ(f.run(kLoad, 0, {}).eax, 1u);
    EXPECT_EQ(field(kLoadDepth), 1u);
    EXPECT_EQ(field(kScriptHistory + 4), 0x11u);
    EXPECT_EQ(field(kScriptHistory + 8), 3u);
    // The step counted in the record of the new entry's course.
    EXPECT_EQ(f.u32(course_request(3) + 4), 3u);
}

TEST_F(RequestScriptsTest, DropEmptiesOneFileAndWhatWasBuiltFromIt) {
    const std::uint32_t block = heap.alloc(64);
    for (const std::uint32_t file : {kCourseFile, kScriptFile}) {
        set_field(file, 0x1000), set_field(file + 4, block), set_field(file + 8, 3);
    }
    const std::uint32_t requests = list();
    f.run(0x4820B0, requests, {kScript});
    set_field(kRequestCount, 1);
    for (std::uint32_t i = 0; i < 14; ++i) set_field(kResourceWanted + 4 * i, 1);
    set_field(kResourceState, 2);
    f.calls.clear();

    auto r = f.run(kDrop, kManager, {1});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(field(kScriptFile + 8), 1u);
    EXPECT_EQ(field(kScriptFile + 4), block) << "the block stays for the loader";
    EXPECT_EQ(field(kCourseFile + 8), 3u);
    EXPECT_TRUE(items(requests).empty());
    EXPECT_EQ(field(kRequestCount), 0u);
    EXPECT_EQ(field(kResourceState), 2u);
    EXPECT_EQ(live(), (std::set<std::uint32_t>{block, requests}));

    r = f.run(kDrop, kManager, {0});
    EXPECT_EQ(field(kCourseFile + 8), 1u);
    EXPECT_EQ(field(kCourseFile), 0x1000u);
    for (std::uint32_t i = 0; i < 14; ++i) EXPECT_EQ(field(kResourceWanted + 4 * i), 0u) << i;
    EXPECT_EQ(field(kResourceState), 0u);
}

// The course data words go to the course data routine as its fifteen words;
// the three the routine leaves unset are its frame's, read from the stack.
TEST_F(RequestScriptsTest, ApplyPassesTheCourseDataWords) {
    f.put32(kCourseDataNames + 8, 0x5A6000);
    set_field(kCourseIndex, 2);
    set_field(kCourseOption, 0x0F);
    set_field(kCategoryIndex, 6);
    set_field(kCourseExtra, 0xE7);
    std::vector<std::vector<std::uint32_t>> words;
    f.stand_in(kApplyData, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        // Words 13 to 15 lie above the twelve the call carries: find them on
        // the guest stack after the first twelve.
        std::vector<std::uint32_t> all(c.args, c.args + 12);
        for (std::uint32_t a = kStackBase + 0xF000; a + 60 <= kStackBase + 0x10000; a += 4) {
            bool here = true;
            for (std::uint32_t i = 0; i < 12 && here; ++i) here = fx.u32(a + 4 * i) == c.args[i];
            if (!here) continue;
            for (std::uint32_t i = 12; i < 15; ++i) all.push_back(fx.u32(a + 4 * i));
            break;
        }
        words.push_back(all);
        return 0x3Cu + static_cast<std::uint32_t>(words.size());
    });
    for (const std::uint32_t enabled : {1u, 0u}) {
        set_field(kCategoryEnabled, enabled);
        const auto r = f.run(kApply, 0x0BAD, {}, 0x5555);
        EXPECT_EQ(r.eax, 0x3Cu + words.size());
        EXPECT_EQ(r.removed, 0u);
        ASSERT_EQ(words.back().size(), 15u);
        const auto& w = words.back();
        EXPECT_EQ(std::vector<std::uint32_t>(w.begin(), w.begin() + 10),
                  (std::vector<std::uint32_t>{0x5A6000, 0x5A6000, kManager + kCourseFile, enabled ? 0x0Fu : 0u,
                                              enabled, 1, 0, 0, 0, 0}));
        EXPECT_EQ(w[13], 6u);
        EXPECT_EQ(w[14], 0xE7u);
    }
}

// The load entered as the request manager's own method (0x4829D0, the
// record in ECX) does what its event callback 0x46C240 does, over a category
// without request records, so the script step lists nothing.
TEST_F(RequestScriptsTest, TheMethodLoadsAsItsEventCallbackDoes) {
    constexpr std::uint32_t kLoadMethod = 0x4829D0, kNone = 0xFFFFFFFF;
    category_records = 0;
    category_count = 0;
    struct Case {
        const char* what;
        std::uint32_t file_state, current_stage, requested, answer;
        std::uint32_t eax, token, course, level, depth, requested_after;
        const char* path;  // nullptr: no load is asked for
    } cases[] = {
        {"already loaded", 3, 7, kNone, 1, 1, 0x5A5A, 0x5A5A, 0x5A5A, 4, kNone, nullptr},
        {"current stage", 1, 7, kNone, 1, 1, 7, 65, 0x5A5A, 5, kNone, "\\Scripts\\bin\\last_one.bin"},
        {"no current stage: the default record", 1, 15, kNone, 1, 1, 0x2B, 3, 0x5A5A, 5, kNone,
         "\\Scripts\\bin\\canyon_b.bin"},
        {"requested stage keeps the course", 1, 7, 9, 1, 1, 9, 3, 9 + 100 - 1, 5, kNone,
         "\\Scripts\\bin\\canyon_b.bin"},
        {"the loader refuses", 1, 7, 9, 0, 0, 9, 3, 9 + 100 - 1, 4, 9, "\\Scripts\\bin\\canyon_b.bin"},
    };
    for (const std::uint32_t routine : {kLoadMethod, kLoad}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(routine == kLoadMethod ? "method: " : "event callback: ") + c.what);
            f.calls.clear(), paths.clear();
            stage = c.current_stage;
            load_answer = c.answer;
            set_field(kScriptFile + 8, c.file_state);
            set_field(kRequestedToken, c.requested);
            set_field(kStageToken, 0x5A5A);
            set_field(kCourseId, c.requested == kNone ? 0x5A5A : 3);
            set_field(kStageLevel, 0x5A5A);
            set_field(kLoadDepth, 4);
            const auto r = f.run(routine, routine == kLoadMethod ? kManager : 0, {});
            EXPECT_EQ(r.eax, c.eax);
            EXPECT_EQ(r.removed, 0u);
            EXPECT_EQ(field(kStageToken), c.token);
            EXPECT_EQ(field(kCourseId), c.course);
            EXPECT_EQ(field(kStageLevel), c.level);
            EXPECT_EQ(field(kLoadDepth), c.depth);
            EXPECT_EQ(field(kRequestedToken), c.requested_after);
            if (c.path == nullptr) {
                EXPECT_TRUE(f.calls.empty());
                continue;
            }
            ASSERT_EQ(paths.size(), 1u);
            EXPECT_EQ(paths[0], c.path);
            EXPECT_EQ(f.calls_to(kLoader).at(0).args[1], kManager + kScriptFile);
            EXPECT_EQ(f.calls_to(kPushB).size(), c.answer != 0 ? 1u : 0u);
            if (c.answer != 0) {
                EXPECT_EQ(field(kScriptHistory + 4 * c.depth), c.course);
            }
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
