// The player car's body pass after the driving physics: the cornering and
// wanderer assists, the rebound away from a wall, the compulsive move that
// keeps the car's road values and bends its velocity along the road, and
// the second body pass that runs them in their fixed order. All state lives
// in the car's guest records and the calling runner's matrix stack.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"

#include <array>
#include <cstdint>

namespace velora::driving {

struct PcCourseAdvanceContext;
struct PcRoadInfoContext;
struct PcStageViews;
struct PcPlWreckerContext;

// Game routine 0x4A3950: the body's extra accelerations that carry it along
// the steered cornering angle at its present speed.
void cornering_ctrl(Bytes car, Bytes physical, Bytes parameters, PcMatrixStack& stack);
// Game routine 0x4A5470: leads a car that wandered off its line back to its
// target heading.
void assist_wanderer_4a5470(Bytes car, Bytes physical, PcMatrixStack& stack);

// Game routine 0x4A62E0: one frame of a running wall rebound. The matrix
// stack is the road info context's; after a failure it stays pushed.
void reb_pl_body_4a62e0(Bytes car, Bytes physical, PcRoadInfoContext& road, const PcStageViews& stages);
// Game routine 0x4A0200: the rebound by a turn of the velocity alone.
void reb_pl_body_base_4a0200(Bytes car, Bytes physical, PcMatrixStack& stack);
// Game routine 0x4A0320: the rebound toward the road.
void reb_pl_body_sub2_4a0320(Bytes car, Bytes physical, PcRoadInfoContext& road, const PcStageViews& stages);
// Game routine 0x4A08F0: the rebound along the road.
void reb_pl_body_sub3_4a08f0(Bytes car, Bytes physical, PcRoadInfoContext& road);
// Near a branch start, the way from the car to the nearer branch road's
// centre; elsewhere `fallback`.
CourseProbe r033_choose_rebound_delta(Bytes car, PcRoadInfoContext& road, CourseProbe fallback);

struct PcAssCompulsiveMoveContext {
    PcCourseAdvanceContext* advance = nullptr;
    PcRoadInfoContext* road = nullptr;
    std::uint8_t main_gate = 0;    // bit 0: look ahead on the main course
    std::uint8_t branch_gate = 0;  // bit 0: look ahead on a branch course
};

// Whether the compulsive move may look ahead on a course of this type.
bool r034_course_gate(std::uint32_t course_type, const PcAssCompulsiveMoveContext& context);
// Game routine 0x5184B0; returns the new target heading.
std::int16_t ass_compulsive_move_5184b0(Bytes car, Bytes physical, Bytes parameters,
                                        PcAssCompulsiveMoveContext& context);

struct PcCalcPlBody2Context {
    PcAssCompulsiveMoveContext* compulsive = nullptr;
    PcRoadInfoContext* road = nullptr;  // its matrix stack serves every step
    const PcStageViews* stages = nullptr;
    PcPlWreckerContext* wrecker = nullptr;
};

// The routines the second pass runs, in the order it runs them; a caller
// that records the pass hands its own table.
struct PcCalcPlBody2Steps {
    void (*force_limit)(Bytes physical, float limit);
    std::int16_t (*compulsive_move)(Bytes car, Bytes physical, Bytes parameters, PcAssCompulsiveMoveContext&);
    void (*tyre_forces)(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                        PcMatrixStack&);
    void (*wanderer)(Bytes car, Bytes physical, PcMatrixStack&);
    void (*rebound)(Bytes car, Bytes physical, PcRoadInfoContext&, const PcStageViews&);
    void (*recovery)(Bytes car, Bytes physical, Bytes parameters, Bytes wheel_block, PcPlWreckerContext&);
    void (*integrate)(Bytes body, float step_scale, PcMatrixStack&);
};
extern const PcCalcPlBody2Steps kPcCalcPlBody2Steps;

// Game routine 0x4A7EC0: the second body pass of the player car.
void calc_pl_body_2nd_4a7ec0(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                             Bytes wheel_block, PcCalcPlBody2Context& context,
                             const PcCalcPlBody2Steps& steps = kPcCalcPlBody2Steps);

}  // namespace velora::driving
