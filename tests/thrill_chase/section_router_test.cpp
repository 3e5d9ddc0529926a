// The course section as translated callers reach it: 0x43F370 through the
// traffic router, over a course world with the standard lane.
#include <gtest/gtest.h>

#include "support/course_builder.h"
#include "support/guest_ranges.h"
#include "traffic/traffic_rig.h"

namespace {

using u32 = std::uint32_t;

TEST(SectionRouter, SectionOfTheGroundSegmentInTheLowHalf) {
    velora::test_support::TrafficRig rig;
    velora::test_support::CourseWorldFixture f;
    const velora::test_support::BuiltCourseLane lane = f.admit(0, velora::test_support::flat_and_sloped_lane());
    rig.context.game_mode.world = std::move(f.world);
    rig.rebuild();
    constexpr u32 kPos = 0x900000;
    rig.block(kPos, 64);
    rig.memory().putf(kPos, -4.0f);
    rig.memory().putf(kPos + 4, 10.0f);
    rig.memory().putf(kPos + 8, -2.0f);
    rig.memory().put32(kPos + 12, 0xA5A5A5A5);  // beside the position, so a write past it shows
    const u32 table = rig.memory().u32(0x780228);
    ASSERT_NE(table, 0u);
    const u32 segment = lane.runs[0].first;
    // Every writable guest byte but the traffic scratch stack's, where the
    // query's copy of the position lies.
    const velora::test_support::GuestDiff diff = velora::test_support::GuestDiff::writable_but(rig.memory(), velora::platform::traffic_module::kScratchFloor,
        velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
    const u32 section = rig.call(0x43F370, {kPos});
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));  // an answer only: the caller's position is not written
    EXPECT_EQ(section, rig.memory().u16(table + 2 * segment));
    EXPECT_EQ(section >> 16, 0u);
    EXPECT_EQ(rig.routed(0x43F370), 1u);
    EXPECT_EQ(rig.routed(0x43EB60), 1u);
    // Off the course the ground query finds no segment: section 0.
    rig.memory().putf(kPos, 5000.0f);
    EXPECT_EQ(rig.call(0x43F370, {kPos}), 0u);
}

}  // namespace
