// The race event kinds reached the way a request race reaches them: the
// manager's frame step walking its object list into a kind's own step, and
// the list release destroying every kind through its destroy slot.
#include <algorithm>

#include "event_kinds_fixture.h"
#include "support/guest_ranges.h"
#include "request_frame_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

class EventKindWalkTest : public RequestFrameTest {};

TEST_F(EventKindWalkTest, TheFrameStepRunsTheKindOfTheCurrentEvent) {
    constexpr std::uint32_t kKind4Step = 0x512760, kFrameStep = 0x482140;
    f.drop_stand_in(kKind4Step);
    f.image32(0x6280F0, {f32(1.0f)});
    const std::uint32_t kr = kind_record(0, 4);
    const std::uint32_t current = event(0, 100, 200, kr, 4);
    set_field(rm::kObjectList, list_of({object(3), object(4)}, 1));
    set_field(rm::kRequestList, list_of({current}));
    car_at(150);
    f.put32(rf::kRaceState, 16);
    // The clock ran before (so the previous time and the step show), and the
    // car's sampled quantity is not 0 (so the event's sum and mean show).
    f.put32(rm::field(rf::kNow), f32(0.25f));
    f.put32(rf::kCar + 0x1F8, f32(2.5f));
    f.calls.clear();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kFrameStep, rm::kManager, {});
    EXPECT_TRUE(f.calls_to(kKind4Step).empty()) << "run within the set";
    EXPECT_EQ(f.calls_to(revt::kKinds[2].update).size(), 1u) << "kind 3's step still stood in";
    // The frame's clock, wave, player car and progress; the pick's current
    // event; the dispatcher's frame inside the event (its state kept at 4,
    // the banner in its phase 4, one sample of the car); the walk's cursor
    // past the last object. Kind 4's step keeps the distance driven this
    // frame (the progress word's 3.5) in its data and, scaled by the full
    // progress (60) over the window, in the event's progress.
    const std::uint32_t objects = field(rm::kObjectList);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(rm::field(rm::kCurrentRequest), current)
                               .f32(rm::field(rf::kPrevious), 0.25f)
                               .f32(rm::field(rf::kNow), 1.0f)
                               .f32(rm::field(rf::kDelta), 0.75f)
                               .f32(rm::field(rf::kWavePhase), 0.25f)
                               .f32(rm::field(rf::kWaveValue), 0.125f)
                               .u32(rm::field(rf::kPlayerCar), rf::kCar)
                               .f32(rm::field(rf::kProgress), 3.5f)
                               .u32(rm::field(rf::kBannerPhase), 4)
                               .u32(current + rf::kCePrevious, 4)
                               .f32(current + rf::kCeMeasure, 60.0f / (100.0f * 1.0f) * 3.5f)
                               .f32(current + rf::kCeMeanSample, 2.5f)
                               .f32(current + rf::kCeSampleSum, 2.5f)
                               .f32(current + rf::kCeElapsed, 0.75f)
                               .u32(current + rf::kCeSampleCount, 1)
                               .f32(kr + 0x70, 3.5f)
                               .u32(objects + rm::kListCursor, 0)));
}

// While the player car's stop word is set, no kind's step runs in any phase:
// the pick lets the current event go and the walk passes the objects by.
// (The phases' advance without position is the dispatcher's, called by
// itself in course_events_test.cpp.)
TEST_F(EventKindWalkTest, TheStopWordKeepsEveryKindsStepFromRunning) {
    constexpr std::uint32_t kKind4Step = 0x512760, kFrameStep = 0x482140;
    f.drop_stand_in(kKind4Step);
    f.image32(0x6280F0, {f32(1.0f)});
    for (std::uint32_t phase = 0; phase <= 7; ++phase) {
        SCOPED_TRACE(::testing::Message() << "phase " << phase);
        const std::uint32_t kr = kind_record(0, 4);
        f.put32(kr + 0x70, 0);
        const std::uint32_t current = event(0, 100, 200, kr, phase);
        set_field(rm::kObjectList, list_of({object(3), object(4)}, 1));
        set_field(rm::kRequestList, list_of({current}));
        set_field(rm::kCurrentRequest, current);
        car_at(150, 1);
        f.put32(rf::kRaceState, 16);
        f.calls.clear();
        const float before_now = fl(rm::field(rf::kNow)), before_phase = fl(rm::field(rf::kWavePhase));
        const std::uint32_t before_progress = field(rf::kProgress);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(kFrameStep, rm::kManager, {});
        for (const revt::Kind& k : revt::kKinds) EXPECT_TRUE(f.calls_to(k.update).empty()) << "kind " << k.kind;
        // The frame's own words alone: the pick lets the current event go,
        // and no dispatch or kind touches the event, its kind record or the
        // object list. The main step's rating of the stage (a car on a
        // course position) starts the presentation and forgets the next
        // course, which is the current one, at the first frame; the
        // progress moves to the previous word at the second.
        test_support::StatedWrites w(f.memory, diff);
        w.u32(rm::field(rm::kCurrentRequest), 0);
        w.u32(rm::field(rf::kPrevious), f32(before_now));
        w.u32(rm::field(rf::kNow), f32(1.0f));
        w.u32(rm::field(rf::kDelta), f32(1.0f - before_now));
        w.u32(rm::field(rf::kWavePhase), f32(before_phase + wave_step));
        w.u32(rm::field(rf::kWaveValue), f32(0.125f));
        w.u32(rm::field(rf::kPlayerCar), rf::kCar);
        w.u32(rm::field(rf::kPreviousProgress), before_progress);
        w.u32(rm::field(rf::kProgress), f32(3.5f));
        w.u32(rm::field(rf::kPresentState), 1);
        w.u32(rm::field(rf::kNextCourse), 0xFFFFFFFFu);
        EXPECT_TRUE(diff.wrote(w.writes()));
        EXPECT_EQ(f.u32(current + rf::kCeState), phase) << "no dispatch without a current event";
    }
}

class EventKindReleaseTest : public EventKindTest {
protected:
    void SetUp() override {
        EventKindTest::SetUp();
        place_image();
    }
};

// Kind 2's slot is the image-bound alias (bulk_aliases_test.cpp).
TEST_F(EventKindReleaseTest, TheListReleaseDestroysEveryKind) {
    const std::uint32_t list = new_list(1);
    std::vector<std::uint32_t> objects;
    for (std::uint32_t n = 1; n <= 14; ++n) {
        if (n == 2) continue;
        const std::uint32_t o = heap.alloc(32);
        f.put32(o, evk::kind(n).vtable);
        f.put32(o + 8, n);
        f.run(0x4820B0, list, {o});
        objects.push_back(o);
    }
    f.calls.clear();
    f.run(0x482980, list, {});
    std::vector<std::uint32_t> freed;
    for (const PcRaceCall& c : f.calls_to(evk::kFree)) freed.push_back(c.args[0]);
    for (const std::uint32_t o : objects) {
        EXPECT_EQ(live().count(o), 0u);
        EXPECT_EQ(std::count(freed.begin(), freed.end(), o), 1) << std::hex << o;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
