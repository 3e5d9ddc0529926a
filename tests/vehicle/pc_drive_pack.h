// A driving data pack the PC vehicle control can drive with, shared by the
// drive test and the live-step benchmark so both run the same car.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "install/driving_data.h"
#include "tests/support/pack_writers_exe.h"

namespace velora::test_vehicle {

// Writes `value` into row `row` of the well-formed car's column.
inline void put_car_row(platform::DrivingDataPack& pack, std::uint32_t row, float value) {
    std::memcpy(pack.arena.data() + 4 * (19 * row + test_support::kWellFormedCarColumn), &value, 4);
}

// The default plan's car with drivetrain tables it can drive with and a
// suspension: a mass of 1,200, ride heights 0.15 within 0.05..0.3, springs
// and roll bars.
inline platform::DrivingDataPack pc_drive_pack() {
    const test_support::DrivingPlan plan = test_support::default_driving_plan();
    platform::DrivingDataPack pack;
    pack.arena = plan.arena;
    pack.selectors = plan.selectors;
    for (std::vector<std::uint8_t>* t : {&pack.drivetrain_a, &pack.drivetrain_b}) {
        t->assign(648, 0);
        driving::Bytes v(t->data(), t->size());
        v.putf(0, 0.1f);
        v.putf(4, 1.0f);
        for (std::size_t i = 8; i + 4 <= v.size; i += 4) v.putf(i, 320.0f - static_cast<float>(i) * 0.1f);
    }
    pack.drivetrain_c.assign(1024, 0);
    driving::Bytes brake(pack.drivetrain_c.data(), pack.drivetrain_c.size());
    for (std::size_t i = 0; i < 256; ++i) brake.putf(4 * i, static_cast<float>(i) / 255.0f);
    put_car_row(pack, 0, 1200.0f);
    for (std::uint32_t axle = 0; axle < 2; ++axle) {
        put_car_row(pack, 14 + axle, 0.15f);
        put_car_row(pack, 16 + axle, 0.05f);
        put_car_row(pack, 18 + axle, 0.3f);
        put_car_row(pack, 22 + axle, 40.0f);
        put_car_row(pack, 24 + axle, 5.0f);
    }
    return pack;
}

}  // namespace velora::test_vehicle
