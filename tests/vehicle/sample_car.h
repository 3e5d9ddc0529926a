// A complete, well-formed car in CarBlocks: steering geometry, radii,
// inertias, five gears, engine, clutch, brakes, grip and the torque and
// brake tables, standing on its wheels and rolling forward. The drive test
// and the physics-step benchmark both start from it.
#pragma once

#include "tests/vehicle/car_blocks.h"

namespace velora::test_vehicle {

inline void make_sample_car(CarBlocks& c) {
    using namespace driving;
    Bytes cw = c.cw();
    Bytes pv = c.pv();
    // Steering geometry: base 1, hypotenuse 2, track 0, two response radii.
    c.row(4, 1.0f);
    c.row(85, 2.0f);
    c.row(5, 0.0f);
    c.row(83, 0.5f);
    c.row(84, 0.6f);
    pv.putf(0, 1.0f);  // brake base factor
    for (std::size_t axle = 0; axle < 2; ++axle) {
        c.row(26 + axle, 0.001f);
        c.row(28 + axle, 0.02f);
        c.row(36 + axle, 0.01f);
        c.row(44 + axle, 0.015f);   // rolling coefficient
        c.row(46 + axle, 4000.0f);  // rolling divisor
        c.row(48 + axle, 1.2f);     // grip at no load
        c.row(50 + axle, 0.9f);     // grip at reference load
        c.row(52 + axle, 80.0f);    // cornering parameter
    }
    c.row(38, 0.31f);
    c.row(39, 0.32f);
    c.row(42, 1.1f);
    c.row(43, 1.3f);
    pv.put32(param_row(56), 5);  // top gear
    c.row(57, 1.0f);
    const float ratios[] = {3.2f, 2.1f, 1.5f, 1.1f, 0.85f};
    for (std::size_t g = 0; g < 5; ++g) c.row(59 + g, ratios[g]);
    c.row(65, 3.9f);  // final drive
    c.row(71, 1.0f);
    c.row(72, 0.08f);
    c.row(73, 0.09f);
    c.row(74, 90.0f);   // idle speed
    c.row(75, 700.0f);  // limiter speed
    c.row(76, 760.0f);  // maximum engine speed
    c.row(77, 0.25f);   // engine inertia
    c.row(78, 1.0f);    // torque scale
    c.row(79, 600.0f);  // clutch capacity
    c.row(80, 900.0f);  // brake factor
    c.row(81, 1.0f);
    c.row(82, 2.0f);
    pv.put32(4256, 99);  // no limiter gear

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

    for (int g = 0; g < 7; ++g) {
        cw.putf(car::upshift_speeds + 4 * static_cast<std::size_t>(g), g == 0 ? -9999.0f : 30.0f * static_cast<float>(g));
        cw.putf(car::downshift_speeds + 4 * static_cast<std::size_t>(g), g < 2 ? -9999.0f : 25.0f * static_cast<float>(g));
        cw.putf(car::downshift_speeds_braking + 4 * static_cast<std::size_t>(g), 25.0f * static_cast<float>(g));
    }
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
