// The forces and torques acting on a car's rigid body over one physics tick
// of 1/60.2 s, and the integration of the body. Forces are handed over in
// kilogram-force and accumulated in newtons; everything works on bounds-
// checked views of the game's records, so a short view raises the view's
// range error before anything is written.
//
// Rigid body (216 bytes at the start of the physical work, and again at
// +0xF0 as the trial copy): +0x00 active word, +0x10 posture matrix (its
// fourth row, +0x40, the position), +0x50 angular velocity, +0x5C velocity,
// +0x68 torque accumulator (body axes), +0x74 force accumulator (world axes,
// newtons), +0x80 angular momentum, +0x8C momentum, +0x98 mass, +0x9C its
// inverse, +0xA0 inertia, +0xAC its inverse, +0xC0 extra linear and +0xCC
// extra angular acceleration.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"

#include <array>

namespace velora::driving {

// Adds one force (kilogram-force, world axes) acting at a world point:
// flags bit 0 adds it to the force accumulator, bit 1 its moment about the
// body to the torque accumulator.
void set_force_obsolete(Bytes body, const CourseProbe& force, const CourseProbe& point, unsigned flags,
                        PcMatrixStack& stack);

// Game routine 0x4A61F0: every force of one tick but the tyres'.
void make_force_work(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                     PcMatrixStack& stack);
// The four suspension forces; leaves the suspension frame as the stack's
// current matrix.
void make_force_work_sus(Bytes car, Bytes physical, const std::array<Bytes, 4>& wheels, PcMatrixStack& stack);
// Air resistance.
void calc_game_resist(Bytes car, Bytes physical, Bytes parameters, PcMatrixStack& stack);
// Game routine 0x49FED0: the drag of a contact with another car, fading
// over its last four frames.
void force_work_49fed0(Bytes car, Bytes physical, Bytes parameters, PcMatrixStack& stack);
// Game routine 0x4A0000: the tyre forces; leaves the posture as the stack's
// current matrix.
void make_force_work_tire_4a0000(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                                 PcMatrixStack& stack);
// Game routine 0x517310: integrates one rigid body over one tick.
void action_force2(Bytes body, float step_scale, PcMatrixStack& stack);
// Game routine 0x4A3C60: limits the part of the extra acceleration across
// the motion to `limit`.
void calc_pl_body_force_limit_4a3c60(Bytes physical, float limit);
// The two force assists: the pull towards the road and the cancelling of
// the slope's pull along the motion.
void ass_press_down_against_road(Bytes physical, PcMatrixStack& stack);
void ass_cancel_incline_resistance(Bytes physical, PcMatrixStack& stack);

}  // namespace velora::driving
