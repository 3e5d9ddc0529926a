// The course events of the request manager: the pick of the event in play,
// the progress dispatcher's transitions and each state's work, the grade
// and the score, and the course record and lamp resets.
#include <cmath>
#include <limits>

#include "request_frame_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

using namespace rf;
using rm::kManager;

constexpr std::uint32_t kPick = 0x482010, kDispatch = 0x505850, kGrade = 0x4FFE10, kScore = 0x4FF170,
                        kReset = 0x4FF030, kLampReset = 0x4FD490;

class CourseEventsTest : public RequestFrameTest {
protected:
    void SetUp() override {
        RequestFrameTest::SetUp();
        set_field(kPlayerCar, kCar);
    }
    std::uint32_t pick(const std::vector<std::uint32_t>& records) {
        set_field(rm::kRequestList, list_of(records));
        f.run(kPick, kManager, {});
        return field(rm::kCurrentRequest);
    }
    std::uint32_t dispatch(std::uint32_t record) {
        const auto r = f.run(kDispatch, kManager, {record}, 0x5555);
        EXPECT_EQ(r.removed, 4u);
        return f.u32(record + kCeState);
    }
    // Every word of a record but its points, state and kind record filled,
    // so that a write beside the fields a row sets shows.
    void fill_record(std::uint32_t r) {
        for (std::uint32_t o = kCePrevious; o < 0x80; o += 4)
            if (o != kCeState && o != kCeKindRecord) f.put32(r + o, 0xA5A5A5A5);
    }
};

TEST_F(CourseEventsTest, PickWindowIsStartMinus31ToEndPlus29) {
    struct Case {
        std::int16_t p;
        bool in;
    };
    const std::uint32_t kr = kind_record(0, 1);
    for (const Case c : {Case{100 - 32, false}, Case{100 - 31, true}, Case{150, true}, Case{200 + 29, true},
                         Case{200 + 30, false}, Case{-5, false}}) {
        car_at(c.p);
        set_field(rm::kCurrentRequest, 0);
        const std::uint32_t r = event(0, 100, 200, kr);
        set_field(rm::kRequestList, list_of({r}));
        const std::uint32_t list = field(rm::kRequestList);
        f.put32(list + rm::kListCursor, 0x1234);  // so that the cursor's move shows
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(kPick, kManager, {});
        // The cursor on the one node looked at, and the event taken only
        // inside the window.
        test_support::GuestWrites wr;
        wr.u32(list + rm::kListCursor, f.u32(list + rm::kListFirst));
        if (c.in) wr.u32(rm::field(rm::kCurrentRequest), r);
        EXPECT_TRUE(diff.wrote(wr)) << c.p;
    }
}

TEST_F(CourseEventsTest, PickKeepsAnUnfinishedEventAndTakesTheLastMatch) {
    const std::uint32_t kr = kind_record(0, 1);
    const std::uint32_t a = event(0, 100, 200, kr), b = event(1, 150, 250, kr), far = event(2, 900, 950, kr);
    car_at(160);
    // Overlapping: the later one in the list wins; the cursor ends on the
    // last node looked at.
    EXPECT_EQ(pick({a, b, far}), b);
    const std::uint32_t list = field(rm::kRequestList);
    EXPECT_EQ(f.u32(list + rm::kListCursor), f.u32(list + rm::kListLast));
    // State 6 stays current off its stretch; state 7 is picked anew.
    car_at(920);
    f.put32(b + kCeState, 6);
    f.run(kPick, kManager, {});
    EXPECT_EQ(field(rm::kCurrentRequest), b);
    f.put32(b + kCeState, 7);
    f.run(kPick, kManager, {});
    EXPECT_EQ(field(rm::kCurrentRequest), far);
    // Off the road-point sequence: cleared without a search.
    car_at(160, 1);
    f.run(kPick, kManager, {});
    EXPECT_EQ(field(rm::kCurrentRequest), 0u);
    // No player car: nothing changes.
    set_field(rm::kCurrentRequest, a);
    set_field(kPlayerCar, 0);
    f.run(kPick, kManager, {});
    EXPECT_EQ(field(rm::kCurrentRequest), a);
    // An empty list leaves none.
    set_field(kPlayerCar, kCar);
    car_at(160);
    set_field(rm::kCurrentRequest, 0);
    EXPECT_EQ(pick({}), 0u);
    EXPECT_TRUE(log_without(runtime, {}).empty());
}

// A request list whose last node points back to the first: the pick is
// refused before it moves the cursor or the current event.
TEST_F(CourseEventsTest, PickRefusesAListThatMeetsItself) {
    const std::uint32_t kr = kind_record(0, 1);
    const std::uint32_t a = event(0, 100, 200, kr), b = event(1, 150, 250, kr);
    car_at(160);
    set_field(rm::kRequestList, list_of({a, b}));
    const std::uint32_t list = field(rm::kRequestList);
    f.put32(f.u32(list + rm::kListLast) + 4, f.u32(list + rm::kListFirst));
    f.put32(list + rm::kListCursor, 0x1234);
    f.put32(b + kCeState, 7);  // a finished current event: the pick searches again
    set_field(rm::kCurrentRequest, b);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(kPick, kManager, {});
        ADD_FAILURE() << "a request list that meets itself was walked";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the cursor, the current event and the list as they were";
}

TEST_F(CourseEventsTest, TransitionsFollowTheRoadPoint) {
    struct Case {
        std::uint32_t old;
        std::int16_t p;
        std::uint32_t now;
    };
    // Start 100, end 200.
    const Case cases[] = {
        {0, 69, 0},  {0, 70, 1},  {1, 70, 2},  {2, 99, 2},  {2, 100, 3}, {0, 100, 4}, {3, 150, 4},
        {4, 200, 4}, {4, 201, 5}, {5, 201, 6}, {6, 201, 7}, {0, 201, 7}, {2, 201, 7}, {4, 69, 0},
    };
    const std::uint32_t kr = kind_record(0, 1);
    for (const Case& c : cases) {
        const std::uint32_t r = event(0, 100, 200, kr, c.old);
        car_at(c.p);
        EXPECT_EQ(dispatch(r), c.now) << c.old << " at " << c.p;
        EXPECT_EQ(f.u32(r + kCePrevious), c.old);
    }
}

TEST_F(CourseEventsTest, ForcedAdvanceStepsToTheEndThenZero) {
    const std::uint32_t kr = kind_record(0, 1);
    struct Case {
        std::uint32_t old, now;
    };
    for (const Case c : {Case{1, 3}, Case{2, 3}, Case{3, 4}, Case{6, 0}, Case{7, 0}, Case{0, 0}}) {
        const std::uint32_t r = event(0, 100, 200, kr, c.old);
        car_at(150, 1);
        EXPECT_EQ(dispatch(r), c.now) << c.old;
    }
    // From 4: 5, 6 and 0, the wrap-up of 5 and 6 between.
    const std::uint32_t r = event(0, 100, 200, kr, 4);
    f.calls.clear();
    EXPECT_EQ(dispatch(r), 5u);
    EXPECT_EQ(f.calls_to(kEndAction).size(), 1u);
    EXPECT_EQ(dispatch(r), 6u);
    EXPECT_EQ(f.calls_to(kBook).size(), 1u);
    EXPECT_EQ(dispatch(r), 0u);
    EXPECT_EQ(f.calls_to(kBook).size(), 1u);
}

TEST_F(CourseEventsTest, NoKindRecordOrNoCarOnlyNotesThePreviousState) {
    car_at(150);
    std::uint32_t r = event(0, 100, 200, 0, 2);
    EXPECT_EQ(dispatch(r), 2u);
    EXPECT_EQ(f.u32(r + kCePrevious), 2u);
    // Without a player car the dispatcher has no road point: no transition,
    // nothing called, where the game would read the car work at 0.
    r = event(0, 100, 200, kind_record(0, 1), 4);
    f.put32(r + kCePrevious, 9);
    set_field(kPlayerCar, 0);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(dispatch(r), 4u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(r + kCePrevious, 4)));
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(CourseEventsTest, ApproachStartsTheEventInOrder) {
    struct Case {
        const char* name;
        std::uint32_t relative, clear;
        std::int16_t start;
        std::uint32_t base;
    };
    for (const Case c : {Case{"absolute", 0, 0, 100, 0}, Case{"relative", 1, 0, 100, 100},
                         Case{"relative negative", 1, 1, -20, 0xFFFFFFEC}, Case{"relative 2", 2, 0, 100, 0}}) {
        SCOPED_TRACE(c.name);
        f.calls.clear();
        const std::uint32_t kr = kind_record(0, 5);
        f.put32(kr + kKrPlacementList, 0x12340);
        f.put32(kr + kKrPlacementRelative, c.relative);
        f.put32(kr + kKrClearAtStart, c.clear);
        set_field(kStageIndex, 1);
        set_field(kStageCourses + 4, 7);
        const std::uint32_t index = rm::course_request(7) + 8;
        f.put32(index, 3);
        set_field(kApproachDone, 1);
        set_field(0x7670, 0x3F800000);
        set_field(kTrafficReleased, c.clear ? 0 : 7);  // a release the flag does not ask for shows
        const std::uint32_t r = event(0, c.start, c.start + 100, kr);
        fill_record(r);
        car_at(static_cast<std::int16_t>(c.start - 30));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(dispatch(r), 1u);
        // The states, the attempt counted in event_index of the stage's
        // course, both approach words cleared and the traffic released only
        // by the kind record's flag.
        test_support::GuestWrites wr;
        wr.u32(r + kCePrevious, 0).u32(r + kCeState, 1).u32(index, 4);
        wr.u32(rm::field(kApproachDone), 0).u32(rm::field(0x7670), 0);
        if (c.clear) wr.u32(rm::field(kTrafficReleased), 1);
        EXPECT_TRUE(diff.wrote(wr));
        std::vector<Logged> want = {{kBannerPrepare, kManager, {kr}}, {kAnnounce, kManager, {kr}}};
        if (c.clear) want.push_back({kTrafficRelease, kManager, {}});
        want.push_back({kPlacementClear, kManager, {}});
        want.push_back({kPlacementInstall, kManager, {0x12340, c.base}});
        expect_log(want);
    }
}

TEST_F(CourseEventsTest, ApproachActionRunsOnceWithinTheLastFivePoints) {
    struct Case {
        std::uint32_t kind, variant;
        bool acts;
    };
    for (const Case c : {Case{1, 0, true}, Case{11, 2, false}, Case{11, 1, true}, Case{4, 1, false},
                         Case{4, 2, true}}) {
        const std::uint32_t r = event(0, 100, 200, kind_record(0, c.kind, c.variant), 1);
        set_field(kApproachDone, 0);
        f.calls.clear();
        car_at(95);  // s - 5: not yet
        EXPECT_EQ(dispatch(r), 2u);
        expect_log({{kBannerStep, kManager, {}}, {kPopupStep, kManager, {}}, {kPlacementPass, kManager, {}}});
        car_at(96);
        dispatch(r);
        car_at(99);
        dispatch(r);
        EXPECT_EQ(f.calls_to(kHeldSpeed).size(), c.acts ? 1u : 0u) << c.kind << "/" << c.variant;
        EXPECT_EQ(field(kApproachDone), c.acts ? 1u : 0u);
    }
}

TEST_F(CourseEventsTest, EntryTakesTheFirstSampleAndRunsTheEntryAction) {
    struct Case {
        std::uint32_t kind, variant;
        bool entry_action;
    };
    for (const Case c : {Case{16, 5, false}, Case{16, 4, true}, Case{15, 5, true}}) {
        const std::uint32_t kr = kind_record(0, c.kind, c.variant);
        const std::uint32_t r = event(0, 100, 200, kr, 2);
        for (const std::uint32_t o : {kCeSampleSum, kCeElapsed, kCeSampleCount}) f.put32(r + o, 0xFFFF);
        f.memory.putf(kCar + 0x1F8, 12.5f);
        car_at(100);
        // The previous state, the banner phase and the samples hold others
        // than the entry writes, so that each write shows.
        f.put32(r + kCePrevious, 9);
        set_field(kBannerPhase, 9);
        for (const std::uint32_t o : {kCeStartSample, kCeMeanSample, kCeEndSample}) f.put32(r + o, 0xA5A5A5A5);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto out = f.run(kDispatch, kManager, {r}, 0x5555);
        // State 3 from 2, the banner's entry phase, both samples the car's
        // and the sums and count cleared: the end sample left.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(r + kCePrevious, 2)
                                   .u32(r + kCeState, 3)
                                   .u32(rm::field(kBannerPhase), 3)
                                   .f32(r + kCeStartSample, 12.5f)
                                   .f32(r + kCeMeanSample, 12.5f)
                                   .u32(r + kCeSampleSum, 0)
                                   .u32(r + kCeElapsed, 0)
                                   .u32(r + kCeSampleCount, 0)))
            << c.kind << "/" << c.variant;
        expect_log({{kBannerStep, kManager, {}}, {kPopupStep, kManager, {}}, {kPlacementPass, kManager, {}}});
        // The entry action is the last call and takes the kind record in
        // EAX, which it leaves there.
        EXPECT_EQ(out.eax, c.entry_action ? kr : 0u) << c.kind << "/" << c.variant;
    }
}

TEST_F(CourseEventsTest, InsideAccumulatesTheSamplesInSinglePrecision) {
    const std::uint32_t r = event(0, 100, 200, kind_record(0, 1), 3);
    f.memory.putf(r + kCeSampleSum, 0.0f);
    f.memory.putf(r + kCeElapsed, 0.0f);
    putf(rm::field(kDelta), 1.0f / 60.0f);
    const float samples[] = {1.0f, 2.0f, 0.1f};
    float sum = 0, elapsed = 0;
    car_at(150);
    for (std::uint32_t i = 0; i < 3; ++i) {
        f.calls.clear();
        f.memory.putf(kCar + 0x1F8, samples[i]);
        // The previous state and the banner phase hold others than the
        // frame writes, so that each write shows.
        f.put32(r + kCePrevious, 9);
        set_field(kBannerPhase, 9);
        const std::uint32_t state_before = f.u32(r + kCeState);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(dispatch(r), 4u);
        sum = (driving::X87(sum) + driving::X87(samples[i])).stored();
        elapsed = (driving::X87(elapsed) + driving::X87(1.0f / 60.0f)).stored();
        const float mean = (driving::X87(sum) / driving::X87(static_cast<double>(i + 1))).stored();
        // The frame's whole difference: the states, the count, both sums,
        // the mean and the banner phase.
        test_support::GuestWrites wr;
        wr.u32(r + kCePrevious, state_before).u32(r + kCeSampleCount, i + 1).f32(r + kCeSampleSum, sum);
        wr.f32(r + kCeElapsed, elapsed).f32(r + kCeMeanSample, mean).u32(rm::field(kBannerPhase), 4);
        if (state_before != 4) wr.u32(r + kCeState, 4);
        EXPECT_TRUE(diff.wrote(wr)) << i;
        expect_log({{kGaugeOnSprites, kManager, {r}},
                    {kBannerStep, kManager, {}},
                    {kPopupStep, kManager, {}},
                    {kPlacementPass, kManager, {}}});
    }
    // A count that turns negative keeps the mean.
    f.put32(r + kCeSampleCount, 0x7FFFFFFF);
    f.memory.putf(r + kCeMeanSample, 7.0f);
    dispatch(r);
    EXPECT_EQ(fl(r + kCeMeanSample), 7.0f);
}

TEST_F(CourseEventsTest, PastTheEndGradesScoresThenWrapsUp) {
    const std::uint32_t kr = kind_record(0, 9);
    f.put32(kr + kKrClearAtEnd, 1);
    const std::uint32_t r = event(0, 100, 200, kr, 4);
    f.memory.putf(r + kCeMeasure, 45.0f);
    f.memory.putf(kCar + 0x1F8, 3.0f);
    set_field(kTrafficReleased, 1);
    set_field(0x19C, 9);
    set_field(kActivePlacements, 0x12340);
    set_field(0x7644, 9);
    for (std::uint32_t i = 0; i < 19; ++i) set_field(kLamps + 4 * i, 1);
    // The words the wrap-up writes hold others, so that each write shows.
    f.put32(r + kCePrevious, 9);
    f.put32(r + kCeEndSample, 0xA5A5A5A5);
    f.put32(r + kCeBaseScore, 0xA5A5A5A5);
    for (const std::uint32_t o : {0x194u, 0x198u, kBandRebuild, 0x3A0Cu, 0x3A10u, kBannerPhase, kPopupPhase})
        set_field(o, 0x3F800000);
    car_at(201);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(dispatch(r), 5u);
    // Graded (45 meets 40), then scored: the base and the level bonus of
    // grade 4 (level 0, no race area, a mean of 0); the end sample; the
    // traffic, the words +0x194 to +0x19C and the states.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(r + kCePrevious, 4)
                               .u32(r + kCeState, 5)
                               .u32(r + kCeGrade, 4)
                               .u32(r + kCeBaseScore, 45)
                               .u32(r + kCeBonusScore, 100)
                               .f32(r + kCeEndSample, 3.0f)
                               .u32(rm::field(kTrafficReleased), 0)
                               .f32(rm::field(0x194), 0.0f)
                               .f32(rm::field(0x198), 0.0f)
                               .u32(rm::field(0x19C), 0)))
        << "state 5";
    expect_log({{kBannerStep, kManager, {}}, {kPopupStep, kManager, {}}, {kEndAction, kAnyEcx, {0}}});

    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(dispatch(r), 6u);
    std::vector<Logged> want = {{kBook, kManager, {r}},
                                {kTrafficRelease, kManager, {}},
                                {kBannerStep, kManager, {}},
                                {kPopupStep, kManager, {}}};
    for (std::uint32_t i = 0; i < 12; ++i) want.push_back({kUiReset, rm::field(kUiResources) + 160 * i, {}});
    for (std::uint32_t i = 0; i < 19; ++i) want.push_back({kLampPlace, kManager, {i, 2}});
    want.push_back({kGradeDisplay, kManager, {4}});
    want.push_back({kVoiceGrade, kManager, {9, 4}});
    want.push_back({kReact, kManager, {4}});
    want.push_back({kPlacementMarks, kManager, {0x12340, 0}});
    want.push_back({kHeldRelease, kManager, {}});
    expect_log(want);
    // The band rebuilt with its fade and rate cleared, the banner and pop-up
    // phases, every lamp out, the word +0x7644 and the states.
    test_support::GuestWrites wr;
    wr.u32(r + kCePrevious, 5).u32(r + kCeState, 6);
    wr.u32(rm::field(kBandRebuild), 1).f32(rm::field(0x3A0C), 0.0f).f32(rm::field(0x3A10), 0.0f);
    wr.u32(rm::field(kBannerPhase), 5).u32(rm::field(kPopupPhase), 4).u32(rm::field(0x7644), 0);
    for (std::uint32_t i = 0; i < 19; ++i) wr.u32(rm::field(kLamps + 4 * i), 0);
    EXPECT_TRUE(diff.wrote(wr)) << "state 6";

    // Finished: nothing more.
    f.calls.clear();
    EXPECT_EQ(dispatch(r), 7u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(CourseEventsTest, JumpingPastTheEndGetsNoWrapUp) {
    const std::uint32_t r = event(0, 100, 200, kind_record(0, 1), 0);
    car_at(300);
    fill_record(r);  // so that a grade, a score, a sample or a booking written shows
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(dispatch(r), 7u);
    EXPECT_TRUE(f.calls.empty());
    // Only the states: the previous one noted, 7 at once.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(r + kCePrevious, 0).u32(r + kCeState, 7)));
}

// ---- Grade and score -----------------------------------------------------------

struct GradeCase {
    const char* name;
    float measure, base;
    std::uint32_t previous, cap1, cap2, cap3;
    std::uint32_t grade;
};

TEST_F(CourseEventsTest, GradeTakesTheLastThresholdMetUnderTheCap) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GradeCase cases[] = {
        {"below all, first grading", -5, 0, 0, 0, 0, 0, 0},
        {"below all keeps the grade", -5, 0, 5, 0, 0, 0, 5},
        {"kept grade capped", -5, 0, 5, 0, 1, 0, 3},
        {"exactly a threshold", 30, 0, 0, 0, 0, 0, 3},
        {"penalty subtracted", 65, 20, 0, 0, 0, 0, 4},
        {"top", 1000, 0, 0, 0, 0, 0, 6},
        {"cap 4", 1000, 0, 0, 1, 0, 0, 4},
        {"cap 3", 1000, 0, 0, 0, 1, 0, 3},
        {"cap 2", 1000, 0, 0, 0, 0, 1, 2},
        {"cap 1", 1000, 0, 0, 1, 1, 0, 1},
        {"cap 0", 1000, 0, 0, 1, 0, 1, 0},
        {"cap -1", 1000, 0, 0, 0, 1, 1, 0},
        {"cap -3", 1000, 0, 0, 1, 1, 1, 0},
        {"NaN meets nothing", nan, 0, 2, 0, 0, 0, 2},
    };
    for (const GradeCase& c : cases) {
        const std::uint32_t r = event(0, 0, 0, 0);
        fill_record(r);
        f.memory.putf(r + kCeMeasure, c.measure);
        f.memory.putf(r + kCeMeasureBase, c.base);
        f.put32(r + kCeGrade, c.previous);
        f.put32(r + kCeCap1, c.cap1);
        f.put32(r + kCeCap2, c.cap2);
        f.put32(r + kCeCap3, c.cap3);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto out = f.run(kGrade, 0x1234, {r});
        EXPECT_EQ(out.eax, c.grade) << c.name;
        // The grade alone (a kept grade shows no write).
        test_support::StatedWrites w(f.memory, diff);
        w.u32(r + kCeGrade, c.grade);
        EXPECT_TRUE(diff.wrote(w.writes())) << c.name;
        EXPECT_EQ(out.removed, 4u);
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(CourseEventsTest, ScoreCapsTheBaseAndAddsBonusesFromGrade4) {
    struct Case {
        const char* name;
        float measure;
        std::uint32_t grade, level, area_byte;
        bool area;
        float mean;
        std::uint32_t base, bonus;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"grade 3: base only", 12.9f, 3, 1, 0, true, 10, 12, 0},
        {"grade 4: all three", 12.9f, 4, 1, 2, true, 10.25f, 12, 200 + 4 + 20},
        {"area byte 4", 5, 4, 0, 4, true, 0, 5, 100 + 16},
        {"area byte 200 takes the last", 5, 4, 3, 200, true, 0, 5, 400 + 16},
        {"no race area", 5, 4, 2, 0, false, 0, 5, 300},
        {"negative base", -3, 3, 0, 0, true, 0, 0, 0},
        {"base above the cap", 5000, 3, 0, 0, true, 0, 1000, 0},
        {"NaN measure", nan, 3, 0, 0, true, 0, 0, 0},
        {"NaN mean", 5, 4, 0, 0, true, nan, 5, 100 + 1 + 0x80000000u},
    };
    f.put32(kArea + 12, 0);
    for (const Case& c : cases) {
        const std::uint32_t r = event(0, 0, 0, 0);
        fill_record(r);
        f.memory.putf(r + kCeMeasure, c.measure);
        f.memory.putf(r + kCeMeasureBase, 0);
        f.put32(r + kCeGrade, c.grade);
        f.put32(r + kCeBonusScore, 0);
        f.memory.putf(r + kCeMeanSample, c.mean);
        set_field(kLevel, c.level);
        f.put32(kAreaPointer, c.area ? kArea : 0);
        f.put8(kArea + 12, static_cast<std::uint8_t>(c.area_byte));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto out = f.run(kScore, kManager, {r});
        // Both scores and nothing else (a bonus of 0 added shows no write).
        test_support::StatedWrites w(f.memory, diff);
        w.u32(r + kCeBaseScore, c.base);
        w.u32(r + kCeBonusScore, c.bonus);
        EXPECT_TRUE(diff.wrote(w.writes())) << c.name;
        EXPECT_EQ(out.eax, c.base + c.bonus) << c.name;
        EXPECT_EQ(out.removed, 4u);
    }
    // Scoring again adds the bonuses again.
    const std::uint32_t r = event(0, 0, 0, 0);
    f.memory.putf(r + kCeMeasure, 5);
    f.put32(r + kCeGrade, 4);
    f.put32(r + kCeBonusScore, 0);
    f.memory.putf(r + kCeMeanSample, 0);
    set_field(kLevel, 0);
    f.put32(kAreaPointer, 0);
    f.run(kScore, kManager, {r});
    EXPECT_EQ(f.run(kScore, kManager, {r}).eax, 5u + 200);
}

// ---- Resets -----------------------------------------------------------------------

TEST_F(CourseEventsTest, CourseRecordResetKeepsTheAverageSpeedAndByItsFlagTheAttempts) {
    for (const std::uint32_t full : {0u, 1u}) {
        SCOPED_TRACE(full);
        for (const std::uint32_t c : {0u, 65u}) {
            const std::uint32_t rec = rm::course_request(c);
            for (std::uint32_t o = 0; o < 116; o += 4) f.put32(rec + o, 0x55);
            f.put32(rec + 116, 0x66);  // the next record's first word
            set_field(rm::kCurrentRequest, 0x77);  // the manager's current event
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto out = f.run(kReset, kManager, {c, full});
            EXPECT_EQ(out.removed, 8u);
            // The attempts only by the flag; the stage's average speed at
            // +0x70 survives, and nothing past the record is written.
            test_support::GuestWrites wr;
            if (full) wr.u32(rec + 4, 0).u32(rec + 8, 0xFFFFFFFF);
            for (const std::uint32_t o : {0x00u, 0x0Cu, 0x10u, 0x28u, 0x6Cu}) wr.u32(rec + o, 0);
            for (std::uint32_t i = 0; i < 4; ++i) wr.u32(rec + 0x2C + 4 * i, 7);
            for (std::uint32_t i = 0; i < 5; ++i) wr.u32(rec + 0x14 + 4 * i, 0).u32(rec + 0x3C + 4 * i, 0);
            for (std::uint32_t g = 0; g < 7; ++g) wr.u32(rec + 0x50 + 4 * g, 0);
            EXPECT_TRUE(diff.wrote(wr));
        }
    }
    for (std::uint32_t i = 0; i < 21; ++i) set_field(kLamps - 4 + 4 * i, 3);
    const auto lamps = test_support::GuestDiff::writable(f.memory);
    f.run(kLampReset, kManager, {});
    // The nineteen lamps; the words either side keep theirs.
    test_support::GuestWrites wr;
    for (std::uint32_t i = 0; i < 19; ++i) wr.u32(rm::field(kLamps + 4 * i), 0);
    EXPECT_TRUE(lamps.wrote(wr));
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace
}  // namespace velora::test

namespace velora::test {
namespace {

// Two routines whose work is not known here and whose results no caller
// reads: the stage end without a restart, and the course event's entry
// action (kind record in EAX, which it keeps). This system gives both an
// empty body, its own choice rather than the game's; the case pins that
// they change nothing and call nothing, so a body that later does more is
// seen here.
TEST_F(CourseEventsTest, TheRoutinesThisSystemLeavesEmptyChangeNothing) {
    for (std::uint32_t o = 0; o < rm::kManagerBytes; o += 4) set_field(o, 0xC0DE0000 + o);
    const auto untouched = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4FDF20, kManager, {}, 0x5555);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(r.eax, 0x5555u);
    r = f.run(0x5217C0, kManager, {}, kKindRecords);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(r.eax, kKindRecords);
    // The manager and everything else as they were.
    EXPECT_TRUE(untouched.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace
}  // namespace velora::test
