// A car's display matrix, blended between its previous and current posture
// once per displayed frame, and the small vector helpers it is built with.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"

namespace velora::driving {

struct CourseWorldQuery;

struct PcDispMatrixContext {
    PcMatrixStack* stack = nullptr;
    float blend = 1.0f;       // 0 shows the previous frame, 1 the current one
    std::uint8_t scene = 0;   // demonstration scenes 6 and 15 turn the crash pose in another order
};

// Needs a car work block of at least 4,172 bytes; writes the blended origin
// at byte 3368 and the display matrix at byte 176 of it. A null stack is
// refused before anything is written.
void pc_calc_disp_matrix(Bytes car, PcDispMatrixContext& context);

// After a car has been put back on the road: its rotation matrices, the
// ground under it, the ground face and a body basis whose forward axis
// follows the road heading (car +352), and the wheels' suspension reference
// heights. Views: car at least 696 bytes, physical work 1,612, parameters
// 2,968, wheel blocks 976 (four of 244). Any failure is reported as a
// std::runtime_error naming the stage it happened in; what earlier stages
// wrote stays, and the matrix stack stays one level deeper when the failure
// follows the push.
void pc_reconstruct_posture_matrix_and_face_work(Bytes car, Bytes physical, Bytes parameters, Bytes wheels,
                                                 CourseWorldQuery& query);

// The normalisation of the game's maths library: unchanged when the squared
// length is finite and within 2^-23 of 1, zero at or below 2^-126 (NaN
// included), else each component times 1/sqrt.
CourseProbe d3dx_normalized_wrecker(CourseProbe v);

// a * p + b * q (0x40F180).
CourseProbe weighted_sum_40f180(CourseProbe p, float a, CourseProbe q, float b);

}  // namespace velora::driving
