// The request manager's frame: the step's callee order by race state, its
// timers, player car and wave phase and its tail into the voice pump (the
// frame services stood in; frame_services_test.cpp runs them); the display's course band and
// road markers; the kind-24 scene pass; the request sound effect; the main
// step through a run's stages; and the stubs that repeat their methods.
#include <bit>

#include "request_frame_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rf;
using rm::kManager;

// Guest addresses of the routines under test. The three stub addresses are run below with 0xBAD in
// place of the manager and still have to do the work of their methods, so they cannot depend on
// the object pointer they are given.
constexpr std::uint32_t kStep = 0x482140, kStepStub = 0x46C200, kDisplay = 0x481810, kDisplayStub = 0x46C210,
                        kScenePass = 0x4819C0, kSound = 0x481500, kSoundStub = 0x46C270, kMainStep = 0x4FC490,
                        kReset = 0x481250;

class RequestFrameStepTest : public RequestFrameTest {
protected:
    std::uint32_t objects = 0, current = 0;

    void SetUp() override {
        RequestFrameTest::SetUp();
        answers[kVoicePump] = 0x77;
        // With 0 the gauge step does not follow; a test that wants it has to answer 1.
        answers[kIncidentStep] = 0;
    }
    // Two race event objects and one current event without a kind record
    // (its dispatcher only notes its state), the car inside it.
    void race() {
        // The kind number given to object() is what the step test later reads back at +8 of the
        // object, to tell which update routine ran on which object.
        objects = list_of({object(3), object(7)}, 1);
        set_field(rm::kObjectList, objects);
        // The arguments are slot, start point, end point, kind record and state. Here the event
        // covers points 100 to 200, has no kind record and is in state 4.
        current = event(0, 100, 200, 0, 4);
        set_field(rm::kRequestList, list_of({current}));
        // Point 150 lies inside 100 to 200, so the step's pick can make this event the current
        // one.
        car_at(150);
        f.calls.clear();
    }
};

// Runs one step per race state and compares the complete call list, so an extra, missing or
// reordered callee fails the test. The list is a fixed head shared by the four states followed by
// a part that depends on the state.
TEST_F(RequestFrameStepTest, CalleeOrderByRaceState) {
    race();
    const std::vector<std::uint32_t> head = {kTimer, kMarkerProjection, kProgressOf, kSpeedSampling, kRaceFlag1};
    const std::vector<std::uint32_t> tail_all = {kTotalStep};
    struct Case {
        std::uint32_t state;
        std::vector<std::uint32_t> rest;
    };
    // kKinds is indexed by kind minus one: entry 2 belongs to kind 3 and entry 6 to kind 7, the
    // two objects that race() puts in the list.
    const std::uint32_t u3 = revt::kKinds[2].update, u7 = revt::kKinds[6].update;
    // State 16 runs the full sequence. State 18 leaves out the total roll, the presentation and
    // the card timer. States 20 and 34 also lose the sine, the incident step and the object
    // updates, and go from the head straight to the total step.
    const Case cases[] = {
        {16, {kSine, kIncidentStep, u3, u7, kTotalStep, kTotalRoll, kEventIcon, kPresentation, kCardTimer, kClosing,
              kBannerTimeout, kResourceTick, kVoicePump}},
        {18, {kSine, kIncidentStep, u3, u7, kTotalStep, kEventIcon, kClosing, kBannerTimeout, kResourceTick, kVoicePump}},
        {20, {kTotalStep, kEventIcon, kClosing, kBannerTimeout, kResourceTick, kVoicePump}},
        {34, {kTotalStep, kEventIcon, kClosing, kBannerTimeout, kResourceTick, kVoicePump}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        f.put32(kRaceState, c.state);
        // Cleared before each case because the racing cases leave their pick here; otherwise state
        // 20 would still show the event chosen in state 18 and the check on the pick would mean
        // nothing.
        set_field(rm::kCurrentRequest, 0);
        f.calls.clear();
        const auto r = f.run(kStep, kManager, {}, 0x5555);
        EXPECT_EQ(r.eax, 0x77u) << "the voice pump's answer";
        EXPECT_EQ(r.removed, 0u);
        std::vector<std::uint32_t> want = head;
        want.insert(want.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(addresses(), want);
        const bool racing = c.state == 16 || c.state == 18;
        EXPECT_EQ(field(rm::kCurrentRequest), racing ? current : 0u) << "the pick runs only while racing";
        EXPECT_EQ(f.u32(current + kCePrevious), 4u);
        if (racing) { EXPECT_EQ(f.calls_to(kIncidentStep)[0].args[0], current); }
        // The order alone does not show which object an update received, so the object pointer in
        // ecx is followed to its kind word: the kind 3 routine must have been given the kind 3
        // object, and likewise for 7.
        for (const PcRaceCall& call : f.calls)
            if (call.address == u3 || call.address == u7) {
                EXPECT_EQ(f.u32(call.ecx + 8), call.address == u3 ? 3u : 7u);
            }
    }
}

// Four steps on the same event, each building on what the one before left: an incident that brings
// the gauge step, a held event, no current event, and a car off the sequence. The call log is
// cleared between them so the counts belong to one step.
TEST_F(RequestFrameStepTest, IncidentStepAndGaugeStep) {
    race();
    f.put32(kRaceState, 16);
    // An incident in state 4: the gauge step follows with the event.
    answers[kIncidentStep] = 1;
    f.run(kStep, kManager, {});
    // The incident step's answer is stored in the manager as well as deciding on the gauge step.
    EXPECT_EQ(field(kStepResult), 1u);
    ASSERT_EQ(f.calls_to(kGaugeStep).size(), 1u);
    EXPECT_EQ(f.calls_to(kGaugeStep)[0].args[0], current);
    // Held: neither runs and the result keeps its value.
    f.calls.clear();
    set_field(kEventHold, 1);
    // A marker value: if the held step stored anything, even 0, it would be overwritten.
    set_field(kStepResult, 0x99);
    f.run(kStep, kManager, {});
    EXPECT_TRUE(f.calls_to(kIncidentStep).empty());
    EXPECT_EQ(field(kStepResult), 0x99u);
    // No current event (the finished one is dropped and none holds the
    // car): the incident step with 0, no gauge.
    set_field(kEventHold, 0);
    // State 7 makes the event a finished one, and point 900 is far outside 100 to 200, so the
    // event is dropped and the pick finds nothing to replace it. Both changes are needed to reach
    // a step without a current event.
    f.put32(current + kCeState, 7);
    car_at(900);
    f.calls.clear();
    f.run(kStep, kManager, {});
    ASSERT_EQ(f.calls_to(kIncidentStep).size(), 1u);
    EXPECT_EQ(f.calls_to(kIncidentStep)[0].args[0], 0u);
    EXPECT_TRUE(f.calls_to(kGaugeStep).empty());
    // Off the road-point sequence: no object updates.
    car_at(150, 1);
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_TRUE(f.calls_to(revt::kKinds[2].update).empty());
}

// The low two bits of the flag byte must read exactly 2. For example 6 is binary 110, whose low
// bits are 10, so the car counts; 3 is binary 11, so it does not, although bit 1 is set. Higher
// bits are ignored.
TEST_F(RequestFrameStepTest, PlayerCarOnlyWhileTheFlagBitsRead2) {
    struct Case {
        std::uint8_t flags;
        bool car;
    };
    race();
    f.put32(kRaceState, 16);
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}, Case{6, true}}) {
        f.put8(kPlayerFlags, c.flags);
        // Neither the car nor 0, so the check below fails if the step leaves the field alone. The
        // step has to write it in both outcomes, and a car from an earlier frame must not survive
        // once the flags change.
        set_field(kPlayerCar, 0xBAD);
        f.calls.clear();
        f.run(kStep, kManager, {});
        EXPECT_EQ(field(kPlayerCar), c.car ? kCar : 0u) << int(c.flags);
        // Without the car: no main step work, no object pass.
        EXPECT_EQ(f.calls_to(kProgressOf).size(), c.car ? 1u : 0u);
        EXPECT_EQ(f.calls_to(revt::kKinds[2].update).size(), c.car ? 1u : 0u);
    }
}

// The reset records the time and the next step moves it to the previous time, so the first frame
// after a reset measures from the reset itself. Without that, the first delta would span whatever
// time was stored before.
TEST_F(RequestFrameStepTest, TimeDeltaAfterAResetWithFlag0) {
    f.image32(0x62806C, {f32(1.0f)});
    timer = 1000.0;
    f.run(kReset, kManager, {0});
    // One third has no exact binary form, so rounding to single precision really changes this time
    // and the checks below can notice a missing or misplaced rounding.
    timer = 1000.0 + 1.0 / 3.0;
    f.calls.clear();
    f.run(kStep, kManager, {});
    const float before = (driving::X87(1000.0) * driving::X87(scale)).stored();
    const float now = (driving::X87(timer) * driving::X87(scale)).stored();
    EXPECT_EQ(fl(rm::field(kPrevious)), before);
    EXPECT_EQ(fl(rm::field(kNow)), now);
    // The delta comes from the two times after each was rounded to single, not from the exact
    // timer values. Subtracting first and rounding once could give a different last bit, which
    // this exact comparison would catch.
    EXPECT_EQ(fl(rm::field(kDelta)), (driving::X87(now) - driving::X87(before)).stored());
    EXPECT_EQ(f.calls.front().address, kTimer);
}

// In a racing state one step takes the phase from 0.5 to 0.75, hands the new phase to the sine and
// stores the answer as a single. The comparisons are exact because 0.5, 0.75 and 0.25 have exact
// binary forms.
TEST_F(RequestFrameStepTest, WavePhaseAdvancesThroughThePassAndTheSine) {
    race();
    f.put32(kRaceState, 18);
    putf(rm::field(kWavePhase), 0.5f);
    sine = 0.6816387600233341;  // stood in: any value, rounded to single when stored
    f.run(kStep, kManager, {});
    EXPECT_EQ(fl(rm::field(kWavePhase)), 0.75f);
    EXPECT_EQ(fl(rm::field(kWaveValue)), static_cast<float>(sine));
    ASSERT_EQ(f.calls_to(kSine).size(), 1u);
    // The argument is the phase after the advance; 0.5 here would mean the sine was asked before
    // the phase was stored.
    EXPECT_EQ(f.calls_to(kSine)[0].args[0], f32(0.75f));
    // The pass itself answers its argument in ST(0) and leaves the stack.
    f.fpu = {9.0};
    const auto r = f.run(0x449470, 0, {f32(-2.5f)});
    EXPECT_EQ(r.st0, -2.5);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(r.fpu_top, 6u) << "one value above the one loaded";
    // Emptied again so the step below does not start with a value left on the stack.
    f.fpu.clear();
    // Outside states 16 and 18 the phase stays.
    f.put32(kRaceState, 20);
    f.run(kStep, kManager, {});
    EXPECT_EQ(fl(rm::field(kWavePhase)), 0.75f);
}

// Covers the part of the step that comes before even the timer: a pending draw of the next course,
// then its banner. The value 0xFFFFFFFF stands for no next course.
TEST_F(RequestFrameStepTest, DrawsTheNextCourseAndStepsItsBanner) {
    set_field(kDrawNextCourse, 1);
    set_field(kNextCourseDrawn, 0);
    set_field(kNextCourse, 0xFFFFFFFF);
    set_field(kBannerFrames, 9);
    f.run(kStep, kManager, {});
    // The draw has to be the first call of the step, ahead of the timer that otherwise leads the
    // list.
    EXPECT_EQ(addresses().front(), kNextCourseDraw);
    EXPECT_EQ(field(kBannerFrames), 0u);
    EXPECT_TRUE(f.calls_to(kBannerFrameStep).empty()) << "no next course";
    set_field(kNextCourse, 5);
    // Once the drawn flag is set the draw is not repeated, although the request for it is still 1;
    // the banner is then stepped for course 5.
    set_field(kNextCourseDrawn, 1);
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_TRUE(f.calls_to(kNextCourseDraw).empty());
    EXPECT_EQ(f.calls_to(kBannerFrameStep).size(), 1u);
}

TEST_F(RequestFrameStepTest, StubsRepeatTheirMethods) {
    race();
    f.put32(kRaceState, 16);
    f.run(kStep, kManager, {});
    const auto via_method = addresses();
    // Cleared so that finding the car here again shows the stub worked on the real manager,
    // although it was handed 0xBAD.
    set_field(kPlayerCar, 0);
    f.calls.clear();
    const auto r = f.run(kStepStub, 0xBAD, {}, 0x5555);
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(addresses(), via_method);
    EXPECT_EQ(field(kPlayerCar), kCar);

    f.calls.clear();
    f.run(kDisplay, kManager, {});
    const auto display = addresses();
    f.calls.clear();
    f.run(kDisplayStub, 0xBAD, {});
    EXPECT_EQ(addresses(), display);
    // Two empty logs would also compare equal, so the display must have called something for the
    // comparison above to count.
    EXPECT_FALSE(display.empty());
}

// ---- Display ------------------------------------------------------------------------

class RequestDisplayTest : public RequestFrameTest {
protected:
    // The display is run directly here, without the frame step that would fill in the player car,
    // so the car is set by hand. The three band values are distinct so the log shows which field
    // went into which argument. Language 1 selects the second entry of the marker tables.
    void SetUp() override {
        RequestFrameTest::SetUp();
        set_field(kPlayerCar, kCar);
        f.put32(kRaceState, 16);
        set_field(kBandTrack, 0xB1);
        set_field(kBandRanges, 0xB2);
        set_field(kBandCount, 0xB3);
        answers[kLanguage] = 1;
    }
};

// The band needs three things together: a race state of 16, 18, 20 or 34, an event state other
// than 5, 6 or 7, and a car on the sequence more than 30 points short of the start at no time.
// With the start at 100, point 71 draws and point 70 does not.
TEST_F(RequestDisplayTest, CourseBandOnceTheCarIsWithin30Points) {
    struct Case {
        const char* name;
        std::uint32_t race_state, event_state;
        std::int16_t p;
        bool band;
    };
    const Case cases[] = {
        {"start - 29", 16, 2, 71, true},   {"start - 30", 16, 2, 70, false}, {"state 18", 18, 4, 150, true},
        {"state 20", 20, 4, 150, true},    {"state 34", 34, 4, 150, true},   {"state 17", 17, 4, 150, false},
        {"event state 5", 16, 5, 150, false}, {"event state 6", 16, 6, 150, false},
        {"event state 7", 16, 7, 150, false}, {"event state 8", 16, 8, 150, true},
    };
    const std::uint32_t r = event(0, 100, 200, kind_record(0, 1));
    // The event is made current but is not put in the request list. The road markers come from the
    // list, and at these points a listed event could add marker calls to the exact logs below.
    set_field(rm::kCurrentRequest, r);
    for (const Case& c : cases) {
        f.put32(kRaceState, c.race_state);
        f.put32(r + kCeState, c.event_state);
        car_at(c.p);
        f.calls.clear();
        f.run(kDisplay, kManager, {});
        if (c.band)
            expect_log({{kBandPass, kManager, {r, 0xB1}}, {kBandRangesDraw, kManager, {r, 0xB2, 0xB3}}});
        else
            EXPECT_TRUE(f.calls.empty()) << c.name;
    }
    // Point 150 is inside the event and state 4 draws on the sequence, so being off it is what
    // stops the band here.
    car_at(150, 1);
    f.put32(r + kCeState, 4);
    f.calls.clear();
    f.run(kDisplay, kManager, {});
    EXPECT_TRUE(f.calls.empty()) << "off the road-point sequence";
}

// The mirror of the band test: events go into the request list and none is made current, so the
// logs hold marker calls alone. Both window limits are exclusive, which is why each edge is tested
// with the last point inside and the first one outside.
TEST_F(RequestDisplayTest, RoadMarkersAroundTheCar) {
    const std::uint32_t z = f32(0.0f), one = f32(1.0f);
    // Two tables indexed by the language, the first for start markers and the second for end
    // markers. Language 1 takes the second word of each, so 0x57003A and 0x570025 are expected in
    // the log.
    f.image32(0x64A9E8, {0x57003D, 0x57003A});
    f.image32(0x64AA00, {0x570028, 0x570025});
    struct Case {
        const char* name;
        std::int16_t p;
        std::uint32_t kind;
        std::vector<Logged> markers;
    };
    // One event over [1000, 1200]: start marker window (900, 1002), end
    // marker window (1100, 1202).
    const Case cases[] = {
        {"99 ahead", 901, 1, {{kLanguage, kAnyEcx, {}}, {kRoadMarker, kAnyEcx, {1000, 0x57003A, z, one, one}}}},
        {"100 ahead", 900, 1, {}},
        {"1 behind", 1001, 1, {{kLanguage, kAnyEcx, {}}, {kRoadMarker, kAnyEcx, {1000, 0x57003A, z, one, one}}}},
        {"2 behind", 1002, 1, {}},
        {"end 99 ahead", 1101, 1, {{kLanguage, kAnyEcx, {}}, {kRoadMarker, kAnyEcx, {1200, 0x570025, z, one, one}}}},
        {"end of kind 16", 1101, 16, {}},
        {"end 2 behind", 1202, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t r = event(0, 1000, 1200, kind_record(0, c.kind));
        set_field(rm::kRequestList, list_of({r}));
        car_at(c.p);
        f.calls.clear();
        f.run(kDisplay, kManager, {});
        expect_log(c.markers);
    }
    // A negative start point goes out sign-extended; no kind record: no end
    // marker.
    const std::uint32_t r = event(0, -50, 40, 0);
    set_field(rm::kRequestList, list_of({r}));
    car_at(-60);
    f.calls.clear();
    f.run(kDisplay, kManager, {});
    expect_log({{kLanguage, kAnyEcx, {}}, {kRoadMarker, kAnyEcx, {0xFFFFFFCE, 0x57003A, z, one, one}}});
    // Held voice: no markers.
    set_field(kEventHold, 1);
    f.calls.clear();
    f.run(kDisplay, kManager, {});
    EXPECT_TRUE(f.calls.empty());
}

// The object draws depend on neither the car nor the race state: both are 0 here and each object
// still gets the draw routine of its own kind, in list order.
TEST_F(RequestDisplayTest, ObjectsDrawWithoutACar) {
    set_field(kPlayerCar, 0);
    f.put32(kRaceState, 0);
    const std::uint32_t a = object(1), b = object(24);
    set_field(rm::kObjectList, list_of({a, b}, 1));
    f.calls.clear();
    f.run(kDisplay, kManager, {});
    expect_log({{revt::draw_of(1), a, {}}, {revt::draw_of(24), b, {}}});
}

// An object list whose last node points back to the first: the display is
// refused before its walk moves the cursor or draws an object.
TEST_F(RequestDisplayTest, ObjectsThatMeetThemselvesAreRefusedBeforeADraw) {
    set_field(kPlayerCar, 0);
    f.put32(kRaceState, 0);
    const std::uint32_t a = object(1), b = object(24);
    set_field(rm::kObjectList, list_of({a, b}, 1));
    const std::uint32_t list = field(rm::kObjectList);
    // The word at +4 of a node is its next pointer. Linking the last node to the first turns the
    // list into a ring while its count stays at two, so a walk that looked for a null pointer
    // would not end.
    f.put32(f.u32(list + rm::kListLast) + 4, f.u32(list + rm::kListFirst));
    // A recognisable cursor value: a walk that began by resetting the cursor would change it and
    // show up in the comparison of memory.
    f.put32(list + rm::kListCursor, 0x1234);
    f.calls.clear();
    // Taken after the list has been damaged, so the comparison covers what the display writes and
    // not the preparation above.
    const auto diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(kDisplay, kManager, {});
        ADD_FAILURE() << "an object list that meets itself was drawn";
    } catch (const std::runtime_error& e) {
        // The text is checked as well as the type, because a runtime_error raised for some other
        // reason would otherwise pass as the refusal.
        EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the cursor and every other word as they were";
    EXPECT_TRUE(f.calls_to(revt::draw_of(1)).empty());
    EXPECT_TRUE(f.calls_to(revt::draw_of(24)).empty());
}

// ---- Scene pass and sound effect ----------------------------------------------

// An object list whose last node points back to the first: the scene pass
// is refused before it moves the list's cursor or calls an object.
TEST_F(RequestDisplayTest, ScenePassRefusesAnObjectListThatMeetsItself) {
    const std::uint32_t k24 = kind_record(0, 24);
    // Neither object is of kind 24, so the search could not stop early at a match and would have
    // to follow the ring. The current event and the car are valid, which lets the pass get as far
    // as the list.
    const std::uint32_t a = object(5), b = object(5);
    set_field(rm::kObjectList, list_of({a, b}, 1));
    const std::uint32_t list = field(rm::kObjectList);
    f.put32(f.u32(list + rm::kListLast) + 4, f.u32(list + rm::kListFirst));
    f.put32(list + rm::kListCursor, 0x1234);
    set_field(rm::kCurrentRequest, event(0, 0, 10, k24));
    set_field(kPlayerCar, kCar);
    f.calls.clear();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(kScenePass, kManager, {});
        ADD_FAILURE() << "an object list that meets itself was walked";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the cursor and every other word as they were";
    EXPECT_TRUE(f.calls.empty());
}

// With a current event of kind 24 and a car, the pass finds the first kind 24 object and calls its
// slot 6 routine with that object, returning its answer. In the other cases no object is called.
TEST_F(RequestDisplayTest, ScenePassHandsKind24ToItsObjectsSlot6) {
    const std::uint32_t view = revt::view_of(24);
    f.stand_in(view, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x2424u; });
    const std::uint32_t k24 = kind_record(0, 24), k5 = kind_record(1, 5);
    const std::uint32_t o1 = object(5), o24a = object(24), o24b = object(24);
    set_field(rm::kObjectList, list_of({o1, o24a, o24b}, 1));
    const std::uint32_t r24 = event(0, 0, 10, k24), r5 = event(1, 0, 10, k5), r0 = event(2, 0, 10, 0);
    struct Case {
        const char* name;
        std::uint32_t current, car;
        std::uint32_t eax;
        bool jumps;
    };
    // When the pass stops early, eax holds the last value it looked at, which shows the order of
    // the tests. Without a car it is the event, so the event is read before the car; for kind 5 it
    // is the kind record, read after both.
    const Case cases[] = {
        {"kind 24", r24, kCar, 0x2424, true}, {"no current event", 0, kCar, 0, false},
        {"no car", r24, 0, r24, false},       {"kind 5", r5, kCar, k5, false},
        {"no kind record", r0, kCar, 0, false},
    };
    for (const Case& c : cases) {
        set_field(rm::kCurrentRequest, c.current);
        set_field(kPlayerCar, c.car);
        f.calls.clear();
        const auto r = f.run(kScenePass, kManager, {}, 0x5555);
        EXPECT_EQ(r.eax, c.eax) << c.name;
        EXPECT_EQ(r.removed, 0u);
        if (c.jumps)
            expect_log({{view, o24a, {}}});
        else
            EXPECT_TRUE(f.calls.empty()) << c.name;
    }
    // The event and car are valid again, so the two runs below reach the search itself: first a
    // list without a match, then no list at all. Both answer 0.
    set_field(rm::kCurrentRequest, r24);
    set_field(kPlayerCar, kCar);
    set_field(rm::kObjectList, list_of({o1}, 1));
    f.calls.clear();
    EXPECT_EQ(f.run(kScenePass, kManager, {}).eax, 0u) << "no kind-24 object";
    set_field(rm::kObjectList, 0);
    EXPECT_EQ(f.run(kScenePass, kManager, {}).eax, 0u) << "no list";
    EXPECT_TRUE(f.calls.empty());
}

// The sound depends on both the kind and state 4: kind 21 plays 2520 and kind 23 plays 2529, while
// the same kinds in states 3 and 5, and kind 22 in state 4, stay silent.
TEST_F(RequestDisplayTest, SoundEffectOfKinds21And23Inside) {
    struct Case {
        std::uint32_t kind, state;
        std::vector<Logged> log;
    };
    const Case cases[] = {
        {21, 4, {{kRaceSound, kAnyEcx, {2520}}}}, {23, 4, {{kRaceSound, kAnyEcx, {2529}}}},
        {21, 3, {}}, {23, 5, {}}, {22, 4, {}},
    };
    // Each case goes through the method and through its stub, the latter with an unusable manager
    // pointer, and must give the same log.
    for (const Case& c : cases)
        for (const std::uint32_t routine : {kSound, kSoundStub}) {
            set_field(rm::kCurrentRequest, event(0, 0, 10, kind_record(0, c.kind), c.state));
            f.calls.clear();
            const auto r = f.run(routine, routine == kSound ? kManager : 0xBAD, {});
            EXPECT_EQ(r.removed, 0u);
            expect_log(c.log);
        }
    // State 4 but no kind record: the routine must notice the null record before it reads a kind
    // from it, and stay silent.
    set_field(rm::kCurrentRequest, event(0, 0, 10, 0, 4));
    f.calls.clear();
    f.run(kSound, kManager, {});
    EXPECT_TRUE(f.calls.empty());
}

// ---- Main step ------------------------------------------------------------------------

class MainStepTest : public RequestFrameTest {
protected:
    // The main step is run directly, so the car is set here and not by the frame step. Course 12
    // is the present course; tests that set the next course to 12 make the two equal.
    void SetUp() override {
        RequestFrameTest::SetUp();
        set_field(kPlayerCar, kCar);
        set_field(kCourseId, 12);
        set_field(kNextCourse, 0xFFFFFFFF);
    }
    // The car's two phase words: +0x5C off the sequence, +0x184.
    void phase(std::uint32_t off_sequence, std::uint32_t stats) {
        f.put32(kCar + 0x5C, off_sequence);
        f.put32(kCar + 0x184, stats);
    }
};

TEST_F(MainStepTest, NoCarChangesNothing) {
    set_field(kPlayerCar, 0);
    // A completed stage and a pending restart are both prepared, so a step that looked at them
    // before testing the car would change memory or log a call.
    answers[kRaceFlag1] = 1;
    set_field(kRestartRun, 1);
    putf(rm::field(kProgress), 1.25f);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kMainStep, kManager, {});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the progress, the restart and every other word kept";
}

TEST_F(MainStepTest, ProgressAndRatingPhase) {
    putf(rm::field(kProgress), 1.5f);
    set_field(kStageIndex, 2);
    set_field(kNextCourse, 12);
    set_field(kClosingAwardDone, 0xA5);
    set_field(kLevel, 3);  // kept off the closing course
    phase(1, 0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kMainStep, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(rm::field(kPreviousProgress), 1.5f)
                               .f32(rm::field(kProgress), 3.5f)
                               .u32(rm::field(kRatedStage), 2)
                               .u32(rm::field(kPresentState), 1)
                               .u32(rm::field(kClosingAwardDone), 0)
                               .u32(rm::field(kNextCourse), 0xFFFFFFFF)));
    expect_log({{kProgressOf, kManager, {kCar}},
                {kSpeedSampling, kManager, {}},
                {kLevelComputation, kManager, {}},
                {kStatsStart, kManager, {}},
                {kRaceFlag1, kManager, {}}});
    // Presentation running: no new rating, but the statistics restart.
    set_field(kStageIndex, 3);
    progress = 6.25;
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kMainStep, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(rm::field(kPreviousProgress), 3.5f)
                               .f32(rm::field(kProgress), 6.25f)))
        << "the rated stage kept";
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kProgressOf, kSpeedSampling, kStatsStart, kRaceFlag1}));
}

// The closing course gives its award at one of two moments. With a level that is not fixed it
// comes at the rating, before the race-over question; with a fixed level it waits until that
// question is answered with 1.
TEST_F(MainStepTest, ClosingCourseAwardsAtRatingOrAtTheRaceOverSignal) {
    set_field(kClosingStage, 1);
    set_field(kLevel, 3);
    set_field(kStageIndex, 4);
    putf(rm::field(kProgress), 1.25f);
    // Not fixed: awarded at the rating; the race-over test still asked.
    phase(1, 0);
    answers[kRaceOver] = 0;
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kMainStep, kManager, {});
    // Neither the level computation nor the start of the statistics appears, although phase 1 and
    // 0 brings both off the closing course; the rank award takes their place.
    expect_log({{kProgressOf, kManager, {kCar}},
                {kSpeedSampling, kManager, {}},
                {kRankAward, kManager, {1}},
                {kRaceOver, kManager, {}},
                {kRaceFlag1, kManager, {}}});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(rm::field(kPreviousProgress), 1.25f)
                               .f32(rm::field(kProgress), 3.5f)
                               .u32(rm::field(kRatedStage), 4)
                               .u32(rm::field(kLevel), 0)
                               .u32(rm::field(kClosingAwardDone), 1)
                               .u32(rm::field(kPresentState), 1)));
    // Fixed level: awarded when the race is over, and the end state set.
    set_field(kFixedLevelMode, 1);
    // Together with phase 0 and 0 this rules out a rating in the second step, so the award in its
    // log can come only from the race-over answer.
    set_field(kPresentState, 0);
    phase(0, 0);
    answers[kRaceOver] = 1;
    progress = 6.25;
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kMainStep, kManager, {});
    expect_log({{kProgressOf, kManager, {kCar}},
                {kSpeedSampling, kManager, {}},
                {kRaceOver, kManager, {}},
                {kRankAward, kManager, {1}},
                {kRaceFlag1, kManager, {}}});
    // The level and the award flag already hold 0 and 1 from the first step, so writing them again
    // would not show here. The end state is the new change.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(rm::field(kPreviousProgress), 3.5f)
                               .f32(rm::field(kProgress), 6.25f)
                               .u32(kEndState, 1)));
    // Once the end state left 0 the test stops.
    f.calls.clear();
    f.run(kMainStep, kManager, {});
    EXPECT_TRUE(f.calls_to(kRaceOver).empty());
}

TEST_F(MainStepTest, StatisticsCollectOrEnd) {
    set_field(kStatsActive, 1);
    set_field(kPresentState, 1);
    struct Case {
        std::uint32_t off, stats;
        std::vector<std::uint32_t> calls;
    };
    // In the last case the start and the collection happen in the same step, in that order, since
    // the active flag is read as set right after the start.
    const Case cases[] = {
        {1, 1, {kProgressOf, kSpeedSampling, kStatsCollect, kRaceFlag1}},
        {0, 1, {kProgressOf, kSpeedSampling, kStatsEnd, kRaceFlag1}},
        {0, 0, {kProgressOf, kSpeedSampling, kRaceFlag1}},
        {1, 0, {kProgressOf, kSpeedSampling, kStatsStart, kStatsCollect, kRaceFlag1}},
    };
    for (const Case& c : cases) {
        phase(c.off, c.stats);
        f.calls.clear();
        f.run(kMainStep, kManager, {});
        EXPECT_EQ(addresses(), c.calls) << c.off << c.stats;
    }
}

// The answer 1 from the race flag completes the stage. Stage 1 maps to course 9, whose award of 30
// is added to the 5 points already there, giving 35, and is passed on to the miles; the stage
// index then moves from 1 to 2.
TEST_F(MainStepTest, StageCompletionWithoutRestart) {
    answers[kRaceFlag1] = 1;
    answers[kCourseRankAward] = 30;
    // A value other than 1 does not reset the run: the totals and stage courses stay, unlike in
    // the next test, yet the field itself is still cleared.
    set_field(kRestartRun, 2);
    set_field(kStageIndex, 1);
    set_field(kLastStage, 1);
    set_field(kStageCourses + 4, 9);
    set_field(kRankAwardPoints, 5);
    set_field(kSpeedSamples, 8);
    putf(rm::field(kSpeedSum), 3.0f);
    const std::uint32_t rec = rm::course_request(9);
    // The four words get the same nonzero value, so the comparison shows which ones the completion
    // clears: the first three do change, the one at +4 does not.
    for (const std::uint32_t o : {0x0Cu, 0x10u, 0x6Cu, 0x04u}) f.put32(rec + o, 4);
    putf(rm::field(kProgress), 1.25f);
    putf(rm::field(kAverageSpeed), 2.5f);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kMainStep, kManager, {});
    expect_log({{kProgressOf, kManager, {kCar}},
                {kSpeedSampling, kManager, {}},
                {kRaceFlag1, kManager, {}},
                {kCourseRankAward, kManager, {9}},
                {kMiles, kAnyEcx, {30}}});
    // The restart consumed whatever its value; the attempts (+4) kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(rm::field(kPreviousProgress), 1.25f)
                               .f32(rm::field(kProgress), 3.5f)
                               .u32(rm::field(kRankAwardPoints), 35)
                               .u32(rm::field(kStageIndex), 2)
                               .u32(rm::field(kRestartRun), 0)
                               .u32(rec + 0x0C, 0)
                               .u32(rec + 0x10, 0)
                               .u32(rec + 0x6C, 0)
                               .u32(rm::field(kSpeedSamples), 0)
                               .f32(rm::field(kSpeedSum), 0.0f)
                               .f32(rm::field(kAverageSpeed), 0.0f)));
}

// The same completion with a restart of 1. The award is taken for the old stage first, then the
// run is reset, the next course drawn and its banner stepped, and the game time set. The award has
// to come first because the reset wipes the stage courses it is looked up in.
TEST_F(MainStepTest, RestartResetsTheRunAndDrawsTheNextCourse) {
    answers[kRaceFlag1] = 1;
    answers[kCourseRankAward] = 7;
    set_field(kRestartRun, 1);
    set_field(kDrawNextCourse, 1);
    set_field(kNextCourse, 12);  // the completed course was the drawn one
    set_field(kStageToken, 0x7070);
    set_field(kBonusPoints, 77);
    set_field(kStageIndex, 2);
    set_field(kLastStage, 2);
    // Each stage gets its own course number, so the award call shows which one was read: stage
    // index 2 gives course 32.
    for (std::uint32_t i = 0; i < 15; ++i) set_field(kStageCourses + 4 * i, 30 + i);
    for (const std::uint32_t o : {kTotal, kShownTotal, kRollTicks}) set_field(o, 9);
    // Every word of every course record distinct and neither 0 nor 7, so
    // each word the partial reset writes shows, and one it keeps too.
    for (std::uint32_t c = 0; c < 66; ++c)
        for (std::uint32_t o = 0; o < 116; o += 4) f.put32(rm::course_request(c) + o, 0xA5000000u | c << 8 | o);
    for (std::uint32_t c = 0; c < 66; ++c) f.put32(rm::course_request(c) + 4, 3);  // attempts
    for (std::uint32_t i = 0; i < 19; ++i) set_field(kLamps + 4 * i, 0x40 + i);
    set_field(kNextCourseDrawn, 1);
    set_field(kBannerFrames, 9);
    set_field(kSpeedSamples, 8);
    putf(rm::field(kSpeedSum), 3.0f);
    putf(rm::field(kAverageSpeed), 2.5f);
    putf(rm::field(kProgress), 1.25f);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kMainStep, kManager, {});
    expect_log({{kProgressOf, kManager, {kCar}},
                {kSpeedSampling, kManager, {}},
                {kRaceFlag1, kManager, {}},
                {kCourseRankAward, kManager, {32}},
                {kMiles, kAnyEcx, {7}},
                {kNextCourseDraw, kManager, {}},
                {kBannerFrameStep, kManager, {}},
                {kSetGameTime, kAnyEcx, {6000}}});
    // The expected writes are spelled out word by word. A word that the reset should keep is
    // simply not listed, so changing it fails the comparison just as a missing write does.
    test_support::GuestWrites w;
    w.f32(rm::field(kPreviousProgress), 1.25f).f32(rm::field(kProgress), 3.5f);
    w.u32(rm::field(kRankAwardPoints), 7);
    for (const std::uint32_t o : {kTotal, kShownTotal, kRollTicks}) w.u32(rm::field(o), 0);
    // The partial reset of every course: the attempts (+4), the event index
    // (+8) and the stage's average speed (+0x70) kept, the four ranks
    // (+0x2C) back to 7, every other word 0; then the first stage's course
    // gets the stage token.
    for (std::uint32_t c = 0; c < 66; ++c) {
        const std::uint32_t rec = rm::course_request(c);
        // Course 12 becomes the first stage's course again, so its first word holds the token and
        // not 0. The token must be written after the records are cleared, or the clearing would
        // remove it.
        w.u32(rec, c == 12 ? 0x7070 : 0);
        // From +0x0C to +0x6C are 25 words; those at +0x2C, +0x30, +0x34 and +0x38 are the ranks
        // and get 7, the other 21 get 0. Starting at +0x0C and stopping at +0x6C leaves +4, +8 and
        // +0x70 out.
        for (std::uint32_t o = 0x0C; o <= 0x6C; o += 4) w.u32(rec + o, o >= 0x2C && o < 0x3C ? 7 : 0);
    }
    for (std::uint32_t i = 0; i < 19; ++i) w.u32(rm::field(kLamps + 4 * i), 0);
    w.u32(rm::field(kStageCourses), 12);
    for (std::uint32_t i = 1; i < 15; ++i) w.u32(rm::field(kStageCourses + 4 * i), 0);
    w.u32(rm::field(kStageIndex), 0).u32(rm::field(kLastStage), 0);
    w.u32(rm::field(kNextCourseDrawn), 0).u32(rm::field(kBannerFrames), 160);
    // The drawn course is still 12 after the draw's stand-in: the bonus
    // comes after the reset.
    w.u32(rm::field(kBonusPoints), 5000);
    w.u32(rm::field(kRestartRun), 0);
    w.u32(rm::field(kSpeedSamples), 0).f32(rm::field(kSpeedSum), 0.0f).f32(rm::field(kAverageSpeed), 0.0f);
    EXPECT_TRUE(diff.wrote(w));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
