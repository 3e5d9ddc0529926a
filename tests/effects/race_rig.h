// A race the particle families can run in: the effects bank with 42
// textures, the scene renderer's light tables, a car data record
// lent through the race area's map, the player car with its wheels and
// matrices, the camera record, tyre-mark rings in the second work area, and
// tuning words of plausible size in the particle data copy. Everything
// lives in the context (or is lent to the race area's map), so it survives
// the map builds of the module's entries.
#pragma once

#include "effects_fixture.h"
#include "race/race_area_manager.h"
#include "race_tuning.h"
#include "effects/particle_families.h"
#include "render/pc_flush.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velora::test_support {

using namespace platform::particles;

struct RaceRig : EffectsFixture {
    SyntheticBank bank{42};
    std::vector<std::uint8_t> car_data = std::vector<std::uint8_t>(6144);

    void SetUp() override {
        EffectsFixture::SetUp();
        prepare();
    }

    // Everything but the image, so a test can run a second race in a fresh
    // context.
    void prepare() {
        std::fill(car_data.begin(), car_data.end(), 0);
        std::fill(lights.begin(), lights.end(), 0);
        attach_lights();
        c->model_bank = [this](std::uint32_t n) -> platform::PcPmtResources* { return n == 87 ? &bank.r : nullptr; };
        platform::native_race_area_memory(*c).map(kCarData, car_data.data(), car_data.size());
        c->mode.current = 16;
        c->events.slots[8].flags = 2;
        build();
        tune();
        place_car();
    }

    void f(std::uint32_t a, float v) { m().putf(a, v); }
    void w(std::uint32_t a, std::uint32_t v) { m().put32(a, v); }
    void vec(std::uint32_t a, float x, float y, float z) {
        f(a, x);
        f(a + 4, y);
        f(a + 8, z);
    }
    void matrix(std::uint32_t a, float tx = 0, float ty = 0, float tz = 0) {
        auto u = identity();
        u[12] = tx;
        u[13] = ty;
        u[14] = tz;
        put_matrix(a, u);
    }

    void tune() { tune_particle_race(m()); }
    void place_car() { place_particle_car(m(), lights.data()); }

    // Wheel k of the player's car parameters.
    static std::uint32_t wheel(std::uint32_t k) { return platform::particles::wheel_entry(0, k); }
    // Runs one particle control (map, builders, requests, emitters).
    void control() {
        build();
        platform::particles_control_41bc60(*pc);
    }
};

}  // namespace velora::test_support
