// Setting a car down on the road once per physics step: the ground face
// (the polygon and ground plane under the body and its wheels), the
// suspension check (each wheel rests on the ground or hangs free) and the
// bump push (the body lifted out of the ground). Also the world corner
// points of a course polygon (game routine 0x43D1D0) and the four-stage
// collision driver. Arithmetic marked exact is the game's x87 sequence,
// rounded step by step to single.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "vehicle/course_surface.h"

#include <array>
#include <cstdint>

namespace velora::driving {

struct GroundCollisionContext {
    CourseWorldQuery query;
};

using CollisionStage = void (*)(Bytes car, Bytes physical, void* user);
struct CollisionStages {
    CollisionStage stages[4] = {};
    void* user = nullptr;
};

// Physical-work contact flags at 580.
inline constexpr std::uint32_t kContactAllGrounded = 0x2;
inline constexpr std::uint32_t kContactAllAirborne = 0x4;
inline constexpr std::uint32_t kContactLeftGround = 0x80;

// The stack's current matrix is the body matrix. Views: car 664, physical
// 1,612, parameters 2,968 bytes, wheels 64. The car work's polygon fields
// are written before the wheels are sampled and stay when a wheel fails.
void calc_ground_coli_face(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                           GroundCollisionContext& context);

// Without a stack the body matrix is read from the physical work; with one,
// its current matrix stands for it.
void car_sus_coli_check(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels);
void car_sus_coli_check(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                        const PcMatrixStack& stack);
// The second form also moves the stack's current translation with the body.
void car_sus_bump_push(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels);
void car_sus_bump_push(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                       PcMatrixStack& stack);

// Game routine 0x43D1D0: the polygon's four vertices in world space, through
// the transform of its course type's group. The stack is used for one push
// and left as it was.
void cop_coli_point(const CourseWorldTables& tables, std::uint32_t polygon, std::uint32_t course_type,
                    PcMatrixStack& stack, const std::array<Bytes, 4>& points);

// Runs the four stages in order when all are set; none when any is missing.
bool coli_car(Bytes car, Bytes physical, const CollisionStages& stages);

}  // namespace velora::driving
