// The driving data the default synthetic pack writer describes, held as
// the game holds it once loaded.
#pragma once

#include "install/driving_data.h"
#include "tests/support/pack_writers_exe.h"

namespace velora::test_vehicle {

inline platform::DrivingDataPack default_pack() {
    const test_support::DrivingPlan plan = test_support::default_driving_plan();
    platform::DrivingDataPack pack;
    pack.arena = plan.arena;
    pack.selectors = plan.selectors;
    pack.drivetrain_a = plan.drivetrain_a;
    pack.drivetrain_b = plan.drivetrain_b;
    pack.drivetrain_c = plan.drivetrain_c;
    return pack;
}

}  // namespace velora::test_vehicle
