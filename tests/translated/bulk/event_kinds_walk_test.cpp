// The race event kinds reached the way a request race reaches them: the
// manager's frame step walking its object list into a kind's own step, and
// the list release destroying every kind through its destroy slot.
#include <algorithm>

#include "event_kinds_fixture.h"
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
    f.calls.clear();
    f.run(kFrameStep, rm::kManager, {});
    EXPECT_EQ(f.u32(current + rf::kCeState), 4u);
    EXPECT_TRUE(f.calls_to(kKind4Step).empty()) << "run within the set";
    EXPECT_EQ(f.calls_to(revt::kKinds[2].update).size(), 1u) << "kind 3's step still stood in";
    // The distance driven this frame (the progress word's 3.5) in kind 4's
    // data and, scaled by the full progress (60) over the window, in the
    // event's progress.
    EXPECT_FLOAT_EQ(fl(kr + 0x70), 3.5f);
    EXPECT_FLOAT_EQ(fl(current + 0x28), 60.0f / (100.0f * 1.0f) * 3.5f);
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
        f.run(kFrameStep, rm::kManager, {});
        for (const revt::Kind& k : revt::kKinds) EXPECT_TRUE(f.calls_to(k.update).empty()) << "kind " << k.kind;
        EXPECT_EQ(f.u32(kr + 0x70), 0u) << "kind 4's distance untouched";
        EXPECT_EQ(f.u32(current + rf::kCeState), phase) << "no dispatch without a current event";
        EXPECT_EQ(field(rm::kCurrentRequest), 0u);
        EXPECT_EQ(fl(current + 0x28), 0.0f);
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
