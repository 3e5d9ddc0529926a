// The stage request script load entered as the request manager's method
// (F_4829d0, the record in ECX): the same load its event callback F_46c240
// runs, for a script already loaded, the current stage's, the default one
// without a stage, a requested stage's, and a load the file loader refuses.
#include "request_manager_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;

constexpr std::uint32_t kLoadMethod = 0x4829D0, kLoadCallback = 0x46C240;
constexpr std::uint32_t kCurrentStage = 0x44C830, kLevelOf = 0x44C940, kLoader = 0x4F12A0, kRecords = 0x4F1A90,
                        kCount = 0x4F1BA0, kPushB = 0x440D50, kPopB = 0x440D70;
constexpr std::uint32_t kFormat = 0x5A4310;
constexpr std::uint32_t kArea = 0x7D2D00, kDefaultKey = 0x7D2DE4, kDefaultDescriptor = 0x7D2DF4,
                        kCurrentRecord = 0x7D3188;
constexpr std::uint32_t kWorld = 0x0C200000;  // descriptors and course records
// As a requested token this means that no stage is asked for; a load that succeeds puts it back.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

class StageScriptLoadTest : public RequestManagerTest {
protected:
    std::vector<std::string> paths;  // the loader's path texts
    std::uint32_t load_answer = 1;
    std::uint32_t stage = 7;

    void SetUp() override {
        RequestManagerTest::SetUp();
        const std::string format = "\\Scripts\\bin\\%s.bin";
        f.image(kFormat, std::vector<std::uint8_t>(format.begin(), format.end() + 1));
        place_strings({"canyon_b", "last_one", "EASY"});
        // Maps course ids to script names: 3 to canyon_b and 65 to last_one. The path in each case
        // therefore shows which course id the load used.
        place_page({{3, string_at[0]}, {65, string_at[1]}});
        f.put32(kCategoryNames, string_at[2]);
        f.block(kArea, 0x600);
        f.block(kWorld, 0x100);
        f.put32(kWorld + 0x00, 3);                       // descriptor of course id 3
        f.put32(kWorld + 0x10, 65);                      // descriptor of course id 65
        // The current stage's course is found through its record: the word at +0x14 points to the
        // descriptor, whose first word is the id, here 65.
        f.put32(kWorld + 0x40 + 0x14, kWorld + 0x10);    // current course record -> id 65
        f.put32(kCurrentRecord, kWorld + 0x40);
        // Used when there is no current stage: the token becomes 0x2B and the descriptor at kWorld
        // gives course id 3.
        f.put32(kDefaultKey, 0x2B);
        f.put32(kDefaultDescriptor, kWorld);
        set_field(kRequestList, new_list(0));

        f.stand_in(kCurrentStage, 0, [this](TranslatedFixture&, const PcRaceCall&) { return stage; });
        // Answers the token plus 100. The load stores one less than this, so stage 9 gives level
        // 108.
        f.stand_in(kLevelOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] + 100; });
        // On success the file's state at +8 becomes 3, the same state that makes a later load
        // return early. A refusal leaves the file untouched.
        f.stand_in(kLoader, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            paths.push_back(platform::guest_string(fx.memory, c.args[0]));
            if (load_answer != 0) fx.put32(c.args[1] + 8, 3);
            return load_answer;
        });
        f.stand_in(kPushB, 0);
        f.stand_in(kPopB, 0);
        // A category without request records: the script step lists nothing.
        f.stand_in(kRecords, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.stand_in(kCount, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    }
};

TEST_F(StageScriptLoadTest, TheMethodLoadsAsItsEventCallbackDoes) {
    struct Case {
        const char* what;
        std::uint32_t file_state, current_stage, requested, answer;
        // A refused load has already written the token and level, but the depth stays 4 and the
        // request stays 9. A successful one raises the depth to 5 and clears the request.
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
    for (const std::uint32_t routine : {kLoadMethod, kLoadCallback}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(routine == kLoadMethod ? "method: " : "event callback: ") + c.what);
            // Cleared for each case, since the checks below count the calls and paths of one run
            // only.
            f.calls.clear(), paths.clear();
            stage = c.current_stage;
            load_answer = c.answer;
            set_field(kScriptFile + 8, c.file_state);
            set_field(kRequestedToken, c.requested);
            set_field(kStageToken, 0x5A5A);
            // A requested stage takes its course from this field, so it needs an id the page can
            // name; otherwise the marker shows whether the load wrote it.
            set_field(kCourseId, c.requested == kNone ? 0x5A5A : 3);
            set_field(kStageLevel, 0x5A5A);
            set_field(kLoadDepth, 4);
            // The method is given the manager in ECX; the callback gets 0 there and has to find
            // the manager by itself.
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
                // The history is indexed by the depth after the increase: the current stage's load
                // writes course 65 into word 5.
                EXPECT_EQ(field(kScriptHistory + 4 * c.depth), c.course);
            }
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
