// The LAN setup lists and labels over the network set and over the bulk set:
// the course test under every group selector, the course list, the car list
// in both forms and the labels' refresh, each case giving the same bytes,
// answers and outside calls in both sets.
#include <string>
#include <tuple>
#include <vector>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kSettings = 0x65A7A4, kSelector = 0x65A7AB, kFixed = 0x65A7AC, kAvailable = 0x65A7B4;
constexpr std::uint32_t kGroups = 0x5E3104, kCourseList = 0x84B800, kCourseCount = 0x84B878;
constexpr std::uint32_t kCarList = 0x84B880, kCarCount = 0x84B8F8, kCarNumbers = 0x632E8C;
constexpr std::uint32_t kArcadeCar = 0x4BFA70, kVariantAllowed = 0x4C8FC0;
constexpr std::uint32_t kScreen = kScreensRecords + 0x1000, kScreenVtable = kScreensRecords + 0x100;
constexpr std::uint32_t kSession = 0x7D68AC, kSessionRecord = kScreensRecords + 0x3000;
constexpr std::uint32_t kPollSlot = kSlotBare;

// The parameter picks the set that the base fixture runs, so the test bodies never name it and one
// table of expectations serves both.
class LanSetupListsSetsTest : public NetScreensTest, public ::testing::WithParamInterface<NetSet> {
protected:
    LanSetupListsSetsTest() : NetScreensTest(GetParam()) {}
    // The records grow over a whole test, so a test that runs a second part clears them in
    // between.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> asked;  // routine, first, second
    std::vector<std::pair<std::uint32_t, std::uint32_t>> labels;                 // label, text
    std::vector<std::string> printed;

    void SetUp() override {
        // The base comes first, as everything below works on its fixture. The blocks must cover
        // each word that the tests place: 0x65A7A0 to 0x65A7DF holds the selector, the fixed byte
        // and the available bits, and 0x84B800 to 0x84B8FF holds both lists with their counts.
        NetScreensTest::SetUp();
        f.block(0x65A7A0, 0x40);
        f.block(0x84B800, 0x100);
        f.block(0x7C23E0, 0x20);
        f.block(0x7D6800, 0x100);
        // Course c is in group 10 + c / 2: courses 14 and 15 in group 17,
        // 16 and 17 in 18, 12 and 13 in 16.
        std::vector<std::uint32_t> groups(30);
        for (std::uint32_t c = 0; c < 30; ++c) groups[c] = 10 + c / 2;
        f.image32(kGroups, groups);
        std::vector<std::uint8_t> numbers(64);
        // Offsetting by 100 tells a number read from the table from a bare index: course 6 gives
        // 106, which the car list test looks for.
        for (std::uint32_t i = 0; i < 64; ++i) numbers[i] = static_cast<std::uint8_t>(100 + i);
        f.image(kCarNumbers, numbers);
        // Even cars pass the arcade test, the profile's test every car of
        // number 100 + course.
        f.stand_in(kArcadeCar, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            // The call is recorded before it is answered, so refused cars are in the record too.
            asked.emplace_back(kArcadeCar, c.args[0], c.args[1]);
            return static_cast<std::uint32_t>(c.args[1] % 2 == 0);
        });
        f.stand_in(kVariantAllowed, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            asked.emplace_back(kVariantAllowed, c.args[0], c.args[1]);
            // Only a second argument of 3 is refused. This argument counts from 0 while the list
            // holds cars from 1, so the refusal takes car 4 out of the list.
            return static_cast<std::uint32_t>(c.args[1] != 3);
        });
        f.stand_in(0x465EB0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x0D000000 + c.args[0]; });
        f.stand_in(0x4EDCF0, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            labels.emplace_back(c.ecx, c.args[0]);
            return 0u;
        });
        // Stands in for a formatted print: the format is the second argument and its values
        // follow. Nothing goes to the destination, which keeps the refresh's expected writes down
        // to its flag. The fourth argument is read only for "%d/%d", since "%d" passes a single
        // value; 3 and 6 are recorded as "%d/%d:3,6".
        f.stand_in(0x5802DD, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            std::string fmt;
            for (std::uint32_t a = c.args[1]; x.u8(a) != 0; ++a) fmt.push_back(static_cast<char>(x.u8(a)));
            printed.push_back(fmt + ":" + std::to_string(c.args[2]) + (fmt == "%d/%d" ? "," + std::to_string(c.args[3]) : ""));
            return 0u;
        });
        f.image(0x5C9828, {'%', 'd', '/', '%', 'd', 0});
        f.image(0x5C2130, {'%', 'd', 0});
    }
    void settings(std::uint8_t selector, std::uint8_t fixed, std::uint32_t available) {
        f.put8(kSelector, selector);
        f.put8(kFixed, fixed);
        f.put32(kAvailable, available);
    }
    // A list's words and count over a pattern, so that each write shows.
    void patterned(std::uint32_t at, std::uint32_t count_at) {
        // This relies on the count lying behind the list's room: 0x84B878 - 0x84B800 is 120 bytes,
        // or 30 words, and the car list has the same layout. The bound takes in the count word
        // itself, so a count of 0 shows as a write as well.
        for (std::uint32_t a = at; a < count_at + 4; a += 4) f.put32(a, 0xA5A5A5A5);
    }
    // A list's words and its count, as a build writes them.
    static test_support::GuestWrites built(std::uint32_t at, std::uint32_t count_at,
                                           const std::vector<std::uint32_t>& v) {
        test_support::GuestWrites w;
        // An empty list expects no entry words, only the count of 0.
        for (std::uint32_t i = 0; i < v.size(); ++i) w.u32(at + 4 * i, v[i]);
        return w.u32(count_at, static_cast<std::uint32_t>(v.size()));
    }
    // The length comes from the guest's count word, so this is meaningful only after a build has
    // replaced the pattern there.
    std::vector<std::uint32_t> list(std::uint32_t at, std::uint32_t count_at) const {
        std::vector<std::uint32_t> v;
        for (std::uint32_t i = 0; i < f.u32(count_at); ++i) v.push_back(f.u32(at + 4 * i));
        return v;
    }
};

INSTANTIATE_TEST_SUITE_P(Sets, LanSetupListsSetsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(LanSetupListsSetsTest, TheCourseTestUnderEachSelector) {
    struct Row {
        const char* name;
        std::uint8_t selector;
        std::uint32_t course, available, allowed;
    };
    // The group follows from the course: course 8 is in 10 + 8 / 2 = 14, course 10 in 15. Rows
    // with all bits available show refusals that no missing bit can explain. Courses 14 and 15
    // share group 17, yet selector 4 takes only 15, so there the course decides and not its group.
    // Courses 30 and -1 lie just outside the valid range of 0 to 29.
    for (const Row& r : std::vector<Row>{
             {"selector 0, course 1 needs no bit", 0, 1, 0, 1},
             {"selector 0, course 4 needs no bit", 0, 4, 0, 1},
             {"selector 0, course 0 by bit 4", 0, 0, 1u << 4, 1},
             {"selector 0, course 0 without its bit", 0, 0, ~(1u << 4), 0},
             {"course 30 is past the list", 0, 30, ~0u, 0},
             {"course -1 is past the list", 0, 0xFFFFFFFF, ~0u, 0},
             {"selector 1, group 14 (course 8)", 1, 8, ~0u, 1},
             {"selector 1, group 15 (course 10)", 1, 10, ~0u, 0},
             {"selector 2, group 15", 2, 10, ~0u, 1},
             {"selector 2, group 16", 2, 12, ~0u, 1},
             {"selector 2, group 17", 2, 14, ~0u, 0},
             {"class 17 alone: selector 3, group 17", 3, 14, ~0u, 1},
             {"selector 3, group 18", 3, 16, ~0u, 1},
             {"selector 3, group 16", 3, 13, ~0u, 0},
             {"selector 4, model 15 by bit 5", 4, 15, 1u << 5, 1},
             {"selector 4, model 15 without its bit", 4, 15, ~(1u << 5), 0},
             {"selector 4, course 14", 4, 14, ~0u, 0},
             {"selector 5 passes every group", 5, 8, ~0u, 1},
             {"selector -1 passes every group", 0xFF, 8, ~0u, 1},
         }) {
        settings(r.selector, 0, r.available);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto result = f.run(0x4EE390, 0, {r.course});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << r.name << ": a test writes nothing";
        // The answer is the low byte alone; the rest of EAX is not part of it.
        EXPECT_EQ(result.eax & 0xFF, r.allowed) << r.name;
        // The routine leaves its argument on the stack for the caller to remove.
        EXPECT_EQ(result.removed, 0u) << r.name;
    }
}

TEST_P(LanSetupListsSetsTest, TheCourseListFollowsTheTest) {
    // Each build writes its courses and the count, nothing past them.
    const struct {
        const char* what;
        std::uint8_t selector, fixed;
        std::uint32_t available;
        std::vector<std::uint32_t> courses;
    } cases[] = {
        {"groups 17 and 18: courses 14 to 17", 3, 0, ~0u, {14, 15, 16, 17}},
        {"the fixed form ignores the selector", 4, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"group 14's courses without their bits", 1, 0, 0, {}},
    };
    for (const auto& c : cases) {
        settings(c.selector, c.fixed, c.available);
        // Patterning again for each case keeps entries of the previous build from passing for this
        // one's.
        patterned(kCourseList, kCourseCount);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4EE720, 0, {});
        EXPECT_TRUE(diff.wrote(built(kCourseList, kCourseCount, c.courses))) << c.what;
        EXPECT_EQ(list(kCourseList, kCourseCount), c.courses) << c.what;
    }
}

TEST_P(LanSetupListsSetsTest, TheCarListInBothForms) {
    // The fixed byte chooses the form: 1 asks the arcade test, 0 the profile's.
    settings(0, 1, 0);
    patterned(kCarList, kCarCount);
    const auto arcade = test_support::GuestDiff::writable(f.memory);
    f.run(0x4EE7D0, 0, {6});
    EXPECT_TRUE(arcade.wrote(built(kCarList, kCarCount, {2, 4, 6, 8})));
    EXPECT_EQ(list(kCarList, kCarCount), (std::vector<std::uint32_t>{2, 4, 6, 8})) << "the arcade class test";
    // Eight calls for four listed cars: each candidate is asked about once, starting from car 1,
    // with the course as the first argument.
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked[0], std::make_tuple(kArcadeCar, 6u, 1u));
    // Without this the second part would count 16 calls and find the arcade call still in front.
    asked.clear();
    settings(0, 0, 0);
    patterned(kCarList, kCarCount);
    const auto profile = test_support::GuestDiff::writable(f.memory);
    f.run(0x4EE7D0, 0, {6});
    EXPECT_TRUE(profile.wrote(built(kCarList, kCarCount, {1, 2, 3, 5, 6, 7, 8})));
    EXPECT_EQ(list(kCarList, kCarCount), (std::vector<std::uint32_t>{1, 2, 3, 5, 6, 7, 8}))
        << "the profile's test: variant 3 refused";
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked[0], std::make_tuple(kVariantAllowed, 106u, 0u)) << "the car number of the course's place";
}

TEST_P(LanSetupListsSetsTest, TheLabelsRefreshOnlyWhenTheWordsChanged) {
    f.put32(kScreen, kScreenVtable);
    // The poll is entry 8 of the screen's table, 32 bytes in, and is reached through the object's
    // first word.
    f.put32(kScreenVtable + 4 * 8, kPollSlot);  // the settings poll
    std::uint8_t changed = 0;
    f.stand_in(kPollSlot, 0, [&changed](TranslatedFixture& x, const PcRaceCall& c) {
        x.put8(c.ecx + 0x34, changed);
        return 0u;
    });
    // The lines are rewritten through the stand-in: the refresh itself
    // leaves the settings flag 0 and writes nothing else (the flag holds a
    // pattern before each call, which the poll replaces).
    const auto refresh = [this] {
        f.put8(kScreen + 0x34, 0xA5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4EDFC0, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x34, 0)));
    };
    refresh();
    EXPECT_TRUE(labels.empty()) << "unchanged: no line rewritten";
    changed = 1;
    // The sixth word of the array at +0x4AC is the limit that the last number shows.
    f.put32(kScreen + 0x4AC + 4 * 5, 6);
    f.put32(kSession, 0);
    refresh();
    ASSERT_EQ(labels.size(), 6u);
    // The labels are 140 bytes apart from +0xD8 and are rewritten in ascending order; the sixth is
    // at 0xD8 + 700 = 0x394.
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(labels[i].first, kScreen + 0xD8 + 140 * i) << i;
    EXPECT_EQ(printed, (std::vector<std::string>{"%d:6"})) << "no session: the limit alone";
    EXPECT_EQ(f.u8(kScreen + 0x34), 0u) << "the flag taken down";
    // The poll still reports a change, so the next refresh writes the lines again and needs empty
    // records.
    labels.clear(), printed.clear();
    f.put32(kSession, kSessionRecord);
    // With a session present, the word at +20 of its record is printed before the limit, and the
    // format changes to the one with two numbers.
    f.put32(kSessionRecord + 20, 3);
    refresh();
    EXPECT_EQ(printed, (std::vector<std::string>{"%d/%d:3,6"}));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
