// One car against the course per physics step (game routine 0x519830): the
// car set down on the ground, its suspension checked and pushed, then its
// body checked against the walls.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "vehicle/course_surface.h"
#include "vehicle/ground_contact.h"
#include "vehicle/wall_controller.h"
#include "vehicle/wrecker.h"

#include <array>

namespace velora::driving {

struct PcBodyWallContext {
    CourseWorldQuery* query = nullptr;  // its stack is the stack of the whole step
    PcBkQueryContext back_query;
    PcWallControllerContext* wall = nullptr;
    Bytes parameters;
    Bytes wheel_block;  // the four wheel blocks, 976 bytes
    PcPlWreckerContext* wrecker = nullptr;
};

struct PcColiCarContext {
    GroundCollisionContext* ground = nullptr;
    PcBodyWallContext* body = nullptr;
    Bytes parameters;
    std::array<Bytes, 4> wheels;
};

// Body check points (physical +1676 count, at most 8, points from +1680) are
// placed on the course: all off the road puts the car back on it at once, a
// wall contact runs the wall response and sets car +4 bit 17.
void car_body_wall_coli_check(Bytes car, Bytes physical, PcBodyWallContext& context);
void coli_car(Bytes car, Bytes physical, PcColiCarContext& context);

}  // namespace velora::driving
