// The driving routines as the control part reaches them by address, each
// with its arguments in the game's order, and a rival's own lane choice
// refused at its own address.
#include <gtest/gtest.h>

#include "support/traffic_drive.h"
#include "traffic/traffic_rig.h"
#include "traffic/traffic_wrappers.h"

namespace {

using velora::platform::traffic_control_part;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::DriveCourse;
using u32 = std::uint32_t;

struct DriveRows : ::testing::Test {
    DriveCourse c;
    const u32 car = DriveCourse::car(0);
    static constexpr u32 kOther = 0x84C400;  // a second record whose every word is 0
    DriveRows() {
        c.speed_word(4, 10);
        c.speed_word(14, 40);
        c.speed_word(14 + 12, 40);
        c.speed_word(28 + 12, 60);
        c.memory.put8(DriveCourse::kPlayer + 102, 0xFF);
    }
};

TEST_F(DriveRows, EachRowPassesItsArgumentsInTheGamesOrder) {
    // The weave takes (car, section, speed record) in the order car, speed
    // record, section: its cruise set reads the speed record.
    c.memory.put32(0x7F95FC, 1);
    traffic_control_part(c.race, 0x4739F0, car, kOther, DriveCourse::kSpeed);
    EXPECT_EQ(c.memory.f32(car + 452), 20.0f);

    // The bus skips the middle word.
    c.memory.put32(car + 804, 6);
    c.place(car, 2, 4.0f, 10.0f, 10.0f);
    EXPECT_EQ(traffic_control_part(c.race, 0x472FE0, car, 0xDEAD0000u, DriveCourse::kSpeed), 0u);
    EXPECT_EQ(c.memory.f32(car + 4316), 30.0f);
    c.memory.put32(car + 804, 0);

    // An ordinary car ten positions ahead targets its cruise speed.
    c.place(car, 2, 4.0f, 10.0f, 10.0f);
    traffic_control_part(c.race, 0x472450, car, DriveCourse::kSection, DriveCourse::kSpeed);
    EXPECT_EQ(c.memory.f32(car + 4316), 20.0f);

    // The decision and the lateral step read the section's closed lanes.
    c.close_lanes(0x04);
    traffic_control_part(c.race, 0x47DC10, car, DriveCourse::kSection, DriveCourse::kSpeed);
    EXPECT_EQ(c.bits(car + 3164) & 0x600u, 0x400u);
    c.memory.put32(car + 3164, 0);
    c.memory.put32(car + 2836, 0);
    traffic_control_part(c.race, 0x47E110, car, DriveCourse::kSection, DriveCourse::kSpeed);
    EXPECT_EQ(c.bits(car + 3164) & 0x600u, 0x400u);

    c.memory.put32(car + 2904, 11);
    c.memory.put16(car + 2912, 5);
    traffic_control_part(c.race, 0x473F30, car, 0, 0);
    EXPECT_EQ(c.memory.i16(car + 2912), 4);
}

TEST_F(DriveRows, ARivalsLaneDecisionIsItsLaneChoice) {
    c.memory.put32(0x80FB14, 1);
    c.memory.put8(car + 4, 0x20);
    c.countdown = 100;
    c.answer(0x450380, 7);
    c.memory.putf(car + 2996, 1000.0f);
    c.memory.put8(car + 3120, 4);
    const std::int8_t before = static_cast<std::int8_t>(c.memory.u8(car + 102));
    traffic_control_part(c.race, 0x47DC10, car, DriveCourse::kSection, DriveCourse::kSpeed);
    EXPECT_EQ(static_cast<std::int8_t>(c.memory.u8(car + 102)), before + 1);
    EXPECT_EQ(c.bits(car + 3164) & 0x600u, 0u);
    // With its own lane logic flagged the rival makes no decision at all.
    c.memory.put32(car + 12, 0x4000000u);
    traffic_control_part(c.race, 0x47DC10, car, DriveCourse::kSection, DriveCourse::kSpeed);
    EXPECT_EQ(static_cast<std::int8_t>(c.memory.u8(car + 102)), before + 1);
    EXPECT_EQ(c.bits(car + 3164) & 0x600u, 0u);
}

TEST(DriveRouter, TheCountdownAndTheStageValueComeFromTheRaceManager) {
    velora::test_support::TrafficRig rig;
    rig.call(0x44FDF0, {});
    EXPECT_EQ(rig.routed(0x44FDF0), 1u);
    EXPECT_EQ(rig.missing(0x44FDF0), 0u);
    // The stage value needs a race the manager can bind: without one its
    // own check fails, and nothing is refused as unported.
    EXPECT_THROW(rig.call(0x44DC50, {0}), std::exception);
    EXPECT_EQ(rig.missing(0x44DC50), 0u);
}

}  // namespace
