// A complete, well-formed car in CarBlocks: the parameter rows of the
// default driving plan's well-formed column, its gear thresholds, the
// torque and brake tables, standing on its wheels and rolling forward. The drive test
// and the physics-step benchmark both start from it.
#pragma once

#include "tests/support/pack_writers_exe.h"
#include "tests/vehicle/car_blocks.h"
#include "vehicle/vehicle_construction.h"

namespace velora::test_vehicle {

inline void make_sample_car(CarBlocks& c) {
    using namespace driving;
    Bytes cw = c.cw();
    Bytes pv = c.pv();
    for (const test_support::CarRow& row : test_support::well_formed_car_rows()) {
        if (row.word)
            pv.put32(param_row(row.row), static_cast<std::uint32_t>(row.value));
        else
            c.row(row.row, row.value);
    }

    // Torque tables: scale 0.1 samples per unit, multiplier 1, a flat
    // 320 torque; the brake table rises to 1.
    for (std::vector<std::uint8_t>* t : {&c.torque0, &c.torque1}) {
        Bytes v(t->data(), t->size());
        v.putf(0, 0.1f);
        v.putf(4, 1.0f);
        for (std::size_t i = 8; i + 4 <= v.size; i += 4) v.putf(i, 320.0f - static_cast<float>(i) * 0.1f);
    }
    Bytes brake(c.brake.data(), c.brake.size());
    for (std::size_t i = 0; i < 256; ++i) brake.putf(4 * i, static_cast<float>(i) / 255.0f);

    platform::vehicle_gear_thresholds_487570(cw, pv);
    cw.putf(car::throttle_limit, 1.0f);
    cw.putf(car::engine_speed, 90.0f);
    cw.putf(car::rolling_divisor, 1.0f);

    c.identity_body();
    c.vec(c.pw(), phys::linear_velocity, 0.0f, 0.0f, 12.0f);
    const float px[] = {-0.8f, 0.8f, -0.8f, 0.8f};
    const float pz[] = {1.3f, 1.3f, -1.3f, -1.3f};
    for (int i = 0; i < 4; ++i) {
        Bytes w = c.wheel(i);
        w.putf(wheel::position_x, px[i]);
        w.putf(wheel::position_z, pz[i]);
        w.putf(wheel::reference_load, 3500.0f);
        w.putf(wheel::load, 3500.0f);
        w.putf(wheel::mu, 1.0f);
        w.putf(wheel::turning_rate, 12.0f / (i < 2 ? 0.31f : 0.32f));
    }
}

// The tuning the game's callers pass to the running-resistance step.
inline constexpr driving::RunningResistanceTuning kGameRunningResistance{{0.0225f, 0.2f, 1.0f, 0.9f, 0.175f, 0.175f}};

}  // namespace velora::test_vehicle
