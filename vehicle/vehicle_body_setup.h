// Set-up of a built car before its first physics step: the rigid body, the
// body parameters with the wheel positions, the body box corners, the
// resting place on the course (ground set-up) and the collision bodies.
// Each routine stands for the game routine whose x86 address it carries and
// works only on bounds-checked views of the car's records.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "vehicle/course_surface.h"

#include <cstdint>

namespace velora::platform {

// Game routine 0x4A69F0: clears the physical work and sets up body, wheels
// and box, stands the car on the course's plane height under (x, z) and
// orients it from the car work's three angles. `physical_guest` is where the
// physical work lives in guest memory (the wheels' addresses follow from it);
// the query's matrix stack is used and left as it was.
void vehicle_body_init_4a69f0(driving::Bytes car, driving::Bytes physical, driving::Bytes parameters,
                              std::uint32_t physical_guest, driving::CourseWorldQuery& query);
// Game routine 0x519300: the ground polygon, course type and contact plane
// under the body, and the car's heading on the course (first angle for
// course type 0, second for the others).
void vehicle_ground_init_519300(driving::Bytes car, driving::Bytes physical, driving::CourseWorldQuery& query,
                                float heading_primary, float heading_secondary);

// Game routine 0x516E10: identity body matrix, velocities cleared, the body
// active and its eight mass factors 1.0. The view must hold 228 bytes.
void vehicle_rigid_body_516e10(driving::Bytes physical, driving::PcMatrixStack& stack);
// Game routine 0x4A6840: mass and inertia, centre of mass, the wheel
// positions and the body box from the parameter view.
void vehicle_body_parameters_4a6840(driving::Bytes physical, driving::Bytes parameters);
// Game routine 0x4A1E80: the four wheels' positions and reference lengths
// relative to the centre of mass.
void vehicle_wheel_positions_4a1e80(driving::Bytes physical, driving::Bytes parameters);
// Game routine 0x4A1FC0: the four lower corners of the body box relative to
// the centre of mass.
void vehicle_body_corners_4a1fc0(driving::Bytes physical);

// Game routine 0x4F6E40: the collision bodies of the car's model (car byte
// 17) from the image's per-model records; the second form takes the 60-byte
// record from the caller.
void vehicle_collision_init_4f6e40(driving::Bytes car);
void vehicle_collision_init_4f6e40(driving::Bytes car, driving::Bytes record);

}  // namespace velora::platform
