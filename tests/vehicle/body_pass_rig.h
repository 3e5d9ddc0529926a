// A player car on a straight synthetic course with every context of the
// body pass over the course fixture's one matrix stack.
#pragma once

#include "tests/support/course_builder.h"
#include "tests/vehicle/course_contexts.h"
#include "tests/vehicle/car_blocks.h"
#include "vehicle/body_pass.h"
#include "vehicle/course_surface.h"
#include "vehicle/display_matrix.h"
#include "vehicle/road_info.h"
#include "vehicle/stage_routes.h"
#include "vehicle/wrecker.h"
#include "vehicle/x87_vector.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velora::test_vehicle {

using namespace driving;

inline void put_angle(Bytes v, std::size_t at, std::int32_t value) {
    const auto u = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value));
    v.data[at] = static_cast<std::uint8_t>(u);
    v.data[at + 1] = static_cast<std::uint8_t>(u >> 8);
}

// `runs` flat runs of three 4-unit quads toward -z, keys 0 up, each with
// the road direction offset `direction`.
inline test_support::CourseLanePlan straight_lane(int runs, std::int16_t direction) {
    test_support::CourseLanePlan layout;
    test_support::CourseRunPlan run;
    run.direction = direction;
    layout.runs.assign(static_cast<std::size_t>(runs), run);
    return layout;
}

struct PassRig : CourseContexts {
    PcPlWreckerContext wrecker{&advance, &road, &query, &display};
    PcAssCompulsiveMoveContext compulsive{&advance, &road, 1, 1};
    PcCalcPlBody2Context pass{&compulsive, &road, &stages, &wrecker};
    CarBlocks c;

    explicit PassRig(std::int16_t direction = 0, int runs = 24) {
        admit(straight_lane(runs, direction), 200);
        c.identity_body();
        for (int i = 0; i < 4; ++i) phys().putf(0x1E0 + 20 * static_cast<std::size_t>(i), 1.0f);
        for (int i = 0; i < 4; ++i) phys().putf(0x100 + 20 * static_cast<std::size_t>(i), 1.0f);
        write_vec(phys(), 1576, {0, 1, 0});
        // The car in the middle lane over key 2, on the main course.
        car().putf(20, 0.0f);
        car().putf(28, -10.0f);
        car().put32(92, 0);
        put_angle(car(), 100, 2);
        car().puti(448, -1);
    }
    Bytes car() { return c.cw(); }
    Bytes phys() { return c.pw(); }
    Bytes params() { return c.pv(); }
    std::array<Bytes, 4> wheels() { return {c.wheel(0), c.wheel(1), c.wheel(2), c.wheel(3)}; }
    Bytes wheel_block() { return phys().sub(kWheelsOffset, 4 * kWheelBytes); }
    PcMatrixStack& stack() { return f.stack; }
};

// The yaw of the body matrix at physical +16, in 16-bit units, rounded.
inline int body_yaw(Bytes phys) {
    const double r = std::atan2(phys.f32(16 + 32), phys.f32(16 + 40));
    return static_cast<int>(std::lround(r * 65536.0 / (2.0 * 3.14159265358979323846)));
}

// The heading of a horizontal vector, whose heading vector is (-sin a, 0,
// -cos a), in 16-bit units, rounded.
inline int heading_of(CourseProbe v) {
    const double r = std::atan2(-static_cast<double>(v.x), -static_cast<double>(v.z));
    return static_cast<int>(std::lround(r * 65536.0 / (2.0 * 3.14159265358979323846)));
}

}  // namespace velora::test_vehicle
