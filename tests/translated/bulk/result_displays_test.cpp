// The closing sequence's grade panel and run total, the rated stage's course
// card and course points, the next course's banner, and the two table
// lookups game code reaches by address.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "request_manager_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using rm::kManager;

// These are the guest addresses of the routines under test. The first five run through the
// fixture's run() on the manager, while the two lookups are called directly with an index
// argument.
constexpr std::uint32_t kPanel = 0x4FE0D0, kTotal = 0x4FE360, kCard = 0x4FDC10, kPoints = 0x4FDF90,
                        kBanner = 0x4FE440, kFloatEntry = 0x505360, kRecordEntry = 0x505390;
// SetUp replaces these callees with recorders, so a test compares the order and arguments of the
// calls and no real drawing happens. kAreaValue is the exception: it answers area_value and adds
// nothing to the drawn list.
constexpr std::uint32_t kDraw = 0x429530, kText = 0x4BC990, kAreaValue = 0x44C940, kFont = 0x42CA60,
                        kTextXy = 0x42CC00, kTextScale = 0x42CC60, kTextMode = 0x42CCB0, kPrint = 0x42CCE0;
// Byte offsets within the manager, which set and set_f turn into guest addresses through
// rm::field. kStageCourses starts an array of 4-byte words indexed by stage, so stage 5 is at
// kStageCourses + 20.
constexpr std::uint32_t kFixedLevelMode = 0x68, kStageCourses = 0x100, kNextCourse = 0x15C, kStageIndex = 0x16C,
                        kTotalPoints = 0x57FC, kPresentState = 0x75F8, kEndState = 0x7604, kCardTimer = 0x760C,
                        kRatedStage = 0x7610, kSpinIndex = 0x7618, kTotalTimer = 0x7624, kTotalActive = 0x7628,
                        kBannerFrames = 0x762C;

// One call that draws: a scene (id, x, y, word, frame), a text (style, x, y
// and the text itself) or a text-layer call (address and words).
struct Drawn {
    // The address tells which callee was reached, so calls to different callees can share one
    // ordered list.
    std::uint32_t address;
    // Floats are held as their bit patterns, which makes the comparison exact.
    std::vector<std::uint32_t> words;
    std::string text;
    // Comparing two lists of these checks the order of the calls as well as their contents.
    bool operator==(const Drawn&) const = default;
};
// GoogleTest uses this to show a mismatch. Words print in hex, so a float coordinate appears as
// its bits; the stream is put back to decimal at the end.
std::ostream& operator<<(std::ostream& o, const Drawn& d) {
    o << std::hex << d.address << " (";
    for (const std::uint32_t w : d.words) o << w << " ";
    return o << ") \"" << d.text << "\"" << std::dec;
}

class ResultDisplaysTest : public RequestManagerTest {
protected:
    std::vector<Drawn> drawn;
    // The recorder reads this at call time through the captured fixture, so a test may change it
    // after SetUp. It picks the card base: 2 gives 0x5102.
    std::uint32_t area_value = 1;

    void SetUp() override {
        RequestManagerTest::SetUp();
        // One run of 21 words holding three tables of seven. An icon is its table's base plus the
        // grade or spin index: grade 1 is 0x6001, spin index 6 is 0x6006. The last two rows, 150
        // and 160, lie past the five regular ones and are there for the sixth stage's read.
        f.image32(0x5E0CF4, {0x7000, 0x7001, 0x7002, 0x7003, 0x7004, 0x7005, 0x7006,              // mean icons
                             0x6000, 0x6001, 0x6002, 0x6003, 0x6004, 0x6005, 0x6006,              // grade icons
                             f32(100), f32(110), f32(120), f32(130), f32(140), f32(150), f32(160)});  // rows (+2 after)
        // The order of the pushes is the layout in guest memory: five text rows, the format word,
        // a zero word, five icon rows, then four card bases. Inserting or dropping an entry shifts
        // everything after it.
        std::vector<std::uint32_t> card = {200, 210, 220, 230, 240};         // text rows
        card.push_back(0x6425);  // "%d"
        card.push_back(0);
        for (const float y : {50.0f, 60.0f, 70.0f, 80.0f, 90.0f}) card.push_back(f32(y));  // icon rows
        for (std::uint32_t i = 0; i < 4; ++i) card.push_back(0x5100 + i);                   // card bases
        f.image32(0x5B0258, card);
        // Stored little-endian, the word gives the bytes 0x25, 0x64 and then zeros, so it reads as
        // a terminated "%d".
        f.image32(0x5B4A28, {0x6425});
        f.image32(0x5C2130, {0x6425});
        f.image32(0x5C18C4, {0x2D});  // "-"
        std::vector<std::uint32_t> stages;
        for (std::uint32_t i = 0; i < 15; ++i) stages.push_back(0x2A0000 + i);
        f.image32(0x5C6FE0, stages);
        f.image32(0x619A34, {f32(0.5f)});
        f.image32(0x62806C, {f32(1.0f)});
        // Card cases by presentation state: 0, 5, five times 1, 2, 3, 4, 0 and
        // one that is no case.
        f.image(0x4FDF14, {0, 5, 1, 1, 1, 1, 1, 2, 3, 4, 0, 6});
        f.stand_in(kDraw, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            drawn.push_back({kDraw, {c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]}, {}});
            return 0u;
        });
        // The text is copied out of guest memory during the call, because the display builds it on
        // its own stack and the pointer means nothing once the routine has returned.
        f.stand_in(kText, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            drawn.push_back({kText, {c.args[0], c.args[1], c.args[2]}, platform::guest_string(fx.memory, c.args[3])});
            return 0u;
        });
        f.stand_in(kAreaValue, 0, [this](TranslatedFixture&, const PcRaceCall&) { return area_value; });
        // The address is captured by value, so the recorders made in this loop each report their
        // own callee.
        for (const std::uint32_t a : {kFont, kTextMode}) f.stand_in(a, 0, [this, a](TranslatedFixture&, const PcRaceCall& c) {
            drawn.push_back({a, {c.args[0]}, {}});
            return 0u;
        });
        for (const std::uint32_t a : {kTextXy, kTextScale})
            f.stand_in(a, 0, [this, a](TranslatedFixture&, const PcRaceCall& c) {
                drawn.push_back({a, {c.args[0], c.args[1]}, {}});
                return 0u;
            });
        f.stand_in(kPrint, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            drawn.push_back({kPrint, {}, platform::guest_string(fx.memory, c.args[0])});
            return 0u;
        });
        // Stages 0..4 visited courses 10..14, graded 0..4.
        for (std::uint32_t k = 0; k < 5; ++k) {
            set(kStageCourses + 4 * k, 10 + k);
            // Grade k on stage k makes the expected icon ids easy to follow: stage 3 visited
            // course 13, has grade 3 and draws 0x6003.
            f.put32(rm::course_request(10 + k) + 0x28, k);
        }
        set(kSpinIndex, 6);
    }
    void set(std::uint32_t offset, std::uint32_t v) { f.put32(rm::field(offset), v); }
    void set_f(std::uint32_t offset, float v) { putf(rm::field(offset), v); }
    // Coordinates are converted to float bits here, whereas text() below takes plain integers,
    // matching how the two callees receive them.
    Drawn scene(std::uint32_t id, float x, float y, std::uint32_t word, std::uint32_t frame = 0) const {
        return {kDraw, {id, f32(x), f32(y), word, frame}, {}};
    }
    static Drawn text(std::uint32_t x, std::uint32_t y, const std::string& t) { return {kText, {10, x, y}, t}; }
    // A display's draws; it stores nothing of the guest's (its texts are
    // made on its stack).
    std::vector<Drawn> run(std::uint32_t routine) {
        // Only the draws of this one call are returned. The fixture's own call log is not cleared
        // here, so it keeps growing over several runs in a test.
        drawn.clear();
        // Taken after the test has set its fields and just before the routine starts, so only the
        // routine's own writes would show. The empty GuestWrites below demands that there are
        // none.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(routine, kManager, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << routine;
        return drawn;
    }
};

// ---- The closing sequence ----------------------------------------------------------------

TEST_F(ResultDisplaysTest, GradePanelByClosingState) {
    set(kStageIndex, 3);
    // States on both sides of the drawing range, 2 to 8, show nothing; 0xFFFFFFFF covers a value
    // that would be negative if read as signed.
    for (const std::uint32_t s : {0u, 1u, 9u, 0xFFFFFFFFu}) {
        set(kEndState, s);
        EXPECT_TRUE(run(kPanel).empty()) << s;
    }
    set(kEndState, 2);
    EXPECT_EQ(run(kPanel), (std::vector<Drawn>{scene(0x2C006C, 0, 0, 2), scene(0x6006, 120, 100, 4)}));
    set(kEndState, 6);
    // State minus 2 is the number of settled grades: state 2 has none and spins on the first row,
    // state 6 has four and spins on the fifth, at 140.
    EXPECT_EQ(run(kPanel), (std::vector<Drawn>{scene(0x2C006C, 0, 0, 2), scene(0x6000, 120, 100, 4),
                                               scene(0x6001, 120, 110, 4), scene(0x6002, 120, 120, 4),
                                               scene(0x6003, 120, 130, 4), scene(0x6006, 120, 140, 4)}));
    // Stage index 3 is inclusive, so stages 0 to 3 give four rows, and no spinning icon follows
    // them.
    const std::vector<Drawn> all = {scene(0x2B0060, 0, 0, 3), scene(0x6000, 120, 100, 4), scene(0x6001, 120, 110, 4),
                                    scene(0x6002, 120, 120, 4), scene(0x6003, 120, 130, 4)};
    set(kFixedLevelMode, 1);
    for (const std::uint32_t s : {7u, 8u}) {
        set(kEndState, s);
        EXPECT_EQ(run(kPanel), all) << s;
    }
    // Rows past the fifth read the words after the row table.
    set(kStageIndex, 5);
    set(kStageCourses + 20, 10);
    // Stage index 5 means six icons, seven draws with the heading scene. Stage 5 was given course
    // 10, whose grade is 0, so the last draw is icon 0x6000 at the sixth row word, 150.
    const auto six = run(kPanel);
    ASSERT_EQ(six.size(), 7u);
    EXPECT_EQ(six[6], scene(0x6000, 120, 150, 4));
}

TEST_F(ResultDisplaysTest, RunTotalOnlyOnceTheBannerHasBeenUpLongEnough) {
    set(kTotalPoints, 1234);
    set(kTotalActive, 0);
    // The timer is already past its limit here, so the empty result can only come from the
    // inactive flag.
    set_f(kTotalTimer, 2.0f);
    EXPECT_TRUE(run(kTotal).empty());
    set(kTotalActive, 1);
    // The limit is strict: exactly 1.0 draws nothing. NaN must also draw nothing, which a test
    // written as "not less than or equal" would get wrong.
    for (const float t : {1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        set_f(kTotalTimer, t);
        EXPECT_TRUE(run(kTotal).empty()) << t;
    }
    set_f(kTotalTimer, 1.5f);
    EXPECT_EQ(run(kTotal), (std::vector<Drawn>{text(300, 224, "1234")}));
}

// ---- The stage rating -----------------------------------------------------------------------

class CourseCardTest : public ResultDisplaysTest {
protected:
    // The request record of course 12, the course visited on rated stage 2. Tests change its words
    // directly to vary attempts, points and the bonus mark.
    std::uint32_t record = 0;
    void SetUp() override {
        ResultDisplaysTest::SetUp();
        set(kRatedStage, 2);  // course 12
        record = rm::course_request(12);
        f.put32(record, 0x77);
        f.put32(record + 4, 3);
        // All five events are filled although the attempt count is 3, so a card that drew too many
        // rows would show up as an extra 400 or 500.
        for (std::uint32_t e = 0; e < 5; ++e) {
            f.put32(record + 0x14 + 4 * e, 100 * (e + 1));
            f.put32(record + 0x3C + 4 * e, e + 1);
        }
    }
};

TEST_F(CourseCardTest, NoCardWithoutAttemptsOrPastTheLastState) {
    // The loop includes state 11, whose case byte is out of range, so the attempt count has to be
    // checked before the case is looked up.
    f.put32(record + 4, 0);
    for (std::uint32_t s = 0; s < 12; ++s) {
        set(kPresentState, s);
        EXPECT_TRUE(run(kCard).empty()) << s;
    }
    f.put32(record + 4, 3);
    // The case table has twelve bytes, for states 0 to 11. The bound must treat the state as
    // unsigned, or 0xFFFFFFFF would index before the table.
    for (const std::uint32_t s : {12u, 13u, 0xFFFFFFFFu}) {
        set(kPresentState, s);
        EXPECT_TRUE(run(kCard).empty()) << s;
    }
    for (const std::uint32_t s : {0u, 1u, 10u}) {  // cases 0 and 5
        set(kPresentState, s);
        EXPECT_TRUE(run(kCard).empty()) << s;
    }
    EXPECT_EQ(f.calls_to(kAreaValue).back().args[0], 0x77u);
}

// States 2 and 4 settle state minus 2 grades and spin on the next row: state 4 shows grades 1 and
// 2, then the spinning icon at 70, with the points after the icons. State 7 shows no spinning icon
// and pairs each grade with its points, so the order of the draws differs too.
TEST_F(CourseCardTest, SpinningGradeThenAllGradesWithEveryEventsPoints) {
    area_value = 2;
    set(kPresentState, 2);
    EXPECT_EQ(run(kCard), (std::vector<Drawn>{scene(0x5102, 0, 0, 9), scene(0x2C0098, 0, 0, 2),
                                              scene(0x6006, 5, 50, 4), text(413, 200, "100"), text(413, 210, "200"),
                                              text(413, 220, "300")}));
    set(kPresentState, 4);
    EXPECT_EQ(run(kCard), (std::vector<Drawn>{scene(0x5102, 0, 0, 9), scene(0x2C0098, 0, 0, 2),
                                              scene(0x6001, 5, 50, 4), scene(0x6002, 5, 60, 4),
                                              scene(0x6006, 5, 70, 4), text(413, 200, "100"), text(413, 210, "200"),
                                              text(413, 220, "300")}));
    set(kPresentState, 7);
    EXPECT_EQ(run(kCard), (std::vector<Drawn>{scene(0x5102, 0, 0, 9), scene(0x2C0098, 0, 0, 3),
                                              scene(0x6001, 5, 50, 4), text(413, 200, "100"),
                                              scene(0x6002, 5, 60, 4), text(413, 210, "200"),
                                              scene(0x6003, 5, 70, 4), text(413, 220, "300")}));
}

TEST_F(CourseCardTest, HeadersByAttemptsAndTheMeanGradeCards) {
    set(kPresentState, 2);
    struct Case {
        std::uint32_t attempts, header;
    };
    // Counts 1 to 5 have their own headers; 7 and 0xFFFFFFFF fall back to the one for 3. Only the
    // second draw is compared, since the rows that follow depend on the count.
    for (const Case& c : {Case{1, 0x2C0096}, Case{2, 0x2C0097}, Case{3, 0x2C0098}, Case{4, 0x2C00E4},
                          Case{5, 0x2C00E6}, Case{7, 0x2C0098}, Case{0xFFFFFFFF, 0x2C0098}}) {
        f.put32(record + 4, c.attempts);
        const auto d = run(kCard);
        ASSERT_GE(d.size(), 2u);
        EXPECT_EQ(d[1], scene(c.header, 0, 0, 2)) << c.attempts;
    }
    f.put32(record + 4, 3);
    set(kSpinIndex, 4);
    set(kPresentState, 8);
    // The mean icon comes from the first icon table, 0x7000 plus spin index 4. State 9 keeps the
    // background and drops the icon.
    EXPECT_EQ(run(kCard), (std::vector<Drawn>{scene(0x2C0087, 0, 0, 9), scene(0x7004, 0, 0, 4)}));
    set(kPresentState, 9);
    EXPECT_EQ(run(kCard), (std::vector<Drawn>{scene(0x2C0087, 0, 0, 9)}));
    set(kPresentState, 11);
    // Caught by hand instead of with EXPECT_THROW so that the message can show it was the case
    // lookup that refused state 11.
    try {
        run(kCard);
        FAIL() << "a case byte above 5 is bad game data";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("jump table index"), std::string::npos) << e.what();
    }
}

TEST_F(CourseCardTest, CoursePointsWithTheSignApartAndTheBonusMark) {
    // Exactly 0.5 is still too early, so the limit is strict here as well.
    set_f(kCardTimer, 0.5f);
    EXPECT_TRUE(run(kPoints).empty());
    set_f(kCardTimer, 0.75f);
    f.put32(record + 0x0C, 42);
    EXPECT_EQ(run(kPoints), (std::vector<Drawn>{scene(0x2A0002, 0, 0, 2, 1), text(355, 210, "42")}));
    f.put32(record + 0x6C, 1);
    f.put32(record + 0x0C, static_cast<std::uint32_t>(-5));
    // A negative total prints its sign through the text layer and its digits as a positive number.
    // The sign moves left 16 per digit from 388, so -5 puts it at 372. The bonus scene is drawn
    // last.
    EXPECT_EQ(run(kPoints),
              (std::vector<Drawn>{scene(0x2A0002, 0, 0, 2, 1), {kFont, {3}, {}}, {kTextScale, {f32(1), f32(1)}, {}},
                                  {kTextMode, {1}, {}}, {kTextXy, {388 - 16, 194}, {}}, {kPrint, {}, "-"},
                                  text(355, 210, "5"), scene(0x2B0016, 40, -10, 2, 1)}));
    f.put32(record + 0x6C, 0);
    f.put32(record + 0x0C, static_cast<std::uint32_t>(-1000));
    const auto d = run(kPoints);
    ASSERT_EQ(d.size(), 7u);
    // With four digits the sign stays at 340, the place it has for three, and the number moves
    // right by 16 instead, from 355 to 371.
    EXPECT_EQ(d[4], (Drawn{kTextXy, {340, 194}, {}}));
    EXPECT_EQ(d[6], text(371, 210, "1000"));
    f.put32(record + 0x0C, static_cast<std::uint32_t>(-999));
    EXPECT_EQ(run(kPoints)[4], (Drawn{kTextXy, {388 - 48, 194}, {}}));
}

TEST_F(ResultDisplaysTest, NextCourseBannerByFrameAndCourse) {
    struct Case {
        std::int32_t frames, course;
        bool shown;
        std::uint32_t frame;
    };
    // The banner shows strictly between 200 and 340 frames, hence 201 and 339 as the nearest shown
    // values. Courses -1 and 60 are refused while 59 is accepted, and courses 2 and 32 share frame
    // 7.
    for (const Case& c : {Case{200, 2, false, 0}, Case{340, 2, false, 0}, Case{201, 2, true, 7},
                          Case{339, 32, true, 7}, Case{250, 30, true, 0}, Case{250, 59, true, 25},
                          Case{250, -1, false, 0}, Case{250, 60, false, 0}, Case{-5, 2, false, 0}}) {
        set(kBannerFrames, static_cast<std::uint32_t>(c.frames));
        set(kNextCourse, static_cast<std::uint32_t>(c.course));
        const auto d = run(kBanner);
        if (!c.shown) {
            EXPECT_TRUE(d.empty()) << c.frames << " " << c.course;
            continue;
        }
        EXPECT_EQ(d, (std::vector<Drawn>{scene(0x2C004D, 500, 178, 3, c.frame)})) << c.frames << " " << c.course;
    }
}

// ---- Table lookups ----------------------------------------------------------------------------

TEST_F(ResultDisplaysTest, TableLookupsReadEntryIWithoutABound) {
    f.block(0x851400, 0x100);
    f.block(0x6AF200, 0x100);
    putf(0x8514A4, 1.5f);
    putf(0x8514A4 + 4 * 3, -2.25f);
    f.put32(0x6AF250, 0xABC);
    f.put32(0x6AF250 + 4 * 5, 0xDEF);
    auto r = f.run(kFloatEntry, 0, {0});
    EXPECT_EQ(r.st0, 1.5);
    EXPECT_EQ(r.eax, 0u);
    // An x87 push lowers the top-of-stack index by one modulo 8, so one push from 0 leaves 7.
    EXPECT_EQ(r.fpu_top, 7u);  // one value pushed
    EXPECT_EQ(r.removed, 0u);
    r = f.run(kFloatEntry, 0, {3});
    EXPECT_EQ(r.st0, -2.25);
    // The lookup leaves the index in eax, which is why it reads 0 above and 3 here.
    EXPECT_EQ(r.eax, 3u);
    r = f.run(kRecordEntry, 0, {0});
    EXPECT_EQ(r.eax, 0xABCu);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.run(kRecordEntry, 0, {5}).eax, 0xDEFu);
    // The index scales to 0x40000000 bytes, giving address 0x406AF250. The routine has no bound,
    // so the error comes from the memory access itself.
    EXPECT_THROW(f.run(kRecordEntry, 0, {0x10000000}), std::exception);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
